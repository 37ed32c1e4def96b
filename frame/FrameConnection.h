#pragma once

#include <cstdint>

class CMainFrame;

// When the console connects to the exchange: the first connection a moment after the start (or
// the setup wizard first, on a console never set up), the reconnections the call manager asks
// for, and the system's sleep, before which the link is closed and after which it connects again.
// Runs on the frame's connect timer. GUI thread.
class FrameConnection {
public:
    explicit FrameConnection(CMainFrame& frame) : frame_(frame) {}

    // The frame's connect timer ran out.
    void OnConnectTimer();
    // A connection in ms, unless the console closes.
    void StartReconnectTimer(uint32_t ms);
    // The operator connects or disconnects by hand: no automatic connection is pending.
    void KillReconnectTimer();
    // The system's power notice (CMainFrame::PowerEvent).
    void OnPowerBroadcast(int event);

private:
    CMainFrame& frame_;
};
