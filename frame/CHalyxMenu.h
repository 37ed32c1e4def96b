#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "controls/NumberedTimers.h"
#include "frame/GuiItem.h"
#include "platform/StringId.h"

struct WinLayout;

// One picture button of the hover menu: the on picture is the primary image, then on and
// hovered, off, off and hovered; the item's id is its pane kind (8 and 9 are the arrows).
struct HoverMenuItem : GuiItem {
    int pressed = 0;
    StringId labelId{};
    int hovered = 0;

    int Kind() const { return id; }
    int IsOn() const { return showPrimaryImage; }
    void SetOn(int on) { showPrimaryImage = on; }
    // The picture of the item's state.
    const QImage& Picture() const;
};

// The pane chooser: a 70-pixel strip of picture buttons, one per pane kind, shown over the
// frame's hover band. Each button shows whether its pane is open and opens or closes it through
// the frame; at most four panes are open and the three contact sources replace one another. It
// rolls up into view, highlights the button under the mouse and scrolls with arrow buttons when
// it is too narrow. GUI thread only.
class CHalyxMenu final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 70;
    static constexpr int kItemCount = 8;
    static constexpr int kSmsItem = 6;
    static constexpr int kLeftArrow = 8;
    static constexpr int kRightArrow = 9;
    // Timer 1 rolls the strip up into view on its first showing.
    static constexpr uint32_t kTimerRollUp = 1;
    static constexpr int kRollUpIntervalMs = 10;

    explicit CHalyxMenu(QWidget* parent = nullptr);
    ~CHalyxMenu() override;

    // What the menu reads and asks of the frame.
    void SetLayoutSource(std::function<WinLayout*()> layout) { layout_ = std::move(layout); }
    void SetShowPane(std::function<void(int kind, bool open)> show) { showPane_ = std::move(show); }
    // The mouse left the strip.
    void SetLeaveHandler(std::function<void()> leave) { leave_ = std::move(leave); }

    // Shows the strip at rect (the parent's coordinates, 70 pixels high); false when it cannot.
    bool ShowAt(const QRect& rect);
    // Hides the strip and frees its pictures; the frame hides the menu this way.
    void DestroyWindow();
    bool IsShown() const { return isVisible(); }
    // The frame changed a pane: the item shows it (repainted only on a change).
    void SetItemOn(int kind, bool on);
    void SetRegion(QSize size, bool redraw);
    void Layout(int width, int height);
    void OnTimer(uint32_t id);

    const HoverMenuItem& Item(int index) const { return items_[index]; }
    bool IsScrollMode() const { return scrollMode_; }
    int ScrollOffset() const { return scrollOffset_; }
    int VisibleCount() const { return visibleCount_; }
    int RowWidth() const { return rowWidth_; }
    bool IsRolledUp() const { return shown_; }
    // Where an item's label is drawn (the strip's coordinates), and the labels' font.
    QRect LabelRect(int kind) const;
    QFontMetrics LabelMetrics() const { return QFontMetrics(labelFont_); }
    // What the strip tells the operator (the tip beside an item), empty when it tells nothing.
    const QString& Notice() const { return notice_; }

    // The strip's choices as the frame's menu offers them to the keyboard: each pane kind the
    // strip shows, its label, whether it is open, and whether it may open now (at most four
    // panes; a contact source replaces the one open).
    struct PaneChoice {
        int kind = 0;
        QString label;
        bool open = false;
    };
    std::vector<PaneChoice> PaneChoices() const;
    // Opens or closes the pane as a click on its item does; false when it may not open.
    bool TogglePane(int kind);
    // The pane's name as the strip labels it and the Panes menu offers it.
    QString PaneLabel(int kind) const;
    // Why the closed pane may not open now ("At most four panes can be open..."); empty when it
    // may.
    QString RefusalOf(int kind) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ComputeMetrics();
    void PrepareDC();
    void FreeStrips();
    void DrawTo(QPainter& painter);
    void RenderContent(QPainter& painter, const QRect& rect);
    WinLayout* CurrentLayout() const;
    bool IsPaneOn(int kind) const;
    int CountPanesOn() const;
    // Whether the closed pane may open beside those open now.
    bool MayOpen(int kind) const;
    // The item (kind 0 to 9) under a point; -1 for none.
    int ItemAt(QPoint point) const;
    // Places the item with its picture's centre at x.
    void PlaceItem(int kind, int centre);
    // How far an item reaches left and right of its picture's centre, its label included.
    int ReachLeft(int kind) const;
    int ReachRight(int kind) const;
    // What an item's look changes: its picture and its label.
    QRect ItemArea(int kind) const;
    // Opens or closes the item's pane, the strip's look with it.
    void SwitchItem(int kind);
    // A fifth pane is refused: the tip beside its item says why.
    void TellPanesAreFull(int kind);
    void UpdateCursor(QPoint point);

    std::function<WinLayout*()> layout_;
    std::function<void(int, bool)> showPane_;
    std::function<void()> leave_;
    NumberedTimers timers_;
    std::array<HoverMenuItem, 10> items_;
    // Each item's label width, and the distance from its picture's centre to the next shown
    // item's (0 for the last): neighbouring labels keep kLabelGap apart, pictures kSpacing.
    std::array<int, kItemCount> labelWidths_{};
    std::array<int, kItemCount> steps_{};
    QString notice_;
    int refused_ = -1;  // the item whose press was refused, until the button is up
    QImage base_;
    std::array<QImage, 4> strips_;  // on and hovered, on, off and hovered, off
    QFont labelFont_;
    int rowWidth_ = 0;
    int fullWidth_ = 0;
    int labelLine_ = 0;
    bool scrollMode_ = false;
    int scrollOffset_ = 0;
    int visibleCount_ = 0;
    bool shown_ = false;
    int rolledRows_ = 0;
};
