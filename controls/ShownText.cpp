#include "controls/ShownText.h"

#include <QChar>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/StringUtils.h"
#include "platform/StringTable.h"
#include "resources/Resources.h"

namespace {

// Room for a few zero-width marks on a line that also holds one visible character per pixel.
constexpr qsizetype kZeroWidthSlack = 16;

constexpr QChar kEllipsis(0x2026);
// Left-to-right isolate, first-strong isolate and the pop that ends either.
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopIsolate(0x2069);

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

// Whether the character is left out of what is shown, and whether it takes room there.
bool IsLeftOut(char32_t character) {
    return character <= 0xFFFF && IsDirectionControl(static_cast<char16_t>(character));
}
bool TakesRoom(char32_t character) {
    return !IsLeftOut(character) && !DrawsNothing(character);
}

// One character of UTF-8 at the start of text, and how many bytes it takes. Only the shortest
// form of a character is one: an overlong form ("\xC0\xB1" for "1"), a surrogate, a lead byte
// past U+10FFFF or a stray continuation byte is U+FFFD of one byte, as decoding shows it.
char32_t FirstCharacter(std::string_view text, size_t& length) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    // The lead bytes of the well-formed sequences, and the range of the byte after each.
    size_t needed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (needed == 0 || needed > text.size() || byte(1) < low || byte(1) > high) {
        return 0xFFFD;
    }
    char32_t character = lead & (0x7F >> needed);
    for (size_t i = 1; i < needed; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        character = (character << 6) | (byte(i) & 0x3F);
    }
    length = needed;
    return character;
}

QString Prepared(QStringView received, qsizetype maxChars, bool* cut);

// A received UTF-8 text as ShownText keeps it; cut tells whether some of it was left out.
QString ShownOf(std::string_view received, qsizetype maxChars, bool& cut) {
    const std::string_view kept = ShownBytes(received, maxChars);
    cut = kept.size() < received.size();
    const QString decoded = QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
    return Prepared(QStringView(decoded), maxChars, nullptr);
}

// A shown line cut to the width; one that was cut before (cut) ends in the ellipsis even where
// what was kept of it would fit.
QString FitLine(const QString& shown, bool cut, const QFontMetrics& metrics, int width) {
    QString line = metrics.elidedText(shown, Qt::ElideRight, width);
    if (!cut || line.endsWith(kEllipsis)) {
        return line;
    }
    const int room = std::max(0, width - metrics.horizontalAdvance(kEllipsis));
    line = metrics.elidedText(shown, Qt::ElideRight, room);
    if (line.endsWith(kEllipsis)) {
        line.chop(1);
    }
    return line + kEllipsis;
}

// Whether a letter or number of the text runs right to left: only then can it carry what is
// beside it, or a number inside it, out of the line's order.
bool HasRightToLeft(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Direction direction = QChar::direction(character);
        if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN) {
            return true;
        }
    }
    return false;
}

QString Isolated(QChar isolate, const QString& text) {
    return text.isEmpty() ? text : isolate + text + kPopIsolate;
}

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// In a text that runs right to left, the groups of a number written in it ("555 4321", "+33 6 12")
// would be laid out right to left, the last group first: each such number is put in a
// left-to-right isolate, so that it reads in the order it is dialled. A text without right-to-left
// characters is given back as it is.
QString NumbersLeftToRight(const QString& text) {
    if (!HasRightToLeft(text)) {
        return text;
    }
    const auto joins = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
               c == QLatin1Char('/') || c == QLatin1Char('(') || c == QLatin1Char(')');
    };
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        const bool opens = text[i] == QLatin1Char('+') || text[i] == QLatin1Char('(');
        const bool starts =
            IsAsciiDigit(text[i]) || (opens && i + 1 < text.size() && IsAsciiDigit(text[i + 1]));
        if (!starts) {
            out += text[i++];
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size()) {
            if (IsAsciiDigit(text[end])) {
                ++end;
            } else if (joins(text[end]) && end + 1 < text.size() &&
                       (IsAsciiDigit(text[end + 1]) || joins(text[end + 1]))) {
                ++end;
            } else {
                break;
            }
        }
        while (end > i && !IsAsciiDigit(text[end - 1]) && text[end - 1] != QLatin1Char(')')) {
            --end;
        }
        out += Isolated(kLeftToRightIsolate, text.mid(i, end - i));
        i = end;
    }
    return out;
}

// A name and a number of one party (either may be empty), each in its isolate when one of them
// runs right to left; left-to-right texts need none and are drawn as they are.
std::pair<QString, QString> Apart(const QString& name, const QString& number) {
    const bool isolate = HasRightToLeft(name) || HasRightToLeft(number);
    if (!isolate) {
        return {name, number};
    }
    // A right-to-left letter inside the number would carry the groups after it into its
    // direction even there: they get an isolate of their own.
    return {Isolated(kFirstStrongIsolate, NumbersLeftToRight(name)),
            Isolated(kLeftToRightIsolate, NumbersLeftToRight(number))};
}

// The two side by side.
QString Beside(const QString& name, const QString& number) {
    const auto [shownName, shownNumber] = Apart(name, number);
    if (shownName.isEmpty() || shownNumber.isEmpty()) {
        return shownName.isEmpty() ? shownNumber : shownName;
    }
    return shownName + QLatin1Char(' ') + shownNumber;
}

// A number's text that could be read as other digits than the ones it dials: a mark that encloses
// or overlays the character before it ("5\u20DD" draws a circled 5, "1\u0338" a struck one).
bool ChangesACharacter(char32_t character) {
    return QChar::category(character) == QChar::Mark_Enclosing ||
           QChar::combiningClass(character) == 1;
}

QString Prepared(QStringView received, qsizetype maxChars, bool* cut) {
    const qsizetype most = std::max<qsizetype>(maxChars, 0);
    QString shown;
    shown.reserve(std::min(received.size(), most));
    qsizetype room = 0;
    int drawingNothing = 0;
    bool leftOut = false;
    for (qsizetype i = 0; i < received.size();) {
        const char16_t unit = received[i].unicode();
        qsizetype units = 1;
        char32_t character = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < received.size() &&
            QChar::isLowSurrogate(received[i + 1].unicode())) {
            character = QChar::surrogateToUcs4(unit, received[i + 1].unicode());
            units = 2;
        }
        const QStringView taken = received.mid(i, units);
        i += units;
        if (IsLeftOut(character)) {
            continue;
        }
        if (DrawsNothing(character)) {
            // A pile of them keeps only its first few: they would take no room, yet hold a
            // window's bounded text.
            if (drawingNothing < kMostDrawingNothing) {
                shown.append(taken);
                ++drawingNothing;
            }
            continue;
        }
        if (room + units > most) {
            leftOut = true;
            break;
        }
        shown.append(taken);
        room += units;
        drawingNothing = 0;
    }
    if (cut != nullptr) {
        *cut = leftOut;
    }
    return shown;
}

}  // namespace

class ShownStringMaker {
public:
    static ShownString Make(QString text) { return ShownString(std::move(text)); }
};

namespace {

ShownString Made(QString text) {
    return ShownStringMaker::Make(std::move(text));
}

}  // namespace

ShownString ShownString::Cut(qsizetype maxUnits) const {
    if (text_.size() <= maxUnits) {
        return *this;
    }
    // Room for the ellipsis, and a pair of surrogates kept whole.
    qsizetype end = std::max<qsizetype>(0, maxUnits - 1);
    if (end > 0 && QChar::isHighSurrogate(text_[end - 1].unicode())) {
        --end;
    }
    QString kept = text_.left(end);
    int open = 0;
    for (const QChar unit : kept) {
        if (unit == kLeftToRightIsolate || unit == kFirstStrongIsolate || unit == QChar(0x2067)) {
            ++open;
        } else if (unit == kPopIsolate && open > 0) {
            --open;
        }
    }
    kept += kEllipsis;
    kept += QString(open, kPopIsolate);
    return Made(std::move(kept));
}

ShownString OwnText(const QString& own) {
    return Made(own);
}

ShownString OwnText(StringId id, std::initializer_list<ShownString> blanks) {
    std::vector<std::string> values;
    values.reserve(blanks.size());
    for (const ShownString& blank : blanks) {
        values.push_back(blank.Text().toStdString());
    }
    return Made(QString::fromStdString(StringUtils::FillBlanks(strings::Load(id), values)));
}

ShownString Labelled(const ShownString& label, const ShownString& value) {
    return Made(Resources::Labelled(label.Text(), value.Text()));
}

ShownString operator+(const ShownString& first, const ShownString& second) {
    return Made(first.Text() + second.Text());
}

bool IsReorderingControl(char16_t unit) {
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

bool IsDirectionControl(char16_t unit) {
    return IsReorderingControl(unit) || unit == 0x200E || unit == 0x200F || unit == 0x061C;
}

bool DrawsNothing(char32_t character) {
    switch (character) {
        // Format controls that are drawn: the signs an Arabic or Syriac number carries in front.
        case 0x0600:
        case 0x0601:
        case 0x0602:
        case 0x0603:
        case 0x0604:
        case 0x0605:
        case 0x06DD:
        case 0x070F:
        case 0x0890:
        case 0x0891:
        case 0x08E2:
        case 0x110BD:
        case 0x110CD:
            return false;
        // The Hangul fillers are letters that show nothing.
        case 0x115F:
        case 0x1160:
        case 0x3164:
        case 0xFFA0:
            return true;
        default:
            break;
    }
    switch (QChar::category(character)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return true;
        default:
            return false;
    }
}

qsizetype CharsForWidth(int width) {
    return std::max(0, width) + kZeroWidthSlack;
}

ShownString ShownText(QStringView received, qsizetype maxChars, bool* cut) {
    return Made(Prepared(received, maxChars, cut));
}

std::string_view ShownBytes(std::string_view received, qsizetype maxChars) {
    // No character takes fewer than one byte.
    if (maxChars >= kWholeText / 4 || received.size() <= static_cast<size_t>(maxChars)) {
        return received;
    }
    qsizetype room = 0;
    size_t end = 0;
    while (end < received.size()) {
        size_t length = 0;
        const char32_t character = FirstCharacter(received.substr(end), length);
        if (TakesRoom(character)) {
            const qsizetype units = character > 0xFFFF ? 2 : 1;
            if (room + units > maxChars) {
                break;
            }
            room += units;
        }
        end += length;
    }
    return received.substr(0, end);
}

ShownString ShownText(std::string_view received, qsizetype maxChars) {
    bool cut = false;
    return Made(ShownOf(received, maxChars, cut));
}

ShownString ShownOneLine(QStringView received, qsizetype maxChars) {
    return Made(OnOneLine(Prepared(received, maxChars, nullptr)));
}

ShownString ShownOneLine(std::string_view received, qsizetype maxChars) {
    bool cut = false;
    return Made(OnOneLine(ShownOf(received, maxChars, cut)));
}

qsizetype UnitsForWidth(QStringView shown, int width) {
    const qsizetype most = CharsForWidth(width);
    qsizetype room = 0;
    qsizetype end = 0;
    while (end < shown.size()) {
        const char16_t unit = shown[end].unicode();
        const bool pair = QChar::isHighSurrogate(unit) && end + 1 < shown.size() &&
                          QChar::isLowSurrogate(shown[end + 1].unicode());
        const char32_t character =
            pair ? QChar::surrogateToUcs4(unit, shown[end + 1].unicode()) : char32_t{unit};
        const qsizetype units = pair ? 2 : 1;
        if (TakesRoom(character)) {
            if (room + units > most) {
                break;
            }
            room += units;
        }
        end += units;
    }
    return end;
}

ShownString ShownLine(std::string_view received, const QFontMetrics& metrics, int width) {
    bool cut = false;
    const QString shown = OnOneLine(ShownOf(received, CharsForWidth(width), cut));
    return Made(FitLine(shown, cut, metrics, width));
}

ShownString ShownLine(QStringView received, const QFontMetrics& metrics, int width) {
    bool cut = false;
    const QString shown = OnOneLine(Prepared(received, CharsForWidth(width), &cut));
    return Made(FitLine(shown, cut, metrics, width));
}

ShownString ShownNumber(std::string_view received, qsizetype maxChars) {
    bool cut = false;
    QString shown = OnOneLine(ShownOf(received, maxChars, cut));
    if (cut) {
        shown += kEllipsis;
    }
    return Made(Beside(QString(), shown));
}

ShownString ShownParty(std::string_view name, std::string_view number, qsizetype maxChars) {
    const ShownPartyParts party = ShownPartyApart(name, number, maxChars);
    if (party.name.IsEmpty() || party.number.IsEmpty()) {
        return party.name.IsEmpty() ? party.number : party.name;
    }
    return Made(party.name.Text() + QLatin1Char(' ') + party.number.Text());
}

ShownPartyParts ShownPartyApart(std::string_view name, std::string_view number,
                                qsizetype maxChars) {
    bool nameCut = false;
    bool numberCut = false;
    auto [shownName, shownNumber] = Apart(OnOneLine(ShownOf(name, maxChars, nameCut)),
                                          OnOneLine(ShownOf(number, maxChars, numberCut)));
    return {Made(std::move(shownName)), Made(std::move(shownNumber))};
}

ShownString ShownPartyLine(std::string_view name, std::string_view number,
                           const QFontMetrics& metrics, int width) {
    width = std::max(0, width);
    const qsizetype most = CharsForWidth(width);
    bool nameCut = false;
    bool numberCut = false;
    const QString shownName = OnOneLine(ShownOf(name, most, nameCut));
    const QString shownNumber = OnOneLine(ShownOf(number, most, numberCut));
    if (shownNumber.isEmpty()) {
        return Made(FitLine(Beside(shownName, QString()), nameCut, metrics, width));
    }
    // Measured as drawn, in its isolate where it needs one.
    const QString numberLine = FitLine(Beside(QString(), shownNumber), numberCut, metrics, width);
    if (shownName.isEmpty()) {
        return Made(numberLine);
    }
    if (!nameCut && !numberCut) {
        const QString whole = Beside(shownName, shownNumber);
        if (metrics.horizontalAdvance(whole) <= width) {
            return Made(whole);
        }
    }
    // The number keeps its room: a name may look like a number itself, and the number is what a
    // call back dials. The name gives way, ending in the ellipsis that tells it was cut.
    const QString afterName = QLatin1Char(' ') + Beside(QString(), shownNumber);
    const int nameRoom = width - metrics.horizontalAdvance(afterName);
    if (numberCut || nameRoom < metrics.horizontalAdvance(kEllipsis)) {
        return Made(numberLine);
    }
    const QString shortName = FitLine(shownName, true, metrics, nameRoom);
    return Made(Beside(shortName, shownNumber));
}

std::optional<std::string> DialedNumber(std::string_view received) {
    std::string dialed;
    // A blank is taken only alone between two characters that are dialled.
    bool blankBefore = false;
    for (size_t at = 0; at < received.size();) {
        size_t length = 0;
        const char32_t character = FirstCharacter(received.substr(at), length);
        at += length;
        if (character == U' ') {
            if (blankBefore || dialed.empty()) {
                return std::nullopt;
            }
            blankBefore = true;
        } else if (character > 0x20 && character < 0x7F) {
            dialed += static_cast<char>(character);
            blankBefore = false;
        } else if (TakesRoom(character) || ChangesACharacter(character)) {
            return std::nullopt;
        }
    }
    if (dialed.empty() || blankBefore) {
        return std::nullopt;
    }
    return dialed;
}
