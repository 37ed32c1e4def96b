#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "controls/NumberedTimers.h"
#include "platform/qt/PointerSource.h"

class CCardListCtrl;
class CHalyxCard;
class CHalyxScrollBar;
class CWindowScroller;
struct WatchedPhone;

// Holds the card list and its scroll bar, scrolls by wheel and, while a dragged card stays at
// an edge, by itself. GUI thread.
class CCardContainerWnd final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBarWidth = 10;
    enum Timer : uint32_t { kAutoScrollTimer = 1 };

    // pointer: where the cards read the pointer (outlives the container).
    explicit CCardContainerWnd(QWidget* parent = nullptr,
                               const PointerSource& pointer = PointerSource::Screen());
    ~CCardContainerWnd() override;

    CCardListCtrl& List() { return *list_; }
    const CCardListCtrl& List() const { return *list_; }
    CHalyxScrollBar& Bar() { return *bar_; }
    CWindowScroller& Scroller() { return *scroller_; }

    void RefreshCard(WatchedPhone& phone);
    // One notch of the wheel (a delta of 120) moves the cards by the platform's wheel lines, a
    // third of a card row each; finer deltas move them in proportion, and no delta moves them
    // past the list's ends. 0 when the wheel was handled, 1 when there is nothing to scroll.
    int OnMouseWheel(int64_t delta);
    int WheelNotchPixels() const;
    void SetAutoScroll(int direction, bool on, CHalyxCard* card);
    bool IsAutoScrollActive() const { return autoScrollActive_; }
    void OnTimer(uint32_t id);
    NumberedTimers& Timers() { return timers_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kWheelNotch = 120;
    // Pixels a 10 ms tick of the edge scrolling moves the cards.
    static constexpr int kAutoScrollStep = 5;

    void OnVScroll(int code, int step);
    // Down for positive pixels.
    void ScrollBy(int pixels);

    CHalyxScrollBar* bar_ = nullptr;  // child
    CCardListCtrl* list_ = nullptr;   // child
    std::unique_ptr<CWindowScroller> scroller_;
    int autoScrollDirection_ = 0;
    bool autoScrollActive_ = false;
    QPointer<CHalyxCard> autoScrollCard_;
    int autoScrollTop_ = 0;
    // What the wheel turned beyond the last whole pixel, in notch units times pixels.
    int64_t wheelRest_ = 0;
    NumberedTimers timers_;
};
