/*
 * Owns the watched-extension cards and places them on a CardGrid. Two structures are kept in step:
 * cards_, which holds the cards in display order, and byNumber_, which maps a lowercased extension
 * to its card. Each add, remove or sync either updates both or calls RebuildIndex. RelayoutCards
 * recomputes the grid, passes the content height to the scroller and places each card against the
 * scroll position, and ShowCardsInView then hides the cards that are out of sight. When dragging,
 * FindDropTarget highlights a target, SwapCards exchanges two cards and their config entries, and
 * a timer stores the swap once no card is sliding. Keyboard focus moves by grid arithmetic, and
 * hovering shows a picture pop-up.
 */
#include "cards/CCardListCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/StringUtils.h"
#include "base/WriteLog.h"
#include "cards/CHalyxCard.h"
#include "cards/CQueueInfoWnd.h"
#include "cards/CardRules.h"
#include "controls/CWindowScroller.h"
#include "platform/Clock.h"
#include "popups/CContactInfoWnd.h"
#include "popups/PictureImage.h"
#include "profile/HudConfig.h"
#include "resources/Resources.h"
#include "watch/ExtensionType.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

// The list's first card id; cards are never looked up by it.
constexpr int kFirstCardId = 2500;

}  // namespace

CCardListCtrl::CCardListCtrl(QWidget* parent, const PointerSource& pointer)
    : QWidget(parent),
      picturePopup_(std::make_unique<CContactInfoWnd>()),
      queuePopup_(std::make_unique<CQueueInfoWnd>()),
      timers_([this](uint32_t id) { OnTimer(id); }),
      pointer_(pointer) {
    setObjectName("cardList");
    setAccessibleName(Resources::String(StringId::kWatchedExtensionsName));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The grid starts from zero cards, so the first AddCard has columns and a gap to compare
    // against.
    grid_ = CardGrid::Compute(width(), 0);
    BuildHighlightShadow();
    // The cards' own pop-up reports the pointer leaving it to the card that shows it; the
    // picture pop-up's reports are not acted on.
    queuePopup_->SetLeaveNotify(true);
    queuePopup_->SetItemId(0);
    picturePopup_->SetLeaveNotify(true);
    picturePopup_->SetItemId(1);
}

void CCardListCtrl::SetEnvironment(const CardEnvironment& environment) {
    environment_ = environment;
    // When the environment has no clock, the queue pop-up falls back to the steady clock, as Now
    // does.
    queuePopup_->SetClock(environment.clock != nullptr ? *environment.clock : Clock::Steady());
}

int64_t CCardListCtrl::Now() const {
    return (environment_.clock != nullptr ? *environment_.clock : Clock::Steady()).WallSeconds();
}

CCardListCtrl::~CCardListCtrl() {
    // The cards go before the widget base deletes its other children.
    byNumber_.clear();
    // byNumber_ holds raw pointers into cards_, so it is emptied before the cards it points at are
    // destroyed.
    cards_.clear();
}

int CCardListCtrl::ScrollPosition() const {
    return scroller_ != nullptr ? scroller_->Position() : 0;
}

void CCardListCtrl::SetAutoScroll(int direction, bool on, CHalyxCard* card) {
    if (autoScroll_) {
        autoScroll_(direction, on, card);
    }
}

// A card already found under the same extension, compared ignoring case, is rebound to the new
// phone object and 0 is returned. A new card returns 1.
int CCardListCtrl::AddCard(WatchedPhone& phone) {
    if (CHalyxCard* card = FindCard(phone)) {
        WriteLog("[WATCHLIST] Already exists in map, ext: %s\n", phone.number.c_str());
        card->Bind(&phone);
        return 0;
    }
    // nextCardNumber_ only grows, so removing cards never brings an earlier number back.
    auto card = std::make_unique<CHalyxCard>(*this, nextCardNumber_, this);
    card->setProperty("controlId", kFirstCardId + static_cast<int>(cards_.size()));
    card->setObjectName(QStringLiteral("card_%1").arg(QString::fromStdString(phone.number)));
    ++nextCardNumber_;
    card->Bind(&phone);
    card->InitCard();
    byNumber_.emplace(StringUtils::Lowered(phone.number), card.get());
    cards_.push_back(std::move(card));
    const CardGrid grid = CardGrid::Compute(width(), static_cast<int>(cards_.size()));
    // When the column count or the gap changes, every card moves, so all of them are placed again.
    // Otherwise only the content height can differ.
    if (grid.columns != grid_.columns || grid.gap != grid_.gap) {
        RelayoutCards();
    } else {
        // The cards before stay where they are: only the new one is placed, so that a sign-in
        // with thousands of cards costs each card the same.
        grid_ = grid;
        if (scroller_ != nullptr && scroller_->ContentHeight() != grid_.contentHeight) {
            scroller_->SetContentHeight(grid_.contentHeight);
            scroller_->OnSize();
        }
        CHalyxCard& added = *cards_.back();
        added.setGeometry(grid_.CardRect(static_cast<int>(cards_.size()) - 1, ScrollPosition()));
        // Shown only where it overlaps the list's own area, the same test ShowCardsInView applies.
        added.setVisible(added.geometry().intersects(rect()));
    }
    WriteLog("[WATCHLIST] AddCard: %s\n", phone.number.c_str());
    return 1;
}

// emplace keeps the first card for a given lowercased number, so a later duplicate is not indexed.
void CCardListCtrl::RebuildIndex() {
    byNumber_.clear();
    for (const auto& card : cards_) {
        byNumber_.emplace(StringUtils::Lowered(card->Number()), card.get());
    }
}

void CCardListCtrl::EndDragOf(CHalyxCard& card) {
    // A card that goes while the operator drags it never hears the release: its drag, and the
    // edge scrolling it asked for, end here (every lost link removes all cards).
    if (card.IsDragging()) {
        card.CancelDrag();
    }
}

CHalyxCard* CCardListCtrl::FindCard(const WatchedPhone& phone) const {
    const auto found = byNumber_.find(StringUtils::Lowered(phone.number));
    return found != byNumber_.end() ? found->second : nullptr;
}

// Returns 0 for a null phone or a number with no card, and 1 once the card is gone.
int CCardListCtrl::RemoveCard(const WatchedPhone* phone) {
    if (phone == nullptr) {
        return 0;
    }
    WriteLog("[WATCHLIST] RemoveCard: %s\n", phone->number.c_str());
    CHalyxCard* card = FindCard(*phone);
    if (card == nullptr) {
        return 0;
    }
    const auto it = std::find_if(cards_.begin(), cards_.end(),
                                 [card](const auto& each) { return each.get() == card; });
    EndDragOf(*card);
    // Unbound before it is destroyed, so the card no longer refers to the phone.
    card->Bind(nullptr);
    byNumber_.erase(StringUtils::Lowered(phone->number));
    // The place the keyboard comes back to stays on the same card, or where it stood.
    if (static_cast<size_t>(it - cards_.begin()) < keyboardIndex_) {
        --keyboardIndex_;
    }
    cards_.erase(it);
    RelayoutCards();
    return 1;
}

// Returns 1 even when there were no cards.
int CCardListCtrl::RemoveAllCards() {
    for (auto& card : cards_) {
        EndDragOf(*card);
        card->Bind(nullptr);
    }
    cards_.clear();
    byNumber_.clear();
    RelayoutCards();
    return 1;
}

void CCardListCtrl::SyncCards(HudLine& line) {
    if (environment_.config == nullptr) {
        return;
    }
    std::vector<std::string> watched;
    for (const WatchExtension& entry : environment_.config->watchExtensions) {
        watched.push_back(entry.extension);
    }
    // The plan pairs card positions with phones. The line's mutex is held only for each single
    // lookup, not for the whole plan.
    const auto plan = PlanCardSync(watched, environment_.config->queueSipPhone, cards_.size(),
                                   [&line](const std::string& number) {
                                       std::lock_guard<ThreadMutex> lock(line.GetMutex());
                                       return line.FindPhone(number);
                                   });
    for (const auto& [position, phone] : plan) {
        CHalyxCard& card = *cards_[position];
        // Only cards whose bound phone actually changes are redrawn.
        if (card.Phone() != phone) {
            card.Bind(phone);
            card.RenderCard();
            card.update();
        }
    }
    // Rebinding changes which number a card stands for, so the index is built again from the
    // cards.
    RebuildIndex();
}

void CCardListCtrl::RecolourCards(int type, bool own) {
    for (auto& card : cards_) {
        WatchedPhone* phone = card->Phone();
        if (phone == nullptr) {
            continue;
        }
        // With own set, only the first card of the own phone is redrawn and the loop stops.
        // Otherwise every non-own card of the given type is redrawn.
        if (own ? phone->ownPhone != 0 : phone->type == type && phone->ownPhone == 0) {
            card->RenderCard();
            card->update();
            if (own) {
                return;
            }
        }
    }
}

void CCardListCtrl::ApplyFrameStyle() {
    for (auto& card : cards_) {
        card->RenderCard();
        card->update();
    }
    BuildHighlightShadow();
    update();
}

bool CCardListCtrl::IsAnyCardMoving() const {
    for (const auto& card : cards_) {
        if (card->IsMoving()) {
            return true;
        }
    }
    return false;
}

// The scroller learns the new content height before the scroll position is read for placing the
// cards.
void CCardListCtrl::RelayoutCards() {
    grid_ = CardGrid::Compute(width(), static_cast<int>(cards_.size()));
    if (scroller_ != nullptr && scroller_->ContentHeight() != grid_.contentHeight) {
        scroller_->SetContentHeight(grid_.contentHeight);
        scroller_->OnSize();
    }
    const int scroll = ScrollPosition();
    for (size_t i = 0; i < cards_.size(); ++i) {
        CHalyxCard& card = *cards_[i];
        const QRect rect = grid_.CardRect(static_cast<int>(i), scroll);
        if (card.geometry() != rect) {
            card.setGeometry(rect);
        }
    }
    ShowCardsInView();
}

// Keys outside the switch leave the focus alone. A target outside the list is ignored, so Left on
// the first card or Up in the top row does nothing.
void CCardListCtrl::MoveFocusFrom(const CHalyxCard& card, int key) {
    const auto at = std::find_if(cards_.begin(), cards_.end(),
                                 [&card](const auto& each) { return each.get() == &card; });
    if (at == cards_.end()) {
        return;
    }
    const auto count = static_cast<std::ptrdiff_t>(cards_.size());
    const std::ptrdiff_t index = at - cards_.begin();
    const std::ptrdiff_t columns = std::max(1, grid_.columns);
    std::ptrdiff_t to = index;
    switch (key) {
        case Qt::Key_Left:
            to = index - 1;
            break;
        case Qt::Key_Right:
            to = index + 1;
            break;
        case Qt::Key_Up:
            to = index - columns;
            break;
        case Qt::Key_Down:
            // The last row may be short: Down from above its end goes to the last card.
            to = index + columns < count                   ? index + columns
                 : index / columns < (count - 1) / columns ? count - 1
                                                           : index;
            break;
        case Qt::Key_PageUp:
            // Moves up PageRows rows but never above row 0, keeping the column. For example, with
            // 3 columns and PageRows 4, index 7 moves min(4, 2) = 2 rows, to 1.
            to = index - std::min(PageRows(), index / columns) * columns;
            break;
        case Qt::Key_PageDown: {
            // As Down: the last row may be short, and the last card stands in for its column.
            const std::ptrdiff_t row =
                std::min(index / columns + PageRows(), (count - 1) / columns);
            // Example with 8 cards in 3 columns and PageRows 4: index 1 gives row min(4, 2) = 2
            // and to = min(7, 7) = 7. Index 2 gives min(8, 7) = 7.
            to = std::min(row * columns + index % columns, count - 1);
            break;
        }
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = count - 1;
            break;
        default:
            return;
    }
    if (to >= 0 && to < count) {
        FocusCard(static_cast<size_t>(to));
    }
}

// Scrolls only as far as needed to bring the card wholly into view, with one grid gap to spare.
// For example, a card whose top is at -20 with a gap of 10 scrolls up by 30.
void CCardListCtrl::FocusCard(size_t index) {
    if (index >= cards_.size()) {
        return;
    }
    CHalyxCard& card = *cards_[index];
    if (scroller_ != nullptr) {
        const QRect place = card.geometry();
        int by = 0;
        if (place.top() < 0) {
            by = place.top() - grid_.gap;
        } else if (place.bottom() >= height()) {
            by = place.bottom() + 1 + grid_.gap - height();
        }
        if (by != 0) {
            scroller_->OnVScroll(by < 0 ? SB_LINEUP : SB_LINEDOWN, std::abs(by));
            scroller_->OnVScroll(SB_ENDSCROLL, 0);
        }
    }
    // The card takes the keyboard before the cards scrolled out are hidden: a hidden card that
    // held it would hand it on to its neighbour, which would scroll the view back to itself.
    card.show();
    card.setFocus(Qt::OtherFocusReason);
    ShowCardsInView();
}

// Both the number and the index are kept, so FocusKeyboardCard can find the card by its number or
// else fall back to its place.
void CCardListCtrl::NoteKeyboardCard(const CHalyxCard& card) {
    const auto at = std::find_if(cards_.begin(), cards_.end(),
                                 [&card](const auto& each) { return each.get() == &card; });
    if (at != cards_.end()) {
        keyboardNumber_ = card.Number();
        keyboardIndex_ = static_cast<size_t>(at - cards_.begin());
    }
}

bool CCardListCtrl::FocusKeyboardCard() {
    if (keyboardNumber_.empty() || cards_.empty()) {
        return false;
    }
    // A card is found by its extension: the cards may have been moved or synced since.
    const auto found = byNumber_.find(StringUtils::Lowered(keyboardNumber_));
    // When the list has shrunk, the fallback place is clamped to the last card.
    size_t index = std::min(keyboardIndex_, cards_.size() - 1);
    if (found != byNumber_.end()) {
        const auto at = std::find_if(cards_.begin(), cards_.end(), [&found](const auto& each) {
            return each.get() == found->second;
        });
        if (at != cards_.end()) {
            index = static_cast<size_t>(at - cards_.begin());
        }
    }
    FocusCard(index);
    return true;
}

// At least one row, even when the list is shorter than a card cell.
std::ptrdiff_t CCardListCtrl::PageRows() const {
    return std::max(1, height() / CardGrid::kCellHeight);
}

// Tab and Backtab cycle through the cards and wrap from the last to the first. When the focus is
// on no card, Qt's usual order applies.
bool CCardListCtrl::focusNextPrevChild(bool next) {
    const QWidget* focus = QApplication::focusWidget();
    const auto at = std::find_if(cards_.begin(), cards_.end(),
                                 [focus](const auto& each) { return each.get() == focus; });
    if (at == cards_.end() || cards_.empty()) {
        return QWidget::focusNextPrevChild(next);
    }
    const size_t count = cards_.size();
    const auto index = static_cast<size_t>(at - cards_.begin());
    FocusCard(next ? (index + 1) % count : (index + count - 1) % count);
    return true;
}

void CCardListCtrl::ShowCardsInView() {
    const QRect area = rect();
    for (const auto& card : cards_) {
        // The card that holds the keyboard stays shown while the view scrolls away from it, so
        // that the keyboard stays where the operator left it.
        const bool seen = card->IsDragging() || card->IsMoving() || card->hasFocus() ||
                          card->geometry().intersects(area);
        if (card->isHidden() == seen) {
            card->setVisible(seen);
        }
    }
}

// Returns true only when the drop means a swap. Otherwise it returns false, with targetText
// holding the target's number when there is a target and empty when there is none.
bool CCardListCtrl::FindDropTarget(CHalyxCard& dragged, QPointer<CHalyxCard>& target,
                                   std::string& targetText) {
    targetText.clear();
    std::vector<QRect> rects;
    int draggedIndex = -1;
    for (size_t i = 0; i < cards_.size(); ++i) {
        rects.push_back(cards_[i]->geometry());
        if (cards_[i].get() == &dragged) {
            draggedIndex = static_cast<int>(i);
        }
    }
    // A negative winner means no card is under the dragged one, so any highlight is taken away.
    const int winner = PickDropTarget(dragged.geometry(), rects, draggedIndex);
    if (winner < 0) {
        target = nullptr;
        if (highlighted_) {
            highlighted_->SetHighlightMark(false);
            DrawCardHighlight(highlighted_, false);
            highlighted_ = nullptr;
        }
        return false;
    }
    CHalyxCard* found = cards_[static_cast<size_t>(winner)].get();
    target = found;
    found->SetHighlightMark(true);
    if (highlighted_ != found) {
        if (highlighted_) {
            highlighted_->SetHighlightMark(false);
            DrawCardHighlight(highlighted_, false);
        }
        highlighted_ = found;
        DrawCardHighlight(found, true);
    }
    // The cards before the winner lose any highlight mark still left on them.
    for (int i = 0; i < winner; ++i) {
        CHalyxCard& before = *cards_[static_cast<size_t>(i)];
        if (before.HasHighlightMark()) {
            before.SetHighlightMark(false);
            DrawCardHighlight(&before, false);
        }
    }
    // Without a config the own number is empty for the swap test.
    const std::string own =
        environment_.config != nullptr ? environment_.config->queueSipPhone : std::string();
    if (IsCardSwap(dragged.Number(), found->Number(), own)) {
        return true;
    }
    targetText = found->Number();
    return false;
}

// A sliding card is skipped. The list repaints a 3 pixel margin around the card, where paintEvent
// draws the glow, and the card itself is rendered again only when its drawn state differs.
void CCardListCtrl::DrawCardHighlight(CHalyxCard* card, bool on) {
    if (card == nullptr || card->IsMoving()) {
        return;
    }
    update(card->geometry().adjusted(-3, -3, 3, 3));
    if (card->DrawnHighlight() != on) {
        card->RenderCard(on ? &glow_ : nullptr);
        card->update();
        card->SetDrawnHighlight(on);
    }
}

void CCardListCtrl::SwapCards(CHalyxCard& dragged, CHalyxCard& target) {
    update();
    if (highlighted_) {
        highlighted_->SetHighlightMark(false);
        DrawCardHighlight(highlighted_, false);
        highlighted_ = nullptr;
    }
    dragged.SetHighlightMark(false);
    target.SetHighlightMark(false);
    DrawCardHighlight(&target, false);
    // The target's place is read before either slide begins, and the dragged card goes to it while
    // the target goes to the dragged card's home. The dragged card is raised last, so it stays on
    // top.
    const QPoint targetHome = target.geometry().topLeft();
    dragged.SetShapeRegion(true);
    dragged.StartSlide(targetHome);
    target.SetShapeRegion(true);
    target.raise();
    dragged.raise();
    target.StartSlide(dragged.HomeRect().topLeft());

    auto position = [this](const CHalyxCard* card) {
        for (size_t i = 0; i < cards_.size(); ++i) {
            if (cards_[i].get() == card) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    const int a = position(&dragged);
    const int b = position(&target);
    if (a >= 0 && b >= 0) {
        // Only the order in cards_ changes. byNumber_ maps numbers to card pointers, not to
        // places, so it stays valid.
        std::swap(cards_[static_cast<size_t>(a)], cards_[static_cast<size_t>(b)]);
        swapSource_ = dragged.Number();
        swapTarget_ = target.Number();
        if (environment_.config != nullptr) {
            environment_.config->SwapWatchExtensions(swapSource_, swapTarget_);
            // The list now differs from the stored one: should the program end before the swap
            // is stored, the save at exit writes the whole list.
            environment_.config->watchListChanged = 1;
        }
    }
    // This timer checks every 100 ms whether the slides have ended, and the swap is stored only
    // then.
    timers_.Set(kStoreSwapTimer, 100);
}

void CCardListCtrl::OnTimer(uint32_t id) {
    if (id == kStoreSwapTimer) {
        // The timer is left running while any card slides, so the store waits for the next tick.
        if (IsAnyCardMoving()) {
            return;
        }
        timers_.Kill(kStoreSwapTimer);
        // Only the latest swap is stored, and the numbers are cleared afterwards whether or not a
        // store callback is set.
        if (swapStore_ && !swapSource_.empty() && !swapTarget_.empty()) {
            swapStore_(swapSource_, swapTarget_);
        }
        swapSource_.clear();
        swapTarget_.clear();
    } else if (id == kHoverTimer) {
        timers_.Kill(kHoverTimer);
        ShowPicturePopup();
    } else if (id == kPointerWatchTimer) {
        // When the pointer watch reports true, the hover ends and the picture pop-up closes.
        if (pointerWatch_.OnTimer(picturePopup_->ShownWindow())) {
            OnCardHover(false, nullptr);
        }
    }
}

void CCardListCtrl::ShowPicturePopup() {
    CHalyxCard* card = hovered_.data();
    WatchedPhone* phone = card != nullptr ? card->Phone() : nullptr;
    // Half a second after the hover began, the pop-up opens only if the card still has a valid
    // picture and the pointer is still over its thumbnail.
    if (phone == nullptr || !phone->picture || !phone->picture->IsValid() ||
        !card->ThumbnailArea().contains(card->mapFromGlobal(pointer_.Position()))) {
        pointerWatch_.Stop();
        return;
    }
    const QImage picture = ImageFromPicture(*phone->picture);
    QPoint anchor = card->mapToGlobal(card->ThumbnailArea().bottomRight() + QPoint(1, 1));
    // Keeps the picture from reaching below the list. For example, with the list's bottom at
    // screen y 900 and a picture 140 high, an anchor at 800 moves up to 760.
    const int lowest = mapToGlobal(QPoint(0, height())).y() - picture.height();
    if (anchor.y() > lowest) {
        anchor.setY(lowest);
    }
    picturePopup_->Close();
    picturePopup_->SetOwner(this, {});
    picturePopup_->SetPicture(picture);
    if (picturePopup_->Show(anchor, false) != 1) {
        WriteLog("[WATCHLIST] Failed to create contact info\n");
        pointerWatch_.Stop();
    }
}

void CCardListCtrl::SetQueuePopupCard(CHalyxCard* card) {
    queuePopupCard_ = card;
}

CHalyxCard* CCardListCtrl::QueuePopupCard() const {
    return queuePopupCard_.data();
}

bool CCardListCtrl::IsPicturePopupShown() const {
    return picturePopup_->ShownWindow() != nullptr;
}

void CCardListCtrl::OnCardHover(bool on, CHalyxCard* card) {
    timers_.Kill(kHoverTimer);
    if (on) {
        hovered_ = card;
        timers_.Set(kHoverTimer, 500);
        pointerWatch_.Start();
        return;
    }
    pointerWatch_.Stop();
    picturePopup_->Close();
    hovered_ = nullptr;
}

void CCardListCtrl::DropPictureAt(const QPoint& screenPoint, const QImage& image) {
    // Walks up from the widget under the point to the first card among its ancestors, and stops at
    // the list itself.
    for (QWidget* child = childAt(mapFromGlobal(screenPoint)); child != nullptr && child != this;
         child = child->parentWidget()) {
        if (auto* card = qobject_cast<CHalyxCard*>(child)) {
            // Only users have pictures: the drag showed any other card refusing the drop.
            if (card->Phone() == nullptr || card->Phone()->type != kExtUser) {
                return;
            }
            card->SetDroppedPicture(image);
            card->Timers().Set(CHalyxCard::kDropRepaintTimer, 10, true);
            return;
        }
    }
}

void CCardListCtrl::paintEvent(QPaintEvent*) {
    // The log tells when the list was first drawn with a new number of cards: how long a
    // sign-in with a large watch list takes to reach the screen is read off it.
    if (cards_.size() != cardsDrawn_) {
        cardsDrawn_ = cards_.size();
        WriteLog("[WATCHLIST] Drawn with %zu cards\n", cardsDrawn_);
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (highlighted_ && highlighted_->HasHighlightMark()) {
        const QRect around = highlighted_->geometry().adjusted(-3, -3, 3, 3);
        // Copies the glow image starting at (7, 7), sized to the card plus 3 pixels on each side.
        painter.drawImage(around.topLeft(), glow_, QRect(QPoint(7, 7), around.size()));
    }
}

void CCardListCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RelayoutCards();
}

// Moving over the list's own background, and not over a card, ends any hover and closes the
// picture.
void CCardListCtrl::mouseMoveEvent(QMouseEvent* event) {
    OnCardHover(false, nullptr);
    QWidget::mouseMoveEvent(event);
}

void CCardListCtrl::BuildHighlightShadow() {
    // A soft red glow around the card's outline, half blended into the white background;
    // built once and afterwards only copied.
    glow_ = QImage(180, 140, QImage::Format_RGB32);
    glow_.fill(Qt::white);
    QPainter painter(&glow_);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(13, 13, 141 + 5, 101 + 5), 10, 10);
    // Six strokes are drawn from the widest to the narrowest. At grow 6 the pen is 12 pixels wide
    // with alpha 40, and at grow 1 it is 2 pixels wide with alpha 165, so the glow is strongest
    // nearest the outline.
    for (int grow = 6; grow >= 1; --grow) {
        const int alpha = 40 + (6 - grow) * 25;
        painter.setPen(QPen(QColor(255, 0, 0, alpha), grow * 2));
        painter.drawPath(shape);
    }
}
