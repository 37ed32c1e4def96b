/*
 * Registers the handler with the loop's core as a LoopTarget, then sends timer calls and ending
 * through that target's own loop pointer, so each call reaches the loop it was made on.
 */
#include "platform/MessageTarget.h"

#include "platform/LoopCore.h"
#include "platform/MessageLoop.h"

MessageTarget::MessageTarget(MessageLoop& loop, Handler handler)
    : target_(loop.core_->AddTarget(std::move(handler))) {}

MessageTarget::~MessageTarget() {
    Destroy();
}

TargetHandle MessageTarget::Handle() const {
    return TargetHandle(target_);
}

bool MessageTarget::SetTimer(uint32_t id, std::chrono::milliseconds interval, TimerMode mode) {
    return target_->loop->SetTimer(target_, id, interval, mode);
}

bool MessageTarget::KillTimer(uint32_t id) {
    return target_->loop->KillTimer(*target_, id);
}

void MessageTarget::Destroy() {
    target_->loop->EndTarget(*target_);
}
