#pragma once

#include <QFont>

// The icon font the pictures take their symbols from: Material Icons, as Debian's
// fonts-material-design-icons-iconfont installs it, found through the font database at run time.
// Without it the pictures draw short text labels in its place. GUI thread.
class SymbolFont {
public:
    static constexpr const char* kFamily = "Material Icons";

    // True when the font is installed and holds the symbols (the first answer is kept).
    static bool Available();
    // The font at that pixel size; only meaningful while Available().
    static QFont At(qreal pixelSize);

    // Tests draw the pictures as on a machine without the font; false looks again.
    static void ForceMissing(bool missing);
};
