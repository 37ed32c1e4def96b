#include "calls/CallTable.h"

#include <map>
#include <memory>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"

namespace {

struct Table {
    ThreadMutex mutex;
    std::map<uint64_t, std::unique_ptr<CallRecord>> calls;
};

// Lives for the whole process: GUID workers may still look records up while it ends.
Table& TheTable() {
    static Table* table = new Table();
    return *table;
}

// Returns the record locked, or null unlocked.
CallRecord* Found(CallRecord* record) {
    if (record == nullptr) {
        TheTable().mutex.Unlock();
    }
    return record;
}

}  // namespace

ThreadMutex& CallTableMutex() {
    return TheTable().mutex;
}

CallRecord* CreateCallRecord(uint64_t callId) {
    Table& table = TheTable();
    MutexGuard guard(table.mutex);
    auto [it, inserted] = table.calls.try_emplace(callId);
    if (inserted) {
        it->second = std::make_unique<CallRecord>(callId);
        WriteLog("Create Call %llu.", static_cast<unsigned long long>(callId));
    }
    return it->second.get();
}

CallRecord* FindCallRecord(uint64_t callId) {
    Table& table = TheTable();
    table.mutex.Lock();
    auto it = table.calls.find(callId);
    return Found(it == table.calls.end() ? nullptr : it->second.get());
}

void DestroyCallRecord(uint64_t callId) {
    Table& table = TheTable();
    MutexGuard guard(table.mutex);
    auto it = table.calls.find(callId);
    if (it != table.calls.end()) {
        WriteLog("Destroy Call %llu. %s", static_cast<unsigned long long>(callId),
                 it->second->callGuid.c_str());
        table.calls.erase(it);
    }
    if (table.calls.empty()) {
        if (CCallManager* manager = CCallManager::Instance()) {
            manager->OnCallTableEmptied();
        }
    }
}

CallRecord* FindCallByGuiId(int32_t guiId) {
    Table& table = TheTable();
    table.mutex.Lock();
    for (auto& [id, record] : table.calls) {
        if (record->guiId == guiId && record->notify != 0) {
            return record.get();
        }
    }
    return Found(nullptr);
}

void CountConnectedCalls(int& count) {
    count = 0;
    Table& table = TheTable();
    MutexGuard guard(table.mutex);
    for (auto& [id, record] : table.calls) {
        if (record->viaExchange != 0) {
            if ((record->kind == LegKind::Local && record->state == LegState::Joined) ||
                (record->state == LegState::Unjoined && record->holdState == HoldState::AcceptOn)) {
                ++count;
            }
        } else if (record->state == LegState::Confirmed) {
            ++count;
        }
    }
}

namespace {

CallRecord* FindByGuid(const std::string& guid, bool withRowOnly) {
    Table& table = TheTable();
    table.mutex.Lock();
    for (auto& [id, record] : table.calls) {
        if (record->callGuid == guid && (!withRowOnly || record->guiId != -1)) {
            return record.get();
        }
    }
    return Found(nullptr);
}

}  // namespace

CallRecord* FindCallByGUID(std::string guid) {
    return FindByGuid(guid, false);
}

CallRecord* FindGuiCallByGUID(std::string guid) {
    return FindByGuid(guid, true);
}

void DestroyAllCalls() {
    Table& table = TheTable();
    MutexGuard guard(table.mutex);
    if (table.calls.empty()) {
        return;
    }
    WriteLog("DestroyAllCalls: Total %d calls", static_cast<int>(table.calls.size()));
    table.calls.clear();
}

int CountCallsOnGuiId(int32_t guiId) {
    Table& table = TheTable();
    MutexGuard guard(table.mutex);
    int count = 0;
    for (auto& [id, record] : table.calls) {
        if (record->guiId == guiId) {
            ++count;
        }
    }
    return count;
}

size_t CountCallRecords() {
    Table& table = TheTable();
    MutexGuard guard(table.mutex);
    return table.calls.size();
}
