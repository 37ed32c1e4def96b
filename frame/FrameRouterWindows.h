#pragma once

#include <cstdint>
#include <string>

#include "router/RouterWindows.h"

class CMainFrame;
class FramePanes;

// The frame's windows as the request router reaches them: the panes by control id and by kind
// with their flags in the window layout, the card view, the messenger's and the voice mail's
// requests, and the main window itself. GUI thread.
class FrameRouterWindows final : public RouterWindows {
public:
    FrameRouterWindows(CMainFrame& frame, const FramePanes& panes) : frame_(frame), panes_(panes) {}

    RoutedDialer* RoutingDialer() override;
    bool IsPaneVisible(int controlId) const override;
    int LastActivePaneId() const override;
    void SetPaneNumber(int controlId, const std::string& number, NumberMode mode) override;
    int CountPanesOn() const override;
    bool IsPaneOn(int kind) const override;
    bool IsPaneActive(int kind) const override;
    void ShowPane(int kind, bool open) override;
    void ActivatePane(int kind) override;
    void TellPanesAreFull(int kind) override;
    void TellPanesAreFullWithLastMessage() override;
    void TellStatusText(const std::string& text, bool sent) override;
    void BringForward() override;
    void PostToMessenger(uint64_t messageId, int64_t lParam) override;
    void RefreshCard(WatchedPhone& phone) override;
    void TellNumberNotDialable(const std::string& number) override;
    void TellNumberIsServiceCode(const std::string& number, const std::string& service) override;
    void OnVoiceMailDownloaded(int64_t messageId, bool succeeded,
                               const std::string& failure) override;

private:
    CMainFrame& frame_;
    const FramePanes& panes_;
};
