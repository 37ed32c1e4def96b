// The texts of the history, message and voice-mail lists fit their columns: a time never runs
// into the duration beside it, and a partner's name has the room it needs where there is room.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/ShownText.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "lists/CMessageHistoryList.h"
#include "lists/CVoiceMailList.h"
#include "lists/HistoryListColumns.h"
#include "platform/ManualClock.h"
#include "popups/HistoryTexts.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/TextRecorder.h"

namespace {

// The widest texts the lists show in their time, duration and size columns.
constexpr const char* kLateTime = "23:58:08";
constexpr const char* kLongCall = "23:59:58";
constexpr const char* kDays = "99 days";
constexpr const char* kBigFax = "1023.9 MB";

// The room from a column's left edge to the next text: the column itself, and the gap the list
// puts between columns.
int Room(const CHalyxHistoryList& list, int column, int gap) {
    return list.Columns().Width(column) + gap;
}

int Advance(const CHalyxHistoryList& list, const char* text) {
    return QFontMetrics(list.RowFont()).horizontalAdvance(QString::fromUtf8(text));
}

MessageRecord Received(const std::string& from, const std::string& body) {
    MessageRecord record;
    record.direction = 0;
    record.deliveryStatus = 2;
    record.time = 1700000000;
    record.sender.storedText = from;
    record.sender.Parse();
    record.recipient.storedText = "200";
    record.recipient.Parse();
    record.body = body;
    record.type = "text";
    record.subtype = "plain";
    return record;
}

class HistoryListTexts : public testing::Test {
protected:
    void SetUp() override {
        parent.resize(320, 200);
        parent.show();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
            return parent.windowHandle() != nullptr && parent.windowHandle()->isExposed();
        }));
    }
    template <typename List>
    List* Make(int controlId) {
        auto* list = new List(&parent);
        // Today is the day of the records: their rows show the time of day alone.
        list->SetClock(clock);
        EXPECT_TRUE(list->CreateList(&parent, controlId));
        return list;
    }

    ManualClock clock;
    QWidget parent;
    CHistoryManager history{nullptr};
};

TEST_F(HistoryListTexts, TimesDurationsAndSizesEndBeforeTheNextColumnStarts) {
    // The minimum the eye needs between two texts.
    constexpr int kApart = 3;
    auto* calls = Make<CCallHistoryList>(CCallHistoryList::kControlId);
    auto* mails = Make<CVoiceMailList>(1092);
    auto* conversations = Make<CMessageHistoryList>(1093);
    auto* messages = Make<CFilteredMsgHistoryList>(1139);
    struct Row {
        const char* name;
        const CHalyxHistoryList* list;
        int column;
        int gap;  // between this column and the next
        const char* text;
    };
    const Row rows[] = {
        {"call time", calls, CCallHistoryList::kColumnTime, 1, kLateTime},
        {"call duration", calls, CCallHistoryList::kColumnDuration, 1, kLongCall},
        {"call of days", calls, CCallHistoryList::kColumnDuration, 1, kDays},
        {"voice-mail time", mails, CVoiceMailList::kColumnTime, 0, kLateTime},
        {"voice-mail duration", mails, CVoiceMailList::kColumnDuration, 0, kLongCall},
        {"fax size", mails, CVoiceMailList::kColumnDuration, 0, kBigFax},
        {"conversation time", conversations, CMessageHistoryList::kColumnTime, 1, kLateTime},
        {"message time", messages, CFilteredMsgHistoryList::kColumnTime, 1, kLateTime},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_GE(Room(*row.list, row.column, row.gap), Advance(*row.list, row.text) + kApart);
    }
}

TEST_F(HistoryListTexts, TheConversationListGivesAPartnerTheRoomOfTheWholeNameWhileItHasRoom) {
    history.AddMessage(Received("\"Finn Gray\" 206@pbx", "See you at noon"));
    history.AddMessage(Received("207@pbx", "ok"));
    auto* list = Make<CMessageHistoryList>(1093);
    list->SetHistory(&history);
    list->setGeometry(0, 0, 300, 150);
    list->show();
    list->Reload();
    ASSERT_EQ(list->MessageRows().size(), 2u);
    const int whole = Advance(*list, "Finn Gray 206");
    EXPECT_GE(list->Columns().Width(CMessageHistoryList::kColumnParty), whole);
    // The message keeps the rest of the row.
    const HistoryListColumns& columns = list->Columns();
    EXPECT_EQ(columns.Width(CMessageHistoryList::kColumnMessage),
              300 - columns.Width(CMessageHistoryList::kColumnDirection) -
                  columns.Width(CMessageHistoryList::kColumnParty) -
                  columns.Width(CMessageHistoryList::kColumnTime));

    // In a narrow list the partner never takes more than half of what the message shares with
    // it, and never less than the list's least width.
    auto* narrow = Make<CMessageHistoryList>(1094);
    narrow->SetHistory(&history);
    narrow->setGeometry(0, 0, 160, 150);
    narrow->show();
    narrow->Reload();
    ASSERT_EQ(narrow->MessageRows().size(), 2u);
    const int party = narrow->Columns().Width(CMessageHistoryList::kColumnParty);
    const int message = narrow->Columns().Width(CMessageHistoryList::kColumnMessage);
    EXPECT_LT(party, whole);
    EXPECT_GE(party, CMessageHistoryList::kPartyLeastWidth);
    EXPECT_LE(party, std::max(CMessageHistoryList::kPartyLeastWidth, (party + message) / 2));
}

// In a narrow voice-mail pane a caller keeps the number the operator calls back: the name gives
// way first, cut with an ellipsis, and the party never runs into the time beside it.
TEST_F(HistoryListTexts, ANarrowVoiceMailListKeepsTheCallersNumberClearOfTheTime) {
    // The minimum the eye needs between two texts.
    constexpr int kApart = 3;
    auto* mails = Make<CVoiceMailList>(1092);
    VoiceMessage message;
    message.id = 1;
    message.startTime = 1700000000;
    message.caller.storedText = "\"Head office\" 0301234567@pbx";
    message.caller.Parse();
    mails->MutableMailRows().AddRows({message});
    const QFontMetrics metrics(mails->RowFont());
    const QString number = QStringLiteral("0301234567");
    const QString whole = QStringLiteral("Head office ") + number;
    const QChar ellipsis(0x2026);
    bool cut = false;
    for (int width = 320;; width -= 5) {
        SCOPED_TRACE(width);
        mails->setGeometry(0, 0, width, 150);
        const int cell = mails->Columns().Width(CVoiceMailList::kColumnParty);
        if (cell < metrics.horizontalAdvance(QStringLiteral("0") + ellipsis) +
                       HistoryListColumns::kTextGap) {
            // No room left for any of the party.
            break;
        }
        const QString shown = mails->PartyCellText(message);
        EXPECT_LE(metrics.horizontalAdvance(shown) + kApart, cell)
            << shown.toStdString() << " runs into the time";
        if (shown == whole) {
            continue;
        }
        cut = true;
        // The number alone where the name has no room even for its ellipsis.
        EXPECT_TRUE(shown.contains(ellipsis) || shown == number)
            << shown.toStdString() << " hides that it was cut";
        if (metrics.horizontalAdvance(QString(ellipsis) + QStringLiteral(" ") + number) +
                HistoryListColumns::kTextGap <=
            cell) {
            EXPECT_TRUE(shown.endsWith(QStringLiteral(" ") + number))
                << shown.toStdString() << " lost the number";
        }
    }
    EXPECT_TRUE(cut) << "the narrowest list is too narrow for the whole party";
}

TEST_F(HistoryListTexts, ReceivedTextsAreDrawnInTheirOwnOrderAndOnlyAsFarAsTheyShow) {
    const MessageRecord evil = Received("\"\u202Eevil.exe\" 206@pbx", "\u202Eevil.exe");
    const MessageRecord huge = Received("207@pbx", std::string(3 * 1024 * 1024, 'x'));
    history.AddMessage(evil);
    history.AddMessage(huge);
    const auto select = [this](const MessageRecord& record) {
        history.SetMessageView(CHistoryManager::kPartyMessages);
        history.SetSelectedParty(record.sender.address);
        history.FilterMessagesByParty();
    };
    select(evil);
    auto* conversations = Make<CMessageHistoryList>(1093);
    conversations->SetHistory(&history);
    conversations->setGeometry(0, 0, 600, 150);
    conversations->Reload();
    TextRecorder drawn;
    {
        QPainter painter(&drawn);
        painter.setFont(conversations->RowFont());
        conversations->Draw(painter);
    }
    const auto has = [&drawn](const QString& text) {
        return std::find(drawn.texts.begin(), drawn.texts.end(), text) != drawn.texts.end();
    };
    EXPECT_TRUE(has("evil.exe 206")) << drawn.texts.size();
    EXPECT_TRUE(has("evil.exe"));
    for (const QString& text : drawn.texts) {
        EXPECT_FALSE(text.contains(QChar(0x202E)));
        EXPECT_LE(text.size(), CharsForWidth(600));
    }

    // The partner's own list: one row per message, a huge one cut to the lines a row shows.
    auto* party = Make<CFilteredMsgHistoryList>(1139);
    party->SetHistory(&history);
    party->setGeometry(0, 0, 600, 150);
    party->Reload();
    ASSERT_EQ(party->MessageRows().size(), 1u);
    ASSERT_EQ(party->MessageRows()[0].lines.size(), 1u);
    EXPECT_EQ(party->MessageRows()[0].lines[0].text, "evil.exe");
    select(huge);
    party->MarkForRefill();
    party->Reload();
    ASSERT_EQ(party->MessageRows().size(), 1u);
    const auto& lines = party->MessageRows()[0].lines;
    EXPECT_EQ(lines.size(), static_cast<size_t>(CFilteredMsgHistoryList::kMaxMessageLines));
    EXPECT_TRUE(lines.back().text.endsWith(QChar(0x2026)));
}

}  // namespace
