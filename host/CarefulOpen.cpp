#include "host/CarefulOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

OpenedName openCarefully(const char* path, int accessMode) {
    OpenedName opened = {::open(path, accessMode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), {}, 0, false};
    if (opened.fd < 0) {
        opened.error = errno;
        return opened;
    }
    opened.nameOpened = true;
    if (::fstat(opened.fd, &opened.status) != 0) {
        opened.error = errno;  // before close can change it
        ::close(opened.fd);
        opened.fd = -1;
    }
    return opened;
}
