/*
 * Maps the call-history store's records to what their rows show: colour and type icon by call
 * type, the named party by type, the number carried by direction, and the list of calls itself.
 * Plain functions with no shared state.
 */
#include "lists/CallHistoryRows.h"

int CallTypeIconPicture(int iconKey) {
    switch (iconKey) {
        case kIconIncoming:
            return 565;
        case kIconMissed:
            return 566;
        case kIconOutgoing:
            return 567;
        default:
            return 0;
    }
}

ColorRef CallRowColour(int callType) {
    return callType == 1 || callType == 5 ? kHistoryRedColour : kHistoryTextColour;
}

int CallTypeIconKey(int callType) {
    switch (callType) {
        case 1:
        case 2:
            return kIconOutgoing;
        case 4:
        case 5:
            return kIconIncoming;
        default:
            return kIconMissed;
    }
}

const HistoryParty& CallRowParty(const CallHistoryRecord& record) {
    return record.callType == 1 || record.callType == 2 ? record.callee : record.caller;
}

// Chosen by the direction field rather than by the call type: any non-zero direction gives the
// callee's user part.
std::string CallRowNumber(const CallHistoryRecord& record) {
    return record.direction != 0 ? record.callee.userPart : record.caller.userPart;
}

CHistoryManager::CallRefs CallRowsOf(const CHistoryManager& history) {
    // With a filter set, the store's filtered list is returned; otherwise the list is built from
    // raw pointers to the entries the store owns, so it stays valid only while the store keeps
    // them.
    if (history.GetCallFilter() != CHistoryManager::kAllCallTypes) {
        return history.GetFilteredCalls();
    }
    CHistoryManager::CallRefs rows;
    rows.reserve(history.GetCalls().size());
    for (const auto& entry : history.GetCalls()) {
        rows.push_back(entry.get());
    }
    return rows;
}
