/*
 * Checks the card layout function LayoutCard on its own, with no exchange and no event loop. Each
 * test builds a WatchedPhone by hand from IdleUser, adds calls through AddCall, and lays the phone
 * out at the fixed time kNow in card style 0 or 1, shown in traces as style 1 or 2. It then checks
 * the resulting texts, areas, tip texts, icons and colours. ExpectLines compares the shown lines
 * with an expected map, and ExpectClear checks that no text leaves the card or overlaps another
 * text or a picture. Most tests run tables of rows, each under a SCOPED_TRACE naming the row and
 * style.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cards/CColorMenu.h"
#include "cards/CardLayout.h"
#include "cards/CardMenus.h"
#include "cards/CardRules.h"
#include "cards/CardTheme.h"
#include "platform/Picture.h"
#include "profile/PresenceStatusList.h"
#include "resources/Resources.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

// Layout time in seconds; calls are created 65 s before it, so their talk time reads 0:01:05.
constexpr int64_t kNow = 1'000'000;

// Names a line in failure messages; "?" for a value outside the listed cases.
const char* LineName(CardLine line) {
    switch (line) {
        case CardLine::HeaderRight:
            return "header right";
        case CardLine::HeaderLeft:
            return "header left";
        case CardLine::BodyName:
            return "body name";
        case CardLine::BodyNumber:
            return "body number";
        case CardLine::CallerName:
            return "caller name";
        case CardLine::CallerNumber:
            return "caller number";
        case CardLine::TalkTime:
            return "talk time";
        case CardLine::CallCount:
            return "call count";
        case CardLine::Note:
            return "note";
    }
    return "?";
}

// A watched user "201" whose dialog and presence subscriptions work and who is idle.
WatchedPhone IdleUser() {
    WatchedPhone phone;
    phone.number = "201";
    phone.displayName = "Anna Berg";
    phone.type = kExtUser;
    // All four subscription flags are set so the layout treats dialog and presence as working;
    // rows clear one of them to test the other path.
    phone.dialogAnswered = 1;
    phone.dialogSubscribed = 1;
    phone.presenceAnswered = 1;
    phone.presenceSubscribed = 1;
    phone.status = "Online";
    return phone;
}

// Every call gets id 7 and is created at kNow - 65. Only an off-hook call gets a talk start: with
// kNow 1,000,000 that is 999,935, 65 s before now, which shows as 0:01:05.
WatchCallInfo LaidOutCall(PhoneState state, int direction, const std::string& name,
                          const std::string& remote, bool active) {
    WatchCallInfo call;
    call.callId = 7;
    call.state = state;
    call.direction = direction;
    call.displayName = name;
    call.remoteParty = remote;
    call.created = kNow - 65;
    call.talkStart = state == kPhoneOffHook ? kNow - 65 : 0;
    call.active = active ? 1 : 0;
    return call;
}

// Keeps callCount equal to the number of calls, and lets the last call added set the phone's line
// state.
void AddCall(WatchedPhone& phone, const WatchCallInfo& call) {
    phone.calls.push_back(call);
    phone.callCount = static_cast<int32_t>(phone.calls.size());
    phone.lineState = call.state;
}

// A solid-coloured canvas; the tests depend only on its width and height.
std::shared_ptr<const Picture> Thumbnail(int width, int height) {
    return Picture::Canvas(width, height, 0x336699);
}

// Leaves every other field of the look at its default, so tests differ only in the card type, the
// status list (null unless given) and the fixed time.
CardLayout Layout(const WatchedPhone& phone, int cardType,
                  const PresenceStatusList* statuses = nullptr) {
    CardLook look;
    look.cardType = cardType;
    look.statuses = statuses;
    look.now = kNow;
    return LayoutCard(phone, look);
}

// Declared ahead because ExpectLines calls it before its definition.
void ExpectClear(const CardLayout& layout);

// Every line of the card against what it should show, and every text clear of the others, of
// the pictures and of the card's edges.
void ExpectLines(const CardLayout& layout, const std::map<CardLine, std::string>& expected) {
    std::map<CardLine, std::string> shown;
    for (const CardText& text : layout.texts) {
        // emplace returns false for a second text on the same line, which reports that line as
        // drawn twice.
        EXPECT_TRUE(shown.emplace(text.line, text.text.toStdString()).second)
            << LineName(text.line) << " twice";
    }
    // An expected text ending in "…" is that text cut to fit: what shows is its start.
    const std::string ellipsis = "\u2026";
    // Exact comparison unless the expected text ends in the ellipsis. In that case the shown text
    // must end in it, have something before it, and that part must start the expected text.
    // Against "Annabelle Lindqvist…", "Annabelle Lind…" passes, while a bare "…" fails the size
    // check. Sizes count UTF-8 bytes, three for the ellipsis.
    auto matches = [&ellipsis](const std::string& want, const std::string& got) {
        if (!want.ends_with(ellipsis)) {
            return got == want;
        }
        return got.ends_with(ellipsis) && got.size() > ellipsis.size() &&
               want.starts_with(got.substr(0, got.size() - ellipsis.size()));
    };
    for (const auto& [line, text] : expected) {
        const auto found = shown.find(line);
        EXPECT_TRUE(found != shown.end() && matches(text, found->second))
            << LineName(line) << ": \"" << (found != shown.end() ? found->second : "(none)")
            << "\", not \"" << text << "\"";
    }
    // The reverse check: a line shown but not expected fails too, so the map must list every line.
    for (const auto& [line, text] : shown) {
        EXPECT_TRUE(expected.count(line) != 0) << LineName(line) << " \"" << text << "\" too";
    }
    ExpectClear(layout);
}

// Uses the card's own rectangle at the origin. Texts are compared in pairs with j > i, so each
// pair is checked once. A picture whose rect is empty counts as absent and is skipped.
void ExpectClear(const CardLayout& layout) {
    const QRect card(0, 0, kCardWidth, kCardHeight);
    std::vector<std::pair<const char*, QRect>> pictures = {
        {"presence icon", layout.presenceIcon.rect},
        {"arrow", layout.arrow.rect},
        {"thumbnail", layout.thumbnailArea},
        {"default picture", layout.defaultPicture}};
    for (size_t i = 0; i < layout.texts.size(); ++i) {
        const CardText& text = layout.texts[i];
        EXPECT_TRUE(card.contains(text.area)) << LineName(text.line) << " leaves the card";
        for (size_t j = i + 1; j < layout.texts.size(); ++j) {
            EXPECT_FALSE(text.area.intersects(layout.texts[j].area))
                << LineName(text.line) << " overlaps " << LineName(layout.texts[j].line);
        }
        for (const auto& [what, rect] : pictures) {
            EXPECT_FALSE(!rect.isEmpty() && text.area.intersects(rect))
                << what << " covers " << LineName(text.line);
        }
    }
}

TEST(CardLayoutTest, EachStateShowsItsLinesWithoutOneCoveringAnother) {
    using L = CardLine;
    struct Row {
        const char* what;
        std::function<void(WatchedPhone&)> set;
        std::map<CardLine, std::string> lines;
    };
    // Rows worth noting: while the dialog subscription is unanswered, a ringing call is ignored
    // and the idle lines show. A caller whose name equals its number shows the number alone. A
    // busy phone keeps its body lines and adds only the count. A queue shows "ACD" and no talk
    // time. A park orbit shows "PARK" and no count. An attendant without a name shows its number
    // in the header and no body name.
    const std::vector<Row> rows = {
        {"idle",
         [](WatchedPhone&) {},
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Anna Berg"},
          {L::BodyName, "Anna Berg"},
          {L::BodyNumber, "201"}}},
        {"dialog subscription not answered yet",
         [](WatchedPhone& p) {
             p.dialogAnswered = 0;
             AddCall(p, LaidOutCall(kPhoneRing, 1, "Carl Dahl", "555@127.0.0.1", false));
         },
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Anna Berg"},
          {L::BodyName, "Anna Berg"},
          {L::BodyNumber, "201"}}},
        {"ringing, the event names the caller",
         [](WatchedPhone& p) {
             AddCall(p, LaidOutCall(kPhoneRing, 1, "Carl Dahl", "555@127.0.0.1", false));
         },
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Anna Berg"},
          {L::CallerName, "Carl Dahl"},
          {L::CallerNumber, "555"}}},
        {"ringing, the event carries the number only",
         [](WatchedPhone& p) {
             AddCall(p, LaidOutCall(kPhoneRing, 1, "555", "555@127.0.0.1", false));
         },
         {{L::HeaderRight, "201"}, {L::HeaderLeft, "Anna Berg"}, {L::CallerNumber, "555"}}},
        {"ringing, the event carries neither",
         [](WatchedPhone& p) { AddCall(p, LaidOutCall(kPhoneRing, 1, "", "", false)); },
         {{L::HeaderRight, "201"}, {L::HeaderLeft, "Anna Berg"}}},
        {"talking out, answered 65 s ago",
         [](WatchedPhone& p) {
             AddCall(p, LaidOutCall(kPhoneOffHook, 0, "Carl Dahl", "555@127.0.0.1", true));
         },
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Anna Berg"},
          {L::CallerName, "Carl Dahl"},
          {L::CallerNumber, "555"},
          {L::TalkTime, "0:01:05"},
          {L::CallCount, "1/0:01:05"}}},
        {"talking beside a wide thumbnail",
         [](WatchedPhone& p) {
             p.thumbnail = Thumbnail(60, 60);
             AddCall(p, LaidOutCall(kPhoneOffHook, 1, "Carl Dahl", "555@127.0.0.1", true));
         },
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Anna Berg"},
          {L::CallerName, "Carl Dahl"},
          {L::CallerNumber, "555"},
          {L::TalkTime, "0:01:05"},
          {L::CallCount, "1/0:01:05"}}},
        {"idle beside a wide thumbnail",
         [](WatchedPhone& p) { p.thumbnail = Thumbnail(60, 60); },
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Anna Berg"},
          {L::BodyName, "Anna Berg"},
          {L::BodyNumber, "201"}}},
        {"dialling (busy) with an active call",
         [](WatchedPhone& p) {
             AddCall(p, LaidOutCall(kPhoneBusy, 0, "Carl Dahl", "555@127.0.0.1", true));
         },
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Anna Berg"},
          {L::BodyName, "Anna Berg"},
          {L::BodyNumber, "201"},
          {L::CallCount, "1/0:01:05"}}},
        {"a name of two lines, dialling with an active call",
         [](WatchedPhone& p) {
             p.displayName = "Annabelle Lindqvist";
             AddCall(p, LaidOutCall(kPhoneBusy, 0, "Carl Dahl", "555@127.0.0.1", true));
         },
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Annabelle Lindqvist…"},
          {L::BodyName, "Annabelle Lindqvist"},
          {L::BodyNumber, "201"},
          {L::CallCount, "1/0:01:05"}}},
        {"a note beside the count of two calls",
         [](WatchedPhone& p) {
             p.customNote = "Back at three";
             AddCall(p, LaidOutCall(kPhoneOffHook, 1, "Carl Dahl", "555@127.0.0.1", true));
             AddCall(p, LaidOutCall(kPhoneOffHook, 1, "Dora Ek", "556@127.0.0.1", true));
         },
         {{L::HeaderRight, "201"},
          {L::HeaderLeft, "Anna Berg"},
          {L::CallerName, "Carl Dahl"},
          {L::CallerNumber, "555"},
          {L::TalkTime, "0:01:05"},
          {L::CallCount, "2/0:01:05"},
          // The note ends left of the count, whose row it may share.
          {L::Note, "Back at three…"}}},
        {"a queue shows how many wait",
         [](WatchedPhone& p) {
             p.type = kExtAcdGroup;
             AddCall(p, LaidOutCall(kPhoneOffHook, 1, "Carl Dahl", "555@127.0.0.1", true));
         },
         {{L::HeaderRight, "ACD"},
          {L::HeaderLeft, "Anna Berg"},
          {L::CallerName, "Carl Dahl"},
          {L::CallerNumber, "555"},
          {L::CallCount, "1/0:01:05"}}},
        {"a park orbit counts its calls without showing the count",
         [](WatchedPhone& p) {
             p.type = kExtCallPark;
             AddCall(p, LaidOutCall(kPhoneOffHook, 1, "Carl Dahl", "555@127.0.0.1", true));
         },
         {{L::HeaderRight, "PARK"},
          {L::HeaderLeft, "Anna Berg"},
          {L::CallerName, "Carl Dahl"},
          {L::CallerNumber, "555"}}},
        {"an attendant without a name shows its number beside the badge",
         [](WatchedPhone& p) {
             p.type = kExtAttendant;
             p.displayName.clear();
         },
         {{L::HeaderRight, "AA"}, {L::HeaderLeft, "201"}, {L::BodyNumber, "201"}}},
    };
    // Each row starts again from a fresh IdleUser and runs in both styles.
    for (int cardType : {0, 1}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + ", style " + std::to_string(cardType + 1));
            WatchedPhone phone = IdleUser();
            row.set(phone);
            const CardLayout layout = Layout(phone, cardType);
            ExpectLines(layout, row.lines);
        }
    }
}

// The clickable talk time and count areas each hold their own text and do not meet. A park orbit
// keeps an undrawn count area equal to its queue area and has no talk time area.
TEST(CardLayoutTest, TheCountLineOpensTheQueueFromItsOwnRowAndTheTalkTimeTicksInPlace) {
    WatchedPhone phone = IdleUser();
    AddCall(phone, LaidOutCall(kPhoneOffHook, 1, "Carl Dahl", "555@127.0.0.1", true));
    const CardLayout talking = Layout(phone, 0);
    const CardText* time = talking.Find(CardLine::TalkTime);
    const CardText* count = talking.Find(CardLine::CallCount);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(talking.talkTimeArea.contains(time->area));
    EXPECT_TRUE(talking.callCountArea.contains(count->area));
    EXPECT_FALSE(talking.talkTimeArea.intersects(talking.callCountArea));

    // A park orbit's count is not drawn, yet its area is where it would be, and opens its
    // callers.
    phone.type = kExtCallPark;
    const CardLayout park = Layout(phone, 0);
    EXPECT_EQ(park.Find(CardLine::CallCount), nullptr);
    EXPECT_FALSE(park.callCountArea.isEmpty());
    EXPECT_EQ(park.queueArea, park.callCountArea);
    EXPECT_TRUE(park.talkTimeArea.isNull()) << "a park with active calls shows no talk time";

    // Without active calls there is no count area.
    phone.calls.front().active = 0;
    EXPECT_TRUE(Layout(phone, 0).callCountArea.isNull());
}

// With three callers waiting the queue's card showed one of them and no count, and its callers
// opened only from a band the height of the count under the caller's number. A queue shows how
// many wait, and its callers open from all of its calls' lines.
TEST(CardLayoutTest, AQueueShowsHowManyWaitAndOpensThemFromItsCallLines) {
    // Three active calls, ids 40 to 42, started 65, 64 and 63 s before now. The count reads
    // "3/0:01:05": the number of calls and the longest of their talk times. The queue area holds
    // the caller name, caller number and count, and is at least three count lines high.
    for (int cardType : {0, 1}) {
        SCOPED_TRACE(cardType);
        WatchedPhone queue = IdleUser();
        queue.type = kExtAcdGroup;
        queue.displayName = "Sales queue";
        for (int i = 0; i < 3; ++i) {
            WatchCallInfo call =
                LaidOutCall(kPhoneOffHook, 0, "Head office", "0201234567@pbx", true);
            call.callId = 40 + i;
            call.talkStart = kNow - 65 + i;
            AddCall(queue, call);
        }
        const CardLayout layout = Layout(queue, cardType);
        const CardText* count = layout.Find(CardLine::CallCount);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text.toStdString(), "3/0:01:05");
        const CardText* name = layout.Find(CardLine::CallerName);
        const CardText* number = layout.Find(CardLine::CallerNumber);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(number, nullptr);
        for (const CardText* line : {name, number, count}) {
            EXPECT_TRUE(layout.queueArea.contains(line->area)) << line->text.toStdString();
        }
        EXPECT_GE(layout.queueArea.height(), 3 * count->area.height());
        EXPECT_TRUE(layout.queueArea.contains(layout.callCountArea));
    }
}

// The queue's card cut its name ("Sales qu…") though the header band runs on to the frame: the
// name takes the band up to there, the badge or number moving to its end. A name that fits
// leaves the header as it was.
TEST(CardLayoutTest, AHeaderNameTakesTheBandUpToTheFrameBeforeItIsCut) {
    struct Row {
        const char* what;
        int type;
        const char* name;
        const char* left;
        const char* right;
        // True where the right header text ends past the theme's headerRight, meaning the name
        // pushed it towards the frame.
        bool moved[2];  // in style 1 and in style 2, whose header has more room of its own
    };
    const Row rows[] = {
        {"a queue", kExtAcdGroup, "Sales queue", "Sales queue", "ACD", {true, false}},
        {"a user", kExtUser, "Bob Carterson", "Bob Carterson", "201", {true, false}},
        {"a short name", kExtAcdGroup, "Sales", "Sales", "ACD", {false, false}},
        {"a name too long for any room",
         kExtUser,
         "Annabelle Lindqvist-Oxenstierna",
         "Annabelle Lindqvist-Oxenstierna…",
         "201",
         {true, true}},
    };
    for (int cardType : {0, 1}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + ", style " + std::to_string(cardType + 1));
            WatchedPhone phone = IdleUser();
            phone.type = row.type;
            phone.displayName = row.name;
            const CardLayout layout = Layout(phone, cardType);
            const CardText* left = layout.Find(CardLine::HeaderLeft);
            const CardText* right = layout.Find(CardLine::HeaderRight);
            ASSERT_NE(left, nullptr);
            ASSERT_NE(right, nullptr);
            EXPECT_EQ(right->text.toStdString(), row.right);
            const std::string shown = left->text.toStdString();
            const std::string want = row.left;
            // A cut name is only checked for its ending ellipsis, since how much of it shows
            // depends on the font.
            if (want.ends_with("…")) {
                EXPECT_TRUE(shown.ends_with("…")) << shown;
            } else {
                EXPECT_EQ(shown, want);
            }
            const int headerRight = GetCardTheme(cardType).headerRight;
            // right() is the last pixel inside a QRect, so right() + 1 is the edge just past it,
            // the one compared with headerRight.
            EXPECT_EQ(right->area.right() + 1 > headerRight, row.moved[cardType])
                << right->area.right();
            EXPECT_LT(left->area.right(), right->area.left());
            // Whether moved or not, the right text ends left of the name's edge and more than 4 px
            // inside the card.
            EXPECT_LT(right->area.right(), kCardWidth - 4);
        }
    }
}

// A busy phone shows the direction arrow; the name beside it must keep the height and right edge
// it has on the idle card of the same style, so it neither wraps nor narrows.
TEST(CardLayoutTest, ADiallingCardsNameKeepsItsWidthBesideTheArrow) {
    for (int cardType : {0, 1}) {
        SCOPED_TRACE(cardType);
        WatchedPhone idle = IdleUser();
        idle.displayName = "Bob Carter";
        const CardText oneLine = *Layout(idle, cardType).Find(CardLine::BodyName);
        WatchedPhone dialling = idle;
        AddCall(dialling, LaidOutCall(kPhoneBusy, 0, "Carl Dahl", "555@127.0.0.1", true));
        const CardLayout layout = Layout(dialling, cardType);
        ASSERT_NE(layout.arrow.id, 0);
        const CardText* name = layout.Find(CardLine::BodyName);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->area.height(), oneLine.area.height()) << "a short name does not wrap";
        EXPECT_EQ(name->area.right(), oneLine.area.right());
    }
}

// A cut text ends in U+2026, and its tip, indexed by CardArea, holds the whole text as received,
// markup and entities unchanged. The caller number's tip holds the number without its domain part.
// The tip's area meets the text it explains, and a card whose texts all fit has only empty tips.
TEST(CardLayoutTest, CutTextsTipTheirWholeTextAsItStands) {
    const std::string longName =
        "<b>A very long display name &amp; more that cannot fit in two lines</b>";
    const std::string longCaller = "<i>Somebody with a name far too long for one line</i>";
    const std::string longNote = "<a href='x'>Out until Monday, ask the front desk</a>";
    WatchedPhone idle = IdleUser();
    idle.displayName = longName;
    idle.customNote = longNote;
    const CardLayout idleLayout = Layout(idle, 0);
    WatchedPhone ringing = IdleUser();
    // A number far longer than any the card has room for.
    AddCall(ringing, LaidOutCall(kPhoneRing, 1, longCaller,
                                 "555123456789012345678901234567890@127.0.0.1", false));
    const CardLayout ringingLayout = Layout(ringing, 0);

    struct Row {
        const char* what;
        const CardLayout& layout;
        CardArea area;
        CardLine line;
        std::string full;
    };
    const Row rows[] = {
        {"header name", idleLayout, kAreaHeaderName, CardLine::HeaderLeft, longName},
        {"body name", idleLayout, kAreaBodyName, CardLine::BodyName, longName},
        {"note", idleLayout, kAreaNote, CardLine::Note, longNote},
        {"caller name", ringingLayout, kAreaCaller, CardLine::CallerName, longCaller},
        {"caller number", ringingLayout, kAreaRemote, CardLine::CallerNumber,
         "555123456789012345678901234567890"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.layout.tipTexts[row.area].Text().toStdString(), row.full);
        const CardText* text = row.layout.Find(row.line);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text.endsWith(QChar(0x2026))) << text->text.toStdString();
        EXPECT_TRUE(row.layout.tipAreas[row.area].intersects(text->area));
    }

    // Texts that fit carry no tip.
    const CardLayout plain = Layout(IdleUser(), 0);
    for (const ShownString& tip : plain.tipTexts) {
        EXPECT_TRUE(tip.IsEmpty()) << tip.Text().toStdString();
    }
}

// A number or name padded with blanks or broken over lines stays on its one line: whole, or cut
// with the ellipsis that tells more follows, never cut at a line break in silence.
TEST(CardLayoutTest, APaddedNumberOrNameStaysOnItsLineAndSaysItWasCut) {
    // 120 blanks make the number too wide to show whole, so that row expects it cut.
    const std::string blanks(120, ' ');
    struct Row {
        const char* what;
        std::string name;
        std::string number;
        CardLine line;
        const char* whole;  // null: cut with the ellipsis
    };
    // Each line break becomes one space, with CR LF counting as one: five newlines give five
    // spaces and "\r\n" gives one. No-break spaces are kept as they are.
    const Row rows[] = {
        {"a number broken over lines", "", "5551234\n\n\n\n\n999", CardLine::CallerNumber,
         "5551234     999"},
        {"a number padded with blanks", "", "5551234" + blanks + "999", CardLine::CallerNumber,
         nullptr},
        {"a number padded with no-break spaces", "", "5551234\u00A0\u00A0\u00A0999",
         CardLine::CallerNumber, "5551234\u00A0\u00A0\u00A0999"},
        {"a name broken over lines", "Ann Baker\r\n201", "6669999", CardLine::CallerName,
         "Ann Baker 201"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WatchedPhone ringing = IdleUser();
        AddCall(ringing, LaidOutCall(kPhoneRing, 1, row.name, row.number + "@127.0.0.1", false));
        const CardLayout layout = Layout(ringing, 0);
        const CardText* text = layout.Find(row.line);
        ASSERT_NE(text, nullptr);
        // Whatever the row, no CR or LF reaches the shown text.
        EXPECT_FALSE(text->text.contains(QLatin1Char('\n')) ||
                     text->text.contains(QLatin1Char('\r')));
        if (row.whole != nullptr) {
            EXPECT_EQ(text->text, QString::fromUtf8(row.whole));
        } else {
            EXPECT_TRUE(text->text.startsWith(QStringLiteral("5551234")));
            EXPECT_TRUE(text->text.endsWith(QChar(0x2026))) << text->text.toStdString();
        }
    }
}

// Right-to-left override and isolate controls in a received name or note are dropped, so the shown
// text is just its letters.
TEST(CardLayoutTest, ReceivedTextsCannotReorderTheCard) {
    WatchedPhone idle = IdleUser();
    idle.displayName = "\u202Eevil.exe";
    idle.customNote = "\u2067note\u202B";
    const CardLayout layout = Layout(idle, 0);
    struct Row {
        CardLine line;
        QString shown;
    };
    const Row rows[] = {{CardLine::BodyName, "evil.exe"}, {CardLine::Note, "note"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown.toStdString());
        const CardText* text = layout.Find(row.line);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, row.shown);
    }
}

TEST(CardLayoutTest, ThePresenceIconAndItsTipFollowTheStatus) {
    PresenceStatusList statuses;
    // The third field of each entry is the status's position in the list.
    statuses.statuses = {{"Online", "", 0}, {"Away", "", 1}, {"Out Of Office", "", 2}};
    struct Row {
        const char* status;
        bool dnd;
        bool presenceWorks;
        int icon;
        std::string tip;
    };
    // Statuses match the list regardless of case, and the tip uses the list's spelling. A status
    // not on the list gets its own icon and no tip. Do-not-disturb replaces the icon but keeps the
    // status as the tip. Without a presence subscription there is neither an icon nor a tip.
    const Row rows[] = {
        {"online", false, true, 561, "Online"},
        {"OUT OF OFFICE", false, true, 644, "Out Of Office"},
        {"Holiday", false, true, 646, ""},
        {"Away", true, true, kPresenceIconDnd, "Away"},
        {"Online", false, false, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        WatchedPhone phone = IdleUser();
        phone.status = row.status;
        phone.dnd = row.dnd ? 1 : 0;
        phone.presenceSubscribed = row.presenceWorks ? 1 : 0;
        const CardLayout layout = Layout(phone, 0, &statuses);
        EXPECT_EQ(layout.presenceIcon.id, row.icon);
        EXPECT_EQ(layout.tipTexts[kAreaPresence].Text().toStdString(), row.tip);
        if (row.icon != 0) {
            // Where an icon shows, its rect is the presence area, 15 px from the left with its
            // bottom edge at 100; bottom() + 1 gives that edge, as with right() above.
            EXPECT_EQ(layout.presenceIcon.rect, layout.presenceArea);
            EXPECT_EQ(layout.presenceIcon.rect.left(), 15);
            EXPECT_EQ(layout.presenceIcon.rect.bottom() + 1, 100);
        }
    }
    // Only users show a presence icon.
    WatchedPhone queue = IdleUser();
    queue.type = kExtAcdGroup;
    EXPECT_EQ(Layout(queue, 0, &statuses).presenceIcon.id, 0);
}

// The default picture shows while the phone rings or talks and on the user's own phone when idle;
// a thumbnail takes its place. The ringing flag follows the state alone.
TEST(CardLayoutTest, TheDefaultPictureStandsInWhileTheUserRingsOrTalksAndOnTheOwnCard) {
    struct Row {
        const char* what;
        PhoneState state;
        bool own;
        bool thumbnail;
        bool defaultShown;
    };
    const Row rows[] = {
        {"idle", kPhoneIdle, false, false, false},
        {"ringing", kPhoneRing, false, false, true},
        {"talking", kPhoneOffHook, false, false, true},
        {"own, idle", kPhoneIdle, true, false, true},
        {"talking with a thumbnail", kPhoneOffHook, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WatchedPhone phone = IdleUser();
        phone.ownPhone = row.own ? 1 : 0;
        if (row.thumbnail) {
            phone.thumbnail = Thumbnail(40, 50);
        }
        if (row.state != kPhoneIdle) {
            AddCall(phone, LaidOutCall(row.state, 1, "Carl Dahl", "555@127.0.0.1", false));
        }
        const CardLayout layout = Layout(phone, 0);
        EXPECT_EQ(!layout.defaultPicture.isEmpty(), row.defaultShown);
        EXPECT_EQ(layout.ringing, row.state == kPhoneRing);
        if (row.thumbnail) {
            // The thumbnail keeps its own 40 by 50 size, with its corner at x 8 and y 24.
            EXPECT_EQ(layout.thumbnailArea, QRect(8, 19 + 5, 40, 50));
        } else {
            EXPECT_TRUE(layout.thumbnailArea.isNull());
        }
    }
}

// A number is what the operator acts on: wherever the card has room for it, it shows whole, in a
// smaller font if it must, the name giving way first. Measured with the fonts the cards draw with.
TEST(CardLayoutTest, ANumberShowsWholeWhereverTheCardHasRoomForIt) {
    // 2 styles, 4 pictures, 4 states, 3 numbers and 3 names give 288 layouts. Each must show the
    // number whole in the header and in its body or caller line, in a font of at least 9 px, with
    // every text clear.
    enum class Look { Plain, Landscape, Portrait, PersonIcon };
    struct Picture {
        const char* what;
        Look look;
    };
    // A user's card without a thumbnail shows the person icon while it rings or talks.
    const Picture pictures[] = {{"no thumbnail", Look::Plain},
                                {"a landscape thumbnail", Look::Landscape},
                                {"a portrait thumbnail", Look::Portrait},
                                {"the person icon", Look::PersonIcon}};
    const char* numbers[] = {"0301239", "030123945678", "004930123456789"};
    const char* names[] = {"Uma", "Operator", "Maximilian Oppenheimer-Lindqvist"};
    struct State {
        const char* what;
        PhoneState state;
        int direction;
        bool named;
    };
    const State states[] = {{"ringing in, named", kPhoneRing, 1, true},
                            {"ringing in, number only", kPhoneRing, 1, false},
                            {"talking out, named", kPhoneOffHook, 0, true},
                            {"idle", kPhoneIdle, 0, true}};
    // The ASSERT inside the lambda returns only from the lambda, so the second check and
    // ExpectClear still run after it fails.
    auto expectWhole = [](const CardLayout& layout, CardLine line, const std::string& number) {
        const CardText* text = layout.Find(line);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text.toStdString(), number);
        // Never smaller than 7 points, which still reads.
        EXPECT_GE(CardFont(text->font).pixelSize(), 9);
    };
    for (int cardType : {0, 1}) {
        for (const Picture& picture : pictures) {
            for (const State& state : states) {
                for (const char* number : numbers) {
                    for (const char* name : names) {
                        SCOPED_TRACE(std::string("style ") + std::to_string(cardType + 1) + ", " +
                                     picture.what + ", " + state.what + ", " + number + ", " +
                                     name);
                        WatchedPhone phone = IdleUser();
                        phone.displayName = name;
                        // A watched extension with a long number shows it in the header too.
                        phone.number = number;
                        if (picture.look == Look::Landscape) {
                            phone.thumbnail = Thumbnail(50, 38);
                        } else if (picture.look == Look::Portrait) {
                            phone.thumbnail = Thumbnail(45, 60);
                        }
                        // When idle the person icon only shows on the user's own phone, so that
                        // case sets ownPhone; when ringing or talking without a thumbnail it
                        // already shows.
                        if (picture.look == Look::PersonIcon && state.state == kPhoneIdle) {
                            phone.ownPhone = 1;
                        }
                        // Only an off-hook call is active; a number-only state passes an empty
                        // name.
                        if (state.state != kPhoneIdle) {
                            AddCall(phone, LaidOutCall(state.state, state.direction,
                                                       state.named ? name : "",
                                                       std::string(number) + "@127.0.0.1",
                                                       state.state == kPhoneOffHook));
                        }
                        const CardLayout layout = Layout(phone, cardType);
                        expectWhole(layout, CardLine::HeaderRight, number);
                        expectWhole(layout,
                                    state.state == kPhoneIdle ? CardLine::BodyNumber
                                                              : CardLine::CallerNumber,
                                    number);
                        ExpectClear(layout);
                    }
                }
            }
        }
    }
}

// A partner's short name shows whole on a card with a picture, as the number does: the room
// beside the picture and the arrow holds it, in a smaller font or on the row below the arrow
// where it needs one.
TEST(CardLayoutTest, AShortPartnersNameShowsWholeBesideAPicture) {
    // 2 styles, 4 pictures, 3 states and 4 names give 96 layouts. The caller name must show whole,
    // in at least 9 px, with no tip for the caller area (an empty tip means nothing was cut), and
    // clear of everything else.
    struct Picture {
        const char* what;
        int width;
        int height;  // 0: no thumbnail, the person icon stands in
    };
    const Picture pictures[] = {{"a square thumbnail", 50, 50},
                                {"a landscape thumbnail", 60, 45},
                                {"a portrait thumbnail", 45, 60},
                                {"the person icon", 0, 0}};
    const char* names[] = {"Sam Stone", "Ann Baker", "Ruth Kowalski", "Heather Lee"};
    struct State {
        const char* what;
        PhoneState state;
        int direction;
    };
    const State states[] = {{"ringing in", kPhoneRing, 1},
                            {"talking in", kPhoneOffHook, 1},
                            {"talking out", kPhoneOffHook, 0}};
    for (int cardType : {0, 1}) {
        for (const Picture& picture : pictures) {
            for (const State& state : states) {
                for (const char* name : names) {
                    SCOPED_TRACE(std::string("style ") + std::to_string(cardType + 1) + ", " +
                                 picture.what + ", " + state.what + ", " + name);
                    WatchedPhone phone = IdleUser();
                    if (picture.height != 0) {
                        phone.thumbnail = Thumbnail(picture.width, picture.height);
                    }
                    AddCall(phone, LaidOutCall(state.state, state.direction, name, "2301@127.0.0.1",
                                               state.state == kPhoneOffHook));
                    const CardLayout layout = Layout(phone, cardType);
                    const CardText* shown = layout.Find(CardLine::CallerName);
                    ASSERT_NE(shown, nullptr);
                    EXPECT_EQ(shown->text.toStdString(), name);
                    EXPECT_GE(CardFont(shown->font).pixelSize(), 9);
                    EXPECT_TRUE(layout.tipTexts[kAreaCaller].IsEmpty());
                    ExpectClear(layout);
                }
            }
        }
    }
}

// The header texts stand out from every colour the colour menu offers: white on the dark
// colours, dark on the light ones such as the gold.
TEST(CardLayoutTest, TheHeaderTextsReadOnEveryCardColour) {
    // The web's accessibility guidelines ask this much of normal text.
    constexpr double kReadable = 4.5;
    const std::vector<MenuItemModel> items = CColorMenu::Items();
    ASSERT_FALSE(items.empty());
    for (const MenuItemModel& item : items) {
        // Menu ids start at kCmdColourFirst, so subtracting it gives the colour index the look
        // expects, starting at 0.
        const int index = item.id - kCmdColourFirst;
        for (int cardType : {0, 1}) {
            SCOPED_TRACE(item.text.toStdString() + ", style " + std::to_string(cardType + 1));
            CardLook look;
            look.cardType = cardType;
            look.colourIndex = index;
            look.now = kNow;
            const CardLayout layout = LayoutCard(IdleUser(), look);
            const QImage frame = Resources::Image(layout.frameId);
            ASSERT_FALSE(frame.isNull());
            for (CardLine line : {CardLine::HeaderLeft, CardLine::HeaderRight}) {
                const CardText* text = layout.Find(line);
                ASSERT_NE(text, nullptr) << LineName(line);
                // The band's own colour under the text, below the sheen on its upper half.
                const QRgb band = frame.pixel(text->area.center().x(), kCardHeaderBandHeight - 5);
                // Contrast ratio of the text colour against the sampled band colour, at least 4.5
                // : 1.
                EXPECT_GE(ContrastRatio(text->colour, band), kReadable)
                    << LineName(line) << " on " << QColor(band).name().toStdString();
            }
        }
    }
    // Two fixed indexes pin the rule at both ends: 7 must give the dark card text colour and 6
    // plain white.
    EXPECT_EQ(CardHeaderTextColour(GetCardColour(7)), kCardTextColour) << "dark text on gold";
    EXPECT_EQ(CardHeaderTextColour(GetCardColour(6)), qRgb(255, 255, 255)) << "white on blue";
}

}  // namespace
