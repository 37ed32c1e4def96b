#include "cards/CCardContainerWnd.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CardGrid.h"
#include "controls/CHalyxScrollBar.h"
#include "controls/CWindowScroller.h"

namespace {

// One line of the wheel: a third of a card row.
constexpr int kWheelLine = CardGrid::kCellHeight / 3;

}  // namespace

CCardContainerWnd::CCardContainerWnd(QWidget* parent, const PointerSource& pointer)
    : QWidget(parent),
      scroller_(std::make_unique<CWindowScroller>()),
      timers_([this](uint32_t id) { OnTimer(id); }) {
    setObjectName("cardContainer");
    setProperty("controlId", 1106);
    setAttribute(Qt::WA_OpaquePaintEvent);
    bar_ = new CHalyxScrollBar(this);
    bar_->Create(CXeScrollBarBase::kStyleVertical, QRect(0, 0, kBarWidth, 1), this, 1108);
    bar_->hide();
    list_ = new CCardListCtrl(this, pointer);
    list_->setProperty("controlId", 1107);
    scroller_->SetTarget(list_);
    scroller_->SetScrollBar(bar_);
    list_->SetScroller(scroller_.get());
    list_->SetAutoScrollHandler(
        [this](int direction, bool on, CHalyxCard* card) { SetAutoScroll(direction, on, card); });
    connect(bar_, &CXeScrollBarBase::vScroll, this,
            [this](int code, int position) { OnVScroll(code, position); });
}

CCardContainerWnd::~CCardContainerWnd() {
    scroller_->SetTarget(nullptr);
    scroller_->SetScrollBar(nullptr);
    list_->SetScroller(nullptr);
}

void CCardContainerWnd::OnVScroll(int code, int step) {
    scroller_->OnVScroll(code, step);
    list_->ShowCardsInView();
}

void CCardContainerWnd::RefreshCard(WatchedPhone& phone) {
    if (CHalyxCard* card = list_->FindCard(phone); card != nullptr && card->Phone() != nullptr) {
        card->RenderCard();
        card->update();
    }
}

int CCardContainerWnd::WheelNotchPixels() const {
    // A line is a third of a card row, so the usual three lines a notch move the cards by a
    // whole row; never more than the list shows at once.
    const int lines = std::max(1, QApplication::wheelScrollLines());
    return std::clamp(lines * kWheelLine, 1, std::max(kWheelLine, list_->height()));
}

int CCardContainerWnd::OnMouseWheel(int64_t delta) {
    if (!bar_->isVisible()) {
        wheelRest_ = 0;
        return 1;
    }
    // A synthetic event may carry any delta. Bounded to an int's range, it still scrolls any list
    // from end to end, and scaled by a notch's pixels (an int too) it cannot overflow.
    constexpr int64_t kDeltaLimit = std::numeric_limits<int32_t>::max();
    delta = std::clamp(delta, -kDeltaLimit, kDeltaLimit);
    // Wheels that turn in finer steps than a notch add up until they make a pixel.
    wheelRest_ += delta * WheelNotchPixels();
    int64_t pixels = wheelRest_ / kWheelNotch;
    wheelRest_ -= pixels * kWheelNotch;
    // No turn moves the cards further than all of them.
    const int64_t reach = std::max(1, scroller_->ContentHeight());
    pixels = std::clamp(pixels, -reach, reach);
    if (pixels == 0) {
        return 0;
    }
    // Positive deltas turn the wheel away from the operator: the cards above come into view.
    ScrollBy(static_cast<int>(-pixels));
    return 0;
}

void CCardContainerWnd::ScrollBy(int pixels) {
    OnVScroll(pixels < 0 ? SB_LINEUP : SB_LINEDOWN, std::abs(pixels));
    OnVScroll(SB_ENDSCROLL, 0);
}

void CCardContainerWnd::SetAutoScroll(int direction, bool on, CHalyxCard* card) {
    autoScrollDirection_ = direction;
    autoScrollCard_ = card;
    if (on && !autoScrollActive_) {
        autoScrollActive_ = true;
        autoScrollTop_ = card != nullptr ? card->y() : 0;
        timers_.Set(kAutoScrollTimer, 500);
    } else if (!on && autoScrollActive_) {
        timers_.Kill(kAutoScrollTimer);
        autoScrollActive_ = false;
    }
}

void CCardContainerWnd::OnTimer(uint32_t id) {
    if (id != kAutoScrollTimer) {
        return;
    }
    timers_.Kill(kAutoScrollTimer);
    if (!autoScrollActive_) {
        return;
    }
    if (bar_->isVisible() && autoScrollCard_ && autoScrollCard_->IsDragging()) {
        ScrollBy(autoScrollDirection_ == 1 ? kAutoScrollStep : -kAutoScrollStep);
        // The dragged card stays under the pointer while the others move beneath it.
        autoScrollCard_->move(autoScrollCard_->x(), autoScrollTop_);
        autoScrollCard_->raise();
        timers_.Set(kAutoScrollTimer, 10);
        return;
    }
    // The card that asked has gone, or let go, or there is nothing left to scroll: the edge
    // scrolling ends here, so that the wheel works again.
    autoScrollActive_ = false;
    autoScrollCard_ = nullptr;
}

void CCardContainerWnd::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::white);
}

void CCardContainerWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    const bool visible = bar_->isVisible();
    bar_->setGeometry(size.width() - kBarWidth, 0, kBarWidth, size.height());
    bar_->setVisible(visible);
    list_->setGeometry(0, 0, std::max(1, size.width() - kBarWidth), size.height());
    list_->show();
    scroller_->OnSize();
    list_->ShowCardsInView();
}
