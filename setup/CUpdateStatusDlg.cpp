#include "setup/CUpdateStatusDlg.h"

#include <QGridLayout>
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
    QPushButton* ok = PageControls::AddOkCancel(this, layout);
    connect(ok, &QPushButton::clicked, this, &CUpdateStatusDlg::OnOK);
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
