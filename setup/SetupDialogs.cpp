#include "setup/SetupDialogs.h"

#include <QDialog>
#include <QMessageBox>

#include "shell/MessageBoxButtons.h"

namespace {

SetupDialogs::ModalHook& ModalHookSlot() {
    static SetupDialogs::ModalHook hook;
    return hook;
}

SetupDialogs::MessageHook& MessageHookSlot() {
    static SetupDialogs::MessageHook hook;
    return hook;
}

SetupDialogs::QuestionHook& QuestionHookSlot() {
    static SetupDialogs::QuestionHook hook;
    return hook;
}

}  // namespace

int SetupDialogs::RunModal(QDialog& dialog) {
    if (ModalHookSlot()) {
        return ModalHookSlot()(dialog);
    }
    return dialog.exec();
}

void SetupDialogs::ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
    if (MessageHookSlot()) {
        MessageHookSlot()(text, icon);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Halyx"));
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

bool SetupDialogs::Ask(QWidget* parent, const QString& text) {
    if (QuestionHookSlot()) {
        return QuestionHookSlot()(text);
    }
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Halyx"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    UseOwnButtonTexts(box);
    return box.exec() == QMessageBox::Yes;
}

SetupDialogs::HookGuard::HookGuard(ModalHook modal, MessageHook message, QuestionHook question)
    : previousModal_(std::move(ModalHookSlot())),
      previousMessage_(std::move(MessageHookSlot())),
      previousQuestion_(std::move(QuestionHookSlot())) {
    ModalHookSlot() = std::move(modal);
    MessageHookSlot() = std::move(message);
    QuestionHookSlot() = std::move(question);
}

SetupDialogs::HookGuard::~HookGuard() {
    ModalHookSlot() = std::move(previousModal_);
    MessageHookSlot() = std::move(previousMessage_);
    QuestionHookSlot() = std::move(previousQuestion_);
}
