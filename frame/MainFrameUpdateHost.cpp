/*
 * Serves the frame's update check from the running application and the main frame. It supplies the
 * closing flag and the settings-open callback, the update server address, message boxes, the info
 * balloon, one-shot frame timers and a test for the updater program.
 */
#include "frame/MainFrameUpdateHost.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <chrono>

#include "controls/MessageBoxButtons.h"
#include "controls/ShownText.h"
#include "frame/CMainFrame.h"
#include "profile/GeneralConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"

MainFrameUpdateHost::MainFrameUpdateHost(CHalyxApp& app, CMainFrame& frame,
                                         TargetHandle frameWindow,
                                         std::function<bool()> settingsOpen)
    : app_(app),
      frame_(frame),
      frameWindow_(std::move(frameWindow)),
      settingsOpen_(std::move(settingsOpen)) {}

bool MainFrameUpdateHost::IsClosing() const {
    return app_.ClosingFlag();
}

bool MainFrameUpdateHost::IsSettingsOpen() const {
    // An empty callback counts as no settings being open.
    return settingsOpen_ && settingsOpen_();
}

// The configured server is used when a profile and a config exist and the setting is non-empty;
// otherwise the result is the built-in server joined with the download path.
std::string MainFrameUpdateHost::UpdateServerAddress() const {
    WinProfile* profile = app_.GetProfile();
    if (profile != nullptr && profile->GetConfig() != nullptr &&
        !profile->GetConfig()->GetGeneralConfig().updateServer.empty()) {
        return profile->GetConfig()->GetGeneralConfig().updateServer;
    }
    return std::string(GeneralConfig::kDefaultUpdateServer) + GeneralConfig::kDownloadPath;
}

void MainFrameUpdateHost::ShowMessageBox(const std::string& title, const std::string& text,
                                         bool failure) {
    // The active window may be null, and the box then has no parent.
    QMessageBox box(failure ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    UseOwnButtonTexts(box);
    box.exec();
}

void MainFrameUpdateHost::ShowInfoBalloon(const std::string& title, const std::string& text,
                                          int timeoutSeconds) {
    // Without a tray the balloon's text goes to the status line, and the desktop's notification
    // service tells it too; with one, its balloon alone (a tray on the session bus sends that as
    // the desktop's notice itself).
    frame_.ShowBalloonTip(text, title, ShellServices::kBalloonInfo, timeoutSeconds);
    if (!frame_.HasTray()) {
        frame_.NotifyDesktop(DesktopNotifier::Kind::Update, ShownText(title), ShownText(text));
    }
}

void MainFrameUpdateHost::StartFrameTimer(uint32_t id, uint32_t ms) {
    // TimerMode::Once makes the timer fire a single time with this id.
    frameWindow_.SetTimer(id, std::chrono::milliseconds(ms), TimerMode::Once);
}

bool MainFrameUpdateHost::HasUpdaterProgram() const {
    // True only when the path exists and the process may execute it, as POSIX access with X_OK
    // reports.
    return ::access(app_.UpdaterProgramPath().c_str(), X_OK) == 0;
}
