#pragma once

#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>

// The desktop's notification area as the tray icon uses it: one icon with its tool tip, shown
// or not, and short notices beside it. The program's is the toolkit's tray icon; tests use a
// recording double. GUI thread.
class NotificationArea {
public:
    // What the icon reports, in the codes the tray icon handles.
    using Notify = std::function<void(uint32_t code)>;

    virtual ~NotificationArea() = default;

    // Whether the desktop has a notification area at all; some have none.
    virtual bool IsAvailable() const = 0;
    // Whether it can show notices.
    virtual bool SupportsMessages() const = 0;
    // Puts the icon in or takes it out; false when that failed.
    virtual bool SetVisible(bool visible) = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& text) = 0;
    // A notice with a title, its icon (0 none, 1 information, 2 warning, 3 error) and how long
    // it stays; false when it cannot be shown.
    virtual bool ShowMessage(const QString& title, const QString& text, int icon,
                             int timeoutMs) = 0;

    void SetNotify(Notify notify) { notify_ = std::move(notify); }
    // Told when the notification area comes back after its host went (a restarted panel): an
    // icon that was in it is gone and must be put in again.
    void SetReturned(std::function<void()> returned) { returned_ = std::move(returned); }

protected:
    void Report(uint32_t code) const {
        if (notify_) {
            notify_(code);
        }
    }
    void ReportReturned() const {
        if (returned_) {
            returned_();
        }
    }

private:
    Notify notify_;
    std::function<void()> returned_;
};
