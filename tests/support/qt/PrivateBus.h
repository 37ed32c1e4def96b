#pragma once

#include <QProcess>
#include <QString>

#include "support/qt/QtTestApp.h"

// A bus of the test's own: dbus-daemon with the session bus's rules, ended with the test.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {"--session", "--nofork", "--nopidfile", "--print-address"});
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    // Where the bus listens, once the daemon says; empty when it did not start.
    QString Address() {
        if (address_.isEmpty()) {
            QtTestApp::ProcessUntil(
                [&] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; });
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
        return address_;
    }

private:
    QProcess daemon_;
    QString address_;
};
