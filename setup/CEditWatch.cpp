#include "setup/CEditWatch.h"

#include <QGridLayout>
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
    QPushButton* ok = PageControls::AddOkCancel(this, layout);
    connect(ok, &QPushButton::clicked, this, &CEditWatch::OnOK);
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
