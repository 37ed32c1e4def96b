// OK in the settings sheet on a disk where every sync (the fsync a commit waits for) takes 2 s,
// as on an operator's machine with a failing or overloaded disk: how long the GUI thread goes
// without serving its events from the press of OK to the sheet closed with the settings saved,
// as a heartbeat on the GUI thread sees it (a precise 1 ms timer; its longest gap is the longest
// stretch the window did not respond). Each OK changes the directory's search base, which the
// console takes without touching the link.
// Goal: the longest stretch within 50 ms, far below the 2 s of one sync; the GUI thread's longest
// piece of work (its processor time between two turns, whatever other programs took of a busy
// machine meanwhile) and the time until the sheet closed (the disk's, on a thread of the
// settings' own) are printed beside it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/BenchGoals.h"
#include "calls/CCallManager.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "setup/CPropertyPage.h"
#include "setup/CPropertySheet.h"
#include "setup/SettingsCommands.h"
#include "setup/SetupDialogs.h"
#include "start/CHalyxApp.h"
#include "support/SlowDisk.h"
#include "support/qt/ThrowawayApp.h"

#include "../tests/calls/CallManagerDoubles.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSyncTime = std::chrono::seconds(2);
constexpr double kGoalMs = 50;
// Only a hang reaches this.
constexpr auto kBound = std::chrono::seconds(120);

double Ms(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The GUI thread's pulse: the longest gap between two turns of a precise 1 ms timer, and the
// most processor time the thread spent between two turns.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
    }
    void Start() {
        longest_ = Clock::duration::zero();
        mostCpu_ = 0;
        last_ = Clock::now();
        lastCpu_ = ThreadCpuMs();
        timer_.start();
    }
    void Stop() {
        timer_.stop();
        Beat();
    }
    double LongestMs() const { return Ms(longest_); }
    double MostCpuMs() const { return mostCpu_; }

private:
    void Beat() {
        const Clock::time_point now = Clock::now();
        const double cpu = ThreadCpuMs();
        longest_ = std::max(longest_, now - last_);
        mostCpu_ = std::max(mostCpu_, cpu - lastCpu_);
        last_ = now;
        lastCpu_ = cpu;
    }

    QTimer timer_;
    Clock::time_point last_;
    Clock::duration longest_{};
    double lastCpu_ = 0;
    double mostCpu_ = 0;
};

// The console's settings commands over a throwaway profile whose folder is on the slow disk.
class SlowConsole {
public:
    SlowConsole() : disk_(root_) {
        app_ = std::make_unique<CHalyxApp>(ThrowawayAppSetup(root_));
        ready_ = app_->InitInstance();
        manager_ = std::make_unique<CCallManager>();
        ready_ = ready_ && manager_->Create(app_->Loop(), shell_, *app_->GetProfile()->GetConfig());
        SetupWindows::Context context;
        context.app = app_.get();
        context.callManager = manager_.get();
        commands_ = std::make_unique<SettingsCommands>(context);
    }
    ~SlowConsole() {
        commands_.reset();
        manager_.reset();
        app_.reset();
        std::filesystem::remove_all(root_);
    }

    bool Ready() const { return ready_; }

    struct Timed {
        double longestMs = -1;
        double workMs = -1;
        double closedMs = -1;
    };
    // One OK with the disk slow; nothing measured when the OK did not end saved.
    Timed TimeOk(int run) {
        disk_.SetSyncTime(kSyncTime);
        Heartbeat heartbeat;
        bool saved = false;
        Clock::time_point pressed;
        Clock::time_point closed;
        SetupDialogs::HookGuard hooks(commands_->Dialogs(), [&](QDialog& dialog) {
            auto& sheet = static_cast<CPropertySheet&>(dialog);
            sheet.Start();
            sheet.SetActivePage(1);
            if (auto* base = sheet.GetActivePage()->findChild<QLineEdit*>("ldapBase")) {
                base->setText(QString::fromStdString(edit_));
            }
            heartbeat.Start();
            pressed = Clock::now();
            sheet.PressOk();
            const Clock::time_point bound = Clock::now() + kBound;
            while (sheet.IsSaving() && Clock::now() < bound) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            }
            closed = Clock::now();
            heartbeat.Stop();
            saved = sheet.result() == CPropertySheet::kIdOk;
            return sheet.result();
        });
        // The edit the OK writes: a new search base, marked as the page marks it.
        edit_ = "dc=run" + std::to_string(run);
        commands_->OnSettings();
        disk_.SetSyncTime(std::chrono::milliseconds(0));
        if (!saved) {
            return {};
        }
        return {heartbeat.LongestMs(), heartbeat.MostCpuMs(), Ms(closed - pressed)};
    }

private:
    static std::string MakeRoot() {
        char pattern[] = "/tmp/halyx-bench-settings-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made != nullptr ? made : "/tmp";
    }

    std::string root_ = MakeRoot();
    SlowDisk disk_;
    std::unique_ptr<CHalyxApp> app_;
    RecordingShell shell_;
    std::unique_ptr<CCallManager> manager_;
    std::unique_ptr<SettingsCommands> commands_;
    std::string edit_;
    bool ready_ = false;
};

void BM_SettingsOkOnASlowDisk(benchmark::State& state) {
    SlowConsole console;
    if (!console.Ready()) {
        state.SkipWithError("the console could not start");
        return;
    }
    double longest = 0;
    double work = 0;
    double closed = 0;
    int run = 0;
    for (auto _ : state) {
        const SlowConsole::Timed timed = console.TimeOk(++run);
        if (timed.longestMs < 0) {
            state.SkipWithError("the OK was not saved");
            return;
        }
        longest = std::max(longest, timed.longestMs);
        work = std::max(work, timed.workMs);
        closed = std::max(closed, timed.closedMs);
    }
    state.counters["longest_ms"] = longest;
    state.counters["work_ms"] = work;
    state.counters["closed_after_ms"] = closed;
}
BENCHMARK(BM_SettingsOkOnASlowDisk)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

const BenchGoals kGoals([](const FigureReporter& figures) {
    PrintGoal("GUI thread's longest stretch during settings OK, every fsync taking 2 s",
              figures.Counter("BM_SettingsOkOnASlowDisk", "longest_ms"), GoalBound::AtMost, kGoalMs,
              "%.1f ms");
});

}  // namespace
