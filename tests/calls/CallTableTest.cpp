#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "calls/CallTable.h"

namespace {

class CallTableTest : public ::testing::Test {
protected:
    // True when another thread can take the table's mutex now.
    bool FreeForOthers() {
        bool taken = false;
        std::thread([&] {
            taken = table.Mutex().TryLock();
            if (taken) {
                table.Mutex().Unlock();
            }
        }).join();
        return taken;
    }

    int emptied = 0;
    CallTable table{[this] { ++emptied; }};
};

TEST_F(CallTableTest, FindersLeaveTheMutexLockedOnlyWhenTheyFind) {
    {
        CallLock created = table.CreateCallRecord(7);
        ASSERT_TRUE(created);
        EXPECT_FALSE(FreeForOthers()) << "a created record comes locked";
        created->guiId = 2;
    }
    EXPECT_EQ(table.FindCallRecord(8).get(), nullptr);
    // A failed find released the mutex: another thread can take it.
    EXPECT_TRUE(FreeForOthers());

    CallLock outer = table.FindCallRecord(7);
    ASSERT_NE(outer.get(), nullptr);
    CallLock inner = table.FindCallByGuiId(2);
    ASSERT_EQ(inner.get(), outer.get());
    inner.Reset();
    EXPECT_FALSE(FreeForOthers()) << "one successful find is still held";
    outer.Reset();
    EXPECT_TRUE(FreeForOthers());
}

TEST_F(CallTableTest, DestroyingTheLastRecordTellsTheOwnerEvenWhileItsGuardLives) {
    CallLock record = table.CreateCallRecord(3);
    table.CreateCallRecord(4);
    table.DestroyCallRecord(4);
    EXPECT_EQ(emptied, 0);
    table.DestroyCallRecord(3);
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(table.CountCallRecords(), 0u);
    EXPECT_FALSE(FreeForOthers()) << "the guard keeps its level until it is reset";
    record.Reset();
    EXPECT_TRUE(FreeForOthers());
    table.DestroyCallRecord(99);
    EXPECT_EQ(emptied, 2) << "an absent id still leaves the table empty";
}

TEST_F(CallTableTest, ARecordDestroyedThroughItsGuardIsGoneFromTableAndGuard) {
    CallLock kept = table.CreateCallRecord(5);
    kept->callGuid = "guid-5";
    {
        CallLock record = table.FindCallRecord(5);
        record.Destroy();
        EXPECT_FALSE(record);
        EXPECT_EQ(record.get(), nullptr);
        EXPECT_EQ(table.FindCallRecord(5).get(), nullptr);
        EXPECT_EQ(emptied, 1);
        // Destroying released the guard's own level; the other guard still holds one.
        record.Destroy();
        EXPECT_EQ(emptied, 1) << "an empty guard destroys nothing";
    }
    EXPECT_FALSE(FreeForOthers());
    // A second guard on the destroyed record still reads it, and its own destroy finds nothing
    // left to take out, not even a newer record under the same id.
    EXPECT_EQ(kept->callGuid, "guid-5");
    CallLock newer = table.CreateCallRecord(5);
    kept.Destroy();
    EXPECT_EQ(table.CountCallRecords(), 1u);
    newer.Reset();
    EXPECT_TRUE(FreeForOthers());
}

// The guard stops the process rather than hand out a record that is gone: a destroyed record, a
// released one, one never found.
TEST_F(CallTableTest, AGuardWhoseRecordIsGoneAbortsRatherThanReachIt) {
    // The child starts afresh rather than fork a process that has had threads; the style is put
    // back for the tests that follow in this process.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each look starts the test program again: one look per way a guard comes to be empty.
    CallLock destroyed = table.CreateCallRecord(6);
    destroyed.Destroy();
    EXPECT_EXIT(destroyed->callGuid = "too late", ::testing::KilledBySignal(SIGABRT), "");
    CallLock released = table.CreateCallRecord(7);
    released.Reset();
    EXPECT_EXIT(static_cast<void>(*released), ::testing::KilledBySignal(SIGABRT), "");
    CallLock missing = table.FindCallRecord(404);
    EXPECT_EXIT(static_cast<void>(missing->callGuid), ::testing::KilledBySignal(SIGABRT), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(CallTableTest, GuiFinderSkipsLegsThatDoNotStandForTheCall) {
    {
        CallLock a = table.CreateCallRecord(5);
        a->guiId = 1;
        a->notify = 0;
    }
    table.CreateCallRecord(9)->guiId = 1;
    CallLock found(table.FindCallByGuiId(1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->callId, 9u);
    EXPECT_EQ(table.CountCallsOnGuiId(1), 2);
}

TEST_F(CallTableTest, GuidFindersMatchExactlyAndInIdOrder) {
    table.CreateCallRecord(30)->callGuid = "G";
    table.CreateCallRecord(20)->callGuid = "G";
    table.CreateCallRecord(10)->callGuid = "g";
    {
        CallLock found(table.FindCallByGUID("G"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->callId, 20u);
    }
    EXPECT_FALSE(table.FindGuiCallByGUID("G")) << "neither has a row";
    table.FindCallRecord(20)->guiId = 3;
    EXPECT_TRUE(table.FindGuiCallByGUID("G"));
}

TEST_F(CallTableTest, CountsConnectedCalls) {
    struct Row {
        LegKind kind;
        LegState state;
        int viaExchange;
        int holdState;
        bool counts;
    } rows[] = {
        {LegKind::Local, LegState::Joined, 1, 0, true},
        {LegKind::Remote, LegState::Joined, 1, 0, false},
        {LegKind::Remote, LegState::Unjoined, 1, 3, true},
        {LegKind::Local, LegState::Unjoined, 1, 1, false},
        {LegKind::Remote, LegState::Confirmed, 0, 0, true},
        {LegKind::Local, LegState::Joined, 0, 0, false},
    };
    uint64_t id = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(id);
        {
            CallLock r = table.CreateCallRecord(id);
            r->kind = row.kind;
            r->state = row.state;
            r->viaExchange = row.viaExchange;
            r->holdState = row.holdState;
        }
        int count = -1;
        table.CountConnectedCalls(count);
        EXPECT_EQ(count, row.counts ? 1 : 0);
        table.DestroyCallRecord(id++);
    }
}

TEST(CallRecordNames, OutOfRangeValuesHaveANameToo) {
    EXPECT_STREQ(LegStateName(LegState::Transfering), "Transfering");
    EXPECT_STREQ(LegStateName(42), "Unknown");
    EXPECT_STREQ(TrStateName(2), "In Progress");
    EXPECT_STREQ(HoldStateName(-1), "Unknown");
}

}  // namespace
