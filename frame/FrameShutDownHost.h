#pragma once

#include "shutdown/ShutDownHost.h"

class CMainFrame;

// The frame as its ordered end reaches it: its window, timers and placement, its settings,
// update and call manager, and the application's exit writes and save. GUI thread.
class FrameShutDownHost final : public ShutDownHost {
public:
    explicit FrameShutDownHost(CMainFrame& frame) : frame_(frame) {}

    bool IsMade() const override;
    bool IsClosing() const override;
    QWidget& Window() override;
    CDimWnd& Dimmer() override;
    TrayHooks& CurrentTrayHooks() override;
    void StorePlacement() override;
    void StartTicks(int intervalMs) override;
    void StopTicks() override;
    void CloseSaved() override;
    bool IsSettingsOrUpdateWindowOpen() const override;
    CCallManager* CallManager() override;
    void AbortUpdateCheck() override;
    bool IsUpdateCheckRunning() const override;
    void SetClosingFlag() override;
    void BoundExit(bool attended) override;
    void BeginExitWrites(bool attended) override;
    bool AppWritesPending() const override;
    void SaveConfiguration(bool attended) override;
    CHistoryManager* History() override;

private:
    CMainFrame& frame_;
};
