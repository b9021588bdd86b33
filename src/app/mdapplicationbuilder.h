#pragma once

class AppDelegate;

// The composition root of the window: makes the objects of the application and connects them,
// in one place that main() and the tests share, so both start the application wired alike.
class MDApplicationBuilder
{
public:
    // First stage of the start: opens and updates the database, loads the reference lists, then
    // makes the main window and its commands, the sidebar with its views, the preferences, the
    // workers, the idle compactor and the watch for other programs' commits, hands them to the
    // application object and connects them to it. False when the database is locked, unreadable
    // or no Mardel database: the message has been shown, the file is left as it was, nothing
    // else was made, and the application must quit.
    static bool build(AppDelegate &app);

private:
    MDApplicationBuilder() = delete;
};
