/*
 * Ties the method table, the factory, the call parser, the writer and execute together, one row
 * per wire index. The first test proves kRows covers exactly the indexes that GetMethodName names.
 * The second takes each row through creation by name in two letter cases, then the answers from
 * newResponse. It goes on to parse a seed document, round-trip it write-read-write, and run
 * execute against a RecordingCallback, comparing every step with the row. Seed documents are read
 * from the source tree through a source-directory macro, so each verb needs its file there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "RecordingCallback.h"
#include "messages/MethodFactory.h"
#include "messages/ParseMethodCall.h"
#include "messages/calls/CallArrivedMethod.h"
#include "messages/calls/CallArrivedResponseMethod.h"
#include "messages/calls/CallIsSplitMethod.h"
#include "messages/calls/CallOriginatedExMethod.h"
#include "messages/calls/CallOriginatedExResponseMethod.h"
#include "messages/calls/CallOriginatedMethod.h"
#include "messages/calls/CallOriginatedResponseMethod.h"
#include "messages/calls/CallStateChangedMethod.h"
#include "messages/calls/CallsListArrivedMethod.h"
#include "messages/calls/CloseCallMethod.h"
#include "messages/calls/CreateCallMethod.h"
#include "messages/calls/GetActiveCallsMethod.h"
#include "messages/calls/GetCallGUIDMethod.h"
#include "messages/calls/GetCallGUIDResponseMethod.h"
#include "messages/calls/HoldCallMethod.h"
#include "messages/calls/IncomingCallHandlingMethod.h"
#include "messages/calls/JoinCallsMethod.h"
#include "messages/calls/OnCallHeldMethod.h"
#include "messages/calls/OnCallParkedMethod.h"
#include "messages/calls/ParkCallMethod.h"
#include "messages/calls/RedirectCallMethod.h"
#include "messages/calls/SplitCallMethod.h"
#include "messages/calls/TransferCallMethod.h"
#include "messages/calls/UnjoinCallsMethod.h"
#include "messages/establishment/CallEstablishedMethod.h"
#include "messages/establishment/CheckActiveCallsMethod.h"
#include "messages/establishment/MissingCallsListArrivedMethod.h"
#include "messages/establishment/NotifyCallEstablishmentMethod.h"
#include "messages/establishment/RecordingCallClosedMethod.h"
#include "messages/establishment/RecordingCallStartedMethod.h"
#include "messages/establishment/RecordingResumedMethod.h"
#include "messages/establishment/RecordingStartedMethod.h"
#include "messages/establishment/RecordingStoppedMethod.h"
#include "messages/establishment/RecordingSuspendedMethod.h"
#include "messages/establishment/StartRecordingMethod.h"
#include "messages/establishment/StopRecordingMethod.h"
#include "messages/files/CDRArrivedMethod.h"
#include "messages/files/DeleteVoiceMailMethod.h"
#include "messages/files/FileDeleteMethod.h"
#include "messages/files/FileDeleteResponseMethod.h"
#include "messages/files/FileTransferMethod.h"
#include "messages/files/FileTransferResponseMethod.h"
#include "messages/files/GetFilesMethod.h"
#include "messages/files/GetFilesResponseMethod.h"
#include "messages/files/GetVoiceMailSizeMethod.h"
#include "messages/files/GetVoiceMailSizeResponseMethod.h"
#include "messages/files/MailArrivedMethod.h"
#include "messages/files/TransferVoiceMailMethod.h"
#include "messages/files/TransferVoiceMailResponseMethod.h"
#include "messages/files/VMListArrivedMethod.h"
#include "messages/im/IMArrivedMethod.h"
#include "messages/im/IncomingIMHandlingMethod.h"
#include "messages/im/ResponseIMMethod.h"
#include "messages/im/SendIMMethod.h"
#include "messages/im/UpdateCustomOnlineStatusMethod.h"
#include "messages/im/UpdateOnlineStatusMethod.h"
#include "messages/media/DTMFInjectedMethod.h"
#include "messages/media/DtmfDigitReceivedMethod.h"
#include "messages/media/EnableDtmfDetectionMethod.h"
#include "messages/media/InjectDTMFMethod.h"
#include "messages/media/MessagePlayedMethod.h"
#include "messages/media/PlayMessageMethod.h"
#include "messages/media/PlayStreamMethod.h"
#include "messages/media/StopStreamMethod.h"
#include "messages/media/StreamPlayedMethod.h"
#include "messages/session/AuthenticateMethod.h"
#include "messages/session/AuthenticateResponseMethod.h"
#include "messages/session/ConfigurationUpdateMethod.h"
#include "messages/session/ConfigurationUpdateResponseMethod.h"
#include "messages/session/GetExtensionMethod.h"
#include "messages/session/GetExtensionResponseMethod.h"
#include "messages/session/GetGlobalSpeedDialInfoMethod.h"
#include "messages/session/GetPrsListInfoMethod.h"
#include "messages/session/GetSystemInfoMethod.h"
#include "messages/session/GetSystemInfoResponseMethod.h"
#include "messages/session/GlobalSpeedDialInfoResponseMethod.h"
#include "messages/session/GlobalSpeedDialResponseMethod.h"
#include "messages/session/PrsListInfoResponseMethod.h"
#include "messages/session/SAuthenticateMethod.h"
#include "messages/session/TransferGlobalSpeedDialMethod.h"
#include "messages/session/TransferPrsListMethod.h"
#include "messages/session/TransferPrsListResponseMethod.h"
#include "messages/subscription/DialogArrivedMethod.h"
#include "messages/subscription/ExtListArrivedMethod.h"
#include "messages/subscription/MWIListArrivedMethod.h"
#include "messages/subscription/PresenceArrivedMethod.h"
#include "messages/subscription/PresenceListArrivedMethod.h"
#include "messages/subscription/SubscribeMethod.h"
#include "messages/subscription/SubscribeResponseMethod.h"
#include "messages/subscription/UnsubscribeMethod.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"

// The whole wire-name table at once: every row's verb makes its class, a received document of
// that verb reads, writes back and reads again to the same document, executes to the row's
// callback slot, and the class answers with the row's answer class. The received documents are
// the fuzz targets' seed corpus, one per verb.
namespace {

// One row of the expected table. index is the wire index given to GetMethodName. type and answer
// are held as type_index so they can be compared with the dynamic type of a created method and of
// its answer.
struct ProtocolRow {
    int index;
    std::type_index type;
    std::type_index answer;
    const char* slot;  // the IRpcCallback operation execute reaches; "" for none
};

// Rows run in index order and 71 has no row, so the first test passes only while GetMethodName(71)
// is empty. Most answers are the plain XmlRpcResponseMethod. SAuthenticate shares
// AuthenticateResponseMethod with Authenticate, and GetCallGUID is the only row whose execute
// reaches no slot.
const ProtocolRow kRows[] = {
    {0, typeid(CreateCallMethod), typeid(XmlRpcResponseMethod), "OnCreateCall"},
    {1, typeid(CloseCallMethod), typeid(XmlRpcResponseMethod), "OnCloseCall"},
    {2, typeid(TransferCallMethod), typeid(XmlRpcResponseMethod), "OnTransferCall"},
    {3, typeid(JoinCallsMethod), typeid(XmlRpcResponseMethod), "OnJoinCalls"},
    {4, typeid(UnjoinCallsMethod), typeid(XmlRpcResponseMethod), "OnUnjoinCalls"},
    {5, typeid(CallStateChangedMethod), typeid(XmlRpcResponseMethod), "OnCallStateChanged"},
    {6, typeid(PlayMessageMethod), typeid(XmlRpcResponseMethod), "OnPlayMessage"},
    {7, typeid(MessagePlayedMethod), typeid(XmlRpcResponseMethod), "OnMessagePlayed"},
    {8, typeid(InjectDTMFMethod), typeid(XmlRpcResponseMethod), "OnInjectDTMF"},
    {9, typeid(DTMFInjectedMethod), typeid(XmlRpcResponseMethod), "OnDTMFInjected"},
    {10, typeid(EnableDtmfDetectionMethod), typeid(XmlRpcResponseMethod), "OnEnableDtmfDetection"},
    {11, typeid(DtmfDigitReceivedMethod), typeid(XmlRpcResponseMethod), "OnDtmfDigitReceived"},
    {12, typeid(IncomingCallHandlingMethod), typeid(XmlRpcResponseMethod),
     "OnIncomingCallHandling"},
    {13, typeid(NotifyCallEstablishmentMethod), typeid(XmlRpcResponseMethod),
     "OnNotifyCallEstablishment"},
    {14, typeid(CallArrivedMethod), typeid(CallArrivedResponseMethod), "OnCallArrived"},
    {15, typeid(CallEstablishedMethod), typeid(XmlRpcResponseMethod), "OnCallEstablished"},
    {16, typeid(AuthenticateMethod), typeid(AuthenticateResponseMethod), "OnAuthenticate"},
    {17, typeid(SAuthenticateMethod), typeid(AuthenticateResponseMethod), "OnSAuthenticate"},
    {18, typeid(SubscribeMethod), typeid(SubscribeResponseMethod), "OnSubscribe"},
    {19, typeid(UnsubscribeMethod), typeid(XmlRpcResponseMethod), "OnUnsubscribe"},
    {20, typeid(MailArrivedMethod), typeid(XmlRpcResponseMethod), "OnMailArrived"},
    {21, typeid(CDRArrivedMethod), typeid(XmlRpcResponseMethod), "OnCDRArrived"},
    {22, typeid(DialogArrivedMethod), typeid(XmlRpcResponseMethod), "OnDialogArrived"},
    {23, typeid(PresenceArrivedMethod), typeid(XmlRpcResponseMethod), "OnPresenceArrived"},
    {24, typeid(GetExtensionMethod), typeid(GetExtensionResponseMethod), "OnGetExtension"},
    {25, typeid(GetSystemInfoMethod), typeid(GetSystemInfoResponseMethod), "OnGetSystemInfo"},
    {26, typeid(GetFilesMethod), typeid(GetFilesResponseMethod), "OnGetFiles"},
    {27, typeid(FileTransferMethod), typeid(FileTransferResponseMethod), "OnFileTransfer"},
    {28, typeid(FileDeleteMethod), typeid(FileDeleteResponseMethod), "OnFileDelete"},
    {29, typeid(CallOriginatedMethod), typeid(CallOriginatedResponseMethod), "OnCallOriginated"},
    {30, typeid(ExtListArrivedMethod), typeid(XmlRpcResponseMethod), "OnExtListArrived"},
    {31, typeid(ConfigurationUpdateMethod), typeid(ConfigurationUpdateResponseMethod),
     "OnConfigurationUpdate"},
    {32, typeid(RecordingCallStartedMethod), typeid(XmlRpcResponseMethod),
     "OnRecordingCallStarted"},
    {33, typeid(RecordingCallClosedMethod), typeid(XmlRpcResponseMethod), "OnRecordingCallClosed"},
    {34, typeid(StartRecordingMethod), typeid(XmlRpcResponseMethod), "OnStartRecording"},
    {35, typeid(StopRecordingMethod), typeid(XmlRpcResponseMethod), "OnStopRecording"},
    {36, typeid(RecordingStartedMethod), typeid(XmlRpcResponseMethod), "OnRecordingStarted"},
    {37, typeid(RecordingSuspendedMethod), typeid(XmlRpcResponseMethod), "OnRecordingSuspended"},
    {38, typeid(RecordingResumedMethod), typeid(XmlRpcResponseMethod), "OnRecordingResumed"},
    {39, typeid(RecordingStoppedMethod), typeid(XmlRpcResponseMethod), "OnRecordingStopped"},
    {40, typeid(PlayStreamMethod), typeid(XmlRpcResponseMethod), "OnPlayStream"},
    {41, typeid(StopStreamMethod), typeid(XmlRpcResponseMethod), "OnStopStream"},
    {42, typeid(StreamPlayedMethod), typeid(XmlRpcResponseMethod), "OnStreamPlayed"},
    {43, typeid(CallOriginatedExMethod), typeid(CallOriginatedExResponseMethod),
     "OnCallOriginatedEx"},
    {44, typeid(GetActiveCallsMethod), typeid(XmlRpcResponseMethod), "OnGetActiveCalls"},
    {45, typeid(CallsListArrivedMethod), typeid(XmlRpcResponseMethod), "OnCallsListArrived"},
    {46, typeid(SplitCallMethod), typeid(XmlRpcResponseMethod), "OnSplitCall"},
    {47, typeid(CallIsSplitMethod), typeid(XmlRpcResponseMethod), "OnCallIsSplit"},
    {48, typeid(CheckActiveCallsMethod), typeid(XmlRpcResponseMethod), "OnCheckActiveCalls"},
    {49, typeid(MissingCallsListArrivedMethod), typeid(XmlRpcResponseMethod),
     "OnMissingCallsListArrived"},
    {50, typeid(PresenceListArrivedMethod), typeid(XmlRpcResponseMethod), "OnPresenceListArrived"},
    {51, typeid(UpdateOnlineStatusMethod), typeid(XmlRpcResponseMethod), "OnUpdateOnlineStatus"},
    {52, typeid(IncomingIMHandlingMethod), typeid(XmlRpcResponseMethod), "OnIncomingIMHandling"},
    {53, typeid(IMArrivedMethod), typeid(XmlRpcResponseMethod), "OnIMArrived"},
    {54, typeid(SendIMMethod), typeid(XmlRpcResponseMethod), "OnSendIM"},
    {55, typeid(ResponseIMMethod), typeid(XmlRpcResponseMethod), "OnResponseIM"},
    {56, typeid(GetCallGUIDMethod), typeid(GetCallGUIDResponseMethod), ""},
    {57, typeid(RedirectCallMethod), typeid(XmlRpcResponseMethod), "OnCallOfferRedirected"},
    {58, typeid(MWIListArrivedMethod), typeid(XmlRpcResponseMethod), "OnMWIListArrived"},
    {59, typeid(VMListArrivedMethod), typeid(XmlRpcResponseMethod), "OnVMListArrived"},
    {60, typeid(DeleteVoiceMailMethod), typeid(XmlRpcResponseMethod), "OnDeleteVoiceMail"},
    {61, typeid(TransferVoiceMailMethod), typeid(TransferVoiceMailResponseMethod),
     "OnTransferVoiceMail"},
    {62, typeid(GetVoiceMailSizeMethod), typeid(GetVoiceMailSizeResponseMethod),
     "OnGetVoiceMailSize"},
    {63, typeid(GetGlobalSpeedDialInfoMethod), typeid(GlobalSpeedDialInfoResponseMethod),
     "OnGetGlobalSpeedDialInfo"},
    {64, typeid(TransferGlobalSpeedDialMethod), typeid(GlobalSpeedDialResponseMethod),
     "OnTransferGlobalSpeedDial"},
    {65, typeid(HoldCallMethod), typeid(XmlRpcResponseMethod), "OnHoldCall"},
    {66, typeid(ParkCallMethod), typeid(XmlRpcResponseMethod), "OnParkCall"},
    {67, typeid(OnCallHeldMethod), typeid(XmlRpcResponseMethod), "OnCallHeld"},
    {68, typeid(OnCallParkedMethod), typeid(XmlRpcResponseMethod), "OnCallParked"},
    {69, typeid(GetPrsListInfoMethod), typeid(PrsListInfoResponseMethod), "OnGetPrsListInfo"},
    {70, typeid(TransferPrsListMethod), typeid(TransferPrsListResponseMethod), "OnTransferPrsList"},
    {72, typeid(UpdateCustomOnlineStatusMethod), typeid(XmlRpcResponseMethod),
     "OnUpdateCustomOnlineStatus"},
};

// Keeps the text after the last dot of the wire name, e.g. "a.b" gives "b"; a name with no dot
// comes back whole because npos + 1 wraps to 0.
std::string Verb(int index) {
    std::string name = GetMethodName(index);
    return name.substr(name.rfind('.') + 1);
}

// Loads the seed file named after the verb. If the file cannot be opened or is empty, nothing is
// copied and an empty string comes back, which the caller turns into a failure naming the verb.
std::string ReceivedDocument(int index) {
    std::ifstream file(std::string(HALYX_SOURCE_DIR) + "/fuzz/corpus/method_call/" + Verb(index) +
                       ".xml");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Upper-cases ASCII only: a to z move down 32 to A to Z and every other byte stays as it is, so
// the result does not depend on the process locale.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return text;
}

// The slot names recorded, one per call.
std::string Slots(const RecordingCallback& callback) {
    // Keeps each call's text up to its first space, so "OnCreateCall 3 x" becomes "OnCreateCall";
    // a call with no space is kept whole because find gives npos. Names are joined by single
    // spaces and no calls give "". A row's slot therefore matches only when execute made exactly
    // one call to it, or none at all for an empty slot.
    std::string slots;
    for (const std::string& call : callback.calls) {
        slots += (slots.empty() ? "" : " ") + call.substr(0, call.find(' '));
    }
    return slots;
}

TEST(WholeProtocolTest, EveryNamedRowHasItsRowHere) {
    // Collects every index below MethodIndex::Count whose name is not empty.
    std::set<int> named;
    for (int index = 0; index < MethodIndex::Count; ++index) {
        if (GetMethodName(index)[0] != '\0') {
            named.insert(index);
        }
    }
    std::set<int> listed;
    for (const ProtocolRow& row : kRows) {
        // insert reports false for an index already seen, so a duplicated row fails here and
        // prints its index.
        EXPECT_TRUE(listed.insert(row.index).second) << row.index;
    }
    // Equal sets mean each named index has one row and no row points at an unnamed index.
    EXPECT_EQ(listed, named);
}

TEST(WholeProtocolTest, EveryVerbCreatesReadsWritesAndExecutes) {
    for (const ProtocolRow& row : kRows) {
        SCOPED_TRACE(GetMethodName(row.index));
        // A freshly created method must have the row's class and index and no id yet.
        auto created = CreateMethodByName(GetMethodName(row.index));
        ASSERT_TRUE(created);
        EXPECT_EQ(std::type_index(typeid(*created)), row.type);
        EXPECT_EQ(created->GetMethodIndex(), row.index);
        EXPECT_FALSE(created->HasId());
        // The same name upper-cased must make the same class, so lookup by name ignores case.
        auto shouted = CreateMethodByName(Upper(GetMethodName(row.index)));
        ASSERT_TRUE(shouted);
        EXPECT_EQ(std::type_index(typeid(*shouted)), row.type);

        // The answer comes from the created request itself and is compared with the row's answer
        // type.
        auto answer = created->newResponse(false);
        EXPECT_EQ(std::type_index(typeid(*answer)), row.answer);
        // The two sign-in requests share one answer, which carries the row of "authenticate".
        EXPECT_EQ(answer->GetMethodIndex(),
                  row.index == MethodIndex::SAuthenticate ? MethodIndex::Authenticate : row.index);
        // For every row, asking for a fault answer gives one.
        EXPECT_TRUE(created->newResponse(true)->IsFault());

        std::string received = ReceivedDocument(row.index);
        ASSERT_FALSE(received.empty()) << "no document for " << Verb(row.index);
        // The seed must parse as a call of the row's class; the received text is printed on
        // failure.
        ParsedMethodCall first = ParseMethodCall(received.c_str());
        ASSERT_EQ(first.outcome, MethodCallOutcome::Parsed) << received;
        EXPECT_EQ(std::type_index(typeid(*first.method)), row.type);

        std::string written;
        // Writing the parsed call, reading that text and writing again must give the same text,
        // with the id kept. The second write is compared with the first written text, not with the
        // seed file. Seeds therefore need not be in written form, only stable after one round.
        ASSERT_TRUE(first.method->toXml(written));
        ParsedMethodCall second = ParseMethodCall(written.c_str());
        ASSERT_EQ(second.outcome, MethodCallOutcome::Parsed) << written;
        std::string rewritten;
        ASSERT_TRUE(second.method->toXml(rewritten));
        EXPECT_EQ(rewritten, written);
        EXPECT_EQ(second.method->GetId(), first.method->GetId());

        // The parsed seed and its round-tripped copy run against fresh recorders. The slot names
        // of the first must match the row, and the second must record the very same calls,
        // arguments included, so writing loses nothing execute uses.
        RecordingCallback before;
        first.method->execute(before);
        RecordingCallback after;
        second.method->execute(after);
        EXPECT_EQ(Slots(before), row.slot);
        EXPECT_EQ(after.calls, before.calls);
    }
}

}  // namespace
