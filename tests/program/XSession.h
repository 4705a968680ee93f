// The window tests' session on a private X server (Xvfb, XServer.h), driven
// through Xlib: windows found by their _NET_WM_PID, the screen read with
// XGetImage, keys typed through XTest (the server's own input path), and a
// window manager's close request sent as one would. Besides what every
// session does, what only X has: the icon title, the keyboard's map, the
// display's name.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "DisplaySession.h"
#include "XServer.h"

struct _XDisplay;

class XSession : public DisplaySession {
public:
    XSession();
    ~XSession() override;

    std::string failure() const override { return why; }
    std::vector<EnvironmentSetting> display() const override { return {{"DISPLAY", server.name}}; }
    bool findWindow(Program& program, Clock::time_point end) override;
    bool titled(Program& program, const std::string& title, Clock::time_point end) override;
    std::optional<Picture> picture(Program& program, Clock::time_point end) override;
    void holdKey(const std::string& key) override { typeKeyCode(keyCode(key), true); }
    void releaseKey(const std::string& key) override { typeKeyCode(keyCode(key), false); }
    bool pressAndRelease(const std::string& key, Clock::time_point end) override;
    bool pressWithControl(const std::string& key, Clock::time_point end) override;
    bool requestClose(Program& program, Clock::time_point end) override;

    // The display's name, ":N".
    const std::string& name() const { return server.name; }
    // The window's icon title (WM_ICON_NAME); nothing when it has none.
    std::optional<std::string> iconTitle();
    // The keyboard's key that gives the keysym. When the server's keyboard
    // has none, the key that gives the keysym replaced is made to give it,
    // as another keyboard layout would; 0 when neither is there. Call before
    // the program starts: SDL reads the keyboard's map when it starts.
    unsigned keyGiving(const std::string& symbol, const std::string& replaced);
    void typeKeyCode(unsigned key, bool press);

private:
    unsigned keyCode(const std::string& key);
    bool isTheProgramsWindow(unsigned long candidate, pid_t pid);
    pid_t ownerOf(unsigned long candidate);

    XServer server;
    _XDisplay* x = nullptr;
    unsigned long window = 0;  // the program's, once found
    std::string why;
};
