#include "host/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool isClosed(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

void openMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!isClosed(fd)) continue;
        int opened = ::open("/dev/null", O_RDWR);
        // Without /dev/null (a bare chroot) the root directory still takes the
        // number: nothing can be written to it, so writes fail harmlessly.
        if (opened < 0) opened = ::open("/", O_RDONLY | O_DIRECTORY);
        // open takes the lowest free number, which is fd: those below it are open by now.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}
