#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// How the settings windows run their modal dialogs and message boxes. The settings commands own
// one and hand it to the windows through their host. The program runs the dialogs as they are;
// a test puts hooks in place that play the operator (fill the dialog, answer) and return the
// result, so no test waits on a window that nobody closes. GUI thread.
class SetupDialogs {
public:
    enum class MessageIcon { Stop, Exclamation, Information };

    using ModalHook = std::function<int(QDialog& dialog)>;
    using MessageHook = std::function<void(const QString& text, MessageIcon icon)>;
    // Answers a question: true for Yes.
    using QuestionHook = std::function<bool(const QString& text)>;

    // The dialog's exec(), or the hook's answer.
    int RunModal(QDialog& dialog) const;
    // A message box owned by parent, or the hook.
    void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) const;
    // A Yes/No question owned by parent (No is the default button), or the hook; true for Yes.
    bool Ask(QWidget* parent, const QString& text) const;

    // Puts hooks in place in one owner's dialogs for the life of the guard (tests); the owner
    // must outlive the guard.
    class HookGuard {
    public:
        HookGuard(SetupDialogs& dialogs, ModalHook modal, MessageHook message = {},
                  QuestionHook question = {});
        ~HookGuard();
        HookGuard(const HookGuard&) = delete;
        HookGuard& operator=(const HookGuard&) = delete;

    private:
        SetupDialogs& dialogs_;
        ModalHook previousModal_;
        MessageHook previousMessage_;
        QuestionHook previousQuestion_;
    };

private:
    ModalHook modal_;
    MessageHook message_;
    QuestionHook question_;
};
