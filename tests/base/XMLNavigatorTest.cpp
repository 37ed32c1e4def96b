/*
 * Tests for XMLNavigator reading a document from an XMLBuffer. GetNextElement steps into the next
 * child element, GetElementText takes its text, LeaveElement closes it, Depth counts the open
 * elements and ReadToEnd reads and checks all that is left. Reader bundles a buffer, a navigator
 * and the last element read, so each test only supplies text. The tests cover walking nested
 * parameters, readers that keep separate places, text handed over undecoded, taking text and
 * leaving in one step, faults that keep being raised, end-tag matching, randomly damaged input and
 * undeclared entity expansion.
 */
#include <gtest/gtest.h>

#include <random>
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
        // A length of 0 takes the whole NUL-terminated text; BufferKeepsItsText checks this with
        // Set("xyz", 0).
        buffer.Set(text.c_str(), 0);
        nav.SetXMLSource(buffer);
    }
    // "-" stands for "no further element" so that it compares directly against element names.
    std::string Next() { return nav.GetNextElement(elem) ? elem.name.Str() : "-"; }
    std::string Text() {
        XMLBuffer text;
        // The brackets tell empty text, "[]", apart from no text at all, "none".
        return nav.GetElementText(text) ? "[" + text.Str() + "]" : "none";
    }
};

// The three LeaveElement calls climb from int back out through value and param, so the next
// GetNextElement finds the second param as a child of params.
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
    // Two elements are open here: params and the second param.
    EXPECT_EQ(r.nav.Depth(), 2);
    r.nav.LeaveElement();
    // No further child: the reader leaves "params" and reports false.
    EXPECT_EQ(r.Next(), "-");
    // Once Next has reported false and left params, the depth is back to 0 and every further Next
    // keeps reporting false.
    EXPECT_EQ(r.nav.Depth(), 0);
    EXPECT_EQ(r.Next(), "-");
}

TEST(XMLNavigatorTest, EachReaderStartsCleanWhateverTheOneBeforeLeft) {
    // Readers that end on this thread mid-document, broken, or with an attribute just read.
    const char* const before[] = {"<a><b x=\"1\"><c>", "<a></b>", "<a x=\"1\"/>"};
    for (const char* text : before) {
        SCOPED_TRACE(text);
        {
            Reader last(text);
            // The "<a></b>" reader raises, so exceptions are swallowed here. The enclosing block
            // destroys the reader before the fresh ones are made, so anything it left behind would
            // show in them.
            try {
                while (last.Next() != "-") {
                }
            } catch (const XMLException&) {
            }
        }
        XMLNavigator fresh;
        EXPECT_EQ(fresh.Depth(), 0);
        // The string_view overload of GetNextElement must also raise when no source was set.
        std::string_view name;
        EXPECT_THROW(fresh.GetNextElement(name), XMLException) << "no source, nothing to read";

        // Two readers alive at once keep their own places.
        Reader outer("<o><p>1</p></o>");
        Reader inner("<i a=\"2\"><q>2</q></i>");
        EXPECT_EQ(outer.Next(), "o");
        EXPECT_EQ(inner.Next(), "i");
        EXPECT_EQ(inner.elem.attrs.Size(), 1u);
        EXPECT_EQ(outer.Next(), "p");
        // outer's p has no attributes although inner has just read one, so the attributes of one
        // reader do not carry over into the other.
        EXPECT_EQ(outer.elem.attrs.Size(), 0u);
        EXPECT_EQ(inner.Next(), "q");
        EXPECT_EQ(outer.Text(), "[1]");
        EXPECT_EQ(inner.Text(), "[2]");
        EXPECT_NO_THROW(outer.nav.ReadToEnd());
        EXPECT_NO_THROW(inner.nav.ReadToEnd());
    }
}

// Entity references, character references and line breaks come back as they stand in the document.
// CDATA gives its content without the markers, a comment is cut out so that the text around it
// joins, and an empty or self-closing element gives no text at all.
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

// Taking the text and leaving in one step reads what the two steps read, and stands at the same
// place afterwards, whatever form the element has (or raises where they raise).
TEST(XMLNavigatorTest, TextAndLeaveInOneStepReadsAsTheTwoSteps) {
    // Besides plain text, the list holds end tags in other letter case or with a trailing blank,
    // child elements before and inside the text, a wrong or missing end tag, and a name that only
    // begins like s.
    const char* elements[] = {
        "<s>5</s>",
        "<s></s>",
        "<s/>",
        "<s> </s>",
        "<s>a<!-- c -->b</s>",
        "<s><![CDATA[<x>]]></s>",
        "<s>t</S>",
        "<s>t</s >",
        "<s><x/>t</s>",
        "<s>t<x>u</x>v</s>",
        "<s>t</x>",
        "<s>t",
        "<sx>t</sx>",
        "<s>\r\nt\r\n</s>",
        "<s>a&amp;b</s>",
    };
    // The first Next enters r and the second enters the element under test. The result records the
    // name, the text, then the next element and the depth, and " raised" is appended to whatever
    // was seen before a fault. Equal strings therefore mean the same text, the same place and the
    // same point of failure.
    auto read = [](const std::string& doc, bool oneStep) {
        Reader r(doc);
        std::string seen;
        try {
            r.Next();
            seen += r.Next();
            std::string_view text;
            std::string kept;
            bool got;
            if (oneStep) {
                got = r.nav.GetElementTextAndLeave(text);
                // The text is copied into a string at once, so the comparison is made by value.
                kept = text;
            } else {
                got = r.nav.GetElementText(text);
                kept = text;
                r.nav.LeaveElement();
            }
            seen += got ? "[" + kept + "]" : "none";
            seen += " then " + r.Next() + " at depth " + std::to_string(r.nav.Depth());
        } catch (const XMLException&) {
            seen += " raised";
        }
        return seen;
    };
    for (const char* element : elements) {
        // Each element is wrapped in r and followed by n, so that there is a next sibling to
        // report.
        const std::string doc = std::string("<r>") + element + "<n/></r>";
        SCOPED_TRACE(doc);
        EXPECT_EQ(read(doc, true), read(doc, false));
    }
    // Equality alone would pass if both ways were equally wrong, so one case is pinned: the result
    // must begin with "s[5] then n".
    EXPECT_EQ(read("<r><s>5</s><n/></r>", true).rfind("s[5] then n", 0), 0u);
}

TEST(XMLNavigatorTest, MalformedInputRaisesAndKeepsRaising) {
    const char* rows[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a b=></a>",
        "<a b=\"1\" b=\"2\"></a>",
        "<a b=\"1\"c=\"2\"></a>",
        "<a b=\"<\"></a>",
        "text only",
        "<a>&</a",
        "<a></a><b></b>",
        "<a></a>trailing",
        "<<<<",
        "<!DOCTYPE x [<!ENTITY e \"",
        "</a>",
        "<a><!-- open </a>",
        "<a><![CDATA[ open </a>",
        "<a><?pi </a>",
        "<a><!bad></a>",
        "<a>< b></a>",
        "<1a></1a>",
        "<![CDATA[x]]><a/>",
        "<a/",
    };
    for (const char* doc : rows) {
        SCOPED_TRACE(doc);
        Reader r(doc);
        // Each document must raise somewhere during ReadToEnd, whether in the prolog, a tag, an
        // attribute, a misnested or missing end tag, or content after the root.
        EXPECT_THROW(r.nav.ReadToEnd(), XMLException);
        // Once met, the fault is raised by every later call.
        EXPECT_THROW(r.Next(), XMLException);
        XMLBuffer text;
        EXPECT_THROW(r.nav.GetElementText(text), XMLException);
        EXPECT_THROW(r.nav.LeaveElement(), XMLException);
        EXPECT_THROW(r.nav.ReadToEnd(), XMLException);
    }
    // A navigator that was never given a source raises on its first read.
    XMLNavigator unset;
    XMLElem elem;
    EXPECT_THROW(unset.GetNextElement(elem), XMLException);
}

TEST(XMLNavigatorTest, FaultsAreRaisedWhereTheReaderMeetsThem) {
    // Only the fault in d is meant to raise: the text of b, and c closed by </C>, are read first.
    Reader r("<a><b>1</b><c>2</C><d></e></a>");
    EXPECT_EQ(r.Next(), "a");
    EXPECT_EQ(r.Next(), "b");
    EXPECT_EQ(r.Text(), "[1]");
    r.nav.LeaveElement();
    EXPECT_EQ(r.Next(), "c");
    r.nav.LeaveElement();  // "</C>" closes "<c>": letter case is ignored
    EXPECT_EQ(r.Next(), "d");
    // The mismatch between d and </e> is raised when d is closed, not when it is entered.
    EXPECT_THROW(r.nav.LeaveElement(), XMLException);
}

// An end tag is first compared with the open element's name as it was spelt, several bytes at
// a time where the text goes on far enough; every other end tag must still be told apart exactly,
// whether the text ends right behind it or not.
TEST(XMLNavigatorTest, EndTagsCloseOnlyTheirOwnElement) {
    struct Row {
        const char* doc;
        bool ok;
    } rows[] = {
        {"<ab></ab>", true},
        {"<abcdefgh></abcdefgh>", true},
        {"<abcdefghi></abcdefghi>", true},
        {"<abcdefgh></ABCDEFGH>", true},
        {"<ab></ab >", true},
        {"<abcdefgh><abcdefg></abcdefg></abcdefgh>", true},
        {"<abcdefgh></abcdefghi>", false},
        {"<abcdefgh></abcdefgi>", false},
        {"<ab></abc>", false},
        {"<abc></ab>", false},
        {"<a></a-b>", false},
        {"<a></a.>", false},
        {"<ab></ab", false},
        {"<ab></ab/>", false},
        {"<ab></ba>", false},
    };
    // The same rows followed by blanks, so that the longer comparison can run.
    for (const char* padding : {"", "\r\n            "}) {
        for (const Row& row : rows) {
            // The second pass adds blanks after the end tag, so that the text goes on past it.
            const std::string doc = std::string(row.doc) + padding;
            SCOPED_TRACE(doc);
            Reader r(doc);
            if (row.ok) {
                EXPECT_NO_THROW(r.nav.ReadToEnd());
            } else {
                EXPECT_THROW(r.nav.ReadToEnd(), XMLException);
            }
        }
    }
}

TEST(XMLNavigatorTest, WellFormedDocumentsReadToTheEnd) {
    // Documents with a byte-order mark and declaration, a DOCTYPE with an internal subset,
    // comments, single-quoted attributes, CDATA, a processing instruction after the root, and end
    // tags in other letter case.
    const char* rows[] = {
        "<a/>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<a>x</a>\r\n\r\n",
        "<!DOCTYPE a [<!ELEMENT a ANY>]><!-- c --><a><b c='1' d=\"2\"/><![CDATA[<]]></A><?pi?>",
        "<a><b><c><d/></c></b></a>",
        "<METHODCALL></methodcall>",
    };
    for (const char* doc : rows) {
        SCOPED_TRACE(doc);
        Reader r(doc);
        EXPECT_NO_THROW(r.nav.ReadToEnd());
        EXPECT_EQ(r.nav.Depth(), 0);
    }
    // Reading the rest from inside an element.
    Reader r("<a><b><c>1</c></b><d/></a>");
    EXPECT_EQ(r.Next(), "a");
    EXPECT_EQ(r.Next(), "b");
    EXPECT_EQ(r.Next(), "c");
    // ReadToEnd from three levels down closes every open element, leaving depth 0.
    EXPECT_NO_THROW(r.nav.ReadToEnd());
    EXPECT_EQ(r.nav.Depth(), 0);
}

TEST(XMLNavigatorTest, RandomlyDamagedDocumentsNeverCrash) {
    const std::string good =
        "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>x</methodName>\r\n<params>"
        "<param><value><struct><member><name>a</name><value><array><data><value><int>1</int>"
        "</value></data></array></value></member></struct></value></param><!-- c -->"
        "<param><value><string><![CDATA[q]]>&amp;</string></value></param></params>"
        "</methodCall>\r\n\r\n";
    // sizeof - 1 leaves out the terminating NUL, so only the listed markup characters and letters
    // are inserted.
    const char alphabet[] = "<>/!?-[]\"'=& \r\nabc";
    // A fixed seed makes every run damage the document in the same 20000 ways.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string doc = good;
        // One to four edits, each one a byte replaced, one to eight bytes erased, or the text cut
        // off at a random place.
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % doc.size();
            switch (random() % 3) {
                case 0:
                    doc[at] = alphabet[random() % (sizeof(alphabet) - 1)];
                    break;
                case 1:
                    doc.erase(at, 1 + random() % 8);
                    break;
                default:
                    doc.resize(at);
                    break;
            }
            // Stop editing once the text is empty, as the next random() % doc.size() would divide
            // by zero.
            if (doc.empty()) {
                break;
            }
        }
        Reader r(doc);
        try {
            // Walk everything the way the protocol does, then the rest.
            for (int steps = 0; steps < 1000; ++steps) {
                if (r.Next() != "-") {
                    r.Text();
                } else if (r.nav.Depth() == 0) {
                    break;
                }
            }
            r.nav.ReadToEnd();
        } catch (const XMLException&) {
        }
    }
}

TEST(XMLNavigatorTest, EntitiesAreNeverExpanded) {
    // b would expand to forty letters through a; the text must stay the reference as written.
    Reader r("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>");
    EXPECT_EQ(r.Next(), "x");
    EXPECT_EQ(r.Text(), "[&b;]");
}

TEST(XMLNavigatorTest, BufferKeepsItsText) {
    XMLBuffer buffer(4);
    // A given length keeps only that many bytes, and the stored text is still NUL-terminated right
    // after them.
    buffer.Set("abcdef", 3);
    EXPECT_EQ(buffer.Str(), "abc");
    EXPECT_EQ(buffer.Data()[3], '\0');
    buffer.Set("xyz", 0);
    EXPECT_EQ(buffer.Length(), 3u);
    // A null text leaves the buffer empty.
    buffer.Set(nullptr, 0);
    EXPECT_TRUE(buffer.Empty());
}

}  // namespace
