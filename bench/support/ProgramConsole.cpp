/*
 * Runs the whole console for a benchmark: Start writes a signed-in profile into the temporary
 * folder, builds the app over it and opens the connection at once. Stop, which the destructor also
 * runs, exits the app.
 */
#include "bench/support/ProgramConsole.h"

#include "SignedInProfile.h"
#include "app/Program.h"
#include "bench/support/CardsExchange.h"
#include "frame/CMainFrame.h"
#include "start/CHalyxApp.h"
#include "support/qt/ThrowawayApp.h"

ProgramConsole::ProgramConsole() = default;

ProgramConsole::~ProgramConsole() {
    Stop();
}

void ProgramConsole::Stop() {
    // The null check makes a second Stop do nothing, such as the destructor's after an explicit
    // one.
    if (app_) {
        app_->ExitInstance();
        app_.reset();
    }
}

bool ProgramConsole::Start(uint16_t port, const std::string& user, const std::string& password,
                           const std::vector<std::string>& watched, std::string& error) {
    CHalyxApp::Setup setup = ThrowawayAppSetup(dir_.path().toStdString());
    setup.createFrame = true;
    setup.mediaFolder = HALYX_MEDIA_DIR;
    WireProgram(setup);
    SignedInProfile profile;
    profile.dataFolder = setup.appDataFolder;
    profile.port = port;
    profile.user = user;
    profile.password = password;
    profile.watched = watched;
    profile.updateServer = "http://127.0.0.1:9";
    // The profile goes into the same folder the app is given, before the app exists to read it; a
    // failed write leaves app_ empty.
    if (!WriteSignedInProfile(profile, error)) {
        return false;
    }
    app_ = std::make_unique<CHalyxApp>(std::move(setup));
    if (!app_->InitInstance() || app_->MainFrame() == nullptr) {
        error = "the console did not start";
        return false;
    }
    CMainFrame& frame = Frame();
    // Stops the connect timer, then calls its handler directly, so the connection starts inside
    // Start and not on the timer's tick.
    frame.StopFrameTimer(CMainFrame::kTimerConnect);
    frame.OnTimer(CMainFrame::kTimerConnect);
    return true;
}

bool ProgramConsole::StartWithCards(TestExchange& exchange, const std::vector<std::string>& watched,
                                    std::string& error) {
    if (!exchange.Start(cards_exchange::Options(watched))) {
        error = "the test exchange did not start: " + exchange.LastError();
        return false;
    }
    return Start(exchange.Port(), cards_exchange::kOperator, cards_exchange::kPassword, watched,
                 error);
}

CMainFrame& ProgramConsole::Frame() const {
    return *app_->MainFrame();
}
