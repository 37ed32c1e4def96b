/*
 * Drives FrameTaskbar against RecordingTaskbar doubles made by a factory and checks the sequence
 * of taskbar calls it issues: the disconnected overlay, the image list, and the adding or updating
 * of three thumb buttons. OnTaskbarButtonCreated is what makes a taskbar object; without a factory
 * none exists, and every later call does nothing. One RecordingTaskbar::State is shared by every
 * instance the factory makes, so the call log spans re-creation after a failure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/FrameTaskbar.h"
#include "shell/TrayDoubles.h"

namespace {

// Reduces the log to the call kinds, so their order can be compared as one vector.
std::vector<std::string> Whats(const RecordingTaskbar::State& state) {
    std::vector<std::string> whats;
    for (const RecordingTaskbar::Call& call : state.calls) {
        whats.push_back(call.what);
    }
    return whats;
}

FrameTaskbar::Factory FactoryFor(RecordingTaskbar::State& state) {
    // Captures state by reference: the State must outlive the FrameTaskbar, and every instance
    // made records into the same log.
    return [&state] { return std::make_unique<RecordingTaskbar>(state); };
}

TEST(FrameTaskbar, ThisSystemHasNoTaskbarSoNothingIsShown) {
    // Built without a factory, so no taskbar object is ever made. UpdateThumbBar reports false,
    // the overlay request is ignored, and State stays kStateNone.
    FrameTaskbar taskbar;
    taskbar.OnTaskbarButtonCreated(false);
    EXPECT_FALSE(taskbar.HasTaskbar());
    EXPECT_FALSE(taskbar.UpdateThumbBar(true));
    taskbar.ShowDisconnectedOverlay("Halyx is disconnected");
    EXPECT_FALSE(taskbar.IsOverlayShown());
    EXPECT_EQ(taskbar.State(), FrameTaskbar::kStateNone);
}

TEST(FrameTaskbar, StartingDisconnectedShowsTheOverlayAndRegistrationTheButtons) {
    RecordingTaskbar::State state;
    FrameTaskbar taskbar(FactoryFor(state));
    // Made while disconnected: only the overlay is set, with an icon and a description, and the
    // buttons wait.
    taskbar.OnTaskbarButtonCreated(false);
    ASSERT_TRUE(taskbar.HasTaskbar());
    EXPECT_TRUE(taskbar.IsOverlayShown());
    ASSERT_EQ(state.calls.size(), 1u);
    EXPECT_EQ(state.calls[0].description, "Halyx is disconnected");
    EXPECT_TRUE(state.calls[0].icon);

    // Registration done: overlay away, three buttons added, once.
    taskbar.HideDisconnectedOverlay();
    // The first connected update after the overlay is hidden adds the buttons and returns true.
    // The repeat changes nothing and returns false.
    EXPECT_TRUE(taskbar.UpdateThumbBar(true));
    EXPECT_FALSE(taskbar.UpdateThumbBar(true));
    // The first overlay, the cleared overlay (no icon, empty description), the image list, then
    // one add.
    EXPECT_EQ(Whats(state),
              (std::vector<std::string>{"overlay", "overlay", "images 48x16", "add"}));
    EXPECT_FALSE(state.calls[1].icon);
    EXPECT_TRUE(state.calls[1].description.isEmpty());
    const std::vector<TaskbarList::ThumbButton>& added = state.calls[3].buttons;
    ASSERT_EQ(added.size(), 3u);
    const int commands[] = {32887, 32888, 32889};
    const char* tips[] = {"Online", "Away", "Do not disturb"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(added[i].command, commands[i]);
        EXPECT_EQ(added[i].toolTip, tips[i]);
        // Each button's picture is its index into the image list.
        EXPECT_EQ(added[i].picture, i);
        EXPECT_FALSE(added[i].hidden);
    }

    // A lost connection hides them (they stay added) and shows the overlay again.
    EXPECT_TRUE(taskbar.UpdateThumbBar(false));
    taskbar.ShowDisconnectedOverlay("Halyx is disconnected");
    // The second identical overlay request is dropped, so only one more "overlay" call appears.
    taskbar.ShowDisconnectedOverlay("Halyx is disconnected");
    EXPECT_EQ(Whats(state), (std::vector<std::string>{"overlay", "overlay", "images 48x16", "add",
                                                      "images 48x16", "update", "overlay"}));
    EXPECT_TRUE(state.calls[5].buttons[0].hidden);
    EXPECT_EQ(taskbar.State(), 0);
}

TEST(FrameTaskbar, ConnectedWhenTheButtonIsMadeShowsTheButtonsAtOnce) {
    RecordingTaskbar::State state;
    FrameTaskbar taskbar(FactoryFor(state));
    // Made while connected: there is no overlay; the images and the add go out at once, and State
    // is 1.
    taskbar.OnTaskbarButtonCreated(true);
    EXPECT_FALSE(taskbar.IsOverlayShown());
    EXPECT_EQ(Whats(state), (std::vector<std::string>{"images 48x16", "add"}));
    EXPECT_EQ(taskbar.State(), 1);
}

TEST(FrameTaskbar, AFailingTaskbarIsDroppedUntilItsButtonIsMadeAgain) {
    RecordingTaskbar::State state;
    state.failFrom = 1;  // the images go, the buttons fail
    FrameTaskbar taskbar(FactoryFor(state));
    taskbar.OnTaskbarButtonCreated(true);
    // The add fails, so the taskbar object is dropped. HasTaskbar and ButtonsAdded go false, and
    // UpdateThumbBar no longer reaches the object, which is why only two calls are logged.
    EXPECT_FALSE(taskbar.HasTaskbar());
    EXPECT_FALSE(taskbar.ButtonsAdded());
    EXPECT_FALSE(taskbar.UpdateThumbBar(true));
    EXPECT_EQ(state.calls.size(), 2u);

    // The taskbar made the button anew: the buttons are added, not updated.
    state.failFrom = -1;
    // With failures off, a new taskbar button creation makes a fresh instance through the factory.
    // Because ButtonsAdded was reset, the buttons are added rather than updated.
    taskbar.OnTaskbarButtonCreated(true);
    EXPECT_TRUE(taskbar.HasTaskbar());
    EXPECT_EQ(state.calls.back().what, "add");
    EXPECT_EQ(taskbar.State(), 1);
}

}  // namespace
