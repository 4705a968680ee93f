// The handheld's input hardware, made with uinput inside the emulated
// system: an 18-button joystick with a stick, and a keyboard with Escape
// and Return.
//
//   handheld-input FIFO
//
// Creates both devices, prints "ready" once they exist, then reads commands
// from FIFO, one a line, until "quit":
//   button N 1|0   press or release joystick button N (0-17)
//   key esc|return 1|0
//
// The joystick's buttons have the codes 0x120-0x12F (buttons 0-15), then
// BTN_A and BTN_B (16, 17): joydev (js0) and SDL 2 both number buttons in
// ascending code order, codes from 0x120 up first. It also has a stick, X
// and Y axes that stay centred, as a handheld's pad has: SDL 2.0.14 takes
// an evdev device for a joystick only when it has both axes. Nothing here
// moves them, so no axis event ever reaches the program.
#include <fcntl.h>
#include <linux/uinput.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

enum { buttonCount = 18 };

static int buttonCode(int button) {
    return button < 16 ? 0x120 + button : (button == 16 ? BTN_A : BTN_B);
}

static void fail(const char* what) {
    perror(what);
    exit(1);
}

// A centred axis of a stick's full range, set up before the device is created.
static void addStickAxis(int fd, int axis) {
    if (ioctl(fd, UI_SET_ABSBIT, axis) < 0) fail("UI_SET_ABSBIT");
    struct uinput_abs_setup setup;
    memset(&setup, 0, sizeof setup);
    setup.code = axis;
    setup.absinfo.minimum = -32768;
    setup.absinfo.maximum = 32767;
    if (ioctl(fd, UI_ABS_SETUP, &setup) < 0) fail("UI_ABS_SETUP");
}

static int createDevice(const char* name, const int* codes, int count, int product, int withStick) {
    const int fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK);
    if (fd < 0) fail("/dev/uinput");
    if (ioctl(fd, UI_SET_EVBIT, EV_KEY) < 0) fail("UI_SET_EVBIT");
    for (int i = 0; i < count; ++i) {
        if (ioctl(fd, UI_SET_KEYBIT, codes[i]) < 0) fail("UI_SET_KEYBIT");
    }
    if (withStick) {
        if (ioctl(fd, UI_SET_EVBIT, EV_ABS) < 0) fail("UI_SET_EVBIT");
        addStickAxis(fd, ABS_X);
        addStickAxis(fd, ABS_Y);
    }
    struct uinput_setup setup;
    memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x1209;
    setup.id.product = product;
    snprintf(setup.name, sizeof setup.name, "%s", name);
    if (ioctl(fd, UI_DEV_SETUP, &setup) < 0) fail("UI_DEV_SETUP");
    if (ioctl(fd, UI_DEV_CREATE) < 0) fail("UI_DEV_CREATE");
    return fd;
}

static void emit(int fd, int type, int code, int value) {
    struct input_event event;
    memset(&event, 0, sizeof event);
    event.type = type;
    event.code = code;
    event.value = value;
    if (write(fd, &event, sizeof event) != sizeof event) fail("write");
}

static void send(int fd, int code, int down) {
    emit(fd, EV_KEY, code, down);
    emit(fd, EV_SYN, SYN_REPORT, 0);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: handheld-input FIFO\n");
        return 2;
    }
    int buttons[buttonCount];
    for (int i = 0; i < buttonCount; ++i) buttons[i] = buttonCode(i);
    const int keys[] = {KEY_ESC, KEY_ENTER};
    const int joystick = createDevice("Velmora handheld buttons", buttons, buttonCount, 1, 1);
    const int keyboard = createDevice("Velmora handheld keys", keys, 2, 2, 0);

    // Read and write: the FIFO never reports end of file between writers.
    FILE* commands = fopen(argv[1], "r+");
    if (commands == NULL) fail(argv[1]);
    printf("ready\n");
    fflush(stdout);

    char line[64];
    while (fgets(line, sizeof line, commands) != NULL) {
        char what[16];
        int down = 0;
        int button = 0;
        if (sscanf(line, "button %d %d", &button, &down) == 2 && button >= 0 && button < buttonCount) {
            send(joystick, buttons[button], down != 0);
        } else if (sscanf(line, "key %15s %d", what, &down) == 2 && strcmp(what, "esc") == 0) {
            send(keyboard, KEY_ESC, down != 0);
        } else if (sscanf(line, "key %15s %d", what, &down) == 2 && strcmp(what, "return") == 0) {
            send(keyboard, KEY_ENTER, down != 0);
        } else if (strncmp(line, "quit", 4) == 0) {
            break;
        } else {
            fprintf(stderr, "handheld-input: unknown command: %s", line);
        }
    }
    ioctl(joystick, UI_DEV_DESTROY);
    ioctl(keyboard, UI_DEV_DESTROY);
    return 0;
}
