#pragma once

#include <QPointer>
#include <QWidget>

#include "setup/SetupHost.h"
#include "shell/SetupWindows.h"

class WinProfile;

// Opens the settings sheet, the setup wizard and the about box for the main frame, each on a
// deep copy of the profile's settings that is written back only after OK or Finish, and keeps
// the record of the open window the exit command waits for.
class SettingsCommands final : public SetupWindows, public SetupHost {
public:
    explicit SettingsCommands(const Context& context);
    ~SettingsCommands() override;

    // Installs the maker the main frame asks for.
    static void Install();

    void OnSettings() override;
    void OnShowWizard() override;
    void OnAbout() override;
    bool IsWindowOpen() const override { return !openWindow_.isNull(); }
    bool IsSettingsOpen() const { return settingsOpen_; }

    // ---- SetupHost ----
    void SetOpenWindow(QWidget* window) override { openWindow_ = window; }
    QWidget* OpenWindow() const override { return openWindow_.data(); }
    int ConnectionState() const override;
    const HudConfig* ProfileHudConfig() const override;
    MessageLoop* GuiLoop() const override;

private:
    WinProfile* Profile() const;

    Context context_;
    bool settingsOpen_ = false;
    QPointer<QWidget> openWindow_;
};
