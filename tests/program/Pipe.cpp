/*
 * Wraps the two ends of a pipe, with -1 for an end that is not open. Reads either wait until a
 * deadline or take only what is there, by making the read end non-blocking for a moment and then
 * restoring its flags.
 */
#include "Pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

Pipe::Pipe(int capacityBytes) {
    int ends[2];
    // On failure both ends stay -1, which open() reports.
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    readEnd = ends[0];
    writer = ends[1];
    if (capacityBytes > 0) ::fcntl(writer, F_SETPIPE_SZ, capacityBytes);
}

Pipe::~Pipe() {
    closeWriteEnd();
    if (readEnd >= 0) ::close(readEnd);
}

void Pipe::closeWriteEnd() {
    if (writer >= 0) ::close(writer);
    writer = -1;
}

bool Pipe::readSome(std::string& text, Clock::time_point end) {
    if (readEnd < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    // Poll also wakes when the last writer closes; the read then returns 0, which ends the stream
    // for the caller.
    pollfd p{readEnd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
    if (n <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string Pipe::drain() {
    std::string text;
    if (readEnd < 0) return text;
    const int flags = ::fcntl(readEnd, F_GETFL);
    ::fcntl(readEnd, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::fcntl(readEnd, F_SETFL, flags);
    return text;
}

int Pipe::bytesHeld() const {
    int bytes = 0;
    return ::ioctl(readEnd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

int Pipe::capacity() const {
    return ::fcntl(readEnd, F_GETPIPE_SZ);
}

void Pipe::fill() const {
    const int flags = ::fcntl(writer, F_GETFL);
    ::fcntl(writer, F_SETFL, flags | O_NONBLOCK);
    // A non-blocking write this small goes in whole or not at all, so the last gap under 512 bytes
    // is filled by single bytes.
    const std::string filler(512, '.');
    while (::write(writer, filler.data(), filler.size()) > 0) {
    }
    while (::write(writer, ".", 1) > 0) {
    }
    ::fcntl(writer, F_SETFL, flags);
}
