#include "app/StopSignals.h"

#include <signal.h>

namespace {

constexpr int stopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};
constexpr int writeFailureSignals[] = {SIGPIPE, SIGXFSZ};

volatile sig_atomic_t stopSignal = 0;  // the platform's one way into a handler

void rememberStopSignal(int signalNumber) {
    stopSignal = signalNumber;
}

bool ignoredOnEntry(int signalNumber) {
    struct sigaction previous = {};
    sigaction(signalNumber, nullptr, &previous);
    return previous.sa_handler == SIG_IGN;
}

}  // namespace

void catchStopSignals() {
    // No SA_RESTART: a stop interrupts a blocking call (a write to a full
    // pipe, a wait for a quiet one), so the program gets to its next check.
    struct sigaction stop = {};
    stop.sa_handler = rememberStopSignal;
    sigemptyset(&stop.sa_mask);
    sigset_t caught;
    sigemptyset(&caught);
    for (const int signalNumber : stopSignals) {
        if (ignoredOnEntry(signalNumber)) continue;
        sigaction(signalNumber, &stop, nullptr);
        sigaddset(&caught, signalNumber);
    }
    // A mask inherited from the launcher would hold them back for ever.
    sigprocmask(SIG_UNBLOCK, &caught, nullptr);

    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signalNumber : writeFailureSignals) sigaction(signalNumber, &ignore, nullptr);
}

int stopSignalReceived() {
    return stopSignal;
}
