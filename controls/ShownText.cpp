#include "controls/ShownText.h"

#include <algorithm>

namespace {

// Room for a few zero-width marks on a line that also holds one visible character per pixel.
constexpr qsizetype kZeroWidthSlack = 16;

// The characters that end a line where a text is laid out: a one-line show has none.
bool IsLineBreak(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f' || unit == 0x0085 ||
           unit == 0x2028 || unit == 0x2029;
}

QString OnOneLine(QString shown) {
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& unit : shown) {
        if (IsLineBreak(unit.unicode())) {
            unit = QLatin1Char(' ');
        }
    }
    return shown;
}

}  // namespace

bool IsReorderingControl(char16_t unit) {
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

qsizetype CharsForWidth(int width) {
    return std::max(0, width) + kZeroWidthSlack;
}

QString ShownText(QStringView received, qsizetype maxChars) {
    QString shown;
    shown.reserve(std::min(received.size(), std::max<qsizetype>(maxChars, 0)));
    for (qsizetype i = 0; i < received.size() && shown.size() < maxChars; ++i) {
        const char16_t unit = received[i].unicode();
        if (IsReorderingControl(unit)) {
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < received.size() &&
            QChar::isLowSurrogate(received[i + 1].unicode())) {
            if (shown.size() + 2 > maxChars) {
                break;
            }
            shown.append(received[i]);
            shown.append(received[++i]);
            continue;
        }
        shown.append(received[i]);
    }
    return shown;
}

std::string_view ShownBytes(std::string_view received, qsizetype maxChars) {
    // Three bytes of UTF-8 at most for each unit of UTF-16 (four for a pair of two).
    if (maxChars >= kWholeText / 4 || received.size() <= static_cast<size_t>(maxChars) * 3) {
        return received;
    }
    size_t end = static_cast<size_t>(maxChars) * 3;
    // Not inside a character: back over its continuation bytes.
    for (int back = 0;
         back < 3 && end > 0 && (static_cast<unsigned char>(received[end]) & 0xC0) == 0x80;
         ++back) {
        --end;
    }
    return received.substr(0, end);
}

QString ShownText(std::string_view received, qsizetype maxChars) {
    const std::string_view kept = ShownBytes(received, maxChars);
    const QString decoded = QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
    return ShownText(QStringView(decoded), maxChars);
}

QString ShownOneLine(QStringView received, qsizetype maxChars) {
    return OnOneLine(ShownText(received, maxChars));
}

QString ShownOneLine(std::string_view received, qsizetype maxChars) {
    return OnOneLine(ShownText(received, maxChars));
}

QString ShownLine(std::string_view received, const QFontMetrics& metrics, int width) {
    return metrics.elidedText(ShownOneLine(received, CharsForWidth(width)), Qt::ElideRight, width);
}

QString ShownLine(QStringView received, const QFontMetrics& metrics, int width) {
    return metrics.elidedText(ShownOneLine(received, CharsForWidth(width)), Qt::ElideRight, width);
}
