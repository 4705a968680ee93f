#include "TiedChild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

pid_t forkTiedChild() {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The death signal survives exec. A parent that died before the prctl
    // would never send it: the child has been handed to another parent then.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    return 0;
}

void redirect(int fd, const char* path, int flags) {
    const int opened = ::open(path, flags, 0644);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
}
