#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallManagerDoubles.h"
#include "calls/CallManagerState.h"
#include "calls/LegStateMachine.h"
#include "platform/ManualClock.h"
#include "profile/WinConfig.h"

namespace {

using Lines = std::vector<std::string>;

// The leg-state machine runs on its own against the state the call manager shares with its
// parts: a recording owner stands in for the manager's workers and window, so no manager, loop or
// exchange is needed.
class LegStateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        HudConfig& hud = config.GetHudConfig();
        hud.username = "201";
        hud.queueSipPhone = "201";
        hud.ownDisplayName = "Operator";
        clock.SetWallSeconds(kStart);
        state.Wire(shell, config);
        state.SetRequests(requests);
        state.SetEventRequests(events);
        state.AddListener(listener);
        state.SetRingBackOnExchange(true);
    }

    // The local leg of a call the operator dialled on row 1, as the manager places it.
    void Dialled(uint64_t callId, const std::string& number) {
        CallLock local(state.Calls().CreateCallRecord(callId));
        local->kind = LegKind::Local;
        local->dialledNumber = number;
        local->target = number;
        local->ownParty = "201";
        local->originator = 1;
        local->guiId = 1;
        local->targetClass = 2;
        state.AddActiveCall(callId);
        state.SetActiveCall(callId);
        // The exchange numbers the legs it creates after the ones it already gave.
        requests.nextId = callId + 1;
    }
    std::string Status(uint64_t callId) {
        CallLock record(state.Calls().FindCallRecord(callId));
        return record ? record->statusText : "<gone>";
    }

    static constexpr int64_t kStart = 1'700'000'000;
    ManualClock clock;
    RecordingStateOwner owner;
    RecordingShell shell;
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    RecordingRequests requests;
    RecordingEventRequests events;
    RecordingListener listener;
    CallManagerState state{clock, owner};
    LegStateMachine legs{state};
};

TEST_F(LegStateMachineTest, AnOrdinaryCallGoesFromTheOperatorsPhoneToTheJoinAndItsEnd) {
    Dialled(1001, "300");
    legs.OnCallStateChanged(1001, 0);
    EXPECT_EQ(Status(1001), "Calling to local phone");
    EXPECT_EQ(owner.guidRequests, std::vector<uint64_t>{1001});
    legs.OnCallStateChanged(1001, 1);
    EXPECT_EQ(Status(1001), "Waiting for local pickup");

    // The operator answers: the remote leg is placed and the ring-back played to the operator.
    legs.OnCallStateChanged(1001, 2);
    EXPECT_EQ(shell.dialer.activeGuiId, 1);
    EXPECT_EQ(requests.Wire(), (Lines{"createcall 1002 system tel:300 Operator [201] 0",
                                      "playmessage 1001 [Halyx_us_ring_back.wav] 100"}));
    for (int s : {0, 1, 2}) {
        legs.OnCallStateChanged(1002, s);
    }
    EXPECT_EQ(requests.Wire().back(), "joincalls 1001 1002") << "the originator is named first";
    clock.Advance(std::chrono::seconds(5));
    legs.OnCallStateChanged(1001, 4);
    legs.OnCallStateChanged(1002, 4);
    EXPECT_EQ(Status(1001), "Call established");
    {
        CallLock local(state.Calls().FindCallRecord(1001));
        ASSERT_TRUE(local);
        EXPECT_EQ(local->joinTime, kStart + 5);
    }
    // The listeners heard of the leg that stands for the call only.
    EXPECT_EQ(listener.events,
              (Lines{"Trying 1001", "Ringing 1001", "Confirmed 1001", "Joined 1001"}));

    // The other party hangs up: the operator's leg is closed and both records go.
    requests.wire.clear();
    legs.OnCallStateChanged(1002, 3);
    EXPECT_EQ(requests.Wire(), Lines{"closecall 1001"});
    EXPECT_EQ(shell.dialer.finalized, Lines{"Call ended"});
    EXPECT_EQ(state.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(state.ActiveCalls().Current(), 0u);
}

TEST_F(LegStateMachineTest, AFinishedConsultationWaitsOnTheManagersTimerThenReconnects) {
    // The consulted party (remote 2002) is joined with the held caller (1002 on hold); the
    // operator's leg 1001 is unjoined once the exchange takes the transfer over.
    Dialled(1001, "300");
    {
        CallLock local(state.Calls().FindCallRecord(1001));
        local->trState = TrState::Finished;
        local->transferType = TransferType::Attended;
        local->peerId = 2002;
        local->state = LegState::Joined;
        CallLock consulted(state.Calls().CreateCallRecord(2002));
        consulted->kind = LegKind::Remote;
        consulted->state = LegState::Joined;
        consulted->peerId = 1001;
        consulted->relatedId = 1002;
        consulted->guiId = 1;
        CallLock held(state.Calls().CreateCallRecord(1002));
        held->kind = LegKind::Remote;
        held->state = LegState::Unjoined;
        held->holdState = HoldState::AcceptOn;
        held->guiId = 1;
    }
    requests.nextId = 1003;
    legs.OnCallStateChanged(1001, 5);
    EXPECT_EQ(owner.timers[CallManagerState::kTimerTransferDone], 3000u);
    EXPECT_EQ(Status(1001), "<gone>") << "the operator's leg is released at once";
    EXPECT_EQ(requests.Wire(), Lines{"closecall 1001"});

    // The wait is over while the consulted party is still joined: the operator gets a new leg
    // back to the held caller and the row follows it.
    requests.wire.clear();
    legs.OnTransferDoneTimer();
    ASSERT_EQ(requests.Wire().size(), 1u);
    EXPECT_EQ(requests.Wire().front(), "createcall 1003 system pbx:201 Halyx Console [] 5");
    EXPECT_EQ(shell.dialer.rebound, std::vector<uint64_t>{1003});
    EXPECT_EQ(Status(2002), "<gone>");
    EXPECT_EQ(state.ActiveCalls().Current(), 1003u);
}

}  // namespace
