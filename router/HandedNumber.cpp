/*
 * Holds at most one number handed in from outside and moves it into the phone pane once the
 * router's dialer is ready. It opens the pane first when there is room for one more.
 */
#include "router/HandedNumber.h"

#include "base/WriteLog.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"
#include "router/MainFrameRouter.h"
#include "router/RouterWindows.h"

HandedNumber::HandedNumber(MainFrameRouter& router, RouterWindows& windows)
    : router_(router), windows_(windows) {}

bool HandedNumber::Take(const std::string& number) {
    // A newer number overwrites one still waiting, and delivery is tried at once.
    waiting_ = number;
    return Deliver();
}

bool HandedNumber::Deliver() {
    if (waiting_.empty()) {
        return true;
    }
    // The number stays, and false tells the caller to call Deliver again later.
    if (!router_.IsDialerReady()) {
        return false;
    }
    if (!windows_.IsPaneOn(kPanePhone)) {
        if (windows_.CountPanesOn() >= kMaxOpenPanes) {
            // No fifth pane: the operator hears why the number went nowhere.
            WriteLog("[MAIN] The handed number %s has no phone pane to go to\n",
                     MainFrameRouter::LoggedNumber(waiting_).c_str());
            // The number is dropped rather than kept, so true is returned: nothing waits any more.
            waiting_.clear();
            windows_.TellPanesAreFull(kPanePhone);
            return true;
        }
        windows_.ShowPane(kPanePhone, true);
    }
    WriteLog("[MAIN] The handed number %s goes into the phone pane\n",
             MainFrameRouter::LoggedNumber(waiting_).c_str());
    // Cleared after the move because a moved-from string's contents are unspecified, so Waiting()
    // is empty before the pane gets the number.
    const std::string number = std::move(waiting_);
    waiting_.clear();
    router_.RouteNumberToPane(number, kIdDialer);
    return true;
}
