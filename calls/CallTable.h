#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/ThreadMutex.h"
#include "calls/CallRecord.h"

// Holds one record of the call table for a scope, with the table's mutex locked one more level:
// the mutex is re-entrant, so a finder inside a finder on the same thread gives a second guard
// that unlocks its own level. An empty guard (nothing found) holds no lock. Reset() releases
// early; a record destroyed while its guard lives must not be used through the guard again.
class CallLock {
public:
    CallLock() = default;
    ~CallLock() { Reset(); }
    CallLock(CallLock&& other) noexcept : record_(other.record_), mutex_(other.mutex_) {
        other.record_ = nullptr;
        other.mutex_ = nullptr;
    }
    CallLock& operator=(CallLock&& other) noexcept {
        if (this != &other) {
            Reset();
            record_ = other.record_;
            mutex_ = other.mutex_;
            other.record_ = nullptr;
            other.mutex_ = nullptr;
        }
        return *this;
    }
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;

    CallRecord* get() const { return record_; }
    CallRecord* operator->() const { return record_; }
    CallRecord& operator*() const { return *record_; }
    explicit operator bool() const { return record_ != nullptr; }
    void Reset() {
        record_ = nullptr;
        if (mutex_ != nullptr) {
            ThreadMutex* mutex = mutex_;
            mutex_ = nullptr;
            mutex->Unlock();
        }
    }

private:
    friend class CallTable;
    // Takes over one level of the mutex, which the caller has locked.
    CallLock(CallRecord& record, ThreadMutex& lockedMutex)
        : record_(&record), mutex_(&lockedMutex) {}

    CallRecord* record_ = nullptr;
    ThreadMutex* mutex_ = nullptr;
};

// The call legs the console knows of: call id to record, ordered by id, with one re-entrant
// mutex. Owned by the call manager. Records are handed out only inside a CallLock, so a record
// is read or written only while the mutex is held. Any thread: the GUI thread works on records,
// GUID workers only store GUIDs; the table must outlive every worker that may look it up.
class CallTable {
public:
    // emptied: called, with the mutex held, whenever a destroy leaves the table empty (the owner
    // forgets its active calls then).
    explicit CallTable(std::function<void()> emptied = {});
    ~CallTable();
    CallTable(const CallTable&) = delete;
    CallTable& operator=(const CallTable&) = delete;

    // Creates the record for the id and enters it into the table, returned locked. An id already
    // present keeps its record, which is returned (the exchange never reuses a live id).
    CallLock CreateCallRecord(uint64_t callId);
    CallLock FindCallRecord(uint64_t callId);
    // Deletes the record of the id when present; when the table is then empty, the owner is told.
    // A guard the caller still holds on the record keeps its lock level until it is reset.
    void DestroyCallRecord(uint64_t callId);
    // The first record (lowest id) on the dialer row that stands for its call.
    CallLock FindCallByGuiId(int32_t guiId);
    void CountConnectedCalls(int& count);
    CallLock FindCallByGUID(const std::string& guid);
    // As FindCallByGUID, but only records shown on a dialer row.
    CallLock FindGuiCallByGUID(const std::string& guid);
    void DestroyAllCalls();
    int CountCallsOnGuiId(int32_t guiId);
    size_t CountCallRecords();

    // The table's mutex, for code that must hold it across several finds (and for tests of the
    // locking contract); records themselves come only through the guards above.
    ThreadMutex& Mutex() { return mutex_; }

private:
    // A guard on the record, with one more level of the mutex taken; empty for null.
    CallLock Locked(CallRecord* record);
    CallLock FindByGuid(const std::string& guid, bool withRowOnly);

    ThreadMutex mutex_;
    std::map<uint64_t, std::unique_ptr<CallRecord>> calls_;
    std::function<void()> emptied_;
};
