#include "shell/PlainToolTip.h"

QString PlainToolTip(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    // Escaped and marked as rich text, so the tip shows the characters themselves.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}
