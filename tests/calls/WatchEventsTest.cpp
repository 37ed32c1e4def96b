/*
 * Drives the watch-event functions directly on WatchedPhone values, with no link or loop.
 * ApplyDialogInfo is fed sequences of dialog reports, and after each one the phone's call list,
 * call count and line state are compared. ApplyPresenceItems is checked for the change mask it
 * returns, and ApplyCustomStatus for when a note is taken. The status-index lookup and the
 * dialog-state name table are checked at their edges. Each test builds its own phone, so no state
 * passes between tests.
 */
#include <gtest/gtest.h>

#include "calls/FindPresenceStatusIndex.h"
#include "calls/WatchEvents.h"
#include "messages/subscription/DialogInfo.h"
#include "profile/PresenceStatusList.h"
#include "watch/WatchedPhone.h"

namespace {

// A fixed now, so a talk start can be checked exactly: a confirmed report with Dur 30 must give
// 1000 - 30 = 970.
int64_t WatchNow() {
    return 1000;
}

class WatchEventsTest : public ::testing::Test {
protected:
    // Defaults are callState 1, no duration, event 7 and no guid; the rows pass event 4 for a busy
    // end and a guid only where two calls share a dialog id.
    static DialogInfo Dialog(uint64_t callId, int state, int callState = 1, int dur = 0,
                             int event = 7, const std::string& guid = "") {
        DialogInfo info;
        info.callId = callId;
        info.callGuid = guid;
        info.dlgState = state;
        info.callState = callState;
        info.dur = dur;
        info.event = event;
        info.remote.user = "201";
        // Escaped on purpose, so the tests can see the name decoded to a plain ampersand on the
        // call.
        info.remote.displayName = "Ann &amp; Bob";
        return info;
    }
};

// Within a row all steps hit the same phone in order. Dialog state 0 gives Busy, 1 and 2 give
// Ring, 4 gives OffHook and 3 ends the call. States 5 and 7 move nothing; 7 still adds an unknown
// call as Idle.
TEST_F(WatchEventsTest, DialogSequencesMoveCallsAndLineState) {
    struct Step {
        DialogInfo dialog;
        size_t calls;
        int lineState;
        int firstState;  // state of the first call, -1 when none
    };
    struct Row {
        const char* name;
        int type;
        int line;
        std::vector<Step> steps;
    };
    // The rows pin down these edge cases. Call id 0 moves the line state but never keeps a call. A
    // busy end (event 4) leaves a type-1 phone Busy and a type-0 phone Idle. A call's state only
    // moves forward. An ended call's id, with the same guid, is ignored afterwards, while a new
    // guid starts a new call. The line state follows the first call.
    const std::vector<Row> rows = {
        {"ring then answer then hang up",
         1,
         0,
         {{Dialog(5, 1), 1, kPhoneRing, kPhoneRing},
          {Dialog(5, 4), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(5, 3), 0, kPhoneIdle, -1}}},
        {"trying makes busy", 1, 0, {{Dialog(6, 0), 1, kPhoneBusy, kPhoneBusy}}},
        {"terminated busy event of a user with a line stays busy",
         1,
         0,
         {{Dialog(7, 2), 1, kPhoneRing, kPhoneRing}, {Dialog(7, 3, 1, 0, 4), 0, kPhoneBusy, -1}}},
        {"terminated busy event of an attendant goes idle",
         0,
         0,
         {{Dialog(8, 2), 1, kPhoneRing, kPhoneRing}, {Dialog(8, 3, 1, 0, 4), 0, kPhoneIdle, -1}}},
        {"terminated for an unknown call leaves nothing",
         1,
         0,
         {{Dialog(9, 3), 0, kPhoneIdle, -1}}},
        {"state 7 only refreshes", 1, 0, {{Dialog(10, 7), 1, kPhoneIdle, kPhoneIdle}}},
        {"call id 0 trying then terminated",
         1,
         0,
         {{Dialog(0, 0), 0, kPhoneBusy, -1}, {Dialog(0, 3), 0, kPhoneIdle, -1}}},
        {"second call does not change the line state",
         1,
         0,
         {{Dialog(11, 4), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(12, 1), 2, kPhoneOffHook, kPhoneOffHook}}},
        // A call's state never goes back: what comes late leaves the call where it has come.
        {"ringing after talking, trying after ringing",
         1,
         0,
         {{Dialog(13, 2), 1, kPhoneRing, kPhoneRing},
          {Dialog(13, 0), 1, kPhoneRing, kPhoneRing},
          {Dialog(13, 4), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(13, 2), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(13, 1), 1, kPhoneOffHook, kPhoneOffHook}}},
        {"anything after the end",
         1,
         0,
         {{Dialog(14, 4), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(14, 3), 0, kPhoneIdle, -1},
          {Dialog(14, 4), 0, kPhoneIdle, -1},
          {Dialog(14, 2), 0, kPhoneIdle, -1},
          {Dialog(14, 0), 0, kPhoneIdle, -1}}},
        {"a repeated busy end of a call that ended before",
         1,
         0,
         {{Dialog(15, 4), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(15, 3), 0, kPhoneIdle, -1},
          {Dialog(15, 3, 1, 0, 4), 0, kPhoneIdle, -1}}},
        {"a state without a place leaves where the call has come",
         1,
         0,
         {{Dialog(16, 4), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(16, 5), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(16, 2), 1, kPhoneOffHook, kPhoneOffHook}}},
        {"the next call on the line after the end, or the same dialog id in a new call",
         1,
         0,
         {{Dialog(17, 4, 1, 0, 7, "a"), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(17, 3, 1, 0, 7, "a"), 0, kPhoneIdle, -1},
          {Dialog(18, 2, 1, 0, 7, "b"), 1, kPhoneRing, kPhoneRing},
          {Dialog(17, 2, 1, 0, 7, "c"), 2, kPhoneRing, kPhoneRing}}},
        {"one call's end leaves the others",
         1,
         0,
         {{Dialog(19, 4), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(20, 4), 2, kPhoneOffHook, kPhoneOffHook},
          {Dialog(20, 3), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(20, 4), 1, kPhoneOffHook, kPhoneOffHook},
          {Dialog(19, 2), 1, kPhoneOffHook, kPhoneOffHook}}},
    };
    // A fresh phone per row keeps one sequence's calls out of the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WatchedPhone phone;
        phone.number = "200";
        phone.type = row.type;
        phone.line = row.line;
        for (const Step& step : row.steps) {
            ApplyDialogInfo(phone, "200", step.dialog, nullptr, WatchNow());
            EXPECT_EQ(phone.calls.size(), step.calls);
            // callCount must track calls.size() after every step, not only at the end.
            EXPECT_EQ(phone.callCount, static_cast<int>(step.calls));
            EXPECT_EQ(phone.lineState, step.lineState);
            // -1 marks steps with no call to inspect. The ASSERT stops the row before front()
            // could run on an empty list.
            if (step.firstState >= 0) {
                ASSERT_FALSE(phone.calls.empty());
                EXPECT_EQ(phone.calls.front().state, step.firstState);
            }
        }
    }
}

// The talk start is set once, from now minus Dur, and later reports keep it.
TEST_F(WatchEventsTest, ConfirmedDurationSetsTalkStartOnceAndNameIsDecoded) {
    WatchedPhone phone;
    phone.type = 1;
    ApplyDialogInfo(phone, "200", Dialog(5, 4, 1, 30), nullptr, WatchNow());
    ASSERT_EQ(phone.calls.size(), 1u);
    EXPECT_EQ(phone.calls.front().talkStart, 1000 - 30);
    EXPECT_EQ(phone.calls.front().displayName, "Ann & Bob");
    // A second confirmed report with Dur 5 would give 995; the start must stay 970.
    ApplyDialogInfo(phone, "200", Dialog(5, 4, 1, 5), nullptr, WatchNow());
    EXPECT_EQ(phone.calls.front().talkStart, 1000 - 30);
    // A late ringing between two reports of the talk leaves its start as it was.
    EXPECT_FALSE(ApplyDialogInfo(phone, "200", Dialog(5, 2), nullptr, WatchNow() + 60));
    // Returns false for the late ringing it ignores and true for this repeated confirmed report,
    // which still changes neither state nor talk start.
    EXPECT_TRUE(ApplyDialogInfo(phone, "200", Dialog(5, 4, 1, 0), nullptr, WatchNow() + 70));
    EXPECT_EQ(phone.calls.front().state, kPhoneOffHook);
    EXPECT_EQ(phone.calls.front().talkStart, 1000 - 30);
}

// The same ringing dialog with call state 0 is active on a type-0 phone and not on a type-1 phone.
TEST_F(WatchEventsTest, OnlyAttendantCallsAreAlwaysActive) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        WatchedPhone phone;
        phone.type = type;
        ApplyDialogInfo(phone, "200", Dialog(5, 1, 0), nullptr, WatchNow());
        EXPECT_EQ(phone.calls.front().active, type == 0 ? 1 : 0);
    }
}

// The returned mask has 1 for do-not-disturb, 2 for forwarding, 4 for call waiting and 8 for
// status. A repeated do-not-disturb gives 0, but call waiting off gives 4 every time. Two
// forwarding items in one list report 2 once. Statuses are compared with case: "away" then "Away"
// both give 8. An unknown kind 9 gives 0.
TEST_F(WatchEventsTest, PresenceMasks) {
    auto item = [](int kind, int flag, std::string text = {}) {
        PresenceItem p;
        p.kind = kind;
        p.flag = flag;
        p.text = std::move(text);
        return p;
    };
    WatchedPhone phone;
    const std::vector<PresenceItem> dndOn = {item(PresenceItem::KindDoNotDisturb, 1)};
    EXPECT_EQ(ApplyPresenceItems(phone, dndOn), 1);
    EXPECT_EQ(ApplyPresenceItems(phone, dndOn), 0);
    EXPECT_EQ(phone.dnd, 1);
    const std::vector<PresenceItem> cwOff = {item(PresenceItem::KindCallWaiting, 0)};
    EXPECT_EQ(ApplyPresenceItems(phone, cwOff), 4);
    EXPECT_EQ(ApplyPresenceItems(phone, cwOff), 4);
    const std::vector<PresenceItem> fwd = {item(PresenceItem::KindForwarding, 0),
                                           item(PresenceItem::KindForwarding, 2)};
    EXPECT_EQ(ApplyPresenceItems(phone, fwd), 2);
    EXPECT_EQ(ApplyPresenceItems(phone, {item(PresenceItem::KindStatus, 0, "away")}), 8);
    EXPECT_EQ(ApplyPresenceItems(phone, {item(PresenceItem::KindStatus, 0, "Away")}), 8);
    EXPECT_EQ(ApplyPresenceItems(phone, {item(PresenceItem::KindStatus, 0, "Away")}), 0);
    EXPECT_EQ(ApplyPresenceItems(phone, {item(9, 1)}), 0);
}

// A note is taken only when its status matches the phone's current status ignoring case. The same
// note again is Unchanged. A note for another status is a Mismatch and leaves the old note.
TEST_F(WatchEventsTest, CustomNoteFollowsTheCurrentStatusOnly) {
    WatchedPhone phone;
    phone.status = "Away";
    EXPECT_EQ(ApplyCustomStatus(phone, "away", "lunch"), CustomStatusResult::Changed);
    EXPECT_EQ(phone.customNote, "lunch");
    EXPECT_EQ(ApplyCustomStatus(phone, "Away", "lunch"), CustomStatusResult::Unchanged);
    EXPECT_EQ(ApplyCustomStatus(phone, "Busy", "meeting"), CustomStatusResult::Mismatch);
    EXPECT_EQ(phone.customNote, "lunch");
    // The stored note is what the phone shows for its current status, looked up here in other
    // letters.
    EXPECT_EQ(phone.LookupDisplayName("away"), "lunch");
}

// An empty list gives -1. With "Away" and "away" both present, the first match wins, so the answer
// is index 1, not 2.
TEST(FindPresenceStatusIndexTest, FirstMatchIgnoringCase) {
    PresenceStatusList list;
    EXPECT_EQ(FindPresenceStatusIndex(list, "Away"), -1);
    list.statuses = {{"Online", "", 1}, {"Away", "", 2}, {"away", "", 3}};
    EXPECT_EQ(FindPresenceStatusIndex(list, "AWAY"), 1);
    EXPECT_EQ(FindPresenceStatusIndex(list, "DND"), -1);
}

// Out-of-table values give an empty string, not null. State 7, which ApplyDialogInfo accepts as a
// refresh, has no name.
TEST(DialogStateNameTest, OutOfTableIsEmpty) {
    EXPECT_STREQ(GetDialogStateName(4), "Confirmed");
    EXPECT_STREQ(GetDialogStateName(7), "");
    EXPECT_STREQ(GetDialogStateName(-1), "");
}

}  // namespace
