#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class CHistoryManager;
class UnsavedTally;

// What an exit cut short at its bound drops, counted when the bound comes: the history rows the
// writer has not committed by then, and of the settings and the layout only the part whose save
// has not ended well by then, so that a part already saved is never told as lost, and an exit
// that lost nothing says so and ends with success.
//
// Made on the GUI thread (the texts in the operator's language, the history's tally); the saves
// tell their outcome from whichever thread ran them, and Count runs on the exit bound's thread.
class ExitLosses {
public:
    // history: the store whose unsaved rows count; none: no history.
    explicit ExitLosses(const CHistoryManager* history);

    // The layout's save ended, saved or not.
    void LayoutSaved(bool saved) { layoutSaved_ = saved; }
    // The settings' saves ended, all of them saved or not.
    void SettingsSaved(bool saved) { settingsSaved_ = saved; }
    // The line for standard error and the log, and the exit code that says whether anything is
    // dropped. Any thread.
    std::pair<std::string, int> Count() const;

private:
    std::shared_ptr<const UnsavedTally> tally_;
    std::function<std::string(size_t calls, size_t messages)> tellHistory_;
    std::string layoutText_;
    std::string settingsText_;
    std::string bothText_;
    std::string nothingText_;
    std::atomic<bool> layoutSaved_{false};
    std::atomic<bool> settingsSaved_{false};
};
