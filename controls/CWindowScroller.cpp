/*
 * Keeps a pixel offset into content taller than its window, turns each scroll-bar code into a
 * change of that offset held within 0 to content minus window, and moves the window's pixels by
 * the same distance with QWidget::scroll. OnSize sets the bar's range and page from the two
 * heights and shows the bar only when the content does not fit.
 */
#include "controls/CWindowScroller.h"

#include <QWidget>
#include <algorithm>

#include "controls/CXeScrollBarBase.h"

void CWindowScroller::OnVScroll(int code, int step) {
    if (target_ == nullptr) {
        return;
    }
    const int line = step != 0 ? step : kDefaultLineStep;
    int distance = 0;
    // Any other code, the end of a scroll among them, leaves the view as it is.
    switch (code) {
        case SB_LINEUP:
            distance = -line;
            break;
        case SB_LINEDOWN:
            distance = line;
            break;
        case SB_PAGEUP:
            distance = -displayHeight_;
            break;
        case SB_PAGEDOWN:
            distance = displayHeight_;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            if (bar_ == nullptr) {
                return;
            }
            // For the thumb codes the bar's track position, set by its drag or ScrollTo, becomes a
            // distance from the current offset.
            distance = bar_->TrackPos() - position_;
            break;
        default:
            return;
    }
    // With content 1000 and window 300 the last offset is 700, so at 650 a line down of 60 is cut
    // to 50.
    const int last = contentHeight_ - displayHeight_;
    if (position_ + distance > last) {
        distance = last - position_;
    }
    if (position_ + distance < 0) {
        distance = -position_;
    }
    if (distance == 0) {
        return;
    }
    position_ += distance;
    if (bar_ != nullptr) {
        bar_->SetPos(position_, true);
    }
    // A positive distance moves the pixels up, bringing later content into view.
    target_->scroll(0, -distance);
}

void CWindowScroller::OnSize() {
    if (target_ == nullptr || bar_ == nullptr) {
        return;
    }
    const int view = target_->height();
    int correction = 0;
    int maximum = 0;
    if (view < contentHeight_) {
        if (displayHeight_ > 0 && position_ > 0) {
            // Scales the offset by new height over old: 200 in a 400-pixel view becomes 150 in a
            // 300-pixel one, then is capped at content minus view.
            position_ = static_cast<int>(static_cast<int64_t>(position_) * view / displayHeight_);
        }
        displayHeight_ = view;
        position_ = std::min(position_, contentHeight_ - view);
        // The bar still holds the old offset, so the pixels move by the difference to match the
        // new one.
        correction = bar_->GetPos() - position_;
        maximum = contentHeight_ - 1;
        if (bar_->isHidden()) {
            bar_->show();
        }
    } else {
        displayHeight_ = 0;
        position_ = 0;
        correction = bar_->GetPos();
        bar_->hide();
    }
    ScrollInfo info;
    info.mask = ScrollInfo::kRange | ScrollInfo::kPage | ScrollInfo::kPos;
    info.min = 0;
    info.max = maximum;
    info.page = static_cast<uint32_t>(displayHeight_);
    info.pos = position_;
    bar_->SetScrollInfo(info, true);
    if (correction != 0) {
        target_->scroll(0, correction);
    }
}
