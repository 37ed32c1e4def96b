#pragma once

#include "platform/ProcessLauncher.h"

// Starts the program detached through Qt, so it outlives the console.
class QtProcessLauncher final : public ProcessLauncher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingFolder, std::string& error) override;
};
