/*
 * Table-driven checks pin down the messenger's plain rules: how typed text is reshaped before it
 * goes on the wire, how sent and received message records are filled, how a party's display name
 * is chosen, when the send button is enabled, and what the party filter list does on each
 * keystroke. Each table row runs under SCOPED_TRACE, so a failing row reports its own name. No
 * window, connection or exchange is involved; every rule is called directly with values and its
 * result compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "callcontrol/ImEvent.h"
#include "panes/MessengerRules.h"
#include "profile/HudConfig.h"

namespace {

// Expected reshaping: an empty line between CRLFs gets one blank, and a tab becomes four spaces
// unless a CRLF follows it. A tab before a lone LF is still expanded. For example,
// "a\t\r\n\r\n\tb" keeps its first tab because a CRLF follows it, puts a blank on the empty line,
// and turns the tab before b into four spaces.
TEST(MessengerRules, WireFixUp) {
    struct Row {
        const char* name;
        std::string typed;
        std::string wire;
    };
    const Row rows[] = {
        {"plain text passes", "hello there", "hello there"},
        {"an empty line gets one blank", "one\r\n\r\ntwo", "one\r\n \r\ntwo"},
        {"two empty lines both get one", "one\r\n\r\n\r\ntwo", "one\r\n \r\n \r\ntwo"},
        {"a trailing empty line", "one\r\n\r\n", "one\r\n \r\n"},
        {"a tab between words", "a\tb", "a    b"},
        {"a tab before a line break stays", "a\t\r\nb", "a\t\r\nb"},
        {"a tab at the very end", "a\t", "a    "},
        {"a tab before a lone line feed", "a\t\nb", "a    \nb"},
        {"tabs and an empty line together", "a\t\r\n\r\n\tb", "a\t\r\n \r\n    b"},
        {"a document end and a second document cannot form",
         "x\r\n\r\n<?xml version=\"1.0\"?><methodCall/>\r\n\r\n",
         "x\r\n \r\n<?xml version=\"1.0\"?><methodCall/>\r\n \r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string wire = FixUpWireText(row.typed);
        EXPECT_EQ(wire, row.wire);
        // Checked on every row: no CRLF CRLF survives. The last row shows the effect: typed text
        // shaped like an XML end followed by a second method call stays split by the inserted
        // blanks.
        EXPECT_EQ(wire.find("\r\n\r\n"), std::string::npos);
    }
}

// Lone LFs from the message box become CRLF, and a CRLF already present is not doubled;
// "a\r\nb\n\n" gains only the two missing CRs.
TEST(MessengerRules, LineFeedsOfTheMessageBoxBecomeCrLf) {
    EXPECT_EQ(ToCrLf("a\nb"), "a\r\nb");
    EXPECT_EQ(ToCrLf("a\r\nb\n\n"), "a\r\nb\r\n\r\n");
    EXPECT_EQ(ToCrLf("\n"), "\r\n");
    // ToCrLf has to run before FixUpWireText. Only after the conversion does "\n\n" read as CRLF
    // CRLF and get its blank.
    EXPECT_EQ(FixUpWireText(ToCrLf("one\n\ntwo")), "one\r\n \r\ntwo");
}

// BuildSentRecord fills fixed values: direction 1, delivery status 1, unsaved 1, and type
// text/plain. The sender's stored text is the quoted own name followed by the own phone, or the
// phone alone when no name is known. An entity in the own name is decoded both in that text and in
// the name.
TEST(MessengerRules, SentRecord) {
    struct Row {
        const char* name;
        std::string ownName;
        std::string ownPhone;
        std::string address;
        std::string wireBody;
        std::string senderStored;
        std::string senderName;
        std::string recipientAddress;
        std::string storedBody;
    };
    const Row rows[] = {
        {"own name known", "Front Desk", "100", "201", "hi", "\"Front Desk\" 100", "Front Desk",
         "201", "hi"},
        {"no own name yet", "", "100", "201", "hi", "100", "", "201", "hi"},
        {"an entity in the own name is decoded", "Tom &amp; Jerry", "100", "202@pbx.local", "x",
         "\"Tom & Jerry\" 100", "Tom & Jerry", "202@pbx.local", "x"},
        {"a final line feed gets a blank in the stored copy", "", "100", "201", "bye\r\n", "100",
         "", "201", "bye\r\n "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MessageRecord record =
            BuildSentRecord(42, row.ownName, row.ownPhone, row.address, row.wireBody, 1700000000);
        EXPECT_EQ(record.id, 42u);
        EXPECT_EQ(record.direction, 1);
        EXPECT_EQ(record.deliveryStatus, 1);
        EXPECT_EQ(record.unsaved, 1);
        EXPECT_EQ(record.time, 1700000000);
        EXPECT_EQ(record.type, "text");
        EXPECT_EQ(record.subtype, "plain");
        EXPECT_EQ(record.sender.storedText, row.senderStored);
        EXPECT_EQ(record.sender.name, row.senderName);
        EXPECT_EQ(record.recipient.address, row.recipientAddress);
        // Until completion the body is exactly the wire body passed in.
        EXPECT_EQ(record.body, row.wireBody);
        // CompleteSentRecord is the second step: it stores the request id and only then adds a
        // blank after a final line feed, so "bye\r\n" becomes "bye\r\n ".
        CompleteSentRecord(record, 9876543210ULL);
        EXPECT_EQ(record.requestId, 9876543210ULL);
        EXPECT_EQ(record.body, row.storedBody);
    }
}

TEST(MessengerRules, ReceivedRecord) {
    struct Row {
        const char* name;
        ImEvent im;
        std::string senderName;
        std::string senderAddress;
        std::string senderShort;
        std::string recipientAddress;
        std::string body;
    };
    const Row rows[] = {
        {"named sender with a host",
         {"201", "\"Ann Baker\" <201@pbx.local>", "200", "text", "plain", "Are you free?"},
         "Ann Baker",
         "201@pbx.local",
         "201",
         "200",
         "Are you free?"},
        {"sender without a name",
         {"", "201", "200", "text", "plain", "x"},
         "",
         "201",
         "",
         "200",
         "x"},
        {"entities in the name are decoded, the body is kept as it is",
         {"", "\"A &lt;b&gt;\" 201", "200", "text", "plain", "<b>bold</b> &amp;"},
         "A <b>",
         "201",
         "",
         "200",
         "<b>bold</b> &amp;"},
        {"final line feed and tabs",
         {"", "201", "200", "text", "plain", "a\tb\t\r\nc\n"},
         "",
         "201",
         "",
         "200",
         "a    b\t\r\nc\n "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MessageRecord record = BuildReceivedRecord(7, row.im, 1700000001);
        EXPECT_EQ(record.id, 7u);
        EXPECT_EQ(record.direction, 0);
        EXPECT_EQ(record.deliveryStatus, 2);
        EXPECT_EQ(record.requestId, 0u);
        EXPECT_EQ(record.unsaved, 1);
        EXPECT_EQ(record.time, 1700000001);
        EXPECT_EQ(record.sender.name, row.senderName);
        EXPECT_EQ(record.sender.address, row.senderAddress);
        EXPECT_EQ(record.sender.shortNumber, row.senderShort);
        EXPECT_EQ(record.recipient.address, row.recipientAddress);
        EXPECT_EQ(record.body, row.body);
        EXPECT_EQ(record.type, row.im.MsgType);
        EXPECT_EQ(record.subtype, row.im.MsgSubType);
    }
}

// A message's party is named as the console names a party: its own name first, else for an
// extension of the exchange the name the operator gave its card, else the exchange's.
TEST(MessengerRules, APartyIsNamedByTheMessageTheWatchListOrTheExchange) {
    // 201 has userNameSet, so its userDisplayName should win over its watch name. 202 has only a
    // watch name. 203 appears only in the exchange's hudExtensions list.
    HudConfig directory;
    WatchExtension renamed;
    renamed.extension = "201";
    renamed.name = "Ext 201";
    renamed.userDisplayName = "Ann at the desk";
    renamed.userNameSet = true;
    directory.watchExtensions.push_back(renamed);
    WatchExtension plain;
    plain.extension = "202";
    plain.name = "Bob Stone";
    directory.watchExtensions.push_back(plain);
    HUDExtension listed;
    listed.extension = "203";
    listed.name = "Carl Dunn";
    directory.hudExtensions.push_back(listed);
    struct Row {
        const char* what;
        const char* stored;
        const WatchDirectory* directory;
        const char* name;
    };
    const Row rows[] = {
        {"the message's own name", "\"Dora\" 201", &directory, "Dora"},
        {"the card's name the operator gave", "201", &directory, "Ann at the desk"},
        {"the watch list's name", "202", &directory, "Bob Stone"},
        {"the exchange's list", "203", &directory, "Carl Dunn"},
        {"an extension nobody knows", "299", &directory, ""},
        {"an address with a host is not the exchange's extension", "202@example.org", &directory,
         ""},
        {"no lists at hand", "202", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HistoryParty party;
        party.storedText = row.stored;
        // Parse splits storedText into name and address before PartyName looks the address up. A
        // quoted name in the text wins outright, an address with a host matches no list entry, and
        // a null directory gives an empty name.
        party.Parse(nullptr);
        EXPECT_EQ(PartyName(party, row.directory), row.name);
    }
}

// Sending needs both fields non-empty. The address is judged after trimming blanks, but the
// message is not trimmed, so " " and "\r\n" still enable sending.
TEST(MessengerRules, SendEnableRule) {
    struct Row {
        std::string message;
        std::string address;
        bool enabled;
    };
    const Row rows[] = {
        {"hi", "201", true},   {"", "201", false}, {"hi", "", false}, {"hi", "   ", false},
        {"hi", " 201 ", true}, {" ", "201", true}, {"", "", false},   {"\r\n", "201", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("message [" + row.message + "] address [" + row.address + "]");
        EXPECT_EQ(SendEnabled(row.message, row.address), row.enabled);
    }
    // TrimBlanks strips spaces and tabs from both ends; a string made only of blanks becomes
    // empty.
    EXPECT_EQ(TrimBlanks("  201 \t"), "201");
    EXPECT_EQ(TrimBlanks(" \t "), "");
}

// When the text equals the selection, nothing changes. Otherwise the list is opened exactly when
// the text is non-empty. A slide animates only when visibility flips and no slide is running. When
// a slide is running, opening neither animates nor lays out, while closing still lays out without
// animating.
TEST(MessengerRules, PartyFilterDecisions) {
    struct Row {
        const char* name;
        std::string selected;
        std::string text;
        bool listHidden;
        bool slideRunning;
        PartyFilterStep step;
    };
    const Row rows[] = {
        {"same text: nothing", "201", "201", false, false, {false, false, false, false}},
        {"nothing typed, nothing selected", "", "", true, false, {false, false, false, false}},
        {"first character slides the list open", "", "2", true, false, {true, true, true, true}},
        {"further characters only refill", "2", "20", false, false, {true, true, false, false}},
        {"while a slide runs, typing only refills",
         "",
         "2",
         true,
         true,
         {true, true, false, false}},
        {"deleting the last character slides it closed",
         "2",
         "",
         false,
         false,
         {true, false, true, true}},
        {"closing during a slide lays out without sliding",
         "2",
         "",
         false,
         true,
         {true, false, false, true}},
        {"blanks count as typed text", "", " ", true, false, {true, true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PartyFilterStep step =
            DecidePartyFilter(row.selected, row.text, row.listHidden, row.slideRunning);
        EXPECT_EQ(step.change, row.step.change);
        EXPECT_EQ(step.open, row.step.open);
        EXPECT_EQ(step.animate, row.step.animate);
        EXPECT_EQ(step.relayout, row.step.relayout);
    }
}

}  // namespace
