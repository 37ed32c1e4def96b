#pragma once

#include "shell/CListenerPane.h"

// A pane of a kind whose own window is not part of this build: it shows the pane's frame and
// title, docks, activates and closes like any pane, and takes no numbers and no events.
class CPlaceholderPane : public CListenerPane {
    Q_OBJECT

public:
    explicit CPlaceholderPane(int kind, QWidget* parent = nullptr);

    // A widget shown in the content area below the title (the frame's connection status line
    // while the dialer has no pane of its own).
    void SetContent(QWidget* content);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceContent();

    QWidget* content_ = nullptr;  // a child of the pane
};
