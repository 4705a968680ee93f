// A stop that the main loop cannot honour, because Xlib waits on an X server
// that has stopped answering (SIGSTOP), ends the program all the same: at the
// bound after the stop, or at once on a second stop signal, with 128 + the
// first stop's number; at once, where no timer can bound it. Xlib's wait
// goes on after every signal, so before the bound only the end from outside
// SDL ends it. And an X server that goes away ends the program by Xlib's
// hand. On either SDL 1.2, as the program loads it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProcessState.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"
#include "StopBound.h"
#include "XServer.h"

namespace {

// 0123 writes its line once, when the machine runs; then the font's 0 is
// drawn for ever, and every draw shows a frame through the X server.
const std::string drawingRom = std::string("\x01\x23"   // 200: unknown call: one line
                                           "\xD0\x15"   // 202: draw 5 rows of I = 0 (the font's 0) at (V0, V1)
                                           "\x12\x02",  // 204: jump to 202
                                           6);
const std::string runningLine = "Opcode 123 is unknown or not emulated\n";

// The calls in which a client waits for its server: for its descriptor to
// be ready, then reading or writing it.
const long descriptorWaits[] = {
#ifdef SYS_poll
    SYS_poll,
#endif
#ifdef SYS_select
    SYS_select,
#endif
    SYS_ppoll, SYS_pselect6, SYS_read, SYS_recvmsg, SYS_recvfrom, SYS_writev, SYS_sendmsg,
};

// True once the program's main thread has slept in a wait for a
// descriptor, its connection to the server, for a while: it waits on the
// server, which does not answer. Nothing when the system does not show the
// calls a process sleeps in.
std::optional<bool> waitsOnTheServer(Program& program) {
    constexpr auto awhile = std::chrono::milliseconds(300);
    const auto waitsForADescriptor = [&] {
        const std::optional<SystemCall> call = sleepingSystemCall(program.id());
        if (!call) return false;
        for (const long number : descriptorWaits) {
            if (call->number == number) return true;
        }
        return false;
    };
    if (!sleepingSystemCall(program.id())) return std::nullopt;
    auto since = Clock::now();
    return sleepUntil(
        [&] {
            if (!program.running()) return true;
            if (!waitsForADescriptor()) since = Clock::now();
            return Clock::now() - since >= awhile;
        },
        Clock::now() + patience) && program.running();
}

}  // namespace

TEST(StuckStopWindow, AStopWhileTheXServerDoesNotAnswerEndsTheProgram) {
    const struct {
        const char* name;
        bool stoppedBeforeStart;  // else stopped once the machine runs
        bool secondSignal;        // SIGINT after the SIGTERM
        bool noTimer = false;     // started as after "ulimit -i 0": no signal can be queued, so no timer made
    } cases[] = {
        {"stopped before the start, one stop", true, false},
        {"stopped while the ROM draws, one stop", false, false},
        {"stopped while the ROM draws, a second stop", false, true},
        {"stopped before the start, a second stop", true, true},
        {"stopped while the ROM draws, one stop, no timer", false, false, true},
        {"stopped before the start, one stop, no timer", true, false, true},
    };
    ScratchDirectory directory;
    const std::string rom = directory.write("draws.ch8", drawingRom);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XServer server;
        ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
        if (c.stoppedBeforeStart) server.freeze();
        // The program inherits this process's limit for the moment it starts.
        rlimit queued = {};
        ::getrlimit(RLIMIT_SIGPENDING, &queued);
        const rlimit none = {0, queued.rlim_max};
        if (c.noTimer) ::setrlimit(RLIMIT_SIGPENDING, &none);
        Program program({rom}, directory.path(), ProgramOptions().display({{"DISPLAY", server.name}}));
        if (c.noTimer) ::setrlimit(RLIMIT_SIGPENDING, &queued);
        ASSERT_TRUE(program.started());
        if (!c.stoppedBeforeStart) {
            ASSERT_TRUE(program.waitForText(runningLine)) << program.standardError();
            server.freeze();
        }
        const std::optional<bool> waiting = waitsOnTheServer(program);
        if (!waiting) GTEST_SKIP() << "/proc/PID/syscall shows nothing here";
        ASSERT_TRUE(server.frozen()) << "the server is not stopped";
        ASSERT_TRUE(*waiting) << "the program does not wait on the server: "
                              << (program.running() ? "it goes on" : "it ended") << "\n" << program.standardError();

        auto stop = Clock::now();
        program.sendSignal(SIGTERM);
        if (c.secondSignal) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = Clock::now();
            program.sendSignal(SIGINT);
        }
        EXPECT_EQ(program.waitForExit(), 128 + SIGTERM) << program.standardError();
        const auto took = Clock::now() - stop;
        if (c.secondSignal || c.noTimer) {
            EXPECT_LT(took, lateness) << "the stop did not end the program at once";
        } else {
            EXPECT_GE(took, honourLimit) << "ended before the bound: the stop was not waited for (the server "
                                         << (server.frozen() ? "still stopped" : "going on again") << ")\n"
                                         << program.standardError();
            EXPECT_LT(took, honourLimit + lateness);
        }
    }
}

// Xlib ends the process with status 1 when its connection to the server
// breaks, after two lines of its own on standard error.
TEST(StuckStopWindow, AnXServerThatGoesAwayEndsTheProgramWithStatusOne) {
    ScratchDirectory directory;
    const std::string rom = directory.write("draws.ch8", drawingRom);
    auto server = std::make_unique<XServer>();
    const std::string name = server->name;
    ASSERT_FALSE(name.empty()) << "Xvfb did not start";
    Program program({rom}, directory.path(), ProgramOptions().display({{"DISPLAY", name}}));
    ASSERT_TRUE(program.waitForText(runningLine)) << program.standardError();
    server.reset();
    EXPECT_EQ(program.waitForExit(), 1) << program.standardError();
    // Xlib's line for a server that closed the connection; a broken one
    // gives its "XIO:  fatal IO error" pair instead.
    const std::string errors = program.standardError();
    EXPECT_TRUE(errors.find("\nX connection to " + name + " broken") != std::string::npos ||
                errors.find("\nXIO:  fatal IO error ") != std::string::npos) << errors;
}
