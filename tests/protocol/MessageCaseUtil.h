#pragma once

// Builders for the parameter lists of received documents and the common steps of the message
// family tables: write, read back through ParseMethodCall or ParseResponse, execute, compare.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingCallback.h"
#include "messages/ParseMethodCall.h"
#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "protocol/XmlRpcResponseMethod.h"

namespace msg {

// Value texts.
inline std::string S(const std::string& text) {
    return "<value><string>" + text + "</string></value>";
}
inline std::string I(long long number) {
    return "<value><int>" + std::to_string(number) + "</int></value>";
}
inline std::string B(bool on) {
    return std::string("<value><boolean>") + (on ? "1" : "0") + "</boolean></value>";
}
inline std::string D(double number) {
    return "<value><double>" + std::to_string(number) + "</double></value>";
}
inline std::string A(std::initializer_list<std::string> elements) {
    std::string text = "<value><array><data>";
    for (const std::string& element : elements) {
        text += element;
    }
    return text + "</data></array></value>";
}
inline std::string St(std::initializer_list<std::pair<std::string, std::string>> members) {
    std::string text = "<value><struct>";
    for (const auto& [name, value] : members) {
        text += "<member><name>" + name + "</name>" + value + "</member>";
    }
    return text + "</struct></value>";
}

// One "param" per value.
inline std::string Params(std::initializer_list<std::string> values) {
    std::string text;
    for (const std::string& value : values) {
        text += "<param>" + value + "</param>";
    }
    return text;
}

inline std::string CallDocument(int index, const std::string& params) {
    return std::string("<?xml version=\"1.0\"?><methodCall><methodName>") + GetMethodName(index) +
           "</methodName><params>" + params + "</params></methodCall>";
}

inline std::string ResponseDocument(const std::string& params) {
    return "<?xml version=\"1.0\"?><methodResponse><params>" + params +
           "</params></methodResponse>";
}

// The document head of a written request, up to and including "<params>" CR LF.
inline std::string CallHead(int index) {
    return std::string("<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>") +
           GetMethodName(index) + "</methodName>\r\n<params>\r\n";
}
inline const char* kCallTail = "</params>\r\n</methodCall>\r\n\r\n";
inline const char* kResponseHead = "<?xml version=\"1.0\"?>\r\n<methodResponse>\r\n<params>\r\n";
inline const char* kResponseTail = "</params>\r\n</methodResponse>\r\n\r\n";

// One written "param" per value text, each value line ended by CR LF as the writer does it.
inline std::string WrittenParams(std::initializer_list<std::string> values) {
    std::string text;
    for (const std::string& value : values) {
        text += "<param>\r\n" + value + "\r\n</param>\r\n";
    }
    return text;
}

// Reads a received call and executes it; parsed is false when the document is not accepted.
template <class Callback = RecordingCallback>
struct Received {
    bool parsed = false;
    Callback callback;
};

template <class Callback = RecordingCallback>
Received<Callback> ReceiveCall(const std::string& document) {
    Received<Callback> result;
    ParsedMethodCall call = ParseMethodCall(document.c_str());
    if (call.outcome == MethodCallOutcome::Parsed && call.method) {
        result.parsed = true;
        call.method->execute(result.callback);
    }
    return result;
}

// The calls recorded, joined by " | ", so a table row can state them as one text.
inline std::string Joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls) {
        if (!text.empty()) {
            text += " | ";
        }
        text += call;
    }
    return text;
}

// One row of a family table for a message the setter builds: written must equal document (when
// given), the written text must read back as the same class and execute to executed.
struct BuildCase {
    const char* name;
    std::function<std::unique_ptr<XmlRpcRequestMethod>()> build;
    std::string document;  // exact written document; empty: not compared
    std::string executed;  // what the read-back message delivers ("" = nothing)
};

template <class Callback = RecordingCallback>
void CheckBuildCase(const BuildCase& row) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<XmlRpcRequestMethod> built = row.build();
    ASSERT_TRUE(built);
    std::string out;
    ASSERT_TRUE(built->toXml(out));
    if (!row.document.empty()) {
        EXPECT_EQ(out, row.document);
    }
    ParsedMethodCall call = ParseMethodCall(out.c_str());
    ASSERT_EQ(call.outcome, MethodCallOutcome::Parsed) << out;
    EXPECT_EQ(call.method->GetMethodIndex(), built->GetMethodIndex());
    EXPECT_EQ(typeid(*call.method), typeid(*built));
    EXPECT_EQ(call.method->GetId(), built->GetId());
    Callback callback;
    call.method->execute(callback);
    EXPECT_EQ(Joined(callback.calls), row.executed);
}

// One row for a received document: whether it reads and what executing it delivers.
struct ReadCase {
    const char* name;
    int index;
    std::string params;
    bool reads;
    std::string executed;
    // A message that reads is written again and must read back to the same delivery.
    bool rewrites = true;
};

template <class Callback = RecordingCallback>
void CheckReadCase(const ReadCase& row) {
    SCOPED_TRACE(row.name);
    ParsedMethodCall call = ParseMethodCall(CallDocument(row.index, row.params).c_str());
    ASSERT_EQ(call.outcome, row.reads ? MethodCallOutcome::Parsed : MethodCallOutcome::Unsupported);
    if (!row.reads) {
        return;
    }
    EXPECT_EQ(call.method->GetMethodIndex(), row.index);
    Callback callback;
    call.method->execute(callback);
    EXPECT_EQ(Joined(callback.calls), row.executed);
    if (!row.rewrites) {
        return;
    }
    std::string out;
    ASSERT_TRUE(call.method->toXml(out));
    ParsedMethodCall again = ParseMethodCall(out.c_str());
    ASSERT_EQ(again.outcome, MethodCallOutcome::Parsed) << out;
    Callback second;
    again.method->execute(second);
    EXPECT_EQ(Joined(second.calls), row.executed) << out;
}

}  // namespace msg

// A party read from its address text, as the exchange writes it.
inline PartyInfo Party(const std::string& address) {
    PartyInfo party;
    EXPECT_TRUE(party.Parse(address)) << address;
    return party;
}
