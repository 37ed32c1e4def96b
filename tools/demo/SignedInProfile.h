#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A ready-made profile: the account signed in to an exchange on loopback, the setup wizard already
// done, a watch list (cards with pictures where given), and the phone over the history in the
// first column, the messenger over the voice mail beside them. `tools/dev.sh run` and the
// whole-program tests start the console on it.
struct SignedInProfile {
    std::string dataFolder;  // the application's data folder, ending with '/'
    int port = 0;
    std::string user;
    std::string password;
    std::vector<std::string> watched;  // extensions shown as cards
    // The update server's address ("http://127.0.0.1:9"); empty keeps the default.
    std::string updateServer;
    // Card pictures of watched extensions: the picture file's bytes (JPEG, PNG, GIF or BMP).
    std::map<std::string, std::vector<uint8_t>> pictures;
    // A directory (LDAP) server on loopback, read anonymously from this base; port 0: none.
    int directoryPort = 0;
    std::string directoryBase;
};

// Writes it; the key that seals the stored password goes into a key file in the data folder,
// never into the desktop's keyring. False (and why) when the profile cannot be made.
bool WriteSignedInProfile(const SignedInProfile& profile, std::string& error);
