// The watch view under load, against the test exchange on loopback: 1,000 watched extensions,
// signed in and subscribed the way the console does it, then 200 dialog and presence events a
// second, which reach the real watch view and are painted by the event loop as in the program.
// The view is a window on the display when there is one (Xvfb's too), on Qt's offscreen platform
// otherwise; the goals say which.
// Figures (goals in brackets):
//   visible_p50_ms, visible_p95_ms  from the exchange writing an event for a card wholly in the
//                               view to that card's picture painted anew by the event loop, not
//                               yet drawn by the display server (under 5 ms median, within one
//                               frame, 16 ms, at the 95th percentile)
//   hidden_p50_ms, hidden_p95_ms  the same for a card out of sight (or cut by the view's edge), up
//                               to the card's update handled (under 16 ms at the 95th percentile)
//   gui_p50_ms, gui_p95_ms      the GUI thread's time for one card update, painting left out
//   scroll_max_ms, scroll_p95_ms one wheel step of the card list until the view is drawn on the
//                               display (every frame under 16 ms)
//   hwm_MB                      the process's resident high-water mark (under 120 MB)
// The queue pop-up under load: a watched queue with 1,000 callers, its pop-up open as when the
// pointer rests on the card, and 200 changes of its callers a second for 10 s (one leaves, one
// joins, in turn), each its own event from the exchange.
//   queue_lag_p50_ms, queue_lag_max_ms  from the exchange writing a change to the card and the
//                               pop-up having taken it (the longest under 250 ms)
//   queue_most_cpu_ms, queue_longest_ms  the GUI thread's longest piece of work (its processor
//                               time; within one frame, 16 ms) and its longest stretch without a
//                               turn of its event loop, as the GUI thread's probe sees them
//   queue_agree                 1 when the card's queue and the pop-up show the same callers at
//                               the end
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QRegion>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchGoals.h"
#include "bench/support/DrawnFrames.h"
#include "bench/support/GuiThreadProbe.h"
#include "calls/CCallManager.h"
#include "calls/CardViewServices.h"
#include "calls/DialerServices.h"
#include "calls/ShellServices.h"
#include "cards/CCardContainerWnd.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CQueueInfoWnd.h"
#include "platform/qt/QtMessageLoop.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "support/TestExchange.h"
#include "watch/ExtensionType.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kWatched = 1000;
constexpr int kFirstExtension = 3000;
constexpr int kEventsPerSecond = 200;
constexpr int kEvents = 2000;
constexpr int kScrollFrames = 200;
constexpr char kCall[] = "Services.CallProcessingService.";

double Ms(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
    return values[index];
}

// A figure of /proc/self/status in megabytes: "VmRSS:" resident now, "VmHWM:" its high-water mark.
double StatusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(key.size())) / 1024.0;
        }
    }
    return 0;
}

// The card view as the call manager reaches it. Each card update is timed on the GUI thread and
// matched to the event the exchange wrote for that extension: a card out of sight is done once
// its update is handled, a card on screen once the event loop has painted it (the card asks for
// the paint as the program does; nothing here forces one).
class TimingCardView final : public QObject, public CardViewServices {
public:
    explicit TimingCardView(CHalyxWatchView& view) : view_(view) {}

    int AddCard(WatchedPhone& phone) override { return view_.AddCard(phone); }
    void RemoveCard(WatchedPhone& phone) override { view_.RemoveCard(phone); }
    void RemoveAllCards() override { view_.RemoveAllCards(); }
    bool HasCard(const WatchedPhone& phone) const override { return view_.HasCard(phone); }
    void SyncCards() override { view_.SyncCards(); }
    void ModifyCard(WatchedPhone& phone) override { view_.ModifyCard(phone); }
    void UpdateCallState(WatchedPhone& phone) override {
        Timed(phone, [&] { view_.UpdateCallState(phone); });
    }
    void RenderCard(WatchedPhone& phone) override { view_.RenderCard(phone); }
    void SetPresence(WatchedPhone& phone) override {
        Timed(phone, [&] { view_.SetPresence(phone); });
    }
    void RefreshCard(WatchedPhone& phone) override { view_.RefreshCard(phone); }

    // Watches the paints of every card from now on.
    void WatchPaints() {
        for (const auto& card : view_.List().Cards()) {
            card->installEventFilter(this);
        }
    }

    // The feeder thread: the exchange is about to write an event for the extension.
    void Expect(const std::string& number) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_[number] = Clock::now();
    }
    // Events not yet handled, or handled for a card on screen and not yet painted.
    size_t Pending() {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_.size() + awaitingPaint_.size();
    }

    std::vector<double> visible;
    std::vector<double> hidden;
    std::vector<double> guiTimes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        auto* card = static_cast<CHalyxCard*>(watched);
        // The card paints here, inside the frame the event loop is drawing; the time is taken
        // once its picture is done.
        static_cast<QObject*>(card)->event(event);
        const Clock::time_point painted = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = awaitingPaint_.find(card);
        if (found != awaitingPaint_.end()) {
            visible.push_back(Ms(painted - found->second));
            awaitingPaint_.erase(found);
        }
        return true;
    }

private:
    template <class Run>
    void Timed(WatchedPhone& phone, Run run) {
        CHalyxCard* card = view_.List().FindCard(phone);
        const Clock::time_point start = Clock::now();
        run();
        const Clock::time_point end = Clock::now();
        guiTimes.push_back(Ms(end - start));
        // Wholly on screen: a card cut by the view's edge may have its change out of sight.
        const bool onScreen =
            card != nullptr && card->isVisible() && card->visibleRegion() == QRegion(card->rect());
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = pending_.find(phone.number);
        if (found == pending_.end()) {
            return;
        }
        if (onScreen) {
            // An earlier event of the card still waiting for its paint is shown by the same one.
            awaitingPaint_.emplace(card, found->second);
        } else {
            hidden.push_back(Ms(end - found->second));
        }
        pending_.erase(found);
    }

    CHalyxWatchView& view_;
    std::mutex mutex_;
    std::map<std::string, Clock::time_point> pending_;
    std::map<const CHalyxCard*, Clock::time_point> awaitingPaint_;
};

// The frame as the call manager sees it: the watch view and a status line for a dialer.
// The phone pane is not measured here: it takes the call manager's calls and shows nothing.
class QuietDialer final : public DialerServices {
public:
    const std::string& GetStatusText() const override { return text_; }
    void SetStatusText(const std::string& text) override { text_ = text; }
    void SetStatusTextColor(uint32_t, uint32_t, uint32_t) override {}
    int32_t GetActiveGuiID() const override { return activeGuiId_; }
    void SetActiveGuiID(int32_t guiId) override { activeGuiId_ = guiId; }
    void UpdateConnectionState(int32_t) override {}
    void FinalizeCall(CallRecord&) override {}
    void EnableCallControls() override {}
    void SetCallControlsState(CallRecord&, int) override {}
    void DrawGuiCall(int32_t) override {}
    void UpdateGuiCall(int32_t, const std::string&, const std::string&) override {}
    void SetBargeinCall(int32_t) override {}
    void RebindGuiCall(CallRecord&) override {}
    void SetGuiCallStatus(int32_t, const std::string&) override {}
    void OnCallHoldResult(CallRecord&, int) override {}
    void UpdateLineStatus(int, bool) override {}
    void OnDlgEvent(const DialogInfo&) override {}
    void OnCallTableEmptied() override {}

private:
    std::string text_;
    int32_t activeGuiId_ = 0;
};

class BenchShell final : public ShellServices {
public:
    explicit BenchShell(CardViewServices& cards) : cards_(cards) {}
    DialerServices& Dialer() override { return status_; }
    CardViewServices& CardView() override { return cards_; }
    bool IsClosing() const override { return false; }
    void StartReconnectTimer(uint32_t) override {}
    bool WantsBalloonTimer() const override { return false; }
    void StartBalloonTimer(uint32_t) override {}
    void UpdateThumbBar(bool) override {}
    bool HasTaskbar() const override { return false; }
    bool IsDisconnectedOverlayShown() const override { return false; }
    void ShowDisconnectedOverlay(const std::string&) override {}
    void RemoveDisconnectedOverlay() override {}
    void ShowBalloonTip(const std::string&, const std::string&, int, int) override {}
    void ClearHistory(int) override {}
    void ReloadMessengerHistory() override {}

private:
    CardViewServices& cards_;
    QuietDialer status_;
};

// Serves Qt's event loop (and with it the console's message loop) until done holds or the
// bound, which only a hang reaches, has passed.
bool ServeUntil(const std::function<bool()>& done, int seconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

std::string Number(int i) {
    return std::to_string(kFirstExtension + i);
}

json Extension(const std::string& number, const std::string& name) {
    return {{"Ext", number},
            {"Display", name},
            {"SipAddress", number + "@127.0.0.1"},
            {"Type", 1},
            {"Line", 0}};
}

void WatchCardsUnderLoad(benchmark::State& state) {
    for (auto _ : state) {
        TestExchange exchange;
        TestExchangeOptions options;
        options.scenario = json::parse(R"({"users": {"200": "secret"},
            "rules": [{"method": "subscribe", "action": "answer", "values": [true, 0]}]})");
        if (!exchange.Start(options)) {
            state.SkipWithError(
                ("the test exchange did not start: " + exchange.LastError()).c_str());
            return;
        }
        WinConfig config(static_cast<WinProfile*>(nullptr));
        HudConfig& hud = config.GetHudConfig();
        hud.username = "200";
        hud.queueSipPhone = "200";
        hud.password = "secret";
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange.Port();
        hud.requestTimeout = 60;
        for (int i = 0; i < kWatched; ++i) {
            WatchExtension entry;
            entry.extension = Number(i);
            entry.type = 1;
            hud.watchExtensions.push_back(entry);
        }

        QtMessageLoop loop;
        // The manager goes first, before the views it calls.
        std::unique_ptr<CCallManager> owned;
        CHalyxWatchView view([&owned] { return owned ? owned->FindLine(0) : nullptr; });
        view.resize(1200, 800);
        CardEnvironment environment;
        environment.config = &hud;
        view.SetEnvironment(environment);
        view.show();
        TimingCardView cards(view);
        BenchShell shell(cards);
        owned = std::make_unique<CCallManager>();
        CCallManager& manager = *owned;
        if (!manager.Create(loop, shell, config)) {
            state.SkipWithError("the call manager was not created");
            return;
        }
        manager.RefreshConfigCopy();
        const int since = exchange.NextIndex();
        manager.Connect();
        if (!ServeUntil([&] { return manager.RegistrationState() == 1; }, 60)) {
            state.SkipWithError("no sign-in");
            return;
        }
        auto extList = exchange.WaitDocument({{"method", "subscribe"}}, since, 60000);
        json entries = json::array({Extension("200", "Operator")});
        for (int i = 0; i < kWatched; ++i) {
            entries.push_back(Extension(Number(i), "Watched " + Number(i)));
        }
        if (!extList || !exchange.Notify(std::string(kCall) + "extlistarrived",
                                         json::array({extList->id, entries}))) {
            state.SkipWithError("no extension list");
            return;
        }
        const bool subscribed = ServeUntil(
            [&] {
                HudLine* line = manager.FindLine(0);
                if (line == nullptr || view.List().Cards().size() < kWatched + 1) {
                    return false;
                }
                for (int i = 0; i < kWatched; ++i) {
                    WatchedPhone* phone = manager.FindLinePhone(*line, Number(i));
                    if (phone == nullptr || phone->dialogSubscribed == 0 ||
                        phone->presenceSubscribed == 0) {
                        return false;
                    }
                }
                return true;
            },
            120);
        if (!subscribed) {
            state.SkipWithError("the extensions were not all subscribed");
            return;
        }
        std::map<std::string, std::string> dialogIds;
        std::map<std::string, std::string> presenceIds;
        for (const RecordedDocument& doc : exchange.Documents({{"method", "subscribe"}}, since)) {
            if (doc.params.size() > 2) {
                const std::string number = doc.params[2].value("extension", "");
                (doc.params[1] == 3 ? dialogIds : presenceIds)[number] = doc.id;
            }
        }
        // The first paint of the whole window is over before the events are timed.
        view.repaint();
        QApplication::processEvents();
        cards.WatchPaints();
        const double setUpMegabytes = StatusMegabytes("VmRSS:");

        // The feeder: one event every 5 ms, each extension in turn, so an extension's events
        // lie 5 s apart; three in four are dialogs (ringing, talking, ended), the rest presence.
        std::atomic<bool> fed{false};
        std::atomic<int> failures{0};
        std::thread feeder([&] {
            const char* statuses[] = {"Online", "Away", "DND", "Busy", "Lunch"};
            std::map<std::string, int> step;
            const Clock::time_point start = Clock::now();
            for (int k = 0; k < kEvents; ++k) {
                std::this_thread::sleep_until(
                    start + std::chrono::microseconds(k * 1000000 / kEventsPerSecond));
                const std::string number = Number((k * 7) % kWatched);
                const int n = step[number]++;
                cards.Expect(number);
                bool sent = false;
                if (k % 4 == 3) {
                    sent =
                        exchange.Notify(std::string(kCall) + "prslistarrived",
                                        json::array({json{{"Status", statuses[n % 5]}, {"DND", 0}},
                                                     presenceIds[number]}));
                } else {
                    const int dialogState = n % 3 == 0 ? 1 : n % 3 == 1 ? 4 : 3;
                    json dialog = {{"CallID", std::to_string(100000 + k / 3)},
                                   {"CallType", 0},
                                   {"DlgState", dialogState},
                                   {"Dir", 0},
                                   {"CallState", 1},
                                   {"Remote", "\"Caller\" <sip:555" + number + "@127.0.0.1>"},
                                   {"Local", "sip:" + number + "@127.0.0.1"}};
                    if (dialogState == 3) {
                        dialog["Event"] = 4;
                    }
                    sent = exchange.Notify(std::string(kCall) + "dlgarrived",
                                           json::array({dialogIds[number], json::array({dialog})}));
                }
                if (!sent) {
                    ++failures;
                }
            }
            fed = true;
            // Wakes the GUI thread's wait.
            QMetaObject::invokeMethod(
                qApp, [] {}, Qt::QueuedConnection);
        });
        const bool handled = ServeUntil([&] { return fed && cards.Pending() == 0; }, 120);
        feeder.join();
        if (!handled || failures != 0) {
            state.SkipWithError("events went missing");
            return;
        }

        // Scrolling: wheel steps down the list and back, each until the view is drawn.
        DrawnFrames drawn(view);
        drawn.Settle();
        CCardContainerWnd& container = view.Container();
        int direction = -120;
        for (int i = 0; i < kScrollFrames; ++i) {
            int refused = 0;
            drawn.Measure([&] { refused = container.OnMouseWheel(direction); });
            if (refused != 0) {
                break;
            }
            if (i == kScrollFrames / 2) {
                direction = -direction;
            }
        }
        const std::vector<double>& frames = drawn.Times();

        auto& figures = state.counters;
        figures["visible_p50_ms"] = Percentile(cards.visible, 0.5);
        figures["visible_p95_ms"] = Percentile(cards.visible, 0.95);
        figures["hidden_p50_ms"] = Percentile(cards.hidden, 0.5);
        figures["hidden_p95_ms"] = Percentile(cards.hidden, 0.95);
        figures["gui_p50_ms"] = Percentile(cards.guiTimes, 0.5);
        figures["gui_p95_ms"] = Percentile(cards.guiTimes, 0.95);
        figures["scroll_p95_ms"] = Percentile(frames, 0.95);
        figures["scroll_max_ms"] = Percentile(frames, 1.0);
        figures["rss_MB"] = StatusMegabytes("VmRSS:");
        figures["hwm_MB"] = StatusMegabytes("VmHWM:");
        std::printf(
            "\n%d cards, %d events at %d/s: %zu to cards in view, painted p50 %.2f ms, p95 "
            "%.2f ms; %zu to cards out of sight, handled p50 %.2f ms, p95 %.2f ms; GUI thread per "
            "card update p50 %.2f ms, p95 %.2f ms; scrolling p95 %.2f ms, max %.2f ms over %zu "
            "frames; resident %.0f MB after sign-in, %.0f MB at the end, high-water mark %.0f MB\n",
            kWatched, kEvents, kEventsPerSecond, cards.visible.size(),
            static_cast<double>(figures["visible_p50_ms"]),
            static_cast<double>(figures["visible_p95_ms"]), cards.hidden.size(),
            static_cast<double>(figures["hidden_p50_ms"]),
            static_cast<double>(figures["hidden_p95_ms"]),
            static_cast<double>(figures["gui_p50_ms"]), static_cast<double>(figures["gui_p95_ms"]),
            static_cast<double>(figures["scroll_p95_ms"]),
            static_cast<double>(figures["scroll_max_ms"]), frames.size(), setUpMegabytes,
            static_cast<double>(figures["rss_MB"]), static_cast<double>(figures["hwm_MB"]));

        manager.Disconnect(true, true);
        ServeUntil([&] { return manager.Connection().IsDisconnected(); }, 30);
        manager.WaitForCommands(30000);
        manager.DestroyWindow();
    }
}
BENCHMARK(WatchCardsUnderLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

constexpr int kQueueCallers = 1000;
constexpr int kQueueChanges = 2000;
constexpr char kQueue[] = "3000";

// The card view as the call manager reaches it, noting for each change of the queue how long
// after the exchange wrote it the card and its pop-up took it.
class LaggingCardView final : public CardViewServices {
public:
    explicit LaggingCardView(CHalyxWatchView& view) : view_(view) {}

    int AddCard(WatchedPhone& phone) override { return view_.AddCard(phone); }
    void RemoveCard(WatchedPhone& phone) override { view_.RemoveCard(phone); }
    void RemoveAllCards() override { view_.RemoveAllCards(); }
    bool HasCard(const WatchedPhone& phone) const override { return view_.HasCard(phone); }
    void SyncCards() override { view_.SyncCards(); }
    void ModifyCard(WatchedPhone& phone) override { view_.ModifyCard(phone); }
    void UpdateCallState(WatchedPhone& phone) override {
        view_.UpdateCallState(phone);
        std::lock_guard<std::mutex> lock(mutex_);
        if (phone.number == kQueue && !written_.empty()) {
            lags.push_back(Ms(Clock::now() - written_.front()));
            written_.pop_front();
        }
    }
    void RenderCard(WatchedPhone& phone) override { view_.RenderCard(phone); }
    void SetPresence(WatchedPhone& phone) override { view_.SetPresence(phone); }
    void RefreshCard(WatchedPhone& phone) override { view_.RefreshCard(phone); }

    // The feeder thread: the exchange is about to write a change of the queue.
    void Expect() {
        std::lock_guard<std::mutex> lock(mutex_);
        written_.push_back(Clock::now());
    }
    size_t Pending() {
        std::lock_guard<std::mutex> lock(mutex_);
        return written_.size();
    }

    std::vector<double> lags;

private:
    CHalyxWatchView& view_;
    std::mutex mutex_;
    std::deque<Clock::time_point> written_;
};

json QueueCaller(int call, int dialogState) {
    json dialog = {{"CallID", std::to_string(500000 + call)},
                   {"CallType", 0},
                   {"DlgState", dialogState},
                   {"Dir", 0},
                   {"CallState", 1},
                   {"Remote", "\"Caller " + std::to_string(call) +
                                  "\" <sip:" + std::to_string(60000 + call) + "@127.0.0.1>"},
                   {"Local", std::string("sip:") + kQueue + "@127.0.0.1"}};
    if (dialogState == 3) {
        dialog["Event"] = 4;
    }
    return dialog;
}

void QueuePopupUnderLoad(benchmark::State& state) {
    for (auto _ : state) {
        TestExchange exchange;
        TestExchangeOptions options;
        options.scenario = json::parse(R"({"users": {"200": "secret"},
            "rules": [{"method": "subscribe", "action": "answer", "values": [true, 0]}]})");
        if (!exchange.Start(options)) {
            state.SkipWithError(
                ("the test exchange did not start: " + exchange.LastError()).c_str());
            return;
        }
        WinConfig config(static_cast<WinProfile*>(nullptr));
        HudConfig& hud = config.GetHudConfig();
        hud.username = "200";
        hud.queueSipPhone = "200";
        hud.password = "secret";
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange.Port();
        hud.requestTimeout = 60;
        WatchExtension queueEntry;
        queueEntry.extension = kQueue;
        queueEntry.type = kExtAcdGroup;
        hud.watchExtensions.push_back(queueEntry);

        QtMessageLoop loop;
        std::unique_ptr<CCallManager> owned;
        CHalyxWatchView view([&owned] { return owned ? owned->FindLine(0) : nullptr; });
        view.resize(1200, 800);
        CardEnvironment environment;
        environment.config = &hud;
        view.SetEnvironment(environment);
        view.show();
        LaggingCardView cards(view);
        BenchShell shell(cards);
        owned = std::make_unique<CCallManager>();
        CCallManager& manager = *owned;
        if (!manager.Create(loop, shell, config)) {
            state.SkipWithError("the call manager was not created");
            return;
        }
        manager.RefreshConfigCopy();
        const int since = exchange.NextIndex();
        manager.Connect();
        if (!ServeUntil([&] { return manager.RegistrationState() == 1; }, 60)) {
            state.SkipWithError("no sign-in");
            return;
        }
        auto extList = exchange.WaitDocument({{"method", "subscribe"}}, since, 60000);
        json queue = Extension(kQueue, "Sales queue");
        queue["Type"] = kExtAcdGroup;
        if (!extList ||
            !exchange.Notify(
                std::string(kCall) + "extlistarrived",
                json::array({extList->id, json::array({Extension("200", "Operator"), queue})}))) {
            state.SkipWithError("no extension list");
            return;
        }
        WatchedPhone* phone = nullptr;
        if (!ServeUntil(
                [&] {
                    HudLine* line = manager.FindLine(0);
                    phone = line != nullptr ? manager.FindLinePhone(*line, kQueue) : nullptr;
                    return phone != nullptr && phone->dialogSubscribed != 0 &&
                           view.List().FindCard(*phone) != nullptr;
                },
                60)) {
            state.SkipWithError("the queue was not subscribed");
            return;
        }
        std::string dialogId;
        for (const RecordedDocument& doc : exchange.Documents({{"method", "subscribe"}}, since)) {
            if (doc.params.size() > 2 && doc.params[1] == 3) {
                dialogId = doc.id;
            }
        }
        json waiting = json::array();
        for (int call = 0; call < kQueueCallers; ++call) {
            waiting.push_back(QueueCaller(call, 4));
        }
        if (!exchange.Notify(std::string(kCall) + "dlgarrived", json::array({dialogId, waiting})) ||
            !ServeUntil([&] { return phone->calls.size() == kQueueCallers; }, 60)) {
            state.SkipWithError("the queue's callers did not arrive");
            return;
        }
        // The pointer rests on the card: its pop-up opens.
        CHalyxCard& card = *view.List().FindCard(*phone);
        card.OnTimer(CHalyxCard::kQueueTimer);
        CQueueInfoWnd& popup = view.List().QueuePopup();
        if (!ServeUntil([&] { return popup.IsShown() && popup.AnimationFrame() < 0; }, 30)) {
            state.SkipWithError("the queue pop-up did not open");
            return;
        }

        // The feeder: a change every 5 ms, the longest waiting caller leaving and a new one
        // joining in turn.
        GuiThreadProbe probe;
        probe.Start();
        std::atomic<bool> fed{false};
        std::atomic<int> failures{0};
        std::thread feeder([&] {
            const Clock::time_point start = Clock::now();
            for (int k = 0; k < kQueueChanges; ++k) {
                std::this_thread::sleep_until(
                    start + std::chrono::microseconds(k * 1000000 / kEventsPerSecond));
                const json dialog =
                    k % 2 == 0 ? QueueCaller(k / 2, 3) : QueueCaller(kQueueCallers + k / 2, 4);
                cards.Expect();
                if (!exchange.Notify(std::string(kCall) + "dlgarrived",
                                     json::array({dialogId, json::array({dialog})}))) {
                    ++failures;
                }
            }
            fed = true;
            QMetaObject::invokeMethod(
                qApp, [] {}, Qt::QueuedConnection);
        });
        const bool handled = ServeUntil([&] { return fed && cards.Pending() == 0; }, 300);
        feeder.join();
        // What the last changes set off is painted.
        QApplication::processEvents();
        probe.Stop();
        if (!handled || failures != 0) {
            state.SkipWithError("changes went missing");
            return;
        }
        QueueCallerMap shown;
        phone->FillQueueCallerMap(shown);
        bool agree = popup.IsShown() && popup.Callers().size() == shown.size();
        for (size_t i = 0; agree && i < shown.size(); ++i) {
            agree = popup.Callers()[i].remoteParty == shown[i].remoteParty &&
                    popup.Callers()[i].talkStart == shown[i].talkStart;
        }
        probe.Report(state, "queue_");
        state.counters["queue_lag_p50_ms"] = Percentile(cards.lags, 0.5);
        state.counters["queue_lag_max_ms"] = Percentile(cards.lags, 1.0);
        state.counters["queue_agree"] = agree ? 1 : 0;

        popup.Close();
        manager.Disconnect(true, true);
        ServeUntil([&] { return manager.Connection().IsDisconnected(); }, 30);
        manager.WaitForCommands(30000);
        manager.DestroyWindow();
    }
}
BENCHMARK(QueuePopupUnderLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

const BenchGoals kGoals([](const FigureReporter& figures) {
    auto figure = [&figures](const char* name) {
        return figures.Counter("WatchCardsUnderLoad", name);
    };
    std::printf("windows painted on: %s\n", WindowPlatformText().c_str());
    PrintGoal("event to its card in view painted (picture done, not yet drawn), median under 5 ms",
              figure("visible_p50_ms"), GoalBound::Under, 5, "%.2f ms");
    PrintGoal(
        "event to its card in view painted (picture done, not yet drawn), 95th percentile within "
        "a frame (16 ms)",
        figure("visible_p95_ms"), GoalBound::Under, 16, "%.2f ms");
    PrintGoal("event to its card out of sight handled, 95th percentile under 16 ms",
              figure("hidden_p95_ms"), GoalBound::Under, 16, "%.2f ms");
    PrintGoal("every wheel step drawn within 16 ms (the worst)", figure("scroll_max_ms"),
              GoalBound::Under, 16, "%.2f ms");
    PrintGoal("resident high-water mark (VmHWM) under 120 MB", figure("hwm_MB"), GoalBound::Under,
              120, "%.0f MB");

    const auto queue = [&figures](const char* name) {
        return figures.Counter("QueuePopupUnderLoad", name);
    };
    if (const auto p50 = queue("queue_lag_p50_ms")) {
        std::printf(
            "open queue pop-up, 1,000 callers, 200 changes a second: a change taken %.2f ms "
            "after the exchange wrote it (median); the GUI thread's longest stretch %.1f ms\n",
            *p50, queue("queue_longest_ms").value_or(0));
    }
    PrintGoal("open queue pop-up under 200 changes a second: every change taken within 250 ms",
              queue("queue_lag_max_ms"), GoalBound::Under, 250, "%.1f ms");
    PrintGoal(
        "open queue pop-up under 200 changes a second: the GUI thread's longest piece of work "
        "within one frame (16 ms)",
        queue("queue_most_cpu_ms"), GoalBound::Under, 16, "%.1f ms");
    PrintGoal("open queue pop-up under 200 changes a second: no GUI-thread stall over 250 ms",
              queue("queue_stalls"), GoalBound::AtMost, 0, "%.0f");
    PrintGoal("the card and the pop-up show the same callers after the storm", queue("queue_agree"),
              GoalBound::AtLeast, 1, "%.0f");
});

}  // namespace
