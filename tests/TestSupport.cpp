#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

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

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    all.reserve(text.size() * times);
    for (std::size_t k = 0; k < times; ++k) all += text;
    return all;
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
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

pid_t startVelmora(const std::vector<std::string>& arguments, const std::string& folder, int stderrFd,
                   const char* videoDriver, int stdoutFd, const std::vector<int>& ignoredSignals) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) ::signal(signalNumber, SIG_DFL);
    for (const int signalNumber : ignoredSignals) ::signal(signalNumber, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(stderrFd, STDERR_FILENO);
    if (stderrFd != STDERR_FILENO) ::close(stderrFd);
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(stdoutFd >= 0 ? stdoutFd : devNull, STDOUT_FILENO);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("SDL_VIDEODRIVER", videoDriver, 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv{const_cast<char*>(VELMORA_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VELMORA_BINARY, argv.data());
    ::_exit(127);
}

namespace {

struct FailingSource {
    std::string bytes;
    std::size_t offset = 0;
};

ssize_t readThenFail(void* cookie, char* buffer, std::size_t size) {
    FailingSource& source = *static_cast<FailingSource*>(cookie);
    const std::size_t count = std::min(size, source.bytes.size() - source.offset);
    if (count == 0) {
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
    return ::fopencookie(new FailingSource{bytes}, "r",
                         cookie_io_functions_t{readThenFail, nullptr, nullptr, releaseSource});
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path target = std::filesystem::path(root) / name;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << bytes;
    return target.string();
}
