#pragma once

#include <cstdint>
#include <string>

// The state of one call leg as the console last applied it. Only Trying..Transfering are ever
// set; None and Waiting exist as names only.
enum class LegState : int32_t {
    Trying = 0,
    Ringing = 1,
    Confirmed = 2,
    Closed = 3,
    Joined = 4,
    Unjoined = 5,
    Error = 6,
    Transfering = 7,
    None = 8,
    Waiting = 9,
};

// Local: the exchange calling the operator's own telephone; Remote: the other party.
enum class LegKind : int32_t { Local = 0, Remote = 1 };

// TrState: 0 none, 1 waiting for the target, 2 in progress, 3 handed over or finished.
// TransferType: 0 none, 1 blind, 2 attended.
// HoldState: 0 none, 1 requested on, 2 requested off, 3 held, 4 resumed (an accepted answer
// adds 2). ParkState: 0 none, 1 requested, 3 parked.
// They stay plain numbers because the dialer writes them directly into records.
namespace TrState {
inline constexpr int32_t None = 0, Waiting = 1, InProgress = 2, Finished = 3;
}
namespace TransferType {
inline constexpr int32_t None = 0, Blind = 1, Attended = 2;
}
namespace HoldState {
inline constexpr int32_t None = 0, RequestOn = 1, RequestOff = 2, AcceptOn = 3, AcceptOff = 4;
}
namespace ParkState {
inline constexpr int32_t None = 0, RequestOn = 1, RequestOff = 2, ParkOn = 3, ParkOff = 4;
}

// The names the log writes; a value outside the table gives "Unknown".
const char* LegStateName(LegState state);
const char* LegStateName(int32_t state);
const char* LegKindName(LegKind kind);
const char* TrStateName(int32_t state);
const char* HoldStateName(int32_t state);
const char* ParkStateName(int32_t state);

// One call leg the console knows of. Owned by the call table (calls/CallTable.h): created by
// CreateCallRecord, deleted only by DestroyCallRecord or DestroyAllCalls, and read or written
// only while the table's mutex is held.
struct CallRecord {
    explicit CallRecord(uint64_t id) : callId(id) {}

    const uint64_t callId;
    uint64_t peerId = 0;
    uint64_t relatedId = 0;
    int32_t playing = 0;
    int64_t joinTime = 0;
    int64_t startTime = 0;
    int32_t serviceCall = 0;
    int32_t viaExchange = 1;
    int32_t notify = 1;
    int32_t extendedService = 0;
    int32_t rejoining = 0;
    int32_t originator = 0;
    int32_t errorCode = -1;
    int32_t serviceType = 8;
    int32_t transferType = 0;
    int32_t trState = 0;
    int32_t holdPhase = 0;
    int32_t holdState = 0;
    int32_t parkState = 0;
    // 1 on both legs while the operator holds the call of their own accord: the legs are parted
    // and the exchange holds the party until the operator takes it back into the same slot.
    int32_t ownHold = 0;
    int32_t monitorMode = 0;
    int32_t targetClass = 5;
    int32_t splitRequested = 0;
    std::string dialledNumber;
    std::string transferTargetName;
    std::string transferTarget;
    std::string ownParty;
    std::string statusText;
    std::string target;
    std::string displayName;
    std::string callGuid;
    std::string parkTarget;
    int32_t guiId = -1;
    LegState state = LegState::Closed;
    LegKind kind = LegKind::Local;
};
