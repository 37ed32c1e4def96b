/*
 * Unit tests of the in-memory watch model, with no database involved. They cover SIP user parsing,
 * a watched phone's call list (which turns dialogs into call entries and tracks their states and
 * talk times), and a line holding one phone per number. They also cover picture and thumbnail
 * sizing on watch entries, the HUD configuration's list operations, and how a message record is
 * cleared. The timing tests set the global gClock and pass it in, so their results do not depend
 * on the real time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "history/MessageRecord.h"
#include "platform/Picture.h"
#include "profile/HudConfig.h"
#include "watch/HudLine.h"
#include "watch/QueueCallerMap.h"
#include "watch/WatchExtension.h"
#include "watch/WatchedPhone.h"

namespace {

// The time, in seconds since 1970, that the phone is told it is.
int64_t gClock = 1000;

// Builds a dialog from the given remote party to local user 200; the remote-party test reads the
// fixed state, direction and call-state values back unchanged. The display name is "Caller " plus
// the user, so an empty user gives "Caller ".
WatchDialog Dialog(uint64_t id, const std::string& user, const std::string& host = "",
                   const std::string& port = "") {
    WatchDialog dialog;
    dialog.callId = id;
    dialog.remoteUser = user;
    dialog.remoteHost = host;
    dialog.remotePort = port;
    dialog.remoteDisplayName = "Caller " + user;
    dialog.localUser = "200";
    dialog.dialogState = 4;
    dialog.direction = 1;
    dialog.callState = 3;
    return dialog;
}

// sipUser is cut at whichever of '@' or ':' comes first: "a:b@c" gives "a". Text with neither is
// kept whole, and an empty address gives an empty user.
TEST(HUDExtension, SipUserIsThePartBeforeAtAndColon) {
    struct Row {
        const char* address;
        const char* user;
    };
    for (Row row : {Row{"101@pbx.example:5060", "101"}, Row{"101@pbx", "101"},
                    Row{"plain", "plain"}, Row{"a:b@c", "a"}, Row{"", ""}}) {
        SCOPED_TRACE(row.address);
        HUDExtension extension;
        extension.sipAddress = row.address;
        extension.SetUserFromSipAddress();
        EXPECT_EQ(row.user, extension.sipUser);
    }
}

// Lowercase "anonymous" and an empty user both become "N/A" joined to host and port, while
// "Anonymous" is kept, so that match is case-sensitive. Without a host the port is dropped and the
// bare user remains. The name for 105 comes from the known extension because the watched entry's
// name is empty.
TEST(WatchedPhone, RemotePartyAndNamesOfExternalAndInternalCallers) {
    CapturedLog log;
    HudConfig hud;
    WatchExtension watched;
    watched.extension = "105";  // watched, but with an empty name
    hud.watchExtensions.push_back(watched);
    HUDExtension known;
    known.extension = "105";
    known.name = "Sales Desk";
    hud.hudExtensions.push_back(known);

    struct Row {
        WatchDialog dialog;
        const char* remoteParty;
        const char* displayName;
    };
    const Row rows[] = {
        {Dialog(1, "anonymous", "sip.example", "5061"), "N/A@sip.example:5061", "Caller anonymous"},
        {Dialog(2, "", "sip.example"), "N/A@sip.example", "Caller "},
        {Dialog(3, "Anonymous", "h"), "Anonymous@h", "Caller Anonymous"},
        {Dialog(4, "105"), "105", "Sales Desk"},
        {Dialog(5, "777", "", "5060"), "777", "Caller 777"},
    };
    WatchedPhone phone;
    phone.number = "200";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog.callId);
        uint64_t id = 0;
        WatchCallInfo* entry = phone.AddCallInfo(row.dialog, id, &hud, gClock);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(row.dialog.callId, id);
        EXPECT_EQ(row.remoteParty, entry->remoteParty);
        EXPECT_EQ(row.displayName, entry->displayName);
        EXPECT_EQ(4, entry->dialogState);
        EXPECT_EQ(1, entry->direction);
        EXPECT_EQ(3, entry->callState);
    }
    EXPECT_EQ(5, phone.callCount);
    uint64_t id = 0;
    phone.AddCallInfo(Dialog(4, "106"), id, nullptr, gClock);  // a refresh adds nothing
    EXPECT_EQ(5, phone.callCount);
    // The refresh replaces call 4's remote party in place.
    EXPECT_EQ("106", phone.FindCallInfo(4)->remoteParty);
    // The party match ignores letter case.
    EXPECT_EQ(1, phone.HasCallWithParty("n/a@SIP.example:5061"));
    EXPECT_NE(std::string::npos,
              log.Text().find("[CM] AddCallInfo[200]: 5. L[200]. R[777]. State: 4. In use: 5"));

    // The second removal finds nothing and only logs.
    phone.RemoveCallInfo(4);
    phone.RemoveCallInfo(4);
    EXPECT_EQ(4, phone.callCount);
    EXPECT_EQ(4u, phone.calls.size());
    std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("[CM] RemoveCallInfo[200]: 4 removed. In use: 4"));
    EXPECT_NE(std::string::npos, text.find("[CM] RemoveCallInfo[200]: No such call. 4"));
}

// talkStart is set once, to the clock minus the given seconds: 1100 - 20 = 1080. A later change
// with 0 seconds keeps 1080, and an unknown call id returns 0.
TEST(WatchedPhone, TalkStartIsSetOnceAndActiveCallsCountFromTheEarliestStart) {
    gClock = 1000;
    WatchedPhone phone;
    uint64_t id = 0;
    phone.AddCallInfo(Dialog(1, "301"), id, nullptr, gClock);
    gClock = 1100;
    EXPECT_EQ(1, phone.ChangeCallState(1, kPhoneOffHook, 20, 1, gClock));
    EXPECT_EQ(1080, phone.FindCallInfo(1)->talkStart);
    gClock = 1200;
    EXPECT_EQ(1, phone.ChangeCallState(1, kPhoneOffHook, 0, 1, gClock));
    EXPECT_EQ(1080, phone.FindCallInfo(1)->talkStart);
    EXPECT_EQ(0, phone.ChangeCallState(9, kPhoneRing, 0, 1, gClock));

    phone.AddCallInfo(Dialog(2, "302"), id, nullptr, gClock);  // created 1200, after the talk start
    phone.ChangeCallState(2, kPhoneRing, 0, 1, gClock);
    phone.calls.reverse();  // whichever comes first in the list
    int64_t earliest = -1;
    // Both calls have flag 1 and count as active, and earliest is the smaller talkStart, 1080,
    // whatever the list order.
    EXPECT_EQ(2, phone.CountActiveCalls(earliest));
    EXPECT_EQ(1080, earliest);
    // Flags 0 and 2 both remove the calls from the count, and with none active, earliest is set to
    // 0.
    phone.ChangeCallState(2, kPhoneRing, 0, 0, gClock);
    phone.ChangeCallState(1, kPhoneOffHook, 0, 2, gClock);
    EXPECT_EQ(0, phone.CountActiveCalls(earliest));
    EXPECT_EQ(0, earliest);

    WatchCallInfo entry;
    // Call 2 still rings, so it is found even though its flag is 0.
    EXPECT_EQ(1, phone.FindRingingOrActiveCall(entry));
    EXPECT_EQ(2u, entry.callId);
    phone.SetStateForCall(1, kPhoneBusy);  // not the first call: nothing
    EXPECT_EQ(0, phone.lineState);
    // After the reverse, call 2 leads the list, so its state becomes the line state.
    phone.SetStateForCall(2, kPhoneRing);
    EXPECT_EQ(kPhoneRing, phone.lineState);
}

// Only calls that are off hook with flag 1 become queue callers, in list order. Each carries its
// call's talkStart, and the stale entry disappears, so the map is replaced, not appended to.
TEST(WatchedPhone, QueueCallersAreTheActiveTalkingCalls) {
    WatchedPhone phone;
    uint64_t id = 0;
    for (uint64_t n = 1; n <= 3; ++n) {
        phone.AddCallInfo(Dialog(n, "40" + std::to_string(n)), id, nullptr, gClock);
    }
    phone.ChangeCallState(1, kPhoneOffHook, 5, 1, gClock);
    phone.ChangeCallState(2, kPhoneOffHook, 5, 0, gClock);
    phone.ChangeCallState(3, kPhoneOffHook, 5, 1, gClock);
    QueueCallerMap callers{QueueCaller{"stale", "", 0}};
    phone.FillQueueCallerMap(callers);
    ASSERT_EQ(2u, callers.size());
    EXPECT_EQ("401", callers[0].remoteParty);
    EXPECT_EQ("403", callers[1].remoteParty);
    EXPECT_EQ(phone.FindCallInfo(3)->talkStart, callers[1].talkStart);
    EXPECT_EQ(0, phone.GetCounter(3));
}

// Adding a number already held replaces that phone without growing the list, so "second" wins.
// Lookups need the exact number ("10" finds nothing), and RemoveAllPhones also drops ownPhone.
TEST(HudLine, HoldsOnePhonePerNumber) {
    HudLine line;
    auto make = [](const std::string& number, const std::string& name) {
        auto phone = std::make_unique<WatchedPhone>();
        phone->number = number;
        phone->displayName = name;
        return phone;
    };
    EXPECT_EQ(1, line.AddPhone(make("101", "first")));
    EXPECT_EQ(1, line.AddPhone(make("101", "second")));
    EXPECT_EQ(1, line.AddPhone(make("102", "other")));
    EXPECT_EQ(2u, line.GetPhones().size());
    EXPECT_EQ("second", line.FindPhone("101")->displayName);
    EXPECT_EQ(nullptr, line.FindPhone("10"));
    EXPECT_FALSE(line.RemovePhone("999"));
    EXPECT_EQ(2u, line.GetPhones().size());
    EXPECT_TRUE(line.RemovePhone("101"));
    line.ownPhone = make("200", "own");
    line.RemoveAllPhones();
    EXPECT_TRUE(line.GetPhones().empty());
    EXPECT_EQ(nullptr, line.ownPhone);
}

// From the rows, a picture wider or taller than 100 shrinks so its longer side is 100, keeping the
// ratio with truncation (100x300 gives 33x100, 101x100 gives 100x99); resample is true only then.
// The thumbnail fits a box 50 wide and 60 high and grows when smaller, so 30x30 gives 50x50 and
// 1000x1 gives 50x1.
TEST(WatchExtension, PictureAndThumbnailSizes) {
    struct Row {
        int width, height;
        int pictureWidth, pictureHeight;
        bool resample;
        int thumbWidth, thumbHeight;
    };
    const Row rows[] = {
        {300, 150, 100, 50, true, 50, 25}, {40, 80, 40, 80, false, 30, 60},
        {30, 30, 30, 30, false, 50, 50},   {200, 200, 100, 100, true, 50, 50},
        {100, 300, 33, 100, true, 20, 60}, {1000, 1, 100, 1, true, 50, 1},
        {101, 100, 100, 99, true, 50, 49},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        WatchExtension::Sizes sizes = WatchExtension::ComputeSizes(row.width, row.height);
        EXPECT_EQ(row.pictureWidth, sizes.pictureWidth);
        EXPECT_EQ(row.pictureHeight, sizes.pictureHeight);
        EXPECT_EQ(row.resample, sizes.resample);
        EXPECT_EQ(row.thumbWidth, sizes.thumbWidth);
        EXPECT_EQ(row.thumbHeight, sizes.thumbHeight);

        // SetPictureFromImage on a real canvas must produce the same sizes.
        auto canvas = Picture::Canvas(row.width, row.height, 0x808080);
        WatchExtension entry;
        std::string error;
        ASSERT_EQ(1, entry.SetPictureFromImage(canvas.get(), error)) << error;
        EXPECT_EQ(row.pictureWidth, entry.picture->Width());
        EXPECT_EQ(row.pictureHeight, entry.picture->Height());
        EXPECT_EQ(row.thumbWidth, entry.thumbnail->Width());
        EXPECT_EQ(row.thumbHeight, entry.thumbnail->Height());
        EXPECT_EQ(0, entry.hasPicture);  // only stored pictures set it
    }
}

// A four-byte buffer that does not decode still returns 1 but leaves neither picture nor
// thumbnail, so the return value alone does not show a picture was set. An unopenable file over
// 400 characters long returns 0 with an error of at most 255 characters, and a null image returns
// 0.
TEST(WatchExtension, FailedPicturesLeaveNoImageAndSayWhy) {
    WatchExtension entry;
    auto canvas = Picture::Canvas(10, 10, 0);
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(canvas->EncodeJpeg(jpeg, error));
    ASSERT_EQ(1, entry.SetPictureFromMemory(jpeg.data(), jpeg.size(), Picture::Format::Jpeg));
    EXPECT_EQ(1, entry.hasPicture);
    const uint8_t broken[] = {0xFF, 0xD8, 0xFF, 0x00};
    EXPECT_EQ(1, entry.SetPictureFromMemory(broken, sizeof broken, Picture::Format::Jpeg));
    EXPECT_FALSE(entry.picture);
    EXPECT_FALSE(entry.thumbnail);

    error.clear();
    const std::string longPath = "/nonexistent/" + std::string(400, 'x') + ".jpg";
    EXPECT_EQ(0, entry.SetPictureFromFile(longPath, Picture::Format::Jpeg, error));
    EXPECT_FALSE(error.empty());
    EXPECT_LE(error.size(), 255u);
    EXPECT_EQ(0, entry.SetPictureFromImage(nullptr, error));
    EXPECT_FALSE(entry.picture);
}

// Pictures are shared pointers: a copied HudConfig points at the same image, and clearing the
// original list leaves it alive for the copy and for the phone. GetDisplayName gives the user name
// only once userNameSet is 1.
TEST(WatchExtension, CopiesShareImagesAndOutliveTheOwnersClear) {
    HudConfig live;
    WatchExtension entry;
    entry.extension = "101";
    entry.name = "Exchange name";
    auto canvas = Picture::Canvas(20, 20, 0xFF0000);
    std::string error;
    ASSERT_EQ(1, entry.SetPictureFromImage(canvas.get(), error));
    live.watchExtensions.push_back(entry);

    HudConfig copy = live;
    EXPECT_EQ(live.watchExtensions[0].picture.get(), copy.watchExtensions[0].picture.get());
    WatchedPhone phone;
    phone.picture = live.watchExtensions[0].picture;
    live.ClearWatchExtensions();
    ASSERT_TRUE(copy.watchExtensions[0].picture);
    EXPECT_EQ(20, copy.watchExtensions[0].picture->Width());  // still a live image
    EXPECT_EQ(20, phone.picture->Width());

    copy.watchExtensions[0].userDisplayName = "Mine";
    EXPECT_EQ("Exchange name", copy.watchExtensions[0].GetDisplayName());
    copy.watchExtensions[0].userNameSet = 1;
    EXPECT_EQ("Mine", copy.watchExtensions[0].GetDisplayName());
    // Reset drops the picture, empties the extension and sets line to -1.
    copy.watchExtensions[0].Reset();
    EXPECT_FALSE(copy.watchExtensions[0].picture);
    EXPECT_EQ("", copy.watchExtensions[0].extension);
    EXPECT_EQ(-1, copy.watchExtensions[0].line);
}

// SortWatchExtensions takes a column and a direction and compares without regard to case, keeping
// the earlier of equal entries first. Sorting by extension leaves "B2" before "b2", and the
// descending name sort leaves "Alpha" (a1) ahead of "alpha" (C3). Column 2 orders by the type's
// label text, which puts types 7, 0, 3 and 1 in that order.
TEST(HudConfig, SwapSortAndTypeLookUps) {
    HudConfig hud;
    auto add = [&hud](const std::string& extension, const std::string& name, int type) {
        WatchExtension entry;
        entry.extension = extension;
        entry.name = name;
        entry.type = type;
        hud.watchExtensions.push_back(entry);
    };
    add("B2", "zed", 1);
    add("a1", "Alpha", 7);
    add("b2", "beta", 0);
    add("C3", "alpha", 3);
    auto order = [&hud] {
        std::string text;
        for (const auto& entry : hud.watchExtensions) {
            text += entry.extension + " ";
        }
        return text;
    };
    hud.SortWatchExtensions(0, true);
    EXPECT_EQ("a1 B2 b2 C3 ", order());  // equal when lower-cased: the earlier stays first
    hud.SortWatchExtensions(1, false);
    EXPECT_EQ("B2 b2 a1 C3 ", order());
    hud.SortWatchExtensions(2, true);  // "ACD Group" < "Attendant" < "CallPark" < "User"
    EXPECT_EQ("a1 b2 C3 B2 ", order());
    hud.SortWatchExtensions(3, true);
    EXPECT_EQ("a1 b2 C3 B2 ", order());

    add("a1", "second a1", 1);
    hud.SwapWatchExtensions("a1", "C3");  // the last "a1" trades places
    EXPECT_EQ("a1 b2 a1 B2 C3 ", order());
    EXPECT_EQ("second a1", hud.watchExtensions[2].name);
    // A missing extension, or an entry swapped with itself, leaves the order alone.
    hud.SwapWatchExtensions("a1", "missing");
    hud.SwapWatchExtensions("b2", "b2");
    EXPECT_EQ("a1 b2 a1 B2 C3 ", order());

    HUDExtension known;
    known.extension = "300";
    known.sipAddress = "300@pbx";
    known.type = 3;
    hud.hudExtensions.push_back(known);
    // GetExtensionType gives 0 for empty text, the stored type when the text matches an extension
    // or its SIP address, and 1 otherwise.
    EXPECT_EQ(0, hud.GetExtensionType(""));
    EXPECT_EQ(3, hud.GetExtensionType("300"));
    EXPECT_EQ(3, hud.GetExtensionType("300@pbx"));
    EXPECT_EQ(1, hud.GetExtensionType("301"));
    EXPECT_EQ(&hud.hudExtensions[0], hud.FindHudExtension("300"));
    // FindWatchExtension is case-sensitive: "A1" does not find "a1".
    EXPECT_EQ(nullptr, hud.FindWatchExtension("A1"));

    hud.ownFullName = "kept";
    hud.changed = 1;
    hud.initialSetup = 0;
    // SetDefaults empties both lists but leaves ownFullName, changed and initialSetup as they
    // were.
    hud.SetDefaults();
    EXPECT_TRUE(hud.watchExtensions.empty());
    EXPECT_TRUE(hud.hudExtensions.empty());
    EXPECT_EQ("kept", hud.ownFullName);
    EXPECT_EQ(1, hud.changed);
    EXPECT_EQ(0, hud.initialSetup);
}

// Copy assignment carries the body and the sender. Clear then empties every other field except
// each party's storedText and dialledNumber, and sets unsaved to 1.
TEST(MessageRecord, ClearKeepsOnlyThePartiesStoredTexts) {
    MessageRecord record;
    record.id = 9;
    record.direction = 1;
    record.dialledNumber = "101";
    record.requestId = 77;
    record.unsaved = 0;
    record.time = 123;
    record.deliveryStatus = 2;
    record.sender = HistoryParty{"Ann", "101@pbx", "\"Ann\" 101@pbx", "101", "101"};
    record.recipient.storedText = "202@pbx";
    record.body = "hello";
    record.type = "text";
    record.subtype = "plain";
    record.errorCode = 3;
    MessageRecord copy;
    copy = record;
    EXPECT_EQ("hello", copy.body);
    EXPECT_EQ(record.sender, copy.sender);
    record.Clear();
    EXPECT_EQ(0u, record.id);
    EXPECT_EQ(1, record.unsaved);
    EXPECT_EQ("", record.body);
    EXPECT_EQ("", record.sender.name);
    EXPECT_EQ("\"Ann\" 101@pbx", record.sender.storedText);
    EXPECT_EQ("202@pbx", record.recipient.storedText);
    EXPECT_EQ(0, record.errorCode);
    // The number the operator dialled stays for the next message to the same party.
    EXPECT_EQ("101", record.dialledNumber);
    for (const HistoryParty* party : {&record.sender, &record.recipient}) {
        EXPECT_EQ("", party->name);
        EXPECT_EQ("", party->address);
        EXPECT_EQ("", party->userPart);
        EXPECT_EQ("", party->shortNumber);
    }
    EXPECT_EQ("", record.type);
    EXPECT_EQ("", record.subtype);
    EXPECT_EQ(0, record.direction);
    EXPECT_EQ(0u, record.requestId);
    EXPECT_EQ(0, record.time);
    EXPECT_EQ(0, record.deliveryStatus);
}

}  // namespace
