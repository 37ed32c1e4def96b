#pragma once

#include <memory>

#include "start/UpdaterInstance.h"

class CHalyxApp;
class UpdateSession;

// Makes the update dialogs for the main frame, with what the application knows: its loop, its
// data folder, its version and title, and the main window's rectangle. Holds what a check
// learns for a later download in the same run. GUI thread.
class CHalyxUpdaterFactory final : public UpdaterFactory {
public:
    explicit CHalyxUpdaterFactory(CHalyxApp& app);
    ~CHalyxUpdaterFactory() override;

    std::unique_ptr<UpdaterInstance> Create(const UpdaterRequest& request) override;

private:
    CHalyxApp& app_;
    std::shared_ptr<UpdateSession> session_;
};
