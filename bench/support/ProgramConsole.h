#pragma once

#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHalyxApp;
class CMainFrame;
class TestExchange;

// The console as halyx starts it (app/Program.h), over a throwaway profile of its own that signs
// in to an exchange on loopback as the user and watches the extensions given; it connects at once
// instead of a second later. Its update check is pointed at a closed loopback port: nothing
// leaves this machine. The window benchmarks that run the whole program start it. GUI thread.
class ProgramConsole {
public:
    ProgramConsole();
    ~ProgramConsole();
    ProgramConsole(const ProgramConsole&) = delete;
    ProgramConsole& operator=(const ProgramConsole&) = delete;

    // False, with why in error, when the profile could not be written or the console did not
    // start.
    bool Start(uint16_t port, const std::string& user, const std::string& password,
               const std::vector<std::string>& watched, std::string& error);

    // Starts the exchange as cards_exchange sets it up for the watched extensions, then the
    // console signed in to it as its operator.
    bool StartWithCards(TestExchange& exchange, const std::vector<std::string>& watched,
                        std::string& error);

    // Ends the console (the destructor does, too).
    void Stop();

    // The throwaway folder that holds the console's profile; there before Start.
    std::string Folder() const { return dir_.path().toStdString(); }
    CHalyxApp& App() const { return *app_; }
    CMainFrame& Frame() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<CHalyxApp> app_;
};
