/*
 * Checks that the history manager's last message id follows the records added through a signed-in
 * profile and is read back when the profile is opened again from the same folder. The fixture
 * makes a temporary folder, opens a WinProfile there with file-only key storage, and creates and
 * loads one logged-in account. TearDown drops the profile before the folder is removed. The test
 * adds three records, each numbered one past LastMessageId, and then reopens the profile to
 * compare the stored largest id.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "history/CHistoryManager.h"
#include "history/MessageRecord.h"
#include "profile/ProfileAccount.h"
#include "profile/WinProfile.h"

namespace {

// Builds a record with the fields below set to non-default values, so a test can tell a stored
// copy from an empty record.
MessageRecord Filled() {
    MessageRecord record;
    record.id = 9;
    record.direction = 1;
    record.dialledNumber = "101";
    record.requestId = 77;
    record.unsaved = 0;
    record.time = 1700000000;
    record.deliveryStatus = 2;
    record.sender = HistoryParty{"Ann", "101@pbx", "\"Ann\" 101@pbx", "101", "101"};
    record.recipient = HistoryParty{"Bob", "202@pbx", "\"Bob\" 202@pbx", "202", "202"};
    record.body = "hello";
    record.type = "text";
    record.subtype = "plain";
    record.errorCode = 3;
    return record;
}

// A signed-in profile in a temporary folder that can be opened again as a new run would.
struct HistoryProfile : ::testing::Test {
    void SetUp() override {
        char pattern[] = "/tmp/halyx-ids-XXXXXX";
        // mkdtemp rewrites the trailing XXXXXX in place and returns null on failure; a fatal
        // assertion here ends SetUp, and gtest then skips the test body.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = std::string(pattern) + "/";
        Open();
        ProfileAccount account;
        account.user = "200";
        account.password = "pw";
        account.logged = 1;
        ASSERT_TRUE(profile->CreateProfile(account));
        // The account list is read again after the account is created and before LoadProfile runs.
        profile->GetAccounts();
        ASSERT_TRUE(profile->LoadProfile());
    }
    void TearDown() override {
        // The profile is destroyed first so it lets go of its files before the folder is deleted.
        profile.reset();
        std::filesystem::remove_all(folder);
    }
    // Builds a fresh, unloaded profile on the same folder; SetUp uses it, and the test uses it
    // again to act as a new run, which must call LoadProfile itself.
    void Open() {
        profile = std::make_unique<WinProfile>(folder, nullptr);
        profile->SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile->GetAccounts();
    }
    std::string folder;
    std::unique_ptr<WinProfile> profile;
};

TEST_F(HistoryProfile, NewRecordsContinueAfterTheLargestStoredId) {
    // A freshly created profile holds no messages, so the last id starts at 0.
    EXPECT_EQ(0u, profile->GetHistoryManager()->LastMessageId());
    for (int i = 0; i < 3; ++i) {
        CHistoryManager& history = *profile->GetHistoryManager();
        MessageRecord record = Filled();
        // Starting from an empty store this yields ids 1, 2 and 3, and AddMessage is expected to
        // hand back the id it was given.
        record.id = history.LastMessageId() + 1;
        record.unsaved = 1;
        EXPECT_EQ(record.id, history.AddMessage(record));
        EXPECT_EQ(record.id, history.LastMessageId());
    }
    const uint64_t largest = profile->GetHistoryManager()->LastMessageId();
    ASSERT_GE(largest, 3u);

    // The next run starts counting from what the store holds.
    profile.reset();
    Open();
    // Open does not load, so the reopened profile must be loaded before its history manager is
    // asked.
    ASSERT_TRUE(profile->LoadProfile());
    EXPECT_EQ(largest, profile->GetHistoryManager()->LastMessageId());
    EXPECT_EQ(largest + 1, profile->GetHistoryManager()->LastMessageId() + 1);
}

}  // namespace
