// Writes a ready-made profile for trying the console against the demo exchange: the account
// signed in, the exchange on loopback, the setup wizard already done and a watch list whose first
// card has a picture.
//
//   halyx_demo_profile DATA_FOLDER PORT USER PASSWORD EXTENSION...
//
// DATA_FOLDER is the application's data folder (ends with '/').
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoPortrait.h"
#include "SignedInProfile.h"
#include "platform/qt/picture/QtPictureCodec.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER PORT USER PASSWORD EXTENSION...\n", argv[0]);
        return 2;
    }
    // The first card's picture is read and scaled as the console reads pictures.
    UseQtPictures();
    SignedInProfile profile;
    profile.dataFolder = argv[1];
    profile.port = std::atoi(argv[2]);
    profile.user = argv[3];
    profile.password = argv[4];
    for (int i = 5; i < argc; ++i) {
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
