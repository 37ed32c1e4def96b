/*
 * Each call locks the weak reference to the core only for that call, so a handle never keeps the
 * loop alive, and once the core is gone every query and post returns false.
 */
#include "platform/LoopHandle.h"

#include "platform/LoopCore.h"

bool LoopHandle::IsOpen() const {
    auto core = core_.lock();
    return core && core->GetState() == LoopCore::State::Open;
}

bool LoopHandle::IsLoopThread() const {
    auto core = core_.lock();
    return core && core->IsLoopThread();
}

bool LoopHandle::PostThreadMessage(Message message) const {
    auto core = core_.lock();
    return core && core->PostThread(std::move(message));
}

bool LoopHandle::PostThreadMessage(MessageCode code, uint64_t wParam, int64_t lParam) const {
    return PostThreadMessage(Message(code, wParam, lParam));
}
