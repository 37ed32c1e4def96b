#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "controls/NumberedTimers.h"
#include "frame/DockDragState.h"
#include "frame/PaneHost.h"
#include "frame/PaneLayoutRules.h"

class CConsoleWndBase;
class CHalyxSplitter;

// The main frame's client area: it holds the docked panes, the watch view and the four splitters,
// lays the panes out on their sites from the window layout, opens and closes panes, keeps one
// pane active and swaps a dragged pane with the one it is dropped on. The frame places it inside
// its own border and caption. GUI thread only.
class FrameClientArea final : public QWidget, public PaneHost {
    Q_OBJECT

public:
    // Timer 2 waits for the slides of a dock swap to end before the panes are laid out again.
    static constexpr uint32_t kTimerDockSlide = 2;
    static constexpr int kDockSlideIntervalMs = 100;

    FrameClientArea(std::function<WinLayout*()> layout, QWidget* parent = nullptr);
    ~FrameClientArea() override;

    // Panes are added in the pane-list order: contacts, dialer, history, messenger, voice mail.
    // The area becomes their parent and their host.
    void AddPane(CConsoleWndBase* pane);
    void SetWatchView(QWidget* view);
    const std::vector<CConsoleWndBase*>& Panes() const { return panes_; }
    QWidget* WatchView() const { return watchView_; }
    CHalyxSplitter* Splitter(int index) const { return splitters_[index]; }

    // Called after each layout pass with the smallest outer frame size the panes allow.
    void SetMinimumSizeHandler(std::function<void(int width, int height)> handler) {
        minimumSize_ = std::move(handler);
    }
    // Called when a pane was opened or closed, and after each layout pass.
    void SetPaneShownHandler(std::function<void(int kind, bool open)> handler) {
        paneShown_ = std::move(handler);
    }
    void SetLayoutDoneHandler(std::function<void()> handler) { layoutDone_ = std::move(handler); }
    // Where the panes' notices for the desktop go.
    void SetDesktopNoticeHandler(
        std::function<void(DesktopNotifier::Kind, const ShownString&, const ShownString&)>
            handler) {
        desktopNotice_ = std::move(handler);
    }
    void SetFrameActive(bool active);

    void RecalcPaneLayout();
    void LayoutPanes();
    int CountOpenPanes();
    CConsoleWndBase* LastOpenPane() const { return lastOpenPane_; }
    // The pane that was active when it was last switched inactive; null until one was, or once
    // it is gone.
    CConsoleWndBase* LastActivePane() const;
    CConsoleWndBase* FindPaneByIndex(int kind) const;
    // Gives the keyboard to the open pane after (or before) the one that has it, coming round at
    // the end (F6 and Ctrl+Tab, with Shift backwards); the panes go column by column from the
    // left, each column from the top, with the card area among them while it holds a control.
    void FocusNextPane(bool forward);
    // The open pane, or the card area, that F6 goes to from the open pane: what takes the
    // keyboard once the pane closes. Null when there is no other.
    QWidget* NextInRound(const CConsoleWndBase& pane) const;
    // Gives the keyboard to an area of the round (a pane or the card area), as F6 does.
    void FocusArea(QWidget& area);
    void OnTimer(uint32_t id);
    bool IsTimerRunning(uint32_t id) const { return timers_.IsRunning(id); }
    // The layout's last splitter placements.
    const PaneLayoutRules::Splitters& SplitterPlacements() const { return placements_; }

    // ---- PaneHost ----
    WinLayout* Layout() override { return layout_(); }
    DockDragState& DockDrag() override { return dockDrag_; }
    bool IsFrameActive() const override { return frameActive_; }
    void ShowPane(int kind, bool open) override;
    bool FindDockTarget(CConsoleWndBase& dragged, CConsoleWndBase*& target) override;
    void OnPaneActivated(CConsoleWndBase& pane) override;
    void OnPaneDeactivated(CConsoleWndBase& pane) override;
    void OnDockDragEnd() override;
    void NotifyDesktop(DesktopNotifier::Kind kind, const ShownString& title,
                       const ShownString& text) override {
        if (desktopNotice_) {
            desktopNotice_(kind, title, text);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<PaneMetrics> Metrics() const;
    // The areas F6 goes round: the open panes, and the card area while it holds a control of its
    // own, in the order the eye reads the columns.
    std::vector<QWidget*> RoundAreas() const;
    void OnFocusMoved(QWidget* now);

    std::function<WinLayout*()> layout_;
    std::function<void(int, int)> minimumSize_;
    std::function<void(int, bool)> paneShown_;
    std::function<void()> layoutDone_;
    std::function<void(DesktopNotifier::Kind, const ShownString&, const ShownString&)>
        desktopNotice_;
    std::vector<CConsoleWndBase*> panes_;  // children of the area
    QPointer<QWidget> watchView_;
    std::array<CHalyxSplitter*, PaneLayoutRules::kSplitterCount> splitters_{};
    PaneLayoutRules::Splitters placements_;
    DockDragState dockDrag_;
    NumberedTimers timers_;
    CConsoleWndBase* lastOpenPane_ = nullptr;
    QPointer<CConsoleWndBase> lastActivePane_;
    bool frameActive_ = true;
    bool inLayout_ = false;
};
