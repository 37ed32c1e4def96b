// The main frame as the program builds it (app/Program.h), signed in to the test exchange on
// loopback with 1,000 watched extensions: the four panes of the signed-in profile (phone over
// history, messenger over voice mail) and the watch view with 1,001 cards. Every frame is timed
// from the operator's action to the picture drawn on the display (bench/support/DrawnFrames.h):
//   resize           the frame's corner dragged and let go: the frame takes the size, lays its
//                    panes and the cards out and paints
//   splitter step    one mouse step of a splitter being dragged: the bar moves
//   splitter release the splitter let go: the panes and the watch view take the new edges, the
//                    cards are laid out again and everything that moved is painted
// Goal: every frame under 16 ms; the median, the 95th percentile and the worst are printed, each
// beside the GUI thread's processor time and, when the X server runs on this machine, the
// server's, so a slow frame shows whose work it was.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchGoals.h"
#include "bench/support/CardsExchange.h"
#include "bench/support/DrawnFrames.h"
#include "bench/support/ProgramConsole.h"
#include "calls/CCallManager.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxWatchView.h"
#include "frame/CHalyxSplitter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"
#include "start/CHalyxApp.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

constexpr int kWatched = 1000;
constexpr int kResizes = 200;
constexpr int kSplitterRounds = 6;
constexpr int kSplitterSteps = 5;
constexpr int kSplitterStepPixels = 8;

// The console as halyx starts it, over a throwaway profile, signed in with its cards.
class SignedInConsole {
public:
    bool Start(int watchedCount, std::string& error) {
        const std::vector<std::string> watched = cards_exchange::Watched(watchedCount);
        if (!console_.StartWithCards(exchange_, watched, error)) {
            return false;
        }
        CCallManager& manager = *Frame().CallManager();
        auto& view = dynamic_cast<CHalyxWatchView&>(Frame().Watch());
        const bool signedIn = ServeUntil(
            [&] {
                HudLine* line = manager.FindLine(0);
                if (manager.RegistrationState() != 2 || line == nullptr ||
                    view.List().Cards().size() < watched.size() + 1) {
                    return false;
                }
                for (const std::string& number : watched) {
                    WatchedPhone* phone = manager.FindLinePhone(*line, number);
                    if (phone == nullptr || phone->dialogSubscribed == 0 ||
                        phone->presenceSubscribed == 0) {
                        return false;
                    }
                }
                return true;
            },
            std::chrono::seconds(120));
        if (!signedIn) {
            error = "the console did not sign in with every card subscribed (registration " +
                    std::to_string(manager.RegistrationState()) + ", " +
                    std::to_string(view.List().Cards().size()) + " cards)";
            return false;
        }
        return true;
    }

    CMainFrame& Frame() const { return console_.Frame(); }

private:
    TestExchange exchange_;
    // Ends before the exchange it is signed in to.
    ProgramConsole console_;
};

// One kind of frame over the run: the time each took to reach the display, the GUI thread's
// processor time in it (the frame less the waits for other programs' turns on a busy machine)
// and the display server's, when it is known.
struct FrameSeries {
    std::vector<double> drawn;
    std::vector<double> processor;
    std::vector<double> server;

    void Measure(DrawnFrames& frames, const std::function<void()>& change) {
        const size_t serverBefore = frames.ServerTimes().size();
        drawn.push_back(frames.Measure(change));
        processor.push_back(frames.ProcessorTimes().back());
        server.push_back(frames.ServerTimes().size() > serverBefore ? frames.ServerTimes().back()
                                                                    : -1);
    }
    void Report(benchmark::State& state, const std::string& prefix) const {
        ReportFrames(state, prefix, FiguresOf(drawn));
        ReportFrames(state, prefix + "cpu_", FiguresOf(processor));
        std::vector<double> known;
        for (const double each : server) {
            if (each >= 0) {
                known.push_back(each);
            }
        }
        if (known.size() == server.size()) {
            ReportFrames(state, prefix + "server_", FiguresOf(known));
        }
    }
    // The slowest frames and where their time went.
    void PrintSlowest(const char* what, size_t count) const {
        std::vector<size_t> order(drawn.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return drawn[a] > drawn[b]; });
        order.resize(std::min(count, order.size()));
        std::printf("  the slowest %s:", what);
        for (const size_t i : order) {
            std::printf(" %.2f ms (GUI thread %.2f", drawn[i], processor[i]);
            if (server[i] >= 0) {
                std::printf(", display server %.2f", server[i]);
            }
            std::printf(")");
        }
        std::printf("\n");
    }
};

// A mouse event at a screen point, as the operator's mouse gives it to the window under it.
void SendMouse(QWidget& target, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
    QMouseEvent event(type, target.mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// The frame's bottom-right corner dragged by delta and let go; the release is the timed frame.
void ResizeFrames(CMainFrame& frame, DrawnFrames& frames, FrameSeries& resizes) {
    for (int i = 0; i < kResizes; ++i) {
        const QPoint delta = i % 2 == 0 ? QPoint(-160, -100) : QPoint(160, 100);
        const QPoint corner = frame.mapToGlobal(QPoint(frame.width() - 2, frame.height() - 2));
        frames.Measure([&] { SendMouse(frame, QEvent::MouseButtonPress, corner, Qt::LeftButton); });
        frames.Measure(
            [&] { SendMouse(frame, QEvent::MouseMove, corner + delta, Qt::LeftButton); });
        resizes.Measure(frames, [&] {
            SendMouse(frame, QEvent::MouseButtonRelease, corner + delta, Qt::NoButton);
        });
    }
}

// Every splitter the layout shows, dragged one way and back in mouse steps.
void SplitterFrames(CMainFrame& frame, DrawnFrames& frames, FrameSeries& steps,
                    FrameSeries& releases) {
    FrameClientArea& client = frame.Client();
    for (int round = 0; round < kSplitterRounds; ++round) {
        for (int index = 0; index < PaneLayoutRules::kSplitterCount; ++index) {
            CHalyxSplitter* splitter = client.Splitter(index);
            if (!splitter->isVisible()) {
                continue;
            }
            const QPoint step = splitter->Orientation() == CHalyxSplitter::kHorizontal
                                    ? QPoint(0, kSplitterStepPixels)
                                    : QPoint(kSplitterStepPixels, 0);
            for (const int direction : {-1, 1}) {
                QPoint pointer = splitter->mapToGlobal(splitter->rect().center());
                frames.Measure([&] {
                    SendMouse(*splitter, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
                });
                for (int i = 0; i < kSplitterSteps; ++i) {
                    pointer += direction * step;
                    steps.Measure(frames, [&] {
                        SendMouse(*splitter, QEvent::MouseMove, pointer, Qt::LeftButton);
                    });
                }
                releases.Measure(frames, [&] {
                    SendMouse(*splitter, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
                });
            }
        }
    }
}

void MainFrameWithCards(benchmark::State& state) {
    for (auto _ : state) {
        SignedInConsole console;
        std::string error;
        if (!console.Start(kWatched, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        CMainFrame& frame = console.Frame();
        frame.raise();
        frame.activateWindow();
        DrawnFrames frames(frame);
        frames.Settle();
        auto& view = dynamic_cast<CHalyxWatchView&>(frame.Watch());
        std::printf("\nframe %dx%d, watch view %dx%d with %zu cards\n", frame.width(),
                    frame.height(), view.width(), view.height(), view.List().Cards().size());

        FrameSeries resizes;
        ResizeFrames(frame, frames, resizes);
        FrameSeries steps;
        FrameSeries releases;
        SplitterFrames(frame, frames, steps, releases);

        std::printf("display server's processor time read from: %s\n", frames.ServerText().c_str());
        resizes.PrintSlowest("resizes", 3);
        releases.PrintSlowest("splitter releases", 3);
        resizes.Report(state, "resize_");
        steps.Report(state, "splitter_step_");
        releases.Report(state, "splitter_release_");
    }
}
BENCHMARK(MainFrameWithCards)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void PrintFrames(const FigureReporter& figures, const char* what, const std::string& prefix) {
    auto figure = [&](const std::string& name) {
        return figures.Counter("MainFrameWithCards", prefix + name);
    };
    auto printPart = [&](const char* part, const std::string& partPrefix) {
        const auto median = figure(partPrefix + "median_ms");
        const auto p95 = figure(partPrefix + "p95_ms");
        const auto worst = figure(partPrefix + "worst_ms");
        if (median && p95 && worst) {
            std::printf("  %s: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms\n", part,
                        *median, *p95, *worst);
        }
    };
    if (const auto frames = figure("frames")) {
        std::printf("%s, %.0f frames:\n", what, *frames);
    }
    printPart("drawn on the display", "");
    printPart("GUI thread's processor time", "cpu_");
    printPart("display server's processor time", "server_");
    PrintGoal(std::string(what) + ", every frame drawn within 16 ms (the worst)",
              figure("worst_ms"), GoalBound::Under, 16.0, "%.2f ms");
}

const BenchGoals kGoals([](const FigureReporter& figures) {
    std::printf("windows painted on: %s\n", WindowPlatformText().c_str());
    PrintFrames(figures, "resize of the frame with 1,001 cards", "resize_");
    PrintFrames(figures, "splitter drag, each step", "splitter_step_");
    PrintFrames(figures, "splitter let go, panes and cards laid out", "splitter_release_");
});

}  // namespace
