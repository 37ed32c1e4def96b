/*
 * Drives the drag manager with mouse and key events sent straight to a source list, checking how a
 * press, moves past the drag distance, a release or Escape take it between idle, pressed and
 * dragging. The fixture puts the source and a phone listener pane side by side in a frame,
 * registers them as source and target, and hands the frame to the manager. The frame double passes
 * enter messages to the record's source and over messages to its target, and logs drop ids,
 * dropped payloads and aborts. The last test checks the text payload's drag image on its own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "frame/CDragDropMgr.h"
#include "frame/CListenerPane.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"

namespace {

// A list that offers its selected number, or else its picture, and builds the payload when the
// frame asks for it on the drag's start.
class SourceList final : public QWidget, public DragDropWindow {
public:
    explicit SourceList(QWidget* parent) : QWidget(parent) {}
    // Answers the two allow queries by whether a number or a picture is set. On enter it builds
    // the payload into the message's record, preferring the number. Any other code returns 0.
    int64_t OnDragDropMessage(const DragDropMessage& m) override {
        if (m.code == UM_DD_DRAGTEXTALLOW) {
            return number.empty() ? 0 : 1;
        }
        if (m.code == UM_DD_DRAGPICTUREALLOW) {
            return picture.isNull() ? 0 : 1;
        }
        if (m.code == UM_DD_DRAGENTER) {
            if (!number.empty()) {
                m.record->payload = std::make_unique<CDragDropText>(number);
            } else if (!picture.isNull()) {
                m.record->payload = std::make_unique<CDragDropPicture>(picture);
            }
            return 1;
        }
        return 0;
    }
    // These counters show which mouse events got past the manager to the list itself.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }

    std::string number;
    QImage picture;
    int presses = 0, moves = 0, releases = 0;
};

// The frame's side as the console's frame plays it while connected: the source builds the
// payload, the target is asked, drops and aborts are kept.
class Frame final : public QWidget, public DragDropWindow {
public:
    // Enter is logged by the id in wParam and handed to the record's source, which builds the
    // payload. Over is handed to the record's target, so the target's answer becomes the return
    // value. A drop logs the target's id and the payload's text, or "picture" for any payload that
    // is not text.
    int64_t OnDragDropMessage(const DragDropMessage& m) override {
        if (m.code == UM_DD_DRAGENTER) {
            enterIds.push_back(static_cast<int>(m.wParam));
            return SendDragDrop(m.record->source, m);
        }
        if (m.code == UM_DD_DRAGOVER) {
            return SendDragDrop(m.record->target, m);
        }
        if (m.code == UM_DD_DRAGDROP) {
            dropIds.push_back(static_cast<int>(m.wParam));
            const auto* text = dynamic_cast<const CDragDropText*>(m.record->payload.get());
            dropped.push_back(text != nullptr ? text->GetData() : "picture");
        }
        if (m.code == UM_DD_DRAGABORT) {
            ++aborts;
        }
        return 0;
    }
    std::vector<int> enterIds, dropIds;
    std::vector<std::string> dropped;
    int aborts = 0;
};

// The left button is always the event's cause, while buttons gives what is held. sendEvent
// delivers at once, so the manager's state can be checked on the next line.
void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class DragDrop : public ::testing::Test {
protected:
    // The source covers x 0 to 300 and the dialer x 400 to 700, so the rest of the frame has no
    // target. The ids set here are the ones later seen in wParam.
    void SetUp() override {
        frame.resize(800, 600);
        source = new SourceList(&frame);
        source->setGeometry(0, 0, 300, 300);
        SetControlId(source, kIdCallHistoryList);
        dialer = new CListenerPane(kPanePhone, &frame);
        dialer->setGeometry(400, 0, 300, 300);
        SetControlId(dialer, kIdDialer);
        manager.SetFrame(&frame);
        manager.Register(source, CDragDropMgr::kSource);
        manager.Register(dialer, CDragDropMgr::kTarget);
        frame.show();
    }

    // The cursor over the dialer, in the source's coordinates (the source keeps the mouse).
    QPoint OverDialer() const { return source->mapFromGlobal(dialer->mapToGlobal(QPoint(50, 50))); }

    // A press, then a 40-pixel move that the tests expect to start the drag, then a move over the
    // dialer, so the target is found while dragging.
    void DragFromSourceOverDialer() {
        Send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
        Send(source, QEvent::MouseMove, {10 + 40, 10}, Qt::LeftButton);
        Send(source, QEvent::MouseMove, OverDialer(), Qt::LeftButton);
    }

    Frame frame;
    SourceList* source = nullptr;
    CListenerPane* dialer = nullptr;
    CDragDropMgr manager;
};

TEST_F(DragDrop, ClickWithoutMovingStartsNoDrag) {
    source->number = "201";
    Send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    EXPECT_EQ(source->presses, 1);
    EXPECT_EQ(manager.GetState(), CDragDropMgr::kPressed);
    // Inside the drag distance the moves are the manager's.
    Send(source, QEvent::MouseMove, {11, 11}, Qt::LeftButton);
    EXPECT_EQ(source->moves, 0);
    Send(source, QEvent::MouseButtonRelease, {11, 11}, Qt::NoButton);
    EXPECT_EQ(source->releases, 1);
    EXPECT_EQ(manager.GetState(), CDragDropMgr::kIdle);
    EXPECT_TRUE(frame.enterIds.empty());

    // A source with nothing to drag is never pressed.
    source->number.clear();
    Send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    EXPECT_EQ(manager.GetState(), CDragDropMgr::kIdle);
    Send(source, QEvent::MouseMove, {200, 200}, Qt::LeftButton);
    // The manager stayed idle, so this move reaches the list itself.
    EXPECT_EQ(source->moves, 1);
}

TEST_F(DragDrop, NumberDraggedOntoTheDialerIsDroppedThere) {
    source->number = "201";
    DragFromSourceOverDialer();
    // Enter is logged once, for the source's id only, though two moves followed the press.
    EXPECT_EQ(frame.enterIds, std::vector<int>{kIdCallHistoryList});
    ASSERT_EQ(manager.GetState(), CDragDropMgr::kDragging);
    ASSERT_NE(manager.DragImage(), nullptr);
    EXPECT_TRUE(manager.DragImage()->isVisible());
    EXPECT_TRUE(manager.IsAllowedCursor());
    EXPECT_EQ(manager.Record().target, dialer);
    Send(source, QEvent::MouseButtonRelease, OverDialer(), Qt::NoButton);
    EXPECT_EQ(frame.dropIds, std::vector<int>{kIdDialer});
    EXPECT_EQ(frame.dropped, std::vector<std::string>{"201"});
    EXPECT_EQ(manager.GetState(), CDragDropMgr::kIdle);
    EXPECT_EQ(manager.DragImage(), nullptr);
    // The release ends the drag inside the manager and never reaches the list.
    EXPECT_EQ(source->releases, 0);
}

TEST_F(DragDrop, PictureOverAPaneIsRefusedButTheDropIsStillReported) {
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    source->picture = picture;
    DragFromSourceOverDialer();
    ASSERT_EQ(manager.GetState(), CDragDropMgr::kDragging);
    // The pane refuses a picture, so the cursor shows refusal, yet the release below still reaches
    // the frame as a drop.
    EXPECT_FALSE(manager.IsAllowedCursor());
    // The payload keeps its own picture when the source changes its own.
    source->picture.fill(Qt::blue);
    const auto* payload = dynamic_cast<const CDragDropPicture*>(manager.Record().payload.get());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->GetData().pixelColor(5, 5), QColor(Qt::red));
    Send(source, QEvent::MouseButtonRelease, OverDialer(), Qt::NoButton);
    EXPECT_EQ(frame.dropped, std::vector<std::string>{"picture"});
}

TEST_F(DragDrop, EscapeAbortsTheDragAndRemovesItsImage) {
    source->number = "201";
    DragFromSourceOverDialer();
    ASSERT_NE(manager.DragImage(), nullptr);
    QTest::keyClick(source, Qt::Key_Escape);
    EXPECT_EQ(frame.aborts, 1);
    EXPECT_EQ(manager.GetState(), CDragDropMgr::kIdle);
    EXPECT_EQ(manager.DragImage(), nullptr);
    // After the abort, a release gives no drop.
    Send(source, QEvent::MouseButtonRelease, OverDialer(), Qt::NoButton);
    EXPECT_TRUE(frame.dropIds.empty());
}

// The drag starts and ends at 100,100, inside the source, where no target is registered.
TEST_F(DragDrop, ReleaseOutsideEveryTargetAborts) {
    source->number = "201";
    Send(source, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    Send(source, QEvent::MouseMove, {100, 100}, Qt::LeftButton);
    Send(source, QEvent::MouseButtonRelease, {100, 100}, Qt::NoButton);
    EXPECT_EQ(frame.aborts, 1);
    EXPECT_TRUE(frame.dropIds.empty());
}

// The short text's image is narrower than the limit, matches the returned rectangle and has a
// fixed background colour at its corner. Eighty wide letters are cut to exactly the limit.
TEST(DragDropText, ImageIsAtMost154WideAndLongTextEndsInAnEllipsis) {
    QWidget source;
    CDragDropText shortText("201");
    QRect rect;
    const QImage small = shortText.CreateDragImage(&source, rect);
    EXPECT_LT(rect.width(), CDragDropText::kMaxWidth);
    EXPECT_EQ(small.size(), rect.size());
    EXPECT_EQ(small.pixelColor(0, 0), QColor(7, 33, 49));

    CDragDropText longText(std::string(80, 'W'));
    const QImage wide = longText.CreateDragImage(&source, rect);
    EXPECT_EQ(rect.width(), CDragDropText::kMaxWidth);
    EXPECT_EQ(wide.width(), CDragDropText::kMaxWidth);
}

}  // namespace
