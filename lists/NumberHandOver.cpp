#include "lists/NumberHandOver.h"

#include "paneids/FrameIds.h"
#include "platform/Payload.h"
#include "router/MainFrameMessages.h"
#include "router/NumberMode.h"

void HandOverNumber(const TargetHandle& mainWindow, const std::string& number) {
    if (number.empty() || !mainWindow) {
        return;
    }
    // Both sends borrow the text; it stays here until they return.
    std::string text = number;
    for (int pane : {kIdDialer, kIdMessenger}) {
        mainWindow.Send(Message(WM_MF_SET_PHONE_NUMBER, 0, pane, Payload(), Payload::Borrow(text)));
    }
}

void CallNumber(const TargetHandle& mainWindow, const std::string& number) {
    if (number.empty() || !mainWindow) {
        return;
    }
    std::string text = number;
    // The operator's own call, of a number from outside: the main frame checks it before dialling.
    mainWindow.Send(Message(WM_MF_MAKE_CALL, static_cast<int>(NumberMode::kOperatorCall), 0,
                            Payload(), Payload::Borrow(text)));
}
