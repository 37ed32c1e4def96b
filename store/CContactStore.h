#pragma once

#include <cstdint>

class WinProfile;

// The contacts of a profile in memory, one list per source.
class CContactStore {
public:
    explicit CContactStore(WinProfile* profile) : profile_(profile) {}
    virtual ~CContactStore() = default;
    CContactStore(const CContactStore&) = delete;
    CContactStore& operator=(const CContactStore&) = delete;

    uint64_t ReloadAll(int /*flag*/) { return 0; }

private:
    WinProfile* profile_;
};
