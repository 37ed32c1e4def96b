#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/ThreadMutex.h"
#include "watch/WatchedPhone.h"

// The operator's registered line (line 0): the own phone and one phone per other watched
// extension. The phone map is guarded by the line's mutex; code that walks the map itself takes
// it too (GetMutex). A phone found under the mutex stays valid afterwards because only the GUI
// thread removes phones.
class HudLine {
public:
    HudLine() = default;
    virtual ~HudLine();
    HudLine(const HudLine&) = delete;
    HudLine& operator=(const HudLine&) = delete;

    // Holds the phone under its number, replacing (and destroying) one held there before.
    int AddPhone(std::unique_ptr<WatchedPhone> phone);
    WatchedPhone* FindPhone(const std::string& number);
    bool RemovePhone(const std::string& number);
    // Destroys every phone of the map and the own phone.
    void RemoveAllPhones();

    ThreadMutex& GetMutex() { return mutex_; }
    std::map<std::string, std::unique_ptr<WatchedPhone>>& GetPhones() { return phones_; }

    std::unique_ptr<WatchedPhone> ownPhone;
    int32_t lineId = 0;
    std::string user;
    std::string password;
    std::string ownExtension;

private:
    ThreadMutex mutex_;
    std::map<std::string, std::unique_ptr<WatchedPhone>> phones_;
};
