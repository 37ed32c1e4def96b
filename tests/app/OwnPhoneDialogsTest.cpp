// The phone pane follows a call of the operator's own telephone as the exchange reports its
// dialog, and a call's state never goes back there: a state the dialog has passed, or any state
// once it has ended, leaves the pane as it was (the clock of a talking call runs on from its
// answer), and the log says it was ignored.
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "controls/CHalyxButton.h"
#include "controls/CLabel.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "platform/ManualClock.h"

namespace own_phone_dialogs_test {

// The exchange's dialog states.
constexpr int kProceeding = 1;
constexpr int kEarly = 2;
constexpr int kEnded = 3;
constexpr int kConfirmed = 4;

class OwnPhoneDialogs : public WholeProgram {
protected:
    OwnPhoneDialogs() { clock = &manualClock; }

    void SetUp() override {
        StartExchange();
        StartConsole();
        SignIn();
        OwnPresence("Online");
        ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kCall).IsDisabled(); }));
    }

    // The clock the pane draws once its timer has gone off.
    std::string ClockShown() {
        Dialer().OnDialerTimer(DialerCore::kTimerDuration);
        return Dialer().findChild<CLabel*>("dialerDuration")->Text().toStdString();
    }
    bool Talking() const {
        CallLock record(Frame().CallManager()->FindCallRecord(7019));
        return record && record->state == LegState::Confirmed;
    }

    ManualClock manualClock;
};

struct StaleRow {
    const char* name;
    // What the exchange reported before, the pane then showing settled (empty: the call over).
    std::vector<int> before;
    const char* settled;
    // What comes late, and the log's word on it.
    int stale;
    const char* logged;
};

void PrintTo(const StaleRow& row, std::ostream* out) {
    *out << row.name;
}

class StaleDialogs : public OwnPhoneDialogs, public ::testing::WithParamInterface<StaleRow> {};

TEST_P(StaleDialogs, LeaveThePhonePaneAsItWas) {
    const StaleRow& row = GetParam();
    const std::string settled = row.settled;
    for (int state : row.before) {
        OwnDialog(state);
        if (state == kEarly || state == kConfirmed) {
            // Each state shown before the next comes, as a telephone's would be.
            const char* shown = state == kEarly ? "Ringing..." : "Call established";
            ASSERT_TRUE(ProcessUntil([&] { return Status() == shown; })) << Status();
        }
    }
    if (settled.empty()) {
        ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    } else {
        ASSERT_EQ(Status(), settled);
    }
    const std::string status = Status();
    const bool talking = Talking();
    // A talking call's clock runs from the answer.
    manualClock.Advance(std::chrono::seconds(65));
    const std::string clock = talking ? ClockShown() : "";
    if (talking) {
        ASSERT_EQ(clock, "0:01:05");
    }

    OwnDialog(row.stale);
    // Taken once the log says so, or once the pane has moved (which it must not).
    const size_t calls = settled.empty() ? 0u : 1u;
    ProcessUntil([&] {
        return Log().find(row.logged) != std::string::npos || Status() != status ||
               CallCount() != calls;
    });
    EXPECT_NE(Log().find(row.logged), std::string::npos) << Log();
    EXPECT_EQ(Status(), status);
    EXPECT_EQ(Talking(), talking);
    EXPECT_EQ(CallCount(), calls);
    EXPECT_EQ(Dialer().Core().DurationRunning(), talking);
    EXPECT_EQ(Dialer().Core().Slot(0).blinking != 0, status == "Ringing...");
    if (talking) {
        EXPECT_EQ(ClockShown(), clock);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OwnTelephone, StaleDialogs,
    ::testing::Values(StaleRow{"EarlyAfterConfirmed",
                               {kEarly, kConfirmed},
                               "Call established",
                               kEarly,
                               "DLG. 7019. Early ignored: the call has gone further"},
                      StaleRow{"ConfirmedAgain",
                               {kEarly, kConfirmed},
                               "Call established",
                               kConfirmed,
                               "DLG. 7019. Confirmed again: the call stays as it is"},
                      StaleRow{"ProceedingAfterEarly",
                               {kEarly},
                               "Ringing...",
                               kProceeding,
                               "DLG. 7019. Proceeding ignored: the call has gone further"},
                      StaleRow{"ConfirmedAfterTheEnd",
                               {kEarly, kConfirmed, kEnded},
                               "",
                               kConfirmed,
                               "DLG. 7019. Confirmed ignored: the call has ended"},
                      StaleRow{"EarlyAfterTheEnd",
                               {kEarly, kEnded},
                               "",
                               kEarly,
                               "DLG. 7019. Early ignored: the call has ended"}),
    [](const ::testing::TestParamInfo<StaleRow>& info) { return info.param.name; });

}  // namespace own_phone_dialogs_test
