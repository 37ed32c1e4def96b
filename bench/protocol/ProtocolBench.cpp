// Writing and reading three typical documents of the exchange link, against xmlrpc-c and a bare
// pugixml load of the same text. Prints the ratios and the goals after the run.
//
// Both sides run with the same allocator behaviour: the C library keeps freed memory instead of
// handing it back to the kernel after each document. Left to its defaults, it trims and unmaps
// after xmlrpc-c's larger iterations, and the ratios then measure mostly page faults, not XML.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <xmlrpc-c/base.hpp>
#include <xmlrpc-c/xml.hpp>

#include "base/XMLBuffer.h"
#include "base/XMLNavigator.h"
#include "bench/support/BenchGoals.h"
#include "messages/MethodFactory.h"
#include "messages/ParseMethodCall.h"
#include "messages/calls/CloseCallMethod.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"
#include "xmlrpc/XmlRpcValueStruct.h"

namespace {

// Set before any benchmark runs: a namespace-scope object of this program.
const bool kAllocatorKeepsMemory = [] {
    // Freed memory stays with the process, and blocks of every size below 32 MiB come from the
    // heap (a fixed threshold also stops glibc from moving it as the run goes on).
    return mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1 && mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1;
}();

// A notification carrying any parameters: stands in for a message class that this build lacks,
// doing the same reading work (the envelope, the name look-up, every value).
class AnyCall : public XmlRpcRequestMethod {
public:
    // The index picks the method name the base class writes and answers to; ParseAnyCall passes
    // the one FindMethodIndex found, Documents passes a MethodIndex value.
    explicit AnyCall(int index) : XmlRpcRequestMethod(index) {}
    // Writes the base class's part first, then the header, then each value in order as one
    // parameter; the closing tags end the document with an empty line.
    bool toXml(std::string& out) const override {
        if (!XmlRpcMethod::toXml(out)) {
            return false;
        }
        WriteHeader(out);
        out += "<params>\r\n";
        for (const auto& value : values) {
            // One value that cannot be written ends the whole write with false, leaving out
            // holding only part of a document.
            if (!WriteParam(out, value.get())) {
                return false;
            }
        }
        out += "</params>\r\n</methodCall>\r\n\r\n";
        return true;
    }
    // Reads parameters until the reader reports none left; every value read is kept in values, in
    // document order.
    bool parseParams(XMLNavigator& nav) override {
        ParamReader params(nav);
        for (;;) {
            std::unique_ptr<XmlRpcValue> value;
            // A failed read of a parameter fails the whole notification.
            if (!params.Any(value, false)) {
                return false;
            }
            // A successful read that yields no value marks the end of the parameters, and End
            // gives the final verdict on what follows them.
            if (!value) {
                return params.End();
            }
            values.push_back(std::move(value));
        }
    }
    // Nothing is carried out: only reading and writing the document are timed.
    void execute(IRpcCallback&) override {}
    std::vector<std::unique_ptr<XmlRpcValue>> values;
};

// Walks the envelope by hand in the order the elements must appear (methodCall, methodName, the
// name's text, params), then hands the rest to AnyCall; any step that does not match returns null.
std::unique_ptr<XmlRpcRequestMethod> ParseAnyCall(const char* document) {
    XMLBuffer buffer(256);
    buffer.Set(document, 0);
    XMLNavigator nav;
    nav.SetXMLSource(buffer);
    if (!ExpectElement(nav, "methodCall") || !ExpectElement(nav, "methodName")) {
        return nullptr;
    }
    XmlRpcValueString name;
    name.read(nav);
    if (!ExpectElement(nav, "params")) {
        return nullptr;
    }
    // A name with no entry in the method table gives a negative index, so an unknown notification
    // is refused rather than read generically.
    int index = FindMethodIndex(name.Get());
    if (index < 0) {
        return nullptr;
    }
    auto method = std::make_unique<AnyCall>(index);
    if (!method->parseParams(nav)) {
        return nullptr;
    }
    return method;
}

// Reads a notification with its own class when this build has one, else with AnyCall.
std::unique_ptr<XmlRpcRequestMethod> ParseNotification(const char* document, bool ownClass) {
    if (ownClass) {
        // The method is moved out of the parse result, which is discarded afterwards.
        return std::move(ParseMethodCall(document).method);
    }
    return ParseAnyCall(document);
}

// The elements of an initializer_list are const, so each owned value is cast free to be moved into
// the struct; a list can be used for only one call.
std::unique_ptr<XmlRpcValueStruct> Struct(
    std::initializer_list<std::pair<const char*, std::unique_ptr<XmlRpcValue>>> members) {
    auto s = std::make_unique<XmlRpcValueStruct>();
    for (auto& member : members) {
        s->AddMember(member.first,
                     std::move(const_cast<std::unique_ptr<XmlRpcValue>&>(member.second)));
    }
    return s;
}

std::unique_ptr<XmlRpcValue> Str(std::string text) {
    return std::make_unique<XmlRpcValueString>(std::move(text));
}
std::unique_ptr<XmlRpcValue> Int(int value) {
    return std::make_unique<XmlRpcValueInt>(value);
}

// The three documents of the run, built once: an answer, a dialog notification with one dialog,
// and an extension list of 1,000 entries, each held as an object and as the text it writes.
struct Documents {
    XmlRpcResponseMethod answer{MethodIndex::CloseCall};
    AnyCall dialog{MethodIndex::DialogArrived};
    AnyCall extList{MethodIndex::ExtListArrived};
    std::string answerText, dialogText, extListText;
    bool dialogClass = false, extListClass = false;

    Documents() {
        // 4711 is also the id Parse_Answer_Ours gives its request, so the answer text matches that
        // request.
        answer.SetId(4711);
        dialog.SetId(991);
        dialog.values.push_back(Str("991"));
        auto dialogs = std::make_unique<XmlRpcValueArray>();
        dialogs->Append(
            Struct({{"CallID", Str("18446744073709551")},
                    {"Local", Str("\"Front Desk\" <sip:201@pbx.example.com>")},
                    {"Remote", Str("\"Caller &amp; Co\" <sip:0044123456@10.0.0.1:5060>")},
                    {"CallType", Int(1)},
                    {"Dir", Int(1)},
                    {"DlgState", Int(3)},
                    {"Dur", Int(42)},
                    {"CallGUID", Str("6F9619FF-8B86-D011-B42D-00C04FC964FF")}}));
        dialog.values.push_back(std::move(dialogs));
        extList.values.push_back(Str("992"));
        auto entries = std::make_unique<XmlRpcValueArray>();
        for (int i = 0; i < 1000; ++i) {
            std::string ext = std::to_string(2000 + i);
            entries->Append(Struct({{"Ext", Str(ext)},
                                    {"Display", Str("User " + ext + " <Sales & Support>")},
                                    {"SipAddress", Str("sip:" + ext + "@pbx.example.com")},
                                    {"Type", Int(1)},
                                    {"Line", Int(i % 4)}}));
        }
        extList.values.push_back(std::move(entries));
        // The texts come from the objects themselves, so the write and parse benchmarks work on
        // the same documents.
        answer.toXml(answerText);
        dialog.toXml(dialogText);
        extList.toXml(extListText);
        // Only whether the factory yields an object counts: it decides whether ParseNotification
        // uses the message's own class or AnyCall.
        dialogClass = CreateMethodByIndex(MethodIndex::DialogArrived) != nullptr;
        extListClass = CreateMethodByIndex(MethodIndex::ExtListArrived) != nullptr;
    }
};

// Built on the first call and shared by every benchmark after it.
const Documents& Docs() {
    static const Documents docs;
    return docs;
}

// ---- xmlrpc-c equivalents ----

xmlrpc_c::paramList XmlrpcDialogParams() {
    std::map<std::string, xmlrpc_c::value> members;
    members["CallID"] = xmlrpc_c::value_string("18446744073709551");
    members["Local"] = xmlrpc_c::value_string("\"Front Desk\" <sip:201@pbx.example.com>");
    members["Remote"] = xmlrpc_c::value_string("\"Caller & Co\" <sip:0044123456@10.0.0.1:5060>");
    members["CallType"] = xmlrpc_c::value_int(1);
    members["Dir"] = xmlrpc_c::value_int(1);
    members["DlgState"] = xmlrpc_c::value_int(3);
    members["Dur"] = xmlrpc_c::value_int(42);
    members["CallGUID"] = xmlrpc_c::value_string("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    std::vector<xmlrpc_c::value> dialogs{xmlrpc_c::value_struct(members)};
    xmlrpc_c::paramList params;
    params.add(xmlrpc_c::value_string("991"));
    params.add(xmlrpc_c::value_array(dialogs));
    return params;
}

// The same 1,000 extension entries as Documents, in xmlrpc-c's types.
xmlrpc_c::paramList XmlrpcExtListParams() {
    std::vector<xmlrpc_c::value> entries;
    for (int i = 0; i < 1000; ++i) {
        std::string ext = std::to_string(2000 + i);
        std::map<std::string, xmlrpc_c::value> members;
        members["Ext"] = xmlrpc_c::value_string(ext);
        members["Display"] = xmlrpc_c::value_string("User " + ext + " <Sales & Support>");
        members["SipAddress"] = xmlrpc_c::value_string("sip:" + ext + "@pbx.example.com");
        members["Type"] = xmlrpc_c::value_int(1);
        members["Line"] = xmlrpc_c::value_int(i % 4);
        entries.push_back(xmlrpc_c::value_struct(members));
    }
    xmlrpc_c::paramList params;
    params.add(xmlrpc_c::value_string("992"));
    params.add(xmlrpc_c::value_array(entries));
    return params;
}

// ---- writing ----

void Write_Answer_Ours(benchmark::State& state) {
    // A fresh string each turn, so every write also pays for growing its output from empty;
    // DoNotOptimize on the data keeps the write from being dropped.
    for (auto _ : state) {
        std::string out;
        Docs().answer.toXml(out);
        benchmark::DoNotOptimize(out.data());
    }
}
void Write_Answer_Xmlrpcc(benchmark::State& state) {
    // The outcome is built once outside the loop, so only generating the response text is timed.
    xmlrpc_c::rpcOutcome outcome(xmlrpc_c::value_string("4711"));
    for (auto _ : state) {
        std::string out;
        xmlrpc_c::xml::generateResponse(outcome, &out);
        benchmark::DoNotOptimize(out.data());
    }
}
void Write_Dialog_Ours(benchmark::State& state) {
    for (auto _ : state) {
        std::string out;
        Docs().dialog.toXml(out);
        benchmark::DoNotOptimize(out.data());
    }
}
void Write_Dialog_Xmlrpcc(benchmark::State& state) {
    // The parameter list is built once; each turn times only generateCall.
    xmlrpc_c::paramList params = XmlrpcDialogParams();
    for (auto _ : state) {
        std::string out;
        xmlrpc_c::xml::generateCall("Services.CallProcessingService.dlgarrived", params, &out);
        benchmark::DoNotOptimize(out.data());
    }
}
void Write_ExtList1000_Ours(benchmark::State& state) {
    for (auto _ : state) {
        std::string out;
        Docs().extList.toXml(out);
        benchmark::DoNotOptimize(out.data());
    }
}
void Write_ExtList1000_Xmlrpcc(benchmark::State& state) {
    xmlrpc_c::paramList params = XmlrpcExtListParams();
    for (auto _ : state) {
        std::string out;
        xmlrpc_c::xml::generateCall("Services.CallProcessingService.extlistarrived", params, &out);
        benchmark::DoNotOptimize(out.data());
    }
}

// ---- reading ----

void Parse_Answer_Ours(benchmark::State& state) {
    // The request is made once; each turn reads the same answer text against it.
    CloseCallMethod request;
    request.SetId(4711);
    const std::string& text = Docs().answerText;
    for (auto _ : state) {
        auto answer = request.ParseResponse(text.c_str());
        // A failed read marks the benchmark as errored and stops it, so no timing is reported for
        // a reader that does not work.
        if (!answer) {
            state.SkipWithError("answer not read");
            break;
        }
        benchmark::DoNotOptimize(answer.get());
    }
}
void Parse_Answer_Xmlrpcc(benchmark::State& state) {
    const std::string& text = Docs().answerText;
    for (auto _ : state) {
        // A fresh outcome each turn, as ours builds a fresh answer object.
        xmlrpc_c::rpcOutcome outcome;
        xmlrpc_c::xml::parseResponse(text, &outcome);
        benchmark::DoNotOptimize(&outcome);
    }
}
// Shared by both of our notification benchmarks; the label shows which reader was timed.
void ParseNotification(benchmark::State& state, const std::string& text, bool ownClass) {
    for (auto _ : state) {
        auto method = ParseNotification(text.c_str(), ownClass);
        if (!method) {
            state.SkipWithError("notification not read");
            break;
        }
        benchmark::DoNotOptimize(method.get());
    }
    state.SetLabel(ownClass ? "message class" : "generic reader");
}
void Parse_Dialog_Ours(benchmark::State& state) {
    ParseNotification(state, Docs().dialogText, Docs().dialogClass);
}
void Parse_ExtList1000_Ours(benchmark::State& state) {
    ParseNotification(state, Docs().extListText, Docs().extListClass);
}
// The name and parameter list are fresh each turn, so their clearing is timed with the parse.
void ParseCallXmlrpcc(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::string name;
        xmlrpc_c::paramList params;
        xmlrpc_c::xml::parseCall(text, &name, &params);
        benchmark::DoNotOptimize(&params);
    }
}
void Parse_Dialog_Xmlrpcc(benchmark::State& state) {
    ParseCallXmlrpcc(state, Docs().dialogText);
}
void Parse_ExtList1000_Xmlrpcc(benchmark::State& state) {
    ParseCallXmlrpcc(state, Docs().extListText);
}
// Only loads the text into a DOM, without reading any value: the floor that the ours/pugixml-load
// ratio is measured against.
void PugixmlLoad(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(result.status);
    }
}
void Parse_Answer_Pugixml(benchmark::State& state) {
    PugixmlLoad(state, Docs().answerText);
}
void Parse_Dialog_Pugixml(benchmark::State& state) {
    PugixmlLoad(state, Docs().dialogText);
}
void Parse_ExtList1000_Pugixml(benchmark::State& state) {
    PugixmlLoad(state, Docs().extListText);
}

BENCHMARK(Write_Answer_Ours);
BENCHMARK(Write_Answer_Xmlrpcc);
BENCHMARK(Write_Dialog_Ours);
BENCHMARK(Write_Dialog_Xmlrpcc);
BENCHMARK(Write_ExtList1000_Ours);
BENCHMARK(Write_ExtList1000_Xmlrpcc);
BENCHMARK(Parse_Answer_Ours);
BENCHMARK(Parse_Answer_Xmlrpcc);
BENCHMARK(Parse_Answer_Pugixml);
BENCHMARK(Parse_Dialog_Ours);
BENCHMARK(Parse_Dialog_Xmlrpcc);
BENCHMARK(Parse_Dialog_Pugixml);
BENCHMARK(Parse_ExtList1000_Ours);
BENCHMARK(Parse_ExtList1000_Xmlrpcc);
BENCHMARK(Parse_ExtList1000_Pugixml);

// Each ratio is the first benchmark's CPU time over the second's: xmlrpc-c at 30 µs against ours
// at 10 µs prints 3.00; a figure that is absent prints 0.00.
void PrintRatios(const FigureReporter& figures) {
    auto ratio = [&](const std::string& a, const std::string& b) {
        return Ratio(figures.CpuSeconds(a), figures.CpuSeconds(b)).value_or(0.0);
    };
    // Reports whether both mallopt calls were accepted, so a run without the kept memory is
    // visible beside its ratios.
    std::printf(
        "ratios of CPU time, both sides with the C library keeping freed memory: %s\n",
        kAllocatorKeepsMemory ? "yes" : "NO (mallopt refused; the ratios count page faults)");
    // The names are put together as Write_/Parse_ plus the document plus the side, and must match
    // the registered benchmark names exactly, or the ratio comes out 0.
    for (const char* doc : {"Answer", "Dialog", "ExtList1000"}) {
        std::string d = doc;
        std::printf(
            "  %-12s write: xmlrpc-c/ours %6.2f   parse: xmlrpc-c/ours %6.2f   "
            "ours/pugixml-load %6.2f\n",
            doc, ratio("Write_" + d + "_Xmlrpcc", "Write_" + d + "_Ours"),
            ratio("Parse_" + d + "_Xmlrpcc", "Parse_" + d + "_Ours"),
            ratio("Parse_" + d + "_Ours", "Parse_" + d + "_Pugixml"));
    }
}

const BenchGoals kGoals([](const FigureReporter& figures) {
    PrintRatios(figures);
    auto cpu = [&figures](const char* name) { return figures.CpuSeconds(name); };
    // Passes the ratio without a default, so a missing figure reaches PrintGoal empty instead of
    // as 0; at least 2.0 means ours writes the list in half xmlrpc-c's time or less.
    PrintGoal(
        "1,000-entry extension list written at least 2x as fast as by xmlrpc-c "
        "(xmlrpc-c/ours)",
        Ratio(cpu("Write_ExtList1000_Xmlrpcc"), cpu("Write_ExtList1000_Ours")), GoalBound::AtLeast,
        2.0, "%.2fx");
    // Same bound for reading: xmlrpc-c at 1.8x ours misses it.
    PrintGoal(
        "1,000-entry extension list read at least 2x as fast as by xmlrpc-c "
        "(xmlrpc-c/ours)",
        Ratio(cpu("Parse_ExtList1000_Xmlrpcc"), cpu("Parse_ExtList1000_Ours")), GoalBound::AtLeast,
        2.0, "%.2fx");
    // Here a smaller ratio is better: ours at 2.5x a bare pugixml load meets the bound, 3.1x
    // misses it.
    PrintGoal(
        "1,000-entry extension list read in at most 3x a bare pugixml load "
        "(ours/pugixml-load)",
        Ratio(cpu("Parse_ExtList1000_Ours"), cpu("Parse_ExtList1000_Pugixml")), GoalBound::AtMost,
        3.0, "%.2fx");
});

}  // namespace
