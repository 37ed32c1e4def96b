// The contacts search per keystroke over a large directory: the contacts pane's list searching
// 10,000 directory contacts as the operator types, each keystroke timed until the list is drawn
// on the display (bench/support/DrawnFrames.h; goal: under 50 ms a keystroke, the worst, with
// the median and the 95th percentile beside it). And the call-history list with 100,000 calls: a
// refill and a scroll, each timed until the list is drawn (goal: every frame within 16 ms). And a
// message of 3 MB without a blank from any extension: its alert laid out and painted, and the
// conversation list refilled and painted with it (goal: under one frame, 16 ms, each, the GUI
// thread's processor time). And a card laid out as each event of its extension lays it out, in
// both frame styles, idle and in calls whose names and numbers need their smaller fonts (no goal:
// the time of one card, to compare).
#include <benchmark/benchmark.h>

#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "alerts/CIncomingAlertWnd.h"
#include "bench/support/BenchGoals.h"
#include "bench/support/DrawnFrames.h"
#include "cards/CardLayout.h"
#include "contacts/CContactStore.h"
#include "controls/CHalyxScrollBar.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "lists/CHalyxContactsList.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

ContactFieldMap Person(int i) {
    ContactFieldMap map;
    map["FirstName"] = {0, "First" + std::to_string(i)};
    map["LastName"] = {0, "Last" + std::to_string(i * 7)};
    map["Home:"] = {1, std::to_string(5550000 + i)};
    map["Mobile:"] = {1, std::to_string(7770000 + i)};
    return map;
}

// What the operator types into the search box, one keystroke at a time: each word typed and
// then erased letter by letter, back to the whole directory.
std::vector<std::string> Keystrokes() {
    std::vector<std::string> texts;
    for (const std::string word : {"first9", "555", "last14", "7770012"}) {
        for (size_t n = 1; n <= word.size(); ++n) {
            texts.push_back(word.substr(0, n));
        }
        for (size_t n = word.size(); n-- > 0;) {
            texts.push_back(word.substr(0, n));
        }
    }
    return texts;
}

void ContactsSearchKeystroke(benchmark::State& state) {
    CContactStore store(nullptr, "/nonexistent");
    for (int i = 0; i < state.range(0); ++i) {
        store.AddContact(Person(i), CContactStore::kLdapSource);
    }
    store.SetCurrentSource(CContactStore::kLdapSource);
    // The list as the contacts pane holds it, showing the directory (kind 2: pictures and
    // taller rows), in a window of its own on the display.
    QWidget window;
    window.resize(400, 600);
    auto* list = new CHalyxContactsList(&window);
    list->setGeometry(window.rect());
    list->Create(
        &store, [] { return 2; }, TargetHandle());
    window.show();
    DrawnFrames frames(window);
    list->Refresh();
    frames.Settle();
    const std::vector<std::string> texts = Keystrokes();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            frames.Measure([&] { list->Search(text); });
        }
    }
    ReportFrames(state, "keystroke_", FiguresOf(frames.Times()));
    ReportFrames(state, "keystroke_cpu_", FiguresOf(frames.ProcessorTimes()));
}
BENCHMARK(ContactsSearchKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A store filled in one go: adding 100,000 calls one by one would re-sort the list each time.
class BulkHistory : public CHistoryManager {
public:
    BulkHistory() : CHistoryManager(nullptr) {}
    void Append(const CallHistoryRecord& record) {
        auto entry = std::make_unique<CallHistoryEntry>();
        entry->record = record;
        MutableCalls().push_back(std::move(entry));
    }
};

class HistoryFixture {
public:
    explicit HistoryFixture(int calls) {
        for (int i = 0; i < calls; ++i) {
            CallHistoryRecord record;
            record.callType = 1 + i % 5;
            record.direction = i % 2;
            record.caller.storedText =
                "\"Caller " + std::to_string(i) + "\" 1" + std::to_string(i) + "@pbx";
            record.caller.Parse();
            record.callee.storedText = "2" + std::to_string(i) + "@pbx";
            record.callee.Parse();
            record.startTime = 1700000000 + i;
            record.id = i + 1;
            history_.Append(record);
        }
        // The list in a window of its own on the display, as the history pane holds it.
        window_.resize(400, 600);
        bar_ = new CHalyxScrollBar(&window_);
        bar_->Create(CXeScrollBarBase::kStyleVertical, QRect(388, 0, 10, 600), &window_, 1091);
        list_ = new CCallHistoryList(&window_);
        list_->CreateList(&window_, CCallHistoryList::kControlId);
        list_->SetScrollBar(bar_);
        list_->SetHistory(&history_);
        window_.show();
        list_->setGeometry(5, 0, 383, 600);
        list_->show();
    }
    QWidget& Window() { return window_; }
    CCallHistoryList& List() { return *list_; }
    CHalyxScrollBar& Bar() { return *bar_; }

private:
    BulkHistory history_;
    QWidget window_;
    CHalyxScrollBar* bar_ = nullptr;
    CCallHistoryList* list_ = nullptr;
};

// Each frame: the list reloaded from the history and drawn on the display.
void CallHistoryRefill(benchmark::State& state) {
    HistoryFixture fixture(static_cast<int>(state.range(0)));
    DrawnFrames frames(fixture.Window());
    frames.Settle();
    for (auto _ : state) {
        frames.Measure([&] { fixture.List().Reload(); });
    }
    ReportFrames(state, "frame_", FiguresOf(frames.Times()));
    ReportFrames(state, "frame_cpu_", FiguresOf(frames.ProcessorTimes()));
}
BENCHMARK(CallHistoryRefill)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(30);

// Each frame: the list scrolled to another place by its scroll bar and drawn on the display.
void CallHistoryScrolledPaint(benchmark::State& state) {
    HistoryFixture fixture(static_cast<int>(state.range(0)));
    DrawnFrames frames(fixture.Window());
    frames.Settle();
    int position = 0;
    for (auto _ : state) {
        position = (position + 997) % fixture.Bar().Highest();
        frames.Measure([&] {
            fixture.Bar().SetPos(position, true);
            fixture.List().update();
        });
    }
    ReportFrames(state, "frame_", FiguresOf(frames.Times()));
    ReportFrames(state, "frame_cpu_", FiguresOf(frames.ProcessorTimes()));
}
BENCHMARK(CallHistoryScrolledPaint)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(100);

MessageRecord HugeMessage() {
    MessageRecord record;
    record.id = 1;
    record.direction = 0;
    record.time = 1700000000;
    record.sender.storedText = "\"Ann Baker\" <201@pbx>";
    record.sender.Parse();
    record.recipient.storedText = "200";
    record.recipient.Parse();
    record.body.assign(3 * 1024 * 1024, 'x');
    return record;
}

// The alert as the messenger opens it for the message: laid out, placed and painted.
void HugeMessageAlert(benchmark::State& state) {
    const MessageRecord record = HugeMessage();
    QWidget owner;
    const auto open = std::make_shared<OpenAlertList>();
    for (auto _ : state) {
        auto alert = std::make_unique<CIncomingAlertWnd>();
        alert->setAttribute(Qt::WA_DeleteOnClose, false);
        if (alert->ShowMessage(&owner, TargetHandle(), record, open) != 1) {
            state.SkipWithError("the alert was not shown");
            break;
        }
        alert->repaint();
        state.PauseTiming();
        alert.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(HugeMessageAlert)->Unit(benchmark::kMillisecond);

// The conversation with the sender refilled with the message (as its arrival refills it) and
// painted.
void HugeMessageConversation(benchmark::State& state) {
    CHistoryManager history(nullptr);
    const MessageRecord record = HugeMessage();
    history.AddMessage(record);
    history.SetMessageView(CHistoryManager::kPartyMessages);
    history.SetSelectedParty(record.sender.address);
    history.FilterMessagesByParty();
    QWidget parent;
    parent.resize(400, 600);
    auto* list = new CFilteredMsgHistoryList(&parent);
    list->CreateList(&parent, CFilteredMsgHistoryList::kControlId);
    list->SetHistory(&history);
    parent.show();
    list->setGeometry(0, 0, 400, 600);
    list->show();
    for (auto _ : state) {
        list->MarkForRefill();
        list->Reload();
        benchmark::DoNotOptimize(list->RenderList());
    }
}
BENCHMARK(HugeMessageConversation)->Unit(benchmark::kMillisecond);

// The cards an event lays out again: an idle user whose name wraps, a user talking with a caller
// whose name and number want the smaller fonts, a ringing one beside its arrow, and a queue.
std::vector<WatchedPhone> CardsToLayOut() {
    std::vector<WatchedPhone> phones;
    auto phone = [&phones](int type, const std::string& name) -> WatchedPhone& {
        WatchedPhone& made = phones.emplace_back();
        made.type = type;
        made.number = "4711";
        made.displayName = name;
        made.dialogAnswered = 1;
        made.dialogSubscribed = 1;
        made.presenceAnswered = 1;
        made.presenceSubscribed = 1;
        made.status = "Online";
        made.customNote = "Back after lunch, ask for Joanna";
        return made;
    };
    phone(kExtUser, "Maximilian Alexander Fitzgerald-Lindqvist");
    for (const auto& [state, direction] : {std::pair{kPhoneOffHook, 1}, {kPhoneRing, 0}}) {
        WatchedPhone& busy = phone(kExtUser, "Joanna Sandoval");
        WatchCallInfo call;
        call.callId = 7;
        call.state = state;
        call.direction = direction;
        call.displayName = "Bartholomew Kensington-Whitaker";
        call.remoteParty = "+441632960000123@pbx.example.com";
        call.created = 1'000'000 - 65;
        call.talkStart = state == kPhoneOffHook ? call.created : 0;
        call.active = 1;
        busy.calls.push_back(call);
        busy.callCount = 1;
        busy.lineState = state;
    }
    WatchedPhone& queue = phone(kExtAcdGroup, "Sales queue");
    for (int32_t id = 1; id <= 3; ++id) {
        WatchCallInfo call;
        call.callId = id;
        call.state = kPhoneRing;
        call.remoteParty = std::to_string(5550100 + id);
        call.created = 1'000'000 - 30 * id;
        call.active = 1;
        queue.calls.push_back(call);
    }
    queue.callCount = 3;
    queue.lineState = kPhoneRing;
    return phones;
}

void CardLayoutPerEvent(benchmark::State& state) {
    const std::vector<WatchedPhone> phones = CardsToLayOut();
    int64_t cards = 0;
    for (auto _ : state) {
        for (int cardType : {0, 1}) {
            for (const WatchedPhone& phone : phones) {
                CardLook look;
                look.cardType = cardType;
                look.now = 1'000'000;
                benchmark::DoNotOptimize(LayoutCard(phone, look));
                ++cards;
            }
        }
    }
    // Cards a second: one card's time is its inverse.
    state.SetItemsProcessed(cards);
}
BENCHMARK(CardLayoutPerEvent)->Unit(benchmark::kMicrosecond);

const BenchGoals kGoals([](const FigureReporter& figures) {
    std::printf("windows painted on: %s\n", WindowPlatformText().c_str());
    auto keystroke = [&](const char* name) {
        return figures.Counter("ContactsSearchKeystroke/10000", name);
    };
    const auto median = keystroke("keystroke_median_ms");
    const auto p95 = keystroke("keystroke_p95_ms");
    const auto cpu = keystroke("keystroke_cpu_median_ms");
    const auto cpuWorst = keystroke("keystroke_cpu_worst_ms");
    const auto frames = keystroke("keystroke_frames");
    if (median && p95 && cpu && cpuWorst && frames) {
        std::printf(
            "contacts search, keystroke to list drawn: median %.2f ms, 95th percentile %.2f ms "
            "over %.0f keystrokes; GUI thread's processor time median %.2f ms, worst %.2f ms\n",
            *median, *p95, *frames, *cpu, *cpuWorst);
    }
    PrintGoal(
        "contacts search over 10,000 contacts, every keystroke drawn within 50 ms (the worst)",
        keystroke("keystroke_worst_ms"), GoalBound::Under, 50.0, "%.2f ms");
    // The history list's frames: each reload or scroll until it is drawn, the worst of the run,
    // with the GUI thread's processor time in the same frames beside it.
    for (const auto& [name, what] :
         {std::pair<const char*, const char*>{"CallHistoryRefill/100000", "refill"},
          {"CallHistoryScrolledPaint/100000", "scroll"}}) {
        auto figure = [&](const char* counter) { return figures.Counter(name, counter); };
        const auto median = figure("frame_median_ms");
        const auto cpuMedian = figure("frame_cpu_median_ms");
        const auto cpuWorst = figure("frame_cpu_worst_ms");
        if (median && cpuMedian && cpuWorst) {
            std::printf(
                "call history of 100,000 calls, %s to list drawn: median %.2f ms; GUI thread's "
                "processor time median %.2f ms, worst %.2f ms\n",
                what, *median, *cpuMedian, *cpuWorst);
        }
    }
    PrintGoal("call-history refill with 100,000 calls, every frame drawn within 16 ms (the worst)",
              figures.Counter("CallHistoryRefill/100000", "frame_worst_ms"), GoalBound::Under, 16.0,
              "%.2f ms");
    PrintGoal("call history of 100,000 calls scrolled, every frame drawn within 16 ms (the worst)",
              figures.Counter("CallHistoryScrolledPaint/100000", "frame_worst_ms"),
              GoalBound::Under, 16.0, "%.2f ms");
    PrintGoal(
        "alert of a 3 MB message without a blank, laid out and painted under one frame, 16 ms "
        "(processor time)",
        Milliseconds(figures.CpuSeconds("HugeMessageAlert")), GoalBound::Under, 16.0, "%.2f ms");
    PrintGoal(
        "conversation with a 3 MB message without a blank, refilled and painted under one frame, "
        "16 ms (processor time)",
        Milliseconds(figures.CpuSeconds("HugeMessageConversation")), GoalBound::Under, 16.0,
        "%.2f ms");
});

}  // namespace
