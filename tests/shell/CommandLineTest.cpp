// halyx's command line: the options it answers, the toolkit's options it lets through, and the
// number, or address of one, that it takes from outside.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "start/CommandLine.h"
#include "start/DialableNumber.h"

namespace {

// Each row pairs a text with what DialableNumber::Of must return: the bare number, or nullopt when
// the text holds no number or more than one. The last rows pin the limits: "201" followed by
// kMaxAddressLength - 3 spaces is exactly kMaxAddressLength long and still yields "201", and
// kMaxSymbols fives pass while kMaxSymbols + 1 are refused.
TEST(DialableNumber, KeepsOnlyTheNumberOfAnAddress) {
    struct Row {
        std::string text;
        // nullopt means nothing at all may be taken from the text, not even an empty string.
        std::optional<std::string> number;
    };
    const Row rows[] = {
        {"201", "201"},
        {"tel:201", "201"},
        {"TEL:201", "201"},
        {"tel://201", "201"},
        {"tel:+1-555-0100", "+15550100"},
        {"tel:+1 (555) 010.0;ext=7", "+15550100"},
        {"tel:201?subject=hello", "201"},
        {"tel:%2B1%20555%200100", "+15550100"},
        {"sip:201@exchange.example.com", "201"},
        {"sip:201@exchange.example.com;transport=tcp?subject=x", "201"},
        {"sip:201:secret@exchange.example.com", "201"},
        {"sips:+44 20 7946 0000@host", "+442079460000"},
        {"callto:201", "201"},
        {"callto://201", "201"},
        {"*72#", "*72#"},
        {"  201  ", "201"},
        // No number in it, or more than a number: nothing is taken.
        {"", std::nullopt},
        {"tel:", std::nullopt},
        {"+", std::nullopt},
        {"sip:alice@example.com", std::nullopt},
        {"callto:alice", std::nullopt},
        {"mailto:201@example.com", std::nullopt},
        {"http://201", std::nullopt},
        {"201; rm -rf ~", std::nullopt},
        {"201\n202", std::nullopt},
        {"2+01", std::nullopt},
        {"tel:%", std::nullopt},
        {"tel:%2", std::nullopt},
        {"tel:%zz1", std::nullopt},
        {"tel:20%001", std::nullopt},
        {std::string("20\0"
                     "1",
                     4),
         std::nullopt},
        // What would be drawn or read as other digits than it holds: never a number.
        {"20\xC0\xB1", std::nullopt},
        {"tel:20%C0%B1", std::nullopt},
        {"20\xFF", std::nullopt},
        {"\uFF12\uFF10\uFF11", std::nullopt},
        {"\u0662\u0660\u0661", std::nullopt},
        {"\u200F201", std::nullopt},
        {"tel:%E2%80%AE201", std::nullopt},
        {"tel:%E2%80%8B201", std::nullopt},
        {"201\u00A0202", std::nullopt},
        {"tel:201%0A202", std::nullopt},
        {"5\u20DD01", std::nullopt},
        {"555\u20241234", std::nullopt},
        {"tel:5\u03381", std::nullopt},
        {"\u2066201\u2069", std::nullopt},
        {"tel:%E2%81%A6201%E2%81%A9", std::nullopt},
        {"201\r\n", std::nullopt},
        {"sip:201%0D%0A@host", std::nullopt},
        {"\uFF0B201", std::nullopt},
        {"201" + std::string(DialableNumber::kMaxAddressLength - 3, ' '), "201"},
        {std::string(DialableNumber::kMaxSymbols, '5'),
         std::string(DialableNumber::kMaxSymbols, '5')},
        {std::string(DialableNumber::kMaxSymbols + 1, '5'), std::nullopt},
        {"tel:201;" + std::string(DialableNumber::kMaxAddressLength, 'x'), std::nullopt},
    };
    for (const Row& row : rows) {
        // The row's text goes into any failure message, so a failing row can be found among the
        // many this one loop runs.
        SCOPED_TRACE(row.text);
        // Optionals compare equal only if both are empty or both hold the same string, so a
        // nullopt row fails on any returned value.
        EXPECT_EQ(row.number, DialableNumber::Of(row.text));
    }
}

// Each row is parsed with version "1.0". The test checks the chosen action and the number taken,
// and that every listed piece appears somewhere in the printed text. Order and surrounding text
// are not checked.
TEST(CommandLine, AnswersItsOptionsAndTakesOneNumber) {
    using Action = CommandLine::Action;
    struct Row {
        // The loop puts the program's path in front, so Parse gets the arguments in the order argv
        // holds them.
        std::vector<std::string> arguments;  // after the program's path
        Action action;
        // In these rows the number is empty whenever the action is not Run, and for the row with
        // no arguments.
        std::string number;
        // A piece only has to occur within line.text. An empty list checks nothing of the text.
        std::vector<std::string> text;  // what the printed text holds
    };
    const Row rows[] = {
        {{}, Action::Run, "", {}},
        {{"tel:201"}, Action::Run, "201", {}},
        {{"sip:201@host"}, Action::Run, "201", {}},
        {{"--", "+1 555 0100"}, Action::Run, "+15550100", {}},
        // The toolkit's options are the application object's to take.
        {{"-platform", "offscreen", "-session", "1234abcd", "callto:201"}, Action::Run, "201", {}},
        {{"-style=fusion", "-reverse", "201"}, Action::Run, "201", {}},
        {{"--help"},
         Action::ShowHelp,
         "",
         {"Usage: halyx [options] [number]", "--version",
          "tel:", "sip:", "callto:", "Exit codes:", "  2  wrong command line"}},
        {{"-h", "201"}, Action::ShowHelp, "", {"Usage: halyx"}},
        {{"--version"}, Action::ShowVersion, "", {"Halyx Console 1.0\n"}},
        {{"-v"}, Action::ShowVersion, "", {"Halyx Console 1.0\n"}},
        {{"--bogus"}, Action::Refuse, "", {"halyx: Unknown option 'bogus'.", "halyx --help"}},
        {{"--help", "--bogus"}, Action::Refuse, "", {"Unknown option 'bogus'."}},
        {{"-platform"}, Action::Refuse, "", {"platform"}},
        {{"sip:alice@example.com"},
         Action::Refuse,
         "",
         {"\"sip:alice@example.com\" is no number to dial"}},
        {{"tel:201", "202"}, Action::Refuse, "", {"one number at most"}},
        {{std::string(500, '9')}, Action::Refuse, "", {std::string(80, '9') + "...\""}},
    };
    for (const Row& row : rows) {
        // The row with no arguments still yields Run with an empty number, which shows that the
        // path in front is never taken as the number.
        std::vector<std::string> arguments{"/usr/bin/halyx"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        // Rows are named by their first argument only, so several rows starting with "--help"
        // share a trace and are told apart by their expectations.
        SCOPED_TRACE(row.arguments.empty() ? "(none)" : row.arguments.front());
        const CommandLine line = CommandLine::Parse(arguments, "1.0");
        EXPECT_EQ(row.action, line.action);
        EXPECT_EQ(row.number, line.number);
        for (const std::string& part : row.text) {
            // On a miss, the piece is printed together with the whole text it was looked for in.
            EXPECT_NE(std::string::npos, line.text.find(part)) << part << " in:\n" << line.text;
        }
    }
}

}  // namespace
