#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "desktop/TaskbarList.h"

// The main frame's taskbar button: three thumbnail buttons that set the own presence ("Online",
// "Away", "Do not disturb") while the console is registered, hidden while it is not, and an
// overlay picture while it is disconnected. Any failure of the taskbar drops it, so nothing more
// is tried until its button is made again; the console works without. GUI thread.
class FrameTaskbar {
public:
    // The commands of the three buttons.
    static constexpr int kCmdOnline = 32887;
    static constexpr int kCmdAway = 32888;
    static constexpr int kCmdDoNotDisturb = 32889;
    // The state of the buttons before the first update.
    static constexpr int kStateNone = -1;

    using Factory = std::function<std::unique_ptr<TaskbarList>()>;

    // The factory makes the taskbar list when the button exists; by default the system's.
    explicit FrameTaskbar(Factory factory = MakeSystemTaskbarList);
    ~FrameTaskbar();

    // The taskbar made the window's button (again): the buttons are added anew, and the overlay
    // shows unless connected.
    void OnTaskbarButtonCreated(bool connected);
    // Shows (enabled) or hides the buttons; false when nothing changed or the taskbar failed.
    bool UpdateThumbBar(bool enabled);
    void ShowDisconnectedOverlay(const QString& description);
    void HideDisconnectedOverlay();
    // Drops the taskbar (the frame is going).
    void Release();

    bool HasTaskbar() const { return list_ != nullptr; }
    bool IsOverlayShown() const { return overlayShown_; }
    bool ButtonsAdded() const { return buttonsAdded_; }
    // 1 enabled, 0 hidden, kStateNone before the first update.
    int State() const { return state_; }

private:
    Factory factory_;
    std::unique_ptr<TaskbarList> list_;
    QImage overlay_;
    bool buttonsAdded_ = false;
    int state_ = kStateNone;
    bool overlayShown_ = false;
};
