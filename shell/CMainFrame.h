#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "calls/ShellServices.h"
#include "platform/Message.h"

class CCallManager;
class CHalyxApp;
class FileOpener;
class MessageTarget;
class QtSoundPlayer;
class SetupWindows;
class StatusLine;
class WatchSummary;

// The console's top-level window. For now it holds the connection status and the watched
// extensions as a table, owns the call manager and signs in through it; the panes, the caption
// and the docking come with the full frame.
class CMainFrame final : public QWidget, public ShellServices {
    Q_OBJECT

public:
    // The frame's timers.
    enum Timer : uint32_t {
        kTimerShutDown = 3,  // waits for the sign-out before the frame closes
        kTimerConnect = 4,   // the first connection, and reconnections
    };
    static constexpr int kShutDownTicks = 50;

    explicit CMainFrame(CHalyxApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Makes the call manager and the contents and applies the stored rectangle; false when the
    // call manager cannot be made.
    bool Create();
    CCallManager* CallManager() const { return callManager_.get(); }
    StatusLine& Status() const { return *status_; }
    WatchSummary& Watch() const { return *watch_; }

    // The frame's numbered timers (tests call it directly).
    void OnTimer(uint32_t id);

    // The settings sheet, the setup wizard and the about box (commands 32775, 32776, 32772).
    void OnSettings();
    void OnShowWizard();
    void OnAbout();
    SetupWindows* Setup() const { return setupWindows_.get(); }

    // ---- ShellServices ----
    DialerServices& Dialer() override;
    CardViewServices& CardView() override;
    bool IsClosing() const override;
    void StartReconnectTimer(uint32_t ms) override;
    bool WantsBalloonTimer() const override { return false; }
    void StartBalloonTimer(uint32_t) override {}
    void UpdateThumbBar(bool) override {}
    bool HasTaskbar() const override { return false; }
    bool IsDisconnectedOverlayShown() const override { return false; }
    void ShowDisconnectedOverlay(const std::string&) override {}
    void RemoveDisconnectedOverlay() override {}
    void ShowBalloonTip(const std::string& text, const std::string& title, int icon,
                        int timeoutSeconds) override;
    void ClearHistory(int) override {}
    void ReloadMessengerHistory() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int64_t HandleMessage(Message& message);
    void FinishShutDown();

    CHalyxApp& app_;
    StatusLine* status_ = nullptr;   // child widget
    WatchSummary* watch_ = nullptr;  // child widget
    std::unique_ptr<MessageTarget> window_;
    std::unique_ptr<QtSoundPlayer> soundPlayer_;
    std::unique_ptr<FileOpener> fileOpener_;
    std::unique_ptr<CCallManager> callManager_;
    std::unique_ptr<SetupWindows> setupWindows_;
    int shutDownTicks_ = 0;
    bool closed_ = false;
};
