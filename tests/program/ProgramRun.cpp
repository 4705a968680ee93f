/*
 * Starts the program in a child process as the options ask, collects its output and its end, and
 * checks its lines against the manual page. The constructor makes the pipes, forks and closes its
 * own write ends, while becomeProgram sets up the child and executes the program. Text read from
 * standard error gathers in errorText, and the wait status is stored once; both are shared by the
 * waiting, stopping and reading methods.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "ManualDiagnostics.h"

ProgramOptions& ProgramOptions::videoDriver(const char* name) {
    driver = name != nullptr ? std::optional<std::string>(name) : std::nullopt;
    return *this;
}

// This clears the driver, so a videoDriver() meant to hold must come after it in the expression.
ProgramOptions& ProgramOptions::display(const std::vector<EnvironmentSetting>& settings) {
    environment = settings;
    driver = std::nullopt;  // the display's real driver, not the tests' dummy
    return *this;
}

ProgramOptions& ProgramOptions::standardError(const Stream& where) {
    errorTo = where;
    return *this;
}

ProgramOptions& ProgramOptions::standardOutput(const Stream& where) {
    outputTo = where;
    return *this;
}

ProgramOptions& ProgramOptions::standardInput(const Stream& where) {
    inputFrom = where;
    return *this;
}

ProgramOptions& ProgramOptions::closing(const std::vector<int>& descriptors) {
    closedDescriptors = descriptors;
    return *this;
}

ProgramOptions& ProgramOptions::descriptorLimit(rlim_t value) {
    limit = value;
    return *this;
}

ProgramOptions& ProgramOptions::ignoring(const std::vector<int>& signalNumbers) {
    ignoredSignals = signalNumbers;
    return *this;
}

ProgramOptions inAWindow(const std::vector<EnvironmentSetting>& display, const std::string& directory) {
    return ProgramOptions()
        .display(display)
        .standardError(Stream::file(directory + "/stderr.txt"))
        .standardOutput(Stream::discarded());
}

namespace {

// Null for the other kinds; the Program later tests this pointer to decide whether it reads a pipe
// or a file.
std::unique_ptr<Pipe> pipeFor(const Stream& where) {
    return where.kind == Stream::Kind::Pipe ? std::make_unique<Pipe>() : nullptr;
}

// In the child: the stream on descriptor fd.
void connect(int fd, const Stream& where, const Pipe* pipe) {
    switch (where.kind) {
    case Stream::Kind::Pipe: ::dup2(pipe->writeEnd(), fd); break;
    case Stream::Kind::Descriptor: if (where.fd != fd) ::dup2(where.fd, fd); break;
    case Stream::Kind::File: redirect(fd, where.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC); break;
    case Stream::Kind::Discarded: redirect(fd, "/dev/null", O_WRONLY); break;
    }
}

// A file that cannot be opened, such as one not made yet, reads as empty.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// In the child, from the fork to the exec.
[[noreturn]] void becomeProgram(const std::vector<std::string>& arguments, const std::string& directory,
                                const ProgramOptions& options, const Pipe* errorPipe, const Pipe* outputPipe) {
    // Ignored signals stay ignored across exec, so defaults come first and then the ones asked
    // for.
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) ::signal(signalNumber, SIG_DFL);
    for (const int signalNumber : options.ignoredSignals) ::signal(signalNumber, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.inputFrom.kind == Stream::Kind::Descriptor) ::dup2(options.inputFrom.fd, STDIN_FILENO);
    else redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
    // The streams are connected before the change of folder, so a relative file path means the
    // same here as in the parent's readFile.
    connect(STDOUT_FILENO, options.outputTo, outputPipe);
    connect(STDERR_FILENO, options.errorTo, errorPipe);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    // This follows the connecting of the streams, which would otherwise open a closed 0, 1 or 2
    // again.
    for (const int fd : options.closedDescriptors) ::close(fd);
    if (options.limit) {
        ::close_range(3, ~0u, 0);
        // Soft and hard limit are equal, so an ordinary process cannot raise the limit again.
        const rlimit limit = {*options.limit, *options.limit};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
    }
    applyEnvironment(options.environment);
    // Applied after the options' environment, so the driver chosen here wins over an
    // SDL_VIDEODRIVER set there.
    applyEnvironment({{"SDL_VIDEODRIVER", options.driver}, {"SDL_AUDIODRIVER", "dummy"}});
    std::vector<std::string> argv{VELMORA_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    execute(argv);
}

}  // namespace

Program::Program(const std::vector<std::string>& arguments, const std::string& directory,
                 const ProgramOptions& options)
    : errorPipe(pipeFor(options.errorTo)), outputPipe(pipeFor(options.outputTo)) {
    // Without its pipes nothing is forked; pid stays -1 and started() is false.
    if ((errorPipe && !errorPipe->open()) || (outputPipe && !outputPipe->open())) return;
    if (options.errorTo.kind == Stream::Kind::File) errorFile = options.errorTo.path;
    if (options.outputTo.kind == Stream::Kind::File) outputFile = options.outputTo.path;
    pid = forkTiedChild();
    if (pid == 0) becomeProgram(arguments, directory, options, errorPipe.get(), outputPipe.get());
    // Only the child's copies stay open: the pipes end when it does.
    if (errorPipe) errorPipe->closeWriteEnd();
    if (outputPipe) outputPipe->closeWriteEnd();
}

Program::~Program() {
    // Stopping comes first, so that the check sees all the program wrote.
    stop();
    expectEveryLineInTheManual();
}

// Every line the program wrote is one the manual page lists, so a line that
// a test provokes and the page does not know fails that test.
void Program::expectEveryLineInTheManual() {
#if defined(__SANITIZE_ADDRESS__)
    // Built with the sanitizers, the program writes their reports too, such
    // as that of the crash a test provokes on purpose; their tests judge it.
    return;
#endif
    // The page is read once for the whole test process.
    static const std::vector<DiagnosticTemplate> templates = manualDiagnostics(VELMORA_MANUAL_PAGE);
    const std::vector<std::string> lines = wholeLines(standardError());
    // The set drops repeats, so a line written a thousand times is matched once and fails at most
    // once.
    for (const std::string& line : std::set<std::string>(lines.begin(), lines.end())) {
        EXPECT_NE(templateFor(templates, line), nullptr)
            << "the program wrote a line that the manual page's DIAGNOSTICS do not list: " << line;
    }
}

bool Program::running() {
    int raw;
    // The end can be collected only once, so the status is stored and waitpid is not called again
    // after that.
    if (pid > 0 && !status && ::waitpid(pid, &raw, WNOHANG) == pid) status = raw;
    return pid > 0 && !status;
}

// Text that came before the call counts too, since the search covers all that was read. Without a
// pipe the file is read again and again until the deadline.
bool Program::waitForText(const std::string& text, Clock::time_point end) {
    if (!errorPipe) return sleepUntil([&] { return standardError().find(text) != std::string::npos; }, end);
    while (errorText.find(text) == std::string::npos) {
        if (!errorPipe->readSome(errorText, end)) return false;
    }
    return true;
}

std::optional<int> Program::waitForEnd(Clock::time_point end) {
    // Reading comes before waiting: a program blocked on a full pipe would never exit.
    while (errorPipe && errorPipe->readSome(errorText, end)) {
    }
    if (!sleepUntil([this] { return !running(); }, end)) return std::nullopt;
    return status;
}

int Program::waitForExit(Clock::time_point end) {
    const std::optional<int> raw = waitForEnd(end);
    return raw && WIFEXITED(*raw) ? WEXITSTATUS(*raw) : -1;
}

void Program::sendSignal(int signalNumber) {
    // Once the end is collected, the system may give the pid to another process, so no signal is
    // sent then.
    if (pid > 0 && !status) ::kill(pid, signalNumber);
}

// Does nothing if the program never started or its end is already collected, so a second call is
// harmless.
void Program::stop() {
    if (pid <= 0 || status) return;
    status = killChild(pid);
    while (errorPipe && errorPipe->readSome(errorText, Clock::now() + std::chrono::seconds(1))) {
    }
}

std::string Program::standardError() {
    // Adds to what earlier waits have read, so the result is the text from the start and not only
    // the newest part.
    if (errorPipe) return errorText += errorPipe->drain();
    return errorFile.empty() ? "" : readFile(errorFile);
}

std::string Program::standardOutput() {
    if (!outputPipe) return outputFile.empty() ? "" : readFile(outputFile);
    std::string text;
    // Each read gets a fresh deadline, and the loop ends at the end of the stream. Text from the
    // pipe is not kept, so a later call does not return it again.
    while (outputPipe->readSome(text, Clock::now() + patience)) {
    }
    return text;
}

// Overlapping matches count, as the search goes on one character further: "aa" occurs twice in
// "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
