/*
 * Implements the settings pages' shared rules as free functions over plain strings and config
 * structs, so the pages only move values between widgets and these checks. Host checks first cap
 * the length, then try two anchored, case-insensitive patterns: IPv4 first, host name second.
 * Texts from the string tables get their one number or text spliced in by replacing the first "%d"
 * or "%s", never through a formatting call. The watched-list helpers share IsWatchedByOperator, so
 * the finish page's count agrees with the settings list, and AddOwnExtension sets queueSipPhone,
 * which that test then excludes.
 */
#include "setup/SetupRules.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <QRegularExpression>
#include <QString>

#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "watch/ExtensionType.h"

namespace {

constexpr const char* kIpv4Pattern =
    "(([1-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.)"
    "(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.)"
    "(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.)"
    "([1-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])";
// Zero or more labels, each followed by a dot, then a last label. A label starts with a letter
// and, when longer than one character, ends in a letter or digit, so hyphens occur only inside it.
// "pbx-1.local" matches; "1pbx" and "pbx-.local" do not.
constexpr const char* kHostNamePattern =
    "(([a-zA-Z]|[a-zA-Z][a-zA-Z0-9\\-]*[a-zA-Z0-9])\\.)*"
    "([A-Za-z]|[A-Za-z][A-Za-z0-9\\-]*[A-Za-z0-9])";
// The whole text must match, case ignored. These patterns mean the same in the ECMAScript
// grammar and in the Perl-compatible one Qt uses.
QRegularExpression Compile(const char* pattern) {
    // \A and \z anchor at the very start and end of the subject, unlike $, which may match before
    // a final newline. The non-capturing group keeps any top-level alternation inside both
    // anchors.
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QString::fromLatin1(pattern)),
                              QRegularExpression::CaseInsensitiveOption);
}

bool MatchesHost(const std::string& text, const QRegularExpression& ipv4,
                 const QRegularExpression& hostName) {
    // The cap is checked before any conversion or matching, so an over-long text fails without
    // reaching either pattern. A text of exactly 253 characters is still tried.
    if (text.size() > SetupRules::kMaxHostLength) {
        return false;
    }
    const QString subject = QString::fromStdString(text);
    return ipv4.match(subject).hasMatch() || hostName.match(subject).hasMatch();
}

// A text of the string tables with its one number: the table's text is never a format.
std::string PrintfNumber(const std::string& format, int value) {
    // Only the first "%d" is replaced, and other percent signs are left as they are. A text
    // without "%d" comes back unchanged. E.g. "%d extensions" with 3 gives "3 extensions".
    std::string out(format);
    const size_t at = out.find("%d");
    return at == std::string::npos ? out : out.replace(at, 2, std::to_string(value));
}

std::string PrintfText(const char* format, const std::string& value) {
    // The value is inserted verbatim and the search is not repeated, so a "%s" inside the value
    // stays as written.
    std::string out(format);
    const size_t at = out.find("%s");
    return at == std::string::npos ? out : out.replace(at, 2, value);
}

}  // namespace

namespace SetupRules {

bool ValidateHost(const std::string& text) {
    // Function-local statics are built on the first call, and C++ makes that initialization
    // thread-safe; later calls reuse the compiled patterns.
    static const QRegularExpression ipv4 = Compile(kIpv4Pattern);
    static const QRegularExpression hostName = Compile(kHostNamePattern);
    return MatchesHost(text, ipv4, hostName);
}

bool ValidateDirectoryHost(const std::string& text) {
    // The empty text is accepted before anything is compiled; ValidateHost, given the same empty
    // text, rejects it.
    if (text.empty()) {
        return true;
    }
    const QRegularExpression ipv4 = Compile(kIpv4Pattern);
    const QRegularExpression hostName = Compile(kHostNamePattern);
    return MatchesHost(text, ipv4, hostName);
}

int ParseWholeNumber(const std::string& text) {
    // strtoll clamps its own overflow to the long long limits, and the two checks below bring that
    // into int range, so "99999999999" gives INT_MAX.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Separators in a row yield no empty pieces: "a, b;;c" gives a, b, c. An empty or all-separator
// text gives an empty vector. Tabs and other whitespace stay inside pieces.
std::vector<std::string> SplitAttributes(const std::string& text) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == ';') {
            if (!piece.empty()) {
                out.push_back(piece);
                piece.clear();
            }
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) {
        out.push_back(piece);
    }
    return out;
}

std::string PasswordBoxText(const std::string& stored) {
    return stored.empty() ? std::string() : std::string(kPasswordPlaceholder);
}

std::string ResolvePassword(const std::string& boxText, bool typed, const std::string& stored) {
    // A box that still shows the placeholder and was not typed in keeps the stored password.
    // Typing the placeholder's exact text still makes it the new password, and an emptied box
    // yields the empty text.
    return (typed || boxText != kPasswordPlaceholder) ? boxText : stored;
}

std::string AvailableCountText(int rows) {
    // Zero and negative counts also take the singular table text, with their number spliced in as
    // given.
    return PrintfNumber(
        strings::Load(rows < 2 ? StringId::kOneExtensionAvailable : StringId::kExtensionsAvailable),
        rows);
}

// A single extension without a name is told by its number alone, otherwise as "number name". Three
// extensions 201, 202 and 203 pass "3" and "201, 202, 203".
std::string WatchedAddedText(const std::vector<NamedExtension>& added) {
    if (added.empty()) {
        return strings::Load(StringId::kNoneAdded);
    }
    if (added.size() == 1) {
        const NamedExtension& one = added.front();
        return strings::Load(StringId::kOneAdded,
                             {one.name.empty() ? one.extension : one.extension + " " + one.name});
    }
    // Several are told by their numbers alone: the names of a long choice would drown the news.
    std::string numbers;
    for (const NamedExtension& each : added) {
        numbers += (numbers.empty() ? "" : ", ") + each.extension;
    }
    return strings::Load(StringId::kManyAdded, {std::to_string(added.size()), numbers});
}

std::string ExtensionTypeText(int type) {
    // The kinds of extension in the operator's language, in the words a card says them in.
    return strings::Load(ExtensionTypeWords(type).value_or(StringId::kUnknownType));
}

int ExtensionTypeFromText(const std::string& text) {
    // Types 0 to 9 are tried in order, and a text matches either the table's word or
    // GetExtensionTypeName's name, so both spellings read back. The first match wins, and an
    // unknown text yields 0, the same result as a match on type 0.
    for (int type = 0; type <= 9; ++type) {
        if (text == ExtensionTypeText(type) || text == GetExtensionTypeName(type)) {
            return type;
        }
    }
    return 0;
}

bool IsOfferedForWatching(const ExtListEntry& entry, const std::string& ownExtension) {
    // An empty number and the operator's own extension are refused before the type is looked at.
    if (entry.ext.empty() || entry.ext == ownExtension) {
        return false;
    }
    switch (entry.type) {
        case kExtPickup:
        case kExtChatRoom:
        case kExtRecordingBox:
        case kExtInstantConference:
            return false;
        default:
            return true;
    }
}

// selectionMark is the selected row's index, and a negative mark leaves Up and Down off. With 5
// rows, mark 4 gives Up without Down, and mark 0 gives Down without Up. A count of 0 or below
// gives nothing.
SelectionButtons ButtonsForSelection(int selectedCount, int selectionMark, int rowCount) {
    SelectionButtons buttons;
    if (selectedCount == 1) {
        buttons.edit = true;
        buttons.remove = true;
        buttons.up = selectionMark > 0;
        buttons.down = selectionMark >= 0 && selectionMark < rowCount - 1;
    } else if (selectedCount > 1) {
        buttons.remove = true;
    }
    return buttons;
}

bool IsWatchedByOperator(const HudConfig& hud, const WatchExtension& entry) {
    // The own phone is matched by number, so every entry carrying that number is excluded, not
    // just one.
    return entry.extension != hud.queueSipPhone && entry.type >= 0 && entry.type <= 9;
}

int WatchedCount(const HudConfig& hud) {
    return static_cast<int>(std::count_if(
        hud.watchExtensions.begin(), hud.watchExtensions.end(),
        [&hud](const WatchExtension& entry) { return IsWatchedByOperator(hud, entry); }));
}

// The position follows inFront. queueSipPhone is then set to the same user name, so
// IsWatchedByOperator excludes the new entry and WatchedCount never counts it.
void AddOwnExtension(HudConfig& hud, bool inFront) {
    WatchExtension own;
    own.extension = hud.username;
    own.type = kExtUser;
    hud.watchExtensions.insert(inFront ? hud.watchExtensions.begin() : hud.watchExtensions.end(),
                               own);
    hud.queueSipPhone = hud.username;
}

// Example: width 300 with least widths {50, 200, 40}. The first pass has a share of 100, which
// fixes the 200 column and leaves 100 for two columns. The next pass has a share of 50, which
// fixes none, so the result is {50, 200, 50}. An empty least gives an empty result.
std::vector<int> ShareColumnWidths(int width, const std::vector<int>& least) {
    std::vector<int> widths(least.size(), 0);
    std::vector<bool> fixed(least.size(), false);
    size_t open = least.size();
    int remaining = width;
    // A column too wide for an equal share keeps its least width; the share is then worked out
    // again among the others, until every open column fits its share.
    bool changed = true;
    while (open > 0 && changed) {
        changed = false;
        // The share stays the same for a whole pass, so several columns can be fixed against it
        // before it is worked out again. With width 100 and least {80, 80}, both are fixed in one
        // pass.
        const int share = remaining / static_cast<int>(open);
        for (size_t i = 0; i < least.size(); ++i) {
            if (!fixed[i] && least[i] > share) {
                fixed[i] = true;
                widths[i] = least[i];
                remaining -= least[i];
                --open;
                changed = true;
            }
        }
    }
    // Pixels left over by the integer division go unused: 100 shared among three open columns
    // gives 33 each.
    if (open > 0) {
        const int share = remaining / static_cast<int>(open);
        for (size_t i = 0; i < least.size(); ++i) {
            if (!fixed[i]) {
                widths[i] = share;
            }
        }
    }
    return widths;
}

// The address, user-name and port wordings are loaded once and serve both the exchange lines and
// the directory lines. Ports go through PrintfNumber, so an unset port shows 0 rather than the
// not-set text.
std::vector<std::string> FinishSummary(const WinConfig& config) {
    const HudConfig& hud = config.GetHudConfig();
    const LdapConfig& ldap = config.GetLdapConfig();
    // An empty value is said as such: "Address:" alone ran into the next line when read.
    const auto value = [](const std::string& text) {
        return text.empty() ? strings::Load(StringId::kNotSet) : text;
    };
    const std::string address = strings::Load(StringId::kAddressLine);
    const std::string userName = strings::Load(StringId::kUserNameLine);
    const std::string port = strings::Load(StringId::kPortLine);
    return {
        PrintfText(address.c_str(), value(hud.serverAddress)),
        PrintfNumber(port, hud.serverPort),
        PrintfText(userName.c_str(), value(hud.username)),
        strings::Load(hud.secureConnection != 0 ? StringId::kSecureConnectionYes
                                                : StringId::kSecureConnectionNo),
        PrintfNumber(strings::Load(StringId::kWatchedLine), WatchedCount(hud)),
        strings::Load(config.GetRoutingConfig().routeEnable != 0 ? StringId::kRoutingEnabled
                                                                 : StringId::kRoutingDisabled),
        PrintfText(address.c_str(), value(ldap.serverAddress)),
        PrintfNumber(port, ldap.serverPort),
        PrintfText(userName.c_str(), value(ldap.username)),
        PrintfText(strings::Load(StringId::kBaseLine).c_str(), value(ldap.base)),
    };
}

}  // namespace SetupRules
