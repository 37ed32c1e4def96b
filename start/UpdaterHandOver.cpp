/*
 * Starts the updater at exit when the settings mark an update pending. The flag is cleared first,
 * the updater's path is built from the program folder, and each outcome is logged and returned.
 */
#include "start/UpdaterHandOver.h"

#include <vector>

#include "base/FileUtility.h"
#include "base/WriteLog.h"
#include "platform/ProcessLauncher.h"
#include "platform/qt/AppSettingsFile.h"

UpdaterHandOver::UpdaterHandOver(AppSettingsFile& settings, ProcessLauncher& launcher,
                                 std::string programFolder)
    : settings_(settings), launcher_(launcher), programFolder_(std::move(programFolder)) {}

std::string UpdaterHandOver::UpdaterPath() const {
    std::string folder = programFolder_;
    // Adds a slash if the folder lacks one; an empty folder leaves just "updater", a relative
    // path.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder + "updater";
}

UpdaterHandOver::Outcome UpdaterHandOver::Run() {
    if (settings_.GetInt("Update", "Pending", 0) != 1) {
        WriteLog("There is no pending update\n");
        return Outcome::NothingPending;
    }
    // Cleared before the updater is looked for, so a missing or failing updater is not tried again
    // at the next exit.
    settings_.SetInt("Update", "Pending", 0);
    const std::string path = UpdaterPath();
    if (!FileUtility::IsFileExist(path)) {
        WriteLog("WARNING: File not found. %s\n", path.c_str());
        return Outcome::UpdaterMissing;
    }
    std::vector<std::string> arguments{"halyx_update"};
    // Restart defaults to 1, so only an explicit 0 leaves out "restart".
    if (settings_.GetInt("Update", "Restart", 1) != 0) {
        arguments.emplace_back("restart");
    } else {
        WriteLog("Restart is skipped\n");
    }
    std::string error;
    if (!launcher_.Start(path, arguments, programFolder_, error)) {
        WriteLog("Failed to open file. updater . Error: %s\n", error.c_str());
        return Outcome::StartFailed;
    }
    WriteLog("Updater executed successfully\n");
    return Outcome::Started;
}
