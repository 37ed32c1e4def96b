#include "controls/PlainToolTip.h"

#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include "controls/TextLayout.h"

QString PlainToolTip(const ShownString& text) {
    if (text.IsEmpty()) {
        return {};
    }
    // Escaped and marked as rich text, so the tip shows the characters themselves; a tip is never
    // larger than a screen.
    constexpr int kWidestTip = 1024;
    constexpr int kTallestTip = 40;
    return QStringLiteral("<qt>") +
           text.Cut(CharsForLines(kWidestTip, kTallestTip)).Text().toHtmlEscaped() +
           QStringLiteral("</qt>");
}

QString WrappedToolTip(const QString& text, const QFont& font, int maxWidth) {
    if (text.isEmpty()) {
        return {};
    }
    QString source = text;
    source.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(source, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxWidth);
        QString part = source.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        lines.append(part.trimmed().toHtmlEscaped());
    }
    layout.endLayout();
    // Pre-formatted lines: the tip may not break them again.
    return QStringLiteral("<qt><p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p></qt>");
}
