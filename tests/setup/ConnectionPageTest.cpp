// The connection page inside the settings sheet and the wizard: the password placeholder, the
// refusals, the write-back into the copy at Apply, OK and Next.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <memory>
#include <vector>

#include "SetupTestSupport.h"
#include "profile/WinConfig.h"
#include "setup/CPropPageConnectionSettings.h"
#include "setup/CPropPageLDAPSettings.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"

namespace {

// Fixture for one settings sheet that holds the connection page and then the directory page, both
// editing the same copy_. Each test builds the sheet itself, so a test can open it once per case.
class ConnectionPageTest : public ::testing::Test {
protected:
    // Starts every test from a connection the page accepts. Each refusal case then breaks only the
    // field it names, and "secret" is the stored password that the placeholder must keep.
    void SetUp() override {
        HudConfig& hud = copy_.GetHudConfig();
        hud.serverAddress = "pbx.lan";
        hud.serverPort = 4849;
        hud.username = "200";
        hud.password = "secret";
        hud.requestTimeout = 30;
    }

    // A settings sheet with the connection and directory pages, started.
    void OpenSheet(CPropertySheet::Mode mode = CPropertySheet::Mode::Tree) {
        // Assigning a new sheet destroys the previous one, so the per-case loops get a fresh sheet
        // each time; page_ and ldap_ point at the newest pages only.
        sheet_ = std::make_unique<CPropertySheet>(mode, "Settings...", &host_);
        page_ = new CPropPageConnectionSettings(&copy_);
        ldap_ = new CPropPageLDAPSettings(&copy_);
        sheet_->AddPage(page_);
        sheet_->AddPage(ldap_);
        ASSERT_TRUE(sheet_->Start());
        // Back and Next are turned on so that PressNext and PressBack in the wizard test have
        // buttons to act on.
        sheet_->SetWizardButtons(CPropertySheet::kBack | CPropertySheet::kNext);
    }

    // Constructed from a null source pointer; each test sets or reads the fields it compares, so
    // nothing here depends on what the copy starts with.
    WinConfig copy_{static_cast<const WinConfig*>(nullptr)};
    FakeHost host_;
    // Declared after host_ because it is built from host_.dialogs, and members are initialised in
    // declaration order.
    MessageCatcher catcher_{host_.dialogs};
    std::unique_ptr<CPropertySheet> sheet_;
    CPropPageConnectionSettings* page_ = nullptr;
    CPropPageLDAPSettings* ldap_ = nullptr;
};

TEST_F(ConnectionPageTest, PasswordBoxShowsOnlyThePlaceholder) {
    struct Case {
        const char* name;
        const char* typed;  // null: the box is left alone
        const char* stored;
    };
    // The box always opens showing "maskedsecretval". Typing that text onto the untouched box
    // counts as no change, so "secret" survives, just as when nothing is typed.
    const Case cases[] = {
        {"untouched", nullptr, "secret"},
        {"new password", "n3w", "n3w"},
        {"emptied", "", ""},
        {"the placeholder itself keeps the old one", "maskedsecretval", "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's OK wrote into the shared copy, so the password and its changed mark
        // are reset before each case.
        copy_.GetHudConfig().password = "secret";
        copy_.GetHudConfig().changed = 0;
        OpenSheet();
        EXPECT_EQ(Find<QLineEdit>(page_, "password")->text(), "maskedsecretval");
        EXPECT_EQ(host_.OpenWindow(), sheet_.get());
        if (c.typed != nullptr) {
            Type(page_, "password", c.typed);
        }
        sheet_->PressOk();
        EXPECT_EQ(sheet_->result(), CPropertySheet::kIdOk);
        EXPECT_EQ(copy_.GetHudConfig().password, c.stored);
        // Worked: "n3w" and "" differ from "secret" and expect changed 1; the untouched and
        // placeholder cases store "secret" and expect 0.
        EXPECT_EQ(copy_.GetHudConfig().changed, std::string(c.stored) != "secret" ? 1 : 0);
        EXPECT_TRUE(catcher_.messages.empty());
    }
}

// The password box is never typed in, so Apply must leave "secret" as it was while writing the
// five other fields.
TEST_F(ConnectionPageTest, ApplyWritesEveryFieldAndMarksTheSettings) {
    OpenSheet();
    // A freshly started sheet has nothing to apply until a field changes.
    EXPECT_FALSE(sheet_->IsApplyEnabled());
    Type(page_, "serverAddress", "10.0.0.1");
    Type(page_, "serverPort", "5000");
    Type(page_, "userName", "300");
    Type(page_, "requestTimeout", "45");
    // SetUp never sets secureConnection, and the test expects 1 after a single click.
    Find<QCheckBox>(page_, "secureConnection")->click();
    EXPECT_TRUE(page_->Modified());
    EXPECT_TRUE(sheet_->IsApplyEnabled());
    sheet_->PressApply();
    const HudConfig& hud = copy_.GetHudConfig();
    EXPECT_EQ(hud.serverAddress, "10.0.0.1");
    EXPECT_EQ(hud.serverPort, 5000);
    EXPECT_EQ(hud.username, "300");
    EXPECT_EQ(hud.requestTimeout, 45);
    EXPECT_EQ(hud.secureConnection, 1);
    EXPECT_EQ(hud.password, "secret");
    EXPECT_EQ(hud.changed, 1);
    // After Apply both the sheet's Apply button and the page's modified mark are cleared.
    EXPECT_FALSE(sheet_->IsApplyEnabled());
    EXPECT_FALSE(page_->Modified());
}

TEST_F(ConnectionPageTest, RefusalsShowOneMessageAndKeepTheSheetOpen) {
    struct Case {
        const char* address;
        const char* user;
        const char* message;
        const char* focused;
    };
    // The third case has both an invalid address and an empty user, yet only the address message
    // is expected: the address is checked first and the check stops there.
    const Case cases[] = {
        {"1pbx", "200", "Invalid hostname or IP address", "serverAddress"},
        {"", "200", "Invalid hostname or IP address", "serverAddress"},
        {"fe80::1", "", "Invalid hostname or IP address", "serverAddress"},  // address first
        {"pbx.lan", "", "Username is empty", "userName"},
    };
    for (const Case& c : cases) {
        // The trace reads, for example, "fe80::1/" for the case with no user.
        SCOPED_TRACE(c.address + std::string("/") + c.user);
        catcher_.messages.clear();
        OpenSheet();
        // Shown so that visibility and the refused box's selection can be checked after OK.
        sheet_->show();
        Type(page_, "serverAddress", c.address);
        Type(page_, "userName", c.user);
        sheet_->PressOk();
        EXPECT_EQ(catcher_.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(catcher_.icons.back(), SetupDialogs::MessageIcon::Stop);
        EXPECT_TRUE(sheet_->isVisible());
        EXPECT_EQ(sheet_->result(), 0);
        auto* box = Find<QLineEdit>(page_, c.focused);
        // The whole text of the refused box is selected, so typing replaces it.
        EXPECT_EQ(box->selectedText(), box->text());
        EXPECT_EQ(copy_.GetHudConfig().serverAddress, "pbx.lan");
        // Cancel ends this case's sheet before the next OpenSheet replaces it.
        sheet_->PressCancel();
    }
}

TEST_F(ConnectionPageTest, OkFromAnotherPageShowsTheRefusedAddressAgain) {
    OpenSheet();
    sheet_->show();
    Type(page_, "serverAddress", "pbx-");
    // Index 1 is the directory page, the second one added. OK pressed there must bring the
    // connection page back.
    ASSERT_TRUE(sheet_->SetActivePage(1));
    sheet_->PressOk();
    EXPECT_EQ(sheet_->GetActivePage(), page_);
    EXPECT_EQ(Find<QLineEdit>(page_, "serverAddress")->text(), "pbx-");
    EXPECT_EQ(Find<QLineEdit>(page_, "serverAddress")->selectedText(), "pbx-");
    EXPECT_EQ(catcher_.messages, std::vector<std::string>{"Invalid hostname or IP address"});
    EXPECT_TRUE(sheet_->isVisible());
    // The refused address sits in the copy unmarked, and Cancel throws the copy away anyway.
    EXPECT_EQ(copy_.GetHudConfig().changed, 0);
}

// The port is checked as soon as it is typed, and again at OK. 70000 lies above 65535, and an
// empty box gets the plain integer message instead.
TEST_F(ConnectionPageTest, PortOutsideItsRangeIsRefusedByTheFieldExchange) {
    OpenSheet();
    Type(page_, "serverPort", "70000");
    // The message comes from Type itself, before any button is pressed.
    ASSERT_FALSE(catcher_.messages.empty());
    EXPECT_EQ(catcher_.messages.back(), "Please enter an integer between 1 and 65535.");
    catcher_.messages.clear();
    sheet_->PressOk();
    EXPECT_EQ(catcher_.messages.front(), "Please enter an integer between 1 and 65535.");
    EXPECT_EQ(sheet_->result(), 0);
    Type(page_, "serverPort", "");
    EXPECT_EQ(catcher_.messages.back(), "Please enter an integer.");
}

TEST_F(ConnectionPageTest, WizardValidatesOnNextOnlyWhenThePageWasChanged) {
    // The copy holds values the page would refuse; an untouched page passes them on.
    copy_.GetHudConfig().serverAddress = "";
    copy_.GetHudConfig().username = "";
    OpenSheet(CPropertySheet::Mode::Wizard);
    // Nothing was typed, so Next moves on and the empty address and user pass through without a
    // message.
    sheet_->PressNext();
    EXPECT_EQ(sheet_->GetActivePage(), ldap_);
    EXPECT_TRUE(catcher_.messages.empty());

    sheet_->PressBack();
    ASSERT_EQ(sheet_->GetActivePage(), page_);
    // This mixed-case address is accepted, which leaves only the empty user to stop Next.
    Type(page_, "serverAddress", "PBX1.Lan");
    sheet_->PressNext();
    EXPECT_EQ(sheet_->GetActivePage(), page_);
    EXPECT_EQ(catcher_.messages, std::vector<std::string>{"Username is empty"});
    Type(page_, "userName", "200");
    sheet_->PressNext();
    EXPECT_EQ(sheet_->GetActivePage(), ldap_);
    EXPECT_EQ(copy_.GetHudConfig().serverAddress, "PBX1.Lan");
    EXPECT_EQ(copy_.GetHudConfig().username, "200");
    // Once the changed page passes its checks on Next, the values are written and the copy is
    // marked.
    EXPECT_EQ(copy_.GetHudConfig().changed, 1);
}

TEST_F(ConnectionPageTest, CancelLeavesTheCopyAsItWas) {
    OpenSheet();
    Type(page_, "serverAddress", "10.0.0.1");
    ASSERT_TRUE(sheet_->SetActivePage(1));
    // Typed on the directory page while the connection page also holds an edit; Cancel must drop
    // both.
    Find<QLineEdit>(ldap_, "ldapBase")->setText("dc=lan");
    sheet_->PressCancel();
    EXPECT_EQ(sheet_->result(), CPropertySheet::kIdCancel);
    EXPECT_EQ(copy_.GetHudConfig().serverAddress, "pbx.lan");
    EXPECT_EQ(copy_.GetLdapConfig().base, "");
    EXPECT_EQ(copy_.GetHudConfig().changed, 0);
    EXPECT_EQ(copy_.GetLdapConfig().changed, 0);
}

// A screen reader names each box of the two pages by the label beside it.
TEST_F(ConnectionPageTest, EveryBoxIsNamedByItsLabel) {
    OpenSheet();
    struct Box {
        QWidget* page;
        const char* name;
        const char* label;
    };
    const Box boxes[] = {
        {page_, "serverAddress", "Server Address"},
        {page_, "serverPort", "Port"},
        {page_, "userName", "User Name"},
        {page_, "password", "Password"},
        {page_, "requestTimeout", "Request Timeout"},
        {ldap_, "ldapServer", "Server Address"},
        {ldap_, "ldapBase", "Base"},
        {ldap_, "ldapMaxHits", "Max. Hits"},
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        auto* edit = box.page->findChild<QLineEdit*>(box.name);
        ASSERT_NE(edit, nullptr);
        // The name comes from Qt's accessibility layer, which is what a screen reader queries.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(edit);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::EditableText);
        // Uses contains rather than equality, so extra text around the label's words does not fail
        // the check.
        EXPECT_TRUE(face->text(QAccessible::Name).contains(box.label))
            << face->text(QAccessible::Name).toStdString();
    }
    // Covers every line edit on both pages, including boxes missing from the table above such as
    // ldapPassword.
    for (QLineEdit* edit : page_->findChildren<QLineEdit*>() + ldap_->findChildren<QLineEdit*>()) {
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name).isEmpty());
    }
}

// The settings windows' own boxes (a refusal, the sheet's failure to save, a question) carry the
// console's name, as its other boxes do.
TEST(SetupDialogsTest, BoxesAreTitledWithTheConsolesName) {
    SetupDialogs dialogs;
    std::vector<QString> titles;
    // The message box is modal and blocks inside ShowMessage and Ask, so the answer is queued
    // first. singleShot(0) runs once the box's own event loop turns, records the title and closes
    // the box with No.
    const auto answerTheBox = [&titles] {
        QTimer::singleShot(0, [&titles] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            titles.push_back(box->windowTitle());
            box->done(QMessageBox::No);
        });
    };
    answerTheBox();
    dialogs.ShowMessage(nullptr, "The settings were not saved.", SetupDialogs::MessageIcon::Stop);
    answerTheBox();
    // Closing with No is why Ask returns false here.
    EXPECT_FALSE(dialogs.Ask(nullptr, "Delete the history?"));
    EXPECT_EQ(titles, (std::vector<QString>{"Halyx Console", "Halyx Console"}));
}

}  // namespace
