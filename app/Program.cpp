#include "app/Program.h"

#include <memory>

#include "app/ProgramPanes.h"
#include "setup/CHalyxUpdaterFactory.h"
#include "setup/SettingsCommands.h"

void WireProgram(CHalyxApp::Setup& setup) {
    SettingsCommands::Install();
    setup.panes = ProgramPanes();
    setup.makeUpdaters = [](CHalyxApp& app) -> std::unique_ptr<UpdaterFactory> {
        return std::make_unique<CHalyxUpdaterFactory>(app);
    };
}
