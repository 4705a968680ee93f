// A pseudo-terminal: the program draws on its screen side, the test reads
// (or stops reading) its other side, as a terminal emulator would. Both
// sides are closed when it goes.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <thread>

#include "Waits.h"

struct Terminal {
    int reader = -1, screen = -1;
    Terminal() {
        reader = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (reader < 0 || ::grantpt(reader) != 0 || ::unlockpt(reader) != 0) return;
        screen = ::open(::ptsname(reader), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) | O_NONBLOCK);
    }
    ~Terminal() {
        if (screen >= 0) ::close(screen);
        if (reader >= 0) ::close(reader);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    std::size_t readFor(std::chrono::milliseconds time) const {
        std::size_t total = 0;
        char buffer[65536];
        for (const auto end = Clock::now() + time; Clock::now() < end;) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0) total += static_cast<std::size_t>(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return total;
    }
    int unread() const {
        int bytes = -1;
        ::ioctl(reader, FIONREAD, &bytes);
        return bytes;
    }
    // True once what waits to be read has stopped growing for a while: the
    // terminal is full and the writer waits.
    bool fillsUp(Clock::time_point deadline) const {
        int last = unread();
        auto steadySince = Clock::now();
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int now = unread();
            if (now != last) steadySince = Clock::now();
            else if (now > 0 && Clock::now() - steadySince > std::chrono::milliseconds(500)) return true;
            last = now;
        }
        return false;
    }
};
