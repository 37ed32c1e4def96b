#include <gtest/gtest.h>

#include <QFontMetrics>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "callcontrol/VoiceMessage.h"
#include "lists/CVoiceMailList.h"
#include "platform/ManualClock.h"
#include "popups/HistoryTexts.h"

namespace {

// The process's local zone for the life of the object.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// Noon on 14 December 2026 and on 25 October 2026 in Paris, the day the clocks go back from
// 03:00 CEST to 02:00 CET.
constexpr int64_t kDecemberNoon = 1797246000;
constexpr int64_t kClocksBackNoon = 1792926000;

TEST(RowTimeText, ARowOfAnotherDayShowsItsDateAndATimeThatCannotBeReadIsUnknown) {
    const LocalZone paris("Europe/Paris");
    struct Row {
        const char* name;
        int64_t seconds;
        int64_t now;
        const char* shown;
    };
    const Row rows[] = {
        {"this morning", 1797236100, kDecemberNoon, "09:15:00"},
        {"last second of yesterday", 1797202799, kDecemberNoon, "13-Dec-2026 23:59:59"},
        {"year 9999", 253402293600, kDecemberNoon, "31-Dec-9999 23:00:00"},
        {"the last second of 32-bit time", 2147483647, kDecemberNoon, "19-Jan-2038 04:14:07"},
        {"1969", -147300, kDecemberNoon, "30-Dec-1969 08:05:00"},
        {"tomorrow", kDecemberNoon + 86400, kDecemberNoon, "15-Dec-2026 12:00:00"},
        // The night the clocks go back, 02:30 comes twice: the zone tells them apart.
        {"first 02:30", 1792888200, kDecemberNoon, "25-Oct-2026 02:30:00 CEST"},
        {"second 02:30", 1792891800, kDecemberNoon, "25-Oct-2026 02:30:00 CET"},
        {"second 02:30, today", 1792891800, kClocksBackNoon, "02:30:00 CET"},
        {"an hour after it, once", 1792891800 + 3600, kClocksBackNoon, "03:30:00"},
        {"the night the clocks go forward", 1774747800, kDecemberNoon, "29-Mar-2026 03:30:00"},
        // What the exchange sent in a form that could not be read is stored as 0.
        {"unreadable", 0, kDecemberNoon, "unknown"},
        {"beyond any calendar", std::numeric_limits<int64_t>::max(), kDecemberNoon, "unknown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RowTimeText(row.seconds, row.now), row.shown);
    }
    // The pop-up, which always shows the date, does not make 1970 of it either.
    EXPECT_EQ(DateTimeText(0), "unknown");
}

// The voice-mail list reads today off its clock, and its time column gives every row's text its
// whole room.
TEST(RowTimeText, TheVoiceMailListShowsEachTimeWholeAsItsClockReadsTheDay) {
    const LocalZone paris("Europe/Paris");
    ManualClock clock;
    clock.SetWallSeconds(kDecemberNoon);
    CVoiceMailList list;
    list.SetClock(clock);
    ASSERT_TRUE(list.CreateList(nullptr, 1092));
    list.resize(400, 200);
    const int64_t times[] = {1797236100, 0, 253402293600, 1792888200};
    std::vector<VoiceMessage> messages;
    for (int64_t start : times) {
        VoiceMessage message;
        message.Clear();
        message.id = static_cast<int64_t>(messages.size()) + 1;
        message.type = VoiceMessage::kVoice;
        message.startTime = start;
        messages.push_back(message);
    }
    list.MutableMailRows().AddRows(messages);
    list.Reload();
    const QFontMetrics metrics(list.RowFont());
    for (int64_t start : times) {
        SCOPED_TRACE(start);
        const std::string shown = list.RowTime(start);
        EXPECT_EQ(shown, RowTimeText(start, kDecemberNoon));
        EXPECT_GE(list.Columns().Width(CVoiceMailList::kColumnTime),
                  metrics.horizontalAdvance(QString::fromStdString(shown)));
    }
    // The next day, this morning's message shows its date as well, and the next fill makes room
    // for it, though the rows have not changed.
    clock.SetWallSeconds(kDecemberNoon + 86400);
    list.MutableMailRows().RemoveRows({2, 3, 4});
    list.Reload();
    const int dated = list.Columns().Width(CVoiceMailList::kColumnTime);
    clock.SetWallSeconds(kDecemberNoon);
    list.Reload();
    EXPECT_LT(list.Columns().Width(CVoiceMailList::kColumnTime), dated);
    clock.SetWallSeconds(kDecemberNoon + 86400);
    list.Reload();
    EXPECT_EQ(list.RowTime(1797236100), "14-Dec-2026 09:15:00");
    EXPECT_EQ(list.Columns().Width(CVoiceMailList::kColumnTime), dated);
    EXPECT_GE(dated, metrics.horizontalAdvance("14-Dec-2026 09:15:00"));
}

}  // namespace
