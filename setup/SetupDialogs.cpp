/*
 * Runs the settings windows' dialogs, message boxes and Yes/No questions, each through its hook
 * when one is set and for real otherwise; HookGuard swaps hooks in and puts the previous ones
 * back.
 */
#include "setup/SetupDialogs.h"

#include <QDialog>
#include <QMessageBox>
#include <utility>

#include "controls/MessageBoxButtons.h"

namespace {

// The console's name, as its other boxes are titled.
constexpr const char* kBoxTitle = "Halyx Console";

}  // namespace

int SetupDialogs::RunModal(QDialog& dialog) const {
    if (modal_) {
        return modal_(dialog);
    }
    return dialog.exec();
}

void SetupDialogs::ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) const {
    if (message_) {
        message_(text, icon);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromLatin1(kBoxTitle));
    // Plain text shows the message as written, with no markup read into it.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
        case MessageIcon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
    }
    UseOwnButtonTexts(box);
    box.exec();
}

bool SetupDialogs::Ask(QWidget* parent, const QString& text) const {
    if (question_) {
        return question_(text);
    }
    return AskYesNo(parent, QString::fromLatin1(kBoxTitle), text);
}

// std::exchange installs each new hook and keeps the old one; an empty message or question hook
// means those run real boxes while the guard lives.
SetupDialogs::HookGuard::HookGuard(SetupDialogs& dialogs, ModalHook modal, MessageHook message,
                                   QuestionHook question)
    : dialogs_(dialogs),
      previousModal_(std::exchange(dialogs.modal_, std::move(modal))),
      previousMessage_(std::exchange(dialogs.message_, std::move(message))),
      previousQuestion_(std::exchange(dialogs.question_, std::move(question))) {}

// Restoring what was there before lets guards nest: each inner one hands back the outer one's
// hooks.
SetupDialogs::HookGuard::~HookGuard() {
    dialogs_.modal_ = std::move(previousModal_);
    dialogs_.message_ = std::move(previousMessage_);
    dialogs_.question_ = std::move(previousQuestion_);
}
