// A display server of the test's own with a user's session on it: how the
// window tests find the program's window, read it as the screen shows it,
// type into it and ask it to close, the same way on every server. An X
// server (Xvfb, XServer.h) is driven through Xlib and XTest; a Wayland
// compositor (sway, WaylandCompositor.h) through its own tools. The
// server, and whatever the session started, die with the object.
#pragma once
#include <sys/types.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "Waits.h"
#include "WindowPicture.h"

class DisplaySession {
public:
    enum class Server { X11, Wayland };
    // The server up, with a keyboard the program can read; failure() says
    // why not.
    static std::unique_ptr<DisplaySession> open(Server server);
    virtual ~DisplaySession() = default;

    // Empty once the server is up; else why it is not.
    virtual std::string failure() const = 0;
    // What a client needs to find the server, and no other display.
    virtual std::vector<EnvironmentSetting> display() const = 0;
    // Waits for the program's window (a top-level one of its process, on
    // the screen) and gives it the keyboard, as a user's click would.
    virtual bool findWindow(Program& program, Clock::time_point end) = 0;
    // True once the window's title is the text.
    virtual bool titled(Program& program, const std::string& title, Clock::time_point end) = 0;
    // The window's 320x240 pixels as the screen shows them, and whether the
    // window takes exactly that size on the screen; nothing when the
    // screen could not be read.
    struct Picture {
        Screenshot shot;
        bool exactSize;
    };
    virtual std::optional<Picture> picture(Program& program, Clock::time_point end) = 0;
    // Keys by their X keysym names ("Return", "Escape", "c"), as a user
    // types them on the server's keyboard.
    virtual void holdKey(const std::string& key) = 0;
    virtual void releaseKey(const std::string& key) = 0;
    virtual bool pressAndRelease(const std::string& key, Clock::time_point end) = 0;
    // The key pressed and released while Control is held.
    virtual bool pressWithControl(const std::string& key, Clock::time_point end) = 0;
    // What the window manager or compositor sends when the user clicks the
    // window's close button.
    virtual bool requestClose(Program& program, Clock::time_point end) = 0;
};

// The server's name in test names and messages: "X11", "Wayland".
inline const char* nameOf(DisplaySession::Server server) {
    return server == DisplaySession::Server::X11 ? "X11" : "Wayland";
}
inline void PrintTo(DisplaySession::Server server, std::ostream* out) {
    *out << nameOf(server);
}

std::unique_ptr<DisplaySession> openXSession();
std::unique_ptr<DisplaySession> openWaylandSession();
