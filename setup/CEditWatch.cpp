#include "setup/CEditWatch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "setup/PageControls.h"

CEditWatch::CEditWatch(SetupHost* host, QWidget* parent) : OpenWindowDialog(host, parent) {
    setObjectName("renameDialog");
    setWindowTitle(QStringLiteral("Rename"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    extensionBox_ = PageControls::AddEdit(grid, QStringLiteral("Extension: "), 1034, "extension");
    extensionBox_->setReadOnly(true);
    extensionBox_->setMaxLength(50);
    nameBox_ = PageControls::AddEdit(grid, QStringLiteral("Name: "), 1033, "name");
    nameBox_->setMaxLength(100);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = PageControls::MakeButton(this, QStringLiteral("OK"), 1, "ok");
    ok->setDefault(true);
    QPushButton* cancel = PageControls::MakeButton(this, QStringLiteral("Cancel"), 2, "cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CEditWatch::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CEditWatch::~CEditWatch() = default;

void CEditWatch::OnInitDialog() {
    RecordOpenWindow();
    extensionBox_->setText(extension);
    nameBox_->setText(name);
}

void CEditWatch::OnOK() {
    extension = extensionBox_->text();
    name = nameBox_->text();
    accept();
}
