// Writes a ready-made profile for trying the console against the demo exchange: the account
// signed in, the exchange on loopback, the setup wizard already done, a watch list whose first
// card has a picture, and the demo directory's server (when given) as the directory search's.
//
//   halyx_demo_profile [--directory PORT BASE] DATA_FOLDER PORT USER PASSWORD EXTENSION...
//
// DATA_FOLDER is the application's data folder (ends with '/').
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoPortrait.h"
#include "SignedInProfile.h"
#include "platform/qt/picture/QtPictureCodec.h"

int main(int argc, char** argv) {
    SignedInProfile profile;
    int first = 1;
    if (argc > 3 && std::strcmp(argv[1], "--directory") == 0) {
        profile.directoryPort = std::atoi(argv[2]);
        profile.directoryBase = argv[3];
        first = 4;
    }
    if (argc - first < 4) {
        std::fprintf(stderr,
                     "usage: %s [--directory PORT BASE] DATA_FOLDER PORT USER PASSWORD "
                     "EXTENSION...\n",
                     argv[0]);
        return 2;
    }
    // The first card's picture is read and scaled as the console reads pictures.
    UseQtPictures();
    profile.dataFolder = argv[first];
    profile.port = std::atoi(argv[first + 1]);
    profile.user = argv[first + 2];
    profile.password = argv[first + 3];
    for (int i = first + 4; i < argc; ++i) {
        profile.watched.emplace_back(argv[i]);
    }
    if (!profile.watched.empty()) {
        profile.pictures[profile.watched.front()] = DemoPortraitBmp();
    }
    std::string error;
    if (!WriteSignedInProfile(profile, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
