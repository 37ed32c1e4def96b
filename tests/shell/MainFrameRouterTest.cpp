/*
 * Drives MainFrameRouter through messages and direct calls, and checks where each request lands by
 * comparing text logs. RecordingCalls stands in for the call manager, RecordingDialer for the
 * phone pane's dialer, and RecordingWindows for the frame, which owns the dialer and hands it out.
 * Each override appends one line to its object's log and returns a field the test can set. The
 * Router fixture builds the router on references to the calls and windows members. Each test runs
 * a table of rows over that one fixture, so every row first clears the logs and sets the
 * connection, line, pane and messenger fields it depends on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/VoiceMessage.h"
#include "calls/FileViewServices.h"
#include "calls/ServiceCode.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"
#include "router/MainFrameMessages.h"
#include "router/MainFrameRouter.h"
#include "router/RoutedCalls.h"
#include "router/RoutedDialer.h"
#include "router/RouterWindows.h"
#include "support/CapturedLog.h"
#include "watch/WatchedPhone.h"

namespace {

using Log = std::vector<std::string>;

// Every request that reaches the call manager, in order.
class RecordingCalls final : public RoutedCalls {
public:
    // The router's connection check reads this field; rows flip it to show which requests need a
    // connection.
    bool IsConnected() const override { return connected; }
    // Returns a fixed 1 whatever the call id, so only the log shows whether the intercept was
    // asked for.
    int InterceptCall(uint64_t callId) override {
        log.push_back("intercept " + std::to_string(callId));
        return 1;
    }
    // The gui id in the log comes from the router, and the rows expect the dialer's GetActiveGuiID
    // value, 3, as in "park 3 201". parkResult lets the failed-park test return 0.
    int ParkCall(int32_t guiId, const std::string& extension) override {
        log.push_back("park " + std::to_string(guiId) + " " + extension);
        return parkResult;
    }
    void UpdateOnlineStatus(const std::string& extension, const std::string& status) override {
        log.push_back("status " + extension + " " + status);
    }
    // Logs the own phone's number rather than a name, so the status-text rows can check that the
    // card handed in was the one used.
    void UpdateCustomOnlineStatus(WatchedPhone& own, const std::string& note) override {
        log.push_back("note " + own.number + " " + note);
    }
    void RemovePhone(const std::string& extension) override {
        log.push_back("remove " + extension);
    }
    // A quoted empty name followed by " restore" is how the rows see a rename with no name given.
    void RenameCard(WatchedPhone& phone, const std::string& name, bool restore) override {
        log.push_back("rename " + phone.number + " '" + name + "'" + (restore ? " restore" : ""));
    }
    // Its return follows voiceMailResult. The first table expects a router result of 1 while this
    // is true, and the failed-park test sets it false and expects 0.
    bool DeleteVoiceMailFile(const VoiceMessage& message) override {
        log.push_back("delete " + std::to_string(message.id));
        return voiceMailResult;
    }
    // Same result rule as delete; the log keeps the two apart by their "play" and "delete"
    // prefixes.
    bool PlayVoiceMailFile(const VoiceMessage& message) override {
        log.push_back("play " + std::to_string(message.id));
        return voiceMailResult;
    }
    void DownloadSpeedDialFile() override { log.push_back("speed dial"); }

    // All three results start at success, so a row only has to change the one it tests.
    bool connected = true;
    int parkResult = 1;
    bool voiceMailResult = true;
    Log log;
};

class RecordingDialer final : public RoutedDialer {
public:
    // The router's readiness check reads this. Rows set kLineReady for a ready dialer and any
    // other value (2 or 0 here) for one that is not ready.
    int32_t LineStatus() const override { return line; }
    // The mode is logged as its integer, so expected lines read like "number 201 'Ann' 1". The
    // name is empty when the number came as bare text.
    int SetPhoneNumber(const std::string& number, const std::string& name,
                       NumberMode mode) override {
        log.push_back("number " + number + " '" + name + "' " +
                      std::to_string(static_cast<int>(mode)));
        return takes;
    }
    // fromUser is logged as passed; a plain make call is expected to pass 0.
    void MakeCall(int fromUser) override { log.push_back("make " + std::to_string(fromUser)); }
    void CallEnteredNumber() override { log.push_back("call entered"); }
    void MakeBargeinCall(const std::string& extension, int kind) override {
        log.push_back("bargein " + extension + " " + std::to_string(kind));
    }
    // Fixed at 3, which is why park lines read "park 3 <number>".
    int32_t GetActiveGuiID() const override { return 3; }
    // The operator's keys as the exchange sets them up; a dial rule that puts a star before 88
    // where the mode goes through the rules.
    std::optional<std::string> ServiceOf(const std::string& number,
                                         NumberMode mode) const override {
        // A number that is a key's code as it stands is a service code in every mode.
        if (std::optional<std::string> service = ServiceOfDialled(keys, number)) {
            return service;
        }
        // rfind with position 0 is a starts-with test. "88123" is looked up again as "*88123", but
        // only for modes that GoesThroughDialRules accepts. This is how the row "a number the dial
        // rules make a code" is refused on some paths only.
        if (GoesThroughDialRules(mode) && number.rfind("88", 0) == 0) {
            return ServiceOfDialled(keys, "*" + number);
        }
        return std::nullopt;
    }

    // Left at ProgKeyList's default; the service names the tests expect come from the lookup over
    // it.
    ProgKeyList keys;

    // Starts ready, so tests that never touch readiness reach the dialer.
    int32_t line = kLineReady;
    int takes = 1;
    Log log;
};

class RecordingWindows final : public RouterWindows {
public:
    // Hands back the member dialer, so the dialer's requests go to its own log, apart from the
    // frame's.
    RoutedDialer* RoutingDialer() override { return &dialer; }
    // A pane counts as visible only while its control id is in the set.
    bool IsPaneVisible(int controlId) const override { return visible.count(controlId) != 0; }
    int LastActivePaneId() const override { return lastActive; }
    // kShow adds nothing, so a plain hand-over reads "pane 1040 300". Any other mode adds " mode
    // N", as in "pane 1040 202 mode -2" from WriteMessageTo.
    void SetPaneNumber(int controlId, const std::string& number, NumberMode mode) override {
        log.push_back(
            "pane " + std::to_string(controlId) + " " + number +
            (mode == NumberMode::kShow ? "" : " mode " + std::to_string(static_cast<int>(mode))));
    }
    // The router's room check for a new pane reads this count.
    int CountPanesOn() const override { return panesOn; }
    // Only the send-IM pane can report on or active. Every other kind reads as off, so panesOn
    // alone says how full the strip is.
    bool IsPaneOn(int kind) const override { return kind == kPaneSendIm && messengerOn; }
    bool IsPaneActive(int kind) const override { return kind == kPaneSendIm && messengerActive; }
    void ShowPane(int kind, bool open) override {
        log.push_back("show pane " + std::to_string(kind) + (open ? " open" : " close"));
    }
    void ActivatePane(int kind) override { log.push_back("activate " + std::to_string(kind)); }
    // The kind is logged as its number, as "panes full 5".
    void TellPanesAreFull(int kind) override {
        log.push_back("panes full " + std::to_string(kind));
    }
    void TellPanesAreFullWithLastMessage() override { log.push_back("panes full, last message"); }
    void BringForward() override { log.push_back("forward"); }
    // Both values are logged as passed in, so "messenger 41 7" shows an alert's wParam and lParam
    // arriving unchanged.
    void PostToMessenger(uint64_t messageId, int64_t lParam) override {
        log.push_back("messenger " + std::to_string(messageId) + " " + std::to_string(lParam));
    }
    void RefreshCard(WatchedPhone& phone) override { log.push_back("refresh " + phone.number); }
    // One method covers both outcomes; the prefix "told sent" or "told not sent" tells the rows
    // apart.
    void TellStatusText(const std::string& text, bool sent) override {
        log.push_back((sent ? "told sent '" : "told not sent '") + text + "'");
    }
    void TellNumberNotDialable(const std::string& number) override {
        log.push_back("not dialable " + number);
    }
    void TellNumberIsServiceCode(const std::string& number, const std::string& service) override {
        log.push_back("service code " + number + " '" + service + "'");
    }
    // The failure text follows "failed: " only on failure. With no reason given, the line ends in
    // "failed: " and nothing after it.
    void OnVoiceMailDownloaded(int64_t messageId, bool succeeded,
                               const std::string& failure) override {
        log.push_back("downloaded " + std::to_string(messageId) +
                      (succeeded ? " ok" : " failed: " + failure));
    }

    // Owned by value so RoutingDialer can return its address for the fixture's lifetime.
    RecordingDialer dialer;
    // By default the dialer and messenger panes are visible, and two panes are open with the
    // messenger off.
    std::set<int> visible{kIdDialer, kIdMessenger};
    int lastActive = 0;
    int panesOn = 2;
    bool messengerOn = false;
    bool messengerActive = false;
    Log log;
};

// Every phone gets displayName "Ann", which is why card-based dialler lines quote 'Ann'. The call
// count decides, for example, park (0) against pick-up (1).
WatchedPhone Phone(const std::string& number, int calls) {
    WatchedPhone phone;
    phone.number = number;
    phone.displayName = "Ann";
    phone.callCount = calls;
    return phone;
}

// calls and windows are declared before router, so they are built before router takes references
// to them.
class Router : public ::testing::Test {
protected:
    RecordingCalls calls;
    RecordingWindows windows;
    MainFrameRouter router{calls, windows};
};

}  // namespace

// Each request by the console's state: what reaches the call manager, the dialer and the frame.
TEST_F(Router, RequestsReachTheirReceiverOnlyWhenConnectedAndTheDialerReady) {
    // Locals that the rows' lambdas capture by reference. Each message is built inside the loop
    // below, while these are still in scope.
    WatchedPhone idle = Phone("201", 0);
    WatchedPhone busy = Phone("202", 2);
    std::string name = "Bob";
    std::string extension = "200";
    std::string status = "Away";
    VoiceMessage voiceMail;
    voiceMail.id = 17;

    // make builds a fresh message for each row. result is Route's expected return, and the three
    // logs are what each receiver should have recorded.
    struct Row {
        const char* name;
        std::function<Message()> make;
        bool connected;
        bool dialerReady;
        int64_t result;
        Log calls;
        Log dialer;
        Log windows;
    };
    // Leaves lParam 0 and the first payload slot empty, and puts the object in the second slot.
    auto borrow = [](MessageCode code, uint64_t w, auto& payload) {
        return Message(code, w, 0, Payload(), Payload::Borrow(payload));
    };
    // The make-call and park-or-pickup requests carry the number's mode.
    auto request = [&borrow](MessageCode code, NumberMode mode, WatchedPhone& phone) {
        return borrow(code, static_cast<uint64_t>(mode), phone);
    };
    // Most rows expect a result of 0. The exceptions are 1 for a missing phone and 1 for the
    // voice-mail calls while voiceMailResult is true.
    const Row rows[] = {
        {"make call",
         [&] { return request(WM_MF_MAKE_CALL, NumberMode::kCall, idle); },
         true,
         true,
         0,
         {},
         {"number 201 'Ann' 1", "make 0"},
         {}},
        {"make call mode 2 dials the number as it stands",
         [&] { return request(WM_MF_MAKE_CALL, NumberMode::kDialAsIs, idle); },
         true,
         true,
         0,
         {},
         {"number 201 'Ann' 2", "call entered"},
         {}},
        {"make call while connecting",
         [&] { return request(WM_MF_MAKE_CALL, NumberMode::kOperatorCall, idle); },
         false,
         true,
         0,
         {},
         {},
         {}},
        {"make call, dialer not ready",
         [&] { return request(WM_MF_MAKE_CALL, NumberMode::kOperatorCall, idle); },
         true,
         false,
         0,
         {},
         {},
         {}},
        {"intercept",
         [] { return Message(WM_MF_INTERCEPT_CALL, 77, 0); },
         true,
         true,
         0,
         {"intercept 77"},
         {},
         {}},
        {"intercept while disconnected",
         [] { return Message(WM_MF_INTERCEPT_CALL, 77, 0); },
         false,
         true,
         0,
         {},
         {},
         {}},
        {"park on an idle extension",
         [&] { return request(WM_MF_PARK_OR_PICKUP, NumberMode::kCall, idle); },
         true,
         true,
         0,
         {"park 3 201"},
         {},
         {}},
        {"pickup from a busy extension",
         [&] { return request(WM_MF_PARK_OR_PICKUP, NumberMode::kCall, busy); },
         true,
         true,
         0,
         {},
         {"number 202 'Ann' 1", "call entered"},
         {}},
        {"park, dialer not ready",
         [&] { return request(WM_MF_PARK_OR_PICKUP, NumberMode::kCall, idle); },
         true,
         false,
         0,
         {},
         {},
         {}},
        {"park without a phone",
         [] { return Message(WM_MF_PARK_OR_PICKUP, 1, 0); },
         true,
         true,
         1,
         {},
         {},
         {}},
        {"barge in",
         [&] { return borrow(WM_MF_BARGE_IN, 2, busy); },
         true,
         true,
         0,
         {},
         {"number 202 'Ann' 2", "bargein 202 3"},
         {}},
        {"barge in on an extension without calls",
         [&] { return borrow(WM_MF_BARGE_IN, 0, idle); },
         true,
         true,
         0,
         {},
         {},
         {}},
        {"barge in while disconnected",
         [&] { return borrow(WM_MF_BARGE_IN, 0, busy); },
         false,
         true,
         0,
         {},
         {},
         {}},
        {"barge in without a phone",
         [] { return Message(WM_MF_BARGE_IN, 0, 0); },
         true,
         true,
         1,
         {},
         {},
         {}},
        {"online status",
         [&] {
             // The extension goes in the first slot and the status in the second. The row sets the
             // dialer not ready, and the status is still expected through, so only the connection
             // gates it.
             return Message(WM_MF_SET_ONLINE_STATUS, 0, 0, Payload::Borrow(extension),
                            Payload::Borrow(status));
         },
         true,
         false,
         0,
         {"status 200 Away"},
         {},
         {}},
        {"online status while disconnected",
         [&] {
             // Same message while disconnected: nothing is expected to reach the call manager.
             return Message(WM_MF_SET_ONLINE_STATUS, 0, 0, Payload::Borrow(extension),
                            Payload::Borrow(status));
         },
         false,
         false,
         0,
         {},
         {},
         {}},
        {"remove card by its number",
         [] {
             // The payload owns its string here instead of borrowing a local. The row is
             // disconnected with the dialer not ready and still expects the removal, so removal
             // has no gate.
             return Message(WM_MF_REMOVE_CARD, 0, 0, Payload(), Payload::Make<std::string>("205"));
         },
         false,
         false,
         0,
         {"remove 205"},
         {},
         {}},
        {"rename card",
         [&] {
             // The new name goes in the first slot and the card in the second. The next row leaves
             // the first slot empty and expects a restore with an empty name.
             return Message(WM_MF_RENAME_CARD, 0, 0, Payload::Borrow(name), Payload::Borrow(idle));
         },
         true,
         true,
         0,
         {"rename 201 'Bob'"},
         {},
         {}},
        {"rename card without a name restores the default",
         [&] { return borrow(WM_MF_RENAME_CARD, 0, idle); },
         true,
         true,
         0,
         {"rename 201 '' restore"},
         {},
         {}},
        {"delete voice mail",
         [&] { return borrow(WM_MF_DELETE_VOICEMAIL, 0, voiceMail); },
         true,
         true,
         1,
         {"delete 17"},
         {},
         {}},
        {"play voice mail",
         [&] { return borrow(WM_MF_PLAY_VOICEMAIL, 0, voiceMail); },
         true,
         true,
         1,
         {"play 17"},
         {},
         {}},
        {"speed dial",
         [] { return Message(WM_MF_LOAD_SPEED_DIAL); },
         true,
         true,
         0,
         {"speed dial"},
         {},
         {}},
        {"voice mail downloaded",
         [] { return Message(WM_MF_VOICEMAIL_DOWNLOADED, 17, 0); },
         false,
         false,
         0,
         {},
         {},
         {"downloaded 17 ok"}},
        {"voice mail download failed",
         [] { return Message(WM_MF_VOICEMAIL_DOWNLOADED, 17, 1); },
         false,
         false,
         0,
         {},
         {},
         {"downloaded 17 failed: "}},
        {"voice mail download failed, with why",
         [] {
             // lParam 1 marks the failure. The reason rides as an owned string in the second slot
             // and is appended after "failed: ".
             return Message(WM_MF_VOICEMAIL_DOWNLOADED, 17, 1, Payload(),
                            Payload(std::make_unique<std::string>("too large")));
         },
         false,
         false,
         0,
         {},
         {},
         {"downloaded 17 failed: too large"}},
        {"status text",
         [&] {
             // The status text goes in the first slot and the own card in the second. Connected,
             // it goes to the call manager as a note, the card is refreshed, and the operator is
             // told it was sent.
             return Message(WM_MF_STATUS_TEXT_CHANGED, 0, 0, Payload::Borrow(status),
                            Payload::Borrow(idle));
         },
         true,
         true,
         0,
         {"note 201 Away"},
         {},
         {"refresh 201", "told sent 'Away'"}},
        {"status text while disconnected refreshes the card and says it was not sent",
         [&] {
             // Disconnected, the note is not sent, but the card is still refreshed and the
             // operator is told it was not sent.
             return Message(WM_MF_STATUS_TEXT_CHANGED, 0, 0, Payload::Borrow(status),
                            Payload::Borrow(idle));
         },
         false,
         true,
         0,
         {},
         {},
         {"refresh 201", "told not sent 'Away'"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls.log.clear();
        windows.dialer.log.clear();
        windows.log.clear();
        calls.connected = row.connected;
        windows.dialer.line = row.dialerReady ? RoutedDialer::kLineReady : 2;
        Message message = row.make();
        bool handled = false;
        // Every code in this table counts as handled, including rows where nothing reaches any
        // receiver.
        EXPECT_EQ(router.Route(message, handled), row.result);
        EXPECT_TRUE(handled);
        EXPECT_EQ(calls.log, row.calls);
        EXPECT_EQ(windows.dialer.log, row.dialer);
        EXPECT_EQ(windows.log, row.windows);
    }
}

// With parkResult 0 the park still returns 1 here. The voice-mail calls return 0 both when the
// call manager fails and when no message is given.
TEST_F(Router, AFailedParkIsReportedToTheDialerAndUnknownCodesAreLeftAlone) {
    WatchedPhone idle = Phone("201", 0);
    calls.parkResult = 0;
    EXPECT_EQ(router.ParkOrPickup(NumberMode::kCall, &idle), 1);

    calls.voiceMailResult = false;
    VoiceMessage voiceMail;
    EXPECT_EQ(router.PlayVoiceMail(&voiceMail), 0);
    EXPECT_EQ(router.DeleteVoiceMail(nullptr), 0);

    // An app message code the router has no case for. handled starts true so the check shows that
    // Route clears it.
    Message other(WM_APP + 0x7F);
    bool handled = true;
    router.Route(other, handled);
    EXPECT_FALSE(handled);
}

// Where WM_MF_SET_PHONE_NUMBER lands depends on the control id in lParam. The dialer needs
// connection, readiness and visibility, while the messenger needs only visibility.
TEST_F(Router, NumbersGoToTheNamedPaneOrTheLastActiveOne) {
    struct Row {
        const char* name;
        int controlId;
        bool connected;
        bool dialerReady;
        std::set<int> visible;
        int lastActive;
        Log dialer;
        Log windows;
    };
    // The dialer gets an empty name and mode -1 for a handed-over number. The messenger and other
    // panes get it by SetPaneNumber, with the expected lines giving pane ids as numbers.
    const Row rows[] = {
        {"dialer", kIdDialer, true, true, {kIdDialer}, 0, {"number 300 '' -1"}, {}},
        {"dialer hidden", kIdDialer, true, true, {}, 0, {}, {}},
        {"dialer not ready", kIdDialer, true, false, {kIdDialer}, 0, {}, {}},
        {"dialer while disconnected", kIdDialer, false, true, {kIdDialer}, 0, {}, {}},
        {"messenger, even disconnected",
         kIdMessenger,
         false,
         false,
         {kIdMessenger},
         0,
         {},
         {"pane 1040 300"}},
        {"messenger hidden", kIdMessenger, true, true, {}, 0, {}, {}},
        {"another id: the last active pane",
         1075,
         true,
         true,
         {},
         kIdHistory,
         {},
         {"pane 1039 300"}},
        {"another id while disconnected", 1075, false, true, {}, kIdHistory, {}, {}},
        {"another id, no pane was active", 1075, true, true, {}, 0, {}, {}},
        {"the last active pane is the dialer",
         0,
         true,
         true,
         {},
         kIdDialer,
         {"number 300 '' -1"},
         {}},
        {"the last active dialer is not ready", 0, true, false, {}, kIdDialer, {}, {}},
    };
    // Here 0 stands for a line that is not ready.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        windows.dialer.log.clear();
        windows.log.clear();
        calls.connected = row.connected;
        windows.dialer.line = row.dialerReady ? RoutedDialer::kLineReady : 0;
        windows.visible = row.visible;
        windows.lastActive = row.lastActive;
        std::string number = "300";
        // The control id rides in lParam and the number in the second payload slot.
        Message message(WM_MF_SET_PHONE_NUMBER, 0, row.controlId, Payload(),
                        Payload::Borrow(number));
        bool handled = false;
        router.Route(message, handled);
        EXPECT_EQ(windows.dialer.log, row.dialer);
        EXPECT_EQ(windows.log, row.windows);
    }
}

// A number from outside is called, or put in a pane, as it is shown: the marks that draw nothing
// are taken out, and one that holds what no one dials is refused and the operator told.
TEST_F(Router, ANumberFromOutsideIsDialledAsShownOrRefused) {
    // received is the raw text, and dialled is what should reach the dialer after marks that draw
    // nothing are dropped.
    struct Row {
        const char* name;
        std::string received;
        const char* dialled;  // null: refused
    };
    // Blanks inside the number and invisible direction or zero-width marks are dropped. A tab,
    // non-ASCII digits, malformed UTF-8, enclosing marks, foreign letters, controls, and text made
    // only of marks are refused.
    const Row rows[] = {
        {"plain", "5551234", "5551234"},
        {"address", "sip:201@pbx.example.com", "sip:201@pbx.example.com"},
        {"right-to-left marks", "\u200F555\u200F1234", "5551234"},
        {"Arabic letter mark", "\u061C555\u061C9876", "5559876"},
        {"left-to-right mark and override", "\u200E555\u202E1234\u202C", "5551234"},
        {"zero-width characters", "555\u200B\u200D\uFEFF1234\u2060", "5551234"},
        {"combining marks", "5\u0301\u0301\u030055 1234", "5551234"},
        {"a blank between groups", "555 1234", "5551234"},
        {"a tab after it", "555 1234\t", nullptr},
        {"Arabic-Indic digits", "\u0665\u0665\u0665", nullptr},
        // Drawn as replacement characters, never dialled as the digit the bytes would spell.
        {"an overlong digit", "20\xC0\xB1", nullptr},
        {"a circled digit", "555\u20DD1234", nullptr},
        {"a letter of another script", "555\u05D01234", nullptr},
        {"a control",
         "555\x01"
         "1234",
         nullptr},
        {"nothing but marks", "\u200F\u200F", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row goes through both payload shapes, a card's phone and bare text. Only the card
        // carries the name 'Ann'.
        for (const bool fromCard : {false, true}) {
            SCOPED_TRACE(fromCard ? "card" : "list");
            // A fresh capture for each pass, so one pass's log text cannot satisfy the next pass's
            // search.
            CapturedLog written;
            windows.dialer.log.clear();
            windows.log.clear();
            WatchedPhone phone = Phone(row.received, 0);
            std::string number = row.received;
            // wParam 2 is the mode that the first table shows ending in "call entered".
            Message message(WM_MF_MAKE_CALL, 2, 0, Payload(),
                            fromCard ? Payload::Borrow(phone) : Payload::Borrow(number));
            bool handled = false;
            router.Route(message, handled);
            const std::string name = fromCard ? "Ann" : "";
            EXPECT_EQ(windows.dialer.log,
                      row.dialled != nullptr
                          ? Log({"number " + std::string(row.dialled) + " '" + name + "' 2",
                                 "call entered"})
                          : Log());
            EXPECT_EQ(windows.log,
                      row.dialled != nullptr ? Log() : Log({"not dialable " + row.received}));
            // The log tells what is dialled, never the text as it came.
            const std::string logged = written.Text();
            const std::string target = row.dialled != nullptr ? row.dialled : "(not dialable)";
            // A refused number is logged as "(not dialable)", so the log line exists either way.
            EXPECT_NE(logged.find("[MAIN] Make Call: Target:" + target + " param:2\n"),
                      std::string::npos)
                << logged;
            // The raw text is searched for only when it differs from what is dialled. Otherwise it
            // would be found in the legitimate log line.
            if (row.dialled == nullptr || row.received != row.dialled) {
                EXPECT_EQ(logged.find(row.received), std::string::npos) << logged;
            }
        }
        // A park orbit is parked on and picked up from, and an extension barged in on, as it
        // is shown.
        struct Path {
            const char* name;
            MessageCode code;
            int calls;
            Log toCalls;
            Log toDialer;
        };
        // For refused rows d is empty, and the path expectations are replaced by empty logs below.
        const std::string d = row.dialled != nullptr ? row.dialled : "";
        // With no calls, a park goes to the call manager. With calls, the same message picks up
        // through the dialer with mode 1. Barge in sets the number with mode 2 before barging.
        const Path paths[] = {
            {"park", WM_MF_PARK_OR_PICKUP, 0, {"park 3 " + d}, {}},
            {"pick-up", WM_MF_PARK_OR_PICKUP, 1, {}, {"number " + d + " 'Ann' 1", "call entered"}},
            {"barge in",
             WM_MF_BARGE_IN,
             1,
             {},
             {"number " + d + " 'Ann' 2", "bargein " + d + " 3"}},
        };
        for (const Path& path : paths) {
            SCOPED_TRACE(path.name);
            CapturedLog written;
            calls.log.clear();
            windows.dialer.log.clear();
            windows.log.clear();
            WatchedPhone phone = Phone(row.received, path.calls);
            // Barge in takes 2 in wParam as its kind; park or pick-up takes 1 as its mode.
            Message message(path.code, path.code == WM_MF_BARGE_IN ? 2 : 1, 0, Payload(),
                            Payload::Borrow(phone));
            bool handled = false;
            router.Route(message, handled);
            EXPECT_EQ(calls.log, row.dialled != nullptr ? path.toCalls : Log());
            EXPECT_EQ(windows.dialer.log, row.dialled != nullptr ? path.toDialer : Log());
            EXPECT_EQ(windows.log,
                      row.dialled != nullptr ? Log() : Log({"not dialable " + row.received}));
            if (row.dialled == nullptr || row.received != row.dialled) {
                EXPECT_EQ(written.Text().find(row.received), std::string::npos) << written.Text();
            }
        }
        // A number handed to the panes lands as it would be dialled; only the phone pane's
        // refusal is told.
        for (const int pane : {kIdDialer, kIdMessenger}) {
            windows.dialer.log.clear();
            windows.log.clear();
            std::string number = row.received;
            Message message(WM_MF_SET_PHONE_NUMBER, 0, pane, Payload(), Payload::Borrow(number));
            bool handled = false;
            router.Route(message, handled);
            Log dialer;
            Log panes;
            if (row.dialled == nullptr) {
                if (pane == kIdDialer) {
                    panes.push_back("not dialable " + row.received);
                }
            } else if (pane == kIdDialer) {
                dialer.push_back("number " + std::string(row.dialled) + " '' -1");
            } else {
                panes.push_back("pane 1040 " + std::string(row.dialled));
            }
            EXPECT_EQ(windows.dialer.log, dialer) << pane;
            EXPECT_EQ(windows.log, panes) << pane;
        }
    }
}

// A number from outside that the phone pane would take for one of the operator's own service
// codes (as it stands, or as her dial rules make it) is neither dialled nor put in the pane, on
// every path that dials one: she is told which service it would have run. The messenger, which
// dials nothing, still writes to it.
TEST_F(Router, ANumberFromOutsideNeverRunsTheOperatorsServiceCodes) {
    // service is the key name the operator is told, and an empty string means a code with no named
    // key. Null means the number is a code only after dial rules, so paths without rules dial it.
    struct Row {
        const char* name;
        std::string received;
        std::string dialled;
        const char* service;  // null: dialled as a number on the paths without the dial rules
    };
    const Row rows[] = {
        {"listen in", "*91201", "*91201", "Listen in"},
        {"barge in", "*93201", "*93201", "Barge in"},
        {"do not disturb", "*72", "*72", "Do Not Disturb"},
        {"call park", "*5", "*5", "Call Park"},
        {"a code of no key", "*123", "*123", ""},
        {"a code behind a direction mark", "\u200F*91\u200F201", "*91201", "Listen in"},
        {"a number the dial rules make a code", "88123", "88123", nullptr},
    };
    // Each path by its message: the number as a text or in a card's phone (with calls or not).
    struct Path {
        const char* name;
        MessageCode code;
        NumberMode mode;
        int64_t controlId;
        bool byPhone;
        int calls;
        bool throughRules;
    };
    // throughRules marks the modes the fake's ServiceOf sends through the 88 rule. The orbit and
    // barge paths dial as the number stands.
    const Path paths[] = {
        {"Return on a list's row", WM_MF_MAKE_CALL, NumberMode::kOperatorCall, 0, false, 0, true},
        {"a card's call", WM_MF_MAKE_CALL, NumberMode::kCall, 0, true, 0, true},
        {"a paging or orbit card's call", WM_MF_MAKE_CALL, NumberMode::kDialAsIs, 0, true, 0,
         false},
        {"a row handed to the phone pane", WM_MF_SET_PHONE_NUMBER, NumberMode::kServiceKey,
         kIdDialer, false, 0, true},
        {"a number dropped on the phone pane", WM_MF_SET_PHONE_NUMBER, NumberMode::kServiceKey, 0,
         false, 0, true},
        {"an orbit picked up from", WM_MF_PARK_OR_PICKUP, NumberMode::kCall, 0, true, 1, false},
        {"an orbit parked on", WM_MF_PARK_OR_PICKUP, NumberMode::kCall, 0, true, 0, false},
        // Barge in (kind 2) on an extension that talks.
        {"an extension barged in on", WM_MF_BARGE_IN, NumberMode::kDialAsIs, 0, true, 1, false},
    };
    // With the dialer last active, a drop with control id 0 goes to the phone pane, just as when
    // it is named.
    windows.lastActive = kIdDialer;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const Path& path : paths) {
            SCOPED_TRACE(path.name);
            CapturedLog written;
            calls.log.clear();
            windows.dialer.log.clear();
            windows.log.clear();
            std::string number = row.received;
            WatchedPhone phone = Phone(row.received, path.calls);
            Message message(path.code, static_cast<uint64_t>(path.mode), path.controlId, Payload(),
                            path.byPhone ? Payload::Borrow(phone) : Payload::Borrow(number));
            bool handled = false;
            router.Route(message, handled);
            // A code as it stands is refused on every path. The dial-rule row is refused only on
            // rule paths, with an empty service name in the expected line.
            const bool refused = row.service != nullptr || path.throughRules;
            if (!refused) {
                EXPECT_TRUE(windows.log.empty());
                // Not refused means the number got through somewhere, to the call manager or the
                // dialer, with nothing told to the operator.
                EXPECT_FALSE(calls.log.empty() && windows.dialer.log.empty());
                continue;
            }
            EXPECT_EQ(calls.log, Log());
            EXPECT_EQ(windows.dialer.log, Log());
            // The operator is told the cleaned number and the service name, never the raw text.
            EXPECT_EQ(windows.log, Log({"service code " + row.dialled + " '" +
                                        (row.service != nullptr ? row.service : "") + "'"}));
            // The log names the code as it would be dialled, never the text as it came.
            EXPECT_NE(written.Text().find("[MAIN] Not dialled: " + row.dialled), std::string::npos)
                << written.Text();
            if (row.received != row.dialled) {
                EXPECT_EQ(written.Text().find(row.received), std::string::npos) << written.Text();
            }
        }
        // The messenger dials nothing, so it receives the cleaned code even when every dialling
        // path refused it.
        windows.log.clear();
        std::string number = row.received;
        Message toMessenger(WM_MF_SET_PHONE_NUMBER, 0, kIdMessenger, Payload(),
                            Payload::Borrow(number));
        bool handled = false;
        router.Route(toMessenger, handled);
        EXPECT_EQ(windows.log, Log({"pane 1040 " + row.dialled}));
    }
}

// panesOn counts the messenger when it is on. "four panes open" with the messenger among them
// still only brings the frame forward, while four others give the full notice instead.
TEST_F(Router, AnAlertOpensOrActivatesTheMessengerWhileThereIsRoomForIt) {
    struct Row {
        const char* name;
        int panesOn;
        bool messengerOn;
        bool messengerActive;
        Log windows;
    };
    const Row rows[] = {
        {"closed", 2, false, false, {"show pane 5 open", "forward", "messenger 41 7"}},
        {"open but inactive", 3, true, false, {"activate 5", "forward", "messenger 41 7"}},
        {"open and active", 3, true, true, {"forward", "messenger 41 7"}},
        {"four panes open", 4, true, false, {"forward"}},
        {"four other panes open", 4, false, false, {"forward", "panes full 5"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        windows.log.clear();
        windows.panesOn = row.panesOn;
        windows.messengerOn = row.messengerOn;
        windows.messengerActive = row.messengerActive;
        // wParam 41 and lParam 7 come back unchanged in the expected "messenger 41 7".
        Message message(WM_SHOW_MESSENGER, 41, 7);
        bool handled = false;
        router.Route(message, handled);
        EXPECT_EQ(windows.log, row.windows);
    }
}

// A card's "Send Message" opens the messenger while there is room for it, and never a fifth
// pane: with four others open the operator is told why it stays closed.
TEST_F(Router, WritingToACardOpensTheMessengerOnlyWhileThereIsRoomForIt) {
    // With room, the messenger opens or stays open and gets the number in mode -2. With four
    // others open, only the full notice is given, not even forward.
    struct Row {
        const char* name;
        int panesOn;
        bool messengerOn;
        Log windows;
    };
    const Row rows[] = {
        {"closed, three open", 3, false, {"show pane 5 open", "forward", "pane 1040 202 mode -2"}},
        {"one of four", 4, true, {"forward", "pane 1040 202 mode -2"}},
        {"four others open", 4, false, {"panes full 5"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        windows.log.clear();
        windows.panesOn = row.panesOn;
        windows.messengerOn = row.messengerOn;
        // A direct call, not a message, so no handled flag is involved.
        router.WriteMessageTo("202");
        EXPECT_EQ(windows.log, row.windows);
    }
}

// The last-message key reaches the messenger where it is one of four open panes; it never opens
// a fifth, and then the last message is read out with why the messenger stays closed.
TEST_F(Router, TheLastMessageKeyReachesAnOpenMessengerAmongFourPanes) {
    // Four panes are always open here; only whether the messenger is one of them changes.
    struct Row {
        const char* name;
        bool messengerOn;
        Log windows;
    };
    const Row rows[] = {
        {"the messenger one of the four", true, {"activate 5", "forward", "messenger 0 1"}},
        {"four other panes", false, {"forward", "panes full, last message"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        windows.log.clear();
        windows.panesOn = 4;
        windows.messengerOn = row.messengerOn;
        windows.messengerActive = false;
        // The last-message request carries kShowLastArrived in lParam and 0 in wParam. An inactive
        // but open messenger is activated before the post.
        Message message(WM_SHOW_MESSENGER, 0, kShowLastArrived);
        bool handled = false;
        router.Route(message, handled);
        EXPECT_EQ(windows.log, row.windows);
    }
}
