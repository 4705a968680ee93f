// The state of the Linux console that a program drawing on it must hand back
// when it ends, and what reached the terminal underneath while it ran.
//
//   console-state            prints the active virtual terminal, its display
//                            mode (KDGETMODE), its keyboard mode (KDGKBMODE)
//                            and who switches it (VT_GETMODE), as one line:
//                              vt=1 mode=text keyboard=unicode switching=auto
//   console-state --pending  prints the bytes waiting in the active terminal's
//                            input queue, in hex ("pending=none" when there
//                            are none), and takes them out of it
//
// The kernel writes KDGETMODE's and KDGKBMODE's answers as an int: they are
// read into one, and an answer that is not one of the known values fails
// the check (exit status 1), as does an ioctl that fails.
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

static const char* displayModeName(int mode) {
    switch (mode) {
    case KD_TEXT: return "text";
    case KD_GRAPHICS: return "graphics";
    default: return NULL;
    }
}

static const char* keyboardModeName(int mode) {
    switch (mode) {
    case K_RAW: return "raw";
    case K_XLATE: return "xlate";
    case K_MEDIUMRAW: return "mediumraw";
    case K_UNICODE: return "unicode";
    case K_OFF: return "off";
    default: return NULL;
    }
}

static const char* switchingName(char mode) {
    switch (mode) {
    case VT_AUTO: return "auto";
    case VT_PROCESS: return "process";
    default: return NULL;
    }
}

// The active terminal, opened with FLAGS; -1 after a message when it cannot be.
static int openActiveTerminal(int flags, int* number) {
    const int console = open("/dev/tty0", O_RDONLY | O_NOCTTY);
    struct vt_stat state;
    if (console < 0 || ioctl(console, VT_GETSTATE, &state) < 0) {
        perror("/dev/tty0");
        return -1;
    }
    close(console);
    char path[32];
    snprintf(path, sizeof path, "/dev/tty%d", state.v_active);
    const int terminal = open(path, flags | O_NOCTTY);
    if (terminal < 0) perror(path);
    *number = state.v_active;
    return terminal;
}

static int printState(void) {
    int number = 0;
    const int terminal = openActiveTerminal(O_RDONLY, &number);
    int displayMode = -1;
    int keyboardMode = -1;
    struct vt_mode switching;
    memset(&switching, 0, sizeof switching);
    if (terminal < 0 || ioctl(terminal, KDGETMODE, &displayMode) < 0 || ioctl(terminal, KDGKBMODE, &keyboardMode) < 0
        || ioctl(terminal, VT_GETMODE, &switching) < 0) {
        perror("console ioctl");
        return 1;
    }
    const char* display = displayModeName(displayMode);
    const char* keyboard = keyboardModeName(keyboardMode);
    const char* switcher = switchingName(switching.mode);
    if (display == NULL || keyboard == NULL || switcher == NULL) {
        printf("vt=%d mode=%d keyboard=%d switching=%d: a value no console has\n", number, displayMode, keyboardMode,
               switching.mode);
        return 1;
    }
    printf("vt=%d mode=%s keyboard=%s switching=%s\n", number, display, keyboard, switcher);
    return 0;
}

// Reads the input queue without waiting: in canonical mode a read returns
// only whole lines, so the terminal is put in non-canonical mode, whose reads
// return whatever is queued, and then back as it was.
static int printPending(void) {
    int number = 0;
    const int terminal = openActiveTerminal(O_RDWR | O_NONBLOCK, &number);
    struct termios before;
    if (terminal < 0 || tcgetattr(terminal, &before) < 0) {
        perror("tcgetattr");
        return 1;
    }
    struct termios raw = before;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(terminal, TCSANOW, &raw) < 0) {
        perror("tcsetattr");
        return 1;
    }
    unsigned char bytes[256];
    const ssize_t count = read(terminal, bytes, sizeof bytes);
    tcflush(terminal, TCIFLUSH);  // beyond the first 256 bytes: no need to print them
    tcsetattr(terminal, TCSANOW, &before);
    printf("pending=");
    if (count <= 0) printf("none");
    for (ssize_t i = 0; i < count; ++i) printf("%s%02x", i == 0 ? "" : ",", bytes[i]);
    printf("\n");
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--pending") == 0) return printPending();
    if (argc != 1) {
        fprintf(stderr, "usage: console-state [--pending]\n");
        return 2;
    }
    return printState();
}
