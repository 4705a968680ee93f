#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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
                   const char* videoDriver, int stdoutFd) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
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
