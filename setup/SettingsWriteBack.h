#pragma once

#include <functional>

#include "setup/SettingsStore.h"

class HudConfig;
class SettingsCallManager;
class WinConfig;

// What closing the settings sheet with OK and finishing the setup wizard do with the edited
// copy: the copy becomes the profile's settings, exactly the changed tables are saved, and the
// call manager and the directory source are told. GUI thread.
namespace SettingsWriteBack {

// Why applying the edited connection settings deletes the call and message histories, if it
// does: a new server, or a new user name on the same server. The operator is asked first.
enum class HistoryLoss { None, NewServer, NewUserName };
HistoryLoss HistoriesDeletedBy(const HudConfig& before, const HudConfig& after);

// The sheet's OK. Everything the OK changes is written first, in one transaction and without
// the GUI thread waiting for the disk; only once the file holds it does the copy become the
// profile's settings and are the call manager and the directory told. done then runs (on the GUI
// thread) with the answer; a change that was not saved leaves the profile's settings, the link
// and the file as they were. store and callManager must outlive the answer.
void ApplySettingsSheet(const WinConfig& copy, SettingsStore& store,
                        SettingsCallManager& callManager,
                        std::function<void(const SettingsWriteAnswer&)> done);
// The wizard's Finish, written as the sheet's OK is: only once the file holds every table the
// wizard changed does the copy become the profile's settings and the link end, to be made again
// with them; done then runs with the answer. A change that was not saved leaves the settings and
// the link as they were. On a save the frame starts its connect timer (1,000 ms), which connects
// with the new settings.
void ApplySetupWizard(const WinConfig& copy, SettingsStore& store, SettingsCallManager& callManager,
                      std::function<void(const SettingsWriteAnswer&)> done);

}  // namespace SettingsWriteBack
