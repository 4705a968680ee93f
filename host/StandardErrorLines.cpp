#include "host/StandardErrorLines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>

#include "host/StopSignals.h"

namespace {

// A partial line this long is written without waiting for its end, so
// nothing without a newline can grow the buffer without bound.
constexpr std::size_t partialLineLimitBytes = 64 * 1024;

class WholeLines : public std::streambuf {
protected:
    int overflow(int c) override {
        if (c != traits_type::eof()) pending.push_back(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending.append(text, static_cast<std::size_t>(count));
        return count;
    }
    // std::cerr flushes after every insertion; only whole lines go out.
    int sync() override {
        const std::size_t end = pending.size() >= partialLineLimitBytes ? pending.size() : pending.rfind('\n') + 1;
        if (end == 0) return 0;  // npos + 1: no line is complete yet
        writeOut(pending.substr(0, end));
        pending.erase(0, end);
        return 0;  // never a failure: the stream must stay usable
    }

private:
    void writeOut(std::string text) {
        if (lineCut) text.insert(text.begin(), '\n');
        const std::size_t total = text.size();
        std::size_t written = 0;
        while (written < total && stopSignalReceived() == 0) {
            const ssize_t n = ::write(STDERR_FILENO, text.data() + written, total - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                stalled = false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;  // a stop ends the loop above
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !stalled && roomCameInTime()) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) stalled = true;
            break;  // the rest of these lines is lost; the next lines try again
        }
        // Nothing written leaves things as they were: a newline still owed
        // stays owed.
        if (written == total) lineCut = false;
        else if (written > 0) lineCut = text[written - 1] != '\n';
    }

    // Waits for room in a non-blocking standard error; true when it came
    // (or a signal ended the wait, which the caller looks at).
    static bool roomCameInTime() {
        pollfd output = {STDERR_FILENO, POLLOUT, 0};
        const int ready = ::poll(&output, 1, standardErrorWaitLimitMs);
        return ready > 0 || (ready < 0 && errno == EINTR);
    }

    std::string pending;    // what was written but not yet handed on: at most a partial line
    bool stalled = false;   // a wait for room timed out; the next line does not wait
    bool lineCut = false;   // a line went out part-way; the next one starts with its newline
};

}  // namespace

void writeStandardErrorInWholeLines() {
    // Lives as long as the process, like std::cerr, which keeps using it
    // while static objects are destroyed.
    static WholeLines* const buffer = new WholeLines;
    std::cerr.rdbuf(buffer);
}
