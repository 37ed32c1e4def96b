#include "bench/support/DrawnFrames.h"

#include "bench/support/GuiThreadProbe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <sys/socket.h>

#ifdef HALYX_BENCH_XCB
#include <xcb/xcb.h>
#endif

namespace {

// The process at the other end of the X connection, when the server is on a local socket; 0 when
// it is not known.
int DisplayServerPid() {
#ifdef HALYX_BENCH_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return 0;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(xcb_get_file_descriptor(x11->connection()), SOL_SOCKET, SO_PEERCRED, &peer,
                   &size) != 0) {
        return 0;
    }
    return peer.pid;
#else
    return 0;
#endif
}

// The processor time a process's main thread has used, in milliseconds, from the scheduler's
// own count; negative when it cannot be read.
double MainThreadProcessorMs(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long onCpu = 0;
    if (!(stat >> onCpu)) {
        return -1;
    }
    return static_cast<double>(onCpu) / 1e6;
}

std::string ProcessName(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "the display server" : name;
}

// The X server has drawn everything this process sent it, and its events about that are queued.
void RoundTripToDisplay() {
#ifdef HALYX_BENCH_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
}

}  // namespace

bool ServeUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The wait for events wakes at least this often to look at the bound.
    QTimer tick;
    tick.start(50);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::string WindowPlatformText() {
    const std::string name = QGuiApplication::platformName().toStdString();
    if (name == "xcb") {
        std::string text = "xcb (display " + qEnvironmentVariable("DISPLAY").toStdString() + ")";
#ifndef HALYX_BENCH_XCB
        text += ", built without libxcb: frames end when Qt has sent them, not when drawn";
#endif
        return text;
    }
    if (name == "offscreen") {
        return "offscreen (no display)";
    }
    return name;
}

FrameFigures FiguresOf(std::vector<double> milliseconds) {
    FrameFigures figures;
    figures.frames = milliseconds.size();
    if (milliseconds.empty()) {
        return figures;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const size_t n = milliseconds.size();
    figures.median =
        n % 2 == 1 ? milliseconds[n / 2] : (milliseconds[n / 2 - 1] + milliseconds[n / 2]) / 2;
    // The nearest rank: the frame that 95 in 100 frames do not exceed.
    const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n)));
    figures.p95 = milliseconds[std::max<size_t>(rank, 1) - 1];
    figures.worst = milliseconds.back();
    return figures;
}

void ReportFrames(benchmark::State& state, const std::string& prefix, const FrameFigures& figures) {
    state.counters[prefix + "median_ms"] = figures.median;
    state.counters[prefix + "p95_ms"] = figures.p95;
    state.counters[prefix + "worst_ms"] = figures.worst;
    state.counters[prefix + "frames"] = static_cast<double>(figures.frames);
}

DrawnFrames::DrawnFrames(QWidget& window) : window_(window) {
    qApp->installEventFilter(this);
    const int pid = DisplayServerPid();
    if (pid > 0 && MainThreadProcessorMs(pid) >= 0) {
        serverPid_ = pid;
        serverText_ = ProcessName(pid) + " (process " + std::to_string(pid) + ")";
    }
}

DrawnFrames::~DrawnFrames() {
    qApp->removeEventFilter(this);
}

bool DrawnFrames::IsOurs(QObject* object) const {
    if (object->isWidgetType()) {
        return static_cast<QWidget*>(object)->window() == &window_;
    }
    return object->isWindowType() && object == window_.windowHandle();
}

bool DrawnFrames::eventFilter(QObject* watched, QEvent* event) {
    // Timers run on their own clock; what a change sets off arrives as other events.
    if (event->type() != QEvent::Timer && IsOurs(watched)) {
        ++events_;
    }
    return false;
}

void DrawnFrames::ServeUntilQuiet() {
    // Bounded: a window that never stops asking for work would otherwise hold the run for ever.
    for (int pass = 0; pass < 10000; ++pass) {
        const long before = events_;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (events_ == before) {
            return;
        }
    }
}

void DrawnFrames::Settle() {
    for (int round = 0; round < 100; ++round) {
        ServeUntilQuiet();
        const long before = events_;
        RoundTripToDisplay();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (events_ == before) {
            return;
        }
    }
}

double DrawnFrames::Measure(const std::function<void()>& change) {
    const double serverStart = serverPid_ > 0 ? MainThreadProcessorMs(serverPid_) : -1;
    const double processorStart = GuiThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    change();
    Settle();
    const auto end = std::chrono::steady_clock::now();
    processorTimes_.push_back(GuiThreadCpuMs() - processorStart);
    if (serverStart >= 0) {
        const double serverEnd = MainThreadProcessorMs(serverPid_);
        if (serverEnd >= serverStart) {
            serverTimes_.push_back(serverEnd - serverStart);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    times_.push_back(ms);
    return ms;
}
