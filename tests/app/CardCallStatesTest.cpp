// A card follows the calls of its extension as the exchange reports their dialogs, and a call's
// state never goes back there: a state the call has passed, or any state once it has ended,
// leaves the card as it was (a talking call green, its clock running on from its answer), on a
// watched extension's card and on the operator's own card alike. A new call after the end shows,
// and a card with several calls keeps each where it has come.
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CardLayout.h"
#include "platform/ManualClock.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace card_call_states_test {

using nlohmann::json;

// The exchange's dialog states.
constexpr int kProceeding = 1;
constexpr int kEarly = 2;
constexpr int kEnded = 3;
constexpr int kConfirmed = 4;

const char* StateWord(int state) {
    switch (state) {
        case kProceeding:
            return "Proceeding";
        case kEarly:
            return "Early";
        case kEnded:
            return "Terminated";
        case kConfirmed:
            return "Confirmed";
        default:
            return "";
    }
}

// What a card draws of its calls: its state colour, whether it blinks as ringing, its talk clock
// and call count as the card's second timer draws them, and whether that timer runs.
struct Drawn {
    QRgb colour = 0;
    bool ringing = false;
    std::string clock;
    std::string count;
    bool clockRunning = false;
    size_t calls = 0;

    bool operator==(const Drawn&) const = default;
};
void PrintTo(const Drawn& drawn, std::ostream* out) {
    *out << "colour " << std::hex << drawn.colour << std::dec << (drawn.ringing ? ", ringing" : "")
         << ", clock \"" << drawn.clock << "\", count \"" << drawn.count << "\""
         << (drawn.clockRunning ? " running" : "") << ", " << drawn.calls << " calls";
}

constexpr QRgb kTalkingGreen = qRgb(153, 255, 153);
constexpr QRgb kRingingYellow = qRgb(255, 255, 111);

class CardCalls : public WholeProgram {
protected:
    CardCalls() { clock = &manualClock; }

    Drawn DrawnOn(const std::string& number) const {
        CHalyxCard* shown = CardOf(number);
        EXPECT_NE(shown, nullptr) << number;
        if (shown == nullptr) {
            return {};
        }
        CHalyxCard& card = *shown;
        if (card.Timers().IsRunning(CHalyxCard::kTalkTimer)) {
            card.OnTimer(CHalyxCard::kTalkTimer);
        }
        const CardLayout& layout = card.Layout();
        Drawn drawn;
        drawn.colour = layout.gradient.middle;
        drawn.ringing = layout.ringing;
        if (const CardText* text = layout.Find(CardLine::TalkTime)) {
            drawn.clock = text->text.toStdString();
        }
        if (const CardText* text = layout.Find(CardLine::CallCount)) {
            drawn.count = text->text.toStdString();
        }
        drawn.clockRunning = card.Timers().IsRunning(CHalyxCard::kTalkTimer);
        drawn.calls = Phone(number)->calls.size();
        return drawn;
    }
    // How many reports of the call's dialog in that state the console has taken in, as its log
    // lists them.
    size_t Reported(const std::string& number, const std::string& callId, int state) const {
        const std::string line =
            "[CM] DLG: " + callId + ". " + number + ". " + StateWord(state) + " Q:";
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    }

    ManualClock manualClock;
};

struct StaleRow {
    const char* name;
    // What the exchange reported before, each drawn before the next comes.
    std::vector<int> before;
    // What comes late, and the log's word on it (none for a repeat, which only refreshes).
    int stale;
    const char* logged;
};

struct CardRow {
    const char* card;
    StaleRow row;
};
void PrintTo(const CardRow& row, std::ostream* out) {
    *out << row.card << " " << row.row.name;
}

class StaleCardDialogs : public CardCalls, public ::testing::WithParamInterface<CardRow> {};

TEST_P(StaleCardDialogs, LeaveTheCardAsItWas) {
    const std::string number = GetParam().card;
    const StaleRow& row = GetParam().row;
    StartExchange();
    StartConsole({"201", "202"});
    SignIn();
    for (int state : row.before) {
        ReportDialogs(number, json::array({DialogOf(number, "7019", state)}));
        ASSERT_TRUE(ProcessUntil([&] {
            const Drawn drawn = DrawnOn(number);
            return state == kEnded
                       ? drawn.calls == 0 && !drawn.clockRunning
                       : drawn.colour == (state == kConfirmed ? kTalkingGreen : kRingingYellow);
        })) << StateWord(state);
    }
    const bool talking = row.before.back() == kConfirmed;
    // A talking call's clock runs from the answer.
    manualClock.Advance(std::chrono::seconds(65));
    const Drawn settled = DrawnOn(number);
    if (talking) {
        ASSERT_EQ(settled.clock, "0:01:05");
    }

    const size_t reported = Reported(number, "7019", row.stale);
    ReportDialogs(number, json::array({DialogOf(number, "7019", row.stale)}));
    // Taken once the log names it, or once the card has moved (which it must not).
    ASSERT_TRUE(ProcessUntil([&] {
        return Reported(number, "7019", row.stale) > reported || DrawnOn(number) != settled;
    }));
    EXPECT_EQ(DrawnOn(number), settled);
    if (row.logged != nullptr) {
        const std::string logged =
            "[CM] DLG: 7019. " + number + ". " + StateWord(row.stale) + " ignored: " + row.logged;
        EXPECT_TRUE(ProcessUntil([&] { return Log().find(logged) != std::string::npos; }))
            << logged;
    }
}

const StaleRow kStaleRows[] = {
    {"EarlyAfterConfirmed", {kEarly, kConfirmed}, kEarly, "the call has gone further"},
    {"ConfirmedAgain", {kEarly, kConfirmed}, kConfirmed, nullptr},
    {"ProceedingAfterEarly", {kEarly}, kProceeding, "the call has gone further"},
    {"ConfirmedAfterTheEnd", {kEarly, kConfirmed, kEnded}, kConfirmed, "the call has ended"},
    {"EarlyAfterTheEnd", {kEarly, kEnded}, kEarly, "the call has ended"},
};

std::vector<CardRow> CardRows(const char* card) {
    std::vector<CardRow> rows;
    for (const StaleRow& row : kStaleRows) {
        rows.push_back({card, row});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(WatchedCard, StaleCardDialogs, ::testing::ValuesIn(CardRows("201")),
                         [](const ::testing::TestParamInfo<CardRow>& info) {
                             return std::string(info.param.row.name);
                         });
INSTANTIATE_TEST_SUITE_P(OwnCard, StaleCardDialogs, ::testing::ValuesIn(CardRows("200")),
                         [](const ::testing::TestParamInfo<CardRow>& info) {
                             return std::string(info.param.row.name);
                         });

// After its call has ended the line carries another: a new call, or a new call under the same
// dialog id, rings and talks on the card with its own clock.
struct NextCallRow {
    const char* name;
    const char* card;
    const char* callId;
    const char* guid;
};
void PrintTo(const NextCallRow& row, std::ostream* out) {
    *out << row.name;
}

class NextCall : public CardCalls, public ::testing::WithParamInterface<NextCallRow> {};

TEST_P(NextCall, ShowsAfterTheEndOfTheCallBefore) {
    const NextCallRow& row = GetParam();
    const std::string number = row.card;
    StartExchange();
    StartConsole({"201", "202"});
    SignIn();
    ReportDialogs(number, json::array({DialogOf(number, "7019", kEarly),
                                       DialogOf(number, "7019", kConfirmed)}));
    ASSERT_TRUE(ProcessUntil([&] { return DrawnOn(number).colour == kTalkingGreen; }));
    manualClock.Advance(std::chrono::seconds(65));
    ReportDialogs(number, json::array({DialogOf(number, "7019", kEnded)}));
    ASSERT_TRUE(ProcessUntil([&] { return DrawnOn(number).calls == 0; }));

    ReportDialogs(number, json::array({DialogOf(number, row.callId, kEarly, row.guid)}));
    ASSERT_TRUE(ProcessUntil([&] { return DrawnOn(number).ringing; }));
    EXPECT_EQ(DrawnOn(number).colour, kRingingYellow);
    manualClock.Advance(std::chrono::seconds(5));
    ReportDialogs(number, json::array({DialogOf(number, row.callId, kConfirmed, row.guid)}));
    ASSERT_TRUE(ProcessUntil([&] { return DrawnOn(number).colour == kTalkingGreen; }));
    manualClock.Advance(std::chrono::seconds(7));
    const Drawn drawn = DrawnOn(number);
    EXPECT_FALSE(drawn.ringing);
    EXPECT_TRUE(drawn.clockRunning);
    EXPECT_EQ(drawn.clock, "0:00:07") << "the new call's clock runs from its own answer";
    EXPECT_EQ(drawn.calls, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    OnTheLine, NextCall,
    ::testing::Values(
        NextCallRow{"WatchedCardNewCall", "201", "7020", "guid-7020"},
        NextCallRow{"WatchedCardNewCallUnderTheSameDialogId", "201", "7019", "guid-7020"},
        NextCallRow{"OwnCardNewCall", "200", "7020", "guid-7020"},
        NextCallRow{"OwnCardNewCallUnderTheSameDialogId", "200", "7019", "guid-7020"}),
    [](const ::testing::TestParamInfo<NextCallRow>& info) { return info.param.name; });

// A queue's card holds a call for each caller: the exchange's late reports of one caller, in one
// notification with the others' news, neither take it back to ringing nor bring back the caller
// whose call has ended, and the callers that wait keep the time they have waited.
TEST_F(CardCalls, AQueueCardKeepsEachCallerWhereItHasCome) {
    const std::string queue = "300";
    StartExchange();
    StartConsole({"201", "300"});
    SignIn({{queue, kExtAcdGroup}});
    ReportDialogs(queue, json::array({DialogOf(queue, "7101", kConfirmed, "", 1),
                                      DialogOf(queue, "7102", kEarly, "", 1),
                                      DialogOf(queue, "7102", kConfirmed, "", 1)}));
    ASSERT_TRUE(ProcessUntil([&] { return DrawnOn(queue).count == "2/0:00:00"; }))
        << ::testing::PrintToString(DrawnOn(queue));
    manualClock.Advance(std::chrono::seconds(65));
    const Drawn talking = DrawnOn(queue);
    ASSERT_EQ(talking.colour, kTalkingGreen);
    ASSERT_EQ(talking.count, "2/0:01:05");

    ReportDialogs(queue, json::array({DialogOf(queue, "7101", kEarly, "", 1),
                                      DialogOf(queue, "7102", kEnded, "", 1),
                                      DialogOf(queue, "7102", kConfirmed, "", 1)}));
    ASSERT_TRUE(ProcessUntil([&] { return Reported(queue, "7102", kConfirmed) == 2; }));
    const Drawn drawn = DrawnOn(queue);
    EXPECT_EQ(drawn.colour, kTalkingGreen);
    EXPECT_FALSE(drawn.ringing);
    EXPECT_EQ(drawn.calls, 1u) << "the ended caller stays gone";
    EXPECT_EQ(drawn.count, "1/0:01:05") << "the caller that waits keeps its time";
    ASSERT_EQ(Phone(queue)->calls.size(), 1u);
    EXPECT_EQ(Phone(queue)->calls.front().callId, 7101u);
}

}  // namespace card_call_states_test
