#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "controls/CHalyxScrollBar.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "platform/TargetHandle.h"
#include "platform/qt/PointerSource.h"

class CContactStore;

// The contacts pane's list: the drawing tree and its skinned scroll bar at the right edge, the
// scroll bar's codes and the wheel turned into a scroll position, and the search over the
// store's current source. GUI thread.
class CHalyxContactsList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kControlId = 1086;
    static constexpr int kScrollBarId = 1087;
    static constexpr int kScrollBarWidth = 10;
    static constexpr int kWheelStep = 5;

    // pointer: where the tree reads the pointer (outlives the list).
    explicit CHalyxContactsList(QWidget* parent = nullptr,
                                const PointerSource& pointer = PointerSource::Screen());
    ~CHalyxContactsList() override;

    // store may be null (no profile): the list stays empty. kind: the pane's kind, read at every
    // layout (pictures and taller rows for kinds 1 and 2).
    bool Create(CContactStore* store, std::function<int()> kind, const TargetHandle& mainWindow);

    // Rebuilds the rows and repaints the tree.
    void Refresh();
    void Search(const std::string& text);
    // The scroll bar's codes; a non-zero position with a line code is the wheel's 5-pixel step.
    void OnVScroll(int code, int position);
    void Wheel(int delta);

    CContactStore* Store() const { return store_; }
    int Kind() const { return kind_ ? kind_() : 1; }
    bool FilterActive() const { return filterActive_; }
    CHalyxScrollBar* ScrollBar() const { return bar_; }
    CHalyxContactsTreeCtrl* Tree() const { return tree_; }
    const TargetHandle& MainWindow() const { return mainWindow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CContactStore* store_ = nullptr;
    std::function<int()> kind_;
    TargetHandle mainWindow_;
    bool filterActive_ = false;
    QPointer<CHalyxScrollBar> bar_;
    const PointerSource& pointer_;
    QPointer<CHalyxContactsTreeCtrl> tree_;
};
