#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Escape anywhere in a window closes the pop-ups and message alerts it owns at once, before the
// key means anything to the control that has the keyboard: the operator who dismisses an alert
// must not cancel the call or the number in the phone pane with the same key. With no pop-up
// shown the key goes on as before. The pop-ups never take the keyboard, so the key reaches the
// window. Installed on the application; GUI thread.
class PopupEscapeKey final : public QObject {
    Q_OBJECT

public:
    explicit PopupEscapeKey(QWidget& window);
    ~PopupEscapeKey() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
};
