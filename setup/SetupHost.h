#pragma once

class HudConfig;
class MessageLoop;
class QWidget;
class SetupDialogs;

// What the settings windows need of the main frame and the console around them. GUI thread.
class SetupHost {
public:
    virtual ~SetupHost() = default;

    // Records the window the exit command waits for (null: none).
    virtual void SetOpenWindow(QWidget* window) = 0;
    virtual QWidget* OpenWindow() const = 0;
    // The call manager's ConnectionState (3: connected).
    virtual int ConnectionState() const = 0;
    // The profile's own connection settings, whose exchange list the add dialog offers; null
    // without a profile.
    virtual const HudConfig* ProfileHudConfig() const = 0;
    // The GUI thread's message loop, on which the download page gets its window; null: none.
    virtual MessageLoop* GuiLoop() const = 0;
    // How the windows run their dialogs and message boxes.
    virtual SetupDialogs& Dialogs() = 0;
};
