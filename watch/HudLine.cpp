/*
 * Owns a line's watched phones in a map keyed by number; each operation takes the line's mutex.
 */
#include "watch/HudLine.h"

HudLine::~HudLine() {
    MutexGuard guard(mutex_);
    RemoveAllPhones();
}

int HudLine::AddPhone(std::unique_ptr<WatchedPhone> phone) {
    MutexGuard guard(mutex_);
    if (!phone) {
        return 0;
    }
    // The number is copied before the move, because phone is empty afterwards.
    const std::string number = phone->number;
    phones_[number] = std::move(phone);
    return 1;
}

WatchedPhone* HudLine::FindPhone(const std::string& number) {
    MutexGuard guard(mutex_);
    auto found = phones_.find(number);
    return found != phones_.end() ? found->second.get() : nullptr;
}

bool HudLine::RemovePhone(const std::string& number) {
    MutexGuard guard(mutex_);
    return phones_.erase(number) != 0;
}

void HudLine::RemoveAllPhones() {
    MutexGuard guard(mutex_);
    phones_.clear();
    // The own phone is held outside the map, so it is destroyed separately here.
    ownPhone.reset();
}
