/*
 * Hosts the main frame's panes, its watch view and a fixed set of splitter bars, and places them
 * all from the WinLayout that the layout callback returns, with PaneLayoutRules doing the
 * arithmetic. RecalcPaneLayout is the central pass: it fits the pane rectangles into the layout,
 * places the bars, moves and stacks the panes, sets the watch view beside them and reports the
 * minimum frame size. Resizes, splitter drags, panes shown or hidden, and the end of a dock slide
 * all lead back to it. Panes are kept in panes_ in the order they were added, and the layout rules
 * refer to them by their index there. The area also tracks the active pane, cycles keyboard focus
 * between areas and swaps two panes after a dock drag.
 */
#include "frame/FrameClientArea.h"

#include "keys/ConsoleKeys.h"

#include <QApplication>
#include <QPainter>
#include <QShortcut>
#include <algorithm>
#include <iterator>

#include "controls/WindowUtilities.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CHalyxSplitter.h"
#include "frame/KeyboardArea.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"
#include "profile/WinLayout.h"

namespace {

// Rect keeps exclusive right and bottom edges: Rect{10, 20, 110, 70} becomes QRect(10, 20, 100,
// 50), and ToRect turns it back.
QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

Rect ToRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

// The layout is fetched through the callback on every use, so it may be absent. The timer set
// calls OnTimer with the id that fired.
FrameClientArea::FrameClientArea(std::function<WinLayout*()> layout, QWidget* parent)
    : QWidget(parent), layout_(std::move(layout)), timers_([this](uint32_t id) { OnTimer(id); }) {
    setObjectName("frameClient");
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every bar starts hidden and gets control id kIdFirstSplitter plus its slot; LayoutPanes
    // shows the ones the layout needs. Each bar reads the layout and the frame's active state
    // through callbacks, so it sees current values when it draws.
    for (int i = 0; i < PaneLayoutRules::kSplitterCount; ++i) {
        auto* splitter = new CHalyxSplitter(this);
        splitter->setObjectName(QString("splitter%1").arg(i));
        SetControlId(splitter, kIdFirstSplitter + i);
        splitter->SetLayoutSource(layout_);
        // The frame lays the panes out again once the bar's own handling has ended.
        splitter->SetRelayout([this] {
            QMetaObject::invokeMethod(
                this, [this] { RecalcPaneLayout(); }, Qt::QueuedConnection);
        });
        splitter->SetFrameActiveSource([this] { return frameActive_; });
        splitter->hide();
        splitters_[i] = splitter;
    }
    // The desktop's keys for moving between the panes of a window; they never type into a box.
    struct PaneKey {
        QList<QKeySequence> keys;
        bool forward;
    };
    const PaneKey paneKeys[] = {
        {KeysOf(ConsoleKey::kNextPane), true},
        {KeysOf(ConsoleKey::kPreviousPane), false},
    };
    for (const PaneKey& paneKey : paneKeys) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(paneKey.keys);
        // With window context, the keys work wherever the focus is within this window.
        shortcut->setContext(Qt::WindowShortcut);
        const bool forward = paneKey.forward;
        connect(shortcut, &QShortcut::activated, this, [this, forward] { FocusNextPane(forward); });
    }
}

FrameClientArea::~FrameClientArea() = default;

// A pane stays hidden until a layout pass shows it. Its position in panes_ sets its index for the
// layout rules and its place in the stacking order.
void FrameClientArea::AddPane(CConsoleWndBase* pane) {
    pane->setParent(this);
    pane->SetHost(this);
    pane->hide();
    panes_.push_back(pane);
}

// From here on, focus changes anywhere in the application are watched, to follow the keyboard into
// the watch view.
void FrameClientArea::SetWatchView(QWidget* view) {
    watchView_ = view;
    view->setParent(this);
    view->show();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { OnFocusMoved(now); });
}

void FrameClientArea::OnFocusMoved(QWidget* now) {
    // The active frame says where the keyboard is: the card area draws no frame of its own, so
    // once it takes the keyboard no pane keeps the look. The pane left stays the last active one.
    if (now == nullptr || watchView_ == nullptr ||
        (now != watchView_ && !watchView_->isAncestorOf(now))) {
        return;
    }
    // Every pane is deactivated, and lastActivePane_ is left as it was.
    for (CConsoleWndBase* pane : panes_) {
        pane->SetActive(0, 1);
    }
}

// A call that changes nothing does no work.
void FrameClientArea::SetFrameActive(bool active) {
    if (frameActive_ == active) {
        return;
    }
    frameActive_ = active;
    // A pane whose top touches the caption carries the caption's colour in its band; its
    // rendered frame holds that colour, so it is rendered again.
    for (CConsoleWndBase* pane : panes_) {
        if (pane->geometry().top() == 0) {
            pane->RenderFrame();
            pane->update();
        }
    }
    for (CHalyxSplitter* splitter : splitters_) {
        if (splitter->isVisible()) {
            splitter->update();
        }
    }
}

// Metrics are listed in panes_ order, so entry i describes panes_[i].
std::vector<PaneMetrics> FrameClientArea::Metrics() const {
    std::vector<PaneMetrics> metrics;
    metrics.reserve(panes_.size());
    for (const CConsoleWndBase* pane : panes_) {
        PaneMetrics m;
        m.kind = pane->Kind();
        m.minWidth = pane->MinWidth();
        m.minHeight = pane->MinHeight();
        m.maxWidth = pane->MaxWidth();
        m.maxHeight = pane->MaxHeight();
        m.sizeFollowsSite = pane->SizeFollowsSite();
        m.stretch = pane->Stretch();
        metrics.push_back(m);
    }
    return metrics;
}

void FrameClientArea::LayoutPanes() {
    WinLayout* layout = Layout();
    // Without a layout, every bar is hidden and the panes stay where they are.
    if (layout == nullptr) {
        for (CHalyxSplitter* splitter : splitters_) {
            splitter->hide();
        }
        return;
    }
    placements_ = PaneLayoutRules::LayoutPanes(*layout, Metrics(), width(), height());
    for (int i = 0; i < PaneLayoutRules::kSplitterCount; ++i) {
        const SplitterPlacement& place = placements_[i];
        // Only a bar that goes is hidden: a bar just dragged holds the focus, and hiding it would
        // hand the focus on along the chain into a pane, which would take it as an activation.
        if (!place.shown) {
            splitters_[i]->hide();
            continue;
        }
        // Side indexes refer to panes_, with kWatchViewSide standing for the watch view.
        auto sides = [this](const std::vector<int>& indexes) {
            std::vector<QWidget*> windows;
            for (int index : indexes) {
                windows.push_back(index == SplitterPlacement::kWatchViewSide
                                      ? watchView_.data()
                                      : static_cast<QWidget*>(panes_[index]));
            }
            return windows;
        };
        CHalyxSplitter* splitter = splitters_[i];
        splitter->SetOrientation(place.orientation);
        splitter->SetRange(place.range);
        splitter->SetSides(sides(place.before), sides(place.after));
        splitter->setGeometry(ToQRect(place.rect));
        splitter->show();
        // Raised so the bar stays above the panes it sits between.
        splitter->raise();
    }
}

// Needs both a watch view and a layout. A call made during the pass is ignored rather than nested.
void FrameClientArea::RecalcPaneLayout() {
    WinLayout* layout = Layout();
    if (watchView_ == nullptr || layout == nullptr || inLayout_) {
        return;
    }
    // Moving the panes writes their rectangles back into the layout; the pass itself must not
    // start another.
    inLayout_ = true;
    const std::vector<PaneMetrics> metrics = Metrics();
    PaneLayoutRules::FitPaneRects(*layout, metrics);
    LayoutPanes();
    QWidget* previous = nullptr;
    // Each pane is stacked under the one before it, so where rectangles overlap the first pane
    // added stays on top. Visibility follows the layout's on flag for the pane's kind.
    for (CConsoleWndBase* pane : panes_) {
        pane->setGeometry(ToQRect(layout->panes[pane->Kind()].rect));
        if (previous != nullptr) {
            pane->stackUnder(previous);
        }
        previous = pane;
        pane->setVisible(layout->IsPaneOn(pane->Kind()) != 0);
    }
    // The watch view fills from watchLeft to the right edge at full height, and that rectangle is
    // written back into the layout. For a width of 1000 and a watchLeft of 320, it is 680 wide.
    const int watchLeft = PaneLayoutRules::WatchLeft(*layout, metrics);
    layout->watchRect = Rect{watchLeft, 0, width(), height()};
    watchView_->setGeometry(ToQRect(layout->watchRect));
    inLayout_ = false;
    update();
    // The minimum frame size follows the watch view's left edge. The callbacks run after inLayout_
    // is cleared, so they may start a new pass.
    if (minimumSize_) {
        const auto [w, h] = PaneLayoutRules::MinimumFrameSize(watchLeft);
        minimumSize_(w, h);
    }
    if (layoutDone_) {
        layoutDone_();
    }
}

// Besides counting, this leaves lastOpenPane_ at the last open pane in panes_ order. With no
// layout or no open pane, it is left untouched, which is why ShowPane clears it when the count is
// zero.
int FrameClientArea::CountOpenPanes() {
    WinLayout* layout = Layout();
    int count = 0;
    for (CConsoleWndBase* pane : panes_) {
        if (layout != nullptr && layout->IsPaneOn(pane->Kind()) != 0) {
            ++count;
            lastOpenPane_ = pane;
        }
    }
    return count;
}

CConsoleWndBase* FrameClientArea::FindPaneByIndex(int kind) const {
    for (CConsoleWndBase* pane : panes_) {
        if (pane->Kind() == kind) {
            return pane;
        }
    }
    return nullptr;
}

// Kinds outside 0 to kPaneKindCount - 1 are ignored. The rules get each pane's current kind by
// slot, may change an entry, and return activations by slot. A pane given a new kind is
// deactivated, takes that kind, and then gets its new state. The callback hears of the change
// before the layout pass moves anything.
void FrameClientArea::ShowPane(int kind, bool open) {
    WinLayout* layout = Layout();
    if (layout == nullptr || kind < 0 || kind >= kPaneKindCount) {
        return;
    }
    std::vector<int> kinds;
    for (const CConsoleWndBase* pane : panes_) {
        kinds.push_back(pane->Kind());
    }
    const PaneLayoutRules::ShowPaneOutcome outcome =
        PaneLayoutRules::ShowPane(*layout, kinds, kind, open);
    for (const auto& [index, active] : outcome.activations) {
        CConsoleWndBase* pane = panes_[index];
        if (index == outcome.rekindedPane && pane->Kind() != kinds[index]) {
            pane->SetActive(0, 1);
            pane->SetKind(kinds[index]);
        }
        pane->SetActive(active, 1);
    }
    if (paneShown_) {
        paneShown_(kind, open);
    }
    RecalcPaneLayout();
    if (CountOpenPanes() == 0) {
        lastOpenPane_ = nullptr;
    }
}

// Only visible panes other than the dragged one are candidates, and the rules' answer is an index
// into them. Every candidate but the target loses its highlight for this drag, so moving from one
// target to another moves the highlight along.
bool FrameClientArea::FindDockTarget(CConsoleWndBase& dragged, CConsoleWndBase*& target) {
    std::vector<CConsoleWndBase*> candidates;
    std::vector<Rect> rects;
    for (CConsoleWndBase* pane : panes_) {
        if (pane != &dragged && pane->isVisible()) {
            candidates.push_back(pane);
            rects.push_back(ToRect(pane->geometry()));
        }
    }
    const int best = PaneLayoutRules::FindDockTarget(ToRect(dragged.geometry()), rects);
    target = best >= 0 ? candidates[best] : nullptr;
    for (CConsoleWndBase* pane : candidates) {
        if (pane != target) {
            pane->SetDockHighlight(&dragged, 0);
        }
    }
    if (target != nullptr) {
        target->SetDockHighlight(&dragged, 1);
    }
    return target != nullptr;
}

void FrameClientArea::OnPaneActivated(CConsoleWndBase& pane) {
    for (CConsoleWndBase* other : panes_) {
        if (other != &pane) {
            other->SetActive(0, 1);
        }
    }
}

// Sorted by left edge, then by top edge. The stable sort keeps panes_ order for areas at the same
// position, with the watch view after them.
std::vector<QWidget*> FrameClientArea::RoundAreas() const {
    // The card area holds a control of its own when the console is not set up (its notice).
    std::vector<QWidget*> areas(panes_.begin(), panes_.end());
    areas.erase(std::remove_if(areas.begin(), areas.end(),
                               [](const QWidget* pane) { return !pane->isVisible(); }),
                areas.end());
    if (watchView_ != nullptr && watchView_->isVisible() && FirstTabStopIn(watchView_) != nullptr) {
        areas.push_back(watchView_);
    }
    std::stable_sort(areas.begin(), areas.end(), [](const QWidget* a, const QWidget* b) {
        return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
    });
    return areas;
}

// Wraps from the last area to the first. Returns null when the pane is not in the round or is the
// only area.
QWidget* FrameClientArea::NextInRound(const CConsoleWndBase& pane) const {
    const std::vector<QWidget*> areas = RoundAreas();
    const auto at = std::find(areas.begin(), areas.end(), &pane);
    if (at == areas.end() || areas.size() < 2) {
        return nullptr;
    }
    return std::next(at) != areas.end() ? *std::next(at) : areas.front();
}

void FrameClientArea::FocusNextPane(bool forward) {
    const std::vector<QWidget*> areas = RoundAreas();
    if (areas.empty()) {
        return;
    }
    // The current area is the one holding the focus, or else the active pane. With neither,
    // forward goes to the first area and backward to the last. Example: with three areas and the
    // current one at 0, backward gives (0 + 2) % 3 = 2, the last.
    const QWidget* focus = QApplication::focusWidget();
    auto current = std::find_if(areas.begin(), areas.end(), [focus](const QWidget* area) {
        return focus != nullptr && (area == focus || area->isAncestorOf(focus));
    });
    if (current == areas.end()) {
        current = std::find_if(areas.begin(), areas.end(), [](const QWidget* area) {
            const auto* pane = qobject_cast<const CConsoleWndBase*>(area);
            return pane != nullptr && pane->IsActive();
        });
    }
    const auto count = static_cast<std::ptrdiff_t>(areas.size());
    std::ptrdiff_t to = 0;
    if (current == areas.end()) {
        to = forward ? 0 : count - 1;
    } else {
        to = ((current - areas.begin()) + (forward ? 1 : count - 1)) % count;
    }
    FocusArea(*areas[static_cast<size_t>(to)]);
}

// A keyboard area that takes the keyboard is done. One that declines falls through to its first
// tab stop, like any other area.
void FrameClientArea::FocusArea(QWidget& area) {
    if (auto* pane = qobject_cast<CConsoleWndBase*>(&area)) {
        pane->TakeFocus();
    } else if (auto* keyboard = dynamic_cast<KeyboardArea*>(&area);
               keyboard != nullptr && keyboard->TakeKeyboard()) {
        return;
    } else if (QWidget* first = FirstTabStopIn(&area)) {
        first->setFocus(Qt::TabFocusReason);
    }
}

void FrameClientArea::OnPaneDeactivated(CConsoleWndBase& pane) {
    lastActivePane_ = &pane;
}

CConsoleWndBase* FrameClientArea::LastActivePane() const {
    return lastActivePane_.data();
}

// Swaps the two panes: each slides to the other's rectangle as recorded in dockDrag_, with the
// dragged one stacked above the target, and both lose their dock highlight first. Does nothing
// when either one is gone or is not a pane.
void FrameClientArea::OnDockDragEnd() {
    auto* dragged = qobject_cast<CConsoleWndBase*>(dockDrag_.dragged.data());
    auto* target = qobject_cast<CConsoleWndBase*>(dockDrag_.target.data());
    if (dragged == nullptr || target == nullptr) {
        return;
    }
    dragged->SetDockHighlight(nullptr, 0);
    dragged->BeginMoveShape();
    dragged->SlideTo(dockDrag_.targetRect, 1);
    target->stackUnder(dragged);
    target->SetDockHighlight(nullptr, 0);
    target->BeginMoveShape();
    target->SlideTo(dockDrag_.draggedRect, 0);
    timers_.Set(kTimerDockSlide, kDockSlideIntervalMs);
}

// Polls until no pane is sliding, then stops its own timer and lays everything out from the layout
// again.
void FrameClientArea::OnTimer(uint32_t id) {
    if (id != kTimerDockSlide) {
        return;
    }
    for (const CConsoleWndBase* pane : panes_) {
        if (pane->IsSliding()) {
            return;
        }
    }
    timers_.Kill(kTimerDockSlide);
    RecalcPaneLayout();
}

// The area is marked opaque, so this paint covers its whole rectangle with the top band, drawn
// from the frame's active state.
void FrameClientArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintFrameTopBand(p, rect(), frameActive_);
}

// Every resize runs a full layout pass.
void FrameClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RecalcPaneLayout();
}
