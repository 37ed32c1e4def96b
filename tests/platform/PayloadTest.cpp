/*
 * Checks that a Payload gives out its record only as the type it holds, that Take passes ownership
 * out and leaves the payload empty, and that a borrowed record stays with its lender.
 * Tracked::Live counts live Tracked objects, so the count after each closing brace shows whether
 * the payload freed, kept or never owned its record.
 */
#include <gtest/gtest.h>

#include <string>

#include "Support.h"
#include "platform/Payload.h"

TEST(PayloadTest, TakeChecksTypeAndOwnership) {
    {
        Payload payload = Payload::Make<Tracked>(7);
        ASSERT_EQ(Tracked::Live(), 1);
        EXPECT_EQ(payload.Get<std::string>(), nullptr);
        EXPECT_EQ(payload.Take<std::string>(), nullptr);
        ASSERT_TRUE(payload.HasValue()) << "a mistyped take must leave the record in place";

        std::unique_ptr<Tracked> taken = payload.Take<Tracked>();
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->value, 7);
        EXPECT_FALSE(payload.HasValue());
        EXPECT_EQ(Tracked::Live(), 1);
    }
    EXPECT_EQ(Tracked::Live(), 0);

    {
        Payload untaken(std::make_unique<Tracked>(1));
        // Moving the payload carries the record with it, so the count stays at one rather than
        // dropping or doubling.
        Payload moved = std::move(untaken);
        EXPECT_EQ(Tracked::Live(), 1);
    }
    EXPECT_EQ(Tracked::Live(), 0) << "an untaken record is freed with its payload";
}

TEST(PayloadTest, BorrowedValueStaysTheLenders) {
    Tracked lent(3);
    {
        Payload payload = Payload::Borrow(lent);
        EXPECT_TRUE(payload.IsBorrowed());
        ASSERT_NE(payload.Get<Tracked>(), nullptr);
        payload.Get<Tracked>()->value = 4;
        EXPECT_EQ(payload.Take<Tracked>(), nullptr) << "a borrowed record cannot be taken";
        payload.Reset();
    }
    EXPECT_EQ(lent.value, 4);
    // Reset only ended the borrow: the lent object is still alive, so the count is one.
    EXPECT_EQ(Tracked::Live(), 1);
}
