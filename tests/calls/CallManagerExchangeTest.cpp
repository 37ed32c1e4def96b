// The call manager over its own call control, signed in to the test exchange on loopback: call
// flows checked on what the exchange receives and on what the dialer shows, and the life of the
// connection (causes, reconnection, time-outs, sign-out). Timers run on a manual clock.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CallManagerDoubles.h"
#include "CallsTestSupport.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "profile/WinConfig.h"
#include "support/SilentPeer.h"
#include "support/TestExchange.h"
#include "tests/support/PumpUntil.h"
#include "watch/HUDExtension.h"

namespace call_manager_exchange_test {

using namespace calls_test;
using nlohmann::json;

namespace {

using Lines = std::vector<std::string>;

constexpr char kGuidRule[] =
    R"({"method": "getcallguid", "action": "answer", "values": ["guid-$id"]})";

// The verbs of call control; the rest of the traffic (sign-in, subscriptions, GUIDs, files) is
// left out of the wire sequences.
bool IsCallVerb(const std::string& method) {
    static const char* const kVerbs[] = {"createcall",   "closecall",    "joincalls", "unjoincalls",
                                         "playmessage",  "transfercall", "holdcall",  "parkcall",
                                         "redirectcall", "getcallslist"};
    const std::string verb = method.substr(method.rfind('.') + 1);
    for (const char* known : kVerbs) {
        if (verb == known) {
            return true;
        }
    }
    return false;
}

// Counts the barrier notifications that follow each scripted report.
class FlowListener : public RecordingListener {
public:
    void OnMwiListArrived(const MwiInfoList&) override { ++barriers; }
    int barriers = 0;
};

class ExchangeFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Scenario("");
        ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();
        HudConfig& hud = config.GetHudConfig();
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange.Port();
        hud.username = "200";
        hud.password = "secret";
        hud.queueSipPhone = "200";
        hud.ownDisplayName = "Operator";
        hud.requestTimeout = 20;
        ASSERT_TRUE(manager.Create(loop, shell, config));
        manager.SetMediaFolder("/nonexistent/");
        manager.AddListener(listener);
    }
    void TearDown() override {
        EndCommands(manager, clock);
        manager.DestroyAllCalls();
    }

    // The base scenario with further rules in front of the GUID rule.
    static json Scenario(const std::string& rules) {
        std::string all = rules.empty() ? kGuidRule : rules + ", " + kGuidRule;
        return Json((R"({"users": {"200": "secret", "201": "other"},
                        "files": {"stored": ["Halyx_us_ring_back.wav"]},
                        "rules": [)" +
                     all + "]}")
                        .c_str());
    }

    // Serves the manager's loop until done holds; false after the time-out.
    bool Pump(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
        return test_support::PumpUntil(loop, done, timeoutMs);
    }
    void Advance(std::chrono::milliseconds step) {
        clock.Advance(step);
        loop.RunUntilIdle();
    }

    void SignIn() {
        manager.Connect();
        ASSERT_TRUE(Pump([&] {
            return manager.Connection().State() == ConnectionState::Connected &&
                   manager.RingBackOnExchange();
        }));
    }

    // Waits for the console's next call placement and names its call id.
    void Placed(const std::string& name) {
        auto doc = exchange.WaitDocument({{"method", "createcall"}}, nextPlacement_);
        ASSERT_TRUE(doc) << "no call placed for " << name;
        nextPlacement_ = doc->index + 1;
        names_[doc->id] = name;
        ids_[name] = doc->id;
    }
    uint64_t Id(const std::string& name) { return std::stoull(ids_.at(name)); }

    // The exchange reports a leg's state (6: an error with its code) followed by a barrier
    // notification; returns once the manager has handled both.
    void State(const std::string& name, int state, int code = 0) {
        Report(json{{"method", kCallService + "callstatechanged"},
                    {"params", json::array({ids_.at(name), state, code})}});
    }
    void Report(const json& document) {
        const int expected = listener.barriers + 1;
        json documents = json::array({document, Barrier()});
        ASSERT_TRUE(exchange.Send(documents));
        ASSERT_TRUE(Pump([&] { return listener.barriers >= expected; }));
    }
    static json Barrier() {
        return json{{"method", kCallService + "mwilistarrived"},
                    {"params", Json(R"(["1", [{"Type": 5, "NewMsg": 0, "OldMsg": 0,
                                    "NewUrgentMsg": 0, "OldUrgentMsg": 0}]])")}};
    }

    // The call-control requests the exchange received, call ids by name.
    Lines Wire(int since = 0) {
        Lines lines;
        for (const RecordedDocument& doc : exchange.Documents({{"kind", "call"}}, since)) {
            if (!IsCallVerb(doc.method)) {
                continue;
            }
            const std::string verb = doc.method.substr(doc.method.rfind('.') + 1);
            // A calls-list request carries a fresh number of its own.
            std::string line = verb + " " + (verb == "getcallslist" ? "-" : Name(doc.id));
            for (size_t i = 1; i < doc.params.size(); ++i) {
                const json& p = doc.params[i];
                line += "|" + (p.is_string() ? Name(p.get<std::string>()) : p.dump());
            }
            lines.push_back(line);
        }
        return lines;
    }
    std::string Name(const std::string& id) {
        auto found = names_.find(id);
        return found != names_.end() ? found->second : id;
    }
    // Waits until the exchange has received the given sequence and checks it.
    void ExpectWire(const Lines& expected, int since = 0) {
        Pump([&] { return Wire(since).size() >= expected.size(); }, 5000);
        EXPECT_EQ(Wire(since), expected);
    }

    std::string Status(const std::string& name) {
        CallLock record(manager.FindCallRecord(Id(name)));
        return record ? record->statusText : "<gone>";
    }
    // Places an ordinary call to 300 on row 1 and brings it to the join: legs L and R.
    void Establish() {
        ASSERT_TRUE(manager.MakeCall(false, "300", "Bob", 1));
        Placed("L");
        for (int s : {0, 1, 2}) {
            State("L", s);
        }
        Placed("R");
        for (int s : {0, 1, 2}) {
            State("R", s);
        }
        State("L", 4);
        State("R", 4);
        ASSERT_EQ(Status("L"), "Call established");
        // Requests go out from the network thread: the join has reached the exchange too.
        ASSERT_TRUE(exchange.WaitDocument({{"method", "joincalls"}, {"id", ids_.at("L")}}));
    }

    // What the dialer writes into both legs before it hands a transfer to the manager.
    void MarkTransfer(int32_t type) {
        CallLock local(manager.FindCallRecord(Id("L")));
        CallLock remote(manager.FindCallRecord(Id("R")));
        ASSERT_TRUE(local && remote);
        local->transferType = type;
        local->trState = TrState::InProgress;
        for (CallRecord* r : {local.get(), remote.get()}) {
            r->transferTarget = "tel:400";
            r->target = "400";
            r->dialledNumber = "400";
            r->transferTargetName = "Carol";
        }
        if (type == TransferType::Blind) {
            remote->transferType = type;
            remote->trState = TrState::InProgress;
        } else {
            // The party waits on hold while the operator consults the target.
            remote->trState = TrState::None;
            remote->holdPhase = 1;
            remote->holdState = HoldState::AcceptOn;
        }
    }
    void Transfer(const std::string& name) {
        CallLock record(manager.FindCallRecord(Id(name)));
        ASSERT_TRUE(record);
        manager.TransferCall(*record, "400", 1);
    }
    // Attended transfer up to the consultation ringing: the party R on hold, the target C
    // called on a new remote leg of the operator's leg L.
    void ConsultTarget() {
        Establish();
        MarkTransfer(TransferType::Attended);
        Transfer("L");
        State("L", 5);
        Placed("C");
        State("R", 5);
        State("R", 2);
        EXPECT_EQ(Status("R"), "Call held");
        State("C", 0);
        State("C", 1);
    }

    ManualClock clock;
    HeadlessLoop loop{clock};
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    RecordingShell shell;
    FlowListener listener;
    TestExchange exchange;
    CCallManager manager{clock};
    int nextPlacement_ = 0;
    std::map<std::string, std::string> names_;
    std::map<std::string, std::string> ids_;
};

const Lines kEstablished = {
    "createcall L|system|pbx:200|Halyx Console| |5", "createcall R|system|tel:300|Operator|200",
    "playmessage L|Halyx_us_ring_back.wav|100", "playmessage L||0", "joincalls L|R"};

Lines Then(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// ---- calls ----

TEST_F(ExchangeFlowTest, OrdinaryCallToItsJoinAndEitherSideHangingUp) {
    struct Row {
        const char* name;
        const char* hangsUp;  // the leg the exchange reports closed; none: the dialer hangs up
        Lines tail;
    } rows[] = {
        {"remote party hangs up", "R", {"closecall L"}},
        {"operator's phone hangs up", "L", {"closecall R"}},
        {"operator hangs up in the dialer", nullptr, {"closecall L", "closecall R"}},
    };
    SignIn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int since = exchange.NextIndex();
        shell.dialer = RecordingDialer();
        listener.events.clear();

        ASSERT_TRUE(manager.MakeCall(false, "300", "Bob", 1));
        Placed("L");
        State("L", 0);
        EXPECT_EQ(Status("L"), "Calling to local phone");
        State("L", 1);
        EXPECT_EQ(Status("L"), "Waiting for local pickup");
        State("L", 2);
        EXPECT_EQ(Status("L"), "Confirmed locally");
        Placed("R");
        State("R", 0);
        EXPECT_EQ(shell.dialer.rowStatus[1], "Calling...");
        State("R", 1);
        EXPECT_EQ(shell.dialer.rowStatus[1], "Ringing...");
        State("R", 2);
        EXPECT_EQ(Status("L"), "Remote side confirmed");
        State("L", 4);
        State("R", 4);
        EXPECT_EQ(Status("L"), "Call established");
        EXPECT_EQ(manager.ActiveCall(), Id("L"));

        if (row.hangsUp != nullptr) {
            State(row.hangsUp, 3);
        } else {
            CallLock local(manager.FindCallRecord(Id("L")));
            int32_t nextRow = -1;
            EXPECT_EQ(manager.CloseCall(Id("L"), nextRow), 1);
            EXPECT_EQ(nextRow, 0);
        }
        ExpectWire(Then(kEstablished, row.tail), since);
        EXPECT_EQ(shell.dialer.finalized, Lines{"Call ended"});
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
        EXPECT_EQ(manager.ActiveCall(), 0u);
        // Only the local leg stands for the call towards the panes.
        ASSERT_FALSE(listener.events.empty());
        EXPECT_EQ(listener.events.front(), "Trying " + std::to_string(Id("L")));
        for (const auto& event : listener.events) {
            EXPECT_EQ(event.find(std::to_string(Id("R"))), std::string::npos) << event;
        }
    }
}

TEST_F(ExchangeFlowTest, LocalAndRemoteErrorsShowTheirTextAndAnUnknownCodeTheGenericOne) {
    struct Row {
        const char* leg;
        bool answered;  // the operator's phone had answered (the remote leg exists)
        int code;
        const char* text;
        Lines tail;
    } rows[] = {
        {"R", true, 0, "Line Busy", {"closecall L"}},
        {"R", true, 2, "User Not Found", {"closecall L"}},
        {"R", true, 77, "Generic error", {"closecall L"}},
        {"R", true, 6, "Generic error", {"closecall L"}},
        {"L", true, 1, "Temporary Unavailable", {"closecall R"}},
        {"L", false, 0, "Line Busy", {}},
        {"L", false, -3, "Generic error", {}},
    };
    SignIn();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.leg) + " " + std::to_string(row.code));
        const int since = exchange.NextIndex();
        shell.dialer = RecordingDialer();
        ASSERT_TRUE(manager.MakeCall(false, "300", "Bob", 1));
        Placed("L");
        State("L", 0);
        Lines expected = {"createcall L|system|pbx:200|Halyx Console| |5"};
        if (row.answered) {
            State("L", 2);
            Placed("R");
            State("R", 0);
            expected.push_back("createcall R|system|tel:300|Operator|200");
            expected.push_back("playmessage L|Halyx_us_ring_back.wav|100");
        }
        State(row.leg, 6, row.code);
        ExpectWire(Then(expected, row.tail), since);
        EXPECT_EQ(shell.dialer.finalized, Lines{row.text});
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
        EXPECT_EQ(manager.ActiveCall(), 0u);
    }
}

TEST_F(ExchangeFlowTest, ServiceAndMonitorCodesAreDialledOnceTheOperatorAnswers) {
    struct Row {
        const char* number;
        const char* calling;  // the status while the operator's phone is called (monitoring
                              // says so from the first step)
        const char* done;     // after the exchange took the redirect
        bool stays;           // a monitoring call stays as the operator's call
    } rows[] = {
        {"*72", "Requesting service", "Done", false},
        {"*91305", "Listen in", "Listen in", true},
        {"*92305", "Whisper", "Whisper", true},
        {"*93305", "Barge in", "Barge in", true},
    };
    SignIn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        const int since = exchange.NextIndex();
        shell.dialer = RecordingDialer();
        ASSERT_TRUE(manager.MakeCall(true, row.number, "", 2));
        Placed("L");
        State("L", 0);
        EXPECT_EQ(Status("L"), row.calling);
        State("L", 1);
        State("L", 2);
        State("L", 0);
        Lines expected = {"createcall L|system|pbx:200|Halyx Console| |5",
                          std::string("transfercall L|pbx:") + row.number + "|200"};
        if (row.stays) {
            EXPECT_EQ(Status("L"), row.done);
            int32_t nextRow = -1;
            EXPECT_EQ(manager.CloseCall(Id("L"), nextRow), 1);
            expected.push_back("closecall L");
            EXPECT_EQ(shell.dialer.finalized, Lines{"Call ended"});
        } else {
            EXPECT_EQ(shell.dialer.finalized, Lines{row.done});
            EXPECT_EQ(shell.dialer.callControlsReset, 1);
        }
        ExpectWire(expected, since);
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    }
}

// Dialling the call-park code waits, asking for the calls list every 200 ms, until every other
// call of the operator is held.
TEST_F(ExchangeFlowTest, CallParkCodeWaitsUntilTheOtherCallsAreHeld) {
    SignIn();
    ASSERT_TRUE(manager.MakeCall(true, "*5", "", 2));
    Placed("L");
    State("L", 0);
    State("L", 2);
    EXPECT_EQ(shell.dialer.status, "Waiting for hold...");
    EXPECT_EQ(manager.PendingServiceCall(), Id("L"));
    ASSERT_TRUE(Pump([&] {
        CallLock record(manager.FindCallRecord(Id("L")));
        return record && !record->callGuid.empty();
    }));

    // Two lists: the first with the other call still talking, the second with it held.
    auto list = [&](bool otherHeld) {
        return R"({"method": "getcallslist", "action": "answer", "times": 1, "then": [
            {"method": "Services.CallProcessingService.callslistarrived", "params": ["9", "", [
              {"CallID": ")" +
               ids_.at("L") + R"(", "Caller": "pbx:200", "Callee": "tel:*5",
               "CallGUID": "GUID-)" +
               ids_.at("L") + R"(", "StartTime": "1", "OnHold": 0},
              {"CallID": "77", "Caller": "pbx:200", "Callee": "tel:300", "CallGUID": "g-77",
               "StartTime": "1", "OnHold": )" +
               (otherHeld ? "1" : "0") + "}]]}, " + Barrier().dump() + "]}";
    };
    ASSERT_TRUE(exchange.Configure(Scenario(list(false) + ", " + list(true))));
    const int barriers = listener.barriers;
    Advance(std::chrono::milliseconds(199));
    EXPECT_EQ(Wire().size(), 1u);
    Advance(std::chrono::milliseconds(1));
    // The first list keeps it waiting; the second one lets the code be dialled.
    ASSERT_TRUE(Pump([&] { return listener.barriers == barriers + 1; }));
    EXPECT_EQ(manager.PendingServiceCall(), Id("L"));
    Advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(Pump([&] { return listener.barriers == barriers + 2; }));
    ExpectWire({"createcall L|system|pbx:200|Halyx Console| |5", "getcallslist -|200",
                "getcallslist -|200", "transfercall L|pbx:*5|200"});
    EXPECT_EQ(manager.PendingServiceCall(), 0u);
    State("L", 0);
    EXPECT_EQ(shell.dialer.finalized, Lines{"Done"});
}

// A pending park code whose call ended meanwhile no longer holds up the calls lists.
TEST_F(ExchangeFlowTest, PendingServiceCallWhoseCallIsGoneIsCleared) {
    SignIn();
    ASSERT_TRUE(exchange.Configure(Scenario(R"({"method": "getcallslist", "action": "answer",
        "then": [{"method": "Services.CallProcessingService.callslistarrived", "params": ["9", "", [
          {"CallID": "76", "Caller": "pbx:200", "Callee": "tel:301", "CallGUID": "g-76",
           "StartTime": "1", "OnHold": 0},
          {"CallID": "77", "Caller": "pbx:200", "Callee": "tel:300", "CallGUID": "g-77",
           "StartTime": "1", "OnHold": 0}]]}]})")));
    ASSERT_TRUE(manager.MakeCall(true, "*5", "", 2));
    Placed("L");
    State("L", 0);
    State("L", 2);
    ASSERT_EQ(manager.PendingServiceCall(), Id("L"));
    State("L", 3);
    ASSERT_EQ(manager.Calls().CountCallRecords(), 0u);
    Advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(exchange.WaitDocument({{"method", "getcallslist"}}));
    ASSERT_TRUE(Pump([&] { return manager.PendingServiceCall() == 0; }));
    // Nothing waits any more: no further polling.
    Advance(std::chrono::milliseconds(1000));
    Report(Barrier());
    EXPECT_EQ(exchange.Documents({{"method", "getcallslist"}}).size(), 1u);
}

TEST_F(ExchangeFlowTest, BlindTransferHandsThePartyToTheTarget) {
    SignIn();
    Establish();
    MarkTransfer(TransferType::Blind);
    Transfer("L");
    State("L", 5);
    EXPECT_EQ(manager.ActiveCall(), Id("R"));
    State("R", 5);
    State("R", 0);
    ExpectWire(
        Then(kEstablished, {"unjoincalls L|R", "closecall L", "transfercall R|tel:400|200"}));
    EXPECT_EQ(shell.dialer.finalized, Lines{"Transfer succeeded"});
    EXPECT_EQ(shell.dialer.callControlsReset, 1);
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(manager.ActiveCall(), 0u);
}

const Lines kConsulting = Then(
    kEstablished, {"unjoincalls L|R", "createcall C|system|tel:400|Operator|200",
                   "playmessage L|Halyx_us_ring_back.wav|100", "playmessage R|holdmusic.wav|100"});

TEST_F(ExchangeFlowTest, AttendedTransferJoinsTheHeldPartyWithTheConsultedTarget) {
    SignIn();
    ConsultTarget();
    EXPECT_EQ(Status("C"), "Ringing...");
    State("C", 2);
    State("L", 4);
    State("C", 4);
    EXPECT_EQ(Status("L"), "Call established");
    // The second transfer step: the operator leaves, the two parties are joined.
    Transfer("C");
    State("L", 5);
    State("C", 5);
    State("C", 4);
    State("R", 4);
    ExpectWire(Then(kConsulting, {"playmessage L||0", "joincalls L|C", "unjoincalls L|C",
                                  "closecall L", "playmessage R||0", "joincalls C|R"}));
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(shell.dialer.callControlsReset, 1);
    // The exchange took the call over: the completion check finds nothing left to do.
    Advance(std::chrono::milliseconds(3000));
    Report(Barrier());
    EXPECT_EQ(Wire().size(), kConsulting.size() + 6);
}

// The exchange never joins the parties: three seconds after the operator's leg was released the
// console calls the operator back to the held party.
TEST_F(ExchangeFlowTest, AttendedTransferNotTakenOverReconnectsTheOperatorToTheHeldParty) {
    SignIn();
    ConsultTarget();
    State("C", 2);
    State("L", 4);
    State("C", 4);
    Transfer("C");
    State("L", 5);
    Advance(std::chrono::milliseconds(2999));
    ExpectWire(
        Then(kConsulting, {"playmessage L||0", "joincalls L|C", "unjoincalls L|C", "closecall L"}));
    Advance(std::chrono::milliseconds(1));
    Placed("N");
    EXPECT_EQ(shell.dialer.rebound, std::vector<uint64_t>{Id("N")});
    State("N", 0);
    State("N", 2);
    ExpectWire(Then(kConsulting, {"playmessage L||0", "joincalls L|C", "unjoincalls L|C",
                                  "closecall L", "createcall N|system|pbx:200|Halyx Console| |5",
                                  "playmessage R||0", "joincalls N|R"}));
    EXPECT_EQ(manager.ActiveCall(), Id("N"));
}

TEST_F(ExchangeFlowTest, HeldPartyHangingUpDuringAnAttendedTransfer) {
    struct Row {
        const char* name;
        bool answered;  // the consulted target had answered
    } rows[] = {{"before the target answered", false}, {"while talking to the target", true}};
    SignIn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int since = exchange.NextIndex();
        shell.dialer = RecordingDialer();
        nextPlacement_ = since;
        ConsultTarget();
        if (row.answered) {
            State("C", 2);
            State("L", 4);
            State("C", 4);
        }
        State("R", 3);
        // The consultation goes on as the operator's ordinary call.
        EXPECT_EQ(manager.FindCallRecord(Id("R")).get(), nullptr);
        if (!row.answered) {
            EXPECT_EQ(shell.dialer.controlStates, std::vector<int>{1});
            EXPECT_EQ(manager.ActiveCall(), Id("L"));
            State("C", 2);
            State("L", 4);
            State("C", 4);
        } else {
            // The two legs change roles: the consultation leg now stands for the call.
            EXPECT_EQ(shell.dialer.controlStates, std::vector<int>{0});
            EXPECT_EQ(manager.ActiveCall(), Id("C"));
        }
        EXPECT_EQ(Status(row.answered ? "C" : "L"), "Call established");
        State("C", 3);
        ExpectWire(Then(kConsulting, {"playmessage L||0", "joincalls L|C", "closecall L"}), since);
        EXPECT_EQ(shell.dialer.finalized, Lines{"Call ended"});
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    }
}

// A consultation that ends unanswered gives the operator the held party back.
TEST_F(ExchangeFlowTest, ConsultationEndingUnansweredReconnectsTheOperatorToTheHeldParty) {
    struct Row {
        const char* name;
        int state;
        int code;
    } rows[] = {{"the target does not answer", 3, 0}, {"the target is busy", 6, 0}};
    SignIn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int since = exchange.NextIndex();
        shell.dialer = RecordingDialer();
        nextPlacement_ = since;
        ConsultTarget();
        State("C", row.state, row.code);
        Placed("N");
        EXPECT_EQ(manager.FindCallRecord(Id("L")).get(), nullptr);
        EXPECT_EQ(manager.ActiveCall(), Id("N"));
        State("N", 0);
        State("N", 1);
        State("N", 2);
        State("N", 4);
        State("R", 4);
        EXPECT_EQ(Status("N"), "Call established");
        int32_t nextRow = -1;
        EXPECT_EQ(manager.CloseCall(Id("N"), nextRow), 1);
        ExpectWire(
            Then(kConsulting, {"closecall L", "createcall N|system|pbx:200|Halyx Console| |5",
                               "playmessage R||0", "joincalls N|R", "closecall N", "closecall R"}),
            since);
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    }
}

// ---- the connection ----

struct CauseRow {
    const char* name;
    int32_t cause;
    const char* text;
    int icon;
    bool reconnects;
};

// The test list shows each cause by its name and code.
void PrintTo(const CauseRow& row, std::ostream* out) {
    *out << row.name << " (cause " << row.cause << ")";
}

class DisconnectCauseTest : public ExchangeFlowTest,
                            public ::testing::WithParamInterface<CauseRow> {};

TEST_P(DisconnectCauseTest, ShowsItsBalloonAndReconnectsOnlyWhenTheCauseAllows) {
    const CauseRow& row = GetParam();
    HudConfig& hud = config.GetHudConfig();
    const RefusingPort refusing;
    std::optional<SilentPeer> hangingUp;
    switch (row.cause) {
        case 8:
            hud.serverPort = refusing.Port();
            break;
        case 1:
            ASSERT_TRUE(exchange.Configure({{"signin", "refuse"}}));
            break;
        case 4:
            // A peer that ends the link on the ClientHello refuses the handshake; one that never
            // answered would be a time-out instead.
            hangingUp.emplace(true);
            hud.serverPort = hangingUp->Port();
            hud.secureConnection = 1;
            break;
        case 7:
            // A name that fails here without asking a name server: its first label is longer
            // than the 63 bytes a label may have.
            hud.serverAddress = std::string(64, 'a') + ".invalid";
            break;
        default:
            SignIn();
            break;
    }
    if (row.cause == 3) {
        ASSERT_TRUE(exchange.CloseLink());
    } else if (row.cause == 0 || row.cause > 8) {
        ASSERT_TRUE(manager.Handle().Post(Message(WM_CC_DISCONNECTED, row.cause, 0, {}, {})));
    } else {
        manager.Connect();
        EXPECT_EQ(shell.dialer.status, "Connecting...");
    }
    ASSERT_TRUE(Pump([&] { return !listener.causes.empty(); }));
    EXPECT_EQ(listener.causes, std::vector<int32_t>{row.cause});
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Disconnected);
    ASSERT_EQ(shell.balloons.size(), 1u);
    EXPECT_EQ(shell.balloons[0].text, row.text);
    EXPECT_EQ(shell.balloons[0].icon, row.icon);
    EXPECT_TRUE(shell.overlay);
    EXPECT_EQ(shell.reconnectTimers,
              row.reconnects ? std::vector<uint32_t>{30000} : std::vector<uint32_t>{});
    EXPECT_EQ(manager.Connection().ReconnectAttempts(), row.reconnects ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DisconnectCauseTest,
    ::testing::Values(
        CauseRow{"ConnectTimedOut", 0, "Connection timeout", ShellServices::kBalloonError, true},
        CauseRow{"ConnectRefused", 8, "Connection refused", ShellServices::kBalloonError, true},
        CauseRow{"SignInRefused", 1, "Invalid username or password", ShellServices::kBalloonError,
                 false},
        CauseRow{"LinkLost", 3, "Disconnected", ShellServices::kBalloonInfo, true},
        CauseRow{"SecureConnectionFailed", 4,
                 "Secure connection error: the exchange ended the link during the handshake",
                 ShellServices::kBalloonError, true},
        CauseRow{"HostUnreachable", 7, "Destination host is unreachable",
                 ShellServices::kBalloonError, false},
        CauseRow{"UnknownCause", 9, "Disconnected", ShellServices::kBalloonInfo, true}),
    [](const ::testing::TestParamInfo<CauseRow>& info) { return info.param.name; });

// Only the first failure after a successful sign-in shows a balloon; every one reconnects.
TEST_F(ExchangeFlowTest, RepeatedFailuresReconnectWithOneBalloon) {
    SignIn();
    ASSERT_TRUE(exchange.CloseLink());
    ASSERT_TRUE(Pump([&] { return listener.causes.size() == 1; }));
    const RefusingPort refusing;
    config.GetHudConfig().serverPort = refusing.Port();
    for (size_t attempt = 2; attempt <= 3; ++attempt) {
        manager.Connect();  // what the frame's timer 4 does
        ASSERT_TRUE(Pump([&] { return listener.causes.size() == attempt; }));
    }
    EXPECT_EQ(listener.causes, (std::vector<int32_t>{3, 8, 8}));
    ASSERT_EQ(shell.balloons.size(), 1u);
    EXPECT_EQ(shell.reconnectTimers, (std::vector<uint32_t>{30000, 30000, 30000}));
}

// Sign-in, the extension-list subscription, and no list within 60 seconds: the console ends the
// link as lost and signs in again after the usual delay.
TEST_F(ExchangeFlowTest, ExtensionListTimeoutEndsTheConnectionAndReconnects) {
    SignIn();
    ASSERT_TRUE(exchange.WaitDocument({{"method", "subscribe"}}));
    EXPECT_EQ(shell.dialer.status, "Retrieving extensions list...");
    Advance(std::chrono::milliseconds(59999));
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Connected);
    Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Disconnecting);
    Advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(Pump([&] { return !listener.causes.empty(); }));
    EXPECT_EQ(listener.causes, std::vector<int32_t>{3});
    ASSERT_EQ(shell.balloons.size(), 1u);
    EXPECT_EQ(shell.balloons[0].text, "Disconnected");
    EXPECT_EQ(shell.reconnectTimers, std::vector<uint32_t>{30000});
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Disconnected);
    auto closed = exchange.WaitLink("closed");
    ASSERT_TRUE(closed);
    // The console ended the link (a reset when answers were still unread).
    EXPECT_EQ((*closed)["closed_by"].get<std::string>().rfind("peer", 0), 0u);

    // The frame's timer runs out: the console signs in again.
    const int since = exchange.NextIndex();
    manager.Connect();
    ASSERT_TRUE(Pump([&] { return manager.Connection().State() == ConnectionState::Connected; }));
    EXPECT_TRUE(exchange.WaitDocument({{"method", "sauthenticate"}}, since));
}

// The console shuts down while the exchange has not answered its sign-in: the sign-in's wait ends
// at once, its worker with it, and the link ends; no time passes meanwhile.
TEST_F(ExchangeFlowTest, ShutDownDuringAnUnansweredSignInEndsItAtOnce) {
    ASSERT_TRUE(exchange.Configure({{"signin", "silent"}}));
    manager.Connect();
    ASSERT_TRUE(exchange.WaitDocument({{"method", "sauthenticate"}}));
    ASSERT_FALSE(manager.WaitForCommands(0));
    manager.BeginShutDown();
    manager.Disconnect(true, true);
    ASSERT_TRUE(Pump([&] {
        return manager.WaitForCommands(0) &&
               manager.Connection().State() == ConnectionState::Disconnected;
    })) << "the shut-down waits for the sign-in";
    EXPECT_TRUE(exchange.WaitLink("closed").has_value());
    EXPECT_TRUE(shell.reconnectTimers.empty());
}

// The operator disconnects a registered console: every subscription is cancelled, the calls are
// forgotten, and a second later the link ends; no reconnection follows.
TEST_F(ExchangeFlowTest, OrderlySignOutOnAUserDisconnect) {
    ASSERT_TRUE(exchange.Configure(
        Scenario(R"({"method": "subscribe", "action": "answer", "values": [true, 0]})")));
    SignIn();
    auto extList = exchange.WaitDocument({{"method", "subscribe"}});
    ASSERT_TRUE(extList);
    ASSERT_TRUE(exchange.Notify(kCallService + "extlistarrived", json::array({extList->id, Json(R"([
        {"Ext": "200", "Display": "Operator", "SipAddress": "200@pbx", "Type": 1, "Line": 0},
        {"Ext": "701", "Display": "Park", "SipAddress": "701@pbx", "Type": 3, "Line": 0}])")})));
    ASSERT_TRUE(Pump([&] { return manager.RegistrationState() == 2; }));
    Establish();
    // The legs' GUID requests belong to the call, not to the disconnect.
    ASSERT_TRUE(Pump([&] {
        return exchange.Documents({{"kind", "call"}, {"method", "getcallguid"}}).size() >= 2;
    }));
    const int since = exchange.NextIndex();
    const size_t subscriptions = exchange.Documents({{"method", "subscribe"}}).size();
    ASSERT_GE(subscriptions, 2u);

    manager.Disconnect(true, false);
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Disconnecting);
    ASSERT_TRUE(Pump([&] {
        return exchange.Documents({{"method", "unsubscribe"}}, since).size() == subscriptions;
    }));
    Advance(std::chrono::milliseconds(999));
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Disconnecting);
    Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(Pump([&] { return !listener.causes.empty(); }));
    auto closed = exchange.WaitLink("closed");
    ASSERT_TRUE(closed);
    // The console ended the link (a reset when answers were still unread).
    EXPECT_EQ((*closed)["closed_by"].get<std::string>().rfind("peer", 0), 0u);

    // After the disconnect: instant messages switched off and every subscription cancelled
    // once; no call was closed on the wire.
    std::multiset<std::string> subscribed, cancelled;
    for (const RecordedDocument& doc : exchange.Documents({{"method", "subscribe"}})) {
        subscribed.insert(doc.id);
    }
    Lines others;
    for (const RecordedDocument& doc : exchange.Documents({{"kind", "call"}}, since)) {
        if (doc.method == kCallService + "unsubscribe") {
            cancelled.insert(doc.id);
        } else if (doc.method != kCallService + "getcallguid") {
            // (A call's GUID request of its own worker may arrive late.)
            others.push_back(doc.method.substr(doc.method.rfind('.') + 1) + " " +
                             doc.params.dump());
        }
    }
    EXPECT_EQ(cancelled, subscribed);
    EXPECT_EQ(others, Lines{R"(incomingimhandling ["200",false])"});
    EXPECT_EQ(listener.causes, std::vector<int32_t>{3});
    ASSERT_FALSE(shell.balloons.empty());
    EXPECT_EQ(shell.balloons.back().text, "Disconnected");
    EXPECT_EQ(shell.balloons.back().icon, ShellServices::kBalloonInfo);
    EXPECT_TRUE(shell.reconnectTimers.empty());
    EXPECT_FALSE(manager.Connection().UserDisconnect());
    EXPECT_EQ(shell.dialer.connectionStates.back(), ConnectionState::Disconnected);
}

// New connection settings: the console signs out and signs in again with them as soon as the
// old link has ended, not after the 30-second reconnection delay.
TEST_F(ExchangeFlowTest, SettingsChangeReconnectsAsSoonAsTheDisconnectCompleted) {
    SignIn();
    const int since = exchange.NextIndex();
    HudConfig& hud = config.GetHudConfig();
    hud.username = "201";
    hud.password = "other";
    hud.changed = 1;
    manager.OnConfigChanged();
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Disconnecting);
    EXPECT_EQ(shell.historyCleared, std::vector<int>{6});
    EXPECT_EQ(shell.messengerReloads, 1);
    Advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(Pump([&] {
        return listener.causes.size() == 1 &&
               manager.Connection().State() == ConnectionState::Connected;
    }));
    auto signIn = exchange.WaitDocument({{"method", "sauthenticate"}}, since);
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->params[0], "201");
    EXPECT_EQ((*signIn).record["signin"]["digest_ok"], true);
    EXPECT_TRUE(shell.reconnectTimers.empty());
    EXPECT_TRUE(shell.balloons.empty());
}

// A change of the request time-out alone keeps the connection.
TEST_F(ExchangeFlowTest, TimeoutOnlySettingsChangeKeepsTheConnection) {
    SignIn();
    HudConfig& hud = config.GetHudConfig();
    hud.requestTimeout = 9;
    hud.changed = 1;
    manager.OnConfigChanged();
    Advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Connected);
    EXPECT_EQ(exchange.Documents({{"method", "sauthenticate"}}).size(), 1u);
}

// The exchange answers the hold and the park as a scenario: the hold request is confirmed, the
// park request is confirmed and the parked leg closed. The operator hears the park message and
// later picks the call up from the park extension.
TEST_F(ExchangeFlowTest, ParkAndPickUp) {
    ASSERT_TRUE(exchange.Configure(Scenario(std::string(R"(
        {"method": "holdcall", "action": "answer", "then": [
            {"method": "Services.CallProcessingService.callheld", "params": ["$id", true, true]}]},
        {"method": "parkcall", "action": "answer", "then": [
            {"method": "Services.CallProcessingService.callparked",
             "params": ["$id", "$p2", true]},
            {"method": "Services.CallProcessingService.callstatechanged",
             "params": ["$id", 3, 0]}, )") + Barrier().dump() +
                                            "]}")));
    HUDExtension park;
    park.extension = "701";
    park.type = 3;
    config.GetHudConfig().hudExtensions.push_back(park);
    SignIn();
    Establish();
    EXPECT_EQ(manager.ParkCall(1, "701"), 1);
    State("L", 5);
    const int barriers = listener.barriers;
    State("R", 5);
    ASSERT_TRUE(Pump([&] { return listener.barriers == barriers + 2; }));
    EXPECT_EQ(shell.dialer.holdResults, std::vector<int>{1});
    EXPECT_EQ(shell.dialer.finalized, Lines{"Call parked"});
    // The park message has been played to the operator: the operator's leg ends.
    Report(
        json{{"method", kCallService + "messageplayed"}, {"params", json::array({ids_.at("L")})}});
    ExpectWire(Then(kEstablished, {"unjoincalls L|R", "holdcall R|true", "parkcall R|701",
                                   "playmessage L|callparked.wav|1", "closecall L"}));
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);

    // The pick-up: an ordinary call to the park extension.
    const int since = exchange.NextIndex();
    ASSERT_TRUE(manager.MakeCall(false, "701", "", 2));
    Placed("P");
    {
        CallLock pickup(manager.FindCallRecord(Id("P")));
        ASSERT_TRUE(pickup);
        EXPECT_EQ(pickup->targetClass, 4);
    }
    State("P", 0);
    State("P", 2);
    Placed("Q");
    State("Q", 0);
    State("Q", 2);
    State("P", 4);
    State("Q", 4);
    EXPECT_EQ(Status("P"), "Call established");
    ExpectWire({"createcall P|system|pbx:200|Halyx Console| |5",
                "createcall Q|system|tel:701|Operator|200",
                "playmessage P|Halyx_us_ring_back.wav|100", "playmessage P||0", "joincalls P|Q"},
               since);
}

// The exchange refuses the hold of a call to be parked: the dialer shows the failure and the
// console calls the operator back and joins the party again.
TEST_F(ExchangeFlowTest, FailedHoldReconnectsTheOperatorToTheParty) {
    ASSERT_TRUE(exchange.Configure(Scenario(std::string(R"(
        {"method": "holdcall", "action": "answer", "then": [
            {"method": "Services.CallProcessingService.callheld", "params": ["$id", true, false]},
            )") + Barrier().dump() + "]}")));
    SignIn();
    Establish();
    EXPECT_EQ(manager.ParkCall(1, "701"), 1);
    State("L", 5);
    const int barriers = listener.barriers;
    State("R", 5);
    ASSERT_TRUE(Pump([&] { return listener.barriers == barriers + 2; }));
    EXPECT_EQ(shell.dialer.holdResults, std::vector<int>{0});
    Placed("N");
    EXPECT_EQ(manager.ActiveCall(), Id("N"));
    State("N", 0);
    State("N", 1);
    State("N", 2);
    State("N", 4);
    State("R", 4);
    EXPECT_EQ(Status("N"), "Call established");
    ExpectWire(
        Then(kEstablished, {"unjoincalls L|R", "holdcall R|true",
                            "createcall N|system|pbx:200|Halyx Console| |5", "joincalls N|R"}));
}

// The operator's own hold of a conversation: the legs are parted and the exchange holds the
// party; taken back, the exchange lets it go and the legs are joined again. A hold the exchange
// refuses gives the party straight back; a release it refuses leaves the party held.
struct OwnHoldRow {
    const char* name;
    std::vector<bool> answers;  // the exchange's result to each hold request, in turn
    bool heldAfterHold;
    bool heldAfterRetrieve;
    Lines tail;
};

class OwnHold : public ExchangeFlowTest, public ::testing::WithParamInterface<OwnHoldRow> {
protected:
    bool Held() {
        CallLock remote(manager.FindCallRecord(Id("R")));
        return remote && remote->ownHold != 0 && remote->holdState == HoldState::AcceptOn;
    }
};

TEST_P(OwnHold, PartsTheLegsAndTakingBackJoinsThemAgain) {
    const OwnHoldRow& row = GetParam();
    std::string rules;
    for (bool result : row.answers) {
        const json rule{{"method", "holdcall"},
                        {"action", "answer"},
                        {"times", 1},
                        {"then", json::array({json{{"method", kCallService + "callheld"},
                                                   {"params", json::array({"$id", "$p2", result})}},
                                              Barrier()})}};
        rules += (rules.empty() ? "" : ", ") + rule.dump();
    }
    ASSERT_TRUE(exchange.Configure(Scenario(rules)));
    SignIn();
    Establish();
    const int since = exchange.NextIndex();

    ASSERT_EQ(manager.HoldOrRetrieveCall(1), 1);
    EXPECT_EQ(manager.HoldOrRetrieveCall(1), 0) << "nothing to take back before the hold";
    State("L", 5);
    const int barriers = listener.barriers;
    State("R", 5);
    ASSERT_TRUE(Pump([&] { return listener.barriers == barriers + 2; }));
    EXPECT_EQ(Held(), row.heldAfterHold);
    if (row.heldAfterHold) {
        const int before = listener.barriers;
        ASSERT_EQ(manager.HoldOrRetrieveCall(1), 1);
        ASSERT_TRUE(Pump([&] { return listener.barriers == before + 1; }));
        EXPECT_EQ(Held(), row.heldAfterRetrieve);
        EXPECT_EQ(shell.dialer.holdResults, (std::vector<int>{1, row.heldAfterRetrieve ? 0 : 1}));
    } else {
        EXPECT_EQ(shell.dialer.holdResults, std::vector<int>{0});
    }
    if (!row.heldAfterRetrieve) {
        State("L", 4);
        State("R", 4);
        EXPECT_EQ(Status("L"), "Call established");
        CallLock local(manager.FindCallRecord(Id("L")));
        CallLock remote(manager.FindCallRecord(Id("R")));
        ASSERT_TRUE(local && remote);
        EXPECT_EQ(local->state, LegState::Joined);
        EXPECT_EQ(remote->state, LegState::Joined);
        EXPECT_EQ(local->ownHold + remote->ownHold + remote->holdState + remote->holdPhase, 0);
    }
    ExpectWire(row.tail, since);
}

INSTANTIATE_TEST_SUITE_P(
    ExchangeFlowTest, OwnHold,
    ::testing::Values(OwnHoldRow{"granted",
                                 {true, true},
                                 true,
                                 false,
                                 {"unjoincalls L|R", "holdcall R|true", "holdcall R|false",
                                  "joincalls L|R"}},
                      OwnHoldRow{"hold_refused",
                                 {false},
                                 false,
                                 false,
                                 {"unjoincalls L|R", "holdcall R|true", "joincalls L|R"}},
                      OwnHoldRow{"release_refused",
                                 {true, false},
                                 true,
                                 true,
                                 {"unjoincalls L|R", "holdcall R|true", "holdcall R|false"}}),
    [](const ::testing::TestParamInfo<OwnHoldRow>& info) { return std::string(info.param.name); });

// A held party ends with the operator's side of the call, whether the operator hangs up or the
// operator's telephone goes: it is never left waiting on hold for nobody.
TEST_F(ExchangeFlowTest, AHeldPartyEndsWithTheOperatorsLeg) {
    struct Row {
        const char* name;
        bool byHangUp;  // the console hangs up; otherwise the exchange reports the leg closed
    } rows[] = {{"hung up", true}, {"operator's telephone gone", false}};
    ASSERT_TRUE(exchange.Configure(Scenario(std::string(R"(
        {"method": "holdcall", "action": "answer", "then": [
            {"method": "Services.CallProcessingService.callheld", "params": ["$id", true, true]},
            )") + Barrier().dump() + "]}")));
    SignIn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Establish();
        const int since = exchange.NextIndex();
        ASSERT_EQ(manager.HoldOrRetrieveCall(1), 1);
        State("L", 5);
        const int barriers = listener.barriers;
        State("R", 5);
        ASSERT_TRUE(Pump([&] { return listener.barriers == barriers + 2; }));
        if (row.byHangUp) {
            int32_t next = -1;
            EXPECT_EQ(manager.CloseCall(Id("L"), next), 1);
            ExpectWire({"unjoincalls L|R", "holdcall R|true", "closecall L", "closecall R"}, since);
        } else {
            State("L", 3);
            ExpectWire({"unjoincalls L|R", "holdcall R|true", "closecall R"}, since);
        }
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    }
}

}  // namespace

}  // namespace call_manager_exchange_test
