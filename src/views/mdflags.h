#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The country flags of the country tables (flag-icons, MIT; see flags/flags.LICENSE), compiled in
// as one resource of small PNGs at one and two device pixels per point. Read once, on first use.
class MDFlags
{
public:
    // The flag of a two-letter country code (any case) at scale 1 or 2; null when there is none.
    static QImage image(const QString &code, int scale);
    // Both scales in one icon, so the table picks the sharp one on any screen; null when none.
    static QIcon icon(const QString &code);
    // The image's name as the table knows it: the code in lower case with ".gif".
    static QString imageName(const QString &code);
    // How many flags the resource holds.
    static int count();

private:
    MDFlags() = delete;
};
