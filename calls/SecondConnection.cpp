/*
 * Runs one transfer on a call-control connection of its own: a new CCallControl logs in with the
 * given settings, the transfer runs on it, and the connection is disconnected afterwards.
 */
#include "calls/SecondConnection.h"

#include <memory>

#include "calls/CCallControl.h"

bool RunOnSecondConnection(const ConnectionSettings& settings,
                           const std::function<void(CCallControl& control)>& transfer,
                           Clock& clock) {
    auto control = std::make_unique<CCallControl>(TargetHandle(), 0, clock);
    control->SetSecureConnection(settings.secure);
    // A failed login runs no transfer and returns false; the control is destroyed on return either
    // way.
    if (!control->Login(settings.host, settings.port, settings.requestTimeout, settings.user,
                        settings.password)) {
        return false;
    }
    transfer(*control);
    control->Disconnect();
    return true;
}
