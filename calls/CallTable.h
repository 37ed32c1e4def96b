#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ThreadMutex.h"
#include "calls/CallRecord.h"

class CallTable;

// Holds one record of the call table for a scope, with the table's mutex locked one more level:
// the mutex is re-entrant, so a finder inside a finder on the same thread gives a second guard
// that unlocks its own level. An empty guard (nothing found) holds no lock. Reset() releases
// early; Destroy() takes the record out of the table and empties the guard, so the record cannot
// be reached through it any more. A second guard on the same record keeps it alive until it is
// released, but the table no longer holds it.
class CallLock {
public:
    CallLock() = default;
    ~CallLock() { Reset(); }
    CallLock(CallLock&& other) noexcept
        : record_(std::move(other.record_)), table_(std::exchange(other.table_, nullptr)) {}
    CallLock& operator=(CallLock&& other) noexcept {
        if (this != &other) {
            Reset();
            record_ = std::move(other.record_);
            table_ = std::exchange(other.table_, nullptr);
        }
        return *this;
    }
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;

    CallRecord* get() const { return record_.get(); }
    CallRecord* operator->() const { return &Record(); }
    CallRecord& operator*() const { return Record(); }
    explicit operator bool() const { return record_ != nullptr; }
    void Reset();
    // Deletes the record from the table (logged as DestroyCallRecord logs it; the table's owner
    // hears when the table is left empty) and releases this guard's level of the mutex.
    void Destroy();

private:
    friend class CallTable;
    // Takes over one level of the mutex, which the caller has locked.
    CallLock(std::shared_ptr<CallRecord> record, CallTable& table)
        : record_(std::move(record)), table_(&table) {}
    // A destroyed or released record is never reached through its guard.
    CallRecord& Record() const;

    std::shared_ptr<CallRecord> record_;
    CallTable* table_ = nullptr;
};

// The call legs the console knows of: call id to record, ordered by id, with one re-entrant
// mutex. Owned by the call manager. Records are handed out only inside a CallLock, so a record
// is read or written only while the mutex is held, and a record is destroyed through the guard
// that holds it. Any thread: the GUI thread works on records, GUID workers only store GUIDs; the
// table must outlive every worker that may look it up. A const table only counts.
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
    // For a leg no guard holds (its record may be gone already); a held record is destroyed
    // through its guard.
    void DestroyCallRecord(uint64_t callId);
    // The first record (lowest id) on the dialer row that stands for its call.
    CallLock FindCallByGuiId(int32_t guiId);
    void CountConnectedCalls(int& count) const;
    CallLock FindCallByGUID(const std::string& guid);
    // As FindCallByGUID, but only records shown on a dialer row.
    CallLock FindGuiCallByGUID(const std::string& guid);
    void DestroyAllCalls();
    int CountCallsOnGuiId(int32_t guiId) const;
    size_t CountCallRecords() const;
    // The numbers of the parties the operator holds aside, in the table's order (a number
    // may repeat): their legs are parted from the operator's and on hold, as they wait while the
    // operator consults another party.
    std::vector<std::string> HeldAsideNumbers() const;

    // The table's mutex, for code that must hold it across several finds (and for tests of the
    // locking contract, which a const table allows); records themselves come only through the
    // guards above.
    ThreadMutex& Mutex() const { return mutex_; }

private:
    friend class CallLock;
    // A guard on the record, with one more level of the mutex taken; empty for null.
    CallLock Locked(const std::shared_ptr<CallRecord>& record);
    CallLock FindByGuid(const std::string& guid, bool withRowOnly);
    // Erases the record when the table still holds it under its id; then, as DestroyCallRecord,
    // tells the owner when the table is empty.
    void Destroy(const CallRecord& record);
    void Erase(std::map<uint64_t, std::shared_ptr<CallRecord>>::iterator entry);
    void TellWhenEmpty();

    mutable ThreadMutex mutex_;
    std::map<uint64_t, std::shared_ptr<CallRecord>> calls_;
    std::function<void()> emptied_;
};
