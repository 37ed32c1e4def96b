/*
 * Each operation first locks the weak reference to the target, so a call on a target that has
 * ended fails at once, and then hands the work to the target's loop, which decides whether it can
 * be done. The shorter Post forms only build a Message and go through the first one.
 */
#include "platform/TargetHandle.h"

#include "platform/LoopCore.h"

bool TargetHandle::IsValid() const {
    auto target = target_.lock();
    // A target whose record can still be reached may already be finished in its loop's view, so
    // the loop is asked as well.
    return target && target->loop->IsAlive(*target);
}

bool TargetHandle::Post(Message message) const {
    auto target = target_.lock();
    // The locked pointer keeps the target record alive for as long as the loop call takes.
    return target && target->loop->Post(target, std::move(message));
}

bool TargetHandle::Post(MessageCode code, Payload header, Payload payload) const {
    return Post(Message(code, std::move(header), std::move(payload)));
}

bool TargetHandle::Post(MessageCode code, uint64_t wParam, int64_t lParam) const {
    return Post(Message(code, wParam, lParam));
}

std::optional<int64_t> TargetHandle::Send(Message message) const {
    auto target = target_.lock();
    if (!target) {
        return std::nullopt;
    }
    return target->loop->Send(target, std::move(message));
}

bool TargetHandle::SetTimer(uint32_t id, std::chrono::milliseconds interval, TimerMode mode) const {
    auto target = target_.lock();
    return target && target->loop->SetTimer(target, id, interval, mode);
}

bool TargetHandle::KillTimer(uint32_t id) const {
    auto target = target_.lock();
    return target && target->loop->KillTimer(*target, id);
}

LoopHandle TargetHandle::Loop() const {
    auto target = target_.lock();
    return target ? LoopHandle(target->loop) : LoopHandle();
}
