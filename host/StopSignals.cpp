#include "host/StopSignals.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "host/TerminalModes.h"

namespace {

// Left to their defaults, these would kill the process with a console in
// graphics mode; SDL's own handlers would only queue a window-close request,
// which the machine ignores. SIGALRM is one of them because the two SDL
// 1.2s leave it differently (classic SDL ignores it).
constexpr int stopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};
// Ignored, so that writes fail instead of killing the machine.
constexpr int writeFailureSignals[] = {SIGPIPE, SIGXFSZ};
// Terminal access from the background, which would stop the process again
// on its way out (ncurses giving back the modes of a terminal it drew on).
constexpr int terminalAccessSignals[] = {SIGTTOU, SIGTTIN};

volatile sig_atomic_t stopSignal = 0;  // the platform's one way into a handler

// The clock that bounds a stop: started by the first stop signal, it raises
// the first real-time signal, which neither SDL nor a launcher uses (SIGALRM
// is a stop signal itself). timer_settime is safe in a signal handler.
timer_t stopClock;
bool stopClockMade = false;

[[noreturn]] void endAtOnce() {
    restoreTerminalModes();
    ::_exit(128 + stopSignal);
}

void onStopSignal(int signalNumber) {
    if (stopSignal != 0) endAtOnce();  // a second stop: the first one is stuck, or the user insists
    stopSignal = signalNumber;
    if (!stopClockMade) endAtOnce();   // nothing would bound the way out (no timer to be had: ulimit -i 0)
    for (const int access : terminalAccessSignals) ::signal(access, SIG_IGN);
    itimerspec bound = {};
    bound.it_value.tv_sec = stopHonourLimitMs / 1000;
    bound.it_value.tv_nsec = static_cast<long>(stopHonourLimitMs % 1000) * 1000000L;
    ::timer_settime(stopClock, 0, &bound, nullptr);
}

// The same signal sent from outside (kill -s RTMIN, or left pending by a
// launcher) is no expiry of the clock, and is ignored.
void onStopClock(int, siginfo_t* info, void*) {
    if (info->si_code == SI_TIMER && stopSignal != 0) endAtOnce();
}

void makeStopClock(const sigset_t& blockedInHandlers) {
    struct sigaction expiry = {};
    expiry.sa_sigaction = onStopClock;
    expiry.sa_flags = SA_SIGINFO;
    expiry.sa_mask = blockedInHandlers;
    sigaction(SIGRTMIN, &expiry, nullptr);
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGRTMIN;
    stopClockMade = ::timer_create(CLOCK_MONOTONIC, &event, &stopClock) == 0;
}

bool ignoredOnEntry(int signalNumber) {
    struct sigaction previous = {};
    sigaction(signalNumber, nullptr, &previous);
    return previous.sa_handler == SIG_IGN;
}

}  // namespace

void catchStopSignals() {
    // One handler at a time: a stop arriving inside the handler of another
    // waits until it returns, and then counts as the second.
    sigset_t caught;
    sigemptyset(&caught);
    for (const int signalNumber : stopSignals) {
        if (!ignoredOnEntry(signalNumber)) sigaddset(&caught, signalNumber);
    }
    sigaddset(&caught, SIGRTMIN);
    makeStopClock(caught);

    // No SA_RESTART: a stop interrupts a blocking call (a write to a full
    // pipe, a wait for a quiet one), so the program gets to its next check.
    struct sigaction stop = {};
    stop.sa_handler = onStopSignal;
    stop.sa_mask = caught;
    for (const int signalNumber : stopSignals) {
        if (sigismember(&caught, signalNumber)) sigaction(signalNumber, &stop, nullptr);
    }
    // A mask inherited from the launcher would hold them back for ever.
    sigprocmask(SIG_UNBLOCK, &caught, nullptr);
    for (const int signalNumber : writeFailureSignals) ::signal(signalNumber, SIG_IGN);
}

int stopSignalReceived() {
    return stopSignal;
}
