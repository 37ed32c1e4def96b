#include <gtest/gtest.h>

#include <thread>

#include "calls/CallTable.h"

namespace {

class CallTableTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyAllCalls(); }
};

TEST_F(CallTableTest, FindersLeaveTheMutexLockedOnlyWhenTheyFind) {
    CreateCallRecord(7)->guiId = 2;
    EXPECT_EQ(FindCallRecord(8), nullptr);
    // A failed find released the mutex: another thread can take it.
    bool taken = false;
    std::thread([&] {
        taken = CallTableMutex().TryLock();
        if (taken) {
            CallTableMutex().Unlock();
        }
    }).join();
    EXPECT_TRUE(taken);

    CallRecord* outer = FindCallRecord(7);
    ASSERT_NE(outer, nullptr);
    CallRecord* inner = FindCallByGuiId(2);
    ASSERT_EQ(inner, outer);
    CallTableMutex().Unlock();
    std::thread([&] { taken = CallTableMutex().TryLock(); }).join();
    EXPECT_FALSE(taken) << "one successful find is still held";
    CallTableMutex().Unlock();
    std::thread([&] {
        taken = CallTableMutex().TryLock();
        if (taken) {
            CallTableMutex().Unlock();
        }
    }).join();
    EXPECT_TRUE(taken);
}

TEST_F(CallTableTest, GuiFinderSkipsLegsThatDoNotStandForTheCall) {
    CallRecord* a = CreateCallRecord(5);
    a->guiId = 1;
    a->notify = 0;
    CreateCallRecord(9)->guiId = 1;
    CallLock found(FindCallByGuiId(1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->callId, 9u);
    EXPECT_EQ(CountCallsOnGuiId(1), 2);
}

TEST_F(CallTableTest, GuidFindersMatchExactlyAndInIdOrder) {
    CreateCallRecord(30)->callGuid = "G";
    CallRecord* low = CreateCallRecord(20);
    low->callGuid = "G";
    CreateCallRecord(10)->callGuid = "g";
    {
        CallLock found(FindCallByGUID("G"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->callId, 20u);
    }
    EXPECT_FALSE(CallLock(FindGuiCallByGUID("G"))) << "neither has a row";
    low->guiId = 3;
    EXPECT_TRUE(CallLock(FindGuiCallByGUID("G")));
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
        CallRecord* r = CreateCallRecord(id++);
        r->kind = row.kind;
        r->state = row.state;
        r->viaExchange = row.viaExchange;
        r->holdState = row.holdState;
        int count = -1;
        CountConnectedCalls(count);
        EXPECT_EQ(count, row.counts ? 1 : 0);
        DestroyCallRecord(r->callId);
    }
}

TEST(CallRecordNames, OutOfRangeValuesHaveANameToo) {
    EXPECT_STREQ(LegStateName(LegState::Transfering), "Transfering");
    EXPECT_STREQ(LegStateName(42), "Unknown");
    EXPECT_STREQ(TrStateName(2), "In Progress");
    EXPECT_STREQ(HoldStateName(-1), "Unknown");
}

}  // namespace
