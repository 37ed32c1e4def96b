// What the desktop's bridge hands a screen reader of the console's real windows, as Qt's own
// widgets tell it: a password typed is never told in the clear, the caret of a box is told only
// while the box has the focus (else a reader takes a box filled as it takes the focus for focused
// and never names it), and a list reached by the keyboard is told with its row last (else a
// reader never speaks the row).
#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "desktop/ReaderNoticeFilter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"

namespace {

class ReaderNotices : public WholeProgram {
protected:
    // A notice as the bridge got it: its kind, what it was about, and the text it carried.
    struct Told {
        QAccessible::Event type = QAccessible::InvalidEvent;
        const QObject* object = nullptr;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QString text;
        QString removed;
        int position = -1;
    };

    // Qt's widgets tell nothing on the offscreen platform, where no reader can listen: a test
    // sends what they tell on a desktop, as they tell it, and sees what the bridge gets.
    void SetUp() override {
        previous_ = reader_notice_filter::SetSink([this](QAccessibleEvent& event) {
            QAccessibleInterface* face = event.accessibleInterface();
            const bool valid = face != nullptr && face->isValid();
            Told told;
            told.type = event.type();
            told.object = event.object();
            told.role = valid ? face->role() : QAccessible::NoRole;
            told.name = valid ? face->text(QAccessible::Name) : QString();
            switch (event.type()) {
                case QAccessible::TextInserted:
                    told.text = static_cast<QAccessibleTextInsertEvent&>(event).textInserted();
                    told.position =
                        static_cast<QAccessibleTextInsertEvent&>(event).changePosition();
                    break;
                case QAccessible::TextRemoved:
                    told.text = static_cast<QAccessibleTextRemoveEvent&>(event).textRemoved();
                    told.position =
                        static_cast<QAccessibleTextRemoveEvent&>(event).changePosition();
                    break;
                case QAccessible::TextUpdated:
                    told.text = static_cast<QAccessibleTextUpdateEvent&>(event).textInserted();
                    told.removed = static_cast<QAccessibleTextUpdateEvent&>(event).textRemoved();
                    break;
                default:
                    break;
            }
            told_.push_back(std::move(told));
        });
    }
    void TearDown() override {
        WholeProgram::TearDown();
        reader_notice_filter::SetSink(std::move(previous_));
    }

    // Runs walk on the setup wizard, shown and active as its modal run has it, then cancels it.
    void OnShownWizard(const std::function<void(CPropertySheet&)>& walk) {
        bool walked = false;
        const SetupDialogs::HookGuard guard(
            SetupDialogsOf(),
            [&](QDialog& shown) {
                auto* sheet = qobject_cast<CPropertySheet*>(&shown);
                if (sheet == nullptr) {
                    return 0;
                }
                sheet->show();
                QApplication::setActiveWindow(sheet);
                EXPECT_TRUE(ProcessUntil([&] { return sheet->isActiveWindow(); }));
                walk(*sheet);
                sheet->PressCancel();
                walked = true;
                return sheet->result();
            },
            [](const QString&, SetupDialogs::MessageIcon) {},
            // Cancelling asks whether to leave the wizard: it does.
            [](const QString&) { return true; });
        Frame().OnCommand(kCmdSetupWizard);
        ASSERT_TRUE(ProcessUntil([&] { return walked; }));
    }

    std::vector<Told> told_;

private:
    reader_notice_filter::Sink previous_;
};

TEST_F(ReaderNotices, WhatIsTypedIntoAPasswordBoxIsToldMaskedAndIntoAnyOtherBoxAsTyped) {
    StartExchange();
    StartConsole();
    SignIn();
    OnShownWizard([&](CPropertySheet& sheet) {
        sheet.PressNext();
        auto* password = sheet.findChild<QLineEdit*>("password");
        auto* user = sheet.findChild<QLineEdit*>("userName");
        ASSERT_NE(password, nullptr);
        ASSERT_NE(user, nullptr);
        const QString mask = QString(QChar(0x25CF));
        struct Case {
            const char* what;
            QLineEdit* box;
            QString told;
        };
        const Case cases[] = {
            {"password box", password, mask + mask + mask},
            {"user name box", user, QStringLiteral("s3c")},
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(row.what);
            // What Qt's box tells as "s3c" is typed, as "c" is taken back and as all of it is
            // replaced by "xyz".
            QAccessibleTextInsertEvent typed(row.box, 0, QStringLiteral("s3c"));
            QAccessibleTextRemoveEvent taken(row.box, 2, QStringLiteral("c"));
            QAccessibleTextUpdateEvent replaced(row.box, 0, QStringLiteral("s3c"),
                                                QStringLiteral("xyz"));
            told_.clear();
            reader_notice_filter::Tell(&typed);
            reader_notice_filter::Tell(&taken);
            reader_notice_filter::Tell(&replaced);
            ASSERT_EQ(told_.size(), 3u);
            EXPECT_EQ(told_[0].type, QAccessible::TextInserted);
            EXPECT_EQ(told_[0].text, row.told);
            EXPECT_EQ(told_[0].position, 0);
            EXPECT_EQ(told_[1].type, QAccessible::TextRemoved);
            EXPECT_EQ(told_[1].text, row.told.right(1));
            EXPECT_EQ(told_[1].position, 2);
            EXPECT_EQ(told_[2].type, QAccessible::TextUpdated);
            EXPECT_EQ(told_[2].removed, row.told);
            EXPECT_EQ(told_[2].text, row.box == password ? row.told : QStringLiteral("xyz"));
        }
    });
}

TEST_F(ReaderNotices, ABoxsCaretIsToldOnlyWhileTheBoxHasTheFocus) {
    StartExchange();
    StartConsole();
    SignIn();
    OnShownWizard([&](CPropertySheet& sheet) {
        sheet.PressNext();
        auto* address = sheet.findChild<QLineEdit*>("serverAddress");
        auto* port = sheet.findChild<QLineEdit*>("serverPort");
        ASSERT_NE(address, nullptr);
        ASSERT_NE(port, nullptr);
        address->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(ProcessUntil([&] { return address->hasFocus(); }));
        QAccessibleEvent focus(address, QAccessible::Focus);
        reader_notice_filter::Tell(&focus);
        // The page fills its boxes before the first takes the focus: the caret of a box that
        // has no focus yet, told then, was taken by a reader for the focus itself.
        for (QLineEdit* box : {address, port}) {
            SCOPED_TRACE(box->objectName().toStdString());
            QAccessibleTextCursorEvent caret(box, 3);
            QAccessibleTextSelectionEvent selection(box, 0, 3);
            told_.clear();
            reader_notice_filter::Tell(&caret);
            reader_notice_filter::Tell(&selection);
            EXPECT_EQ(told_.size(), box == address ? 2u : 0u);
        }
    });
}

// A box reached by the keyboard selects its text as it takes the focus, and Qt tells that
// selection before the focus: a reader spoke the bare value ("30"), then the box's name and the
// value again. The reader hears the focus alone and reads the selection with it; what the
// operator selects afterwards, and the caret after a menu over the box, are told.
TEST_F(ReaderNotices, ABoxReachedByTheKeyboardIsToldItsFocusBeforeItsSelection) {
    StartExchange();
    StartConsole();
    SignIn();
    OnShownWizard([&](CPropertySheet& sheet) {
        sheet.PressNext();
        auto* port = sheet.findChild<QLineEdit*>("serverPort");
        ASSERT_NE(port, nullptr);
        port->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(ProcessUntil([&] { return port->hasFocus(); }));
        const int length = static_cast<int>(port->text().size());
        ASSERT_GT(length, 0);
        ASSERT_TRUE(port->hasSelectedText()) << "the box did not select its text";

        // As Qt tells it: the selection made as the box took the focus, then the focus.
        QAccessibleTextSelectionEvent taken(port, 0, length);
        QAccessibleTextCursorEvent caret(port, length);
        QAccessibleEvent focus(port, QAccessible::Focus);
        told_.clear();
        reader_notice_filter::Tell(&taken);
        reader_notice_filter::Tell(&caret);
        reader_notice_filter::Tell(&focus);
        ASSERT_EQ(told_.size(), 1u) << "the selection was told before the box's focus";
        EXPECT_EQ(told_[0].type, QAccessible::Focus);
        EXPECT_EQ(told_[0].object, port);

        // The operator's own selection, once the reader knows the box.
        QAccessibleTextSelectionEvent selected(port, 0, 1);
        told_.clear();
        reader_notice_filter::Tell(&selected);
        ASSERT_EQ(told_.size(), 1u);
        EXPECT_EQ(told_[0].type, QAccessible::TextSelectionChanged);

        // A menu over the box tells its entries' focus; the box keeps the focus, and its caret
        // is news again once the menu has gone.
        QMenu menu;
        menu.addAction(QStringLiteral("Paste"));
        QAccessibleEvent entry(&menu, QAccessible::Focus);
        entry.setChild(0);
        reader_notice_filter::Tell(&entry);
        QAccessibleTextCursorEvent moved(port, 1);
        told_.clear();
        reader_notice_filter::Tell(&moved);
        ASSERT_EQ(told_.size(), 1u);
        EXPECT_EQ(told_[0].type, QAccessible::TextCaretMoved);
    });
}

TEST_F(ReaderNotices, AListTakingTheFocusIsToldWithItsRowLast) {
    StartExchange();
    StartConsole();
    SignIn();
    ReportCallRecord("\"Jon King\" 210@127.0.0.1", 1, 20);
    CCallHistoryList* list = History().List();
    ASSERT_TRUE(ProcessUntil([&] { return !list->Rows().empty(); }));
    QApplication::setActiveWindow(&Frame());
    ASSERT_TRUE(ProcessUntil([&] { return Frame().isActiveWindow(); }));
    // Reached by the keyboard, the list shows its first row; Qt then tells the list's own focus,
    // after what the list told of its row.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    QAccessibleEvent focus(list, QAccessible::Focus);
    told_.clear();
    reader_notice_filter::Tell(&focus);
    ASSERT_EQ(told_.size(), 2u) << "the row's focus was not told after the list's";
    EXPECT_EQ(told_[0].role, QAccessible::List);
    EXPECT_EQ(told_[1].type, QAccessible::Focus);
    EXPECT_EQ(told_[1].role, QAccessible::ListItem);
    EXPECT_TRUE(told_[1].name.contains("Jon King")) << told_[1].name.toStdString();
}

// The console's own menu takes the keyboard from its window and gives it back, and Qt tells the
// window's activation each time, which a reader takes for the window coming forward and names it
// again ("Halyx Console frame") after every menu. Only a change of the activation is told.
TEST_F(ReaderNotices, AWindowsActivationIsToldOnlyWhenItChanges) {
    StartExchange();
    StartConsole();
    SignIn();
    QApplication::setActiveWindow(&Frame());
    ASSERT_TRUE(ProcessUntil([&] { return Frame().isActiveWindow(); }));
    // What Qt tells as a window's native window gains or loses the keyboard.
    const auto tellActivation = [](QWidget* window) {
        QAccessible::State changed;
        changed.active = true;
        QAccessibleStateChangeEvent event(window, changed);
        reader_notice_filter::Tell(&event);
    };
    const auto toldOf = [this](const QObject* window) {
        return std::count_if(told_.begin(), told_.end(), [window](const Told& told) {
            return told.type == QAccessible::StateChanged && told.object == window;
        });
    };
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    const auto activate = [&](QWidget& window) {
        QApplication::setActiveWindow(&window);
        return ProcessUntil([&] { return window.isActiveWindow(); });
    };
    // As the console starts: Qt tells the window's activation as its native window takes the
    // keyboard, before the window counts as active.
    other.show();
    ASSERT_TRUE(activate(other));
    told_.clear();
    tellActivation(&Frame());
    ASSERT_EQ(toldOf(&Frame()), 1) << "the window's first activation was not told";
    ASSERT_TRUE(activate(Frame()));

    // The menu opens and closes: the window stays the active one.
    QMenu menu(&Frame());
    menu.addAction(QStringLiteral("Hide"));
    menu.popup(Frame().mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(ProcessUntil([&] { return menu.isVisible(); }));
    tellActivation(&Frame());
    tellActivation(&menu);
    EXPECT_EQ(toldOf(&menu), 0) << "the menu was told as a window of its own";
    menu.close();
    ASSERT_TRUE(ProcessUntil([&] { return !menu.isVisible(); }));
    tellActivation(&Frame());
    EXPECT_EQ(toldOf(&Frame()), 1) << "the window was named again for its own menu";

    // Another window takes the activation and gives it back: both changes are told.
    ASSERT_TRUE(activate(other));
    tellActivation(&Frame());
    EXPECT_EQ(toldOf(&Frame()), 2) << "the window's losing the activation was not told";
    other.hide();
    ASSERT_TRUE(activate(Frame()));
    tellActivation(&Frame());
    EXPECT_EQ(toldOf(&Frame()), 3) << "the window's coming back was not told";

    // Any other change of the window's state is told as it comes.
    for (int i = 0; i < 2; ++i) {
        QAccessible::State changed;
        changed.active = true;
        changed.expanded = true;
        QAccessibleStateChangeEvent event(&Frame(), changed);
        reader_notice_filter::Tell(&event);
    }
    EXPECT_EQ(toldOf(&Frame()), 5);
}

}  // namespace
