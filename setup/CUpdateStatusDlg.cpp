#include "setup/CUpdateStatusDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "setup/PageControls.h"

CUpdateStatusDlg::CUpdateStatusDlg(SetupHost* host, QWidget* parent)
    : OpenWindowDialog(host, parent) {
    setObjectName("updateStatusDialog");
    setWindowTitle(QStringLiteral("Update status text"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    oldBox_ = PageControls::AddEdit(grid, QStringLiteral("Old message: "), 1141, "oldMessage");
    oldBox_->setEnabled(false);
    newBox_ = PageControls::AddEdit(grid, QStringLiteral("New message: "), 1142, "newMessage");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = PageControls::MakeButton(this, QStringLiteral("OK"), 1, "ok");
    ok->setDefault(true);
    QPushButton* cancel = PageControls::MakeButton(this, QStringLiteral("Cancel"), 2, "cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CUpdateStatusDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CUpdateStatusDlg::~CUpdateStatusDlg() = default;

void CUpdateStatusDlg::OnInitDialog() {
    RecordOpenWindow();
    setWindowTitle(QStringLiteral("Update message text(%1)").arg(subject));
    oldBox_->setText(oldMessage);
    newBox_->setText(newMessage);
}

void CUpdateStatusDlg::OnOK() {
    oldMessage = oldBox_->text();
    newMessage = newBox_->text();
    accept();
}
