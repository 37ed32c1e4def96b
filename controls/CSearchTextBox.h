#pragma once

#include <QColor>

#include "controls/CHalyxEdit.h"

// The contacts pane's search box: a frame that turns green once the pointer passes over it and
// stays so until the pane clears it.
class CSearchTextBox : public CHalyxEdit {
    Q_OBJECT

public:
    static inline const QColor kHoverFrame{37, 133, 96};
    static inline const QColor kFrame{131, 141, 166};

    explicit CSearchTextBox(QWidget* parent = nullptr);

    void DrawFrame(QPainter& painter) override;
    // The pane clears the hover look when the pointer has left and the box has no focus.
    void SetHover(bool hover);
    // Selects the whole text, so that what is typed next replaces it.
    void SelectText();

protected:
    void OnPointerOver() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
