#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

// Gives the keyboard back to the control that had it when a modal window (a question, a
// dialog) or a dialog beside the console's window (the key list) closes. A window manager usually
// does it; without one the desktop leaves the focus on its root window, where the operator's keys
// reach nothing. Watches the application's windows while it lives; GUI thread only.
class ModalFocusKeeper : public QObject {
    Q_OBJECT

public:
    explicit ModalFocusKeeper(QObject* parent = nullptr);
    ~ModalFocusKeeper() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Opened {
        QPointer<QWidget> modal;
        QPointer<QWidget> focus;
    };
    void GiveBack(QPointer<QWidget> focus);

    std::vector<Opened> opened_;
};
