// The settings windows and the update check in the running console: what OK applies reaches the
// cards, a new user name asks before the histories go, and the operator's update check says
// what it found, or why it found nothing.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "cards/CHalyxWatchView.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "frame/FrameUpdateCheck.h"
#include "history/CHistoryManager.h"
#include "platform/qt/AppSettingsFile.h"
#include "profile/GeneralConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "setup/CDownloadDlg.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropPageWatchExt.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"
#include "support/RefusingPort.h"
#include "support/UpdateServer.h"
#include "update/UpdaterStatus.h"
#include "watch/WatchedPhone.h"

namespace {

class SettingsInUse : public WholeProgram {
protected:
    // The exchange starts first and the console second, and signing in comes last; the update
    // check test below calls these steps itself so that it can write the console's settings file
    // between the first two.
    void Start() {
        StartExchange();
        StartConsole();
        SignIn();
    }

    // This is the live profile, not a copy: a test can change it before the sheet opens, as the
    // first test adds an offered extension, and can read afterwards what OK wrote into it.
    HudConfig& ProfileHud() const { return app->GetProfile()->GetConfig()->GetHudConfig(); }
    CHistoryManager& HistoryStore() const { return *app->GetProfile()->GetHistoryManager(); }

    // Opens the settings sheet as the menu does; edit plays the operator on the open sheet and
    // presses OK. Dialogs the sheet opens go to dialog.
    void EditSettings(const std::function<void(CPropertySheet&)>& edit,
                      const std::function<int(QDialog&)>& dialog = {},
                      const std::function<bool(const QString&)>& question = {}) {
        // While OnCommand below runs, every dialog the command shows comes through the first hook,
        // and a message box fails the test. A question goes to question, whose answer the command
        // then acts on.
        SetupDialogs::HookGuard hooks(
            SetupDialogsOf(),
            [&](QDialog& shown) {
                // The dialogs the sheet opens while edit runs, such as the one opened by
                // page->OnAdd(), come back into this same hook. The cast tells the sheet apart
                // from them, so only the sheet is edited and given OK.
                if (auto* sheet = qobject_cast<CPropertySheet*>(&shown)) {
                    edit(*sheet);
                    sheet->PressOk();
                    // The settings are written away from the GUI thread: the answer comes
                    // through the loop.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->IsSaving(); }, 30000));
                    return sheet->result();
                }
                // When no dialog handler is given, 0 is QDialog::Rejected, so any other dialog is
                // turned down.
                return dialog ? dialog(shown) : 0;
            },
            [](const QString& text, SetupDialogs::MessageIcon) {
                ADD_FAILURE() << "unexpected message: " << text.toStdString();
            },
            question);
        Frame().OnCommand(kCmdSettingsSheet);
    }

    // The pages are searched in order for the first whose objectName matches. On no match the test
    // is marked failed but goes on with nullptr.
    static CPropertyPage* Page(CPropertySheet& sheet, const char* name) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            if (sheet.GetPage(i)->objectName() == QLatin1String(name)) {
                return sheet.GetPage(i);
            }
        }
        ADD_FAILURE() << "no page " << name;
        return nullptr;
    }
    // The page is made active before its box is filled. A failed ASSERT here returns only from
    // this helper, not from the test.
    static void Type(CPropertySheet& sheet, const char* page, const char* box, const char* text) {
        CPropertyPage* shown = Page(sheet, page);
        ASSERT_TRUE(sheet.SetActivePage(shown));
        auto* edit = shown->findChild<QLineEdit*>(QLatin1String(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->setText(QString::fromLatin1(text));
    }

    // The text of the next message box the frame shows, which is then closed.
    std::string NextMessageBox(const std::function<void()>& act) {
        std::string text;
        // A timer with a zero interval fires on each pass of the event loop. That includes the
        // loop of the modal box that act blocks in, so the box is read and accepted from inside
        // it.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible()) {
                text = box->text().toStdString();
                box->accept();
            }
        });
        probe.start(0);
        act();
        // A box with empty text counts as no box, so the wait runs on until it times out.
        EXPECT_TRUE(ProcessUntil([&] { return !text.empty(); })) << "no message box";
        return text;
    }
};

TEST_F(SettingsInUse, AnExtensionWatchedInTheSameOkAsAConnectionChangeGetsItsCard) {
    Start();
    HUDExtension offered;
    offered.extension = "218";
    offered.name = "Ext 218";
    offered.type = 1;
    ProfileHud().hudExtensions.push_back(offered);
    // The test relies on the timeout starting at 30, so that typing 31 is a real change made in
    // the same OK as the new watched extension.
    ASSERT_EQ(ProfileHud().requestTimeout, 30);

    EditSettings(
        [&](CPropertySheet& sheet) {
            Type(sheet, "connectionPage", "requestTimeout", "31");
            auto* page = static_cast<CPropPageWatchExt*>(Page(sheet, "watchedPage"));
            ASSERT_TRUE(sheet.SetActivePage(page));
            page->OnAdd();
        },
        [](QDialog& shown) {
            auto& add = dynamic_cast<CDownloadDlg&>(shown);
            for (int row = 0; row < add.List().RowCount(); ++row) {
                // Only the row for 218 is checked; every other offered row is cleared, so exactly
                // one extension is added.
                add.List().SetCheck(row, add.List().ItemText(row, 0) == "218");
            }
            add.OnAdd();
            return add.result();
        });

    EXPECT_EQ(ProfileHud().requestTimeout, 31);
    ASSERT_NE(ProfileHud().FindWatchExtension("218"), nullptr);
    EXPECT_TRUE(ProcessUntil([&] {
        WatchedPhone* phone = Phone("218");
        return phone != nullptr && WatchView().HasCard(*phone);
    })) << "no card for 218\n"
        << Log();
    EXPECT_NE(Log().find("Add to register list, Ext: 218"), std::string::npos);
}

TEST_F(SettingsInUse, ANewUserNameAsksBeforeTheHistoriesGo) {
    Start();
    for (int i = 0; i < 3; ++i) {
        CallHistoryRecord call;
        call.dialledNumber = "20" + std::to_string(i);
        call.startTime = 1700000000 + i;
        call.callType = 1;
        HistoryStore().AddCall(call);
    }
    MessageRecord message;
    message.sender.storedText = "\"Ann\" <201@pbx.local>";
    message.sender.Parse();
    message.body = "hello";
    HistoryStore().AddMessage(message);
    const size_t calls = HistoryStore().GetCalls().size();
    // The count is taken once, before either answer, and both questions must quote it. The three
    // calls added above are the least it can be.
    ASSERT_GE(calls, 3u);

    struct Answer {
        bool yes;
        const char* user;  // the profile's user name afterwards
        bool historiesKept;
    };
    // The order matters. The refusal comes first, so the histories still hold 3 or more calls and
    // 1 message when the question comes again; the second time, yes moves the user from 200 to 201
    // and empties both histories.
    const Answer answers[] = {{false, "200", true}, {true, "201", false}};
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.yes ? "yes" : "no");
        std::vector<std::string> asked;
        EditSettings(
            [&](CPropertySheet& sheet) { Type(sheet, "connectionPage", "userName", "201"); }, {},
            [&](const QString& text) {
                asked.push_back(text.toStdString());
                return answer.yes;
            });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Changing the user name deletes the call history (calls: " +
                                std::to_string(calls) +
                                ") and the message history (messages: 1). Continue?");
        EXPECT_EQ(ProfileHud().username, answer.user);
        EXPECT_EQ(!HistoryStore().GetCalls().empty(), answer.historiesKept);
        EXPECT_EQ(!HistoryStore().GetMessages().empty(), answer.historiesKept);
    }
}

#if HALYX_UPDATER
TEST_F(SettingsInUse, CheckForUpdatesSaysWhyItFoundNothing) {
    UpdateServer server;
    ASSERT_TRUE(server.Start(kUpdateKeyHex)) << server.LastError();
    // This URL is built while the server still runs, because the last case stops the server and
    // then uses it.
    const std::string stoppedUrl = server.BaseUrl("version=0.0.0.1");
    RefusingPort refusing;
    StartExchange();
    AppSettingsFile(ConsoleSetup().settingsPath)
        .SetString("Update", "DescriptionKey", kUpdateKeyHex);
    AppSettingsFile(ConsoleSetup().settingsPath).SetString("Update", "DescriptionIV", kUpdateIvHex);
    StartConsole();
    SignIn();
    // The automatic check after the first connection ended quietly; what follows is the
    // operator's.
    Frame().Updates()->OnUpdateResult(kUpdateNotRequired, 1);
    struct Case {
        const char* what;
        std::function<std::string()> url;
        std::string text;
    };
    const std::string unreachable =
        "The check for updates failed. The update server could not be reached.";
    // The stopped server must be the last case: check.url() stops it, and the first case needs it
    // answering. A port where nothing listens and a server that has gone must both give the same
    // unreachable text.
    const Case cases[] = {
        {"nothing newer", [&] { return server.BaseUrl("version=0.0.0.1"); },
         "You already have the latest version of Halyx installed."},
        {"nothing listens",
         [&] {
             return "http://127.0.0.1:" + std::to_string(refusing.Port()) +
                    GeneralConfig::kDownloadPath;
         },
         unreachable},
        {"server stopped",
         [&] {
             server.Stop();
             return stoppedUrl;
         },
         unreachable},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.what);
        // The URL is read only here, so the third case's Stop happens just before its own check.
        app->GetProfile()->GetConfig()->GetGeneralConfig().updateServer = check.url();
        const std::string text = NextMessageBox([&] { Frame().OnCheckForUpdates(); });
        EXPECT_EQ(text, check.text);
        // Each check has to be over, with its updater gone, before the next one starts.
        ASSERT_TRUE(ProcessUntil([&] { return !Frame().Updates()->HasUpdater(); }));
    }
}
#endif

TEST_F(SettingsInUse, ASortOfTheWatchedListIsWhatTheSettingsShowNextTime) {
    StartExchange();
    StartConsole({"203", "201", "202"});
    SignIn();
    // The profile's own order of watched extensions, without the queue phone's entry.
    const auto listed = [&] {
        std::vector<std::string> numbers;
        for (const WatchExtension& entry : ProfileHud().watchExtensions) {
            if (entry.extension != ProfileHud().queueSipPhone) {
                numbers.push_back(entry.extension);
            }
        }
        return numbers;
    };
    const auto shown = [&](CPropertySheet& sheet) {
        auto* page = static_cast<CPropPageWatchExt*>(Page(sheet, "watchedPage"));
        EXPECT_TRUE(sheet.SetActivePage(page));
        std::vector<std::string> numbers;
        for (int row = 0; row < page->List().RowCount(); ++row) {
            numbers.push_back(page->List().ItemText(row, 0).toStdString());
        }
        return numbers;
    };
    ASSERT_EQ(listed(), (std::vector<std::string>{"203", "201", "202"}));
    EditSettings([&](CPropertySheet& sheet) {
        auto* page = static_cast<CPropPageWatchExt*>(Page(sheet, "watchedPage"));
        ASSERT_TRUE(sheet.SetActivePage(page));
        // Emitting the header signal stands in for a click on the first column, which sorts it
        // ascending: 203, 201, 202 becomes 201, 202, 203.
        page->List().header()->sectionClicked(0);
        EXPECT_EQ(shown(sheet), (std::vector<std::string>{"201", "202", "203"}));
    });
    // After OK, the sorted order has to be in the profile itself, not only in the page's list.
    EXPECT_EQ(listed(), (std::vector<std::string>{"201", "202", "203"}));
    std::vector<std::string> reopened;
    EditSettings([&](CPropertySheet& sheet) { reopened = shown(sheet); });
    EXPECT_EQ(reopened, (std::vector<std::string>{"201", "202", "203"}));
    ExitConsole();
    // The order still holds after a restart, so it must have been written with the settings, not
    // only kept in memory.
    RestartConsole();
    SignIn();
    EXPECT_EQ(listed(), (std::vector<std::string>{"201", "202", "203"}));
}

}  // namespace
