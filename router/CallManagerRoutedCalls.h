/*
 * Adapts the router's RoutedCalls interface to a single call manager held by reference. Every
 * override forwards to that manager, so its behaviour is entirely the manager's.
 */
#pragma once

#include "router/RoutedCalls.h"

class CCallManager;

// The router's requests carried out by the call manager.
class CallManagerRoutedCalls final : public RoutedCalls {
public:
    // The manager is borrowed and must outlive this object; the reference can never be pointed at
    // another manager.
    explicit CallManagerRoutedCalls(CCallManager& manager) : manager_(manager) {}

    bool IsConnected() const override;
    int InterceptCall(uint64_t callId) override;
    int ParkCall(int32_t guiId, const std::string& extension) override;
    void UpdateOnlineStatus(const std::string& extension, const std::string& status) override;
    void UpdateCustomOnlineStatus(WatchedPhone& own, const std::string& note) override;
    void RemovePhone(const std::string& extension) override;
    void RenameCard(WatchedPhone& phone, const std::string& name, bool restore) override;
    bool DeleteVoiceMailFile(const VoiceMessage& message) override;
    bool PlayVoiceMailFile(const VoiceMessage& message) override;
    void DownloadSpeedDialFile() override;

private:
    CCallManager& manager_;
};
