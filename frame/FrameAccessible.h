#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <array>

class CMainFrame;

// The main frame as a screen reader reads it: the window, its caption's menu and picture
// buttons (drawn by the frame itself, so they are no widgets) as a menu button and push
// buttons, then its client area. A button's press does what a click on it does; the menu's
// press opens the caption's menu. Both run from the loop, so the listener that asked never waits
// on a window that waits for the operator. GUI thread.
class FrameAccessible final : public QAccessibleWidget {
public:
    // The caption's parts in reading order, left to right: the menu, then the buttons (hide in
    // the tray, minimize, maximize or restore, close).
    static constexpr int kCaptionParts = 5;

    explicit FrameAccessible(CMainFrame* frame);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // The caption changed (its buttons were placed, the frame was maximized or restored):
    // listeners hear of a part whose name changed.
    void CaptionChanged();
    CMainFrame& Frame() const;

protected:
    ~FrameAccessible() override;

private:
    // Made with the frame's interface, deleted with it.
    mutable std::array<QAccessible::Id, kCaptionParts> parts_{};
    std::array<QString, kCaptionParts> told_;
};

// The caption's buttons were placed anew.
void NotifyCaptionChanged(CMainFrame& frame);
