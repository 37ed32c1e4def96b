#include "app/Program.h"

#include <memory>

#include "app/ProgramPanes.h"
#include "platform/qt/picture/QtPictureCodec.h"
#if HALYX_UPDATER
#include "setup/CHalyxUpdaterFactory.h"
#endif
#include "app/ViewsAccessibility.h"
#include "frame/ShellAccessibility.h"
#include "setup/SettingsCommands.h"
#include "setup/SetupAccessibility.h"

void WireProgram(CHalyxApp::Setup& setup) {
    // The stores' and the cards' pictures are read by Qt's image reader.
    UseQtPictures();
    // Every window is readable by a screen reader from the first one made.
    InstallShellAccessibility();
    InstallViewsAccessibility();
    InstallSetupAccessibility();
    setup.panes = ProgramPanes();
    setup.setupWindows = SettingsCommands::Maker();
#if HALYX_UPDATER
    setup.makeUpdaters = [](CHalyxApp& app) -> std::unique_ptr<UpdaterFactory> {
        return std::make_unique<CHalyxUpdaterFactory>(app);
    };
#endif
}
