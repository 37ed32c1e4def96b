#pragma once

#include "frame/CConsoleWndBase.h"

// A pane that takes no numbers and acts on few of the call manager's events: every listener
// slot is empty here, and the panes built on it (the contacts, history, voice-mail and messenger
// panes) override the ones they use. GUI thread.
class CListenerPane : public CConsoleWndBase {
    Q_OBJECT

public:
    CListenerPane(int kind, QWidget* parent) : CConsoleWndBase(kind, parent) {}

    int SetPhoneNumber(const std::string&, const std::string&, NumberMode) override { return 1; }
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
    void OnImResponse(const uint64_t*, const IntPairEvent&) override {}
    void OnRegistered() override {}
    void OnDisconnected(int32_t) override {}
    void OnAddressEditChange(QWidget*) override {}
    void OnMessageEditChange(QWidget*) override {}
};
