#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// The signals that ask the process to end (SIGTERM, SIGHUP, SIGINT) turned into a Qt signal on
// the GUI thread, so the program can run its orderly shut-down instead of dying with its
// settings unsaved. The handlers only write one byte into a pipe; one instance at a time.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // The handlers are in place.
    bool IsInstalled() const { return installed_; }

signals:
    // One of the signals arrived (once per arrival).
    void requested(int signalNumber);

private:
    void OnReadable();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};
