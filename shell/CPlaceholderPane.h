#pragma once

#include "shell/CConsoleWndBase.h"

// A pane of a kind whose own window is not part of this build: it shows the pane's frame and
// title, docks, activates and closes like any pane, and takes no numbers and no events.
class CPlaceholderPane : public CConsoleWndBase {
    Q_OBJECT

public:
    explicit CPlaceholderPane(int kind, QWidget* parent = nullptr);

    // A widget shown in the content area below the title (the frame's connection status line
    // while the dialer has no pane of its own).
    void SetContent(QWidget* content);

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
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceContent();

    QWidget* content_ = nullptr;  // a child of the pane
};
