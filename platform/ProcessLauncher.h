#pragma once

#include <string>
#include <vector>

// Starts another program and leaves it running (the updater at exit): the arguments travel as a
// vector, never as one command line through a shell, so no character of a path or argument can
// become a command. Tests hand in a recording stand-in.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // True when the program was started; otherwise false with the reason in error.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder, std::string& error) = 0;
};
