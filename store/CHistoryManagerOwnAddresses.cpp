#include "store/CHistoryManager.h"

// The operator's own phone and SIP user come from the connection settings once those exist.
void CHistoryManager::ReadOwnAddresses() {
    ownPhone_.clear();
    ownUser_.clear();
}
