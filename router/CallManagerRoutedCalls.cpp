#include "router/CallManagerRoutedCalls.h"

#include "callcontrol/VoiceMessage.h"
#include "calls/CCallManager.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

bool CallManagerRoutedCalls::IsConnected() const {
    // Read from the manager's connection at each call, never cached here.
    return manager_.Connection().IsConnected();
}

int CallManagerRoutedCalls::InterceptCall(uint64_t callId) {
    return manager_.InterceptCall(callId);
}

int CallManagerRoutedCalls::ParkCall(int32_t guiId, const std::string& extension) {
    return manager_.ParkCall(guiId, extension);
}

void CallManagerRoutedCalls::UpdateOnlineStatus(const std::string& extension,
                                                const std::string& status) {
    manager_.UpdateOnlineStatus(extension, status);
}

void CallManagerRoutedCalls::UpdateCustomOnlineStatus(WatchedPhone& own, const std::string& note) {
    manager_.UpdateCustomOnlineStatus(own, note);
}

void CallManagerRoutedCalls::RemovePhone(const std::string& extension) {
    HudLine* line = manager_.FindLine(0);
    WatchedPhone* phone = line != nullptr ? manager_.FindLinePhone(*line, extension) : nullptr;
    if (phone != nullptr) {
        manager_.RemovePhone(*phone);
    }
}

void CallManagerRoutedCalls::RenameCard(WatchedPhone& phone, const std::string& name,
                                        bool restore) {
    manager_.RenameCard(phone, name, restore);
}

bool CallManagerRoutedCalls::DeleteVoiceMailFile(const VoiceMessage& message) {
    // The message id is narrowed to int32_t and the type to uint32_t; any non-zero result from the
    // manager counts as true.
    return manager_.DeleteVoiceMailFile(static_cast<int32_t>(message.id), message.startTime,
                                        static_cast<uint32_t>(message.type)) != 0;
}

bool CallManagerRoutedCalls::PlayVoiceMailFile(const VoiceMessage& message) {
    // Unlike deletion, the message size goes along as well, and the manager's result is returned
    // as a bool.
    return manager_.PlayVoiceMailFile(static_cast<int32_t>(message.id), message.startTime,
                                      static_cast<uint32_t>(message.type), message.size);
}

void CallManagerRoutedCalls::DownloadSpeedDialFile() {
    // Takes no arguments and reports nothing back to the router.
    manager_.DownloadSpeedDialFile();
}
