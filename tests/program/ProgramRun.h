// The built program in a child process, as a user or a launcher starts it:
// the one way every program and window test starts it and watches it end.
// By default it runs on SDL's dummy video driver, with its standard error
// and standard output read through pipes; the options say where else they
// go, which display it finds, and what a careless launcher leaves it with.
// The program is killed when the object goes, and dies with the test
// process however that ends (TiedChild.h); every line it wrote on a
// standard error read here must then be one of the manual page's
// DIAGNOSTICS (ManualDiagnostics.h).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pipe.h"
#include "TiedChild.h"
#include "Waits.h"

// Where one of the program's standard streams goes.
struct Stream {
    enum class Kind { Pipe, Descriptor, File, Discarded };
    static Stream pipe() { return {Kind::Pipe, -1, ""}; }  // read by the Program
    static Stream descriptor(int fd) { return {Kind::Descriptor, fd, ""}; }  // this process's, a copy
    static Stream file(const std::string& path) { return {Kind::File, -1, path}; }  // made anew
    static Stream discarded() { return {Kind::Discarded, -1, ""}; }  // /dev/null
    Kind kind;
    int fd;
    std::string path;
};

// How the program starts, beyond its arguments and working directory. Each
// setter returns the options, so that they read as one expression.
struct ProgramOptions {
    // SDL_VIDEODRIVER as given; null: removed, SDL chooses.
    ProgramOptions& videoDriver(const char* name);
    // The variables that name a display server, and SDL_VIDEODRIVER removed:
    // SDL finds the display as for a user.
    ProgramOptions& display(const std::vector<EnvironmentSetting>& settings);
    ProgramOptions& standardError(const Stream& where);
    ProgramOptions& standardOutput(const Stream& where);
    // A descriptor of this process's, such as a terminal it types into;
    // any other stream: /dev/null.
    ProgramOptions& standardInput(const Stream& where);
    // Closed in the program before it starts (2: as "2>&-").
    ProgramOptions& closing(const std::vector<int>& descriptors);
    // As a shell's "ulimit -n" starts it: only its standard streams open,
    // and no descriptor at or above the limit to be had.
    ProgramOptions& descriptorLimit(rlim_t limit);
    // Ignored from the start, as a launcher such as nohup leaves them; every
    // other signal starts at its default and unblocked.
    ProgramOptions& ignoring(const std::vector<int>& signalNumbers);

    std::vector<EnvironmentSetting> environment;  // on top of this process's
    std::optional<std::string> driver = "dummy";
    Stream errorTo = Stream::pipe();
    Stream outputTo = Stream::pipe();
    Stream inputFrom = Stream::discarded();
    std::vector<int> closedDescriptors;
    std::optional<rlim_t> limit;
    std::vector<int> ignoredSignals;
};

// The program in a window on the display named: its standard error in a
// file of the directory, which never fills however long nobody reads it, its
// standard output discarded.
ProgramOptions inAWindow(const std::vector<EnvironmentSetting>& display, const std::string& directory);

class Program {
public:
    // Standard input is /dev/null unless the options say otherwise,
    // SDL_AUDIODRIVER dummy.
    Program(const std::vector<std::string>& arguments, const std::string& directory,
            const ProgramOptions& options = ProgramOptions());
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }

    // True until the program has ended; collects the end without waiting.
    bool running();
    // The raw wait status once the program has ended and been collected.
    std::optional<int> endStatus() const { return status; }

    // Waits until standard error holds the text (true), the program closes
    // it, or the deadline passes.
    bool waitForText(const std::string& text, Clock::time_point end = Clock::now() + patience);
    // Reads standard error to its end and waits for the exit: the raw wait
    // status, or nothing when the program did not end in time.
    std::optional<int> waitForEnd(Clock::time_point end = Clock::now() + patience);
    // The same, but the exit status, or -1 when the program did not end in
    // time or a signal ended it.
    int waitForExit(Clock::time_point end = Clock::now() + patience);

    void sendSignal(int signalNumber);
    // Kills the program and collects the rest of what it wrote.
    void stop();

    // What the program has written on standard error so far, where that is
    // a pipe or a file; empty for a descriptor of the test's.
    std::string standardError();
    // Everything written on standard output, once the program has ended (the
    // texts it writes there fit into the pipe, so it never waits for a reader).
    std::string standardOutput();

private:
    void expectEveryLineInTheManual();

    pid_t pid = -1;
    std::optional<int> status;
    std::unique_ptr<Pipe> errorPipe, outputPipe;
    std::string errorFile, outputFile;
    std::string errorText;
};

std::size_t occurrences(const std::string& text, const std::string& part);
