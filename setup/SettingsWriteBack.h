#pragma once

class HudConfig;
class SettingsCallManager;
class SettingsStore;
class WinConfig;

// What closing the settings sheet with OK and finishing the setup wizard do with the edited
// copy: the copy becomes the profile's settings, exactly the changed tables are saved, and the
// call manager and the directory source are told. GUI thread.
namespace SettingsWriteBack {

// Whether applying the edited connection settings empties the call and message histories
// because the user name changed on the same server (a new server empties them anyway), so that
// the operator can be asked first.
bool ClearsHistoriesForUserName(const HudConfig& before, const HudConfig& after);

void ApplySettingsSheet(const WinConfig& copy, SettingsStore& store,
                        SettingsCallManager& callManager);
// The frame then starts its connect timer (1,000 ms), which connects with the new settings.
void ApplySetupWizard(const WinConfig& copy, SettingsStore& store,
                      SettingsCallManager& callManager);

}  // namespace SettingsWriteBack
