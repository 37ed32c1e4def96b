/*
 * Shows history rows as a painted list that keeps a selection by row id, moves it with the
 * keyboard, and passes a row's number on through Return or a double-click. Row rectangles are held
 * in content coordinates; every hit test and paint shifts them up by the scroll bar's position.
 * Reload and resize refill the rows, then set the scroll bar, so the bar is sized from the new
 * content height. SetRows replaces the rows and then restores the selection and the hover state
 * against the new set. A pointer resting on a row is tracked by hover_, which drives both timers
 * and the pop-up.
 */
#include "lists/CHalyxHistoryList.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "controls/AccessibleEvents.h"
#include "controls/AccessibleRowList.h"
#include "controls/CHalyxScrollBar.h"
#include "controls/CPopupInfoWnd.h"
#include "controls/ShownText.h"
#include "controls/WindowUtilities.h"
#include "keys/ConsoleKeys.h"
#include "lists/NumberHandOver.h"
#include "lists/ScrollRange.h"
#include "platform/Clock.h"
#include "platform/Payload.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"
#include "router/MainFrameMessages.h"

// Timers call back into OnTimer. The clock stays the steady one until SetClock replaces it.
CHalyxHistoryList::CHalyxHistoryList(HistoryListColumns columns, QWidget* parent,
                                     const PointerSource& pointer)
    : QWidget(parent),
      columns_(std::move(columns)),
      timers_([this](uint32_t id) { OnTimer(id); }),
      pointer_(pointer),
      clock_(&Clock::Steady()) {
    // paintEvent copies an image that covers the whole widget, so Qt does not need to clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive with no button held, which feeds the resting-pointer tracking.
    setMouseTracking(true);
    // A keyboard stop of its pane: the arrows move the selection, Return and Delete act on it.
    setFocusPolicy(Qt::StrongFocus);
}

CHalyxHistoryList::~CHalyxHistoryList() = default;

// Until this runs, rowHeight_ is 0, and resizeEvent ignores every resize.
bool CHalyxHistoryList::Create(QWidget* parent, int controlId) {
    // Arial bold in a 14-pixel cell; Liberation Sans has the same metrics.
    font_ = FontOfCellHeight(QStringLiteral("Liberation Sans"), 14, QFont::Bold);
    if (parent != nullptr && parent != parentWidget()) {
        setParent(parent);
    }
    setProperty("controlId", controlId);
    // A 1x1 placeholder; the real size arrives with later resizes.
    setGeometry(0, 0, 1, 1);
    rowHeight_ = QFontMetrics(font_).boundingRect(QStringLiteral("Tg")).height();
    // The row height is the larger of the box of "Tg" (ascender and descender) and the font's line
    // height.
    rowHeight_ = std::max(rowHeight_, QFontMetrics(font_).height());
    show();
    return true;
}

int CHalyxHistoryList::TextWidth(const std::string& text) const {
    return QFontMetrics(font_).horizontalAdvance(QString::fromStdString(text));
}

// Finds the widest digit. The strict comparison keeps the first on a tie, so if every digit has
// the same width, '0' is chosen.
CHalyxHistoryList::DigitShapeWidths::DigitShapeWidths(const CHalyxHistoryList& list) : list_(list) {
    const QFontMetrics metrics(list.font_);
    int widest = -1;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const int width = metrics.horizontalAdvance(QChar(digit));
        if (width > widest) {
            widest = width;
            widestDigit_ = digit;
        }
    }
}

// Every digit becomes the widest digit, so texts that differ only in their digits share one cache
// entry and measure as their widest form. If '0' is widest, "12:05" and "09:41" both measure as
// "00:00". A shape is measured only the first time it is seen.
int CHalyxHistoryList::DigitShapeWidths::Width(const std::string& text) {
    std::string shape = text;
    for (char& c : shape) {
        if (c >= '0' && c <= '9') {
            c = widestDigit_;
        }
    }
    const auto [known, added] = measured_.try_emplace(std::move(shape), 0);
    if (added) {
        known->second = list_.TextWidth(known->first);
    }
    return known->second;
}

QString CHalyxHistoryList::FitPartyCell(const HistoryParty& party, int width,
                                        const QFontMetrics& metrics) {
    return ShownPartyLine(ShownName(party), party.userPart, metrics, width).Text();
}

// The column is given the widest of the sample texts plus the text gap, passed to Widen.
void CHalyxHistoryList::FitColumnToTexts(int index, std::initializer_list<const char*> widest) {
    int width = 0;
    for (const char* text : widest) {
        width = std::max(width, TextWidth(text));
    }
    columns_.Widen(index, width + HistoryListColumns::kTextGap);
}

// Unlike FitColumnToTexts, this sets the width outright: the widest of the clock sample and the
// kinds' texts, plus the gap.
void CHalyxHistoryList::FitTimeColumn(int index, const RowTimeKinds& kinds) {
    int width = TextWidth(kWidestClock);
    for (const std::string& text : kinds.WidestTexts()) {
        width = std::max(width, TextWidth(text));
    }
    columns_.SetWidth(index, width + HistoryListColumns::kTextGap);
}

// Only the pointer is kept, so the clock must outlive the list.
void CHalyxHistoryList::SetClock(const Clock& clock) {
    clock_ = &clock;
}

int64_t CHalyxHistoryList::Now() const {
    return clock_->WallSeconds();
}

// The local day of the clock's current wall time.
int64_t CHalyxHistoryList::Today() const {
    return LocalDayOf(clock_->WallSeconds());
}

std::string CHalyxHistoryList::RowTime(int64_t seconds) const {
    return RowTimeText(seconds, clock_->WallSeconds());
}

void CHalyxHistoryList::Reload() {
    // The fill runs first, so the scroll bar below is sized from the new content height.
    FillList();
    UpdateScrollBar();
    update();
}

void CHalyxHistoryList::SetScrollBar(CXeScrollBarBase* bar) {
    scrollBar_ = bar;
}

int CHalyxHistoryList::ScrollPosition() const {
    // Without a bar, the list is never scrolled.
    return scrollBar_ ? scrollBar_->GetPos() : 0;
}

void CHalyxHistoryList::UpdateScrollBar() {
    if (!scrollBar_) {
        return;
    }
    const ScrollRange range = ComputeScrollRange(height(), contentHeight_, GetRowHeight(), false);
    // When the content fits, the bar is hidden and set back to 0, so no rows are left scrolled out
    // of reach.
    if (!range.visible) {
        scrollBar_->hide();
        scrollBar_->SetPos(0, true);
        return;
    }
    ScrollInfo info;
    info.mask = ScrollInfo::kRange | ScrollInfo::kPage;
    info.min = 0;
    info.max = range.maximum;
    info.page = static_cast<uint32_t>(range.page);
    scrollBar_->SetScrollInfo(info, true);
    // The bar is not shown again while resizeMark_ is set.
    if (!scrollBar_->isVisible() && !resizeMark_) {
        scrollBar_->show();
    }
}

void CHalyxHistoryList::SetRows(std::vector<ListRow> rows, int contentHeight) {
    // The hovered row's rectangle is copied, because the pointer into the old rows_ is invalid
    // once the rows are replaced.
    const ListRow* hoveredBefore = Hover().Row() ? FindRow(*Hover().Row()) : nullptr;
    const Rect placeBefore = hoveredBefore != nullptr ? hoveredBefore->rect : Rect{};
    // Where the selected row was, for the row that takes its place should it go.
    std::optional<size_t> place;
    // The selected row's index in the old rows.
    if (selected_) {
        const auto at = std::find_if(rows_.begin(), rows_.end(),
                                     [this](const ListRow& row) { return row.id == *selected_; });
        if (at != rows_.end()) {
            place = static_cast<size_t>(at - rows_.begin());
        }
    }
    const bool wasEmpty = rows_.empty();
    rows_ = std::move(rows);
    contentHeight_ = contentHeight;
    bool gone = false;
    // The selected id is missing from the new rows: the selection is cleared and marked as gone.
    if (selected_ && FindRow(*selected_) == nullptr) {
        selected_.reset();
        gone = true;
    }
    if (Hover().Row()) {
        // Rows the fill moved (new calls above them) are no longer under a resting pointer: the
        // pop-up shown or about to open would describe a call the pointer is not on.
        const ListRow* hovered = FindRow(*Hover().Row());
        // Hover ends when its row vanished, or when it moved and its new screen rectangle no
        // longer holds the pointer. A row left in place keeps its pop-up.
        if (hovered == nullptr ||
            ((hoveredBefore == nullptr || hovered->rect != placeBefore) &&
             !ScreenRect(hovered->rect).contains(mapFromGlobal(pointer_.Position())))) {
            hover_.Reset();
        }
    }
    NotifyRowsChanged(this);
    if (wasEmpty || rows_.empty()) {
        // An empty list is described by what it would show, which a fill or another filter
        // changes.
        accessible_events::SendAbout(this, QAccessible::DescriptionChanged);
    }
    // Example: with 5 rows and index 4 selected and deleted, 4 rows remain, and min(4, 3) = 3
    // selects the new last row.
    if (gone && place && hasFocus() && !rows_.empty()) {
        // The keyboard stays in the list where the row was (a deleted message): on the row that
        // came up into its place, or on the new last row when the last one went; a reader hears
        // where it is.
        SelectRow(rows_[std::min(*place, rows_.size() - 1)].id);
    }
}

// A linear search. The pointer returned points into rows_ and is invalid after the next SetRows.
const CHalyxHistoryList::ListRow* CHalyxHistoryList::FindRow(int64_t id) const {
    auto found =
        std::find_if(rows_.begin(), rows_.end(), [id](const ListRow& row) { return row.id == id; });
    return found == rows_.end() ? nullptr : &*found;
}

// Assumes rows are ordered by their bottom edge. Example: with offset 40 and bottoms 20, 40, 60,
// the result is index 2, because a row ending exactly at the top edge is hidden.
size_t CHalyxHistoryList::FirstVisibleRow(int offset) const {
    auto first = std::partition_point(rows_.begin(), rows_.end(), [offset](const ListRow& row) {
        return row.rect.bottom - offset <= 0;
    });
    return static_cast<size_t>(first - rows_.begin());
}

// Rect's right and bottom edges are exclusive and QRect's are inclusive, hence the -1.
QRect CHalyxHistoryList::ScreenRect(const Rect& rect) const {
    const int offset = ScrollPosition();
    return QRect(QPoint(rect.left, rect.top - offset),
                 QPoint(rect.right - 1, rect.bottom - offset - 1));
}

// The scan starts at the first visible row and stops at the first row whose top is below the
// point.
const CHalyxHistoryList::ListRow* CHalyxHistoryList::RowAt(const QPoint& point) const {
    const int offset = ScrollPosition();
    for (size_t i = FirstVisibleRow(offset); i < rows_.size(); ++i) {
        const Rect& rect = rows_[i].rect;
        if (rect.top - offset > point.y()) {
            break;
        }
        if (point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top - offset &&
            point.y() < rect.bottom - offset) {
            return &rows_[i];
        }
    }
    return nullptr;
}

// Every point of a row counts as its hover area.
bool CHalyxHistoryList::InHoverArea(const ListRow& /*row*/, const QPoint& /*point*/) const {
    return true;
}

// ---- painting ----

QImage CHalyxHistoryList::RenderList() {
    // expandedTo keeps the image non-null when the widget has zero size.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font_);
    Draw(painter);
    // The selection outline is drawn after the rows, so it lies on top of them.
    if (const ListRow* row = selected_ ? FindRow(*selected_) : nullptr) {
        painter.setPen(QColor(160, 224, 198));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ScreenRect(row->rect));
    }
    return image;
}

void CHalyxHistoryList::paintEvent(QPaintEvent* /*event*/) {
    const QImage image = RenderList();
    QPainter(this).drawImage(0, 0, image);
}

void CHalyxHistoryList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list is not created yet.
    if (rowHeight_ == 0) {
        return;
    }
    const int arrowHeight = Resources::Image(CHalyxScrollBar::kTopArrowImage).height();
    // Too short for the bar's two arrows.
    if (scrollBar_ && height() < 2 * arrowHeight) {
        scrollBar_->hide();
    }
    // Shorter than one row.
    if (height() < rowHeight_) {
        // Hidden once the resize is over: a widget hidden while Qt is still placing it stays
        // visible.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again when the queued call runs, because a later resize may have grown
                // the list.
                if (height() < rowHeight_) {
                    hide();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (!isVisible()) {
        // Shown again without taking activation.
        setAttribute(Qt::WA_ShowWithoutActivating);
        show();
    }
    update();
    refillMark_ = true;
    FillList();
    UpdateScrollBar();
}

// ---- selection ----

void CHalyxHistoryList::OnLButtonDown(const QPoint& point) {
    // Focus is taken before the selection changes. A click on empty space passes none and clears
    // the selection.
    setFocus(Qt::MouseFocusReason);
    const ListRow* row = RowAt(point);
    if (SelectRow(row != nullptr ? std::optional(row->id) : std::nullopt) && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    clickOnText_ = true;
}

// Returns false for an unknown id and leaves the selection unchanged. Selecting the current row
// again returns true and notifies no one.
bool CHalyxHistoryList::SelectRow(std::optional<int64_t> id) {
    if (id && FindRow(*id) == nullptr) {
        return false;
    }
    const std::optional<int64_t> previous = std::exchange(selected_, id);
    if (selected_ == previous) {
        return true;
    }
    if (selected_) {
        // OnRowSelected runs only for a row, never when the selection is cleared.
        OnRowSelected(*selected_);
    }
    update();
    NotifyRowSelection(this, previous, selected_);
    return true;
}

// The list keeps its mouse input: passed on, a press would start dragging the pane around it.
void CHalyxHistoryList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event->position().toPoint());
    }
    event->accept();
}

void CHalyxHistoryList::mouseReleaseEvent(QMouseEvent* event) {
    clickOnText_ = true;
    event->accept();
}

void CHalyxHistoryList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A window over the console (the question whether to delete the row) takes the keyboard only
    // while it is up, and gives it back here: the row stays selected, to be heard again then.
    const Qt::FocusReason reason = event->reason();
    // Focus lost to another window's activation or to a pop-up keeps the selection.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        return;
    }
    if (selected_) {
        NotifyRowSelection(this, std::exchange(selected_, std::nullopt), std::nullopt);
        update();
    }
}

void CHalyxHistoryList::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Reached by the keyboard, the list shows where the arrows start from.
    const Qt::FocusReason reason = event->reason();
    // Only focus gained by keyboard or other non-mouse means selects a row. MoveSelection(0) with
    // no selection picks the first row.
    if (!selected_ && !rows_.empty() && reason != Qt::MouseFocusReason &&
        reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        MoveSelection(0);
    }
}

// With no selection, a negative step starts at the last row and any other step at the first.
// Otherwise the step is clamped: with 10 rows and index 2 selected, a step of -8 lands on 0.
void CHalyxHistoryList::MoveSelection(int step) {
    if (rows_.empty()) {
        return;
    }
    const auto last = static_cast<std::ptrdiff_t>(rows_.size()) - 1;
    std::ptrdiff_t to = step < 0 ? last : 0;
    if (selected_) {
        const auto at = std::find_if(rows_.begin(), rows_.end(),
                                     [this](const ListRow& row) { return row.id == *selected_; });
        if (at != rows_.end()) {
            to = std::clamp<std::ptrdiff_t>((at - rows_.begin()) + step, 0, last);
        }
    }
    const int64_t id = rows_[static_cast<size_t>(to)].id;
    SelectRow(id);
    ScrollIntoView(id);
}

// Returns the next row, else the previous one, else none when the row is alone or absent.
std::optional<int64_t> CHalyxHistoryList::NeighbourOf(int64_t id) const {
    const auto at =
        std::find_if(rows_.begin(), rows_.end(), [id](const ListRow& row) { return row.id == id; });
    if (at == rows_.end()) {
        return std::nullopt;
    }
    if (std::next(at) != rows_.end()) {
        return std::next(at)->id;
    }
    if (at != rows_.begin()) {
        return std::prev(at)->id;
    }
    return std::nullopt;
}

// Scrolls the least needed to show the row whole. Example: height 100, offset 0, row 90..110 gives
// to = 10.
void CHalyxHistoryList::ScrollIntoView(int64_t id) {
    const ListRow* row = FindRow(id);
    if (row == nullptr || !scrollBar_) {
        return;
    }
    const int offset = ScrollPosition();
    int to = offset;
    if (row->rect.top < offset) {
        to = row->rect.top;
    } else if (row->rect.bottom > offset + height()) {
        to = row->rect.bottom - height();
    }
    if (to != offset) {
        // Through the bar's owner, which moves and refills the list as for the bar's own codes.
        emit scrollBar_->vScroll(SB_THUMBPOSITION, to);
        emit scrollBar_->vScroll(SB_ENDSCROLL, 0);
    }
}

void CHalyxHistoryList::keyPressEvent(QKeyEvent* event) {
    // Delete is checked through the console key mapping, before the key switch.
    if (IsConsoleKey(*event, ConsoleKey::kDelete)) {
        if (selected_) {
            OnDeleteKey(*selected_);
        }
        event->accept();
        return;
    }
    // A page is the number of whole rows shown, minus one, and at least 1: height 100 with
    // 16-pixel rows gives 6 - 1 = 5. The inner max guards against a zero row height.
    const int page = std::max(1, height() / std::max(1, GetRowHeight()) - 1);
    switch (event->key()) {
        case Qt::Key_Up:
            MoveSelection(-1);
            break;
        case Qt::Key_Down:
            MoveSelection(1);
            break;
        case Qt::Key_PageUp:
            MoveSelection(-page);
            break;
        case Qt::Key_PageDown:
            MoveSelection(page);
            break;
        case Qt::Key_Home:
            // A step the size of the row count always clamps to the first or last row.
            MoveSelection(-static_cast<int>(rows_.size()));
            break;
        case Qt::Key_End:
            MoveSelection(static_cast<int>(rows_.size()));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (selected_) {
                OnReturnKey(*selected_);
            }
            break;
        default:
            // Keys not handled here go to the base class and are not accepted.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void CHalyxHistoryList::OnReturnKey(int64_t id) {
    // The pop-up is closed before the number is handed over.
    if (PopupShown()) {
        hover_.Reset();
    }
    HandOverNumber(mainWindow_, RowNumber(id));
}

// ---- double-click ----

void CHalyxHistoryList::mouseDoubleClickEvent(QMouseEvent* event) {
    // A non-left double-click, or one made with no selection, is treated as a press, which may
    // select the row under the pointer.
    if (event->button() != Qt::LeftButton || !selected_) {
        mousePressEvent(event);
        return;
    }
    if (PopupShown()) {
        hover_.Reset();
    }
    HandOverNumber(mainWindow_, RowNumber(*selected_));
}

// ---- the resting pointer ----

void CHalyxHistoryList::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // No hover tracking happens while a drag runs.
    if (dragRunning_) {
        return;
    }
    const QPoint point = event->position().toPoint();
    std::optional<int64_t> under;
    const ListRow* row = RowAt(point);
    // Off every row, under stays empty, and hover_ treats the move as leaving.
    if (row != nullptr && InHoverArea(*row, point)) {
        under = row->id;
    }
    hover_.OnMove(under, dragRunning_);
}

void CHalyxHistoryList::OnTimer(uint32_t id) {
    // The watch timer and the hover timer share this handler, told apart by id.
    if (id == kTimerPointerWatch) {
        hover_.OnWatchTimer();
        return;
    }
    if (id != kTimerHover) {
        return;
    }
    const std::optional<int64_t> row = hover_.OnHoverTimer(dragRunning_);
    // When the pop-up cannot be shown for the row, the tracker forgets that row.
    if (row && !ShowPopup(*row, pointer_.Position())) {
        hover_.Forget();
    }
}

void CHalyxHistoryList::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_.OnLeave();
}

void CHalyxHistoryList::OnPopupMouseLeave() {
    const ListRow* row = Hover().Row() ? FindRow(*Hover().Row()) : nullptr;
    // Leaving the pop-up onto the row it describes keeps the hover.
    if (row != nullptr && ScreenRect(row->rect).contains(mapFromGlobal(pointer_.Position()))) {
        return;
    }
    hover_.OnLeave();
}

int64_t CHalyxHistoryList::OnDragDropMessage(const DragDropMessage& message) {
    if (message.code == UM_DD_DRAGTEXTALLOW) {
        return AllowTextDrag() ? 1 : 0;
    }
    if (message.code == UM_DD_DRAGENTER && message.record != nullptr) {
        std::string text;
        // No text means no drag, and dragRunning_ is cleared here.
        if (!GetDragText(text)) {
            // No drag follows, so no abort would come to clear the mark.
            dragRunning_ = false;
            return 0;
        }
        message.record->payload = std::make_unique<CDragDropText>(std::move(text));
        return 1;
    }
    if (message.code == UM_DD_DRAGABORT) {
        // An aborted drag lets hover tracking resume.
        dragRunning_ = false;
    }
    return 0;
}

void CHalyxHistoryList::EndHoverForDrag() {
    // Hover is reset only when a row is being tracked.
    if (Hover().Row()) {
        hover_.Reset();
    }
}

TargetHandle CHalyxHistoryList::PopupNotifyTarget() {
    return popupNotify_.Handle();
}
