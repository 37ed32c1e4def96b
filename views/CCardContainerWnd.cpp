/*
 * Hosts the card list beside a vertical scroll bar, and a shared scroller moves the list against
 * the bar. Wheel turns and the list's auto-scroll requests both become scroll-bar line steps
 * through OnVScroll, which then makes the list show the cards now in view. During a card drag,
 * auto-scroll runs on a timer that waits 500 ms before its first step and then repeats every 10 ms
 * while the drag lasts.
 */
#include "views/CCardContainerWnd.h"

#include <QPainter>
#include <QResizeEvent>

#include "shell/CHalyxScrollBar.h"
#include "shell/CWindowScroller.h"
#include "views/CCardListCtrl.h"
#include "views/CHalyxCard.h"

CCardContainerWnd::CCardContainerWnd(QWidget* parent, const PointerSource& pointer)
    : QWidget(parent),
      scroller_(std::make_unique<CWindowScroller>()),
      timers_([this](uint32_t id) { OnTimer(id); }) {
    setObjectName("cardContainer");
    setProperty("controlId", 1106);
    setAttribute(Qt::WA_OpaquePaintEvent);
    bar_ = new CHalyxScrollBar(this);
    // The bar is created one pixel high. Its real size comes from resizeEvent.
    bar_->Create(CXeScrollBarBase::kStyleVertical, QRect(0, 0, kBarWidth, 1), this, 1108);
    bar_->hide();
    list_ = new CCardListCtrl(this, pointer);
    list_->setProperty("controlId", 1107);
    // The scroller links the list and the bar both ways. The destructor must undo these links.
    scroller_->SetTarget(list_);
    scroller_->SetScrollBar(bar_);
    list_->SetScroller(scroller_.get());
    list_->SetAutoScrollHandler(
        [this](int direction, bool on, CHalyxCard* card) { SetAutoScroll(direction, on, card); });
    connect(bar_, &CXeScrollBarBase::vScroll, this,
            [this](int code, int position) { OnVScroll(code, position); });
}

// scroller_ is freed with the members, before QWidget's destructor deletes the child list and bar.
// Clearing the links first keeps the list from holding a pointer to the freed scroller.
CCardContainerWnd::~CCardContainerWnd() {
    scroller_->SetTarget(nullptr);
    scroller_->SetScrollBar(nullptr);
    list_->SetScroller(nullptr);
}

void CCardContainerWnd::OnVScroll(int code, int step) {
    scroller_->OnVScroll(code, step);
    // After every scroll step the list shows whichever cards have come into view.
    list_->ShowCardsInView();
}

void CCardContainerWnd::RefreshCard(WatchedPhone& phone) {
    if (CHalyxCard* card = list_->FindCard(phone); card != nullptr && card->Phone() != nullptr) {
        card->RenderCard();
        card->update();
    }
}

// Returns 1 without scrolling when the bar is hidden, and 0 otherwise. A turn of less than one
// notch (|delta| < 120) is dropped. For example, delta -360 gives three line-down steps of 10, or
// of 5 while auto-scrolling, followed by one end-scroll.
int CCardContainerWnd::OnMouseWheel(int delta) {
    if (!bar_->isVisible()) {
        return 1;
    }
    if (delta > -120 && delta < 120) {
        return 0;
    }
    const int code = delta >= 120 ? SB_LINEUP : SB_LINEDOWN;
    const int notches = std::max(1, (delta < 0 ? -delta : delta) / 120);
    const int step = autoScrollActive_ ? 5 : 10;
    for (int i = 0; i < notches; ++i) {
        OnVScroll(code, step);
    }
    OnVScroll(SB_ENDSCROLL, 0);
    return 0;
}

// Direction and card are replaced on every call, even when the on/off state does not change.
// Starting auto-scroll remembers the card's current y, where the card is held while the list
// moves, and the first step waits 500 ms.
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
    // Killed first, so each arming fires only once. Continuing needs an explicit re-arm.
    timers_.Kill(kAutoScrollTimer);
    if (!autoScrollActive_) {
        return;
    }
    // Direction 1 passes -120, one notch down; anything else passes one notch up. The timer is
    // re-armed at 10 ms only when the scroll happened and the card is still being dragged.
    // Otherwise auto-scroll stays marked active but stops ticking.
    if (OnMouseWheel(autoScrollDirection_ == 1 ? -120 : 120) == 0 && autoScrollCard_ &&
        autoScrollCard_->IsDragging()) {
        // The dragged card stays under the pointer while the others move beneath it.
        autoScrollCard_->move(autoScrollCard_->x(), autoScrollTop_);
        autoScrollCard_->raise();
        timers_.Set(kAutoScrollTimer, 10);
    }
}

void CCardContainerWnd::paintEvent(QPaintEvent*) {
    // The widget is marked opaque-paint, so every paint has to cover the whole rectangle itself.
    QPainter(this).fillRect(rect(), Qt::white);
}

void CCardContainerWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    // The bar's visibility is read before the geometry change and set again after it. The list is
    // never given a width below one pixel.
    const bool visible = bar_->isVisible();
    bar_->setGeometry(size.width() - kBarWidth, 0, kBarWidth, size.height());
    bar_->setVisible(visible);
    list_->setGeometry(0, 0, std::max(1, size.width() - kBarWidth), size.height());
    list_->show();
    scroller_->OnSize();
    list_->ShowCardsInView();
}
