#pragma once

#include <cstdint>
#include <string>

#include "base/ThreadMutex.h"
#include "calls/CallRecord.h"

// The process-wide table of call legs: call id to record, ordered by id, with one re-entrant
// mutex. The finders return a record with the mutex STILL LOCKED (one more level), and the
// caller unlocks once when done (CallLock does it for a scope); a finder that finds nothing
// returns null with the mutex released. Any thread; the GUI thread works on records, GUID
// workers only store GUIDs.

ThreadMutex& CallTableMutex();

// Creates the record for the id and enters it into the table. An id already present keeps its
// record, which is returned (the exchange never reuses a live id).
CallRecord* CreateCallRecord(uint64_t callId);
CallRecord* FindCallRecord(uint64_t callId);
// Deletes the record of the id when present; when the table is then empty, the call manager's
// active-call list is emptied and the dialer's row 0 becomes active.
void DestroyCallRecord(uint64_t callId);
CallRecord* FindCallByGuiId(int32_t guiId);
void CountConnectedCalls(int& count);
CallRecord* FindCallByGUID(std::string guid);
CallRecord* FindGuiCallByGUID(std::string guid);
void DestroyAllCalls();
int CountCallsOnGuiId(int32_t guiId);
size_t CountCallRecords();

// Holds one successful find for a scope: unlocks the table once on destruction when it holds a
// record. Reset() releases early; a lock may not outlive the destruction of its record's use.
class CallLock {
public:
    CallLock() = default;
    explicit CallLock(CallRecord* found) : record_(found) {}
    ~CallLock() { Reset(); }
    CallLock(CallLock&& other) noexcept : record_(other.record_) { other.record_ = nullptr; }
    CallLock& operator=(CallLock&& other) noexcept {
        if (this != &other) {
            Reset();
            record_ = other.record_;
            other.record_ = nullptr;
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
        if (record_ != nullptr) {
            record_ = nullptr;
            CallTableMutex().Unlock();
        }
    }

private:
    CallRecord* record_ = nullptr;
};
