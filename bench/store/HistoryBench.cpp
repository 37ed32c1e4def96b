// Saving and loading the whole call and message history against the floor: the same rows
// inserted and read with bare SQLite statements in one transaction, on the same file.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/BenchGoals.h"
#include "history/CHistoryManager.h"
#include "profile/HudConfig.h"
#include "profile/ProfileAccount.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"

namespace {

// Each of the calls and messages lists holds this many rows, and every items-processed figure
// counts it per run (5 runs make 500,000 items); the floor queries spell 100000 out in their SQL
// and the goal text says 100,000, so those must change with it.
constexpr int kRows = 100000;
// The own party: written into the loaded profile's HUD config, and put as caller on every outgoing
// row and as callee on every incoming one.
constexpr const char* kOwnPhone = "101@pbx.local";

// The using-declarations in a public section lift these CHistoryManager members to public, so the
// bench can fill the in-memory lists and call the reads directly.
class MeasuredHistory : public CHistoryManager {
public:
    using CHistoryManager::CHistoryManager;
    using CHistoryManager::MutableCalls;
    using CHistoryManager::MutableMessages;
    using CHistoryManager::ReadCalls;
    using CHistoryManager::ReadMessages;
};

// One call row as plain values; FloorLoadCalls fills it by position from SELECT *, so its field
// order must stay the calls table's column order, which is also the INSERT column list.
struct PlainCall {
    int64_t id;
    std::string caller;
    std::string callee;
    int duration;
    int callType;
    int64_t startTime;
    int direction;
    std::string dialled;
};

// One message row as plain values, filled by position from SELECT * in the same way, eleven
// columns in the INSERT list's order.
struct PlainMessage {
    int64_t id;
    std::string sender;
    std::string recipient;
    std::string body;
    std::string type;
    std::string subtype;
    int64_t time;
    int status;
    int direction;
    int errCode;
    std::string dialled;
};

// Shared fixture: a temporary profile for account 101, its history database, and a MeasuredHistory
// holding kRows calls and kRows messages in memory only; the save benchmarks are what write them
// to the tables.
struct World {
    World() {
        char pattern[] = "/tmp/halyx-bench-store-XXXXXX";
        folder = mkdtemp(pattern);
        profile = std::make_unique<WinProfile>(folder + "/", nullptr);
        profile->GetAccounts();
        ProfileAccount account;
        account.user = "101";
        account.password = "bench";
        account.logged = 1;
        profile->CreateProfile(account);
        profile->GetAccounts();
        profile->LoadProfile();
        // Set after LoadProfile, on the config that the load produced.
        profile->GetConfig()->GetHudConfig().queueSipPhone = kOwnPhone;
        db = profile->GetHistoryDb();
        history = std::make_unique<MeasuredHistory>(profile.get());
        for (int i = 0; i < kRows; ++i) {
            std::string other = "\"Person " + std::to_string(i) + "\" " +
                                std::to_string(5550000 + i) + "@pbx.local";
            // Even rows are outgoing (i = 0: direction 1, caller kOwnPhone, callee the other
            // party), odd rows incoming with the parties swapped.
            bool out = i % 2 == 0;
            auto entry = std::make_unique<CallHistoryEntry>();
            CallHistoryRecord& call = entry->record;
            // Ids run from 1 to kRows.
            call.id = i + 1;
            call.direction = out ? 1 : 0;
            call.dialledNumber = std::to_string(5550000 + i);
            // Times run from 1700000000 to 1700099999, all below the burst's 1800000000, which the
            // burst's cleanup relies on.
            call.startTime = 1700000000 + i;
            // Durations fall in 0..599 and call types in 1..5, so every row passes the floor
            // load's calltype > 0 AND calltype < 6 filter and all kRows come back.
            call.duration = i % 600;
            call.callType = 1 + i % 5;
            call.caller.storedText = out ? kOwnPhone : other;
            call.callee.storedText = out ? other : kOwnPhone;
            call.caller.Parse();
            call.callee.Parse();
            history->MutableCalls().push_back(std::move(entry));

            // The message mirrors the call of the same index: same id, direction, number and time,
            // and the parties already parsed above.
            MessageRecord message;
            message.id = static_cast<uint64_t>(i + 1);
            message.direction = out ? 1 : 0;
            message.dialledNumber = call.dialledNumber;
            message.requestId = static_cast<uint64_t>(i + 1);
            message.time = call.startTime;
            message.deliveryStatus = 2;
            message.sender = call.caller;
            message.recipient = call.callee;
            message.body = "Message number " + std::to_string(i) +
                           ": please call me back about the order when you have a minute.";
            message.type = "text";
            message.subtype = "plain";
            history->MutableMessages().push_back(std::make_unique<MessageHistoryEntry>(message));
        }
    }
    // The history goes before the profile it was built on, and the folder is removed last; the
    // error_code overload keeps a failed removal from throwing.
    ~World() {
        history.reset();
        profile.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The table name is pasted into the SQL, so only the fixed names "calls" and "messages" are
    // passed.
    void EmptyTable(const char* table) { db->Execute(std::string("DELETE FROM ") + table + ";"); }

    std::string folder;
    std::unique_ptr<WinProfile> profile;
    // Not deleted here; taken from the profile and used only while the profile lives.
    SQLiteDatabase* db = nullptr;
    std::unique_ptr<MeasuredHistory> history;
};

// Built once, by whichever benchmark runs first, and shared by all of them, so each benchmark sees
// the tables the earlier ones left.
World& TheWorld() {
    static World world;
    return world;
}

// Keyed "what/store" or "what/floor"; the goals read medians from here, not from the library's
// figures.
std::map<std::string, std::vector<double>> g_runs;  // seconds of each run, per measurement

// SetIterationTime feeds UseManualTime, so the reported time covers only the timed work and leaves
// out the EmptyTable before it.
void Record(benchmark::State& state, const std::string& name, double seconds) {
    state.SetIterationTime(seconds);
    g_runs[name].push_back(seconds);
}

// The middle run: a slow run or two on a shared machine, or one lucky run, do not move it.
std::optional<double> MedianSeconds(const std::string& name) {
    // A name with no runs (skipped or never run) gives no median.
    auto found = g_runs.find(name);
    if (found == g_runs.end() || found->second.empty()) {
        return std::nullopt;
    }
    std::vector<double> runs = found->second;
    std::sort(runs.begin(), runs.end());
    const size_t middle = runs.size() / 2;
    // {3, 1, 2} sorts to {1, 2, 3}, middle 1 gives 2; {4, 1, 3, 2} sorts to {1, 2, 3, 4}, middle 2
    // gives (2 + 3) / 2 = 2.5.
    return runs.size() % 2 == 1 ? runs[middle] : (runs[middle - 1] + runs[middle]) / 2;
}

template <typename Work>
double Timed(Work work) {
    // A steady clock, so a change of the wall clock during a run does not enter the time.
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Any result other than OK, DONE or ROW prints the connection's message and aborts the whole bench
// run.
void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void BindText(sqlite3_stmt* statement, int position, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, and the explicit length binds the whole
    // string, including any zero bytes.
    sqlite3_bind_text(statement, position, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int index) {
    // A NULL column gives an empty string; the length is read after the text, so it is the text
    // form's length.
    const unsigned char* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

// The store: every call written by one save (a rewrite of the emptied table).
void StoreSaveCalls(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        // The table is emptied outside the timed part, so each save writes kRows rows into an
        // empty table.
        w.EmptyTable("calls");
        Record(state, "save calls/store", Timed([&] { w.history->SaveCalls(1); }));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void FloorSaveCalls(benchmark::State& state) {
    World& w = TheWorld();
    // The rows are copied out of the in-memory history before the loop, so the floor's time holds
    // only the SQLite work.
    std::vector<PlainCall> rows;
    for (const auto& entry : w.history->MutableCalls()) {
        const auto& r = entry->record;
        rows.push_back({r.id, r.caller.storedText, r.callee.storedText, r.duration, r.callType,
                        r.startTime, r.direction, r.dialledNumber});
    }
    sqlite3* db = w.db->Handle();
    for (auto _ : state) {
        w.EmptyTable("calls");
        Record(state, "save calls/floor", Timed([&] {
                   // IMMEDIATE takes the write lock at once, and every insert shares the one
                   // transaction that the COMMIT below ends.
                   Check(sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), db);
                   sqlite3_stmt* insert = nullptr;
                   // Preparing the statement is inside the timed part, as is a save's own setup.
                   Check(sqlite3_prepare_v2(db,
                                            "INSERT INTO calls (id, caller, callee, duration, "
                                            "calltype, starttime, direction, dialed_number) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
                                            -1, &insert, nullptr),
                         db);
                   for (const auto& row : rows) {
                       sqlite3_bind_null(insert, 1);
                       BindText(insert, 2, row.caller);
                       BindText(insert, 3, row.callee);
                       sqlite3_bind_int(insert, 4, row.duration);
                       sqlite3_bind_int(insert, 5, row.callType);
                       sqlite3_bind_int64(insert, 6, row.startTime);
                       sqlite3_bind_int(insert, 7, row.direction);
                       BindText(insert, 8, row.dialled);
                       Check(sqlite3_step(insert), db);
                       // Reset lets the same statement run again; each bound value is replaced
                       // before the next step.
                       sqlite3_reset(insert);
                   }
                   sqlite3_finalize(insert);
                   Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
               }));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void StoreSaveMessages(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        w.EmptyTable("messages");
        Record(state, "save messages/store", Timed([&] { w.history->SaveMessages(1); }));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void FloorSaveMessages(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<PlainMessage> rows;
    for (const auto& entry : w.history->MutableMessages()) {
        const auto& r = entry->record;
        // errorCode is never set by World, so every row carries the record's default.
        rows.push_back({static_cast<int64_t>(r.id), r.sender.storedText, r.recipient.storedText,
                        r.body, r.type, r.subtype, r.time, r.deliveryStatus, r.direction,
                        r.errorCode, r.dialledNumber});
    }
    sqlite3* db = w.db->Handle();
    for (auto _ : state) {
        w.EmptyTable("messages");
        Record(state, "save messages/floor", Timed([&] {
                   Check(sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), db);
                   sqlite3_stmt* insert = nullptr;
                   Check(sqlite3_prepare_v2(
                             db,
                             "INSERT INTO messages (id, msg_sender, msg_recipient, msg_body, "
                             "msg_type, msg_subtype, msg_time, msg_status, direction, err_code, "
                             "dialed_number) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                             -1, &insert, nullptr),
                         db);
                   for (const auto& row : rows) {
                       sqlite3_bind_null(insert, 1);
                       BindText(insert, 2, row.sender);
                       BindText(insert, 3, row.recipient);
                       BindText(insert, 4, row.body);
                       BindText(insert, 5, row.type);
                       BindText(insert, 6, row.subtype);
                       sqlite3_bind_int64(insert, 7, row.time);
                       sqlite3_bind_int(insert, 8, row.status);
                       sqlite3_bind_int(insert, 9, row.direction);
                       sqlite3_bind_int(insert, 10, row.errCode);
                       BindText(insert, 11, row.dialled);
                       Check(sqlite3_step(insert), db);
                       sqlite3_reset(insert);
                   }
                   sqlite3_finalize(insert);
                   Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
               }));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The store's load over the whole table: parse both parties, check, keep, sort.
void StoreLoadCalls(benchmark::State& state) {
    World& w = TheWorld();
    // A separate history object that reads what the last save left in the database; ClearAll
    // before each read means the count check sees only that read.
    MeasuredHistory history(w.profile.get());
    for (auto _ : state) {
        history.ClearAll();
        Record(state, "load calls/store", Timed([&] { history.ReadCalls(kRows); }));
        // A shortfall ends the benchmark with an error instead of timing a partial load.
        if (history.GetCalls().size() != static_cast<size_t>(kRows)) {
            state.SkipWithError("not every call was loaded");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void FloorLoadCalls(benchmark::State& state) {
    World& w = TheWorld();
    sqlite3* db = w.db->Handle();
    for (auto _ : state) {
        // Declared outside the timed lambda, so freeing 100,000 rows at the end of the iteration
        // is not timed.
        std::vector<PlainCall> rows;
        Record(state, "load calls/floor", Timed([&] {
                   sqlite3_stmt* query = nullptr;
                   Check(sqlite3_prepare_v2(db,
                                            "SELECT * FROM calls WHERE calltype > 0 AND "
                                            "calltype < 6 ORDER BY id DESC LIMIT 100000;",
                                            -1, &query, nullptr),
                         db);
                   while (sqlite3_step(query) == SQLITE_ROW) {
                       rows.push_back({sqlite3_column_int64(query, 0), ColumnText(query, 1),
                                       ColumnText(query, 2), sqlite3_column_int(query, 3),
                                       sqlite3_column_int(query, 4), sqlite3_column_int64(query, 5),
                                       sqlite3_column_int(query, 6), ColumnText(query, 7)});
                   }
                   sqlite3_finalize(query);
               }));
        // Keeps the read rows observable, so the loop that fills them is not dropped.
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void StoreLoadMessages(benchmark::State& state) {
    World& w = TheWorld();
    MeasuredHistory history(w.profile.get());
    for (auto _ : state) {
        history.ClearAll();
        Record(state, "load messages/store", Timed([&] { history.ReadMessages(kRows); }));
        if (history.GetMessages().size() != static_cast<size_t>(kRows)) {
            state.SkipWithError("not every message was loaded");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void FloorLoadMessages(benchmark::State& state) {
    World& w = TheWorld();
    sqlite3* db = w.db->Handle();
    for (auto _ : state) {
        std::vector<PlainMessage> rows;
        Record(state, "load messages/floor", Timed([&] {
                   sqlite3_stmt* query = nullptr;
                   Check(sqlite3_prepare_v2(db,
                                            "SELECT * FROM messages ORDER BY id DESC LIMIT 100000;",
                                            -1, &query, nullptr),
                         db);
                   while (sqlite3_step(query) == SQLITE_ROW) {
                       rows.push_back({sqlite3_column_int64(query, 0), ColumnText(query, 1),
                                       ColumnText(query, 2), ColumnText(query, 3),
                                       ColumnText(query, 4), ColumnText(query, 5),
                                       sqlite3_column_int64(query, 6), sqlite3_column_int(query, 7),
                                       sqlite3_column_int(query, 8), sqlite3_column_int(query, 9),
                                       ColumnText(query, 10)});
                   }
                   sqlite3_finalize(query);
               }));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// A burst of 1,000 arriving messages into the history as start-up leaves it (the newest 500
// read from a table of 100,000 rows): kept, sorted and written in one transaction, as the
// messenger stores what arrives together.
constexpr int kBurst = 1000;

void StoreArrivingBurst(benchmark::State& state) {
    World& w = TheWorld();
    // The burst copies the first kBurst in-memory messages as new incoming ones: id 0, unsaved 1,
    // times 1800000000 and up, later than any stored row.
    std::vector<MessageRecord> burst;
    for (int i = 0; i < kBurst; ++i) {
        MessageRecord message = w.history->MutableMessages()[static_cast<size_t>(i)]->record;
        message.id = 0;
        message.direction = 0;
        message.unsaved = 1;
        message.time = 1800000000 + i;
        burst.push_back(message);
    }
    for (auto _ : state) {
        // A fresh history with the start-up read each run, both untimed; only AddMessages is timed
        // below.
        MeasuredHistory history(w.profile.get());
        history.ReadMessages(CHistoryManager::kLoadLimit);
        std::vector<uint64_t> ids;
        Record(state, "arriving burst/store", Timed([&] { ids = history.AddMessages(burst); }));
        // One id per arriving message, and the in-memory list grown by exactly kBurst over the
        // kLoadLimit messages read.
        if (ids.size() != static_cast<size_t>(kBurst) ||
            history.GetMessages().size() !=
                static_cast<size_t>(kBurst + CHistoryManager::kLoadLimit)) {
            state.SkipWithError("not every message was kept");
            break;
        }
        // Only burst rows have times this late, so this brings the table back to kRows rows for
        // the next run.
        w.db->Execute("DELETE FROM messages WHERE msg_time >= 1800000000;");
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

// Saves run first: the loads read what they wrote.
BENCHMARK(FloorSaveCalls)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreSaveCalls)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorSaveMessages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreSaveMessages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
// The floor load reads what StoreSaveCalls wrote last, since it runs just before.
BENCHMARK(FloorLoadCalls)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreLoadCalls)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorLoadMessages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreLoadMessages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreArrivingBurst)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The figures go unused; every number here is a median from g_runs.
const BenchGoals kGoals([](const FigureReporter&) {
    std::printf("%d rows, median of the runs\n", kRows);
    std::printf("%-16s %12s %12s %8s\n", "", "store ms", "floor ms", "ratio");
    const char* const kMeasurements[] = {"save calls", "save messages", "load calls",
                                         "load messages"};
    for (const char* what : kMeasurements) {
        // For example, a store median of 0.180 s against a floor median of 0.120 s prints 180.0,
        // 120.0 and a ratio of 1.50.
        auto store = MedianSeconds(std::string(what) + "/store");
        auto floor = MedianSeconds(std::string(what) + "/floor");
        // A measurement with no runs on either side leaves its row out of the table.
        if (store && floor) {
            std::printf("%-16s %12.1f %12.1f %8.2f\n", what, *store * 1e3, *floor * 1e3,
                        *store / *floor);
        }
    }
    for (const char* what : kMeasurements) {
        PrintGoal(std::string(what) + " of 100,000 rows within 2x of bare SQLite (median)",
                  Ratio(MedianSeconds(std::string(what) + "/store"),
                        MedianSeconds(std::string(what) + "/floor")),
                  GoalBound::Under, 2.0, "%.2fx");
    }
    // The burst is judged on its own median time, since there is no floor to compare it with.
    PrintGoal("1,000 arriving messages kept and written in under 100 ms (median)",
              Milliseconds(MedianSeconds("arriving burst/store")), GoalBound::Under, 100.0,
              "%.1f ms");
});

}  // namespace
