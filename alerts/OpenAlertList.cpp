/*
 * Keeps non-owning alert pointers in the order they were placed.
 */
#include "alerts/OpenAlertList.h"

#include <algorithm>

void OpenAlertList::Add(CIncomingAlertWnd& alert) {
    // Removing first means an alert added twice only moves to the end.
    Remove(alert);
    alerts_.push_back(&alert);
}

void OpenAlertList::Remove(const CIncomingAlertWnd& alert) {
    alerts_.erase(std::remove(alerts_.begin(), alerts_.end(), &alert), alerts_.end());
}
