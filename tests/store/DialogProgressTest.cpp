// How far a dialog of a telephone has come: reports in order move it on, late ones do not,
// and what decides it is the dialog (its call id and GUID), whether its caller still follows it,
// and whether the link it was under way on has ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch/DialogProgress.h"

namespace dialog_progress_test {

using Step = DialogProgress::Step;

constexpr int32_t kTrying = DialogProgress::kTrying;
constexpr int32_t kProceeding = DialogProgress::kProceeding;
constexpr int32_t kEarly = DialogProgress::kEarly;
constexpr int32_t kEnded = DialogProgress::kTerminated;
constexpr int32_t kConfirmed = DialogProgress::kConfirmed;

// One report of a dialog, and what the pane is to make of it.
struct Report {
    uint64_t callId;
    const char* guid;
    int32_t state;
    bool followed;
    Step step;
};

struct SequenceRow {
    const char* name;
    std::vector<Report> reports;
};

TEST(DialogProgress, OnlyStatesFurtherOnMoveADialog) {
    const SequenceRow rows[] = {
        {"a call rings and is answered",
         {{7, "g", kTrying, false, Step::Forward},
          {7, "g", kProceeding, true, Step::Forward},
          {7, "g", kEarly, true, Step::Forward},
          {7, "g", kConfirmed, true, Step::Forward},
          {7, "g", kEnded, true, Step::Forward}}},
        {"early after confirmed, proceeding after early, trying again",
         {{7, "g", kEarly, false, Step::Forward},
          {7, "g", kProceeding, true, Step::Back},
          {7, "g", kConfirmed, true, Step::Forward},
          {7, "g", kEarly, true, Step::Back},
          {7, "g", kTrying, true, Step::Back},
          {7, "g", kConfirmed, true, Step::Same}}},
        {"anything after the end, followed or not",
         {{7, "g", kConfirmed, false, Step::Forward},
          {7, "g", kEnded, true, Step::Forward},
          {7, "g", kConfirmed, false, Step::AfterEnd},
          {7, "g", kEarly, true, Step::AfterEnd},
          {7, "g", kEnded, false, Step::AfterEnd}}},
        {"an end reported first ends the dialog all the same",
         {{7, "g", kEnded, false, Step::Forward}, {7, "g", kConfirmed, false, Step::AfterEnd}}},
        // A dialog the pane no longer follows (its record went another way) is taken afresh.
        {"a dialog no longer followed",
         {{7, "g", kConfirmed, false, Step::Forward}, {7, "g", kEarly, false, Step::Forward}}},
        // Another dialog of the same call (another id), or another call: each has its own life.
        {"dialogs apart",
         {{7, "g", kConfirmed, false, Step::Forward},
          {7, "g", kEnded, true, Step::Forward},
          {8, "g", kEarly, false, Step::Forward},
          {7, "h", kConfirmed, false, Step::Forward},
          {8, "g", kConfirmed, true, Step::Forward}}},
        {"a state without a place moves nothing",
         {{7, "g", kEarly, false, Step::Forward},
          {7, "g", 5, true, Step::Same},
          {7, "g", 42, true, Step::Same},
          {7, "g", kConfirmed, true, Step::Forward}}},
    };
    for (const SequenceRow& row : rows) {
        SCOPED_TRACE(row.name);
        DialogProgress progress;
        for (size_t i = 0; i < row.reports.size(); ++i) {
            const Report& report = row.reports[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(progress.Take(report.callId, report.guid, report.state, report.followed),
                      report.step);
        }
    }
}

// The next link reports the calls under way as they are then: a call that was talking may be
// reported ringing again and is followed from there; one that ended stays ended.
TEST(DialogProgress, TheNextLinkReportsTheCallsUnderWayAfresh) {
    DialogProgress progress;
    ASSERT_EQ(progress.Take(7, "g", kConfirmed, false), Step::Forward);
    ASSERT_EQ(progress.Take(8, "h", kConfirmed, false), Step::Forward);
    ASSERT_EQ(progress.Take(8, "h", kEnded, true), Step::Forward);
    progress.ForgetUnderWay();
    EXPECT_EQ(progress.Take(7, "g", kEarly, false), Step::Forward);
    EXPECT_EQ(progress.Take(7, "g", kConfirmed, true), Step::Forward);
    EXPECT_EQ(progress.Take(8, "h", kConfirmed, false), Step::AfterEnd);
}

// What is kept is bounded: past kKept ended dialogs, the oldest is forgotten, the newest kept.
TEST(DialogProgress, KeepsTheLastEndsOnly) {
    DialogProgress progress;
    const uint64_t total = DialogProgress::kKept + 10;
    for (uint64_t id = 1; id <= total; ++id) {
        ASSERT_EQ(progress.Take(id, "g", kEnded, false), Step::Forward);
    }
    EXPECT_EQ(progress.Take(1, "g", kConfirmed, false), Step::Forward);
    EXPECT_EQ(progress.Take(total, "g", kConfirmed, false), Step::AfterEnd);
}

}  // namespace dialog_progress_test
