// The setup wizard keeps what the operator types: every page comes up with its first field ready
// for the keyboard, Cancel asks before it drops what was entered, and a password box shows a
// placeholder only where a password is kept.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SetupTestSupport.h"
#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "setup/CPropPageConnectionSettings.h"
#include "setup/CPropPageFinish.h"
#include "setup/CPropPageLDAPSettings.h"
#include "setup/CPropPageOverview.h"
#include "setup/CPropertySheet.h"
#include "support/qt/QtTestApp.h"

namespace {

class WizardInput : public ::testing::Test {
protected:
    // The wizard of an empty profile: the overview, connection, directory and summary pages.
    void Open() {
        sheet_ = std::make_unique<CPropertySheet>(CPropertySheet::Mode::Wizard, "", &host_);
        connection_ = new CPropPageConnectionSettings(&copy_);
        ldap_ = new CPropPageLDAPSettings(&copy_);
        auto* finish = new CPropPageFinish;
        finish->SetConfig(&copy_);
        sheet_->AddPage(new CPropPageOverview);
        sheet_->AddPage(connection_);
        sheet_->AddPage(ldap_);
        sheet_->AddPage(finish);
        ASSERT_TRUE(sheet_->Start());
        sheet_->show();
        sheet_->activateWindow();
        ASSERT_TRUE(
            QtTestApp::ProcessUntil([&] { return QApplication::activeWindow() == sheet_.get(); }));
    }
    // Keys as the operator presses them: to whatever holds the keyboard in the wizard.
    void Keys(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClicks(focus != nullptr ? focus : sheet_.get(), text);
    }
    void Key(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : sheet_.get(), key);
    }
    QString Box(QWidget* page, const char* name) const {
        return Find<QLineEdit>(page, name)->text();
    }

    WinConfig copy_{static_cast<const WinConfig*>(nullptr)};
    FakeHost host_;
    MessageCatcher catcher_{host_.dialogs};
    std::unique_ptr<CPropertySheet> sheet_;
    CPropPageConnectionSettings* connection_ = nullptr;
    CPropPageLDAPSettings* ldap_ = nullptr;
};

TEST_F(WizardInput, EnterBringsEachPageWithItsFirstFieldReadyForTyping) {
    Open();
    Key(Qt::Key_Return);
    ASSERT_EQ(sheet_->GetActivePage(), connection_);
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(connection_, "serverAddress"));

    // What the operator types lands field by field, none shifted.
    Keys("pbx.lan");
    Key(Qt::Key_Tab);
    Keys("5000");
    Key(Qt::Key_Tab);
    Keys("200");
    Key(Qt::Key_Tab);
    Keys("secret");
    EXPECT_EQ(Box(connection_, "serverAddress"), "pbx.lan");
    EXPECT_EQ(Box(connection_, "serverPort"), "5000");
    EXPECT_EQ(Box(connection_, "userName"), "200");
    EXPECT_EQ(Box(connection_, "password"), "secret");

    Key(Qt::Key_Return);
    ASSERT_EQ(sheet_->GetActivePage(), ldap_) << catcher_.messages.size() << " messages";
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(ldap_, "ldapServer"));
    const HudConfig& hud = copy_.GetHudConfig();
    EXPECT_EQ(hud.serverAddress, "pbx.lan");
    EXPECT_EQ(hud.serverPort, 5000);
    EXPECT_EQ(hud.username, "200");
    EXPECT_EQ(hud.password, "secret");
    EXPECT_TRUE(catcher_.messages.empty());
}

// A reader hears the page Next brought and its first field before the text the field selects:
// told the selection first, it takes that for all there is and names neither page nor field.
// (Qt tells the reader of a focus as the application's focus has changed, so the order of the
// two is the order of what the reader is told.)
TEST_F(WizardInput, ANewPagesFirstFieldIsHeardBeforeTheTextItSelects) {
    Open();
    auto* first = Find<QLineEdit>(connection_, "serverAddress");
    std::vector<std::string> told;
    const QMetaObject::Connection focus =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
            if (now == first) {
                told.push_back("focus");
            }
        });
    const QMetaObject::Connection selection =
        QObject::connect(first, &QLineEdit::selectionChanged, [&] {
            if (first->hasSelectedText()) {
                told.push_back("selection");
            }
        });
    Key(Qt::Key_Return);
    QObject::disconnect(focus);
    QObject::disconnect(selection);
    ASSERT_EQ(sheet_->GetActivePage(), connection_);
    ASSERT_EQ(QApplication::focusWidget(), first);
    // What is typed replaces the field's text, as after a Tab.
    EXPECT_FALSE(first->text().isEmpty());
    EXPECT_EQ(first->selectedText(), first->text());
    EXPECT_EQ(told, (std::vector<std::string>{"focus", "selection"}));
}

TEST_F(WizardInput, CancelAsksBeforeItDropsWhatWasEntered) {
    struct Row {
        const char* name;
        const char* typed;  // into the server box; null: nothing typed
        bool answer;
        bool closes;
    };
    const Row rows[] = {
        {"nothing entered: no question", nullptr, true, true},
        {"entered, and the operator keeps it", "pbx.lan", false, false},
        {"entered, and the operator drops it", "pbx.lan", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        catcher_.questions.clear();
        catcher_.answer = row.answer;
        Open();
        sheet_->PressNext();
        if (row.typed != nullptr) {
            Keys(row.typed);
        }
        // Escape (and the window's close box) cancels as the button does.
        Key(Qt::Key_Escape);
        EXPECT_EQ(catcher_.questions.size(), row.typed != nullptr ? 1u : 0u);
        if (!catcher_.questions.empty()) {
            EXPECT_EQ(catcher_.questions[0],
                      Resources::String(StringId::kDiscardQuestion).toStdString());
        }
        EXPECT_EQ(sheet_->isVisible(), !row.closes);
        if (!row.closes) {
            EXPECT_EQ(sheet_->GetActivePage(), connection_);
            EXPECT_EQ(Box(connection_, "serverAddress"), row.typed);
        }
    }
}

TEST_F(WizardInput, PasswordBoxesShowAPlaceholderOnlyWhereAPasswordIsKept) {
    struct Row {
        const char* name;
        const char* stored;
        const char* shown;
    };
    const Row rows[] = {{"none kept", "", ""}, {"one kept", "secret", "maskedsecretval"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        copy_.GetHudConfig().password = row.stored;
        copy_.GetLdapConfig().password = row.stored;
        Open();
        sheet_->PressNext();
        EXPECT_EQ(Box(connection_, "password"), row.shown);
        Keys("pbx.lan");
        Find<QLineEdit>(connection_, "userName")->setText("200");
        sheet_->PressNext();
        ASSERT_EQ(sheet_->GetActivePage(), ldap_);
        EXPECT_EQ(Box(ldap_, "ldapPassword"), row.shown);
        sheet_->PressNext();
        // The untouched boxes keep what was kept.
        EXPECT_EQ(copy_.GetHudConfig().password, row.stored);
        EXPECT_EQ(copy_.GetLdapConfig().password, row.stored);
        EXPECT_FALSE(ldap_->Modified());
    }
}

}  // namespace
