#pragma once

#include <QString>

// The count badge on the application's launcher icon, through the launcher-entry signal that
// the common docks and panels listen to ("com.canonical.Unity.LauncherEntry.Update").
class LauncherEntry
{
public:
    // Shows the text as the badge when it is a whole number above 0 ("250"); "" or "0" (or
    // any other text) removes the badge. Answers whether the signal was sent.
    static bool setBadge(const QString &text);
    // Shows the count; 0 or less removes the badge.
    static bool setCount(qint64 count);

    // "application://mardel.desktop", naming the installed .desktop file.
    static QString appUri();
    // The object path the signal is sent from.
    static QString objectPath();
};
