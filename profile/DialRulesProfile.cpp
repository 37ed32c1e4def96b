// The profile's side of the dial rules, apart from the matcher so that the matcher builds alone.
#include "profile/DialRules.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"

const RoutingConfig* DialRules::Routing() const {
    if (routing_ != nullptr) {
        return routing_;
    }
    if (profile_ == nullptr || profile_->GetConfig() == nullptr) {
        return nullptr;
    }
    return &profile_->GetConfig()->GetRoutingConfig();
}
