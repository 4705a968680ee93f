/*
 * Forks a child tied to this process and makes it the program: signals, streams, folder and
 * environment are set between fork and exec, and only the parent returns.
 */
#include "ProgramLaunch.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "TiedChild.h"

pid_t startVelmora(const std::vector<std::string>& arguments, const std::string& folder, int stderrFd,
                   const char* videoDriver, int stdoutFd, const std::vector<int>& ignoredSignals) {
    const pid_t pid = forkTiedChild();
    if (pid != 0) return pid;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) ::signal(signalNumber, SIG_DFL);
    for (const int signalNumber : ignoredSignals) ::signal(signalNumber, SIG_IGN);
    // A blocked signal stays blocked across exec, so the mask is cleared as well as the handlers.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(stderrFd, STDERR_FILENO);
    if (stderrFd != STDERR_FILENO) ::close(stderrFd);
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(stdoutFd >= 0 ? stdoutFd : devNull, STDOUT_FILENO);
    // Exit status 126 means the folder could not be entered, 127 that the program could not be
    // executed.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (videoDriver != nullptr) {
        ::setenv("SDL_VIDEODRIVER", videoDriver, 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv{const_cast<char*>(VELMORA_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list must end with a null pointer.
    argv.push_back(nullptr);
    ::execv(VELMORA_BINARY, argv.data());
    ::_exit(127);
}
