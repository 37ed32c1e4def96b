// The settings sheet and the setup wizard as the main frame opens them, end to end: a console
// whose profile lives in a temporary folder, its call manager, and the test exchange on
// loopback. The operator's part is played by the modal hook, which drives the window it gets.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "SetupTestSupport.h"
#include "calls/CCallManager.h"
#include "calls/CallManagerDoubles.h"
#include "controls/AccessibleEvents.h"
#include "controls/WindowUtilities.h"
#include "frame/ShellAccessibility.h"
#include "platform/ProcessLauncher.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "resources/Resources.h"
#include "setup/CAboutBox.h"
#include "setup/CEditWatch.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropPageDownloadWatchExt.h"
#include "setup/CPropPageFinish.h"
#include "setup/CPropertyPage.h"
#include "setup/CPropertySheet.h"
#include "setup/CUpdateStatusDlg.h"
#include "setup/SettingsCommands.h"
#include "setup/SetupAccessibility.h"
#include "start/CHalyxApp.h"
#include "store/SQLiteDatabase.h"
#include "support/LogTail.h"
#include "support/SlowDisk.h"
#include "support/TestExchange.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ThrowawayApp.h"
#include "watch/WatchedPhone.h"

namespace {

using Json = nlohmann::json;

struct NoLauncher : ProcessLauncher {
    bool Start(const std::string&, const std::vector<std::string>&, const std::string&,
               std::string&) override {
        return true;
    }
};

// Remembers which cards the call manager made.
struct CardRecorder : RecordingCardView {
    int AddCard(WatchedPhone& phone) override {
        cards.push_back(phone.number);
        return 1;
    }
    std::vector<std::string> cards;
};

struct CardShell : RecordingShell {
    CardViewServices& CardView() override { return cardRecorder; }
    CardRecorder cardRecorder;
};

class SettingsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json::parse(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        const std::string root = dir_.path().toStdString();
        CHalyxApp::Setup setup = ThrowawayAppSetup(root);
        if (!localeName_.empty()) {
            setup.localeName = localeName_;
        }
        setup.programFolder = root + "/bin";
        setup.launcher = &launcher_;
        app_ = std::make_unique<CHalyxApp>(setup);
        ASSERT_TRUE(app_->InitInstance());
        manager_ = std::make_unique<CCallManager>();
        ASSERT_TRUE(manager_->Create(app_->Loop(), shell_, *Config()));
        SetupWindows::Context context;
        context.app = app_.get();
        context.callManager = manager_.get();
        // The frame's connect timer, at once.
        context.startConnectTimer = [this](uint32_t ms) {
            connectTimers_.push_back(ms);
            manager_->EnableAutoReconnect();
            manager_->Connect();
        };
        commands_ = std::make_unique<SettingsCommands>(context);
    }
    void TearDown() override {
        if (HasFailure()) {
            PrintLogTail(app_->GetAppDataFolder() + "Logs/halyx.log");
        }
        commands_.reset();
        if (manager_) {
            manager_->Disconnect(true, true);
            QtTestApp::ProcessUntil([&] { return manager_->Connection().IsDisconnected(); });
            EXPECT_TRUE(manager_->WaitForCommands(30000));
            manager_.reset();
        }
        app_.reset();
        // A console started in another language leaves the tables in it: the next test, in this
        // run or a repeat of it, starts in English as the others expect.
        strings::SetUiLanguage(strings::kEnglish);
    }

    WinConfig* Config() const { return app_->GetProfile()->GetConfig(); }
    // The settings as the database holds them.
    std::unique_ptr<WinConfig> Stored() const {
        auto stored = std::make_unique<WinConfig>(app_->GetProfile());
        stored->LoadSettings();
        return stored;
    }
    static Json Entry(const char* ext, const char* display, int type) {
        return Json{{"Ext", ext},
                    {"Display", display},
                    {"SipAddress", std::string(ext) + "@pbx"},
                    {"Type", type},
                    {"Line", 0}};
    }
    Json ExtensionList() const {
        Json list{Entry("200", "Operator", 1), Entry("201", "Ann", 1), Entry("202", "Bob", 1),
                  Entry("203", "Desk", 0)};
        if (withParkOrbit_) {
            list.push_back(Entry("229", "Park 1", 3));
        }
        return list;
    }
    // The id of the first subscription of this kind since the index.
    std::string WaitSubscription(int kind, int since) {
        std::string id;
        QtTestApp::ProcessUntil([&] {
            for (const RecordedDocument& doc :
                 exchange_.Documents({{"method", "subscribe"}}, since)) {
                if (doc.params.size() > 1 && doc.params[1] == kind) {
                    id = doc.id;
                    return true;
                }
            }
            return false;
        });
        return id;
    }
    bool WaitConnected() {
        return QtTestApp::ProcessUntil([&] { return manager_->Connection().IsConnected(); });
    }
    // The wizard's connection page filled with the test exchange's address and operator.
    void FillConnectionPage(CPropertyPage* connection) const {
        Type(connection, "serverAddress", "127.0.0.1");
        Type(connection, "serverPort", QString::number(exchange_.Port()));
        Type(connection, "userName", "200");
        Type(connection, "password", "secret");
    }
    // A console already set up and signed in, watching 201.
    void SignIn() {
        HudConfig& hud = Config()->GetHudConfig();
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange_.Port();
        hud.username = "200";
        hud.password = "secret";
        hud.queueSipPhone = "200";
        hud.initialSetup = 0;
        hud.changed = 1;
        WatchExtension own;
        own.extension = "200";
        WatchExtension ann;
        ann.extension = "201";
        hud.watchExtensions = {own, ann};
        hud.watchListChanged = 1;
        ASSERT_TRUE(Config()->SaveHudSettings());
        ASSERT_TRUE(Config()->SaveWatchExtensionSettings());
        manager_->RefreshConfigCopy();
        const int since = exchange_.NextIndex();
        manager_->Connect();
        ASSERT_TRUE(WaitConnected());
        const std::string list = WaitSubscription(6, since);
        ASSERT_FALSE(list.empty());
        ASSERT_TRUE(exchange_.Notify("Services.CallProcessingService.extlistarrived",
                                     Json{list, ExtensionList()}));
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return manager_->RegistrationState() == 2; }));
    }

    // The locale the console runs in (its language); the throwaway application's when empty.
    std::string localeName_;
    // The exchange has a park orbit, 229, too.
    bool withParkOrbit_ = false;
    QTemporaryDir dir_;
    TestExchange exchange_;
    NoLauncher launcher_;
    CardShell shell_;
    std::unique_ptr<CHalyxApp> app_;
    std::unique_ptr<CCallManager> manager_;
    std::unique_ptr<SettingsCommands> commands_;
    std::vector<uint32_t> connectTimers_;
};

// The settings windows in one of the console's languages: Words names the locale and what the
// test expects to see or hear in it.
template <class Words>
class SettingsInLanguage : public SettingsWindowsTest, public ::testing::WithParamInterface<Words> {
protected:
    SettingsInLanguage() { localeName_ = this->GetParam().locale; }
};

template <class Words>
requires requires(const Words& words) {
    words.locale;
}
void PrintTo(const Words& words, std::ostream* out) {
    *out << words.locale;
}

TEST_F(SettingsWindowsTest, FirstStartWizardSignsInAndWatchesTheCheckedExtensions) {
    ASSERT_EQ(Config()->GetHudConfig().initialSetup, 1);
    int runs = 0;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        ++runs;
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        EXPECT_TRUE(sheet.IsWizard());
        sheet.show();
        EXPECT_EQ(sheet.GetActivePage()->objectName(), "overviewPage");
        EXPECT_EQ(commands_->OpenWindow(), &sheet);
        EXPECT_EQ(sheet.windowTitle(), "Halyx Configuration Wizard");
        // A second command while the wizard is up does nothing.
        commands_->OnShowWizard();
        commands_->OnSettings();
        sheet.PressNext();

        CPropertyPage* connection = sheet.GetActivePage();
        EXPECT_EQ(connection->objectName(), "connectionPage");
        FillConnectionPage(connection);
        sheet.PressNext();

        auto* download = qobject_cast<CPropPageDownloadWatchExt*>(sheet.GetActivePage());
        EXPECT_NE(download, nullptr);
        if (download == nullptr) {
            return sheet.result();
        }
        const int since = exchange_.NextIndex();
        download->DownloadButton()->click();
        const std::string list = WaitSubscription(6, since);
        EXPECT_TRUE(exchange_.Notify("Services.CallProcessingService.extlistarrived",
                                     Json{list, ExtensionList()}));
        EXPECT_TRUE(QtTestApp::ProcessUntil([&] {
            return download->StatusText() == "3 extensions are available for watching." &&
                   download->DownloadButton()->isEnabled();
        }));
        download->List().SetCheck(0, true);  // 201
        download->List().SetCheck(2, true);  // 203
        sheet.PressNext();                   // directory
        sheet.PressNext();                   // routing
        sheet.PressNext();                   // finish
        auto* finish = qobject_cast<CPropPageFinish*>(sheet.GetActivePage());
        EXPECT_NE(finish, nullptr);
        if (finish != nullptr) {
            EXPECT_EQ(finish->SummaryText(1129), "Address: 127.0.0.1");
            EXPECT_EQ(finish->SummaryText(1131), "User name: 200");
            // 201 and 203: her own phone, kept in the list, is not one she watches.
            EXPECT_EQ(finish->SummaryText(1133), "Watched extensions count: 2");
        }
        EXPECT_TRUE(PressFinishAndWaitForTheAnswer(sheet));
        return sheet.result();
    });
    commands_->OnShowWizard();
    // From here on the console's own link (the wizard's ended with its download).
    const int since = exchange_.NextIndex();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(commands_->IsWindowOpen());
    EXPECT_EQ(connectTimers_, std::vector<uint32_t>{1000});

    // What the database now holds.
    const std::unique_ptr<WinConfig> stored = Stored();
    const HudConfig& hud = stored->GetHudConfig();
    EXPECT_EQ(hud.initialSetup, 0);
    EXPECT_EQ(hud.serverAddress, "127.0.0.1");
    EXPECT_EQ(hud.serverPort, exchange_.Port());
    EXPECT_EQ(hud.username, "200");
    EXPECT_EQ(hud.password, "secret");
    std::vector<std::string> watched;
    for (const WatchExtension& entry : hud.watchExtensions) {
        watched.push_back(entry.extension);
    }
    EXPECT_EQ(watched, (std::vector<std::string>{"200", "201", "203"}));

    // The console signs in with them and makes the cards.
    ASSERT_TRUE(WaitConnected());
    const std::string list = WaitSubscription(6, since);
    ASSERT_FALSE(list.empty());
    ASSERT_TRUE(exchange_.Notify("Services.CallProcessingService.extlistarrived",
                                 Json{list, ExtensionList()}));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return shell_.cardRecorder.cards.size() >= 3; }));
    EXPECT_EQ(shell_.cardRecorder.cards, (std::vector<std::string>{"200", "201", "203"}));
}

TEST_F(SettingsWindowsTest, CancelledWizardWritesNothingAndOpensAgainNextTime) {
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        sheet.PressNext();
        Type(sheet.GetActivePage(), "serverAddress", "10.0.0.1");
        sheet.PressNext();
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnShowWizard();
    EXPECT_TRUE(connectTimers_.empty());
    EXPECT_EQ(Config()->GetHudConfig().initialSetup, 1);
    EXPECT_EQ(Stored()->GetHudConfig().initialSetup, 1);
    EXPECT_NE(Config()->GetHudConfig().serverAddress, "10.0.0.1");
    EXPECT_TRUE(manager_->Connection().IsDisconnected());
}

TEST_F(SettingsWindowsTest, TheWizardHasOneBannerAndPromisesItsPagesInTheirOrder) {
    std::vector<QString> banners;
    QStringList promised;
    QStringList pages;
    QString settingsTitle;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        if (!sheet.IsWizard()) {
            settingsTitle = sheet.windowTitle();
        } else {
            for (const QLabel* label : sheet.GetPage(0)->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    promised << label->text();
                }
            }
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                banners.push_back(sheet.GetPage(i)->HeaderTitle());
                pages << sheet.GetPage(i)->Caption();
            }
        }
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnShowWizard();
    commands_->OnSettings();
    ASSERT_EQ(banners.size(), 6u);
    for (const QString& banner : banners) {
        EXPECT_EQ(banner, "Halyx Console");
    }
    EXPECT_EQ(
        promised,
        (QStringList{"This wizard guides you through:", "External connection settings",
                     "Watched extension settings", "LDAP settings", "Routing rules settings"}));
    EXPECT_EQ(pages, (QStringList{"Getting Started", "Connection Settings", "Watched Extensions",
                                  "LDAP Settings", "Routing Table", "Finish"}));
    // The window the menu's "Settings..." opens is titled without the menu's dots.
    EXPECT_EQ(settingsTitle, "Settings");
}

TEST_F(SettingsWindowsTest, NewServerInTheSettingsReconnectsAndClearsTheHistories) {
    SignIn();
    shell_.balloons.clear();
    const int since = exchange_.NextIndex();
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        EXPECT_FALSE(sheet.IsWizard());
        EXPECT_EQ(commands_->OpenWindow(), &sheet);
        Type(sheet.GetActivePage(), "serverAddress", "localhost");
        EXPECT_TRUE(PressOkAndWaitForTheAnswer(sheet));
        return sheet.result();
    });
    commands_->OnSettings();
    EXPECT_FALSE(commands_->IsWindowOpen());
    EXPECT_EQ(shell_.historyCleared, std::vector<int>{6});
    EXPECT_EQ(shell_.messengerReloads, 1);
    const std::unique_ptr<WinConfig> stored = Stored();
    EXPECT_EQ(stored->GetHudConfig().serverAddress, "localhost");
    EXPECT_EQ(stored->GetHudConfig().initialSetup, 0);
    // The new server's watched list starts again from the own extension.
    ASSERT_EQ(stored->GetHudConfig().watchExtensions.size(), 1u);
    EXPECT_EQ(stored->GetHudConfig().watchExtensions[0].extension, "200");

    // The old link ends and a new one signs in and asks for the extension list again.
    EXPECT_FALSE(WaitSubscription(6, since).empty());
    EXPECT_TRUE(WaitConnected());
    EXPECT_FALSE(exchange_.Documents({{"event", "closed"}}, since).empty());
    // A settings change passes without a disconnect notice.
    for (const auto& balloon : shell_.balloons) {
        EXPECT_EQ(balloon.text.find("Disconnected"), std::string::npos) << balloon.text;
    }
}

// OK whose settings cannot be written: the sheet says so, naming the file and the reason, and
// stays open with what the operator entered; the console goes on with the settings it had. Once
// the cause is gone, the same OK saves and closes.
TEST_F(SettingsWindowsTest, AnOkThatIsNotSavedKeepsTheSheetOpenWithWhatWasEntered) {
    SQLiteDatabase& db = *app_->GetProfile()->GetConfigDb();
    db.Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON hudcfg BEGIN SELECT RAISE(ABORT, 'database or "
        "disk is full'); END;");
    const std::string before = Config()->GetHudConfig().serverAddress;
    std::vector<int> results;
    bool openWhileTold = false;
    QString entered;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        Type(sheet.GetActivePage(), "serverAddress", "localhost");
        EXPECT_TRUE(PressOkAndWaitForTheAnswer(sheet));
        results.push_back(sheet.result());
        openWhileTold = commands_->IsWindowOpen();
        entered = Find<QLineEdit>(sheet.GetActivePage(), "serverAddress")->text();
        EXPECT_EQ(Config()->GetHudConfig().serverAddress, before) << "the settings in use stay";
        db.Execute("DROP TRIGGER refuse;");
        EXPECT_TRUE(PressOkAndWaitForTheAnswer(sheet));
        results.push_back(sheet.result());
        return sheet.result();
    });
    commands_->OnSettings();
    EXPECT_EQ(results, (std::vector<int>{0, CPropertySheet::kIdOk}));
    EXPECT_TRUE(openWhileTold);
    EXPECT_EQ(entered, "localhost");
    ASSERT_EQ(operatorPlays.messages.size(), 1u);
    const std::string& told = operatorPlays.messages[0];
    EXPECT_NE(told.find("were not saved"), std::string::npos) << told;
    EXPECT_NE(told.find(db.Path()), std::string::npos) << told;
    EXPECT_NE(told.find("database or disk is full"), std::string::npos) << told;
    EXPECT_EQ(operatorPlays.icons[0], SetupDialogs::MessageIcon::Stop);
    EXPECT_EQ(Config()->GetHudConfig().serverAddress, "localhost");
    EXPECT_EQ(Stored()->GetHudConfig().serverAddress, "localhost");
}

// A disk that takes its time over every sync: after OK the window goes on (the GUI thread is
// back at once, the sheet waits with its buttons off), the profile is not changed before the
// file holds the change, and the sheet closes when the disk is done.
TEST_F(SettingsWindowsTest, OnASlowDiskTheWindowGoesOnWhileTheSheetWaitsForItsAnswer) {
    SlowDisk disk(app_->GetProfile()->GetProfileFolder());
    disk.Hold();
    bool savingWhileHeld = false;
    bool okOffWhileHeld = false;
    bool heldOnAnotherThread = false;
    bool loopRanWhileHeld = false;
    std::string serverWhileHeld;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        Type(sheet.GetActivePage(), "serverAddress", "localhost");
        sheet.PressOk();
        heldOnAnotherThread = disk.WaitForHeldSync(std::chrono::seconds(30));
        savingWhileHeld = sheet.IsSaving();
        okOffWhileHeld = !Find<QPushButton>(&sheet, "ok")->isEnabled();
        serverWhileHeld = Config()->GetHudConfig().serverAddress;
        bool ran = false;
        QTimer::singleShot(0, &sheet, [&] { ran = true; });
        loopRanWhileHeld = QTest::qWaitFor([&] { return ran; }, 30000);
        disk.Release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.IsSaving(); }, 30000));
        return sheet.result();
    });
    commands_->OnSettings();
    EXPECT_TRUE(heldOnAnotherThread);
    EXPECT_TRUE(savingWhileHeld);
    EXPECT_TRUE(okOffWhileHeld);
    EXPECT_TRUE(loopRanWhileHeld);
    EXPECT_NE(serverWhileHeld, "localhost");
    EXPECT_TRUE(operatorPlays.messages.empty());
    EXPECT_EQ(Config()->GetHudConfig().serverAddress, "localhost");
    EXPECT_EQ(Stored()->GetHudConfig().serverAddress, "localhost");
}

// The wizard's Finish waits for its commit as the sheet's OK does. One that cannot be written says
// so, naming the file and the reason, and the wizard stays open with the settings in use as they
// were; on a disk slow to sync, the window goes on while the wizard waits with its buttons off,
// and it closes as finished (the link then made again) only once the file holds the change.
TEST_F(SettingsWindowsTest, TheWizardsFinishClosesOnlyOnceItsSettingsAreSaved) {
    SQLiteDatabase& db = *app_->GetProfile()->GetConfigDb();
    db.Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON hudcfg BEGIN SELECT RAISE(ABORT, 'database or "
        "disk is full'); END;");
    const std::string before = Config()->GetHudConfig().serverAddress;
    SlowDisk disk(app_->GetProfile()->GetProfileFolder());
    bool openWhileTold = false;
    std::string serverWhenRefused;
    bool savingWhileHeld = false;
    bool finishOffWhileHeld = false;
    bool loopRanWhileHeld = false;
    std::vector<uint32_t> timersWhileHeld;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        sheet.show();
        EXPECT_TRUE(sheet.SetActivePage(1));
        Type(sheet.GetActivePage(), "serverAddress", "localhost");
        EXPECT_TRUE(sheet.SetActivePage(sheet.GetPageCount() - 1));
        EXPECT_TRUE(PressFinishAndWaitForTheAnswer(sheet));
        openWhileTold = sheet.isVisible() && sheet.result() == 0;
        serverWhenRefused = Config()->GetHudConfig().serverAddress;
        db.Execute("DROP TRIGGER refuse;");

        disk.Hold();
        sheet.PressFinish();
        EXPECT_TRUE(disk.WaitForHeldSync(std::chrono::seconds(30)));
        savingWhileHeld = sheet.IsSaving();
        finishOffWhileHeld = !Find<QPushButton>(&sheet, "finish")->isEnabled();
        bool ran = false;
        QTimer::singleShot(0, &sheet, [&] { ran = true; });
        loopRanWhileHeld = QTest::qWaitFor([&] { return ran; }, 30000);
        timersWhileHeld = connectTimers_;
        disk.Release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.IsSaving(); }, 30000));
        return sheet.result();
    });
    commands_->OnShowWizard();
    EXPECT_TRUE(openWhileTold);
    EXPECT_EQ(serverWhenRefused, before) << "the settings in use changed";
    ASSERT_EQ(operatorPlays.messages.size(), 1u);
    const std::string& told = operatorPlays.messages[0];
    EXPECT_NE(told.find("were not saved"), std::string::npos) << told;
    EXPECT_NE(told.find(db.Path()), std::string::npos) << told;
    EXPECT_NE(told.find("database or disk is full"), std::string::npos) << told;
    EXPECT_TRUE(savingWhileHeld);
    EXPECT_TRUE(finishOffWhileHeld);
    EXPECT_TRUE(loopRanWhileHeld);
    EXPECT_TRUE(timersWhileHeld.empty());
    EXPECT_FALSE(commands_->IsWindowOpen());
    EXPECT_EQ(connectTimers_, std::vector<uint32_t>{1000});
    EXPECT_EQ(Config()->GetHudConfig().serverAddress, "localhost");
    EXPECT_EQ(Stored()->GetHudConfig().serverAddress, "localhost");
}

TEST_F(SettingsWindowsTest, DirectoryChangeAloneKeepsTheLink) {
    SignIn();
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        EXPECT_TRUE(sheet.SetActivePage(1));
        Type(sheet.GetActivePage(), "ldapBase", "dc=lan");
        EXPECT_TRUE(PressOkAndWaitForTheAnswer(sheet));
        return sheet.result();
    });
    commands_->OnSettings();
    EXPECT_EQ(Stored()->GetLdapConfig().base, "dc=lan");
    EXPECT_TRUE(shell_.historyCleared.empty());
    // A reconnection would have begun with the sign-out at once.
    EXPECT_TRUE(manager_->Connection().IsConnected());
    EXPECT_EQ(manager_->ConfigCopy()->GetHudConfig().serverAddress, "127.0.0.1");
}

TEST_F(SettingsWindowsTest, AboutBoxIsTheOpenWindowWhileUp) {
    QWidget* open = nullptr;
    QString version;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        open = commands_->OpenWindow();
        version = static_cast<CAboutBox&>(dialog).VersionText();
        dialog.accept();
        return dialog.result();
    });
    commands_->OnAbout();
    EXPECT_EQ(open != nullptr, true);
    EXPECT_TRUE(version.startsWith("Version ")) << version.toStdString();
    EXPECT_TRUE(version.endsWith(" (64-bit)")) << version.toStdString();
    EXPECT_FALSE(commands_->IsWindowOpen());
}

TEST_F(SettingsWindowsTest, CardDialogsAreTheOpenWindowWhileUpAndGiveBackWhatWasEntered) {
    std::string name = "Ann";
    QWidget* open = nullptr;
    {
        MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
            open = commands_->OpenWindow();
            auto& rename = static_cast<CEditWatch&>(dialog);
            EXPECT_EQ(rename.extension, "201");
            EXPECT_EQ(rename.NameBox()->text(), "Ann");
            rename.NameBox()->setText("Boss");
            rename.OnOK();
            return dialog.result();
        });
        EXPECT_TRUE(commands_->AskCardName("201", name));
    }
    EXPECT_NE(open, nullptr);
    EXPECT_FALSE(commands_->IsWindowOpen());
    EXPECT_EQ(name, "Boss");

    std::string note = "at lunch";
    {
        MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
            auto& status = static_cast<CUpdateStatusDlg&>(dialog);
            EXPECT_EQ(commands_->OpenWindow(), &dialog);
            EXPECT_EQ(status.windowTitle(), "Update message text(Away)");
            EXPECT_EQ(status.oldMessage, "at lunch");
            Type(&status, "newMessage", "back at 2");
            status.OnOK();
            return dialog.result();
        });
        EXPECT_TRUE(commands_->AskStatusText("Away", note));
    }
    EXPECT_EQ(note, "back at 2");
    {
        MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
            dialog.reject();
            return dialog.result();
        });
        EXPECT_FALSE(commands_->AskStatusText("Away", note));
    }
    EXPECT_EQ(note, "back at 2") << "a cancelled dialog changes nothing";
}

}  // namespace

namespace {

// A window shown and active, as the operator has it, so that Tab walks its controls.
void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

}  // namespace

// The settings by keyboard alone: Ctrl+PageDown and Ctrl+Tab turn the pages, Tab reaches the
// watched list and its buttons, an extension added with Space and Enter is watched once OK
// is taken with Enter, as one added by the mouse is.
TEST_F(SettingsWindowsTest, TheKeyboardAloneAddsAWatchedExtension) {
    SignIn();
    const int since = exchange_.NextIndex();
    QString addTitle;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        if (dialog.objectName() == "addWatchedDialog") {
            addTitle = dialog.windowTitle();
            ShowActive(dialog);
            auto* list = Find<CListCtrl_SortItems>(&dialog, "extensionList");
            EXPECT_EQ(dialog.focusWidget(), list);
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Home);
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Space);
            EXPECT_EQ(list->ItemText(0, 0), "202");
            EXPECT_TRUE(list->GetCheck(0));
            for (int i = 0; i < 8 && dialog.focusWidget()->objectName() != "add"; ++i) {
                QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
            }
            // Enter presses the button that has the focus, not the dialog's default (Cancel).
            EXPECT_EQ(dialog.focusWidget()->objectName(), "add");
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            return dialog.result();
        }
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        ShowActive(sheet);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(sheet.focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        }
        EXPECT_EQ(sheet.GetActivePage()->objectName(), "watchedPage");
        // A reader names the page the keys turned to.
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(sheet.GetActivePage())->text(QAccessible::Name),
            "Watched Extensions");
        QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(sheet.GetActivePage()->objectName(), "watchedPage");
        // Tab comes round the tree, the page's list and enabled buttons, and the sheet's buttons.
        QStringList walked;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab);
            walked.push_back(sheet.focusWidget()->objectName());
        }
        EXPECT_EQ(walked.mid(0, 6).join(' '),
                  "watchedList addWatched ok cancel pageTree watchedList");
        while (sheet.focusWidget()->objectName() != "addWatched") {
            QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(sheet.focusWidget(), Qt::Key_Space);
        EXPECT_EQ(Find<CListCtrl_SortItems>(&sheet, "watchedList")->RowCount(), 2);
        // Enter with the focus back in the list takes the sheet's default, OK.
        QTest::keyClick(sheet.focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !sheet.IsSaving() && !sheet.isVisible(); }, 30000));
        return sheet.result();
    });
    commands_->OnSettings();
    EXPECT_EQ(addTitle, "Add Watched Extensions");
    const std::unique_ptr<WinConfig> stored = Stored();
    EXPECT_NE(stored->GetHudConfig().FindWatchExtension("202"), nullptr);
    EXPECT_TRUE(QtTestApp::ProcessUntil([&] {
        for (const RecordedDocument& doc : exchange_.Documents({{"method", "subscribe"}}, since)) {
            if (doc.params.dump().find("202") != std::string::npos)
                return true;
        }
        return false;
    }));
}

namespace {

// The settings sheet at the keyboard, in the console's languages.
struct SheetLanguage {
    const char* locale;
    // What a reader calls the list of extensions, and an extension of a user.
    const char* extensions;
    const char* user;
};

class SettingsKeysTest : public SettingsInLanguage<SheetLanguage> {};

// The page keys leave the keyboard on the tree's line of the page they turned to, whatever field
// had it, and the next Tab enters that page at its first field (the watched extensions' list
// too); a reader meets each page as its named group, with no unnamed container around it.
TEST_P(SettingsKeysTest, ThePageKeysLeaveTheKeyboardOnThePagesLineAndTabEntersThePage) {
    SignIn();
    const auto walk = [](CPropertySheet& sheet) {
        const QString extensions = QString::fromUtf8(GetParam().extensions);
        ShowActive(sheet);
        auto* tree = Find<QTreeWidget>(&sheet, "pageTree");
        // The keyboard on a later field of the first page, which the page then remembers.
        QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab);
        QWidget* later = sheet.focusWidget();
        EXPECT_TRUE(sheet.GetPage(0)->isAncestorOf(later));
        EXPECT_NE(later, FirstTabStopIn(sheet.GetPage(0)));
        struct Turn {
            Qt::Key key;
            int page;
        };
        const Turn turns[] = {{Qt::Key_PageDown, 1},
                              {Qt::Key_PageUp, 0},
                              {Qt::Key_PageUp, sheet.GetPageCount() - 1},
                              {Qt::Key_PageDown, 0},
                              {Qt::Key_PageUp, sheet.GetPageCount() - 1}};
        for (const Turn& turn : turns) {
            SCOPED_TRACE(turn.page);
            QTest::keyClick(sheet.focusWidget(), turn.key, Qt::ControlModifier);
            ASSERT_EQ(sheet.GetActiveIndex(), turn.page);
            CPropertyPage* page = sheet.GetActivePage();
            // Heard as the tree's line of the page.
            ASSERT_EQ(sheet.focusWidget(), tree);
            EXPECT_EQ(tree->currentItem()->text(0), page->Caption());
            QAccessibleInterface* line = QAccessible::queryAccessibleInterface(tree)->focusChild();
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(QAccessible::Name), page->Caption());
            // Tab goes into the page, at its first field.
            QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(sheet.focusWidget(), FirstTabStopIn(page))
                << sheet.focusWidget()->objectName().toStdString();
            // Up to the window, every container of the field is named or one a reader passes.
            for (QAccessibleInterface* face =
                     QAccessible::queryAccessibleInterface(sheet.focusWidget())->parent();
                 face != nullptr && face->object() != &sheet; face = face->parent()) {
                EXPECT_NE(face->role(), QAccessible::LayeredPane);
                if (face->role() == QAccessible::Grouping) {
                    EXPECT_EQ(face->text(QAccessible::Name), page->accessibleName());
                }
            }
        }
        EXPECT_EQ(sheet.GetActivePage()->objectName(), "watchedPage");
        EXPECT_EQ(sheet.focusWidget()->objectName(), "watchedList");
        // The watched extensions have no tick boxes, and no tick is heard on their rows: each is
        // heard as the number it shows.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sheet.focusWidget());
        EXPECT_EQ(list->text(QAccessible::Name), extensions);
        ASSERT_NE(list->tableInterface(), nullptr);
        QAccessibleInterface* first = list->tableInterface()->cellAt(0, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(QAccessible::Name), "201");
        EXPECT_FALSE(first->state().checkable);
        // Its kind in the operator's language.
        QAccessibleInterface* kind = list->tableInterface()->cellAt(0, 2);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->text(QAccessible::Name), QString::fromUtf8(GetParam().user));
    };
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        walk(sheet);
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnSettings();
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsKeysTest,
                         ::testing::Values(SheetLanguage{"en_US.UTF-8", "Extensions", "User"},
                                           SheetLanguage{"fr_FR.UTF-8", "Postes", "Utilisateur"}),
                         [](const ::testing::TestParamInfo<SheetLanguage>& info) {
                             return std::string(info.param.locale).substr(0, 2);
                         });

// The setup wizard at the keyboard and to a reader, in the console's languages.
struct WizardLanguage {
    const char* locale;
    // The label that names the directory's protocol box, the name of the routing rules' list,
    // and what a summary line says of an empty value.
    const char* protocol;
    const char* rules;
    const char* notSet;
};

class WizardKeysTest : public SettingsInLanguage<WizardLanguage> {};

// Every field of the directory's and the routing's pages has a name, Tab runs from a page's
// fields through Back and Next to Cancel, and the summary says an empty value as such, so its
// lines stay apart when read.
TEST_P(WizardKeysTest, FieldsAreNamedTabEndsOnCancelAndEmptyValuesAreSaid) {
    const WizardLanguage& words = GetParam();
    const QString notSet = QString::fromUtf8(words.notSet);
    LdapConfig& directory = Config()->GetLdapConfig();
    directory.serverAddress.clear();
    directory.username.clear();
    directory.base.clear();
    bool walked = false;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        ShowActive(sheet);
        sheet.PressNext();
        CPropertyPage* connection = sheet.GetActivePage();
        FillConnectionPage(connection);
        sheet.PressNext();
        sheet.PressNext();
        CPropertyPage* ldap = sheet.GetActivePage();
        EXPECT_EQ(ldap->objectName(), "ldapPage");

        // A reader hears the protocol box by its value, and by its label as its description (a
        // label related to a combo box made Orca say the label alone, never the value).
        auto* protocol = Find<QWidget>(ldap, "ldapProtocol");
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(protocol);
        EXPECT_EQ(box->text(QAccessible::Description), QString::fromUtf8(words.protocol));
        EXPECT_EQ(box->text(QAccessible::Name), Resources::String(StringId::kLdapVersion3));
        EXPECT_TRUE(box->relations(QAccessible::Label).isEmpty());
        {
            // A value chosen by key is heard: Orca speaks no name change of the box it is on.
            std::vector<QString> shown;
            auto previous = accessible_events::SetListener([&shown](QAccessibleEvent& event) {
                QAccessibleInterface* face = event.accessibleInterface();
                if (event.type() == QAccessible::ObjectShow && face != nullptr) {
                    shown.push_back(face->text(QAccessible::Name));
                }
            });
            protocol->setFocus();
            QTest::keyClick(protocol, Qt::Key_Up);
            EXPECT_EQ(box->text(QAccessible::Name), Resources::String(StringId::kLdapVersion2));
            EXPECT_NE(
                std::find(shown.begin(), shown.end(), Resources::String(StringId::kLdapVersion2)),
                shown.end())
                << "the new value was not told";
            accessible_events::SetListener(std::move(previous));
            QTest::keyClick(protocol, Qt::Key_Down);
        }
        // From the last field, Tab goes to Back, Next, then Cancel, and round to the first.
        Find<QWidget>(ldap, "ldapNumberAttribute")->setFocus();
        QStringList walk;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab);
            walk.push_back(sheet.focusWidget()->objectName());
        }
        EXPECT_EQ(walk.join(' '), "back next cancel ldapServer");

        sheet.PressNext();
        CPropertyPage* routing = sheet.GetActivePage();
        EXPECT_EQ(routing->objectName(), "routingPage");
        EXPECT_EQ(QAccessible::queryAccessibleInterface(Find<QWidget>(routing, "ruleList"))
                      ->text(QAccessible::Name),
                  QString::fromUtf8(words.rules));

        sheet.PressNext();
        auto* finish = qobject_cast<CPropPageFinish*>(sheet.GetActivePage());
        EXPECT_NE(finish, nullptr);
        if (finish != nullptr) {
            // The directory's address, user name and base are empty.
            for (int line : {1135, 1137, 1138}) {
                SCOPED_TRACE(line);
                EXPECT_TRUE(finish->SummaryText(line).endsWith(notSet))
                    << finish->SummaryText(line).toStdString();
                EXPECT_TRUE(finish->SpokenSummary().contains(finish->SummaryText(line) + "."))
                    << finish->SpokenSummary().toStdString();
            }
            EXPECT_FALSE(finish->SummaryText(1129).endsWith(notSet));
        }
        walked = true;
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnShowWizard();
    EXPECT_TRUE(walked);
}

// A page reached by the wizard's access keys, with the focus left in the page that goes, is heard
// once: the summary and the first page, which have no field, by their notice alone. A focus on
// the page itself had a reader read the page whole as it entered it, then hear its notice.
TEST_P(WizardKeysTest, APageReachedByItsAccessKeyIsHeardOnce) {
    // The windows' faces for a reader, as the program gives them.
    InstallShellAccessibility();
    InstallSetupAccessibility();
    struct Notice {
        QString name;
        QString description;
    };
    std::vector<Notice> notices;
    auto previous = accessible_events::SetListener([&notices](QAccessibleEvent& event) {
        QAccessibleInterface* face = event.accessibleInterface();
        if (event.type() == QAccessible::ObjectShow && face != nullptr && face->isValid() &&
            face->role() == QAccessible::Notification) {
            notices.push_back(
                {face->text(QAccessible::Name), face->text(QAccessible::Description)});
        }
    });
    bool walked = false;
    const auto walk = [&](CPropertySheet& sheet) {
        ShowActive(sheet);
        sheet.PressNext();
        FillConnectionPage(sheet.GetActivePage());
        for (int i = 0; i < 3; ++i) {
            sheet.PressNext();
        }
        EXPECT_EQ(sheet.GetActivePage()->objectName(), "routingPage");
        struct Step {
            const char* from;    // the field the focus is on
            const char* button;  // whose access key is pressed
            const char* to;      // the page it reaches
            const char* focus;   // where the keyboard then is
        };
        const Step steps[] = {
            {"routeEnable", "next", "finishPage", "finish"},
            {"serverPort", "back", "overviewPage", "next"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.to);
            if (QString(step.to) == "overviewPage") {
                while (sheet.GetActivePage()->objectName() != "connectionPage") {
                    sheet.PressBack();
                }
            }
            CPropertyPage* from = sheet.GetActivePage();
            auto* field = Find<QWidget>(from, step.from);
            field->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return field->hasFocus(); }));
            notices.clear();
            const QKeySequence key =
                QKeySequence::mnemonic(Find<QAbstractButton>(&sheet, step.button)->text());
            ASSERT_FALSE(key.isEmpty());
            QTest::keyClick(sheet.focusWidget(), key[0].key(), Qt::AltModifier);
            // The button clicks as it shows its press, a moment after the key.
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.GetActivePage() != from; }, 20000));
            CPropertyPage* page = sheet.GetActivePage();
            EXPECT_EQ(page->objectName(), step.to);
            QCoreApplication::processEvents();
            // A reader reads a group the focus lands on whole: the page's words would come twice.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->objectName().toStdString(), step.focus);
            EXPECT_NE(QAccessible::queryAccessibleInterface(focus)->role(), QAccessible::Grouping)
                << focus->objectName().toStdString();
            const QString summary = page->SpokenSummary();
            ASSERT_FALSE(summary.isEmpty());
            int heard = 0;
            for (const Notice& notice : notices) {
                heard += notice.description == summary ? 1 : 0;
            }
            EXPECT_EQ(heard, 1) << summary.toStdString();
        }
        walked = true;
    };
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        walk(sheet);
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnShowWizard();
    accessible_events::SetListener(std::move(previous));
    EXPECT_TRUE(walked);
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardKeysTest,
                         ::testing::Values(WizardLanguage{"en_US.UTF-8",
                                                          "Protocol:", "Routing rules", "not set"},
                                           WizardLanguage{"fr_FR.UTF-8", "Protocole\u00a0:",
                                                          "Règles de routage", "non défini"}),
                         [](const ::testing::TestParamInfo<WizardLanguage>& info) {
                             return std::string(info.param.locale).substr(0, 2);
                         });

}  // namespace

namespace {

// The access keys of the controls that show in a window, those that two or more share, each as
// the texts that share it.
QStringList SharedAccessKeys(QWidget& window) {
    std::map<int, QStringList> byKey;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible()) {
            continue;
        }
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
        } else {
            continue;
        }
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) {
            byKey[key[0].toCombined()].push_back(text);
        }
    }
    QStringList shared;
    for (const auto& [key, texts] : byKey) {
        if (texts.size() > 1) {
            shared.push_back(texts.join(" / "));
        }
    }
    return shared;
}

class AccessKeysTest : public SettingsWindowsTest,
                       public ::testing::WithParamInterface<const char*> {
protected:
    AccessKeysTest() { localeName_ = GetParam(); }
};

// Each access key of a wizard page, with the wizard's own buttons, names one control, so the
// routing page's Alt+Next turns the page even with its rule buttons at hand.
TEST_P(AccessKeysTest, EveryWizardPageGivesEachAccessKeyToOneControl) {
    bool walked = false;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) -> int {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        ShowActive(sheet);
        for (int index = 0; index < sheet.GetPageCount(); ++index) {
            CPropertyPage* page = sheet.GetActivePage();
            SCOPED_TRACE(page->objectName().toStdString());
            if (page->objectName() == "connectionPage") {
                Type(page, "serverAddress", "127.0.0.1");
                Type(page, "serverPort", QString::number(exchange_.Port()));
                Type(page, "userName", "200");
                Type(page, "password", "secret");
            }
            if (page->objectName() == "routingPage") {
                auto* enable = Find<QAbstractButton>(page, "routeEnable");
                if (!enable->isChecked()) {
                    enable->click();
                }
            }
            EXPECT_EQ(SharedAccessKeys(sheet).join(", ").toStdString(), "");
            if (index + 1 == sheet.GetPageCount()) {
                break;
            }
            // Alt with Next's key turns the page, as the button does.
            const QKeySequence next =
                QKeySequence::mnemonic(Find<QAbstractButton>(&sheet, "next")->text());
            EXPECT_FALSE(next.isEmpty());
            if (!next.isEmpty()) {
                QTest::keyClick(sheet.focusWidget(), next[0].key(), Qt::AltModifier);
            }
            // The button clicks as it shows its press, a moment after the key.
            if (!QTest::qWaitFor([&] { return sheet.GetActivePage() != page; }, 20000)) {
                ADD_FAILURE() << "Alt+" << QKeySequence(next[0].key()).toString().toStdString()
                              << " left the wizard on " << page->objectName().toStdString();
                sheet.PressNext();
            }
        }
        walked = true;
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnShowWizard();
    EXPECT_TRUE(walked);
}

// Each page of the settings, with the sheet's buttons, and the dialogs its pages open give each
// access key to one control.
TEST_P(AccessKeysTest, EverySettingsPageAndItsDialogsGiveEachAccessKeyToOneControl) {
    SignIn();
    QStringList dialogs;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) -> int {
        if (dialog.objectName() != "settingsSheet") {
            SCOPED_TRACE(dialog.objectName().toStdString());
            dialogs.push_back(dialog.objectName());
            ShowActive(dialog);
            EXPECT_EQ(SharedAccessKeys(dialog).join(", ").toStdString(), "");
            return int(QDialog::Rejected);
        }
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        ShowActive(sheet);
        for (int index = 0; index < sheet.GetPageCount(); ++index) {
            EXPECT_TRUE(sheet.SetActivePage(index));
            CPropertyPage* page = sheet.GetActivePage();
            SCOPED_TRACE(page->objectName().toStdString());
            if (page->objectName() == "routingPage") {
                auto* enable = Find<QAbstractButton>(page, "routeEnable");
                if (!enable->isChecked()) {
                    enable->click();
                }
                Find<QAbstractButton>(page, "newRule")->click();
            }
            if (page->objectName() == "watchedPage") {
                Find<QAbstractButton>(page, "addWatched")->click();
                auto* list = Find<CListCtrl_SortItems>(page, "watchedList");
                list->SelectRows({0});
                Find<QAbstractButton>(page, "editWatched")->click();
            }
            EXPECT_EQ(SharedAccessKeys(sheet).join(", ").toStdString(), "");
        }
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnSettings();
    EXPECT_EQ(dialogs.join(' ').toStdString(), "routeEditor addWatchedDialog renameDialog");
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessKeysTest,
                         ::testing::Values("en_US.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 2);
                         });

}  // namespace

namespace {

// The word for a park orbit's kind, as its card says it, in the console's languages.
struct KindWords {
    const char* locale;
    const char* park;
};

class KindWordsTest : public SettingsInLanguage<KindWords> {
protected:
    KindWordsTest() { withParkOrbit_ = true; }
    // The kind of the extension of a list's row as a reader hears it; empty when no row has
    // that extension.
    static QString HeardKind(CListCtrl_SortItems& list, const QString& extension) {
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(&list)->tableInterface();
        QString kind;
        // The view lays its new rows out before a reader can reach them.
        QtTestApp::ProcessUntil([&] {
            for (int row = 0; table != nullptr && row < list.RowCount(); ++row) {
                QAccessibleInterface* cell = table->cellAt(row, 2);
                if (list.ItemText(row, 0) == extension && cell != nullptr) {
                    kind = cell->text(QAccessible::Name);
                }
            }
            return !kind.isEmpty();
        });
        return kind;
    }
};

// The wizard's extensions to watch name a park orbit's kind in the card's words.
TEST_P(KindWordsTest, TheWizardsListNamesTheKindAsTheCardDoes) {
    const QString park = QString::fromUtf8(GetParam().park);
    QString heard;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) -> int {
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        ShowActive(sheet);
        sheet.PressNext();
        CPropertyPage* connection = sheet.GetActivePage();
        FillConnectionPage(connection);
        sheet.PressNext();
        auto* download = qobject_cast<CPropPageDownloadWatchExt*>(sheet.GetActivePage());
        EXPECT_NE(download, nullptr);
        if (download != nullptr) {
            const int since = exchange_.NextIndex();
            download->DownloadButton()->click();
            const std::string list = WaitSubscription(6, since);
            EXPECT_TRUE(exchange_.Notify("Services.CallProcessingService.extlistarrived",
                                         Json{list, ExtensionList()}));
            EXPECT_TRUE(QtTestApp::ProcessUntil([&] {
                return download->List().RowCount() == 4 && download->DownloadButton()->isEnabled();
            }));
            heard = HeardKind(download->List(), "229");
        }
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnShowWizard();
    EXPECT_EQ(heard.toStdString(), park.toStdString());
}

// The settings' add dialog and watched list name a park orbit's kind in the card's words.
TEST_P(KindWordsTest, TheSettingsListsNameTheKindAsTheCardDoes) {
    SignIn();
    const QString park = QString::fromUtf8(GetParam().park);
    QString offered;
    QString watched;
    MessageCatcher operatorPlays(commands_->Dialogs(), [&](QDialog& dialog) -> int {
        if (dialog.objectName() == "addWatchedDialog") {
            ShowActive(dialog);
            auto* list = Find<CListCtrl_SortItems>(&dialog, "extensionList");
            offered = HeardKind(*list, "229");
            for (int row = 0; row < list->RowCount(); ++row) {
                if (list->ItemText(row, 0) == "229") {
                    list->SetSelectionMark(row);
                    QTest::keyClick(list, Qt::Key_Space);
                }
            }
            Find<QAbstractButton>(&dialog, "add")->click();
            return dialog.result();
        }
        auto& sheet = static_cast<CPropertySheet&>(dialog);
        ShowActive(sheet);
        for (int index = 0; index < sheet.GetPageCount(); ++index) {
            if (sheet.GetPage(index)->objectName() == "watchedPage") {
                EXPECT_TRUE(sheet.SetActivePage(index));
            }
        }
        CPropertyPage* page = sheet.GetActivePage();
        Find<QAbstractButton>(page, "addWatched")->click();
        watched = HeardKind(*Find<CListCtrl_SortItems>(page, "watchedList"), "229");
        sheet.PressCancel();
        return sheet.result();
    });
    commands_->OnSettings();
    EXPECT_EQ(offered.toStdString(), park.toStdString());
    EXPECT_EQ(watched.toStdString(), park.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Languages, KindWordsTest,
                         ::testing::Values(KindWords{"en_US.UTF-8", "Call park"},
                                           KindWords{"fr_FR.UTF-8", "Parcage d'appel"}),
                         [](const ::testing::TestParamInfo<KindWords>& info) {
                             return std::string(info.param.locale).substr(0, 2);
                         });

}  // namespace
