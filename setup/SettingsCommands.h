#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "frame/SetupWindows.h"
#include "setup/CPropertySheet.h"
#include "setup/CallManagerSettings.h"
#include "setup/ProfileSettingsStore.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupHost.h"
#include "setup/SignInWorkers.h"

class SettingsCallManager;
class SettingsStore;
class WinConfig;
class WinProfile;

// Opens the settings sheet, the setup wizard and the about box for the main frame, each on a
// deep copy of the profile's settings that is written back only after OK or Finish, and keeps
// the record of the open window the exit command waits for.
class SettingsCommands final : public SetupWindows, public SetupHost {
public:
    explicit SettingsCommands(const Context& context);
    ~SettingsCommands() override;

    // The maker the program's set-up hands the main frame.
    static Factory Maker();

    void OnSettings() override;
    void OnShowWizard() override;
    void OnAbout() override;
    bool IsWindowOpen() const override { return !openWindow_.isNull(); }
    bool AskCardName(const std::string& extension, std::string& name) override;
    bool AskStatusText(const std::string& presence, std::string& note) override;
    bool IsSettingsOpen() const { return settingsOpen_; }

    // ---- SetupHost ----
    void SetOpenWindow(QWidget* window) override { openWindow_ = window; }
    QWidget* OpenWindow() const override { return openWindow_.data(); }
    int ConnectionState() const override;
    const HudConfig* ProfileHudConfig() const override;
    MessageLoop* GuiLoop() const override;
    SetupDialogs& Dialogs() override { return dialogs_; }

private:
    WinProfile* Profile() const;
    // A new server or a new user name empties the histories: the operator is asked first,
    // naming what goes (every stored call and message); No keeps the old server and user name
    // in the copy, and the histories with them.
    void ConfirmHistoryLoss(WinConfig& copy);
    // Opens one settings window (open shows it and returns when it closed) on a deep copy of the
    // profile's settings; nothing while one is open, or without a profile or a call manager.
    void OpenOnCopy(const std::function<void(WinConfig& copy)>& open);
    // The store and call manager the sheet's and the wizard's writes answer through, made for
    // the profile in use.
    void MakeSheetStore();
    // What tells the sheet a write's answer, in the words the operator is shown.
    static std::function<void(const SettingsWriteAnswer&)> Told(
        const CPropertySheet::Answer& answer);

    // The sheet's OK: asks about the histories a new server or user name empties, then writes
    // the copy back; answer tells the sheet whether it was saved.
    void CommitSheet(WinConfig& copy, const CPropertySheet::Answer& answer);

    Context context_;
    SetupDialogs dialogs_;
    // Where the answers of the sheet's writes arrive on the GUI thread; made before, and so gone
    // after, the store whose thread sends them.
    QObject answers_;
    std::unique_ptr<ProfileSettingsStore> sheetStore_;
    std::unique_ptr<CallManagerSettings> sheetManager_;
    // The download page's sign-in workers, which end with the program's windows.
    SignInWorkers signIns_;
    bool settingsOpen_ = false;
    QPointer<QWidget> openWindow_;
};
