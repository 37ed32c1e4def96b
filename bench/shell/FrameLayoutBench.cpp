// Laying the frame's panes out after a resize and painting them all, with four panes open on
// the four sites and every pane window present: the goal is a frame's time, 16 ms.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "bench/support/BenchGoals.h"
#include "shell/CListenerPane.h"
#include "shell/FrameClientArea.h"
#include "shell/PaneKind.h"
#include "store/WinLayout.h"

namespace {

// A pane of the kind with the pane's sizes: the frame and the layout, not the contents, are
// measured here.
class LayoutPane final : public CListenerPane {
public:
    explicit LayoutPane(int kind) : CListenerPane(kind, nullptr) {
        SetMinSize(300, kind == kPanePhone ? 210 : kind == kPaneSendIm ? 300 : 200);
        SetStretch(kind != kPanePhone);
        SetSizeFollowsSite(kind != kPanePhone && kind != kPaneHistory);
    }
};

void LayoutAndPaintAllPanes(benchmark::State& state) {
    WinLayout layout;
    layout.SetDefaults();
    const struct {
        int kind, site;
        Rect rect;
    } open[] = {{kPaneContacts, 0, {0, 0, 320, 400}},
                {kPaneVoicemail, 2, {0, 406, 320, 900}},
                {kPaneSendIm, 1, {326, 0, 646, 500}},
                {kPanePhone, 3, {326, 506, 646, 716}}};
    layout.SetPaneOn(kPanePhone, 0);
    for (const auto& pane : open) {
        layout.SetPaneOn(pane.kind, 1);
        layout.SetPaneSite(pane.kind, pane.site);
        layout.SetPaneRect(pane.kind, pane.rect);
    }
    FrameClientArea area([&layout] { return &layout; });
    area.SetWatchView(new QWidget);
    for (int kind : {kPaneContacts, kPanePhone, kPaneHistory, kPaneSendIm, kPaneVoicemail}) {
        area.AddPane(new LayoutPane(kind));
    }
    area.resize(1400, 900);
    area.show();
    QImage target(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    bool wide = false;
    for (auto _ : state) {
        // A resize lays the panes out; rendering the area paints every visible pane.
        wide = !wide;
        area.resize(wide ? 1600 : 1400, wide ? 1000 : 900);
        QPainter painter(&target);
        area.render(&painter);
    }
}
BENCHMARK(LayoutAndPaintAllPanes)->Unit(benchmark::kMillisecond);

const BenchGoals kGoals([](const FigureReporter& figures) {
    PrintGoal("layout and paint of every pane within a frame, 16 ms (processor time)",
              Milliseconds(figures.CpuSeconds("LayoutAndPaintAllPanes")), GoalBound::Under, 16.0,
              "%.2f ms");
});

}  // namespace
