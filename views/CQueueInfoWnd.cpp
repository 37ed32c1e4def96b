/*
 * Draws the pop-up that lists a queue's waiting callers under two framed header cells: one row per
 * caller with "name [number]" and the time since its talkStart on the pop-up's clock. ShowCallers
 * copies the callers and shows the window at a screen point. Place sizes the window from
 * GetContentSize, keeps it inside the work area and arms the one-second refresh timer, whose ticks
 * repaint so the times advance. Refresh repaints in place while the caller count stays the same,
 * else it places the window again at its top-left corner. Close stops the timer before it destroys
 * the window.
 */
#include "views/CQueueInfoWnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "shell/ShownText.h"
#include "views/CardRules.h"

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

// The rectangle is shrunk by one pixel on the right and bottom so a one-pixel pen stays inside it:
// a 200-wide cell is outlined on x 0 to 199.
void Frame(QPainter& painter, const QRect& rect) {
    painter.setPen(kBorder);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

}  // namespace

// A caller with display name "Sales" and number "201" gives "Sales [201]"; an empty display name
// gives "201".
std::string QueueCallerText(const QueueCaller& caller) {
    if (caller.displayName.empty()) {
        return caller.remoteParty;
    }
    return caller.displayName + " [" + caller.remoteParty + "]";
}

// Waiting times count on the steady clock until SetClock replaces it. With leave notify on, the
// pop-up reports the pointer leaving it to the owner's notify target.
CQueueInfoWnd::CQueueInfoWnd(QWidget* parent)
    : CPopupInfoWnd(parent),
      clock_(&Clock::Steady()),
      headerFont_(ArialPoints(9)),
      callerFont_(ArialPoints(8.5)) {
    setObjectName("queueInfo");
    setAccessibleName("Queue callers");
    SetKind(kQueueCallers);
    SetAnimation(0, 10, 100);
    SetLeaveNotify(true);
}

CQueueInfoWnd::~CQueueInfoWnd() = default;

// Each row is its font's height plus 2 pixels, so the pop-up's height follows the fonts.
int CQueueInfoWnd::HeaderRowHeight() const {
    return QFontMetrics(headerFont_).height() + 2;
}

int CQueueInfoWnd::CallerRowHeight() const {
    return QFontMetrics(callerFont_).height() + 2;
}

// The callers are copied before Show because Show places the window, and Place measures the height
// from callers_.
int CQueueInfoWnd::ShowCallers(QWidget* owner, const TargetHandle& notify,
                               const std::vector<QueueCaller>& callers, const QPoint& screenPoint) {
    SetOwner(owner, notify);
    callers_ = callers;
    return Show(screenPoint, false);
}

// With an unchanged count the running timer keeps going. With another count the timer is killed
// and Place arms it again after resizing the window from its current top-left.
void CQueueInfoWnd::Refresh(const std::vector<QueueCaller>& callers) {
    const size_t before = callers_.size();
    callers_ = callers;
    if (callers_.size() == before) {
        repaint();
        return;
    }
    Timers().Kill(kRefreshTimer);
    update();
    Place(geometry().topLeft(), 0, QSize(kCloseBoxSize, kCloseBoxSize));
}

// With a 17-pixel header and 16-pixel rows, 3 callers give a content size of 200 x 65. On a tall
// work area the window is 200 x 67. A work area only 50 high caps the height at 48 + 2 = 50.
int CQueueInfoWnd::Place(const QPoint& at, int /*hasCaption*/, const QSize& /*closeBox*/) {
    QSize content;
    GetContentSize(content);
    const QRect work = WorkAreaAt(at);
    const QSize size(std::min(content.width(), work.width() - 2),
                     std::min(content.height(), work.height() - 2) + 2);
    QPoint topLeft = KeepInsideWorkArea(at, size, work);
    AdjustPosition(topLeft);
    ShowAt(topLeft, size);
    Timers().Set(kRefreshTimer, 1000);
    return 1;
}

// Nothing happens when no window exists. Otherwise the refresh timer stops before the window goes.
void CQueueInfoWnd::Close() {
    if (IsWindowCreated()) {
        Timers().Kill(kRefreshTimer);
        DestroyWindow();
    }
}

// No callers leaves only the header row's height.
void CQueueInfoWnd::GetContentSize(QSize& size) {
    size = QSize(kWidth, static_cast<int>(callers_.size()) * CallerRowHeight() + HeaderRowHeight());
}

// The base class still gets every id, its own timers included.
void CQueueInfoWnd::OnTimer(uint32_t id) {
    if (id == kRefreshTimer) {
        // The waiting times advance.
        repaint();
    }
    CPopupInfoWnd::OnTimer(id);
}

void CQueueInfoWnd::DrawBackground(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, kFill);
    Frame(painter, rect);
}

void CQueueInfoWnd::DrawContent(QPainter& painter) {
    painter.setFont(headerFont_);
    const QFontMetrics metrics(headerFont_);
    // The duration column is as wide as "00:00:00" in the header font plus 10 pixels. An advance
    // of 50 puts the split at 140 and makes the duration header 60 wide.
    const int d = metrics.horizontalAdvance(QStringLiteral("00:00:00"));
    const int split = kWidth - d - 10;
    const int headerHeight = HeaderRowHeight();
    const QRect callerHeader(0, 0, split, headerHeight);
    const QRect durationHeader(split, 0, kWidth - split, headerHeight);
    for (const QRect& cell : {callerHeader, durationHeader}) {
        Frame(painter, cell);
        DrawCaption(painter, cell);
    }
    painter.setPen(Qt::white);
    painter.drawText(callerHeader.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Caller"));
    painter.drawText(durationHeader.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Duration"));

    const int rowHeight = CallerRowHeight();
    const int64_t now = clock_->WallSeconds();
    int y = headerHeight;
    for (const QueueCaller& caller : callers_) {
        // Rows are one pixel taller than rowHeight, and the next starts at bottom - 1, so
        // neighbouring rows share one border line. With header 17 and rows 16, the first row spans
        // 17 to 34 and the second starts at 33.
        const int bottom = y + rowHeight + 1;
        const QRect nameCell(0, y, split, bottom - y);
        // The time cell starts one pixel left of the split so its left border overlaps the name
        // cell's right border.
        const QRect timeCell(split - 1, y, kWidth - split + 1, bottom - y);
        painter.fillRect(nameCell, kFill);
        painter.fillRect(timeCell, kFill);
        Frame(painter, nameCell);
        Frame(painter, timeCell);
        painter.setPen(kCallerText);
        // Names from the exchange are plain text.
        const QRect nameText(2, y, split - 2 - 2, bottom - y);
        // The name is shortened to the cell width less the 2-pixel margins on both sides.
        const QString name = ShownLine(QueueCallerText(caller), metrics, nameText.width());
        painter.drawText(nameText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        const QRect timeText(split + 2, y, kWidth - 2 - (split + 2), bottom - y);
        // The waiting time is now minus talkStart in seconds, cut with an ellipsis if the cell is
        // too narrow.
        const QString time =
            metrics.elidedText(QString::fromStdString(TalkTimeText(now - caller.talkStart)),
                               Qt::ElideRight, timeText.width());
        painter.drawText(timeText, Qt::AlignCenter | Qt::TextSingleLine, time);
        y = bottom - 1;
    }
}
