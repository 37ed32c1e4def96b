/*
 * Routes SIGTERM, SIGHUP and SIGINT through a self-pipe. The handler writes the signal number as
 * one byte into a non-blocking pipe, and a socket notifier on the read end emits requested on the
 * object's thread for each byte. The global write end also marks that an instance is listening.
 */
#include "platform/qt/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The write end for the handlers; -1 while no instance listens.
volatile sig_atomic_t writeEnd = -1;

void OnSignal(int number) {
    // errno is saved and restored because the handler interrupts arbitrary code, and write may
    // change it.
    const int saved = errno;
    const int fd = writeEnd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // A full pipe already holds a pending request; nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // A second instance, or a failed pipe, leaves installed_ false and the handlers untouched.
    if (writeEnd >= 0 || pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::OnReadable);
    writeEnd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) {
        sigaction(number, &action, nullptr);
    }
    installed_ = true;
}

QuitSignals::~QuitSignals() {
    if (installed_) {
        for (int number : kSignals) {
            std::signal(number, SIG_DFL);
        }
        // The write end is withdrawn before the pipe is closed below, so no handler writes to a
        // closed descriptor.
        writeEnd = -1;
    }
    notifier_.reset();
    for (int fd : pipe_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void QuitSignals::OnReadable() {
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop drains every pending byte and stops once the pipe
    // is empty.
    while (read(pipe_[0], &byte, 1) == 1) {
        emit requested(byte);
    }
}
