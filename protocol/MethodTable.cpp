#include "protocol/MethodTable.h"

#include <cstring>
#include <iterator>
#include <string>

#include "xmlrpc/AsciiCase.h"

namespace {

constexpr const char* kMethodNames[] = {
    "Services.CallProcessingService.createcall",               // 0 CreateCallMethod
    "Services.CallProcessingService.closecall",                // 1 CloseCallMethod
    "Services.CallProcessingService.transfercall",             // 2 TransferCallMethod
    "Services.CallProcessingService.joincalls",                // 3 JoinCallsMethod
    "Services.CallProcessingService.unjoincalls",              // 4 UnjoinCallsMethod
    "Services.CallProcessingService.callstatechanged",         // 5 CallStateChangedMethod
    "Services.CallProcessingService.playmessage",              // 6 PlayMessageMethod
    "Services.CallProcessingService.messageplayed",            // 7 MessagePlayedMethod (id only)
    "Services.CallProcessingService.injectdtmf",               // 8 InjectDTMFMethod
    "Services.CallProcessingService.dtmfinjected",             // 9 DTMFInjectedMethod (id only)
    "Services.CallProcessingService.enabledtmfdetection",      // 10 EnableDtmfDetectionMethod
    "Services.CallProcessingService.dtmfdigitdetected",        // 11 DtmfDigitReceivedMethod
    "Services.CallProcessingService.incomingcallhandling",     // 12 IncomingCallHandlingMethod
    "Services.CallProcessingService.notifycallestablishment",  // 13 NotifyCallEstablishmentMethod
    "Services.CallProcessingService.process",                  // 14 CallArrivedMethod
    "Services.CallProcessingService.callestablished",          // 15 CallEstablishedMethod
    "Services.CallProcessingService.authenticate",             // 16 AuthenticateMethod
    "Services.CallProcessingService.sauthenticate",            // 17 SAuthenticateMethod
    "Services.CallProcessingService.subscribe",                // 18 SubscribeMethod
    "Services.CallProcessingService.unsubscribe",              // 19 UnsubscribeMethod
    "Services.CallProcessingService.mailarrived",              // 20 MailArrivedMethod
    "Services.CallProcessingService.cdrarrived",               // 21 CDRArrivedMethod
    "Services.CallProcessingService.dlgarrived",               // 22 DialogArrivedMethod
    "Services.CallProcessingService.prsarrived",               // 23 PresenceArrivedMethod
    "Services.CallProcessingService.getextension",             // 24 GetExtensionMethod
    "Services.SystemService.getsysteminfo",                    // 25 GetSystemInfoMethod (id only)
    "Services.SystemService.getfileslist",                     // 26 GetFilesMethod
    "Services.SystemService.beginfiletransfer",                // 27 FileTransferMethod
    "Services.SystemService.deletefile",                       // 28 FileDeleteMethod
    "Services.CallProcessingService.calloriginated",           // 29 CallOriginatedMethod
    "Services.CallProcessingService.extlistarrived",           // 30 ExtListArrivedMethod
    "Services.SystemService.configurationupdate",              // 31 ConfigurationUpdateMethod
    "Services.CallProcessingService.recordingcallstarted",     // 32 RecordingCallStartedMethod
    "Services.CallProcessingService.recordingcallclosed",  // 33 RecordingCallClosedMethod (id only)
    "Services.CallProcessingService.startrecording",       // 34 StartRecordingMethod
    "Services.CallProcessingService.stoprecording",        // 35 StopRecordingMethod (id only)
    "Services.CallProcessingService.recordingstarted",     // 36 RecordingStartedMethod
    "Services.CallProcessingService.recordingsuspended",   // 37 RecordingSuspendedMethod (id only)
    "Services.CallProcessingService.recordingresumed",     // 38 RecordingResumedMethod (id only)
    "Services.CallProcessingService.recordingstopped",     // 39 RecordingStoppedMethod
    "Services.CallProcessingService.playstream",           // 40 PlayStreamMethod
    "Services.CallProcessingService.stopstream",           // 41 StopStreamMethod (id only)
    "Services.CallProcessingService.streamplayed",         // 42 StreamPlayedMethod
    "Services.CallProcessingService.calloriginatedex",     // 43 CallOriginatedExMethod
    "Services.CallProcessingService.getcallslist",         // 44 GetActiveCallsMethod
    "Services.CallProcessingService.callslistarrived",     // 45 CallsListArrivedMethod
    "Services.CallProcessingService.splitcall",            // 46 SplitCallMethod (id only)
    "Services.CallProcessingService.callissplit",          // 47 CallIsSplitMethod
    "Services.CallProcessingService.checkactivecalls",     // 48 CheckActiveCallsMethod
    "Services.CallProcessingService.missingcallslistarrived",  // 49 MissingCallsListArrivedMethod
    "Services.CallProcessingService.prslistarrived",           // 50 PresenceListArrivedMethod
    "Services.CallProcessingService.onlinestatusupdate",       // 51 UpdateOnlineStatusMethod
    "Services.CallProcessingService.incomingimhandling",       // 52 IncomingIMHandlingMethod
    "Services.CallProcessingService.imarrived",                // 53 IMArrivedMethod
    "Services.CallProcessingService.sendim",                   // 54 SendIMMethod
    "Services.CallProcessingService.responseim",               // 55 ResponseIMMethod
    "Services.CallProcessingService.getcallguid",              // 56 GetCallGUIDMethod (id only)
    "Services.CallProcessingService.redirectcall",             // 57 RedirectCallMethod
    "Services.CallProcessingService.mwilistarrived",           // 58 MWIListArrivedMethod
    "Services.CallProcessingService.vmlistarrived",            // 59 VMListArrivedMethod
    "Services.CallProcessingService.deletevmlist",             // 60 DeleteVoiceMailMethod
    "Services.CallProcessingService.transfervoicemail",        // 61 TransferVoiceMailMethod
    "Services.CallProcessingService.getvoicemailsize",         // 62 GetVoiceMailSizeMethod
    "Services.SystemService.getglobalsd",         // 63 GetGlobalSpeedDialInfoMethod (id only)
    "Services.SystemService.transferglobalsd",    // 64 TransferGlobalSpeedDialMethod
    "Services.CallProcessingService.holdcall",    // 65 HoldCallMethod
    "Services.CallProcessingService.parkcall",    // 66 ParkCallMethod
    "Services.CallProcessingService.callheld",    // 67 OnCallHeldMethod
    "Services.CallProcessingService.callparked",  // 68 OnCallParkedMethod
    "Services.SystemService.getprslist",          // 69 GetPrsListInfoMethod (id only)
    "Services.SystemService.xferprslist",         // 70 TransferPrsListMethod
    "",                                           // 71 not used
    "Services.SystemService.updatecustomps",      // 72 UpdateCustomOnlineStatusMethod
};

static_assert(std::size(kMethodNames) == MethodIndex::Count);

}  // namespace

const char* GetMethodName(int index) {
    if (index < 0 || index >= MethodIndex::Count) {
        return "";
    }
    return kMethodNames[index];
}

namespace {

// The rows chained by the length of their names, so that a look-up compares only names of the
// right length.
struct NameLengths {
    static constexpr size_t kLongest = 64;
    size_t length[MethodIndex::Count];
    int first[kLongest];
    int next[MethodIndex::Count];

    constexpr NameLengths() : length(), first(), next() {
        for (size_t i = 0; i < kLongest; ++i) {
            first[i] = -1;
        }
        for (int i = MethodIndex::Count - 1; i >= 0; --i) {
            length[i] = std::char_traits<char>::length(kMethodNames[i]);
            next[i] = first[length[i]];
            first[length[i]] = i;
        }
    }
};

constexpr NameLengths kNameLengths;

// The names share long prefixes ("Services.CallProcessingService."), so they are compared from
// their ends, where they differ.
bool EqualsNoCaseFromEnd(std::string_view a, const char* b) {
    for (size_t i = a.size(); i > 0; --i) {
        if (a[i - 1] != b[i - 1] && AsciiLower(a[i - 1]) != AsciiLower(b[i - 1])) {
            return false;
        }
    }
    return true;
}

}  // namespace

int FindMethodIndex(std::string_view name) {
    if (name.empty()) {
        return -1;
    }
    if (name.size() >= NameLengths::kLongest) {
        return -1;
    }
    for (int i = kNameLengths.first[name.size()]; i >= 0; i = kNameLengths.next[i]) {
        // Peers spell the names as the table does: one block compare settles the usual case.
        if (std::memcmp(name.data(), kMethodNames[i], name.size()) == 0 ||
            EqualsNoCaseFromEnd(name, kMethodNames[i])) {
            return i;
        }
    }
    return -1;
}
