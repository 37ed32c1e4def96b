/*
 * Tests the message loop layer. MessageTarget handlers run on their loop's thread, TargetHandle
 * posts and sends from any thread, and LoopHandle posts thread messages. Tracked counts its live
 * instances, so each test can check through Tracked::Live that no payload record is left alive,
 * whether it was delivered, refused or dropped when a target or loop ended. Other tests check
 * three things. Send runs the handler on the loop thread, or inline when already on it, and
 * returns its result. Closing a loop, ending a target or a SendRefusal lets waiting senders go
 * instead of blocking them. RegisteredMessages gives one code per name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Support.h"
#include "base/Event.h"
#include "platform/HeadlessLoop.h"
#include "platform/LoopThread.h"
#include "platform/MessageTarget.h"
#include "platform/RegisteredMessages.h"

namespace {

// Both codes sit above WM_APP; kBlock marks the message a handler blocks on, kPing any other.
constexpr MessageCode kPing = WM_APP + 1;
constexpr MessageCode kBlock = WM_APP + 2;

// What a target saw, readable from the test thread.
struct Seen {
    // The handler adds from the loop thread while the test reads, so both go through the mutex.
    std::mutex mutex;
    std::vector<int> values;
    std::vector<std::thread::id> threads;

    void Add(int value) {
        std::lock_guard lock(mutex);
        values.push_back(value);
        threads.push_back(std::this_thread::get_id());
    }
    size_t Count() {
        std::lock_guard lock(mutex);
        return values.size();
    }
};

// Reads the payload's value when it is a Tracked, else the wParam.
int64_t Record(Seen& seen, Message& message) {
    const Tracked* tracked = message.payload.Get<Tracked>();
    seen.Add(tracked ? tracked->value : static_cast<int>(message.wParam));
    return 0;
}

std::thread::id LoopThreadId(HeadlessLoop& loop) {
    std::promise<std::thread::id> id;
    // Posts to a short-lived probe and blocks until its handler reports its thread. The probe is
    // destroyed only after get() returns, so its handler has already run.
    MessageTarget probe(loop, [&](Message&) {
        id.set_value(std::this_thread::get_id());
        return 0;
    });
    probe.Handle().Post(kPing);
    return id.get_future().get();
}

}  // namespace

TEST(MessageLoopTest, PostsArriveInOrderOnTheLoopThreadAndTheReceiverFreesThem) {
    LoopThread thread;
    Seen seen;
    MessageTarget target(thread.Loop(), [&](Message& m) { return Record(seen, m); });
    const std::thread::id loopThread = LoopThreadId(thread.Loop());

    // 200 posts, each carrying an owned Tracked that holds its index, which Record reads back.
    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(target.Handle().Post(kPing, Payload(), Payload::Make<Tracked>(i)));
    }
    ASSERT_TRUE(WaitFor([&] { return seen.Count() == kCount; }));
    // The loop thread has stopped, so seen is read below without the mutex.
    thread.Stop();

    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(seen.values[i], i);
        EXPECT_EQ(seen.threads[i], loopThread);
    }
    EXPECT_EQ(Tracked::Live(), 0) << "records the handler left must be freed after it";
}

TEST(MessageLoopTest, UndeliverableMessagesFreeTheirRecordsOnce) {
    // The members are made in order: the loop, then the target on it, then handles copied from
    // both, so the handles outlive whatever a case destroys. The same order means the target is
    // destroyed before seen and the loop.
    struct World {
        std::unique_ptr<HeadlessLoop> loop = std::make_unique<HeadlessLoop>();
        Seen seen;
        std::unique_ptr<MessageTarget> target =
            std::make_unique<MessageTarget>(*loop, [this](Message& m) { return Record(seen, m); });
        TargetHandle handle = target->Handle();
        LoopHandle loopHandle = loop->Handle();
    };
    auto post = [](World& w) {
        // Each post carries two owned records, and both must be freed when the message cannot be
        // delivered.
        return w.handle.Post(kPing, Payload::Make<Tracked>(1), Payload::Make<Tracked>(2));
    };
    auto postThread = [](World& w) {
        return w.loopHandle.PostThreadMessage(Message(kPing, Payload(), Payload::Make<Tracked>(1)));
    };
    struct Case {
        const char* name;
        std::function<bool(World&)> act;  // returns what the post returned
        bool accepted;
    };
    // Posts made after the target or loop is gone or closing are refused, and posts queued before
    // the end are accepted but never handled. Post refuses a borrowed record. A thread message
    // sent with no thread handler set is accepted and then dropped.
    const Case cases[] = {
        {"target destroyed before the post",
         [&](World& w) {
             w.target.reset();
             return post(w);
         },
         false},
        {"loop closing before the post",
         [&](World& w) {
             w.loop->BeginClose();
             return post(w);
         },
         false},
        {"loop gone before the post",
         [&](World& w) {
             w.loop.reset();
             return post(w);
         },
         false},
        {"target destroyed while the message is queued",
         [&](World& w) {
             const bool posted = post(w);
             w.target->Destroy();
             return posted;
         },
         true},
        {"loop closes while the message is queued",
         [&](World& w) {
             const bool posted = post(w);
             w.loop->Quit();
             return posted;
         },
         true},
        {"loop destroyed while the message is queued",
         [&](World& w) {
             const bool posted = post(w);
             w.loop.reset();
             return posted;
         },
         true},
        {"thread message to a closed loop",
         [&](World& w) {
             w.loop->BeginClose();
             return postThread(w);
         },
         false},
        {"a borrowed record in a post",
         [&](World& w) {
             Tracked lent(1);
             const bool posted = w.handle.Post(kPing, Payload(), Payload::Borrow(lent));
             w.loop->RunPending();
             return posted;
         },
         false},
        {"thread message without a thread handler",
         [&](World& w) {
             const bool posted = postThread(w);
             w.loop->RunPending();
             return posted;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            World world;
            EXPECT_EQ(c.act(world), c.accepted);
            EXPECT_EQ(Tracked::Live(), 0)
                << "records must be freed as soon as delivery is impossible";
            // Running whatever is still queued must reach no handler, since every case leaves
            // nothing deliverable.
            if (world.loop) {
                world.loop->RunPending();
            }
            EXPECT_EQ(world.seen.Count(), 0u);
        }
        // Destroying the world must leave no record alive either.
        EXPECT_EQ(Tracked::Live(), 0);
    }
}

TEST(MessageLoopTest, RacingPostsAndTheTargetsEndLoseAndDoubleFreeNothing) {
    LoopThread thread;
    std::atomic<int> delivered{0};
    auto target = std::make_unique<MessageTarget>(thread.Loop(), [&](Message& m) {
        // The handler takes the record, so a message counts only when it arrives carrying one.
        delivered += m.payload.Take<Tracked>() ? 1 : 0;
        return 0;
    });
    const TargetHandle handle = target->Handle();
    std::atomic<int> accepted{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < 4; ++p) {
        // Four threads post 2000 messages each while the target is destroyed under them, so some
        // posts are accepted and some refused.
        posters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                accepted += handle.Post(kPing, Payload(), Payload::Make<Tracked>(i)) ? 1 : 0;
            }
        });
    }
    ASSERT_TRUE(WaitFor([&] { return delivered > 100; }));
    // The target ends while posts are still racing. A post accepted just before may be dropped, so
    // delivered can only be at most accepted.
    target.reset();
    for (auto& poster : posters) {
        poster.join();
    }
    thread.Stop();
    EXPECT_LE(delivered, accepted);
    EXPECT_EQ(Tracked::Live(), 0);
}

TEST(MessageLoopTest, SendRunsTheHandlerOnTheLoopThreadAndReturnsItsResult) {
    LoopThread thread;
    const std::thread::id loopThread = LoopThreadId(thread.Loop());
    std::thread::id ranOn;
    MessageLoop* currentLoop = nullptr;
    MessageTarget target(thread.Loop(), [&](Message& m) -> int64_t {
        ranOn = std::this_thread::get_id();
        currentLoop = MessageLoop::Current();
        // A sent list stays the sender's: the handler reads and may change it, never frees it.
        m.payload.Get<Tracked>()->value += 1;
        return static_cast<int64_t>(m.wParam) * 2;
    });
    // A borrowed record: the handler changes the caller's own object from 10 to 11.
    Tracked list(10);
    const std::optional<int64_t> result =
        target.Handle().Send(Message(kPing, 21, 0, Payload(), Payload::Borrow(list)));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 42);
    EXPECT_EQ(ranOn, loopThread);
    EXPECT_EQ(currentLoop, &thread.Loop());
    // Current is set only while the loop runs a handler on its thread, so the test thread sees
    // null.
    EXPECT_EQ(MessageLoop::Current(), nullptr);
    EXPECT_EQ(list.value, 11);
}

TEST(MessageLoopTest, SendFromTheLoopThreadRunsInline) {
    HeadlessLoop loop;
    MessageTarget inner(loop, [](Message& m) { return static_cast<int64_t>(m.wParam) + 1; });
    MessageTarget outer(
        loop, [&](Message& m) { return *inner.Handle().Send(Message(kPing, m.wParam)) * 10; });
    // Nothing runs the loop here: a send that queued instead of running inline would hang.
    EXPECT_EQ(outer.Handle().Send(Message(kPing, 4)), 50);
}

TEST(MessageLoopTest, SendToAClosingLoopFailsAtOnceAndReleasesWaitingSenders) {
    LoopThread thread;
    Event entered(true, false), release(true, false);
    // A kBlock message holds the loop thread until release is set, so later sends can only queue.
    MessageTarget target(thread.Loop(), [&](Message& m) -> int64_t {
        if (m.code == kBlock) {
            entered.Set();
            release.Wait();
        }
        return 1;
    });
    ASSERT_TRUE(target.Handle().Post(kBlock));
    ASSERT_TRUE(entered.Wait(20000));

    // The loop thread is busy: this sender queues and waits for it.
    auto waiting = std::async(std::launch::async, [&] {
        return target.Handle().Send(Message(kPing, 0, 0, Payload(), Payload::Make<Tracked>(5)));
    });
    // Closing lets the queued sender go with no result, and its owned record is freed without the
    // handler running.
    thread.Loop().BeginClose();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(waiting.get().has_value());

    auto late =
        std::async(std::launch::async, [&] { return target.Handle().Send(Message(kPing)); });
    ASSERT_EQ(late.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "a send to a closing loop must not wait for the loop thread";
    EXPECT_FALSE(late.get().has_value());

    release.Set();
    thread.Stop();
    // A count of 0 here also covers the record of the send that was never handled.
    EXPECT_EQ(Tracked::Live(), 0);
}

TEST(MessageLoopTest, EndingATargetReleasesItsWaitingSenders) {
    LoopThread thread;
    Event entered(true, false), release(true, false);
    MessageTarget busy(thread.Loop(), [&](Message&) -> int64_t {
        entered.Set();
        release.Wait();
        return 0;
    });
    auto target = std::make_unique<MessageTarget>(thread.Loop(), [](Message&) { return 1; });
    const TargetHandle handle = target->Handle();
    // The busy target keeps the loop thread occupied, so the send to the other target queues
    // instead of running.
    ASSERT_TRUE(busy.Handle().Post(kBlock));
    ASSERT_TRUE(entered.Wait(20000));

    auto waiting = std::async(std::launch::async, [&] { return handle.Send(Message(kPing)); });
    // Destroying the target while its send is queued ends the wait with no result and makes the
    // handle invalid.
    target.reset();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(waiting.get().has_value());
    EXPECT_FALSE(handle.IsValid());
    release.Set();
}

// The case the refusal exists for: the loop thread joins a thread that is sending to it.
TEST(MessageLoopTest, JoiningASenderUnderASendRefusalCannotDeadlock) {
    LoopThread thread;
    MessageTarget window(thread.Loop(), [](Message&) { return 7; });
    std::promise<std::optional<int64_t>> senderResult;
    Event joined(true, false);
    // This handler runs on the loop thread and joins a thread that sends to window on that same
    // loop. Without the refusal, the loop thread would wait for the sender while the sender waited
    // for the loop thread.
    MessageTarget owner(thread.Loop(), [&](Message&) -> int64_t {
        std::thread network([&] { senderResult.set_value(window.Handle().Send(Message(kPing))); });
        {
            // While the refusal is alive, the send from the joined thread fails at once with no
            // result.
            MessageLoop::SendRefusal refusal(thread.Loop());
            network.join();
        }
        joined.Set();
        return 0;
    });
    ASSERT_TRUE(owner.Handle().Post(kPing));
    auto result = senderResult.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(result.get().has_value());

    // Once the refusal is over, sends are served again.
    ASSERT_TRUE(joined.Wait(20000));
    EXPECT_EQ(window.Handle().Send(Message(kPing)), 7);
}

TEST(MessageLoopTest, ThreadMessagesReachTheThreadHandler) {
    LoopThread thread;
    std::promise<std::pair<int, std::thread::id>> got;
    thread.Loop().SetThreadMessageHandler([&](Message& m) {
        // The record's 40 plus lParam 2 gives 42, computed on the loop thread.
        got.set_value({m.payload.Take<Tracked>()->value + static_cast<int>(m.lParam),
                       std::this_thread::get_id()});
    });
    const std::thread::id loopThread = LoopThreadId(thread.Loop());
    const LoopHandle gui = thread.Loop().Handle();
    ASSERT_TRUE(
        gui.PostThreadMessage(Message(WM_APP + 0x41, 0, 2, Payload(), Payload::Make<Tracked>(40))));
    auto result = got.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [value, on] = result.get();
    EXPECT_EQ(value, 42);
    EXPECT_EQ(on, loopThread);

    thread.Stop();
    // After Stop, the loop's handle reports it closed and refuses posts.
    EXPECT_FALSE(gui.IsOpen());
    EXPECT_FALSE(gui.PostThreadMessage(WM_APP + 0x41));
    EXPECT_EQ(Tracked::Live(), 0);
}

TEST(RegisteredMessagesTest, OneCodePerNameFromTheRegisteredRange) {
    // Register returns one code per exact name, within kFirstRegisteredMessage to
    // kLastRegisteredMessage. Names that differ only in case get different codes, and an empty
    // name gets 0. NameOf returns an empty string for a code that was never registered.
    const MessageCode enter = RegisteredMessages::Register("UM_DD_DRAGENTER");
    const MessageCode over = RegisteredMessages::Register("UM_DD_DRAGOVER");
    EXPECT_GE(enter, kFirstRegisteredMessage);
    EXPECT_LE(enter, kLastRegisteredMessage);
    EXPECT_NE(enter, over);
    EXPECT_EQ(RegisteredMessages::Register("UM_DD_DRAGENTER"), enter);
    EXPECT_NE(RegisteredMessages::Register("um_dd_dragenter"), enter);
    EXPECT_EQ(RegisteredMessages::NameOf(over), "UM_DD_DRAGOVER");
    EXPECT_EQ(RegisteredMessages::NameOf(WM_APP), "");
    EXPECT_EQ(RegisteredMessages::Register(""), 0u);

    // Registration racing from several threads still hands out one code.
    std::vector<std::future<MessageCode>> racers;
    for (int i = 0; i < 8; ++i) {
        racers.push_back(std::async(std::launch::async,
                                    [] { return RegisteredMessages::Register("TaskbarCreated"); }));
    }
    const MessageCode first = racers.front().get();
    for (size_t i = 1; i < racers.size(); ++i) {
        EXPECT_EQ(racers[i].get(), first);
    }
}
