#pragma once

#include <cstdint>
#include <string>

struct VoiceMessage;
struct WatchedPhone;

// What the main frame's router asks of the call manager. GUI thread.
class RoutedCalls {
public:
    virtual ~RoutedCalls() = default;

    virtual bool IsConnected() const = 0;
    virtual int InterceptCall(uint64_t callId) = 0;
    // 0 when the park could not be asked for.
    virtual int ParkCall(int32_t guiId, const std::string& extension) = 0;
    virtual void UpdateOnlineStatus(const std::string& extension, const std::string& status) = 0;
    virtual void UpdateCustomOnlineStatus(WatchedPhone& own, const std::string& note) = 0;
    // The watched phone of that extension is removed when there still is one.
    virtual void RemovePhone(const std::string& extension) = 0;
    virtual void RenameCard(WatchedPhone& phone, const std::string& name, bool restore) = 0;
    virtual bool DeleteVoiceMailFile(const VoiceMessage& message) = 0;
    virtual bool PlayVoiceMailFile(const VoiceMessage& message) = 0;
    virtual void DownloadSpeedDialFile() = 0;
};
