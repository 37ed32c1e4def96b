#pragma once

#include <QDialog>
#include <QPointer>

class SetupHost;

// A modal dialog that the exit command waits for: it records itself as the frame's open window
// when it is set up and, when it closes, gives the record back to the window that held it
// before (the settings sheet it was opened from, or none), so Exit stays refused exactly as long
// as a window is open.
class OpenWindowDialog : public QDialog {
    Q_OBJECT

public:
    OpenWindowDialog(SetupHost* host, QWidget* parent);
    ~OpenWindowDialog() override;

    // The framework's part of OnInitDialog: the record.
    void RecordOpenWindow();
    void done(int result) override;

protected:
    // The desktop shows the title in its caption beside its buttons: the dialog keeps wide
    // enough for the whole title there, in whatever language it is.
    void changeEvent(QEvent* event) override;

private:
    void RestoreOpenWindow();

    SetupHost* host_;
    QPointer<QWidget> previous_;
    bool recorded_ = false;
};
