/*
 * The main window's card area passes the call manager's card services on to the card list inside
 * its container, finding a phone's card and asking it to lay itself out, update its calls or set
 * its presence. It owns the requests and dialogs given to SetEnvironment and hands the list an
 * environment that points at them. It paints its own white rounded panel under a band, and the
 * container fills that panel less a five-pixel margin. Presses and wheel turns on the container,
 * the list or the bar reach the view through its event filter. Picture drags are accepted only
 * over a user's card.
 */
#include "cards/CHalyxWatchView.h"

#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "base/WriteLog.h"
#include "cards/CCardContainerWnd.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CardDialogs.h"
#include "cards/CardRequests.h"
#include "controls/CHalyxScrollBar.h"
#include "resources/Resources.h"
#include "watch/ExtensionType.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

CHalyxWatchView::CHalyxWatchView(std::function<HudLine*()> line, QWidget* parent,
                                 const PointerSource& pointer)
    : QWidget(parent), line_(std::move(line)) {
    setObjectName("watchView");
    setAccessibleName(Resources::String(StringId::kWatchViewName));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The view takes the focus itself, from presses on the container, the list or the bar only:
    // a press on a card, which passes no press on, leaves the focus where it is.
    setFocusPolicy(Qt::NoFocus);
    // The container must exist before the filters below are installed on it, its list and its bar.
    container_ = new CCardContainerWnd(this, pointer);
    // Presses on the container, the list or the bar give the view the focus for the wheel.
    container_->installEventFilter(this);
    container_->List().installEventFilter(this);
    container_->Bar().installEventFilter(this);
}

CHalyxWatchView::~CHalyxWatchView() = default;

void CHalyxWatchView::SetEnvironment(const CardEnvironment& environment,
                                     std::unique_ptr<CardRequests> requests,
                                     std::unique_ptr<CardDialogs> dialogs) {
    // The copy takes the kept requests and dialogs only when new ones come; otherwise the caller's
    // pointers pass on unchanged.
    CardEnvironment kept = environment;
    if (requests) {
        requests_ = std::move(requests);
        kept.requests = requests_.get();
    }
    if (dialogs) {
        dialogs_ = std::move(dialogs);
        kept.dialogs = dialogs_.get();
    }
    List().SetEnvironment(kept);
}

CCardListCtrl& CHalyxWatchView::List() {
    return container_->List();
}

const CCardListCtrl& CHalyxWatchView::List() const {
    return container_->List();
}

int CHalyxWatchView::AddCard(WatchedPhone& phone) {
    return List().AddCard(phone);
}

void CHalyxWatchView::RemoveCard(WatchedPhone& phone) {
    List().RemoveCard(&phone);
}

void CHalyxWatchView::RemoveAllCards() {
    List().RemoveAllCards();
}

bool CHalyxWatchView::HasCard(const WatchedPhone& phone) const {
    return container_->List().FindCard(phone) != nullptr;
}

void CHalyxWatchView::SyncCards() {
    // An empty line_, or one that gives null, means no sync.
    if (HudLine* line = line_ ? line_() : nullptr) {
        List().SyncCards(*line);
    }
}

// Returns 1 after the card's calls are updated, or 0 with a log line when the phone has no card.
int CHalyxWatchView::ModifyCardResult(WatchedPhone& phone) {
    if (CHalyxCard* card = List().FindCard(phone)) {
        card->UpdateCallState();
        return 1;
    }
    WriteLog("[WATCHLIST] ModifyCard: Watched card not found. %p\n", static_cast<void*>(&phone));
    return 0;
}

void CHalyxWatchView::ModifyCard(WatchedPhone& phone) {
    ModifyCardResult(phone);
}

void CHalyxWatchView::UpdateCallState(WatchedPhone& phone) {
    if (CHalyxCard* card = List().FindCard(phone)) {
        card->UpdateCallState();
    }
}

void CHalyxWatchView::RenderCard(WatchedPhone& phone) {
    if (CHalyxCard* card = List().FindCard(phone)) {
        // RenderCard only lays the card out and leaves the paint to its caller, hence the update.
        card->RenderCard();
        card->update();
    }
}

void CHalyxWatchView::SetPresence(WatchedPhone& phone) {
    if (CHalyxCard* card = List().FindCard(phone)) {
        card->SetPresence(false);
    }
}

void CHalyxWatchView::RefreshCard(WatchedPhone& phone) {
    container_->RefreshCard(phone);
}

CHalyxCard* CHalyxWatchView::CardAt(const QPoint& screenPoint) {
    // Walks up from the deepest widget under the point, so a point over anything inside a card
    // still finds that card; the walk stops at the view.
    for (QWidget* child = childAt(mapFromGlobal(screenPoint)); child != nullptr && child != this;
         child = child->parentWidget()) {
        if (auto* card = qobject_cast<CHalyxCard*>(child)) {
            return card;
        }
    }
    return nullptr;
}

void CHalyxWatchView::DropOnCard(const QImage& image) {
    const QPoint cursor = QCursor::pos();
    QWidget* under = childAt(mapFromGlobal(cursor));
    CCardListCtrl& list = List();
    // The drop lands only when the widget under the cursor is the list or lies inside it; over the
    // bar or the panel's edge nothing happens.
    if (under != nullptr && (under == &list || list.isAncestorOf(under))) {
        list.DropPictureAt(cursor, image);
    }
}

int64_t CHalyxWatchView::OnDragDropMessage(const DragDropMessage& message) {
    // A message whose payload is not a picture gets 0 and is refused.
    const auto* picture = message.record != nullptr
                              ? dynamic_cast<const CDragDropPicture*>(message.record->payload.get())
                              : nullptr;
    if (picture == nullptr) {
        return 0;
    }
    if (message.code == UM_DD_DRAGOVER) {
        const CHalyxCard* card = CardAt(QCursor::pos());
        // Drag-over answers 1 only for a card bound to a phone of type kExtUser; the drop itself
        // always answers 0.
        return card != nullptr && card->Phone() != nullptr && card->Phone()->type == kExtUser ? 1
                                                                                              : 0;
    }
    if (message.code == UM_DD_DRAGDROP) {
        DropOnCard(picture->GetData());
    }
    return 0;
}

void CHalyxWatchView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client.adjusted(0, 13, 0, 0), QColor(45, 63, 89));
    QWidget* top = window();
    const QColor end =
        top != nullptr && top->isActiveWindow() ? QColor(81, 113, 162) : QColor(126, 152, 190);
    // The gradient runs from y 13 up to y -37, so only part of it shows: at y 0 the band is 13/50
    // of the way from the dark colour to the end colour.
    QLinearGradient band(0, 13, 0, -37);
    band.setColorAt(0, QColor(45, 63, 89));
    band.setColorAt(1, end);
    painter.fillRect(QRect(0, 0, client.width(), 13), band);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The panel starts one pixel in, ends two pixels short of the right edge and one short of the
    // bottom, and the two-pixel white pen widens it.
    panel.addRoundedRect(QRectF(1, 1, client.width() - 3, client.height() - 2), 7.5, 7.5);
    painter.fillPath(panel, Qt::white);
    painter.setPen(QPen(Qt::white, 2.0));
    painter.drawPath(panel);
}

void CHalyxWatchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // For a view of 400 by 300, the container sits at (5, 5) with a size of 390 by 290.
    container_->setGeometry(rect().adjusted(5, 5, -5, -5));
}

void CHalyxWatchView::wheelEvent(QWheelEvent* event) {
    // While an auto-scroll or a card slide is running, the wheel goes to the base handling, so the
    // list does not scroll under a moving card.
    if (container_->IsAutoScrollActive() || List().IsAnyCardMoving()) {
        QWidget::wheelEvent(event);
        return;
    }
    container_->OnMouseWheel(event->angleDelta().y());
    event->accept();
}

bool CHalyxWatchView::eventFilter(QObject* watched, QEvent* event) {
    // The press still goes on to its target after the view takes the focus.
    if (event->type() == QEvent::MouseButtonPress && !hasFocus()) {
        setFocus();
    }
    // Wheel turns on the children are handled here and consumed, so scrolling works the same over
    // any of them.
    if (event->type() == QEvent::Wheel && watched != this) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CHalyxWatchView::TakeKeyboard() {
    // The list is asked only while the container is visible.
    return container_->isVisible() && List().FocusKeyboardCard();
}
