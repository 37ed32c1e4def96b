#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/TargetHandle.h"

class MessageTarget;

// Where a pop-up tells its owner that the pointer has left it: a target on the GUI thread's
// message loop, made when first asked for, that hands each notice's item id to the owner.
// Without a message loop (a window in a test of its own) there is no target and no notice.
// GUI thread.
class PopupLeaveTarget {
public:
    explicit PopupLeaveTarget(std::function<void(int32_t itemId)> onLeave);
    ~PopupLeaveTarget();
    PopupLeaveTarget(const PopupLeaveTarget&) = delete;
    PopupLeaveTarget& operator=(const PopupLeaveTarget&) = delete;

    TargetHandle Handle();

private:
    std::function<void(int32_t)> onLeave_;
    std::unique_ptr<MessageTarget> target_;
};
