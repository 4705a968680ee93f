// Prints the state of the Linux console that a framebuffer program must
// hand back when it ends: the active virtual terminal, its display mode
// (KDGETMODE) and its keyboard mode (KDGKBMODE), as one line:
//   vt=1 mode=text keyboard=unicode
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

static const char* keyboardModeName(long mode) {
    switch (mode) {
    case K_RAW: return "raw";
    case K_XLATE: return "xlate";
    case K_MEDIUMRAW: return "mediumraw";
    case K_UNICODE: return "unicode";
    case K_OFF: return "off";
    default: return "unknown";
    }
}

int main(void) {
    const int console = open("/dev/tty0", O_RDONLY | O_NOCTTY);
    struct vt_stat state;
    if (console < 0 || ioctl(console, VT_GETSTATE, &state) < 0) {
        perror("/dev/tty0");
        return 1;
    }
    char path[32];
    snprintf(path, sizeof path, "/dev/tty%d", state.v_active);
    const int terminal = open(path, O_RDONLY | O_NOCTTY);
    long displayMode = -1;
    long keyboardMode = -1;
    if (terminal < 0 || ioctl(terminal, KDGETMODE, &displayMode) < 0 || ioctl(terminal, KDGKBMODE, &keyboardMode) < 0) {
        perror(path);
        return 1;
    }
    printf("vt=%d mode=%s keyboard=%s\n", state.v_active,
           displayMode == KD_TEXT ? "text" : (displayMode == KD_GRAPHICS ? "graphics" : "unknown"),
           keyboardModeName(keyboardMode));
    return 0;
}
