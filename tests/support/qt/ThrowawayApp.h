#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "start/CHalyxApp.h"
#include "support/qt/RecordingNotifier.h"

// The application as the program sets it up, with every folder and file it keeps below root: its
// profiles, settings file, runtime folder and the key of the stored passwords (never the
// desktop's keyring). The test makes its own frame; message boxes pass silently; the desktop's
// notices are only recorded. An exit that reaches its bound aborts the test's process saying so,
// instead of ending it quietly with the console's exit code (a test that means it puts in an end
// of its own).
inline CHalyxApp::Setup ThrowawayAppSetup(const std::string& root) {
    std::filesystem::create_directories(root + "/run");
    CHalyxApp::Setup setup;
    setup.appDataFolder = root + "/data/Quorvel Technologies/Halyx/";
    setup.runtimeFolder = root + "/run";
    setup.settingsPath = root + "/Halyx Console.ini";
    setup.programFolder = root;
    setup.localeName = "en_US.UTF-8";
    setup.keyBackend = ProfileKeyStore::Backend::FileOnly;
    setup.messageBox = [](const std::string&) {};
    setup.createFrame = false;
    setup.makeNotifier = [] { return std::make_unique<RecordingNotifier>(); };
    setup.exitEnd = [](int code) {
        std::fprintf(stderr, "the exit's bound came: the console would have ended with code %d\n",
                     code);
        std::abort();
    };
    return setup;
}
