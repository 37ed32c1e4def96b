/*
 * Shows, in a pop-up table, the callers waiting in a queue: a name column as wide as the widest
 * name needs and a waiting-time column that a one-second timer repaints. TakeCallers keeps
 * callers_, rows_ and widths_ in step: one Row per caller, and widths_ counts how many rows ask
 * for each name-column width, so nameWidth_ is its largest key. Refresh diffs the new list against
 * the held one, then either repaints only the changed rows in view or lays the window out again
 * through Place. firstRow_ and shownRows_ set the rows in view, and Scroll, the wheel and the
 * scroll bar move them.
 */
#include "cards/CQueueInfoWnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "cards/CardRules.h"
#include "controls/CHalyxScrollBar.h"
#include "controls/ShownText.h"
#include "lists/ListScrolling.h"
#include "lists/ScrollCommand.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"

namespace {

const QColor kFill(255, 253, 238);
const QColor kBorder(45, 63, 89);
const QColor kCallerText(0, 128, 0);

// Arial at a point size (Liberation Sans has the same metrics).
QFont ArialPoints(double points) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(points);
    return font;
}

// Draws the rectangle one pixel smaller each way so its right and bottom lines fall inside the
// rect.
void Frame(QPainter& painter, const QRect& rect) {
    painter.setPen(kBorder);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

// The room of the waiting time's column: "00:00:00" and its margins.
int TimeColumnWidth(const QFontMetrics& metrics) {
    return metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 10;
}

// The room a caller's text has in a name cell of that width.
int NameRoom(int cellWidth) {
    // The name text starts 2 pixels in and keeps 2 free at the right, which matches the 4 pixels
    // MeasureName adds to a text's width.
    return std::max(0, cellWidth - 4);
}

// Callers count as the same only when the talk start, remote party and display name all match;
// TakeCallers uses this to find the unchanged ends of a list.
bool SameCaller(const QueueCaller& a, const QueueCaller& b) {
    return a.talkStart == b.talkStart && a.remoteParty == b.remoteParty &&
           a.displayName == b.displayName;
}

}  // namespace

HistoryParty QueueCallerParty(const QueueCaller& caller) {
    HistoryParty party;
    // The number is the address up to its first '@'; with no '@', find gives npos and substr keeps
    // the whole address.
    party.userPart = caller.remoteParty.substr(0, caller.remoteParty.find('@'));
    party.name = caller.displayName;
    // A name whose shown form only repeats the number is dropped, so the caller shows as the
    // number alone.
    if (ShownName(party) == party.userPart) {
        party.name.clear();
    }
    return party;
}

std::string QueueCallerText(const QueueCaller& caller) {
    return PartyText(QueueCallerParty(caller));
}

// The waiting times count on the steady process clock until SetClock replaces it.
CQueueInfoWnd::CQueueInfoWnd(QWidget* parent)
    : CPopupInfoWnd(parent),
      clock_(&Clock::Steady()),
      headerFont_(ArialPoints(9)),
      callerFont_(ArialPoints(8.5)) {
    setObjectName("queueInfo");
    setAccessibleName(Resources::String(StringId::kQueueCallersName));
    SetKind(kQueueCallers);
    SetAnimation(0, 10, 100);
    SetLeaveNotify(true);
    // The scroll bar is a child created at a placeholder 1x1 rect; UpdateScrollBar gives it its
    // real place and shows or hides it.
    bar_ = new CHalyxScrollBar(this);
    bar_->setObjectName("queueInfoScrollBar");
    bar_->Create(CXeScrollBarBase::kStyleVertical, QRect(0, 0, 1, 1), this, kScrollBarId);
    // The bar's vertical-scroll signal goes straight to Scroll, so dragging and clicking the bar
    // move the same firstRow_ the wheel moves.
    connect(bar_, &CXeScrollBarBase::vScroll, this,
            [this](int code, int position) { Scroll(code, position); });
}

CQueueInfoWnd::~CQueueInfoWnd() = default;

int CQueueInfoWnd::HeaderRowHeight() const {
    // A row is the font's height plus 2 pixels; the header uses headerFont_ and the caller rows
    // use callerFont_.
    return QFontMetrics(headerFont_).height() + 2;
}

int CQueueInfoWnd::CallerRowHeight() const {
    return QFontMetrics(callerFont_).height() + 2;
}

int CQueueInfoWnd::ShowCallers(QWidget* owner, const TargetHandle& notify,
                               const std::vector<QueueCaller>& callers, const QPoint& screenPoint) {
    SetOwner(owner, notify);
    TakeCallers(callers);
    // A new showing always starts with the first caller at the top, unlike Refresh, which keeps
    // the current scroll position.
    firstRow_ = 0;
    return Show(screenPoint, false);
}

void CQueueInfoWnd::Refresh(const std::vector<QueueCaller>& callers) {
    const size_t before = callers_.size();
    const int widthBefore = nameWidth_;
    const Changed changed = TakeCallers(callers);
    // A first of -1 means the lists were equal, so there is nothing to repaint or lay out.
    if (changed.first < 0) {
        return;
    }
    int rows = 0;
    // The window is left as it is only when the name column kept its width and the fitted size and
    // whole-row count for the current work area match what is shown; otherwise Place is needed.
    if (nameWidth_ == widthBefore && IsWindowCreated() &&
        FittedSize(WorkAreaAt(geometry().topLeft()), rows) == size() && rows == shownRows_) {
        // The window stays as it is: only the rows that changed are painted again.
        if (callers_.size() != before) {
            // A shorter list can leave the view past its end, so firstRow_ is pulled back. For
            // example, with 15 rows shown from row 5 and callers dropping from 20 to 17, the
            // largest first row is 2.
            firstRow_ = std::clamp(firstRow_, 0,
                                   std::max(0, static_cast<int>(callers_.size()) - shownRows_));
            UpdateScrollBar();
            // The rows below the change moved up or down.
            UpdateRows(changed.first, firstRow_ + shownRows_ - changed.first);
        } else {
            UpdateRows(changed.first, changed.count);
        }
        return;
    }
    // The refresh timer stops here, and Place starts it again after it shows the window in its new
    // size.
    Timers().Kill(kRefreshTimer);
    update();
    // The top-left corner is kept, and Place ignores the caption and close-box arguments.
    Place(geometry().topLeft(), 0, QSize(kCloseBoxSize, kCloseBoxSize));
}

CQueueInfoWnd::Changed CQueueInfoWnd::TakeCallers(const std::vector<QueueCaller>& callers) {
    const size_t held = callers_.size();
    // The shared start and end are looked for only within the shorter list; end is bounded by most
    // - start, so the two runs never overlap in either list.
    const size_t most = std::min(held, callers.size());
    size_t start = 0;
    while (start < most && SameCaller(callers_[start], callers[start])) {
        ++start;
    }
    size_t end = 0;
    while (end < most - start &&
           SameCaller(callers_[held - 1 - end], callers[callers.size() - 1 - end])) {
        ++end;
    }
    // Identical lists return the default Changed, whose first is -1.
    if (start == held && held == callers.size()) {
        return {};
    }
    // The callers between the shared start and end are replaced.
    const auto first = static_cast<std::ptrdiff_t>(start);
    // Example: held [A,B,C,D] and new [A,X,Y,C,D] give start 1 and end 2, so held rows 1..2 (just
    // B) go, X and Y are inserted at 1, and the result is {1, 2}.
    const auto gone = static_cast<std::ptrdiff_t>(held - end);
    for (auto row = rows_.begin() + first; row != rows_.begin() + gone; ++row) {
        // Each removed row gives back its width count, and a width no row asks for any more leaves
        // the map, so the name column can shrink.
        auto count = widths_.find(row->width);
        if (--count->second == 0) {
            widths_.erase(count);
        }
    }
    callers_.erase(callers_.begin() + first, callers_.begin() + gone);
    rows_.erase(rows_.begin() + first, rows_.begin() + gone);
    const auto added = callers.begin() + static_cast<std::ptrdiff_t>(start);
    const auto addedEnd = callers.end() - static_cast<std::ptrdiff_t>(end);
    callers_.insert(callers_.begin() + first, added, addedEnd);
    std::vector<Row> rows;
    // Each new caller is measured once here, and its count is added to widths_, before the rows
    // are spliced into rows_ at the same index as the callers.
    rows.reserve(static_cast<size_t>(addedEnd - added));
    for (auto caller = added; caller != addedEnd; ++caller) {
        Row row;
        row.width = MeasureName(*caller);
        ++widths_[row.width];
        rows.push_back(std::move(row));
    }
    rows_.insert(rows_.begin() + first, std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    UpdateNameWidth();
    // count is the number of new rows; it may differ from the number removed, and then Refresh
    // repaints everything below first.
    return {static_cast<int>(start), static_cast<int>(rows.size())};
}

int CQueueInfoWnd::MeasureName(const QueueCaller& caller) const {
    const QFontMetrics metrics(headerFont_);
    // The name column is kept between kWidth and kMostWidth minus the time column; the added 4
    // pixels are the cell's text margins.
    const int least = kWidth - TimeColumnWidth(metrics);
    const int most = kMostWidth - TimeColumnWidth(metrics);
    const HistoryParty party = QueueCallerParty(caller);
    const QString text = ShownParty(ShownName(party), party.userPart, CharsForWidth(most)).Text();
    return std::clamp(metrics.horizontalAdvance(text) + 4, least, most);
}

void CQueueInfoWnd::UpdateNameWidth() {
    const QFontMetrics metrics(headerFont_);
    // With no callers, the column falls back to the narrowest width; otherwise it takes the widest
    // width any caller asks for.
    nameWidth_ = widths_.empty() ? kWidth - TimeColumnWidth(metrics) : widths_.rbegin()->first;
}

const QString& CQueueInfoWnd::FittedName(size_t row, int room, const QFontMetrics& metrics) {
    Row& kept = rows_[row];
    // The fitted text is cached per row and redone only when the room changes; fittedRoom starts
    // at -1, so the first paint of a row always fits it.
    if (kept.fittedRoom != room) {
        // Names from the exchange are plain text, shown as the other lists show a party: the
        // name and the number where both fit, else the name.
        const HistoryParty party = QueueCallerParty(callers_[row]);
        kept.fitted = ShownPartyLine(ShownName(party), party.userPart, metrics, room).Text();
        kept.fittedRoom = room;
    }
    return kept.fitted;
}

void CQueueInfoWnd::UpdateRows(int row, int count) {
    // The changed range is cut to the rows in view. Example: view rows 10..24 and a change at 5
    // with count 8 give rows 10..12.
    const int first = std::max(row, firstRow_);
    const int last = std::min(row + count, firstRow_ + shownRows_);
    if (first >= last) {
        return;
    }
    const int rowHeight = CallerRowHeight();
    // A row's frame is shared with the rows beside it: one line more each way.
    const int top = HeaderRowHeight() + (first - firstRow_) * (rowHeight);
    // The repainted area spans only the two columns, not the scroll bar.
    update(QRect(0, top, ColumnsWidth(), (last - first) * rowHeight + 1));
}

int CQueueInfoWnd::ColumnsWidth() const {
    return nameWidth_ + TimeColumnWidth(QFontMetrics(headerFont_));
}

QSize CQueueInfoWnd::FittedSize(const QRect& work, int& rows) {
    QSize content;
    GetContentSize(content);
    const int count = static_cast<int>(callers_.size());
    // The height is capped at the work area minus 2, and the 2 pixels are added back after the
    // cap.
    QSize size(content.width(), std::min(content.height(), work.height() - 2) + 2);
    // The rows the window holds whole, below the header; the others are reached by scrolling.
    const int room = (size.height() - 2 - HeaderRowHeight()) / CallerRowHeight();
    rows = std::clamp(room, 0, count);
    // When the work area cuts off rows that GetContentSize counted as fitting, the width still
    // makes room for the scroll bar.
    if (rows < count) {
        size.setWidth(ColumnsWidth() + kScrollBarWidth);
    }
    size.setWidth(std::min(size.width(), work.width() - 2));
    return size;
}

int CQueueInfoWnd::Place(const QPoint& at, int /*hasCaption*/, const QSize& /*closeBox*/) {
    const QRect work = WorkAreaAt(at);
    const int count = static_cast<int>(callers_.size());
    // This sets shownRows_ as it sizes the window, before firstRow_ is clamped against it.
    const QSize size = FittedSize(work, shownRows_);
    firstRow_ = std::clamp(firstRow_, 0, std::max(0, count - shownRows_));
    QPoint topLeft = KeepInsideWorkArea(at, size, work);
    AdjustPosition(topLeft);
    ShowAt(topLeft, size);
    UpdateScrollBar();
    // This starts the one-second tick that OnTimer turns into a repaint of the waiting times.
    Timers().Set(kRefreshTimer, 1000);
    return 1;
}

void CQueueInfoWnd::UpdateScrollBar() {
    if (!bar_) {
        return;
    }
    const int count = static_cast<int>(callers_.size());
    // When every caller is in view, the bar is hidden and its range is left as it was.
    if (shownRows_ >= count) {
        bar_->hide();
        return;
    }
    const int top = HeaderRowHeight();
    bar_->setGeometry(ColumnsWidth(), top, kScrollBarWidth, height() - top - 1);
    ScrollInfo info;
    info.mask = ScrollInfo::kRange | ScrollInfo::kPage | ScrollInfo::kPos;
    info.min = 0;
    // The range covers every caller and the page is the rows in view, which matches the limit of
    // count - shownRows_ that Scroll keeps to.
    info.max = count - 1;
    info.page = static_cast<uint32_t>(shownRows_);
    info.pos = firstRow_;
    bar_->SetScrollInfo(info, true);
    bar_->show();
}

void CQueueInfoWnd::Scroll(int code, int position) {
    // An end-of-scroll code moves nothing, and with no whole rows in view there is nothing to
    // scroll.
    if (code == SB_ENDSCROLL || shownRows_ <= 0) {
        return;
    }
    const int limit = std::max(0, static_cast<int>(callers_.size()) - shownRows_);
    // Only the thumb codes carry a position; the line and page codes move from firstRow_ in steps
    // of 1 and shownRows_, within 0..limit.
    const int track = code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? position : 0;
    const int next = NextScrollPosition(code, firstRow_, 0, limit, 1, shownRows_, track);
    if (next == firstRow_) {
        return;
    }
    firstRow_ = next;
    if (bar_) {
        bar_->SetPos(firstRow_, true);
    }
    // A scroll shifts every row in view, so the whole window is repainted rather than single rows.
    update();
}

void CQueueInfoWnd::wheelEvent(QWheelEvent* event) {
    // The pop-up never takes the focus, but the wheel goes to the window under the pointer.
    ScrollByWheel(event->angleDelta().y(), [this](int code) { Scroll(code); });
    // The event is accepted so the wheel is not passed on to the parent widget.
    event->accept();
}

void CQueueInfoWnd::Close() {
    if (IsWindowCreated()) {
        // The timer is killed before the window goes, so no tick repaints a window that no longer
        // exists.
        Timers().Kill(kRefreshTimer);
        DestroyWindow();
    }
}

void CQueueInfoWnd::GetContentSize(QSize& size) {
    // The content is at most kMostRows rows high, and it is widened by the scroll bar only when
    // more callers than that wait.
    const int rows = std::min(static_cast<int>(callers_.size()), kMostRows);
    const int bar = static_cast<int>(callers_.size()) > kMostRows ? kScrollBarWidth : 0;
    size = QSize(ColumnsWidth() + bar, rows * CallerRowHeight() + HeaderRowHeight());
}

QRect CQueueInfoWnd::TimeCells() const {
    // The rectangle starts one pixel left of the split to take in the frame line it shares with
    // the name cells, and its height covers the rows in view plus the bottom line.
    const int split = nameWidth_;
    return QRect(split - 1, HeaderRowHeight(), ColumnsWidth() - split + 1,
                 shownRows_ * CallerRowHeight() + 1);
}

void CQueueInfoWnd::OnTimer(uint32_t id) {
    if (id == kRefreshTimer) {
        // The waiting times advance; nothing else of the pop-up changes.
        repaint(TimeCells());
    }
    // The base class still gets every timer id, including this one.
    CPopupInfoWnd::OnTimer(id);
}

void CQueueInfoWnd::DrawBackground(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, kFill);
    Frame(painter, rect);
}

void CQueueInfoWnd::paintEvent(QPaintEvent* event) {
    // While the entrance animation runs or the window is layered, the base class paints the whole
    // pop-up.
    if (!IsAnimated() || AnimationFrame() >= 0 || IsLayered()) {
        // The entrance draws the whole pop-up.
        CPopupInfoWnd::paintEvent(event);
        return;
    }
    // Afterwards a paint draws what it was asked for: a row that changed, the waiting times.
    QPainter painter(this);
    // Clipping to the asked region lets DrawContent skip any cell that lies outside it.
    painter.setClipRegion(event->region());
    DrawBackground(painter, rect());
    DrawContent(painter);
}

void CQueueInfoWnd::DrawContent(QPainter& painter) {
    // Without a clip (a picture of the whole pop-up) everything is drawn.
    const QRect asked = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect()
                                              : QRect(0, 0, 1 << 20, 1 << 20);
    painter.setFont(headerFont_);
    const QFontMetrics metrics(headerFont_);
    const int width = ColumnsWidth();
    const int split = nameWidth_;
    const int headerHeight = HeaderRowHeight();
    const QRect callerHeader(0, 0, split, headerHeight);
    // Over the scroll bar too, while there is one.
    const int headerWidth = bar_->isVisible() ? width + kScrollBarWidth : width;
    const QRect durationHeader(split, 0, headerWidth - split, headerHeight);
    if (asked.intersects(QRect(0, 0, headerWidth, headerHeight))) {
        for (const QRect& cell : {callerHeader, durationHeader}) {
            Frame(painter, cell);
            DrawCaption(painter, cell);
        }
        painter.setPen(Qt::white);
        painter.drawText(callerHeader.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         Resources::String(StringId::kCallerTitle));
        painter.drawText(durationHeader.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         Resources::String(StringId::kDurationTitle));
    }

    const int rowHeight = CallerRowHeight();
    // One wall-clock reading serves every row, so all the times in one paint agree.
    const int64_t now = clock_->WallSeconds();
    int y = headerHeight;
    // The loop runs from firstRow_ over at most shownRows_ rows and stops at the last caller.
    const auto last = std::min(callers_.size(), static_cast<size_t>(firstRow_ + shownRows_));
    for (size_t row = static_cast<size_t>(firstRow_); row < last; ++row) {
        const QueueCaller& caller = callers_[row];
        // Each cell is one pixel taller than a row, and y steps back by one, so neighbouring rows
        // share a frame line.
        const int bottom = y + rowHeight + 1;
        const QRect nameCell(0, y, split, bottom - y);
        // The time cell starts one pixel left of the split so that it overlaps the name cell's
        // right frame line.
        const QRect timeCell(split - 1, y, width - split + 1, bottom - y);
        if (asked.intersects(nameCell)) {
            painter.fillRect(nameCell, kFill);
            Frame(painter, nameCell);
            painter.setPen(kCallerText);
            const QRect nameText(2, y, NameRoom(split), bottom - y);
            // The name was fitted to this width by FittedName, which caches the result until the
            // room changes.
            painter.drawText(nameText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             FittedName(row, nameText.width(), metrics));
        }
        if (asked.intersects(timeCell)) {
            painter.fillRect(timeCell, kFill);
            Frame(painter, timeCell);
            painter.setPen(kCallerText);
            const QRect timeText(split + 2, y, width - 2 - (split + 2), bottom - y);
            // The waiting time is now minus talkStart, formatted by TalkTimeText and elided if the
            // cell is too narrow.
            const QString time =
                metrics.elidedText(QString::fromStdString(TalkTimeText(now - caller.talkStart)),
                                   Qt::ElideRight, timeText.width());
            painter.drawText(timeText, Qt::AlignCenter | Qt::TextSingleLine, time);
        }
        y = bottom - 1;
    }
}
