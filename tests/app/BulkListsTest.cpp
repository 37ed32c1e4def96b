// Large lists from the exchange, taken by the windows as the program wires them: what taking one
// costs the GUI thread grows with the list, never with the square of it.
#include <map>
#include <string>

#include "ProgramFixture.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxVoiceMailWnd.h"

namespace {

using nlohmann::json;

class BulkLists : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange();
        StartConsole();
        SignIn();
    }

    // The operator's mailbox lists the messages with ids from first to last (not included), the
    // oldest first as the exchange keeps them, each new unless heard.
    bool ListMailbox(int first, int last, int heard) {
        const std::optional<RecordedDocument> mail = WaitSubscription(10);
        if (!mail) {
            return false;
        }
        json messages = json::array();
        for (int id = first; id < last; ++id) {
            messages.push_back({{"MsgID", id},
                                {"Type", 1},
                                {"State", id < heard ? 1 : 0},
                                {"StartTime", kVoiceMessageStart - 60 * ((id * 7919) % 20000)},
                                {"Duration", 3 + id % 60},
                                {"Size", 1000},
                                {"Owner", "\"Caller " + std::to_string(id) + "\" " +
                                              std::to_string(5000 + id) + "@127.0.0.1"}});
        }
        SendOptions options;
        options.link = mail->link;
        return exchange.Notify(kCallService + "vmlistarrived", json::array({mail->id, messages}),
                               options);
    }
};

// A mailbox of 10,000 messages, taken, changed, shrunk and grown, leaves one row for each message
// as listed. (What it costs the window is bench_bulk's to measure.)
TEST_F(BulkLists, AVoiceMailListOfTenThousandIsTakenAsListed) {
    CHalyxVoiceMailWnd& pane = VoiceMail();
    const VoiceMailRows& rows = pane.List()->MailRows();
    struct Row {
        const char* what;
        int first, last, heard;
    };
    const Row steps[] = {
        {"ten thousand new", 0, 10000, 0},
        {"the same with the first half heard", 0, 10000, 5000},
        {"the first thousand gone, two hundred more", 1000, 10200, 5000},
    };
    for (const Row& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(ListMailbox(step.first, step.last, step.heard));
        const auto count = static_cast<size_t>(step.last - step.first);
        // The list has been taken once its first and its last message are there as listed.
        const auto taken = [&](int id) {
            const VoiceMailRow* row = rows.Find(id);
            return row != nullptr && row->message.state == (id < step.heard ? 1 : 0);
        };
        ASSERT_TRUE(ProcessUntil([&] {
            return rows.Get().size() == count && taken(step.first) && taken(step.last - 1);
        })) << rows.Get().size()
            << " rows";

        // Every message has its one row, newest first, in its state.
        std::map<int64_t, int32_t> left;
        for (int id = step.first; id < step.last; ++id) {
            left[id] = id < step.heard ? 1 : 0;
        }
        int64_t previous = INT64_MAX;
        for (const auto& row : rows.Get()) {
            const auto found = left.find(row->message.id);
            ASSERT_NE(found, left.end()) << row->message.id;
            EXPECT_EQ(row->message.state, found->second) << row->message.id;
            left.erase(found);
            ASSERT_LE(row->message.startTime, previous);
            previous = row->message.startTime;
        }
        EXPECT_TRUE(left.empty());
    }
    // The list is laid out for all of them: the last row lies at the end of the content.
    EXPECT_EQ(rows.Get().back()->rect.bottom, pane.List()->ContentHeight());
}

}  // namespace
