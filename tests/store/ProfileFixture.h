#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StoreTestSupport.h"
#include "profile/ProfileAccount.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"

// A signed-in profile in a temporary base folder (or the one given), as the application opens
// it at start-up.
struct LoadedProfile {
    LoadedProfile() { Open(); }
    explicit LoadedProfile(std::string baseFolder) : base(std::move(baseFolder)) { Open(); }

    // Opens the same folder again as a new run of the program would.
    void Reopen() {
        profile.reset();
        Open();
    }

    WinProfile& operator*() { return *profile; }
    WinProfile* operator->() { return profile.get(); }

    CapturedLog log;
    TempDir dir;
    std::string base;  // empty: dir's
    std::unique_ptr<WinProfile> profile;

private:
    void Open() {
        profile = std::make_unique<WinProfile>(base.empty() ? dir.Base() : base, &log.stream);
        profile->SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        if (profile->GetAccounts() == 0) {
            ProfileAccount account;
            account.user = "101";
            account.password = "pw";
            account.logged = 1;
            account.login_time = "01-02-2024 10:11:12";
            profile->CreateProfile(account);
            profile->GetAccounts();
        }
        loaded = profile->LoadProfile();
    }

public:
    bool loaded = false;
};

// A loaded profile of account "101" in a temporary base folder, its key in a key file.
class ProfileFixture : public ::testing::Test {
protected:
    void SetUp() override { Open(true); }

    void Open(bool create) {
        profile_ = std::make_unique<WinProfile>(dir_.Base(), &log_.stream);
        profile_->SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile_->GetAccounts();
        if (create) {
            ProfileAccount account;
            account.user = "101";
            account.password = "account-secret-101";
            account.logged = 1;
            ASSERT_TRUE(profile_->CreateProfile(account));
            profile_->GetAccounts();
        }
        ASSERT_TRUE(profile_->LoadProfile());
    }
    // Closes everything and opens the same profile again, as a restart does.
    void Reopen() {
        profile_.reset();
        Open(false);
    }
    WinConfig& Config() { return *profile_->GetConfig(); }
    SQLiteDatabase& ConfigDb() { return *profile_->GetConfigDb(); }
    std::string ConfigFile() const { return dir_.Base() + "101/config.db"; }

    std::string Value(const char* table, const char* key) {
        SQLiteStatement q(ConfigDb());
        q.Sql(std::string("SELECT value FROM ") + table + " WHERE key=?;");
        q.BindString(1, key);
        return q.FetchRow() ? q.GetColumnString("value") : std::string("<none>");
    }
    int Count(const char* table) {
        SQLiteStatement q(ConfigDb());
        q.Sql(std::string("SELECT count(*) AS n FROM ") + table + ";");
        q.FetchRow();
        return q.GetColumnInt("n");
    }
    void Put(const char* table, const char* key, const char* value) {
        SQLiteStatement q(ConfigDb());
        q.Sql(std::string("INSERT OR REPLACE INTO ") + table + " (key, value) VALUES (?, ?);");
        q.BindString(1, key);
        q.BindString(2, value);
        q.ExecuteAndFree();
    }

    CapturedLog log_;
    TempDir dir_;
    std::unique_ptr<WinProfile> profile_;
};
