#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ThreadMutex.h"
#include "link/DisconnectCause.h"
#include "link/FailureType.h"
#include "link/LinkState.h"
#include "platform/Clock.h"
#include "platform/TimedEvent.h"

// The life of a client's links: where the link stands, the cause its end reports, the cancel
// that ends every wait of the client for good, the loss the network thread found on the current
// link, whether the exchange has been heard from, and the callers waiting for a link's end.
//
// Threads: the state, the cause and the cancel are read and changed by any thread. The loss and
// the hearing belong to whoever owns the link's socket: the connecting thread while the link is
// Idle (SConnect starts them clean, then hands the link over with Begin), the network thread
// from then on (it starts them clean again when the link ends). A link becomes Idle under the
// lock that Disconnect's callers register under, so none of them misses the end it asked for.
class LinkLife {
public:
    LinkLife();
    ~LinkLife();
    LinkLife(const LinkLife&) = delete;
    LinkLife& operator=(const LinkLife&) = delete;

    LinkState State() const { return state_.load(); }
    bool IsOpen() const {
        const LinkState state = state_.load();
        return state == LinkState::Connected || state == LinkState::Ready;
    }
    // Moves from `from` to `to` unless another thread moved first; true when it did.
    bool Move(LinkState from, LinkState to) { return state_.compare_exchange_strong(from, to); }
    // SConnect's hand-over of a new link to the network thread.
    void Begin() { state_.store(LinkState::Connecting); }
    // Asks the network thread to end the link, whatever it is doing. Returns the state found:
    // Idle (nothing to end) and Closing (already asked) are left as they are.
    LinkState AskToEnd();
    // For Disconnect: an event set once the link has ended, or null when there is none to end.
    std::shared_ptr<TimedEvent> AskToEndAndWatch(Clock& clock);
    // The network thread has ended the link: Idle. Returns the events of the Disconnect callers,
    // which the thread sets once it has told everything of the end: a caller that returns may go
    // on to destroy the client and its owner.
    [[nodiscard]] std::vector<std::shared_ptr<TimedEvent>> Ended();

    DisconnectCause Cause() const { return cause_.load(); }
    void SetCause(DisconnectCause cause) { cause_.store(cause); }

    // Ends every wait for good; true the first time.
    bool Cancel();
    bool IsCancelled() const { return cancelled_.load(); }
    // Readable once Cancel ran (never drained), so every poll that watches it wakes (the
    // connector's among them); -1 when the system gave none.
    int CancelHandle() const { return cancelHandle_; }
    // The current link failed (the first failure counts); the pass that sees it ends the link.
    void Lose(FailureType type);
    bool IsLost() const { return loss_.has_value(); }
    FailureType Loss() const { return loss_.value_or(FailureType::ClosedRemotely); }

    // The exchange sent something (a document's bytes or a raw phase's): it is there.
    void Heard(Clock::TimePoint now);
    // Whether to ask the exchange if it is still there: nothing has come for quiet, and no
    // question is out yet. Asking starts the question's time: something must come within
    // answerWithin.
    bool ShouldAsk(Clock::TimePoint now, Clock::Duration quiet, Clock::Duration answerWithin);
    // By when something must have come since the question; max when none is out.
    Clock::TimePoint AnswerDeadline() const {
        return askedUntil_.value_or(Clock::TimePoint::max());
    }
    // When a link quiet for that long is due its question; max while one is out.
    Clock::TimePoint QuietUntil(Clock::Duration quiet) const {
        return askedUntil_ ? Clock::TimePoint::max() : lastHeard_ + quiet;
    }
    // Nothing at all has come since the question, and its time is up: the exchange is silent.
    bool IsSilent(Clock::TimePoint now) const { return askedUntil_ && now >= *askedUntil_; }
    // A new link starts clean: heard from at its start, nothing lost, nothing asked.
    void Start(Clock::TimePoint now);

private:
    std::atomic<LinkState> state_{LinkState::Idle};
    std::atomic<DisconnectCause> cause_{DisconnectCause::ConnectionTimeout};
    std::atomic<bool> cancelled_{false};
    int cancelHandle_ = -1;

    std::optional<FailureType> loss_;
    Clock::TimePoint lastHeard_{};
    std::optional<Clock::TimePoint> askedUntil_;

    ThreadMutex idleMutex_;
    std::vector<std::shared_ptr<TimedEvent>> idleWaiters_;
};
