/*
 * Implements a scroll bar widget that keeps a range, page and position by the standard control's
 * rules and lays out two arrows, two channel pieces and a thumb along its length from that state.
 * Mouse presses, drags, wheel notches, keys and context-menu commands become scroll codes emitted
 * on vScroll or hScroll; the owner replies through SetPos or SetScrollInfo, which recompute the
 * layout. A press is followed by at most one end-of-scroll code, tracked by endScrollOwed_, and
 * the repeat timers resend an arrow or channel code while the button is held. Painting is left to
 * DrawScrollBar in a derived class.
 */
#include "controls/CXeScrollBarBase.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/ControlsAccessible.h"
#include "controls/WindowUtilities.h"
#include "resources/Resources.h"

namespace {

// Truncates, then rounds up only when the dropped fraction is more than one half.
int RoundHalfDown(double value) {
    // For 2.5 this gives 2 and for 2.51 it gives 3; a negative value only truncates, since its
    // dropped fraction is never positive.
    const double whole = std::trunc(value);
    return static_cast<int>(whole) + (value - whole > 0.5 ? 1 : 0);
}

}  // namespace

CXeScrollBarBase::CXeScrollBarBase(QWidget* parent)
    : QWidget(parent), timers_([this](uint32_t id) { OnTimer(id); }) {
    // Qt does not clear the background before a paint, so a derived DrawScrollBar has to cover
    // every pixel; mouse tracking lets hover change without a button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(Resources::String(StringId::kScrollBarName));
}

CXeScrollBarBase::~CXeScrollBarBase() = default;

bool CXeScrollBarBase::Create(uint32_t style, const QRect& rect, QWidget* parent, int id) {
    RegisterWndClass("XeScrollBarWndClass", 0, Qt::ArrowCursor, QBrush());
    if (parent != nullptr && parent != parentWidget()) {
        setParent(parent);
    }
    // The bar is horizontal unless the vertical bit is set, and takes keyboard focus only with the
    // tab-stop bit.
    horizontal_ = (style & kStyleVertical) == 0;
    enabled_ = (style & kStyleDisabled) == 0;
    tabStop_ = (style & kStyleTabStop) != 0;
    setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::NoFocus);
    setProperty("controlId", id);
    setGeometry(rect);
    setVisible((style & kStyleVisible) != 0);
    RecalcLayout();
    return true;
}

// ---- the scroll-bar calls ----

void CXeScrollBarBase::ReEnableIfSelfDisabled() {
    // Undoes only a disabling that SetScrollInfo recorded because the page covered the range; with
    // the flag clear the enabled state is left alone.
    if (selfDisabled_) {
        selfDisabled_ = false;
        enabled_ = true;
    }
}

int CXeScrollBarBase::SetPos(int position, bool redraw) {
    const int previous = pos_;
    // std::max keeps the upper bound at least min_, as std::clamp needs; with range 0..99 and page
    // 10 the highest is 90, so 95 becomes 90.
    pos_ = std::clamp(position, min_, std::max(min_, highest_));
    ReEnableIfSelfDisabled();
    RecalcLayout();
    if (redraw) {
        update();
    }
    NotifyValueChanged(this, previous, pos_);
    return previous;
}

int CXeScrollBarBase::GetRange(int& min, int& max) const {
    min = min_;
    max = max_;
    return 0;
}

void CXeScrollBarBase::ApplyRangeRules() {
    if (max_ < min_) {
        max_ = min_;
    }
    // Computed in 64 bits so a range spanning the whole int range cannot overflow; the page is
    // capped at the number of units.
    const int64_t units = std::llabs(static_cast<int64_t>(max_) - min_) + 1;
    if (page_ > units) {
        page_ = static_cast<uint32_t>(units);
    }
    // The last position that still shows a full page: range 0..99 with page 10 gives 90; a page of
    // 0 leaves it at max_.
    highest_ = page_ > 0 ? static_cast<int>(max_ - static_cast<int64_t>(page_) + 1) : max_;
    if (pos_ < min_) {
        pos_ = min_;
    } else if (pos_ > highest_) {
        pos_ = highest_;
    }
}

int CXeScrollBarBase::SetRange(int min, int max) {
    const int previous = pos_;
    min_ = min;
    max_ = max;
    ApplyRangeRules();
    ReEnableIfSelfDisabled();
    RecalcLayout();
    NotifyValueChanged(this, previous, pos_);
    return pos_ != previous ? previous : 0;
}

int CXeScrollBarBase::SetRangeRedraw(int min, int max) {
    const int result = SetRange(min, max);
    update();
    return result;
}

int CXeScrollBarBase::GetScrollInfo(ScrollInfo& info) const {
    if (info.size != ScrollInfo::kSize) {
        return 0;
    }
    info.min = min_;
    info.max = max_;
    info.page = page_;
    info.pos = pos_;
    info.trackPos = trackPos_;
    return 1;
}

int CXeScrollBarBase::SetScrollInfo(const ScrollInfo& info, bool redraw) {
    if (info.size != ScrollInfo::kSize) {
        return 0;
    }
    const int previous = pos_;
    // Only the fields named in the mask change, and all range rules run afterwards on the combined
    // values, so fields set together are checked together.
    if (info.mask & ScrollInfo::kPage) {
        page_ = info.page;
    }
    if (info.mask & ScrollInfo::kRange) {
        min_ = info.min;
        max_ = info.max;
    }
    if (info.mask & ScrollInfo::kPos) {
        pos_ = info.pos;
    }
    if (info.mask & ScrollInfo::kDisableNoScroll) {
        // The bar disables itself when the page reaches the width of the range and records that it
        // did, so a later position or range call can enable it again.
        const bool covered =
            static_cast<int64_t>(page_) >= static_cast<int64_t>(max_) - static_cast<int64_t>(min_);
        enabled_ = !covered;
        selfDisabled_ = covered;
    }
    ApplyRangeRules();
    RecalcLayout();
    if (redraw) {
        update();
    }
    NotifyValueChanged(this, previous, pos_);
    return pos_;
}

int CXeScrollBarBase::EnableArrows(uint32_t flags) {
    enabled_ = flags == 0;
    RecalcLayout();
    update();
    return 1;
}

int CXeScrollBarBase::GetScrollBarInfo(ScrollBarInfo& info) const {
    if (info.size != ScrollBarInfo::kSize) {
        return 0;
    }
    // Index 0 of the states is the whole bar, which can only be unavailable; pressed and invisible
    // apply to the five parts after it.
    info.screenRect = QRect(mapToGlobal(QPoint(0, 0)), size());
    info.arrowLength = End(topArrow_) - Start(topArrow_);
    info.thumbTop = thumb_.isEmpty() ? 0 : Start(thumb_);
    info.thumbBottom = thumb_.isEmpty() ? 0 : End(thumb_);
    // Whole bar, top arrow, channel before, thumb, channel after, bottom arrow.
    const ScrollBarPart parts[6] = {kPartNone,  kPartTopArrow,     kPartChannelBefore,
                                    kPartThumb, kPartChannelAfter, kPartBottomArrow};
    const QRect* rects[6] = {nullptr, &topArrow_,     &channelBefore_,
                             &thumb_, &channelAfter_, &bottomArrow_};
    for (int i = 0; i < 6; ++i) {
        uint32_t state = 0;
        if (!enabled_) {
            state |= ScrollBarInfo::kUnavailable;
        }
        if (i > 0 && parts[i] == pressed_) {
            state |= ScrollBarInfo::kPressed;
        }
        const bool emptiable = parts[i] == kPartChannelBefore || parts[i] == kPartChannelAfter ||
                               parts[i] == kPartThumb;
        // The thumb and the channel pieces are empty when the bar is disabled or too short for a
        // thumb, and are reported invisible.
        if (emptiable && rects[i]->isEmpty()) {
            state |= ScrollBarInfo::kInvisible;
        }
        info.states[i] = state;
    }
    return 1;
}

// ---- geometry ----

QRect CXeScrollBarBase::AxisRect(int start, int length) const {
    return horizontal_ ? QRect(start, 0, length, height()) : QRect(0, start, width(), length);
}

void CXeScrollBarBase::RecalcLayout() {
    thumb_ = QRect();
    const int length = horizontal_ ? width() : height();
    const int thickness = horizontal_ ? height() : width();
    // Arrows are as long as the bar is thick unless set otherwise; a vertical bar 17 wide and 30
    // tall gets two 15-pixel arrows and an empty channel.
    int arrow = arrowLength_ != 0 ? arrowLength_ : thickness;
    if (length < 2 * arrow) {
        arrow = length / 2;
    }
    topArrow_ = AxisRect(0, arrow);
    bottomArrow_ = AxisRect(length - arrow, arrow);
    CalcThumb(arrow, length - 2 * arrow);
}

void CXeScrollBarBase::CalcThumb(int arrow, int channelLength) {
    // A pixelsPerUnit_ of 0 marks a bar with no thumb; the drag and Scroll Here code checks it
    // before dividing by it.
    pixelsPerUnit_ = 0;
    if (minThumbLength_ >= channelLength || !enabled_) {
        SetChannels();
        return;
    }
    const double units = static_cast<double>(std::llabs(static_cast<int64_t>(max_) - min_) + 1);
    // Channel 200 with range 0..99, page 10 and position 45 gives 2 pixels per unit, offset 90 and
    // length 20.
    pixelsPerUnit_ = channelLength / units;
    int offset = RoundHalfDown((static_cast<double>(pos_) - min_) * pixelsPerUnit_);
    int length = RoundHalfDown(page_ * pixelsPerUnit_);
    if (length < minThumbLength_) {
        // A thumb stretched to the minimum is pulled back in proportion to its offset so it still
        // fits near the end: channel 200, range 0..999, page 10, position 990 gives offset 198 and
        // length 2, then offset 192 and length 8.
        offset -=
            RoundHalfDown(static_cast<double>(minThumbLength_ - length) * offset / channelLength);
        length = minThumbLength_;
    }
    offset = std::max(std::min(offset, channelLength - length), 0);
    length = std::min(length, channelLength - offset);
    thumb_ = AxisRect(arrow + offset, length);
    SetChannels();
}

void CXeScrollBarBase::SetChannels() {
    const int channelStart = End(topArrow_);
    const int channelEnd = Start(bottomArrow_);
    if (thumb_.isEmpty()) {
        channelBefore_ = AxisRect(channelStart, channelEnd - channelStart);
        channelAfter_ = QRect();
        return;
    }
    // The channel is split at the thumb, so clicks above and below it page in opposite directions.
    channelBefore_ = AxisRect(channelStart, Start(thumb_) - channelStart);
    channelAfter_ = AxisRect(End(thumb_), channelEnd - End(thumb_));
}

void CXeScrollBarBase::MoveThumb(int pointer) {
    const int length = End(thumb_) - Start(thumb_);
    // Keeps the grabbed point under the pointer and the thumb between the arrows; only the drawing
    // moves here, and EndPress recomputes the layout from the position the owner set.
    const int top =
        std::max(End(topArrow_), std::min(pointer - dragOffset_, Start(bottomArrow_) - length));
    if (top == Start(thumb_)) {
        return;
    }
    thumb_ = AxisRect(top, length);
    SetChannels();
    update();
}

ScrollBarPart CXeScrollBarBase::HitTest(const QPoint& point) const {
    if (!rect().contains(point)) {
        return kPartNone;
    }
    // The thumb is tested first, so it wins over any rectangle it overlaps.
    const std::pair<const QRect*, ScrollBarPart> order[] = {
        {&thumb_, kPartThumb},
        {&topArrow_, kPartTopArrow},
        {&bottomArrow_, kPartBottomArrow},
        {&channelBefore_, kPartChannelBefore},
        {&channelAfter_, kPartChannelAfter},
    };
    for (const auto& [area, part] : order) {
        if (area->contains(point)) {
            return part;
        }
    }
    return kPartNone;
}

int CXeScrollBarBase::GetPartState(ScrollBarPart part) const {
    if (!enabled_) {
        return 1;
    }
    if (part != kPartNone && part == pressed_) {
        return 3;
    }
    if (part != kPartNone && part == hover_) {
        return 4;
    }
    return 2;
}

int CXeScrollBarBase::PositionAt(int pixelsIntoChannel) const {
    // The inverse of the thumb offset: with 2 pixels per unit, 91 pixels give 45.5, rounded to 45,
    // then limited to min_..highest_.
    const int position = min_ + RoundHalfDown(pixelsIntoChannel / pixelsPerUnit_);
    return std::clamp(position, min_, std::max(min_, highest_));
}

// ---- notifications ----

void CXeScrollBarBase::ScrollTo(int position) {
    // trackPos_ is set first because the owner reads TrackPos when it handles the thumb code.
    trackPos_ = std::clamp(position, min_, std::max(min_, highest_));
    Send(SB_THUMBPOSITION, trackPos_);
    Send(SB_ENDSCROLL);
}

void CXeScrollBarBase::Send(int code, int position) {
    if (horizontal_) {
        emit hScroll(code, position);
    } else {
        emit vScroll(code, position);
    }
}

// ---- mouse ----

namespace {

int CodeOfPart(ScrollBarPart part) {
    switch (part) {
        case kPartTopArrow:
            return SB_LINEUP;
        case kPartBottomArrow:
            return SB_LINEDOWN;
        case kPartChannelBefore:
            return SB_PAGEUP;
        case kPartChannelAfter:
            return SB_PAGEDOWN;
        default:
            return -1;
    }
}

}  // namespace

void CXeScrollBarBase::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A disabled bar ignores the left button completely, including focus.
    if (!enabled_) {
        return;
    }
    if (tabStop_) {
        setFocus(Qt::MouseFocusReason);
    }
    pointer_ = event->position().toPoint();
    pressed_ = HitTest(pointer_);
    const int code = CodeOfPart(pressed_);
    if (code >= 0) {
        // One code is sent at once; the first repeat follows after 200 ms, and the release owes
        // the end-of-scroll code.
        Send(code);
        endScrollOwed_ = true;
        timers_.Set(kTimerFirstRepeat, kFirstRepeatMs);
    } else if (pressed_ == kPartThumb) {
        // The distance from the thumb's start to the grab point, kept for the drag.
        dragOffset_ = Along(pointer_) - Start(thumb_);
    }
    update();
}

void CXeScrollBarBase::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second press on an arrow scrolls again.
    mousePressEvent(event);
}

void CXeScrollBarBase::RepeatPressedPart() {
    // Repeats only while the pointer is still over the pressed part; a held channel press stops
    // once the owner's new position brings the thumb under the pointer, since the hit test then
    // finds the thumb.
    if (pressed_ != kPartNone && HitTest(pointer_) == pressed_) {
        const int code = CodeOfPart(pressed_);
        if (code >= 0) {
            Send(code);
        }
    }
}

void CXeScrollBarBase::OnTimer(uint32_t id) {
    switch (id) {
        case kTimerFirstRepeat:
            // The first-repeat timer fires once, then hands over to the steady 50 ms repeat.
            timers_.Kill(kTimerFirstRepeat);
            timers_.Set(kTimerRepeat, kRepeatMs);
            RepeatPressedPart();
            break;
        case kTimerRepeat:
            RepeatPressedPart();
            break;
        case kTimerFocusBlink:
            // Held while a scroll is under way.
            focusPhase_ = pressed_ != kPartNone ? true : !focusPhase_;
            update();
            break;
        default:
            break;
    }
}

void CXeScrollBarBase::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    if (pressed_ == kPartThumb && pixelsPerUnit_ > 0) {
        // The grab offset and the channel start are removed before converting pixels to a
        // position.
        const int position = PositionAt(Along(pointer_) - dragOffset_ - End(topArrow_));
        // The first move of a drag always sends a track code; later moves send one only when the
        // position changes.
        if (!dragStarted_ || position != trackPos_) {
            dragStarted_ = true;
            trackPos_ = position;
            Send(SB_THUMBTRACK, trackPos_);
            endScrollOwed_ = true;
        }
        MoveThumb(Along(pointer_));
    }
    const ScrollBarPart part = HitTest(pointer_);
    if (part != hover_) {
        hover_ = part;
        update();
    }
}

void CXeScrollBarBase::leaveEvent(QEvent*) {
    hover_ = kPartNone;
    update();
}

void CXeScrollBarBase::EndPress() {
    timers_.Kill(kTimerFirstRepeat);
    timers_.Kill(kTimerRepeat);
    pressed_ = kPartNone;
    // After a drag the final track position is sent, and the layout snaps the thumb back to where
    // the owner's position puts it.
    if (dragStarted_) {
        dragStarted_ = false;
        Send(SB_THUMBPOSITION, trackPos_);
        RecalcLayout();
    }
    // At most one end-of-scroll code follows a press, however many codes it produced.
    if (endScrollOwed_) {
        endScrollOwed_ = false;
        Send(SB_ENDSCROLL);
    }
    update();
}

void CXeScrollBarBase::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    EndPress();
}

void CXeScrollBarBase::hideEvent(QHideEvent*) {
    // A bar hidden under a held button ends the press as a release would.
    if (pressed_ != kPartNone) {
        EndPress();
    }
}

void CXeScrollBarBase::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        enabled_ = isEnabled();
        // Disabling under a held button ends the press so the owner still gets its end-of-scroll
        // code.
        if (!enabled_ && pressed_ != kPartNone) {
            EndPress();
        }
        RecalcLayout();
        update();
    }
    QWidget::changeEvent(event);
}

void CXeScrollBarBase::resizeEvent(QResizeEvent*) {
    RecalcLayout();
}

// ---- wheel and keys ----

void CXeScrollBarBase::wheelEvent(QWheelEvent* event) {
    if (horizontal_) {
        // Ignored so the event goes on to the parent.
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // Each 120 units are one notch: a delta of 240 sends two line codes; a delta below 120, as
    // small wheel steps give, sends nothing and is not carried over.
    const int notches = std::abs(delta) / kWheelNotch;
    if (notches == 0) {
        return;
    }
    for (int i = 0; i < notches; ++i) {
        // A positive delta turns the wheel away from the user and scrolls up.
        Send(delta > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    Send(SB_ENDSCROLL);
}

void CXeScrollBarBase::keyPressEvent(QKeyEvent* event) {
    int code = -1;
    switch (event->key()) {
        case Qt::Key_PageUp:
            code = SB_PAGEUP;
            break;
        case Qt::Key_PageDown:
            code = SB_PAGEDOWN;
            break;
        case Qt::Key_End:
            code = SB_BOTTOM;
            break;
        case Qt::Key_Home:
            code = SB_TOP;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            code = SB_LINEUP;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            code = SB_LINEDOWN;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    Send(code);
    // Held keys repeat their press and so their code; the end-of-scroll code waits for the real
    // release.
    endScrollOwed_ = true;
}

void CXeScrollBarBase::keyReleaseEvent(QKeyEvent* event) {
    // Repeated releases from a held key are skipped, so only the final release ends the scroll.
    if (event->isAutoRepeat()) {
        return;
    }
    if (endScrollOwed_) {
        endScrollOwed_ = false;
        Send(SB_ENDSCROLL);
    }
}

// ---- focus ----

void CXeScrollBarBase::focusInEvent(QFocusEvent*) {
    focus_ = true;
    // The blink starts from the off phase, and losing focus leaves the phase on.
    focusPhase_ = false;
    timers_.Set(kTimerFocusBlink, kFocusBlinkMs);
    update();
}

void CXeScrollBarBase::focusOutEvent(QFocusEvent*) {
    focus_ = false;
    focusPhase_ = true;
    timers_.Kill(kTimerFocusBlink);
    update();
}

// ---- context menu ----

std::vector<MenuItemModel> CXeScrollBarBase::PrepareContextMenu(const QPoint& clientPoint) {
    // Kept for Scroll Here, which scrolls to where the menu was opened rather than where the menu
    // command is clicked.
    menuPoint_ = clientPoint;
    const bool h = horizontal_;
    // The texts of the string tables, a horizontal bar's or a vertical one's.
    const auto text = [h](StringId horizontal, StringId vertical) {
        return Resources::String(h ? horizontal : vertical);
    };
    return {
        MenuItem(kScrollHere, Resources::String(StringId::kScrollHere)),
        MenuSeparator(),
        MenuItem(kTop, text(StringId::kScrollLeftEdge, StringId::kScrollTop)),
        MenuItem(kBottom, text(StringId::kScrollRightEdge, StringId::kScrollBottom)),
        MenuSeparator(),
        MenuItem(kPageUp, text(StringId::kPageLeft, StringId::kPageUp)),
        MenuItem(kPageDown, text(StringId::kPageRight, StringId::kPageDown)),
        MenuSeparator(),
        MenuItem(kScrollUp, text(StringId::kScrollLeft, StringId::kScrollUp)),
        MenuItem(kScrollDown, text(StringId::kScrollRight, StringId::kScrollDown)),
    };
}

void CXeScrollBarBase::OnContextCommand(int command) {
    int code = -1;
    switch (command) {
        case kScrollUp:
            code = SB_LINEUP;
            break;
        case kScrollDown:
            code = SB_LINEDOWN;
            break;
        case kPageUp:
            code = SB_PAGEUP;
            break;
        case kPageDown:
            code = SB_PAGEDOWN;
            break;
        case kTop:
            code = SB_TOP;
            break;
        case kBottom:
            code = SB_BOTTOM;
            break;
        case kScrollHere:
            if (!rect().isEmpty() && pixelsPerUnit_ > 0) {
                // The click point is measured from the channel start, with points over the top
                // arrow counted as 0; without a thumb nothing is sent.
                ScrollTo(PositionAt(std::max(0, Along(menuPoint_) - End(topArrow_))));
            }
            return;
        default:
            return;
    }
    // Each command other than Scroll Here ends its scroll at once, since no release will follow.
    Send(code);
    Send(SB_ENDSCROLL);
}

void CXeScrollBarBase::contextMenuEvent(QContextMenuEvent* event) {
    const std::vector<MenuItemModel> items = PrepareContextMenu(event->pos());
    const int chosen = TrackMenuModel(items, event->globalPos(), this);
    // A result of 0 sends nothing.
    if (chosen != 0) {
        OnContextCommand(chosen);
    }
}

// ---- painting ----

void CXeScrollBarBase::DrawScrollBar(QPainter&) {}

// The base paints nothing itself; all drawing goes through DrawScrollBar.
void CXeScrollBarBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawScrollBar(painter);
}
