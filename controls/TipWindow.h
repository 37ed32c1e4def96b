#pragma once

#include <QLabel>
#include <QPoint>
#include <QString>

// A tip as the desktop draws its own (the tip colours, font and panel), put up and taken down by
// its owner alone and at once. It never takes the focus, and it is transparent to input: a click
// where it lies goes to the control beneath it. A top-level window owned by the widget it
// explains (and destroyed with it). GUI thread.
class TipWindow final : public QLabel {
    Q_OBJECT

public:
    explicit TipWindow(QWidget* owner);
    ~TipWindow() override;

    // Shows the rich text with its top-left corner at the screen point, kept on the screen.
    void ShowAt(const QPoint& globalPoint, const QString& markup);

protected:
    void paintEvent(QPaintEvent* event) override;
};
