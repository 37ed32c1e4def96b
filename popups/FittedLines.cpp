#include "popups/FittedLines.h"

#include "controls/ShownText.h"
#include "controls/TextLayout.h"
#include "controls/TextMeasurer.h"

int FitTextLines(const TextMeasurer& measurer, std::string_view received, const QRect& column,
                 int bottom, std::vector<PopupTextRun>& runs) {
    runs.clear();
    const int maxLines = LinesBetween(column.top(), bottom, measurer.LineHeight());
    QString text = ShownText(received, CharsForLines(column.width(), maxLines));
    std::vector<WrappedLine> wrapped;
    bool cut = false;
    const int end = WrapTextLines(measurer, text, wrapped, column, maxLines, &cut);
    if (cut && !wrapped.empty()) {
        wrapped.back().text.append(QChar(0x2026));
    }
    runs.reserve(wrapped.size());
    for (const WrappedLine& line : wrapped) {
        runs.push_back({line.text.toStdString(), line.rect.left(), line.rect.top()});
    }
    return end;
}
