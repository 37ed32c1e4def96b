#include "cards/CHalyxCard.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QToolTip>

#include "base/WriteLog.h"
#include "calls/FindPresenceStatusIndex.h"
#include "cards/CCardListCtrl.h"
#include "cards/CQueueInfoWnd.h"
#include "cards/CardActions.h"
#include "cards/CardMenus.h"
#include "cards/CardPainter.h"
#include "cards/CardTheme.h"
#include "cards/WatchCardAccessible.h"
#include "controls/CPopupInfoWnd.h"
#include "controls/MenuModel.h"
#include "controls/PlainToolTip.h"
#include "controls/ShownText.h"
#include "keys/ConsoleKeys.h"
#include "profile/HudConfig.h"
#include "profile/PresenceStatusList.h"
#include "watch/ExtensionType.h"
#include "watch/QueueCallerMap.h"
#include "watch/WatchedPhone.h"

CHalyxCard::CHalyxCard(CCardListCtrl& list, int cardNumber, QWidget* parent)
    : QWidget(parent),
      list_(list),
      cardNumber_(cardNumber),
      timers_([this](uint32_t id) { OnTimer(id); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // A press on a card leaves the focus where it is (the number being typed keeps it); the
    // keyboard reaches the cards through the pane keys and moves among them with the arrows.
    // Any key cancels a drag.
    setFocusPolicy(Qt::TabFocus);
    resize(kCardWidth, kCardHeight);
}

CHalyxCard::~CHalyxCard() {
    // The shared queue pop-up must not report to, or stay open for, a card that is gone.
    if (list_.QueuePopupCard() == this) {
        list_.QueuePopup().Close();
        list_.SetQueuePopupCard(nullptr);
    }
}

const std::string& CHalyxCard::Number() const {
    // Looked up for every card of the list at each new card: no copy.
    static const std::string none;
    return phone_ != nullptr ? phone_->number : none;
}

bool CHalyxCard::IsOwnCard() const {
    return phone_ != nullptr && phone_->ownPhone != 0;
}

bool CHalyxCard::IsWithOperator(const WatchCallInfo& call) const {
    const HudConfig* config = list_.Environment().config;
    if (config == nullptr || config->queueSipPhone.empty()) {
        return false;
    }
    const std::string& remote = call.remoteParty;
    return remote.substr(0, remote.find('@')) == config->queueSipPhone;
}

void CHalyxCard::InitCard() {
    RenderCard();
}

CardLook CHalyxCard::Look(const QImage* glow) const {
    const CardEnvironment& env = list_.Environment();
    CardLook look;
    look.cardType = env.config != nullptr ? env.config->cardType : 0;
    if (env.config != nullptr && phone_ != nullptr) {
        look.colourIndex = CardColourIndex(*env.config, phone_->type, IsOwnCard());
    }
    look.background = glow != nullptr  ? CardBackground::Glow
                      : regionApplied_ ? CardBackground::Bands
                                       : CardBackground::Plain;
    look.statuses = env.statuses;
    look.now = list_.Now();
    look.heldAside = phone_ != nullptr && phone_->heldAside != 0;
    return look;
}

void CHalyxCard::RenderCard(const QImage* glow) {
    static const WatchedPhone kUnbound;
    layout_ = LayoutCard(phone_ != nullptr ? *phone_ : kUnbound, Look(glow));
    NotifyCardChanged(*this);
}

QImage CHalyxCard::Content() const {
    QImage image(kCardWidth, kCardHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintCard(painter, layout_, &list_.Glow(), false);
    return image;
}

void CHalyxCard::UpdateCallState() {
    if (phone_ == nullptr) {
        return;
    }
    const CardCallState state = GetCardCallState(*phone_);
    const int b = state.background;
    if (!state.monitored || b < 0) {
        RenderCard();
    } else if (b <= kPhoneBusy) {
        if (talkTimerRunning_) {
            timers_.Kill(kTalkTimer);
            talkTimerRunning_ = false;
        }
        if (b != kPhoneRing) {
            StopBlink();
            if (queuePopupShown_) {
                list_.QueueCallers().clear();
                HideQueuePopup();
            }
        } else if (!blinkOn_) {
            blinkOn_ = true;
            timers_.Set(kBlinkTimer, 500);
        }
        RenderCard();
    } else if (b == kPhoneOffHook) {
        StopBlink();
        RenderCard();
        if (!talkTimerRunning_) {
            talkTimerRunning_ = true;
            timers_.Set(kTalkTimer, 1000);
        }
        if (queuePopupShown_) {
            phone_->FillQueueCallerMap(list_.QueueCallers());
            CQueueInfoWnd& popup = list_.QueuePopup();
            if (list_.QueueCallers().empty()) {
                HideQueuePopup();
            } else if (popup.IsWindowCreated() && list_.QueuePopupCard() == this) {
                popup.Refresh(list_.QueueCallers());
            }
        }
    } else {
        RenderCard();
    }
    update();
}

void CHalyxCard::StopBlink() {
    if (blinkOn_) {
        timers_.Kill(kBlinkTimer);
    }
    blinkOn_ = false;
    blinkPhase_ = false;
}

void CHalyxCard::SetPresence(bool full) {
    if (phone_ == nullptr) {
        return;
    }
    if (full) {
        RenderCard();
        update();
        return;
    }
    const bool own = IsOwnCard();
    OwnCardPresence& ownPresence = list_.OwnPresence();
    if ((phone_->presenceChanges & 1) != 0) {
        if (own) {
            ownPresence.SetOwnPresenceOffline(false);
        }
        offline_ = false;
    }
    if ((phone_->presenceChanges & 8) != 0) {
        const CardEnvironment& env = list_.Environment();
        const int index =
            env.statuses != nullptr ? FindPresenceStatusIndex(*env.statuses, phone_->status) : -1;
        if (own && index >= 0) {
            ownPresence.SetOwnStatusCommand(kCmdStatusFirst + index);
        }
        offline_ = ClassifyPresenceText(phone_->status).offlineMark != 0;
        if (own) {
            ownPresence.SetOwnPresenceOffline(offline_);
        }
    }
    RenderCard();
    // Only the presence icon (and the note beside it) changed.
    const CardIcon& icon = layout_.presenceIcon;
    update(icon.id == 0 ? rect() : icon.rect.united(layout_.tipAreas[kAreaNote]));
}

void CHalyxCard::SetShapeRegion(bool on) {
    if (on && !regionApplied_) {
        const CardEnvironment& env = list_.Environment();
        setMask(
            QRegion(CardFramePath(GetCardTheme(env.config != nullptr ? env.config->cardType : 0))
                        .toFillPolygon()
                        .toPolygon()));
        regionApplied_ = true;
        RenderCard();
        update();
    } else if (!on && regionApplied_) {
        clearMask();
        regionApplied_ = false;
        RenderCard();
    }
}

void CHalyxCard::StartSlide(const QPoint& to) {
    // A cancel stops only the slide that was under way: a card that the operator moved back with
    // a key still slides when another card is later swapped onto it.
    slideStopped_ = false;
    slideQueue_.clear();
    BuildSlidePath(slide_, SlideAnimation::kQuadInOut, pos(), to, SlideAnimation::kSteps,
                   slideQueue_);
    if (slideQueue_.size() > 1) {
        timers_.Set(kSlideTimer, 10);
    } else if (!slideQueue_.empty()) {
        move(slideQueue_.back());
        slideQueue_.clear();
    }
}

void CHalyxCard::OnTimer(uint32_t id) {
    switch (id) {
        case kSlideTimer:
            if (!slideQueue_.empty()) {
                const QPoint next = slideQueue_.front();
                slideQueue_.pop_front();
                if (!slideStopped_) {
                    move(next);
                    show();
                }
            }
            if (slideQueue_.empty()) {
                slideStopped_ = false;
                timers_.Kill(kSlideTimer);
                SetShapeRegion(false);
                RenderCard();
                update();
            }
            break;
        case kQueueTimer:
            timers_.Kill(kQueueTimer);
            ShowQueuePopup();
            break;
        case kPointerWatchTimer: {
            CQueueInfoWnd& popup = list_.QueuePopup();
            const bool ours = queuePopupShown_ && list_.QueuePopupCard() == this && popup.IsShown();
            if (pointerWatch_.OnTimer(ours ? &popup : nullptr)) {
                CloseQueuePopup();
            }
            break;
        }
        case kTalkTimer:
            if (phone_ == nullptr || phone_->lineState == kPhoneIdle || phone_->calls.empty()) {
                timers_.Kill(kTalkTimer);
                talkTimerRunning_ = false;
                break;
            }
            {
                // Only the two time texts change each second; what they covered before is
                // painted again too, since a shorter text leaves part of the longer one.
                const QRect before = layout_.talkTimeArea.united(layout_.callCountArea);
                RenderCard();
                update(before.united(layout_.talkTimeArea.united(layout_.callCountArea)));
            }
            break;
        case kBlinkTimer:
            blinkPhase_ = blinkOn_ ? !blinkPhase_ : false;
            if (!blinkOn_) {
                timers_.Kill(kBlinkTimer);
            }
            update();
            break;
        case kDropRepaintTimer:
            timers_.Kill(kDropRepaintTimer);
            update();
            break;
        case kEdgeTimer: {
            timers_.Kill(kEdgeTimer);
            const bool down = geometry().bottom() > list_.height() / 2;
            list_.SetAutoScroll(down ? 1 : 0, true, this);
            break;
        }
        default:
            break;
    }
}

void CHalyxCard::ShowQueuePopup() {
    if (phone_ != nullptr) {
        phone_->FillQueueCallerMap(list_.QueueCallers());
    }
    if (phone_ == nullptr || list_.QueueCallers().empty()) {
        pointerWatch_.Stop();
        return;
    }
    CQueueInfoWnd& popup = list_.QueuePopup();
    if (CHalyxCard* other = list_.QueuePopupCard(); other != nullptr && other != this) {
        other->queuePopupShown_ = false;
    }
    const QPoint at(
        list_.Pointer().Position().x() - 50,
        mapToGlobal(QPoint(0, layout_.callCountArea.top() + layout_.callCountArea.height())).y());
    queuePopupShown_ = popup.ShowCallers(this, PopupNotifyTarget(), list_.QueueCallers(), at) == 1;
    list_.SetQueuePopupCard(queuePopupShown_ ? this : nullptr);
    if (!queuePopupShown_) {
        pointerWatch_.Stop();
    }
}

bool CHalyxCard::QueuePopupShown() const {
    return queuePopupShown_ && list_.QueuePopupCard() == this && list_.QueuePopup().IsShown();
}

bool CHalyxCard::KeepQueuePopupState() {
    if (queuePopupShown_ && !QueuePopupShown()) {
        if (list_.QueuePopupCard() == this) {
            list_.SetQueuePopupCard(nullptr);
        }
        queuePopupShown_ = false;
    }
    return queuePopupShown_;
}

void CHalyxCard::HideQueuePopup() {
    timers_.Kill(kQueueTimer);
    if (!queuePopupShown_) {
        pointerWatch_.Stop();
        return;
    }
    CQueueInfoWnd& popup = list_.QueuePopup();
    // The callers stay in view while the pointer is on the pop-up itself.
    if (popup.IsShown() && popup.geometry().contains(list_.Pointer().Position()) &&
        !list_.QueueCallers().empty()) {
        return;
    }
    CloseQueuePopup();
}

void CHalyxCard::CloseQueuePopup() {
    timers_.Kill(kQueueTimer);
    pointerWatch_.Stop();
    if (!queuePopupShown_) {
        return;
    }
    CQueueInfoWnd& popup = list_.QueuePopup();
    if (list_.QueuePopupCard() == this) {
        popup.Close();
        list_.SetQueuePopupCard(nullptr);
    }
    queuePopupShown_ = false;
}

void CHalyxCard::OnPopupMouseLeave(int itemId) {
    if (itemId == 0 && !layout_.queueArea.contains(mapFromGlobal(list_.Pointer().Position()))) {
        HideQueuePopup();
    }
}

TargetHandle CHalyxCard::PopupNotifyTarget() {
    return popupNotify_.Handle();
}

void CHalyxCard::paintEvent(QPaintEvent*) {
    // Qt keeps the window's picture; a card draws only the parts the paint asks for.
    QPainter painter(this);
    PaintCard(painter, layout_, &list_.Glow(), blinkPhase_);
    if (hasFocus()) {
        // The card with the keyboard wears a ring in the desktop's highlight colour inside its
        // rounded frame.
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kFocusMarkWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const qreal inset = 3 + kFocusMarkWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 6, 6);
    }
}

void CHalyxCard::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    list_.NoteKeyboardCard(*this);
    update();
}

void CHalyxCard::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void CHalyxCard::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // The card's mouse input is its own: passed on, it would reach the list (which closes the
    // picture pop-up) and the view (which takes the focus).
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    list_.OnCardHover(false, nullptr);
    if (IsMoving() || (IsOwnCard() && offline_)) {
        return;
    }
    startScroll_ = list_.ScrollPosition();
    homeRect_ = geometry();
    dragging_ = true;
    lastPointer_ = mapToParent(event->position().toPoint());
    swap_ = false;
    dropTarget_ = nullptr;
    slideStopped_ = false;
    list_.SetDragging(true);
}

void CHalyxCard::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pointer = mapToParent(event->position().toPoint());
    if (dragging_ && !event->buttons().testFlag(Qt::LeftButton)) {
        // The button went up where the card did not hear it: the drag is cancelled.
        CancelDrag();
        return;
    }
    if (dragging_) {
        const QPoint delta = pointer - lastPointer_;
        lastPointer_ = pointer;
        if (delta.isNull()) {
            return;
        }
        // While the card follows the pointer every key is the drag's, wherever the focus is: a
        // key puts the card back.
        if (!watchingKeys_) {
            qApp->installEventFilter(this);
            watchingKeys_ = true;
        }
        SetShapeRegion(true);
        QRect moved = geometry().translated(delta);
        const QRect bounds = list_.rect();
        if (moved.left() < bounds.left()) {
            moved.moveLeft(bounds.left());
        } else if (moved.right() > bounds.right()) {
            moved.moveRight(bounds.right());
        }
        if (moved.top() < bounds.top()) {
            moved.moveTop(bounds.top());
        } else if (moved.bottom() > bounds.bottom()) {
            moved.moveBottom(bounds.bottom());
        }
        move(moved.topLeft());
        raise();
        swap_ = list_.FindDropTarget(*this, dropTarget_, targetText_);
        const bool inZone =
            (moved.top() >= 0 && moved.top() < 5) ||
            (moved.bottom() <= bounds.bottom() && bounds.bottom() - moved.bottom() < 5);
        if (inZone) {
            if (!timers_.IsRunning(kEdgeTimer)) {
                timers_.Set(kEdgeTimer, 500, true);
            }
        } else {
            timers_.Kill(kEdgeTimer);
            list_.SetAutoScroll(0, false, this);
        }
        return;
    }
    const QPoint local = event->position().toPoint();
    if (!layout_.queueArea.isNull() && layout_.queueArea.contains(local)) {
        if (!KeepQueuePopupState()) {
            timers_.Set(kQueueTimer, 500);
            pointerWatch_.Start();
        }
    } else {
        HideQueuePopup();
    }
    if (!layout_.thumbnailArea.isNull() && layout_.thumbnailArea.contains(local)) {
        if (!list_.IsPicturePopupShown()) {
            list_.OnCardHover(true, this);
        }
    } else {
        list_.OnCardHover(false, nullptr);
    }
    QWidget::mouseMoveEvent(event);
    event->accept();
}

void CHalyxCard::FollowScroll() {
    // The home place moves with the list once; a second call (the barge-in menu's command slides
    // home, and so does the drop that opened it) finds nothing left to shift.
    const int scroll = list_.ScrollPosition();
    homeRect_.translate(0, startScroll_ - scroll);
    startScroll_ = scroll;
}

void CHalyxCard::SlideHome() {
    FollowScroll();
    StartSlide(homeRect_.topLeft());
}

void CHalyxCard::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Answered first: a drop action's menu runs its own loop, in which the card may go.
    event->accept();
    timers_.Kill(kEdgeTimer);
    list_.SetAutoScroll(0, false, this);
    if (slideStopped_) {
        list_.SetDragging(false);
    } else if (dragging_) {
        EndDrag();
        list_.SetDragging(false);
        QPointer<CHalyxCard> target = dropTarget_;
        dropTarget_ = nullptr;
        if (swap_ && target) {
            target->SetHighlightMark(false);
            FollowScroll();
            list_.SwapCards(*this, *target);
        } else {
            if (target) {
                target->SetHighlightMark(false);
                list_.DrawCardHighlight(target, false);
                if (!targetText_.empty()) {
                    const QPointer<CHalyxCard> self(this);
                    commands_.DropOn(*target);
                    if (!self) {
                        return;
                    }
                }
            }
            targetText_.clear();
            if (!geometry().topLeft().isNull() || homeRect_.topLeft() != pos()) {
                SlideHome();
            }
        }
    } else {
        SetShapeRegion(false);
        list_.SetDragging(false);
    }
}

void CHalyxCard::SendRequest(const CardRequest& request, WatchedPhone& phone) const {
    commands_.SendRequest(request, phone);
}

void CHalyxCard::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    event->accept();
    if (phone_ != nullptr) {
        SendRequest(DoubleClickRequest(), *phone_);
    }
}

CardRequest CHalyxCard::DoubleClickRequest() const {
    return commands_.DoubleClickRequest();
}

void CHalyxCard::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key opens the card's keyboard menu from the key itself; the desktop's context
    // event for the same key would open a second one.
    if (dragging_ || phone_ == nullptr || event->reason() == QContextMenuEvent::Keyboard) {
        return;
    }
    list_.OnCardHover(false, nullptr);
    const std::vector<MenuItemModel> items = MenuAt(event->pos());
    // The menu runs its own loop, in which the card may go, and its phone change.
    const QPointer<CHalyxCard> self(this);
    const CardRequest offered = DoubleClickRequest();
    const int chosen =
        TrackMenuModel(items, event->globalPos(), window(), MenuOpenedBy::kPointer, SpokenName());
    if (self && chosen != 0) {
        OnCommand(chosen);
    }
}

std::vector<MenuItemModel> CHalyxCard::MenuAt(const QPoint& point) const {
    return commands_.MenuAt(point);
}

void CHalyxCard::OnCommand(int id) {
    commands_.Run(id);
}

void CHalyxCard::SetDroppedPicture(const QImage& image) {
    commands_.SetDroppedPicture(image);
}

void CHalyxCard::UpdateStatusText() {
    commands_.UpdateStatusText();
}

void CHalyxCard::leaveEvent(QEvent* event) {
    HideQueuePopup();
    list_.OnCardHover(false, nullptr);
    QWidget::leaveEvent(event);
}

void CHalyxCard::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (dragging_) {
        CancelDrag();
        return;
    }
    if (IsConsoleKey(*event, ConsoleKey::kCardMenu)) {
        OpenKeyboardMenu();
        return;
    }
    if (IsConsoleKey(*event, ConsoleKey::kCardAction)) {
        if (phone_ != nullptr) {
            SendRequest(DoubleClickRequest(), *phone_);
        }
        return;
    }
    const int key = event->key();
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            list_.MoveFocusFrom(*this, key);
            return;
        default:
            break;
    }
    event->ignore();
    CancelDrag();
}

QString CHalyxCard::SpokenName() {
    const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(this);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

std::vector<MenuItemModel> CHalyxCard::KeyboardMenu() const {
    return commands_.KeyboardMenu();
}

void CHalyxCard::OpenKeyboardMenu() {
    if (phone_ == nullptr) {
        return;
    }
    list_.OnCardHover(false, nullptr);
    // The menu runs its own loop, in which the card may go, and its phone change.
    const QPointer<CHalyxCard> self(this);
    const CardRequest offered = DoubleClickRequest();
    const int chosen =
        TrackMenuModel(KeyboardMenu(), mapToGlobal(QPoint(width() / 2, height() / 2)), window(),
                       MenuOpenedBy::kKeyboard, SpokenName());
    if (!self || chosen == 0 || phone_ == nullptr) {
        return;
    }
    if (chosen == kCmdCardAction) {
        commands_.RunOfferedAction(offered);
        return;
    }
    // The card stays where it stands: the joining commands send a dropped card home.
    homeRect_ = geometry();
    startScroll_ = list_.ScrollPosition();
    OnCommand(chosen);
}

void CHalyxCard::EndDrag() {
    dragging_ = false;
    if (watchingKeys_) {
        qApp->removeEventFilter(this);
        watchingKeys_ = false;
    }
}

bool CHalyxCard::eventFilter(QObject* watched, QEvent* event) {
    if (dragging_ && event->type() == QEvent::KeyPress) {
        CancelDrag();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CHalyxCard::CancelDrag() {
    slideStopped_ = true;
    if (dragging_) {
        EndDrag();
        // Nothing of the drag waits for its release, which may never reach the card: the button
        // can go up elsewhere, the window can lose the pointer, or the card can be scrolled out
        // of view (and hidden) before the button goes up.
        timers_.Kill(kEdgeTimer);
        list_.SetAutoScroll(0, false, this);
        list_.SetDragging(false);
        // Home is where the card stood, as far down as the list has scrolled since.
        FollowScroll();
        move(homeRect_.topLeft());
        show();
    }
    if (swap_) {
        swap_ = false;
        if (dropTarget_) {
            dropTarget_->SetHighlightMark(false);
            list_.DrawCardHighlight(dropTarget_, false);
        }
    }
}

bool CHalyxCard::event(QEvent* event) {
    if (dragging_ && event->type() == QEvent::WindowDeactivate) {
        // Another window took the pointer and the keyboard.
        CancelDrag();
    }
    if (event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (size_t i = 0; i < layout_.tipAreas.size(); ++i) {
            const QRect& area = layout_.tipAreas[i];
            const ShownString& text = layout_.tipTexts[i];
            if (!area.isNull() && area.contains(at) && !text.IsEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainToolTip(text),
                                   this, area);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
