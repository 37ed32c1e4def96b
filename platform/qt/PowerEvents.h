#pragma once

#include <QObject>
#include <QString>

// The system's sleep and wake-up notices (in place of the desktop's power broadcasts): logind's
// PrepareForSleep signal on the system bus. Without a system bus, or a build without Qt's bus
// module, it stays silent and says so through IsListening. GUI thread.
class PowerEvents final : public QObject {
    Q_OBJECT

public:
    // Listens on the system bus.
    explicit PowerEvents(QObject* parent = nullptr);
    // Listens on the bus at the address instead (a private bus of a test).
    PowerEvents(const QString& busAddress, QObject* parent);
    ~PowerEvents() override;

    bool IsListening() const { return listening_; }

signals:
    // The system is about to sleep.
    void suspending();
    // The system has woken up again.
    void resumed();

public slots:
    // logind's signal: true before sleeping, false after waking.
    void OnPrepareForSleep(bool sleeping);

private:
    void Listen();

    // The connection's name when the events listen on a bus of their own; empty on the system
    // bus, which Qt keeps for the process.
    QString privateBus_;
    bool listening_ = false;
};
