#pragma once

#include <QPointer>

#include "controls/CHalyxScrollBar.h"
#include "frame/CListenerPane.h"
#include "lists/CHalyxHistoryList.h"

// What the history and voice-mail panes share: a history list with its skinned scroll bar, and
// the bar's codes and the wheel turned into the list's scroll position. GUI thread.
class CHistoryListPane : public CListenerPane {
    Q_OBJECT

public:
    CHistoryListPane(int kind, QWidget* parent);
    ~CHistoryListPane() override;

    // The scroll bar's code: moves the list by a row, a page, to an end or to the thumb.
    void OnVScroll(int code, int position);
    CHalyxScrollBar* ScrollBar() const { return bar_; }

protected:
    // Makes the scroll bar (hidden) and hands it to the list, which the pane has created.
    bool CreateScrollBar(CHalyxHistoryList& list, int barId);
    // Refill, scroll bar, repaint.
    void ReloadList();
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<CHalyxScrollBar> bar_;
    QPointer<CHalyxHistoryList> list_;
};
