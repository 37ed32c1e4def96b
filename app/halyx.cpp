#include <QApplication>

#include "base/WriteLog.h"
#include "platform/qt/QuitSignals.h"

#include "app/Program.h"
#include "resources/Resources.h"
#include "shell/CHalyxApp.h"
#include "shell/CMainFrame.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Halyx Console");
    QApplication::setOrganizationName("Quorvel Technologies");
    // Compositors find the console's icon and name through its desktop file.
    QGuiApplication::setDesktopFileName(HALYX_APP_ID);
    // Every window of the program, dialogs included, carries the program's logo.
    QApplication::setWindowIcon(Resources::Icon(CMainFrame::kProgramIcon));
    // The frame's own close sequence ends Qt's loop once the link is closed and the settings are
    // saved; closing the window alone must not end it earlier.
    QApplication::setQuitOnLastWindowClosed(false);

    CHalyxApp::Setup setup = CHalyxApp::Setup::ForProgram();
    WireProgram(setup);
    CHalyxApp app(std::move(setup));
    if (app.InitInstance()) {
        // A request to end (SIGTERM at logout or shutdown, Ctrl-C) runs the exit's save path.
        QuitSignals quitSignals;
        QObject::connect(&quitSignals, &QuitSignals::requested, [&app](int number) {
            WriteLog("[MAIN] Signal %d: the console ends\n", number);
            if (CMainFrame* frame = app.MainFrame()) {
                frame->OnEndSession();
            } else {
                QApplication::quit();
            }
        });
        QApplication::exec();
    }
    return app.ExitInstance();
}
