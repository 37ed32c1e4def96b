#include "alerts/IncomingAlertQueue.h"

#include <algorithm>
#include <utility>

IncomingAlertQueue::IncomingAlertQueue(QWidget* owner, std::shared_ptr<OpenAlertList> open,
                                       AlertFactory makeAlert)
    : owner_(owner),
      open_(std::move(open)),
      makeAlert_(std::move(makeAlert)),
      timers_([this](uint32_t id) { OnTimer(id); }) {}

void IncomingAlertQueue::Add(const MessageRecord& newest, int count) {
    if (count <= 0) {
        return;
    }
    newest_ = newest;
    waiting_ += count;
    if (!timers_.IsRunning(kTimerPace)) {
        ShowWaiting(false);
        timers_.Set(kTimerPace, kPaceMs);
    }
}

void IncomingAlertQueue::OnTimer(uint32_t id) {
    if (id != kTimerPace) {
        return;
    }
    if (waiting_ == 0) {
        // Nothing came during the pause: the next message is shown at once again.
        timers_.Kill(kTimerPace);
        return;
    }
    ShowWaiting(true);
}

bool IncomingAlertQueue::CurrentIsShowing() const {
    if (!current_ || !open_) {
        return false;
    }
    const auto& alerts = open_->Alerts();
    // One that was clicked or timed out is on its way out: it is left to close.
    return std::find(alerts.begin(), alerts.end(), current_.data()) != alerts.end() &&
           current_->Timers().Interval(CIncomingAlertWnd::kTimerClose) ==
               CIncomingAlertWnd::kShowMs;
}

void IncomingAlertQueue::ShowWaiting(bool update) {
    if (waiting_ == 0 || !newest_) {
        return;
    }
    if (update && CurrentIsShowing()) {
        currentCount_ += waiting_;
    } else {
        current_ = makeAlert_ ? makeAlert_() : new CIncomingAlertWnd();
        currentCount_ = waiting_;
    }
    waiting_ = 0;
    // The alert shows the newest message and counts the others it stands for.
    if (current_->ShowMessage(owner_, mainWindow_, *newest_, open_, currentCount_ - 1) == 0) {
        delete current_.data();  // never shown, so not yet its own
        currentCount_ = 0;
    }
    newest_.reset();
}
