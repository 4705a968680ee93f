// A private X server (Xvfb) for the tests that run the built program in a
// window. It dies with the test process, however that ends (TiedChild.h).
#pragma once

#include <sys/types.h>

#include <string>

// A private X server of 24 bits on a display number it picks itself, with
// the arguments every private X server of the project gets (xvfb-arguments).
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Stops the server (SIGSTOP) and lets it go on (SIGCONT): a server that
    // stops answering, as one that hangs or is being debugged.
    void freeze();
    void thaw();
    // True while the server is stopped.
    bool frozen() const;

    std::string name;  // ":N", empty if the server did not start

private:
    pid_t pid = -1;
};
