/*
 * Starts and restarts the console's connection from the frame's connect timer, and reacts to the
 * system going to sleep and waking. OnConnectTimer either does nothing, queues the setup wizard,
 * or enables automatic reconnection and connects. StartReconnectTimer and OnPowerBroadcast arm
 * that same timer, and KillReconnectTimer disarms it.
 */
#include "frame/FrameConnection.h"

#include <QMetaObject>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "frame/CMainFrame.h"
#include "paneids/FrameIds.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"

void FrameConnection::OnConnectTimer() {
    // The timer is stopped first, so it does not fire again whichever way the handler ends.
    frame_.StopFrameTimer(CMainFrame::kTimerConnect);
    CCallManager* calls = frame_.CallManager();
    if (frame_.IsClosing() || calls == nullptr) {
        return;
    }
    const WinProfile* profile = frame_.App().GetProfile();
    if (profile->SettingsUnread()) {
        // The defaults held are not her settings, and her profile is no new one: the wizard
        // would offer to overwrite it, and nothing has a server to connect to.
        WriteLog("[MAIN] Not connecting: the settings could not be read\n");
        return;
    }
    const WinConfig* config = profile->GetConfig();
    // A nonzero initialSetup means the console has not been set up, so the wizard is shown instead
    // of connecting.
    if (config->GetHudConfig().initialSetup != 0) {
        // The wizard runs from the loop, not from inside this timer's handler.
        CMainFrame* frame = &frame_;
        QMetaObject::invokeMethod(
            frame, [frame] { frame->OnCommand(kCmdSetupWizard); }, Qt::QueuedConnection);
        return;
    }
    // Automatic reconnection is enabled before each connect that this timer starts.
    calls->EnableAutoReconnect();
    calls->Connect();
}

void FrameConnection::StartReconnectTimer(uint32_t ms) {
    // Nothing is armed before the frame has a window handle, or once it is closing.
    if (frame_.Handle() && !frame_.IsClosing()) {
        frame_.StartFrameTimer(CMainFrame::kTimerConnect, static_cast<int>(ms), true);
    }
}

void FrameConnection::KillReconnectTimer() {
    frame_.StopFrameTimer(CMainFrame::kTimerConnect);
}

void FrameConnection::OnPowerBroadcast(int event) {
    CCallManager* calls = frame_.CallManager();
    switch (event) {
        // Before sleep the mouse-outside timer stops and the link is closed as if the operator had
        // disconnected.
        case CMainFrame::kPowerSuspend:
            WriteLog("System suspended.\n");
            if (frame_.Handle()) {
                frame_.StopFrameTimer(CMainFrame::kTimerMouseOutside);
            }
            if (calls != nullptr) {
                calls->DisconnectByUser();
            }
            break;
        case CMainFrame::kPowerResumeAutomatic:
            WriteLog("System automatic resumed...\n");
            // On wake both timers start again only for a live frame that is not closing. The
            // connection then comes kConnectDelayMs later rather than at once.
            if (calls != nullptr && frame_.Handle() && !frame_.IsClosing()) {
                calls->ResumeAfterSleep();
                frame_.StartFrameTimer(CMainFrame::kTimerConnect, CMainFrame::kConnectDelayMs,
                                       true);
                frame_.StartFrameTimer(CMainFrame::kTimerMouseOutside,
                                       CMainFrame::kMouseOutsideIntervalMs);
            }
            break;
        // A low battery is only logged.
        case CMainFrame::kPowerBatteryLow:
            WriteLog("System battery low.\n");
            break;
        default:
            break;
    }
}
