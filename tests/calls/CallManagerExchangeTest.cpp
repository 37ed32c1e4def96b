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
#include <string>
#include <thread>
#include <vector>

#include "CallManagerDoubles.h"
#include "CallsTestSupport.h"
#include "calls/CCallManager.h"
#include "calls/CallControlCodes.h"
#include "calls/CallEventHeader.h"
#include "calls/CallTable.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "store/WinConfig.h"
#include "support/TestExchange.h"

using namespace calls_test;
using nlohmann::json;

namespace {

using Lines = std::vector<std::string>;

constexpr char kCall[] = "Services.CallProcessingService.";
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
    void TearDown() override { DestroyAllCalls(); }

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
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            loop.RunUntilIdle();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Advance(std::chrono::milliseconds step) {
        clock.Advance(step);
        loop.RunUntilIdle();
    }

    void SignIn() {
        manager.Connect();
        ASSERT_TRUE(Pump([&] {
            return manager.connectionState == ConnectionState::Connected &&
                   manager.ringBackOnExchange != 0;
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
        Report(json{{"method", std::string(kCall) + "callstatechanged"},
                    {"params", json::array({ids_.at(name), state, code})}});
    }
    void Report(const json& document) {
        const int expected = listener.barriers + 1;
        json documents = json::array({document, Barrier()});
        ASSERT_TRUE(exchange.Send(documents));
        ASSERT_TRUE(Pump([&] { return listener.barriers >= expected; }));
    }
    static json Barrier() {
        return json{{"method", std::string(kCall) + "mwilistarrived"},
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
        CallLock record(FindCallRecord(Id(name)));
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
    }

    // What the dialer writes into both legs before it hands a transfer to the manager.
    void MarkTransfer(int32_t type) {
        CallLock local(FindCallRecord(Id("L")));
        CallLock remote(FindCallRecord(Id("R")));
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
        CallLock record(FindCallRecord(Id(name)));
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
        EXPECT_EQ(manager.activeCall, Id("L"));

        if (row.hangsUp != nullptr) {
            State(row.hangsUp, 3);
        } else {
            CallLock local(FindCallRecord(Id("L")));
            int32_t nextRow = -1;
            EXPECT_EQ(manager.CloseCall(Id("L"), nextRow), 1);
            EXPECT_EQ(nextRow, 0);
        }
        ExpectWire(Then(kEstablished, row.tail), since);
        EXPECT_EQ(shell.dialer.finalized, Lines{"Call ended"});
        EXPECT_EQ(CountCallRecords(), 0u);
        EXPECT_EQ(manager.activeCall, 0u);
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
        EXPECT_EQ(CountCallRecords(), 0u);
        EXPECT_EQ(manager.activeCall, 0u);
    }
}

TEST_F(ExchangeFlowTest, ServiceAndMonitorCodesAreDialledOnceTheOperatorAnswers) {
    struct Row {
        const char* number;
        const char* calling;  // the status while the operator's phone is called
        const char* done;     // after the exchange took the redirect
        bool stays;           // a monitoring call stays as the operator's call
    } rows[] = {
        {"*72", "Requesting service", "Done", false},
        {"*91305", "Calling...", "Listen in", true},
        {"*92305", "Calling...", "Whisper", true},
        {"*93305", "Calling...", "Barge in", true},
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
        EXPECT_EQ(CountCallRecords(), 0u);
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
    EXPECT_EQ(manager.pendingServiceCall, Id("L"));
    ASSERT_TRUE(Pump([&] {
        CallLock record(FindCallRecord(Id("L")));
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
    EXPECT_EQ(manager.pendingServiceCall, Id("L"));
    Advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(Pump([&] { return listener.barriers == barriers + 2; }));
    ExpectWire({"createcall L|system|pbx:200|Halyx Console| |5", "getcallslist -|200",
                "getcallslist -|200", "transfercall L|pbx:*5|200"});
    EXPECT_EQ(manager.pendingServiceCall, 0u);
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
    ASSERT_EQ(manager.pendingServiceCall, Id("L"));
    State("L", 3);
    ASSERT_EQ(CountCallRecords(), 0u);
    Advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(exchange.WaitDocument({{"method", "getcallslist"}}));
    ASSERT_TRUE(Pump([&] { return manager.pendingServiceCall == 0; }));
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
    EXPECT_EQ(manager.activeCall, Id("R"));
    State("R", 5);
    State("R", 0);
    ExpectWire(
        Then(kEstablished, {"unjoincalls L|R", "closecall L", "transfercall R|tel:400|200"}));
    EXPECT_EQ(shell.dialer.finalized, Lines{"Transfer succeeded"});
    EXPECT_EQ(shell.dialer.callControlsReset, 1);
    EXPECT_EQ(CountCallRecords(), 0u);
    EXPECT_EQ(manager.activeCall, 0u);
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
    EXPECT_EQ(CountCallRecords(), 0u);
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
    EXPECT_EQ(manager.activeCall, Id("N"));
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
        EXPECT_EQ(FindCallRecord(Id("R")), nullptr);
        if (!row.answered) {
            EXPECT_EQ(shell.dialer.controlStates, std::vector<int>{1});
            EXPECT_EQ(manager.activeCall, Id("L"));
            State("C", 2);
            State("L", 4);
            State("C", 4);
        } else {
            // The two legs change roles: the consultation leg now stands for the call.
            EXPECT_EQ(shell.dialer.controlStates, std::vector<int>{0});
            EXPECT_EQ(manager.activeCall, Id("C"));
        }
        EXPECT_EQ(Status(row.answered ? "C" : "L"), "Call established");
        State("C", 3);
        ExpectWire(Then(kConsulting, {"playmessage L||0", "joincalls L|C", "closecall L"}), since);
        EXPECT_EQ(shell.dialer.finalized, Lines{"Call ended"});
        EXPECT_EQ(CountCallRecords(), 0u);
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
        EXPECT_EQ(FindCallRecord(Id("L")), nullptr);
        EXPECT_EQ(manager.activeCall, Id("N"));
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
        EXPECT_EQ(CountCallRecords(), 0u);
    }
}

}  // namespace
