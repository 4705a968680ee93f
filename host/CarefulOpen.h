// Opening a name that comes from outside (the ROM, the key mapping file, a
// joystick device, a terminal) so that the open itself changes nothing: it
// never waits (a FIFO with no writer yet, a device that is slow to answer),
// never makes a terminal the controlling terminal of a program started
// without one (a launcher's session leader, which that terminal's hang-up
// would then stop), and the descriptor is closed on exec, so nothing SDL or a
// library starts inherits it. Reads on it stay non-blocking.
#pragma once

#include <sys/stat.h>

struct OpenedName {
    int fd;              // open, or -1
    struct stat status;  // of the object fd is open on: what the name led to at the open itself
    int error;           // when fd is -1: errno of the open, or of the fstat after it
    bool nameOpened;     // the open succeeded; with fd -1, only its fstat failed (the descriptor is closed again)
};

// accessMode is O_RDONLY, O_WRONLY or O_RDWR. The caller judges the object by
// status, not by an earlier look at the name, and closes fd.
// Async-signal-safe.
OpenedName openCarefully(const char* path, int accessMode);
