// The directory page's attributes, version and password, and the routing page's rows, rule
// editor, moves and write-back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "profile/WinConfig.h"
#include "setup/CChangeRouteDlg.h"
#include "setup/CPropPageLDAPSettings.h"
#include "setup/CPropPageRouteTable.h"
#include "setup/CPropertySheet.h"
#include "support/qt/QtTestApp.h"

namespace {

// Fixture for a sheet that holds only the directory page. Open can be called again to reload the
// page from what the copy now holds.
class DirectoryPageTest : public ::testing::Test {
protected:
    void Open(CPropertySheet::Mode mode = CPropertySheet::Mode::Tree) {
        sheet_ = std::make_unique<CPropertySheet>(mode, "Settings...", &host_);
        page_ = new CPropPageLDAPSettings(&copy_);
        sheet_->AddPage(page_);
        ASSERT_TRUE(sheet_->Start());
    }

    WinConfig copy_{static_cast<const WinConfig*>(nullptr)};
    FakeHost host_;
    MessageCatcher catcher_{host_.dialogs};
    std::unique_ptr<CPropertySheet> sheet_;
    CPropPageLDAPSettings* page_ = nullptr;
};

// The three attributes are typed with a comma, a space and a semicolon between them, yet are
// stored as three separate entries. On reopening they are shown joined by single spaces.
TEST_F(DirectoryPageTest, AttributesAreStoredSplitAndShownJoined) {
    copy_.GetLdapConfig().password = "bind";
    copy_.GetLdapConfig().version = 3;
    Open();
    EXPECT_EQ(Find<QComboBox>(page_, "ldapProtocol")->currentText(), "Version 3");
    EXPECT_EQ(Find<QLineEdit>(page_, "ldapPassword")->text(), "maskedsecretval");
    Type(page_, "ldapNameAttribute", "cn, sn;givenName");
    // An empty directory server passes, whereas an empty address on the connection page is
    // refused.
    Type(page_, "ldapServer", "");  // no directory server: accepted
    // Index 0 is the entry the test expects to read "Version 2", which is stored as version 2.
    Find<QComboBox>(page_, "ldapProtocol")->setCurrentIndex(0);
    sheet_->PressOk();
    ASSERT_EQ(sheet_->result(), CPropertySheet::kIdOk);
    const LdapConfig& ldap = copy_.GetLdapConfig();
    EXPECT_EQ(ldap.nameAttribute, (std::vector<std::string>{"cn", "sn", "givenName"}));
    EXPECT_EQ(ldap.version, 2);
    EXPECT_EQ(ldap.password, "bind");  // untouched box
    EXPECT_EQ(ldap.changed, 1);
    EXPECT_TRUE(catcher_.messages.empty());

    // A second Open rebuilds the page from the copy written at OK, and a page just loaded counts
    // as unmodified.
    Open();
    EXPECT_EQ(Find<QLineEdit>(page_, "ldapNameAttribute")->text(), "cn sn givenName");
    EXPECT_EQ(Find<QComboBox>(page_, "ldapProtocol")->currentText(), "Version 2");
    EXPECT_FALSE(page_->Modified());
}

// After the box has held "x", typing the placeholder text is stored literally. On the connection
// page, typing it onto the untouched box kept the old password.
TEST_F(DirectoryPageTest, RetypingThePlaceholderStoresItAsThePassword) {
    copy_.GetLdapConfig().password = "bind";
    Open();
    Type(page_, "ldapPassword", "x");
    Type(page_, "ldapPassword", "maskedsecretval");
    sheet_->PressOk();
    EXPECT_EQ(copy_.GetLdapConfig().password, "maskedsecretval");
}

TEST_F(DirectoryPageTest, InvalidServerKeepsTheWizardOnThePage) {
    Open(CPropertySheet::Mode::Wizard);
    // Finish is turned on so that PressFinish has a button to act on.
    sheet_->SetWizardButtons(CPropertySheet::kNext | CPropertySheet::kFinish);
    Type(page_, "ldapServer", "ldap..lan");
    sheet_->PressFinish();
    EXPECT_EQ(catcher_.messages, std::vector<std::string>{"Invalid hostname or IP address"});
    EXPECT_EQ(sheet_->result(), 0);
    // The refused Finish writes nothing, so the directory settings stay unmarked.
    EXPECT_EQ(copy_.GetLdapConfig().changed, 0);
    // The maximum hits range is 1 to 5000; 5001 is refused as it is typed.
    Type(page_, "ldapMaxHits", "5001");
    EXPECT_EQ(catcher_.messages.back(), "Please enter an integer between 1 and 5000.");
}

TEST_F(DirectoryPageTest, TheBoxesKeepThePagesMargin) {
    Open();
    sheet_->show();
    // Geometry is only meaningful once the window is exposed and laid out.
    ASSERT_TRUE(QtTestApp::ProcessUntil(
        [&] { return sheet_->windowHandle() != nullptr && sheet_->windowHandle()->isExposed(); }));
    // Starting from the page width lets the loop find the smallest label offset, which is taken as
    // the page's left margin.
    int left = page_->width();
    for (QLabel* label : page_->findChildren<QLabel*>()) {
        left = std::min(left, label->geometry().left());
    }
    ASSERT_GT(left, 0);
    for (QWidget* box : std::initializer_list<QWidget*>{
             Find<QLineEdit>(page_, "ldapServer"), Find<QLineEdit>(page_, "ldapNumberAttribute"),
             Find<QComboBox>(page_, "ldapProtocol")}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Worked: with labels at x=11 on a 400-pixel page, a box's right() may be at most 388,
        // since 400 - 389 = 11.
        EXPECT_GE(page_->width() - (box->geometry().right() + 1), left);
    }
}

// Fixture with five enabled rules, patterns "1" to "5", each discarding 1, so the rows read "1/1"
// to "5/1".
class RoutingPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RoutingConfig& routing = copy_.GetRoutingConfig();
        routing.routeEnable = 1;
        for (const char* pattern : {"1", "2", "3", "4", "5"}) {
            routing.rules.push_back({pattern, 1, "p", "s", "d"});
        }
    }
    // The routing page first, then the page given (the sheet owns both).
    void Open(CPropertySheet::Mode mode = CPropertySheet::Mode::Tree,
              CPropertyPage* next = nullptr) {
        sheet_ = std::make_unique<CPropertySheet>(mode, "Settings...", &host_);
        page_ = new CPropPageRouteTable(&copy_);
        sheet_->AddPage(page_);
        // An optional second page is added after the routing page, so it has index 1.
        if (next != nullptr) {
            sheet_->AddPage(next);
        }
        ASSERT_TRUE(sheet_->Start());
    }
    // Joins the first two columns' shown texts as "pattern/discard". These are the row texts, not
    // the stored numbers, so "02" stays "02".
    std::vector<std::string> Patterns() const {
        std::vector<std::string> patterns;
        for (const auto& row : page_->Rows()) {
            patterns.push_back(row[0].toStdString() + "/" + row[1].toStdString());
        }
        return patterns;
    }
    bool Enabled(const char* name) { return Find<QPushButton>(page_, name)->isEnabled(); }

    WinConfig copy_{static_cast<const WinConfig*>(nullptr)};
    FakeHost host_;
    std::unique_ptr<CPropertySheet> sheet_;
    CPropPageRouteTable* page_ = nullptr;
};

TEST_F(RoutingPageTest, EveryColumnShowsItsWholeTitle) {
    Open();
    sheet_->show();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
        return sheet_.get()->windowHandle() != nullptr && sheet_.get()->windowHandle()->isExposed();
    }));
    auto* list = Find<QTreeWidget>(page_, "ruleList");
    QHeaderView* header = list->header();
    // The list has five columns.
    ASSERT_EQ(header->count(), 5);
    for (int column = 0; column < header->count(); ++column) {
        const QString title = list->headerItem()->text(column);
        SCOPED_TRACE(title.toStdString());
        // The title with the header's own margins, as the header measures what it needs.
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        EXPECT_GE(header->sectionSize(column), list->fontMetrics().horizontalAdvance(title));
    }
    // A typical pattern fits beside the wide title of the discarded symbols.
    const int textMargin =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    EXPECT_GE(header->sectionSize(0),
              list->fontMetrics().horizontalAdvance(QStringLiteral("9XXXXXXXXX")) + textMargin);
    // With room for every title, the columns share the list's width and need no scrolling.
    EXPECT_LE(header->length(), list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

// Rows 0, 2 and 4 hold "1", "3" and "5", so "2" and "4" remain. Edit needs a single row and is
// disabled for three.
TEST_F(RoutingPageTest, RemovingRowsThatAreNotAdjacentDeletesExactlyThem) {
    Open();
    page_->SelectRows({0, 2, 4});
    EXPECT_TRUE(Enabled("removeRule"));
    EXPECT_FALSE(Enabled("editRule"));
    Find<QPushButton>(page_, "removeRule")->click();
    EXPECT_EQ(Patterns(), (std::vector<std::string>{"2/1", "4/1"}));
    EXPECT_TRUE(page_->Modified());
    sheet_->PressOk();
    ASSERT_EQ(copy_.GetRoutingConfig().rules.size(), 2u);
    // The second remaining rule is "4", so the write-back kept the rows' order.
    EXPECT_EQ(copy_.GetRoutingConfig().rules[1].pattern, "4");
    EXPECT_EQ(copy_.GetRoutingConfig().changed, 1);
}

TEST_F(RoutingPageTest, MovesRewriteTheTextOfTheRowThatTradesPlaces) {
    copy_.GetRoutingConfig().rules = {{"a", 0, "", "", ""}, {"b", 0, "", "", ""}};
    Open();
    // Texts as the editor leaves them: a number as typed.
    page_->SelectRows({1});
    // seen proves that the editor really ran before its effects are checked.
    CChangeRouteDlg* seen = nullptr;
    {
        // The handler plays the operator: it fills the editor's boxes and presses OK, and its
        // return is taken as the dialog's result. The block ends the catcher before the moves.
        MessageCatcher editor(host_.dialogs, [&](QDialog& dialog) {
            auto& route = static_cast<CChangeRouteDlg&>(dialog);
            seen = &route;
            EXPECT_EQ(route.windowTitle(), "Edit rule");
            EXPECT_EQ(route.Box(0)->text(), "b");
            route.Box(1)->setText("02");
            route.OnOK();
            return route.result();
        });
        page_->OnEdit();
    }
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(Patterns(), (std::vector<std::string>{"a/0", "b/02"}));
    // Up: the row above goes down through a rule, the selected one keeps its text.
    page_->OnMoveUp();
    EXPECT_EQ(Patterns(), (std::vector<std::string>{"b/02", "a/0"}));
    // Down from the top: now "a" comes up through the rule, "b" keeps "02" until the write-back.
    page_->OnMoveDown();
    EXPECT_EQ(Patterns(), (std::vector<std::string>{"a/0", "b/02"}));
    page_->SelectRows({0});
    page_->OnMoveDown();
    // Row 0 is "a", so moving it down brings "b" up through a rule, and its text becomes "2".
    EXPECT_EQ(Patterns(), (std::vector<std::string>{"b/2", "a/0"}));
    sheet_->PressOk();
    // "b" now sits first, and its discard is stored as the number 2.
    EXPECT_EQ(copy_.GetRoutingConfig().rules[0].discard, 2);
}

// Up needs one selected row with a row above it, and Down needs one with a row below it. In each
// disabled case, calling the move anyway changes nothing and leaves the page unmodified.
TEST_F(RoutingPageTest, UpAndDownActOnlyOnOneRowWithARowBeside) {
    struct Case {
        std::vector<int> selected;
        bool up;
        bool down;
    };
    const Case cases[] = {{{0}, false, true}, {{4}, true, false}, {{1, 2}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.front());
        // Each case reopens the sheet, so the rows come back from the copy.
        Open();
        page_->SelectRows(c.selected);
        EXPECT_EQ(Enabled("ruleUp"), c.up);
        EXPECT_EQ(Enabled("ruleDown"), c.down);
        const auto before = Patterns();
        if (!c.up) {
            page_->OnMoveUp();
            EXPECT_EQ(Patterns(), before);
        }
        if (!c.down) {
            page_->OnMoveDown();
            EXPECT_EQ(Patterns(), before);
        }
        EXPECT_FALSE(page_->Modified());
    }
}

TEST_F(RoutingPageTest, TheButtonsFollowTheSelectionHoweverItChanges) {
    Open();
    // At 640x480 the five rows leave empty space below them, which the assertion on emptySpace
    // relies on.
    sheet_->resize(640, 480);
    sheet_->show();
    auto* list = Find<QTreeWidget>(page_, "ruleList");
    const auto click = [list](QPoint at) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    // Four pixels above the viewport's bottom, below the last row.
    const QPoint emptySpace(10, list->viewport()->height() - 4);
    ASSERT_EQ(list->itemAt(emptySpace), nullptr);
    const QPoint row2 = list->visualItemRect(list->topLevelItem(2)).center();

    struct Step {
        const char* what;
        std::function<void()> act;
        bool edit;
        bool remove;
        bool up;
        bool down;
    };
    // Steps: a row click enables all four buttons and empty space clears them. Down selects a row
    // between others. End reaches the last row, so Down goes off. Shift+Up selects two rows, so
    // only Remove stays on.
    const Step steps[] = {
        {"click on a row", [&] { click(row2); }, true, true, true, true},
        {"click in empty space", [&] { click(emptySpace); }, false, false, false, false},
        {"down key", [&] { QTest::keyClick(list, Qt::Key_Down); }, true, true, true, true},
        {"end key", [&] { QTest::keyClick(list, Qt::Key_End); }, true, true, true, false},
        {"shift up", [&] { QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier); }, false, true,
         false, false},
        {"empty space again", [&] { click(emptySpace); }, false, false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Enabled("editRule"), step.edit);
        EXPECT_EQ(Enabled("removeRule"), step.remove);
        EXPECT_EQ(Enabled("ruleUp"), step.up);
        EXPECT_EQ(Enabled("ruleDown"), step.down);
        EXPECT_TRUE(Enabled("newRule"));
    }

    // Nothing is selected: Edit opens no row, and the moves move none.
    int editors = 0;
    {
        MessageCatcher editor(host_.dialogs, [&](QDialog&) {
            ++editors;
            return QDialog::Rejected;
        });
        page_->OnEdit();
    }
    EXPECT_EQ(editors, 0);
    const auto before = Patterns();
    page_->OnMoveUp();
    page_->OnMoveDown();
    EXPECT_EQ(Patterns(), before);
    EXPECT_FALSE(page_->Modified());
}

TEST_F(RoutingPageTest, NewRuleNeedsAPatternAndNumbersAreReadLikeTheDialRules) {
    Open();
    // The handler returns result whatever OnOK decided. An empty pattern therefore comes back
    // Accepted, and the page itself must still refuse to add it.
    auto add = [&](const char* pattern, const char* discard, int result) {
        MessageCatcher editor(host_.dialogs, [&](QDialog& dialog) {
            auto& route = static_cast<CChangeRouteDlg&>(dialog);
            EXPECT_EQ(route.windowTitle(), "Add rule");
            route.Box(0)->setText(pattern);
            route.Box(1)->setText(discard);
            route.OnOK();
            return result;
        });
        page_->OnNew();
    };
    add("", "1", QDialog::Accepted);
    add("9", "1", QDialog::Rejected);
    // Neither the empty pattern nor the rejected dialog added a row, so the count is still 5.
    EXPECT_EQ(page_->Rows().size(), 5u);
    add("9", "-1", QDialog::Accepted);
    add("7", "", QDialog::Accepted);
    sheet_->PressOk();
    const auto& rules = copy_.GetRoutingConfig().rules;
    // The two accepted additions bring the five rules to seven.
    ASSERT_EQ(rules.size(), 7u);
    EXPECT_EQ(rules[5].discard, -1);
    EXPECT_EQ(rules[6].discard, 0);  // an empty box discards nothing
}

TEST_F(RoutingPageTest, DiscardedSymbolsThatAreNotANumberAreRefusedInTheEditor) {
    Open();
    for (const char* discard : {"x", "2x", "1.5", " "}) {
        SCOPED_TRACE(discard);
        bool accepted = true;
        MessageCatcher editor(host_.dialogs, [&](QDialog& dialog) {
            auto& route = static_cast<CChangeRouteDlg&>(dialog);
            route.Box(0)->setText("9XXXX");
            route.Box(1)->setText(discard);
            route.OnOK();
            accepted = route.result() == QDialog::Accepted;
            return route.result();
        });
        page_->OnNew();
        // Worked: " " trims to empty, so it counts as blank and is accepted.
        const bool blank = QString::fromLatin1(discard).trimmed().isEmpty();
        EXPECT_EQ(accepted, blank);
        EXPECT_EQ(editor.messages,
                  blank ? std::vector<std::string>{}
                        : std::vector<std::string>{"Discarded Symbols must be a whole number."});
    }
    // Of the four entries only " " is blank, which makes six rows.
    EXPECT_EQ(page_->Rows().size(), 6u);  // only the blank one
}

TEST_F(RoutingPageTest, EditedRowsOutliveAVisitToAnotherPage) {
    // The sheet takes this page along with the routing page.
    auto* other = new CPropPageLDAPSettings(&copy_);
    // Open's ASSERT only returns from Open, so this stops the test if Start failed.
    ASSERT_NO_FATAL_FAILURE(Open(CPropertySheet::Mode::Tree, other));
    {
        MessageCatcher editor(host_.dialogs, [&](QDialog& dialog) {
            auto& route = static_cast<CChangeRouteDlg&>(dialog);
            route.Box(0)->setText("9XXXX");
            route.Box(1)->setText("1");
            route.OnOK();
            return route.result();
        });
        page_->OnNew();
    }
    const std::vector<std::string> edited = Patterns();
    ASSERT_EQ(edited.size(), 6u);
    ASSERT_TRUE(sheet_->SetActivePage(other));
    ASSERT_TRUE(sheet_->SetActivePage(page_));
    EXPECT_EQ(Patterns(), edited);
    EXPECT_TRUE(sheet_->IsApplyEnabled());
    sheet_->PressApply();
    EXPECT_EQ(copy_.GetRoutingConfig().rules.size(), 6u);
    // Applied rows are the stored ones: a later visit shows them still.
    ASSERT_TRUE(sheet_->SetActivePage(other));
    ASSERT_TRUE(sheet_->SetActivePage(page_));
    EXPECT_EQ(Patterns(), edited);
}

// SetUp left routing enabled, so one click turns it off.
TEST_F(RoutingPageTest, SwitchingRoutingOffKeepsTheRulesAndWritesTheFlag) {
    Open(CPropertySheet::Mode::Wizard);
    sheet_->SetWizardButtons(CPropertySheet::kBack | CPropertySheet::kFinish);
    Find<QCheckBox>(page_, "routeEnable")->click();
    EXPECT_EQ(copy_.GetRoutingConfig().routeEnable, 0);  // at once
    EXPECT_FALSE(Find<QTreeWidget>(page_, "ruleList")->isEnabled());
    EXPECT_FALSE(Enabled("newRule"));
    sheet_->PressFinish();
    EXPECT_EQ(sheet_->result(), CPropertySheet::kIdWizardFinish);
    EXPECT_EQ(copy_.GetRoutingConfig().rules.size(), 5u);
    EXPECT_EQ(copy_.GetRoutingConfig().routeEnable, 0);
    EXPECT_EQ(copy_.GetRoutingConfig().changed, 1);
}

TEST_F(RoutingPageTest, UnappliedRemovalsOutliveAVisitToAnotherPage) {
    // Shrinking to two keeps rules "1" and "2".
    copy_.GetRoutingConfig().rules.resize(2);
    auto* other = new CPropPageLDAPSettings(&copy_);
    ASSERT_NO_FATAL_FAILURE(Open(CPropertySheet::Mode::Tree, other));
    page_->SelectRows({0});
    page_->OnRemove();
    ASSERT_EQ(page_->Rows().size(), 1u);
    ASSERT_TRUE(sheet_->SetActivePage(1));
    // Index 0 is the routing page and index 1 the directory page.
    ASSERT_TRUE(sheet_->SetActivePage(0));
    EXPECT_EQ(page_->Rows().size(), 1u);
    EXPECT_TRUE(sheet_->IsApplyEnabled());
    sheet_->PressCancel();
    EXPECT_EQ(copy_.GetRoutingConfig().rules.size(), 2u);  // Cancel drops them
}

}  // namespace
