#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "calls/ConnectionStatus.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupHost.h"
#include "store/HudConfig.h"

// The frame's side as the settings windows see it: the open-window record, the connection
// state, the profile's exchange list, the GUI loop.
class FakeHost : public SetupHost {
public:
    void SetOpenWindow(QWidget* window) override { openWindow = window; }
    QWidget* OpenWindow() const override { return openWindow.data(); }
    int ConnectionState() const override { return state; }
    const HudConfig* ProfileHudConfig() const override { return &profile; }
    MessageLoop* GuiLoop() const override { return loop; }

    QPointer<QWidget> openWindow;
    int state = ConnectionState::Disconnected;
    HudConfig profile;
    MessageLoop* loop = nullptr;
};

// Collects the message boxes instead of showing them, and the questions, answered with
// answer; modal dialogs go to the given hook.
class MessageCatcher {
public:
    explicit MessageCatcher(SetupDialogs::ModalHook modal = [](QDialog&) { return 0; })
        : guard_(
              std::move(modal),
              [this](const QString& text, SetupDialogs::MessageIcon icon) {
                  messages.push_back(text.toStdString());
                  icons.push_back(icon);
              },
              [this](const QString& text) {
                  questions.push_back(text.toStdString());
                  return answer;
              }) {}

    std::vector<std::string> messages;
    std::vector<SetupDialogs::MessageIcon> icons;
    std::vector<std::string> questions;
    bool answer = true;

private:
    SetupDialogs::HookGuard guard_;
};

template <class W = QWidget>
W* Find(QWidget* parent, const char* name) {
    return parent->findChild<W*>(QString::fromLatin1(name));
}

// Types into a box as the operator does: the box changes (and tells its page) once.
inline void Type(QWidget* parent, const char* name, const QString& text) {
    auto* box = Find<QLineEdit>(parent, name);
    box->setText(text);
}
