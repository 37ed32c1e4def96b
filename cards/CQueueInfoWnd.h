#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/CPopupInfoWnd.h"
#include "history/HistoryParty.h"
#include "platform/Clock.h"
#include "watch/QueueCallerMap.h"

class CHalyxScrollBar;
class QWheelEvent;

// The callers waiting in a watched queue with their waiting times, repainted every second while
// open. One exists for all cards; a card shows it for itself. However many wait, it shows at
// most kMostRows of them at a time, and the wheel and its scroll bar reach the others; it is as
// wide as the callers' names need, up to kMostWidth. Only the rows in view are painted. A queue
// of a thousand callers changes hundreds of times a second: each caller's name is measured and
// fitted once, a refresh takes in only the callers that changed and repaints only their rows in
// view, and a paint draws only what it was asked for. GUI thread.
class CQueueInfoWnd : public CPopupInfoWnd {
    Q_OBJECT

public:
    static constexpr uint32_t kRefreshTimer = 4;
    // The width with short names, and the most the names may widen it to.
    static constexpr int kWidth = 200;
    static constexpr int kMostWidth = 400;
    static constexpr int kMostRows = 15;
    static constexpr int kScrollBarWidth = 10;
    static constexpr int kScrollBarId = 1;

    explicit CQueueInfoWnd(QWidget* parent = nullptr);
    ~CQueueInfoWnd() override;

    // The clock the waiting times count on (the process's clock until set); it outlives the
    // pop-up.
    void SetClock(const Clock& clock) { clock_ = &clock; }

    // Shows a copy of the callers at the screen point for the owner, the first of them at the
    // top; 1 when shown.
    int ShowCallers(QWidget* owner, const TargetHandle& notify,
                    const std::vector<QueueCaller>& callers, const QPoint& screenPoint);
    // Takes the new callers: the rows in view that changed are repainted; a pop-up whose size
    // the callers change keeps its top-left corner and takes the new size. The rows in view stay
    // where they were as far as the callers reach.
    void Refresh(const std::vector<QueueCaller>& callers);
    const std::vector<QueueCaller>& Callers() const { return callers_; }
    bool IsShown() const { return IsWindowCreated() && isVisible(); }
    int HeaderRowHeight() const;
    int CallerRowHeight() const;

    // The callers in view: the first of them and how many.
    int FirstShownRow() const { return firstRow_; }
    int ShownRows() const { return shownRows_; }
    // Moves the rows in view by a scroll-bar code (a line is one caller, a page the rows in
    // view; position: where the thumb was dragged to).
    void Scroll(int code, int position = 0);
    // Shown while not every caller is in view.
    CHalyxScrollBar* ScrollBar() const { return bar_; }

    int Place(const QPoint& anchor, int hasCaption, const QSize& closeBox) override;
    void Close() override;
    void GetContentSize(QSize& size) override;
    void DrawBackground(QPainter& painter, const QRect& rect) override;
    void DrawContent(QPainter& painter) override;
    void OnTimer(uint32_t id) override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the pop-up keeps of a caller beside it: the width its text asks of the name column,
    // and its text as last fitted into the column (for the room given).
    struct Row {
        int width = 0;
        int fittedRoom = -1;
        QString fitted;
    };

    // The rows a refresh replaced: from first (-1 when none changed), count new ones in place of
    // as many or of another number (then the rows below moved).
    struct Changed {
        int first = -1;
        int count = 0;
    };
    // Takes the callers over, measuring only those that differ from the ones held: the callers
    // both lists share at their starts and ends stay.
    Changed TakeCallers(const std::vector<QueueCaller>& callers);
    // The width the caller's text asks of the name column, kept between what kWidth and
    // kMostWidth leave for it.
    int MeasureName(const QueueCaller& caller) const;
    // The name column's width: the widest the callers ask for.
    void UpdateNameWidth();
    // The caller's text fitted into the name column.
    const QString& FittedName(size_t row, int room, const QFontMetrics& metrics);
    // The window's size over that work area, and how many rows it shows whole.
    QSize FittedSize(const QRect& work, int& rows);
    // Repaints those of count rows from row on that are in view.
    void UpdateRows(int row, int count);
    // The width of the two columns.
    int ColumnsWidth() const;
    // The waiting times of the rows in view.
    QRect TimeCells() const;
    void UpdateScrollBar();

    const Clock* clock_;
    std::vector<QueueCaller> callers_;
    // One for each caller.
    std::vector<Row> rows_;
    // How many callers ask for each name-column width.
    std::map<int, int> widths_;
    QFont headerFont_;
    QFont callerFont_;
    int nameWidth_ = 0;
    int firstRow_ = 0;
    int shownRows_ = 0;
    CHalyxScrollBar* bar_ = nullptr;  // child widget
};

// A caller as the other lists show a party: the name (without the quotes it may carry) and the
// number, which is the caller's address up to its "@". A name that only repeats the number is
// no name.
HistoryParty QueueCallerParty(const QueueCaller& caller);
// A caller's line as a whole: "name number", or the number alone without a name.
std::string QueueCallerText(const QueueCaller& caller);
