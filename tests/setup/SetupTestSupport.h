#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QStyle>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "calls/ConnectionStatus.h"
#include "profile/HudConfig.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupHost.h"

// The frame's side as the settings windows see it: the open-window record, the connection
// state, the profile's exchange list, the GUI loop, the dialogs.
class FakeHost : public SetupHost {
public:
    void SetOpenWindow(QWidget* window) override { openWindow = window; }
    QWidget* OpenWindow() const override { return openWindow.data(); }
    int ConnectionState() const override { return state; }
    const HudConfig* ProfileHudConfig() const override { return &profile; }
    MessageLoop* GuiLoop() const override { return loop; }
    SetupDialogs& Dialogs() override { return dialogs; }

    QPointer<QWidget> openWindow;
    int state = ConnectionState::Disconnected;
    HudConfig profile;
    MessageLoop* loop = nullptr;
    SetupDialogs dialogs;
};

// Collects the message boxes of one owner's dialogs instead of showing them, and the questions,
// answered with answer; modal dialogs go to the given hook.
class MessageCatcher {
public:
    explicit MessageCatcher(
        SetupDialogs& dialogs, SetupDialogs::ModalHook modal = [](QDialog&) { return 0; })
        : guard_(
              dialogs, std::move(modal),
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

// OK as the operator presses it, then the wait for its answer: the settings are written away
// from the GUI thread, and the answer comes through the loop. False when none came within a
// bound only a hang reaches.
inline bool PressOkAndWaitForTheAnswer(CPropertySheet& sheet) {
    sheet.PressOk();
    return QTest::qWaitFor([&] { return !sheet.IsSaving(); }, 30000);
}
inline bool PressFinishAndWaitForTheAnswer(CPropertySheet& sheet) {
    sheet.PressFinish();
    return QTest::qWaitFor([&] { return !sheet.IsSaving(); }, 30000);
}

template <class W = QWidget>
W* Find(QWidget* parent, const char* name) {
    return parent->findChild<W*>(QString::fromLatin1(name));
}

// Types into a box as the operator does: the box changes (and tells its page) once.
inline void Type(QWidget* parent, const char* name, const QString& text) {
    auto* box = Find<QLineEdit>(parent, name);
    box->setText(text);
}

// An extension list as the operator sees it once shown: its columns end inside the list, so no
// sideways scroll bar shows and nothing runs under the upright one, and every name of the Name
// column shows whole.
inline void ExpectExtensionListFits(CListCtrl_SortItems& list) {
    EXPECT_LE(list.header()->length(), list.viewport()->width()) << "the columns run past the list";
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible()) << "a sideways scroll bar shows";
    // The room a cell keeps around its text.
    const int margins =
        2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const QFontMetrics metrics(list.font());
    for (int row = 0; row < list.RowCount(); ++row) {
        const QString name = list.ItemText(row, 1);
        EXPECT_LE(metrics.horizontalAdvance(name) + margins, list.columnWidth(1))
            << name.toStdString() << " is cut";
    }
}

// A sunken status line shows its whole frame: its bottom and right edges stand out from the
// background around it as its top and left ones do.
inline void ExpectWholeFrame(QLabel& status) {
    const QImage picture = status.grab().toImage();
    const QColor around = status.parentWidget()->palette().color(QPalette::Window);
    const int middleX = picture.width() / 2;
    const int middleY = picture.height() / 2;
    EXPECT_NE(picture.pixelColor(middleX, 0), around) << "top edge";
    EXPECT_NE(picture.pixelColor(0, middleY), around) << "left edge";
    EXPECT_NE(picture.pixelColor(middleX, picture.height() - 1), around) << "bottom edge";
    EXPECT_NE(picture.pixelColor(picture.width() - 1, middleY), around) << "right edge";
}
