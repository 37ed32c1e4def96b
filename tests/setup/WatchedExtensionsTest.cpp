// The sortable extension list, the watched-extension page with its add and rename dialogs, and
// the open-window record the dialogs keep for the exit command.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "SetupTestSupport.h"
#include "profile/WinConfig.h"
#include "setup/CAboutBox.h"
#include "setup/CDownloadDlg.h"
#include "setup/CEditWatch.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropPageWatchExt.h"
#include "setup/CPropertySheet.h"
#include "setup/CUpdateStatusDlg.h"
#include "setup/ExtensionRowSource.h"
#include "support/qt/QtTestApp.h"

namespace {

// Gathers one column's text, row by row from the top, as plain strings so a whole column can be
// compared with an expected vector in one assertion; an empty list gives an empty vector.
std::vector<std::string> Column(const CListCtrl_SortItems& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.RowCount(); ++row) {
        texts.push_back(list.ItemText(row, column).toStdString());
    }
    return texts;
}

// The rows go in as 102, 101, 103, which is not sorted. The test checks that Rebuild keeps that
// insertion order and that the first click on a header sorts ascending. A second click on the same
// header flips to descending, and a click on another header starts ascending again. On every step
// the list's recorded arrow and the header's own sort indicator must agree.
TEST(ExtensionListTest, HeaderClicksSortAndFlipWithTheirArrow) {
    ExtensionRowSource source;
    source.Add({"102", "bob", "User"});
    source.Add({"101", "Zed", "Attendant"});
    source.Add({"103", "ann", "User"});
    CListCtrl_SortItems list(source);
    list.Rebuild();
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(0), "Extension");
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"102", "101", "103"}));

    struct Step {
        int column;
        std::vector<std::string> names;
        bool ascending;
    };
    // Traced: the first click on the name column gives Zed, ann, bob. Clicking it again reverses
    // this to bob, ann, Zed. Clicking the number column sorts 101, 102, 103, which reads Zed, bob,
    // ann in the name column.
    const Step steps[] = {
        {1, {"Zed", "ann", "bob"}, true},  // upper case first
        {1, {"bob", "ann", "Zed"}, false},
        {0, {"Zed", "bob", "ann"}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.column);
        // Emitting sectionClicked directly runs the list's own handler with no mouse event needed.
        list.header()->sectionClicked(step.column);
        EXPECT_EQ(Column(list, 1), step.names);
        EXPECT_EQ(list.ArrowColumn(), step.column);
        EXPECT_EQ(list.ArrowAscending(), step.ascending);
        EXPECT_EQ(list.header()->sortIndicatorSection(), step.column);
        EXPECT_EQ(list.header()->sortIndicatorOrder(),
                  step.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }

    // Rows changed without a rebuild: the click does not sort and the arrow stays.
    source.Add({"104", "amy", "User"});
    // The list still holds only three rows here, so the new "amy" row appears in no column.
    list.header()->sectionClicked(2);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"Zed", "bob", "ann"}));
    EXPECT_EQ(list.ArrowColumn(), 0);
    EXPECT_EQ(list.header()->sortIndicatorSection(), 0);

    // A row past the three shown, a column past the three defined and a negative row all give no
    // value instead of failing.
    EXPECT_FALSE(list.OnGetDispInfo(3, 0).has_value());
    EXPECT_FALSE(list.OnGetDispInfo(0, 3).has_value());
    EXPECT_FALSE(list.OnGetDispInfo(-1, 0).has_value());
    // Rebuild takes in the fourth row and resets the arrow to -1, meaning no column is sorted.
    list.Rebuild();
    EXPECT_EQ(list.ArrowColumn(), -1);
    EXPECT_EQ(list.RowCount(), 4);
}

// The fixture watches five numbers, with 200 as the own queue phone, and gives the fake host four
// known exchange extensions. Open then hosts one watched-extension page on a tree-mode sheet.
// Tests compare the page's list with Stored(), the config's own order, to prove that screen and
// storage move together.
class WatchedPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        HudConfig& hud = copy_.GetHudConfig();
        hud.queueSipPhone = "200";
        Watch("200", "Me", 1);
        Watch("101", "Ann", 1);
        Watch("1010", "Bob", 1);
        Watch("102", "Cy", 0);
        Watch("999", "Odd", 12);  // a type no table names: not listed
        // Only 101 and 200 overlap the watched numbers, so the add dialog is left with 103 and 104
        // to offer.
        host_.profile.hudExtensions = {Known("101", "Ann", 1), Known("103", "Dee", 7),
                                       Known("104", "Eve", 3), Known("200", "Me", 1)};
    }
    void Watch(const char* number, const char* name, int type) {
        WatchExtension entry;
        entry.extension = number;
        entry.name = name;
        entry.type = type;
        copy_.GetHudConfig().watchExtensions.push_back(entry);
    }
    static HUDExtension Known(const char* number, const char* name, int type) {
        HUDExtension entry;
        entry.extension = number;
        entry.name = name;
        entry.type = type;
        return entry;
    }
    // ASSERT_TRUE inside a void helper returns only from Open, not from the calling test.
    void Open() {
        sheet_ =
            std::make_unique<CPropertySheet>(CPropertySheet::Mode::Tree, "Settings...", &host_);
        page_ = new CPropPageWatchExt(&copy_);
        sheet_->AddPage(page_);
        ASSERT_TRUE(sheet_->Start());
    }
    // Gives the numbers in stored order, including 200 and 999, which the page does not show.
    std::vector<std::string> Stored() const {
        std::vector<std::string> numbers;
        for (const WatchExtension& e : copy_.GetHudConfig().watchExtensions) {
            numbers.push_back(e.extension);
        }
        return numbers;
    }
    bool Enabled(const char* name) { return Find<QPushButton>(page_, name)->isEnabled(); }

    // The copy is built with no source config. SetUp fills in the HUD part these tests rely on.
    WinConfig copy_{static_cast<const WinConfig*>(nullptr)};
    FakeHost host_;
    std::unique_ptr<CPropertySheet> sheet_;
    CPropPageWatchExt* page_ = nullptr;
};

// 200 is the own phone and 999 has an unlisted type, so three rows remain in stored order. While
// the sheet is up it is the host's open window. Add follows the connection state only when
// UpdateButtons runs again.
TEST_F(WatchedPageTest, ListsEveryWatchedExtensionButTheOwnPhone) {
    Open();
    EXPECT_EQ(Column(page_->List(), 0), (std::vector<std::string>{"101", "1010", "102"}));
    EXPECT_EQ(Column(page_->List(), 2), (std::vector<std::string>{"User", "User", "Attendant"}));
    EXPECT_EQ(host_.OpenWindow(), sheet_.get());
    EXPECT_FALSE(Enabled("addWatched"));  // not connected
    host_.state = ConnectionState::Connected;
    page_->UpdateButtons();
    EXPECT_TRUE(Enabled("addWatched"));
}

TEST_F(WatchedPageTest, RemovingSelectedRowsRemovesExactlyThoseNumbers) {
    Open();
    page_->List().SelectRows({0, 2});  // 101 and 102, not 1010
    page_->OnRemove();
    EXPECT_EQ(Column(page_->List(), 0), (std::vector<std::string>{"1010"}));
    // 200 and 999 stay around the surviving 1010, so removal goes by number, not by stored
    // position.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"200", "1010", "999"}));
    EXPECT_EQ(copy_.GetHudConfig().watchListChanged, 0);  // until Apply
    // Applying through OK is what sets watchListChanged.
    sheet_->PressOk();
    EXPECT_EQ(copy_.GetHudConfig().watchListChanged, 1);
}

// Moving row 0 (101) down swaps it with 1010 both on screen and in the stored vector, between 200
// and 102. The selection follows to row 1 and watchListEdited becomes 1. Up is off on the first
// row and Down on the last. With two rows selected, both moves and edit are off while remove stays
// on.
TEST_F(WatchedPageTest, UpAndDownMoveTheRowAndTheStoredEntryAlike) {
    Open();
    page_->List().SelectRows({0});
    EXPECT_FALSE(Enabled("watchedUp"));
    EXPECT_TRUE(Enabled("watchedDown"));
    page_->OnMoveDown();
    EXPECT_EQ(Column(page_->List(), 0), (std::vector<std::string>{"1010", "101", "102"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"200", "1010", "101", "102", "999"}));
    EXPECT_EQ(page_->List().SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(copy_.GetHudConfig().watchListEdited, 1);
    page_->List().SelectRows({2});
    EXPECT_FALSE(Enabled("watchedDown"));
    page_->List().SelectRows({0, 1});
    EXPECT_FALSE(Enabled("watchedUp"));
    EXPECT_FALSE(Enabled("watchedDown"));
    EXPECT_FALSE(Enabled("editWatched"));
    EXPECT_TRUE(Enabled("removeWatched"));
}

TEST_F(WatchedPageTest, HeaderClickSortsTheStoredOrderToo) {
    Open();
    page_->List().header()->sectionClicked(1);
    page_->List().header()->sectionClicked(1);  // descending
    EXPECT_EQ(Column(page_->List(), 1), (std::vector<std::string>{"Cy", "Bob", "Ann"}));
    const std::vector<std::string> stored = Stored();
    // The positions from std::find are compared with EXPECT_LT. All three numbers are present, so
    // none is the end iterator.
    const auto at = [&](const char* n) { return std::find(stored.begin(), stored.end(), n); };
    EXPECT_LT(at("102"), at("1010"));
    EXPECT_LT(at("1010"), at("101"));
    EXPECT_TRUE(page_->Modified());
}

// Each step acts, then checks the shown numbers and the whole stored order. The rename and remove
// helpers first look the row up by number, because earlier sorts have moved the rows.
TEST_F(WatchedPageTest, TheStoredOrderIsTheOrderShown) {
    // Names whose order depends on case: the list compares them byte by byte.
    copy_.GetHudConfig().FindWatchExtension("101")->name = "ann";
    copy_.GetHudConfig().FindWatchExtension("102")->name = "cy";
    Open();
    const auto rename = [&](const char* number, const char* name) {
        const std::vector<std::string> numbers = Column(page_->List(), 0);
        // The row is the offset of the number in column 0. A number not shown would give RowCount.
        const auto row = std::find(numbers.begin(), numbers.end(), number) - numbers.begin();
        page_->List().SelectRows({static_cast<int>(row)});
        // When the page shows the rename dialog, the lambda types the new name, presses OK and
        // returns the dialog's result.
        MessageCatcher dialog(host_.dialogs, [&](QDialog& shown) {
            auto& edit = static_cast<CEditWatch&>(shown);
            edit.NameBox()->setText(name);
            edit.OnOK();
            return edit.result();
        });
        page_->OnEdit();
    };
    const auto remove = [&](const char* number) {
        const std::vector<std::string> numbers = Column(page_->List(), 0);
        const auto row = std::find(numbers.begin(), numbers.end(), number) - numbers.begin();
        page_->List().SelectRows({static_cast<int>(row)});
        page_->OnRemove();
    };
    const auto header = [&](int column) { page_->List().header()->sectionClicked(column); };

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> shown;
        // The own phone and the entry of no known type keep their places.
        std::vector<std::string> stored;
    };
    // Compared byte by byte, the names order as Bob < ann < cy, so sorting by name shows 1010,
    // 101, 102. After 102 becomes "Al", the order is Al < Bob < ann, giving 102, 1010, 101. Once
    // 1010 is removed, the first click on type puts Attendant (102) before User (101). The second
    // click reverses this.
    const Step steps[] = {
        {"name", [&] { header(1); }, {"1010", "101", "102"}, {"200", "1010", "101", "102", "999"}},
        {"extension",
         [&] { header(0); },
         {"101", "1010", "102"},
         {"200", "101", "1010", "102", "999"}},
        {"renamed, then name",
         [&] {
             rename("102", "Al");
             header(1);
         },
         {"102", "1010", "101"},
         {"200", "102", "1010", "101", "999"}},
        {"removed, then type",
         [&] {
             remove("1010");
             header(2);
         },
         {"102", "101"},
         {"200", "102", "101", "999"}},
        {"type again", [&] { header(2); }, {"101", "102"}, {"200", "101", "102", "999"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Column(page_->List(), 0), step.shown);
        EXPECT_EQ(Stored(), step.stored);
    }
    // A run of sorts, a rename and a removal leaves watchListEdited at 1, not a count of edits.
    EXPECT_EQ(copy_.GetHudConfig().watchListEdited, 1);
    sheet_->PressOk();
    EXPECT_EQ(copy_.GetHudConfig().watchListChanged, 1);
    // After OK, the stored order is the last order shown, with 200 and 999 in their places.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"200", "101", "102", "999"}));
}

// Erasing 1010 straight from the copy leaves the page's three rows out of step with the entries.
TEST_F(WatchedPageTest, ASortThatCannotBeStoredLeavesTheScreenInTheStoredOrder) {
    Open();
    // The copy's list changes behind the page: its rows no longer match the entries.
    auto& watched = copy_.GetHudConfig().watchExtensions;
    watched.erase(std::find_if(watched.begin(), watched.end(),
                               [](const WatchExtension& e) { return e.extension == "1010"; }));
    page_->List().header()->sectionClicked(2);  // by type: 102 (Attendant) would come first
    // The rows come back from the stored entries, so 1010 is gone and 101 stays ahead of 102
    // despite the click.
    EXPECT_EQ(Column(page_->List(), 0), (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"200", "101", "102", "999"}));
    EXPECT_EQ(page_->List().ArrowColumn(), -1);
    EXPECT_EQ(copy_.GetHudConfig().watchListEdited, 0);
    EXPECT_FALSE(page_->Modified());
    EXPECT_FALSE(sheet_->IsApplyEnabled());
}

// Once the sheet is shown, each column must be at least as wide as both its header's size hint and
// its title's rendered width.
TEST_F(WatchedPageTest, EveryColumnShowsItsWholeTitle) {
    Open();
    sheet_->show();
    const CListCtrl_SortItems& list = page_->List();
    for (int column = 0; column < list.columnCount(); ++column) {
        const QString title = list.headerItem()->text(column);
        SCOPED_TRACE(title.toStdString());
        EXPECT_GE(list.columnWidth(column), list.header()->sectionSizeHint(column));
        EXPECT_GE(list.columnWidth(column), list.fontMetrics().horizontalAdvance(title));
    }
}

// Renames row 1 (1010). The new name is kept as the operator's own: the display name becomes
// Robert and userNameSet becomes 1, while name keeps Bob.
TEST_F(WatchedPageTest, RenameGivesTheOperatorsOwnName) {
    Open();
    page_->List().SelectRows({1});
    // Captured inside the dialog callback, so the open-window record is read while the rename
    // dialog is up.
    QWidget* openWhileRenaming = nullptr;
    {
        MessageCatcher rename(host_.dialogs, [&](QDialog& dialog) {
            auto& edit = static_cast<CEditWatch&>(dialog);
            openWhileRenaming = host_.OpenWindow();
            EXPECT_EQ(edit.extension, "1010");
            EXPECT_EQ(edit.NameBox()->text(), "Bob");
            edit.NameBox()->setText("Robert");
            edit.OnOK();
            return edit.result();
        });
        page_->OnEdit();
    }
    EXPECT_NE(openWhileRenaming, sheet_.get());
    // The dialog gave the record back to the sheet: Exit still waits for it.
    EXPECT_EQ(host_.OpenWindow(), sheet_.get());
    EXPECT_EQ(page_->List().ItemText(1, 1), "Robert");
    const WatchExtension* entry = copy_.GetHudConfig().FindWatchExtension("1010");
    EXPECT_EQ(entry->GetDisplayName(), "Robert");
    EXPECT_EQ(entry->userNameSet, 1);
    EXPECT_EQ(entry->name, "Bob");
}

// 101 and 200 are filtered out, leaving 103 and 104, with types 7 and 3 shown as "ACD group" and
// "Call park". Add is off while nothing is checked. Inverse selection checks both rows, and
// unchecking row 0 leaves only 104. So 104 is appended at the end of the stored list and keeps its
// type 3.
TEST_F(WatchedPageTest, AddDialogOffersOnlyWhatIsNotWatchedYet) {
    host_.state = ConnectionState::Connected;
    Open();
    std::string status;
    {
        MessageCatcher add(host_.dialogs, [&](QDialog& dialog) {
            auto& download = static_cast<CDownloadDlg&>(dialog);
            status = download.StatusText().toStdString();
            EXPECT_EQ(Column(download.List(), 0), (std::vector<std::string>{"103", "104"}));
            EXPECT_EQ(Column(download.List(), 2),
                      (std::vector<std::string>{"ACD group", "Call park"}));
            EXPECT_FALSE(download.AddButton()->isEnabled());
            download.OnInverseSelection();
            EXPECT_TRUE(download.AddButton()->isEnabled());
            download.List().SetCheck(0, false);
            download.OnAdd();
            return download.result();
        });
        page_->OnAdd();
    }
    EXPECT_EQ(status, "2 extensions are available for watching.");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"200", "101", "1010", "102", "999", "104"}));
    EXPECT_EQ(copy_.GetHudConfig().FindWatchExtension("104")->type, 3);
    EXPECT_EQ(Column(page_->List(), 0), (std::vector<std::string>{"101", "1010", "102", "104"}));
    EXPECT_EQ(host_.OpenWindow(), sheet_.get());
}

// The add dialog as the operator sees it shows every name whole in its Name column, with no
// sideways scroll bar, on the settings page's list as in the dialog.
TEST_F(WatchedPageTest, AddDialogAndPageShowNamesWhole) {
    host_.state = ConnectionState::Connected;
    // These names are longer than SetUp's, so the Name columns have wider text to fit.
    host_.profile.hudExtensions = {Known("103", "Mia Johansson", 1), Known("104", "Sam Stone", 1),
                                   Known("105", "Ruth Kowalski", 1), Known("200", "Me", 1)};
    Watch("106", "Heather Courtney", 1);
    Open();
    sheet_->show();
    // Runs the event loop until the page is visible, so the layout has real widths to measure.
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return page_->isVisible(); }));
    ExpectExtensionListFits(page_->List());
    bool shown = false;
    // The callback shows the dialog, waits for its list, checks the list and the status label,
    // then rejects, so nothing is added.
    MessageCatcher add(host_.dialogs, [&](QDialog& dialog) {
        auto& download = static_cast<CDownloadDlg&>(dialog);
        download.show();
        shown = QtTestApp::ProcessUntil([&] { return download.List().isVisible(); });
        ExpectExtensionListFits(download.List());
        auto* status = Find<QLabel>(&download, "status");
        EXPECT_NE(status, nullptr);
        if (status != nullptr) {
            ExpectWholeFrame(*status);
        }
        return static_cast<int>(QDialog::Rejected);
    });
    page_->OnAdd();
    // shown stays false if the page never hands a dialog to the catcher.
    EXPECT_TRUE(shown) << "the add dialog never showed";
}

// Both cases leave nothing to offer. An empty exchange gives the empty-list message, while an
// exchange of only already-watched numbers gives an empty status. Either way select-all and
// inverse are disabled. Each dialog holds the open-window record while it lives, and the record is
// null once the last one is destroyed.
TEST_F(WatchedPageTest, AddDialogStatusWhenNothingIsLeft) {
    struct Case {
        std::vector<HUDExtension> exchange;
        const char* status;
    };
    const Case cases[] = {
        {{}, "Extensions list is empty."},
        {{Known("101", "Ann", 1), Known("200", "Me", 1)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        host_.profile.hudExtensions = c.exchange;
        CDownloadDlg dialog(&copy_, &host_.profile, &host_);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.StatusText(), c.status);
        EXPECT_FALSE(dialog.SelectAllButton()->isEnabled());
        EXPECT_FALSE(dialog.InverseButton()->isEnabled());
        EXPECT_EQ(host_.OpenWindow(), &dialog);
    }
    EXPECT_EQ(host_.OpenWindow(), nullptr);
}

// The about box shows the version with a 64-bit suffix and holds the record until Escape closes
// it. The status dialog puts the subject in its title. OK copies only the edited text into
// newMessage, and then the record is cleared.
TEST(SmallDialogsTest, AboutBoxAndStatusDialogKeepTheOpenWindowRecordWhileUp) {
    FakeHost host;
    {
        CAboutBox about(&host, "Halyx Console", "1.0.0.0");
        about.OnInitDialog();
        EXPECT_EQ(about.VersionText(), "Version 1.0.0.0 (64-bit)");
        EXPECT_EQ(about.ProductText(), "Halyx Console");
        EXPECT_EQ(host.OpenWindow(), &about);
        about.show();
        QTest::keyClick(&about, Qt::Key_Escape);
        EXPECT_EQ(host.OpenWindow(), nullptr);
    }
    CUpdateStatusDlg status(&host);
    status.subject = "200";
    status.oldMessage = "At lunch";
    status.newMessage = "At lunch";
    status.OnInitDialog();
    EXPECT_EQ(status.windowTitle(), "Update message text(200)");
    EXPECT_EQ(host.OpenWindow(), &status);
    Find<QLineEdit>(&status, "newMessage")->setText("Back at two");
    status.OnOK();
    EXPECT_EQ(status.newMessage, "Back at two");
    EXPECT_EQ(status.oldMessage, "At lunch");
    EXPECT_EQ(host.OpenWindow(), nullptr);
}

}  // namespace
