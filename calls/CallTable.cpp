/*
 * Keeps the call records in an id-ordered map behind a re-entrant mutex and hands each record out
 * only inside a CallLock. Each finder holds the mutex while it searches. Locked then takes one
 * more level of the mutex, which the returned guard keeps until Reset, Destroy or its destructor.
 * Destroying by id or through a guard erases the entry, logs it, and calls the emptied callback
 * when the map is left empty. DestroyAllCalls clears the map without calling that callback.
 */
#include "calls/CallTable.h"

#include <cstdlib>

#include "base/WriteLog.h"

// The record reference is dropped before the unlock. Exchanging table_ to null means a second
// Reset, or the destructor of a moved-from guard, never unlocks twice.
void CallLock::Reset() {
    record_.reset();
    if (CallTable* table = std::exchange(table_, nullptr)) {
        table->mutex_.Unlock();
    }
}

void CallLock::Destroy() {
    if (!record_) {
        return;
    }
    // The table erases while this guard still holds its level of the mutex. Destroy locks once
    // more, which the re-entrant mutex allows.
    table_->Destroy(*record_);
    Reset();
}

CallRecord& CallLock::Record() const {
    if (!record_) {
        // Reaching through an empty guard would touch a record that is gone or was never found.
        WriteLog("ERROR: call record used through an empty guard");
        std::abort();
    }
    return *record_;
}

CallTable::CallTable(std::function<void()> emptied) : emptied_(std::move(emptied)) {}

CallTable::~CallTable() = default;

CallLock CallTable::Locked(const std::shared_ptr<CallRecord>& record) {
    if (!record) {
        return CallLock();
    }
    mutex_.Lock();
    return CallLock(record, *this);
}

CallLock CallTable::CreateCallRecord(uint64_t callId) {
    MutexGuard guard(mutex_);
    // try_emplace inserts only for a new id, so an existing record is neither replaced nor logged
    // again.
    auto [it, inserted] = calls_.try_emplace(callId);
    if (inserted) {
        it->second = std::make_shared<CallRecord>(callId);
        WriteLog("Create Call %llu.", static_cast<unsigned long long>(callId));
    }
    // The guard's level is taken while the local guard still holds the mutex, so no other thread
    // can erase the record before the caller gets it.
    return Locked(it->second);
}

CallLock CallTable::FindCallRecord(uint64_t callId) {
    MutexGuard guard(mutex_);
    auto it = calls_.find(callId);
    return it == calls_.end() ? CallLock() : Locked(it->second);
}

void CallTable::Erase(std::map<uint64_t, std::shared_ptr<CallRecord>>::iterator entry) {
    WriteLog("Destroy Call %llu. %s", static_cast<unsigned long long>(entry->first),
             entry->second->callGuid.c_str());
    calls_.erase(entry);
}

void CallTable::TellWhenEmpty() {
    if (calls_.empty() && emptied_) {
        emptied_();
    }
}

void CallTable::DestroyCallRecord(uint64_t callId) {
    MutexGuard guard(mutex_);
    auto it = calls_.find(callId);
    if (it != calls_.end()) {
        Erase(it);
    }
    TellWhenEmpty();
}

void CallTable::Destroy(const CallRecord& record) {
    MutexGuard guard(mutex_);
    auto it = calls_.find(record.callId);
    // Pointers are compared as well as ids, so a record that was erased and replaced under the
    // same id leaves the new one untouched.
    if (it != calls_.end() && it->second.get() == &record) {
        Erase(it);
    }
    TellWhenEmpty();
}

CallLock CallTable::FindCallByGuiId(int32_t guiId) {
    MutexGuard guard(mutex_);
    for (auto& [id, record] : calls_) {
        if (record->guiId == guiId && record->notify != 0) {
            return Locked(record);
        }
    }
    return CallLock();
}

void CallTable::CountConnectedCalls(int& count) const {
    count = 0;
    MutexGuard guard(mutex_);
    for (const auto& [id, record] : calls_) {
        // A leg through the exchange counts when it is a joined local leg or a parted leg in
        // AcceptOn. A direct leg counts when it is Confirmed.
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
            return Locked(record);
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

int CallTable::CountCallsOnGuiId(int32_t guiId) const {
    MutexGuard guard(mutex_);
    int count = 0;
    for (const auto& [id, record] : calls_) {
        if (record->guiId == guiId) {
            ++count;
        }
    }
    return count;
}

std::vector<std::string> CallTable::HeldAsideNumbers() const {
    std::vector<std::string> numbers;
    MutexGuard guard(mutex_);
    for (const auto& [id, record] : calls_) {
        const std::string& target = record->target;
        if (record->kind == LegKind::Remote && record->peerId == 0 && record->holdPhase == 1 &&
            record->holdState == HoldState::AcceptOn) {
            // Keeps the part before the first '@'. A target with no '@' is kept whole, because
            // find returns npos.
            numbers.push_back(target.substr(0, target.find('@')));
        }
    }
    return numbers;
}

size_t CallTable::CountCallRecords() const {
    MutexGuard guard(mutex_);
    return calls_.size();
}
