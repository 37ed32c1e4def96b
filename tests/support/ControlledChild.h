#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A helper process of the tests (the test exchange, its TLS front) driven through a control
// channel: a socket pair on its standard input and output, one line a command and one JSON line a
// reply. The end of the channel makes the child leave; every wait is bounded. Not for use from two
// threads at once.
class ControlledChild {
public:
    ControlledChild() = default;
    ~ControlledChild();
    ControlledChild(const ControlledChild&) = delete;
    ControlledChild& operator=(const ControlledChild&) = delete;

    // Starts the program of args[0] (looked up on the PATH); false, error saying why, when it
    // could not start.
    bool Start(const std::vector<std::string>& args, std::string& error);
    // Starts it and reads its greeting, the first line, within waitMs: a JSON object that says
    // {"ready": true, ...}. Nothing (the child stopped, error saying why) otherwise.
    std::optional<nlohmann::json> StartReady(const std::vector<std::string>& args, int waitMs,
                                             std::string& error);
    // Closes the channel and waits for the child to leave; only a hung child is killed.
    void Stop();
    bool IsRunning() const { return pid_ > 0; }

    bool WriteLine(const std::string& line, std::string& error);
    // The next line the child writes, waited for up to timeoutMs.
    std::optional<std::string> ReadLine(int timeoutMs, std::string& error);
    // Writes the command and reads its reply within replyWaitMs; nothing (error says why) unless
    // the reply is a JSON object that says "ok".
    std::optional<nlohmann::json> Command(const std::string& line, int replyWaitMs,
                                          std::string& error);

    // Runs args to its end, waiting up to timeoutMs: its exit status, or -1 (error says why) when
    // it did not start or end in time.
    static int Run(const std::vector<std::string>& args, int timeoutMs, std::string& error);

private:
    pid_t pid_ = -1;
    int channel_ = -1;
    std::string input_;
};
