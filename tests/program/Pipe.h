// A pipe from a child to this process: the child writes into its write end,
// this process reads the other. Both ends are closed when it goes, and
// neither is inherited by a program started later.
#pragma once

#include <string>

#include "Waits.h"

class Pipe {
public:
    // One page, the least a pipe holds: it fills at once.
    static constexpr int onePage = 4096;

    // capacityBytes 0: as large as the system makes a pipe.
    explicit Pipe(int capacityBytes = 0);
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool open() const { return readEnd >= 0; }
    int writeEnd() const { return writer; }
    // Once the child holds its copy: else the reader never sees the end.
    void closeWriteEnd();

    // Appends what arrives by the deadline to text; false at the end of the
    // stream or at the deadline.
    bool readSome(std::string& text, Clock::time_point end);
    // What is there now, without waiting.
    std::string drain();

    int bytesHeld() const;
    int capacity() const;
    // Fills it to the last byte, leaving the write end blocking.
    void fill() const;

private:
    int readEnd = -1, writer = -1;
};
