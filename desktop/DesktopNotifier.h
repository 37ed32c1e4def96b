#pragma once

#include <QString>
#include <functional>

#include "controls/ShownString.h"

// The desktop's own notices: where there is no tray to show a balloon (a stock GNOME desktop,
// Wayland) or the console's window is hidden, what the operator must not miss reaches her through
// the desktop's notification service. The program's speaks the freedesktop notification
// protocol; tests read what a service of their own received. GUI thread.
class DesktopNotifier {
public:
    // One notice of each kind is on screen at a time: a newer one takes the older one's place.
    enum class Kind { Message, MissedCall, VoiceMail, Update };
    // The longest text a notice carries: a message's body is cut there.
    static constexpr int kMaxTextChars = 400;

    virtual ~DesktopNotifier() = default;

    // Sends the notice; false when it could not be sent (no service, no bus). The title and text
    // are shown as plain text, as they were prepared: never prepared again.
    virtual bool Show(Kind kind, const ShownString& title, const ShownString& text) = 0;

    // Told the kind when the operator opens a notice (clicks it).
    void SetActivated(std::function<void(Kind)> activated) { activated_ = std::move(activated); }

protected:
    void ReportActivated(Kind kind) const {
        if (activated_) {
            activated_(kind);
        }
    }

private:
    std::function<void(Kind)> activated_;
};
