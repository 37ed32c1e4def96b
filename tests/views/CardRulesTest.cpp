/*
 * Checks the pure card rules the watch view builds on: state gradients, call state, presence
 * icons, border colours and badges, time texts, grid layout, drop targets, swap planning, gesture
 * requests and menu models. Three small builders make a call that always has callId 7, a phone
 * whose dialog is answered and, unless told otherwise, subscribed, and the id list of a menu
 * model. Most tests run a table of rows through one function under SCOPED_TRACE, so a failing row
 * names itself. No widget is created: each rule is called directly with plain values or a default
 * HudConfig.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cards/CardActions.h"
#include "cards/CardGrid.h"
#include "cards/CardMenus.h"
#include "cards/CardRules.h"
#include "profile/HudConfig.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

// Builds a call in the given state; the fixed callId of 7 is what the intercept test later expects
// to see passed through in its request.
WatchCallInfo CardCall(PhoneState state, const std::string& remote, int active = 0) {
    WatchCallInfo call;
    call.callId = 7;
    call.state = state;
    call.remoteParty = remote;
    call.active = active;
    return call;
}

// Builds a phone whose dialog is always answered; monitored only decides dialogSubscribed, which
// the gradient and call-state rules treat as the monitoring switch.
WatchedPhone Phone(const std::string& number, int type, int lineState, bool monitored = true) {
    WatchedPhone phone;
    phone.number = number;
    phone.type = type;
    phone.lineState = lineState;
    phone.dialogAnswered = 1;
    phone.dialogSubscribed = monitored ? 1 : 0;
    return phone;
}

// Flattens a menu model to its ids in order, so whole menus compare in one EXPECT_EQ, separators
// and submenu ids included.
std::vector<int> Ids(const std::vector<MenuItemModel>& items) {
    std::vector<int> ids;
    for (const MenuItemModel& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

TEST(CardRulesTest, BackgroundFollowsSubscriptionAndState) {
    // Each row gives the two dialog flags, the state used as background, the expected middle and
    // edge colours, and whether the idle layout is chosen.
    struct Row {
        bool answered, succeeded;
        int background;
        QRgb middle, edges;
        bool idle;
    } rows[] = {
        {true, true, kPhoneRing, qRgb(255, 255, 111), qRgb(255, 255, 191), false},
        {true, true, kPhoneBusy, qRgb(255, 206, 222), qRgb(255, 223, 234), true},
        {true, true, kPhoneOffHook, qRgb(153, 255, 153), qRgb(221, 255, 221), false},
        {true, true, kPhoneIdle, qRgb(252, 252, 252), qRgb(246, 246, 246), true},
        {true, true, kPhoneInCall, qRgb(252, 252, 252), qRgb(246, 246, 246), true},
        {true, false, kPhoneRing, qRgb(230, 230, 230), qRgb(220, 220, 220), true},
        {false, false, kPhoneOffHook, qRgb(252, 252, 252), qRgb(246, 246, 246), true},
    };
    // The rows show the flags taking priority over the state: answered but not succeeded gives
    // grey whatever the state, and not answered gives the idle white even for off-hook. Busy, idle
    // and in-call keep the idle layout; only ringing and off-hook do not.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.answered << row.succeeded << row.background);
        const CardGradient gradient = GetCardGradient(row.answered, row.succeeded, row.background);
        EXPECT_EQ(gradient.middle, row.middle);
        EXPECT_EQ(gradient.edges, row.edges);
        EXPECT_EQ(gradient.idleLayout, row.idle);
    }
}

// With two calls the card follows the first one pushed, so the ringing "300" wins over the
// off-hook "301" for both state and background.
TEST(CardRulesTest, CallStateShowsFirstCallOnlyWhenMonitored) {
    WatchedPhone phone = Phone("201", kExtUser, kPhoneOffHook);
    phone.calls.push_back(CardCall(kPhoneRing, "300"));
    phone.calls.push_back(CardCall(kPhoneOffHook, "301"));
    CardCallState state = GetCardCallState(phone);
    EXPECT_TRUE(state.monitored);
    EXPECT_EQ(state.state, kPhoneRing);
    EXPECT_EQ(state.background, kPhoneRing);
    EXPECT_EQ(state.call.remoteParty, "300");

    // Once unsubscribed the card reports idle and a call direction of 2, whatever calls the phone
    // still holds.
    phone.dialogSubscribed = 0;
    state = GetCardCallState(phone);
    EXPECT_FALSE(state.monitored);
    EXPECT_EQ(state.state, kPhoneIdle);
    EXPECT_EQ(state.call.direction, 2);

    // With no calls left, the background falls back to the phone's lineState, here off-hook.
    phone.calls.clear();
    phone.dialogSubscribed = 1;
    EXPECT_EQ(GetCardCallState(phone).background, kPhoneOffHook) << "no calls: the line state";
}

// Presence names are compared without regard to case ("Online" and "AVAILABLE" share an icon), and
// the dnd flag overrides any status text, as does a status spelled "Do Not Disturb".
TEST(CardRulesTest, PresenceIconsIgnoreCaseAndDndWins) {
    struct Row {
        const char* status;
        bool dnd;
        int icon;
    } rows[] = {
        {"Online", false, 561},        {"AVAILABLE", false, 561},      {"offline", false, 560},
        {"Out Of Office", false, 644}, {"Holiday", false, 646},        {"holyday", false, 648},
        {"busy", false, 647},          {"Lunch", false, 645},          {"", false, 646},
        {"Online", true, 573},         {"Do Not Disturb", false, 573},
    };
    // An empty status expects the same icon as "Holiday", and the spelling "holyday" expects a
    // different one; these rows pin the mapping exactly as it stands.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        EXPECT_EQ(PresenceIconFor(row.status, row.dnd), row.icon);
    }
}

// Only the literal offline text sets an offline mark; "Not Available" shares the offline icon yet
// leaves the mark at 0, and the do-not-disturb spellings classify to icon 0.
TEST(CardRulesTest, PresenceTextClassSetsOfflineMark) {
    struct Row {
        const char* status;
        int icon, mark;
    } rows[] = {
        {"OFFLINE", 560, 7},      {"Not Available", 560, 0}, {"dnd", 0, 0},
        {"Do not disturb", 0, 0}, {"Holiday", 646, 0},       {"Away", 644, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        const PresenceTextClass result = ClassifyPresenceText(row.status);
        EXPECT_EQ(result.icon, row.icon);
        EXPECT_EQ(result.offlineMark, row.mark);
    }
}

// Each row: extension type, whether it is the own card, expected colour index, whether a border
// key exists, and the badge text.
TEST(CardRulesTest, BorderKeysBadgesAndColourIndex) {
    HudConfig config;
    struct Row {
        int type;
        bool own;
        int expectedIndex;
        bool hasKey;
        const char* badge;
    } rows[] = {
        {kExtAttendant, false, 0, true, "AA"},    {kExtUser, false, 6, true, ""},
        {kExtPickup, false, 6, false, ""},        {kExtCallPark, false, 16, true, "PARK"},
        {kExtPaging, false, 1, true, "PAGE"},     {kExtChatRoom, false, 6, false, ""},
        {kExtConference, false, 3, true, "CONF"}, {kExtAcdGroup, false, 11, true, "ACD"},
        {kExtRecordingBox, false, 6, false, ""},  {kExtUser, true, 13, true, ""},
        {kExtPickup, true, 13, true, ""},
    };
    // Types without a border key (pickup, chat room, recording box) expect the users' index 6, but
    // on the own card even a pickup gets a key and the own index 13. Badges are checked for
    // watched cards only.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " own " << row.own);
        EXPECT_EQ(CardColourIndex(config, row.type, row.own), row.expectedIndex);
        EXPECT_EQ(CardBorderKey(row.type, row.own) != nullptr, row.hasKey);
        if (!row.own) {
            EXPECT_EQ(CardBadge(row.type), row.badge);
        }
    }
    // Storing 18 as the users' border is expected to show as index 17, so a stored value is not
    // simply returned as the colour index.
    config.userBorder = 18;
    EXPECT_EQ(CardColourIndex(config, kExtUser, false), 17) << "the store's index 18 shows";
    EXPECT_EQ(GetCardColour(4).dark, qRgb(255, 186, 28));
}

// Talk time keeps only the time of day: 25 h 3 min wraps to 1:03:00, 3723 s reads 1:02:03, and a
// negative length clamps to 0:00:00.
TEST(CardRulesTest, TalkTimeAndCallCountTexts) {
    EXPECT_EQ(TalkTimeText(25 * 3600 + 3 * 60), "1:03:00");
    EXPECT_EQ(TalkTimeText(3723), "1:02:03");
    EXPECT_EQ(TalkTimeText(-5), "0:00:00");
    struct Row {
        int count;
        int64_t seconds;
        const char* text;
    } rows[] = {
        {2, 2 * 86400, "2/2 days"},
        {2, 86400 + 50, "2/1 day"},
        {1, 86399, "1/23:59:59"},
        {3, 65, "3/0:01:05"},
    };
    // The count goes before the slash; a day or more shows only whole days, so 86400 + 50 s reads
    // "1 day" in the singular, while 86399 s still reads as 23:59:59.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CallCountText(row.count, row.seconds), row.text);
    }
}

TEST(CardGridTest, ColumnsRowsGapAndContentHeight) {
    // Each row: list width and card count, then expected columns, rows, gap and content height.
    struct Row {
        int width, cards;
        int columns, rows, gap, height;
    } rows[] = {
        {453, 0, 3, 0, 5, 111}, {100, 2, 1, 2, 5, 227},   {453, 3, 3, 1, 5, 116},
        {453, 7, 3, 3, 5, 338}, {800, 12, 5, 3, 15, 338}, {302, 4, 2, 2, 5, 227},
    };
    // Cards are 146 by 106 with a row pitch of 111. Columns fit (width − 10) / 146, at least one:
    // 453 gives 3, 302 gives 2, 100 still 1. Content height is 5 + rows × 111, so three rows give
    // 338, and 111 for an empty list. The gap stays 5 in every row here except 800 wide, where 800
    // − 5 × 146 − 10 = 60 spread over four gaps gives 15.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.cards);
        const CardGrid grid = CardGrid::Compute(row.width, row.cards);
        EXPECT_EQ(grid.columns, row.columns);
        EXPECT_EQ(grid.rows, row.rows);
        EXPECT_EQ(grid.gap, row.gap);
        EXPECT_EQ(grid.contentHeight, row.height);
    }
    // 800 wide, five columns over two rows: (800 - 730 - 10) / 4 = 15 between columns.
    const CardGrid spread = CardGrid::Compute(800, 6);
    // With a 15 gap the column pitch is 146 + 15 = 161, so column 2 starts at 2 × 161 + 5.
    EXPECT_EQ(spread.gap, 15);
    EXPECT_EQ(spread.CardRect(0, 0), QRect(5, 5, 146, 106));
    EXPECT_EQ(spread.CardRect(2, 0), QRect(2 * 161 + 5, 5, 146, 106));
    // Card 5 of five columns sits in column 0 of row 1; the row pitch of 111 is offset by the
    // second argument of 30, giving y = 111 − 30 + 5.
    EXPECT_EQ(spread.CardRect(5, 30), QRect(5, 111 - 30 + 5, 146, 106));
}

// Cards stand 100 apart with 100-wide gaps between them, so a dragged 100-square overlaps at most
// one card in most rows; a card is picked only when the overlap is strictly more than 30 per cent.
TEST(CardGridTest, DropTargetNeedsMoreThanThreeTenths) {
    const std::vector<QRect> cards = {QRect(0, 0, 100, 100), QRect(200, 0, 100, 100),
                                      QRect(400, 0, 100, 100)};
    struct Row {
        QRect dragged;
        int expected;
    } rows[] = {
        {QRect(270, 0, 100, 100), -1},  // exactly 30 per cent of card 1
        {QRect(269, 0, 100, 100), 1},   // 31 per cent
        {QRect(250, 0, 100, 100), 1},   // half of card 1, nothing of card 2
        {QRect(340, 0, 100, 100), 2},   // 40 per cent of card 2 beats 0 of card 1
        {QRect(-50, 0, 10, 10), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dragged.x());
        EXPECT_EQ(PickDropTarget(row.dragged, cards, -1), row.expected);
    }
    // The last argument is the dragged card's own index, and that card is excluded even when it
    // overlaps fully.
    EXPECT_EQ(PickDropTarget(QRect(0, 0, 100, 100), cards, 0), -1) << "never itself";
}

// A swap needs neither the source nor the target to be the own number, and the own number is
// matched without regard to case ("Op" against "op").
TEST(CardGridTest, OwnCardNeverSwaps) {
    EXPECT_TRUE(IsCardSwap("201", "202", "200"));
    EXPECT_FALSE(IsCardSwap("201", "200", "200"));
    EXPECT_FALSE(IsCardSwap("Op", "202", "op"));
}

// Only "201", "203" and "204" have phones, so find returns null for "202", and "200" is the own
// number.
TEST(CardGridTest, SyncKeepsOwnCardAndSkipsMissingPhones) {
    std::map<std::string, WatchedPhone> phones;
    for (const char* number : {"201", "203", "204"}) {
        phones[number].number = number;
    }
    auto find = [&](const std::string& number) -> WatchedPhone* {
        auto it = phones.find(number);
        return it == phones.end() ? nullptr : &it->second;
    };
    // The own "200" takes no slot and "202" is skipped without using one, so "203" lands in slot 1
    // and "201" in slot 2; with 3 passed the plan ends there and "204" is left out.
    const auto plan = PlanCardSync({"203", "200", "202", "201", "204"}, "200", 3, find);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].first, 1u);
    EXPECT_EQ(plan[0].second->number, "203");
    EXPECT_EQ(plan[1].first, 2u);
    EXPECT_EQ(plan[1].second->number, "201");
    // A list holding only the own number yields an empty plan.
    EXPECT_TRUE(PlanCardSync({"201"}, "200", 1, find).empty()) << "only the own card";
}

// Each row: line state, extension type and monitoring flag, then the expected request kind and
// number mode for a gesture on that card.
TEST(CardActionsTest, GestureTableByStateAndType) {
    struct Row {
        int state, type;
        bool monitored;
        CardRequestKind kind;
        NumberMode mode;
    } rows[] = {
        {kPhoneIdle, kExtAttendant, true, CardRequestKind::kMakeCall, NumberMode::kOperatorCall},
        {kPhoneIdle, kExtUser, true, CardRequestKind::kMakeCall, NumberMode::kOperatorCall},
        {kPhoneIdle, kExtCallPark, true, CardRequestKind::kParkOrPickup, NumberMode::kCall},
        {kPhoneIdle, kExtCallPark, false, CardRequestKind::kMakeCall, NumberMode::kDialAsIs},
        {kPhoneIdle, kExtPaging, true, CardRequestKind::kMakeCall, NumberMode::kDialAsIs},
        {kPhoneIdle, kExtConference, true, CardRequestKind::kMakeCall, NumberMode::kDialAsIs},
        {kPhoneIdle, kExtAcdGroup, true, CardRequestKind::kMakeCall, NumberMode::kDialAsIs},
        {kPhoneIdle, kExtPickup, true, CardRequestKind::kNone, NumberMode::kServiceKey},
        {kPhoneIdle, kExtChatRoom, true, CardRequestKind::kNone, NumberMode::kServiceKey},
        {kPhoneIdle, kExtRecordingBox, true, CardRequestKind::kNone, NumberMode::kServiceKey},
        {kPhoneOffHook, kExtUser, true, CardRequestKind::kMakeCall, NumberMode::kOperatorCall},
        {kPhoneOffHook, kExtCallPark, false, CardRequestKind::kParkOrPickup, NumberMode::kCall},
        {kPhoneOffHook, kExtAcdGroup, true, CardRequestKind::kMakeCall, NumberMode::kDialAsIs},
        {kPhoneOffHook, kExtPaging, true, CardRequestKind::kNone, NumberMode::kServiceKey},
        {kPhoneBusy, kExtUser, true, CardRequestKind::kNone, NumberMode::kServiceKey},
        {kPhoneRing, kExtAcdGroup, true, CardRequestKind::kNone, NumberMode::kServiceKey},
    };
    // Every row passes kOperatorCall as the gesture's mode, so rows expecting kOperatorCall show
    // that user cards keep the caller's mode while other types substitute their own. An
    // unmonitored park extension falls back to a plain call when idle but still parks or picks up
    // when off-hook; busy and ringing cards give no request.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "state " << row.state << " type " << row.type);
        const WatchedPhone phone = Phone("300", row.type, row.state, row.monitored);
        const CardRequest request = CardGestureRequest(phone, "200", NumberMode::kOperatorCall);
        EXPECT_EQ(request.kind, row.kind);
        EXPECT_EQ(request.mode, row.mode);
    }
    // Passing kCall, as when the own card is dropped on an idle user, comes back unchanged.
    const WatchedPhone idle = Phone("300", kExtUser, kPhoneIdle);
    EXPECT_EQ(CardGestureRequest(idle, "200", NumberMode::kCall).mode, NumberMode::kCall)
        << "the own card dropped on it";
}

// A ringing card without a call gives no request; the intercept needs the call itself, whose id 7
// from CardCall is carried in the request.
TEST(CardActionsTest, InterceptOnlyAnotherPartysRingingCall) {
    WatchedPhone ringing = Phone("300", kExtUser, kPhoneRing);
    EXPECT_EQ(CardGestureRequest(ringing, "200", NumberMode::kOperatorCall).kind,
              CardRequestKind::kNone)
        << "no call";
    ringing.calls.push_back(CardCall(kPhoneRing, "555"));
    CardRequest request = CardGestureRequest(ringing, "200", NumberMode::kOperatorCall);
    EXPECT_EQ(request.kind, CardRequestKind::kInterceptCall);
    EXPECT_EQ(request.call.callId, 7u);
    // A ringing call whose remote party is the operator's own number ("200") is not offered for
    // intercept.
    ringing.calls.front().remoteParty = "200";
    EXPECT_EQ(CardGestureRequest(ringing, "200", NumberMode::kOperatorCall).kind,
              CardRequestKind::kNone);

    // Dropping the ringing card on the own card intercepts too, once the remote party is no longer
    // the operator.
    const WatchedPhone own = Phone("200", kExtUser, kPhoneIdle);
    ringing.calls.front().remoteParty = "555";
    EXPECT_EQ(DropOnOwnCardRequest(ringing, own, "200").kind, CardRequestKind::kInterceptCall);
}

// The barge-in menu needs a first call on the dropped user; without one, no request.
TEST(CardActionsTest, TalkingUserOnOwnCardOffersBargeInUnlessTalkingWithOperator) {
    WatchedPhone own = Phone("200", kExtUser, kPhoneIdle);
    WatchedPhone talking = Phone("300", kExtUser, kPhoneOffHook);
    EXPECT_EQ(DropOnOwnCardRequest(talking, own, "200").kind, CardRequestKind::kNone)
        << "no first call";
    talking.calls.push_back(CardCall(kPhoneOffHook, "555", 1));
    EXPECT_EQ(DropOnOwnCardRequest(talking, own, "200").kind, CardRequestKind::kBargeInMenu);

    // No barge-in while the user talks to the operator, whether the operator's number is the
    // user's remote party or the own card holds a call with the user.
    talking.calls.front().remoteParty = "200";
    EXPECT_EQ(DropOnOwnCardRequest(talking, own, "200").kind, CardRequestKind::kNone);
    talking.calls.front().remoteParty = "555";
    own.calls.push_back(CardCall(kPhoneOffHook, "300"));
    EXPECT_EQ(DropOnOwnCardRequest(talking, own, "200").kind, CardRequestKind::kNone);

    // Barge-in is offered for user cards only; an ACD group in the same talking state gives no
    // request.
    WatchedPhone queue = Phone("400", kExtAcdGroup, kPhoneOffHook);
    queue.calls.push_back(CardCall(kPhoneOffHook, "555", 1));
    EXPECT_EQ(DropOnOwnCardRequest(queue, Phone("200", kExtUser, 0), "200").kind,
              CardRequestKind::kNone);
}

// Status ids are the first id plus each entry's index, so skipped "OFFLINE" leaves 32781 unused
// and "Away" at index 2 gets the current id 32782 and its check mark. An item with id 0 follows
// the statuses, then the status-text entry. The "&" in "R&D" is doubled because Qt menus read a
// single "&" as a mnemonic marker.
TEST(CardMenusTest, StatusMenuSkipsOfflineAndChecksCurrent) {
    const auto items = StatusMenuModel({"Online", "OFFLINE", "Away", "R&D"}, 32782);
    EXPECT_EQ(Ids(items), (std::vector<int>{32780, 32782, 32783, 0, 32784}));
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[2].text, QStringLiteral("R&&D"));
    EXPECT_EQ(items[4].text, QStringLiteral("Update status text..."));
}

// A user's context menu has six entries: message, picture submenu, an 18-entry colour submenu, two
// further submenus and a removal item. The colour index and the third argument each set a check
// mark in their submenus.
TEST(CardMenusTest, ContextMenuItemsByCard) {
    const auto user = CardContextMenuModel(false, kExtUser, 0);
    ASSERT_EQ(user.size(), 6u);
    EXPECT_EQ(user[0].id, kCmdSendMessage);
    EXPECT_EQ(user[0].text, QStringLiteral("Send Message"));
    EXPECT_EQ(user[1].text, QStringLiteral("Picture"));
    EXPECT_EQ(Ids(user[1].submenu), (std::vector<int>{32912, 32913}));
    EXPECT_EQ(user[2].submenu.size(), 18u);
    EXPECT_EQ(user[2].submenu.front().id, 32891);
    EXPECT_EQ(user[2].submenu.back().id, 32908);
    EXPECT_TRUE(user[3].submenu[0].checked);
    EXPECT_EQ(Ids(user[4].submenu), (std::vector<int>{32910, 32909}));
    EXPECT_EQ(user[5].id, 32884);

    // Paging cards have no picture entry, so every later entry moves up one place, and the check
    // of style 1 lands on the second item.
    const auto paging = CardContextMenuModel(false, kExtPaging, 1);
    EXPECT_EQ(paging[1].text, QStringLiteral("Design")) << "no picture for paging";
    EXPECT_TRUE(paging[2].submenu[1].checked);

    // No message to oneself, and the own card stays.
    const auto own = CardContextMenuModel(true, kExtUser, 0);
    // The own card drops both the message entry at the front and the remove entry at the back.
    EXPECT_NE(own.front().id, kCmdSendMessage);
    EXPECT_NE(own.back().id, kCmdRemoveCard);
    EXPECT_EQ(Ids(BargeInMenuModel()), (std::vector<int>{32919, 32920, 32921}));
}

// A default config already has index 6 for users, so choosing 6 changes nothing and leaves the
// changed counter at 0; pickup cards have no border key, so their colour is refused.
TEST(CardMenusTest, ColourStyleAndRenameChoices) {
    HudConfig config;
    EXPECT_FALSE(ApplyCardColour(config, kExtUser, false, 6)) << "already the users' colour";
    EXPECT_EQ(config.changed, 0);
    EXPECT_FALSE(ApplyCardColour(config, kExtPickup, false, 2));
    EXPECT_EQ(config.changed, 0);
    // Each accepted change sets the matching border field and adds one to changed; the own card's
    // colour goes to ownBorder and leaves userBorder alone.
    EXPECT_TRUE(ApplyCardColour(config, kExtAcdGroup, false, 2));
    EXPECT_EQ(config.acdBorder, 2);
    EXPECT_EQ(config.changed, 1);
    EXPECT_TRUE(ApplyCardColour(config, kExtUser, true, 4));
    EXPECT_EQ(config.ownBorder, 4);
    EXPECT_EQ(config.userBorder, 6);

    // Choosing the style already in force is refused without counting a change; kCmdStyle2 sets
    // cardType 1.
    config.changed = 0;
    EXPECT_FALSE(ApplyCardType(config, kCmdStyle1));
    EXPECT_TRUE(ApplyCardType(config, kCmdStyle2));
    EXPECT_EQ(config.cardType, 1);
    EXPECT_EQ(config.changed, 1);

    // A name is refused if it equals the extension ignoring case or equals the current name
    // exactly, so "bob" replaces "Bob" but "ab201" cannot stand for "AB201".
    EXPECT_FALSE(AcceptCardName("ab201", "AB201", "Bob"));
    EXPECT_FALSE(AcceptCardName("Bob", "201", "Bob"));
    EXPECT_TRUE(AcceptCardName("bob", "201", "Bob"));
}

}  // namespace
