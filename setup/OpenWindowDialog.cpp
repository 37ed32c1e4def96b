/*
 * Implements the modal dialog that records itself as the host's open window in RecordOpenWindow.
 * It hands the record back in done or in its destructor, whichever comes first, and recorded_
 * keeps the hand-back from running twice.
 */
#include "setup/OpenWindowDialog.h"

#include <QEvent>
#include <QFontMetrics>

#include "setup/SetupHost.h"

namespace {

// What a desktop's caption takes beside the title: the icon and the buttons.
constexpr int kCaptionRoom = 130;

}  // namespace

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

void OpenWindowDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) {
        QFont caption = font();
        caption.setBold(true);
        // The minimum width is the title's width in the bold caption font plus kCaptionRoom for
        // the icon and buttons.
        setMinimumWidth(QFontMetrics(caption).horizontalAdvance(windowTitle()) + kCaptionRoom);
    }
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
    // The record is given back only if no other window took it meanwhile. previous_ is a QPointer,
    // so a previous window already destroyed yields null.
    if (host_->OpenWindow() == this) {
        host_->SetOpenWindow(previous_.data());
    }
}
