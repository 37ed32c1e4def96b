/*
 * Tests the pane layout rules of a frame with five panes in up to four sites. Sites 0 and 2 stack
 * in the first column and sites 1 and 3 in the second, as the expected rectangles show. Each test
 * starts from Closed(), opens panes with Open() and then calls one rule. LayoutPanes moves the
 * rectangles and returns four bar placements: index 0 is the bar after the first column, 1 the bar
 * inside it, 2 the bar after the second column and 3 the bar inside that one. ShowPane,
 * FitPaneRects and FindDockTarget are each tested on their own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frame/PaneLayoutRules.h"
#include "paneids/PaneKind.h"
#include "profile/WinLayout.h"

namespace {

using PaneLayoutRules::LayoutPanes;

// The frame's pane list: contacts, dialer, history, messenger, voice mail, each with the
// properties its pane class sets.
enum Index { kContacts, kDialer, kHistory, kMessenger, kVoiceMail };

// The entries follow the Index order, so a bar's before and after lists name panes by that order.
// The fields are the kind, the minimum width and height, whether the size follows the site, and
// whether the pane stretches.
std::vector<PaneMetrics> FramePanes() {
    auto pane = [](int kind, int minW, int minH, bool follows, bool stretch) {
        PaneMetrics m;
        m.kind = kind;
        m.minWidth = minW;
        m.minHeight = minH;
        m.sizeFollowsSite = follows;
        m.stretch = stretch;
        return m;
    };
    return {pane(kPaneContacts, 300, 200, true, true), pane(kPanePhone, 300, 210, false, false),
            pane(kPaneHistory, 300, 200, false, true), pane(kPaneSendIm, 300, 300, true, true),
            pane(kPaneVoicemail, 300, 200, true, true)};
}

// The defaults show the dialer, so it is turned off and its site cleared. The empty-layout case
// expects no bar and a WatchLeft of 0 from this layout.
WinLayout Closed() {
    WinLayout layout;
    layout.SetDefaults();
    layout.SetPaneOn(kPanePhone, 0);
    layout.SetPaneSite(kPanePhone, -1);
    return layout;
}

// The pane's on flag, site and rectangle are set together. LayoutPanes may move the rectangle.
void Open(WinLayout& layout, int kind, int site, Rect rect) {
    layout.SetPaneOn(kind, 1);
    layout.SetPaneSite(kind, site);
    layout.SetPaneRect(kind, rect);
}

// Client 1000x700 with bars 6 pixels thick (320 to 326, 400 to 406). History does not stretch and
// keeps its top at 450, so the messenger grows down to 444 = 450 - 6. WatchLeft is 652 = 646 + 6,
// the second column's right edge plus one bar.
TEST(LayoutPanes, FourStretchingPanesFillTwoColumnsWithTheirSplitters) {
    WinLayout layout = Closed();
    Open(layout, kPaneContacts, 0, {0, 0, 320, 400});
    Open(layout, kPaneVoicemail, 2, {0, 406, 320, 700});
    Open(layout, kPaneSendIm, 1, {326, 0, 646, 300});
    Open(layout, kPaneHistory, 3, {326, 450, 646, 700});
    const auto splitters = LayoutPanes(layout, FramePanes(), 1000, 700);

    EXPECT_EQ(layout.panes[kPaneContacts].rect, (Rect{0, 0, 320, 400}));
    EXPECT_EQ(layout.panes[kPaneVoicemail].rect, (Rect{0, 406, 320, 700}));
    EXPECT_EQ(layout.panes[kPaneSendIm].rect, (Rect{326, 0, 646, 444}));
    EXPECT_EQ(layout.panes[kPaneHistory].rect, (Rect{326, 450, 646, 700}));
    EXPECT_EQ(PaneLayoutRules::WatchLeft(layout, FramePanes()), 652);

    // The first column's panes both follow their site; the bar hands the second column its edge.
    ASSERT_TRUE(splitters[0].shown);
    EXPECT_EQ(splitters[0].orientation, 0);
    EXPECT_EQ(splitters[0].rect, (Rect{320, 0, 326, 700}));
    // The left limit 300 is the first column's minimum pane width.
    EXPECT_EQ(splitters[0].range, (Rect{300, 0, 646, 700}));
    EXPECT_EQ(splitters[0].before, (std::vector<int>{kContacts, kVoiceMail}));
    EXPECT_EQ(splitters[0].after, (std::vector<int>{kMessenger}));
    ASSERT_TRUE(splitters[1].shown);
    EXPECT_EQ(splitters[1].orientation, 1);
    EXPECT_EQ(splitters[1].rect, (Rect{0, 400, 320, 406}));
    // 200 is the contacts pane's minimum height, and 500 = 700 - 200, the voice mail pane's
    // minimum height counted up from the bottom.
    EXPECT_EQ(splitters[1].range, (Rect{0, 200, 320, 500}));
    // The history pane keeps its size, so no bar follows the second column.
    EXPECT_FALSE(splitters[2].shown);
    ASSERT_TRUE(splitters[3].shown);
    EXPECT_EQ(splitters[3].rect, (Rect{326, 444, 646, 450}));
    // 300 is the messenger's minimum height, and 500 = 700 - 200 leaves the history pane its
    // minimum height.
    EXPECT_EQ(splitters[3].range, (Rect{326, 300, 646, 500}));
    EXPECT_EQ(splitters[3].before, (std::vector<int>{kMessenger}));
    EXPECT_EQ(splitters[3].after, (std::vector<int>{kHistory}));
}

TEST(LayoutPanes, BoundaryBetweenTwoPanesFollowsTheirStretchRules) {
    struct Row {
        const char* name;
        int upper, lower;
        Rect upperRect, lowerRect;
        Rect upperAfter, lowerAfter;
        bool horizontalBar;
    };
    // One column, with the upper pane at site 0 and the lower at site 2. In the first row the
    // dialer is cut to its 210 minimum, from 490 to 700, and the messenger ends 6 higher at 484.
    // In the second row history starts at 216 = 210 + 6. A top of 250 lies between 206 and 500, so
    // it stays. A top of 600 comes up to 400 = 700 - 300, and a top of 20 goes down to 206 = 200 +
    // 6.
    const Row rows[] = {
        // A lower pane that keeps its size sits at its minimum height on the client bottom.
        {"lower keeps its size",
         kPaneSendIm,
         kPanePhone,
         {0, 0, 300, 100},
         {0, 0, 300, 210},
         {0, 0, 300, 484},
         {0, 490, 300, 700},
         false},
        // Only the lower one stretches: it starts under the upper pane's own height.
        {"upper keeps its size",
         kPanePhone,
         kPaneHistory,
         {0, 0, 300, 210},
         {0, 300, 300, 500},
         {0, 0, 300, 210},
         {0, 216, 300, 700},
         false},
        // Both stretch: the lower pane keeps its top within both minimum heights.
        {"both stretch",
         kPaneContacts,
         kPaneVoicemail,
         {0, 0, 350, 300},
         {0, 250, 350, 700},
         {0, 0, 350, 244},
         {0, 250, 350, 700},
         true},
        {"lower pane's minimum height",
         kPaneContacts,
         kPaneSendIm,
         {0, 0, 350, 300},
         {0, 250, 350, 700},
         {0, 0, 350, 294},
         {0, 300, 350, 700},
         true},
        {"lower top too low",
         kPaneContacts,
         kPaneSendIm,
         {0, 0, 350, 300},
         {0, 600, 350, 700},
         {0, 0, 350, 394},
         {0, 400, 350, 700},
         true},
        {"lower top too high",
         kPaneContacts,
         kPaneVoicemail,
         {0, 0, 350, 300},
         {0, 20, 350, 700},
         {0, 0, 350, 200},
         {0, 206, 350, 700},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WinLayout layout = Closed();
        Open(layout, row.upper, 0, row.upperRect);
        Open(layout, row.lower, 2, row.lowerRect);
        const auto splitters = LayoutPanes(layout, FramePanes(), 1000, 700);
        EXPECT_EQ(layout.panes[row.upper].rect, row.upperAfter);
        EXPECT_EQ(layout.panes[row.lower].rect, row.lowerAfter);
        // Bar 1 is shown only in the rows where both panes stretch.
        EXPECT_EQ(splitters[1].shown, row.horizontalBar);
    }
}

// The two open panes sit at sites 1 and 3 and the first column is empty. They move to sites 0 and
// 2, so the messenger lands at the left edge and voice mail ends at 300.
TEST(LayoutPanes, EmptySitesAreFilledFromTheOthersAndUndockedPanesClose) {
    WinLayout layout = Closed();
    Open(layout, kPaneSendIm, 1, {400, 0, 700, 500});
    Open(layout, kPaneVoicemail, 3, {400, 506, 700, 700});
    // Open without a site: closed by the layout.
    Open(layout, kPaneHistory, -1, {0, 0, 300, 300});
    // The pane is marked active so the test can show that closing it also clears the active flag.
    layout.SetPaneActive(kPaneHistory, 1);
    // Closed with a site: loses it.
    layout.SetPaneSite(kPaneContacts, 3);

    LayoutPanes(layout, FramePanes(), 1000, 700);

    EXPECT_EQ(layout.GetPaneSite(kPaneSendIm), 0);
    EXPECT_EQ(layout.GetPaneSite(kPaneVoicemail), 2);
    EXPECT_EQ(layout.IsPaneOn(kPaneHistory), 0);
    EXPECT_EQ(layout.IsPaneActive(kPaneHistory), 0);
    EXPECT_EQ(layout.GetPaneSite(kPaneContacts), -1);
    EXPECT_EQ(layout.panes[kPaneSendIm].rect.left, 0);
    EXPECT_EQ(layout.panes[kPaneVoicemail].rect.right, 300);
}

// Four sites hold four panes: a fifth open one (kept so by an older layout, or given the site
// after the last) is closed, not laid over another out of sight.
TEST(LayoutPanes, APanePastTheFourSitesIsClosed) {
    WinLayout layout = Closed();
    Open(layout, kPaneContacts, 0, {0, 0, 300, 300});
    Open(layout, kPaneHistory, 2, {0, 306, 300, 700});
    Open(layout, kPaneVoicemail, 1, {306, 0, 606, 300});
    Open(layout, kPanePhone, 3, {306, 306, 606, 700});
    // Site 4 lies past the last site, 3. The client is 1200 wide.
    Open(layout, kPaneSendIm, 4, {0, 0, 300, 700});
    layout.SetPaneActive(kPaneSendIm, 1);

    LayoutPanes(layout, FramePanes(), 1200, 700);

    EXPECT_EQ(layout.CountPanesOn(), 4);
    EXPECT_EQ(layout.IsPaneOn(kPaneSendIm), 0);
    EXPECT_EQ(layout.IsPaneActive(kPaneSendIm), 0);
    EXPECT_EQ(layout.GetPaneSite(kPaneSendIm), -1);
    for (int kind : {kPaneContacts, kPaneHistory, kPaneVoicemail, kPanePhone}) {
        EXPECT_EQ(layout.IsPaneOn(kind), 1) << kind;
    }
}

// A single pane at site 2 moves to site 0. The messenger keeps its width of 360 (400 - 40), starts
// at the origin and takes the full 700 height. The dialer does not stretch, so it gets exactly its
// 300x210 minimum and no bar. In place of a pane index, the bar's after list holds kWatchViewSide.
TEST(LayoutPanes, OnePaneTakesTheFirstSiteAndItsBarFollowsItsWidthRange) {
    struct Row {
        int kind;
        Rect rect;
        Rect after;
        bool bar;
    };
    const Row rows[] = {
        {kPaneSendIm, {40, 50, 400, 300}, {0, 0, 360, 700}, true},
        {kPanePhone, {40, 50, 340, 260}, {0, 0, 300, 210}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        WinLayout layout = Closed();
        Open(layout, row.kind, 2, row.rect);
        const auto splitters = LayoutPanes(layout, FramePanes(), 1000, 700);
        EXPECT_EQ(layout.GetPaneSite(row.kind), 0);
        EXPECT_EQ(layout.panes[row.kind].rect, row.after);
        ASSERT_EQ(splitters[0].shown, row.bar);
        if (row.bar) {
            EXPECT_EQ(splitters[0].range, (Rect{300, 0, 646, 700}));
            EXPECT_EQ(splitters[0].after, std::vector<int>{SplitterPlacement::kWatchViewSide});
        }
        EXPECT_FALSE(splitters[1].shown || splitters[2].shown || splitters[3].shown);
    }
    // With no pane open there is no bar, and WatchLeft is 0.
    WinLayout none = Closed();
    const auto splitters = LayoutPanes(none, FramePanes(), 1000, 700);
    EXPECT_FALSE(splitters[0].shown);
    EXPECT_EQ(PaneLayoutRules::WatchLeft(none, FramePanes()), 0);
    EXPECT_EQ(PaneLayoutRules::MinimumFrameSize(0), (std::pair<int, int>{226, 540}));
}

// Each rectangle keeps its top-left corner. The dialer becomes exactly 300x210, ending at 310,230.
// History is widened from 190 to 300, so it ends at 310. The messenger is already 490 wide and is
// left alone.
TEST(FitPaneRects, DialerTakesItsMinimumSizeOthersAtLeastTheirMinimumWidth) {
    WinLayout layout = Closed();
    layout.SetPaneRect(kPanePhone, {10, 20, 900, 900});
    layout.SetPaneRect(kPaneHistory, {10, 20, 200, 900});
    layout.SetPaneRect(kPaneSendIm, {10, 20, 500, 900});
    PaneLayoutRules::FitPaneRects(layout, FramePanes());
    EXPECT_EQ(layout.panes[kPanePhone].rect, (Rect{10, 20, 310, 230}));
    EXPECT_EQ(layout.panes[kPaneHistory].rect, (Rect{10, 20, 310, 900}));
    EXPECT_EQ(layout.panes[kPaneSendIm].rect, (Rect{10, 20, 500, 900}));
}

// The kinds the frame's panes carry, in pane-list order.
std::vector<int> FrameKinds() {
    // ShowPane rewrites entries of this list, so each test takes its own copy.
    return {kPaneContacts, kPanePhone, kPaneHistory, kPaneSendIm, kPaneVoicemail};
}

// Speed dial fills the contacts slot. Showing LDAP changes the slot's kind, takes speed dial's
// site and rectangle, and closes speed dial. The activations list the contacts slot first with 0
// and then with 1, and then every other pane with 0, in pane-list order.
TEST(ShowPane, AnotherContactSourceTakesThePlaceOfTheOpenOne) {
    WinLayout layout = Closed();
    Open(layout, kPaneSpeedDial, 1, {326, 0, 700, 500});
    Open(layout, kPanePhone, 0, {0, 0, 300, 210});
    std::vector<int> kinds = FrameKinds();
    kinds[kContacts] = kPaneSpeedDial;

    const auto outcome = PaneLayoutRules::ShowPane(layout, kinds, kPaneLdap, true);

    EXPECT_EQ(kinds[kContacts], kPaneLdap);
    EXPECT_EQ(outcome.rekindedPane, kContacts);
    EXPECT_EQ(layout.GetPaneSite(kPaneLdap), 1);
    EXPECT_EQ(layout.panes[kPaneLdap].rect, (Rect{326, 0, 700, 500}));
    EXPECT_EQ(layout.IsPaneActive(kPaneLdap), 1);
    EXPECT_EQ(layout.IsPaneOn(kPaneSpeedDial), 0);
    EXPECT_EQ(layout.GetPaneSite(kPaneSpeedDial), -1);
    const std::vector<std::pair<int, int>> expected{{kContacts, 0},  {kContacts, 1},
                                                    {kDialer, 0},    {kHistory, 0},
                                                    {kMessenger, 0}, {kVoiceMail, 0}};
    EXPECT_EQ(outcome.activations, expected);
}

// The messenger gets site 2, one past the highest site in use (1). The dialer is already docked,
// so it keeps site 0. With an empty kinds list, the pane still takes site 0.
TEST(ShowPane, OpeningTakesTheSiteAfterTheLastAndKeepsADockedPanesSite) {
    WinLayout layout = Closed();
    Open(layout, kPanePhone, 0, {0, 0, 300, 210});
    Open(layout, kPaneHistory, 1, {306, 0, 606, 700});
    std::vector<int> kinds = FrameKinds();
    PaneLayoutRules::ShowPane(layout, kinds, kPaneSendIm, true);
    EXPECT_EQ(layout.GetPaneSite(kPaneSendIm), 2);
    EXPECT_EQ(layout.IsPaneActive(kPaneSendIm), 1);
    PaneLayoutRules::ShowPane(layout, kinds, kPanePhone, true);
    EXPECT_EQ(layout.GetPaneSite(kPanePhone), 0);

    std::vector<int> none;
    WinLayout empty = Closed();
    PaneLayoutRules::ShowPane(empty, none, kPaneHistory, true);
    EXPECT_EQ(empty.GetPaneSite(kPaneHistory), 0);
}

// Contacts is activated even though history holds site 0. The first open pane is therefore taken
// in pane-list order (index 0 before 2), not in site order.
TEST(ShowPane, ClosingTheActivePaneActivatesTheFirstOpenOne) {
    WinLayout layout = Closed();
    Open(layout, kPaneHistory, 0, {});
    Open(layout, kPaneContacts, 1, {});
    Open(layout, kPanePhone, 2, {});
    layout.SetPaneActive(kPanePhone, 1);
    std::vector<int> kinds = FrameKinds();

    auto outcome = PaneLayoutRules::ShowPane(layout, kinds, kPanePhone, false);
    EXPECT_EQ(layout.IsPaneOn(kPanePhone), 0);
    EXPECT_EQ(layout.GetPaneSite(kPanePhone), -1);
    EXPECT_EQ(outcome.activations, (std::vector<std::pair<int, int>>{{kContacts, 1}}));

    // With another open pane still active nothing else changes.
    layout.SetPaneActive(kPaneContacts, 1);
    outcome = PaneLayoutRules::ShowPane(layout, kinds, kPaneHistory, false);
    EXPECT_TRUE(outcome.activations.empty());
}

// The result is a candidate's index, or -1. In the tie row both candidates overlap the dragged
// rectangle by 50x100, and index 0 wins. Sharing only an edge is not an overlap. A zero-width
// candidate is never chosen, even inside the dragged rectangle.
TEST(FindDockTarget, LargestShareOfACandidateWins) {
    struct Row {
        const char* name;
        Rect dragged;
        std::vector<Rect> candidates;
        int target;
    };
    const Row rows[] = {
        // 80 percent of a small pane beats 30 percent of a large one.
        {"small site wins", {0, 0, 100, 100}, {{0, 0, 1000, 30}, {0, 20, 100, 120}}, 1},
        {"no overlap", {0, 0, 100, 100}, {{200, 0, 300, 100}, {0, 100, 100, 200}}, -1},
        {"first wins a tie", {0, 0, 100, 100}, {{50, 0, 150, 100}, {-50, 0, 50, 100}}, 0},
        {"empty candidate", {0, 0, 100, 100}, {{10, 10, 10, 50}}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PaneLayoutRules::FindDockTarget(row.dragged, row.candidates), row.target);
    }
}

}  // namespace
