// The exchange lists a voice-mail id again for another message (an exchange that reuses ids, or
// a list refreshed after a delete elsewhere): the row shows what the exchange now says of it, a
// delete whose row changed while its question was open is asked again, and the files of
// messages the exchange no longer lists, also one still coming when its message went, go.
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/VoiceMailFile.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "profile/WinProfile.h"
#include "support/WaveBytes.h"

namespace {

using nlohmann::json;

constexpr int64_t kAliceTime = 1797101978;
constexpr int64_t kBobTime = kAliceTime + 7200;

json Listed(int id, const char* owner, int64_t start, int size) {
    return {{"MsgID", id},   {"Type", 1},    {"State", 0},    {"StartTime", start},
            {"Duration", 3}, {"Size", size}, {"Owner", owner}};
}
const json kAlice = Listed(1, "\"Alice\" 0611111111", kAliceTime, 48044);
const json kBob = Listed(1, "\"Bob\" 0622222222", kBobTime, 9000);
const json kOther = Listed(2, "\"Carol\" 0633333333", kAliceTime + 60, 1000);

class VoiceMailRelist : public SignedInWithMailbox {
protected:
    // The exchange's list, as it sends it.
    bool Send(const json& messages) { return Mailbox("vmlistarrived", messages); }
    // The same, and waits until the rows show it.
    bool List(const json& messages) { return Send(messages) && Shown(messages); }
    bool Shown(const json& messages) {
        return ProcessUntil([&] {
            if (Rows().Get().size() != messages.size()) {
                return false;
            }
            for (const json& message : messages) {
                const VoiceMailRow* row = Rows().Find(message["MsgID"].get<int>());
                if (row == nullptr || row->message.caller.storedText != message["Owner"] ||
                    row->message.state != message["State"]) {
                    return false;
                }
            }
            return true;
        });
    }
    const VoiceMailRows& Rows() const { return VoiceMail().List()->MailRows(); }
    std::string Caller(int64_t id) const {
        const VoiceMailRow* row = Rows().Find(id);
        return row != nullptr ? row->message.caller.storedText : std::string();
    }
    std::string FileOf(int id, int64_t start) const {
        std::string path;
        BuildVoiceMailFilePath(app->GetProfile()->GetVoiceMailFolder(), id, start, 1, path);
        return path;
    }
    // The list's delete of the message with the id, asked and answered by the test.
    void AskToDelete(int64_t id) {
        CVoiceMailList& list = *VoiceMail().List();
        ASSERT_TRUE(list.MutableMailRows().RequestDeletion(id));
        list.OnTimer(CVoiceMailList::kTimerConfirm);
    }
};

// Alice's message 1 is listed again as Bob's, later and smaller: the row shows Bob's; message 2
// is no longer listed. The files kept for Alice's message and for message 2 go, as neither is on
// the exchange any more.
TEST_F(VoiceMailRelist, AReListedIdShowsWhatTheExchangeNowSaysAndOldFilesGo) {
    ASSERT_TRUE(List(json::array({kAlice, kOther})));
    StoreVoiceMessageFile(1, kAliceTime);
    StoreVoiceMessageFile(2, kAliceTime + 60);
    ASSERT_TRUE(std::filesystem::exists(FileOf(1, kAliceTime)));

    ASSERT_TRUE(List(json::array({kBob})));
    ASSERT_EQ(Rows().Get().size(), 1u);
    const VoiceMessage& shown = Rows().Find(1)->message;
    EXPECT_EQ(shown.caller.storedText, "\"Bob\" 0622222222");
    EXPECT_EQ(shown.startTime, kBobTime);
    EXPECT_EQ(shown.size, 9000);
    EXPECT_FALSE(std::filesystem::exists(FileOf(1, kAliceTime)));
    EXPECT_FALSE(std::filesystem::exists(FileOf(2, kAliceTime + 60)));

    // Only the state changes: the row stays, and so does a file kept for it.
    StoreVoiceMessageFile(1, kBobTime);
    json heard = kBob;
    heard["State"] = 1;
    ASSERT_TRUE(List(json::array({heard})));
    EXPECT_EQ(Rows().Find(1)->message.state, 1);
    EXPECT_TRUE(std::filesystem::exists(FileOf(1, kBobTime)));
}

// The exchange lists Bob's message again with its owner written another way, and heard: the
// caller the operator knows is the same, so the message is the same; its row takes the state and
// keeps its file.
TEST_F(VoiceMailRelist, TheSameCallerWrittenAnotherWayIsTheSameMessage) {
    const char* const forms[] = {"\"Bob\" <0622222222>", "\"B&#111;b\" 0622222222",
                                 "\"Bob\" 0622222222 (mobile)"};
    ASSERT_TRUE(List(json::array({kBob, kOther})));
    StoreVoiceMessageFile(1, kBobTime);
    int state = 0;
    for (const char* owner : forms) {
        SCOPED_TRACE(owner);
        json again = kBob;
        again["Owner"] = owner;
        again["State"] = state = 1 - state;
        ASSERT_TRUE(Send(json::array({again, kOther})));
        ASSERT_TRUE(ProcessUntil([&] {
            const VoiceMailRow* row = Rows().Find(1);
            return row != nullptr && row->message.state == state;
        }));
        EXPECT_EQ(Caller(1), "\"Bob\" 0622222222");
        EXPECT_TRUE(std::filesystem::exists(FileOf(1, kBobTime)));
    }
}

// The question names Alice's message; while it is open the exchange lists id 1 as Bob's, or not
// at all. A yes deletes only after the question about what the id is now, and nothing that is
// gone is deleted. (Carol's message is deleted after each, so that the exchange has had every
// delete the console sent before it.)
TEST_F(VoiceMailRelist, ADeleteWhoseRowChangedWhileAskedIsAskedAgain) {
    struct Row {
        const char* what;
        json meanwhile;                     // the list the exchange sends while Alice is asked
        std::vector<bool> answers;          // the operator's answers, in turn
        std::vector<std::string> askedFor;  // whose message each question names
        bool deleted;
    };
    const Row rows[] = {
        {"the row changed, yes again",
         json::array({kBob, kOther}),
         {true, true},
         {"Alice", "Bob"},
         true},
        {"the row changed, no to Bob's",
         json::array({kBob, kOther}),
         {true, false},
         {"Alice", "Bob"},
         false},
        {"the row went", json::array({kOther}), {true}, {"Alice"}, false},
        {"nothing changed", json::array({kAlice, kOther}), {true}, {"Alice"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(List(json::array({kAlice, kOther})));
        std::vector<std::string> questions;
        VoiceMail().List()->SetDialogs(
            [&](const std::string& question) {
                if (question.find("Carol") != std::string::npos) {
                    return true;
                }
                questions.push_back(question);
                if (questions.size() == 1) {
                    EXPECT_TRUE(Send(row.meanwhile));
                    EXPECT_TRUE(Shown(row.meanwhile));
                }
                return questions.size() <= row.answers.size() && row.answers[questions.size() - 1];
            },
            [](const std::string&) {});
        const int since = exchange.NextIndex();
        AskToDelete(1);
        AskToDelete(2);
        ASSERT_EQ(questions.size(), row.askedFor.size());
        for (size_t i = 0; i < questions.size(); ++i) {
            EXPECT_NE(questions[i].find(row.askedFor[i]), std::string::npos) << questions[i];
        }
        const auto deletes = [&] {
            return exchange.Documents({{"method", "deletevmlist"}}, since);
        };
        ASSERT_TRUE(ProcessUntil([&] {
            const auto sent = deletes();
            return !sent.empty() && sent.back().params[2] == "2";
        }));
        EXPECT_EQ(deletes().size(), row.deleted ? 2u : 1u);
        if (row.deleted) {
            EXPECT_EQ(deletes().front().params[2], "1") << deletes().front().params;
        }
    }
}

// Alice's message is downloading, a few bytes at a time, when the exchange stops listing it
// (deleted from another console): what then comes is neither kept nor played.
TEST_F(VoiceMailRelist, AFileThatComesForAMessageGoneMeanwhileIsNotKept) {
    const std::string wave = WaveBytes(10);
    ASSERT_TRUE(exchange.Configure(
        {{"files", {{"voicemail", {{"$base64", TestExchange::Base64Encode(wave)}}}}},
         {"download",
          {{"start", "OK"},
           {"result", nullptr},
           {"stall_after_bytes", nullptr},
           {"close_after_bytes", nullptr},
           {"piece", 8},
           {"piece_delay_ms", 100}}}}));
    ASSERT_TRUE(List(json::array({kAlice, kOther})));
    const int since = exchange.NextIndex();
    ClickPlay(*VoiceMail().List(), 1);
    ASSERT_TRUE(Rows().Downloading());
    ASSERT_TRUE(exchange.WaitDocument({{"method", "transfervoicemail"}}, since).has_value());
    ASSERT_TRUE(List(json::array({kOther})));
    EXPECT_FALSE(Rows().Downloading());

    // The worker's end reaches the pane once the bytes were put in place.
    ASSERT_TRUE(ProcessUntil([&] {
        return Log().find(FileOf(1, kAliceTime) + " removed") != std::string::npos;
    })) << Log();
    EXPECT_FALSE(Rows().Downloading());
    std::vector<std::string> left;
    for (const auto& entry :
         std::filesystem::directory_iterator(app->GetProfile()->GetVoiceMailFolder())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
