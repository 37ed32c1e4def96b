#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "controls/MenuModel.h"
#include "controls/NumberedTimers.h"

class QPainter;

// The parts of a scroll bar, as hit-testing names them.
enum ScrollBarPart {
    kPartNone = 0,
    kPartTopArrow = 1,  // left arrow on a horizontal bar
    kPartBottomArrow = 2,
    kPartChannelBefore = 3,
    kPartChannelAfter = 4,
    kPartThumb = 5,
};

// The codes a scroll bar sends to its owner.
enum ScrollCode {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// The scroll information record: which fields count is in mask.
struct ScrollInfo {
    static constexpr uint32_t kSize = 28;
    enum Mask : uint32_t {
        kRange = 0x1,
        kPage = 0x2,
        kPos = 0x4,
        kDisableNoScroll = 0x8,
        kTrackPos = 0x10,
        kAll = kRange | kPage | kPos | kTrackPos,
    };
    uint32_t size = kSize;
    uint32_t mask = 0;
    int min = 0;
    int max = 0;
    uint32_t page = 0;
    int pos = 0;
    int trackPos = 0;
};

// What a scroll bar tells of itself: its rectangle on the screen, the arrow length, the
// thumb's ends along the bar, and the state of each of its six parts (the whole bar, top
// arrow, channel before, thumb, channel after, bottom arrow).
struct ScrollBarInfo {
    static constexpr uint32_t kSize = 60;
    enum State : uint32_t { kUnavailable = 0x1, kPressed = 0x8, kInvisible = 0x8000 };
    uint32_t size = kSize;
    QRect screenRect;
    int arrowLength = 0;
    int thumbTop = 0;
    int thumbBottom = 0;
    std::array<uint32_t, 6> states{};
};

// A scroll bar that behaves towards its owner like the standard control (the scroll-info
// calls, its range rules, the scroll codes on the scrolled signals) and computes its own
// geometry, so a derived class can paint it as it likes. The bar never moves its own position:
// the owner answers a code by setting the position. GUI thread.
class CXeScrollBarBase : public QWidget {
    Q_OBJECT

public:
    enum Style : uint32_t {
        kStyleVertical = 0x1,
        kStyleDisabled = 0x2,
        kStyleTabStop = 0x4,
        kStyleVisible = 0x8,
    };
    enum Timer : uint32_t {
        kTimerFirstRepeat = 1001,
        kTimerRepeat = 1002,
        kTimerFocusBlink = 1003,
    };
    static constexpr int kFirstRepeatMs = 200;
    static constexpr int kRepeatMs = 50;
    static constexpr int kFocusBlinkMs = 500;
    // The commands of the context menu.
    enum Command {
        kScrollUp = 4096,
        kScrollDown = 4097,
        kPageUp = 4098,
        kPageDown = 4099,
        kScrollHere = 4100,
        kNothing = 4101,
        kTop = 4102,
        kBottom = 4103,
    };
    static constexpr int kWheelNotch = 120;

    explicit CXeScrollBarBase(QWidget* parent = nullptr);
    ~CXeScrollBarBase() override;

    // Places the bar in its parent (which gets the codes), takes the orientation and enabled
    // state from the style and computes the geometry.
    virtual bool Create(uint32_t style, const QRect& rect, QWidget* parent, int id);

    // ---- the scroll-bar calls ----
    // Limited to minimum..highest; returns the previous position.
    int SetPos(int position, bool redraw);
    int GetPos() const { return pos_; }
    int GetRange(int& min, int& max) const;
    // Returns the previous position when the range moved it, else 0.
    int SetRange(int min, int max);
    int SetRangeRedraw(int min, int max);
    // 0 for a record of the wrong size.
    int GetScrollInfo(ScrollInfo& info) const;
    // Returns the position, 0 for a record of the wrong size.
    int SetScrollInfo(const ScrollInfo& info, bool redraw);
    // Asks the owner to scroll to the position (kept within the range), as the thumb dropped
    // there would: the thumb codes, then the end of the scroll.
    void ScrollTo(int position);
    // No arrow to disable enables the bar; any other flags disable it.
    int EnableArrows(uint32_t flags);
    int GetScrollBarInfo(ScrollBarInfo& info) const;

    // ---- state and geometry ----
    bool IsHorizontal() const { return horizontal_; }
    bool IsBarEnabled() const { return enabled_; }
    int Page() const { return static_cast<int>(page_); }
    int Highest() const { return highest_; }
    int TrackPos() const { return trackPos_; }
    double PixelsPerUnit() const { return pixelsPerUnit_; }
    const QRect& ThumbRect() const { return thumb_; }
    const QRect& TopArrowRect() const { return topArrow_; }
    const QRect& BottomArrowRect() const { return bottomArrow_; }
    const QRect& ChannelBeforeRect() const { return channelBefore_; }
    const QRect& ChannelAfterRect() const { return channelAfter_; }
    ScrollBarPart HitTest(const QPoint& point) const;
    ScrollBarPart PressedPart() const { return pressed_; }
    ScrollBarPart HoverPart() const { return hover_; }
    bool HasFocusFlag() const { return focus_; }
    bool FocusPhase() const { return focusPhase_; }
    // 1 disabled, 3 pressed, 4 under the pointer, else 2.
    int GetPartState(ScrollBarPart part) const;

    void SetArrowLength(int pixels) { arrowLength_ = pixels; }
    void SetMinThumbLength(int pixels) { minThumbLength_ = pixels; }
    void RecalcLayout();

    NumberedTimers& Timers() { return timers_; }
    void OnTimer(uint32_t id);

    // The context menu for a click at the client point (the point "Scroll Here" scrolls to).
    std::vector<MenuItemModel> PrepareContextMenu(const QPoint& clientPoint);
    void OnContextCommand(int command);

signals:
    // A code for the owner of a vertical bar; the position counts for the thumb codes only.
    void vScroll(int code, int position);
    // The same for a horizontal bar.
    void hScroll(int code, int position);

protected:
    // The painting of a derived bar; the base paints nothing.
    virtual void DrawScrollBar(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Send(int code, int position = 0);
    void ApplyRangeRules();
    void ReEnableIfSelfDisabled();
    void CalcThumb(int arrow, int channelLength);
    void MoveThumb(int pointer);
    void SetChannels();
    void RepeatPressedPart();
    void EndPress();
    int Along(const QPoint& point) const { return horizontal_ ? point.x() : point.y(); }
    int Start(const QRect& rect) const { return horizontal_ ? rect.left() : rect.top(); }
    int End(const QRect& rect) const {
        return horizontal_ ? rect.left() + rect.width() : rect.top() + rect.height();
    }
    QRect AxisRect(int start, int length) const;
    int PositionAt(int pixelsIntoChannel) const;

    bool enabled_ = true;
    bool focus_ = false;
    bool focusPhase_ = true;
    bool horizontal_ = false;
    bool tabStop_ = false;

    int pos_ = 0;
    int trackPos_ = 0;
    uint32_t page_ = 1;
    int min_ = 0;
    int max_ = 0;
    int highest_ = 0;
    bool selfDisabled_ = false;

    bool dragStarted_ = false;
    bool endScrollOwed_ = false;
    ScrollBarPart hover_ = kPartNone;
    ScrollBarPart pressed_ = kPartNone;
    QPoint menuPoint_;
    QPoint pointer_;
    int dragOffset_ = 0;

    QRect thumb_;
    QRect topArrow_;
    QRect bottomArrow_;
    QRect channelBefore_;
    QRect channelAfter_;
    double pixelsPerUnit_ = 0;
    int arrowLength_ = 0;
    int minThumbLength_ = 8;

    NumberedTimers timers_;
};
