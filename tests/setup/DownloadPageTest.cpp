// The wizard's download page on its own link to the test exchange: the row filter, the checks,
// the status texts, the time-out, Cancel, and what leaving the page writes into the copy.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>

#include "HangBreaker.h"
#include "SetupTestSupport.h"
#include "link/ExtCCManager.h"
#include "link/LinkState.h"
#include "platform/ManualClock.h"
#include "platform/qt/QtMessageLoop.h"
#include "profile/WinConfig.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropPageDownloadWatchExt.h"
#include "setup/CPropPageFinish.h"
#include "setup/CPropertySheet.h"
#include "setup/SignInWorkers.h"
#include "support/RefusingPort.h"
#include "support/SilentPeer.h"
#include "support/TestExchange.h"
#include "support/qt/QtTestApp.h"

namespace {

using Json = nlohmann::json;

class DownloadPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json::parse(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        HudConfig& hud = copy_.GetHudConfig();
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange_.Port();
        hud.username = "200";
        hud.password = "secret";
        host_.loop = &loop_;
        Open();
    }
    void TearDown() override {
        sheet_.reset();
        // As at the program's end: a sign-in left running measures its waits on this test's
        // clock, so its worker is ended and joined, and its link with it, before the clock goes.
        signIns_.EndAll(std::chrono::seconds(30));
        ExpectEveryLinkEnded();
    }

    // Every link of the page's sign-ins has ended in the console (no call control is left to
    // hold one), and the exchange sees each one closed.
    void ExpectEveryLinkEnded() {
        EXPECT_EQ(ExtCCManager::LiveClients(), 0) << "a sign-in's link outlived its worker";
        const auto status = exchange_.Command({{"cmd", "status"}}, 10000);
        ASSERT_TRUE(status.has_value()) << exchange_.LastError();
        for (const Json& link : status->value("links", Json::array())) {
            EXPECT_TRUE(exchange_.WaitLink("closed", link.value("link", 0), 20000).has_value())
                << "the exchange still holds link " << link.dump();
        }
    }

    void Open() {
        sheet_ = std::make_unique<CPropertySheet>(CPropertySheet::Mode::Wizard, "", &host_);
        page_ = new CPropPageDownloadWatchExt(&copy_, signIns_);
        finish_ = new CPropPageFinish;
        finish_->SetConfig(&copy_);
        sheet_->AddPage(page_);
        sheet_->AddPage(finish_);
        ASSERT_TRUE(sheet_->Start());
    }

    bool WaitStatus(const QString& text) {
        return QtTestApp::ProcessUntil([&] { return page_->StatusText() == text; });
    }
    bool WaitDownloadEnabled() {
        return QtTestApp::ProcessUntil([&] { return page_->DownloadButton()->isEnabled(); });
    }
    // Download pressed: signed in and subscribed; the subscription's id.
    std::string Download() {
        const int since = exchange_.NextIndex();
        page_->DownloadButton()->click();
        EXPECT_FALSE(page_->DownloadButton()->isEnabled());
        EXPECT_TRUE(WaitStatus("Retrieving extensions list"));
        auto subscribe = exchange_.WaitDocument({{"method", "subscribe"}}, since);
        return subscribe ? subscribe->id : std::string();
    }
    void SendList(const std::string& id, const Json& entries) {
        ASSERT_TRUE(
            exchange_.Notify("Services.CallProcessingService.extlistarrived", Json{id, entries}));
    }
    static Json Entry(const char* ext, const char* display, int type) {
        return Json{
            {"Ext", ext}, {"Display", display}, {"SipAddress", ""}, {"Type", type}, {"Line", 0}};
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < page_->List().RowCount(); ++row) {
            texts.push_back(page_->List().ItemText(row, column).toStdString());
        }
        return texts;
    }
    void ClickBox(int row) {
        CListCtrl_SortItems& list = page_->List();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.CheckBoxRect(row).center());
    }

    TestExchange exchange_;
    ManualClock clock_;
    QtMessageLoop loop_{clock_};
    WinConfig copy_{static_cast<const WinConfig*>(nullptr)};
    FakeHost host_;
    MessageCatcher catcher_{host_.dialogs};
    // The page's sign-ins measure their waits on the loop's clock: they end before it does.
    SignInWorkers signIns_;
    std::unique_ptr<CPropertySheet> sheet_;
    CPropPageDownloadWatchExt* page_ = nullptr;
    CPropPageFinish* finish_ = nullptr;
};

TEST_F(DownloadPageTest, ListedRowsAreCheckedAndTheCheckedOnesBecomeTheWatchedList) {
    WatchExtension watched;
    watched.extension = "201";
    copy_.GetHudConfig().watchExtensions.push_back(watched);
    sheet_->show();
    EXPECT_EQ(page_->StatusText(), "Download extensions list from Quorvel IP PBX.");

    const std::string id = Download();
    ASSERT_FALSE(id.empty());
    SendList(id,
             Json{Entry("200", "Operator", 1), Entry("201", "Ann", 1), Entry("202", "B&amp;b", 7),
                  Entry("203", "Pickup", 2), Entry("204", "Chat", 5), Entry("205", "Box", 8),
                  Entry("206", "Conf", 9), Entry("207", "Odd", 12), Entry("", "Nobody", 1)});
    ASSERT_TRUE(WaitStatus("3 extensions are available for watching."));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"201", "202", "207"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Ann", "B&b", "Odd"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"User", "ACD group", "Unknown"}));
    EXPECT_TRUE(page_->List().GetCheck(0));
    EXPECT_FALSE(page_->List().GetCheck(1));
    // The page signs out again once the list is in.
    ASSERT_TRUE(exchange_.WaitLink("closed"));
    ASSERT_TRUE(WaitDownloadEnabled());
    EXPECT_EQ(page_->LinkState(), ConnectionState::Disconnected);

    // Checking one of several selected rows checks them all; unchecking unchecks them all.
    page_->List().SelectRows({1, 2});
    ClickBox(1);
    EXPECT_TRUE(page_->List().GetCheck(1));
    EXPECT_TRUE(page_->List().GetCheck(2));
    EXPECT_EQ(page_->List().SelectedRows(), (std::vector<int>{1, 2}));
    ClickBox(2);
    EXPECT_FALSE(page_->List().GetCheck(1));
    EXPECT_FALSE(page_->List().GetCheck(2));
    ClickBox(2);
    // A click on the box of a row outside the selection changes that row alone: the selected row
    // keeps the check the operator gave it.
    page_->List().SelectRows({0});
    ClickBox(1);
    EXPECT_FALSE(page_->List().GetCheck(1));
    EXPECT_TRUE(page_->List().GetCheck(0));
    EXPECT_TRUE(page_->List().GetCheck(2));
    ClickBox(0);
    EXPECT_FALSE(page_->List().GetCheck(0));
    ClickBox(0);
    EXPECT_TRUE(page_->List().GetCheck(0));
    EXPECT_EQ(page_->StatusText(), "3 extensions are available for watching.");

    sheet_->PressNext();
    ASSERT_EQ(sheet_->GetActivePage(), finish_);
    const HudConfig& hud = copy_.GetHudConfig();
    ASSERT_EQ(hud.watchExtensions.size(), 3u);
    EXPECT_EQ(hud.watchExtensions[0].extension, "200");
    EXPECT_EQ(hud.watchExtensions[1].extension, "201");
    EXPECT_EQ(hud.watchExtensions[2].extension, "207");
    EXPECT_EQ(hud.watchExtensions[2].name, "Odd");
    EXPECT_EQ(hud.watchExtensions[2].type, 0);  // "Unknown" names no type
    EXPECT_EQ(hud.queueSipPhone, "200");
    EXPECT_EQ(hud.watchListChanged, 1);
    // As the settings' list counts them: the own phone is not watched.
    EXPECT_EQ(finish_->SummaryText(1133), "Watched extensions count: 2");

    // Back again: the watched rows are checked from the copy.
    sheet_->PressBack();
    EXPECT_TRUE(page_->List().GetCheck(2));
}

// A list longer than the page shows its names whole beside the upright scroll bar, without a
// sideways one, and the status line under the Download button shows its whole frame.
TEST_F(DownloadPageTest, ALongListFitsThePageAndTheStatusShowsWhole) {
    sheet_->show();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return page_->isVisible(); }));
    const std::string id = Download();
    ASSERT_FALSE(id.empty());
    const char* names[] = {"Ann Baker",     "Bob Carter",  "Cleo Diaz",    "Dan Evans",
                           "Eve Foster",    "Finn Garcia", "Gina Hall",    "Hugo Irwin",
                           "Ida James",     "Jon King",    "Kim Lopez",    "Leo Moore",
                           "Mia Johansson", "Ned Owens",   "Olga Petrova", "Pat Quinn",
                           "Rae Ross",      "Sam Stone",   "Tia Turner",   "Uma Vance"};
    Json entries = Json::array();
    int number = 201;
    for (const char* name : names) {
        const std::string ext = std::to_string(number++);
        entries.push_back(Entry(ext.c_str(), name, 1));
    }
    SendList(id, entries);
    ASSERT_TRUE(WaitStatus("20 extensions are available for watching."));
    ASSERT_TRUE(
        QtTestApp::ProcessUntil([&] { return page_->List().verticalScrollBar()->isVisible(); }));
    ExpectExtensionListFits(page_->List());
    auto* status = Find<QLabel>(page_, "status");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(page_->rect().contains(status->geometry()));
    ExpectWholeFrame(*status);
}

TEST_F(DownloadPageTest, AnEmptyListLeavesOnlyTheOwnExtension) {
    WatchExtension watched;
    watched.extension = "201";
    copy_.GetHudConfig().watchExtensions.push_back(watched);
    const std::string id = Download();
    SendList(id, Json::array());
    ASSERT_TRUE(WaitStatus("Extensions list is empty"));
    sheet_->PressNext();
    ASSERT_EQ(copy_.GetHudConfig().watchExtensions.size(), 1u);
    EXPECT_EQ(copy_.GetHudConfig().watchExtensions[0].extension, "200");
    EXPECT_EQ(finish_->SummaryText(1133), "Watched extensions count: 0");
}

TEST_F(DownloadPageTest, LeavingWithoutADownloadKeepsTheWatchedList) {
    HudConfig& hud = copy_.GetHudConfig();
    for (const char* number : {"200", "201", "202"}) {
        WatchExtension entry;
        entry.extension = number;
        hud.watchExtensions.push_back(entry);
    }
    hud.queueSipPhone = "200";
    sheet_->PressNext();
    EXPECT_EQ(hud.watchExtensions.size(), 3u);
    EXPECT_EQ(hud.watchListChanged, 0);

    // A new own extension joins the list in front, nothing else changes.
    sheet_->PressBack();
    hud.username = "300";
    sheet_->PressNext();
    ASSERT_EQ(hud.watchExtensions.size(), 4u);
    EXPECT_EQ(hud.watchExtensions[0].extension, "300");
    EXPECT_EQ(hud.queueSipPhone, "300");
}

TEST_F(DownloadPageTest, FailedSignInShowsItsCause) {
    copy_.GetHudConfig().password = "wrong";
    page_->DownloadButton()->click();
    EXPECT_EQ(page_->StatusText(), "Connecting");
    // The dots go round: one, two, three, none.
    for (const char* text : {"Connecting.", "Connecting..", "Connecting...", "Connecting"}) {
        page_->OnTimer(CPropPageDownloadWatchExt::kTimerAnimation);
        EXPECT_EQ(page_->StatusText(), text);
    }
    ASSERT_TRUE(WaitStatus("Invalid username or password"));
    ASSERT_TRUE(WaitDownloadEnabled());
    EXPECT_EQ(page_->LinkState(), ConnectionState::Disconnected);
}

TEST_F(DownloadPageTest, NothingListeningIsToldAsARefusedConnection) {
    const RefusingPort refusing;
    copy_.GetHudConfig().serverPort = refusing.Port();
    page_->DownloadButton()->click();
    ASSERT_TRUE(WaitStatus("Connection refused")) << page_->StatusText().toStdString();
    ASSERT_TRUE(WaitDownloadEnabled());
    EXPECT_EQ(page_->LinkState(), ConnectionState::Disconnected);
}

TEST_F(DownloadPageTest, RefusedSubscriptionEndsTheLink) {
    ASSERT_TRUE(
        exchange_.Configure(Json::parse(R"({"rules": [{"method": "subscribe", "action": "answer",
                                   "values": [false, 3]}]})")));
    page_->DownloadButton()->click();
    // The error stands until the end of the link, which says "Disconnected".
    ASSERT_TRUE(WaitDownloadEnabled());
    EXPECT_EQ(page_->StatusText(), "Disconnected");
    EXPECT_EQ(page_->Subscription(), 0u);
    EXPECT_EQ(page_->List().RowCount(), 0);
}

TEST_F(DownloadPageTest, NoListInTimeEndsTheLinkAndSaysWhy) {
    ASSERT_TRUE(exchange_.Configure(
        Json::parse(R"({"rules": [{"method": "subscribe", "action": "silent"}]})")));
    ASSERT_FALSE(Download().empty());
    page_->OnTimer(CPropPageDownloadWatchExt::kTimerListTimeout);
    EXPECT_EQ(page_->StatusText(), "ERROR: No extensions list within 60 seconds");
    ASSERT_TRUE(WaitDownloadEnabled());
    // The animation stopped: the reason stays.
    EXPECT_EQ(page_->StatusText(), "ERROR: No extensions list within 60 seconds");
    EXPECT_EQ(page_->RetrievalState(), CPropPageDownloadWatchExt::kRetrievalNone);
}

TEST_F(DownloadPageTest, CancelWhileConnectedSignsOutBeforeTheWizardCloses) {
    ASSERT_TRUE(exchange_.Configure(
        Json::parse(R"({"rules": [{"method": "subscribe", "action": "silent"}]})")));
    ASSERT_FALSE(Download().empty());
    sheet_->PressCancel();
    EXPECT_EQ(page_->StatusText(), "Disconnecting...");
    EXPECT_EQ(page_->LinkState(), ConnectionState::Disconnected);
    EXPECT_EQ(sheet_->result(), CPropertySheet::kIdCancel);
    EXPECT_TRUE(exchange_.WaitLink("closed"));
    EXPECT_TRUE(copy_.GetHudConfig().watchExtensions.empty());
}

// A cancelled page comes back to rest once the cancelled link has ended: disconnected, with
// nothing subscribed and Download to be pressed again.
TEST_F(DownloadPageTest, ACancelledPageComesBackWhenItsLinkHasEnded) {
    struct Case {
        const char* when;
        const char* scenario;
        const char* status;  // what the status line says at the end; null: not checked
    };
    const Case cases[] = {
        {"signed in, waiting for the list",
         R"({"signin": "check", "rules": [{"method": "subscribe", "action": "silent"}]})",
         "Disconnected"},
        {"signing in", R"({"signin": "stall", "rules": []})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        if (sheet_ == nullptr) {
            Open();
        }
        ASSERT_TRUE(exchange_.Configure(Json::parse(c.scenario)));
        const int since = exchange_.NextIndex();
        page_->DownloadButton()->click();
        const auto signIn = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
        ASSERT_TRUE(signIn.has_value());
        if (c.status != nullptr) {
            ASSERT_TRUE(WaitStatus("Retrieving extensions list"));
        }
        sheet_->PressCancel();
        ASSERT_TRUE(WaitDownloadEnabled()) << "the cancelled page never came back";
        EXPECT_EQ(page_->LinkState(), ConnectionState::Disconnected);
        EXPECT_EQ(page_->Subscription(), 0u);
        if (c.status != nullptr) {
            EXPECT_EQ(page_->StatusText(), c.status);
        }
        EXPECT_TRUE(exchange_.WaitLink("closed", signIn->link).has_value());
        sheet_.reset();
    }
}

// Keeps the application's Quit, once the windows' filters have seen it, from ending the test
// program's own application.
class QuitKeptFromTheTests : public QObject {
protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::Quit;
    }
};

// The wizard closes while a sign-in waits on an exchange that holds it, with settings entered.
// The operator's close asks before dropping them; the program's end (a logout, SIGTERM) tells
// the application to quit and then closes every window: nobody is there to answer, so the
// wizard closes as cancelled without asking, and the sign-in ends with it.
TEST_F(DownloadPageTest, TheProgramsEndClosesTheWizardWithoutAsking) {
    ASSERT_TRUE(exchange_.Configure(Json::parse(R"({"signin": "stall"})")));
    struct Case {
        const char* how;
        bool programEnds;
    };
    for (const Case& c : {Case{"the operator closes it", false}, Case{"the program ends", true}}) {
        SCOPED_TRACE(c.how);
        sheet_.reset();
        QuitKeptFromTheTests keepRunning;
        QCoreApplication::instance()->installEventFilter(&keepRunning);
        Open();
        sheet_->show();
        sheet_->SetPageModified(page_, true);
        catcher_.questions.clear();
        const int since = exchange_.NextIndex();
        page_->DownloadButton()->click();
        const auto held = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
        ASSERT_TRUE(held.has_value());
        if (c.programEnds) {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        }
        sheet_->close();
        EXPECT_EQ(catcher_.questions.size(), c.programEnds ? 0u : 1u);
        EXPECT_EQ(sheet_->result(), CPropertySheet::kIdCancel);
        EXPECT_FALSE(sheet_->isVisible());
        EXPECT_TRUE(exchange_.WaitLink("closed", held->link, 20000).has_value())
            << "the sign-in went on after the wizard";
    }
}

// The first sign-in is cancelled while its link is up; the end of that link reaches the page only
// after the next sign-in has begun. It is no news of the next one, which stays signed in and
// takes its list.
TEST_F(DownloadPageTest, ACancelledSignInsLateEndLeavesTheNextOneSignedIn) {
    ASSERT_TRUE(exchange_.Configure(
        Json::parse(R"({"rules": [{"method": "subscribe", "action": "silent"}]})")));
    const int firstSince = exchange_.NextIndex();
    ASSERT_FALSE(Download().empty());
    const auto first = exchange_.WaitDocument({{"method", "subscribe"}}, firstSince);
    ASSERT_TRUE(first.has_value());
    // The sign-out waits for the link's end, which is then on its way to the page; nothing here
    // lets the page take it before the next sign-in begins.
    sheet_->PressCancel();
    ASSERT_TRUE(exchange_.WaitLink("closed", first->link).has_value());

    const int since = exchange_.NextIndex();
    page_->OnDownload();
    ASSERT_TRUE(WaitStatus("Retrieving extensions list")) << page_->StatusText().toStdString();
    const auto second = exchange_.WaitDocument({{"method", "subscribe"}}, since);
    ASSERT_TRUE(second.has_value()) << "the next sign-in never subscribed";
    ASSERT_NE(second->link, first->link);
    SendList(second->id, Json{Entry("201", "Ann", 1)});
    ASSERT_TRUE(WaitStatus("1 extension is available for watching."))
        << page_->StatusText().toStdString();
    EXPECT_EQ(Column(0), std::vector<std::string>{"201"});
}

// The exchange takes the sign-in and never answers; the page's link measures its waits on the
// test's clock, which stands still, so only the cancel can end them. Closing the wizard neither
// waits for the exchange nor leaves the sign-in running: its link ends at once.
TEST_F(DownloadPageTest, ClosingTheWizardDuringASignInEndsItWithoutWaiting) {
    ASSERT_TRUE(exchange_.Configure(Json::parse(R"({"signin": "stall"})")));
    struct Case {
        const char* how;
        bool cancel;  // Cancel (or the window's close box) first; otherwise the window just goes
    };
    for (const Case& c : {Case{"cancel", true}, Case{"window goes", false}}) {
        SCOPED_TRACE(c.how);
        if (sheet_ == nullptr) {
            Open();
        }
        const int since = exchange_.NextIndex();
        page_->DownloadButton()->click();
        const auto held = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
        ASSERT_TRUE(held.has_value());

        bool waited = false;
        {
            HangBreaker breaker(exchange_, held->link);
            if (c.cancel) {
                sheet_->PressCancel();
                EXPECT_EQ(page_->StatusText(), "Disconnecting...");
                EXPECT_EQ(sheet_->result(), CPropertySheet::kIdCancel);
            }
            sheet_.reset();
            waited = breaker.CloseReturned();
        }
        EXPECT_FALSE(waited) << "the window waited for the exchange";
        EXPECT_TRUE(exchange_.WaitLink("closed", held->link, 20000).has_value())
            << "the sign-in went on after the wizard";
        EXPECT_TRUE(exchange_.Documents({{"method", "subscribe"}}, since).empty());
    }
}

// A TLS exchange that takes the connection and never answers the handshake, with a request
// time-out far beyond any test's patience: cancelling the wizard, or the wizard going, ends the
// handshake's wait, and the program's end joins the worker before what it uses goes.
TEST_F(DownloadPageTest, ASignInStuckInTheHandshakeEndsWithTheWizard) {
    struct Case {
        const char* how;
        bool cancel;
    };
    for (const Case& c : {Case{"cancel", true}, Case{"window goes", false}}) {
        SCOPED_TRACE(c.how);
        SilentPeer peer;
        if (sheet_ == nullptr) {
            Open();
        }
        HudConfig& hud = copy_.GetHudConfig();
        hud.serverPort = peer.Port();
        hud.secureConnection = 1;
        hud.requestTimeout = 600;
        page_->DownloadButton()->click();
        ASSERT_TRUE(peer.WaitHeard(20000)) << "no handshake began";
        if (c.cancel) {
            sheet_->PressCancel();
        }
        sheet_.reset();
        EXPECT_TRUE(peer.WaitEnded(20000)) << "the sign-in still waits for the handshake";
        signIns_.EndAll(std::chrono::seconds(20));
        EXPECT_EQ(ExtCCManager::LiveClients(), 0) << "the sign-in's link outlived its worker";
        hud.serverPort = exchange_.Port();
        hud.secureConnection = 0;
    }
}

}  // namespace
