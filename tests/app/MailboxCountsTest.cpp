// The mailbox's waiting counts as the exchange sends them, taken by the phone pane's envelope and
// the voice-mail list as the program wires them: counts too large to add up in an int are a full
// mailbox, never an empty one.
#include <string>

#include "ProgramFixture.h"
#include "dialer/CHalyxDialer.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxVoiceMailWnd.h"

namespace {

using nlohmann::json;

class MailboxCounts : public SignedInWithMailbox {
protected:
    // The mailbox lists three messages, one of them new.
    void ListThreeMessages() {
        json messages = json::array();
        for (int id = 1; id <= 3; ++id) {
            messages.push_back({{"MsgID", id},
                                {"Type", 1},
                                {"State", id == 1 ? 0 : 1},
                                {"StartTime", kVoiceMessageStart + id},
                                {"Duration", 3},
                                {"Size", 1000},
                                {"Owner", "\"Ann\" 201@127.0.0.1"}});
        }
        ASSERT_TRUE(Mailbox("vmlistarrived", messages));
        ASSERT_TRUE(ProcessUntil([&] { return Rows() == 3; }));
    }

    bool Counts(const json& counts) { return Mailbox("mwilistarrived", json::array({counts})); }

    size_t Rows() const { return VoiceMail().List()->Rows().size(); }
    DialerCore& Core() const { return Dialer().Core(); }
    std::string EnvelopeTip() const {
        const auto& tools = Dialer().Core().Controls().tools;
        const auto found = tools.find(7);
        return found != tools.end() ? found->second : std::string();
    }
};

// The counts of a full mailbox summed past 2^31 in an int: the envelope went and the list was
// emptied. They saturate now, and a count below zero is one the exchange did not state.
TEST_F(MailboxCounts, CountsPastTheLargestIntKeepTheEnvelopeAndTheList) {
    ListThreeMessages();
    ASSERT_TRUE(Counts({{"Type", 0}, {"NewMsg", 1}, {"OldMsg", 2}}));
    ASSERT_TRUE(ProcessUntil([&] { return EnvelopeTip() == "1 new message"; }));

    struct Row {
        const char* what;
        json counts;
        const char* tip;
    };
    const Row rows[] = {
        {"every count at its largest, one urgent of each",
         {{"Type", 0},
          {"NewMsg", 2147483647},
          {"OldMsg", 2147483647},
          {"NewUrgentMsg", 1},
          {"OldUrgentMsg", 1}},
         "2147483647 new messages"},
        {"two new and an unknown number of urgent ones",
         {{"Type", 0}, {"NewMsg", 2}, {"OldMsg", 1}, {"NewUrgentMsg", -9}, {"OldUrgentMsg", 0}},
         "2 new messages"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Counts(row.counts));
        EXPECT_TRUE(ProcessUntil([&] { return EnvelopeTip() == row.tip; })) << EnvelopeTip();
        EXPECT_EQ(Core().Slot(6).shown, 1);
        EXPECT_EQ(Rows(), 3u);
        EXPECT_EQ(VoiceMail().Received().Messages().size(), 3u);
    }

    // An empty mailbox still empties both.
    ASSERT_TRUE(Counts({{"Type", 0}, {"NewMsg", 0}, {"OldMsg", 0}}));
    EXPECT_TRUE(ProcessUntil([&] { return Rows() == 0; }));
    EXPECT_EQ(Core().Slot(6).shown, 0);
    EXPECT_EQ(EnvelopeTip(), "");
}

}  // namespace
