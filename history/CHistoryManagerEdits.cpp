// The changes to listed entries and their rows: the clears of the calls of a filter and of the
// messages, a message's delivery report and deletion, the filters and the sort columns, and the
// lists emptied at exit.
#include <algorithm>

#include "history/CHistoryManager.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

void CHistoryManager::RemoveFilteredCalls() {
    unsaved_.ForgetCalls([filter = lists_.CallFilterNow()](const CallHistoryEntry& entry) {
        return HistoryLists::InCallFilter(filter, entry.record.callType);
    });
    lists_.RemoveFilteredCalls();
    PublishUnsaved();
}

bool CHistoryManager::ClearCalls(int tableFlag) {
    RemoveFilteredCalls();
    SQLiteDatabase* db = HistoryDb();
    if (tableFlag == 0) {
        return true;
    }
    if (db == nullptr) {
        return false;
    }
    std::string condition;
    switch (lists_.CallFilterNow()) {
        case kCallTypes4And5:
            condition = "calltype=4 OR calltype=5";
            break;
        case kCallTypes1And2:
            condition = "calltype=2 OR calltype=1";
            break;
        case kCallType3:
            condition = "calltype=3";
            break;
        default:
            break;
    }
    return edits_.Clear(db, GetTableName(kTableCalls), condition);
}

bool CHistoryManager::ClearMessageHistory() {
    ClearMessages();
    // Arriving messages the writer may have committed already join the lists after the clear,
    // and are answered as taken: their rows stay with them.
    return edits_.Clear(HistoryDb(), GetTableName(kTableMessages), std::string(),
                        arrivalsUnderWay_);
}

void CHistoryManager::SetCallFilter(int filter) {
    lists_.SetCallFilter(filter);
}

int CHistoryManager::UpdateMessageStatus(uint64_t requestId, int delivered, int errorCode) {
    const MessageList& messages = lists_.Messages();
    auto found = std::find_if(messages.begin(), messages.end(), [requestId](const auto& e) {
        return e->record.requestId == requestId;
    });
    if (found == messages.end()) {
        return 0;
    }
    MessageRecord& record = (*found)->record;
    if (delivered != 0) {
        record.deliveryStatus = 2;
    } else {
        record.deliveryStatus = 0;
        record.errorCode = errorCode;
    }
    // A message not yet written has no row of its own; it is written with this status later.
    if (record.unsaved == 0) {
        edits_.UpdateStatus(HistoryDb(), record);
    }
    if (lists_.MessageViewNow() == kAllMessages) {
        return 1;
    }
    for (auto& copy : lists_.PartyMessages()) {
        if (copy->record.requestId == requestId) {
            copy->record.deliveryStatus = record.deliveryStatus;
            if (delivered == 0) {
                copy->record.errorCode = errorCode;
            }
            copy->record.id = record.id;
            return 1;
        }
    }
    return 0;
}

void CHistoryManager::FilterMessagesByParty() {
    lists_.FilterMessagesByParty();
}

bool CHistoryManager::DeleteMessage(uint64_t id) {
    bool rowOfItsOwn = true;
    if (const auto removed = lists_.RemoveMessage(id)) {
        // An unsaved message's id is no row's id; its deletion must not hit another row.
        rowOfItsOwn = removed->record.unsaved == 0;
        unsaved_.ForgetMessages({removed.get()});
        PublishUnsaved();
    }
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        return false;
    }
    if (!rowOfItsOwn) {
        return true;
    }
    return edits_.DeleteMessage(db, id);
}

void CHistoryManager::ClearMessages() {
    unsaved_.ForgetMessages();
    lists_.ClearMessages();
    PublishUnsaved();
}

void CHistoryManager::ClearAll() {
    FinishWrites();
    if (edits_.Clearing()) {
        // Another process held the file to the end: the rows stay for the next run to show.
        WriteLog("[HISTORY] A clear of %s was not finished: another process holds the file\n",
                 HistoryPlace().c_str());
    }
    if (edits_.Waiting()) {
        WriteLog(
            "[HISTORY] Deletions and delivery reports were not written to %s: another "
            "process holds the file\n",
            HistoryPlace().c_str());
    }
    if (UnsavedCount() > 0) {
        droppedUnsaved_ += UnsavedCount();
        WriteLog("[HISTORY] %zu calls and %zu messages were never saved and are dropped\n",
                 UnsavedCalls(), UnsavedMessages());
    }
    lists_.SetCallFilter(kAllCallTypes);
    lists_.SetMessageView(kAllMessages);
    ClearCalls(0);
    ClearMessages();
}

void CHistoryManager::SortCalls(int column, int direction) {
    lists_.SortCalls(column, direction);
}

void CHistoryManager::SortMessages(int column, int direction) {
    lists_.SortMessages(column, direction);
}
