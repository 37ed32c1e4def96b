#pragma once

#include <string>

class AppSettingsFile;
class ProcessLauncher;

// The hand-over of a downloaded update at exit: with "Update"/"Pending" 1 the flag is cleared
// and the updater program beside the console ("updater") is started with "halyx_update", and
// "restart" unless "Update"/"Restart" is 0, in its own folder. Each outcome is logged.
class UpdaterHandOver {
public:
    enum class Outcome { NothingPending, Started, StartFailed, UpdaterMissing };

    UpdaterHandOver(AppSettingsFile& settings, ProcessLauncher& launcher,
                    std::string programFolder);

    Outcome Run();

    // The updater's path: the program's folder and "updater".
    std::string UpdaterPath() const;

private:
    AppSettingsFile& settings_;
    ProcessLauncher& launcher_;
    std::string programFolder_;
};
