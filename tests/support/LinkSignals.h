#pragma once

#include <cstdint>

#include "callcontrol/CallControlCodes.h"
#include "calls/CCallManager.h"
#include "link/DisconnectCause.h"

// The call manager's own signals about its link, for tests of panes and windows that need a
// manager signed in (or out) without an exchange: the same messages its sign-in worker and the
// link's network thread post. The caller then serves the manager's loop.
namespace test_support {

// The exchange accepted the operator: the manager marks the link connected and registers.
inline bool PostSignedIn(CCallManager& manager) {
    return manager.Handle().Post(WM_CC_CONNECTED);
}

// The link ended with the cause; a refused sign-in by default, after which the manager does not
// reconnect by itself.
inline bool PostLinkEnded(CCallManager& manager,
                          DisconnectCause cause = DisconnectCause::InvalidCredentials) {
    return manager.Handle().Post(WM_CC_DISCONNECTED, static_cast<uint64_t>(cause));
}

}  // namespace test_support
