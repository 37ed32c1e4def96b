#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/TargetHandle.h"
#include "shell/NumberedTimers.h"
#include "store/MessageRecord.h"
#include "views/CIncomingAlertWnd.h"
#include "views/OpenAlertList.h"

class QWidget;

// Brings the alerts of arriving messages to the screen at the pace a person can read them, however
// fast the messages come. A message after a quiet half second opens an alert of its own at once
// (several that arrive together: one alert for the newest, counting the others, "+N more").
// What arrives in the half second after a showing waits for its end; then the alert of that
// showing, while it is still open, is brought up to date with the newest message and the count
// of all it stands for, so a flood keeps one alert however long it lasts. No message goes
// uncounted: every one is either the message an alert shows or one of its count. The messenger
// pane owns one; the alerts own themselves. GUI thread.
class IncomingAlertQueue {
public:
    // Timer 1 ends the pause between two showings.
    static constexpr uint32_t kTimerPace = 1;
    static constexpr int kPaceMs = 500;
    using AlertFactory = std::function<CIncomingAlertWnd*()>;

    // owner is the messenger pane; open the list of the open alerts, which the alerts share.
    // makeAlert makes a new alert window (a plain CIncomingAlertWnd when empty).
    IncomingAlertQueue(QWidget* owner, std::shared_ptr<OpenAlertList> open,
                       AlertFactory makeAlert = {});
    IncomingAlertQueue(const IncomingAlertQueue&) = delete;
    IncomingAlertQueue& operator=(const IncomingAlertQueue&) = delete;

    // Where a click into an alert's text sends WM_SHOW_MESSENGER.
    void SetMainWindow(const TargetHandle& mainWindow) { mainWindow_ = mainWindow; }
    // count messages arrived (stored already), newest the last of them.
    void Add(const MessageRecord& newest, int count);
    void OnTimer(uint32_t id);
    NumberedTimers& Timers() { return timers_; }

    // The alert of the last showing while it is open; null after it closed.
    CIncomingAlertWnd* Current() const { return current_.data(); }
    // Messages waiting for the next showing.
    int Waiting() const { return waiting_; }
    // How many alert windows were made so far.
    int AlertsMade() const { return made_; }

private:
    // A new alert, or with update the open one brought up to date.
    void ShowWaiting(bool update);
    bool CurrentIsShowing() const;

    QWidget* owner_;
    std::shared_ptr<OpenAlertList> open_;
    AlertFactory makeAlert_;
    TargetHandle mainWindow_;
    NumberedTimers timers_;
    std::optional<MessageRecord> newest_;
    int waiting_ = 0;
    QPointer<CIncomingAlertWnd> current_;
    // The messages the current alert stands for: the one it shows and those it counts.
    int currentCount_ = 0;
    int made_ = 0;
};
