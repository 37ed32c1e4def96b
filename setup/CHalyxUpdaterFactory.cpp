/*
 * Builds one CHalyxUpdater per request from the application's loop, data folder, version, title
 * and profile. Every dialog it makes shares the session created with the factory, so what a check
 * learned is there for a later dialog. Without a profile the dialog is centred on the screen.
 */
#include "setup/CHalyxUpdaterFactory.h"

#include "profile/WinLayout.h"
#include "profile/WinProfile.h"
#include "setup/CHalyxUpdater.h"
#include "start/CHalyxApp.h"
#include "update/CompareVersions.h"
#include "update/UpdateSession.h"

CHalyxUpdaterFactory::CHalyxUpdaterFactory(CHalyxApp& app)
    : app_(app), session_(std::make_shared<UpdateSession>()) {}

CHalyxUpdaterFactory::~CHalyxUpdaterFactory() = default;

std::unique_ptr<UpdaterInstance> CHalyxUpdaterFactory::Create(const UpdaterRequest& request) {
    CHalyxUpdater::Environment environment;
    environment.loop = &app_.Loop();
    environment.session = session_;
    environment.appDataFolder = app_.GetAppDataFolder();
    // The update server compares versions of four numbers.
    environment.ownVersion = AsFourPartVersion(app_.GetModuleVersion());
    environment.productTitle = app_.GetProductTitle();
    if (WinProfile* profile = app_.GetProfile()) {
        const Rect& r = profile->GetLayout().mainRect;
        // Rect holds edges; for example, left 100 and right 900 give a width of 800.
        environment.centreOver = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return std::make_unique<CHalyxUpdater>(request, std::move(environment));
}
