// Hostile ROMs and key mapping files fed to the real program under SDL's dummy
// video driver. There are no key events there, so no case can end with
// Escape: each one either ends at once with its message, or has to prove that
// the main loop runs (a diagnostic line that only an executed instruction
// writes) and still be alive half a second after its start. Every case runs
// at the same time, in a directory of its own, so the table costs about one
// half-second in all (a FIFO that goes quiet, or has no writer yet, adds the
// one second that the loader waits for bytes).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"

namespace {

// Memory holds zeros behind an empty or short ROM: 0000 writes this one.
const std::string unknownZeroLine = "Opcode 0 is unknown or not emulated";
const std::string truncatedLine = "ROM is longer than 3584 bytes; only the first 3584 were loaded";

std::string repeatedCalls(std::size_t bytes) {
    std::string rom;
    while (rom.size() < bytes) rom += rom.size() % 2 == 0 ? '\x01' : '\x23';
    return rom;
}

// A case that exits says "bad file" as its whole first line, then the reason.
enum class Outcome { Runs, ExitsWithOne };

struct Case {
    const char* name;
    // Prepares the case's directory and returns the ROM argument.
    std::function<std::string(const ScratchDirectory&)> setUp;
    Outcome outcome;
    std::string expectedLine;                 // must appear on standard error
    std::vector<std::string> unexpectedText;  // must not
};

std::string makeFifo(const ScratchDirectory& directory, const std::string& name) {
    const std::string path = directory.file(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

std::string symlinkTo(const ScratchDirectory& directory, const std::string& name, const std::string& target) {
    const std::string path = directory.file(name);
    EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    return path;
}

// Write ends of FIFOs that this process holds open without writing more,
// like a writer that has gone quiet; closed when the table is done.
std::vector<int> quietWriters;

// A FIFO whose writer has sent these bytes and then says nothing.
std::string quietFifo(const ScratchDirectory& directory, const std::string& name, const std::string& bytes) {
    const std::string path = makeFifo(directory, name);
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // O_RDWR: no wait for a reader
    EXPECT_GE(writer, 0);
    EXPECT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    quietWriters.push_back(writer);
    return path;
}

// Writers that come to a FIFO only once the program has it open, and not
// before 300 ms after its start: the loader has found no writer there by
// then. Each writes its bytes and goes; joined when the table is done.
std::vector<std::thread> lateWriters;

std::string fifoWithALateWriter(const ScratchDirectory& directory, const std::string& name, const std::string& bytes) {
    const std::string path = makeFifo(directory, name);
    lateWriters.emplace_back([path, bytes] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point end = Clock::now() + patience;
        int writer;
        // No reader yet: ENXIO, without waiting.
        while ((writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (writer < 0) return;
        EXPECT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(writer);
    });
    return path;
}

// A ROM "game.ch8" that runs the unknown call, beside a key mapping file
// "game" with the given bytes.
std::function<std::string(const ScratchDirectory&)> mapping(std::string bytes) {
    return [bytes](const ScratchDirectory& directory) {
        directory.write("game", bytes);
        return directory.write("game.ch8", callingRom);
    };
}

std::string skipped(const std::string& code) {
    return "line 1: input code " + code + " is outside 0-17, line skipped";
}

// One case's start: its directory, and the program once it has started.
struct Launch {
    const Case* what;
    std::unique_ptr<ScratchDirectory> directory;
    std::unique_ptr<Program> program;
    Clock::time_point started;
};

void start(Launch& run) {
    const std::string rom = run.what->setUp(*run.directory);
    run.started = Clock::now();
    run.program = std::make_unique<Program>(std::vector<std::string>{rom}, run.directory->path(),
                                            ProgramOptions().standardError(Stream::file(run.directory->file("stderr.txt"))));
}

// True once the case has shown what it was going to show: it ended, or it
// runs and has written its line. Start-up under the sanitizers can take a
// while, so only the half-second alive check is tied to the clock. A case
// that must end has settled only once it has ended: its line comes before
// SDL's shut-down and the sanitizers' leak check at exit, which on a busy
// machine take longer than that half second.
bool settled(Launch& run) {
    if (!run.program->running()) return true;
    if (run.what->outcome != Outcome::Runs) return false;
    const bool lineSeen = run.program->standardError().find(run.what->expectedLine) != std::string::npos;
    return lineSeen && Clock::now() - run.started >= std::chrono::milliseconds(500);
}

const Case cases[] = {
    // ROM images
    // Memory behind an empty ROM holds zeros, which would only report 0000 for
    // ever: it is no ROM.
    {"empty ROM", [](const ScratchDirectory& f) { return f.write("empty.ch8", ""); },
     Outcome::ExitsWithOne, "empty.ch8: the file is empty\n", {unknownZeroLine}},
    {"one-byte ROM", [](const ScratchDirectory& f) { return f.write("one.ch8", "\x01"); },
     Outcome::Runs, "Opcode 100 is unknown or not emulated", {truncatedLine}},
    {"ROM filling memory", [](const ScratchDirectory& f) { return f.write("full.ch8", repeatedCalls(3584)); },
     Outcome::Runs, unknownCallLine, {truncatedLine}},
    {"ROM one byte too long", [](const ScratchDirectory& f) { return f.write("over.ch8", repeatedCalls(3585)); },
     Outcome::Runs, truncatedLine, {}},
    {"1 MiB ROM", [](const ScratchDirectory& f) { return f.write("huge.ch8", repeatedCalls(1 << 20)); },
     Outcome::Runs, truncatedLine, {}},
    {"endless ROM", [](const ScratchDirectory&) { return std::string("/dev/zero"); },
     Outcome::Runs, truncatedLine, {}},
    {"FIFO without a writer as ROM", [](const ScratchDirectory& f) { return makeFifo(f, "pipe.ch8"); },
     Outcome::ExitsWithOne, "pipe.ch8: the file is empty\n", {unknownZeroLine}},
    {"FIFO without a dot: it is its own key mapping stem",
     [](const ScratchDirectory& f) { return quietFifo(f, "pipe", callingRom); },
     Outcome::Runs, "pipe: the key mapping file is a FIFO, not a regular file; no key is mapped\n", {}},
    {"FIFO whose writer never writes", [](const ScratchDirectory& f) { return quietFifo(f, "quiet.ch8", ""); },
     Outcome::ExitsWithOne, "quiet.ch8: the file is empty\n", {unknownZeroLine}},
    {"FIFO whose writer goes quiet", [](const ScratchDirectory& f) { return quietFifo(f, "slow.ch8", callingRom); },
     Outcome::Runs, unknownCallLine, {}},
    // One byte more than fits: the line that it was cut shows all of it read.
    {"FIFO whose writer comes later",
     [](const ScratchDirectory& f) { return fifoWithALateWriter(f, "late.ch8", repeatedCalls(3585)); },
     Outcome::Runs, truncatedLine, {}},
    {"directory as ROM", [](const ScratchDirectory& f) { return f.write("roms.ch8/inside", "x"), f.file("roms.ch8"); },
     Outcome::ExitsWithOne, "roms.ch8: Is a directory\n", {}},
    {"missing ROM", [](const ScratchDirectory& f) { return f.file("missing.ch8"); },
     Outcome::ExitsWithOne, "missing.ch8: No such file or directory\n", {}},
    // Reading a process's own memory at address 0 fails with EIO: a read error
    // at the first byte, as a bad sector gives.
    {"ROM whose first read fails", [](const ScratchDirectory& f) { return symlinkTo(f, "mem.ch8", "/proc/self/mem"); },
     Outcome::ExitsWithOne, "mem.ch8: Input/output error\n", {}},
    {"empty ROM path", [](const ScratchDirectory&) { return std::string(); },
     Outcome::ExitsWithOne, "bad file\n: No such file or directory\n", {}},
    // A name with a newline is written as a shell quotes it, so the reason
    // stays one line.
    {"missing ROM with a newline in its name", [](const ScratchDirectory& f) { return f.file("bad\nfile.ch8"); },
     Outcome::ExitsWithOne, "/bad'$'\\n''file.ch8': No such file or directory\n", {"\nfile.ch8"}},

    // Key mapping files beside a ROM that runs
    {"1 MiB line", mapping(std::string(1 << 20, '7') + "\n3=5\n"), Outcome::Runs, unknownCallLine, {}},
    {"5 MiB file", mapping(std::string(5 << 20, '#')), Outcome::Runs, "only the first 4194304 bytes were read", {}},
    {"NUL bytes", mapping(std::string("3=\0" "5\n\0\0\n\0=\n4\0=7\n", 14)),
     Outcome::Runs, unknownCallLine, {"outside"}},
    {"code -1", mapping("-1=3\n"), Outcome::Runs, skipped("-1"), {}},
    {"code 18", mapping("18=3\n"), Outcome::Runs, skipped("18"), {}},
    {"code 2^40", mapping("1099511627776=3\n"), Outcome::Runs, skipped("1099511627776"), {}},
    // Beyond a long, strtol gives its limits, numbers that are not in the file.
    {"code beyond a long", mapping("18446744073709551633=1\n"), Outcome::Runs, skipped("18446744073709551633"),
     {"9223372036854775807"}},
    {"40-digit code", mapping(std::string(40, '9') + "=3\n"),
     Outcome::Runs, skipped(std::string(20, '9') + "... (40 digits)"), {"9223372036854775807"}},
    {"40-digit negative code", mapping("-" + std::string(40, '9') + "=3\n"),
     Outcome::Runs, skipped("-" + std::string(20, '9') + "... (40 digits)"), {"-9223372036854775808"}},
    {"800 000 lines of codes outside 0-17", mapping(repeated("99=1\n", 800000)),
     Outcome::Runs, "game: 799990 more lines with input codes outside 0-17 skipped", {"line 11:"}},
    {"40-digit key value", mapping("3=" + std::string(40, '9') + "\n"), Outcome::Runs, unknownCallLine, {"outside"}},
    {"key mapping file with a newline in its name",
     [](const ScratchDirectory& f) { return f.write("two\nlines", "99=1\n"), f.write("two\nlines.ch8", callingRom); },
     Outcome::Runs, "/two'$'\\n''lines', line 1: input code 99 is outside 0-17, line skipped\n", {"\nlines"}},
    {"directory as key mapping file",
     [](const ScratchDirectory& f) { return f.write("game/inside", "3=5\n"), f.write("game.ch8", callingRom); },
     Outcome::Runs, unknownCallLine, {}},
    {"FIFO as key mapping file",
     [](const ScratchDirectory& f) { return makeFifo(f, "game"), f.write("game.ch8", callingRom); },
     Outcome::Runs, unknownCallLine, {}},
    {"key mapping file whose first read fails",
     [](const ScratchDirectory& f) { return symlinkTo(f, "game", "/proc/self/mem"), f.write("game.ch8", callingRom); },
     Outcome::Runs, "game: Input/output error; the rest of the file was not read", {}},
    {"endless device as key mapping file",
     [](const ScratchDirectory& f) {
         symlinkTo(f, "zero", "/dev/zero");
         return f.write("zero.ch8", callingRom);
     },
     Outcome::Runs, unknownCallLine, {}},
};

}  // namespace

TEST(HostileInput, EachCaseEndsWithItsMessageOrKeepsRunning) {
    std::vector<Launch> runs;
    for (const Case& c : cases) {
        Launch run;
        run.what = &c;
        run.directory = std::make_unique<ScratchDirectory>();
        runs.push_back(std::move(run));
    }
    for (Launch& run : runs) start(run);

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    for (Launch& run : runs) {
        while (!settled(run) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    for (Launch& run : runs) {
        SCOPED_TRACE(run.what->name);
        const bool alive = run.program->running();
        run.program->stop();
        const std::string errors = run.program->standardError();
        const int status = run.program->endStatus().value_or(-1);
        if (run.what->outcome == Outcome::Runs) {
            EXPECT_TRUE(alive) << "ended with status " << status << "; standard error:\n" << errors.substr(0, 2000);
        } else {
            EXPECT_FALSE(alive) << "still running";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
            EXPECT_EQ(errors.rfind("bad file\n", 0), 0u) << errors;
        }
        EXPECT_NE(errors.find(run.what->expectedLine), std::string::npos) << errors.substr(0, 2000);
        for (const std::string& text : run.what->unexpectedText) {
            EXPECT_EQ(errors.find(text), std::string::npos) << text;
        }
    }
    for (int writer : quietWriters) ::close(writer);
    quietWriters.clear();
    for (std::thread& writer : lateWriters) writer.join();
    lateWriters.clear();
}
