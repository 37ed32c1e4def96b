// The whole program while the files of its stores are deleted or replaced under it: the operator
// is told once what happened and where the other file went, no failure to save is claimed, what
// arrives afterwards is saved into a new file of the profile's own, and the exit drops nothing.
#include <sqlite3.h>

#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "frame/CMainFrame.h"
#include "history/CHistoryManager.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"
#include "start/ExitCodes.h"
#include "start/HistoryNotices.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/StoreStamp.h"
#include "support/CallRecordNotice.h"

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

// A value the file's query gives; -1 while no file is there.
int64_t Scalar(const std::string& path, const std::string& sql) {
    if (!fs::exists(path)) {
        return -1;
    }
    try {
        SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
        SQLiteStatement query(reader);
        query.Sql(sql);
        return query.FetchRow() ? query.GetColumnInt64(0) : -1;
    } catch (const SQLiteException&) {
        return -1;
    }
}

std::string Text(const std::string& path, const std::string& sql) {
    SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
    SQLiteStatement query(reader);
    query.Sql(sql);
    return query.FetchRow() ? query.GetColumnString(0) : std::string("<none>");
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StoreFileGone : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange();
        CHalyxApp::Setup setup = ConsoleSetup();
        setup.messageBox = [this](const std::string& text) { boxes.push_back(text); };
        WriteConsoleProfile(setup);
        LaunchConsole(std::move(setup));
        SignIn();
        const std::optional<RecordedDocument> records = WaitSubscription(2);
        ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
        subscription = records->id;
        onItsLink.link = records->link;
        folder = app->GetProfile()->GetProfileFolder() + "/";
    }

    CHistoryManager& Store() const { return *app->GetProfile()->GetHistoryManager(); }
    void ReportCalls(int first, int count) {
        json notices = json::array();
        for (int n = first; n < first + count; ++n) {
            notices.push_back(CallRecordNotice(subscription, n));
        }
        ASSERT_TRUE(exchange.Send(notices, onItsLink));
    }
    // The messages arrive one by one; each is answered taken or not.
    void SendMessages(int first, int count) {
        for (int n = first; n < first + count; ++n) {
            const int since = exchange.NextIndex();
            const std::string id = std::to_string(7000 + n);
            ASSERT_TRUE(exchange.Send(
                json::array({{{"method", kCallService + "imarrived"},
                              {"params", ArrivedIm("\"Ann Baker\"<pbx:201>",
                                                   "message " + std::to_string(n), id)}}}),
                onItsLink));
            const std::optional<RecordedDocument> answer =
                WaitDocument({{"method", "responseim"}, {"id", id}}, since);
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(answer->params.at(1), true) << "message " << n << " was not taken";
        }
    }
    std::vector<std::string> BoxesWith(const std::string& words) const {
        std::vector<std::string> found;
        for (const std::string& text : boxes) {
            if (text.find(words) != std::string::npos) {
                found.push_back(text);
            }
        }
        return found;
    }
    // The notices of a store's file that went: boxes that do not wait for the operator, for calls
    // and messages go on arriving.
    std::vector<std::string> FileNotices() const {
        std::vector<std::string> texts;
        for (QMessageBox* box : Frame().findChildren<QMessageBox*>(kStoreFileNotice)) {
            EXPECT_FALSE(box->isModal());
            texts.push_back(box->text().toStdString());
        }
        return texts;
    }
    QList<QMessageBox*> SaveFailureNotices() const {
        return Frame().findChildren<QMessageBox*>(kHistorySaveFailureNotice);
    }

    std::vector<std::string> boxes;
    std::string subscription;
    SendOptions onItsLink;
    std::string folder;
};

// history.db is deleted, or another program's database renamed over it, after 3 calls and a
// message were saved; 50 call records and 5 messages follow. The operator is told once, in a box
// that names the file (and where the other file was kept), never that saving failed; every
// message is taken; the new history.db bears the profile's mark and holds all 53 calls and 6
// messages; the exit drops nothing and ends well.
struct HistoryLoss {
    const char* what;
    bool deleted;
};
void PrintTo(const HistoryLoss& loss, std::ostream* out) {
    *out << loss.what;
}

class HistoryFileGone : public StoreFileGone, public ::testing::WithParamInterface<HistoryLoss> {};

TEST_P(HistoryFileGone, ItIsToldAndEverythingIsSavedAnew) {
    const HistoryLoss& row = GetParam();
    {
        const std::string path = folder + "history.db";
        ReportCalls(1, 3);
        SendMessages(1, 1);
        ASSERT_TRUE(ProcessUntil([&] { return Scalar(path, "SELECT count(*) FROM calls;") == 3; }));
        boxes.clear();

        std::string strangerBytes;
        if (row.deleted) {
            fs::remove(path);
        } else {
            const std::string aside = dir.path().toStdString() + "/invoices.db";
            {
                SQLiteDatabase other(aside);
                other.Execute("CREATE TABLE invoices (number INTEGER, amount REAL);");
                other.Execute("INSERT INTO invoices VALUES (1, 9.5);");
            }
            strangerBytes = ReadBytes(aside);
            fs::rename(aside, path);
        }
        ReportCalls(4, 50);
        SendMessages(2, 5);
        ASSERT_TRUE(ProcessUntil([&] {
            return Scalar(path, "SELECT count(*) FROM calls;") == 53 && Store().UnsavedCount() == 0;
        })) << Log();

        const std::vector<std::string> told = FileNotices();
        ASSERT_EQ(told.size(), 1u) << Log();
        EXPECT_NE(told[0].find(row.deleted ? "was deleted while the console ran"
                                           : "was replaced by another file while the console ran"),
                  std::string::npos)
            << told[0];
        EXPECT_TRUE(boxes.empty()) << "no box waits for the operator: " << boxes.front();
        EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
        EXPECT_TRUE(SaveFailureNotices().empty()) << "no failure to save is claimed";
        if (!row.deleted) {
            bool keptAsItWas = false;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().string();
                if (name.find("history.unreadable-") != std::string::npos &&
                    told[0].find(name) != std::string::npos) {
                    keptAsItWas = ReadBytes(name) == strangerBytes;
                }
            }
            EXPECT_TRUE(keptAsItWas) << "the other file is named and never written to";
        }
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM messages;"), 6);
        EXPECT_EQ(Scalar(path, "PRAGMA application_id;"), kStoreApplicationId);

        ExitConsole();
        EXPECT_TRUE(BoxesWith("is lost now that the console closes").empty());
        EXPECT_EQ(app->ExitInstance(), kExitSuccess);
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM calls;"), 53);
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, HistoryFileGone,
                         ::testing::Values(HistoryLoss{"deleted", true},
                                           HistoryLoss{"replaced by another program's database",
                                                       false}));

// config.db is deleted while the console runs: the exit makes a new one with every setting the
// console holds and tells it, so the next start signs in as before, not with the setup wizard.
TEST_F(StoreFileGone, ASettingsFileDeletedWhileRunningIsMadeAnewAtTheExit) {
    const std::string path = folder + "config.db";
    const std::string server = Text(path, "SELECT value FROM hudcfg WHERE key='ServerAddress';");
    ASSERT_NE(server, "<none>");
    fs::remove(path);
    boxes.clear();

    ExitConsole();
    const std::vector<std::string> told = FileNotices();
    ASSERT_EQ(told.size(), 1u) << Log();
    EXPECT_NE(told[0].find("was deleted while the console ran"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
    EXPECT_EQ(app->ExitInstance(), kExitSuccess);
    app.reset();
    EXPECT_EQ(Scalar(path, "SELECT count(*) FROM hudcfg WHERE key='InitialSetup' AND value='0';"),
              1)
        << "no setup wizard at the next start";
    EXPECT_EQ(Text(path, "SELECT value FROM hudcfg WHERE key='ServerAddress';"), server);
    EXPECT_EQ(Scalar(path, "SELECT count(*) FROM watchcfg WHERE extension IN ('201', '202');"), 2)
        << "the watched extensions";
    EXPECT_EQ(Scalar(path, "PRAGMA application_id;"), kStoreApplicationId);
}

}  // namespace
