#pragma once

#include <QLabel>

#include "calls/DialerServices.h"

// The connection status line and the call rows' texts until the phone-control pane takes them
// over: what the call manager reports about the link and the operator's calls, shown as text.
class StatusLine final : public QLabel, public DialerServices {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    const std::string& GetStatusText() const override { return statusText_; }
    void SetStatusText(const std::string& text) override;
    void SetStatusTextColor(uint32_t red, uint32_t green, uint32_t blue) override;
    int32_t GetActiveGuiID() const override { return activeGuiId_; }
    void SetActiveGuiID(int32_t guiId) override { activeGuiId_ = guiId; }
    void UpdateConnectionState(int32_t connectionState) override;
    void FinalizeCall(CallRecord&) override {}
    void EnableCallControls() override {}
    void SetCallControlsState(CallRecord&, int) override {}
    void DrawGuiCall(int32_t) override {}
    void UpdateGuiCall(int32_t, const std::string&, const std::string&) override {}
    void SetBargeinCall(int32_t) override {}
    void RebindGuiCall(CallRecord&) override {}
    void SetGuiCallStatus(int32_t, const std::string&) override {}
    void OnCallHoldResult(CallRecord&, int) override {}
    void UpdateLineStatus(int, bool) override {}
    void OnDlgEvent(const DialogInfo&) override {}

    int32_t ConnectionState() const { return connectionState_; }

private:
    void Refresh();

    std::string statusText_;
    int32_t activeGuiId_ = 0;
    int32_t connectionState_ = 2;
};
