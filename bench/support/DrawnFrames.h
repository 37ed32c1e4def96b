#pragma once

// What the operator sees of a change to a window: the change made, every event it set off for
// that window served (the layout, the queued relayouts, the paint), the paint flushed to the
// display and, on a real display, the display server done drawing it. That span is one frame.
//
// On X11 (Qt's xcb platform, e.g. on Xvfb) the frame ends with a round trip to the X server:
// the server answers requests in order, so its answer means every image sent before it has been
// drawn, and the events the server sent back meanwhile (configure, expose) are served too. On
// Qt's offscreen platform the frame ends once the paint has reached the backing store.

#include <benchmark/benchmark.h>

#include <QObject>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// The platform the windows are painted on, for the benchmark's output: "xcb (display :99)" or
// "offscreen (no display)".
std::string WindowPlatformText();

// Serves Qt's events (and with them the console's message loop) until the condition holds; false
// when the bound, which only a hang reaches, passed first.
bool ServeUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound);

// A frame's figures over a run, in milliseconds.
struct FrameFigures {
    size_t frames = 0;
    double median = 0;
    double p95 = 0;
    double worst = 0;
};
FrameFigures FiguresOf(std::vector<double> milliseconds);
// median_ms, p95_ms, worst_ms and frames as the run's counters (prefix + "median_ms", ...).
void ReportFrames(benchmark::State& state, const std::string& prefix, const FrameFigures& figures);

// Times frames of one top-level window. GUI thread only.
class DrawnFrames final : public QObject {
public:
    explicit DrawnFrames(QWidget& window);
    ~DrawnFrames() override;

    // Makes the change and serves the window until its frame is on the display; the frame's
    // time in milliseconds, also kept in Times().
    double Measure(const std::function<void()>& change);
    // Serves the window until nothing more is pending for it (outside any timed frame).
    void Settle();

    const std::vector<double>& Times() const { return times_; }
    // The GUI thread's processor time in each frame: what is left of a frame's time once the
    // waits (for other programs' turns on a busy machine, the display server, Qt's drawing
    // threads) are taken out.
    const std::vector<double>& ProcessorTimes() const { return processorTimes_; }
    // The display server's processor time in each frame, when the server runs on this machine
    // (an X server on a local socket); empty otherwise. A frame's time is the GUI thread's and
    // the server's processor time plus the waits for their turns.
    const std::vector<double>& ServerTimes() const { return serverTimes_; }
    // Which display server's time ServerTimes() holds: "Xvfb (process 1234)", or why none.
    const std::string& ServerText() const { return serverText_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOurs(QObject* object) const;
    // Serves events until a pass delivers none to the window.
    void ServeUntilQuiet();

    QWidget& window_;
    std::vector<double> times_;
    std::vector<double> processorTimes_;
    std::vector<double> serverTimes_;
    std::string serverText_ = "not known (no X server on a local socket)";
    int serverPid_ = 0;
    long events_ = 0;
};
