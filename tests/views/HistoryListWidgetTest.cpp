#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>

#include "controls/CHalyxScrollBar.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "support/qt/MainWindowRecorder.h"
#include "support/qt/PlacedPointer.h"
#include "support/qt/QtTestApp.h"
#include "views/ViewsTestSupport.h"

namespace {

// A pop-up that only records what it was asked to show.
class RecordingPopup : public RecordPopup<CallHistoryRecord> {
public:
    bool ShowRecord(QWidget* owner, const TargetHandle&, const CallHistoryRecord& record,
                    const QPoint&) override {
        shown = record;
        this->owner = owner;
        window = std::make_unique<QWidget>();
        return true;
    }
    void ClosePopup() override {
        window.reset();
        ++closed;
    }
    QWidget* PopupWindow() override { return window.get(); }

    std::optional<CallHistoryRecord> shown;
    QWidget* owner = nullptr;
    std::unique_ptr<QWidget> window;
    int closed = 0;
};

CallHistoryRecord ListedCall(int type, int direction, const std::string& caller,
                             const std::string& callee, int64_t start) {
    CallHistoryRecord record;
    record.callType = type;
    record.direction = direction;
    record.caller.storedText = caller;
    record.caller.Parse();
    record.callee.storedText = callee;
    record.callee.Parse();
    record.startTime = start;
    return record;
}

// A pane-like parent with the list and its scroll bar, as the history pane places them.
class CallListFixture : public testing::Test {
protected:
    void SetUp() override {
        UseUtc();
        for (int i = 0; i < 30; ++i) {
            const bool outgoing = i % 2 == 0;
            history.AddCall(ListedCall(outgoing ? 2 : 4, outgoing ? 1 : 0,
                                       "\"Ann\" 1" + std::to_string(i) + "@pbx",
                                       "2" + std::to_string(i) + "@pbx", 1700000000 + i));
        }
        parent.resize(300, 200);
        bar = new CHalyxScrollBar(&parent);
        bar->Create(CXeScrollBarBase::kStyleVertical, QRect(288, 0, 10, 200), &parent, 1091);
        list = new CCallHistoryList(&parent, pointer);
        ASSERT_TRUE(list->CreateList(&parent, CCallHistoryList::kControlId));
        list->SetScrollBar(bar);
        list->SetHistory(&history);
        list->SetMainWindow(mainWindow.Handle());
        auto popup = std::make_unique<RecordingPopup>();
        this->popup = popup.get();
        list->SetPopup(std::move(popup));
        parent.show();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
            return parent.windowHandle() != nullptr && parent.windowHandle()->isExposed();
        }));
        // As the pane lays it out: placed, then shown.
        list->setGeometry(5, 0, 283, 200);
        list->show();
    }

    // The pointer moves over the list (a move event of its own) and stays there.
    void MoveTo(const QPoint& point) {
        pointer.At(list->mapToGlobal(point));
        QMouseEvent move(QEvent::MouseMove, point, list->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
    }

    QPoint RowCentre(size_t index) const {
        const auto& row = list->Rows()[index];
        return QPoint(100, (row.rect.top + row.rect.bottom) / 2 - list->ScrollPosition());
    }

    MainWindowRecorder mainWindow;
    CHistoryManager history{nullptr};
    PlacedPointer pointer;
    QWidget parent;
    CHalyxScrollBar* bar = nullptr;
    CCallHistoryList* list = nullptr;
    RecordingPopup* popup = nullptr;
};

TEST_F(CallListFixture, RowsFillTheListAndTheScrollBarFollowsTheContent) {
    const int rowHeight = list->GetRowHeight();
    ASSERT_GT(rowHeight, 0);
    ASSERT_EQ(30u, list->Rows().size());
    EXPECT_EQ(30 * rowHeight, list->ContentHeight());
    EXPECT_EQ(283, list->Rows()[0].rect.right);
    EXPECT_TRUE(bar->isVisible());
    int minimum = -1;
    int maximum = -1;
    bar->GetRange(minimum, maximum);
    EXPECT_EQ(0, minimum);
    EXPECT_EQ(30 * rowHeight, maximum);
    EXPECT_EQ(200, bar->Page());
    // The flexible Party column takes what the others leave; Time and Duration are never
    // narrower than their first widths.
    const HistoryListColumns& columns = list->Columns();
    EXPECT_GE(columns.Width(CCallHistoryList::kColumnTime), 60);
    EXPECT_GE(columns.Width(CCallHistoryList::kColumnDuration), 50);
    EXPECT_EQ(283 - 16 - columns.Width(CCallHistoryList::kColumnTime) -
                  columns.Width(CCallHistoryList::kColumnDuration),
              columns.Width(CCallHistoryList::kColumnParty));

    // A list lower than a row hides itself; the pane shows it again with its next place.
    list->resize(283, rowHeight - 1);
    EXPECT_TRUE(QtTestApp::ProcessUntil([&] { return !list->isVisible(); }));
    list->resize(283, rowHeight);
    list->show();
    EXPECT_TRUE(list->isVisible());
    list->resize(283, 200);

    // Everything fits: no bar, position 0.
    bar->SetPos(40, false);
    list->resize(283, 30 * rowHeight);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(0, bar->GetPos());
}

TEST_F(CallListFixture, RowsAreAsHighAsTheirFontsCellAndATimeFitsTheNarrowestColumn) {
    const QFontMetrics metrics(list->RowFont());
    EXPECT_LE(metrics.height(), 14);
    EXPECT_EQ(list->GetRowHeight(), list->Rows()[1].rect.top - list->Rows()[0].rect.top);
    // The voice-mail list's Time column is 50 pixels wide.
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("20:58:08")), 50);
}

TEST_F(CallListFixture, DoubleClickHandsTheOtherPartyToDialerThenMessenger) {
    // Newest first: row 0 is call 29 (incoming), row 1 call 28 (outgoing).
    QTest::mouseClick(list, Qt::LeftButton, {}, RowCentre(1));
    ASSERT_TRUE(list->Selected());
    QTest::mouseDClick(list, Qt::LeftButton, {}, RowCentre(1));
    ASSERT_EQ(2u, mainWindow.requests.size());
    EXPECT_EQ(WM_MF_SET_PHONE_NUMBER, mainWindow.requests[0].code);
    EXPECT_EQ("228", mainWindow.requests[0].number);  // the callee of an outgoing call
    EXPECT_EQ(1036, mainWindow.requests[0].lParam);
    EXPECT_EQ(1040, mainWindow.requests[1].lParam);

    mainWindow.requests.clear();
    QTest::mouseClick(list, Qt::LeftButton, {}, RowCentre(0));
    QTest::mouseDClick(list, Qt::LeftButton, {}, RowCentre(0));
    ASSERT_EQ(2u, mainWindow.requests.size());
    EXPECT_EQ("129", mainWindow.requests[0].number);  // the caller of an incoming call

    // A click below every row clears the selection; a double-click there sends nothing.
    list->resize(283, 200);
    mainWindow.requests.clear();
    history.SetCallFilter(CHistoryManager::kCallType3);
    list->Reload();
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_FALSE(list->Selected());
    QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_TRUE(mainWindow.requests.empty());
}

TEST_F(CallListFixture, SelectionAndHoverNeverOutliveTheirCalls) {
    QTest::mouseClick(list, Qt::LeftButton, {}, RowCentre(0));
    MoveTo(RowCentre(0));
    ASSERT_TRUE(list->Hover().Row());
    EXPECT_TRUE(list->Timers().IsRunning(CCallHistoryList::kTimerHover));
    list->OnTimer(CCallHistoryList::kTimerHover);
    ASSERT_TRUE(popup->shown);
    EXPECT_EQ(29, popup->shown->startTime - 1700000000);

    std::string text;
    ASSERT_TRUE(list->GetDragText(text));
    EXPECT_EQ("129", text);
    EXPECT_FALSE(list->Hover().Row());  // a drag closes the pop-up
    EXPECT_FALSE(popup->window);

    // The store loses every call: the next fill drops the selection.
    history.SetCallFilter(CHistoryManager::kAllCallTypes);
    history.ClearCalls(0);
    list->Reload();
    EXPECT_FALSE(list->Selected());
    EXPECT_FALSE(list->GetDragText(text));
    EXPECT_TRUE(text.empty());
}

TEST_F(CallListFixture, DragOffersTheSelectedRowsNumberAndNeverAPicture) {
    CDragDropText probe;
    DragRecord record;
    const auto ask = [&](MessageCode code) {
        return list->OnDragDropMessage({code, 0, &record, &probe});
    };
    EXPECT_EQ(0, ask(UM_DD_DRAGTEXTALLOW));  // nothing selected
    QTest::mouseClick(list, Qt::LeftButton, {}, RowCentre(0));
    EXPECT_EQ(1, ask(UM_DD_DRAGTEXTALLOW));
    EXPECT_EQ(0, ask(UM_DD_DRAGPICTUREALLOW));
    ASSERT_EQ(1, ask(UM_DD_DRAGENTER));
    const auto* text = dynamic_cast<const CDragDropText*>(record.payload.get());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("129", text->GetData());
    EXPECT_TRUE(list->IsDragRunning());
    list->OnDragDropMessage({UM_DD_DRAGABORT, 0, nullptr, nullptr});
    EXPECT_FALSE(list->IsDragRunning());

    // A party without a number starts no drag and leaves the pop-ups on.
    history.AddCall(ListedCall(4, 0, "\"Nobody\" @pbx", "300@pbx", 1800000000));
    list->Reload();
    QTest::mouseClick(list, Qt::LeftButton, {}, RowCentre(0));
    record.payload.reset();
    EXPECT_EQ(0, ask(UM_DD_DRAGENTER));
    EXPECT_EQ(nullptr, record.payload);
    EXPECT_FALSE(list->IsDragRunning());
}

TEST_F(CallListFixture, RestingPointerOpensThePopupAndAnotherRowClosesIt) {
    MoveTo(RowCentre(2));
    list->OnTimer(CCallHistoryList::kTimerHover);
    ASSERT_TRUE(popup->window);
    EXPECT_EQ(list, popup->owner);
    // While a drag runs no pop-up opens.
    MoveTo(RowCentre(3));
    EXPECT_FALSE(popup->window);
    // The frame fetched the drag text: a drag runs.
    std::string text;
    list->GetDragText(text);
    ASSERT_TRUE(list->IsDragRunning());
    MoveTo(RowCentre(3) + QPoint(1, 0));
    EXPECT_FALSE(list->Hover().Row());
}

// New calls push the rows down under a resting pointer: the pop-up of the call that was under it
// goes, and so does one about to open, as when the pointer moves to another row; the call now
// under the pointer gets its own. A fill that leaves the row in place keeps its pop-up.
TEST_F(CallListFixture, ACallMovedFromUnderTheRestingPointerTakesItsPopupAlong) {
    const auto newCall = [&](int64_t start) {
        history.AddCall(ListedCall(4, 0, "\"Bob\" 300@pbx", "200@pbx", start));
        list->Reload();
    };
    MoveTo(RowCentre(0));
    list->OnTimer(CCallHistoryList::kTimerHover);
    ASSERT_TRUE(popup->window);
    EXPECT_EQ(1700000029, popup->shown->startTime);
    list->Reload();
    EXPECT_TRUE(popup->window) << "the row stayed under the pointer";

    newCall(1700000100);
    EXPECT_FALSE(popup->window) << "the pop-up stayed over a call the pointer is not on";
    EXPECT_FALSE(list->Hover().Row());
    MoveTo(RowCentre(0) + QPoint(1, 0));
    list->OnTimer(CCallHistoryList::kTimerHover);
    ASSERT_TRUE(popup->window);
    EXPECT_EQ(1700000100, popup->shown->startTime);

    // The pointer rests on a row whose pop-up is about to open when a call arrives.
    MoveTo(RowCentre(1));  // onto another row: the pop-up closes
    MoveTo(RowCentre(1) + QPoint(1, 0));
    ASSERT_FALSE(popup->window);
    ASSERT_TRUE(list->Timers().IsRunning(CCallHistoryList::kTimerHover));
    newCall(1700000200);
    EXPECT_FALSE(list->Timers().IsRunning(CCallHistoryList::kTimerHover));
    list->OnTimer(CCallHistoryList::kTimerHover);
    EXPECT_FALSE(popup->window);
}

}  // namespace
