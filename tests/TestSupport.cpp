#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

void Machine::load(const std::vector<std::uint8_t>& program) {
    for (std::size_t i = 0; i < program.size(); ++i) memory.write(programStart + i, program[i]);
}

void Machine::run(int steps) {
    for (int i = 0; i < steps; ++i) cpu.step();
}

std::string picture(const Cpu& cpu, int x, int y, int width, int height) {
    std::string text;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            // Cells lie row after row: column 3 of row 2 is at 2 * frameWidth + 3. Any value other
            // than 1 is drawn dark.
            text += cpu.frameBuffer[row * frameWidth + column] == 1 ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

std::string lines(std::initializer_list<std::string> rows) {
    std::string text;
    for (const std::string& row : rows) text += row + '\n';
    return text;
}

void pushInputEvent(std::uint8_t type, int code) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = static_cast<SDLKey>(code);
    } else if (type == SDL_JOYBUTTONDOWN || type == SDL_JOYBUTTONUP) {
        event.jbutton.type = type;
        event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.jbutton.button = static_cast<Uint8>(code);
    }
    // A failed ASSERT returns from this function only; the calling test is marked failed but runs
    // on.
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

namespace {

struct FailingSource {
    std::string bytes;
    std::size_t offset = 0;
};

ssize_t readThenFail(void* cookie, char* buffer, std::size_t size) {
    FailingSource& source = *static_cast<FailingSource*>(cookie);
    // Ten bytes read four at a time come as 4, 4 and 2; the next call finds none left and fails.
    const std::size_t count = std::min(size, source.bytes.size() - source.offset);
    if (count == 0) {
        // Returning 0 would mean a normal end of file; -1 with errno set makes it a read error.
        errno = EIO;
        return -1;
    }
    source.bytes.copy(buffer, count, source.offset);
    source.offset += count;
    return static_cast<ssize_t>(count);
}

int releaseSource(void* cookie) {
    delete static_cast<FailingSource*>(cookie);
    return 0;
}

}  // namespace

std::FILE* fileFailingAfter(const std::string& bytes) {
    // The stream owns the new source, which releaseSource deletes on fclose.
    return ::fopencookie(new FailingSource{bytes}, "r",
                         cookie_io_functions_t{readThenFail, nullptr, nullptr, releaseSource});
}

int statusOfChild(const std::function<int()>& check, unsigned deadlineSeconds) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(deadlineSeconds);
        ::_exit(check());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
