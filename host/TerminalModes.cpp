#include "host/TerminalModes.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "host/CarefulOpen.h"

namespace {

// Fixed storage, filled once before SDL starts and only read after: a
// signal handler can rely on nothing else.
struct SavedTerminal {
    int fd = -1;  // kept open for the whole run
    termios modes = {};
};

struct SavedConsole {
    bool present = false;  // fd of the controlling terminal is a VT
    int kdMode = KD_TEXT;
    int keyboardMode = K_XLATE;
    vt_mode switching = {};
    unsigned short activeVt = 0;  // the VT shown when the program started
};

SavedTerminal controlling;  // the controlling terminal, or standard input
SavedTerminal output;       // standard output, where it is another terminal (caca draws there)
SavedConsole console;

// What gives back the terminal that caca draws on, and a non-blocking way
// to it (its own open file, so no one else's becomes non-blocking).
struct TerminalUndo {
    int fd = -1;
    char bytes[256];
    std::size_t length = 0;
};
TerminalUndo undo;

int openControllingTerminal() {
    const int fd = openCarefully("/dev/tty", O_RDWR).fd;
    if (fd >= 0) return fd;
    return ::isatty(STDIN_FILENO) ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
}

bool sameTerminal(int a, int b) {
    struct stat first, second;
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

void save(SavedTerminal& terminal, int fd) {
    if (fd < 0 || ::tcgetattr(fd, &terminal.modes) != 0) return;
    terminal.fd = fd;
}

void saveConsole(int fd) {
    int keyboardMode = 0, kdMode = 0;
    vt_mode switching = {};
    vt_stat state = {};
    if (::ioctl(fd, KDGKBMODE, &keyboardMode) != 0 || ::ioctl(fd, KDGETMODE, &kdMode) != 0 ||
        ::ioctl(fd, VT_GETMODE, &switching) != 0 || ::ioctl(fd, VT_GETSTATE, &state) != 0) {
        return;  // no VT
    }
    console = {true, kdMode, keyboardMode, switching, state.v_active};
}

// The VT that SDL moved to: text mode, the keyboard as the program's own VT
// had it, switching by the kernel again, so the switch back needs nobody's
// leave.
void releaseVt(unsigned short number) {
    // "/dev/ttyN" by hand (N is at most 63): snprintf is not safe in a signal handler.
    char path[] = "/dev/tty\0\0";
    path[8] = static_cast<char>('0' + (number >= 10 ? number / 10 : number));
    if (number >= 10) path[9] = static_cast<char>('0' + number % 10);
    const int fd = openCarefully(path, O_RDWR).fd;
    if (fd < 0) return;
    vt_mode automatic = {};
    automatic.mode = VT_AUTO;
    ::ioctl(fd, VT_SETMODE, &automatic);
    ::ioctl(fd, KDSETMODE, KD_TEXT);
    ::ioctl(fd, KDSKBMODE, console.keyboardMode);
    ::close(fd);
}

void restoreConsole() {
    const int fd = controlling.fd;
    vt_stat state = {};
    if (::ioctl(fd, VT_GETSTATE, &state) == 0 && state.v_active != console.activeVt) {
        releaseVt(state.v_active);
        // Classic SDL locks VT switching while it draws, and unlocks it at
        // SDL_Quit; locked, the switch back would be ignored.
        ::ioctl(fd, VT_UNLOCKSWITCH, 1);
        ::ioctl(fd, VT_ACTIVATE, console.activeVt);
    }
    ::ioctl(fd, VT_SETMODE, &console.switching);
    ::ioctl(fd, KDSETMODE, console.kdMode);
    ::ioctl(fd, KDSKBMODE, console.keyboardMode);
}

// The controlling terminal, when the program is not in its foreground,
// belongs to someone else now (the shell it was started from in the
// background): its modes are theirs. Any other terminal has no foreground,
// and its modes are what the program left.
void restoreModes(const SavedTerminal& terminal) {
    if (terminal.fd < 0) return;
    const pid_t foreground = ::tcgetpgrp(terminal.fd);
    if (foreground != ::getpgrp() && !(foreground < 0 && errno == ENOTTY)) return;
    ::tcsetattr(terminal.fd, TCSANOW, &terminal.modes);
}

// CAN first: it ends an escape sequence that a cut frame left open.
void sendUndo() {
    if (undo.fd < 0) return;
    if (::write(undo.fd, undo.bytes, undo.length) == static_cast<ssize_t>(undo.length)) return;
    // Nobody reads the terminal: what waits there is a frame nobody will
    // see, and makes room for the undo.
    ::tcflush(undo.fd, TCOFLUSH);
    const ssize_t ignored = ::write(undo.fd, undo.bytes, undo.length);
    (void)ignored;
}

}  // namespace

void keepTerminalUndo(const std::string& sequences) {
    const char* name = ::ttyname(STDOUT_FILENO);
    if (sequences.empty() || sequences.size() >= sizeof undo.bytes || name == nullptr) return;
    undo.bytes[0] = '\030';
    sequences.copy(undo.bytes + 1, sequences.size());
    undo.length = sequences.size() + 1;
    undo.fd = openCarefully(name, O_WRONLY).fd;
}

void saveTerminalModes() {
    const int fd = openControllingTerminal();
    save(controlling, fd);
    if (controlling.fd >= 0) {
        saveConsole(fd);
    } else if (fd >= 0) {
        ::close(fd);
    }
    if (::isatty(STDOUT_FILENO) && !(controlling.fd >= 0 && sameTerminal(STDOUT_FILENO, controlling.fd))) {
        save(output, STDOUT_FILENO);
    }
}

void restoreTerminalModes() {
    ::signal(SIGTTOU, SIG_IGN);  // tcsetattr from outside the foreground would stop the process instead
    sendUndo();
    if (console.present) restoreConsole();
    restoreModes(controlling);
    restoreModes(output);
}
