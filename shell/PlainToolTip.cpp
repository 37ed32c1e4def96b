#include "shell/PlainToolTip.h"

#include "shell/ShownText.h"
#include "shell/TextLayout.h"

QString PlainToolTip(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    // Escaped and marked as rich text, so the tip shows the characters themselves; a tip is never
    // larger than a screen.
    constexpr int kWidestTip = 1024;
    constexpr int kTallestTip = 40;
    return QStringLiteral("<qt>") +
           ShownText(QStringView(text), CharsForLines(kWidestTip, kTallestTip)).toHtmlEscaped() +
           QStringLiteral("</qt>");
}
