// Settings that delete the histories ask first, in the running console, and the question names
// every stored call and message, not the few the panes hold: a new server asks as a new user
// name does, and No keeps the histories with the server and user name they belong to.
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "history/CHistoryManager.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "setup/CPropertyPage.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/ProfileDamage.h"

namespace {

class HistoryQuestion : public WholeProgram {
protected:
    HudConfig& ProfileHud() const { return app->GetProfile()->GetConfig()->GetHudConfig(); }
    SQLiteDatabase& HistoryDb() const { return *app->GetProfile()->GetHistoryDb(); }

    int StoredRows(const char* table) const {
        SQLiteStatement q(HistoryDb());
        q.Sql(std::string("SELECT count(*) AS n FROM ") + table + ";");
        return q.FetchRow() ? q.GetColumnInt("n") : -1;
    }

    // The settings sheet as the menu opens it, with one box of the connection page typed into
    // and OK pressed; the questions it asks are answered by answer and collected in asked.
    void ChangeConnectionBox(const char* box, const char* text, bool answer,
                             std::vector<std::string>& asked) {
        SetupDialogs::HookGuard hooks(
            SetupDialogsOf(),
            [&](QDialog& shown) {
                auto* sheet = qobject_cast<CPropertySheet*>(&shown);
                if (sheet == nullptr) {
                    return 0;
                }
                for (int i = 0; i < sheet->GetPageCount(); ++i) {
                    CPropertyPage* page = sheet->GetPage(i);
                    if (page->objectName() == QLatin1String("connectionPage")) {
                        sheet->SetActivePage(page);
                        page->findChild<QLineEdit*>(QLatin1String(box))
                            ->setText(QString::fromLatin1(text));
                    }
                }
                sheet->PressOk();
                // The settings are written away from the GUI thread: the answer comes through
                // the loop.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->IsSaving(); }, 30000));
                return sheet->result();
            },
            [](const QString& message, SetupDialogs::MessageIcon) {
                ADD_FAILURE() << "unexpected message: " << message.toStdString();
            },
            [&](const QString& question) {
                asked.push_back(question.toStdString());
                return answer;
            });
        Frame().OnCommand(kCmdSettingsSheet);
    }
};

TEST_F(HistoryQuestion, EveryChangeThatDeletesTheHistoriesAsksAndCountsWhatIsStored) {
    struct Row {
        const char* what;
        const char* box;
        const char* text;  // the new value: still this machine, so the console reconnects here
        bool yes;
        const char* question;
    };
    const Row rows[] = {
        {"new server, declined", "serverAddress", "localhost", false,
         "Changing the server deletes the call history (calls: 600) and the message history "
         "(messages: 7). Continue?"},
        {"new user name, declined", "userName", "201", false,
         "Changing the user name deletes the call history (calls: 600) and the message history "
         "(messages: 7). Continue?"},
        {"new server, accepted", "serverAddress", "localhost", true,
         "Changing the server deletes the call history (calls: 600) and the message history "
         "(messages: 7). Continue?"},
    };
    StartExchange();
    StartConsole();
    SignIn();
    // The panes show one filter of the calls at most.
    app->GetProfile()->GetHistoryManager()->SetCallFilter(CHistoryManager::kCallType3);
    // More calls than a start loads, of every type, stored behind the panes' backs.
    StoreHistoryRows(HistoryDb(), 600, 7);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string server = ProfileHud().serverAddress;
        const std::string user = ProfileHud().username;
        std::vector<std::string> asked;
        ChangeConnectionBox(row.box, row.text, row.yes, asked);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], row.question);
        if (!row.yes) {
            EXPECT_EQ(ProfileHud().serverAddress, server);
            EXPECT_EQ(ProfileHud().username, user);
            EXPECT_EQ(StoredRows("calls"), 600);
            EXPECT_EQ(StoredRows("messages"), 7);
            continue;
        }
        EXPECT_EQ(ProfileHud().serverAddress, row.text);
        // The calls' rows go on the history writer's thread.
        ASSERT_TRUE(
            ProcessUntil([&] { return !app->GetProfile()->GetHistoryManager()->IsClearing(); }));
        EXPECT_EQ(StoredRows("calls"), 0);
        EXPECT_EQ(StoredRows("messages"), 0);
    }
}

}  // namespace
