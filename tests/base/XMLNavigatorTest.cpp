#include <gtest/gtest.h>

#include <string>

#include "base/XMLBuffer.h"
#include "base/XMLElem.h"
#include "base/XMLException.h"
#include "base/XMLNavigator.h"

namespace {

struct Reader {
    XMLBuffer buffer;
    XMLNavigator nav;
    XMLElem elem;

    explicit Reader(const std::string& text) {
        buffer.Set(text.c_str(), 0);
        nav.SetXMLSource(buffer);
    }
    std::string Next() { return nav.GetNextElement(elem) ? elem.name.Str() : "-"; }
    std::string Text() {
        XMLBuffer text;
        return nav.GetElementText(text) ? "[" + text.Str() + "]" : "none";
    }
};

TEST(XMLNavigatorTest, WalksTheParamPathOfTheProtocol) {
    Reader r(
        "<?xml version=\"1.0\"?>\r\n<params>\r\n<param><value><int>5</int></value></param>\r\n"
        "<!-- c --><param a=\"1\"><value><string>x</string></value></param></params>");
    EXPECT_EQ(r.Next(), "params");
    EXPECT_EQ(r.Next(), "param");
    EXPECT_EQ(r.Next(), "value");
    EXPECT_EQ(r.Next(), "int");
    EXPECT_EQ(r.Text(), "[5]");
    r.nav.LeaveElement();  // int
    r.nav.LeaveElement();  // value
    r.nav.LeaveElement();  // param
    EXPECT_EQ(r.Next(), "param");
    ASSERT_EQ(r.elem.attrs.Size(), 1u);
    EXPECT_EQ(r.elem.attrs.Name(0), "a");
    EXPECT_EQ(r.elem.attrs.Value(0), "1");
    EXPECT_EQ(r.nav.Depth(), 2);
    r.nav.LeaveElement();
    // No further child: the reader leaves "params" and reports false.
    EXPECT_EQ(r.Next(), "-");
    EXPECT_EQ(r.nav.Depth(), 0);
    EXPECT_EQ(r.Next(), "-");
}

TEST(XMLNavigatorTest, TextIsDeliveredRaw) {
    struct Row {
        const char* doc;
        const char* text;
    } rows[] = {
        {"<s>a&amp;lt;b</s>", "[a&amp;lt;b]"},
        {"<s> </s>", "[ ]"},
        {"<s>l1\r\nl2\rl3</s>", "[l1\r\nl2\rl3]"},
        {"<s>&#13;&quot;</s>", "[&#13;&quot;]"},
        {"<s><![CDATA[<x>]]></s>", "[<x>]"},
        {"<s>a<!-- c -->b</s>", "[ab]"},
        {"<s></s>", "none"},
        {"<s/>", "none"},
        {"<s>caf\xC3\xA9</s>", "[caf\xC3\xA9]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.doc);
        Reader r(row.doc);
        ASSERT_EQ(r.Next(), "s");
        EXPECT_EQ(r.Text(), row.text);
    }
}

TEST(XMLNavigatorTest, MalformedInputRaisesOnFirstUse) {
    const char* rows[] = {
        "",           "   ",
        "<a>",        "<a></b>",
        "<a></A>",    "<a><b></a></b>",
        "<a b=></a>", "text only",
        "<a>&</a",    "\xff\xfe<\x00a>",
        "<<<<",       "<!DOCTYPE x [<!ENTITY e \"",
        "</a>",
    };
    for (const char* doc : rows) {
        SCOPED_TRACE(doc);
        Reader r(doc);
        EXPECT_THROW(r.Next(), XMLException);
        EXPECT_THROW(r.Next(), XMLException);
        XMLBuffer text;
        EXPECT_THROW(r.nav.GetElementText(text), XMLException);
        EXPECT_THROW(r.nav.LeaveElement(), XMLException);
    }
    XMLNavigator unset;
    XMLElem elem;
    EXPECT_THROW(unset.GetNextElement(elem), XMLException);
}

TEST(XMLNavigatorTest, EntitiesAreNeverExpanded) {
    Reader r("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>");
    EXPECT_EQ(r.Next(), "x");
    EXPECT_EQ(r.Text(), "[&b;]");
}

TEST(XMLNavigatorTest, BufferKeepsItsText) {
    XMLBuffer buffer(4);
    buffer.Set("abcdef", 3);
    EXPECT_EQ(buffer.Str(), "abc");
    EXPECT_EQ(buffer.Data()[3], '\0');
    buffer.Set("xyz", 0);
    EXPECT_EQ(buffer.Length(), 3u);
    buffer.Set(nullptr, 0);
    EXPECT_TRUE(buffer.Empty());
}

}  // namespace
