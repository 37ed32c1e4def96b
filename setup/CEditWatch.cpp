/*
 * Shows the rename dialog: a read-only extension box and a name box, limited to 50 and 100
 * characters, above OK and Cancel. The caller sets the public extension and name, OnInitDialog
 * copies them into the boxes, and OnOK copies both back before accepting.
 */
#include "setup/CEditWatch.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/Resources.h"
#include "setup/PageControls.h"

namespace {}  // namespace

CEditWatch::CEditWatch(SetupHost* host, QWidget* parent) : OpenWindowDialog(host, parent) {
    setObjectName("renameDialog");
    setWindowTitle(Resources::String(StringId::kRenameTitle));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    extensionBox_ = PageControls::AddEdit(grid, Resources::String(StringId::kRenameExtension), 1034,
                                          "extension");
    extensionBox_->setReadOnly(true);
    extensionBox_->setMaxLength(50);
    nameBox_ = PageControls::AddEdit(grid, Resources::String(StringId::kRenameName), 1033, "name");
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

// Cancel skips this, so after Cancel the fields still hold what the caller set.
void CEditWatch::OnOK() {
    extension = extensionBox_->text();
    name = nameBox_->text();
    accept();
}
