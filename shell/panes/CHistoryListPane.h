#pragma once

#include <QPointer>

#include "shell/CConsoleWndBase.h"
#include "shell/CHalyxScrollBar.h"
#include "views/CHalyxHistoryList.h"

// What the history and voice-mail panes share: a history list with its skinned scroll bar, the
// bar's codes and the wheel turned into the list's scroll position, and the listener slots they
// do not use. GUI thread.
class CHistoryListPane : public CConsoleWndBase {
    Q_OBJECT

public:
    CHistoryListPane(int kind, QWidget* parent);
    ~CHistoryListPane() override;

    // The scroll bar's code: moves the list by a row, a page, to an end or to the thumb.
    void OnVScroll(int code, int position);
    CHalyxScrollBar* ScrollBar() const { return bar_; }

    int SetPhoneNumber(const std::string&, const std::string&, int) override { return 1; }
    void OnCallArrived(const CallOfferEvent&) override {}
    void OnDtmfInjected(CallRecord&) override {}
    void OnDtmfDigitDetected(CallRecord&) override {}
    void OnReservedEvent() override {}
    void OnMessagePlayed(CallRecord&) override {}
    void OnCallTrying(CallRecord&) override {}
    void OnCallRinging(CallRecord&) override {}
    void OnCallConfirmed(CallRecord&) override {}
    void OnCallClosed(CallRecord&) override {}
    void OnCallJoined(CallRecord&) override {}
    void OnCallUnjoined(CallRecord&) override {}
    void OnRequestFailed(CallRecord&, const CodeTextEvent&) override {}
    void OnMwiListArrived(const MwiInfoList&) override {}
    void OnCdrArrived(const CdrEvent&) override {}
    void OnCallOriginated(const CallOfferEvent&) override {}
    void OnImArrived(const ImEvent&) override {}
    void OnImResponse(const uint64_t*, const IntPairEvent&) override {}
    void OnRegistered() override {}
    void OnDisconnected(int32_t) override {}
    void OnAddressEditChange(QWidget*) override {}
    void OnMessageEditChange(QWidget*) override {}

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
