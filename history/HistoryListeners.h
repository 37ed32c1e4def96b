#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Who hears of the history's changes, and what they were told: the views, whenever the lists
// changed under them (rows read later, calls that left the list, listed messages that took
// their rows' ids), and the sinks of saving that starts to fail and of everything saved again.
// A failure to save is told once, and again only after everything was saved.
//
// GUI thread only.
class HistoryListeners {
public:
    // Told the reason SQLite gave when saving starts to fail.
    using SaveFailureSink = std::function<void(const std::string& reason)>;

    // The id removes the listener again.
    int Add(std::function<void()> listener);
    void Remove(int id);
    // The lists changed: every listener refills.
    void Tell();
    // A listed message took another id, which the views are told of by TellIfIdsMoved (or the
    // next Tell).
    void IdsMoved() { idsMoved_ = true; }
    // The views keep copies of the records and address a deletion by the copy's id: they must
    // hold the ids the messages have now.
    void TellIfIdsMoved();

    void SetSaveFailureSink(SaveFailureSink sink) { saveFailureSink_ = std::move(sink); }
    void SetSavedAgainSink(std::function<void()> sink) { savedAgainSink_ = std::move(sink); }
    // Saving failed for the reason given: the first time since everything was saved, the log
    // (what the line says) and the sink hear it, and true.
    bool SaveFailed(const std::string& reason, const std::string& logLine);
    // Everything is saved: what was told of a failure is over.
    void SavedAll();
    // The operator was told why nothing can be saved before anything failed (at the start): the
    // first failure is not told again.
    void Told() { saveFailing_ = true; }
    // What failed otherwise (a clear whose rows stay), told as a failed save is, every time.
    void TellFailure(const std::string& reason) const;

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 1;
    bool idsMoved_ = false;
    SaveFailureSink saveFailureSink_;
    std::function<void()> savedAgainSink_;
    bool saveFailing_ = false;
};
