#include "calls/CallTable.h"

#include "base/WriteLog.h"

CallTable::CallTable(std::function<void()> emptied) : emptied_(std::move(emptied)) {}

CallTable::~CallTable() = default;

CallLock CallTable::Locked(CallRecord* record) {
    if (record == nullptr) {
        return CallLock();
    }
    mutex_.Lock();
    return CallLock(*record, mutex_);
}

CallLock CallTable::CreateCallRecord(uint64_t callId) {
    MutexGuard guard(mutex_);
    auto [it, inserted] = calls_.try_emplace(callId);
    if (inserted) {
        it->second = std::make_unique<CallRecord>(callId);
        WriteLog("Create Call %llu.", static_cast<unsigned long long>(callId));
    }
    return Locked(it->second.get());
}

CallLock CallTable::FindCallRecord(uint64_t callId) {
    MutexGuard guard(mutex_);
    auto it = calls_.find(callId);
    return Locked(it == calls_.end() ? nullptr : it->second.get());
}

void CallTable::DestroyCallRecord(uint64_t callId) {
    MutexGuard guard(mutex_);
    auto it = calls_.find(callId);
    if (it != calls_.end()) {
        WriteLog("Destroy Call %llu. %s", static_cast<unsigned long long>(callId),
                 it->second->callGuid.c_str());
        calls_.erase(it);
    }
    if (calls_.empty() && emptied_) {
        emptied_();
    }
}

CallLock CallTable::FindCallByGuiId(int32_t guiId) {
    MutexGuard guard(mutex_);
    for (auto& [id, record] : calls_) {
        if (record->guiId == guiId && record->notify != 0) {
            return Locked(record.get());
        }
    }
    return CallLock();
}

void CallTable::CountConnectedCalls(int& count) {
    count = 0;
    MutexGuard guard(mutex_);
    for (auto& [id, record] : calls_) {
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

CallLock CallTable::FindByGuid(const std::string& guid, bool withRowOnly) {
    MutexGuard guard(mutex_);
    for (auto& [id, record] : calls_) {
        if (record->callGuid == guid && (!withRowOnly || record->guiId != -1)) {
            return Locked(record.get());
        }
    }
    return CallLock();
}

CallLock CallTable::FindCallByGUID(const std::string& guid) {
    return FindByGuid(guid, false);
}

CallLock CallTable::FindGuiCallByGUID(const std::string& guid) {
    return FindByGuid(guid, true);
}

void CallTable::DestroyAllCalls() {
    MutexGuard guard(mutex_);
    if (calls_.empty()) {
        return;
    }
    WriteLog("DestroyAllCalls: Total %d calls", static_cast<int>(calls_.size()));
    calls_.clear();
}

int CallTable::CountCallsOnGuiId(int32_t guiId) {
    MutexGuard guard(mutex_);
    int count = 0;
    for (auto& [id, record] : calls_) {
        if (record->guiId == guiId) {
            ++count;
        }
    }
    return count;
}

size_t CallTable::CountCallRecords() {
    MutexGuard guard(mutex_);
    return calls_.size();
}
