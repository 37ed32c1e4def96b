// The wizard's download page on its own link to the test exchange: the row filter, the checks,
// the status texts, the time-out, Cancel, and what leaving the page writes into the copy.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <memory>

#include "SetupTestSupport.h"
#include "calls/LinkState.h"
#include "platform/ManualClock.h"
#include "platform/qt/QtMessageLoop.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropPageDownloadWatchExt.h"
#include "setup/CPropPageFinish.h"
#include "setup/CPropertySheet.h"
#include "store/WinConfig.h"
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
        sheet_ = std::make_unique<CPropertySheet>(CPropertySheet::Mode::Wizard, "", &host_);
        page_ = new CPropPageDownloadWatchExt(&copy_);
        finish_ = new CPropPageFinish;
        finish_->SetConfig(&copy_);
        sheet_->AddPage(page_);
        sheet_->AddPage(finish_);
        ASSERT_TRUE(sheet_->Start());
    }
    void TearDown() override { sheet_.reset(); }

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
    MessageCatcher catcher_;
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
    EXPECT_EQ(Column(2), (std::vector<std::string>{"User", "ACD Group", "Unknown"}));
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
    // A click on an unselected row's box takes the selected rows along too.
    page_->List().SelectRows({0});
    ClickBox(1);
    EXPECT_FALSE(page_->List().GetCheck(1));
    EXPECT_FALSE(page_->List().GetCheck(0));
    EXPECT_TRUE(page_->List().GetCheck(2));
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
    EXPECT_EQ(finish_->SummaryText(1133), "Watched extensions count: 3");

    // Back again: the watched rows are checked from the copy.
    sheet_->PressBack();
    EXPECT_TRUE(page_->List().GetCheck(2));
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
    EXPECT_EQ(finish_->SummaryText(1133), "Watched extensions count: 1");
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

TEST_F(DownloadPageTest, PageDestroyedWhileSigningInWaitsForItsWorker) {
    // The exchange never answers the sign-in: the worker is still in Login when the page goes.
    ASSERT_TRUE(exchange_.Configure(Json::parse(R"({"signin": "silent"})")));
    page_->DownloadButton()->click();
    ASSERT_TRUE(exchange_.WaitLink("open"));
    sheet_.reset();  // joins the worker before the call control goes (the sanitizer would tell)
    SUCCEED();
}

}  // namespace
