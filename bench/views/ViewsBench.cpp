// The contacts search per keystroke over a large directory: the contacts pane's list searching
// 10,000 directory contacts as the operator types, each keystroke timed until the list is drawn
// on the display (bench/support/DrawnFrames.h; goal: under 50 ms a keystroke, the worst, with
// the median and the 95th percentile beside it). And the call-history list with 100,000 calls: a
// refill and a scroll, each timed until the list is drawn (goal: every frame within 16 ms).
#include <benchmark/benchmark.h>

#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchGoals.h"
#include "bench/support/DrawnFrames.h"
#include "shell/CHalyxScrollBar.h"
#include "store/CContactStore.h"
#include "store/CHistoryManager.h"
#include "views/CCallHistoryList.h"
#include "views/CHalyxContactsList.h"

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
});

}  // namespace
