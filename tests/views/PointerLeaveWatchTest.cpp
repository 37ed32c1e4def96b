// A pop-up that follows the pointer goes once the pointer is no longer over its owner, however
// the pointer left.
#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>
#include <memory>

#include "controls/NumberedTimers.h"
#include "popups/PointerLeaveWatch.h"
#include "support/qt/PlacedPointer.h"

namespace {

TEST(PointerLeaveWatch, OverTheOwnerOrItsPopupAndNothingBlocksTheOwner) {
    QWidget frame;
    auto* pane = new QWidget(&frame);
    auto* owner = new QWidget(pane);
    auto* row = new QWidget(owner);
    auto* otherPane = new QWidget(&frame);
    QWidget popup;
    QDialog sheet(&frame);
    struct Case {
        const char* what;
        const QWidget* under;
        const QWidget* modal;
        bool over;
    };
    const Case cases[] = {
        {"on the owner", owner, nullptr, true},
        {"on a widget inside it", row, nullptr, true},
        {"on its pop-up", &popup, nullptr, true},
        {"on another pane", otherPane, nullptr, false},
        {"on the pane around the owner", pane, nullptr, false},
        {"on no window of the program", nullptr, nullptr, false},
        {"on the settings sheet", &sheet, &sheet, false},
        {"on the owner while a modal sheet takes the input", owner, &sheet, false},
        {"on the pop-up while a modal sheet takes the input", &popup, &sheet, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PointerLeaveWatch::IsOver(*owner, &popup, c.under, c.modal), c.over);
    }
    EXPECT_FALSE(PointerLeaveWatch::IsOver(*owner, nullptr, &popup, nullptr))
        << "a pop-up that is not shown holds nothing";

    // An owner inside the modal window itself is not blocked by it.
    QDialog dialog;
    auto* inDialog = new QWidget(&dialog);
    EXPECT_TRUE(PointerLeaveWatch::IsOver(*inDialog, nullptr, inDialog, &dialog));
}

TEST(PointerLeaveWatch, LooksEveryTenthOfASecondAndStopsOnceThePointerHasLeft) {
    QWidget owner;
    owner.setGeometry(100, 100, 200, 150);
    owner.show();
    NumberedTimers timers([](uint32_t) {});
    PlacedPointer pointer;
    pointer.At(owner.mapToGlobal(QPoint(50, 50)));
    PointerLeaveWatch watch(owner, timers, pointer);
    watch.Start();
    EXPECT_EQ(timers.Interval(PointerLeaveWatch::kTimer), PointerLeaveWatch::kIntervalMs);
    EXPECT_FALSE(watch.OnTimer(nullptr)) << "the pointer rests where the watch began";
    EXPECT_TRUE(watch.IsRunning());

    // A jump: no leave, no move over the owner's edge; the next look sees it gone.
    pointer.At(QPoint(-4000, -4000));
    EXPECT_TRUE(watch.OnTimer(nullptr));
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_FALSE(timers.IsRunning(PointerLeaveWatch::kTimer));
}

}  // namespace
