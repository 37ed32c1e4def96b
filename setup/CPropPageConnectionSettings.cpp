/*
 * Keeps the connection page's boxes and the connection settings of the sheet's configuration in
 * step. Values go from the configuration into members (LoadFromConfig), between members and boxes
 * (DoDataExchange through UpdateData), and from members back into the configuration
 * (StoreToConfig) on Apply or on leaving a wizard step. Every edit re-reads all boxes and compares
 * them with the configuration to set the page's modified flag; the loading_ guard holds this off
 * while the boxes are filled. A host that fails validation or an empty user name is refused: the
 * offending box takes the focus and a stop message is shown.
 */
#include "setup/CPropPageConnectionSettings.h"

#include <strings.h>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "setup/CPropertySheet.h"
#include "setup/PageControls.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupHost.h"
#include "setup/SetupRules.h"

using PageControls::AddEdit;
using PageControls::AddNumberEdit;

CPropPageConnectionSettings::CPropPageConnectionSettings(WinConfig* config, QWidget* parent)
    : CPropertyPage(kTemplateId, Resources::String(StringId::kConnectionSettingsPage), parent),
      config_(config) {
    setObjectName("connectionPage");
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    addressBox_ =
        AddEdit(grid, Resources::String(StringId::kServerAddressLabel), 1006, "serverAddress");
    portBox_ = AddNumberEdit(grid, Resources::String(StringId::kPortLabel), 1007, "serverPort");
    userBox_ = AddEdit(grid, Resources::String(StringId::kUserNameLabel), 1009, "userName");
    passwordBox_ = AddEdit(grid, Resources::String(StringId::kPasswordLabel), 1010, "password");
    passwordBox_->setEchoMode(QLineEdit::Password);
    timeoutBox_ = AddNumberEdit(grid, Resources::String(StringId::kRequestTimeoutLabel), 1008,
                                "requestTimeout");
    // The seconds label goes in column 2 of the row the time-out box was just added on, which is
    // the grid's last row.
    grid->addWidget(PageControls::MakeLabel(this, Resources::String(StringId::kSeconds)),
                    grid->rowCount() - 1, 2);
    const int row = grid->rowCount();
    QLabel* secureLabel =
        PageControls::MakeLabel(this, Resources::String(StringId::kSecureConnectionLabel));
    grid->addWidget(secureLabel, row, 0);
    secureBox_ = PageControls::Named(new QCheckBox(this), 1089, "secureConnection");
    // The box has no text of its own: the label beside it names it for a screen reader.
    secureLabel->setBuddy(secureBox_);
    secureBox_->setAccessibleName(Resources::String(StringId::kSecureConnectionColumn));
    grid->addWidget(secureBox_, row, 1);

    // The boxes are filled before the signals below are connected, so this first fill reports no
    // change.
    SetDefaults();
    UpdateData(false);
    for (QLineEdit* box : {addressBox_, portBox_, timeoutBox_, userBox_, passwordBox_}) {
        connect(box, &QLineEdit::textChanged, this, &CPropPageConnectionSettings::OnFieldChanged);
    }
    // clicked comes only from the operator, not from setChecked, so loading the box reports no
    // change through this connection.
    connect(secureBox_, &QCheckBox::clicked, this, &CPropPageConnectionSettings::OnFieldChanged);
}

CPropPageConnectionSettings::~CPropPageConnectionSettings() = default;

void CPropPageConnectionSettings::SetDefaults() {
    address_.clear();
    port_ = 4849;
    timeout_ = 30;
    user_.clear();
    passwordText_ = SetupRules::kPasswordPlaceholder;
    secure_ = false;
}

bool CPropPageConnectionSettings::DoDataExchange(bool save) {
    // The && chain stops at the first exchange that fails, leaving the later members or boxes
    // untouched; the check-box step always yields true. The port must lie within 1 to 65535.
    return ExchangeText(addressBox_, address_, save) &&
           ExchangeNumber(portBox_, port_, save, std::pair{1, 65535}) &&
           ExchangeNumber(timeoutBox_, timeout_, save) && ExchangeText(userBox_, user_, save) &&
           ExchangeText(passwordBox_, passwordText_, save) &&
           (save ? (secure_ = secureBox_->isChecked(), true)
                 : (secureBox_->setChecked(secure_), true));
}

void CPropPageConnectionSettings::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    LoadFromConfig();
}

bool CPropPageConnectionSettings::OnSetActive() {
    // When PrepareWizardPage declines, the page accepts without reloading.
    if (!PrepareWizardPage(CPropertySheet::kBack | CPropertySheet::kNext)) {
        return true;
    }
    if (Host() != nullptr) {
        Host()->SetOpenWindow(GetParentSheet());
    }
    // Each showing reloads from the configuration, replacing edits that were never stored.
    LoadFromConfig();
    return CPropertyPage::OnSetActive();
}

void CPropPageConnectionSettings::LoadFromConfig() {
    SetDefaults();
    passwordTyped_ = false;
    if (config_ != nullptr) {
        const HudConfig& hud = config_->GetHudConfig();
        address_ = hud.serverAddress;
        port_ = hud.serverPort;
        timeout_ = hud.requestTimeout;
        user_ = hud.username;
        storedPassword_ = hud.password;
        passwordText_ = SetupRules::PasswordBoxText(storedPassword_);
        secure_ = hud.secureConnection != 0;
    }
    // The boxes change together: no box is read while the others still show the old values.
    loading_ = true;
    UpdateData(false);
    loading_ = false;
    // One comparison after the fill sets the modified flag for the loaded values.
    OnFieldChanged();
}

void CPropPageConnectionSettings::OnFieldChanged() {
    if (loading_) {
        return;
    }
    modified_ = IsModified();
    SetModified(modified_);
}

bool CPropPageConnectionSettings::IsModified() {
    // When the boxes do not read back, the page counts as unmodified.
    if (!UpdateData(true) || config_ == nullptr) {
        return false;
    }
    // The stored password is worked out again from the box text, which normally shows only the
    // placeholder.
    storedPassword_ = SetupRules::ResolvePassword(passwordText_, passwordTyped_, storedPassword_);
    const HudConfig& hud = config_->GetHudConfig();
    // The address is compared without case, so a change from "Host" to "host" is not a
    // modification.
    return strcasecmp(address_.c_str(), hud.serverAddress.c_str()) != 0 ||
           port_ != hud.serverPort || user_ != hud.username || storedPassword_ != hud.password ||
           static_cast<int>(secure_) != hud.secureConnection || timeout_ != hud.requestTimeout;
}

bool CPropPageConnectionSettings::ValidateHost(const std::string& address) {
    return SetupRules::ValidateHost(address);
}

void CPropPageConnectionSettings::StoreToConfig() {
    // Expects config_ to be set; the shown callers check it first.
    HudConfig& hud = config_->GetHudConfig();
    hud.serverAddress = address_;
    hud.serverPort = port_;
    hud.username = user_;
    hud.password = storedPassword_;
    hud.requestTimeout = timeout_;
    hud.secureConnection = secure_ ? 1 : 0;
}

bool CPropPageConnectionSettings::Refuse(bool messageFirst, bool activate) {
    // A bad address takes precedence: only with a valid address is the user box blamed.
    const bool badAddress = !ValidateHost(address_);
    QLineEdit* box = badAddress ? addressBox_ : userBox_;
    const QString text = badAddress ? Resources::String(StringId::kInvalidHost)
                                    : Resources::String(StringId::kUserNameEmpty);
    if (activate && GetParentSheet() != nullptr && GetParentSheet()->GetActivePage() != this) {
        StoreToConfig();
        GetParentSheet()->SetActivePage(this);
    }
    // The wizard's leave path shows the message before the focus moves; Apply moves the focus
    // first.
    if (messageFirst) {
        Dialogs().ShowMessage(this, text, SetupDialogs::MessageIcon::Stop);
    }
    FocusAndSelect(box);
    if (!messageFirst) {
        Dialogs().ShowMessage(this, text, SetupDialogs::MessageIcon::Stop);
    }
    return false;
}

bool CPropPageConnectionSettings::OnApply() {
    if (config_ == nullptr) {
        return true;
    }
    // The checked values are those last read from the boxes by OnFieldChanged.
    if (ValidateHost(address_) && !user_.empty()) {
        if (modified_) {
            StoreToConfig();
            // The changed flag stays raised for the configuration after the page's own modified
            // state clears.
            config_->GetHudConfig().changed = 1;
            modified_ = false;
            SetModified(false);
        }
        return true;
    }
    return Refuse(false, true);
}

bool CPropPageConnectionSettings::OnKillActive() {
    // Outside a wizard, leaving the page neither validates nor stores.
    if (!IsInWizard()) {
        return CPropertyPage::OnKillActive();
    }
    if (config_ != nullptr && modified_) {
        if (!UpdateData(true)) {
            // Boxes that do not read back keep the wizard on this page.
            return false;
        }
        if (!ValidateHost(address_) || user_.empty()) {
            // A refusal here does not switch pages, since this page is still the shown one.
            return Refuse(true, false);
        }
        StoreToConfig();
        config_->GetHudConfig().changed = 1;
        modified_ = false;
    }
    return CPropertyPage::OnKillActive();
}
