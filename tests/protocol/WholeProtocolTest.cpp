#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "RecordingCallback.h"
#include "protocol/AuthenticateMethod.h"
#include "protocol/AuthenticateResponseMethod.h"
#include "protocol/CDRArrivedMethod.h"
#include "protocol/CallArrivedMethod.h"
#include "protocol/CallArrivedResponseMethod.h"
#include "protocol/CallEstablishedMethod.h"
#include "protocol/CallIsSplitMethod.h"
#include "protocol/CallOriginatedExMethod.h"
#include "protocol/CallOriginatedExResponseMethod.h"
#include "protocol/CallOriginatedMethod.h"
#include "protocol/CallOriginatedResponseMethod.h"
#include "protocol/CallStateChangedMethod.h"
#include "protocol/CallsListArrivedMethod.h"
#include "protocol/CheckActiveCallsMethod.h"
#include "protocol/CloseCallMethod.h"
#include "protocol/ConfigurationUpdateMethod.h"
#include "protocol/ConfigurationUpdateResponseMethod.h"
#include "protocol/CreateCallMethod.h"
#include "protocol/DTMFInjectedMethod.h"
#include "protocol/DeleteVoiceMailMethod.h"
#include "protocol/DialogArrivedMethod.h"
#include "protocol/DtmfDigitReceivedMethod.h"
#include "protocol/EnableDtmfDetectionMethod.h"
#include "protocol/ExtListArrivedMethod.h"
#include "protocol/FileDeleteMethod.h"
#include "protocol/FileDeleteResponseMethod.h"
#include "protocol/FileTransferMethod.h"
#include "protocol/FileTransferResponseMethod.h"
#include "protocol/GetActiveCallsMethod.h"
#include "protocol/GetCallGUIDMethod.h"
#include "protocol/GetCallGUIDResponseMethod.h"
#include "protocol/GetExtensionMethod.h"
#include "protocol/GetExtensionResponseMethod.h"
#include "protocol/GetFilesMethod.h"
#include "protocol/GetFilesResponseMethod.h"
#include "protocol/GetGlobalSpeedDialInfoMethod.h"
#include "protocol/GetPrsListInfoMethod.h"
#include "protocol/GetSystemInfoMethod.h"
#include "protocol/GetSystemInfoResponseMethod.h"
#include "protocol/GetVoiceMailSizeMethod.h"
#include "protocol/GetVoiceMailSizeResponseMethod.h"
#include "protocol/GlobalSpeedDialInfoResponseMethod.h"
#include "protocol/GlobalSpeedDialResponseMethod.h"
#include "protocol/HoldCallMethod.h"
#include "protocol/IMArrivedMethod.h"
#include "protocol/IncomingCallHandlingMethod.h"
#include "protocol/IncomingIMHandlingMethod.h"
#include "protocol/InjectDTMFMethod.h"
#include "protocol/JoinCallsMethod.h"
#include "protocol/MWIListArrivedMethod.h"
#include "protocol/MailArrivedMethod.h"
#include "protocol/MessagePlayedMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/MethodTable.h"
#include "protocol/MissingCallsListArrivedMethod.h"
#include "protocol/NotifyCallEstablishmentMethod.h"
#include "protocol/OnCallHeldMethod.h"
#include "protocol/OnCallParkedMethod.h"
#include "protocol/ParkCallMethod.h"
#include "protocol/ParseMethodCall.h"
#include "protocol/PlayMessageMethod.h"
#include "protocol/PlayStreamMethod.h"
#include "protocol/PresenceArrivedMethod.h"
#include "protocol/PresenceListArrivedMethod.h"
#include "protocol/PrsListInfoResponseMethod.h"
#include "protocol/RecordingCallClosedMethod.h"
#include "protocol/RecordingCallStartedMethod.h"
#include "protocol/RecordingResumedMethod.h"
#include "protocol/RecordingStartedMethod.h"
#include "protocol/RecordingStoppedMethod.h"
#include "protocol/RecordingSuspendedMethod.h"
#include "protocol/RedirectCallMethod.h"
#include "protocol/ResponseIMMethod.h"
#include "protocol/SAuthenticateMethod.h"
#include "protocol/SendIMMethod.h"
#include "protocol/SplitCallMethod.h"
#include "protocol/StartRecordingMethod.h"
#include "protocol/StopRecordingMethod.h"
#include "protocol/StopStreamMethod.h"
#include "protocol/StreamPlayedMethod.h"
#include "protocol/SubscribeMethod.h"
#include "protocol/SubscribeResponseMethod.h"
#include "protocol/TransferCallMethod.h"
#include "protocol/TransferGlobalSpeedDialMethod.h"
#include "protocol/TransferPrsListMethod.h"
#include "protocol/TransferPrsListResponseMethod.h"
#include "protocol/TransferVoiceMailMethod.h"
#include "protocol/TransferVoiceMailResponseMethod.h"
#include "protocol/UnjoinCallsMethod.h"
#include "protocol/UnsubscribeMethod.h"
#include "protocol/UpdateCustomOnlineStatusMethod.h"
#include "protocol/UpdateOnlineStatusMethod.h"
#include "protocol/VMListArrivedMethod.h"
#include "protocol/XmlRpcResponseMethod.h"

// The whole wire-name table at once: every row's verb makes its class, a received document of
// that verb reads, writes back and reads again to the same document, executes to the row's
// callback slot, and the class answers with the row's answer class. The received documents are
// the fuzz targets' seed corpus, one per verb.
namespace {

struct ProtocolRow {
    int index;
    std::type_index type;
    std::type_index answer;
    const char* slot;  // the IRpcCallback operation execute reaches; "" for none
};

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

std::string Verb(int index) {
    std::string name = GetMethodName(index);
    return name.substr(name.rfind('.') + 1);
}

std::string ReceivedDocument(int index) {
    std::ifstream file(std::string(HALYX_SOURCE_DIR) + "/fuzz/corpus/method_call/" + Verb(index) +
                       ".xml");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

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
    std::string slots;
    for (const std::string& call : callback.calls) {
        slots += (slots.empty() ? "" : " ") + call.substr(0, call.find(' '));
    }
    return slots;
}

TEST(WholeProtocolTest, EveryNamedRowHasItsRowHere) {
    std::set<int> named;
    for (int index = 0; index < MethodIndex::Count; ++index) {
        if (GetMethodName(index)[0] != '\0') {
            named.insert(index);
        }
    }
    std::set<int> listed;
    for (const ProtocolRow& row : kRows) {
        EXPECT_TRUE(listed.insert(row.index).second) << row.index;
    }
    EXPECT_EQ(listed, named);
}

TEST(WholeProtocolTest, EveryVerbCreatesReadsWritesAndExecutes) {
    for (const ProtocolRow& row : kRows) {
        SCOPED_TRACE(GetMethodName(row.index));
        auto created = CreateMethodByName(GetMethodName(row.index));
        ASSERT_TRUE(created);
        EXPECT_EQ(std::type_index(typeid(*created)), row.type);
        EXPECT_EQ(created->GetMethodIndex(), row.index);
        EXPECT_FALSE(created->HasId());
        auto shouted = CreateMethodByName(Upper(GetMethodName(row.index)));
        ASSERT_TRUE(shouted);
        EXPECT_EQ(std::type_index(typeid(*shouted)), row.type);

        auto answer = created->newResponse(false);
        EXPECT_EQ(std::type_index(typeid(*answer)), row.answer);
        // The two sign-in requests share one answer, which carries the row of "authenticate".
        EXPECT_EQ(answer->GetMethodIndex(),
                  row.index == MethodIndex::SAuthenticate ? MethodIndex::Authenticate : row.index);
        EXPECT_TRUE(created->newResponse(true)->IsFault());

        std::string received = ReceivedDocument(row.index);
        ASSERT_FALSE(received.empty()) << "no document for " << Verb(row.index);
        ParsedMethodCall first = ParseMethodCall(received.c_str());
        ASSERT_EQ(first.outcome, MethodCallOutcome::Parsed) << received;
        EXPECT_EQ(std::type_index(typeid(*first.method)), row.type);

        std::string written;
        ASSERT_TRUE(first.method->toXml(written));
        ParsedMethodCall second = ParseMethodCall(written.c_str());
        ASSERT_EQ(second.outcome, MethodCallOutcome::Parsed) << written;
        std::string rewritten;
        ASSERT_TRUE(second.method->toXml(rewritten));
        EXPECT_EQ(rewritten, written);
        EXPECT_EQ(second.method->GetId(), first.method->GetId());

        RecordingCallback before;
        first.method->execute(before);
        RecordingCallback after;
        second.method->execute(after);
        EXPECT_EQ(Slots(before), row.slot);
        EXPECT_EQ(after.calls, before.calls);
    }
}

}  // namespace
