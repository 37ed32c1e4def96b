// Writes the program's logo, as the console draws it, into an icon theme folder: PNG files at
// the sizes desktops look for and one scalable SVG file.
//   halyx_export_icons <folder> <icon name>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "frame/CMainFrame.h"
#include "resources/ArtPainter.h"
#include "resources/ArtTable.h"

namespace {

// The pixel sides written, each into its own <side>x<side>/apps folder under the theme folder; a
// failure at any one ends the program with code 1 before the SVG is tried.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Scales the logo so its width becomes side (a recipe 64 wide drawn at side 32 gets the factor
// 0.5), then resets the image's device pixel ratio to 1 before the PNG is saved.
bool WritePng(const art::Recipe& logo, int side, const QString& path) {
    QImage picture = art::Draw(logo, static_cast<qreal>(side) / logo.width);
    picture.setDevicePixelRatio(1);
    return picture.save(path, "PNG");
}

// Records the logo's drawing as vectors at the recipe's own size, with a view box of the same
// size; false when the painter cannot begin or end on the generator.
bool WriteSvg(const art::Recipe& logo, const QString& path) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(logo.width, logo.height));
    svg.setViewBox(QRect(0, 0, logo.width, logo.height));
    svg.setTitle(QStringLiteral("Halyx Console"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return false;
    }
    art::Render(painter, logo);
    return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <icon name>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    // The logo is looked up by the main frame's icon key; a missing recipe or one without area
    // ends with code 1, as any failed write does, while a wrong argument count ends with 2.
    const art::Recipe* logo = art::Find(CMainFrame::kProgramIcon);
    if (logo == nullptr || logo->width <= 0 || logo->height <= 0) {
        std::fprintf(stderr, "the program's logo has no picture\n");
        return 1;
    }
    for (int side : kSizes) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(side);
        if (!QDir().mkpath(dir) || !WritePng(*logo, side, dir + "/" + name + ".png")) {
            std::fprintf(stderr, "cannot write the %dx%d icon into %s\n", side, side,
                         qPrintable(dir));
            return 1;
        }
    }
    const QString scalable = folder + "/scalable/apps";
    if (!QDir().mkpath(scalable) || !WriteSvg(*logo, scalable + "/" + name + ".svg")) {
        std::fprintf(stderr, "cannot write the scalable icon into %s\n", qPrintable(scalable));
        return 1;
    }
    return 0;
}
