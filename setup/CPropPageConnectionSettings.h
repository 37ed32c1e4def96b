#pragma once

#include <string>

#include "setup/CPropertyPage.h"

class QCheckBox;
class QLineEdit;
class WinConfig;

// The page on which the operator enters how the console reaches the exchange: server address,
// port, request time-out, user name (the own extension), password and the secure flag. Edits
// the connection settings of the sheet's configuration copy. The password box only ever shows
// the placeholder; the stored password is kept aside and written back.
class CPropPageConnectionSettings : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 341;

    explicit CPropPageConnectionSettings(WinConfig* config, QWidget* parent = nullptr);
    ~CPropPageConnectionSettings() override;

    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    bool DoDataExchange(bool save) override;

    void LoadFromConfig();
    void OnFieldChanged();
    bool IsModified();
    void StoreToConfig();
    static bool ValidateHost(const std::string& address);

    bool Modified() const { return modified_; }
    const std::string& StoredPassword() const { return storedPassword_; }

private:
    void SetDefaults();
    // The refusal of values that do not validate; activate: make this page the shown one first.
    bool Refuse(bool messageFirst, bool activate);

    WinConfig* config_;
    QLineEdit* addressBox_;
    QLineEdit* portBox_;
    QLineEdit* userBox_;
    QLineEdit* passwordBox_;
    QLineEdit* timeoutBox_;
    QCheckBox* secureBox_;

    std::string address_;
    int port_ = 4849;
    int timeout_ = 30;
    std::string user_;
    std::string passwordText_;
    std::string storedPassword_;
    bool secure_ = false;
    bool passwordTyped_ = false;
    bool modified_ = false;
    bool loading_ = false;
};
