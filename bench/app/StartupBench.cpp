// The console's start-up as the operator meets it: halyx started as a process on a throwaway
// profile (as tools/run-console.sh starts it) that signs in to the test exchange on loopback and
// watches 1,000 extensions, timed from the start of the process to the console signed in with
// its cards drawn. Goal: under 2 s.
//
// The same start on a slow disk (tools/disk_faults.c adding 200 ms to every operation on a file of
// the profile, as a network home folder): how soon a window of the console shows (goal: under
// 5 s), when it is signed in, and how long the end of the session then takes (goal: within the
// exit's bound of 20 s and the half second its last log line is given). The window is seen on the
// display when there is one (the X server's mapped window of the process); offscreen its log's
// line saying so stands for it, which is later by what the log's own writes take.
//
// Each start is timed on one clock (the monotonic clock the exchange also stamps its records
// with) from the moment before the process is spawned to the latest of:
//   signed in        the exchange's record of the console's sign-in request (it answers at once)
//   subscribed       the exchange's record of the last of the cards' subscriptions (dialogs and
//                    presence for each watched extension)
//   cards drawn      the console's log line "[WATCHLIST] Drawn with 1001 cards", written when
//                    the watch list is first painted with them all; the benchmark reads the log
//                    as it grows, every 2 ms
// The windows are on the display when there is one (DISPLAY set, Xvfb's too), else on Qt's
// offscreen platform; the run says which.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if HALYX_BENCH_XCB
#include <xcb/xcb.h>
#endif

#include "bench/support/BenchGoals.h"
#include "bench/support/CardsExchange.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWatched = 1000;
constexpr int kStarts = 3;
// Only a hung console reaches these.
constexpr auto kStartBound = std::chrono::seconds(60);
constexpr auto kEndBound = std::chrono::seconds(20);

double Seconds(Clock::time_point at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

std::string PlatformText() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        return std::string("xcb (display ") + display + ")";
    }
    return "offscreen (no display)";
}

// A folder under /tmp removed with everything in it at the end.
class ThrowawayFolder {
public:
    ThrowawayFolder() {
        char name[] = "/tmp/halyx-startup-XXXXXX";
        if (mkdtemp(name) != nullptr) {
            path_ = name;
        }
    }
    ~ThrowawayFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ThrowawayFolder(const ThrowawayFolder&) = delete;
    ThrowawayFolder& operator=(const ThrowawayFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The lines a growing log file gains, read from where the last read stopped.
class LogTail {
public:
    explicit LogTail(std::string path) : path_(std::move(path)) {}

    std::vector<std::string> NewLines() {
        std::vector<std::string> lines;
        std::ifstream file(path_, std::ios::binary);
        if (!file) {
            return lines;
        }
        file.seekg(static_cast<std::streamoff>(offset_));
        std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Only whole lines: the rest is read again once its end is written.
        const size_t end = chunk.rfind('\n');
        if (end == std::string::npos) {
            return lines;
        }
        offset_ += end + 1;
        size_t from = 0;
        while (from <= end) {
            const size_t to = chunk.find('\n', from);
            lines.push_back(chunk.substr(from, to - from));
            from = to + 1;
        }
        return lines;
    }

private:
    std::string path_;
    size_t offset_ = 0;
};

// "Services.Name.sAuthenticate" -> "sauthenticate": the method's verb, as the exchange matches it.
std::string Verb(const std::string& method) {
    std::string verb = method.substr(method.rfind('.') + 1);
    std::transform(verb.begin(), verb.end(), verb.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return verb;
}

// One start's times in milliseconds from the spawn.
struct StartTimes {
    double signedIn = 0;
    double subscribed = 0;
    double drawn = 0;
    double Whole() const { return std::max({signedIn, subscribed, drawn}); }
};

// halyx as a child process with its folders in the throwaway folder and no desktop session bus
// (no keyring is asked: the profile keeps its key in a file).
class ConsoleProcess {
public:
    ~ConsoleProcess() { End(); }

    // more: variables of its environment besides the folders ("NAME=value").
    bool Spawn(const std::string& folder, std::string& error,
               const std::vector<std::string>& more = {}) {
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            const std::string name = variable.substr(0, variable.find('='));
            if (name != "XDG_DATA_HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_RUNTIME_DIR" &&
                name != "DBUS_SESSION_BUS_ADDRESS" && name != "QT_QPA_PLATFORM") {
                variables.push_back(variable);
            }
        }
        variables.push_back("XDG_DATA_HOME=" + folder + "/data");
        variables.push_back("XDG_CONFIG_HOME=" + folder + "/config");
        variables.push_back("XDG_RUNTIME_DIR=" + folder + "/run");
        variables.push_back(std::string("QT_QPA_PLATFORM=") +
                            (PlatformText().rfind("xcb", 0) == 0 ? "xcb" : "offscreen"));
        variables.insert(variables.end(), more.begin(), more.end());
        std::vector<char*> envp;
        for (std::string& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        std::string program = HALYX_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = folder + "/halyx.out";
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int failed =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            pid_ = -1;
            error = "halyx did not start: " + std::string(std::strerror(failed));
            return false;
        }
        return true;
    }

    bool HasEnded() {
        if (pid_ <= 0) {
            return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        return false;
    }
    pid_t Pid() const { return pid_; }
    void AskToEnd() const {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
        }
    }
    // Once ended: its exit code, -1 for an end by a signal.
    int ExitCode() const { return exitCode_; }

    // Asks the console to end as the desktop would (its save path runs), killing it only when
    // it does not end within the bound.
    void End() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + kEndBound;
        while (!HasEnded()) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

#if HALYX_BENCH_XCB
// Whether the X server shows a window of that process now: a mapped top-level window whose
// _NET_WM_PID names it.
class ProcessWindows {
public:
    ProcessWindows() : connection_(xcb_connect(nullptr, &screenNumber_)) {
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screenNumber_; ++i) {
            xcb_screen_next(&screens);
        }
        root_ = screens.data->root;
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (atom != nullptr) {
            pidAtom_ = atom->atom;
            free(atom);
        }
    }
    ~ProcessWindows() { xcb_disconnect(connection_); }
    ProcessWindows(const ProcessWindows&) = delete;
    ProcessWindows& operator=(const ProcessWindows&) = delete;

    bool Shown(pid_t pid) {
        if (xcb_connection_has_error(connection_) != 0 || pidAtom_ == XCB_NONE) {
            return false;
        }
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (tree == nullptr) {
            return false;
        }
        bool shown = false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !shown; ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
            const bool mapped =
                attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (!mapped) {
                continue;
            }
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, children[i], pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
                nullptr);
            if (property != nullptr && xcb_get_property_value_length(property) == 4) {
                shown = *static_cast<const uint32_t*>(xcb_get_property_value(property)) ==
                        static_cast<uint32_t>(pid);
            }
            free(property);
        }
        free(tree);
        return shown;
    }

private:
    int screenNumber_ = 0;
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t pidAtom_ = XCB_NONE;
};
#endif

// A fresh exchange for each start (it hands the extension list to the first subscription only)
// and a fresh profile signed in to it with the watched extensions, in the throwaway folder; false
// with the reason in error.
bool PrepareStart(TestExchange& exchange, const ThrowawayFolder& folder,
                  const std::vector<std::string>& watched, std::string& dataFolder,
                  std::string& error) {
    if (!exchange.Start(cards_exchange::Options(watched))) {
        error = "the test exchange did not start: " + exchange.LastError();
        return false;
    }
    if (folder.Path().empty()) {
        error = "no throwaway folder";
        return false;
    }
    dataFolder = folder.Path() + "/data/Quorvel Technologies/Halyx/";
    std::filesystem::create_directories(dataFolder);
    std::filesystem::create_directories(folder.Path() + "/config");
    std::filesystem::create_directories(folder.Path() + "/run");
    chmod((folder.Path() + "/run").c_str(), 0700);
    return cards_exchange::WriteProfile(dataFolder, exchange.Port(), watched, error);
}

// What the slow disk is: 200 ms before every operation on a file under the profile's folder.
constexpr int kSlowDiskOperationMs = 200;
// Only a hung console reaches it: the profile of a small console opens within a few minutes on
// that disk.
constexpr auto kSlowStartBound = std::chrono::minutes(10);

// One start of halyx on the slow disk, with two watched extensions.
struct SlowDiskTimes {
    double window = 0;
    double signedIn = 0;
    double end = 0;
    // The operations on the profile's files the start took until signed in (each one slowed).
    long operations = 0;
    int exitCode = 0;
    bool windowOnDisplay = false;
};

std::optional<SlowDiskTimes> TimeOneSlowDiskStart(std::string& error) {
    const std::vector<std::string> watched = cards_exchange::Watched(2);
    TestExchange exchange;
    ThrowawayFolder folder;
    std::string dataFolder;
    if (!PrepareStart(exchange, folder, watched, dataFolder, error)) {
        return std::nullopt;
    }
    const int since = exchange.NextIndex();
    LogTail log(dataFolder + "Logs/halyx.log");
#if HALYX_BENCH_XCB
    std::optional<ProcessWindows> windows;
    if (PlatformText().rfind("xcb", 0) == 0) {
        windows.emplace();
    }
#endif
    ConsoleProcess console;
    const Clock::time_point start = Clock::now();
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    if (!console.Spawn(folder.Path(), error,
                       {"LD_PRELOAD=" HALYX_DISK_FAULTS,
                        "HALYX_FAULT_DIR=" + dataFolder.substr(0, dataFolder.size() - 1),
                        "HALYX_FAULT_OP_MS=" + std::to_string(kSlowDiskOperationMs),
                        "HALYX_FAULT_COUNT_TO=" + folder.Path() + "/operations",
                        "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") +
                            ":verify_asan_link_order=0"})) {
        return std::nullopt;
    }
    SlowDiskTimes times;
    std::optional<double> windowAt;
    std::optional<double> signedInAt;
    int nextRecord = since;
    const auto deadline = start + kSlowStartBound;
    while (!(windowAt && signedInAt)) {
        if (Clock::now() > deadline) {
            error = std::string(
                        "the console on the slow disk was not signed in within the bound "
                        "(a window: ") +
                    (windowAt ? "yes" : "no") + ")";
            return std::nullopt;
        }
        if (console.HasEnded()) {
            error = "halyx ended during its start (" + folder.Path() + "/halyx.out)";
            return std::nullopt;
        }
        if (!windowAt) {
#if HALYX_BENCH_XCB
            if (windows && windows->Shown(console.Pid())) {
                windowAt = Seconds(Clock::now());
                times.windowOnDisplay = true;
            }
#endif
            for (const std::string& line : log.NewLines()) {
                if (!windowAt &&
                    (line.find("the start shows its own window") != std::string::npos ||
                     line.find("[CM] IP:") != std::string::npos)) {
                    windowAt = Seconds(Clock::now());
                }
            }
        }
        for (const RecordedDocument& record : exchange.Documents({}, nextRecord)) {
            nextRecord = std::max(nextRecord, record.index + 1);
            if (Verb(record.method) == "sauthenticate" && !signedInAt) {
                signedInAt = record.record.value("time", 0.0);
                std::ifstream counted(folder.Path() + "/operations");
                counted >> times.operations;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double from = Seconds(start);
    times.window = (*windowAt - from) * 1e3;
    times.signedIn = (*signedInAt - from) * 1e3;
    // The end of the session, on the same disk: SIGTERM to the end of the process.
    const Clock::time_point asked = Clock::now();
    console.AskToEnd();
    while (!console.HasEnded()) {
        if (Clock::now() > asked + kStartBound) {
            error = "the console on the slow disk did not end within a minute of SIGTERM";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    times.end = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
    times.exitCode = console.ExitCode();
    return times;
}

void StartOnASlowDisk(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        const std::optional<SlowDiskTimes> times = TimeOneSlowDiskStart(error);
        if (!times) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::printf(
            "slow disk: a window %.0f ms (%s), signed in %.0f ms after %ld operations on the "
            "profile's files, end of the session %.0f ms with exit code %d\n",
            times->window, times->windowOnDisplay ? "on the display" : "its log line",
            times->signedIn, times->operations, times->end, times->exitCode);
        std::fflush(stdout);
        state.counters["slow_window_ms"] = times->window;
        state.counters["slow_signed_in_ms"] = times->signedIn;
        state.counters["slow_end_ms"] = times->end;
        state.counters["slow_operations_to_signed_in"] = static_cast<double>(times->operations);
    }
}
BENCHMARK(StartOnASlowDisk)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One start of halyx on a fresh profile; the times, or nothing with the reason in error.
std::optional<StartTimes> TimeOneStart(const std::vector<std::string>& watched,
                                       std::string& error) {
    TestExchange exchange;
    ThrowawayFolder folder;
    std::string dataFolder;
    if (!PrepareStart(exchange, folder, watched, dataFolder, error)) {
        return std::nullopt;
    }
    const int since = exchange.NextIndex();
    const std::string wantedLine =
        "[WATCHLIST] Drawn with " + std::to_string(watched.size() + 1) + " cards";
    LogTail log(dataFolder + "Logs/halyx.log");

    ConsoleProcess console;
    const Clock::time_point start = Clock::now();
    if (!console.Spawn(folder.Path(), error)) {
        return std::nullopt;
    }
    std::optional<double> drawnAt;
    std::optional<double> signedInAt;
    std::optional<double> subscribedAt;
    const std::set<std::string> watchedSet(watched.begin(), watched.end());
    std::set<std::string> dialogs;
    std::set<std::string> presence;
    double lastSubscription = 0;
    int nextRecord = since;
    const auto deadline = start + kStartBound;
    while (!(drawnAt && signedInAt && subscribedAt)) {
        if (Clock::now() > deadline) {
            error = std::string(
                        "the console was not signed in with its cards drawn within the "
                        "bound (signed in: ") +
                    (signedInAt ? "yes" : "no") + ", cards drawn: " + (drawnAt ? "yes" : "no") +
                    ", dialogs of " + std::to_string(dialogs.size()) + " and presence of " +
                    std::to_string(presence.size()) + " cards subscribed)";
            return std::nullopt;
        }
        if (console.HasEnded()) {
            error = "halyx ended during its start (" + folder.Path() + "/halyx.out)";
            return std::nullopt;
        }
        if (!drawnAt) {
            for (const std::string& line : log.NewLines()) {
                if (line.find(wantedLine) != std::string::npos) {
                    drawnAt = Seconds(Clock::now());
                }
            }
        }
        if (!signedInAt || !subscribedAt) {
            for (const RecordedDocument& record : exchange.Documents({}, nextRecord)) {
                nextRecord = std::max(nextRecord, record.index + 1);
                const double at = record.record.value("time", 0.0);
                const std::string verb = Verb(record.method);
                if (verb == "sauthenticate" && !signedInAt) {
                    signedInAt = at;
                }
                if (verb != "subscribe" || record.params.size() < 3 ||
                    !record.params[2].is_object()) {
                    continue;
                }
                const std::string extension = record.params[2].value("extension", "");
                // The operator's own extension is subscribed too; only the cards count.
                if (watchedSet.count(extension) == 0) {
                    continue;
                }
                const int type = record.params[1].is_number() ? record.params[1].get<int>() : 0;
                if (type == 3) {
                    dialogs.insert(extension);
                } else if (type == 4 || type == 9) {
                    presence.insert(extension);
                } else {
                    continue;
                }
                lastSubscription = std::max(lastSubscription, at);
            }
            if (!subscribedAt && dialogs.size() == watchedSet.size() &&
                presence.size() == watchedSet.size()) {
                subscribedAt = lastSubscription;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double from = Seconds(start);
    StartTimes times;
    times.signedIn = (*signedInAt - from) * 1e3;
    times.subscribed = (*subscribedAt - from) * 1e3;
    times.drawn = (*drawnAt - from) * 1e3;
    console.End();
    return times;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void StartToSignedInWithCards(benchmark::State& state) {
    const std::vector<std::string> watched = cards_exchange::Watched(kWatched);
    for (auto _ : state) {
        std::vector<double> wholes;
        std::vector<double> signedIn;
        std::vector<double> subscribed;
        std::vector<double> drawn;
        for (int i = 0; i < kStarts; ++i) {
            std::string error;
            const std::optional<StartTimes> times = TimeOneStart(watched, error);
            if (!times) {
                state.SkipWithError(error.c_str());
                return;
            }
            std::printf(
                "start %d: signed in %.0f ms, every card subscribed %.0f ms, cards drawn %.0f ms\n",
                i + 1, times->signedIn, times->subscribed, times->drawn);
            std::fflush(stdout);
            wholes.push_back(times->Whole());
            signedIn.push_back(times->signedIn);
            subscribed.push_back(times->subscribed);
            drawn.push_back(times->drawn);
        }
        state.counters["start_median_ms"] = Median(wholes);
        state.counters["start_worst_ms"] = *std::max_element(wholes.begin(), wholes.end());
        state.counters["signed_in_median_ms"] = Median(signedIn);
        state.counters["subscribed_median_ms"] = Median(subscribed);
        state.counters["drawn_median_ms"] = Median(drawn);
        state.counters["starts"] = static_cast<double>(wholes.size());
    }
}
BENCHMARK(StartToSignedInWithCards)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

const BenchGoals kGoals([](const FigureReporter& figures) {
    std::printf("windows painted on: %s\n", PlatformText().c_str());
    auto figure = [&](const char* name) {
        return figures.Counter("StartToSignedInWithCards", name);
    };
    const auto signedIn = figure("signed_in_median_ms");
    const auto subscribed = figure("subscribed_median_ms");
    const auto drawn = figure("drawn_median_ms");
    const auto median = figure("start_median_ms");
    const auto starts = figure("starts");
    if (signedIn && subscribed && drawn && median && starts) {
        std::printf(
            "start of halyx to signed in with 1,000 cards drawn: median %.0f ms over %.0f starts "
            "(signed in %.0f ms, every card subscribed %.0f ms, cards drawn %.0f ms)\n",
            *median, *starts, *signedIn, *subscribed, *drawn);
    }
    PrintGoal("start of halyx to signed in with 1,000 cards drawn, under 2 s (the worst start)",
              figure("start_worst_ms"), GoalBound::Under, 2000.0, "%.0f ms");
    const auto slow = [&](const char* name) { return figures.Counter("StartOnASlowDisk", name); };
    if (const auto signedInSlow = slow("slow_signed_in_ms")) {
        std::printf(
            "on a disk adding %d ms to every file operation of the profile: signed in "
            "after %.0f ms and %.0f operations on its files\n",
            kSlowDiskOperationMs, *signedInSlow, slow("slow_operations_to_signed_in").value_or(0));
    }
    PrintGoal("a window of halyx on that slow disk, under 5 s", slow("slow_window_ms"),
              GoalBound::Under, 5000.0, "%.0f ms");
    PrintGoal(
        "the end of the session (SIGTERM) on that slow disk, within the exit's 20 s and its "
        "last log line's half second",
        slow("slow_end_ms"), GoalBound::AtMost, 20500.0, "%.0f ms");
});

}  // namespace
