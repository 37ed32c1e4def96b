/*
 * Table-driven checks of the media messages, using the shared helpers in MessageCaseUtil.h. The
 * first table builds PlayMessageMethod and DtmfDigitReceivedMethod through their setters and
 * compares the exact written request. It then parses that request back and compares the callback
 * line that executing it records. The second table parses hand-built call documents and states
 * whether each is accepted and which callback line it yields; accepted rows are also written and
 * read again unless the row turns that off. Each row runs under its own trace name, so a failing
 * row is named in the output.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageCaseUtil.h"
#include "messages/media/DtmfDigitReceivedMethod.h"
#include "messages/media/PlayMessageMethod.h"

namespace media_methods_test {

using namespace msg;

namespace {

// Each row's builder returns a fresh message, so no state carries over from one row to the next.
TEST(MediaMethodsTest, BuildWriteReadExecute) {
    const BuildCase rows[] = {
        {"ring-back with count 100 has exactly three parameters",
         [] {
             auto m = std::make_unique<PlayMessageMethod>();
             // A switch of 0 is left out of the written document, which is why only three
             // parameters appear, yet the read-back message still delivers 0 for it.
             m->SetParams(42, "Halyx_us_ring_back.wav", 100, 0);
             return m;
         },
         CallHead(MethodIndex::PlayMessage) +
             WrittenParams({S("42"), S("Halyx_us_ring_back.wav"), I(100)}) + kCallTail,
         "OnPlayMessage 42 Halyx_us_ring_back.wav 100 0"},
        {"stop: empty name, count 0",
         [] {
             auto m = std::make_unique<PlayMessageMethod>();
             // An empty name is still written as an empty string parameter, and the delivered line
             // shows it as two spaces between the id and the count.
             m->SetParams(42, "", 0, 0);
             return m;
         },
         CallHead(MethodIndex::PlayMessage) + WrittenParams({S("42"), S(""), I(0)}) + kCallTail,
         "OnPlayMessage 42  0 0"},
        {"switch written when not 0",
         [] {
             auto m = std::make_unique<PlayMessageMethod>();
             // A nonzero switch adds a fourth int parameter, but the row expects the read-back
             // delivery to report both the count and the switch as 1, not the 3 that was set.
             m->SetParams(42, "callparked.wav", 1, 3);
             return m;
         },
         CallHead(MethodIndex::PlayMessage) +
             WrittenParams({S("42"), S("callparked.wav"), I(1), I(3)}) + kCallTail,
         "OnPlayMessage 42 callparked.wav 1 1"},
        {"digit #",
         [] {
             auto m = std::make_unique<DtmfDigitReceivedMethod>();
             // '#' is written as its character code, 35, in an int parameter.
             m->setParams(7, '#');
             return m;
         },
         CallHead(MethodIndex::DtmfDigitReceived) + WrittenParams({S("7"), I(35)}) + kCallTail,
         "OnDtmfDigitReceived 7 35"},
        {"digit with the high bit is sign-extended",
         [] {
             auto m = std::make_unique<DtmfDigitReceivedMethod>();
             // Where char is signed, 0xe9 is negative, and the row expects that value: 233 - 256 =
             // -23 is both written and delivered.
             m->setParams(7, static_cast<char>(0xe9));
             return m;
         },
         CallHead(MethodIndex::DtmfDigitReceived) + WrittenParams({S("7"), I(-23)}) + kCallTail,
         "OnDtmfDigitReceived 7 -23"},
    };
    for (const BuildCase& row : rows) {
        CheckBuildCase(row);
    }
}

// Covers the receiving side, including documents the writer never produces, such as a count of the
// wrong type or a digit above 255.
TEST(MediaMethodsTest, ReceivedMessages) {
    namespace M = MethodIndex;
    // A missing count is delivered as -1 and a missing switch as 0. A count or switch of the wrong
    // type is skipped as if absent, while the next parameter is still read. A flag, digit or
    // stream result of the wrong type rejects the document, as do a missing required parameter and
    // one parameter too many. Digits are cut to their low 8 bits, so 291 = 256 + 35 delivers 35.
    const ReadCase rows[] = {
        {"playmessage id and name only", M::PlayMessage, Params({S("9"), S("holdmusic.wav")}), true,
         "OnPlayMessage 9 holdmusic.wav -1 0"},
        {"playmessage switch 0", M::PlayMessage, Params({S("9"), S("a.wav"), I(2), I(0)}), true,
         "OnPlayMessage 9 a.wav 2 0"},
        {"playmessage count of another type is ignored", M::PlayMessage,
         Params({S("9"), S("a.wav"), S("x"), I(1)}), true, "OnPlayMessage 9 a.wav -1 1",
         /*rewrites=*/false},  // written again the switch would stand in the count's place
        {"playmessage switch of another type is ignored", M::PlayMessage,
         Params({S("9"), S("a.wav"), I(4), B(true)}), true, "OnPlayMessage 9 a.wav 4 0"},
        {"playmessage fifth parameter", M::PlayMessage,
         Params({S("9"), S("a.wav"), I(4), I(1), I(1)}), false, ""},
        {"playmessage without name", M::PlayMessage, Params({S("9")}), false, ""},
        {"messageplayed", M::MessagePlayed, Params({S("9")}), true, "OnMessagePlayed 9"},
        {"messageplayed with a second param", M::MessagePlayed, Params({S("9"), S("x")}), false,
         ""},
        {"injectdtmf", M::InjectDTMF, Params({S("9"), S("12#")}), true, "OnInjectDTMF 9 12#"},
        {"injectdtmf without digits", M::InjectDTMF, Params({S("9")}), false, ""},
        {"dtmfinjected", M::DTMFInjected, Params({S("9")}), true, "OnDTMFInjected 9"},
        {"enabledtmfdetection", M::EnableDtmfDetection, Params({S("9"), B(true)}), true,
         "OnEnableDtmfDetection 9 1"},
        {"enabledtmfdetection with an int", M::EnableDtmfDetection, Params({S("9"), I(1)}), false,
         ""},
        {"dtmfdigitdetected 35", M::DtmfDigitReceived, Params({S("9"), I(35)}), true,
         "OnDtmfDigitReceived 9 35"},
        {"dtmfdigitdetected 291 keeps the low 8 bits", M::DtmfDigitReceived,
         Params({S("9"), I(291)}), true, "OnDtmfDigitReceived 9 35"},
        {"dtmfdigitdetected with a string", M::DtmfDigitReceived, Params({S("9"), S("#")}), false,
         ""},
        {"playstream", M::PlayStream, Params({S("9"), S("rtp://x")}), true,
         "OnPlayStream 9 rtp://x"},
        {"stopstream", M::StopStream, Params({S("9")}), true, "OnStopStream 9"},
        {"streamplayed with result", M::StreamPlayed, Params({S("9"), B(false)}), true,
         "OnStreamPlayed 9 0"},
        {"streamplayed with only the id reads but calls nothing", M::StreamPlayed, Params({S("9")}),
         true, ""},
        {"streamplayed result of another type", M::StreamPlayed, Params({S("9"), I(1)}), false, ""},
        {"streamplayed third param", M::StreamPlayed, Params({S("9"), B(true), B(true)}), false,
         ""},
    };
    // For an accepted row, CheckReadCase compares the executed callbacks and, by default, writes
    // the message again and expects the same delivery from the rewritten text.
    for (const ReadCase& row : rows) {
        CheckReadCase(row);
    }
}

}  // namespace

}  // namespace media_methods_test
