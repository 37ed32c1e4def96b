// A caller's name and number as the exchange sent them reach the lists and the drag label only as
// the console shows received texts: in their own order and on the one line the place has.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "contacts/CContactStore.h"
#include "controls/ShownText.h"
#include "frame/CDragDropData.h"
#include "frame/DragDropMessages.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "lists/CHalyxContactsList.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "lists/CVoiceMailList.h"
#include "platform/Picture.h"
#include "support/qt/PlacedPointer.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/TextRecorder.h"
#include "views/ViewsTestSupport.h"

namespace {

// One received caller: the text as the history stores it, and the two prepared forms that the
// party cell and the drag label must show.
struct ReceivedPartyRow {
    const char* name;
    const char* caller;  // as the history stores the party
    const char* party;   // what the party cell shows
    const char* number;  // what the drag label shows
};

// Each case hides control characters in both name and number. A CR LF pair and a lone LF each
// become one space, as "20\r\n8" turning into "20 8" shows.
const ReceivedPartyRow kReceivedParties[] = {
    {"right-to-left override", "\"\u202Eevil.exe\" \u202E206@pbx", "evil.exe 206", "206"},
    {"embeddings and isolates", "\"\u2066Ann\u2069 \u202ABell\u202C\" \u2067207\u2069@pbx",
     "Ann Bell 207", "207"},
    {"line breaks", "\"Ann\nBell\" 20\r\n8@pbx", "Ann Bell 20 8", "20 8"},
};

// True when any character is one that IsReorderingControl accepts, or a CR or LF: anything that
// could reorder a drawn text or split it across lines.
bool HasReorderingOrBreak(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return IsReorderingControl(c.unicode()) || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
}

class ReceivedTexts : public testing::Test {
protected:
    // Fixes local time to UTC and waits until the parent window is exposed, so the lists made on
    // it can be shown, clicked and drawn. A timeout fails the test before it starts.
    void SetUp() override {
        UseUtc();
        parent.resize(640, 200);
        parent.show();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
            return parent.windowHandle() != nullptr && parent.windowHandle()->isExposed();
        }));
    }

    // What the list draws, as the painter was handed it.
    static std::vector<QString> Drawn(CHalyxHistoryList& list) {
        // The recorder is the paint device, so each string handed to the painter is kept rather
        // than rendered. The painter must end, with the inner scope, before texts are read.
        TextRecorder recorder;
        {
            QPainter painter(&recorder);
            painter.setFont(list.RowFont());
            list.Draw(painter);
        }
        return recorder.texts;
    }

    // The list's first row is pressed and dragged: the label the drag shows, and its size.
    static CDragDropText* DragFirstRow(CHalyxHistoryList& list, DragRecord& record) {
        const CHalyxHistoryList::ListRow& row = list.Rows().front();
        // Presses at x 20 in the vertical middle of the first row. The list must hold at least one
        // row.
        QTest::mouseClick(&list, Qt::LeftButton, {},
                          QPoint(20, (row.rect.top + row.rect.bottom) / 2));
        // The list answers a drag-enter with 1 when it starts a drag and fills record. Any other
        // answer yields null.
        if (list.OnDragDropMessage({UM_DD_DRAGENTER, 0, &record, nullptr}) != 1) {
            return nullptr;
        }
        // The label lives in record's payload, so the pointer is good only as long as record is. A
        // payload of another type also yields null.
        return dynamic_cast<CDragDropText*>(record.payload.get());
    }

    static void ExpectLabel(const CDragDropText& label, const QFont& font, const QString& shown) {
        TextRecorder recorder;
        {
            QPainter painter(&recorder);
            painter.setFont(font);
            label.DrawImage(painter, QRect(QPoint(0, 0), label.GetImageSize(font)));
        }
        // Exactly one string may be drawn, and it must be the prepared text.
        EXPECT_EQ(std::vector<QString>{shown}, recorder.texts);
        // The box around it is as wide as what it shows.
        EXPECT_EQ(CDragDropText(shown.toStdString()).GetImageSize(font), label.GetImageSize(font));
    }

    QWidget parent;
    // The call store the call-history test fills, built with a null argument.
    CHistoryManager history{nullptr};
};

TEST_F(ReceivedTexts, TheVoiceMailRowAndItsDragLabelShowTheCallerInItsOwnOrderOnOneLine) {
    for (const ReceivedPartyRow& row : kReceivedParties) {
        SCOPED_TRACE(row.name);
        // A new list for each case, deleted at the end of the loop, so no earlier case's row is
        // drawn or dragged.
        auto* list = new CVoiceMailList(&parent);
        ASSERT_TRUE(list->CreateList(&parent, 1092));
        list->setGeometry(0, 0, 600, 150);
        list->show();
        VoiceMessage message;
        message.id = 1;
        message.startTime = 1700000000;
        message.caller.storedText = row.caller;
        // Parse splits the stored text into the caller's parts, userPart among them, which the
        // drag must carry unchanged.
        message.caller.Parse();
        list->MutableMailRows().AddRows({message});
        // Reload after adding, so the row is laid out before it is drawn.
        list->Reload();

        const std::vector<QString> drawn = Drawn(*list);
        // The prepared party must be one of the drawn strings. On failure the first drawn string
        // is printed.
        EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), QString::fromUtf8(row.party)))
            << drawn.front().toStdString();
        // No drawn string, the party or any other, may keep a reordering character or a line
        // break.
        for (const QString& text : drawn) {
            EXPECT_FALSE(HasReorderingOrBreak(text)) << text.toStdString();
        }

        DragRecord record;
        const CDragDropText* label = DragFirstRow(*list, record);
        ASSERT_NE(nullptr, label);
        // The drop carries the number as it came; only what shows is prepared.
        EXPECT_EQ(message.caller.userPart, label->GetData());
        ExpectLabel(*label, list->font(), QString::fromUtf8(row.number));
        delete list;
    }
}

TEST_F(ReceivedTexts, TheCallHistoryRowAndItsDragLabelShowTheCallerInItsOwnOrderOnOneLine) {
    auto* list = new CCallHistoryList(&parent);
    ASSERT_TRUE(list->CreateList(&parent, CCallHistoryList::kControlId));
    list->SetHistory(&history);
    list->setGeometry(0, 0, 600, 150);
    list->show();
    for (const ReceivedPartyRow& row : kReceivedParties) {
        SCOPED_TRACE(row.name);
        // Cleared before each case, so the list holds only the call just added, as the size check
        // below asserts.
        history.ClearCalls(0);
        CallHistoryRecord call;
        call.callType = 4;
        call.direction = 0;
        call.caller.storedText = row.caller;
        call.caller.Parse();
        // The callee is fixed, so only the caller's text differs between cases.
        call.callee.storedText = "200@pbx";
        call.callee.Parse();
        call.startTime = 1700000000;
        history.AddCall(call);
        list->Reload();
        ASSERT_EQ(1u, list->Rows().size());

        const std::vector<QString> drawn = Drawn(*list);
        EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), QString::fromUtf8(row.party)));
        for (const QString& text : drawn) {
            EXPECT_FALSE(HasReorderingOrBreak(text)) << text.toStdString();
        }

        DragRecord record;
        const CDragDropText* label = DragFirstRow(*list, record);
        ASSERT_NE(nullptr, label);
        ExpectLabel(*label, list->font(), QString::fromUtf8(row.number));
        // Ends the drag this case started before the next case reloads the list.
        list->OnDragDropMessage({UM_DD_DRAGABORT, 0, nullptr, nullptr});
    }
}

// A directory's contact is drawn on the one line of its row, and the row takes clicks as far as the
// text it shows reaches.
TEST_F(ReceivedTexts, AContactsNameAndNumberEndWhereTheyAreDrawn) {
    struct Row {
        const char* name;
        const char* first;   // the directory's name
        const char* number;  // and number
    };
    // The same name and number: plain, behind a right-to-left override, and split by line breaks.
    // Once prepared, all three should read alike.
    const Row rows[] = {
        {"plain", "Ann Bell", "20 8"},
        {"right-to-left override", "\u202EAnn Bell", "\u202E20 8"},
        {"line breaks", "Ann\r\nBell", "20\n8"},
    };
    CContactStore store{nullptr, "/nonexistent"};
    for (const Row& row : rows) {
        ContactFieldMap fields;
        fields["FirstName"] = {0, row.first};
        fields["Home:"] = {1, row.number};
        store.AddContact(fields, CContactStore::kLdapSource);
    }
    // Contacts are added to the directory source, which is then made current so the tree lists
    // them.
    store.SetCurrentSource(CContactStore::kLdapSource);
    PlacedPointer pointer;
    CHalyxContactsList list{nullptr, pointer};
    ASSERT_TRUE(list.Create(&store, [] { return 0; }, {}));
    list.resize(400, 300);
    list.show();
    CHalyxContactsTreeCtrl& tree = *list.Tree();
    tree.RebuildRows();
    // One row per contact, still collapsed.
    ASSERT_EQ(tree.Rows().size(), 3u);
    for (CHalyxContact* contact : tree.Rows()) {
        // Expanding each contact and rebuilding adds the number entries read below.
        contact->expanded = 1;
    }
    tree.RebuildRows();
    // grab paints the tree once off screen. The rects compared below are the ones that painting
    // leaves.
    tree.grab();
    // A row showing plain "Ann Bell" is the measure for all three.
    const auto plain = std::find_if(tree.Rows().begin(), tree.Rows().end(), [](auto* contact) {
        return contact->displayName == "Ann Bell";
    });
    ASSERT_NE(plain, tree.Rows().end());
    const CHalyxContact& shown = **plain;
    for (const CHalyxContact* contact : tree.Rows()) {
        SCOPED_TRACE(contact->displayName);
        // Equal right edges mean that no hidden character or break made a row's text, and so its
        // clickable reach, longer or shorter than the plain one.
        EXPECT_EQ(contact->displayNameRect.right, shown.displayNameRect.right);
        ASSERT_EQ(contact->phoneEntries.size(), 1u);
        EXPECT_EQ(contact->phoneEntries[0].rect.right, shown.phoneEntries[0].rect.right);
    }
}

}  // namespace
