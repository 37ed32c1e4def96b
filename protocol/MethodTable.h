#pragma once

#include <string_view>

// Rows of the wire-name table. A message object carries its row as its method index; answers
// carry the row of the request they answer.
namespace MethodIndex {
enum : int {
    CreateCall = 0,
    CloseCall = 1,
    TransferCall = 2,
    JoinCalls = 3,
    UnjoinCalls = 4,
    CallStateChanged = 5,
    PlayMessage = 6,
    MessagePlayed = 7,
    InjectDTMF = 8,
    DTMFInjected = 9,
    EnableDtmfDetection = 10,
    DtmfDigitReceived = 11,
    IncomingCallHandling = 12,
    NotifyCallEstablishment = 13,
    CallArrived = 14,
    CallEstablished = 15,
    Authenticate = 16,
    SAuthenticate = 17,
    Subscribe = 18,
    Unsubscribe = 19,
    MailArrived = 20,
    CDRArrived = 21,
    DialogArrived = 22,
    PresenceArrived = 23,
    GetExtension = 24,
    GetSystemInfo = 25,
    GetFiles = 26,
    FileTransfer = 27,
    FileDelete = 28,
    CallOriginated = 29,
    ExtListArrived = 30,
    ConfigurationUpdate = 31,
    RecordingCallStarted = 32,
    RecordingCallClosed = 33,
    StartRecording = 34,
    StopRecording = 35,
    RecordingStarted = 36,
    RecordingSuspended = 37,
    RecordingResumed = 38,
    RecordingStopped = 39,
    PlayStream = 40,
    StopStream = 41,
    StreamPlayed = 42,
    CallOriginatedEx = 43,
    GetActiveCalls = 44,
    CallsListArrived = 45,
    SplitCall = 46,
    CallIsSplit = 47,
    CheckActiveCalls = 48,
    MissingCallsListArrived = 49,
    PresenceListArrived = 50,
    UpdateOnlineStatus = 51,
    IncomingIMHandling = 52,
    IMArrived = 53,
    SendIM = 54,
    ResponseIM = 55,
    GetCallGUID = 56,
    RedirectCall = 57,
    MWIListArrived = 58,
    VMListArrived = 59,
    DeleteVoiceMail = 60,
    TransferVoiceMail = 61,
    GetVoiceMailSize = 62,
    GetGlobalSpeedDialInfo = 63,
    TransferGlobalSpeedDial = 64,
    HoldCall = 65,
    ParkCall = 66,
    OnCallHeld = 67,
    OnCallParked = 68,
    GetPrsListInfo = 69,
    TransferPrsList = 70,
    // 71 is not used on the link.
    UpdateCustomOnlineStatus = 72,
    Count = 73,
};
}  // namespace MethodIndex

// The wire name of a row exactly as written on the link; "" for a row without a name or an index
// outside the table.
const char* GetMethodName(int index);

// The row whose wire name equals name ignoring ASCII letter case (the whole text: blanks count);
// -1 when none does.
int FindMethodIndex(std::string_view name);
