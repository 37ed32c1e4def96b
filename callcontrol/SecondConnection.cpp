/*
 * Signs in a separate CCallControl with the given settings, hands it to transfer, then disconnects
 * it. It returns false, without calling transfer, when the sign-in fails.
 */
#include "callcontrol/SecondConnection.h"

#include <memory>

#include "callcontrol/CCallControl.h"
#include "callcontrol/WorkerLinks.h"

bool RunOnSecondConnection(const ConnectionSettings& settings,
                           const std::function<void(CCallControl& control)>& transfer, Clock& clock,
                           WorkerLinks* links) {
    auto control = std::make_unique<CCallControl>(TargetHandle(), 0, clock);
    // The scope keeps the client registered with links for the whole run. It is declared after
    // control, so it is destroyed before control.
    const WorkerLinks::Scope registered(links, *control->GetClient());
    control->SetSecureConnection(settings.secure);
    if (!control->Login(settings.host, settings.port, settings.requestTimeout, settings.user,
                        settings.password)) {
        return false;
    }
    transfer(*control);
    // Disconnect is reached only after a successful sign-in and transfer.
    control->Disconnect();
    return true;
}
