/*
 * Serves pictures, icons and texts by id. Image draws a recipe once for each id, ratio and font
 * availability and then hands back the kept copy. Icon draws its recipe again at eight pixel sizes
 * on each call, and String and Labelled read the string table.
 */
#include "resources/Resources.h"

#include <QPixmap>
#include <map>
#include <tuple>

#include "platform/StringTable.h"
#include "resources/ArtPainter.h"
#include "resources/ArtTable.h"

namespace Resources {

namespace {

// Pictures drawn so far, by id, ratio (in hundredths) and whether the icon font drew them.
using PictureKey = std::tuple<int, int, bool>;

}  // namespace

QImage Image(int id) {
    return Image(id, 1.0);
}

QImage Image(int id, qreal devicePixelRatio, const SymbolFont& font) {
    // Never emptied: every distinct key drawn stays for the program's life. The ratio is keyed in
    // hundredths, so 1.25 and 1.251 both round to 125 and share one picture.
    static std::map<PictureKey, QImage> drawn;
    const art::Recipe* recipe = art::Find(id);
    if (recipe == nullptr) {
        return QImage();
    }
    // A zero or negative ratio is drawn as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const PictureKey key{id, qRound(ratio * 100), font.Available()};
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        // An unknown id returned earlier, so only real recipes are ever stored.
        it = drawn.emplace(key, art::Draw(*recipe, ratio, font)).first;
    }
    return it->second;
}

QIcon Icon(int id) {
    const art::Recipe* recipe = art::Find(id);
    if (recipe == nullptr) {
        return QIcon();
    }
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // The ratio maps the recipe's width onto the side: a 16-wide recipe at side 32 draws at
        // ratio 2, and a wider-than-tall recipe keeps its aspect.
        QImage picture = art::Draw(*recipe, static_cast<qreal>(side) / recipe->width);
        // The icon chooses among its pixmaps by their pixel size.
        picture.setDevicePixelRatio(1);
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

QString String(StringId id) {
    return QString::fromStdString(strings::Load(id));
}

QString Labelled(const QString& label, const QString& value) {
    return String(StringId::kLabelled).arg(label, value);
}

}  // namespace Resources
