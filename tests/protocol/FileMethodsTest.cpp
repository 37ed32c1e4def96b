/*
 * Checks file and voice mail messages through the shared case helpers. Built requests must write
 * the expected document and read back into one callback line. Setters must refuse values that
 * cannot be sent and then write nothing, and received requests with wrong types or counts must be
 * refused. VMListArrived is checked for how each list element becomes a record. Answers are parsed
 * through the request's ParseResponse, which yields a typed answer, a fault or none, and typed
 * answers must hold their value before they write anything.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "MessageCaseUtil.h"
#include "MessageDocs.h"
#include "messages/files/DeleteVoiceMailMethod.h"
#include "messages/files/FileDeleteMethod.h"
#include "messages/files/FileDeleteResponseMethod.h"
#include "messages/files/FileTransferMethod.h"
#include "messages/files/FileTransferResponseMethod.h"
#include "messages/files/GetFilesMethod.h"
#include "messages/files/GetFilesResponseMethod.h"
#include "messages/files/GetVoiceMailSizeMethod.h"
#include "messages/files/GetVoiceMailSizeResponseMethod.h"
#include "messages/files/TransferVoiceMailMethod.h"
#include "messages/files/TransferVoiceMailResponseMethod.h"
#include "messages/files/VMListArrivedMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/WireLimits.h"

namespace file_methods_test {

using namespace msg;

namespace {

// Makes a T, sets its parameters, records a test failure if SetParams refuses them, and returns it
// as the base request type that build factories return. The method is returned even after a
// refusal.
template <class T, class... Args>
std::unique_ptr<XmlRpcRequestMethod> Built(Args... args) {
    auto method = std::make_unique<T>();
    EXPECT_TRUE(method->SetParams(args...));
    return method;
}

// Each executed line ends in the values or counts the callback got; for deletevmlist the 3 and the
// 1 are the number of message ids.
TEST(FileMethodsTest, WritesExactDocumentsThatReadBack) {
    const BuildCase rows[] = {
        {"getfileslist", [] { return Built<GetFilesMethod>(5, std::string("201")); },
         CallHead(MethodIndex::GetFiles) + WrittenParams({S("5"), S("201")}) + kCallTail,
         "OnGetFiles 5 201"},
        {"beginfiletransfer of a 900-byte ring-back sound",
         [] {
             // The size 900 is written as an int parameter after the file name.
             return Built<FileTransferMethod>(6, std::string("201"),
                                              std::string("Halyx_us_ring_back.wav"), 900);
         },
         CallHead(MethodIndex::FileTransfer) +
             WrittenParams({S("6"), S("201"), S("Halyx_us_ring_back.wav"), I(900)}) + kCallTail,
         "OnFileTransfer 6 201 Halyx_us_ring_back.wav 900"},
        {"deletefile",
         [] { return Built<FileDeleteMethod>(7, std::string("a"), std::string("b")); },
         CallHead(MethodIndex::FileDelete) + WrittenParams({S("7"), S("a"), S("b")}) + kCallTail,
         "OnFileDelete 7 a b"},
        {"deletevmlist of three messages",
         [] {
             // The three ids go out as one string joined by colons, 12:15:31, and come back as a
             // count of 3.
             return Built<DeleteVoiceMailMethod>(8, std::string("201"),
                                                 std::vector<int>{12, 15, 31});
         },
         CallHead(MethodIndex::DeleteVoiceMail) + WrittenParams({S("8"), S("201"), S("12:15:31")}) +
             kCallTail,
         "OnDeleteVoiceMail 8 201 3"},
        {"deletevmlist of one message",
         [] { return Built<DeleteVoiceMailMethod>(8, std::string("201"), std::vector<int>{7}); },
         CallHead(MethodIndex::DeleteVoiceMail) + WrittenParams({S("8"), S("201"), S("7")}) +
             kCallTail,
         "OnDeleteVoiceMail 8 201 1"},
        {"getvoicemailsize", [] { return Built<GetVoiceMailSizeMethod>(9, std::string("201"), 4); },
         CallHead(MethodIndex::GetVoiceMailSize) + WrittenParams({S("9"), S("201"), I(4)}) +
             kCallTail,
         "OnGetVoiceMailSize 9 201 4"},
        {"transfervoicemail",
         [] { return Built<TransferVoiceMailMethod>(10, std::string("201"), 4, 20480); },
         CallHead(MethodIndex::TransferVoiceMail) +
             WrittenParams({S("10"), S("201"), I(4), I(20480)}) + kCallTail,
         "OnTransferVoiceMail 10 201 4 20480"},
        {"vmlistarrived with no messages",
         [] { return Built<VMListArrivedMethod>(11, VoiceMailInfoList{}); },
         CallHead(MethodIndex::VMListArrived) +
             WrittenParams({S("11"), "<value><array><data>\r\n</data></array></value>"}) +
             kCallTail,
         "OnVMListArrived 11"},
    };
    // CheckBuildCase writes, compares and reads back each row.
    for (const BuildCase& row : rows) {
        CheckBuildCase(row);
    }
}

TEST(FileMethodsTest, SettersRefuseWhatCannotBeSent) {
    // An empty id list is refused, and the id 1 passed with it is not kept either, so HasId is
    // false and nothing is written.
    DeleteVoiceMailMethod deletion;
    EXPECT_FALSE(deletion.SetParams(1, "201", {}));
    EXPECT_FALSE(deletion.HasId());
    EXPECT_EQ(WrittenDoc(deletion), "");

    FileTransferMethod upload;
    // A negative size is refused and leaves the request unwritable.
    EXPECT_FALSE(upload.SetParams(1, "201", "x.wav", -1));
    EXPECT_EQ(WrittenDoc(upload), "");
    TransferVoiceMailMethod download;
    // One byte over kMaxTransferSize is refused, while the call after the next check shows the
    // limit itself is accepted.
    EXPECT_FALSE(download.SetParams(1, "201", 4, kMaxTransferSize + 1));
    EXPECT_EQ(WrittenDoc(download), "");
    EXPECT_TRUE(download.SetParams(1, "201", 4, kMaxTransferSize));
}

// Empty pieces in the colon-separated list are skipped: 3::5: gives two ids and an empty text
// gives none. An int in its place, an extra or missing parameter, or a size that is negative or
// over kMaxTransferSize makes the request unreadable.
TEST(FileMethodsTest, ReadsReceivedRequests) {
    const ReadCase rows[] = {
        {"deletevmlist with empty pieces", MethodIndex::DeleteVoiceMail,
         Params({S("8"), S("201"), S("3::5:")}), true, "OnDeleteVoiceMail 8 201 2"},
        {"deletevmlist with an empty id text", MethodIndex::DeleteVoiceMail,
         Params({S("8"), S("201"), S("")}), true, "OnDeleteVoiceMail 8 201 0"},
        {"deletevmlist with the ids as an int", MethodIndex::DeleteVoiceMail,
         Params({S("8"), S("201"), I(3)}), false, ""},
        {"getfileslist with a second extension", MethodIndex::GetFiles,
         Params({S("5"), S("201"), S("202")}), false, ""},
        {"getfileslist without extension", MethodIndex::GetFiles, Params({S("5")}), false, ""},
        {"beginfiletransfer with a negative size", MethodIndex::FileTransfer,
         Params({S("6"), S("201"), S("f"), I(-1)}), false, ""},
        {"beginfiletransfer with an oversized size", MethodIndex::FileTransfer,
         Params({S("6"), S("201"), S("f"), I(kMaxTransferSize + 1LL)}), false, ""},
        {"transfervoicemail with a negative size", MethodIndex::TransferVoiceMail,
         Params({S("6"), S("201"), I(1), I(-20)}), false, ""},
        {"getvoicemailsize with a string message id", MethodIndex::GetVoiceMailSize,
         Params({S("6"), S("201"), S("1")}), false, ""},
        {"vmlistarrived without its array", MethodIndex::VMListArrived, Params({S("6")}), false,
         ""},
    };
    for (const ReadCase& row : rows) {
        CheckReadCase(row);
    }
    // The count alone cannot tell which ids were kept, so the same document is received once more
    // to compare the ids themselves, 3 and 5.
    DetailCallback callback;
    ASSERT_TRUE(
        Receive(CallDocument(MethodIndex::DeleteVoiceMail, Params({S("8"), S("201"), S("3::5:")})),
                callback));
    EXPECT_EQ(callback.mailIds, (std::vector<int>{3, 5}));
}

// Five elements arrive: a full message, a string, and three structs with missing, lower-case,
// wrongly typed or out of range members. Each struct starts from a default record, so the second
// equals a default with only MsgID set rather than inheriting 4800 from the first.
TEST(VMListArrivedMethodTest, EveryMessageIsReadIntoAFreshRecord) {
    std::string list = A({
        St({{"MsgID", I(1)},
            {"State", I(258)},
            {"Type", I(3)},
            {"StartTime", I(-1)},
            {"Duration", I(30)},
            {"Size", I(4800)},
            {"Owner", S("201")}}),
        S("not a message"),
        St({{"MsgID", I(2)}, {"Owner", I(5)}}),  // no size: must not inherit 4800
        St({{"msgid", I(3)}, {"Size", I(-5)}, {"StartTime", S("7")}}),
        St({{"MsgID", I(4)}, {"Size", I(kMaxTransferSize + 1LL)}, {"Type", I(511)}}),
    });
    DetailCallback callback;
    ASSERT_TRUE(
        Receive(CallDocument(MethodIndex::VMListArrived, Params({S("6"), list})), callback));
    // Four records, because the string element is not a struct and is dropped.
    ASSERT_EQ(callback.voiceMails.size(), 4u);
    const VoiceMailInfo& first = callback.voiceMails[0];
    EXPECT_EQ(first.msgId, 1);
    // State 258 arrives as 2, and the last message's Type 511 arrives as 255.
    EXPECT_EQ(first.state, 2u);
    EXPECT_EQ(first.type, 3);
    EXPECT_EQ(first.startTime, -1);
    EXPECT_EQ(first.duration, 30);
    EXPECT_EQ(first.size, 4800);
    EXPECT_EQ(first.owner, "201");
    // Owner given as an int is ignored, so apart from MsgID this record must equal a default
    // VoiceMailInfo.
    VoiceMailInfo second;
    second.msgId = 2;
    EXPECT_EQ(callback.voiceMails[1], second);
    VoiceMailInfo third;
    third.msgId = 3;  // member names ignore case; a negative size is no size
    EXPECT_EQ(callback.voiceMails[2], third);
    // A size above kMaxTransferSize is dropped to 0 rather than kept.
    EXPECT_EQ(callback.voiceMails[3].size, 0);
    EXPECT_EQ(callback.voiceMails[3].type, 255);
}

// Writes two records and reads them back through the full receive path. The second has a negative
// start time, a type of 255 and an empty owner, and it must come back unchanged.
TEST(VMListArrivedMethodTest, ListRoundTrips) {
    VoiceMailInfoList messages(2);
    messages[0] = {7, 1, 2, 1700000000, 12, 9600, 0, "201"};
    messages[1] = {8, 0, 255, -3, 0, 0, 0, ""};
    VMListArrivedMethod method;
    ASSERT_TRUE(method.SetParams(44, messages));
    DetailCallback callback;
    ASSERT_TRUE(Receive(WrittenDoc(method), callback));
    EXPECT_EQ(callback.Last(), "OnVMListArrived 44");
    EXPECT_EQ(callback.voiceMails, messages);
}

// What ParseResponse makes of an answer document to a request.
struct AnswerCase {
    const char* name;
    // Makes a fresh request whose ParseResponse reads the row's answer.
    std::function<std::unique_ptr<XmlRpcRequestMethod>()> request;
    std::string params;
    const std::type_info* type;  // null: no answer object
    // Runs after the type check on rows that need a closer look; null skips it.
    std::function<void(const XmlRpcResponseMethod&)> check;
};

// Parses a response document built from the row's params with the request's own ParseResponse. A
// null answer must go with a null expected type. Otherwise the dynamic type must match, and the
// answer must carry the request's method index.
void CheckAnswer(const AnswerCase& row) {
    SCOPED_TRACE(row.name);
    auto request = row.request();
    auto answer = request->ParseResponse(ResponseDocument(row.params).c_str());
    ASSERT_EQ(answer != nullptr, row.type != nullptr);
    if (!answer) {
        return;
    }
    // typeid of the dereferenced pointer gives the most derived type, so a plain
    // XmlRpcResponseMethod and a FaultResponseMethod are told apart.
    EXPECT_EQ(typeid(*answer), *row.type);
    EXPECT_EQ(answer->GetMethodIndex(), request->GetMethodIndex());
    if (row.check) {
        row.check(*answer);
    }
}

// The reference form of dynamic_cast throws std::bad_cast on a wrong type, so a check against the
// wrong answer class fails by exception instead of reading through a bad pointer.
template <class T>
const T& As(const XmlRpcResponseMethod& answer) {
    return dynamic_cast<const T&>(answer);
}

// A wrongly typed or missing value gives a FaultResponseMethod, and a missing id gives no answer.
// A size of 0 still counts as present, and an oversized size is read as it is.
TEST(FileMethodsTest, ReadsTypedAnswers) {
    auto files = [] { return std::make_unique<GetFilesMethod>(); };
    auto size = [] { return std::make_unique<GetVoiceMailSizeMethod>(); };
    auto upload = [] { return std::make_unique<FileTransferMethod>(); };
    auto download = [] { return std::make_unique<TransferVoiceMailMethod>(); };
    auto deletion = [] { return std::make_unique<FileDeleteMethod>(); };
    auto vmlist = [] { return std::make_unique<VMListArrivedMethod>(); };
    const AnswerCase rows[] = {
        {"file names skip other types", files, Params({S("5"), A({S("A"), I(7), S("B")})}),
         &typeid(GetFilesResponseMethod),
         [](const XmlRpcResponseMethod& a) {
             // Non-string names are skipped, leaving A and B, which JoinedNames returns joined by
             // a colon.
             EXPECT_EQ(a.GetId(), 5u);
             EXPECT_EQ(As<GetFilesResponseMethod>(a).JoinedNames(), "A:B");
         }},
        {"file names as a string", files, Params({S("5"), S("A:B")}), &typeid(FaultResponseMethod),
         nullptr},
        {"a size", size, Params({S("9"), I(20480)}), &typeid(GetVoiceMailSizeResponseMethod),
         [](const XmlRpcResponseMethod& a) {
             EXPECT_EQ(As<GetVoiceMailSizeResponseMethod>(a).GetSize(), 20480);
         }},
        {"a size of 0", size, Params({S("9"), I(0)}), &typeid(GetVoiceMailSizeResponseMethod),
         [](const XmlRpcResponseMethod& a) {
             EXPECT_TRUE(As<GetVoiceMailSizeResponseMethod>(a).HasSize());
             EXPECT_EQ(As<GetVoiceMailSizeResponseMethod>(a).GetSize(), 0);
         }},
        {"a size as a string", size, Params({S("9"), S("20480")}), &typeid(FaultResponseMethod),
         nullptr},
        {"a negative size", size, Params({S("9"), I(-1)}), &typeid(FaultResponseMethod),
         [](const XmlRpcResponseMethod& a) { EXPECT_EQ(a.GetId(), 9u); }},
        // Read as it is: the download refuses it and says why.
        {"an oversized size", size, Params({S("9"), I(kMaxTransferSize + 1LL)}),
         &typeid(GetVoiceMailSizeResponseMethod),
         [](const XmlRpcResponseMethod& a) {
             EXPECT_EQ(As<GetVoiceMailSizeResponseMethod>(a).GetSize(), kMaxTransferSize + 1);
         }},
        {"no size", size, Params({S("9")}), &typeid(FaultResponseMethod), nullptr},
        {"no id", size, Params({I(5)}), nullptr, nullptr},
        {"upload done", upload, Params({S("6"), B(true)}), &typeid(FileTransferResponseMethod),
         [](const XmlRpcResponseMethod& a) {
             EXPECT_TRUE(As<FileTransferResponseMethod>(a).Succeeded());
         }},
        {"download failed", download, Params({S("6"), B(false)}),
         &typeid(TransferVoiceMailResponseMethod),
         [](const XmlRpcResponseMethod& a) {
             EXPECT_TRUE(As<TransferVoiceMailResponseMethod>(a).HasResult());
             EXPECT_FALSE(As<TransferVoiceMailResponseMethod>(a).Succeeded());
         }},
        {"deletion done", deletion, Params({S("6"), B(true)}), &typeid(FileDeleteResponseMethod),
         nullptr},
        {"a result as an int", upload, Params({S("6"), I(1)}), &typeid(FaultResponseMethod),
         nullptr},
        {"the plain answer to a list", vmlist, Params({S("6")}), &typeid(XmlRpcResponseMethod),
         nullptr},
    };
    for (const AnswerCase& row : rows) {
        CheckAnswer(row);
    }
}

TEST(FileMethodsTest, TypedAnswersNeedTheirValueToBeWritten) {
    GetVoiceMailSizeMethod request;
    // The answer made by newResponse(false) has no size, so writing it yields nothing.
    auto automatic = request.newResponse(false);
    automatic->SetId(9);
    EXPECT_EQ(WrittenDoc(*automatic), "");  // so a received request goes unanswered

    GetVoiceMailSizeResponseMethod answer;
    answer.SetId(9);
    // With a size set, the answer writes the id and the size as an int between the response head
    // and tail.
    answer.SetSize(20480);
    EXPECT_EQ(WrittenDoc(answer),
              std::string(kResponseHead) + WrittenParams({S("9"), I(20480)}) + kResponseTail);
    // Parsing that written answer with the request gives back the typed answer and its size.
    auto read = request.ParseResponse(WrittenDoc(answer).c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(As<GetVoiceMailSizeResponseMethod>(*read).GetSize(), 20480);
}

}  // namespace

}  // namespace file_methods_test
