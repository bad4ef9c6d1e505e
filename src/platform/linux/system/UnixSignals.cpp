/*
 * Carries a signal out of handler context into the event loop. onSignal() writes the signal number
 * as one byte to a pipe, the notifier sees the pipe readable, and drain() passes each byte to the
 * handler. The pipe is shared by the whole file because a signal handler receives no object
 * pointer, so only one instance can use it at a time.
 */
#include "UnixSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>

namespace davezor {

namespace {
int signalPipe[2] = {-1, -1};
}

UnixSignals::UnixSignals(std::initializer_list<int> signals, std::function<void(int)> handler)
    : handler_(std::move(handler)) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    for (int s : signals) {
        struct sigaction sa {};
        sa.sa_handler = &UnixSignals::onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(s, &sa, nullptr);
    }
}

UnixSignals::~UnixSignals() {
    if (notifier_) notifier_->setEnabled(false);
    for (int& fd : signalPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void UnixSignals::onSignal(int signo) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    if (signalPipe[1] >= 0) {
        [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
    }
    errno = saved;
}

void UnixSignals::drain() {
    unsigned char byte = 0;
    // The read end is non-blocking, so an empty pipe ends the loop instead of stalling it.
    while (::read(signalPipe[0], &byte, 1) == 1) {
        if (handler_) handler_(byte);
    }
}

}  // namespace davezor
