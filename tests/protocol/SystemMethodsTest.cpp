/*
 * Checks the session-level system requests in both directions. Requests built in code must write
 * exact call documents that read back to the expected callback record. Received documents with a
 * wrong count, type or size of parameters must be refused. The automatic answers must write
 * nothing. Typed answer documents must parse into the matching answer class, or into a fault. The
 * case tables go through the shared CheckBuildCase and CheckReadCase helpers, while the answer
 * tests call newResponse and ParseResponse directly on requests made by WithId.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "MessageCaseUtil.h"
#include "MessageDocs.h"
#include "messages/session/ConfigurationUpdateMethod.h"
#include "messages/session/ConfigurationUpdateResponseMethod.h"
#include "messages/session/GetGlobalSpeedDialInfoMethod.h"
#include "messages/session/GetPrsListInfoMethod.h"
#include "messages/session/GetSystemInfoMethod.h"
#include "messages/session/GetSystemInfoResponseMethod.h"
#include "messages/session/GlobalSpeedDialInfoResponseMethod.h"
#include "messages/session/GlobalSpeedDialResponseMethod.h"
#include "messages/session/PrsListInfoResponseMethod.h"
#include "messages/session/TransferGlobalSpeedDialMethod.h"
#include "messages/session/TransferPrsListMethod.h"
#include "messages/session/TransferPrsListResponseMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/WireLimits.h"

namespace system_methods_test {

using namespace msg;

namespace {

// Builds a default T and stamps an id on it, returning it as the common request base so rows of
// different classes fit one array; the id-only requests need nothing more before they can be
// written.
template <class T>
std::unique_ptr<XmlRpcRequestMethod> WithId(uint64_t id) {
    auto method = std::make_unique<T>();
    method->SetId(id);
    return method;
}

TEST(SystemMethodsTest, WritesExactDocumentsThatReadBack) {
    const BuildCase rows[] = {
        {"getglobalsd is id only", [] { return WithId<GetGlobalSpeedDialInfoMethod>(3); },
         CallHead(MethodIndex::GetGlobalSpeedDialInfo) + WrittenParams({S("3")}) + kCallTail,
         "OnGetGlobalSpeedDialInfo 3"},
        {"transferglobalsd of a 900-byte file",
         [] {
             auto m = std::make_unique<TransferGlobalSpeedDialMethod>();
             // SetParams reports whether the values were accepted; the row's document shows the 0
             // flag written as boolean false and 900 as an int.
             EXPECT_TRUE(m->SetParams(4, 0, 900));
             return m;
         },
         CallHead(MethodIndex::TransferGlobalSpeedDial) +
             WrittenParams({S("4"), B(false), I(900)}) + kCallTail,
         "OnTransferGlobalSpeedDial 4 0 900"},
        {"getprslist is id only", [] { return WithId<GetPrsListInfoMethod>(5); },
         CallHead(MethodIndex::GetPrsListInfo) + WrittenParams({S("5")}) + kCallTail,
         "OnGetPrsListInfo 5"},
        {"xferprslist",
         [] {
             auto m = std::make_unique<TransferPrsListMethod>();
             EXPECT_TRUE(m->SetParams(6, 1234));
             return m;
         },
         CallHead(MethodIndex::TransferPrsList) + WrittenParams({S("6"), I(1234)}) + kCallTail,
         "OnTransferPrsList 6 1234"},
        {"configurationupdate",
         [] {
             auto m = std::make_unique<ConfigurationUpdateMethod>();
             EXPECT_TRUE(m->SetParams(7, "dialplan", -2));
             return m;
         },
         CallHead(MethodIndex::ConfigurationUpdate) +
             WrittenParams({S("7"), S("dialplan"), I(-2)}) + kCallTail,
         "OnConfigurationUpdate 7 dialplan -2"},
        {"getsysteminfo", [] { return WithId<GetSystemInfoMethod>(8); },
         CallHead(MethodIndex::GetSystemInfo) + WrittenParams({S("8")}) + kCallTail,
         "OnGetSystemInfo 8"},
    };
    for (const BuildCase& row : rows) {
        CheckBuildCase(row);
    }

    TransferGlobalSpeedDialMethod speedDial;
    // A negative size is refused, and the refused request writes an empty document rather than a
    // call carrying that size.
    EXPECT_FALSE(speedDial.SetParams(1, 0, -900));
    EXPECT_EQ(WrittenDoc(speedDial), "");
    TransferPrsListMethod prsList;
    // One past kMaxTransferSize is refused the same way, so the limit holds when writing as well
    // as in the reading row below.
    EXPECT_FALSE(prsList.SetParams(1, kMaxTransferSize + 1));
    EXPECT_EQ(WrittenDoc(prsList), "");
}

TEST(SystemMethodsTest, ReadsReceivedRequests) {
    // Every row expects the received document to be refused: one parameter too many or too few, an
    // int where the boolean flag belongs, a negative size, or a size one past the limit
    // (kMaxTransferSize + 1LL does the addition in long long). No callback record is expected for
    // any of them.
    const ReadCase rows[] = {
        {"getprslist with a second param", MethodIndex::GetPrsListInfo, Params({S("5"), S("6")}),
         false, ""},
        {"getsysteminfo without params", MethodIndex::GetSystemInfo, "", false, ""},
        {"transferglobalsd with an int flag", MethodIndex::TransferGlobalSpeedDial,
         Params({S("4"), I(0), I(900)}), false, ""},
        {"transferglobalsd with a negative size", MethodIndex::TransferGlobalSpeedDial,
         Params({S("4"), B(false), I(-900)}), false, ""},
        {"xferprslist with an oversized size", MethodIndex::TransferPrsList,
         Params({S("4"), I(kMaxTransferSize + 1LL)}), false, ""},
        {"xferprslist without size", MethodIndex::TransferPrsList, Params({S("4")}), false, ""},
        {"configurationupdate without number", MethodIndex::ConfigurationUpdate,
         Params({S("4"), S("x")}), false, ""},
        {"configurationupdate with a further param", MethodIndex::ConfigurationUpdate,
         Params({S("4"), S("x"), I(1), I(2)}), false, ""},
    };
    for (const ReadCase& row : rows) {
        CheckReadCase(row);
    }
}

TEST(SystemMethodsTest, AutomaticAnswersCannotBeWritten) {
    // The typed answers need their values, so the console sends nothing to these requests.
    std::unique_ptr<XmlRpcRequestMethod> requests[] = {
        WithId<GetGlobalSpeedDialInfoMethod>(1), WithId<TransferGlobalSpeedDialMethod>(1),
        WithId<GetPrsListInfoMethod>(1),         WithId<TransferPrsListMethod>(1),
        WithId<ConfigurationUpdateMethod>(1),    WithId<GetSystemInfoMethod>(1),
    };
    for (const auto& request : requests) {
        // All six requests share this loop, so the method name labels any failure.
        SCOPED_TRACE(request->GetMethodName());
        // newResponse(false) gives the non-fault answer, which must carry the request's method
        // index so it pairs with the same row.
        auto answer = request->newResponse(false);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->IsFault());
        EXPECT_EQ(answer->GetMethodIndex(), request->GetMethodIndex());
        // The id is set so that the empty document cannot come from a missing id.
        answer->SetId(1);
        EXPECT_EQ(WrittenDoc(*answer), "");
        // With true, the same request yields a fault answer instead.
        EXPECT_TRUE(request->newResponse(true)->IsFault());
    }
}

TEST(SystemMethodsTest, ReadsTypedAnswers) {
    // Pairs a request with the parameters of a response document and the exact dynamic class the
    // parse must produce; a pointer is kept because type_info cannot be copied.
    struct Row {
        const char* name;
        std::unique_ptr<XmlRpcRequestMethod> request;
        std::string params;
        const std::type_info* type;
    };
    // A size sent as a string, a negative size and a system info with one text instead of two all
    // parse into FaultResponseMethod rather than failing, so each row still gets an answer with id
    // 1.
    Row rows[] = {
        {"speed-dial size", WithId<GetGlobalSpeedDialInfoMethod>(1), Params({S("1"), I(4096)}),
         &typeid(GlobalSpeedDialInfoResponseMethod)},
        {"presence-status size", WithId<GetPrsListInfoMethod>(1), Params({S("1"), I(0)}),
         &typeid(PrsListInfoResponseMethod)},
        {"presence-status size as a string", WithId<GetPrsListInfoMethod>(1),
         Params({S("1"), S("10")}), &typeid(FaultResponseMethod)},
        {"negative speed-dial size", WithId<GetGlobalSpeedDialInfoMethod>(1),
         Params({S("1"), I(-4096)}), &typeid(FaultResponseMethod)},
        {"speed-dial transfer", WithId<TransferGlobalSpeedDialMethod>(1), Params({S("1"), B(true)}),
         &typeid(GlobalSpeedDialResponseMethod)},
        {"presence-status transfer", WithId<TransferPrsListMethod>(1), Params({S("1"), B(false)}),
         &typeid(TransferPrsListResponseMethod)},
        {"configuration taken", WithId<ConfigurationUpdateMethod>(1), Params({S("1"), B(true)}),
         &typeid(ConfigurationUpdateResponseMethod)},
        {"system info", WithId<GetSystemInfoMethod>(1), Params({S("1"), S("a"), S("b")}),
         &typeid(GetSystemInfoResponseMethod)},
        {"system info with one text", WithId<GetSystemInfoMethod>(1), Params({S("1"), S("a")}),
         &typeid(FaultResponseMethod)},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        // ResponseDocument wraps the parameters into a full response; the c_str pointer stays
        // valid for the call because the temporary string lives to the end of the full expression.
        auto answer = row.request->ParseResponse(ResponseDocument(row.params).c_str());
        ASSERT_TRUE(answer);
        EXPECT_EQ(typeid(*answer), *row.type);
        EXPECT_EQ(answer->GetId(), 1u);
        RecordingCallback callback;
        answer->execute(callback);
        EXPECT_TRUE(callback.calls.empty());  // answers report nothing
    }

    // The typed system-info answer exposes both texts and writes them back as the same three
    // parameters, id first, then first and second text.
    GetSystemInfoMethod request;
    auto answer = request.ParseResponse(ResponseDocument(Params({S("1"), S("a"), S("b")})).c_str());
    const auto& info = dynamic_cast<const GetSystemInfoResponseMethod&>(*answer);
    EXPECT_EQ(info.GetFirst(), "a");
    EXPECT_EQ(info.GetSecond(), "b");
    EXPECT_EQ(WrittenDoc(info),
              std::string(kResponseHead) + WrittenParams({S("1"), S("a"), S("b")}) + kResponseTail);

    TransferPrsListMethod transfer;
    auto result = transfer.ParseResponse(ResponseDocument(Params({S("1"), B(false)})).c_str());
    // A false transfer flag reads as a result that is present but not successful; HasResult
    // reports that the flag was read even though it is false.
    EXPECT_FALSE(dynamic_cast<const TransferPrsListResponseMethod&>(*result).Succeeded());
    EXPECT_TRUE(dynamic_cast<const TransferPrsListResponseMethod&>(*result).HasResult());
}

}  // namespace

}  // namespace system_methods_test
