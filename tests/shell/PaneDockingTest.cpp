/*
 * Drives the client area's pane docking with synthetic mouse and key events sent straight to the
 * widgets. The tests cover activation, collapsing, drags that are clamped and slide back, swapping
 * sites by a drop, cancelling with Escape, splitter drags written into the layout, opening panes
 * from the menu, frame colours and repainting after a shrink. SetUp fills a WinLayout so that
 * contacts and messenger share the first column with the phone switched off. It then builds a
 * FrameClientArea that reads that layout through a callback and adds one placeholder pane per
 * kind. Slides are stepped by calling OnTimer directly, so the results do not depend on real time.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "shell/CHalyxSplitter.h"
#include "shell/CPlaceholderPane.h"
#include "shell/FrameClientArea.h"
#include "shell/PaneKind.h"
#include "store/WinLayout.h"

namespace {

// Mouse events go straight to the window they are meant for, as the system would deliver them
// while the button is held.
void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    const QPointF local(pos);
    // The triggering button is always the left one. A release passes NoButton as the held state,
    // because the button is up once it has been released.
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

// Two panes stacked in the first column (contacts over messenger) and the watch view beside
// them, in a client area of 1000 x 700.
class PaneDocking : public ::testing::Test {
protected:
    void SetUp() override {
        layout.SetDefaults();
        // Switches the phone pane off and takes it out of every site, so only the two opened panes
        // share the column.
        layout.SetPaneOn(kPanePhone, 0);
        layout.SetPaneSite(kPanePhone, -1);
        layout.SetPaneActive(kPanePhone, 0);
        // Contacts is 340 high at site 0; messenger starts one 6-pixel gap lower, at 346, in site
        // 2 and runs to 700.
        Open(kPaneContacts, 0, {0, 0, 320, 340});
        Open(kPaneSendIm, 2, {0, 346, 320, 700});
        layout.SetPaneActive(kPaneContacts, 1);

        // The area reads the fixture's layout through the callback, so changes written by either
        // side are seen at once. The layout is declared before the area, so it outlives it.
        area = std::make_unique<FrameClientArea>([this] { return &layout; });
        area->resize(1000, 700);
        area->SetWatchView(new QWidget);
        for (int kind : {kPaneContacts, kPanePhone, kPaneHistory, kPaneSendIm, kPaneVoicemail}) {
            auto* pane = new CPlaceholderPane(kind);
            area->AddPane(pane);
            panes[kind] = pane;
        }
        area->show();
        area->RecalcPaneLayout();
    }

    void Open(int kind, int site, Rect rect) {
        layout.SetPaneOn(kind, 1);
        layout.SetPaneSite(kind, site);
        layout.SetPaneRect(kind, rect);
    }

    // Runs a pane's slide to its end, one timer tick per point.
    static void FinishSlide(CConsoleWndBase* pane) {
        // The 100-tick bound turns a slide that never ends into a failed assertion instead of a
        // hang.
        for (int tick = 0; tick < 100 && pane->IsSliding(); ++tick) {
            pane->OnTimer(CConsoleWndBase::kTimerSlide);
        }
        ASSERT_FALSE(pane->IsSliding());
    }

    WinLayout layout;
    std::unique_ptr<FrameClientArea> area;
    // Indexed by pane kind. Kinds that SetUp does not add stay null.
    CConsoleWndBase* panes[kPaneKindCount] = {};
};

TEST_F(PaneDocking, ClickActivatesAPaneAndTheCollapseBoxClosesWithoutActivating) {
    CConsoleWndBase* contacts = panes[kPaneContacts];
    CConsoleWndBase* messenger = panes[kPaneSendIm];
    ASSERT_TRUE(contacts->IsActive());
    ASSERT_FALSE(messenger->IsActive());

    // A click in the content activates the pane. The previously active pane is kept in
    // LastActivePane, and the layout's active flags follow.
    Press(messenger, messenger->ContentRect().center());
    Release(messenger, messenger->ContentRect().center());
    EXPECT_TRUE(messenger->IsActive());
    EXPECT_FALSE(contacts->IsActive());
    EXPECT_EQ(CConsoleWndBase::LastActivePane, contacts);
    EXPECT_EQ(layout.IsPaneActive(kPaneSendIm), 1);
    EXPECT_EQ(layout.IsPaneActive(kPaneContacts), 0);

    // A click into a window inside the pane activates it as well.
    auto* inner = new QWidget(contacts);
    inner->setGeometry(20, 40, 50, 50);
    inner->show();
    Press(inner, {5, 5});
    EXPECT_TRUE(contacts->IsActive());
    EXPECT_FALSE(messenger->IsActive());

    // A press on the collapse box closes the pane at once. The layout marks it off with site -1,
    // and activation falls back to contacts without the messenger becoming active.
    Press(messenger, messenger->CollapseBox().center());
    EXPECT_FALSE(messenger->IsActive());
    EXPECT_TRUE(contacts->IsActive());
    EXPECT_EQ(layout.IsPaneOn(kPaneSendIm), 0);
    EXPECT_EQ(layout.GetPaneSite(kPaneSendIm), -1);
    EXPECT_FALSE(messenger->isVisible());
    // The contacts pane alone stretches down the whole column now.
    EXPECT_EQ(contacts->geometry(), QRect(0, 0, 320, 700));
}

TEST_F(PaneDocking, DraggedPaneStaysInsideAndSlidesBackWithoutATarget) {
    CConsoleWndBase* messenger = panes[kPaneSendIm];
    const QRect start = messenger->geometry();
    Press(messenger, {60, 8});
    // A move of 5000 pixels is clamped, so the pane ends flush with the 1000 x 700 area's
    // bottom-right corner.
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

    // Without a dock target, the release queues at most 26 points. The queue runs from the drop
    // position back to the starting corner.
    ASSERT_TRUE(messenger->IsSliding());
    EXPECT_LE(messenger->SlideQueue().size(), 26u);
    EXPECT_EQ(messenger->SlideQueue().front(), at);
    EXPECT_EQ(messenger->SlideQueue().back(), start.topLeft());
    FinishSlide(messenger);
    EXPECT_EQ(messenger->geometry(), start);
    EXPECT_EQ(layout.GetPaneSite(kPaneSendIm), 2);
}

TEST_F(PaneDocking, DropOnAnotherPaneSwapsTheirSites) {
    CConsoleWndBase* contacts = panes[kPaneContacts];
    CConsoleWndBase* messenger = panes[kPaneSendIm];
    Press(contacts, {60, 8});
    // Dragging 300 pixels down puts the cursor over the messenger pane, which lights up as the
    // dock target.
    Move(contacts, {60, 8 + 300});
    EXPECT_TRUE(messenger->IsDockHighlighted());
    Release(contacts, {60, 8 + 300});
    EXPECT_FALSE(messenger->IsDockHighlighted());

    // The area's dock timer stays running until both panes have finished sliding; one finished
    // slide is not enough.
    ASSERT_TRUE(area->IsTimerRunning(FrameClientArea::kTimerDockSlide));
    FinishSlide(contacts);
    // The frame waits for both slides.
    area->OnTimer(FrameClientArea::kTimerDockSlide);
    EXPECT_TRUE(area->IsTimerRunning(FrameClientArea::kTimerDockSlide));
    FinishSlide(messenger);
    area->OnTimer(FrameClientArea::kTimerDockSlide);
    EXPECT_FALSE(area->IsTimerRunning(FrameClientArea::kTimerDockSlide));

    // The two panes have swapped sites: messenger now starts at the top and contacts reaches the
    // bottom row, 699.
    EXPECT_EQ(layout.GetPaneSite(kPaneContacts), 2);
    EXPECT_EQ(layout.GetPaneSite(kPaneSendIm), 0);
    EXPECT_EQ(messenger->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(contacts->geometry().bottom(), 699);
    EXPECT_GT(contacts->geometry().top(), messenger->geometry().bottom());
}

TEST_F(PaneDocking, EscapeDuringADragPutsThePaneBackAndClearsTheHighlight) {
    CConsoleWndBase* contacts = panes[kPaneContacts];
    const QRect start = contacts->geometry();
    Press(contacts, {60, 8});
    Move(contacts, {60, 8 + 300});
    ASSERT_TRUE(panes[kPaneSendIm]->IsDockHighlighted());
    // Escape cancels the drag: the pane goes straight back, the highlight clears and the area's
    // drag record is emptied.
    QTest::keyClick(contacts, Qt::Key_Escape);
    EXPECT_FALSE(contacts->IsDragging());
    EXPECT_EQ(contacts->geometry(), start);
    EXPECT_FALSE(panes[kPaneSendIm]->IsDockHighlighted());
    EXPECT_EQ(area->DockDrag().dragged, nullptr);
}

TEST_F(PaneDocking, SplitterDragLandsInTheLayout) {
    // Splitter 1 is the horizontal bar between contacts and messenger.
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
    // Contacts now ends at the bar's new top. Messenger starts 6 pixels lower, past the bar.
    EXPECT_EQ(layout.panes[kPaneContacts].rect.bottom, before.top() + 50);
    EXPECT_EQ(layout.panes[kPaneSendIm].rect.top, before.top() + 50 + 6);

    // The frame lays the panes out once the bar has posted its request.
    QTRY_COMPARE_WITH_TIMEOUT(panes[kPaneSendIm]->geometry().top(), before.top() + 56, 20000);
    EXPECT_EQ(panes[kPaneContacts]->geometry().bottom() + 1, before.top() + 50);

    // A press and release without a move writes nothing.
    const Rect contacts = layout.panes[kPaneContacts].rect;
    // A press and release without a move must not rewrite the layout.
    Press(bar, {10, 2});
    Release(bar, {10, 2});
    EXPECT_EQ(layout.panes[kPaneContacts].rect, contacts);
}

TEST_F(PaneDocking, OpeningAPaneFromTheMenuPlacesItAndWidensTheFrame) {
    std::pair<int, int> minimum;
    std::vector<std::pair<int, bool>> shown;
    // Both handlers record their calls, so the test can check what the area reports to the frame.
    area->SetMinimumSizeHandler([&](int w, int h) { minimum = {w, h}; });
    area->SetPaneShownHandler([&](int kind, bool open) { shown.emplace_back(kind, open); });
    area->ShowPane(kPaneVoicemail, true);

    CConsoleWndBase* voiceMail = panes[kPaneVoicemail];
    EXPECT_TRUE(voiceMail->isVisible());
    EXPECT_TRUE(voiceMail->IsActive());
    EXPECT_FALSE(panes[kPaneContacts]->IsActive());
    EXPECT_EQ(layout.GetPaneSite(kPaneVoicemail), 1);
    // Voice mail opens at site 1 in the next column, at 320 + 6 = 326. The watch view moves one
    // more 6-pixel gap past it. The reported minimum width is the watch's left edge plus 226, and
    // the minimum height is 540.
    EXPECT_EQ(voiceMail->geometry().left(), 326);
    const int watchLeft = voiceMail->geometry().right() + 1 + 6;
    EXPECT_EQ(area->WatchView()->geometry().left(), watchLeft);
    EXPECT_EQ(minimum, (std::pair<int, int>{watchLeft + 226, 540}));
    EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{kPaneVoicemail, true}}));

    // The contacts pane switched to the directory keeps its place under its new title.
    const QRect place = panes[kPaneContacts]->geometry();
    // Opening the directory switches the contacts pane's kind and title in place. The layout marks
    // contacts off, and looking up the directory's kind returns the same widget.
    area->ShowPane(kPaneLdap, true);
    EXPECT_EQ(panes[kPaneContacts]->Kind(), kPaneLdap);
    EXPECT_EQ(panes[kPaneContacts]->Title(), "LDAP");
    EXPECT_EQ(panes[kPaneContacts]->geometry(), place);
    EXPECT_EQ(layout.IsPaneOn(kPaneContacts), 0);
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
    // Switches the dock highlight on directly, without any drag.
    messenger->SetDockHighlight(nullptr, 1);
    EXPECT_TRUE(near(colourAt(messenger), QColor(255, 105, 15), QColor(233, 87, 0)))
        << colourAt(messenger).name().toStdString();
    // The content area stays white whatever colour the frame has.
    EXPECT_EQ(messenger->grab().toImage().pixelColor(messenger->ContentRect().center()),
              QColor(Qt::white));
}

TEST_F(PaneDocking, APaneShrunkAfterGrowingDrawsTheFrameOfItsOwnSize) {
    // The frame's picture outlives a shrink; nothing of its larger past may show.
    CConsoleWndBase* contacts = panes[kPaneContacts];
    // The pane's picture at its own size, taken before any growth, is the reference that each
    // shrink must reproduce.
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
