#pragma once

#include <string>
#include <vector>

#include "messages/subscription/ExtListEntry.h"

class HudConfig;
class WinConfig;
struct WatchExtension;

// The rules the settings pages share, kept apart from the widgets so they can be checked alone.
namespace SetupRules {

// What a password box shows instead of the stored password, which no page ever shows.
inline constexpr const char* kPasswordPlaceholder = "maskedsecretval";

// The longest text the host patterns are tried on: a host name has at most 253 characters, and
// the matcher backtracks over a label's characters, so a pasted novel must not reach it.
inline constexpr size_t kMaxHostLength = 253;

// An exchange address: a dotted IPv4 address (no leading zeros, first and last part not 0) or
// a host name of letter-led labels, case ignored. The patterns are compiled once per process.
bool ValidateHost(const std::string& text);
// A directory server: empty (no server) or what ValidateHost accepts; the patterns are compiled
// for every check.
bool ValidateDirectoryHost(const std::string& text);

// A whole number as a text box's number is read: leading blanks skipped, an optional sign and
// the digits up to the first other character; 0 when the text does not start with a number. A
// number beyond the range of int is held at its end.
int ParseWholeNumber(const std::string& text);

// An attribute text cut at commas, blanks and semicolons, empty pieces dropped.
std::vector<std::string> SplitAttributes(const std::string& text);

// What a password box shows for a stored password: the placeholder when one is stored, never
// the password itself; nothing when none is, so that no one believes a password is kept.
std::string PasswordBoxText(const std::string& stored);

// The password a page writes back: the box text once it no longer shows the placeholder (or
// the box was typed in), else the stored one.
std::string ResolvePassword(const std::string& boxText, bool typed, const std::string& stored);

// "%d extension is available for watching." below two rows, else the plural text.
std::string AvailableCountText(int rows);

// A watched extension as a reader hears it: its number and the name shown.
struct NamedExtension {
    std::string extension;
    std::string name;
};
// What a reader hears once the add dialog's choice was added to the watched extensions: the one
// added by its number and name, several by their count and numbers, or that none was (each
// ticked one was watched already, or none was ticked).
std::string WatchedAddedText(const std::vector<NamedExtension>& added);

// The name of an extension type, "Unknown" outside 0 to 9.
std::string ExtensionTypeText(int type);
// The type whose name the text is; 0 when no name is.
int ExtensionTypeFromText(const std::string& text);

// Whether the download page offers an entry of the exchange's list for watching: not empty, not
// the operator's own extension, and not a pickup group, chat room, recording box or instant
// conference.
bool IsOfferedForWatching(const ExtListEntry& entry, const std::string& ownExtension);

// Whether an entry of the watched list is one the operator watches, as the settings' list shows
// them: not her own phone (QueueSipPhone), which is kept among them, nor one of a type no table
// names.
bool IsWatchedByOperator(const HudConfig& hud, const WatchExtension& entry);
// How many extensions the operator watches, as the settings' list counts them.
int WatchedCount(const HudConfig& hud);

// Which of Edit, Remove, Up and Down a list of rows allows for its selection: one row gives
// Edit and Remove, Up unless it is the first row and Down unless it is the last; more rows give
// Remove alone; none gives nothing.
struct SelectionButtons {
    bool edit = false;
    bool remove = false;
    bool up = false;
    bool down = false;
    bool operator==(const SelectionButtons&) const = default;
};
SelectionButtons ButtonsForSelection(int selectedCount, int selectionMark, int rowCount);

// Adds a watched entry for the operator's own extension (the user name, type User), at the end
// or in front, and makes it the own phone (QueueSipPhone).
void AddOwnExtension(HudConfig& hud, bool inFront);

// The widths of a list's columns that share the given width equally, except that no column is
// narrower than its least width (its title): such a column keeps its least width and the others
// share what it leaves. Where the least widths together exceed the width, each has its least.
std::vector<int> ShareColumnWidths(int width, const std::vector<int>& least);

// The finish page's ten summary lines, in the order of its controls 1129 to 1138.
std::vector<std::string> FinishSummary(const WinConfig& config);

}  // namespace SetupRules
