// A private Wayland compositor for the window tests, as XServer is their
// private X server: sway on wlroots' headless backend with its pixman
// renderer (no GPU, no seat, no input devices), in a runtime directory of its
// own, set up by headless-sway.config: one 640x480 output of a magenta
// background, on which every window floats at its own size without a
// border. It is driven from outside as a user's session would be: its own
// command socket (swaymsg) finds and closes windows, a screencopy client
// (grim) reads the screen, and virtual keyboard clients (wtype) type. sway
// and the tools die with the test process, however it ends (swaybg, which
// sway starts for the background, ends with sway), and the directory goes with
// the object.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "TiedChild.h"
#include "Waits.h"
#include "WindowPicture.h"

// A tool started in the background on the compositor, ended (SIGTERM) when
// the object goes.
class BackgroundTool {
public:
    BackgroundTool(const std::vector<EnvironmentSetting>& display, const std::vector<std::string>& arguments);
    ~BackgroundTool();
    BackgroundTool(const BackgroundTool&) = delete;
    BackgroundTool& operator=(const BackgroundTool&) = delete;

private:
    pid_t pid = -1;
};

class WaylandCompositor {
public:
    WaylandCompositor();
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    // Empty once the compositor shows its output; else why it does not.
    const std::string& failure() const { return why; }

    // What a client needs to find the compositor: its runtime directory and
    // socket, and no X display.
    std::vector<EnvironmentSetting> display() const;

    // Runs one of sway's commands (with criteria: "[pid=12] kill"); true
    // when sway ran it, which with criteria means a window matched.
    bool command(const std::string& text, Clock::time_point end);

    // True once the seat has a keyboard (a virtual keyboard client is
    // connected); sway's seat offers clients none before.
    bool hasKeyboard(Clock::time_point end);

    // Types through a virtual keyboard of its own that ends with the call
    // (wtype's arguments: "-k", "Escape" presses and releases Escape).
    bool type(const std::vector<std::string>& keys, Clock::time_point end);

    // The screen's pixels from (left, top), width x height, row-major;
    // nothing when the screen could not be read.
    std::optional<std::vector<Rgb565>> pixels(int left, int top, int width, int height, Clock::time_point end);

    // The output's background where no window is.
    static const Rgb565 background;

private:
    bool awaitSockets(Clock::time_point end);
    std::string runtimeDirectory;
    std::string socket, commandSocket;
    std::string why = "not started";
    pid_t pid = -1;
};
