#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// How the settings windows run their modal dialogs and message boxes. The program runs them as
// they are; a test puts a hook in place that plays the operator (fills the dialog, answers) and
// returns the result, so no test waits on a window that nobody closes.
namespace SetupDialogs {

enum class MessageIcon { Stop, Exclamation, Information };

using ModalHook = std::function<int(QDialog& dialog)>;
using MessageHook = std::function<void(const QString& text, MessageIcon icon)>;
// Answers a question: true for Yes.
using QuestionHook = std::function<bool(const QString& text)>;

// The dialog's exec(), or the hook's answer.
int RunModal(QDialog& dialog);
// A message box owned by parent, or the hook.
void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon);
// A Yes/No question owned by parent (No is the default button), or the hook; true for Yes.
bool Ask(QWidget* parent, const QString& text);

// Installs a hook for the life of the returned guard (tests).
class HookGuard {
public:
    explicit HookGuard(ModalHook modal, MessageHook message = {}, QuestionHook question = {});
    ~HookGuard();
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

private:
    ModalHook previousModal_;
    MessageHook previousMessage_;
    QuestionHook previousQuestion_;
};

}  // namespace SetupDialogs
