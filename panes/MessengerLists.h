#pragma once

#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/SlideAnimation.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "platform/TargetHandle.h"

class CHalyxHistoryList;
class CHalyxScrollBar;
class CHistoryManager;
class Clock;
class NumberedTimers;
class QWidget;

// The messenger's two lists under its boxes: the conversation list of every message and, while
// an address is typed, the one-party list of that party's messages sliding open above it (the
// party filter follows the address box). Each list has its scroll bar beside it. The lists are
// children of the pane; the slide runs on the pane's numbered timer. GUI thread.
class MessengerLists {
public:
    // What the lists ask of the pane around them.
    class Pane {
    public:
        virtual ~Pane() = default;
        // Where the pane's content goes, in its coordinates.
        virtual QRect ListsArea() const = 0;
        // The bottom of the message box: the lists begin below it.
        virtual int MessageBoxBottom() const = 0;
        // A cancelled move of the pane stops the slide until it ends; the end clears it.
        virtual bool SlideStopped() const = 0;
        virtual void SlideEnded() = 0;
        // The pane repaints that band (the line above the lists moves with them).
        virtual void RepaintBand(const QRect& band) = 0;
    };

    // The timer that moves the lists one step of their slide, and its step.
    static constexpr uint32_t kTimerSlide = 100;
    static constexpr int kSlideStepMs = 10;
    // The lists' and their bars' control ids.
    static constexpr int kIdMessageList = 1093;
    static constexpr int kIdMessageListBar = 1094;
    static constexpr int kIdPartyList = 1139;
    static constexpr int kIdPartyListBar = 1140;

    // history may be null: the lists then show and filter nothing.
    MessengerLists(QWidget& owner, Pane& pane, NumberedTimers& timers, CHistoryManager* history);

    // Makes both lists and their bars; mainWindow gets the lists' requests, refresh refills both
    // (the one-party list deleted a message). False when a bar or the conversation list cannot
    // be made; the one-party list's own making is told by PartyListMade.
    bool Create(const TargetHandle& mainWindow, const Clock& clock, std::function<void()> refresh);

    // Lays the lists out, split with the one-party list open or not, sliding there or at once.
    void Layout(bool split, bool animate);
    // One step of the slide; the last one ends it and fills what shows.
    void OnSlideTimer();
    // The one-party list follows the address box's text.
    void FilterByParty(const std::string& text);

    // Refill mark, fill, scroll bar and repaint of one list.
    static void Refill(CHalyxHistoryList* list);
    // The conversation list, and the one-party list while a party is selected.
    void RefillShown();
    // Both lists, whatever shows.
    void RefillBoth();

    // A scroll-bar code of one of the two lists' bars.
    void OnVScroll(CHalyxScrollBar* bar, int code, int position);
    // The bar a wheel turned over the control with that id scrolls; none when no bar shows.
    CHalyxScrollBar* WheelBar(int controlId) const;

    bool PartyListMade() const { return partyMade_; }
    CHalyxHistoryList* MessageList() const;
    CFilteredMsgHistoryList* PartyList() const { return partyList_; }
    CHalyxScrollBar* MessageListBar() const { return listBar_; }
    CHalyxScrollBar* PartyListBar() const { return partyBar_; }
    const PointQueue& SlideQueue() const { return slideQueue_; }
    bool FilterActive() const { return filterActive_; }
    // The widget has the lists' keyboard: the focus is on one of them.
    bool HoldsFocus(const QWidget* widget) const;

private:
    CHalyxScrollBar* MakeBar(int id, const char* name);

    QWidget& owner_;
    Pane& pane_;
    NumberedTimers& timers_;
    CHistoryManager* history_;
    bool created_ = false;
    bool partyMade_ = false;
    SlideAnimation slide_;
    PointQueue slideQueue_;
    bool filterActive_ = false;
    // Children of the pane.
    CHalyxScrollBar* listBar_ = nullptr;
    QPointer<CHalyxHistoryList> list_;
    CHalyxScrollBar* partyBar_ = nullptr;
    QPointer<CFilteredMsgHistoryList> partyList_;
};
