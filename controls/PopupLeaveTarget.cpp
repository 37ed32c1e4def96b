/*
 * Makes a message target lazily on the first Handle and turns its pointer-leave messages into
 * calls of the owner's callback.
 */
#include "controls/PopupLeaveTarget.h"

#include "controls/CPopupInfoWnd.h"
#include "platform/MessageLoop.h"
#include "platform/MessageTarget.h"

PopupLeaveTarget::PopupLeaveTarget(std::function<void(int32_t)> onLeave)
    : onLeave_(std::move(onLeave)) {}

PopupLeaveTarget::~PopupLeaveTarget() = default;

TargetHandle PopupLeaveTarget::Handle() {
    if (!target_) {
        MessageLoop* loop = MessageLoop::Current();
        if (loop == nullptr) {
            return {};
        }
        target_ = std::make_unique<MessageTarget>(*loop, [this](Message& message) {
            // Any other message is answered with 0 and ignored; the item id arrives in wParam.
            if (message.code == WM_POPUP_MOUSELEAVE) {
                onLeave_(static_cast<int32_t>(message.wParam));
            }
            return int64_t{0};
        });
    }
    return target_->Handle();
}
