/*
 * Drives the frame's taskbar button through a TaskbarList that the factory makes each time the
 * button is created. The three thumb buttons are added once and updated after that, and the
 * overlay image is set or cleared. The flags buttonsAdded_, state_ and overlayShown_ keep repeated
 * calls from reaching the taskbar again. Any failing call in UpdateThumbBar drops the list, so
 * later calls do nothing until OnTaskbarButtonCreated runs again.
 */
#include "frame/FrameTaskbar.h"

#include <vector>

#include "resources/Resources.h"

namespace {

constexpr int kOverlayIconId = 616;
constexpr int kButtonStripId = 615;

}  // namespace

// The overlay picture is loaded once here and reused for every button made later.
FrameTaskbar::FrameTaskbar(Factory factory)
    : factory_(std::move(factory)), overlay_(Resources::Image(kOverlayIconId)) {}

FrameTaskbar::~FrameTaskbar() = default;

// An empty factory or a null list leaves the frame without a taskbar. buttonsAdded_ is cleared so
// the next successful update adds the buttons to the new button instead of updating ones it never
// had.
void FrameTaskbar::OnTaskbarButtonCreated(bool connected) {
    list_ = factory_ ? factory_() : nullptr;
    if (!list_) {
        return;
    }
    buttonsAdded_ = false;
    if (connected) {
        HideDisconnectedOverlay();
        UpdateThumbBar(true);
    } else {
        ShowDisconnectedOverlay(QStringLiteral("Halyx is disconnected"));
    }
}

bool FrameTaskbar::UpdateThumbBar(bool enabled) {
    // Nothing is done when the wanted state is already the current one or there is no taskbar. For
    // example, with state_ at 1, a call with enabled true returns false.
    const int wanted = enabled ? 1 : 0;
    if (wanted == state_ || !list_) {
        return false;
    }
    const QImage strip = Resources::Image(kButtonStripId);
    const int size = strip.height();
    // The strip's height is used as the size of each picture. A missing or zero-height strip
    // counts as a failure, just like a refused SetThumbImages.
    bool ok = !strip.isNull() && size > 0 && list_->SetThumbImages(strip, size);
    if (ok) {
        struct Row {
            int command;
            const char* toolTip;
        };
        static constexpr Row kRows[] = {
            {kCmdOnline, "Online"}, {kCmdAway, "Away"}, {kCmdDoNotDisturb, "Do not disturb"}};
        std::vector<TaskbarList::ThumbButton> buttons;
        // Button i uses picture i of the strip. When disabled, the buttons are hidden rather than
        // removed.
        for (int i = 0; i < 3; ++i) {
            TaskbarList::ThumbButton button;
            button.command = kRows[i].command;
            button.toolTip = QString::fromLatin1(kRows[i].toolTip);
            button.picture = i;
            button.hidden = !enabled;
            buttons.push_back(button);
        }
        ok = buttonsAdded_ ? list_->UpdateThumbButtons(buttons) : list_->AddThumbButtons(buttons);
    }
    if (!ok) {
        // A taskbar that failed once is not asked again until the button is made anew.
        list_.reset();
        return false;
    }
    // state_ changes only on success, so an update that failed is tried again once a new list
    // exists.
    buttonsAdded_ = true;
    state_ = wanted;
    return true;
}

void FrameTaskbar::ShowDisconnectedOverlay(const QString& description) {
    // Without a taskbar, overlayShown_ stays false.
    if (overlayShown_ || !list_) {
        return;
    }
    overlayShown_ = true;
    list_->SetOverlayIcon(overlay_, description);
}

void FrameTaskbar::HideDisconnectedOverlay() {
    if (!overlayShown_) {
        return;
    }
    overlayShown_ = false;
    // The flag is cleared even without a taskbar. An empty image and text clear the overlay.
    if (list_) {
        list_->SetOverlayIcon(QImage(), QString());
    }
}

void FrameTaskbar::Release() {
    list_.reset();
}
