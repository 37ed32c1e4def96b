/*
 * Builds and lays out the conversation list and the one-party list with their scroll bars, and
 * slides the conversation list on the pane's timer when the party filter opens or closes. Create
 * must run first: Layout and FilterByParty return early until it has, while the slide, refills and
 * scrolling use the lists it made. FilterByParty asks DecidePartyFilter whether to open, close or
 * just refilter, stores the selection and view in the history, refills the one-party list, then
 * lays out when told. Scroll codes and wheel turns go to the bar of the list they concern.
 */
#include "panes/MessengerLists.h"

#include <QWidget>
#include <algorithm>
#include <utility>

#include "controls/CHalyxScrollBar.h"
#include "controls/NumberedTimers.h"
#include "history/CHistoryManager.h"
#include "lists/CMessageHistoryList.h"
#include "lists/ListScrolling.h"
#include "panes/MessengerRules.h"
#include "resources/Resources.h"

namespace {

int RightOf(const QRect& r) {
    return r.x() + r.width();
}

int BottomOf(const QRect& r) {
    return r.y() + r.height();
}

// Inverted edges give zero width or height: left 10 and right 4 give width 0.
QRect FromEdges(int left, int top, int right, int bottom) {
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

bool Shown(const CHalyxScrollBar* bar) {
    return bar != nullptr && bar->isVisible();
}

}  // namespace

MessengerLists::MessengerLists(QWidget& owner, Pane& pane, NumberedTimers& timers,
                               CHistoryManager* history)
    : owner_(owner), pane_(pane), timers_(timers), history_(history) {}

// The bar is hidden until a layout places it. Its scroll notifications carry the bar itself, so
// OnVScroll serves both bars. Null when the bar's Create fails.
CHalyxScrollBar* MessengerLists::MakeBar(int id, const char* name) {
    auto* bar = new CHalyxScrollBar(&owner_);
    bar->setObjectName(name);
    if (!bar->Create(CXeScrollBarBase::kStyleVertical, QRect(0, 0, 1, 1), &owner_, id)) {
        return nullptr;
    }
    bar->hide();
    QObject::connect(bar, &CXeScrollBarBase::vScroll, &owner_,
                     [this, bar](int code, int position) { OnVScroll(bar, code, position); });
    return bar;
}

// Each list gets its bar, history, main window and clock before its CreateList. A failed
// CreateList of the one-party list does not fail Create; it is kept in partyMade_, and the list
// starts hidden.
bool MessengerLists::Create(const TargetHandle& mainWindow, const Clock& clock,
                            std::function<void()> refresh) {
    listBar_ = MakeBar(kIdMessageListBar, "messageListBar");
    if (listBar_ == nullptr) {
        return false;
    }
    auto* list = new CMessageHistoryList(&owner_);
    list_ = list;
    list->SetScrollBar(listBar_);
    list->SetHistory(history_);
    list->SetMainWindow(mainWindow);
    list->SetClock(clock);
    if (!list->CreateList(&owner_, kIdMessageList)) {
        return false;
    }
    partyBar_ = MakeBar(kIdPartyListBar, "partyListBar");
    if (partyBar_ == nullptr) {
        return false;
    }
    partyList_ = new CFilteredMsgHistoryList(&owner_);
    partyList_->SetScrollBar(partyBar_);
    partyList_->SetHistory(history_);
    partyList_->SetMainWindow(mainWindow);
    partyList_->SetClock(clock);
    partyList_->SetRefreshHandler(std::move(refresh));
    partyMade_ = partyList_->CreateList(&owner_, kIdPartyList);
    partyList_->hide();
    created_ = true;
    return true;
}

CHalyxHistoryList* MessengerLists::MessageList() const {
    return list_;
}

bool MessengerLists::HoldsFocus(const QWidget* widget) const {
    return widget != nullptr && (widget == partyList_ || widget == list_);
}

void MessengerLists::Layout(bool split, bool animate) {
    if (!created_) {
        return;
    }
    // The lists are inset 5 on the left and 12 on the right, which leaves 10 for the bar. With the
    // box bottom at 100 and the area bottom at 400, a split puts the party list at 110 to 230 and
    // the conversation list at 240 to 395; unsplit, the conversation list starts at 120.
    const QRect c = pane_.ListsArea();
    const int left = c.left() + 5;
    const int right = RightOf(c) - 12;
    const int bottom = BottomOf(c);
    const int messageBottom = pane_.MessageBoxBottom();
    int fullTop = messageBottom + 20;
    QRect party;
    if (split) {
        party =
            FromEdges(left, messageBottom + 10, right, std::min(messageBottom + 130, bottom - 2));
        fullTop = BottomOf(party) + 10;
    }
    const QRect full = FromEdges(left, fullTop, right, bottom - 5);
    const auto barBeside = [right](const QRect& list) {
        return QRect(right, list.top(), 10, list.height());
    };

    // Animated, only the start is set here: the party list appears as a 10 by 1 strip at the
    // conversation list's top. The queue restarts from the list's current position towards
    // fullTop, and OnSlideTimer places lists and bars step by step.
    if (animate) {
        list_->SetResizing(true);
        partyList_->SetResizing(true);
        if (split) {
            partyList_->setGeometry(left, list_->y(), 10, 1);
            partyList_->show();
        }
        slideQueue_.clear();
        BuildSlidePath(slide_, SlideAnimation::kQuadInOut, list_->pos(),
                       QPoint(list_->x(), fullTop), SlideAnimation::kSteps, slideQueue_);
        timers_.Set(kTimerSlide, kSlideStepMs);
        return;
    }
    if (split) {
        partyBar_->setGeometry(barBeside(party));
        partyList_->setGeometry(party);
        partyList_->show();
    } else {
        partyList_->hide();
        partyBar_->hide();
    }
    listBar_->setGeometry(barBeside(full));
    list_->setGeometry(full);
    // A conversation list pushed to or below the area's bottom hides with its bar.
    if (full.top() >= bottom) {
        list_->hide();
        listBar_->hide();
    } else {
        list_->show();
    }
}

void MessengerLists::OnSlideTimer() {
    // An empty queue ends the slide: resizing stops, the timer is killed, the party list and bar
    // hide unless the filter is active, and the visible lists are filled.
    if (slideQueue_.empty()) {
        list_->SetResizing(false);
        partyList_->SetResizing(false);
        pane_.SlideEnded();
        timers_.Kill(kTimerSlide);
        if (!filterActive_) {
            partyList_->hide();
            partyBar_->hide();
        }
        if (list_->isVisible()) {
            list_->FillList();
            list_->UpdateScrollBar();
            list_->repaint();
        }
        if (partyList_->isVisible()) {
            partyList_->Reload();
        }
        return;
    }
    const QPoint next = slideQueue_.front();
    slideQueue_.pop_front();
    // A stopped slide, or a step to the list's current top, uses up the point without moving
    // anything.
    if (pane_.SlideStopped() || next.y() == list_->y()) {
        return;
    }
    const QRect c = pane_.ListsArea();
    const int right = RightOf(c);
    const int bottom = BottomOf(c);
    const int top = list_->y();
    // The 12-pixel bands above the old and the new top are repainted so the line drawn above the
    // list follows it.
    pane_.RepaintBand(FromEdges(c.left() + 2, top - 12, right - 2, top - 1));
    pane_.RepaintBand(FromEdges(c.left() + 2, next.y() - 12, right - 2, next.y() - 1));
    const QRect full = FromEdges(next.x(), next.y(), next.x() + list_->width(), bottom - 5);
    list_->setGeometry(full);
    listBar_->setGeometry(RightOf(full), full.top(), 10, full.height());

    // The party list fills the gap from 10 below the message box to 10 above the new top: box
    // bottom 100 and next top 240 give height 120. It shows only when taller than a row, and its
    // bar moves only once the gap holds two arrow images.
    const int partyTop = pane_.MessageBoxBottom() + 10;
    const int partyHeight = next.y() - 10 - partyTop;
    const QRect party(c.left() + 5, partyTop, std::max(0, right - 12 - (c.left() + 5)),
                      std::max(0, partyHeight));
    partyList_->setGeometry(party);
    partyList_->setVisible(partyHeight > partyList_->GetRowHeight());
    const int arrow = Resources::Image(CHalyxScrollBar::kTopArrowImage).height();
    if (partyHeight >= 2 * arrow) {
        partyBar_->setGeometry(RightOf(party), party.top(), 10, party.height());
    }
}

void MessengerLists::FilterByParty(const std::string& text) {
    if (history_ == nullptr || !created_) {
        return;
    }
    // Whether the party list is hidden and whether a slide is queued decide if the change relays
    // out and animates.
    const PartyFilterStep step = DecidePartyFilter(history_->GetSelectedParty(), text,
                                                   partyList_->isHidden(), !slideQueue_.empty());
    if (!step.change) {
        return;
    }
    history_->SetSelectedParty(text);
    partyList_->MarkForRefill();
    filterActive_ = step.open;
    history_->SetMessageView(step.open ? CHistoryManager::kPartyMessages
                                       : CHistoryManager::kAllMessages);
    history_->FilterMessagesByParty();
    partyList_->FillList();
    partyList_->UpdateScrollBar();
    partyList_->repaint();
    if (step.relayout) {
        Layout(step.open, step.animate);
    }
}

void MessengerLists::Refill(CHalyxHistoryList* list) {
    if (list == nullptr) {
        return;
    }
    list->MarkForRefill();
    list->FillList();
    list->UpdateScrollBar();
    list->repaint();
}

void MessengerLists::RefillShown() {
    Refill(list_);
    if (history_ != nullptr && !history_->GetSelectedParty().empty()) {
        Refill(partyList_);
    }
}

void MessengerLists::RefillBoth() {
    Refill(partyList_);
    Refill(list_);
}

void MessengerLists::OnVScroll(CHalyxScrollBar* bar, int code, int position) {
    // Maps the bar back to its own list; any other bar scrolls nothing.
    CHalyxHistoryList* list = bar == listBar_    ? static_cast<CHalyxHistoryList*>(list_)
                              : bar == partyBar_ ? partyList_.data()
                                                 : nullptr;
    if (bar != nullptr && list != nullptr) {
        ScrollHistoryList(*bar, *list, code, position);
    }
}

CHalyxScrollBar* MessengerLists::WheelBar(int controlId) const {
    // Over the party list or its bar, a wheel prefers the party bar, then the conversation bar;
    // elsewhere the order is reversed.
    if (controlId == kIdPartyList || controlId == kIdPartyListBar) {
        return Shown(partyBar_) ? partyBar_ : Shown(listBar_) ? listBar_ : nullptr;
    }
    return Shown(listBar_) ? listBar_ : Shown(partyBar_) ? partyBar_ : nullptr;
}
