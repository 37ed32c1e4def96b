#pragma once

#include <QString>

#include "setup/OpenWindowDialog.h"

class QLineEdit;

// The rename dialog: the extension (read-only) and the name the operator gives its card. The
// caller sets both texts before running it and reads the name after OK.
class CEditWatch : public OpenWindowDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 349;

    explicit CEditWatch(SetupHost* host, QWidget* parent = nullptr);
    ~CEditWatch() override;

    void OnInitDialog();
    void OnOK();

    QString extension;
    QString name;

    QLineEdit* NameBox() const { return nameBox_; }

private:
    QLineEdit* extensionBox_;
    QLineEdit* nameBox_;
};
