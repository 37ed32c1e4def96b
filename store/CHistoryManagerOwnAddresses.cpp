#include "store/CHistoryManager.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

// The operator's own phone and SIP user, from the live connection settings.
void CHistoryManager::ReadOwnAddresses() {
    ownPhone_.clear();
    ownUser_.clear();
    WinConfig* config = profile_ != nullptr ? profile_->GetConfig() : nullptr;
    if (config != nullptr) {
        ownPhone_ = config->GetHudConfig().queueSipPhone;
        ownUser_ = config->GetHudConfig().queueSipUser;
    }
}
