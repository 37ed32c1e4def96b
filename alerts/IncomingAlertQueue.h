#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "alerts/CIncomingAlertWnd.h"
#include "alerts/OpenAlertList.h"
#include "controls/NumberedTimers.h"
#include "history/MessageRecord.h"
#include "platform/TargetHandle.h"

class QWidget;

// Brings the alerts of arriving messages to the screen at the pace a person can read them, however
// fast the messages come. Messages that find the queue at rest open an alert at once (several
// that arrive together: one alert for the newest, counting the others, "+N more"), and the pace
// starts: a beat every half second. What arrives meanwhile waits for the next beat. Then, when the
// alert of the last showing is still showing (open, neither clicked nor timed out), it is brought
// up to date in place with the newest message and the count of all it stands for, and its five
// seconds start again, so a flood keeps one alert however long it lasts; else a new alert stands
// for what waited. A beat with nothing waiting puts the queue at rest. No message goes uncounted:
// every one is either the message an alert shows or one of its count. The messenger pane owns
// one; the alerts own themselves. GUI thread.
class IncomingAlertQueue {
public:
    // Timer 1 beats the pace while messages keep coming.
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
};
