#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

// The operator's answer to the first modal window that shows while this lives, given once she
// sees it: the modal run has started by then, so the answer reaches the window as her keys would.
// answer is asked at each turn of the loop while a modal window is up, and says whether it took
// that one; once it has, it is asked no more.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<bool(QWidget&)> answer) : answer_(std::move(answer)) {
        // A modal run turns the loop as it waits, so the timer comes round inside it.
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && answer_(*modal)) {
                timer_.stop();
            }
        });
        timer_.start();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // No further window is answered.
    void Stop() { timer_.stop(); }

private:
    std::function<bool(QWidget&)> answer_;
    QTimer timer_;
};
