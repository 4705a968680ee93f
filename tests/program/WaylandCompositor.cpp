#include "WaylandCompositor.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "ToolRun.h"

namespace {

// What a tool wrote on standard output, when it ran to its end by the
// deadline with status 0; nothing otherwise.
std::optional<std::string> outputOfTool(const std::vector<EnvironmentSetting>& display,
                                        const std::vector<std::string>& arguments, Clock::time_point end) {
    const std::optional<ToolRun> run = runTool(display, arguments, end);
    if (!run || !run->succeeded()) return std::nullopt;
    return run->output;
}

}  // namespace

// Made by the same from8Bit as the screenshots' pixels, so == holds despite the rounding to 16
// bits. It has to match the background in sway's configuration, or the constructor waits in vain.
const Rgb565 WaylandCompositor::background = from8Bit(255, 0, 255);

// Returns without waiting for the tool. A command that cannot run ends with 127 unseen in the
// child, so callers have to check for its effect, as with hasKeyboard.
BackgroundTool::BackgroundTool(const std::vector<EnvironmentSetting>& display,
                               const std::vector<std::string>& arguments) {
    pid = forkTiedChild();
    if (pid == 0) {
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, "/dev/null", O_WRONLY);
        redirect(2, "/dev/null", O_WRONLY);
        applyEnvironment(display);
        execute(arguments);
    }
}

// Can block for endChild's default grace of five seconds when the tool ignores SIGTERM.
BackgroundTool::~BackgroundTool() {
    endChild(pid);
}

WaylandCompositor::WaylandCompositor() {
    char directoryTemplate[] = "/tmp/velmora-wayland-XXXXXX";  // mode 0700
    if (::mkdtemp(directoryTemplate) == nullptr) {
        why = "no runtime directory";
        return;
    }
    runtimeDirectory = directoryTemplate;
    const std::string configFile = runtimeDirectory + "/config";
    // Both streams are temporaries, so the copy is flushed and closed at the end of this
    // statement, before sway can read it.
    std::ofstream(configFile) << std::ifstream(SWAY_CONFIGURATION).rdbuf();

    // sway refuses to run as root. A test run as root starts it as nobody,
    // a user every Debian system has and nothing here adds or changes; the
    // directory, its runtime directory, is then nobody's. Clients run as root
    // still reach its sockets, as root reaches any file.
    const bool root = ::geteuid() == 0;
    const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
    if (root) {
        if (nobody == nullptr || ::chown(runtimeDirectory.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
            ::chown(configFile.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            why = "cannot hand the runtime directory to the user nobody";
            return;
        }
    }
    const uid_t uid = root ? nobody->pw_uid : 0;
    const gid_t gid = root ? nobody->pw_gid : 0;
    const pid_t parent = ::getpid();
    const std::string log = runtimeDirectory + "/sway.log";
    const char* path = std::getenv("PATH");
    // This is sway's whole environment: a DISPLAY or WAYLAND_DISPLAY of the user's own session
    // does not reach it.
    const std::vector<std::string> environment = {
        "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
        "HOME=" + runtimeDirectory,
        "XDG_RUNTIME_DIR=" + runtimeDirectory,
        "WLR_BACKENDS=headless",
        "WLR_RENDERER=pixman",
        "WLR_LIBINPUT_NO_DEVICES=1",
    };
    pid = forkTiedChild();
    if (pid == 0) {
        redirect(0, "/dev/null", O_RDONLY);
        // Standard output comes first because it creates the log; the open for standard error has
        // no O_CREAT and would fail without the file.
        redirect(1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        redirect(2, log.c_str(), O_WRONLY | O_APPEND);
        if (root) {
            // The user changes last: once setuid has given up root, setgroups and setgid would be
            // refused.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
            // A change of user clears the parent-death signal: set it again.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
        }
        std::vector<char*> envp;
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const char* argv[] = {"sway", "-c", configFile.c_str(), nullptr};
        ::execvpe(argv[0], const_cast<char**>(argv), envp.data());
        ::_exit(127);
    }
    // One deadline covers both the wait for the sockets and the wait for the background.
    const auto end = Clock::now() + deadline;
    if (!awaitSockets(end)) {
        std::ifstream file(log);
        std::stringstream text;
        text << file.rdbuf();
        why = "sway did not start (scripts/install-deps.sh test installs sway, grim and wtype): " + text.str();
        return;
    }
    // The output shows its background once swaybg has drawn it.
    while (Clock::now() < end) {
        const auto corner = pixels(0, 0, 1, 1, end);
        if (corner && (*corner)[0] == background) {
            why.clear();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    why = "sway's output did not show its background";
}

WaylandCompositor::~WaylandCompositor() {
    // After an early return in the constructor pid is still -1, and endChild does nothing.
    endChild(pid);
    std::error_code ignored;
    if (!runtimeDirectory.empty()) std::filesystem::remove_all(runtimeDirectory, ignored);
}

bool WaylandCompositor::awaitSockets(Clock::time_point end) {
    // waitpid gives 0 only while sway runs, so a sway that exits at once ends the wait before the
    // deadline.
    while (Clock::now() < end && ::waitpid(pid, nullptr, WNOHANG) == 0) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtimeDirectory, error)) {
            const std::string name = entry.path().filename().string();
            const auto endsWith = [&name](const std::string& tail) {
                return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            };
            // "wayland-1" is taken and "wayland-1.lock" passed over. The bare name is kept, as
            // clients look it up in XDG_RUNTIME_DIR, while swaymsg's -s gets the full path.
            if (name.rfind("wayland-", 0) == 0 && !endsWith(".lock")) socket = name;
            if (name.rfind("sway-ipc.", 0) == 0 && endsWith(".sock")) commandSocket = entry.path().string();
        }
        if (!socket.empty() && !commandSocket.empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<EnvironmentSetting> WaylandCompositor::display() const {
    // The empty optional removes DISPLAY, so a client cannot turn to an X server instead.
    return {{"DISPLAY", std::nullopt}, {"XDG_RUNTIME_DIR", runtimeDirectory}, {"WAYLAND_DISPLAY", socket}};
}

bool WaylandCompositor::command(const std::string& text, Clock::time_point end) {
    return outputOfTool(display(), {"swaymsg", "-s", commandSocket, text}, end).has_value();
}

bool WaylandCompositor::hasKeyboard(Clock::time_point end) {
    const auto inputs = outputOfTool(display(), {"swaymsg", "-s", commandSocket, "-r", "-t", "get_inputs"}, end);
    return inputs && inputs->find("\"type\": \"keyboard\"") != std::string::npos;
}

bool WaylandCompositor::type(const std::vector<std::string>& keys, Clock::time_point end) {
    std::vector<std::string> arguments{"wtype"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return outputOfTool(display(), arguments, end).has_value();
}

std::optional<std::vector<Rgb565>> WaylandCompositor::pixels(int left, int top, int width, int height,
                                                            Clock::time_point end) {
    const std::string region = std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) +
                               "x" + std::to_string(height);
    const auto image = outputOfTool(display(), {"grim", "-g", region, "-t", "ppm", "-"}, end);
    if (!image) return std::nullopt;
    std::optional<PixelImage> picture = fromPpm(*image);
    if (!picture || picture->width != width || picture->height != height) return std::nullopt;
    return std::move(picture->pixels);
}
