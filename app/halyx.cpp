#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/WriteLog.h"
#include "platform/qt/QuitSignals.h"

#include "app/Program.h"
#include "frame/CMainFrame.h"
#include "resources/Resources.h"
#include "start/CHalyxApp.h"
#include "start/CommandLine.h"
#include "start/ExitCodes.h"

namespace {

QtMessageHandler gToolkitHandler = nullptr;

// While the application object is made, the toolkit ends the process with a fatal message when
// no display can be had (it aborts, and blames the installation). The console says what is
// missing instead and ends with its own code; every other message goes where it always went.
void EndWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(
            "halyx: no display found: the console's windows need an X11 or Wayland display "
            "(start it in a desktop session, or set DISPLAY or WAYLAND_DISPLAY)\n",
            stderr);
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    if (gToolkitHandler != nullptr) {
        gToolkitHandler(type, context, text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName("Halyx Console");
    QApplication::setOrganizationName("Quorvel Technologies");
    QApplication::setApplicationVersion(QString::fromStdString(CHalyxApp::ProgramVersion()));

    // The command line is read before anything needs a display.
    const CommandLine line = CommandLine::Parse(std::vector<std::string>(argv, argv + argc),
                                                CHalyxApp::ProgramVersion());
    switch (line.action) {
        case CommandLine::Action::ShowHelp:
        case CommandLine::Action::ShowVersion:
            std::fputs(line.text.c_str(), stdout);
            return kExitSuccess;
        case CommandLine::Action::Refuse:
            std::fputs(line.text.c_str(), stderr);
            return kExitUsage;
        case CommandLine::Action::Run:
            break;
    }

    // A write to a peer that has gone must fail, never end the console. The exchange links send
    // without the signal themselves; this covers the sockets of the libraries the console uses
    // (the directory's LDAP, over TLS too), which write as they please. Started programs get the
    // default back (FileOpener, and QProcess for the updater).
    std::signal(SIGPIPE, SIG_IGN);
    gToolkitHandler = qInstallMessageHandler(EndWithoutDisplay);
    QApplication qt(argc, argv);
    qInstallMessageHandler(gToolkitHandler);
    // Compositors find the console's icon and name through its desktop file.
    QGuiApplication::setDesktopFileName(HALYX_APP_ID);
    // Every window of the program, dialogs included, carries the program's logo.
    QApplication::setWindowIcon(Resources::Icon(CMainFrame::kProgramIcon));
    // The frame's own close sequence ends Qt's loop once the link is closed and the settings are
    // saved; closing the window alone must not end it earlier.
    QApplication::setQuitOnLastWindowClosed(false);

    CHalyxApp::Setup setup = CHalyxApp::Setup::ForProgram();
    setup.number = line.number;
    WireProgram(setup);
    CHalyxApp app(std::move(setup));
    // A request to end (SIGTERM at logout or shutdown, Ctrl-C) runs the exit's save path. One
    // that comes while the start still runs (a notice of it waiting for its OK) ends the start's
    // questions, and the console once it is up.
    bool started = false;
    QuitSignals quitSignals;
    const auto end = [&app] {
        if (CMainFrame* frame = app.MainFrame()) {
            frame->OnEndSession();
        } else {
            QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
        }
    };
    QObject::connect(&quitSignals, &QuitSignals::requested, [&](int number) {
        WriteLog("[MAIN] Signal %d: the console ends\n", number);
        if (started) {
            end();
        } else {
            app.EndDuringStart();
        }
    });
    if (app.InitInstance()) {
        started = true;
        if (app.EndRequestedDuringStart()) {
            end();
        }
        QApplication::exec();
    }
    return app.ExitInstance();
}
