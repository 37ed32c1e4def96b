/*
 * Exercises the XML-RPC value classes on both sides of the wire. Values built in code must write
 * exact texts with CRLF line ends, and XmlRpcTextSize must equal the written length for every
 * kind, nested or not. Reading through ValueReader or ReadXmlRpcValue is checked for leniency in
 * tag case, whitespace, comments, atoi-like numbers, entities and CDATA. It is also checked for
 * refusing untyped values and over-deep nesting, and for what a failed container read leaves
 * behind. Struct lookup and replacement and creation by type name come last.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "ProtocolTestUtil.h"
#include "xmlrpc/XmlRpcTextSize.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueBase64.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueDateTime.h"
#include "xmlrpc/XmlRpcValueDouble.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"
#include "xmlrpc/XmlRpcValueStruct.h"

namespace {

TEST(XmlRpcValueTest, WritesExactTexts) {
    // The struct and array are filled before the table because a Row owns its value through
    // unique_ptr, so these two can only be moved into their rows.
    auto structWithInt = std::make_unique<XmlRpcValueStruct>();
    structWithInt->AddMember("faultCode", std::make_unique<XmlRpcValueInt>(1));
    auto array = std::make_unique<XmlRpcValueArray>();
    array->Append(std::make_unique<XmlRpcValueInt>(3));
    array->Append(std::make_unique<XmlRpcValueString>("x"));
    // Doubles are written with six decimals and int32 min keeps all its digits. <, & and > are
    // escaped while quotes and apostrophes are not. Each \r becomes &#13; with \n left raw, so
    // "a\r\n\r\nb" writes as "a&#13;\n&#13;\nb". Containers put CRLF after their opening tags even
    // when empty.
    struct Row {
        const char* name;
        std::unique_ptr<XmlRpcValue> value;
        std::string text;
    } rows[] = {
        {"negative int", std::make_unique<XmlRpcValueInt>(-5), "<value><int>-5</int></value>\r\n"},
        {"int min", std::make_unique<XmlRpcValueInt>(std::numeric_limits<int32_t>::min()),
         "<value><int>-2147483648</int></value>\r\n"},
        {"true", std::make_unique<XmlRpcValueBool>(true),
         "<value><boolean>1</boolean></value>\r\n"},
        {"false", std::make_unique<XmlRpcValueBool>(false),
         "<value><boolean>0</boolean></value>\r\n"},
        {"double 1", std::make_unique<XmlRpcValueDouble>(1.0),
         "<value><double>1.000000</double></value>\r\n"},
        {"double 2.5", std::make_unique<XmlRpcValueDouble>(2.5),
         "<value><double>2.500000</double></value>\r\n"},
        {"escaped string", std::make_unique<XmlRpcValueString>("a<b&c>\"d'"),
         "<value><string>a&lt;b&amp;c&gt;\"d'</string></value>\r\n"},
        {"carriage return", std::make_unique<XmlRpcValueString>("a\r\n\r\nb"),
         "<value><string>a&#13;\n&#13;\nb</string></value>\r\n"},
        {"dateTime", std::make_unique<XmlRpcValueDateTime>("20240101T10:00:00"),
         "<value><dateTime.iso8601>20240101T10:00:00</dateTime.iso8601></value>\r\n"},
        {"base64", std::make_unique<XmlRpcValueBase64>("aGk="),
         "<value><base64>aGk=</base64></value>\r\n"},
        {"empty array", std::make_unique<XmlRpcValueArray>(),
         "<value><array><data>\r\n</data></array></value>\r\n"},
        {"array", std::move(array),
         "<value><array><data>\r\n<value><int>3</int></value>\r\n"
         "<value><string>x</string></value>\r\n</data></array></value>\r\n"},
        {"empty struct", std::make_unique<XmlRpcValueStruct>(),
         "<value><struct>\r\n</struct></value>\r\n"},
        {"struct", std::move(structWithInt),
         Lines({"<value><struct>", "<member>", "<name>faultCode</name>",
                "<value><int>1</int></value>", "</member>", "</struct></value>"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both the exact text and the measured length are checked, so any change to the writer
        // must keep XmlRpcTextSize in step.
        EXPECT_EQ(Written(*row.value), row.text);
        EXPECT_EQ(XmlRpcTextSize(*row.value), row.text.size());
    }
}

// A writer reserves a large parameter's room from its measured length: the measure must be the
// written length for every kind of value, nested or not.
TEST(XmlRpcValueTest, TextSizeIsTheWrittenLength) {
    // Builds one struct holding every scalar kind, a display string needing escapes and a CR, a
    // large double, an empty struct and an int that is negative for any i above 0, so the measure
    // meets escaped and variable-length text.
    auto entry = [](int i) {
        auto member = std::make_unique<XmlRpcValueStruct>();
        member->AddMember("Ext", std::make_unique<XmlRpcValueString>(std::to_string(i)));
        member->AddMember("Display", std::make_unique<XmlRpcValueString>(
                                         "User " + std::to_string(i) + " <Sales & Support>\r\n"));
        member->AddMember("Line", std::make_unique<XmlRpcValueInt>(-i));
        member->AddMember("Big", std::make_unique<XmlRpcValueDouble>(1e300));
        member->AddMember("On", std::make_unique<XmlRpcValueBool>(i % 2 == 0));
        member->AddMember("When", std::make_unique<XmlRpcValueDateTime>("20240101T10:00:00"));
        member->AddMember("Blob", std::make_unique<XmlRpcValueBase64>("a&b"));
        member->AddMember("None", std::make_unique<XmlRpcValueStruct>());
        return member;
    };
    auto list = std::make_unique<XmlRpcValueArray>();
    // Twenty such structs form a long array; nested then holds an empty array, one struct and that
    // array, so structs also sit inside an array inside an array.
    for (int i = 0; i < 20; ++i) {
        list->Append(entry(i));
    }
    auto nested = std::make_unique<XmlRpcValueArray>();
    nested->Append(std::make_unique<XmlRpcValueArray>());
    nested->Append(entry(7));
    nested->Append(std::move(list));
    // The long escaped string is 58 raw characters. With each & as &amp;, the \r as &#13; and each
    // > as &gt;, its content grows to 40×5 + 5 + 17×4 = 273, so a size taken from the raw text
    // would fall short.
    struct Row {
        const char* name;
        std::unique_ptr<XmlRpcValue> value;
    } rows[] = {
        {"int max", std::make_unique<XmlRpcValueInt>(std::numeric_limits<int32_t>::max())},
        {"int 0", std::make_unique<XmlRpcValueInt>(0)},
        {"negative double", std::make_unique<XmlRpcValueDouble>(-0.125)},
        {"empty string", std::make_unique<XmlRpcValueString>("")},
        {"long escaped string",
         std::make_unique<XmlRpcValueString>(std::string(40, '&') + "\r" + std::string(17, '>'))},
        {"struct", entry(3)},
        {"nested arrays", std::move(nested)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XmlRpcTextSize(*row.value), Written(*row.value).size());
    }
}

TEST(XmlRpcValueTest, NumbersIgnoreTheProcessLocale) {
    // Tries the locales in order and keeps the first the system accepts. The first three use a
    // decimal comma, so writing or parsing through the locale would show up as 2,500000 or as a
    // value cut off at 2.
    const char* chosen = nullptr;
    for (const char* name : {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    // These checks run under whichever locale was set, or under the default one if none was.
    // ParseText skips leading space and stops at the first byte that cannot continue the number,
    // so " -1e3x" gives -1000.
    EXPECT_EQ(Written(XmlRpcValueDouble(2.5)), "<value><double>2.500000</double></value>\r\n");
    EXPECT_DOUBLE_EQ(XmlRpcValueDouble::ParseText("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(XmlRpcValueDouble::ParseText(" -1e3x"), -1000.0);
    // The locale is restored before the skip, since GTEST_SKIP returns from the test and later
    // tests would otherwise run under the changed locale.
    std::setlocale(LC_ALL, "C");
    if (chosen == nullptr) {
        GTEST_SKIP() << "no other locale installed";
    }
}

TEST(XmlRpcValueTest, ReadsScalarsLikeAtoi) {
    // Ints are read like atoi: leading space is skipped, trailing junk is ignored, text with no
    // digits gives 0, and values beyond int32 clamp to its max or min. Booleans read the same way,
    // so "true" is 0 and 2 is true. Type and value tags match in any case, and i4 is taken as int.
    struct Row {
        const char* text;
        XmlRpcValueType type;
        std::string expected;  // int, bool as 0/1, or text
    } rows[] = {
        {"<value><i4>7</i4></value>", XmlRpcTypeInt, "7"},
        {"<value><INT>7</INT></value>", XmlRpcTypeInt, "7"},
        {"<VALUE><Int>7</Int></VALUE>", XmlRpcTypeInt, "7"},
        {"<value><int>  -12abc</int></value>", XmlRpcTypeInt, "-12"},
        {"<value><int>abc</int></value>", XmlRpcTypeInt, "0"},
        {"<value><int></int></value>", XmlRpcTypeInt, "0"},
        {"<value><int>99999999999</int></value>", XmlRpcTypeInt, "2147483647"},
        {"<value><int>-99999999999</int></value>", XmlRpcTypeInt, "-2147483648"},
        {"<value><boolean>true</boolean></value>", XmlRpcTypeBool, "0"},
        {"<value><boolean>2</boolean></value>", XmlRpcTypeBool, "1"},
        {"<value><boolean>1</boolean></value>", XmlRpcTypeBool, "1"},
        {"<value><string>a&amp;lt;b</string></value>", XmlRpcTypeString, "a&lt;b"},
        {"<value><string>x &amp y</string></value>", XmlRpcTypeString, "x & y"},
        {"<value><string>&amp;amp;</string></value>", XmlRpcTypeString, "&amp;"},
        {"<value><string>&quot;&#65;&apos;</string></value>", XmlRpcTypeString, "\"A'"},
        {"<value><string>a&#13;&#10;b</string></value>", XmlRpcTypeString, "a\r\nb"},
        {"<value><string> </string></value>", XmlRpcTypeString, " "},
        {"<value><string>l1\r\nl2</string></value>", XmlRpcTypeString, "l1\r\nl2"},
        {"<value><string></string></value>", XmlRpcTypeString, ""},
        {"<value><string>a<![CDATA[<b>]]>c</string></value>", XmlRpcTypeString, "a<b>c"},
        {"<value><dateTime.iso8601>20240101T10:00:00</dateTime.iso8601></value>",
         XmlRpcTypeDateTime, "20240101T10:00:00"},
        {"<value><base64>aGk=\n</base64></value>", XmlRpcTypeBase64, "aGk=\n"},
    };
    // Strings decode entities once ("a&amp;lt;b" gives "a&lt;b"), accept &amp without its
    // semicolon, and accept numeric references. They keep raw CRLF and spaces and take CDATA text
    // literally. dateTime and base64 texts are kept as written, trailing newline included.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ValueReader reader;
        auto value = reader.Read(row.text);
        ASSERT_TRUE(value);
        ASSERT_EQ(value->Type(), row.type);
        std::string got;
        // Turns the read value into one comparable text: the int in decimal, the bool as 0 or 1,
        // and the string getter for the other types.
        if (auto* i = XmlRpcCast<XmlRpcValueInt>(value.get())) {
            got = std::to_string(i->Get());
        } else if (auto* b = XmlRpcCast<XmlRpcValueBool>(value.get())) {
            got = b->Get() ? "1" : "0";
        } else {
            got = static_cast<XmlRpcValueString*>(value.get())->Get();
        }
        EXPECT_EQ(got, row.expected);
    }
}

// A member reads as its value does alone however the member is written, and the reading goes on
// from right after it.
TEST(XmlRpcValueTest, StructMembersReadAsTheirValuesAlone) {
    // Each type element is first read inside a bare value to give the expected result, then placed
    // in every member form below and compared by written text, since values have no equality of
    // their own.
    const char* values[] = {
        "<int>  -12abc</int>",
        "<i4>7</i4>",
        "<INT>7</INT>",
        "<int></int>",
        "<string>a&amp;lt;b</string>",
        "<string></string>",
        "<string>a<![CDATA[<b>]]>c</string>",
        "<string>l1\r\nl2</string>",
        "<boolean>1</boolean>",
        "<double>1.5</double>",
    };
    // Member forms vary CRLF and spaces around tags, spaces inside closing tags, upper-case tags
    // and comments inside the member. They also include an empty name and a name holding an
    // entity, which stays undecoded as "a&amp;b", unlike string values.
    struct Row {
        const char* before;  // the member up to its value's type element
        const char* after;   // from the end of the type element to the end of the member
        const char* name;
    } members[] = {
        {"<member><name>m</name><value>", "</value></member>", "m"},
        {"\r\n<member>\r\n<name>m</name>\r\n<value>", "</value>\r\n</member>\r\n", "m"},
        {"<member><name>m</name><value>\r\n", "\r\n</value ></member>", "m"},
        {"<MEMBER><Name>m</Name><VALUE>", "</VALUE></MEMBER>", "m"},
        {"<member><!-- c --><name>m</name><value>", "</value><!-- c --></member>", "m"},
        {"<member><name></name><value>", "</value></member>", ""},
        {"<member><name>a&amp;b</name><value>", "</value></member>", "a&amp;b"},
        {"<member><name>m</name><value>", "</value></member >", "m"},
    };
    for (const char* value : values) {
        ValueReader alone;
        auto expected = alone.Read(std::string("<value>") + value + "</value>");
        ASSERT_TRUE(expected) << value;
        for (const Row& row : members) {
            // A second member follows each tested one; reading it back as "next" with 5 shows the
            // reader resumed right after the first member's end.
            const std::string text = std::string("<value><struct>") + row.before + value +
                                     row.after +
                                     "<member><name>next</name><value><int>5</int></value>"
                                     "</member></struct></value>";
            SCOPED_TRACE(text);
            ValueReader reader;
            auto read = reader.Read(text);
            ASSERT_TRUE(read);
            auto* s = XmlRpcCast<XmlRpcValueStruct>(read.get());
            ASSERT_TRUE(s);
            ASSERT_EQ(s->Size(), 2u);
            EXPECT_EQ(s->At(0).name, row.name);
            EXPECT_EQ(Written(*s->At(0).value), Written(*expected));
            EXPECT_EQ(s->At(1).name, "next");
            EXPECT_EQ(s->FindAs<XmlRpcValueInt>("next")->Get(), 5);
            // After the value is read, the navigator must still walk the rest of the document
            // without throwing.
            EXPECT_NO_THROW(reader.nav.ReadToEnd());
        }
    }
}

TEST(XmlRpcValueTest, RefusesValuesWithoutKnownType) {
    // Refused are text without a type element, an unknown type name, a param element where a value
    // belongs, and an empty value; Read returns null for each.
    for (const char* text : {"<value>text</value>", "<value><float>1</float></value>",
                             "<param><int>1</int></param>", "<value></value>"}) {
        SCOPED_TRACE(text);
        ValueReader reader;
        EXPECT_FALSE(reader.Read(text));
    }
}

TEST(XmlRpcValueTest, StructKeepsOrderFindsFirstAndReplacesInPlace) {
    ValueReader reader;
    // "x" appears twice, and duplicates are kept in document order, so Size is 3.
    auto value = reader.Read(
        "<value><struct><member><name>x</name><value><int>1</int></value></member>"
        "<member><name>y</name><value><string>s</string></value></member>"
        "<member><name>x</name><value><int>2</int></value></member></struct></value>");
    ASSERT_TRUE(value);
    auto* s = XmlRpcCast<XmlRpcValueStruct>(value.get());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->Size(), 3u);
    // Lookup ignores case and stops at the first match, so FindAs gives null when that first "x"
    // is not of the asked type rather than going on to a later "x".
    EXPECT_EQ(s->FindAs<XmlRpcValueInt>("X")->Get(), 1);
    EXPECT_EQ(s->FindAs<XmlRpcValueString>("x"), nullptr);  // first "x" is an int
    // AddMember with a name already present replaces the first match's value in place, keeping its
    // position and the member count.
    s->AddMember("x", std::make_unique<XmlRpcValueString>("new"));
    ASSERT_EQ(s->Size(), 3u);
    EXPECT_EQ(s->At(0).name, "x");
    EXPECT_EQ(s->FindAs<XmlRpcValueString>("X")->Get(), "new");
    // That match ignores case too: "newname" replaces the value of "NewName", but the stored name
    // keeps its first spelling.
    s->AddMember("NewName", std::make_unique<XmlRpcValueInt>(5));
    s->AddMember("newname", std::make_unique<XmlRpcValueInt>(6));
    ASSERT_EQ(s->Size(), 4u);
    EXPECT_EQ(s->At(3).name, "NewName");
    EXPECT_EQ(s->FindAs<XmlRpcValueInt>("NEWNAME")->Get(), 6);
    // A default-constructed struct finds nothing.
    EXPECT_EQ(XmlRpcValueStruct().Find("x"), nullptr);
}

TEST(XmlRpcValueTest, FailedContainerReadsLeaveThemEmpty) {
    // Every row has a valid element before the bad one, so an empty container after the failed
    // read shows the partly read content is dropped rather than kept.
    const char* rows[] = {
        // second element is a struct member without a name
        "<value><array><data><value><int>1</int></value><value><struct><member>"
        "<value><int>2</int></value></member></struct></value></data></array></value>",
        // an element without a type
        "<value><array><data><value><int>1</int></value><value>x</value></data></array></value>",
        // something else than a value in data
        "<value><array><data><value><int>1</int></value><foo/></data></array></value>",
        // no data element
        "<value><array><value><int>1</int></value></array></value>",
        // a member whose value has an unknown type
        "<value><struct><member><name>a</name><value><int>1</int></value></member>"
        "<member><name>b</name><value><x>1</x></value></member></struct></value>",
        // something else than a member in the struct
        "<value><struct><member><name>a</name><value><int>1</int></value></member>"
        "<other/></struct></value>",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        XMLBuffer buffer;
        buffer.Set(text, 0);
        XMLNavigator nav;
        nav.SetXMLSource(buffer);
        // ReadXmlRpcValue must still return a container from the type element; the explicit read
        // of its content is what must fail.
        auto value = ReadXmlRpcValue(nav);
        ASSERT_TRUE(value);
        EXPECT_FALSE(value->read(nav));
        if (auto* a = XmlRpcCast<XmlRpcValueArray>(value.get())) {
            EXPECT_TRUE(a->Empty());
        } else {
            // Rows that do not hold an array hold a struct.
            EXPECT_TRUE(XmlRpcCast<XmlRpcValueStruct>(value.get())->Empty());
        }
    }
}

TEST(XmlRpcValueTest, EmptyContainersAndMixedArraysRead) {
    ValueReader reader;
    auto s = reader.Read("<value><struct></struct></value>");
    ASSERT_TRUE(s);
    EXPECT_TRUE(XmlRpcCast<XmlRpcValueStruct>(s.get())->Empty());
    // CRLF between elements, mixed element types and an empty nested array are all accepted, and
    // each element keeps its own type by position.
    auto a = reader.Read(
        "<value><array><data>\r\n<value><int>1</int></value>\r\n<value><string>x</string>"
        "</value><value><array><data></data></array></value></data></array></value>");
    ASSERT_TRUE(a);
    auto* array = XmlRpcCast<XmlRpcValueArray>(a.get());
    ASSERT_EQ(array->Size(), 3u);
    EXPECT_EQ(array->At(1)->Type(), XmlRpcTypeString);
    EXPECT_EQ(array->At(2)->Type(), XmlRpcTypeArray);
}

// Wraps one int value in levels copies of open and close, e.g. levels 2 with the array pair gives
// an array inside an array around the int.
std::string Nested(int levels, const char* open, const char* close) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    text += "<value><int>1</int></value>";
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

TEST(XmlRpcValueTest, NestingDeeperThanTheLimitFails) {
    struct Row {
        const char* open;
        const char* close;
    } kinds[] = {
        {"<value><array><data>", "</data></array></value>"},
        {"<value><struct><member><name>m</name>", "</member></struct></value>"},
    };
    for (const Row& kind : kinds) {
        SCOPED_TRACE(kind.open);
        ValueReader reader;
        // Exactly kMaxXmlRpcNesting levels read, one more fails, and a depth of 100000 must be
        // refused as well.
        EXPECT_TRUE(reader.Read(Nested(kMaxXmlRpcNesting, kind.open, kind.close)));
        EXPECT_FALSE(reader.Read(Nested(kMaxXmlRpcNesting + 1, kind.open, kind.close)));
        EXPECT_FALSE(reader.Read(Nested(100000, kind.open, kind.close)));
    }
}

TEST(XmlRpcValueTest, CreatesByTypeNameIgnoringCase) {
    struct Row {
        const char* name;
        int type;
    } rows[] = {{"int", XmlRpcTypeInt},
                {"I4", XmlRpcTypeInt},
                {"BOOLEAN", XmlRpcTypeBool},
                {"double", XmlRpcTypeDouble},
                {"datetime.ISO8601", XmlRpcTypeDateTime},
                {"String", XmlRpcTypeString},
                {"base64", XmlRpcTypeBase64},
                {"array", XmlRpcTypeArray},
                {"struct", XmlRpcTypeStruct},
                {"nil", -1},
                {"int ", -1},
                {"", -1}};
    // Type names match ignoring case but not surrounding space: "int " fails, as do "nil" and the
    // empty name, which the rows mark with -1 for a null result.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto value = CreateXmlRpcValue(row.name);
        EXPECT_EQ(value ? value->Type() : -1, row.type);
    }
}

}  // namespace
