#pragma once

#include <QObject>

class QWidget;

// Makes every tip window of the application transparent to input while it is installed. The
// desktop hands a click to the window under the pointer: a tip lying over a neighbouring control
// would take the click meant for that control and only close itself. The X server takes the
// window's input shape only once the window is mapped (a flag given when the window is made does
// not reach it), so the flag is set from the loop right after the tip shows. GUI thread.
class TransparentTips final : public QObject {
    Q_OBJECT

public:
    // Watches the application's windows until destroyed.
    explicit TransparentTips(QObject* parent = nullptr);
    ~TransparentTips() override;

    // Lets clicks through this tip window now; nothing for a hidden one or another kind of window.
    static void LetClicksThrough(QWidget* tip);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
