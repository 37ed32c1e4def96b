/*
 * Test doubles for the notification area and the taskbar. Each double writes what it is asked into
 * a State struct that the test owns and passes in by reference. The test can read the results
 * there even after the object under test has taken the double over. RecordingArea also lets a test
 * act as the host, by pressing the icon or announcing a restart, through its base class.
 */
#pragma once

#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "desktop/NotificationArea.h"
#include "desktop/TaskbarList.h"

// A notification area that records what the icon asks of it.
class RecordingArea final : public NotificationArea {
public:
    // One balloon request exactly as ShowMessage received it. Requests are appended to
    // State::shown in call order, before any check of visibility.
    struct Message {
        QString title;
        QString text;
        int icon = 0;
        int timeoutMs = 0;
    };
    // available and notices are answers the test sets beforehand. visible, added, toolTip and
    // shown are what the double records.
    struct State {
        bool available = true;
        bool notices = true;
        bool visible = false;
        int added = 0;  // times the icon was put in
        QString toolTip;
        std::vector<Message> shown;
    };

    explicit RecordingArea(State& state) : state_(state) {}
    bool IsAvailable() const override { return state_.available; }
    bool SupportsMessages() const override { return state_.notices; }
    // Showing fails while available is false and leaves visible as it was. Hiding always succeeds.
    // Each successful show adds one to added, so an icon shown at creation and shown again after a
    // return reads 2.
    bool SetVisible(bool visible) override {
        if (visible && !state_.available) {
            return false;
        }
        state_.visible = visible;
        state_.added += visible ? 1 : 0;
        return true;
    }
    void SetIcon(const QIcon&) override {}
    void SetToolTip(const QString& text) override { state_.toolTip = text; }
    bool ShowMessage(const QString& title, const QString& text, int icon, int timeoutMs) override {
        state_.shown.push_back({title, text, icon, timeoutMs});
        // The request is recorded even while the icon is hidden, but it reports success only while
        // visible.
        return state_.visible;
    }
    // Sends code through the base class's Report, the way the host would report a click on the
    // icon.
    void Press(uint32_t code) { Report(code); }
    // The area's host started again.
    void Return() { ReportReturned(); }

private:
    // A reference, so the State must outlive the double.
    State& state_;
};

// A taskbar that records its calls; after failFrom calls went well the rest fail (-1: never).
class RecordingTaskbar final : public TaskbarList {
public:
    struct Call {
        std::string what;
        std::vector<ThumbButton> buttons;
        QString description;
        bool icon = false;
    };
    struct State {
        std::vector<Call> calls;
        int failFrom = -1;
    };

    explicit RecordingTaskbar(State& state) : state_(state) {}
    bool SetThumbImages(const QImage& strip, int pictureSize) override {
        return Record(
            Call{"images " + std::to_string(strip.width()) + "x" + std::to_string(pictureSize),
                 {},
                 QString(),
                 false});
    }
    bool AddThumbButtons(const std::vector<ThumbButton>& buttons) override {
        return Record(Call{"add", buttons, QString(), false});
    }
    bool UpdateThumbButtons(const std::vector<ThumbButton>& buttons) override {
        return Record(Call{"update", buttons, QString(), false});
    }
    bool SetOverlayIcon(const QImage& icon, const QString& description) override {
        return Record({"overlay", {}, description, !icon.isNull()});
    }

private:
    // Every call is recorded, whether it fails or not. With failFrom 2, the first call leaves size
    // 1 and returns true, the second leaves size 2 and returns true, and the third leaves size 3
    // and returns false. With failFrom -1, every call returns true.
    bool Record(Call call) {
        state_.calls.push_back(std::move(call));
        return state_.failFrom < 0 || static_cast<int>(state_.calls.size()) <= state_.failFrom;
    }

    State& state_;
};
