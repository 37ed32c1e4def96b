#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "calls/CCallManager.h"
#include "shell/CHalyxApp.h"
#include "shell/CHalyxMenu.h"
#include "shell/CMainFrame.h"
#include "shell/CPlaceholderPane.h"
#include "shell/FrameClientArea.h"
#include "shell/FrameIds.h"
#include "shell/PaneKind.h"
#include "shell/WatchSummary.h"
#include "store/WinLayout.h"
#include "store/WinProfile.h"
#include "support/qt/ThrowawayApp.h"

namespace {

// A dialer the program would bring: it counts the numbers it is handed.
class CountingDialer final : public CPlaceholderPane {
public:
    CountingDialer() : CPlaceholderPane(kPanePhone) {}
    int SetPhoneNumber(const std::string& number, const std::string&, int) override {
        numbers.push_back(number);
        return 1;
    }
    std::vector<std::string> numbers;
};

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CHalyxApp>(ThrowawayAppSetup(dir.path().toStdString()));
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override {
        frame.reset();
        app->ExitInstance();
        app.reset();
    }

    QTemporaryDir dir;
    std::unique_ptr<CHalyxApp> app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrame, CreatesItsPanesByIdRegistersThemInOrderAndLaysThemOut) {
    CountingDialer* dialer = nullptr;
    PaneFactory panes;
    panes.dialer = [&dialer](CMainFrame&) {
        auto made = std::make_unique<CountingDialer>();
        dialer = made.get();
        return made;
    };
    frame = std::make_unique<CMainFrame>(*app, panes);
    ASSERT_TRUE(frame->Create());
    frame->show();

    ASSERT_EQ(frame->DialerPane(), dialer);
    const std::vector<CConsoleWndBase*> paneList = frame->Client().Panes();
    const std::vector<CConsoleWndBase*> expectedList{frame->ContactsPane(), dialer,
                                                     frame->HistoryPane(), frame->MessengerPane(),
                                                     frame->VoiceMailPane()};
    EXPECT_EQ(paneList, expectedList);
    const std::vector<int> ids{kIdContacts, kIdDialer, kIdHistory, kIdMessenger, kIdVoiceMail};
    for (size_t i = 0; i < paneList.size(); ++i) {
        EXPECT_EQ(ControlIdOf(paneList[i]), ids[i]);
    }
    const std::vector<CallManagerListener*> listeners{
        dialer, frame->HistoryPane(), frame->MessengerPane(), frame->VoiceMailPane(),
        frame->ContactsPane()};
    EXPECT_EQ(frame->CallManager()->Listeners(), listeners);

    // A fresh profile shows the phone alone, at its minimum size in the first site.
    EXPECT_TRUE(dialer->isVisible());
    EXPECT_FALSE(frame->HistoryPane()->isVisible());
    EXPECT_EQ(dialer->geometry(), QRect(0, 0, 300, 210));
    EXPECT_EQ(frame->Watch().geometry().left(), 306);
    EXPECT_EQ(frame->Client().geometry().topLeft(),
              QPoint(CMainFrame::kBorder, CMainFrame::kCaption));

    // The hover menu's history button opens the history pane below the phone.
    ASSERT_TRUE(frame->HoverMenu().ShowAt(frame->HoverMenuRect()));
    EXPECT_EQ(frame->HoverMenu().Item(kPanePhone).IsOn(), 1);
    frame->ShowPane(kPaneHistory, true);
    EXPECT_TRUE(frame->HistoryPane()->isVisible());
    EXPECT_EQ(frame->HoverMenu().Item(kPaneHistory).IsOn(), 1);
    EXPECT_EQ(app->GetProfile()->GetLayout().GetPaneSite(kPaneHistory), 2);
    EXPECT_EQ(frame->HistoryPane()->geometry().top(), 216);
    EXPECT_TRUE(frame->HistoryPane()->IsActive());
    EXPECT_FALSE(dialer->IsActive());

    // Not connected: no target takes a dragged number.
    DragRecord record;
    record.target = dialer;
    record.payload = std::make_unique<CDragDropText>("201");
    EXPECT_EQ(frame->OnDragDropMessage({UM_DD_DRAGOVER, 0, &record, nullptr}), 0);
    frame->OnDragDropMessage({UM_DD_DRAGDROP, kIdDialer, &record, nullptr});
    EXPECT_TRUE(dialer->numbers.empty());
}

}  // namespace
