#pragma once

class WinProfile;

// The call and message history of a profile, mirrored in history.db.
class CHistoryManager {
public:
    explicit CHistoryManager(WinProfile* profile) : profile_(profile) {}
    virtual ~CHistoryManager() = default;
    CHistoryManager(const CHistoryManager&) = delete;
    CHistoryManager& operator=(const CHistoryManager&) = delete;

    int LoadCalls() { return 0; }
    int LoadMessages() { return 0; }

private:
    WinProfile* profile_;
};
