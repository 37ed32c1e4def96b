#pragma once

#include <string>

class ShutDownHost;
class QString;

// The console's end, in order: the window dims, the link signs out, the exit's writes (the
// layout, the history's last) start on threads of their own; then, a tick of the frame's
// shut-down timer at a time and never blocking the GUI thread, it waits (bounded) for the link,
// an update check and the workers' commands to end and for those writes, saves the
// configuration and closes the window. GUI thread.
class FrameShutDown {
public:
    // The shut-down timer's ticks.
    static constexpr int kIntervalMs = 100;
    // The workers' commands get this many ticks to end once the link has closed.
    static constexpr int kCommandTicks = 50;
    // However the exchange answers, the shut-down saves and closes after this many ticks
    // (10 s), so the console never stays dimmed with nothing saved.
    static constexpr int kLimitTicks = 100;
    // What the exit's writers have left to write (the layout, a clear's rest, the last calls) is
    // waited for a tick at a time up to this many ticks (20 s) in all, the exit's whole bound:
    // the saves then wait for what is left until the bound ends the process.
    static constexpr int kWritesLimitTicks = 200;

    explicit FrameShutDown(ShutDownHost& frame) : frame_(frame) {}

    // The operator chose Exit: the save may ask before it drops anything.
    void OnExit();
    // The shut-down starts, once; nothing happens while the frame is not made or already closes.
    void Begin();
    // One tick of the frame's shut-down timer.
    void OnTick();
    // Saves and closes now, once.
    void Finish();
    bool IsSaved() const { return saved_; }
    // The exit's writes that run on threads of their own are still under way. What the
    // history's writer has done is taken over here.
    bool ExitWritesPending();

private:
    // What the shut-down still waits for on the link's side (the link, an update check, the
    // workers' commands), and which of the exit's writers still writes, for the log: empty when
    // nothing.
    std::string LinkSideUnended() const;
    std::string WritesUnended();
    // The log's line of what did not end in time, and what the shut-down does without it.
    static void TellUnended(const std::string& unended, const char* outcome);
    // Writes the status text on the dimming overlay, shown over the frame for the first text.
    void ShowDimmedText(const QString& text, bool first);

    ShutDownHost& frame_;
    int commandTicks_ = 0;  // ticks of the wait for the workers' commands
    int totalTicks_ = 0;    // every tick since the shut-down began
    bool saved_ = false;
    bool exitChosen_ = false;
};
