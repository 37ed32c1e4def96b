#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// What the card area shows while the console is not set up (the wizard never finished, no
// exchange to connect to, or settings that could not be read): a line that says so and a button
// that opens the settings. It keeps
// itself in the middle of the area it lies on. GUI thread.
class SetUpNotice final : public QWidget {
    Q_OBJECT

public:
    // area: the card area the notice lies on (its parent); openSettings runs on the button.
    SetUpNotice(QWidget* area, std::function<void()> openSettings);
    ~SetUpNotice() override;

    QLabel* Line() const { return line_; }
    // The line says the settings could not be read rather than that nothing is set up.
    void SayUnread(bool unread);
    QPushButton* Button() const { return button_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    std::function<void()> openSettings_;
    QLabel* line_ = nullptr;         // child
    QPushButton* button_ = nullptr;  // child
};
