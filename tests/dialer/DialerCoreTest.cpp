/*
 * Tests DialerCore, the logic behind the dialer pane, running over a real call manager whose
 * outgoing requests are recorded and on a headless loop with a manual clock. A typical test goes
 * online, types a number into the host's address text and presses Enter through Dial, then drives
 * the call's legs with posted state changes. The call manager passes these to the core through the
 * listener. The assertions read the GUI slots (six call slots, 0 to 5, and slot 6 as the
 * voice-mail envelope), the Controls model, the recording host, the request wire and the call
 * records. Slot 0 starts active, and the legs of each call get consecutive ids from 1001.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialerCoreFixture.h"
#include "messages/subscription/DialogInfo.h"
#include "messages/subscription/MwiInfo.h"
#include "platform/StringTable.h"

namespace {

using Lines = std::vector<std::string>;

// A monitor code needs an extension after it, so a bare *91 is refused and *91123 monitors 123 in
// mode 1. *5, *0 and *72 are shown and targeted by their service names. *77 and a lone star are
// refused.
TEST_F(DialerCoreTest, ServiceCodesAreDialledOnlyWhenTheyAreFeatureCodes) {
    GoOnline();
    struct Row {
        const char* typed;
        bool allowed;
        const char* shown;
        int32_t monitor;
        const char* target;
    };
    const Row rows[] = {
        {"*91", false, "", 0, ""},
        {"*91123", true, "*91123", 1, "123"},
        {"*92105", true, "*92105", 2, "105"},
        {"*5", true, "Call Park", 0, "Call Park"},
        {"*0", true, "Voice Mail", 0, "Voice Mail"},
        {"*72", true, "Do Not Disturb", 0, "Do Not Disturb"},
        {"*77", false, "", 0, ""},
        {"*", false, "", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        ResetSlots();
        // Reading nextId before dialling gives the id the new call record will receive.
        const uint64_t id = requests.nextId;
        Dial(row.typed);
        // A refused code puts nothing on the wire and puts the slot back into input.
        if (!row.allowed) {
            EXPECT_TRUE(requests.wire.empty());
            EXPECT_EQ(Active().statusText, "Enter phone number");
            EXPECT_EQ(Active().editing, 1);
            continue;
        }
        ASSERT_EQ(requests.wire.size(), 1u);
        EXPECT_EQ(Active().statusText, "Requesting...");
        EXPECT_EQ(Active().number, row.shown);
        EXPECT_EQ(Active().free, 0);
        // The record is marked as a service call, and dialledNumber keeps the code exactly as
        // typed.
        EXPECT_EQ(Number(id, &CallRecord::serviceCall), 1);
        EXPECT_EQ(Number(id, &CallRecord::monitorMode), row.monitor);
        EXPECT_EQ(Field(id, &CallRecord::target), row.target);
        EXPECT_EQ(Field(id, &CallRecord::dialledNumber), row.typed);
        // Do Not Disturb can't be changed while a call exists.
        EXPECT_FALSE(Enabled(DialerId::kDnd));
    }
}

TEST_F(DialerCoreTest, DialledNumbersAreRewrittenByTheRules) {
    GoOnline();
    routing.routeEnable = 1;
    // Rule 9* with a discard count of one: the typed text is cleaned to 95551234, and dropping the
    // first character leaves 5551234.
    routing.rules = {{"9*", 1, "", "", ""}};
    Dial(" 9 555-1234 ");
    EXPECT_EQ(Field(1001, &CallRecord::dialledNumber), "5551234");
    EXPECT_EQ(Active().number, "5551234");
    EXPECT_EQ(Active().statusText, "Calling...");
    EXPECT_EQ(Active().numberFlag, 1);
    EXPECT_EQ(Active().editing, 0);
    // The box is emptied once the call is placed, and the slot shows the rewritten number.
    EXPECT_TRUE(host.address.empty());
}

// What the pane would take a handed number for: one of the operator's services (named by her key,
// empty for a code of no key), as it stands or as her dial rules make it where they apply; a
// number otherwise.
TEST_F(DialerCoreTest, AHandedNumberIsNamedAsTheServiceThePaneWouldRun) {
    routing.routeEnable = 1;
    // 88 then anything: the 88 gives way to a star. A key of the operator's has a code without one.
    routing.rules = {{"88*", 2, "*", "", ""}};
    // A programmable key named Night service with the code 7788. Its code has no star, yet it is
    // still recognised as a service.
    config.GetProgKeyList().keys.push_back({"Night service", "7788", "Night", 99});
    struct Row {
        const char* number;
        NumberMode mode;
        const char* service;  // null: dialled as a number
    };
    // The rules are applied for kShow and kOperatorCall but not for kDialAsIs. So 8891201 becomes
    // *91201 (Listen in) when shown and stays a plain number when dialled as is. 8812 becomes *12,
    // a code with no key, which gives an empty name. 201*72 is not a service because its star is
    // not at the front.
    const Row rows[] = {
        {"*91201", NumberMode::kOperatorCall, "Listen in"},
        {"*92201", NumberMode::kDialAsIs, "Whisper"},
        {"*93201", NumberMode::kShow, "Barge in"},
        {"*72", NumberMode::kCall, "Do Not Disturb"},
        {"*0", NumberMode::kDialAsIs, "Voice Mail"},
        {"*123", NumberMode::kDialAsIs, ""},
        {"7788", NumberMode::kDialAsIs, "Night service"},
        {"8812", NumberMode::kOperatorCall, ""},
        {"8891201", NumberMode::kShow, "Listen in"},
        {"8891201", NumberMode::kDialAsIs, nullptr},
        {"201", NumberMode::kOperatorCall, nullptr},
        {"72", NumberMode::kOperatorCall, nullptr},
        {"201*72", NumberMode::kDialAsIs, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.number) + " mode " +
                     std::to_string(static_cast<int>(row.mode)));
        // No value means the text would be dialled as a number. An empty string names a code with
        // no key.
        const std::optional<std::string> service = core.ServiceOf(row.number, row.mode);
        ASSERT_EQ(service.has_value(), row.service != nullptr);
        if (row.service != nullptr) {
            EXPECT_EQ(*service, row.service);
        }
    }
}

TEST_F(DialerCoreTest, FailedCallKeepsTheNumberAndFreesTheSlot) {
    GoOnline();
    // Refusing createcall makes the call fail. The slot is freed but keeps the typed number.
    requests.refuse = {"createcall"};
    Dial("300");
    EXPECT_EQ(Active().statusText, "Failed to make call");
    EXPECT_EQ(Active().free, 1);
    EXPECT_EQ(Active().number, "300");
}

// A call that could not be placed, and a line whose own presence is not watched, are told in the
// operator's language.
TEST_F(DialerCoreTest, AFailedCallAndAnUnwatchedLineSpeakTheOperatorsLanguage) {
    struct Row {
        uint16_t language;
        const char* failed;
        const char* unwatched;
    };
    const Row rows[] = {{strings::kEnglish, "Failed to make call", "Disabled"},
                        {strings::kFrench, "Échec de l'appel", "Désactivé"},
                        {strings::kSpanish, "No se pudo realizar la llamada", "Desactivado"}};
    GoOnline();
    requests.refuse = {"createcall"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        strings::SetUiLanguage(row.language);
        Dial("300");
        EXPECT_EQ(Active().statusText, row.failed);
        // A line whose own presence is not subscribed shows Disabled in slot 0. The subscription
        // is restored before the next row so that row can dial again.
        OwnPhone()->presenceSubscribed = 0;
        core.UpdateLineStatus(8, true);
        EXPECT_EQ(core.Slot(0).statusText, row.unwatched);
        OwnPhone()->presenceSubscribed = 1;
        core.UpdateLineStatus(8, true);
    }
    // The UI language is global, so English is restored for the tests that follow.
    strings::SetUiLanguage(strings::kEnglish);
}

TEST_F(DialerCoreTest, EmptyBoxOffersThePreviousNumberAgainAndDialsNothing) {
    GoOnline();
    Dial("300");
    manager.DestroyAllCalls();
    core.ProcessCallCancel();
    // Puts 300 in the slot as its last number after the call and its slot were cleared.
    core.MutableSlots()[0].number = "300";
    requests.wire.clear();
    // The button is enabled by hand because the test calls the click handler directly.
    core.Controls().At(DialerId::kCall).disabled = false;
    host.address.clear();
    // With an empty box, the click fills the box with the previous number and places no call.
    Show(core.MakeCallClick());
    EXPECT_TRUE(requests.wire.empty());
    EXPECT_EQ(host.address, "300");
    EXPECT_EQ(Active().statusText, "Enter phone number");
}

// The modes of a number handed in by the main frame, in each state of the active slot.
TEST_F(DialerCoreTest, SetPhoneNumberModes) {
    GoOnline();
    enum Situation { kNoCall, kJoined, kAwaitingTransfer, kAwaitingVoiceMailTransfer };
    struct Row {
        Situation situation;
        NumberMode mode;
        bool accepted;
        int32_t activeSlot;
        const char* box;
        int32_t transferType;  // of the joined call's local leg; -1: not checked
        bool transferScheduled;
    };
    // With no call, kShow only fills the box, while the other modes are accepted. With a joined
    // call, an accepted number opens slot 1. While a transfer waits for its target, the call
    // returns false: kServiceKey and kOperatorCall schedule the transfer (kOperatorCall switches
    // it to type 2), kDialAsIs leaves the box empty, and kShow only fills the box. A voice-mail
    // transfer stays type 1.
    const Row rows[] = {
        {kNoCall, NumberMode::kShow, false, 0, "555", -1, false},
        {kNoCall, NumberMode::kServiceKey, true, 0, "555", -1, false},
        {kNoCall, NumberMode::kOperatorCall, true, 0, "555", -1, false},
        {kJoined, NumberMode::kShow, false, 1, "555", 0, false},
        {kJoined, NumberMode::kServiceKey, true, 1, "555", 0, false},
        {kJoined, NumberMode::kDialAsIs, true, 1, "555", 0, false},
        {kAwaitingTransfer, NumberMode::kShow, false, 0, "555", 1, false},
        {kAwaitingTransfer, NumberMode::kServiceKey, false, 0, "555", 1, true},
        {kAwaitingTransfer, NumberMode::kDialAsIs, false, 0, "", 1, false},
        {kAwaitingTransfer, NumberMode::kOperatorCall, false, 0, "555", 2, true},
        {kAwaitingVoiceMailTransfer, NumberMode::kOperatorCall, false, 0, "555", 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.situation) + " mode " +
                     std::to_string(static_cast<int>(row.mode)));
        ResetSlots();
        // Resetting nextId gives every row's legs the ids 1001 and 1002 again.
        requests.nextId = 1001;
        if (row.situation != kNoCall) {
            Dial("300");
            Establish(1001, 1002);
            // A joined call shows transferState 1, which means a transfer can be started.
            ASSERT_EQ(Active().transferState, 1);
            if (row.situation == kAwaitingTransfer) {
                core.OnCallTransferClicked();
            } else if (row.situation == kAwaitingVoiceMailTransfer) {
                core.OnVoiceMailTransferClicked();
            }
        }
        host.address.clear();
        EXPECT_EQ(core.SetPhoneNumber("555", "Ann", row.mode), row.accepted);
        EXPECT_EQ(core.GetActiveGuiID(), row.activeSlot);
        EXPECT_EQ(host.address, row.box);
        EXPECT_EQ(host.Running(DialerCore::kTimerTransfer), row.transferScheduled);
        if (row.transferType >= 0) {
            EXPECT_EQ(Number(1001, &CallRecord::transferType), row.transferType);
        }
        // Outside a transfer, a number placed in the box leaves its slot in input, in use and
        // named Ann.
        if (row.box[0] != 0 && row.situation != kAwaitingTransfer &&
            row.situation != kAwaitingVoiceMailTransfer) {
            EXPECT_EQ(Active().statusText, "Enter phone number");
            EXPECT_EQ(Active().editing, 1);
            EXPECT_EQ(Active().free, 0);
            EXPECT_EQ(Active().displayName, "Ann");
        }
    }
}

TEST_F(DialerCoreTest, SlotFollowsTheCallFromDiallingToTheEnd) {
    GoOnline();
    Dial("300");
    EXPECT_EQ(Active().statusText, "Calling...");
    EXPECT_EQ(core.Controls().status.text, "Calling...");

    // State 0 of the local leg means the operator's own phone is being called. Tool 1 shows the
    // number.
    State(1001, 0);
    EXPECT_EQ(Active().statusText, "Calling to local phone");
    EXPECT_EQ(core.Controls().tools.at(1), "300");
    // State 1 means the local phone rings, so the slot blinks on the blink timer.
    State(1001, 1);
    EXPECT_EQ(Active().statusText, "Waiting for local pickup");
    EXPECT_EQ(Active().blinking, 1);
    EXPECT_TRUE(host.Running(DialerCore::kTimerBlink));
    // The blink alternates the free and the in-use icon on each tick.
    core.OnTimer(DialerCore::kTimerBlink);
    EXPECT_EQ(Active().blinkPhase, 2);
    core.OnTimer(DialerCore::kTimerBlink);
    EXPECT_EQ(Active().blinkPhase, 1);

    // State 2 stops the blinking. The next tick resets the phase to 0 and kills the timer.
    State(1001, 2);
    EXPECT_EQ(Active().blinking, 0);
    core.OnTimer(DialerCore::kTimerBlink);
    EXPECT_EQ(Active().blinkPhase, 0);
    EXPECT_FALSE(host.Running(DialerCore::kTimerBlink));

    // The remote leg going through states 0 to 2 shows Ringing, and state 4 on both legs joins
    // them.
    for (int s : {0, 1, 2}) {
        State(1002, s);
    }
    EXPECT_EQ(Active().statusText, "Ringing...");
    State(1001, 4);
    State(1002, 4);
    // Setting the clock to the recorded join time makes the elapsed time start from zero.
    SetNow(JoinTime(1001));
    EXPECT_EQ(Active().statusText, "Call established");
    EXPECT_EQ(core.Controls().status.text, "Call established");
    EXPECT_EQ(Active().clockFlag, 1);
    EXPECT_TRUE(core.Controls().duration.visible);
    EXPECT_TRUE(host.Running(DialerCore::kTimerDuration));
    EXPECT_TRUE(Enabled(DialerId::kTransfer));
    EXPECT_TRUE(Enabled(DialerId::kVoiceMailTransfer));
    EXPECT_TRUE(Enabled(DialerId::kPark));
    EXPECT_TRUE(Enabled(DialerId::kHangUp));

    // 65 seconds later the duration reads 0:01:05.
    SetNow(Now() + 65);
    core.OnTimer(DialerCore::kTimerDuration);
    EXPECT_EQ(core.Controls().duration.text, "0:01:05");

    // State 3 of the remote leg ends the whole call, so both records go and the slot shows the
    // presence again.
    State(1002, 3);
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(Active().free, 1);
    EXPECT_EQ(Active().statusText, "Status: Online");
    EXPECT_EQ(core.Controls().status.text, "Status: Online");
    EXPECT_TRUE(core.Controls().tools.empty());
    EXPECT_FALSE(host.Running(DialerCore::kTimerDuration));
    EXPECT_TRUE(Enabled(DialerId::kDnd));
}

// A call that ends leaves the pane showing the presence again (or another call): how it ended is
// told once, with its party, so a screen reader can say it. A status that says no more than the
// running call did is told as the call's end.
TEST_F(DialerCoreTest, TheEndOfACallIsToldWithItsParty) {
    const struct {
        const char* what;
        bool park;
        const char* told;
    } rows[] = {{"the party hangs up", false, "Call ended  300"},
                {"parked", true, "Call parked  700"}};
    // Each call uses two ids, local and remote, so the local id advances by two per row.
    uint64_t local = 1001;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        GoOnline();
        host.ended.clear();
        Dial("300");
        Establish(local, local + 1);
        ASSERT_EQ(Active().statusText, "Call established");
        if (row.park) {
            // ParkCall answers 1 when the park request is made. State 5 of the remote leg marks it
            // unjoined.
            ASSERT_EQ(manager.ParkCall(core.GetActiveGuiID(), "700"), 1);
            State(local + 1, 5);
            {
                CallLock remote(manager.FindCallRecord(local + 1));
                ASSERT_TRUE(remote);
                // The record is changed only while CallLock holds it.
                remote->parkState = ParkState::ParkOn;  // the park answer
            }
        }
        State(local + 1, 3);
        EXPECT_EQ(host.ended, std::vector<std::string>{row.told});
        // Each row starts again from no calls and dials afresh.
        manager.DestroyAllCalls();
        local += 2;
    }
}

TEST_F(DialerCoreTest, ACallEndedWhileItWasCallingIsToldAsEnded) {
    GoOnline();
    Dial("300");
    State(1001, 0);
    ASSERT_EQ(Active().statusText, "Calling to local phone");
    // Ending during the first state still tells the end exactly once.
    State(1001, 3);
    EXPECT_EQ(host.ended, std::vector<std::string>{"Call ended  300"});
}

TEST_F(DialerCoreTest, DurationClockDropsWholeDays) {
    struct Row {
        int64_t seconds;
        const char* text;
    };
    // Whole days are dropped: 90000 − 86400 = 3600, which gives 1:00:00, and 3·86400 + 61 gives
    // 0:01:01. A negative time shows zero.
    const Row rows[] = {{0, "0:00:00"},      {59, "0:00:59"},    {3661, "1:01:01"},
                        {86399, "23:59:59"}, {90000, "1:00:00"}, {86400 * 3 + 61, "0:01:01"},
                        {-5, "0:00:00"}};
    for (const Row& row : rows) {
        EXPECT_EQ(DialerCore::FormatClock(row.seconds), row.text) << row.seconds;
    }

    GoOnline();
    Dial("300");
    Establish(1001, 1002);
    // 25 hours after the join, the pane shows 1:00:00.
    SetNow(JoinTime(1001) + 25 * 3600);
    core.OnTimer(DialerCore::kTimerDuration);
    EXPECT_EQ(core.Controls().duration.text, "1:00:00");
}

TEST_F(DialerCoreTest, SixCallsFillTheSlotsAndASeventhFindsNone) {
    GoOnline();
    // Each number set with kServiceKey and placed with MakeCall(0) takes the lowest free slot, 0
    // to 5 in turn.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core.GetNextFreeGuiID(), i);
        EXPECT_TRUE(core.SetPhoneNumber(std::to_string(300 + i), "", NumberMode::kServiceKey));
        Show(core.MakeCall(0));
        EXPECT_EQ(core.GetActiveGuiID(), i);
        EXPECT_EQ(core.Slot(i).free, 0);
    }
    // With all six call slots in use there is no free slot, and both setting a number and
    // preparing input are refused.
    EXPECT_EQ(core.GetNextFreeGuiID(), -1);
    EXPECT_FALSE(core.SetPhoneNumber("399", "", NumberMode::kServiceKey));
    EXPECT_FALSE(core.PrepareSlotForInput());
    EXPECT_EQ(core.GetLastActiveGuiID(), 0);
    EXPECT_EQ(manager.Calls().CountCallRecords(), 6u);
}

TEST_F(DialerCoreTest, ActiveSlotStaysWhileAnotherSlotIsInUseAndNoCallExists) {
    GoOnline();
    // While slot 3 is in use and no call record exists, a request to make slot 0 active is
    // ignored. Once slot 3 is freed, the request is obeyed.
    core.SetActiveGuiID(3);
    core.MutableSlots()[3].MarkInUse();
    core.SetActiveGuiID(0);
    EXPECT_EQ(core.GetActiveGuiID(), 3);
    core.MutableSlots()[3].MarkFree();
    core.SetActiveGuiID(0);
    EXPECT_EQ(core.GetActiveGuiID(), 0);
}

TEST_F(DialerCoreTest, DisconnectShowsItsCauseAndResetsTheSlots) {
    GoOnline();
    struct Row {
        int32_t cause;
        const char* text;
    };
    // Causes 2, 3, 9 and −1 have no text of their own and show the generic Disconnected.
    const Row rows[] = {{0, "Connection timeout"},
                        {1, "Invalid username or password"},
                        {2, "Disconnected"},
                        {3, "Disconnected"},
                        {4, "Secure connection error"},
                        {7, "Destination host is unreachable"},
                        {8, "Connection refused"},
                        {9, "Disconnected"},
                        {-1, "Disconnected"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cause);
        // These are set again before every row so each disconnect has to clear them itself.
        core.MutableSlots()[2].MarkInUse();
        core.MutableSlots()[6].shown = 1;
        core.OnDisconnected(row.cause);
        EXPECT_EQ(core.GetActiveGuiID(), 0);
        EXPECT_EQ(Active().statusText, row.text);
        EXPECT_EQ(core.Controls().status.text, row.text);
        EXPECT_EQ(core.LineStatus(), DialerCore::kLineNone);
        EXPECT_EQ(core.Slot(2).free, 1);
        EXPECT_EQ(core.Slot(6).shown, 0);
        EXPECT_FALSE(Enabled(DialerId::kCall));
        EXPECT_FALSE(Enabled(DialerId::kDialPad));
        EXPECT_FALSE(Enabled(DialerId::kDnd));
    }
}

TEST_F(DialerCoreTest, LineStatusFollowsTheOwnPresence) {
    GoOnline();
    WatchedPhone& phone = *OwnPhone();
    struct Row {
        const char* presence;
        int32_t subscribed;
        int32_t line;
        const char* status;
        bool callEnabled;
    };
    // Offline is matched whatever its case. An unsubscribed presence shows Disabled, but the line
    // state still follows the status text, so Online still enables calling.
    const Row rows[] = {
        {"Online", 1, DialerCore::kLineOnline, "Status: Online", true},
        {"Away", 1, DialerCore::kLineOnline, "Status: Away", true},
        {"OFFLINE", 1, DialerCore::kLineOffline, "Status: Offline", false},
        {"offline", 0, DialerCore::kLineOffline, "Disabled", false},
        {"Online", 0, DialerCore::kLineOnline, "Disabled", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.presence);
        phone.status = row.presence;
        phone.presenceSubscribed = row.subscribed;
        core.UpdateLineStatus(8, true);
        EXPECT_EQ(core.LineStatus(), row.line);
        EXPECT_EQ(core.Slot(0).statusText, row.status);
        EXPECT_EQ(Enabled(DialerId::kCall), row.callEnabled);
        EXPECT_EQ(Enabled(DialerId::kDialPad), row.callEnabled);
    }

    // The own phone's dnd flag drives the Do Not Disturb state and the button's toggle.
    phone.dnd = 1;
    core.UpdateLineStatus(1, true);
    EXPECT_EQ(core.DndStatus(), DialerCore::kDndOn);
    EXPECT_TRUE(Toggled(DialerId::kDnd));
    phone.dnd = 0;
    core.UpdateLineStatus(1, true);
    EXPECT_EQ(core.DndStatus(), DialerCore::kDndOff);
    EXPECT_FALSE(Toggled(DialerId::kDnd));

    // A change of presence while a call exists leaves the slots alone.
    phone.status = "Online";
    core.UpdateLineStatus(8, true);
    Dial("300");
    phone.status = "Busy";
    core.UpdateLineStatus(8, true);
    // While a call exists, a presence change is stored but the slots are left alone.
    EXPECT_EQ(core.PresenceText(), "Busy");
    EXPECT_EQ(core.Slot(0).free, 0);
    EXPECT_EQ(core.Slot(0).statusText, "Calling...");
}

TEST_F(DialerCoreTest, DndButtonAsksForTheOtherStateOnlyWithoutCalls) {
    GoOnline();
    WatchedPhone& phone = *OwnPhone();
    phone.dnd = 0;
    core.UpdateLineStatus(1, true);
    // Each click asks for the opposite of the current dnd state: off asks for DND and on asks for
    // Online.
    core.OnDndClick();
    phone.dnd = 1;
    core.UpdateLineStatus(1, true);
    core.OnDndClick();
    Dial("300");
    // Even with the button forced on, a click during a call sends nothing, so only two status
    // lines appear.
    core.Controls().At(DialerId::kDnd).disabled = false;
    core.OnDndClick();
    Lines statuses;
    for (const auto& line : events.wire) {
        if (line.rfind("status", 0) == 0) {
            statuses.push_back(line);
        }
    }
    EXPECT_EQ(statuses, (Lines{"status 201 DND", "status 201 Online"}));
}

TEST_F(DialerCoreTest, WaitingVoiceMailShowsTheEnvelope) {
    struct Row {
        const char* what;
        std::vector<MwiInfo> list;
        int count;
    };
    auto info = [](int type, int fresh, int urgent) {
        MwiInfo entry;
        entry.type = type;
        entry.newMsg = fresh;
        entry.newUrgentMsg = urgent;
        return entry;
    };
    // Only type 0 entries count, each adding new and urgent messages. For the second row that is 2
    // + 3 + 1 + 0 = 6. The sum stops at the largest int, and any negative count adds nothing.
    const Row rows[] = {
        {"new and unknown urgent", {info(0, 2, -1)}, 2},
        {"new and urgent", {info(0, 2, 3), info(0, 1, 0)}, 6},
        {"other types only", {info(1, 5, 5), info(5, 1, 1)}, 0},
        {"nothing new", {info(0, 0, 0)}, 0},
        {"empty list", {}, 0},
        // Counts past what an int holds saturate rather than wrap to nothing.
        {"new and urgent past the largest count", {info(0, 2147483647, 1)}, 2147483647},
        {"every entry at the largest count",
         {info(0, 2147483647, 0), info(0, 2147483647, 0)},
         2147483647},
        // A count below zero is one the exchange did not state: it counts as no message, and
        // never takes any off the others.
        {"a negative count is unknown", {info(0, 3, -7)}, 3},
        {"only negative counts", {info(0, -2, -2147483647 - 1)}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        core.OnMwiListArrived(row.list);
        EXPECT_EQ(core.NewVoiceMailCount(), row.count);
        // The envelope is slot 6, shown only while messages wait. Its tip is tool 7.
        EXPECT_EQ(core.Slot(6).shown, row.count > 0 ? 1 : 0);
        if (row.count > 0) {
            EXPECT_EQ(core.Controls().tools.at(7), std::to_string(row.count) + " new messages");
        } else {
            EXPECT_EQ(core.Controls().tools.count(7), 0u);
        }
    }
}

TEST_F(DialerCoreTest, TheEnvelopeOutlivesAPresenceChangeButNotASignOut) {
    GoOnline();
    MwiInfo waiting;
    waiting.type = 0;
    waiting.newMsg = 2;
    core.OnMwiListArrived({waiting});
    ASSERT_EQ(core.Slot(6).shown, 1);
    // The own presence changes (as at every sign-in, after the waiting count): messages still wait.
    OwnPhone()->status = "Away";
    core.UpdateLineStatus(8, true);
    EXPECT_EQ(core.Slot(6).shown, 1);
    EXPECT_EQ(core.Controls().tools.at(7), "2 new messages");
    // Signed out, the envelope goes with the count; the next link reports it again.
    core.OnDisconnected(0);
    // A disconnect clears the count and the envelope, and a later presence update does not bring
    // them back.
    EXPECT_EQ(core.Slot(6).shown, 0);
    EXPECT_EQ(core.NewVoiceMailCount(), 0);
    OwnPhone()->status = "Online";
    core.UpdateLineStatus(8, true);
    EXPECT_EQ(core.Slot(6).shown, 0);
}

// The desktop hears of new voice mail when more messages wait than it was last told of; a new
// link that reports the same messages again is no news.
TEST_F(DialerCoreTest, NewVoiceMailIsNewsOnlyWhenMoreWaitThanLastTold) {
    GoOnline();
    auto waiting = [](int count) {
        MwiInfo entry;
        entry.type = 0;
        entry.newMsg = count;
        return MwiInfoList{entry};
    };
    // The first report of two messages is news, and the same report again is not.
    core.OnMwiListArrived(waiting(2));
    EXPECT_EQ(host.newVoiceMail.size(), 1u);
    core.OnMwiListArrived(waiting(2));
    EXPECT_EQ(host.newVoiceMail.size(), 1u);
    core.OnDisconnected(0);
    // The disconnect does not lower the count last told, so a fresh link reporting two is not
    // news.
    core.OnMwiListArrived(waiting(2));
    EXPECT_EQ(host.newVoiceMail.size(), 1u) << "the same two messages, reported by a new link";
    core.OnMwiListArrived(waiting(3));
    ASSERT_EQ(host.newVoiceMail.size(), 2u);
    EXPECT_EQ(host.newVoiceMail.back(), "3 new messages");
    // Heard, then one more: news again.
    core.OnMwiListArrived(waiting(0));
    core.OnMwiListArrived(waiting(1));
    EXPECT_EQ(host.newVoiceMail.size(), 3u);
}

// The envelope's tip, which a reader hears as new voice mail is told, counts one message
// apart from many, in the operator's language.
TEST_F(DialerCoreTest, TheEnvelopeCountsOneMessageApartFromMany) {
    struct Row {
        uint16_t language;
        int count;
        const char* tip;
    };
    const Row rows[] = {
        {strings::kEnglish, 1, "1 new message"},    {strings::kEnglish, 7, "7 new messages"},
        {strings::kFrench, 1, "1 nouveau message"}, {strings::kFrench, 7, "7 nouveaux messages"},
        {strings::kSpanish, 1, "1 mensaje nuevo"},  {strings::kSpanish, 7, "7 mensajes nuevos"}};
    GoOnline();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.language) + " " + std::to_string(row.count));
        strings::SetUiLanguage(row.language);
        MwiInfo waiting;
        waiting.type = 0;
        waiting.newMsg = row.count;
        core.OnMwiListArrived({waiting});
        EXPECT_EQ(core.Controls().tools.at(7), row.tip);
    }
    strings::SetUiLanguage(strings::kEnglish);
}

// Kinds 1, 2 and 3 dial *91, *92 and *93 followed by the extension, and each record's monitor mode
// is its kind.
TEST_F(DialerCoreTest, BargeInDialsItsFixedCodeWithTheExtension) {
    GoOnline();
    struct Row {
        int kind;
        const char* number;
        const char* status;
        int32_t bargein;
    };
    const Row rows[] = {{1, "*91105", "Listen in", kBargeinListen},
                        {2, "*92105", "Whisper", kBargeinWhisper},
                        {3, "*93105", "Barge in", kBargeinBargeIn}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        ResetSlots();
        const uint64_t id = requests.nextId;
        ASSERT_TRUE(core.SetPhoneNumber("105", "Bob", NumberMode::kDialAsIs));
        core.MakeBargeinCall("105", row.kind);
        EXPECT_EQ(Field(id, &CallRecord::dialledNumber), row.number);
        EXPECT_EQ(Number(id, &CallRecord::monitorMode), row.kind);
        EXPECT_EQ(Active().statusText, row.status);
        // The slot names the monitored extension, not the code that reaches it.
        EXPECT_EQ(Active().number, "105");
        EXPECT_EQ(Active().bargeinKind, row.bargein);
        EXPECT_EQ(Active().displayName, "Bob");
    }
}

TEST_F(DialerCoreTest, HangUpOnAnInputSlotFreesIt) {
    GoOnline();
    // With 12 already in the box, a typed 3 opens the active slot for input and focuses the box.
    host.address = "12";
    ASSERT_TRUE(core.OnInputKey('3'));
    EXPECT_EQ(Active().editing, 1);
    EXPECT_EQ(Active().statusText, "Enter phone number");
    EXPECT_TRUE(core.Controls().address.visible);
    EXPECT_TRUE(host.focused);
    // Cancelling an input slot frees it, hides the box and empties it.
    core.ProcessCallCancel();
    EXPECT_EQ(Active().free, 1);
    EXPECT_EQ(Active().editing, 0);
    EXPECT_EQ(Active().statusText, "Status: Online");
    EXPECT_FALSE(core.Controls().address.visible);
    EXPECT_TRUE(host.address.empty());
}

TEST_F(DialerCoreTest, HangingUpAConnectedCallClosesBothLegs) {
    GoOnline();
    Dial("300");
    Establish(1001, 1002);
    requests.wire.clear();
    // The button is enabled by hand because the handler is called directly.
    core.Controls().At(DialerId::kHangUp).disabled = false;
    core.OnHangUpClick();
    // Both legs are closed, local leg first, and their records and the slot are freed.
    EXPECT_EQ(requests.Wire(), (Lines{"closecall 1001", "closecall 1002"}));
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(Active().free, 1);
    EXPECT_EQ(Active().statusText, "Status: Online");
    EXPECT_TRUE(Enabled(DialerId::kDnd));
}

TEST_F(DialerCoreTest, DialPadKeysOpenInputOnlyOnlineAndAppend) {
    core.OnDisconnected(3);
    // Offline, a key press returns 1 and adds nothing. Online, it returns 0 and appends each
    // character.
    EXPECT_EQ(core.OnDialPadKey('5'), 1);
    EXPECT_TRUE(host.address.empty());
    GoOnline();
    EXPECT_EQ(core.OnDialPadKey('5'), 0);
    EXPECT_EQ(core.OnDialPadKey('#'), 0);
    EXPECT_EQ(host.address, "5#");
    EXPECT_TRUE(core.Controls().address.visible);
    EXPECT_EQ(Active().statusText, "Enter phone number");
}

TEST_F(DialerCoreTest, RedrawingAnEditingSlotTakesTheFocusOnlyFromThePane) {
    GoOnline();
    ASSERT_TRUE(core.OnInputKey('3'));
    ASSERT_EQ(Active().editing, 1);
    for (bool elsewhere : {true, false}) {
        SCOPED_TRACE(elsewhere);
        // The address box takes the focus on a redraw only when the focus is not elsewhere.
        host.focused = false;
        host.focusElsewhere = elsewhere;
        // What the call manager does on any event of the slot.
        core.DrawGuiCall(core.GetActiveGuiID());
        EXPECT_TRUE(core.Controls().address.visible);
        EXPECT_EQ(host.focused, !elsewhere);
    }
}

TEST_F(DialerCoreTest, WatchedExtensionsOfSomeTypesGoToTheMainFrame) {
    WatchExtension("400");
    WatchExtension("401");
    WatchExtension("402");
    WatchExtension("403");
    GoOnline({Extension("400", "Paging", 4), Extension("401", "Park", 3),
              Extension("402", "Sales", 7), Extension("403", "Ann", 1)});
    ASSERT_NE(Phone("401"), nullptr);
    struct Row {
        const char* number;
        int32_t dialogSubscribed;
        int32_t lineState;
        int64_t answer;
        const char* request;
        const char* warning;
    };
    // Types 4 and 7, and type 3 while its dialog is not subscribed, are handed to the frame as a
    // call in mode 2. A subscribed type 3 is handed over as a park in mode 1. A nonzero answer to
    // a park shows a warning, which speaks of pickup when lineState is 3. Nothing is sent to the
    // exchange.
    const Row rows[] = {
        {"400", 0, 0, 0, "call 400 2", ""},
        {"402", 0, 0, 1, "call 402 2", ""},
        {"401", 0, 0, 0, "call 401 2", ""},
        {"401", 1, 0, 0, "park 401 1", ""},
        {"401", 1, 0, 1, "park 401 1", "Failed to park call. Extension: 401"},
        {"401", 1, 3, 1, "park 401 1", "Failed to pickup call from extension 401"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.number) + " " + row.request);
        ResetSlots();
        host.frameRequests.clear();
        host.messages.clear();
        host.frameAnswer = row.answer;
        Phone(row.number)->dialogSubscribed = row.dialogSubscribed;
        Phone(row.number)->lineState = row.lineState;
        Dial(row.number);
        EXPECT_EQ(host.frameRequests, Lines{row.request});
        EXPECT_TRUE(requests.wire.empty());
        EXPECT_EQ(host.messages, row.warning[0] ? Lines{row.warning} : Lines{});
    }
    // A watched user is dialled, under the name the card shows.
    host.frameRequests.clear();
    Dial("403");
    EXPECT_TRUE(host.frameRequests.empty());
    // nextId − 1 is the id most recently given out.
    EXPECT_EQ(Field(requests.nextId - 1, &CallRecord::displayName), "Ann");
    EXPECT_EQ(Active().displayName, "Ann");
    EXPECT_EQ(Active().nameFlag, 1);
}

class DialerTransferTest : public DialerCoreTest {
protected:
    // Every transfer test starts from an established call to 300 (legs 1001 and 1002). It watches
    // 402 (type 7) and the user 410, Ann, and clears the wire.
    void SetUp() override {
        DialerCoreTest::SetUp();
        WatchExtension("402");
        WatchExtension("410");
        GoOnline({Extension("402", "Sales", 7), Extension("410", "Ann", 1)});
        Dial("300");
        Establish(1001, 1002);
        requests.wire.clear();
    }
};

TEST_F(DialerTransferTest, ClickHoldsTheOtherPartyAndAnEmptyTargetGivesTheCallBack) {
    // The first click marks the local leg for a type-1 transfer, puts the remote leg on hold
    // (phase 1, state 3) and opens input with the box selected.
    core.OnCallTransferClicked();
    EXPECT_EQ(Number(1001, &CallRecord::transferType), 1);
    EXPECT_EQ(Number(1001, &CallRecord::trState), 1);
    EXPECT_EQ(Number(1002, &CallRecord::holdPhase), 1);
    EXPECT_EQ(Number(1002, &CallRecord::holdState), 3);
    EXPECT_EQ(Active().statusText, "Transfer: enter the number to transfer to");
    EXPECT_EQ(Active().editing, 1);
    EXPECT_EQ(Active().transferState, 3);
    EXPECT_TRUE(Toggled(DialerId::kTransfer));
    EXPECT_TRUE(core.Controls().address.visible);
    EXPECT_EQ(host.selections, 1);

    // Enter with nothing typed: the transfer is cancelled through an empty target.
    host.address.clear();
    // Enter with an empty box starts the transfer timer. Its tick cancels the transfer, takes the
    // remote leg off hold and gives the call back, with nothing sent.
    Show(core.OnEnterKey());
    EXPECT_TRUE(host.Running(DialerCore::kTimerTransfer));
    Show(core.OnTimer(DialerCore::kTimerTransfer));
    EXPECT_FALSE(host.Running(DialerCore::kTimerTransfer));
    EXPECT_EQ(Number(1001, &CallRecord::trState), 0);
    EXPECT_EQ(Number(1001, &CallRecord::transferType), 0);
    EXPECT_EQ(Number(1002, &CallRecord::holdState), 0);
    EXPECT_EQ(Active().statusText, "Call established");
    EXPECT_EQ(Active().number, "300");
    EXPECT_TRUE(Enabled(DialerId::kTransfer));
    EXPECT_TRUE(Enabled(DialerId::kVoiceMailTransfer));
    EXPECT_TRUE(Enabled(DialerId::kPark));
    EXPECT_FALSE(Toggled(DialerId::kTransfer));
    EXPECT_TRUE(requests.Wire().empty());
}

TEST_F(DialerTransferTest, SecondClickCarriesOutASingleStepTransfer) {
    core.OnCallTransferClicked();
    host.address = "310";
    // A second click with 310 typed carries out a single-step transfer. Both legs get the target
    // tel:310, and the legs are unjoined.
    core.OnCallTransferClicked();
    Show(core.OnTimer(DialerCore::kTimerTransfer));
    EXPECT_EQ(Field(1001, &CallRecord::transferTarget), "tel:310");
    EXPECT_EQ(Field(1002, &CallRecord::transferTarget), "tel:310");
    EXPECT_EQ(Number(1002, &CallRecord::trState), 2);
    EXPECT_EQ(Field(1002, &CallRecord::target), "300");
    EXPECT_EQ(Active().number, "310");
    EXPECT_EQ(Active().statusText, "Transferring...") << "the request for the target is over";
    EXPECT_EQ(requests.Wire(), Lines{"unjoincalls 1001 1002"});
    // The exchange reports the unjoin: the held party is transferred.
    State(1002, 5);
    EXPECT_EQ(requests.Wire().back(), "transfercall 1002 tel:310 201");
}

// The hold key says why it does nothing where it cannot act; on the call shown it asks the
// exchange and says nothing itself.
TEST_F(DialerTransferTest, TheHoldKeySaysWhyItCannotAct) {
    // On the shown call the key starts the hold by unjoining the legs and returns no text.
    EXPECT_EQ(core.OnHoldKey(), "");
    EXPECT_EQ(requests.Wire(), Lines{"unjoincalls 1001 1002"}) << "the hold begins";
    requests.wire.clear();
    // A slot whose caller is held aside, a slot with no call, and an offline line each return a
    // reason and send nothing.
    core.MutableSlots()[0].heldAside = 1;
    EXPECT_EQ(core.OnHoldKey(), "This caller waits for the transfer and cannot be held from here");
    core.MutableSlots()[0].heldAside = 0;
    core.SetActiveGuiID(1);
    EXPECT_EQ(core.OnHoldKey(), "No call to hold");
    core.OnDisconnected(0);
    EXPECT_EQ(core.OnHoldKey(), "The phone is not online: no call can be held");
    EXPECT_TRUE(requests.Wire().empty());
}

TEST_F(DialerTransferTest, VoiceMailTransferUsesTheMailboxAddress) {
    core.OnVoiceMailTransferClicked();
    EXPECT_EQ(Active().voiceMailTransferState, 3);
    EXPECT_EQ(Active().statusText, "Transfer to voice mail: enter the mailbox number");
    host.address = "310";
    Show(core.OnEnterKey());
    Show(core.OnTimer(DialerCore::kTimerTransfer));
    // A voice-mail transfer targets ar: followed by the mailbox number and stays type 1.
    EXPECT_EQ(Field(1001, &CallRecord::transferTarget), "ar:310");
    EXPECT_EQ(Number(1001, &CallRecord::transferType), 1);
}

TEST_F(DialerTransferTest, RefusedTargetsKeepTheTextForCorrection) {
    struct Row {
        bool voiceMail;
        const char* target;
        const char* message;
        DialerOutcome::MessageIcon icon;
    };
    // Service codes are refused with an error icon. A type-7 extension is refused for both kinds
    // of transfer with a warning.
    const Row rows[] = {
        {false, "*5", "Transfer to service code does not allowed", DialerOutcome::kIconError},
        {true, "402", "Transfer to VM allowed only for users", DialerOutcome::kIconWarning},
        {false, "402", "Can't transfer to extension 402", DialerOutcome::kIconWarning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        host.messages.clear();
        host.icons.clear();
        const int selections = host.selections;
        if (row.voiceMail) {
            core.OnVoiceMailTransferClicked();
        } else {
            core.OnCallTransferClicked();
        }
        host.address = row.target;
        // Enter asks for the consultative transfer from the transfer button.
        Show(core.OnEnterKey());
        Show(core.OnTimer(DialerCore::kTimerTransfer));
        EXPECT_EQ(host.messages, Lines{row.message});
        EXPECT_EQ(host.icons, std::vector<DialerOutcome::MessageIcon>{row.icon});
        // After a refusal the typed text is selected again and kept, so the operator can correct
        // it, and nothing is sent.
        EXPECT_GT(host.selections, selections);
        EXPECT_EQ(host.address, row.target);
        EXPECT_TRUE(requests.Wire().empty());
        // Back to the call for the next row.
        host.address.clear();
        // A tick with an empty box cancels the transfer so the next row starts from the
        // established call.
        Show(core.OnTimer(DialerCore::kTimerTransfer));
        ASSERT_EQ(Number(1001, &CallRecord::trState), 0);
    }
}

TEST_F(DialerTransferTest, TheCallTableStaysFreeWhileARefusalWaitsForTheOperator) {
    struct Row {
        bool voiceMail;
        const char* target;
        const char* message;
    };
    const Row rows[] = {
        {false, "*5", "Transfer to service code does not allowed"},
        {true, "402", "Transfer to VM allowed only for users"},
        {false, "402", "Can't transfer to extension 402"},
    };
    std::vector<bool> free;
    // While the refusal box is up, another thread must be able to lock the call table. So the core
    // does not hold the table across the box.
    host.whileShown = [&] { free.push_back(AnotherThreadTakesTheCallTable(manager.Calls())); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        free.clear();
        host.messages.clear();
        if (row.voiceMail) {
            core.OnVoiceMailTransferClicked();
        } else {
            core.OnCallTransferClicked();
        }
        host.address = row.target;
        Show(core.OnEnterKey());
        Show(core.OnTimer(DialerCore::kTimerTransfer));
        ASSERT_EQ(host.messages, Lines{row.message});
        EXPECT_EQ(free, std::vector<bool>{true});
        // The call still waits for its target once the box is closed.
        EXPECT_EQ(Number(1001, &CallRecord::trState), 1);
        host.address.clear();
        Show(core.OnTimer(DialerCore::kTimerTransfer));
        ASSERT_EQ(Number(1001, &CallRecord::trState), 0);
    }
}

TEST_F(DialerTransferTest, ACallThatEndsWhileARefusalIsShownGetsNoTargetBack) {
    core.OnCallTransferClicked();
    const int selections = host.selections;
    // The other party hangs up while the operator reads the box.
    host.whileShown = [this] {
        State(1002, 3);
        State(1001, 3);
    };
    host.address = "*5";
    Show(core.OnEnterKey());
    Show(core.OnTimer(DialerCore::kTimerTransfer));
    ASSERT_EQ(host.messages, Lines{"Transfer to service code does not allowed"});
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(host.selections, selections);
    EXPECT_EQ(Active().editing, 0);
    EXPECT_FALSE(core.Controls().address.visible);
    EXPECT_EQ(Active().statusText, "Status: Online");
}

TEST_F(DialerTransferTest, ConsultativeTransferCallsTheTargetThenJoinsThePartiesOnTheSecondClick) {
    core.OnCallTransferClicked();
    host.address = "410";
    // Enter with a watched user as the target chooses a consultative transfer, type 2.
    Show(core.OnEnterKey());
    EXPECT_EQ(Number(1001, &CallRecord::transferType), 2);
    Show(core.OnTimer(DialerCore::kTimerTransfer));
    EXPECT_EQ(Active().statusText, "Calling...");
    EXPECT_EQ(Field(1001, &CallRecord::target), "410");
    EXPECT_EQ(Field(1001, &CallRecord::displayName), "Ann");
    EXPECT_EQ(Number(1002, &CallRecord::holdState), 3);
    // The held party gets no notify while the operator consults.
    EXPECT_EQ(Number(1002, &CallRecord::notify), 0);
    EXPECT_EQ(requests.Wire(), Lines{"unjoincalls 1001 1002"});

    // The exchange unjoins; the console calls the target from the operator's leg.
    State(1001, 5);
    // After the unjoin, a new leg 1003 calls tel:410 from the operator's line.
    EXPECT_EQ(requests.Wire().back(), "createcall 1003 system tel:410 Operator [201] 0");
    for (int s : {0, 1, 2}) {
        State(1003, s);
    }
    State(1001, 4);
    State(1003, 4);
    // Once the consultation is joined, the operator's leg remembers the held leg 1002.
    EXPECT_EQ(Number(1001, &CallRecord::relatedId), 1002u);

    // Hang-up while the consultation runs gives the held party back.
    requests.wire.clear();
    // Cancelling during the consultation unjoins the operator from the target, leg 1003.
    core.ProcessCallCancel();
    EXPECT_EQ(requests.Wire(), Lines{"unjoincalls 1001 1003"});
}

TEST_F(DialerCoreTest, DialogsOfTheOwnPhoneShowDirectCalls) {
    GoOnline();
    DialogInfo dialog;
    dialog.callId = 77;
    dialog.callGuid = "g-77";
    dialog.local.user = "201";
    dialog.remote.user = "305";
    dialog.remote.displayName = "Bob &amp; Co";
    dialog.remote.host = "pbx";
    // Direction 2 from the own user 201 to 305. The display name carries an escaped ampersand,
    // which the slot shows unescaped.
    dialog.dir = 2;

    dialog.dlgState = 1;
    // Dialog state 1 creates a record that is not made through the exchange. The slot shows it as
    // calling, blinking and active.
    core.OnDlgEvent(dialog);
    ASSERT_EQ(manager.Calls().CountCallRecords(), 1u);
    EXPECT_EQ(Number(77, &CallRecord::viaExchange), 0);
    EXPECT_EQ(Active().statusText, "Calling...");
    EXPECT_EQ(Active().number, "305");
    EXPECT_EQ(Active().displayName, "Bob & Co");
    EXPECT_EQ(Active().blinking, 1);
    EXPECT_EQ(core.Controls().tools.at(1), "Bob & Co [305]");
    EXPECT_FALSE(Enabled(DialerId::kDnd));
    EXPECT_EQ(manager.ActiveCall(), 77u);

    // State 4 establishes the call, starts the duration clock at zero and asks the exchange for
    // the own calls list.
    dialog.dlgState = 4;
    core.OnDlgEvent(dialog);
    EXPECT_EQ(Active().statusText, "Call established");
    EXPECT_EQ(Active().clockFlag, 1);
    EXPECT_EQ(Active().blinking, 0);
    EXPECT_EQ(core.Controls().duration.text, "0:00:00");
    EXPECT_TRUE(host.Running(DialerCore::kTimerDuration));
    EXPECT_EQ(requests.Wire().back(), "getcallslist 0 201");

    // State 3 removes the record and frees the slot, leaving no active call.
    dialog.dlgState = 3;
    core.OnDlgEvent(dialog);
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(Active().free, 1);
    EXPECT_EQ(Active().statusText, "Status: Online");
    EXPECT_TRUE(Enabled(DialerId::kDnd));
    EXPECT_EQ(manager.ActiveCall(), 0u);
}

TEST_F(DialerCoreTest, DialogsThatAreNotTheOperatorsOwnCallsAreIgnored) {
    GoOnline();
    struct Row {
        const char* what;
        int32_t state;
        int32_t dir;
        const char* local;
        const char* remote;
        const char* guid;
        int32_t callState;
    };
    // Dialogs between the queue phone and its own user, early dialogs in the other direction,
    // state 5, a missing GUID, a nonzero callState, and a dialog that ends before it was shown all
    // create nothing.
    const Row rows[] = {
        {"between the queue phone and user", 1, 2, "201", "201", "g", 0},
        {"early, from the own phone to the queue phone", 2, 1, "305", "201", "g", 0},
        {"no state", 5, 2, "201", "305", "g", 0},
        {"no GUID", 1, 2, "201", "305", "", 0},
        {"a call-state value", 1, 2, "201", "305", "g", 1},
        {"ended before it was shown", 3, 2, "201", "305", "g", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DialogInfo dialog;
        dialog.callId = 88;
        dialog.dlgState = row.state;
        dialog.dir = row.dir;
        dialog.local.user = row.local;
        dialog.remote.user = row.remote;
        dialog.callGuid = row.guid;
        dialog.callState = row.callState;
        core.OnDlgEvent(dialog);
        EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
        EXPECT_EQ(Active().free, 1);
    }
}

TEST_F(DialerCoreTest, SlotClicksSwitchTheActiveCall) {
    GoOnline();
    Dial("300");
    Establish(1001, 1002);
    // A second call takes slot 1 and becomes the manager's active call, leg 1003.
    Dial("310");
    ASSERT_EQ(core.GetActiveGuiID(), 1);
    ASSERT_EQ(manager.ActiveCall(), 1003u);
    // Clicking slot 0 makes it and its local leg 1001 active again and shows its number.
    Show(core.OnSlotClick(0));
    EXPECT_EQ(core.GetActiveGuiID(), 0);
    EXPECT_EQ(manager.ActiveCall(), 1001u);
    EXPECT_EQ(Active().statusText, "Call established");
    EXPECT_EQ(core.Controls().number.text, "300");
    // The hand cursor is wanted over a slot in use but not over a free one.
    EXPECT_TRUE(core.WantsHandCursor(0));
    EXPECT_FALSE(core.WantsHandCursor(2));
    // A click on a free slot while the line is offline does nothing.
    core.OnDisconnected(3);
    Show(core.OnSlotClick(2));
    EXPECT_EQ(core.GetActiveGuiID(), 0);
}

TEST_F(DialerCoreTest, ConnectionButtonConnectsAndDisconnects) {
    core.UpdateConnectionState(manager.Connection().State());
    EXPECT_EQ(core.Controls().At(DialerId::kConnection).tip, "Disconnected");
    ASSERT_TRUE(test_support::PostSignedIn(manager));
    loop.RunUntilIdle();
    core.UpdateConnectionState(manager.Connection().State());
    EXPECT_EQ(core.Controls().At(DialerId::kConnection).tip, "Connected");
    EXPECT_TRUE(Toggled(DialerId::kConnection));

    // Clicking while connected starts a disconnect by the user and turns automatic reconnection
    // off.
    core.OnConnectClick();
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Disconnecting);
    EXPECT_TRUE(manager.Connection().UserDisconnect());
    EXPECT_FALSE(manager.Connection().AutoReconnect());
    EXPECT_EQ(core.Controls().status.text, "Disconnecting...");
    EXPECT_EQ(core.Controls().At(DialerId::kConnection).tip, "Disconnecting...");
    // Disconnecting: a click does nothing.
    core.OnConnectClick();
    EXPECT_EQ(host.reconnectKills, 0);
}

}  // namespace
