/*
 * Wraps a LoopCore shared with handles and send refusals so they can outlive the loop. Each public
 * call forwards to the core. The constructor records the loop as the thread's current one and
 * subscribes to clock jumps, and the destructor undoes both before marking the core closed.
 */
#include "platform/MessageLoop.h"

#include "platform/LoopCore.h"

namespace {

// Per thread, so Current() answers only with the loop constructed on the calling thread.
thread_local MessageLoop* currentLoop = nullptr;

}  // namespace

MessageLoop::MessageLoop(Clock& clock)
    : core_(std::make_shared<LoopCore>(clock, std::this_thread::get_id())) {
    // A jump of a manual clock may bring a timer due; the core is reached weakly so that a
    // jump racing with the loop's end finds nothing to wake.
    clockWatch_ = clock.OnJump([weak = std::weak_ptr<LoopCore>(core_)] {
        if (auto core = weak.lock()) {
            core->Wake();
        }
    });
    currentLoop = this;
}

MessageLoop::~MessageLoop() {
    // Dropping the watch first stops jump listeners from reaching the core once closing starts.
    clockWatch_ = Clock::Watch();
    core_->MarkClosed();
    // Cleared only while it still points here, so a loop made later on the same thread stays
    // current.
    if (currentLoop == this) {
        currentLoop = nullptr;
    }
}

bool MessageLoop::IsLoopThread() const {
    return core_->IsLoopThread();
}

MessageLoop::State MessageLoop::GetState() const {
    switch (core_->GetState()) {
        case LoopCore::State::Open:
            return State::Open;
        case LoopCore::State::Closing:
            return State::Closing;
        case LoopCore::State::Closed:
            break;
    }
    return State::Closed;
}

Clock& MessageLoop::GetClock() const {
    return core_->GetClock();
}

LoopHandle MessageLoop::Handle() const {
    return LoopHandle(core_);
}

void MessageLoop::SetThreadMessageHandler(ThreadHandler handler) {
    if (!handler) {
        core_->SetThreadHandler(nullptr);
        return;
    }
    // The core's handlers return a result; the void thread handler is adapted to always return 0.
    core_->SetThreadHandler([handler = std::move(handler)](Message& message) -> int64_t {
        handler(message);
        return 0;
    });
}

void MessageLoop::BeginClose() {
    core_->BeginClose();
}

MessageLoop* MessageLoop::Current() {
    return currentLoop;
}

Clock::TimePoint MessageLoop::DispatchReady(size_t* delivered) {
    // Off the loop thread nothing is dispatched: zero handlers run and there is no deadline.
    if (!core_->IsLoopThread()) {
        if (delivered) {
            *delivered = 0;
        }
        return Clock::TimePoint::max();
    }
    return core_->Dispatch(delivered);
}

void MessageLoop::SetWakeHook(std::function<void()> hook) {
    core_->SetWakeHook(std::move(hook));
}

void MessageLoop::MarkClosed() {
    core_->MarkClosed();
}

MessageLoop::SendRefusal::SendRefusal(MessageLoop& loop) : core_(loop.core_) {
    // Refusal lasts exactly as long as this object, and the shared core keeps the call in the
    // destructor valid.
    core_->RefuseSends(true);
}

MessageLoop::SendRefusal::~SendRefusal() {
    core_->RefuseSends(false);
}
