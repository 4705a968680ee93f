// The window tests' session on a private Wayland compositor
// (WaylandCompositor.h), with WAYLAND_DISPLAY set and DISPLAY not, driven
// through sway's own tools: windows found and closed through its command
// socket, the screen read by a screencopy client (grim), keys typed by
// virtual keyboards (wtype).
#include <chrono>
#include <thread>

#include "DisplaySession.h"
#include "WaylandCompositor.h"

namespace {

// Where the window is put: a background pixel's ring around it shows its
// size on the screen.
constexpr int windowLeft = 8, windowTop = 8;

class WaylandSession : public DisplaySession {
public:
    WaylandSession() {
        if (!compositor.failure().empty()) return;
        // sway's seat has a keyboard only while a keyboard is there, and
        // with none, SDL finds no keyboard to read. A virtual keyboard that
        // stays connected for the whole test gives it one before the
        // program starts. It also keeps SDL 2.26 (Debian 12) from crashing
        // in xkb_state_update_mask at its start: it does when it starts
        // after a virtual keyboard that has gone (wtype's for Escape), and
        // it does not while another one is connected.
        keyboard = std::make_unique<BackgroundTool>(compositor.display(),
                                                    std::vector<std::string>{"wtype", "-s", "600000"});
        const auto end = Clock::now() + deadline;
        bool ready = false;
        while (!ready && Clock::now() < end) {
            ready = compositor.hasKeyboard(end);
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!ready) why = "the virtual keyboard did not connect";
    }
    ~WaylandSession() override {
        heldKey.reset();
        keyboard.reset();
    }

    std::string failure() const override { return compositor.failure().empty() ? why : compositor.failure(); }
    std::vector<EnvironmentSetting> display() const override { return compositor.display(); }

    // The program's window as the compositor knows it: by the application id
    // SDL gives it (the program's name) and the process that made it; its
    // title is set only after it first appears. Found, it is put in its
    // place and given the keyboard.
    bool findWindow(Program& program, Clock::time_point end) override {
        const std::string place = " move absolute position " + std::to_string(windowLeft) + " " +
                                  std::to_string(windowTop) + ", focus";
        while (Clock::now() < end && program.running()) {
            if (compositor.command(ofTheProgram(program) + place, end)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    bool titled(Program& program, const std::string& title, Clock::time_point end) override {
        const std::string criteria = ofTheProgram(program, " title=\"^" + quotedForCriteria(title) + "$\"") + " nop";
        while (Clock::now() < end) {
            if (compositor.command(criteria, end)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The window shows 1:1: exactly 320x240 of its pixels within a ring of
    // the compositor's background.
    std::optional<Picture> picture(Program&, Clock::time_point end) override {
        const auto around = compositor.pixels(windowLeft - 1, windowTop - 1, windowWidth + 2, windowHeight + 2, end);
        if (!around) return std::nullopt;
        Picture picture{Screenshot{}, true};
        for (int y = 0; y < windowHeight + 2; ++y) {
            for (int x = 0; x < windowWidth + 2; ++x) {
                const Rgb565 pixel = (*around)[y * (windowWidth + 2) + x];
                const bool inside = x > 0 && x <= windowWidth && y > 0 && y <= windowHeight;
                if (inside) picture.shot.pixels.push_back(pixel);
                if (!inside && !(pixel == WaylandCompositor::background)) picture.exactSize = false;
            }
        }
        return picture;
    }

    // A key held until releaseKey, on a virtual keyboard of its own. Its
    // release is that keyboard going away, as when a keyboard is unplugged:
    // the compositor lets go of the keys it held.
    void holdKey(const std::string& key) override {
        heldKey = std::make_unique<BackgroundTool>(compositor.display(),
                                                   std::vector<std::string>{"wtype", "-P", key, "-s", "600000"});
    }
    void releaseKey(const std::string&) override { heldKey.reset(); }
    bool pressAndRelease(const std::string& key, Clock::time_point end) override {
        return compositor.type({"-k", key}, end);
    }
    bool pressWithControl(const std::string& key, Clock::time_point end) override {
        return compositor.type({"-M", "ctrl", "-k", key, "-m", "ctrl"}, end);
    }
    // sway's kill: the close request its close shortcut sends.
    bool requestClose(Program& program, Clock::time_point end) override {
        return compositor.command(ofTheProgram(program) + " kill", end);
    }

private:
    // sway's criteria for the program's window, and any more it is to meet.
    static std::string ofTheProgram(const Program& program, const std::string& more = "") {
        return "[app_id=\"^velmora$\" pid=" + std::to_string(program.id()) + more + "]";
    }
    // A title as a regular expression of sway's criteria: the dots literal.
    static std::string quotedForCriteria(const std::string& text) {
        std::string quoted;
        for (const char c : text) {
            if (c == '.') quoted += '\\';
            quoted += c;
        }
        return quoted;
    }

    WaylandCompositor compositor;
    std::unique_ptr<BackgroundTool> keyboard;
    std::unique_ptr<BackgroundTool> heldKey;
    std::string why;
};

}  // namespace

std::unique_ptr<DisplaySession> openWaylandSession() {
    return std::make_unique<WaylandSession>();
}
