#include "app/StopSignals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t stopSignal = 0;  // the platform's one way into a handler

void rememberStopSignal(int signalNumber) {
    stopSignal = signalNumber;
}

}  // namespace

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = rememberStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignalReceived() {
    return stopSignal;
}
