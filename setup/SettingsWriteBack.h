#pragma once

class HudConfig;
class SettingsCallManager;
class SettingsStore;
class WinConfig;

// What closing the settings sheet with OK and finishing the setup wizard do with the edited
// copy: the copy becomes the profile's settings, exactly the changed tables are saved, and the
// call manager and the directory source are told. GUI thread.
namespace SettingsWriteBack {

// Why applying the edited connection settings deletes the call and message histories, if it
// does: a new server, or a new user name on the same server. The operator is asked first.
enum class HistoryLoss { None, NewServer, NewUserName };
HistoryLoss HistoriesDeletedBy(const HudConfig& before, const HudConfig& after);

void ApplySettingsSheet(const WinConfig& copy, SettingsStore& store,
                        SettingsCallManager& callManager);
// The frame then starts its connect timer (1,000 ms), which connects with the new settings.
void ApplySetupWizard(const WinConfig& copy, SettingsStore& store,
                      SettingsCallManager& callManager);

}  // namespace SettingsWriteBack
