#pragma once

class SettingsCallManager;
class SettingsStore;
class WinConfig;

// What closing the settings sheet with OK and finishing the setup wizard do with the edited
// copy: the copy becomes the profile's settings, exactly the changed tables are saved, and the
// call manager and the directory source are told. GUI thread.
namespace SettingsWriteBack {

void ApplySettingsSheet(const WinConfig& copy, SettingsStore& store,
                        SettingsCallManager& callManager);
// The frame then starts its connect timer (1,000 ms), which connects with the new settings.
void ApplySetupWizard(const WinConfig& copy, SettingsStore& store,
                      SettingsCallManager& callManager);

}  // namespace SettingsWriteBack
