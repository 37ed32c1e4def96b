#include "app/Program.h"

#include <memory>

#include "app/ProgramPanes.h"
#include "setup/CHalyxUpdaterFactory.h"
#include "setup/SettingsCommands.h"
#include "shell/ShellAccessibility.h"
#include "views/ViewsAccessibility.h"

void WireProgram(CHalyxApp::Setup& setup) {
    // Every window is readable by a screen reader from the first one made.
    InstallShellAccessibility();
    InstallViewsAccessibility();
    setup.panes = ProgramPanes();
    setup.setupWindows = SettingsCommands::Maker();
    setup.makeUpdaters = [](CHalyxApp& app) -> std::unique_ptr<UpdaterFactory> {
        return std::make_unique<CHalyxUpdaterFactory>(app);
    };
}
