#include "setup/OpenWindowDialog.h"

#include "setup/SetupHost.h"

OpenWindowDialog::OpenWindowDialog(SetupHost* host, QWidget* parent)
    : QDialog(parent), host_(host) {
    setModal(true);
}

OpenWindowDialog::~OpenWindowDialog() {
    RestoreOpenWindow();
}

void OpenWindowDialog::RecordOpenWindow() {
    if (host_ == nullptr || recorded_) {
        return;
    }
    previous_ = host_->OpenWindow();
    host_->SetOpenWindow(this);
    recorded_ = true;
}

void OpenWindowDialog::done(int result) {
    RestoreOpenWindow();
    QDialog::done(result);
}

void OpenWindowDialog::RestoreOpenWindow() {
    if (host_ == nullptr || !recorded_) {
        return;
    }
    recorded_ = false;
    if (host_->OpenWindow() == this) {
        host_->SetOpenWindow(previous_.data());
    }
}
