/*
 * Declares the about box dialog, which keeps the product name and version given at construction
 * and shows them through two labels filled in OnInitDialog.
 */
#pragma once

#include <QString>

#include "setup/OpenWindowDialog.h"

class QLabel;

// The about box: the product text and "Version %s (%d-bit)".
class CAboutBox : public OpenWindowDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 100;

    CAboutBox(SetupHost* host, const QString& productName, const QString& version,
              QWidget* parent = nullptr);
    ~CAboutBox() override;

    void OnInitDialog();
    QString ProductText() const;
    QString VersionText() const;

private:
    QString productName_;
    QString version_;
    QLabel* product_;
    QLabel* versionLabel_;
};
