/*
 * Owns the registered lines, each held by unique_ptr so a line keeps its address as others are
 * added; lookups go through the lines in order by id.
 */
#include "calls/WatchLines.h"

#include "base/ThreadMutex.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

WatchLines::WatchLines() = default;

WatchLines::~WatchLines() = default;

HudLine* WatchLines::Find(int32_t lineId) {
    for (auto& line : lines_) {
        if (line->lineId == lineId) {
            return line.get();
        }
    }
    return nullptr;
}

HudLine& WatchLines::Add() {
    lines_.push_back(std::make_unique<HudLine>());
    return *lines_.back();
}

int WatchLines::RemoveOwnLine() {
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if ((*it)->lineId == 0) {
            {
                // The guard's block ends before erase, as the mutex belongs to the line that erase
                // destroys.
                MutexGuard guard((*it)->GetMutex());
                (*it)->RemoveAllPhones();
            }
            lines_.erase(it);
            return 1;
        }
    }
    return 0;
}

WatchedPhone* WatchLines::FindLinePhone(HudLine& line, const std::string& extension) {
    // An empty own extension never matches, so the search goes on to the line's other phones.
    if (!line.ownExtension.empty() && extension == line.ownExtension) {
        return line.ownPhone.get();
    }
    return line.FindPhone(extension);
}
