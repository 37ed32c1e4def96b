#pragma once

#include <QObject>

// The system's sleep and wake-up notices (in place of the desktop's power broadcasts): logind's
// PrepareForSleep signal on the system bus. Without a system bus, or a build without Qt's bus
// module, it stays silent and says so through IsListening. GUI thread.
class PowerEvents final : public QObject {
    Q_OBJECT

public:
    explicit PowerEvents(QObject* parent = nullptr);

    bool IsListening() const { return listening_; }

signals:
    // The system is about to sleep.
    void Suspending();
    // The system has woken up again.
    void Resumed();

public slots:
    // logind's signal: true before sleeping, false after waking.
    void OnPrepareForSleep(bool sleeping);

private:
    bool listening_ = false;
};
