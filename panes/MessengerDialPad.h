#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>

#include "platform/TargetHandle.h"

class CAddressTextBox;
class CDialPadWnd;
class QWidget;

// The messenger's dial pad: a window of its own beside the pane, made the first time it opens,
// whose keys type into the address box. It goes with the pane's deactivation and with a click
// on the pane that does not land in the address. GUI thread.
class MessengerDialPad {
public:
    // The pad belongs to owner; its keys go to keysTo as WM_DIALPAD_KEY, which the owner hands to
    // OnKey.
    MessengerDialPad(QWidget& owner, const TargetHandle& keysTo);
    ~MessengerDialPad();

    void SetAddressBox(CAddressTextBox* address) { address_ = address; }
    // Opens the pad at that point of the screen, or closes it when it shows.
    void Toggle(const QPoint& at);
    // Closes it when it shows.
    void Hide();
    // A click on the pane closes it unless the operator types the address.
    void OnPaneClicked();
    // A key of the pad: its digit at the end of the address, the keyboard there.
    int64_t OnKey(char key);
    // The pad's window; none before it first opened.
    CDialPadWnd* Window() const { return window_.get(); }

private:
    QWidget& owner_;
    TargetHandle keysTo_;
    CAddressTextBox* address_ = nullptr;
    std::unique_ptr<CDialPadWnd> window_;
};
