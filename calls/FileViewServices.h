#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "callcontrol/VoiceMailRow.h"
#include "messages/files/VoiceMailInfo.h"
#include "platform/Message.h"

// Posted by the voice-mail download worker to the main window: wParam the message id, lParam 0
// when the download succeeded, 1 when it failed.
inline constexpr MessageCode WM_MF_VOICEMAIL_DOWNLOADED = WM_APP + 0x40;

// What the call manager uses of the voice-mail pane with its list and of the contacts pane
// (the window classes implement it). GUI thread only.
class FileViewServices {
public:
    virtual ~FileViewServices() = default;
    // Rebuilds the voice-mail pane's list from the exchange's list, which is the pane's from
    // then on. prepared: the rows the list shows, one for each listed entry (made where the list
    // arrived); when empty the pane makes them.
    virtual void OnVMListArrived(std::vector<VoiceMailInfo> messages,
                                 std::vector<std::unique_ptr<VoiceMailRow>> prepared = {}) = 0;
    // 1: marks the message's row as playing; 0: clears the marks. Repaints.
    virtual void SetActiveRow(int flag, int32_t messageId) = 0;
    // A voice message could not be played, or its sound failed while playing (no sound device,
    // a file the player cannot read): the pane tells the operator why, and a later click on the
    // message tries again.
    virtual void OnVoiceMailNotPlayed(int32_t messageId, const std::string& reason) = 0;
    // Whether the speed-dial pane is open.
    virtual bool IsSpeedDialPaneOn() const = 0;
    // Rebuilds the visible rows of the contacts tree, then repaints the main window at once.
    virtual void RebuildContactRows(int flag) = 0;
};
