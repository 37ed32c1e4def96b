// What the running console draws is in the operator's language and read in whole words: a card's
// badge comes from the string tables, the key list (F1) wraps what a key does at its words
// whatever the window's width, and the settings' watched-extension list shows every kind whole.
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CardLayout.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "keys/KeyListDialog.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "resources/Resources.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropPageWatchExt.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

class WholeWordsInLanguage : public WholeProgram, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override { localeName = GetParam().locale; }
    void TearDown() override {
        WholeProgram::TearDown();
        strings::SetUiLanguage(strings::kEnglish);
    }

    // The console signed in, watching a user and one extension of each kind with a badge.
    void Start() {
        StartExchange();
        StartConsole({"201", "202", "203", "204", "205", "206"});
        SignIn(kTypes);
        ASSERT_EQ(strings::UiLanguage(), GetParam().id);
    }

    CHalyxCard* Card(const std::string& number) const {
        WatchedPhone* phone = Phone(number);
        return phone != nullptr ? WatchView().List().FindCard(*phone) : nullptr;
    }

    // Where a list's item draws its text: the cell less the style's margin on each side.
    static QRect TextRoom(const QTreeView& list, const QModelIndex& index) {
        const int margin =
            list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
        return list.visualRect(index).adjusted(margin, 0, -margin, 0);
    }
    // The text as the list's font lays it out in the room (wrapped at its words when the list
    // wraps) is all inside the room: nothing of it is cut.
    static bool Whole(const QTreeView& list, const QModelIndex& index) {
        const QString text = index.data().toString();
        const QRect room = TextRoom(list, index);
        const QFontMetricsF metrics(list.font());
        if (!list.wordWrap()) {
            return metrics.horizontalAdvance(text) <= room.width();
        }
        const QRectF laid =
            metrics.boundingRect(QRectF(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        return laid.width() <= room.width() && laid.height() <= room.height();
    }

    static inline const std::map<std::string, int> kTypes = {
        {"201", kExtUser},   {"202", kExtAttendant},  {"203", kExtCallPark},
        {"204", kExtPaging}, {"205", kExtConference}, {"206", kExtAcdGroup}};
};

// Each badge a card draws is the string table's, in the console's language, and drawn whole.
TEST_P(WholeWordsInLanguage, ACardsBadgeIsInTheOperatorsLanguage) {
    Start();
    const std::map<std::string, StringId> badges = {{"202", StringId::kAaCode},
                                                    {"203", StringId::kParkCode},
                                                    {"204", StringId::kPageCode},
                                                    {"205", StringId::kConfCode},
                                                    {"206", StringId::kAcdCode}};
    for (const auto& [number, id] : badges) {
        SCOPED_TRACE(number);
        CHalyxCard* card = Card(number);
        ASSERT_NE(card, nullptr);
        const CardText* badge = card->Layout().Find(CardLine::HeaderRight);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->text.toStdString(), Resources::String(id).toStdString());
        EXPECT_FALSE(badge->text.isEmpty());
    }
    CHalyxCard* user = Card("201");
    ASSERT_NE(user, nullptr);
    const CardText* number = user->Layout().Find(CardLine::HeaderRight);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text.toStdString(), "201") << "a user's card shows its number there";
}

// F1's list shows what each key does in whole words, at the width it opens with and in a
// narrower window, as on a small screen: a long line wraps and its row grows.
TEST_P(WholeWordsInLanguage, TheKeyListShowsWhatEachKeyDoesWhole) {
    Start();
    ASSERT_TRUE(Frame().OnCommand(kCmdKeyList));
    auto* dialog = Frame().findChild<KeyListDialog*>("keyListDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ProcessUntil([&] { return dialog->isVisible(); }));
    QTreeWidget* list = dialog->List();
    const auto cutRows = [&] {
        std::vector<std::string> cut;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            list->scrollToItem(list->topLevelItem(row));
            for (int column = 0; column < 2; ++column) {
                const QModelIndex index = list->model()->index(row, column);
                if (!Whole(*list, index)) {
                    cut.push_back(index.data().toString().toStdString());
                }
            }
        }
        return cut;
    };
    EXPECT_EQ(cutRows(), std::vector<std::string>{}) << "at " << dialog->width() << " wide";
    dialog->resize(420, dialog->height());
    ASSERT_TRUE(ProcessUntil([&] { return dialog->width() == 420; }));
    QApplication::processEvents();
    EXPECT_EQ(cutRows(), std::vector<std::string>{}) << "at 420 wide";
    dialog->close();
}

// The watched-extension page of the settings shows every extension's kind whole.
TEST_P(WholeWordsInLanguage, TheWatchedListShowsEachKindWhole) {
    Start();
    HudConfig& hud = app->GetProfile()->GetConfig()->GetHudConfig();
    for (const auto& [number, type] : kTypes) {
        WatchExtension* entry = hud.FindWatchExtension(number);
        ASSERT_NE(entry, nullptr) << number;
        entry->type = type;
    }
    bool looked = false;
    SetupDialogs::HookGuard hooks(
        SetupDialogsOf(),
        [&](QDialog& shown) {
            auto* sheet = qobject_cast<CPropertySheet*>(&shown);
            if (sheet == nullptr) {
                return 0;
            }
            sheet->show();
            EXPECT_TRUE(ProcessUntil([&] { return sheet->isVisible(); }));
            CPropPageWatchExt* page = sheet->findChild<CPropPageWatchExt*>("watchedPage");
            EXPECT_NE(page, nullptr);
            if (page == nullptr || !sheet->SetActivePage(page)) {
                return 0;
            }
            QApplication::processEvents();
            CListCtrl_SortItems& list = page->List();
            EXPECT_EQ(list.RowCount(), static_cast<int>(kTypes.size()));
            for (int row = 0; row < list.RowCount(); ++row) {
                const QModelIndex kind = list.model()->index(row, 2);
                SCOPED_TRACE(kind.data().toString().toStdString());
                EXPECT_TRUE(Whole(list, kind))
                    << "the kind column is " << list.columnWidth(2) << " wide";
                EXPECT_TRUE(Whole(list, list.model()->index(row, 0)));
            }
            EXPECT_TRUE(TextRoom(list, list.model()->index(0, 1)).width() > 0)
                << "the names keep room";
            looked = true;
            sheet->PressCancel();
            return sheet->result();
        },
        [](const QString& text, SetupDialogs::MessageIcon) {
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
        });
    Frame().OnCommand(kCmdSettingsSheet);
    EXPECT_TRUE(ProcessUntil([&] { return looked; }));
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeWordsInLanguage,
                         ::testing::Values(Language{"English", "", strings::kEnglish},
                                           Language{"French", "fr_FR.UTF-8", strings::kFrench}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
