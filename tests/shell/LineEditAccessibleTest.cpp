// A one-line text box as a screen reader reads it: its whole text in one attribute run (a reader
// that joins Qt's empty runs read a filled box one character short), a password never in the
// clear, the states, the caret, the selection and the label as Qt gave them. The caret and
// selection notices are the box's own, which Qt sends only while a reader listens (never on the
// offscreen platform).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include "frame/ShellAccessibility.h"
#include "support/qt/QtTestApp.h"

namespace {

const QString kBullets6 = QString(6, QChar(0x25CF));

// A labelled box in a window of its own, read through the program's accessibility.
class LineEditReading : public ::testing::Test {
protected:
    void SetUp() override {
        InstallShellAccessibility();
        auto* layout = new QVBoxLayout(&window_);
        label_ = new QLabel(QStringLiteral("Server Address"), &window_);
        edit_ = new QLineEdit(&window_);
        label_->setBuddy(edit_);
        layout->addWidget(label_);
        layout->addWidget(edit_);
    }

    QAccessibleInterface* Face() const { return QAccessible::queryAccessibleInterface(edit_); }

    // Shows the window and gives the box the focus, as the settings sheet does with a filled box.
    void Focus() {
        window_.show();
        QApplication::setActiveWindow(&window_);
        edit_->setFocus();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return edit_->hasFocus(); }));
    }

    QWidget window_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

TEST_F(LineEditReading, TheWholeTextIsOneRunAndAPasswordIsNeverToldInTheClear) {
    struct Case {
        const char* name;
        QLineEdit::EchoMode echo;
        bool readOnly;
        QString text;
        QString told;  // what a reader is given of the text
    };
    const Case cases[] = {
        {"address", QLineEdit::Normal, false, QStringLiteral("127.0.0.1"),
         QStringLiteral("127.0.0.1")},
        {"read-only port", QLineEdit::Normal, true, QStringLiteral("38879"),
         QStringLiteral("38879")},
        {"one character", QLineEdit::Normal, false, QStringLiteral("7"), QStringLiteral("7")},
        {"empty", QLineEdit::Normal, false, QString(), QString()},
        {"password", QLineEdit::Password, false, QStringLiteral("secret"), kBullets6},
        {"password shown while edited", QLineEdit::PasswordEchoOnEdit, false,
         QStringLiteral("secret"), kBullets6},
        {"password shown as nothing", QLineEdit::NoEcho, false, QStringLiteral("secret"),
         QString()},
    };
    Focus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_->setEchoMode(c.echo);
        edit_->setReadOnly(c.readOnly);
        edit_->setText(c.text);
        edit_->selectAll();

        QAccessibleInterface* face = Face();
        ASSERT_NE(face, nullptr);
        QAccessibleTextInterface* text = face->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_NE(face->editableTextInterface(), nullptr);
        EXPECT_NE(face->actionInterface(), nullptr);
        EXPECT_EQ(face->role(), QAccessible::EditableText);

        const int count = static_cast<int>(c.told.size());
        EXPECT_EQ(text->characterCount(), count);
        EXPECT_EQ(text->text(0, count), c.told);
        EXPECT_EQ(face->text(QAccessible::Value), c.told);
        for (int offset = 0; offset <= count; ++offset) {
            int start = -1;
            int end = -1;
            EXPECT_EQ(text->attributes(offset, &start, &end), QString());
            EXPECT_EQ(start, 0) << offset;
            EXPECT_EQ(end, count) << offset;
        }
        int lineStart = -1;
        int lineEnd = -1;
        EXPECT_EQ(text->textAtOffset(0, QAccessible::LineBoundary, &lineStart, &lineEnd), c.told);

        // The focused box's text is selected and the caret at its end, as Orca asks them.
        const bool selectable = c.echo != QLineEdit::NoEcho && count > 0;
        EXPECT_EQ(text->cursorPosition(), count);
        ASSERT_EQ(text->selectionCount(), selectable ? 1 : 0);
        if (selectable) {
            int selectedStart = -1;
            int selectedEnd = -1;
            text->selection(0, &selectedStart, &selectedEnd);
            EXPECT_EQ(selectedStart, 0);
            EXPECT_EQ(selectedEnd, count);
        }

        const QAccessible::State state = face->state();
        EXPECT_EQ(state.passwordEdit, c.echo != QLineEdit::Normal);
        EXPECT_EQ(state.readOnly, c.readOnly);
        EXPECT_EQ(state.editable, !c.readOnly);
        EXPECT_TRUE(state.focusable);
        EXPECT_TRUE(state.focused);
        EXPECT_TRUE(state.selectableText);
    }
}

TEST_F(LineEditReading, TheBoxIsNamedAndLabelledByItsBuddy) {
    QAccessibleInterface* face = Face();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Server Address"));
    const auto labels = face->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), label_);
    // A spin box's own edit stays without a face, as Qt has it: the spin box reads its value.
    QSpinBox spin(&window_);
    auto* inner = spin.findChild<QLineEdit*>();
    ASSERT_NE(inner, nullptr);
    QAccessibleInterface* innerFace = QAccessible::queryAccessibleInterface(inner);
    EXPECT_TRUE(innerFace == nullptr || innerFace->textInterface() == nullptr);
}

}  // namespace
