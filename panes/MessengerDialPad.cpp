/*
 * Owns the dial-pad window, made on the first Toggle and then kept, and types its keys into the
 * address box; Hide and a click outside the address close it.
 */
#include "panes/MessengerDialPad.h"

#include "controls/CHalyxCustomEdit.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CDialPadWnd.h"

MessengerDialPad::MessengerDialPad(QWidget& owner, const TargetHandle& keysTo)
    : owner_(owner), keysTo_(keysTo) {}

MessengerDialPad::~MessengerDialPad() = default;

void MessengerDialPad::Toggle(const QPoint& at) {
    if (!window_) {
        window_ = std::make_unique<CDialPadWnd>();
        window_->setObjectName("messengerDialPadWindow");
        window_->Create(&owner_, keysTo_, at);
    } else if (window_->isVisible()) {
        window_->hide();
        // Toggle tells the window its shown state; Hide does not.
        window_->TellShown(false);
        return;
    }
    window_->move(at);
    window_->show();
    window_->TellShown(true);
}

void MessengerDialPad::Hide() {
    if (window_ && window_->isVisible()) {
        window_->hide();
    }
}

void MessengerDialPad::OnPaneClicked() {
    if (!(address_ != nullptr && address_->HasFocus())) {
        Hide();
    }
}

int64_t MessengerDialPad::OnKey(char key) {
    if (address_ != nullptr) {
        address_->show();
        // Focus moves to the box's inner edit before the character is appended, so keyboard typing
        // continues there. Without an address box a key does nothing.
        address_->Inner()->setFocus();
        address_->AppendChar(QChar::fromLatin1(key));
    }
    return 0;
}
