#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "HistoryRecords.h"
#include "StoreTestSupport.h"
#include "history/CHistoryManager.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "platform/ProfileKeyStore.h"
#include "profile/DefaultAccount.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"

// One value read from the file as any SQLite reader reads it, through SQLite's own file layer:
// a companion still beside the file would be played into it here. Empty when it cannot be read.
inline std::string ReadPlainly(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW && sqlite3_column_text(query, 0) != nullptr) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return value;
}

// The default account's profile as the console opens it at the start, in a base folder of the
// test's, with her calls and her server, and what arrives from the exchange while it runs: each
// call written by the history's writer, driven by the test's loop and clock.
class HerProfile : public ::testing::Test {
protected:
    static constexpr int kFirstCalls = 20;
    static constexpr int kLaterCalls = 30;
    static constexpr int kArriving = 5;
    static constexpr const char* kServer = "10.1.2.3";

    // The profile's base folder as the console is given it; the test's folder unless told.
    virtual std::string Base() const { return dir->Base(); }
    std::string Folder() const { return Base() + "lumo/"; }

    // Opens the profile, sets her server and gives it the first calls.
    void MakeFirstCalls() {
        ASSERT_NO_FATAL_FAILURE(Open());
        HudConfig& hud = profile->GetConfig()->GetHudConfig();
        hud.serverAddress = kServer;
        hud.queueSipPhone = "101@pbx";
        hud.initialSetup = 0;
        hud.changed = 1;
        ASSERT_TRUE(profile->GetConfig()->SaveHudSettings());
        Arrive(0, kFirstCalls);
    }

    void Open() {
        profile = std::make_unique<WinProfile>(Base(), &log.stream);
        profile->SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile->SetMessageSink([this](const std::string& text) { told.push_back(text); });
        ASSERT_TRUE(OpenProfileAtStartUp(*profile, DefaultAccountSettings{})) << log.Text();
        profile->GetHistoryManager()->StartRetries(loop);
    }
    void Close() { profile.reset(); }

    // Calls from the exchange, each written by the history's writer, numbered from first; the
    // writer's rounds come back and the retries run until nothing waits.
    void Arrive(int first, int calls) {
        CHistoryManager& history = *profile->GetHistoryManager();
        for (int n = first; n < first + calls; ++n) {
            history.AddCall(CallFrom(std::to_string(200 + n % 50) + "@pbx", 1800000000 + n));
        }
        for (int round = 0; round < 5; ++round) {
            history.FinishWrites();
            loop.RunUntilIdle();
            clock.Advance(CHistoryManager::kRetryInterval);
            loop.RunUntilIdle();
        }
        history.FinishWrites();
    }

    // What the console writes into config.db while it runs: a setting the operator changes.
    void SaveASetting() {
        HudConfig& hud = profile->GetConfig()->GetHudConfig();
        hud.cardType = hud.cardType == 1 ? 2 : 1;
        hud.changed = 1;
        EXPECT_TRUE(profile->GetConfig()->SaveHudSettings());
    }

    CapturedLog log;
    std::unique_ptr<TempDir> dir;
    ManualClock clock;
    HeadlessLoop loop{clock};
    std::unique_ptr<WinProfile> profile;
    std::vector<std::string> told;
};
