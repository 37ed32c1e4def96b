/*
 * Drives the call manager's leg-state machine end to end through a headless message loop and a
 * manual clock, with recording doubles for the shell, the listener and the call requests. Each
 * exchange report is posted to the manager's handle, and the loop then runs until idle, so every
 * assertion sees the manager after it has handled that report. Call ids come from the request
 * double, counting from 1001: the first createcall is the operator's local leg and the second is
 * the remote leg. The tests check the request lines on the wire, the dialer's finalized texts and
 * the records left in the call table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallManagerDoubles.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"

namespace {

using Lines = std::vector<std::string>;

// Drives the call manager's leg-state machine with the exchange's reports and checks the
// requests it sends and what the dialer shows.
class CallFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        HudConfig& hud = config.GetHudConfig();
        hud.username = "201";
        // The padding is deliberate: the tests expect it trimmed in the local leg's createcall
        // (pbx:201@pbx), but passed unchanged as the transfer text, which gives the two spaces
        // seen in the transfercall lines.
        hud.queueSipPhone = " 201@pbx ";
        hud.ownDisplayName = "Operator";
        // A failed ASSERT here only leaves SetUp, but gtest then skips the test body because a
        // fatal failure was recorded.
        ASSERT_TRUE(manager.Create(loop, shell, config));
        manager.SetRequests(&requests);
        manager.AddListener(listener);
    }
    // Clears the call table after every test, including tests stopped by a failed ASSERT, before
    // the members are destroyed.
    void TearDown() override { manager.DestroyAllCalls(); }

    void State(uint64_t callId, int32_t state) { Post(WM_CC_CALL_STATE_CHANGED, callId, state); }
    void Error(uint64_t callId, int32_t code) { Post(WM_CC_CALL_ERROR, callId, code); }
    // The value travels as the message's value argument and the id in a CallEventHeader payload;
    // running the loop after each post keeps reports from piling up, so a test can check the state
    // between two reports.
    void Post(MessageCode code, uint64_t callId, int64_t value) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = callId;
        ASSERT_TRUE(manager.Handle().Post(Message(code, 0, value, Payload(std::move(header)), {})));
        loop.RunUntilIdle();
    }
    // Places an ordinary call to 300 and brings it to the join: local 1001, remote 1002.
    void EstablishCall() {
        // Relies on the request double handing out 1001 and then 1002; the remote leg's reports
        // follow the local leg reaching 2, in the same order as the first test.
        ASSERT_TRUE(manager.MakeCall(false, "300", "Bob", 1));
        for (int s : {0, 1, 2}) {
            State(1001, s);
        }
        for (int s : {0, 1, 2}) {
            State(1002, s);
        }
        State(1001, 4);
        State(1002, 4);
    }
    std::string Status(uint64_t callId) {
        CallLock record(manager.FindCallRecord(callId));
        // "<gone>" tells a record that has left the table apart from one whose status text is
        // empty.
        return record ? record->statusText : "<gone>";
    }

    ManualClock clock;
    HeadlessLoop loop{clock};
    // The configuration is built without a profile; the tests fill the hub fields they need by
    // hand.
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    RecordingShell shell;
    RecordingListener listener;
    RecordingRequests requests;
    // Declared last so it is destroyed first, before the loop, shell, listener and requests it was
    // handed in SetUp.
    CCallManager manager{clock};
};

TEST_F(CallFlowTest, OrdinaryCallReachesTheJoinAndEndsWhenTheRemoteSideHangsUp) {
    // The exchange's file list names the ring-back sound.
    ASSERT_TRUE(manager.Handle().Post(WM_CC_FILE_LIST, Payload(),
                                      Payload(std::make_unique<std::vector<std::string>>(
                                          std::vector<std::string>{"Halyx_us_ring_back.wav"}))));
    loop.RunUntilIdle();
    // The manager must have taken the ring-back file from the list by now; the wire below then
    // shows that file played on the local leg.
    ASSERT_TRUE(manager.RingBackOnExchange());
    ASSERT_TRUE(manager.MakeCall(false, "300", "Bob", 1));
    State(1001, 0);
    EXPECT_EQ(Status(1001), "Calling to local phone");
    State(1001, 1);
    EXPECT_EQ(Status(1001), "Waiting for local pickup");
    State(1001, 2);
    State(1002, 0);
    // The remote leg's progress shows in dialer row 1, the row number passed to MakeCall, rather
    // than in the local record's status.
    EXPECT_EQ(shell.dialer.rowStatus[1], "Calling...");
    State(1002, 1);
    EXPECT_EQ(shell.dialer.rowStatus[1], "Ringing...");
    State(1002, 2);
    EXPECT_EQ(Status(1001), "Remote side confirmed");
    State(1001, 4);
    State(1002, 4);
    EXPECT_EQ(Status(1001), "Call established");
    // State 3 on the remote leg is the far side hanging up.
    State(1002, 3);

    // The expected order is the local createcall, the remote createcall with the operator's name
    // and the username in brackets, ring-back on 1001 at 100, ring-back stopped with an empty file
    // and 0, the join, and then a close of the local leg only, since the remote leg ended itself.
    EXPECT_EQ(requests.Wire(),
              (Lines{"createcall 1001 system pbx:201@pbx Halyx Console [] 5",
                     "createcall 1002 system tel:300 Operator [201] 0",
                     "playmessage 1001 [Halyx_us_ring_back.wav] 100", "playmessage 1001 [] 0",
                     "joincalls 1001 1002", "closecall 1001"}));
    EXPECT_EQ(shell.dialer.finalized, Lines{"Call ended"});
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(manager.ActiveCall(), 0u);
    // Only the local leg stands for the call towards the panes.
    EXPECT_EQ(listener.events.front(), "Trying 1001");
    // No listener event may name the remote leg's id 1002.
    for (const auto& event : listener.events) {
        EXPECT_EQ(event.find("1002"), std::string::npos) << event;
    }
}

TEST_F(CallFlowTest, OperatorHangingUpClosesTheRemoteLeg) {
    EstablishCall();
    // State 3 on the local leg is the operator hanging up, so the manager must close the remote
    // leg itself.
    State(1001, 3);
    EXPECT_EQ(requests.Wire().back(), "closecall 1002");
    EXPECT_EQ(shell.dialer.finalized, Lines{"Call ended"});
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
}

TEST_F(CallFlowTest, ErrorsShowTheirTextAndUnknownCodesTheGenericOne) {
    struct Row {
        bool remote;
        int32_t code;
        const char* text;
    } rows[] = {{true, 0, "Line Busy"},
                {true, 2, "User Not Found"},
                {true, 77, "Generic error"},
                {true, 6, "Generic error"},
                {false, 1, "Temporary Unavailable"},
                {false, 6, "Generic error"},
                {false, -5, "Generic error"}};
    // Codes 77, 6 and -5 have no text of their own and must fall back to "Generic error" on either
    // leg.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        shell.dialer.finalized.clear();
        requests.nextId = 1001;
        ASSERT_TRUE(manager.MakeCall(false, "300", "", 1));
        State(1001, 0);
        State(1001, 2);
        // The error reaches the remote leg 1002 before that leg has reported any state.
        Error(row.remote ? 1002 : 1001, row.code);
        EXPECT_EQ(shell.dialer.finalized, Lines{row.text});
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    }
}

// A console in another language shows the error texts in it; the program's name is the same in
// every language.
TEST(CallManagerLanguageTest, ErrorTextsComeFromTheStringTableOfTheConsoleLanguage) {
    struct Row {
        uint16_t language;
        int32_t code;
        const char* text;
    } rows[] = {{strings::kFrench, 0, "Ligne occupée"},
                {strings::kSpanish, 2, "Usuario no encontrado"},
                {strings::kFrench, 6, "Erreur générale"},
                {strings::kEnglish, 3, "Media Not Supported"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The language is switched before the manager is built and English is restored before
        // Create, so the expected texts require the manager to take its strings when it is
        // constructed; restoring English also keeps later tests in English.
        strings::SetUiLanguage(row.language);
        ManualClock clock;
        HeadlessLoop loop{clock};
        WinConfig config{static_cast<WinProfile*>(nullptr)};
        config.GetHudConfig().username = "201";
        config.GetHudConfig().queueSipPhone = "201";
        RecordingShell shell;
        RecordingRequests requests;
        // Declared after the doubles, so the manager is destroyed first at the end of each row.
        CCallManager manager{clock};
        strings::SetUiLanguage(strings::kEnglish);
        ASSERT_TRUE(manager.Create(loop, shell, config));
        manager.SetRequests(&requests);
        ASSERT_TRUE(manager.MakeCall(false, "300", "", 1));
        for (int32_t state : {0, 2}) {
            auto header = std::make_unique<CallEventHeader>();
            header->id = 1001;
            ASSERT_TRUE(manager.Handle().Post(
                Message(WM_CC_CALL_STATE_CHANGED, 0, state, Payload(std::move(header)), {})));
        }
        auto header = std::make_unique<CallEventHeader>();
        header->id = 1002;
        ASSERT_TRUE(manager.Handle().Post(
            Message(WM_CC_CALL_ERROR, 0, row.code, Payload(std::move(header)), {})));
        loop.RunUntilIdle();
        EXPECT_EQ(shell.dialer.finalized, Lines{row.text});
        ASSERT_FALSE(requests.Wire().empty());
        // An unpadded queue phone "201" gives the destination pbx:201.
        EXPECT_EQ(requests.Wire().front(), "createcall 1001 system pbx:201 Halyx Console [] 5");
    }
}

TEST_F(CallFlowTest, ServiceAndMonitorCodes) {
    const auto& keys = config.GetProgKeyList().keys;
    // The keys come from the configuration's defaults, since no profile is loaded.
    ASSERT_FALSE(keys.empty());
    // A feature code by itself: redirected to the code once the local leg answers.
    const ProgKey key = keys.front();
    ASSERT_TRUE(manager.MakeCall(true, key.code, "", 0));
    State(1001, 0);
    // A key of kind 6 skips the feature-code checks and goes straight to the monitoring part.
    if (key.kind != 6) {
        EXPECT_EQ(Status(1001), "Requesting service");
        State(1001, 2);
        // When the local leg answers, the call is transferred to pbx: plus the code, with the
        // padded queue phone as the text.
        EXPECT_EQ(requests.Wire().back(), "transfercall 1001 pbx:" + key.code + "  201@pbx ");
        // The local leg dropping back to 0 after the transfer ends the call as "Done".
        State(1001, 0);
        EXPECT_EQ(shell.dialer.finalized, Lines{"Done"});
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    }

    // A monitoring code followed by an extension stays as a monitored call.
    for (const ProgKey& monitor : keys) {
        // Only kinds 2 to 4 are monitoring codes; for example, kind 3 must give monitorMode 2,
        // extendedService 1 and the status "Whisper".
        if (monitor.kind < 2 || monitor.kind > 4) {
            continue;
        }
        SCOPED_TRACE(monitor.code);
        manager.DestroyAllCalls();
        // Each monitored call starts from an empty table, with its local leg as 2001.
        requests.nextId = 2001;
        ASSERT_TRUE(manager.MakeCall(true, monitor.code + "305", "", 2));
        {
            CallLock record(manager.FindCallRecord(2001));
            ASSERT_TRUE(record);
            EXPECT_EQ(record->monitorMode, monitor.kind - 1);
            EXPECT_EQ(record->extendedService, 1);
        }
        // Monitoring is what the operator asked for from the first step: never a call she
        // places.
        const char* modes[] = {"", "Listen in", "Whisper", "Barge in"};
        State(2001, 0);
        EXPECT_EQ(Status(2001), modes[monitor.kind - 1]);
        State(2001, 2);
        // The monitoring status must survive both the answer and the return to 0.
        State(2001, 0);
        EXPECT_EQ(Status(2001), modes[monitor.kind - 1]);
    }
}

TEST_F(CallFlowTest, ParkUnjoinsAndAFailedHoldIsShown) {
    EstablishCall();
    // Every holdcall request will now fail, so the hold that follows the park cannot succeed.
    requests.refuse = {"holdcall"};
    // ParkCall returns 1 and starts by unjoining the legs.
    EXPECT_EQ(manager.ParkCall(1, "700"), 1);
    EXPECT_EQ(requests.Wire().back(), "unjoincalls 1001 1002");
    State(1002, 5);
    // The refused hold reaches the dialer as a single failure result (0), and the remote record's
    // holdState stays 0.
    EXPECT_EQ(shell.dialer.holdResults, std::vector<int>{0});
    CallLock remote(manager.FindCallRecord(1002));
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->holdState, 0);
}

TEST_F(CallFlowTest, ParkedCallPlaysTheParkMessageToTheOperator) {
    EstablishCall();
    ASSERT_EQ(manager.ParkCall(1, "700"), 1);
    State(1002, 5);
    // After the remote leg's state 5, the park puts the remote leg on hold.
    EXPECT_EQ(requests.Wire().back(), "holdcall 1002 1");
    {
        CallLock remote(manager.FindCallRecord(1002));
        ASSERT_TRUE(remote);
        // The block ends the lock on the remote record before the next report is handled.
        remote->parkState = ParkState::ParkOn;  // the park answer
    }
    State(1002, 3);
    // When the parked remote leg ends, the park message is played on the operator's local leg with
    // value 1.
    EXPECT_EQ(requests.Wire().back(), "playmessage 1001 [callparked.wav] 1");
    EXPECT_EQ(shell.dialer.finalized, Lines{"Call parked"});
}

TEST_F(CallFlowTest, BlindTransferHandsTheCallerToTheTarget) {
    EstablishCall();
    {
        // What the dialer's transfer actions write.
        CallLock local(manager.FindCallRecord(1001));
        CallLock remote(manager.FindCallRecord(1002));
        // Both legs receive the same transfer fields, as the dialer would write them.
        for (CallRecord* r : {local.get(), remote.get()}) {
            r->transferType = TransferType::Blind;
            r->trState = TrState::InProgress;
            r->transferTarget = "tel:400";
            r->target = "400";
            r->dialledNumber = "400";
        }
        manager.TransferCall(*local, "400", 1);
    }
    EXPECT_EQ(requests.Wire().back(), "unjoincalls 1001 1002");
    State(1001, 5);
    // The local leg is closed once it reports 5 after the unjoin.
    EXPECT_EQ(requests.Wire().back(), "closecall 1001");
    State(1002, 5);
    // The transfer text is the padded queue phone, so target and text are separated by two spaces.
    EXPECT_EQ(requests.Wire().back(), "transfercall 1002 tel:400  201@pbx ");
    State(1002, 0);
    EXPECT_EQ(shell.dialer.finalized, Lines{"Transfer succeeded"});
    // The dialer's call controls must be enabled exactly once.
    EXPECT_EQ(shell.dialer.callControlsReset, 1);
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
}

TEST_F(CallFlowTest, TransferOfACallThatIsNotJoinedIsRefused) {
    ASSERT_TRUE(manager.MakeCall(false, "300", "", 1));
    {
        CallLock local(manager.FindCallRecord(1001));
        manager.TransferCall(*local, "400", 1);
    }
    // Only the createcall is on the wire: an unjoined call produces no transfer request at all.
    EXPECT_EQ(requests.Wire().size(), 1u);
}

TEST_F(CallFlowTest, ActiveCallListNeverRepeatsTheLastId) {
    manager.AddActiveCall(5);
    // A repeat of the last id is skipped.
    manager.AddActiveCall(5);
    manager.AddActiveCall(6);
    // 5 is added again because the last id is now 6.
    manager.AddActiveCall(5);
    EXPECT_EQ(manager.ActiveCalls(), (std::list<uint64_t>{5, 6, 5}));
    // Exactly one 5 is removed, and it is the earlier one, which leaves {6, 5}.
    manager.RemoveActiveCall(5);
    // Removing an id that is not in the list changes nothing.
    manager.RemoveActiveCall(9);
    EXPECT_EQ(manager.ActiveCalls(), (std::list<uint64_t>{6, 5}));
}

TEST_F(CallFlowTest, StateReportForAnUnknownCallIsDropped) {
    // A report for an id that has no record must produce no request and no listener event.
    State(4242, 2);
    EXPECT_TRUE(requests.Wire().empty());
    EXPECT_TRUE(listener.events.empty());
}

}  // namespace
