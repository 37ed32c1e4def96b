#pragma once

#include <cstdint>
#include <string>

struct CallRecord;
struct DialogInfo;

// What the call manager uses of the phone-control pane (its rows 0 to 6 and its status line).
// Called on the GUI thread, with the call-table mutex held where a record is passed.
class DialerServices {
public:
    // The colour of the connection texts of the status line.
    static constexpr uint32_t kStatusRed = 7, kStatusGreen = 33, kStatusBlue = 49;

    virtual ~DialerServices() = default;

    // The status line: sets the text (nothing when it already shows it) and its colour.
    virtual const std::string& GetStatusText() const = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetStatusTextColor(uint32_t red, uint32_t green, uint32_t blue) = 0;

    virtual int32_t GetActiveGuiID() const = 0;
    virtual void SetActiveGuiID(int32_t guiId) = 0;
    virtual void UpdateConnectionState(int32_t connectionState) = 0;
    virtual void FinalizeCall(CallRecord& record) = 0;
    virtual void EnableCallControls() = 0;
    virtual void SetCallControlsState(CallRecord& record, int flag) = 0;
    virtual void DrawGuiCall(int32_t guiId) = 0;
    virtual void UpdateGuiCall(int32_t guiId, const std::string& number,
                               const std::string& displayName) = 0;
    virtual void SetBargeinCall(int32_t guiId) = 0;
    virtual void RebindGuiCall(CallRecord& record) = 0;
    virtual void SetGuiCallStatus(int32_t guiId, const std::string& text) = 0;
    virtual void OnCallHoldResult(CallRecord& record, int success) = 0;
    virtual void UpdateLineStatus(int changeMask, bool ownPhone) = 0;
    virtual void OnDlgEvent(const DialogInfo& dialog) = 0;
    // The last call record is gone, however its calls ended (a completed transfer frees its slots
    // without finishing the last record through the pane). Called with the table's mutex held.
    virtual void OnCallTableEmptied() = 0;
};
