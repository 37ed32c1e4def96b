#pragma once

#include <QString>

#include "setup/OpenWindowDialog.h"

class QLineEdit;

// The dialog in which the operator changes the status message of the own extension. The caller
// sets subject, old and new message before running it and compares the messages after OK.
class CUpdateStatusDlg : public OpenWindowDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 351;

    explicit CUpdateStatusDlg(SetupHost* host, QWidget* parent = nullptr);
    ~CUpdateStatusDlg() override;

    void OnInitDialog();
    void OnOK();

    QString subject;
    QString oldMessage;
    QString newMessage;

private:
    QLineEdit* oldBox_;
    QLineEdit* newBox_;
};
