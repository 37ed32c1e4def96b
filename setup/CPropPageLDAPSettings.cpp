/*
 * Edits the directory part of the sheet's configuration copy. LoadFromConfig copies the LdapConfig
 * into the members and, through UpdateData and DoDataExchange, into the boxes; each operator edit
 * reads the boxes back and compares them with the copy to keep modified_ current; OnApply and
 * OnKillActive check the host and write the members back with StoreToConfig, marking the copy
 * changed. loading_ is raised while code fills the boxes so the change handlers ignore those
 * edits. The password box never shows the stored password: SetupRules decides from passwordTyped_
 * whether the box's text replaces it.
 */
#include "setup/CPropPageLDAPSettings.h"

#include <strings.h>
#include <QAccessible>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "setup/CPropertySheet.h"
#include "setup/PageControls.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupRules.h"

using PageControls::AddEdit;
using PageControls::AddNumberEdit;

CPropPageLDAPSettings::CPropPageLDAPSettings(WinConfig* config, QWidget* parent)
    : CPropertyPage(kTemplateId, Resources::String(StringId::kLdapSettingsPage), parent),
      config_(config) {
    setObjectName("ldapPage");
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    serverBox_ =
        AddEdit(grid, Resources::String(StringId::kServerAddressLabel), 1126, "ldapServer");
    portBox_ = AddNumberEdit(grid, Resources::String(StringId::kPortLabel), 1117, "ldapPort");
    userBox_ = AddEdit(grid, Resources::String(StringId::kUserNameLabel), 1118, "ldapUser");
    passwordBox_ = AddEdit(grid, Resources::String(StringId::kPasswordLabel), 1119, "ldapPassword");
    passwordBox_->setEchoMode(QLineEdit::Password);
    baseBox_ = AddEdit(grid, Resources::String(StringId::kBaseLabel), 1121, "ldapBase");
    maxHitsBox_ =
        AddNumberEdit(grid, Resources::String(StringId::kMaxHitsLabel), 1120, "ldapMaxHits");
    // The protocol combo box takes the first row after the six edit rows.
    const int row = grid->rowCount();
    QLabel* protocolLabel =
        PageControls::MakeLabel(this, Resources::String(StringId::kProtocolLabel));
    grid->addWidget(protocolLabel, row, 0);
    protocolBox_ = PageControls::Named(new QComboBox(this), 1124, "ldapProtocol");
    // A reader takes a combo box's value from its name; given a label too, it says the label and
    // never the value. So the label reaches it as the box's description.
    protocolBox_->setAccessibleDescription(protocolLabel->text());
    protocolBox_->addItems(
        {Resources::String(StringId::kLdapVersion2), Resources::String(StringId::kLdapVersion3)});
    grid->addWidget(protocolBox_, row, 1);
    nameAttributesBox_ =
        AddEdit(grid, Resources::String(StringId::kNameAttributeLabel), 1122, "ldapNameAttribute");
    numberAttributesBox_ = AddEdit(grid, Resources::String(StringId::kNumberAttributeLabel), 1123,
                                   "ldapNumberAttribute");
    // Matches the limit DoDataExchange passes for these two texts.
    for (QLineEdit* box : {nameAttributesBox_, numberAttributesBox_}) {
        box->setMaxLength(kMaxAttributeText);
    }

    // Fills the boxes from the members' defaults before the change handlers are connected below.
    loading_ = true;
    UpdateData(false);
    loading_ = false;
    // The password box has its own handler so that an operator's edit is recorded in
    // passwordTyped_.
    connect(passwordBox_, &QLineEdit::textChanged, this, &CPropPageLDAPSettings::OnPasswordChanged);
    for (QLineEdit* box : {serverBox_, portBox_, userBox_, baseBox_, maxHitsBox_,
                           nameAttributesBox_, numberAttributesBox_}) {
        connect(box, &QLineEdit::textChanged, this, &CPropPageLDAPSettings::OnFieldChanged);
    }
    connect(protocolBox_, &QComboBox::currentIndexChanged, this,
            &CPropPageLDAPSettings::OnFieldChanged);
    // A reader hears a combo box by its name, which is its value. Qt tells a new value only to a
    // reader that asked for value events, which Orca does not, and Orca does not speak the name of
    // the box it is on changing: the name is told changed, and the new value told as a notice
    // while the operator is on the box.
    connect(protocolBox_, &QComboBox::currentIndexChanged, this, [this] {
        QAccessibleEvent changed(protocolBox_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
        if (protocolBox_->hasFocus()) {
            AnnounceFromSettings(protocolBox_, protocolBox_->currentText());
        }
    });
}

CPropPageLDAPSettings::~CPropPageLDAPSettings() = default;

bool CPropPageLDAPSettings::DoDataExchange(bool save) {
    // Exchanges stop at the first box that fails, with port held to 1 to 65535 and maximum hits to
    // 1 to 5000; on failure the protocol and attributes are not exchanged.
    if (!ExchangeText(serverBox_, server_, save) ||
        !ExchangeNumber(portBox_, port_, save, std::pair{1, 65535}) ||
        !ExchangeText(userBox_, user_, save) || !ExchangeText(passwordBox_, passwordText_, save) ||
        !ExchangeText(baseBox_, base_, save) ||
        !ExchangeNumber(maxHitsBox_, maxHits_, save, std::pair{1, 5000})) {
        return false;
    }
    // The combo box index is the protocol version minus 2, so index 1 stands for version 3.
    if (save) {
        protocolIndex_ = protocolBox_->currentIndex();
    } else {
        protocolBox_->setCurrentIndex(protocolIndex_);
    }
    return ExchangeText(nameAttributesBox_, nameAttributes_, save, kMaxAttributeText) &&
           ExchangeText(numberAttributesBox_, numberAttributes_, save, kMaxAttributeText);
}

void CPropPageLDAPSettings::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    LoadFromConfig();
}

bool CPropPageLDAPSettings::OnSetActive() {
    if (!PrepareWizardPage(CPropertySheet::kBack | CPropertySheet::kNext)) {
        return true;
    }
    LoadFromConfig();
    return CPropertyPage::OnSetActive();
}

void CPropPageLDAPSettings::LoadFromConfig() {
    if (config_ == nullptr) {
        return;
    }
    // Starts from an untyped password box, showing only the text SetupRules derives from the
    // stored password.
    const LdapConfig& ldap = config_->GetLdapConfig();
    passwordTyped_ = false;
    server_ = ldap.serverAddress;
    port_ = ldap.serverPort;
    user_ = ldap.username;
    storedPassword_ = ldap.password;
    passwordText_ = SetupRules::PasswordBoxText(storedPassword_);
    maxHits_ = ldap.maxHits;
    protocolIndex_ = ldap.version - 2;
    base_ = ldap.base;
    // The copy holds the attributes as lists; they are joined to one text, and the joined text is
    // kept so IsModified can tell an edit from the load.
    nameAttributes_ = LdapConfig::JoinAttributes(ldap.nameAttribute);
    loadedNameAttributes_ = nameAttributes_;
    numberAttributes_ = LdapConfig::JoinAttributes(ldap.numberAttribute);
    loadedNumberAttributes_ = numberAttributes_;
    // Clearing loading_ before OnFieldChanged lets it recompute modified_ from the freshly filled
    // boxes.
    loading_ = true;
    UpdateData(false);
    loading_ = false;
    OnFieldChanged();
}

void CPropPageLDAPSettings::OnPasswordChanged() {
    if (loading_) {
        return;
    }
    // Stays true until the next LoadFromConfig, so a box cleared or retyped back still counts as
    // typed.
    passwordTyped_ = true;
    OnFieldChanged();
}

void CPropPageLDAPSettings::OnFieldChanged() {
    if (loading_) {
        return;
    }
    // Mirrors the comparison into the sheet's modified flag, so undoing every edit clears it
    // again.
    modified_ = IsModified();
    SetModified(modified_);
}

bool CPropPageLDAPSettings::IsModified() {
    // A box that cannot be read counts as unmodified; a successful read also updates
    // storedPassword_ as a side effect.
    if (!UpdateData(true)) {
        return false;
    }
    storedPassword_ = SetupRules::ResolvePassword(passwordText_, passwordTyped_, storedPassword_);
    if (config_ == nullptr) {
        return false;
    }
    const LdapConfig& ldap = config_->GetLdapConfig();
    // The server name is compared ignoring letter case, so an address that differs only in case is
    // not a change.
    return strcasecmp(server_.c_str(), ldap.serverAddress.c_str()) != 0 ||
           port_ != ldap.serverPort || user_ != ldap.username || storedPassword_ != ldap.password ||
           maxHits_ != ldap.maxHits || protocolIndex_ + 2 != ldap.version || base_ != ldap.base ||
           nameAttributes_ != loadedNameAttributes_ || numberAttributes_ != loadedNumberAttributes_;
}

bool CPropPageLDAPSettings::ValidateHost(const std::string& server) {
    return SetupRules::ValidateDirectoryHost(server);
}

void CPropPageLDAPSettings::StoreToConfig() {
    // Uses config_ without a null check; both callers check it first.
    LdapConfig& ldap = config_->GetLdapConfig();
    ldap.serverAddress = server_;
    ldap.serverPort = port_;
    ldap.username = user_;
    ldap.password = storedPassword_;
    ldap.maxHits = maxHits_;
    ldap.version = protocolIndex_ + 2;
    ldap.base = base_;
    // Splits the attribute texts back into the lists the copy holds.
    ldap.nameAttribute = SetupRules::SplitAttributes(nameAttributes_);
    ldap.numberAttribute = SetupRules::SplitAttributes(numberAttributes_);
}

bool CPropPageLDAPSettings::Refuse(bool activate) {
    // When the sheet shows another page, the page's values are written into the copy before the
    // sheet switches back to this page.
    if (activate && GetParentSheet() != nullptr && GetParentSheet()->GetActivePage() != this) {
        StoreToConfig();
        GetParentSheet()->SetActivePage(this);
    }
    Dialogs().ShowMessage(this, Resources::String(StringId::kInvalidHost),
                          SetupDialogs::MessageIcon::Stop);
    // Puts the operator back on the server box with its text selected, and false keeps the apply
    // or page change from going ahead.
    FocusAndSelect(serverBox_);
    return false;
}

bool CPropPageLDAPSettings::OnApply() {
    if (config_ == nullptr) {
        return true;
    }
    // Checks server_ as last read from the boxes; the boxes are not read again here.
    if (!ValidateHost(server_)) {
        return Refuse(true);
    }
    // The copy is written only after an edit, and its changed flag is set then.
    if (modified_) {
        StoreToConfig();
        config_->GetLdapConfig().changed = 1;
        modified_ = false;
        SetModified(false);
    }
    return true;
}

bool CPropPageLDAPSettings::OnKillActive() {
    // Only in the wizard, and only after an edit: a box that cannot be read or an invalid host
    // keeps the operator on the page, without switching pages.
    if (IsInWizard() && config_ != nullptr && modified_) {
        if (!UpdateData(true)) {
            return false;
        }
        if (!ValidateHost(server_)) {
            return Refuse(false);
        }
        StoreToConfig();
        config_->GetLdapConfig().changed = 1;
        modified_ = false;
    }
    return CPropertyPage::OnKillActive();
}
