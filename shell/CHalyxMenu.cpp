/*
 * Shows a strip of pane switches that rolls up into view. Each item shows one of four pictures by
 * its on and hovered state, with a label beneath, and a click toggles the pane through the
 * showPane_ callback. ShowAt must run first: it measures and lays out the items, prebuilds one
 * strip image per state, masks the window and starts the roll-up timer, whose ticks reveal rows
 * until shown_ is set. When the row is wider than the window, the arrow items scroll it one item
 * per click. Which panes are on is read through the layout callback each time, and the SMS item is
 * skipped everywhere.
 */
#include "shell/CHalyxMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "base/WriteLog.h"
#include "resources/Resources.h"
#include "shell/PaneKind.h"
#include "store/WinLayout.h"

namespace {

struct ItemArt {
    // Resource numbers of one item's label string and of its four state pictures.
    int label, on, onHovered, off, offHovered;
};

// Indexed by item id. The four pictures are in the order PictureOfState reads them: the primary
// (on) picture, then images[0] to images[2].
constexpr ItemArt kArt[CHalyxMenu::kItemCount] = {
    {373, 521, 677, 520, 684}, {374, 490, 672, 489, 671}, {375, 490, 672, 489, 671},
    {376, 492, 683, 491, 682}, {377, 523, 679, 522, 678}, {378, 494, 681, 493, 680},
    {379, 519, 676, 518, 675}, {380, 517, 674, 516, 673},
};
constexpr int kLeftArrowArt = 495;
constexpr int kRightArrowArt = 496;
// kTop is the items' top offset in both the window and the strips; kSpacing is the gap added after
// each picture in every width sum.
constexpr int kTop = 5;
constexpr int kSpacing = 20;

// The strips by picture state: on, on and hovered, off, off and hovered.
int StateOf(const HoverMenuItem& item) {
    // Off and hovered gives 3, on and not hovered gives 0. The value indexes both PictureOfState
    // and strips_.
    return (item.IsOn() != 0 ? 0 : 2) + (item.hovered != 0 ? 1 : 0);
}

// Any state above 2 falls to images[2].
const QImage& PictureOfState(const HoverMenuItem& item, int state) {
    switch (state) {
        case 0:
            return item.primaryImage;
        case 1:
            return item.images[0];
        case 2:
            return item.images[1];
        default:
            return item.images[2];
    }
}

}  // namespace

const QImage& HoverMenuItem::Picture() const {
    return PictureOfState(*this, StateOf(*this));
}

CHalyxMenu::CHalyxMenu(QWidget* parent)
    : QWidget(parent), timers_([this](uint32_t id) { OnTimer(id); }) {
    setObjectName("hoverMenu");
    setAccessibleName("Pane menu");
    setMouseTracking(true);
    labelFont_ = QFont("Liberation Sans");
    labelFont_.setPointSize(8);
    labelFont_.setStyleStrategy(QFont::PreferAntialias);
    // Only the kItemCount pane items get art from the table; the arrow slots after them are filled
    // below.
    for (int i = 0; i < kItemCount; ++i) {
        HoverMenuItem& item = items_[i];
        item.id = i;
        item.labelId = kArt[i].label;
        item.primaryImage = Resources::Image(kArt[i].on);
        item.images = {Resources::Image(kArt[i].onHovered), Resources::Image(kArt[i].off),
                       Resources::Image(kArt[i].offHovered)};
    }
    // The arrows get only a primary picture, with no label or state pictures, so they are drawn
    // plainly and never appear in the strips.
    items_[kLeftArrow].id = kLeftArrow;
    items_[kLeftArrow].primaryImage = Resources::Image(kLeftArrowArt);
    items_[kRightArrow].id = kRightArrow;
    items_[kRightArrow].primaryImage = Resources::Image(kRightArrowArt);
    // The menu starts hidden until ShowAt shows it.
    hide();
}

CHalyxMenu::~CHalyxMenu() = default;

WinLayout* CHalyxMenu::CurrentLayout() const {
    return layout_ ? layout_() : nullptr;
}

bool CHalyxMenu::IsPaneOn(int kind) const {
    const WinLayout* layout = CurrentLayout();
    return layout != nullptr && layout->IsPaneOn(kind) != 0;
}

int CHalyxMenu::CountPanesOn() const {
    const WinLayout* layout = CurrentLayout();
    return layout != nullptr ? layout->CountPanesOn() : 0;
}

void CHalyxMenu::ComputeMetrics() {
    // rowWidth_ sums each pane picture's width plus kSpacing, SMS excluded; fullWidth_ adds both
    // arrows and one more gap. Labels sit 5 pixels below the tallest picture. Clearing shown_
    // makes the next showing roll up again.
    rowWidth_ = 0;
    int tallest = 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (i == kSmsItem) {
            continue;
        }
        rowWidth_ += items_[i].primaryImage.width() + kSpacing;
        tallest = std::max(tallest, items_[i].primaryImage.height());
    }
    fullWidth_ = rowWidth_ + items_[kLeftArrow].primaryImage.width() +
                 items_[kRightArrow].primaryImage.width() + kSpacing;
    labelLine_ = tallest + 5;
    shown_ = false;
}

bool CHalyxMenu::ShowAt(const QRect& rect) {
    // Order matters: Layout compares the window width with the rowWidth_ just measured, and
    // PrepareDC sizes the strips from it. Without a parent, false is returned after the metrics
    // are already recomputed.
    ComputeMetrics();
    if (parentWidget() == nullptr) {
        return false;
    }
    setGeometry(rect);
    Layout(rect.width(), rect.height());
    PrepareDC();
    SetRegion(rect.size(), false);
    // The rolled rows are reset before show so the first paint reveals nothing.
    rolledRows_ = 0;
    timers_.Set(kTimerRollUp, kRollUpIntervalMs);
    raise();
    show();
    return true;
}

void CHalyxMenu::DestroyWindow() {
    timers_.Kill(kTimerRollUp);
    FreeStrips();
    hide();
}

void CHalyxMenu::SetRegion(QSize size, bool redraw) {
    QPainterPath rounded;
    // A rounded rectangle united with a plain one that reaches 30 pixels above the bottom: only
    // the bottom corners end up rounded. At a height of 30 or less, only the rounded shape
    // remains.
    rounded.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 7.5, 7.5);
    QRegion region(rounded.toFillPolygon().toPolygon());
    region = region.united(QRegion(0, 0, size.width(), std::max(0, size.height() - 30)));
    if (region.isEmpty()) {
        WriteLog("Failed to set menu region\n");
        return;
    }
    setMask(region);
    if (redraw) {
        update();
    }
}

void CHalyxMenu::Layout(int width, int height) {
    HoverMenuItem& left = items_[kLeftArrow];
    HoverMenuItem& right = items_[kRightArrow];
    int x = 0;
    int limit = 0;
    // Scroll mode starts when the row, less one gap, does not fit: a width of 500 against a
    // rowWidth_ of 530 gives 480 < 530.
    scrollMode_ = width - kSpacing < rowWidth_;
    if (scrollMode_) {
        const int y = (height - left.primaryImage.height()) / 2;
        left.rect = QRect(QPoint(10, y), left.primaryImage.size());
        right.rect =
            QRect(QPoint(width - right.primaryImage.width() - 10, y), right.primaryImage.size());
        left.visible = right.visible = 1;
        x = left.rect.x() + left.rect.width() + kSpacing;
        limit = right.rect.x() - kSpacing;
    } else {
        // Leaving scroll mode resets the offset, so a later return to scroll mode starts at the
        // first item.
        scrollOffset_ = 0;
        left.visible = right.visible = 0;
        x = (width - rowWidth_) / 2;
    }
    visibleCount_ = 0;
    int visibleWidths = 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (i == kSmsItem) {
            continue;
        }
        HoverMenuItem& item = items_[i];
        // Each item is reset (no rect, not pressed or hovered, off) before it is placed, so no
        // state from an earlier layout or scroll survives.
        item.rect = QRect();
        item.pressed = item.hovered = 0;
        item.SetOn(0);
        item.visible = 1;
        // In scroll mode, items before the offset are hidden, and so is any item whose right edge
        // passes the gap before the right arrow.
        if (scrollMode_ && i < scrollOffset_) {
            item.visible = 0;
            continue;
        }
        item.rect = QRect(QPoint(x, kTop), item.primaryImage.size());
        item.SetOn(IsPaneOn(i) ? 1 : 0);
        if (scrollMode_ && item.rect.x() + item.rect.width() > limit) {
            item.visible = 0;
        }
        x += item.primaryImage.width() + kSpacing;
        if (item.visible != 0) {
            ++visibleCount_;
            visibleWidths += item.rect.width();
        }
    }
    if (!scrollMode_) {
        return;
    }
    // The visible items are centred between the arrows.
    const int leftEdge = left.rect.x() + left.rect.width();
    // Half of what the span between the arrows leaves after the items and the gaps between them; n
    // items have n-1 gaps, hence the added kSpacing. With leftEdge 40, the right arrow at 460 and
    // three items 100 wide, start is 40 + (460 - 60 - 40 - 300 + 20) / 2 = 80, giving 40 pixels on
    // each side.
    int start =
        leftEdge +
        (right.rect.x() - kSpacing * visibleCount_ - leftEdge - visibleWidths + kSpacing) / 2;
    for (int i = 0; i < kItemCount; ++i) {
        HoverMenuItem& item = items_[i];
        if (i == kSmsItem || item.visible == 0) {
            continue;
        }
        item.rect.moveTo(start, kTop);
        start += item.rect.width() + kSpacing;
        item.SetOn(IsPaneOn(i) ? 1 : 0);
    }
}

void CHalyxMenu::PrepareDC() {
    // One strip is built per picture state. Each strip holds the whole row with every item in that
    // state at its unscrolled x. RenderContent later copies each item's slice from the strip of
    // its own state.
    FreeStrips();
    // At least one pixel wide, so the image is never null.
    base_ = QImage(std::max(1, rowWidth_), kHeight, QImage::Format_ARGB32_Premultiplied);
    base_.fill(Qt::white);
    for (int state = 0; state < 4; ++state) {
        QImage strip = base_.copy();
        QPainter p(&strip);
        int x = 0;
        for (int i = 0; i < kItemCount; ++i) {
            if (i == kSmsItem) {
                continue;
            }
            const QImage& picture = PictureOfState(items_[i], state);
            if (!picture.isNull()) {
                p.drawImage(QPoint(x, kTop), picture);
            }
            x += picture.width() + kSpacing;
        }
        strips_[state] = strip;
    }
}

void CHalyxMenu::FreeStrips() {
    base_ = QImage();
    for (QImage& strip : strips_) {
        strip = QImage();
    }
}

void CHalyxMenu::SetItemOn(int kind, bool on) {
    // Kinds outside the pane items, the arrows among them, and unchanged states do nothing.
    if (kind < 0 || kind >= kItemCount || items_[kind].IsOn() == (on ? 1 : 0)) {
        return;
    }
    items_[kind].SetOn(on ? 1 : 0);
    if (isVisible()) {
        // The repaint covers the item plus 40 pixels to its right and kHeight below its top, which
        // takes in its label.
        update(items_[kind].rect.adjusted(0, 0, 40, kHeight));
    }
}

void CHalyxMenu::OnTimer(uint32_t id) {
    if (id != kTimerRollUp) {
        return;
    }
    // Each tick reveals a tenth of the height plus one row. A height of 60 reveals 7 rows per
    // tick, so the ninth tick reaches 63 and ends the roll.
    rolledRows_ += height() / 10 + 1;
    if (rolledRows_ >= height()) {
        shown_ = true;
        timers_.Kill(kTimerRollUp);
    }
    update();
}

void CHalyxMenu::paintEvent(QPaintEvent*) {
    // The whole content is drawn to an offscreen image on every paint, at least 1×1 so the painter
    // has a valid target.
    QImage content(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter buffer(&content);
        DrawTo(buffer);
    }
    QPainter p(this);
    if (shown_) {
        p.drawImage(0, 0, content);
        return;
    }
    // Rolling up: the top rows of the picture come into view at the window's bottom.
    const int rows = std::min(rolledRows_, height());
    p.drawImage(QRect(0, height() - rows, width(), rows), content, QRect(0, 0, width(), rows));
}

void CHalyxMenu::DrawTo(QPainter& painter) {
    RenderContent(painter, rect());
}

void CHalyxMenu::RenderContent(QPainter& p, const QRect& rect) {
    const int w = rect.width();
    const int h = rect.height();
    p.fillRect(rect, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    QPen outline(QColor(128, 128, 128), 2);
    outline.setCapStyle(Qt::RoundCap);
    p.setPen(outline);
    QPainterPath path;
    // The outline is a top line and two sides that stop 9 pixels above the bottom. A path of two
    // quarter arcs of 15-pixel circles fills the bottom corners, and arcTo's joining line between
    // them forms the bottom edge, matching the mask's rounded bottom.
    const QRectF rightArc(rect.right() + 1 - 17, rect.bottom() + 1 - 17, 15, 15);
    const QRectF leftArc(rect.left(), rect.bottom() + 1 - 17, 15, 15);
    path.arcMoveTo(rightArc, 0);
    path.arcTo(rightArc, 0, -90);
    path.arcTo(leftArc, -90, -90);
    p.drawPath(path);
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 9);
    p.drawLine(w - 2, 0, w - 2, h - 9);

    p.setFont(labelFont_);
    if (scrollMode_) {
        for (int arrow : {kLeftArrow, kRightArrow}) {
            p.drawImage(items_[arrow].rect.topLeft(), items_[arrow].primaryImage);
        }
    }
    const QFontMetrics metrics(labelFont_);
    int x = 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (i == kSmsItem) {
            continue;
        }
        const HoverMenuItem& item = items_[i];
        const int pictureWidth = item.primaryImage.width();
        if (item.visible != 0 && !item.rect.isNull()) {
            const QImage& strip = strips_[StateOf(item)];
            if (!strip.isNull()) {
                // The slice comes from the strip at the item's unscrolled x, since strips ignore
                // the scroll offset, and is drawn at the item's laid-out rect.
                p.drawImage(item.rect.topLeft(), strip, QRect(QPoint(x, kTop), item.rect.size()));
            }
            const QString label = Resources::String(item.labelId);
            p.setPen(item.hovered != 0 ? QColor(43, 129, 95) : QColor(7, 33, 49));
            const int labelWidth = metrics.horizontalAdvance(label);
            // A label wider than its picture starts at the picture's left edge instead of being
            // centred.
            const int labelX = labelWidth <= pictureWidth
                                   ? item.rect.x() + (pictureWidth - labelWidth) / 2
                                   : item.rect.x();
            p.drawText(QPoint(labelX, labelLine_ + metrics.ascent()), label);
        }
        x += pictureWidth + kSpacing;
    }
}

void CHalyxMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Until the roll-up ends, a resize leaves the layout that ShowAt made for the shown size.
    if (shown_) {
        Layout(width(), height());
    }
}

int CHalyxMenu::ItemAt(QPoint point) const {
    // The loop runs over all items_, arrows included; an arrow is found only while it is visible,
    // which is in scroll mode. -1 means no hit.
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const HoverMenuItem& item = items_[i];
        if (i != kSmsItem && item.visible != 0 && item.rect.contains(point)) {
            return i;
        }
    }
    return -1;
}

void CHalyxMenu::UpdateCursor(QPoint point) {
    const int at = ItemAt(point);
    bool hand = at >= 0 && at < kItemCount;
    if (scrollMode_) {
        // In scroll mode, an arrow gets the hand only while items stay hidden on its side: the
        // left arrow while item 0 is hidden, the right arrow while kPanePhone is.
        hand = hand || (at == kLeftArrow && items_[0].visible == 0) ||
               (at == kRightArrow && items_[kPanePhone].visible == 0);
    }
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CHalyxMenu::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    for (int i = 0; i < kItemCount; ++i) {
        HoverMenuItem& item = items_[i];
        if (i == kSmsItem) {
            continue;
        }
        const int hovered = item.rect.contains(point) ? 1 : 0;
        if (hovered != item.hovered) {
            item.hovered = hovered;
            // Only an item whose hover changed is repainted, over the same area that SetItemOn
            // repaints.
            update(item.rect.x(), item.rect.y(), item.rect.width() + 40, kHeight);
        }
    }
    UpdateCursor(point);
}

void CHalyxMenu::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (leave_) {
        leave_();
    }
}

void CHalyxMenu::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A press only marks an item; the toggle happens on release over the same item.
    const int at = ItemAt(event->position().toPoint());
    if (scrollMode_ && (at == kLeftArrow || at == kRightArrow)) {
        // An arrow is marked only while an item on its side is hidden, so a press at the end of
        // the scroll does nothing.
        const int guard = at == kLeftArrow ? 0 : kPanePhone;
        if (items_[guard].visible == 0) {
            items_[at].pressed = 1;
        }
        return;
    }
    if (at < 0 || at >= kItemCount) {
        return;
    }
    HoverMenuItem& item = items_[at];
    if (item.IsOn() != 0) {
        item.pressed = 1;
        return;
    }
    const bool otherSourceOpen =
        IsContactKind(at) &&
        (IsPaneOn(kPaneSpeedDial) || IsPaneOn(kPaneContacts) || IsPaneOn(kPaneLdap));
    // An off item may be marked while at most three panes are on. Past that, it may still be
    // marked if it is a contact kind and another contact source is open, since turning it on then
    // turns that other source's item off.
    if (CountPanesOn() <= 3 || otherSourceOpen) {
        item.pressed = 1;
    }
}

void CHalyxMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int at = ItemAt(event->position().toPoint());
    if (scrollMode_ && (items_[kLeftArrow].pressed != 0 || items_[kRightArrow].pressed != 0)) {
        const bool leftArrow = items_[kLeftArrow].pressed != 0;
        items_[kLeftArrow].pressed = items_[kRightArrow].pressed = 0;
        // The largest offset; the right arrow stops there, as the left arrow stops at 0.
        const int last = kItemCount - visibleCount_;
        if ((leftArrow && scrollOffset_ == 0) || (!leftArrow && scrollOffset_ == last)) {
            return;
        }
        scrollOffset_ += leftArrow ? -1 : 1;
        Layout(width(), height());
        update();
        return;
    }
    if (at >= 0 && at < kItemCount && items_[at].pressed != 0) {
        HoverMenuItem& item = items_[at];
        item.SetOn(item.IsOn() != 0 ? 0 : 1);
        if (item.IsOn() != 0 && IsContactKind(at)) {
            for (int other = kPaneSpeedDial; other <= kPaneLdap; ++other) {
                if (other != at) {
                    SetItemOn(other, false);
                }
            }
        }
        update(item.rect.adjusted(0, 0, 40, kHeight));
        if (showPane_) {
            // The second argument comes from the layout, not from the item just toggled.
            showPane_(at, !IsPaneOn(at));
        }
    }
    // Outside the arrow case, every press mark is cleared on any left release, so a press released
    // away from its item toggles nothing.
    for (HoverMenuItem& item : items_) {
        item.pressed = 0;
    }
}
