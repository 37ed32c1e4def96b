/*
 * Shows a strip of pane toggles that rolls up from its bottom edge when opened. ShowAt measures
 * the pictures and labels, places the items, prerenders four strips of pictures (one for each
 * on/hover state), masks the window with rounded bottom corners and starts the roll-up timer.
 * Painting cuts each item's picture out of the strip for its state and writes its label below.
 * When the row does not fit, arrow items appear and move scrollOffset_. A click toggles an item
 * through SwitchItem, and a refused open is explained in a tooltip after the release.
 */
#include "frame/CHalyxMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <QToolTip>
#include <iterator>
#include <utility>
#include <vector>

#include "base/WriteLog.h"
#include "paneids/PaneKind.h"
#include "platform/StringTable.h"
#include "profile/WinLayout.h"
#include "resources/Resources.h"

namespace {

// Each item has a label string and four image numbers handed to Resources::Image: on, on hovered,
// off and off hovered.
struct ItemArt {
    StringId label;
    int on, onHovered, off, offHovered;
};

// Indexed by item kind, with one entry for every item including the SMS item.
constexpr ItemArt kArt[CHalyxMenu::kItemCount] = {
    {StringId::kSpeedDialHover, 521, 677, 520, 684},
    {StringId::kContactsHover, 490, 672, 489, 671},
    {StringId::kLdapHover, 490, 672, 489, 671},
    {StringId::kHistoryHover, 492, 683, 491, 682},
    {StringId::kVoicemailHover, 523, 679, 522, 678},
    {StringId::kSendImHover, 494, 681, 493, 680},
    {StringId::kSendSmsHover, 519, 676, 518, 675},
    {StringId::kPhoneControlHover, 517, 674, 516, 673},
};
constexpr int kLeftArrowArt = 495;
constexpr int kRightArrowArt = 496;
constexpr int kTop = 5;
constexpr int kSpacing = 20;
// Neighbouring labels keep this far apart, and a label this far from the strip's edges.
constexpr int kLabelGap = 10;
constexpr int kEdgeMargin = 2;

// The items the strip shows, left to right (the SMS item has no place).
constexpr int kShownKinds[] = {0, 1, 2, 3, 4, 5, 7};

// The strips by picture state: on, on and hovered, off, off and hovered.
int StateOf(const HoverMenuItem& item) {
    // The index matches strips_: 0 on, 1 on hovered, 2 off, 3 off hovered.
    return (item.IsOn() != 0 ? 0 : 2) + (item.hovered != 0 ? 1 : 0);
}

// State 0 is the primary picture. States 1 to 3 come from images[0] to images[2].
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
    setAccessibleName(Resources::String(StringId::kPaneMenuName));
    setMouseTracking(true);
    labelFont_ = QFont("Liberation Sans");
    labelFont_.setPointSize(8);
    labelFont_.setStyleStrategy(QFont::PreferAntialias);
    for (int i = 0; i < kItemCount; ++i) {
        HoverMenuItem& item = items_[i];
        item.id = i;
        item.labelId = kArt[i].label;
        item.primaryImage = Resources::Image(kArt[i].on);
        item.images = {Resources::Image(kArt[i].onHovered), Resources::Image(kArt[i].off),
                       Resources::Image(kArt[i].offHovered)};
    }
    // The arrows have only a primary picture. They never turn on or hover, so painting always
    // shows them as-is.
    items_[kLeftArrow].id = kLeftArrow;
    items_[kLeftArrow].primaryImage = Resources::Image(kLeftArrowArt);
    items_[kRightArrow].id = kRightArrow;
    items_[kRightArrow].primaryImage = Resources::Image(kRightArrowArt);
    // Hidden until ShowAt.
    hide();
}

CHalyxMenu::~CHalyxMenu() = default;

WinLayout* CHalyxMenu::CurrentLayout() const {
    // layout_ is a callback. Without it, every pane counts as closed and the count is 0.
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
    // The labels are measured in the language the console speaks now.
    const QFontMetrics metrics(labelFont_);
    int tallest = 0;
    for (int kind : kShownKinds) {
        labelWidths_[kind] = metrics.horizontalAdvance(Resources::String(items_[kind].labelId));
        tallest = std::max(tallest, items_[kind].primaryImage.height());
    }
    const int last = kShownKinds[std::size(kShownKinds) - 1];
    rowWidth_ = items_[kShownKinds[0]].primaryImage.width() / 2 +
                items_[last].primaryImage.width() / 2 + kSpacing;
    for (size_t i = 0; i < std::size(kShownKinds); ++i) {
        const int kind = kShownKinds[i];
        // The last shown kind keeps a step of 0, so the sum of all steps is the distance from the
        // first centre to the last.
        steps_[kind] = 0;
        if (i + 1 == std::size(kShownKinds)) {
            break;
        }
        const int next = kShownKinds[i + 1];
        // The step between neighbouring centres is the larger of half their picture widths plus
        // kSpacing and half their label widths plus kLabelGap. With pictures of 40 and 40 and
        // labels of 90 and 110, the pictures need 60 and the labels 110, so the step is 110.
        const int pictures =
            (items_[kind].primaryImage.width() + items_[next].primaryImage.width() + 1) / 2 +
            kSpacing;
        const int labels = (labelWidths_[kind] + labelWidths_[next] + 1) / 2 + kLabelGap;
        steps_[kind] = std::max(pictures, labels);
        rowWidth_ += steps_[kind];
    }
    // fullWidth_ is the row plus both arrows and one more spacing.
    fullWidth_ = rowWidth_ + items_[kLeftArrow].primaryImage.width() +
                 items_[kRightArrow].primaryImage.width() + kSpacing;
    labelLine_ = tallest + 5;
    // Clearing shown_ makes the next paint roll the strip up again.
    shown_ = false;
}

void CHalyxMenu::PlaceItem(int kind, int centre) {
    HoverMenuItem& item = items_[kind];
    item.rect =
        QRect(QPoint(centre - item.primaryImage.width() / 2, kTop), item.primaryImage.size());
}

int CHalyxMenu::ReachLeft(int kind) const {
    return std::max(items_[kind].primaryImage.width(), labelWidths_[kind]) / 2;
}

int CHalyxMenu::ReachRight(int kind) const {
    const int widest = std::max(items_[kind].primaryImage.width(), labelWidths_[kind]);
    // The two reaches add up to the wider of picture and label, with an odd pixel going right: a
    // width of 41 gives 20 to the left and 21 to the right.
    return widest - widest / 2;
}

QRect CHalyxMenu::ItemArea(int kind) const {
    const QRect picture = items_[kind].rect;
    const QRect label = LabelRect(kind);
    // A full-height column covering the picture and its label, so one item can be repainted alone.
    return QRect(
        std::min(picture.left(), label.left()), 0,
        std::max(picture.right(), label.right()) - std::min(picture.left(), label.left()) + 1,
        kHeight);
}

bool CHalyxMenu::ShowAt(const QRect& rect) {
    // The metrics are computed even when there is no parent, in which case nothing is shown and
    // false is returned.
    ComputeMetrics();
    if (parentWidget() == nullptr) {
        return false;
    }
    setGeometry(rect);
    Layout(rect.width(), rect.height());
    PrepareDC();
    SetRegion(rect.size(), false);
    rolledRows_ = 0;
    timers_.Set(kTimerRollUp, kRollUpIntervalMs);
    raise();
    show();
    return true;
}

void CHalyxMenu::DestroyWindow() {
    timers_.Kill(kTimerRollUp);
    // Only this menu's own notice is hidden, not a tip that another widget is showing.
    if (!notice_.isEmpty() && QToolTip::text() == notice_) {
        QToolTip::hideText();
    }
    notice_.clear();
    FreeStrips();
    hide();
}

void CHalyxMenu::SetRegion(QSize size, bool redraw) {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 7.5, 7.5);
    QRegion region(rounded.toFillPolygon().toPolygon());
    // The rounded shape is joined with a square-cornered box covering all but the bottom 30 rows,
    // so only the bottom corners stay round. At height 60 the box covers rows 0 to 29.
    region = region.united(QRegion(0, 0, size.width(), std::max(0, size.height() - 30)));
    // An empty size gives an empty region. The old mask is kept and a line is logged.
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
    for (int kind : kShownKinds) {
        HoverMenuItem& item = items_[kind];
        item.rect = QRect();
        item.pressed = item.hovered = 0;
        // Each layout pass resets the hover and press flags and reads the on state from the
        // current layout.
        item.SetOn(IsPaneOn(kind) ? 1 : 0);
        item.visible = 1;
    }
    // The whole row, labels included, from the first picture's centre.
    int reach = 0;
    for (int kind : kShownKinds) {
        reach += steps_[kind];
    }
    const int first = kShownKinds[0];
    const int last = kShownKinds[std::size(kShownKinds) - 1];
    // span is the whole row from the left edge of the first picture or label to the right edge of
    // the last.
    const int span = ReachLeft(first) + reach + ReachRight(last);
    // Scroll mode is used when either the pictures or the labels cannot fit in the width.
    scrollMode_ = width - kSpacing < rowWidth_ || span > width - 2 * kEdgeMargin;
    visibleCount_ = 0;
    if (!scrollMode_) {
        scrollOffset_ = 0;
        left.visible = right.visible = 0;
        // Width 600, rowWidth_ 500 and a first picture 40 wide put the first centre at 50 + 20 =
        // 70.
        int centre = (width - rowWidth_) / 2 + items_[first].primaryImage.width() / 2;
        // A long label at either end stays inside the strip.
        centre = std::max(centre, kEdgeMargin + ReachLeft(first));
        // The last item's right reach then still ends kEdgeMargin inside the right edge.
        centre = std::min(centre, width - kEdgeMargin - ReachRight(last) - reach);
        for (int kind : kShownKinds) {
            PlaceItem(kind, centre);
            centre += steps_[kind];
            ++visibleCount_;
        }
        return;
    }
    // The arrows are centred vertically, 10 pixels in from each side.
    const int y = (height - left.primaryImage.height()) / 2;
    left.rect = QRect(QPoint(10, y), left.primaryImage.size());
    right.rect =
        QRect(QPoint(width - right.primaryImage.width() - 10, y), right.primaryImage.size());
    left.visible = right.visible = 1;
    const int leftEdge = left.rect.x() + left.rect.width();
    // The items from the scroll offset on, as many as fit between the arrows with their labels.
    std::vector<int> shown;
    bool full = false;
    int centre = 0;
    for (int kind : kShownKinds) {
        HoverMenuItem& item = items_[kind];
        // scrollOffset_ is compared with kind numbers: the items before it are hidden.
        if (kind < scrollOffset_) {
            item.visible = 0;
            continue;
        }
        const int pictureWidth = item.primaryImage.width();
        if (shown.empty() && !full) {
            // The first shown item's centre is placed far enough from the left arrow for both its
            // picture and its label.
            centre = leftEdge +
                     std::max(pictureWidth / 2 + kSpacing, labelWidths_[kind] / 2 + kLabelGap);
        }
        // An item shows only when its picture and its label end short of the right arrow, and
        // every item before it showed.
        full =
            full || centre - pictureWidth / 2 + pictureWidth - 1 > right.rect.x() - kSpacing ||
            centre - labelWidths_[kind] / 2 + labelWidths_[kind] - 1 > right.rect.x() - kLabelGap;
        if (full) {
            item.visible = 0;
        } else {
            PlaceItem(kind, centre);
            shown.push_back(kind);
        }
        centre += steps_[kind];
    }
    // visibleCount_ feeds the right arrow's limit on scrolling.
    visibleCount_ = static_cast<int>(shown.size());
    if (shown.empty()) {
        return;
    }
    // The shown items are centred between the arrows.
    const int from = items_[shown.front()].rect.center().x() - ReachLeft(shown.front());
    const int to = items_[shown.back()].rect.center().x() + ReachRight(shown.back());
    // With a leftEdge of 40 and the right arrow at 460, the middle is 250. Items spanning 60 to
    // 400 have a middle of 230, so they move 20 to the right.
    const int shift = (leftEdge + right.rect.x()) / 2 - (from + to) / 2;
    for (int kind : shown) {
        items_[kind].rect.translate(shift, 0);
    }
}

void CHalyxMenu::PrepareDC() {
    FreeStrips();
    // Each strip is at least one pixel wide. The pictures are laid side by side with kSpacing
    // between them, skipping the SMS item, which is the same x sequence RenderContent uses to cut
    // them out.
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
            // x still advances when a picture is null, by its width of 0 plus kSpacing.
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
    // Out-of-range kinds and unchanged states do nothing.
    if (kind < 0 || kind >= kItemCount || items_[kind].IsOn() == (on ? 1 : 0)) {
        return;
    }
    items_[kind].SetOn(on ? 1 : 0);
    if (isVisible()) {
        update(ItemArea(kind));
    }
}

void CHalyxMenu::OnTimer(uint32_t id) {
    if (id != kTimerRollUp) {
        return;
    }
    // Each tick reveals height / 10 + 1 rows. At height 60 that is 7 rows per tick, and the ninth
    // tick reaches 63 and ends the roll-up.
    rolledRows_ += height() / 10 + 1;
    if (rolledRows_ >= height()) {
        shown_ = true;
        timers_.Kill(kTimerRollUp);
    }
    update();
}

void CHalyxMenu::paintEvent(QPaintEvent*) {
    // The whole content is rendered offscreen on every paint, even when only part of it is shown.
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
    // While rolling, the picture's top rows appear at the window's bottom. At height 60 with 21
    // rows revealed, rows 0 to 20 are drawn at rows 39 to 59.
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
    // Two 15-pixel arcs round the bottom corners. The straight top and side lines stop 9 pixels
    // above the bottom.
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
            // The item's picture for its current state is cut from that state's strip at the
            // item's x, the same x PrepareDC drew it at.
            const QImage& strip = strips_[StateOf(item)];
            if (!strip.isNull()) {
                p.drawImage(item.rect.topLeft(), strip, QRect(QPoint(x, kTop), item.rect.size()));
            }
            // A hovered item's label turns green. Every other label uses the same dark colour as
            // the drag image.
            p.setPen(item.hovered != 0 ? QColor(43, 129, 95) : QColor(7, 33, 49));
            const QRect label = LabelRect(i);
            p.drawText(QPoint(label.x(), labelLine_ + metrics.ascent()),
                       Resources::String(item.labelId));
        }
        x += pictureWidth + kSpacing;
    }
}

QRect CHalyxMenu::LabelRect(int kind) const {
    if (kind < 0 || kind >= kItemCount) {
        return {};
    }
    // Centred under the picture, as wide as the label is.
    const HoverMenuItem& item = items_[kind];
    // The label is centred on the picture's centre, not on the whole item.
    const int centre = item.rect.x() + item.primaryImage.width() / 2;
    return QRect(centre - labelWidths_[kind] / 2, labelLine_, labelWidths_[kind],
                 QFontMetrics(labelFont_).height());
}

bool CHalyxMenu::MayOpen(int kind) const {
    // Even with the pane count at kMaxOpenPanes, a contact-kind pane may open while a speed dial,
    // contacts or LDAP pane is already open.
    const bool otherSourceOpen =
        IsContactKind(kind) &&
        (IsPaneOn(kPaneSpeedDial) || IsPaneOn(kPaneContacts) || IsPaneOn(kPaneLdap));
    return CountPanesOn() < kMaxOpenPanes || otherSourceOpen;
}

void CHalyxMenu::SwitchItem(int kind) {
    HoverMenuItem& item = items_[kind];
    item.SetOn(item.IsOn() != 0 ? 0 : 1);
    if (item.IsOn() != 0 && IsContactKind(kind)) {
        // Turning on a contact kind turns off every other kind in the kPaneSpeedDial to kPaneLdap
        // range.
        for (int other = kPaneSpeedDial; other <= kPaneLdap; ++other) {
            if (other != kind) {
                SetItemOn(other, false);
            }
        }
    }
    update(ItemArea(kind));
    if (showPane_) {
        // The layout still holds the old state here, so the request is to open a pane that is not
        // yet open and to close one that is.
        showPane_(kind, !IsPaneOn(kind));
    }
}

std::vector<CHalyxMenu::PaneChoice> CHalyxMenu::PaneChoices() const {
    std::vector<PaneChoice> choices;
    for (int kind : kShownKinds) {
        PaneChoice choice;
        choice.kind = kind;
        choice.label = PaneLabel(kind);
        choice.open = IsPaneOn(kind);
        choices.push_back(choice);
    }
    return choices;
}

bool CHalyxMenu::TogglePane(int kind) {
    // Closing is never refused. Opening is refused when MayOpen says no.
    if (kind < 0 || kind >= kItemCount || (!IsPaneOn(kind) && !MayOpen(kind))) {
        return false;
    }
    // The item follows what the layout holds, whatever the strip showed last.
    items_[kind].SetOn(IsPaneOn(kind) ? 1 : 0);
    SwitchItem(kind);
    return true;
}

QString CHalyxMenu::PaneLabel(int kind) const {
    return kind >= 0 && kind < kItemCount ? Resources::String(items_[kind].labelId) : QString();
}

QString CHalyxMenu::RefusalOf(int kind) const {
    // Text comes back only for a refusal. An open item, or one that may open, gives an empty
    // string.
    if (kind < 0 || kind >= kItemCount || IsPaneOn(kind) || MayOpen(kind)) {
        return {};
    }
    return QString::fromStdString(
        strings::Load(StringId::kPanesFull, {PaneLabel(kind).toStdString()}));
}

void CHalyxMenu::TellPanesAreFull(int kind) {
    notice_ = RefusalOf(kind);
    const QRect area = ItemArea(kind);
    // The tip is anchored below the strip at the item's left edge and stays while the cursor is
    // inside the item's column.
    QToolTip::showText(mapToGlobal(QPoint(area.left(), kHeight)), notice_, this, area);
}

void CHalyxMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Until the roll-up ends, a resize does not lay the items out again.
    if (shown_) {
        Layout(width(), height());
    }
}

int CHalyxMenu::ItemAt(QPoint point) const {
    // The search covers the arrows too, and the first hit in index order wins.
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
        // An arrow shows the hand only when it can scroll: the left arrow while item 0 is hidden,
        // the right arrow while the phone item is hidden.
        hand = hand || (at == kLeftArrow && items_[0].visible == 0) ||
               (at == kRightArrow && items_[kPanePhone].visible == 0);
    }
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CHalyxMenu::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Only real items track hover. The arrows never do.
    for (int i = 0; i < kItemCount; ++i) {
        HoverMenuItem& item = items_[i];
        if (i == kSmsItem) {
            continue;
        }
        const int hovered = item.rect.contains(point) ? 1 : 0;
        if (hovered != item.hovered) {
            item.hovered = hovered;
            update(ItemArea(i));
        }
    }
    UpdateCursor(point);
}

void CHalyxMenu::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (leave_) {
        // leave_ is a callback, and it is called only when one is set.
        leave_();
    }
}

void CHalyxMenu::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int at = ItemAt(event->position().toPoint());
    if (scrollMode_ && (at == kLeftArrow || at == kRightArrow)) {
        // An arrow press counts only when there is room to scroll that way.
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
    // An item that is on may always be pressed, since releasing it closes the pane.
    if (item.IsOn() != 0) {
        item.pressed = 1;
        return;
    }
    if (MayOpen(at)) {
        item.pressed = 1;
    } else {
        // Told once the button is up: a tip shown at the press would go with the release.
        refused_ = at;
    }
}

void CHalyxMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int at = ItemAt(event->position().toPoint());
    // The refusal is taken on every release, so it is shown only when the release lands on the
    // same item.
    const int refused = std::exchange(refused_, -1);
    if (refused >= 0 && refused == at) {
        TellPanesAreFull(at);
        return;
    }
    if (scrollMode_ && (items_[kLeftArrow].pressed != 0 || items_[kRightArrow].pressed != 0)) {
        const bool leftArrow = items_[kLeftArrow].pressed != 0;
        items_[kLeftArrow].pressed = items_[kRightArrow].pressed = 0;
        // The right arrow stops at an offset of kItemCount minus the items shown, and the left
        // arrow stops at 0.
        const int last = kItemCount - visibleCount_;
        if ((leftArrow && scrollOffset_ == 0) || (!leftArrow && scrollOffset_ == last)) {
            return;
        }
        scrollOffset_ += leftArrow ? -1 : 1;
        Layout(width(), height());
        update();
        return;
    }
    // An item toggles only when the release lands on the item that was pressed.
    if (at >= 0 && at < kItemCount && items_[at].pressed != 0) {
        SwitchItem(at);
    }
    // Every press flag is cleared after each release, including when nothing toggled.
    for (HoverMenuItem& item : items_) {
        item.pressed = 0;
    }
}
