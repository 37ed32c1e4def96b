#pragma once

#include <QFont>

// The icon font the pictures take their symbols from: Material Icons, as Debian's
// fonts-material-design-icons-iconfont installs it, found through the font database at run time.
// Without it the pictures draw short text labels in its place. The pictures are drawn for a
// font source handed in; the program's is Installed(), tests hand in their own. GUI thread.
class SymbolFont {
public:
    static constexpr const char* kFamily = "Material Icons";

    virtual ~SymbolFont() = default;

    // True when the font is there and holds the symbols.
    virtual bool Available() const = 0;

    // The font at that pixel size; only meaningful while Available().
    static QFont At(qreal pixelSize);

    // The font as this machine has it, looked up the first time it is asked.
    static const SymbolFont& Installed();
};
