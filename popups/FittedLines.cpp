/*
 * Lays out received texts for a pop-up column as positioned runs: FitTextLines wraps a text into
 * as many lines as reach the given bottom, and FitPartyLine keeps a name or number to one cut
 * line; both clear runs first and return the next free y.
 */
#include "popups/FittedLines.h"

#include <QFont>
#include <QFontMetrics>

#include "controls/ShownText.h"
#include "controls/TextLayout.h"
#include "controls/TextMeasurer.h"

int FitTextLines(const TextMeasurer& measurer, std::string_view received, const QRect& column,
                 int bottom, std::vector<PopupTextRun>& runs) {
    runs.clear();
    const int maxLines = LinesBetween(column.top(), bottom, measurer.LineHeight());
    // Only as many characters as maxLines lines of this width can hold are prepared, so a long
    // text is never read whole.
    QString text = ShownText(received, CharsForLines(column.width(), maxLines)).Text();
    std::vector<WrappedLine> wrapped;
    bool cut = false;
    const int end = WrapTextLines(measurer, text, wrapped, column, maxLines, &cut);
    // A cut text marks its last kept line with an ellipsis.
    if (cut && !wrapped.empty()) {
        wrapped.back().text.append(QChar(0x2026));
    }
    runs.reserve(wrapped.size());
    for (const WrappedLine& line : wrapped) {
        runs.push_back({line.text.toStdString(), line.rect.left(), line.rect.top()});
    }
    return end;
}

int FitPartyLine(const QFont& font, PartyPart part, std::string_view received, const QRect& column,
                 std::vector<PopupTextRun>& runs) {
    runs.clear();
    const QFontMetrics metrics(font);
    const ShownString line = part == PartyPart::Name
                                 ? ShownPartyLine(received, {}, metrics, column.width())
                                 : ShownPartyLine({}, received, metrics, column.width());
    // An empty party gives no run but the same top + 2 a lineless column returns.
    if (line.IsEmpty()) {
        return column.top() + 2;
    }
    runs.push_back({line.Text().toStdString(), column.left(), column.top()});
    // One line plus 2: top 10 with a 14-pixel line returns 26.
    return column.top() + FontTextMeasurer(font).LineHeight() + 2;
}
