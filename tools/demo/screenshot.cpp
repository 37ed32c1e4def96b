// Saves what the display shows (the whole screen) as a PNG: a look at a console running on a
// display without a monitor (Xvfb).
//
//   halyx_screenshot FILE.png        (DISPLAY names the display)
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !screen->grabWindow(0).save(argv[1], "PNG")) {
        std::fprintf(stderr, "no picture of the screen could be saved\n");
        return 1;
    }
    return 0;
}
