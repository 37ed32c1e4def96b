// Large lists from the exchange, taken by the console as halyx builds it (app/Program.h), signed
// in to the test exchange on loopback: how long the GUI thread goes without serving its events
// while it takes each list, as the GUI thread's probe sees it (bench/support/GuiThreadProbe.h).
//   extension list   the first extension list of 50,000 entries (the sign-in), then the same
//                    list again with every hundredth name changed
//   voice mail       a mailbox of 10,000 messages, then the same list with half of them heard
//   large mailbox    a mailbox of 100,000 messages, another 100,000 in its place, then ten: the
//                    GUI thread's longest stretch for each, and what stays resident once the
//                    large lists have gone
//   sign-in          5,000 and 10,000 watched extensions: from the connect to every card
//                    subscribed and drawn, the GUI thread's longest stretch and its processor
//                    time per card (the cost of a card must not grow with the cards there are)
//   unwatched        an extension list of 10,000, then one of 50,000: what the console keeps
//                    resident for each extension nobody watches
// Goal: every piece of work the list sets off within one frame (16.7 ms) of the GUI thread's
// processor time; the longest wait of the window (which counts other programs' turns on a busy
// machine too) and the GUI thread's processor time for the whole list are printed beside it. The
// exchange writes each list from a thread of the benchmark's own while the GUI thread serves the
// console, as a real exchange would.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchGoals.h"
#include "bench/support/CardsExchange.h"
#include "bench/support/DrawnFrames.h"
#include "bench/support/GuiThreadProbe.h"
#include "bench/support/ProgramConsole.h"
#include "calls/CCallManager.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxWatchView.h"
#include "frame/CMainFrame.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"
#include "support/TestExchange.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kExtensions = 50000;
constexpr int kMessages = 10000;
constexpr double kFrameMs = 1000.0 / 60;
constexpr char kOperator[] = "200";
constexpr char kPassword[] = "secret";
// Only a hang reaches this.
constexpr auto kBound = std::chrono::seconds(120);

// What taking one list cost the GUI thread: its longest stretch without a turn of the event
// loop, its longest piece of work (processor time between two turns), and its processor time
// while the list came (the probe's own turns included).
struct Taken {
    double longestMs = -1;
    double workMs = -1;
    double cpuMs = -1;
};

// The console as halyx starts it over a throwaway profile, its extension list not yet answered.
class BulkConsole {
public:
    bool Start(std::string& error) {
        TestExchangeOptions options;
        options.scenario = {{"users", {{kOperator, kPassword}}},
                            {"rules", json::array({{{"method", "subscribe"},
                                                    {"action", "answer"},
                                                    {"values", json::array({true, 0})}}})}};
        if (!exchange_.Start(options)) {
            error = "the test exchange did not start: " + exchange_.LastError();
            return false;
        }
        if (!console_.Start(exchange_.Port(), kOperator, kPassword, {"201", "202", "203"}, error)) {
            return false;
        }
        // The console asks for the list.
        if (!ServeUntil([&] { return Subscription(6).has_value(); }, kBound)) {
            error = "the console never asked for the extension list";
            return false;
        }
        return true;
    }

    // The latest subscription of that type, as the exchange recorded it.
    std::optional<RecordedDocument> Subscription(int type) {
        std::optional<RecordedDocument> found;
        for (RecordedDocument& doc : exchange_.Documents({{"method", "subscribe"}})) {
            if (doc.params.size() > 1 && doc.params[1] == type) {
                found = std::move(doc);
            }
        }
        return found;
    }

    // The exchange notifies the verb on the subscription's link from a thread of its own, while
    // the GUI thread serves the console until done holds; then a little longer, for what the
    // list set off (the paint of what changed).
    Taken Take(const RecordedDocument& subscription, const std::string& verb, const json& list,
               const std::function<bool()>& done) {
        GuiThreadProbe probe;
        bool sent = false;
        const double cpu = GuiThreadCpuMs();
        probe.Start();
        std::thread writer([&] {
            SendOptions options;
            options.link = subscription.link;
            sent = exchange_.Notify(kCallService + verb, json::array({subscription.id, list}),
                                    options);
        });
        const bool taken = ServeUntil(done, kBound);
        writer.join();
        const Clock::time_point settle = Clock::now() + std::chrono::milliseconds(200);
        ServeUntil([&] { return Clock::now() >= settle; }, kBound);
        probe.Stop();
        Taken result;
        result.longestMs = probe.LongestMs();
        result.workMs = probe.MostCpuMs();
        result.cpuMs = GuiThreadCpuMs() - cpu;
        if (!sent || !taken) {
            return {};
        }
        return result;
    }

    CMainFrame& Frame() const { return console_.Frame(); }
    CCallManager& Manager() const { return *Frame().CallManager(); }
    CHalyxVoiceMailWnd& VoiceMail() const {
        return dynamic_cast<CHalyxVoiceMailWnd&>(*Frame().VoiceMailPane());
    }
    const HudConfig& Hud() const {
        return console_.App().GetProfile()->GetConfig()->GetHudConfig();
    }

private:
    TestExchange exchange_;
    // Ends before the exchange it is signed in to.
    ProgramConsole console_;
};

// A console started for a run, or none when it could not start (the run is skipped then).
std::unique_ptr<BulkConsole> StartConsole(benchmark::State& state) {
    auto console = std::make_unique<BulkConsole>();
    std::string error;
    if (!console->Start(error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return console;
}

// The exchange's extensions: the operator, the three watched users, then users from 100000 on,
// every one with a character reference in its name as exchanges send them; every hundredth
// name ends with suffix.
json Extensions(int count, const std::string& suffix) {
    json list = json::array();
    const auto add = [&](const std::string& number, const std::string& display) {
        list.push_back({{"Ext", number},
                        {"Display", display},
                        {"SipAddress", number + "@127.0.0.1"},
                        {"Type", 1},
                        {"Line", 0}});
    };
    add(kOperator, "Operator");
    for (const char* watched : {"201", "202", "203"}) {
        add(watched, std::string("Watched ") + watched);
    }
    for (int i = static_cast<int>(list.size()); i < count; ++i) {
        add(std::to_string(100000 + i),
            "User &amp; " + std::to_string(i) + (i % 100 == 0 ? suffix : ""));
    }
    return list;
}

json Mailbox(int count, int heard, int firstId = 0) {
    json messages = json::array();
    for (int id = firstId; id < firstId + count; ++id) {
        messages.push_back({{"MsgID", id},
                            {"Type", 1},
                            {"State", id - firstId < heard ? 1 : 0},
                            {"StartTime", 1797101978 - 60 * ((id * 7919) % 20000)},
                            {"Duration", 3 + id % 60},
                            {"Size", 1000},
                            {"Owner", "\"Caller " + std::to_string(id) + "\" " +
                                          std::to_string(5000 + id) + "@127.0.0.1"}});
    }
    return messages;
}

// A console started for a run with its mailbox subscribed (it subscribes the operator's voice
// mail once its extension list is taken), or none when it could not start or never subscribed
// (the run is skipped then).
struct MailboxConsole {
    std::unique_ptr<BulkConsole> console;
    RecordedDocument mail;
};

std::optional<MailboxConsole> StartWithMailbox(benchmark::State& state) {
    MailboxConsole started{StartConsole(state), {}};
    if (!started.console) {
        return std::nullopt;
    }
    BulkConsole& console = *started.console;
    CCallManager& manager = console.Manager();
    console.Take(*console.Subscription(6), "extlistarrived", Extensions(4, ""),
                 [&] { return manager.RegistrationState() == 2; });
    std::optional<RecordedDocument> mail;
    if (!ServeUntil(
            [&] {
                mail = console.Subscription(10);
                return mail.has_value();
            },
            kBound)) {
        state.SkipWithError("the mailbox was never subscribed to");
        return std::nullopt;
    }
    started.mail = std::move(*mail);
    return started;
}

// The worst of the runs: the operator meets the worst.
struct Worst {
    double longestMs = 0;
    double workMs = 0;
    double cpuMs = 0;
    bool failed = false;

    void Add(const Taken& taken) {
        failed = failed || taken.longestMs < 0;
        longestMs = std::max(longestMs, taken.longestMs);
        workMs = std::max(workMs, taken.workMs);
        cpuMs = std::max(cpuMs, taken.cpuMs);
    }
    void Report(benchmark::State& state, const std::string& prefix) const {
        if (failed) {
            state.SkipWithError(("the console did not take the " + prefix + "list").c_str());
            return;
        }
        state.counters[prefix + "longest_ms"] = longestMs;
        state.counters[prefix + "work_ms"] = workMs;
        state.counters[prefix + "cpu_ms"] = cpuMs;
    }
};

void ExtensionList(benchmark::State& state) {
    Worst first;
    Worst again;
    for (auto _ : state) {
        const std::unique_ptr<BulkConsole> started = StartConsole(state);
        if (!started) {
            return;
        }
        BulkConsole& console = *started;
        const std::optional<RecordedDocument> subscription = console.Subscription(6);
        CCallManager& manager = console.Manager();
        first.Add(console.Take(*subscription, "extlistarrived", Extensions(kExtensions, ""), [&] {
            return manager.RegistrationState() == 2 &&
                   console.Hud().hudExtensions.size() == static_cast<size_t>(kExtensions);
        }));
        // The list keeps the exchange's order: the last name changed is the last but hundredth.
        const std::string last = "User & " + std::to_string(kExtensions - 100) + " (moved)";
        const std::vector<HUDExtension>& known = console.Hud().hudExtensions;
        again.Add(
            console.Take(*subscription, "extlistarrived", Extensions(kExtensions, " (moved)"), [&] {
                return known.size() == static_cast<size_t>(kExtensions) &&
                       known[kExtensions - 100].name == last;
            }));
    }
    first.Report(state, "first_");
    again.Report(state, "again_");
}
BENCHMARK(ExtensionList)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

void VoiceMailList(benchmark::State& state) {
    Worst first;
    Worst heard;
    for (auto _ : state) {
        const std::optional<MailboxConsole> started = StartWithMailbox(state);
        if (!started) {
            return;
        }
        BulkConsole& console = *started->console;
        const RecordedDocument* mail = &started->mail;
        const VoiceMailRows& rows = console.VoiceMail().List()->MailRows();
        first.Add(console.Take(*mail, "vmlistarrived", Mailbox(kMessages, 0), [&] {
            return rows.Get().size() == static_cast<size_t>(kMessages);
        }));
        heard.Add(console.Take(*mail, "vmlistarrived", Mailbox(kMessages, kMessages / 2), [&] {
            const VoiceMailRow* row = rows.Find(0);
            return row != nullptr && row->message.state == 1;
        }));
    }
    first.Report(state, "first_");
    heard.Report(state, "heard_");
}
BENCHMARK(VoiceMailList)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// The process's resident memory now, in megabytes.
double ResidentMegabytes();
// What the program's allocations hold now, in megabytes.
double HeldMegabytes();

// A mailbox of 100,000 messages, then another 100,000 in its place (every message replaced),
// then one of ten: the GUI thread's longest stretch and work for each, and the memory resident
// and held before the first, with it, and once the ten have replaced the large lists.
void LargeMailbox(benchmark::State& state) {
    constexpr int kLarge = 100000;
    constexpr int kSmall = 10;
    Worst first;
    Worst replaced;
    Worst small;
    for (auto _ : state) {
        const std::optional<MailboxConsole> started = StartWithMailbox(state);
        if (!started) {
            return;
        }
        BulkConsole& console = *started->console;
        const RecordedDocument* mail = &started->mail;
        const VoiceMailRows& rows = console.VoiceMail().List()->MailRows();
        const auto settle = [] {
            const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
            ServeUntil([&] { return Clock::now() >= until; }, kBound);
        };
        settle();
        const double baseResident = ResidentMegabytes();
        const double baseHeld = HeldMegabytes();
        first.Add(console.Take(*mail, "vmlistarrived", Mailbox(kLarge, 0),
                               [&] { return rows.Get().size() == static_cast<size_t>(kLarge); }));
        settle();
        const double largeResident = ResidentMegabytes();
        // Every row replaced: the rows held change once, in one go.
        const uint64_t held = rows.Changes();
        replaced.Add(console.Take(*mail, "vmlistarrived", Mailbox(kLarge, 0, kLarge), [&] {
            return rows.Changes() != held && rows.Get().size() == static_cast<size_t>(kLarge);
        }));
        small.Add(console.Take(*mail, "vmlistarrived", Mailbox(kSmall, 0, 3 * kLarge),
                               [&] { return rows.Get().size() == static_cast<size_t>(kSmall); }));
        settle();
        state.counters["base_MB"] = baseResident;
        state.counters["large_MB"] = largeResident;
        state.counters["after_MB"] = ResidentMegabytes();
        state.counters["held_after_MB"] = HeldMegabytes() - baseHeld;
    }
    first.Report(state, "first_");
    replaced.Report(state, "replaced_");
    small.Report(state, "small_");
}
BENCHMARK(LargeMailbox)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// The memory in use, not what the allocator keeps aside for later.
double HeldMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The console as halyx starts it signs in watching count extensions, each with its card: from
// the connect to every card subscribed and the window drawn.
void SignInWatched(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TestExchange exchange;
        ProgramConsole console;
        const std::vector<std::string> watched = cards_exchange::Watched(count);
        GuiThreadProbe probe;
        const double cpu = GuiThreadCpuMs();
        const Clock::time_point start = Clock::now();
        std::string error;
        if (!console.StartWithCards(exchange, watched, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        probe.Start();
        CCallManager& manager = *console.Frame().CallManager();
        auto& view = dynamic_cast<CHalyxWatchView&>(console.Frame().Watch());
        const bool signedIn = ServeUntil(
            [&] {
                HudLine* line = manager.FindLine(0);
                if (manager.RegistrationState() != 2 || line == nullptr ||
                    view.List().Cards().size() < watched.size() + 1) {
                    return false;
                }
                WatchedPhone* last = manager.FindLinePhone(*line, watched.back());
                return last != nullptr && last->dialogSubscribed != 0 &&
                       last->presenceSubscribed != 0;
            },
            kBound);
        DrawnFrames drawn(console.Frame());
        drawn.Settle();
        probe.Stop();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!signedIn) {
            state.SkipWithError("the console did not sign in with every card");
            return;
        }
        probe.Report(state);
        state.counters["signin_s"] = seconds;
        state.counters["cpu_per_card_ms"] = (GuiThreadCpuMs() - cpu) / count;
        console.Stop();
    }
}
BENCHMARK(SignInWatched)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// An extension list of 10,000, then one of 50,000: what stays resident for each of the 40,000
// extensions nobody watches once the second list is taken and the first let go.
void UnwatchedExtensions(benchmark::State& state) {
    constexpr int kFirst = 10000;
    constexpr int kSecond = 50000;
    for (auto _ : state) {
        const std::unique_ptr<BulkConsole> started = StartConsole(state);
        if (!started) {
            return;
        }
        BulkConsole& console = *started;
        const std::optional<RecordedDocument> subscription = console.Subscription(6);
        CCallManager& manager = console.Manager();
        const std::vector<HUDExtension>& known = console.Hud().hudExtensions;
        console.Take(*subscription, "extlistarrived", Extensions(kFirst, ""), [&] {
            return manager.RegistrationState() == 2 && known.size() == static_cast<size_t>(kFirst);
        });
        const double before = ResidentMegabytes();
        const double heldBefore = HeldMegabytes();
        const Taken taken =
            console.Take(*subscription, "extlistarrived", Extensions(kSecond, ""),
                         [&] { return known.size() == static_cast<size_t>(kSecond); });
        // The list taken is let go in slices, a turn at a time.
        const Clock::time_point settle = Clock::now() + std::chrono::seconds(1);
        ServeUntil([&] { return Clock::now() >= settle; }, kBound);
        const double after = ResidentMegabytes();
        const double heldAfter = HeldMegabytes();
        if (taken.longestMs < 0) {
            state.SkipWithError("the console did not take the second list");
            return;
        }
        state.counters["before_MB"] = before;
        state.counters["after_MB"] = after;
        state.counters["bytes_per_extension"] = (after - before) * 1024 * 1024 / (kSecond - kFirst);
        state.counters["held_bytes_per_extension"] =
            (heldAfter - heldBefore) * 1024 * 1024 / (kSecond - kFirst);
    }
}
BENCHMARK(UnwatchedExtensions)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void PrintTaken(const FigureReporter& figures, const char* benchmark, const char* what,
                const std::string& prefix) {
    const auto longest = figures.Counter(benchmark, prefix + "longest_ms");
    const auto work = figures.Counter(benchmark, prefix + "work_ms");
    const auto cpu = figures.Counter(benchmark, prefix + "cpu_ms");
    if (longest && cpu) {
        std::printf(
            "%s: the window's longest wait %.1f ms (other programs' turns on this machine "
            "included); the GUI thread's processor time while the list came %.1f ms\n",
            what, *longest, *cpu);
    }
    PrintGoal(std::string(what) + ", the GUI thread's longest piece of work within one frame", work,
              GoalBound::AtMost, kFrameMs, "%.1f ms");
}

const BenchGoals kGoals([](const FigureReporter& figures) {
    std::printf("windows painted on: %s\n", WindowPlatformText().c_str());
    PrintTaken(figures, "ExtensionList", "the first extension list of 50,000 entries", "first_");
    PrintTaken(figures, "ExtensionList", "the same list again, every hundredth name changed",
               "again_");
    PrintTaken(figures, "VoiceMailList", "a mailbox of 10,000 voice-mail messages", "first_");
    PrintTaken(figures, "VoiceMailList", "the same mailbox, half of it heard", "heard_");
    PrintTaken(figures, "LargeMailbox", "a mailbox of 100,000 voice-mail messages", "first_");
    PrintTaken(figures, "LargeMailbox", "another 100,000 in its place", "replaced_");
    PrintTaken(figures, "LargeMailbox", "ten messages in place of the 100,000", "small_");
    {
        const auto base = figures.Counter("LargeMailbox", "base_MB");
        const auto large = figures.Counter("LargeMailbox", "large_MB");
        const auto after = figures.Counter("LargeMailbox", "after_MB");
        if (base && large && after) {
            std::printf(
                "a mailbox of 100,000 and then ten: resident %.0f MB before, %.0f MB with the "
                "100,000, %.0f MB once ten replaced them\n",
                *base, *large, *after);
        }
        PrintGoal(
            "the memory a mailbox of 100,000 took given back once ten replace it: at most a "
            "tenth of it stays resident",
            base && large && after && *large > *base
                ? std::optional<double>(100 * (*after - *base) / (*large - *base))
                : std::nullopt,
            GoalBound::AtMost, 10, "%.0f %%");
    }

    for (const char* watched : {"5000", "10000"}) {
        const std::string name = std::string("SignInWatched/") + watched;
        const auto longest = figures.Counter(name, "longest_ms");
        const auto perCard = figures.Counter(name, "cpu_per_card_ms");
        const auto seconds = figures.Counter(name, "signin_s");
        if (longest && perCard && seconds) {
            std::printf(
                "sign-in with %s watched: signed in and drawn in %.2f s, the GUI thread's longest "
                "stretch %.1f ms (its own work %.1f ms), %.3f ms of its processor time a card\n",
                watched, *seconds, *longest, figures.Counter(name, "longest_cpu_ms").value_or(0),
                *perCard);
        }
    }
    PrintGoal("sign-in with 5,000 watched: no GUI-thread stretch over 250 ms",
              figures.Counter("SignInWatched/5000", "longest_ms"), GoalBound::AtMost, 250,
              "%.1f ms");
    PrintGoal("sign-in with 5,000 watched: the GUI thread's longest piece of work within one frame",
              figures.Counter("SignInWatched/5000", "most_cpu_ms"), GoalBound::AtMost, kFrameMs,
              "%.1f ms");
    PrintGoal(
        "the cost of a card linear in the cards: a card of 10,000 costs at most 1.5x one of 5,000",
        Ratio(figures.Counter("SignInWatched/10000", "cpu_per_card_ms"),
              figures.Counter("SignInWatched/5000", "cpu_per_card_ms")),
        GoalBound::AtMost, 1.5, "%.2fx");
    const auto before = figures.Counter("UnwatchedExtensions", "before_MB");
    const auto after = figures.Counter("UnwatchedExtensions", "after_MB");
    if (before && after) {
        std::printf("extension lists of 10,000 then 50,000: resident %.0f MB, then %.0f MB\n",
                    *before, *after);
    }
    if (const auto resident = figures.Counter("UnwatchedExtensions", "bytes_per_extension")) {
        std::printf(
            "one extension nobody watches: %.0f bytes resident (what the allocator keeps of the "
            "list's work included)\n",
            *resident);
    }
    PrintGoal("one extension nobody watches holds at most 400 bytes of the console's memory",
              figures.Counter("UnwatchedExtensions", "held_bytes_per_extension"), GoalBound::AtMost,
              400, "%.0f bytes");
});

}  // namespace
