#pragma once

#include <string>

#include "setup/CPropertyPage.h"

class QComboBox;
class QLineEdit;
class WinConfig;

// The directory (LDAP) settings of the sheet's configuration copy: server, port, bind user and
// password, search base, maximum hits, protocol version and the attributes that hold a
// contact's name and number. Unlike the connection page, a password box that was typed in
// counts as typed, so even the placeholder text itself can be chosen as the password.
class CPropPageLDAPSettings : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 350;
    static constexpr int kMaxAttributeText = 1024;

    explicit CPropPageLDAPSettings(WinConfig* config, QWidget* parent = nullptr);
    ~CPropPageLDAPSettings() override;

    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    bool DoDataExchange(bool save) override;

    void LoadFromConfig();
    void OnPasswordChanged();
    void OnFieldChanged();
    bool IsModified();
    void StoreToConfig();
    static bool ValidateHost(const std::string& server);

    bool Modified() const { return modified_; }

private:
    bool Refuse(bool activate);

    WinConfig* config_;
    QLineEdit* serverBox_;
    QLineEdit* portBox_;
    QLineEdit* userBox_;
    QLineEdit* passwordBox_;
    QLineEdit* baseBox_;
    QLineEdit* maxHitsBox_;
    QComboBox* protocolBox_;
    QLineEdit* nameAttributesBox_;
    QLineEdit* numberAttributesBox_;

    std::string server_;
    int port_ = 389;
    std::string user_;
    std::string passwordText_ = "maskedsecretval";
    std::string storedPassword_;
    std::string base_;
    int maxHits_ = 50;
    int protocolIndex_ = 1;
    std::string nameAttributes_;
    std::string numberAttributes_;
    std::string loadedNameAttributes_;
    std::string loadedNumberAttributes_;
    bool passwordTyped_ = false;
    bool modified_ = false;
    bool loading_ = false;
};
