/*
 * Keeps listeners under ids drawn from a counter and calls every one on Tell, and holds one
 * save-failure flag so SaveFailed logs and sinks only once until SavedAll clears it.
 */
#include "history/HistoryListeners.h"

#include <algorithm>

#include "store/WriteLog.h"

int HistoryListeners::Add(std::function<void()> listener) {
    // Ids start at 1 and are not handed out twice, so Remove drops one listener.
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void HistoryListeners::Remove(int id) {
    std::erase_if(listeners_, [id](const auto& listener) { return listener.first == id; });
}

void HistoryListeners::Tell() {
    // A full refill covers moved ids, so TellIfIdsMoved stays quiet until IdsMoved is called
    // again.
    idsMoved_ = false;
    // A listener may remove itself while told.
    const auto listeners = listeners_;
    for (const auto& listener : listeners) {
        listener.second();
    }
}

void HistoryListeners::TellIfIdsMoved() {
    if (idsMoved_) {
        Tell();
    }
}

bool HistoryListeners::SaveFailed(const std::string& reason, const std::string& logLine) {
    if (saveFailing_) {
        return false;
    }
    // Once, not per row: what waits is written by the retries or the next save that succeeds.
    saveFailing_ = true;
    WriteLog("[HISTORY] %s\n", logLine.c_str());
    TellFailure(reason);
    return true;
}

void HistoryListeners::SavedAll() {
    if (!saveFailing_) {
        return;
    }
    saveFailing_ = false;
    WriteLog("[HISTORY] Every call and message is saved again\n");
    if (savedAgainSink_) {
        savedAgainSink_();
    }
}

void HistoryListeners::TellFailure(const std::string& reason) const {
    if (saveFailureSink_) {
        saveFailureSink_(reason);
    }
}
