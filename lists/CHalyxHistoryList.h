#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/CXeScrollBarBase.h"
#include "controls/NumberedTimers.h"
#include "controls/PopupLeaveTarget.h"
#include "frame/DragDropMessages.h"
#include "history/HistoryParty.h"
#include "lists/HistoryListColumns.h"
#include "paneids/FrameIds.h"
#include "platform/TargetHandle.h"
#include "platform/qt/PointerSource.h"
#include "popups/HistoryTexts.h"
#include "popups/HoverPopup.h"
#include "store/Rect.h"

class Clock;

class QPainter;

// The owner-drawn list behind the call-history, message and voice-mail views: the row font and
// height, the column table, the rows the last fill laid out, the link to the skinned scroll bar
// beside it (the hosting pane owns the bar and answers its codes), selection by click, the
// resize rules, the resting-pointer pop-up and the double-click hand-over of a row's number to
// the dialer and the messenger, and the selected row's number as a drag source. Rows are named by
// id: the selection and the hover row are ids, and a fill that no longer lists them drops them.
// GUI thread.
class CHalyxHistoryList : public QWidget, public DragDropWindow {
    Q_OBJECT

public:
    // One laid-out row: its id and its rectangle at scroll position 0.
    struct ListRow {
        int64_t id = 0;
        Rect rect;
    };

    static constexpr uint32_t kTimerHover = HoverPopup::kHoverTimer;
    // Looks where the pointer is while a pop-up is open or about to open.
    static constexpr uint32_t kTimerPointerWatch = HoverPopup::kWatchTimer;
    // The panes a double-clicked number goes to, in this order.
    static constexpr int kDialerId = kIdDialer;
    static constexpr int kMessengerId = kIdMessenger;
    // Colours every list uses.
    static constexpr uint32_t kSelectionColour = 0xC6E0A0;  // RGB(160, 224, 198)

    ~CHalyxHistoryList() override;

    // Makes the row font, places the list in its parent with the control id and measures the
    // row height. Each list's CreateList calls it and loads its pictures.
    bool Create(QWidget* parent, int controlId);
    virtual bool CreateList(QWidget* parent, int controlId) = 0;

    // Fill, scroll bar, repaint.
    void Reload();
    void UpdateScrollBar();
    void SetScrollBar(CXeScrollBarBase* bar);
    CXeScrollBarBase* ScrollBar() const { return scrollBar_; }
    int ScrollPosition() const;
    // Where WM_MF_SET_PHONE_NUMBER and the lists' other requests go.
    void SetMainWindow(TargetHandle mainWindow) { mainWindow_ = std::move(mainWindow); }
    const TargetHandle& MainWindow() const { return mainWindow_; }

    // ---- what each list supplies ----
    virtual void FillList() = 0;
    virtual void OnRowSelected(int64_t /*id*/) {}
    virtual void Draw(QPainter& /*painter*/) {}
    virtual void ClearRows() {}
    virtual int GetRowHeight() const { return rowHeight_; }
    // The number a drag of the selected row carries; true when it is not empty. Marks a drag
    // as running (no pop-up until the main frame clears it).
    virtual bool GetDragText(std::string& text) = 0;
    // The answer to the drag manager's question after a press: may the press start a text drag.
    virtual bool AllowTextDrag() const = 0;
    // The drag manager asks whether a press may start a text drag (never a picture); the frame
    // has the payload made when the drag starts and ends the drag with an abort.
    int64_t OnDragDropMessage(const DragDropMessage& message) override;
    // Selection by click; the lists may extend it.
    virtual void OnLButtonDown(const QPoint& point);
    // The hover timer, the pointer watch and the lists' own timers (tests call it).
    virtual void OnTimer(uint32_t id);
    // The pop-up tells the list that the pointer left it.
    void OnPopupMouseLeave();

    // ---- state ----
    // The list's data changed (or it was resized): the next fill builds the rows again.
    void MarkForRefill() { refillMark_ = true; }
    // The main frame fetched the drag text and the drop or abort has not come yet: no pop-up
    // opens meanwhile.
    bool IsDragRunning() const { return dragRunning_; }
    // The last press or release did not land on an icon cell.
    bool IsClickOnText() const { return clickOnText_; }
    // The messenger slides its lists to a new place: a hidden scroll bar stays hidden, and the
    // message lists keep the rows they hold, until the slide ends.
    void SetResizing(bool on) { resizeMark_ = on; }
    bool IsResizing() const { return resizeMark_; }

    const std::vector<ListRow>& Rows() const { return rows_; }
    int ContentHeight() const { return contentHeight_; }
    std::optional<int64_t> Selected() const { return selected_; }
    const HoverTracker& Hover() const { return hover_.Tracker(); }
    const HistoryListColumns& Columns() const { return columns_; }
    const QFont& RowFont() const { return font_; }
    NumberedTimers& Timers() { return timers_; }
    // The row under a point of the list (scroll included); none outside every row.
    const ListRow* RowAt(const QPoint& point) const;
    // The row's rectangle on the screen (moved up by the scroll position).
    QRect ScreenRect(const Rect& rect) const;
    // Selects the row with the id (none clears the selection) as a click on it does, without
    // taking the focus; false when the list has no such row.
    bool SelectRow(std::optional<int64_t> id);
    // Moves the selection by step rows (the first or the last row when none is selected), stops
    // at the ends and scrolls the row into view, as the arrow keys do.
    void MoveSelection(int step);
    // What the last paint put on the screen.
    QImage RenderList();
    // The clock whose calendar time says which day is today (the system's until one is set; it
    // must outlive the list).
    void SetClock(const Clock& clock);
    // What a row shows of a time, today being the clock's (RowTimeText).
    std::string RowTime(int64_t seconds) const;
    // Today by the clock (LocalDayOf), and the clock's time.
    int64_t Today() const;
    int64_t Now() const;

protected:
    // pointer: where the list reads the pointer (outlives the list).
    CHalyxHistoryList(HistoryListColumns columns, QWidget* parent,
                      const PointerSource& pointer = PointerSource::Screen());

    // The rows of a fill, in display order; the selection and the hover row that are no longer
    // among them are dropped. A selected row that goes while the list has the keyboard leaves the
    // selection on the row in its place (the one before it when it was the last).
    void SetRows(std::vector<ListRow> rows, int contentHeight);
    // The first row that can be visible at the scroll offset (rows are in display order).
    size_t FirstVisibleRow(int offset) const;
    const ListRow* FindRow(int64_t id) const;
    // The row after the one with the id, else the one before it; none when it is alone or gone.
    std::optional<int64_t> NeighbourOf(int64_t id) const;
    void Select(std::optional<int64_t> id) { selected_ = id; }
    bool IsRefillMarked() const { return refillMark_; }
    void ClearRefillMark() { refillMark_ = false; }
    // The main frame fetches the drag text: a drag runs until the drop or the abort.
    void MarkDragRunning() { dragRunning_ = true; }
    // A press or release landed on text, or a press hit an icon cell of the list.
    void MarkClickOnText() { clickOnText_ = true; }
    void ClearClickOnText() { clickOnText_ = false; }

    // The list's pop-up: shown for a row at a screen point (false when it could not be), closed,
    // and whether its window exists.
    virtual bool ShowPopup(int64_t id, const QPoint& globalPoint) = 0;
    virtual void ClosePopup() = 0;
    virtual QWidget* PopupWindow() const = 0;
    bool PopupShown() const { return hover_.PopupShown(); }
    // The part of a row the pointer must rest on; the whole row unless a list says otherwise.
    virtual bool InHoverArea(const ListRow& row, const QPoint& point) const;
    // The number a double-click on the row hands to the dialer and the messenger.
    virtual std::string RowNumber(int64_t id) const = 0;
    // Return on the selected row: what a double-click does, unless the list does more.
    virtual void OnReturnKey(int64_t id);
    // Delete on the selected row: what the row's delete cell does, question and all; nothing
    // where a row has none.
    virtual void OnDeleteKey(int64_t /*id*/) {}
    // The flexible column follows the width.
    HistoryListColumns& MutableColumns() { return columns_; }
    // The width of a text in the row font.
    int TextWidth(const std::string& text) const;
    // Widths of texts that differ in their digits only (times, durations, sizes): each shape is
    // measured once, its digits all taken as wide as the font's widest, so that no text of that
    // shape is wider than its measure.
    class DigitShapeWidths {
    public:
        explicit DigitShapeWidths(const CHalyxHistoryList& list);
        int Width(const std::string& text);

    private:
        const CHalyxHistoryList& list_;
        char widestDigit_ = '0';
        std::unordered_map<std::string, int> measured_;
    };
    // What a party cell of that width shows of the party (FitPartyText's choice, shown as
    // ShownPartyLine shows it), measured with the metrics the row is drawn with.
    static QString FitPartyCell(const HistoryParty& party, int width, const QFontMetrics& metrics);
    // Widens a column to the widest of these texts in the row font and the gap after it (after
    // Create, which makes the font).
    void FitColumnToTexts(int index, std::initializer_list<const char*> widest);
    // Sets the time column as wide as the widest texts of the kinds (as wide as "00:00:00" for
    // none); the flexible column is the caller's to fit after it.
    void FitTimeColumn(int index, const RowTimeKinds& kinds);
    // The handle the pop-up tells when the pointer leaves it.
    TargetHandle PopupNotifyTarget();
    // A drag fetched the text: the pop-up and the hover row go.
    void EndHoverForDrag();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Scrolls the list through its bar, as the bar's own codes do, until the row shows whole.
    void ScrollIntoView(int64_t id);

    QFont font_;
    QPointer<CXeScrollBarBase> scrollBar_;
    int rowHeight_ = 0;
    int contentHeight_ = 0;
    std::optional<int64_t> selected_;
    std::vector<ListRow> rows_;
    HistoryListColumns columns_;
    TargetHandle mainWindow_;
    PopupLeaveTarget popupNotify_{[this](int32_t) { OnPopupMouseLeave(); }};
    bool refillMark_ = true;
    bool dragRunning_ = false;
    bool clickOnText_ = true;
    bool resizeMark_ = false;
    NumberedTimers timers_;
    const PointerSource& pointer_;
    const Clock* clock_;
    HoverPopup hover_{*this, timers_, [this] { return PopupWindow(); }, [this] { ClosePopup(); },
                      pointer_};
};
