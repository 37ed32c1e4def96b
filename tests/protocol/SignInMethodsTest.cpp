/*
 * Exercises the three sign-in requests and their two answer classes. Each request is built through
 * its setter and checked against its exact written XML and the line RecordingCallback records when
 * it executes. Received parameter lists must match in exact count and type, and incomplete objects
 * must refuse to write. Answers are parsed through the request that awaits them; these answers
 * carry no id, so every parsed answer reports id 0, and both authenticate requests resolve to one
 * AuthenticateResponseMethod class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageCaseUtil.h"
#include "RecordingCallback.h"
#include "messages/session/AuthenticateMethod.h"
#include "messages/session/AuthenticateResponseMethod.h"
#include "messages/session/GetExtensionMethod.h"
#include "messages/session/GetExtensionResponseMethod.h"
#include "messages/session/SAuthenticateMethod.h"
#include "protocol/FaultResponseMethod.h"

namespace sign_in_methods_test {

using namespace msg;

namespace {

TEST(SignInMethodsTest, BuildWriteReadExecute) {
    // Each row gives a name, a factory for the built request, the exact expected document and the
    // line the callback should record. Rows that only pin the executed line leave the document
    // empty.
    const BuildCase rows[] = {
        {"sauthenticate",
         [] {
             auto m = std::make_unique<SAuthenticateMethod>();
             // The date's blanks pass unquoted into the recorded line, so the expected line seems
             // to hold more than three fields.
             m->setParams("201", "Mon Jan 05 09:03:07 2026", "0123456789abcdef0123456789abcdef");
             return m;
         },
         CallHead(MethodIndex::SAuthenticate) +
             WrittenParams(
                 {S("201"), S("Mon Jan 05 09:03:07 2026"), S("0123456789abcdef0123456789abcdef")}) +
             kCallTail,
         "OnSAuthenticate 201 Mon Jan 05 09:03:07 2026 0123456789abcdef0123456789abcdef"},
        {"authenticate",
         [] {
             auto m = std::make_unique<AuthenticateMethod>();
             // Only the written form is escaped: a<b&c goes out as a&lt;b&amp;c, yet the callback
             // receives the raw text again.
             m->setParams("201", "a<b&c");
             return m;
         },
         CallHead(MethodIndex::Authenticate) + WrittenParams({S("201"), S("a&lt;b&amp;c")}) +
             kCallTail,
         "OnAuthenticate 201 a<b&c"},
        {"getextension",
         [] {
             auto m = std::make_unique<GetExtensionMethod>();
             m->setParams("305");
             return m;
         },
         CallHead(MethodIndex::GetExtension) + WrittenParams({S("305")}) + kCallTail,
         "OnGetExtension 305"},
        {"setter called twice keeps the second values",
         [] {
             auto m = std::make_unique<SAuthenticateMethod>();
             m->setParams("1", "2", "3");
             // The second setParams replaces all three values rather than adding to them, as the
             // expected line shows.
             m->setParams("201", "t", "d");
             return m;
         },
         "", "OnSAuthenticate 201 t d"},
    };
    for (const BuildCase& row : rows) {
        CheckBuildCase(row);
    }
}

TEST(SignInMethodsTest, ReceivedRequests) {
    // Each row names the method index, the received params text, whether reading must succeed and
    // the expected line. The read fails on any count other than the exact one, on a wrong value
    // type such as an int digest, and on a trailing element after the params.
    const ReadCase rows[] = {
        {"sauthenticate with three strings", MethodIndex::SAuthenticate,
         Params({S("201"), S("t"), S("d")}), true, "OnSAuthenticate 201 t d"},
        {"sauthenticate with two", MethodIndex::SAuthenticate, Params({S("201"), S("t")}), false,
         ""},
        {"sauthenticate with a fourth", MethodIndex::SAuthenticate,
         Params({S("201"), S("t"), S("d"), S("x")}), false, ""},
        {"sauthenticate with an int digest", MethodIndex::SAuthenticate,
         Params({S("201"), S("t"), I(5)}), false, ""},
        {"authenticate with user only", MethodIndex::Authenticate, Params({S("201")}), false, ""},
        {"authenticate with both", MethodIndex::Authenticate, Params({S("201"), S("pw")}), true,
         "OnAuthenticate 201 pw"},
        {"getextension", MethodIndex::GetExtension, Params({S("305")}), true, "OnGetExtension 305"},
        {"getextension empty", MethodIndex::GetExtension, "", false, ""},
        {"getextension with trailing element", MethodIndex::GetExtension,
         Params({S("305")}) + "<extra/>", false, ""},
    };
    for (const ReadCase& row : rows) {
        CheckReadCase(row);
    }
}

TEST(SignInMethodsTest, IncompleteObjectsWriteNothing) {
    // A default-constructed request has no parameters set. toXml returns false and leaves out
    // untouched, yet execute still reaches the callback with two empty strings, recorded as the
    // name followed by two blanks.
    AuthenticateMethod partial;
    std::string out;
    EXPECT_FALSE(partial.toXml(out));
    EXPECT_EQ(out, "");
    RecordingCallback callback;
    partial.execute(callback);
    EXPECT_EQ(callback.Last(), "OnAuthenticate  ");

    SAuthenticateMethod empty;
    EXPECT_FALSE(empty.toXml(out));
    empty.execute(callback);
    GetExtensionMethod noExtension;
    EXPECT_FALSE(noExtension.toXml(out));
    noExtension.execute(callback);
    AuthenticateResponseMethod noResult;
    EXPECT_FALSE(noResult.toXml(out));
    EXPECT_EQ(out, "");
    // Only the Authenticate line is expected. The empty SAuthenticate and GetExtension requests
    // must execute without reaching any slot, and none of the failed toXml calls may have put
    // anything into out.
    EXPECT_EQ(callback.calls.size(), 1u);
}

TEST(SignInMethodsTest, AnswersMatchWithoutId) {
    // NotTaken means ParseResponse must return null; Typed means a typed answer whose result and
    // text are checked; Fault means a fault answer.
    enum Taken { NotTaken, Typed, Fault };
    struct Row {
        const char* name;
        std::unique_ptr<XmlRpcRequestMethod> request;
        std::string document;
        Taken taken;
        bool result;
        std::string text;
        std::string executed;
    };
    // Authenticate answers execute without recording anything, while the GetExtension answer
    // records its bool as 1. An answer missing its text yields no object at all, not even a fault,
    // and the fault answer executes as OnFault with id 0.
    Row rows[] = {
        {"sauthenticate accepted", std::make_unique<SAuthenticateMethod>(),
         ResponseDocument(Params({B(true), S("OK")})), Typed, true, "OK", ""},
        {"sauthenticate refused", std::make_unique<SAuthenticateMethod>(),
         ResponseDocument(Params({B(false), S("Invalid user")})), Typed, false, "Invalid user", ""},
        {"authenticate answer", std::make_unique<AuthenticateMethod>(),
         ResponseDocument(Params({B(true), S("OK")})), Typed, true, "OK", ""},
        {"getextension answer", std::make_unique<GetExtensionMethod>(),
         ResponseDocument(Params({B(true), S("Front Desk")})), Typed, true, "Front Desk",
         "OnGetExtensionResponse 1 Front Desk"},
        {"answer lacking its text", std::make_unique<SAuthenticateMethod>(),
         ResponseDocument(Params({B(true)})), NotTaken, false, "", ""},
        {"fault answer", std::make_unique<SAuthenticateMethod>(),
         "<methodResponse><fault>" +
             St({{"faultCode", I(1)}, {"faultString", S("Unknown XML RPC method")}}) +
             "</fault></methodResponse>",
         Fault, false, "", "OnFault 0 1 Unknown XML RPC method"},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<XmlRpcResponseMethod> answer =
            row.request->ParseResponse(row.document.c_str());
        if (row.taken == NotTaken) {
            EXPECT_FALSE(answer);
            continue;
        }
        ASSERT_TRUE(answer);
        // These requests carry no id, so even the fault answer reports 0.
        EXPECT_EQ(answer->GetId(), 0u);
        EXPECT_EQ(answer->IsFault(), row.taken == Fault);
        if (row.taken == Typed) {
            bool result = false;
            std::string text;
            // Answers to both SAuthenticate and Authenticate land in this branch and report the
            // Authenticate index.
            if (auto* a = dynamic_cast<AuthenticateResponseMethod*>(answer.get())) {
                EXPECT_EQ(a->GetMethodIndex(), MethodIndex::Authenticate);
                result = a->GetResult();
                text = a->GetText();
            } else if (auto* g = dynamic_cast<GetExtensionResponseMethod*>(answer.get())) {
                EXPECT_EQ(g->GetMethodIndex(), MethodIndex::GetExtension);
                result = g->GetResult();
                text = g->GetText();
            } else {
                // FAIL() is fatal and returns from the test body, so the rows after an unexpected
                // answer type are not run.
                FAIL() << "not a typed answer";
            }
            EXPECT_EQ(result, row.result);
            EXPECT_EQ(text, row.text);
        }
        RecordingCallback callback;
        answer->execute(callback);
        EXPECT_EQ(Joined(callback.calls), row.executed);
    }
}

TEST(SignInMethodsTest, AnswersWriteExactlyAndReadBack) {
    AuthenticateResponseMethod answer;
    answer.setParams(true, "OK");
    answer.SetId(0);  // an answer to a request without id never writes one
    std::string out;
    ASSERT_TRUE(answer.toXml(out));
    // With id 0 the document is just the head, the bool and text params, and the tail.
    EXPECT_EQ(out, kResponseHead + WrittenParams({B(true), S("OK")}) + kResponseTail);
    SAuthenticateMethod request;
    // Reading the answer back through an SAuthenticate request shows that either authenticate
    // request accepts it.
    auto back = request.ParseResponse(out.c_str());
    ASSERT_TRUE(back);
    auto* typed = dynamic_cast<AuthenticateResponseMethod*>(back.get());
    ASSERT_TRUE(typed);
    EXPECT_TRUE(typed->GetResult());
    EXPECT_EQ(typed->GetText(), "OK");

    GetExtensionResponseMethod extension;
    extension.setParams(false, "none");
    // out is cleared so that the next comparison sees only the extension answer.
    out.clear();
    ASSERT_TRUE(extension.toXml(out));
    EXPECT_EQ(out, kResponseHead + WrittenParams({B(false), S("none")}) + kResponseTail);

    // Both sign-in requests share the answer class and its row.
    auto fromAuth = AuthenticateMethod().newResponse(false);
    auto fromSAuth = SAuthenticateMethod().newResponse(false);
    EXPECT_TRUE(dynamic_cast<AuthenticateResponseMethod*>(fromAuth.get()));
    EXPECT_TRUE(dynamic_cast<AuthenticateResponseMethod*>(fromSAuth.get()));
    // The SAuthenticate request's answer still reports the Authenticate index.
    EXPECT_EQ(fromSAuth->GetMethodIndex(), MethodIndex::Authenticate);
    // Asking for the fault form gives a fault object rather than the typed answer.
    EXPECT_TRUE(SAuthenticateMethod().newResponse(true)->IsFault());
}

}  // namespace

}  // namespace sign_in_methods_test
