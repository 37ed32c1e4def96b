#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/HeadlessLoop.h"
#include "platform/LoopThread.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"

namespace {

struct Record {
    uint64_t id;
    char text[64];
};

// Posts from this thread to a loop thread, each message with an owned record, as the network
// thread does with every call event; counts the messages the handler has seen.
void BM_PostToLoopThread(benchmark::State& state) {
    LoopThread thread;
    std::atomic<int64_t> seen{0};
    MessageTarget target(thread.Loop(), [&](Message& m) {
        benchmark::DoNotOptimize(m.payload.Take<Record>());
        seen.fetch_add(1, std::memory_order_relaxed);
        return 0;
    });
    const TargetHandle handle = target.Handle();
    int64_t posted = 0;
    for (auto _ : state) {
        handle.Post(WM_APP + 1, Payload::Make<Record>(), Payload::Make<Record>());
        ++posted;
    }
    while (seen.load() < posted) {
    }
    state.SetItemsProcessed(posted);
}
BENCHMARK(BM_PostToLoopThread);

// One cross-thread send and its answer, as the calls list travels.
void BM_SendRoundTrip(benchmark::State& state) {
    LoopThread thread;
    MessageTarget target(thread.Loop(), [](Message& m) { return static_cast<int64_t>(m.wParam); });
    const TargetHandle handle = target.Handle();
    Record list{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            handle.Send(Message(WM_APP + 0x1C, 1, 0, Payload(), Payload::Borrow(list))));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendRoundTrip);

// Restarting one of many running timers, as each request restarts its time-out.
void BM_RestartTimer(benchmark::State& state) {
    ManualClock clock;
    HeadlessLoop loop(clock);
    MessageTarget target(loop, [](Message&) { return 0; });
    const auto timers = static_cast<uint32_t>(state.range(0));
    for (uint32_t id = 0; id < timers; ++id) {
        target.SetTimer(id, std::chrono::milliseconds(30000 + id));
    }
    uint32_t next = 0;
    for (auto _ : state) {
        target.SetTimer(next, std::chrono::milliseconds(30000));
        next = (next + 1) % timers;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RestartTimer)->Arg(16)->Arg(4096);

}  // namespace
