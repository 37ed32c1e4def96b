#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/ProgramPanes.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CHalyxSplitter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameGeometry.h"
#include "paneids/PaneKind.h"
#include "profile/WinLayout.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ThrowawayApp.h"

namespace {

// Mouse events go straight to the window they are meant for, as the system would deliver them
// while the button is held.
void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    const QPointF local(pos);
    QMouseEvent event(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
void Press(QWidget* w, QPoint pos) {
    Send(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}
void Move(QWidget* w, QPoint pos) {
    Send(w, QEvent::MouseMove, pos, Qt::LeftButton);
}
void Release(QWidget* w, QPoint pos) {
    Send(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// The program's panes in a frame: two stacked in the first column (contacts over messenger) and
// the watch view beside them, in a client area of 1000 x 700.
class PaneDocking : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CHalyxApp>(ThrowawayAppSetup(dir.path().toStdString()));
        ASSERT_TRUE(app->InitInstance());
        WinLayout& layout = Layout();
        layout.SetDefaults();
        layout.SetPaneOn(kPanePhone, 0);
        layout.SetPaneSite(kPanePhone, -1);
        layout.SetPaneActive(kPanePhone, 0);
        Open(kPaneContacts, 0, {0, 0, 320, 340});
        Open(kPaneSendIm, 2, {0, 346, 320, 700});
        layout.SetPaneActive(kPaneContacts, 1);

        frame = std::make_unique<CMainFrame>(*app, ProgramPanes());
        ASSERT_TRUE(frame->Create());
        frame->show();
        ASSERT_TRUE(QtTestApp::ProcessUntil([this] { return frame->isVisible(); }));
        // Placed after its first showing, which fits it to the screen.
        frame->setGeometry(0, 0, 1000 + 2 * FrameGeometry::kBorder,
                           700 + FrameGeometry::kCaption + FrameGeometry::kBorder);
        area = &frame->Client();
        ASSERT_EQ(area->size(), QSize(1000, 700));
        panes[kPaneContacts] = frame->ContactsPane();
        panes[kPanePhone] = frame->DialerPane();
        panes[kPaneHistory] = frame->HistoryPane();
        panes[kPaneSendIm] = frame->MessengerPane();
        panes[kPaneVoicemail] = frame->VoiceMailPane();
        area->RecalcPaneLayout();
    }
    void TearDown() override {
        frame.reset();
        app->ExitInstance();
        app.reset();
    }

    WinLayout& Layout() { return app->GetProfile()->GetLayout(); }

    void Open(int kind, int site, Rect rect) {
        WinLayout& layout = Layout();
        layout.SetPaneOn(kind, 1);
        layout.SetPaneSite(kind, site);
        layout.SetPaneRect(kind, rect);
    }

    // Runs a pane's slide to its end, one timer tick per point.
    static void FinishSlide(CConsoleWndBase* pane) {
        for (int tick = 0; tick < 100 && pane->IsSliding(); ++tick) {
            pane->OnTimer(CConsoleWndBase::kTimerSlide);
        }
        ASSERT_FALSE(pane->IsSliding());
    }

    QTemporaryDir dir;
    std::unique_ptr<CHalyxApp> app;
    std::unique_ptr<CMainFrame> frame;
    FrameClientArea* area = nullptr;  // the frame's
    CConsoleWndBase* panes[kPaneKindCount] = {};
};

TEST_F(PaneDocking, ClickActivatesAPaneAndTheCollapseBoxClosesWithoutActivating) {
    CConsoleWndBase* contacts = panes[kPaneContacts];
    CConsoleWndBase* messenger = panes[kPaneSendIm];
    ASSERT_TRUE(contacts->IsActive());
    ASSERT_FALSE(messenger->IsActive());

    Press(messenger, messenger->ContentRect().center());
    Release(messenger, messenger->ContentRect().center());
    EXPECT_TRUE(messenger->IsActive());
    EXPECT_FALSE(contacts->IsActive());
    EXPECT_EQ(area->LastActivePane(), contacts);
    EXPECT_EQ(Layout().IsPaneActive(kPaneSendIm), 1);
    EXPECT_EQ(Layout().IsPaneActive(kPaneContacts), 0);

    // A click into a window inside the pane activates it as well.
    auto* inner = new QWidget(contacts);
    inner->setGeometry(20, 40, 50, 50);
    inner->show();
    Press(inner, {5, 5});
    EXPECT_TRUE(contacts->IsActive());
    EXPECT_FALSE(messenger->IsActive());

    Press(messenger, messenger->CollapseBox().center());
    EXPECT_FALSE(messenger->IsActive());
    EXPECT_TRUE(contacts->IsActive());
    EXPECT_EQ(Layout().IsPaneOn(kPaneSendIm), 0);
    EXPECT_EQ(Layout().GetPaneSite(kPaneSendIm), -1);
    EXPECT_FALSE(messenger->isVisible());
    // The contacts pane alone stretches down the whole column now.
    EXPECT_EQ(contacts->geometry(), QRect(0, 0, 320, 700));
}

TEST_F(PaneDocking, DraggedPaneStaysInsideAndSlidesBackWithoutATarget) {
    CConsoleWndBase* messenger = panes[kPaneSendIm];
    const QRect start = messenger->geometry();
    Press(messenger, {60, 8});
    Move(messenger, {60 + 5000, 8 + 5000});
    // Clamped to the client's bottom-right corner, clear of the contacts pane.
    EXPECT_EQ(messenger->geometry(),
              QRect(QPoint(1000 - start.width(), 700 - start.height()), start.size()));
    EXPECT_FALSE(panes[kPaneContacts]->IsDockHighlighted());
    const QPoint at = messenger->pos();
    // A move that does not move the cursor changes nothing.
    const QPoint cursor = start.topLeft() + QPoint(60 + 5000, 8 + 5000) - at;
    Move(messenger, cursor);
    EXPECT_EQ(messenger->pos(), at);
    Release(messenger, cursor);

    ASSERT_TRUE(messenger->IsSliding());
    EXPECT_LE(messenger->SlideQueue().size(), 26u);
    EXPECT_EQ(messenger->SlideQueue().front(), at);
    EXPECT_EQ(messenger->SlideQueue().back(), start.topLeft());
    FinishSlide(messenger);
    EXPECT_EQ(messenger->geometry(), start);
    EXPECT_EQ(Layout().GetPaneSite(kPaneSendIm), 2);
}

TEST_F(PaneDocking, DropOnAnotherPaneSwapsTheirSites) {
    CConsoleWndBase* contacts = panes[kPaneContacts];
    CConsoleWndBase* messenger = panes[kPaneSendIm];
    Press(contacts, {60, 8});
    Move(contacts, {60, 8 + 300});
    EXPECT_TRUE(messenger->IsDockHighlighted());
    Release(contacts, {60, 8 + 300});
    EXPECT_FALSE(messenger->IsDockHighlighted());

    ASSERT_TRUE(area->IsTimerRunning(FrameClientArea::kTimerDockSlide));
    FinishSlide(contacts);
    // The frame waits for both slides.
    area->OnTimer(FrameClientArea::kTimerDockSlide);
    EXPECT_TRUE(area->IsTimerRunning(FrameClientArea::kTimerDockSlide));
    FinishSlide(messenger);
    area->OnTimer(FrameClientArea::kTimerDockSlide);
    EXPECT_FALSE(area->IsTimerRunning(FrameClientArea::kTimerDockSlide));

    EXPECT_EQ(Layout().GetPaneSite(kPaneContacts), 2);
    EXPECT_EQ(Layout().GetPaneSite(kPaneSendIm), 0);
    EXPECT_EQ(messenger->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(contacts->geometry().bottom(), 699);
    EXPECT_GT(contacts->geometry().top(), messenger->geometry().bottom());
}

// The phone over the history and the voice mail alone beside them: the voice mail's header
// dragged onto the phone swaps them, and the phone, alone in its column now, reaches the client
// bottom instead of sitting over a column of empty background.
TEST_F(PaneDocking, APaneAloneInItsColumnAfterASwapFillsTheColumn) {
    WinLayout& layout = Layout();
    for (int kind : {kPaneContacts, kPaneSendIm}) {
        layout.SetPaneOn(kind, 0);
        layout.SetPaneSite(kind, -1);
    }
    Open(kPanePhone, 0, {0, 0, 300, 210});
    Open(kPaneHistory, 2, {0, 216, 300, 700});
    Open(kPaneVoicemail, 1, {306, 0, 640, 700});
    area->RecalcPaneLayout();
    CConsoleWndBase* phone = panes[kPanePhone];
    CConsoleWndBase* voiceMail = panes[kPaneVoicemail];
    ASSERT_EQ(phone->geometry(), QRect(0, 0, 300, 210));

    const QPoint onPhone = voiceMail->mapFromParent(phone->geometry().center());
    Press(voiceMail, {60, 8});
    Move(voiceMail, {60, 60});
    Move(voiceMail, onPhone);
    EXPECT_TRUE(phone->IsDockHighlighted());
    Release(voiceMail, onPhone);
    FinishSlide(voiceMail);
    FinishSlide(phone);
    area->OnTimer(FrameClientArea::kTimerDockSlide);

    EXPECT_EQ(Layout().GetPaneSite(kPaneVoicemail), 0);
    EXPECT_EQ(Layout().GetPaneSite(kPanePhone), 1);
    EXPECT_EQ(phone->geometry().top(), 0);
    EXPECT_EQ(phone->geometry().bottom(), 699) << "empty background under the phone";
    // Every column is covered from the top to the client bottom.
    EXPECT_EQ(voiceMail->geometry().top(), 0);
    EXPECT_EQ(panes[kPaneHistory]->geometry().bottom(), 699);
}

TEST_F(PaneDocking, EscapeDuringADragPutsThePaneBackAndClearsTheHighlight) {
    CConsoleWndBase* contacts = panes[kPaneContacts];
    const QRect start = contacts->geometry();
    Press(contacts, {60, 8});
    Move(contacts, {60, 8 + 300});
    ASSERT_TRUE(panes[kPaneSendIm]->IsDockHighlighted());
    QTest::keyClick(contacts, Qt::Key_Escape);
    EXPECT_FALSE(contacts->IsDragging());
    EXPECT_EQ(contacts->geometry(), start);
    EXPECT_FALSE(panes[kPaneSendIm]->IsDockHighlighted());
    EXPECT_EQ(area->DockDrag().dragged, nullptr);
}

TEST_F(PaneDocking, SplitterDragLandsInTheLayout) {
    CHalyxSplitter* bar = area->Splitter(1);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->Orientation(), CHalyxSplitter::kHorizontal);
    const QRect before = bar->geometry();
    Press(bar, {10, 2});
    // A step beyond the range's top is dropped whole; the next step counts from there.
    Move(bar, {10, 2 - 1000});
    EXPECT_EQ(bar->geometry(), before);
    Move(bar, {10, 2 - 950});
    EXPECT_EQ(bar->geometry(), before.translated(0, 50));
    Release(bar, {10, 2});
    EXPECT_EQ(Layout().panes[kPaneContacts].rect.bottom, before.top() + 50);
    EXPECT_EQ(Layout().panes[kPaneSendIm].rect.top, before.top() + 50 + 6);

    // The frame lays the panes out once the bar has posted its request.
    ASSERT_TRUE(QtTestApp::ProcessUntil(
        [&] { return panes[kPaneSendIm]->geometry().top() == before.top() + 56; }));
    EXPECT_EQ(panes[kPaneContacts]->geometry().bottom() + 1, before.top() + 50);

    // A press and release without a move writes nothing.
    const Rect contacts = Layout().panes[kPaneContacts].rect;
    Press(bar, {10, 2});
    Release(bar, {10, 2});
    EXPECT_EQ(Layout().panes[kPaneContacts].rect, contacts);
}

TEST_F(PaneDocking, OpeningAPaneFromTheMenuPlacesItAndWidensTheFrame) {
    std::pair<int, int> minimum;
    std::vector<std::pair<int, bool>> shown;
    area->SetMinimumSizeHandler([&](int w, int h) { minimum = {w, h}; });
    area->SetPaneShownHandler([&](int kind, bool open) { shown.emplace_back(kind, open); });
    area->ShowPane(kPaneVoicemail, true);

    CConsoleWndBase* voiceMail = panes[kPaneVoicemail];
    EXPECT_TRUE(voiceMail->isVisible());
    EXPECT_TRUE(voiceMail->IsActive());
    EXPECT_FALSE(panes[kPaneContacts]->IsActive());
    EXPECT_EQ(Layout().GetPaneSite(kPaneVoicemail), 1);
    EXPECT_EQ(voiceMail->geometry().left(), 326);
    const int watchLeft = voiceMail->geometry().right() + 1 + 6;
    EXPECT_EQ(area->WatchView()->geometry().left(), watchLeft);
    EXPECT_EQ(minimum, (std::pair<int, int>{watchLeft + 226, 540}));
    EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{kPaneVoicemail, true}}));

    // The contacts pane switched to the directory keeps its place under its new title.
    const QRect place = panes[kPaneContacts]->geometry();
    area->ShowPane(kPaneLdap, true);
    EXPECT_EQ(panes[kPaneContacts]->Kind(), kPaneLdap);
    EXPECT_EQ(panes[kPaneContacts]->Title(), "LDAP");
    EXPECT_EQ(panes[kPaneContacts]->geometry(), place);
    EXPECT_EQ(Layout().IsPaneOn(kPaneContacts), 0);
    EXPECT_EQ(area->FindPaneByIndex(kPaneLdap), panes[kPaneContacts]);
}

TEST_F(PaneDocking, FrameColourShowsThePaneState) {
    CConsoleWndBase* contacts = panes[kPaneContacts];
    CConsoleWndBase* messenger = panes[kPaneSendIm];
    // A point on the frame's left border, below the top corner: the gradient of the state.
    auto colourAt = [](CConsoleWndBase* pane) { return pane->grab().toImage().pixelColor(1, 40); };
    auto near = [](QColor actual, QColor top, QColor bottom) {
        const auto within = [](int v, int a, int b) {
            return v >= std::min(a, b) - 2 && v <= std::max(a, b) + 2;
        };
        return within(actual.red(), top.red(), bottom.red()) &&
               within(actual.green(), top.green(), bottom.green()) &&
               within(actual.blue(), top.blue(), bottom.blue());
    };
    EXPECT_TRUE(near(colourAt(contacts), QColor(54, 163, 120), QColor(43, 129, 95)))
        << colourAt(contacts).name().toStdString();
    EXPECT_TRUE(near(colourAt(messenger), QColor(138, 143, 159), QColor(126, 132, 149)))
        << colourAt(messenger).name().toStdString();
    messenger->SetDockHighlight(nullptr, 1);
    EXPECT_TRUE(near(colourAt(messenger), QColor(255, 105, 15), QColor(233, 87, 0)))
        << colourAt(messenger).name().toStdString();
    // The inner box is white, beside the content the pane places in it.
    const QRect content = messenger->ContentRect();
    EXPECT_EQ(messenger->grab().toImage().pixelColor(content.left() - 2, content.center().y()),
              QColor(Qt::white));
}

TEST_F(PaneDocking, APaneShrunkAfterGrowingDrawsTheFrameOfItsOwnSize) {
    // The frame's picture outlives a shrink; nothing of its larger past may show.
    CConsoleWndBase* contacts = panes[kPaneContacts];
    const QSize size = contacts->size();
    const QImage drawn = contacts->grab().toImage();
    const struct {
        const char* what;
        QSize grown;
    } rows[] = {
        {"wider", size + QSize(180, 0)},
        {"taller", size + QSize(0, 240)},
        {"wider and taller", size + QSize(300, 260)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        contacts->resize(row.grown);
        ASSERT_EQ(contacts->grab().size(), row.grown);
        contacts->resize(size);
        EXPECT_EQ(contacts->grab().toImage(), drawn);
    }
}

}  // namespace
