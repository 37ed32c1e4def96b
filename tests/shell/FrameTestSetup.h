#pragma once

#include <filesystem>
#include <string>

#include "shell/CHalyxApp.h"

// The application as the frame tests start it: every folder inside root, the profile's key in a
// file, no message boxes, and no frame of its own (the test makes it).
inline CHalyxApp::Setup FrameTestSetup(const std::string& root) {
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
    return setup;
}
