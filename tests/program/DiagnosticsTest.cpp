// The manual page's DIAGNOSTICS and the program, held together: every line
// the program writes in the cases below is one the page lists, and every
// line of the program's own that the page lists is written by one of the
// cases, on the SDL 1.2 under test. Where only one SDL 1.2 can write a line (classic SDL's caca and its
// missing Wayland driver, SDL 2's offscreen driver and Wayland's library),
// the case says which; the other SDL must not write it. And the page says
// what holds of stops, names, lines and crash signals, which the tests named
// beside each sentence show of the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ManualDiagnostics.h"
#include "NoDisplay.h"
#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"
#include "TerminalJob.h"

namespace {

enum class Sdl { classic, compat };

// Which SDL 1.2 the program loads here, as the build's own tool says.
Sdl sdlUnderTest() {
    FILE* tool = ::popen(SDL_LINKED_VERSION, "r");
    char line[64] = "";
    if (tool != nullptr) {
        if (std::fgets(line, sizeof line, tool) == nullptr) line[0] = '\0';
        ::pclose(tool);
    }
    return std::string(line).find("sdl12-compat") != std::string::npos ? Sdl::compat : Sdl::classic;
}

// A ROM of these bytes, then a jump to itself: each line once.
std::string onceThen(const std::string& bytes) {
    return bytes + "\x12" + static_cast<char>(bytes.size());  // 1NNN: jump to 2NN
}

struct Start {
    std::vector<std::string> arguments;
    ProgramOptions options{};
    bool backgroundJob = false;  // the ROM started as a background job of a terminal
};

using SetUp = std::function<Start(const ScratchDirectory&)>;

// A ROM "game.ch8" that runs the unknown call, beside what makeStem makes
// of its key mapping file "game".
SetUp besideStem(const std::function<void(const std::string& stem)>& makeStem) {
    return [makeStem](const ScratchDirectory& directory) {
        makeStem(directory.file("game"));
        return Start{{directory.write("game.ch8", callingRom)}};
    };
}

SetUp besideMapping(const std::string& bytes) {
    return besideStem([bytes](const std::string& stem) { std::ofstream(stem, std::ios::binary) << bytes; });
}

SetUp besideLinkTo(const char* target) {
    return besideStem([target](const std::string& stem) { EXPECT_EQ(::symlink(target, stem.c_str()), 0); });
}

Start withoutDisplay(const ScratchDirectory& directory, const char* terminalType,
                     std::vector<EnvironmentSetting> more = {}) {
    std::vector<EnvironmentSetting> settings = noDisplaySettings(terminalType);
    settings.insert(settings.end(), more.begin(), more.end());
    return {{directory.write("calls.ch8", callingRom)}, ProgramOptions().display(settings)};
}

struct Case {
    const char* name;
    SetUp setUp;
    std::string onBoth;                    // a part of what either SDL writes
    std::vector<std::string> onClassic{};  // whole lines only classic SDL writes
    std::vector<std::string> onCompat{};   // whole lines only sdl12-compat writes
    bool needsNoDisplay = false;           // skipped where SDL 2 could draw on a console
};

const std::string xdgLine = "error: XDG_RUNTIME_DIR is invalid or not set in the environment.";
const std::string offscreenLine = "SDL_Init failed: No display: SDL chose its offscreen video driver, which shows "
                                  "nothing (SDL_VIDEODRIVER=offscreen runs on it all the same)";
const std::string cacaNeedsType = "SDL_Init failed: No display: the caca video driver needs a terminal type, and ";

const std::vector<Case> cases = {
    // The machine
    {"an unknown machine-code call", [](const ScratchDirectory& f) { return Start{{f.write("a.ch8", callingRom)}}; },
     "Opcode 123 is unknown or not emulated"},
    {"8AB8", [](const ScratchDirectory& f) { return Start{{f.write("a.ch8", onceThen("\x8a\xb8"))}}; },
     "Unkonwn Opcode 8ab8"},
    {"F30A", [](const ScratchDirectory& f) { return Start{{f.write("a.ch8", onceThen("\xf3\x0a"))}}; },
     "f30a not yet implemented - wait for keypress"},
    // 200: call 200, until the stack is full; then on to 202.
    {"calls without a return", [](const ScratchDirectory& f) { return Start{{f.write("a.ch8", onceThen(std::string("\x22\x00", 2)))}}; },
     "Call stack full (1024 returns pending): call at 200 not taken"},
    {"a return without a call",
     [](const ScratchDirectory& f) { return Start{{f.write("a.ch8", onceThen(std::string("\x00\xee", 2)))}}; },
     "Return at 200 with an empty call stack ignored"},
    // The ROM
    {"a missing ROM", [](const ScratchDirectory& f) { return Start{{f.file("missing.ch8")}}; },
     "/missing.ch8: No such file or directory\n"},
    {"an empty ROM", [](const ScratchDirectory& f) { return Start{{f.write("empty.ch8", "")}}; },
     "/empty.ch8: the file is empty\n"},
    {"a ROM longer than memory",
     [](const ScratchDirectory& f) { return Start{{f.write("long.ch8", callingRom + std::string(4000, '\0'))}}; },
     "ROM is longer than 3584 bytes; only the first 3584 were loaded"},
    // The key mapping file
    {"eleven lines outside 0-17", besideMapping(repeated("99=1\n", 11)),
     "/game: 1 more lines with input codes outside 0-17 skipped"},
    {"a 5 MiB key mapping file", besideMapping(std::string(5 << 20, '#')),
     "/game: only the first 4194304 bytes were read"},
    // Reading a process's own memory at address 0 fails.
    {"a key mapping file whose read fails", besideLinkTo("/proc/self/mem"),
     "/game: Input/output error; the rest of the file was not read"},
    {"no key mapping file", [](const ScratchDirectory& f) { return Start{{f.write("a.ch8", callingRom)}}; },
     "keymapping: the key mapping file cannot be opened: No such file or directory; no key is mapped"},
    {"a directory as key mapping file", besideStem([](const std::string& stem) { ::mkdir(stem.c_str(), 0700); }),
     "/game: the key mapping file is a directory, not a regular file; no key is mapped"},
    {"a character device as key mapping file", besideLinkTo("/dev/null"),
     "/game: the key mapping file is a character device, not a regular file; no key is mapped"},
    {"a socket as key mapping file",
     besideStem([](const std::string& stem) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         stem.copy(address.sun_path, sizeof address.sun_path - 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);  // the name stays
     }),
     "/game: the key mapping file is a socket, not a regular file; no key is mapped"},
    // The joystick devices: a missing entry, then eleven that are no input
    // devices; the unknown call shows that the program runs on.
    {"joystick devices that are no input devices",
     [](const ScratchDirectory& f) {
         std::string list = f.file("js7");
         for (int k = 0; k < 11; ++k) list += ":/dev/zero";
         f.write("a", "");  // its key mapping file, so that the call's line follows
         Start start{{f.write("a.ch8", callingRom)}};
         start.options.environment.push_back({"SDL_JOYSTICK_DEVICE", list});
         return start;
     },
     "SDL_JOYSTICK_DEVICE: 2 more entries left out that are no input devices or cannot be opened\n" "Opcode 123"},
    // SDL
    {"a video driver SDL has not",
     [](const ScratchDirectory& f) { return Start{{f.write("a.ch8", callingRom)}, ProgramOptions().videoDriver("velmora-none")}; },
     "SDL_Init failed: "},
    {"a video mode SDL cannot set",
     [](const ScratchDirectory& f) {
         Start start{{f.write("a.ch8", callingRom)}};
         const char* asan = ::getenv("ASAN_OPTIONS");
         // A preloaded library comes before the sanitizer's runtime, which
         // only that check minds.
         start.options.environment = {
             {"LD_PRELOAD", SET_VIDEO_MODE_FAILS},
             {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"}};
         return start;
     },
     "SDL_SetVideoMode failed: Couldn't set 320x240x16 video mode (this test's refusal)"},
    {"no display, standard output a pipe", [](const ScratchDirectory& f) { return withoutDisplay(f, "xterm"); }, "",
     {"SDL_Init failed: No display: the caca video driver draws into standard output, which is no terminal "
      "(SDL_VIDEODRIVER=caca draws there all the same)"},
     {xdgLine, offscreenLine}, true},
    {"no display, TERM unset", [](const ScratchDirectory& f) { return withoutDisplay(f, nullptr); }, "",
     {cacaNeedsType + "TERM is unset"}, {xdgLine, offscreenLine}, true},
    {"no display, TERM without a description", [](const ScratchDirectory& f) { return withoutDisplay(f, "bogus"); }, "",
     {cacaNeedsType + "the system has no description of TERM=bogus"}, {xdgLine, offscreenLine}, true},
    {"no display but an X display that cannot be opened",
     [](const ScratchDirectory& f) { return withoutDisplay(f, "xterm", {{"DISPLAY", ":64999"}}); },
     "SDL_Init failed: No display: SDL could not open the X display :64999 that DISPLAY names", {}, {}, true},
    {"only WAYLAND_DISPLAY",
     [](const ScratchDirectory& f) { return withoutDisplay(f, "xterm", {{"WAYLAND_DISPLAY", "velmora-none"}}); }, "",
     {"SDL_Init failed: No display: this SDL 1.2 has no Wayland driver, and WAYLAND_DISPLAY is the only display set "
      "(sdl12-compat draws on Wayland)"},
     {xdgLine, offscreenLine}, true},
    {"a background job of the terminal",
     [](const ScratchDirectory& f) {
         Start start{{f.write("calls.ch8", callingRom)}};
         start.backgroundJob = true;
         return start;
     },
     "",
     {"SDL_Init failed: No display: the caca video driver draws on the terminal of standard output, and this "
      "process runs in the background there"},
     {xdgLine, offscreenLine}, true},
    // The answers
    {"--help into a full disk",
     [](const ScratchDirectory&) { return Start{{"--help"}, ProgramOptions().standardOutput(Stream::file("/dev/full"))}; },
     "velmora: write error: No space left on device"},
};

// What a case wrote on standard error, once it has shown it.
struct Outcome {
    const Case* what;
    bool skipped = false;
    std::string errors;
};

// The part of the case's output that shows it has written its lines.
std::string awaited(const Case& c, Sdl sdl) {
    if (!c.onBoth.empty()) return c.onBoth;
    const std::vector<std::string>& own = sdl == Sdl::classic ? c.onClassic : c.onCompat;
    return own.empty() ? "" : own.back() + "\n";
}

// The background job runs in a terminal session of its own, which reads
// this process's environment.
std::string runAsBackgroundJob(const Start& start, const ScratchDirectory& directory) {
    ScopedEnvironment environment;
    hideEveryDisplay(environment, "xterm");
    TerminalJob job(start.arguments.front(), directory.path(), true);
    if (!job.started()) return "no pseudo-terminal session";
    job.waitForEnd(Clock::now() + patience);
    return job.standardError();
}

std::vector<Outcome> runEveryCase(Sdl sdl) {
    struct Launch {
        const Case* what;
        std::unique_ptr<ScratchDirectory> directory;
        std::unique_ptr<Program> program;
    };
    std::vector<Outcome> outcomes;
    std::vector<Launch> launches;
    for (const Case& c : cases) {
        if (c.needsNoDisplay && consoleDisplayReachable()) {
            outcomes.push_back({&c, true, ""});
            continue;
        }
        auto directory = std::make_unique<ScratchDirectory>();
        Start start = c.setUp(*directory);
        if (start.backgroundJob) {
            outcomes.push_back({&c, false, runAsBackgroundJob(start, *directory)});
            continue;
        }
        start.options.standardError(Stream::file(directory->file("stderr.txt")));
        auto program = std::make_unique<Program>(start.arguments, directory->path(), start.options);
        launches.push_back({&c, std::move(directory), std::move(program)});
    }
    const Clock::time_point deadline = Clock::now() + patience;
    for (Launch& launch : launches) {
        const std::string text = awaited(*launch.what, sdl);
        sleepUntil([&] { return !launch.program->running() ||
                                (!text.empty() && launch.program->standardError().find(text) != std::string::npos); },
                   deadline);
        launch.program->stop();
        outcomes.push_back({launch.what, false, launch.program->standardError()});
    }
    return outcomes;
}

bool holdsLine(const std::string& errors, const std::string& line) {
    return ("\n" + errors).find("\n" + line + "\n") != std::string::npos;
}

}  // namespace

TEST(Diagnostics, TheManualListsEveryLineAndACaseWritesEachOne) {
    const std::vector<DiagnosticTemplate> templates = manualDiagnostics(VELMORA_MANUAL_PAGE);
    ASSERT_GT(templates.size(), 1u) << "no DIAGNOSTICS in " << VELMORA_MANUAL_PAGE;
    const Sdl sdl = sdlUnderTest();
    const std::vector<Outcome> outcomes = runEveryCase(sdl);

    std::set<const DiagnosticTemplate*> written, excused;
    for (const Outcome& outcome : outcomes) {
        const Case& c = *outcome.what;
        SCOPED_TRACE(c.name);
        const std::vector<std::string>& own = sdl == Sdl::classic ? c.onClassic : c.onCompat;
        const std::vector<std::string>& others = sdl == Sdl::classic ? c.onCompat : c.onClassic;
        for (const std::string& line : others) {
            const DiagnosticTemplate* listed = templateFor(templates, line);
            EXPECT_NE(listed, nullptr) << "not in the manual: " << line;
            if (listed != nullptr) excused.insert(listed);
        }
        if (outcome.skipped) {
            for (const std::string& line : own) excused.insert(templateFor(templates, line));
            if (!c.onBoth.empty()) excused.insert(templateFor(templates, wholeLines(c.onBoth + "\n").back()));
            continue;
        }
        for (const std::string& line : wholeLines(outcome.errors)) {
            const DiagnosticTemplate* listed = templateFor(templates, line);
            EXPECT_NE(listed, nullptr) << "a line the manual does not list: " << line;
            if (listed != nullptr) written.insert(listed);
        }
        EXPECT_NE(outcome.errors.find(c.onBoth), std::string::npos) << outcome.errors.substr(0, 2000);
        for (const std::string& line : own) EXPECT_TRUE(holdsLine(outcome.errors, line)) << line << "\n" << outcome.errors;
        for (const std::string& line : others) EXPECT_FALSE(holdsLine(outcome.errors, line)) << line;
    }

    for (const DiagnosticTemplate& listed : templates) {
        if (written.count(&listed) != 0) continue;
        if (excused.count(&listed) != 0) {
            std::printf("Not written on this SDL 1.2 or this machine: %s\n", listed.shown.c_str());
            continue;
        }
        // Another program's line is the program's own only where a case
        // says it writes it.
        if (listed.programs) ADD_FAILURE() << "the manual lists a line that no case writes: " << listed.shown;
    }
}

namespace {

// The page's text with its macros and font changes taken out, and every
// run of white space one space, so that a sentence reads as it is shown.
std::string pageText(const std::string& path) {
    std::ifstream page(path);
    std::string text, line;
    while (std::getline(page, line)) {
        if (!line.empty() && line[0] == '.') {
            const std::size_t space = line.find(' ');
            const std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
            line = space == std::string::npos ? "" : line.substr(space + 1);
            // Alternating fonts join their arguments without a space.
            if (macro.size() == 2 && macro != "TP" && macro != "PP" && macro != "SS" && macro != "SH") {
                std::string joined;
                bool quoted = false;
                for (const char c : line) {
                    if (c == '"') quoted = !quoted;
                    else if (c != ' ' || quoted) joined += c;
                }
                line = joined;
            }
        }
        text += line + " ";
    }
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "\\f") == 0 && at + 2 < text.size()) {
            at += 2;  // \fB, \fI, \fR, \fP
        } else if (text.compare(at, 2, "\\-") == 0 || text.compare(at, 2, "\\e") == 0) {
            plain += text[++at] == '-' ? '-' : '\\';
        } else if (text[at] == '"') {
            continue;
        } else if (text[at] != ' ' || (!plain.empty() && plain.back() != ' ')) {
            plain += text[at];
        }
    }
    return plain;
}

}  // namespace

TEST(Diagnostics, TheManualSaysWhatHolds) {
    const std::string page = pageText(VELMORA_MANUAL_PAGE);
    ASSERT_FALSE(page.empty());
    const char* const sentences[] = {
        // Names: TruthfulLines.ANameWithAC1ControlIsQuoted, NameTextTest.cpp.
        "written quoted as GNU ls --quoting-style=shell-escape quotes it, so each line stays one line",
        "this is not what bash 5.2's printf %q gives (it writes $'bad\\nfile.ch8'), but both paste back exactly.",
        // Lines: TruthfulLines.EachLineGoesOutInOneWriteUpTo64KiB.
        "Each line of up to 64 KiB goes out whole, in one write.",
        // Stops: StuckStopTest.cpp, StuckStopWindowTest.cpp.
        "the exit status is that of the first stop taken.",
        "Two stops that are pending together (both sent while the program was stopped) are taken lowest number "
        "first: SIGTERM and then SIGHUP give 129.",
        "a SIGRTMIN from anywhere else is ignored.",
        "every stop ends the program at once in the same way.",
        // Caca's terminal: TerminalKeys.UnderCacaEscapeTypedInTheTerminalQuitsAndCtrlCEndsNothing.
        "Under caca, which draws in that same terminal, Ctrl+C and Ctrl+\\ send nothing: ncurses puts the "
        "terminal into raw mode, which turns its signal keys off",
        // The X server gone: StuckStopWindow.AnXServerThatGoesAwayEndsTheProgramWithStatusOne.
        "Also when the connection to the X server breaks while the program runs (the server ended or failed): "
        "Xlib, beneath SDL, then ends the process with status 1",
        // Crash signals: Diagnostics.CrashSignalsAreCaughtByClassicSdlOnly.
        "Classic SDL catches them: it shuts down, and the signal then ends the process.",
        "sdl12-compat catches none of them: the signal ends the process at once (SIGSEGV gives 139)",
    };
    for (const char* sentence : sentences) EXPECT_NE(page.find(sentence), std::string::npos) << sentence;
}

namespace {

// The signals that /proc/PID/status says the process catches.
unsigned long long caughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

}  // namespace

// Classic SDL's parachute catches the crash signals, shuts SDL down and
// raises the signal again; sdl12-compat leaves them at their default. Either
// way the signal ends the process.
TEST(Diagnostics, CrashSignalsAreCaughtByClassicSdlOnly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's runtime takes the crash signals itself";
#endif
    const bool classic = sdlUnderTest() == Sdl::classic;
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE}) {
        SCOPED_TRACE(strsignal(signalNumber));
        ScratchDirectory directory;
        directory.write("test.rom", announcingRom);
        Program program({}, directory.path());
        ASSERT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
        // Waits for the parachute where it is expected; where it is not, the
        // first step is long past SDL's start, which would have set it.
        bool caught = false;
        sleepUntil(
            [&] {
                caught = (caughtSignals(program.id()) >> (signalNumber - 1) & 1) != 0;
                return caught == classic;
            },
            Clock::now() + patience);
        EXPECT_EQ(caught, classic);
        program.sendSignal(signalNumber);
        const std::optional<int> status = program.waitForEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signalNumber) << "status " << *status;
    }
}
