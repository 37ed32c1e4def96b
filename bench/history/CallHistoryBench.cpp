// The call history of the whole program (app/Program.h) under bulk, signed in to the test
// exchange on loopback with a few cards:
//   burst of 20,000  the exchange sends 20,000 call records (cdrarrived on the record
//                    subscription, as tools/demo_exchange.py writes them) as fast as the link
//                    takes them; timed until every row is committed, with the GUI thread's
//                    longest stretch of work meanwhile
//   burst of 100,000 the same with 100,000 records: the time until all are stored, the link
//                    kept
//   clear 1,000,000  "Clear History" of a table of a million calls: the GUI thread's longest
//                    stretch until the rows are gone and the file has given its space back, and
//                    the file's size before and after
//   locked store     500 records while another process holds history.db in an exclusive
//                    transaction, which ends once the console has them all: the GUI thread's
//                    longest stretch until every row is committed, and the time from the lock's
//                    end to the last row
//   slow disk        2,000 records in one burst while every sync of the profile's files takes
//                    2 s (an SQLite file layer over the system's): the GUI thread's longest
//                    stretch until every row is committed
//   slow messages    2,000 instant messages in one burst on that slow disk: the GUI thread's
//                    longest stretch until every message is committed and answered as taken
//   slow exit        "Clear History" of 100,000 calls on that slow disk, then the exit: the
//                    GUI thread's longest stretch and the time from the exit command until the
//                    console has saved (run last: the console ends with it)
// The GUI thread's stretches are read by its probe (bench/support/GuiThreadProbe.h): the time
// between two of its turns is a piece of work the thread did meanwhile, and the thread's
// processor time in it is the work itself (the rest waited for the disk to
// confirm a write, or for other programs' turns on a busy machine). Goals: the work of every
// stretch within one frame (16 ms of processor time), no stretch over 250 ms however it was
// spent; 20,000 records stored within 5 s, 100,000 within 20 s.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchGoals.h"
#include "bench/support/CardsExchange.h"
#include "bench/support/DrawnFrames.h"
#include "bench/support/GuiThreadProbe.h"
#include "bench/support/ProgramConsole.h"
#include "calls/CCallManager.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "history/CHistoryManager.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/CallRecordNotice.h"
#include "support/CallsTable.h"
#include "support/TestDisk.h"

namespace {

using nlohmann::json;

constexpr int kWatched = 10;
// Documents the exchange writes in one go; it reads the console's answers between them.
constexpr int kDocumentsPerWrite = 5000;

// The console as halyx starts it, over a throwaway profile, signed in with its cards.
class SignedInHistory {
public:
    ~SignedInHistory() {
        EndSending();
        reader_.reset();
        console_.Stop();
        exchange_.Stop();
    }

    bool Start(std::string& error) {
        // The profile's files go through a file layer whose syncs the slow-disk run slows down;
        // until then they take what the system's take.
        TestDisk::PreferStandIn(true);
        disk_ = std::make_unique<TestDisk>(console_.Folder());
        if (!disk_->Ready()) {
            error = "no test disk: " + disk_->Error();
            return false;
        }
        const std::vector<std::string> watched = cards_exchange::Watched(kWatched);
        if (!console_.StartWithCards(exchange_, watched, error)) {
            return false;
        }
        CMainFrame& frame = Frame();
        const bool subscribed = ServeUntil(
            [&] {
                for (const RecordedDocument& doc : exchange_.Documents({{"method", "subscribe"}})) {
                    if (doc.params.size() > 1 && doc.params[1] == 2) {
                        subscription_ = doc.id;
                        link_ = doc.link;
                    }
                }
                return frame.CallManager()->RegistrationState() == 2 && !subscription_.empty();
            },
            std::chrono::seconds(60));
        if (!subscribed) {
            error = "the console did not sign in and subscribe to call records";
            return false;
        }
        // The GUI thread polls through it: it never waits for the writer's lock.
        reader_ = std::make_unique<SQLiteDatabase>(HistoryPath(), SQLITE_OPEN_READONLY, nullptr, 0);
        return true;
    }

    std::string HistoryPath() const { return console_.App().GetProfile()->GetHistoryDb()->Path(); }
    CHistoryManager& Store() const { return *console_.App().GetProfile()->GetHistoryManager(); }
    CMainFrame& Frame() const { return console_.Frame(); }
    TestDisk& Disk() const { return *disk_; }
    bool Connected() const { return Frame().CallManager()->Connection().IsConnected(); }

    // The received messages committed so far.
    int64_t StoredMessages() {
        try {
            SQLiteStatement count(*reader_);
            count.Sql("SELECT COUNT(*) FROM messages WHERE direction = 0;");
            return count.FetchRow() ? count.GetColumnInt64(0) : -1;
        } catch (const SQLiteException&) {
            return -1;
        }
    }
    // The messages from since on the exchange heard were taken.
    size_t MessagesTaken(int since) {
        size_t taken = 0;
        for (const RecordedDocument& answer :
             exchange_.Documents({{"method", "responseim"}}, since)) {
            if (answer.params.size() > 1 && answer.params[1] == true) {
                ++taken;
            }
        }
        return taken;
    }
    int NextIndex() { return exchange_.NextIndex(); }
    // The exchange sends count instant messages to the operator in one go.
    bool SendMessages(int count) {
        json documents = json::array();
        for (int n = 1; n <= count; ++n) {
            documents.push_back(
                {{"method", "Services.CallProcessingService.imarrived"},
                 {"params", json::array({{{"From", "201"},
                                          {"Contact", "\"Ann Baker\"<pbx:201>"},
                                          {"To", "tel:200"},
                                          {"MsgType", "text"},
                                          {"MsgSubType", "plain"},
                                          {"MsgBody", "burst " + std::to_string(n)}},
                                         std::to_string(50000 + n)})}});
        }
        SendOptions options;
        options.link = link_;
        return exchange_.Send(documents, options);
    }
    // Ends the console as the exit command does, up to its save; the time it took.
    std::optional<double> Exit(std::chrono::seconds bound) {
        CMainFrame& frame = Frame();
        const auto start = std::chrono::steady_clock::now();
        frame.OnCommand(kCmdExit);
        if (!ServeUntil([&] { return frame.IsSaved(); }, bound)) {
            return std::nullopt;
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    int64_t StoredCalls() {
        try {
            SQLiteStatement count(*reader_);
            count.Sql("SELECT COUNT(*) FROM calls;");
            return count.FetchRow() ? count.GetColumnInt64(0) : -1;
        } catch (const SQLiteException&) {
            return -1;
        }
    }

    // The largest row id of the calls table: one look at the end of its key, so that waiting
    // for the rows costs the GUI thread nothing worth measuring.
    int64_t LastRowId() {
        // A commit that takes longer than the reader waits (a slow disk) is looked at again at
        // the next turn.
        try {
            SQLiteStatement last(*reader_);
            last.Sql("SELECT MAX(id) FROM calls;");
            return last.FetchRow() ? last.GetColumnInt64(0) : -1;
        } catch (const SQLiteException&) {
            return -1;
        }
    }

    // Sends count records numbered from first on, kDocumentsPerWrite at a time, from a thread of
    // its own: the GUI thread does only the console's work meanwhile. Join it with EndSending.
    void StartSending(int first, int count) {
        sent_ = false;
        sender_ = std::thread([this, first, count] {
            bool sent = true;
            for (int from = first; sent && from < first + count; from += kDocumentsPerWrite) {
                json documents = json::array();
                for (int n = from; n < std::min(first + count, from + kDocumentsPerWrite); ++n) {
                    documents.push_back(CallRecordNotice(subscription_, n));
                }
                SendOptions options;
                options.link = link_;
                sent = exchange_.Send(documents, options);
            }
            sent_ = sent;
        });
    }
    bool EndSending() {
        if (sender_.joinable()) {
            sender_.join();
        }
        return sent_;
    }

private:
    // Outlives every connection to the files it stands under.
    std::unique_ptr<TestDisk> disk_;
    TestExchange exchange_;
    // Ends before the exchange it is signed in to.
    ProgramConsole console_;
    std::unique_ptr<SQLiteDatabase> reader_;
    std::string subscription_;
    int link_ = 0;
    std::thread sender_;
    std::atomic<bool> sent_{false};
};

SignedInHistory* TheConsole(benchmark::State& state) {
    static std::unique_ptr<SignedInHistory> console;
    static std::string error;
    if (!console && error.empty()) {
        console = std::make_unique<SignedInHistory>();
        // The console ends with the application object's own end, not after it.
        qAddPostRoutine([] { console.reset(); });
        if (!console->Start(error)) {
            console.reset();
        }
    }
    if (!console) {
        state.SkipWithError(error.c_str());
    }
    return console.get();
}

// count records in one burst, timed until every one is committed.
void RecordBurst(benchmark::State& state, int count) {
    SignedInHistory* console = TheConsole(state);
    if (console == nullptr) {
        return;
    }
    GuiThreadProbe probe;
    for (auto _ : state) {
        const int64_t last = console->LastRowId();
        const int64_t before = console->StoredCalls();
        const auto start = std::chrono::steady_clock::now();
        probe.Start();
        console->StartSending(static_cast<int>(before) + 1, count);
        const bool stored = ServeUntil([&] { return console->LastRowId() == last + count; },
                                       std::chrono::seconds(300));
        probe.Stop();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!console->EndSending()) {
            state.SkipWithError("the exchange did not send the records");
            return;
        }
        if (!stored || !console->Connected() || console->StoredCalls() != before + count) {
            state.SkipWithError(stored ? "the link ended" : "not every record was stored");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["store_s"] = seconds;
        probe.Report(state);
        state.counters["listed"] = static_cast<double>(console->Store().GetCalls().size());
    }
}

void Burst20000(benchmark::State& state) {
    RecordBurst(state, 20000);
}
void Burst100000(benchmark::State& state) {
    RecordBurst(state, 100000);
}

// "Clear History" of all calls with a million rows in the table.
void ClearMillion(benchmark::State& state) {
    SignedInHistory* console = TheConsole(state);
    if (console == nullptr) {
        return;
    }
    constexpr int kRows = 1000000;
    GuiThreadProbe probe;
    for (auto _ : state) {
        {
            SQLiteDatabase writer(console->HistoryPath());
            const int64_t already = console->StoredCalls();
            FillCallsTable(writer, already, kRows - already, "\"Operator\" 200");
        }
        const std::string path = console->HistoryPath();
        const double before = static_cast<double>(std::filesystem::file_size(path));
        const auto start = std::chrono::steady_clock::now();
        probe.Start();
        console->Frame().OnCommand(kCmdClearAll);
        const bool cleared =
            ServeUntil([&] { return !console->Store().IsClearing(); }, std::chrono::seconds(300));
        probe.Stop();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!cleared || console->StoredCalls() != 0) {
            state.SkipWithError("the calls were not cleared");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["clear_s"] = seconds;
        state.counters["file_before_mb"] = before / 1e6;
        state.counters["file_after_mb"] =
            static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        probe.Report(state);
    }
}

// 500 records while another connection holds history.db in an exclusive transaction, which
// ends once the console holds them all in memory.
void BurstOnALockedStore(benchmark::State& state) {
    SignedInHistory* console = TheConsole(state);
    if (console == nullptr) {
        return;
    }
    constexpr int kCount = 500;
    GuiThreadProbe probe;
    for (auto _ : state) {
        const int64_t last = console->LastRowId();
        const int64_t before = console->StoredCalls();
        auto holder = std::make_unique<SQLiteDatabase>(console->HistoryPath());
        holder->Execute("BEGIN EXCLUSIVE;");
        probe.Start();
        console->StartSending(static_cast<int>(before) + 1, kCount);
        const bool held = ServeUntil(
            [&] { return console->Store().UnsavedCalls() == static_cast<size_t>(kCount); },
            std::chrono::seconds(300));
        holder->Execute("ROLLBACK;");
        holder.reset();
        const auto released = std::chrono::steady_clock::now();
        const bool stored =
            held && ServeUntil([&] { return console->LastRowId() == last + kCount; },
                               std::chrono::seconds(300));
        probe.Stop();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
        if (!console->EndSending() || !stored) {
            state.SkipWithError(held ? "the rows were not stored once the lock went"
                                     : "the console did not take the records");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["stored_after_lock_s"] = seconds;
        probe.Report(state);
    }
}

// 2,000 records in one burst while every sync of the profile's files takes 2 s.
void BurstOnASlowDisk(benchmark::State& state) {
    SignedInHistory* console = TheConsole(state);
    if (console == nullptr) {
        return;
    }
    constexpr int kCount = 2000;
    GuiThreadProbe probe;
    for (auto _ : state) {
        const int64_t last = console->LastRowId();
        const int64_t before = console->StoredCalls();
        if (!console->Disk().SlowSyncs(2000)) {
            state.SkipWithError("the syncs cannot be slowed");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        probe.Start();
        console->StartSending(static_cast<int>(before) + 1, kCount);
        const bool stored = ServeUntil([&] { return console->LastRowId() == last + kCount; },
                                       std::chrono::seconds(600));
        probe.Stop();
        console->Disk().SlowSyncs(0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!console->EndSending() || !stored) {
            state.SkipWithError("not every record was stored");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["store_s"] = seconds;
        probe.Report(state);
    }
}

// 2,000 instant messages in one burst while every sync of the profile's files takes 2 s.
void MessagesOnASlowDisk(benchmark::State& state) {
    SignedInHistory* console = TheConsole(state);
    if (console == nullptr) {
        return;
    }
    constexpr int kCount = 2000;
    GuiThreadProbe probe;
    for (auto _ : state) {
        const int64_t before = console->StoredMessages();
        const int since = console->NextIndex();
        if (!console->Disk().SlowSyncs(2000)) {
            state.SkipWithError("the syncs cannot be slowed");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        probe.Start();
        const bool sent = console->SendMessages(kCount);
        const bool taken = sent && ServeUntil(
                                       [&] {
                                           return console->StoredMessages() == before + kCount &&
                                                  console->MessagesTaken(since) == kCount;
                                       },
                                       std::chrono::seconds(600));
        probe.Stop();
        console->Disk().SlowSyncs(0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!taken) {
            state.SkipWithError(sent ? "not every message was stored and taken"
                                     : "the exchange did not send the messages");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["store_s"] = seconds;
        probe.Report(state);
    }
}

// "Clear History" of 100,000 calls while every sync takes 2 s, then the exit at once.
void ExitAfterClearOnASlowDisk(benchmark::State& state) {
    SignedInHistory* console = TheConsole(state);
    if (console == nullptr) {
        return;
    }
    constexpr int kRows = 100000;
    GuiThreadProbe probe;
    for (auto _ : state) {
        {
            SQLiteDatabase writer(console->HistoryPath());
            const int64_t already = console->StoredCalls();
            FillCallsTable(writer, already, kRows - already, "\"Operator\" 200");
        }
        if (!console->Disk().SlowSyncs(2000)) {
            state.SkipWithError("the syncs cannot be slowed");
            return;
        }
        probe.Start();
        console->Frame().OnCommand(kCmdClearAll);
        const std::optional<double> exit = console->Exit(std::chrono::seconds(900));
        probe.Stop();
        console->Disk().SlowSyncs(0);
        if (!exit) {
            state.SkipWithError("the console did not save within 15 minutes");
            return;
        }
        state.SetIterationTime(*exit);
        state.counters["exit_s"] = *exit;
        probe.Report(state);
    }
}

BENCHMARK(Burst20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Burst100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ClearMillion)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BurstOnALockedStore)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BurstOnASlowDisk)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(MessagesOnASlowDisk)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// Last: the console ends with it.
BENCHMARK(ExitAfterClearOnASlowDisk)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void PrintStretch(const FigureReporter& figures, const char* name, const char* what) {
    const auto longest = figures.Counter(name, "longest_ms");
    const auto cpu = figures.Counter(name, "longest_cpu_ms");
    if (longest && cpu) {
        std::printf(
            "%s: the GUI thread's longest stretch %.1f ms, of which its own processor "
            "time %.1f ms (the rest waits for the disk to confirm a write, or for other "
            "programs' turns)\n",
            what, *longest, *cpu);
    }
    PrintGoal(std::string(what) +
                  ": the GUI thread's work in any one stretch within one frame "
                  "(its processor time, the most)",
              figures.Counter(name, "most_cpu_ms"), GoalBound::Under, 16.0, "%.1f ms");
    PrintGoal(std::string(what) + ": no stretch of the GUI thread over 250 ms (waits included)",
              figures.Counter(name, "stalls"), GoalBound::AtMost, 0, "%.0f");
}

const BenchGoals kGoals([](const FigureReporter& figures) {
    std::printf("windows painted on: %s\n", WindowPlatformText().c_str());
    PrintStretch(figures, "Burst20000", "20,000 call records in one burst");
    PrintGoal("20,000 call records stored within 5 s", figures.Counter("Burst20000", "store_s"),
              GoalBound::Under, 5.0, "%.2f s");
    PrintStretch(figures, "Burst100000", "100,000 call records in one burst");
    PrintGoal("100,000 call records stored whole, the link kept, within 20 s",
              figures.Counter("Burst100000", "store_s"), GoalBound::Under, 20.0, "%.2f s");
    if (const auto listed = figures.Counter("Burst100000", "listed")) {
        std::printf("calls kept in the list after 120,000 records: %.0f\n", *listed);
    }
    PrintStretch(figures, "ClearMillion", "\"Clear History\" of 1,000,000 calls");
    const auto before = figures.Counter("ClearMillion", "file_before_mb");
    const auto after = figures.Counter("ClearMillion", "file_after_mb");
    if (before && after) {
        std::printf("history.db: %.1f MB before the clear, %.2f MB after\n", *before, *after);
    }
    PrintGoal("history.db after clearing 1,000,000 calls under 1 MB", after, GoalBound::Under, 1.0,
              "%.2f MB");
    PrintStretch(figures, "BurstOnALockedStore", "500 call records on a locked history.db");
    PrintGoal("500 call records kept back by a lock stored within 5 s of its end",
              figures.Counter("BurstOnALockedStore", "stored_after_lock_s"), GoalBound::Under, 5.0,
              "%.2f s");
    PrintStretch(figures, "BurstOnASlowDisk", "2,000 call records while every sync takes 2 s");
    PrintStretch(figures, "MessagesOnASlowDisk",
                 "2,000 instant messages while every sync takes 2 s");
    PrintStretch(figures, "ExitAfterClearOnASlowDisk",
                 "the exit after \"Clear History\" of 100,000 calls, every sync taking 2 s");
    if (const auto exit = figures.Counter("ExitAfterClearOnASlowDisk", "exit_s")) {
        std::printf("the exit after clearing 100,000 calls on that disk took %.1f s\n", *exit);
    }
});

}  // namespace
