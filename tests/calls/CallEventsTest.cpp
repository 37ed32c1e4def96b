// The call manager's handling of hold, park and split results and of the active-calls list,
// driven with posted call-control messages and recording doubles of the requests and panes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CallManagerDoubles.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/CdrEvent.h"
#include "callcontrol/CodeTextEvent.h"
#include "callcontrol/ImEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "callcontrol/SplitCallEvent.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "calls/EventRequests.h"
#include "messages/calls/ActiveCallInfo.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "profile/WinConfig.h"

namespace {

using Lines = std::vector<std::string>;

// The event requests as lines of text; every request goes out.
class EventWire : public EventRequests {
public:
    // Requests these tests never check record nothing and report success (id 0 or true), so lines
    // holds only the IM answers, splits and parks the manager asks for.
    uint64_t SubscribeExtList() override { return 0; }
    uint64_t SubscribeMail(const std::string&) override { return 0; }
    uint64_t SubscribeCDR() override { return 0; }
    uint64_t SubscribeDialog(const std::string&) override { return 0; }
    uint64_t SubscribePresence(const std::string&) override { return 0; }
    bool Unsubscribe(uint64_t) override { return true; }
    bool IncomingIMHandling(const std::string&, bool) override { return true; }
    // Outgoing messages are not recorded; the id 0 it returns is never looked at by these tests.
    uint64_t SendIM(const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&, const std::string&) override {
        return 0;
    }
    // With up false the answer is refused and leaves no line. The link-down row relies on this:
    // its expected lines hold only the answer that goes out once a new link is up.
    bool ResponseIM(uint64_t id, int flag) override {
        if (!up) {
            return false;
        }
        // Recorded as "responseim <id> <flag>"; in the expectations below, flag 1 means the
        // message was taken and 0 that it was refused.
        lines.push_back("responseim " + std::to_string(id) + " " + std::to_string(flag));
        return true;
    }
    // The link the manager reads as current. Tests raise link to model a new link and stamp each
    // arriving message's header with the value it had then.
    uint32_t CurrentLink() const override { return link; }
    // Recorded as "splitcall <id>", e.g. "splitcall 5" for an unheld direct call in the calls
    // list; it always succeeds.
    bool SplitCall(uint64_t id) override {
        lines.push_back("splitcall " + std::to_string(id));
        return true;
    }
    // Recorded as "parkcall <id> <target>", e.g. "parkcall 12 700" once the hold of kRemote with
    // park target 700 is accepted.
    bool ParkCall(uint64_t id, const std::string& target) override {
        lines.push_back("parkcall " + std::to_string(id) + " " + target);
        return true;
    }
    bool UpdateOnlineStatus(const std::string&, const std::string&) override { return true; }
    bool UpdateCustomOnlineStatus(const std::string&, const std::string&,
                                  const std::string&) override {
        return true;
    }
    bool DeleteVoiceMail(const std::string&, const std::vector<int32_t>&) override { return true; }

    // Every recorded request in the order it was made. Listeners in the burst tests push into this
    // same vector, so their lines fall between the answers and show what came first.
    Lines lines;
    // The link the requests go on, and whether there is one.
    uint32_t link = 0;
    // Whether ResponseIM accepts answers; a row clears it to model a link that is down.
    bool up = true;
};

// The dialer's row updates as lines of text.
class RowDialer : public RecordingDialer {
public:
    // Recorded as "row <guiId> <number> [<name>]", e.g. "row 3 300 [Bob & Co]" for direct call 5
    // after the calls list.
    void UpdateGuiCall(int32_t guiId, const std::string& number, const std::string& name) override {
        rows.push_back("row " + std::to_string(guiId) + " " + number + " [" + name + "]");
    }
    // Recorded as "bargein <guiId>"; the calls list asks for it on a row whose GUID matches an
    // entry that is not on hold.
    void SetBargeinCall(int32_t guiId) override {
        rows.push_back("bargein " + std::to_string(guiId));
    }
    // Recorded as "draw <guiId>"; a failed split redraws the direct call's row 3.
    void DrawGuiCall(int32_t guiId) override { rows.push_back("draw " + std::to_string(guiId)); }

    // Row updates in the order the manager made them; rows reset it between cases as needed.
    Lines rows;
};

// Hands the manager rowDialer as its dialer, so every dialer call the manager makes lands in
// rowDialer and can be checked.
class RowShell : public RecordingShell {
public:
    DialerServices& Dialer() override { return rowDialer; }
    RowDialer rowDialer;
};

// A party with only a number and a display name; the name is empty unless given.
PartyInfo NumberedParty(const std::string& number, const std::string& name = {}) {
    PartyInfo party;
    party.number = number;
    party.displayName = name;
    return party;
}

// Runs a real CCallManager on a headless loop with a manual clock. Posted messages are handled by
// RunUntilIdle before a check, so every check sees the manager's state after the message.
class CallEventsTest : public ::testing::Test {
protected:
    // Ids of the two legs HoldingRemote builds; each leg names the other as its peer.
    static constexpr uint64_t kLocal = 11, kRemote = 12;

    // Username and own telephone "201" make 201 the operator. The split rows match "pbx:201"
    // against it, and the calls list takes the party that is not 201. Create must succeed before
    // requests, event requests and listener are set; ASSERT_TRUE ends the test if it does not.
    void SetUp() override {
        HudConfig& hud = config.GetHudConfig();
        hud.username = "201";
        hud.queueSipPhone = "201";
        hud.ownDisplayName = "Operator";
        ASSERT_TRUE(manager.Create(loop, shell, config));
        manager.SetRequests(&requests);
        manager.SetEventRequests(&events);
        manager.AddListener(listener);
    }
    // Clears every record so none carries over into the next test's fixture.
    void TearDown() override { manager.DestroyAllCalls(); }

    // The header carries only the call id; the payload is the typed event. RunUntilIdle makes the
    // manager handle the message before Post returns, so the caller can check right away.
    template <class T>
    void Post(MessageCode code, uint64_t id, std::unique_ptr<T> payload) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = id;
        ASSERT_TRUE(
            manager.Handle().Post(code, Payload(std::move(header)), Payload(std::move(payload))));
        loop.RunUntilIdle();
    }
    // result 1 is a success, 0 a failure; hold 1 answers a hold, 0 a resume.
    void Held(uint64_t id, int result, int hold) {
        Post(WM_CC_CALL_HELD, id, std::make_unique<IntPairEvent>(IntPairEvent{result, hold}));
    }
    // result 1 is a success, 0 a failure; ext is the park target the answer names.
    void Parked(uint64_t id, int result, const std::string& ext) {
        Post(WM_CC_CALL_PARKED, id, std::make_unique<CodeTextEvent>(CodeTextEvent{result, ext}));
    }
    // Each side of the split names its party's address and the call id that leg has from now on.
    void Split(uint64_t id, const std::string& from1, uint64_t id1, const std::string& from2,
               uint64_t id2) {
        auto split = std::make_unique<SplitCallEvent>();
        split->first.From = from1;
        split->first.OrigCallID = id1;
        split->second.From = from2;
        split->second.OrigCallID = id2;
        Post(WM_CC_CALL_SPLIT, id, std::move(split));
    }
    // The calls list is sent by the network thread with the list lent for the call.
    void CallsList(ActiveCallInfoList calls) {
        // The text and the list live in this frame and are only borrowed, so they must be read
        // during Send. The checks that follow run no loop, so they rely on Send returning only
        // after the list was handled.
        std::string text = "list";
        manager.Handle().Send(
            Message(WM_CC_CALLS_LIST, 0, 0, Payload::Borrow(text), Payload::Borrow(calls)));
    }
    // An entry that joins caller and callee under one call id; guid and onHold default to empty
    // and false.
    static ActiveCallInfo Entry(uint64_t id, PartyInfo caller, PartyInfo callee,
                                const std::string& guid = {}, bool onHold = false) {
        ActiveCallInfo entry;
        entry.callId = id;
        entry.caller = std::move(caller);
        entry.callee = std::move(callee);
        entry.callGuid = guid;
        entry.onHold = onHold;
        return entry;
    }

    // The remote leg of a call being parked, its hold request out, as the leg machine leaves it.
    void HoldingRemote(int32_t holdState = HoldState::RequestOn, const char* parkTarget = "700") {
        CallLock local(manager.CreateCallRecord(kLocal));
        local->kind = LegKind::Local;
        local->state = LegState::Unjoined;
        local->peerId = kRemote;
        local->guiId = 2;
        CallLock remote(manager.CreateCallRecord(kRemote));
        remote->kind = LegKind::Remote;
        remote->state = LegState::Unjoined;
        remote->peerId = kLocal;
        remote->guiId = 2;
        remote->target = "300";
        remote->displayName = "Bob";
        remote->originator = 1;
        remote->holdPhase = 2;
        remote->holdState = holdState;
        remote->parkState = ParkState::RequestOn;
        remote->parkTarget = parkTarget;
    }
    // A call of the operator's telephone that the console knows only from the calls list.
    void DirectCall(uint64_t id, int32_t holdState = 0, int32_t monitorMode = 0) {
        CallLock record(manager.CreateCallRecord(id));
        record->viaExchange = 0;
        record->state = LegState::Confirmed;
        record->guiId = 3;
        record->holdState = holdState;
        record->monitorMode = monitorMode;
        record->displayName = "Old";
        record->target = "old";
        record->callGuid = "g-direct";
        record->startTime = 1000;
        record->joinTime = 1001;
        record->statusText = "Talking";
    }
    // Copies under the lock, so later checks read a snapshot without holding it. A missing id
    // yields CallRecord(0) rather than failing.
    CallRecord Copy(uint64_t id) {
        CallLock record(manager.FindCallRecord(id));
        return record ? CallRecord(*record) : CallRecord(0);
    }
    // The CallLock is dropped within this expression, so no lock is held once it returns.
    bool Exists(uint64_t id) { return static_cast<bool>(CallLock(manager.FindCallRecord(id))); }

    // Declaration order matters: clock comes before loop and manager, which take it. Members are
    // destroyed in reverse, so manager goes first, while the requests, events, listener and shell
    // it was given in SetUp still exist.
    ManualClock clock;
    HeadlessLoop loop{clock};
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    RowShell shell;
    RecordingListener listener;
    RecordingRequests requests;
    EventWire events;
    CCallManager manager{clock};
};

// Each row checks that an accepted answer turns a request into its accepted state (RequestOn to
// AcceptOn, RequestOff to AcceptOff). A park request goes out only for an accepted hold that has a
// park target.
TEST_F(CallEventsTest, AcceptedHoldMovesToItsAcceptedStateAndParksWhenAsked) {
    struct Row {
        const char* name;
        int32_t request;
        const char* parkTarget;
        int32_t accepted;
        Lines park;
    } rows[] = {
        {"hold of a call to park",
         HoldState::RequestOn,
         "700",
         HoldState::AcceptOn,
         {"parkcall 12 700"}},
        {"hold without a park target", HoldState::RequestOn, "", HoldState::AcceptOn, {}},
        {"resume", HoldState::RequestOff, "", HoldState::AcceptOff, {}},
    };
    // Each row starts from an empty table and cleared recorders, so one row's records do not reach
    // the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager.DestroyAllCalls();
        events.lines.clear();
        shell.rowDialer.holdResults.clear();
        HoldingRemote(row.request, row.parkTarget);
        // The answer's direction matches the request (1 for RequestOn, 0 for RequestOff), so each
        // row's answer is the one outstanding.
        Held(kRemote, 1, row.request == HoldState::RequestOn ? 1 : 0);
        EXPECT_EQ(Copy(kRemote).holdState, row.accepted);
        // The dialer hears the result 1 once in every row, whether or not a park follows.
        EXPECT_EQ(shell.rowDialer.holdResults, std::vector<int>{1});
        EXPECT_EQ(events.lines, row.park);
        // An accepted hold or resume sends no call-control request.
        EXPECT_TRUE(requests.Wire().empty());
    }
}

// holdPhase 0 means no request is out, and AcceptOn means the hold was already accepted. In each
// row the answer must leave phase, hold state, pending park and both records untouched.
TEST_F(CallEventsTest, HoldAnswerThatIsNotOutstandingChangesNothing) {
    struct Row {
        const char* name;
        int32_t holdPhase;
        int32_t holdState;
        int result;
        int hold;
    } rows[] = {
        {"no request out", 0, HoldState::RequestOn, 1, 1},
        {"a second answer after the accepted one", 2, HoldState::AcceptOn, 1, 1},
        {"a failure after the accepted one", 2, HoldState::AcceptOn, 0, 1},
        {"answer to the other direction", 2, HoldState::RequestOn, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager.DestroyAllCalls();
        // The braces release the remote leg's lock before the answer is posted and handled.
        HoldingRemote(row.holdState);
        {
            CallLock remote(manager.FindCallRecord(kRemote));
            remote->holdPhase = row.holdPhase;
        }
        Held(kRemote, row.result, row.hold);
        const CallRecord after = Copy(kRemote);
        EXPECT_EQ(after.holdPhase, row.holdPhase);
        EXPECT_EQ(after.holdState, row.holdState);
        EXPECT_EQ(after.parkState, ParkState::RequestOn);
        // Neither leg is removed, even by the failure rows.
        EXPECT_EQ(manager.Calls().CountCallRecords(), 2u);
    }
    // Checked after all rows: no row reported a hold result, asked for a park or sent a request.
    EXPECT_TRUE(shell.rowDialer.holdResults.empty());
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(requests.Wire().empty());

    // A hold answer for a call the table does not know is dropped.
    Held(999, 0, 1);
    // The fixture holds only kLocal and kRemote, so id 999 is unknown and the answer must send
    // nothing.
    EXPECT_TRUE(requests.Wire().empty());
}

// The hold was already accepted (AcceptOn), so a park success only moves parkState to ParkOn and
// sends no request.
TEST_F(CallEventsTest, ParkSuccessMarksTheCallParked) {
    HoldingRemote(HoldState::AcceptOn);
    Parked(kRemote, 1, "700");
    EXPECT_EQ(Copy(kRemote).parkState, ParkState::ParkOn);
    EXPECT_TRUE(requests.Wire().empty());
}

// A failed hold or park never leaves the operator cut off: a new local leg goes to the party,
// or the call ends when not even that can be asked for.
TEST_F(CallEventsTest, FailedHoldOrParkReconnectsTheOperatorOrEndsTheCall) {
    // canCall false makes the request double refuse "createcall". The expected wire is then a
    // playmessage and a closecall on 12 instead of a new leg 1001.
    struct Row {
        const char* name;
        bool park;
        bool canCall;
        std::vector<int> holdResults;
        Lines wire;
    } rows[] = {
        {"hold failed", false, true, {0}, {"createcall 1001 system pbx:201 Halyx Console [] 5"}},
        {"park failed", true, true, {}, {"createcall 1001 system pbx:201 Halyx Console [] 5"}},
        {"hold failed, no new leg", false, false, {0}, {"playmessage 12 [] 0", "closecall 12"}},
        {"park failed, no new leg", true, false, {}, {"playmessage 12 [] 0", "closecall 12"}},
    };
    // Each row starts with an empty wire, new legs numbered from 1001, cleared dialer recorders
    // and the given refusal.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager.DestroyAllCalls();
        requests.wire.clear();
        requests.nextId = 1001;
        requests.refuse = row.canCall ? Lines{} : Lines{"createcall"};
        shell.rowDialer.holdResults.clear();
        shell.rowDialer.finalized.clear();
        // For a park the hold is already accepted; for a hold the request is still out, so the
        // failed answer is outstanding.
        HoldingRemote(row.park ? HoldState::AcceptOn : HoldState::RequestOn);
        {
            CallLock remote(manager.FindCallRecord(kRemote));
            // The remote leg is marked as playing before the failure, as it would be during hold
            // music.
            remote->playing = 1;  // hold music
        }
        if (row.park) {
            Parked(kRemote, 0, "700");
        } else {
            Held(kRemote, 0, 1);
        }
        // Only the failed hold reports a result (0) to the dialer; a failed park reports none.
        EXPECT_EQ(shell.rowDialer.holdResults, row.holdResults);
        EXPECT_EQ(requests.Wire(), row.wire);
        EXPECT_TRUE(events.lines.empty());
        // Without a new leg the remote record is gone and the dialer's row is finalized once; the
        // leg checks below do not apply.
        if (!row.canCall) {
            EXPECT_FALSE(Exists(kRemote));
            EXPECT_EQ(shell.rowDialer.finalized.size(), 1u);
            continue;
        }
        // The park is cleared. A failed park keeps the accepted hold (AcceptOn, phase 2), a failed
        // hold clears both, and the remote leg is no longer the originator.
        const CallRecord remote = Copy(kRemote);
        EXPECT_EQ(remote.parkState, 0);
        EXPECT_EQ(remote.holdState, row.park ? HoldState::AcceptOn : 0);
        EXPECT_EQ(remote.holdPhase, row.park ? 2 : 0);
        EXPECT_EQ(remote.originator, 0);
        // The new leg 1001 takes the remote party's target, name and row 2 and becomes the
        // originator. It is the active call and last in the active list.
        const CallRecord leg = Copy(1001);
        EXPECT_EQ(leg.kind, LegKind::Local);
        EXPECT_EQ(leg.peerId, kRemote);
        EXPECT_EQ(leg.target, "300");
        EXPECT_EQ(leg.displayName, "Bob");
        EXPECT_EQ(leg.guiId, 2);
        EXPECT_EQ(leg.originator, 1);
        EXPECT_EQ(leg.notify, 1);
        EXPECT_EQ(leg.serviceCall, 0);
        EXPECT_EQ(leg.targetClass, 2);
        EXPECT_EQ(manager.ActiveCall(), 1001u);
        EXPECT_EQ(manager.ActiveCalls().back(), 1001u);
    }
}

TEST_F(CallEventsTest, SplitTurnsADirectCallIntoTwoLegsOfTheConsole) {
    // local and party are the ids the two legs must end up with; localOriginator is the local
    // leg's originator flag, and the party leg gets 1 minus it.
    struct Row {
        const char* name;
        const char* from1;
        uint64_t id1;
        const char* from2;
        uint64_t id2;
        uint64_t local, party;
        int localOriginator;
        const char* ownPhone = "201";
    } rows[] = {
        {"operator on side 2", "tel:300", 21, "PBX:201", 22, 22, 21, 0},
        {"operator on side 1", "pbx:201", 21, "tel:300", 22, 21, 22, 1},
        {"the exchange reuses the split id for the operator", "tel:300", 21, "pbx:201", 5, 5, 21,
         0},
        // The legs go to the own telephone as stored without its blanks, and so does the split.
        {"own telephone stored with blanks", "tel:300", 21, "pbx:201", 22, 22, 21, 0, " 201\t"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The own telephone is set per row; the last row stores it with surrounding blanks, and
        // the legs must still match "201".
        config.GetHudConfig().queueSipPhone = row.ownPhone;
        manager.DestroyAllCalls();
        listener.events.clear();
        DirectCall(5);
        // 5 is active before the split; afterwards only the local leg may be in the list, so 5
        // must have left it.
        manager.AddActiveCall(5);
        Split(5, row.from1, row.id1, row.from2, row.id2);
        // The direct record is replaced by the two legs (or reused as one of them), never kept
        // beside them.
        ASSERT_EQ(manager.Calls().CountCallRecords(), 2u);
        const CallRecord local = Copy(row.local);
        EXPECT_EQ(local.kind, LegKind::Local);
        EXPECT_EQ(local.state, LegState::Joined);
        EXPECT_EQ(local.viaExchange, 1);
        EXPECT_EQ(local.peerId, row.party);
        EXPECT_EQ(local.originator, row.localOriginator);
        // The local leg takes over the direct call's row, party, GUID, times and status text
        // unchanged.
        EXPECT_EQ(local.guiId, 3);
        EXPECT_EQ(local.target, "old");
        EXPECT_EQ(local.displayName, "Old");
        EXPECT_EQ(local.callGuid, "g-direct");
        EXPECT_EQ(local.startTime, 1000);
        EXPECT_EQ(local.joinTime, 1001);
        EXPECT_EQ(local.statusText, "Talking");
        EXPECT_EQ(local.targetClass, 2);
        const CallRecord party = Copy(row.party);
        EXPECT_EQ(party.kind, LegKind::Remote);
        EXPECT_EQ(party.state, LegState::Joined);
        EXPECT_EQ(party.peerId, row.local);
        // With localOriginator 0 the party is the originator (1), and the reverse.
        EXPECT_EQ(party.originator, 1 - row.localOriginator);
        EXPECT_EQ(party.callGuid, "g-direct");
        EXPECT_EQ(party.viaExchange, 1);
        EXPECT_EQ(manager.ActiveCalls(), std::list<uint64_t>{row.local});
        EXPECT_EQ(manager.ActiveCall(), row.local);
        // Exactly one join, for the local leg, reaches the listener.
        EXPECT_EQ(listener.events, Lines{"Joined " + std::to_string(row.local)});
    }
}

TEST_F(CallEventsTest, FailedSplitKeepsTheCallAndFreesItsRowControls) {
    struct Row {
        const char* name;
        uint64_t id1, id2;
    } rows[] = {{"first id 0", 0, 22}, {"second id 0", 21, 0}, {"one id for both legs", 21, 21}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager.DestroyAllCalls();
        shell.rowDialer.controlStates.clear();
        shell.rowDialer.rows.clear();
        DirectCall(5);
        // The split comes without AddActiveCall, so only the record and the row are checked.
        Split(5, "tel:300", row.id1, "pbx:201", row.id2);
        // The direct call stays, still marked not placed by the console (viaExchange 0).
        EXPECT_EQ(manager.Calls().CountCallRecords(), 1u);
        EXPECT_EQ(Copy(5).viaExchange, 0);
        // The dialer gets control state 1 once and row 3 is redrawn.
        EXPECT_EQ(shell.rowDialer.controlStates, std::vector<int>{1});
        EXPECT_EQ(shell.rowDialer.rows, Lines{"draw 3"});
    }
    // The answer for a call the table does not know changes nothing.
    Split(77, "tel:300", 21, "pbx:201", 22);
    EXPECT_EQ(manager.Calls().CountCallRecords(), 1u);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(CallEventsTest, CallsListShowsThePartiesAndSplitsUnheldDirectCallsOnce) {
    // Each direct call shares row 3, so the row lines show the order the list entries were
    // handled.
    DirectCall(5);                       // not held: split
    DirectCall(6, HoldState::AcceptOn);  // held: logged, not split
    DirectCall(7, 0, 1);                 // a listen-in: never split
    {
        CallLock monitored(manager.FindCallRecord(7));
        monitored->callGuid = "g-7";
    }
    // In each entry the party that is not 201 is the one shown. "&amp;" in a name reaches the
    // record and the row as "&".
    const ActiveCallInfoList list = {
        Entry(5, NumberedParty("201", "Me"), NumberedParty("300", "Bob &amp; Co")),
        Entry(6, NumberedParty("301", "Ann"), NumberedParty("201", "Me")),
        Entry(7, NumberedParty("201"), NumberedParty("302")),
    };
    CallsList(list);
    EXPECT_EQ(events.lines, Lines{"splitcall 5"});
    // The records take the other party's number and name: 300 and Bob for call 5, where 201 is the
    // caller, and 301 and Ann for call 6, where 201 is the callee.
    EXPECT_EQ(Copy(5).target, "300");
    EXPECT_EQ(Copy(5).displayName, "Bob & Co");
    EXPECT_EQ(Copy(6).target, "301");
    EXPECT_EQ(Copy(6).displayName, "Ann");
    EXPECT_EQ(shell.rowDialer.rows,
              (Lines{"row 3 300 [Bob & Co]", "row 3 301 [Ann]", "row 3 302 []"}));
    // splitRequested marks call 5 as asked once; held call 6 was not asked.
    EXPECT_EQ(Copy(5).splitRequested, 1);
    EXPECT_EQ(Copy(6).splitRequested, 0);

    // The next list asks for no second split.
    CallsList(list);
    EXPECT_EQ(events.lines, Lines{"splitcall 5"});
}

TEST_F(CallEventsTest, CallsListEntriesFoundByGuidLabelTheirRow) {
    {
        // A leg the console placed: shown, never split.
        CallLock record(manager.CreateCallRecord(40));
        record->callGuid = "g-40";
        record->guiId = 4;
    }
    {
        CallLock record(manager.CreateCallRecord(41));
        record->guiId = 5;  // its GUID has not come yet
    }
    // Traced: entry 40 matches by id and labels row 4 with 310. Entry 90 matches g-40 but is on
    // hold and adds nothing. Entry 91 matches g-40, labels row 4 with its callee 321 and asks for
    // a barge-in. Entries 92 (no GUID) and 93 (unknown GUID) change nothing.
    CallsList({
        Entry(40, NumberedParty("201"), NumberedParty("310", "Direct")),
        Entry(90, NumberedParty("311", "Held"), NumberedParty("320"), "g-40", true),
        Entry(91, NumberedParty("312", "Barged"), NumberedParty("321", "Talker"), "g-40"),
        Entry(92, NumberedParty("313", "No guid"), NumberedParty("322")),
        Entry(93, NumberedParty("314"), NumberedParty("323"), "g-unknown"),
    });
    EXPECT_EQ(shell.rowDialer.rows,
              (Lines{"row 4 310 [Direct]", "row 4 321 [Talker]", "bargein 4"}));
    EXPECT_TRUE(events.lines.empty());
    // No entry reached record 41, so its target stays empty.
    EXPECT_EQ(Copy(41).target, "");
}

// Messages that wait in the queue together reach the listeners as one burst, and the exchange
// hears that each was taken only after the listeners (the messenger stores them) have returned.
// This listener keeps every message it is given.
class BurstListener : public CallManagerListener {
public:
    // Writes into the wire's own lines, so each burst line lands before or after the answers it
    // caused.
    explicit BurstListener(Lines& lines) : lines_(lines) {}
    void StoreIms(const std::vector<ImEvent>& ims,
                  const std::shared_ptr<ImTakeAnswer>& answer) override {
        // Marks every message of the burst taken by resizing Taken() to one true per message.
        std::vector<bool>& taken = answer->Taken();
        std::string line = "burst";
        for (const ImEvent& im : ims) {
            line += " " + im.MsgBody;
        }
        lines_.push_back(line);
        taken.assign(ims.size(), true);
    }

private:
    Lines& lines_;
};

// Three messages posted before the loop runs form one burst; the fourth, posted after the loop
// went idle, forms its own. Each burst's answers follow its line, in arrival order.
TEST_F(CallEventsTest, MessagesWaitingTogetherArriveAsOneBurstAndAreTakenAfterIt) {
    BurstListener burst(events.lines);
    manager.AddListener(burst);
    // Only posts and does not run the loop, so messages pile up in the queue.
    auto post = [this](uint64_t id, const std::string& body) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = id;
        auto im = std::make_unique<ImEvent>();
        im->MsgBody = body;
        ASSERT_TRUE(manager.Handle().Post(WM_CC_IM_ARRIVED, Payload(std::move(header)),
                                          Payload(std::move(im))));
    };
    post(1, "a");
    post(2, "b");
    post(3, "c");
    loop.RunUntilIdle();
    post(4, "d");
    loop.RunUntilIdle();
    EXPECT_EQ(events.lines, (Lines{"burst a b c", "responseim 1 1", "responseim 2 1",
                                   "responseim 3 1", "burst d", "responseim 4 1"}));
}

// A flood is handed on in pieces, the loop free between them; each piece is answered after it
// reached the listeners, in the order the messages came.
TEST_F(CallEventsTest, AFloodIsHandedOnInPiecesEachTakenAfterItsListeners) {
    // Records the size of each piece and how many answers had gone out when it arrived. 0, 500,
    // 1000 shows each piece was answered before the next reached the listener.
    struct Pieces : CallManagerListener {
        explicit Pieces(const Lines& wire) : wire(wire) {}
        void StoreIms(const std::vector<ImEvent>& ims,
                      const std::shared_ptr<ImTakeAnswer>& answer) override {
            std::vector<bool>& taken = answer->Taken();
            sizes.push_back(ims.size());
            answeredBefore.push_back(wire.size());
            taken.assign(ims.size(), true);
        }
        const Lines& wire;
        std::vector<size_t> sizes;
        std::vector<size_t> answeredBefore;
    } pieces(events.lines);
    manager.AddListener(pieces);
    // 1200 messages split as 500, 500 and 200.
    constexpr uint64_t kFlood = 1200;
    for (uint64_t id = 1; id <= kFlood; ++id) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = id;
        ASSERT_TRUE(manager.Handle().Post(WM_CC_IM_ARRIVED, Payload(std::move(header)),
                                          Payload(std::make_unique<ImEvent>())));
    }
    loop.RunUntilIdle();
    EXPECT_EQ(pieces.sizes, (std::vector<size_t>{500, 500, 200}));
    EXPECT_EQ(pieces.answeredBefore, (std::vector<size_t>{0, 500, 1000}));
    ASSERT_EQ(events.lines.size(), kFlood);
    for (uint64_t id = 1; id <= kFlood; ++id) {
        EXPECT_EQ(events.lines[id - 1], "responseim " + std::to_string(id) + " 1");
    }
}

// Each message of a burst reaches the listener once, in the order the messages came.
TEST_F(CallEventsTest, BurstReachesAListenerInOrder) {
    // Records each body in the order given and takes them all; three queued messages must come
    // once each as m1, m2, m3.
    struct EachOnce : CallManagerListener {
        void StoreIms(const std::vector<ImEvent>& ims,
                      const std::shared_ptr<ImTakeAnswer>& answer) override {
            std::vector<bool>& taken = answer->Taken();
            for (const ImEvent& im : ims) {
                bodies.push_back(im.MsgBody);
            }
            taken.assign(ims.size(), true);
        }
        Lines bodies;
    } single;
    manager.AddListener(single);
    for (uint64_t id = 1; id <= 3; ++id) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = id;
        auto im = std::make_unique<ImEvent>();
        im->MsgBody = "m" + std::to_string(id);
        ASSERT_TRUE(manager.Handle().Post(WM_CC_IM_ARRIVED, Payload(std::move(header)),
                                          Payload(std::move(im))));
    }
    loop.RunUntilIdle();
    EXPECT_EQ(single.bodies, (Lines{"m1", "m2", "m3"}));
    EXPECT_EQ(events.lines, (Lines{"responseim 1 1", "responseim 2 1", "responseim 3 1"}));
}

// The exchange hears that a message was taken only when a listener committed it: one that only
// looks at the burst (or no listener at all) takes nothing, and a message the keeper could not
// commit is refused while the rest of its burst is taken.
TEST_F(CallEventsTest, AMessageIsTakenOnlyWhenAListenerCommittedIt) {
    // Indexes taken[i] directly, so it relies on Taken() already holding one entry per message.
    // Only the message with body "lost" is left unmarked.
    struct Keeper : CallManagerListener {
        void StoreIms(const std::vector<ImEvent>& ims,
                      const std::shared_ptr<ImTakeAnswer>& answer) override {
            std::vector<bool>& taken = answer->Taken();
            for (size_t i = 0; i < ims.size(); ++i) {
                if (ims[i].MsgBody != "lost") {
                    taken[i] = true;
                }
            }
        }
    };
    // Never marks anything, so on its own every message is refused.
    struct Onlooker : CallManagerListener {
        explicit Onlooker(Lines& lines) : lines(lines) {}
        void StoreIms(const std::vector<ImEvent>& ims,
                      const std::shared_ptr<ImTakeAnswer>&) override {
            lines.push_back("looked at " + std::to_string(ims.size()));
        }
        Lines& lines;
    };
    // Each row adds a listener to those of the rows before.
    struct Row {
        const char* name;
        CallManagerListener* added;
        Lines expected;
    };
    Keeper keeper;
    Onlooker onlooker(events.lines);
    // Listeners accumulate across rows: nobody gives all 0, the onlooker still gives all 0, and
    // adding the keeper gives 1, 0, 1, because message 2 is "lost".
    const Row rows[] = {
        {"nobody", nullptr, {"responseim 1 0", "responseim 2 0", "responseim 3 0"}},
        {"onlooker alone",
         &onlooker,
         {"looked at 3", "responseim 1 0", "responseim 2 0", "responseim 3 0"}},
        {"onlooker and keeper",
         &keeper,
         {"looked at 3", "responseim 1 1", "responseim 2 0", "responseim 3 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        events.lines.clear();
        if (row.added != nullptr) {
            manager.AddListener(*row.added);
        }
        for (uint64_t id = 1; id <= 3; ++id) {
            auto header = std::make_unique<CallEventHeader>();
            header->id = id;
            auto im = std::make_unique<ImEvent>();
            // Message 2 is the one the keeper will not commit.
            im->MsgBody = id == 2 ? "lost" : "kept";
            ASSERT_TRUE(manager.Handle().Post(WM_CC_IM_ARRIVED, Payload(std::move(header)),
                                              Payload(std::move(im))));
        }
        loop.RunUntilIdle();
        EXPECT_EQ(events.lines, row.expected);
    }
}

// A listener whose commit is still under way holds the burst's answer: the exchange hears nothing
// until it lets the answer go, then of each message what it marked (the rest as not taken); an
// answer let go without marks (a write dropped) refuses the whole burst.
TEST_F(CallEventsTest, AHeldAnswerIsSentOnlyOnceItsCommitIsKnown) {
    // Keeps each answer it is given, so the answer stays open after StoreIms returns.
    struct Committer : CallManagerListener {
        void StoreIms(const std::vector<ImEvent>& ims,
                      const std::shared_ptr<ImTakeAnswer>& answer) override {
            sizes.push_back(ims.size());
            held.push_back(answer);
        }
        std::vector<size_t> sizes;
        std::vector<std::shared_ptr<ImTakeAnswer>> held;
    } committer;
    manager.AddListener(committer);
    auto arrive = [this](uint64_t first, uint64_t last) {
        for (uint64_t id = first; id <= last; ++id) {
            auto header = std::make_unique<CallEventHeader>();
            header->id = id;
            ASSERT_TRUE(manager.Handle().Post(WM_CC_IM_ARRIVED, Payload(std::move(header)),
                                              Payload(std::make_unique<ImEvent>())));
        }
        loop.RunUntilIdle();
    };
    // Two separate runs make two bursts, of 3 and 2; with both answers held, nothing reaches the
    // wire.
    arrive(1, 3);
    arrive(4, 5);
    ASSERT_EQ(committer.sizes, (std::vector<size_t>{3, 2}));
    EXPECT_TRUE(events.lines.empty());

    // Marks messages 1 and 3 of the first burst. Dropping the last reference releases the answer,
    // which then reports 1, 0, 1.
    committer.held[0]->MarkTaken(0);
    committer.held[0]->MarkTaken(2);
    committer.held[0].reset();
    EXPECT_EQ(events.lines, (Lines{"responseim 1 1", "responseim 2 0", "responseim 3 1"}));
    events.lines.clear();
    // The second answer is released without marks, so both of its messages are refused.
    committer.held[1].reset();
    EXPECT_EQ(events.lines, (Lines{"responseim 4 0", "responseim 5 0"}));
}

// The answer to a message belongs to the link it came on. Link 1 ends while the message's commit
// is under way, and the exchange sends the message again on link 2 under another id: however the
// commit, the new link and the message sent again follow one another, the message is stored once
// and answered once, on link 2 and under its id there; the id of link 1 never goes out there. A
// message that was not committed is a new message when it comes again, and so is every message
// once the link's settings name another operator; the same text twice on one link is two
// messages.
TEST_F(CallEventsTest, AnAnswerGoesOnlyOnTheLinkItsMessageCameOn) {
    // Stores every body handed on and holds each answer until a Commit or Fail step lets it go.
    struct HeldCommits : CallManagerListener {
        void StoreIms(const std::vector<ImEvent>& ims,
                      const std::shared_ptr<ImTakeAnswer>& answer) override {
            for (const ImEvent& im : ims) {
                stored.push_back(im.MsgBody);
            }
            held.push_back(answer);
        }
        Lines stored;
        std::vector<std::shared_ptr<ImTakeAnswer>> held;
    } commits;
    manager.AddListener(commits);
    // Arrive is id 1 and ArriveAgain id 9, each on the link current at the time. NewLink starts a
    // link and LinkDown makes answers fail. Commit marks and releases the oldest held answer, Fail
    // releases it unmarked, and OtherOperator changes the username and reports a changed config.
    enum Step { Arrive, ArriveAgain, NewLink, LinkDown, Commit, Fail, OtherOperator };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        Lines stored;
        Lines answers;
    };
    // Trace of the second row: id 1 arrives on link n, link n+1 starts, id 9 arrives there and is
    // not stored again, so a single answer is held. The commit then answers "responseim 9 1" on
    // the new link.
    const std::vector<Row> rows = {
        {"committed after the new link, sent again after that",
         {Arrive, NewLink, Commit, ArriveAgain},
         {"hello"},
         {"responseim 9 1"}},
        {"sent again while the commit is under way",
         {Arrive, NewLink, ArriveAgain, Commit},
         {"hello"},
         {"responseim 9 1"}},
        {"committed while the link is down",
         {Arrive, LinkDown, Commit, NewLink, ArriveAgain},
         {"hello"},
         {"responseim 9 1"}},
        {"committed before the link ended: answered on its own link",
         {Arrive, Commit, NewLink},
         {"hello"},
         {"responseim 1 1"}},
        {"not committed, sent again after the new link",
         {Arrive, NewLink, Fail, ArriveAgain, Commit},
         {"hello", "hello"},
         {"responseim 9 1"}},
        {"sent again while a commit that fails is under way",
         {Arrive, NewLink, ArriveAgain, Fail},
         {"hello"},
         {"responseim 9 0"}},
        {"the same text twice on one link",
         {Arrive, ArriveAgain, Commit, Commit},
         {"hello", "hello"},
         {"responseim 1 1", "responseim 9 1"}},
        {"committed, then another operator's link",
         {Arrive, NewLink, Commit, OtherOperator, NewLink, ArriveAgain, Commit},
         {"hello", "hello"},
         {"responseim 9 1"}},
        {"another operator's link while the commit is under way",
         {Arrive, OtherOperator, NewLink, ArriveAgain, Commit, Commit},
         {"hello", "hello"},
         {"responseim 9 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        commits.stored.clear();
        commits.held.clear();
        events.lines.clear();
        // Each row starts on a link no earlier row used, with answers accepted again.
        events.link += 1;
        events.up = true;
        auto arrive = [this](uint64_t id) {
            auto header = std::make_unique<CallEventHeader>();
            header->id = id;
            // The header is stamped with the link current when the message arrives, so a later
            // NewLink does not change it.
            header->link = events.link;
            auto im = std::make_unique<ImEvent>();
            im->From = "201";
            im->Contact = "201";
            im->To = "200";
            im->MsgBody = "hello";
            ASSERT_TRUE(manager.Handle().Post(WM_CC_IM_ARRIVED, Payload(std::move(header)),
                                              Payload(std::move(im))));
            loop.RunUntilIdle();
        };
        for (const Step step : row.steps) {
            switch (step) {
                case Arrive:
                    arrive(1);
                    break;
                case ArriveAgain:
                    arrive(9);
                    break;
                case NewLink:
                    events.link += 1;
                    events.up = true;
                    break;
                case LinkDown:
                    events.up = false;
                    break;
                case OtherOperator: {
                    HudConfig& hud = config.GetHudConfig();
                    // Appending "0" gives a username no earlier row used; changed and
                    // OnConfigChanged make the manager see it.
                    hud.username += "0";
                    hud.changed = 1;
                    manager.OnConfigChanged();
                    break;
                }
                case Commit:
                case Fail:
                    // A Commit or Fail with nothing held is a fault in the row itself and is
                    // reported, not skipped.
                    if (commits.held.empty()) {
                        ADD_FAILURE() << "no commit under way";
                        break;
                    }
                    if (step == Commit) {
                        commits.held.front()->MarkTaken(0);
                    }
                    // Releases the oldest held answer; with the marks made just before, this is
                    // when the answer may go out.
                    commits.held.erase(commits.held.begin());
                    break;
            }
        }
        EXPECT_EQ(commits.stored, row.stored);
        EXPECT_EQ(events.lines, row.answers);
    }
}

// Call records that wait in the queue together reach the listeners together, in pieces of at
// most kCdrBurstLimit with the loop free between them, in the order they came; a listener that
// takes them one at a time gets each.
TEST_F(CallEventsTest, CallRecordsWaitingTogetherArriveInPieces) {
    // Pieces the listener got, and each record's From in the order it was handed on.
    std::vector<size_t> sizes;
    Lines froms;
    // What arrives while the first piece is handled is handled before the second piece.
    size_t piecesBefore = 0;
    // A second target on the same loop; handling its message notes how many pieces came before it.
    MessageTarget other(loop, [&](Message&) -> int64_t {
        piecesBefore = sizes.size();
        return 0;
    });
    struct Pieces : CallManagerListener {
        Pieces(std::vector<size_t>& sizes, Lines& froms, MessageTarget& other)
            : sizes(sizes), froms(froms), other(other) {}
        void OnCdrsArrived(const std::vector<CdrEvent>& cdrs) override {
            // Posted during the first piece, so when it is handled shows whether the loop ran
            // between pieces; piecesBefore 1 means it ran before the second.
            if (sizes.empty()) {
                other.Handle().Post(WM_APP);
            }
            sizes.push_back(cdrs.size());
            for (const CdrEvent& cdr : cdrs) {
                froms.push_back(cdr.From);
            }
        }
        std::vector<size_t>& sizes;
        Lines& froms;
        MessageTarget& other;
    } pieces(sizes, froms, other);
    struct OneAtATime : CallManagerListener {
        // A listener that takes records one at a time must still get all 1200 in order.
        void OnCdrArrived(const CdrEvent& cdr) override { froms.push_back(cdr.From); }
        Lines froms;
    } single;
    manager.AddListener(pieces);
    manager.AddListener(single);
    constexpr int kFlood = 1200;
    Lines sent;
    for (int n = 1; n <= kFlood; ++n) {
        auto cdr = std::make_unique<CdrEvent>();
        cdr->From = std::to_string(n);
        sent.push_back(cdr->From);
        auto header = std::make_unique<CallEventHeader>();
        // All records share call id 77; only their From tells them apart.
        header->id = 77;
        ASSERT_TRUE(manager.Handle().Post(WM_CC_CDR_ARRIVED, Payload(std::move(header)),
                                          Payload(std::move(cdr))));
    }
    loop.RunUntilIdle();
    // 1200 records as 500, 500 and 200, with both listeners seeing the order they were sent.
    EXPECT_EQ(sizes, (std::vector<size_t>{500, 500, 200}));
    EXPECT_EQ(froms, sent);
    EXPECT_EQ(single.froms, sent);
    EXPECT_EQ(piecesBefore, 1u);
}

}  // namespace
