/*
 * Counts what an exit cut short would drop: the tally's uncommitted calls and messages, told
 * through the history teller, and whichever of layout and settings has not reported a good save.
 * The texts are loaded at construction, so Count, on the deadline's thread, only reads them and
 * the atomic flags.
 */
#include "start/ExitLosses.h"

#include "history/CHistoryManager.h"
#include "platform/StringTable.h"
#include "start/ExitCodes.h"
#include "start/HistoryNotices.h"

ExitLosses::ExitLosses(const CHistoryManager* history)
    : layoutText_(strings::Load(StringId::kLayoutNotSavedAtBound)),
      settingsText_(strings::Load(StringId::kSettingsNotSavedAtBound)),
      bothText_(strings::Load(StringId::kBothNotSavedAtBound)),
      nothingText_(strings::Load(StringId::kNothingLostAtBound)) {
    if (history != nullptr) {
        tally_ = history->Tally();
        tellHistory_ = HistoryUnsavedAtExitTeller(*history);
    }
}

std::pair<std::string, int> ExitLosses::Count() const {
    std::string told;
    if (tally_) {
        const auto [calls, messages] = tally_->Left();
        if (calls + messages > 0) {
            told = tellHistory_(calls, messages);
        }
    }
    const bool layout = !layoutSaved_;
    const bool settings = !settingsSaved_;
    if (layout || settings) {
        // With both unsaved, the one combined text is used, set after any history line with a
        // space between.
        told += (told.empty() ? "" : " ") + (layout && settings ? bothText_
                                             : layout           ? layoutText_
                                                                : settingsText_);
    }
    if (told.empty()) {
        return {nothingText_, kExitSuccess};
    }
    return {told, kExitDataDropped};
}
