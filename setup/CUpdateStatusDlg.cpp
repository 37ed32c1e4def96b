/*
 * Edits a status message: OnInitDialog copies the subject, oldMessage and newMessage fields into
 * the title and two boxes (the old one disabled), and OnOK reads both boxes back into the fields
 * before accepting, so the caller sets the fields first and reads them after.
 */
#include "setup/CUpdateStatusDlg.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/Resources.h"
#include "setup/PageControls.h"

namespace {}  // namespace

CUpdateStatusDlg::CUpdateStatusDlg(SetupHost* host, QWidget* parent)
    : OpenWindowDialog(host, parent) {
    setObjectName("updateStatusDialog");
    // The title's placeholder stays empty until OnInitDialog supplies the subject.
    setWindowTitle(Resources::String(StringId::kStatusTitle).arg(QString()));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    oldBox_ =
        PageControls::AddEdit(grid, Resources::String(StringId::kStatusOld), 1141, "oldMessage");
    oldBox_->setEnabled(false);
    newBox_ =
        PageControls::AddEdit(grid, Resources::String(StringId::kStatusNew), 1142, "newMessage");
    QPushButton* ok = PageControls::AddOkCancel(this, layout);
    connect(ok, &QPushButton::clicked, this, &CUpdateStatusDlg::OnOK);
}

CUpdateStatusDlg::~CUpdateStatusDlg() = default;

void CUpdateStatusDlg::OnInitDialog() {
    RecordOpenWindow();
    setWindowTitle(Resources::String(StringId::kStatusTitle).arg(subject));
    oldBox_->setText(oldMessage);
    newBox_->setText(newMessage);
}

void CUpdateStatusDlg::OnOK() {
    // The old box is disabled, so oldMessage gets back the text OnInitDialog put there.
    oldMessage = oldBox_->text();
    newMessage = newBox_->text();
    accept();
}
