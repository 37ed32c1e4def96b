// Documents written here are read by Python's standard xmlrpc.client, and documents it writes are
// read here with the same values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingCallback.h"
#include "messages/ParseMethodCall.h"
#include "messages/calls/CloseCallMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/MethodTable.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueBase64.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueDateTime.h"
#include "xmlrpc/XmlRpcValueDouble.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"
#include "xmlrpc/XmlRpcValueStruct.h"

namespace fs = std::filesystem;

namespace {

// HALYX_TEST_DATA names the data directory; the script is run with a "dump" or "load" argument by
// RunPython.
const std::string kScript = std::string(HALYX_TEST_DATA) + "/xmlrpc_interop.py";

// Writes two lowercase hex digits per byte, high nibble first, e.g. "12" becomes "3132". Strings
// with commas, brackets or control bytes then cannot clash with the separators Canon uses.
std::string Hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Drops CR, LF, space and tab, so base64 text compares equal however either side wraps it into
// lines.
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t') {
            out += c;
        }
    }
    return out;
}

// The canonical text the Python side prints for the same values.
std::string Canon(const XmlRpcValue& value) {
    // Tags each value with its type: i:, b:1 or b:0, d: with 17 significant digits (enough to tell
    // any two doubles apart), s: with hex, t: with the raw date text, and 6: with unwrapped
    // base64. For example, an array of Int 1 and an empty array gives "[i:1,[]]".
    char number[64];
    switch (value.Type()) {
        case XmlRpcTypeInt:
            return "i:" + std::to_string(static_cast<const XmlRpcValueInt&>(value).Get());
        case XmlRpcTypeBool:
            return std::string("b:") +
                   (static_cast<const XmlRpcValueBool&>(value).Get() ? "1" : "0");
        case XmlRpcTypeDouble:
            std::snprintf(number, sizeof(number), "d:%.17g",
                          static_cast<const XmlRpcValueDouble&>(value).Get());
            return number;
        case XmlRpcTypeString:
            return "s:" + Hex(static_cast<const XmlRpcValueString&>(value).Get());
        case XmlRpcTypeDateTime:
            return "t:" + static_cast<const XmlRpcValueString&>(value).Get();
        case XmlRpcTypeBase64:
            return "6:" + WithoutBlanks(static_cast<const XmlRpcValueString&>(value).Get());
        case XmlRpcTypeArray: {
            const auto& array = static_cast<const XmlRpcValueArray&>(value);
            std::string out = "[";
            for (size_t i = 0; i < array.Size(); ++i) {
                out += (i ? "," : "") + Canon(*array.At(i));
            }
            return out + "]";
        }
        // Members keep their order and their names are not hex-encoded, e.g. {x=s:79}.
        case XmlRpcTypeStruct: {
            const auto& s = static_cast<const XmlRpcValueStruct&>(value);
            std::string out = "{";
            for (size_t i = 0; i < s.Size(); ++i) {
                out += (i ? "," : "") + s.At(i).name + "=" + Canon(*s.At(i).value);
            }
            return out + "}";
        }
    }
    // Reached only for a type outside the cases above, so a mismatch shows up as "?".
    return "?";
}

// Formats a whole param list like an array, e.g. "[s:3132,i:3]" for the closecall params.
std::string Canon(const std::vector<std::unique_ptr<XmlRpcValue>>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        out += (i ? "," : "") + Canon(*values[i]);
    }
    return out + "]";
}

// A message that carries any parameters, to move whole value trees across.
class AnyAnswer : public XmlRpcResponseMethod {
public:
    // Borrows CreateCall's index only to have a method number; its parsing accepts any value tree.
    AnyAnswer() : XmlRpcResponseMethod(MethodIndex::CreateCall) {}
    bool parseParams(XMLNavigator& nav) override {
        ParamReader params(nav);
        for (;;) {
            std::unique_ptr<XmlRpcValue> value;
            // A false return rejects the whole document.
            if (!params.Any(value, false)) {
                return false;
            }
            // A null value with a true return means the params ended; End then decides whether the
            // tail is acceptable.
            if (!value) {
                return params.End();
            }
            values.push_back(std::move(value));
        }
    }
    std::vector<std::unique_ptr<XmlRpcValue>> values;
};

class AnyRequest : public XmlRpcRequestMethod {
public:
    AnyRequest() : XmlRpcRequestMethod(MethodIndex::CreateCall) {}
    // Writes nothing more when the base toXml fails, and stops at the first value WriteParam
    // cannot write.
    bool toXml(std::string& out) const override {
        if (!XmlRpcMethod::toXml(out)) {
            return false;
        }
        WriteHeader(out);
        out += "<params>\r\n";
        for (const auto& value : values) {
            if (!WriteParam(out, value.get())) {
                return false;
            }
        }
        out += "</params>\r\n</methodCall>\r\n\r\n";
        return true;
    }
    // Only used to write and to parse responses, so reading one as a call is refused.
    bool parseParams(XMLNavigator&) override { return false; }
    void execute(IRpcCallback&) override {}
    // A fault is parsed with MakeFault's type, and anything else as an AnyAnswer that keeps every
    // value.
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override {
        if (fault) {
            return MakeFault();
        }
        return std::make_unique<AnyAnswer>();
    }
    std::vector<std::unique_ptr<XmlRpcValue>> values;
};

class InteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips when python3 or its xmlrpc.client module is missing; dir_ then stays empty, so
        // TearDown removes nothing.
        if (std::system("python3 -c 'import xmlrpc.client' >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "python3 is not available";
        }
        // mkdtemp replaces the X characters in place, so the array must be writable and afterwards
        // holds the created path.
        char pattern[] = "/tmp/halyx-interop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }

    std::vector<std::string> RunPython(const std::string& args) {
        // Each argument is wrapped in single quotes by the callers, so paths are passed to the
        // shell as single words.
        std::string command = "python3 '" + kScript + "' " + args;
        std::vector<std::string> lines;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return lines;
        }
        char buffer[65536];
        // Collects stdout line by line without the trailing newline. If popen fails, an empty list
        // comes back and the size checks fail.
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        // A nonzero exit status from the script fails the test, with the command in the message.
        EXPECT_EQ(pclose(pipe), 0) << command;
        return lines;
    }

    // Reads a file the script wrote into dir_, byte for byte.
    std::string ReadFile(const std::string& name) {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string WriteFile(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        // The temporary stream is flushed and closed at the end of the statement, before the path
        // is handed to Python.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string dir_;
};

TEST_F(InteropTest, PythonDocumentsReadWithTheSameValues) {
    // The dump writes the files read below into dir_: two closecall calls, an answer, its expected
    // canonical text and a fault.
    RunPython("dump '" + dir_ + "'");

    ParsedMethodCall call = ParseMethodCall(ReadFile("closecall.xml").c_str());
    ASSERT_EQ(call.outcome, MethodCallOutcome::Parsed);
    RecordingCallback callback;
    call.method->execute(callback);
    // The same callback collects both executions in order; the document with only an id records
    // reason 0.
    call = ParseMethodCall(ReadFile("closecall_id_only.xml").c_str());
    ASSERT_EQ(call.outcome, MethodCallOutcome::Parsed);
    call.method->execute(callback);
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"OnCloseCall 12 4", "OnCloseCall 99 0"}));

    AnyRequest request;
    // The parsed values must print exactly as the script's expected file, with no trailing
    // newline.
    auto answer = request.ParseResponse(ReadFile("answer_values.xml").c_str());
    ASSERT_TRUE(answer);
    ASSERT_FALSE(answer->IsFault());
    EXPECT_EQ(Canon(static_cast<AnyAnswer&>(*answer).values), ReadFile("answer_values.expected"));

    auto fault = request.ParseResponse(ReadFile("fault.xml").c_str());
    ASSERT_TRUE(fault);
    ASSERT_TRUE(fault->IsFault());
    fault->execute(callback);
    // Entities in the fault text are decoded before it reaches the callback.
    EXPECT_EQ(callback.Last(), "OnFault 0 3 busy <now> & \"later\"");
}

TEST_F(InteropTest, OurDocumentsReadByPython) {
    AnyRequest request;
    auto add = [&](std::unique_ptr<XmlRpcValue> value) {
        request.values.push_back(std::move(value));
    };
    add(std::make_unique<XmlRpcValueString>("4711"));
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    add(std::make_unique<XmlRpcValueInt>(-2147483647 - 1));
    add(std::make_unique<XmlRpcValueBool>(true));
    add(std::make_unique<XmlRpcValueDouble>(2.5));
    add(std::make_unique<XmlRpcValueDouble>(-1e6));
    add(std::make_unique<XmlRpcValueString>("a<b&c>d \"q\" 'x'"));
    // This string contains CR LF CR LF, the sequence that ends a document, plus an XML
    // declaration.
    add(std::make_unique<XmlRpcValueString>("typed\r\n\r\n<?xml version=\"1.0\"?>\r\n"));
    add(std::make_unique<XmlRpcValueString>("caf\xC3\xA9 \xE2\x82\xAC\ttab"));
    add(std::make_unique<XmlRpcValueString>(""));
    // An empty string and a lone space check that whitespace-only values survive the round trip.
    add(std::make_unique<XmlRpcValueString>(" "));
    add(std::make_unique<XmlRpcValueDateTime>("20240101T10:00:00"));
    add(std::make_unique<XmlRpcValueBase64>("aGkgdGhlcmU="));
    // A nested array holding an int, an empty array and a one-member struct, followed by an empty
    // struct as a separate param.
    auto array = std::make_unique<XmlRpcValueArray>();
    array->Append(std::make_unique<XmlRpcValueInt>(1));
    array->Append(std::make_unique<XmlRpcValueArray>());
    auto inner = std::make_unique<XmlRpcValueStruct>();
    inner->AddMember("x", std::make_unique<XmlRpcValueString>("y"));
    array->Append(std::move(inner));
    add(std::move(array));
    add(std::make_unique<XmlRpcValueStruct>());

    std::string document;
    ASSERT_TRUE(request.toXml(document));
    // A text with CR LF CR LF must not end the document early.
    EXPECT_EQ(document.find("\r\n\r\n"), document.size() - 4);
    std::string call = WriteFile("ours_call.xml", document);

    // CloseCall writes the id as a string before the reason int, so Python prints [s:3132,i:3].
    CloseCallMethod close;
    close.SetParams(12, 3);
    std::string closeText;
    ASSERT_TRUE(close.toXml(closeText));
    std::string closePath = WriteFile("ours_close.xml", closeText);

    // A plain response with id 77 has no method name, so its line starts with a space.
    XmlRpcResponseMethod plain(MethodIndex::CloseCall);
    plain.SetId(77);
    std::string plainText;
    ASSERT_TRUE(plain.toXml(plainText));
    std::string plainPath = WriteFile("ours_answer.xml", plainText);

    FaultResponseMethod fault;
    fault.SetFault(1, "Unknown XML RPC method");
    std::string faultText;
    ASSERT_TRUE(fault.toXml(faultText));
    std::string faultPath = WriteFile("ours_fault.xml", faultText);

    // Python prints one line per file, in the order the paths are given.
    std::vector<std::string> lines = RunPython("load '" + call + "' '" + closePath + "' '" +
                                               plainPath + "' '" + faultPath + "'");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              std::string(GetMethodName(MethodIndex::CreateCall)) + " " + Canon(request.values));
    EXPECT_EQ(lines[1], "Services.CallProcessingService.closecall [s:" + Hex("12") + ",i:3]");
    EXPECT_EQ(lines[2], " [s:" + Hex("77") + "]");
    EXPECT_EQ(lines[3], "FAULT 1 " + Hex("Unknown XML RPC method"));
}

}  // namespace
