#include "resources/SymbolFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>

namespace {

// The handset: every picture set of the console needs it, so a font without it is not ours.
constexpr char32_t kProbeSymbol = 0xe0b0;

QFont Plain(qreal pixelSize) {
    QFont font(QString::fromLatin1(SymbolFont::kFamily));
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    // A missing symbol must stay missing, not come from whatever font the system merges in.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    return font;
}

bool LookUp() {
    if (!QFontDatabase::families().contains(QString::fromLatin1(SymbolFont::kFamily))) {
        return false;
    }
    const QFont font = Plain(24);
    return QFontMetricsF(font).inFontUcs4(kProbeSymbol);
}

}  // namespace

QFont SymbolFont::At(qreal pixelSize) {
    return Plain(pixelSize);
}

const SymbolFont& SymbolFont::Installed() {
    class InstalledFont final : public SymbolFont {
    public:
        bool Available() const override { return installed_; }

    private:
        bool installed_ = LookUp();
    };
    static const InstalledFont font;
    return font;
}
