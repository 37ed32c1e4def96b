#include "start/StartUpWindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "frame/CMainFrame.h"
#include "resources/Resources.h"

StartUpWindow::StartUpWindow(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName("startUpWindow");
    setWindowTitle(title);
    setAccessibleName(title);
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(Resources::Image(CMainFrame::kProgramIcon)));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text, this);
    label->setObjectName("startUpText");
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    layout->addWidget(label, 1);
}

void StartUpWindow::ShowNow() {
    show();
    // Start-up goes on to wait for the keyring: the window is laid out and drawn first. Input
    // waits, so nothing the operator does reaches a console that is not there yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
