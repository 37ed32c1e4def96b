/*
 * Starts the exchange first, because the profile written into the throwaway data folder needs the
 * port it listens on. Only then is the app built from that setup and initialised, and its connect
 * timer handler is called by hand on the main frame.
 */
#include "bench/support/BenchConsole.h"

#include "app/Program.h"
#include "bench/support/CardsExchange.h"
#include "shell/CHalyxApp.h"
#include "shell/CMainFrame.h"
#include "support/qt/ThrowawayApp.h"

std::unique_ptr<CHalyxApp> StartBenchConsole(const std::string& folder, TestExchange& exchange,
                                             const std::vector<std::string>& watched,
                                             std::string& error) {
    if (!exchange.Start(cards_exchange::Options(watched))) {
        error = "the test exchange did not start: " + exchange.LastError();
        return nullptr;
    }
    CHalyxApp::Setup setup = ThrowawayAppSetup(folder);
    setup.createFrame = true;
    setup.mediaFolder = HALYX_MEDIA_DIR;
    WireProgram(setup);
    if (!cards_exchange::WriteProfile(setup.appDataFolder, exchange.Port(), watched, error)) {
        return nullptr;
    }
    auto app = std::make_unique<CHalyxApp>(std::move(setup));
    if (!app->InitInstance() || app->MainFrame() == nullptr) {
        error = "the console did not start";
        // Initialisation that fails, or that yields no main frame, is still undone with
        // ExitInstance before null is returned.
        app->ExitInstance();
        return nullptr;
    }
    // Connects now instead of a second later.
    CMainFrame& frame = *app->MainFrame();
    frame.StopFrameTimer(CMainFrame::kTimerConnect);
    frame.OnTimer(CMainFrame::kTimerConnect);
    return app;
}
