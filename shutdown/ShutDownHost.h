#pragma once

class CCallManager;
class CDimWnd;
class CHistoryManager;
class QWidget;
class TrayHooks;

// What the console's ordered end (FrameShutDown) asks of the console it ends: its window, what
// may keep the end waiting (the settings and update windows, an update check, the call manager),
// and its application's exit writes and last save. The main frame answers for all of it. GUI
// thread.
class ShutDownHost {
public:
    virtual ~ShutDownHost() = default;

    // ---- the window ----
    // The window has been made (its message target exists).
    virtual bool IsMade() const = 0;
    // The console's closing flag is set.
    virtual bool IsClosing() const = 0;
    virtual QWidget& Window() = 0;
    virtual CDimWnd& Dimmer() = 0;
    virtual TrayHooks& CurrentTrayHooks() = 0;
    // The window's placement into the layout.
    virtual void StorePlacement() = 0;
    // The shut-down's ticks: its timer starts at the interval (the watch of the pointer's leaving
    // stops), or stops.
    virtual void StartTicks(int intervalMs) = 0;
    virtual void StopTicks() = 0;
    // Saved: the window closes.
    virtual void CloseSaved() = 0;

    // ---- what the end waits for ----
    // A settings, wizard or update window is open: the operator's exit does not begin.
    virtual bool IsSettingsOrUpdateWindowOpen() const = 0;
    // Null while there is none.
    virtual CCallManager* CallManager() = 0;
    // Stops the update check or download under way, which then ends on its own thread.
    virtual void AbortUpdateCheck() = 0;
    virtual bool IsUpdateCheckRunning() const = 0;

    // ---- the application ----
    virtual void SetClosingFlag() = 0;
    // The whole exit is given its bound, before anything of it logs or looks at a file.
    // attended: the operator chose the exit.
    virtual void BoundExit(bool attended) = 0;
    // The layout's write at the exit starts on a thread of its own. attended: the operator chose
    // the exit, so its save may ask.
    virtual void BeginExitWrites(bool attended) = 0;
    virtual bool AppWritesPending() const = 0;
    virtual void SaveConfiguration(bool attended) = 0;
    // The profile's history; null without a profile.
    virtual CHistoryManager* History() = 0;
};
