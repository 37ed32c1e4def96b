#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <string>

class CHistoryManager;
class QWidget;
class WinProfile;

// What the operator is told when call and message history cannot be saved: the notice of a save
// that fails while the console runs, which does not wait for an answer (calls and messages keep
// coming), and the text of the notice before an exit that drops what could not be saved. Texts
// in the operator's language, shown as plain text. GUI thread.

// reason: why the save failed, as the database said. A history.db that could not be opened at
// the start is named with why (another user's file with the command that makes it the
// operator's again).
QString HistorySaveFailureText(const CHistoryManager& history, const std::string& reason);
QString HistoryUnsavedAtExitText(const CHistoryManager& history);
// The same text for counts made later, on any thread: the text and the file are taken now.
std::function<std::string(size_t calls, size_t messages)> HistoryUnsavedAtExitTeller(
    const CHistoryManager& history);

// What the operator is told at the start of what could not be opened there: the settings
// (config.db) and the history (history.db), each with its cause and what to do; empty for what
// opened. Said once, before the main window.
std::string SettingsNotReadText(const WinProfile& profile);
QString HistoryNotOpenText(const CHistoryManager& history);

// Opens the notice over parent's window, or brings the one still open to the front with the new
// text; the operator closes it.
void ShowHistorySaveFailure(QWidget* parent, const QString& text);

// The notice still open says the history is saved again, in place of its failure; none opens.
void TellHistorySavedAgain(QWidget* parent, const CHistoryManager& history);

// The notice's object name, by which tests find it.
inline constexpr char kHistorySaveFailureNotice[] = "historySaveFailureNotice";
