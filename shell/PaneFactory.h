#pragma once

#include <functional>
#include <memory>

class CConsoleWndBase;
class CMainFrame;
class QWidget;

// Makes the main frame's panes. The pane classes live in the folders above the shell, so the
// program hands the frame its makers; a pane without a maker is a plain pane of its kind.
struct PaneFactory {
    using Make = std::function<std::unique_ptr<CConsoleWndBase>(CMainFrame& frame)>;

    Make dialer;
    Make history;
    Make messenger;
    Make contacts;
    Make voiceMail;
    // The watch view, a child of parent that also serves the call manager's card calls;
    // without one the frame lists the watched extensions in a plain table.
    std::function<QWidget*(CMainFrame& frame, QWidget* parent)> watchView;
};
