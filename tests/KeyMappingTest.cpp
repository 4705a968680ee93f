// The key mapping file: what its lines put into the key map, and which file a
// ROM path leads to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "input/KeyMappingFile.h"

using namespace std::string_literals;

namespace {

// Runs the test inside a directory: the ROM path's stem and "keymapping" are
// looked up relative to the working directory.
class InsideDirectory {
public:
    explicit InsideDirectory(const std::string& path) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~InsideDirectory() { std::filesystem::current_path(previous); }
    InsideDirectory(const InsideDirectory&) = delete;
    InsideDirectory& operator=(const InsideDirectory&) = delete;

private:
    std::filesystem::path previous;
};

using Entries = std::map<int, int>;  // input code -> key value; the rest NoKey

Entries mappedEntries(const Cpu& cpu) {
    Entries entries;
    for (int code = 0; code < inputCodeCount; ++code) {
        if (cpu.keyMap[code] != NoKey) entries[code] = cpu.keyMap[code];
    }
    return entries;
}

// A Unix socket bound to the path, which stays there when the socket closes.
bool bindSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

std::string skipped(int lineNumber, const std::string& code) {
    return "map, line " + std::to_string(lineNumber) + ": input code " + code + " is outside 0-17, line skipped\n";
}

// The warnings for lines 1 to count, each of code 18.
std::string skippedLines(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) text += skipped(k, "18");
    return text;
}

}  // namespace

TEST(KeyMappingFile, LinesFillTheKeyMap) {
    const std::string mebibyte(1 << 20, ' ');
    const std::string fortyDigits(40, '9');
    struct Case {
        const char* name;
        std::string contents;
        Entries expected;
        std::string warnings = "";
    };
    const Case cases[] = {
        {"a line without '=' is code and value", "12\n", {{12, 12}}},
        {"one character is ignored", "7\n", {}},
        {"no code digits read 0", "=5\n", {{0, 5}}},
        {"no value digits read 0", "9=\n", {{9, 0}}},
        {"split at the first '='", "3=5=7\n", {{3, 5}}},
        {"a blank before '#' is no comment", " #word\n", {{0, 0}}},
        {"'#' first is a comment", "#1=2\n", {}},
        {"255 unmaps", "3=4\n3=255\n", {}},
        {"-1 unmaps", "3=4\n3=-1\n", {}},
        {"256 stores 0", "3=256\n", {{3, 0}}},
        {"leading zeros are decimal", "010=3\n", {{10, 3}}},
        {"0x is no prefix", "0x1F=3\n", {{0, 3}}},
        {"blanks and trailing text", " 4 = 6 six\n", {{4, 6}}},
        {"plus sign", "+4=6\n", {{4, 6}}},
        {"empty file", "", {}},
        {"a sample file", "# fire buttons first\n0=5\n1=6\n\n13=10\n2=4\n", {{0, 5}, {1, 6}, {13, 10}, {2, 4}}},
        {"CR LF ends read alike", "0=5\r\n12\r\n9=\r\n", {{0, 5}, {12, 12}, {9, 0}}},
        {"one character and CR is applied", "7\r\n", {{7, 7}}},
        {"a line of only CR is ignored", "\r\n1=2\r\n", {{1, 2}}},
        {"last line without LF", "1=2\n3=4", {{1, 2}, {3, 4}}},
        {"later lines override", "1=2\n1=3\n", {{1, 3}}},
        // Beyond a long (2^40 on a 32-bit one), strtol clamps to a number that
        // is not in the file: the warning names the number as written, a long
        // one by its first 20 digits and its length.
        {"codes outside 0-17 are skipped",
         "18=1\n-1=2\n1099511627776=3\n" + fortyDigits + "=4\n17=5\n",
         {{17, 5}},
         skipped(1, "18") + skipped(2, "-1") + skipped(3, "1099511627776") +
             skipped(4, std::string(20, '9') + "... (40 digits)")},
        {"a code beyond a long is named as written",
         " \t+0018446744073709551633x=1\n-18446744073709551633=2\n" + std::string(24, '7') + "\n-" +
             std::string(25, '7') + "=3\n",
         {},
         skipped(1, "+0018446744073709551633") + skipped(2, "-18446744073709551633") +
             skipped(3, std::string(24, '7')) + skipped(4, "-" + std::string(20, '7') + "... (25 digits)")},
        {"a warning counts every line", "#\n\n5\n20=1\n", {}, skipped(4, "20")},
        {"ten warnings, then one line for the rest", repeated("18=1\n", 13) + "2=3\n", {{2, 3}},
         skippedLines(10) + "map: 3 more lines with input codes outside 0-17 skipped\n"},
        {"exactly ten warnings", repeated("18=1\n", 10), {}, skippedLines(10)},
        {"a 1 MiB line", "1=2\n" + mebibyte + "8=9" + mebibyte + "x\n3=4\n", {{1, 2}, {8, 9}, {3, 4}}},
        {"a 1 MiB comment", "#" + mebibyte + "\n3=4\n", {{3, 4}}},
        {"NUL ends a number, not a line", "1=2\0" "9\n" "\0=7\n" "\0\n" "4=5\n"s, {{1, 2}, {0, 7}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory directory;
        directory.write("map", c.contents);
        InsideDirectory inside(directory.path());
        Cpu cpu;
        testing::internal::CaptureStderr();
        cpu.loadKeyMapping("map.ch8");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings);
        EXPECT_EQ(mappedEntries(cpu), c.expected);
    }
}

// A read that fails ends the file like its end: the lines before it stay, one
// warning says why, and the line the failure cut is not applied.
TEST(KeyMappingFile, AReadErrorEndsTheFileWithOneWarning) {
    Cpu cpu;
    std::FILE* file = fileFailingAfter("1=2\n3=4\n5=6");
    ASSERT_NE(file, nullptr);
    testing::internal::CaptureStderr();
    applyKeyMappingLines(file, "map", cpu.keyMap);
    std::fclose(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "map: Input/output error; the rest of the file was not read\n");
    EXPECT_EQ(mappedEntries(cpu), (Entries{{1, 2}, {3, 4}}));

    // Reading a process's own memory at address 0 fails: a file that opens
    // and cannot be read at all.
    ScratchDirectory directory;
    ASSERT_EQ(::symlink("/proc/self/mem", directory.file("map").c_str()), 0);
    InsideDirectory inside(directory.path());
    Cpu other;
    testing::internal::CaptureStderr();
    other.loadKeyMapping("map.ch8");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "map: Input/output error; the rest of the file was not read\n");
    EXPECT_EQ(mappedEntries(other), Entries{});
}

// Each candidate file maps input code 0 to a key of its own, so keyMap[0]
// tells which one was read (NoKey: none); a chosen file that is no regular
// file, or none at all, says so in one line.
TEST(KeyMappingFile, RomPathChoosesTheFile) {
    enum Kind { File, Directory, Fifo, Socket };
    struct Fixture {
        std::string name;
        Kind kind;
        std::string contents;
    };
    const Fixture stemFile{"games/pong", File, "0=1\n"};
    const Fixture fallback{"keymapping", File, "0=2\n"};
    struct Case {
        const char* name;
        std::string romPath;
        std::vector<Fixture> fixtures;
        int keyOfInputZero;
        std::string warning;  // on standard error
    };
    const auto notRegular = [](const std::string& file, const std::string& kind) {
        return file + ": the key mapping file is " + kind + ", not a regular file; no key is mapped\n";
    };
    const auto notOpened = [](const std::string& file, const std::string& reason) {
        return file + ": the key mapping file cannot be opened: " + reason + "; no key is mapped\n";
    };
    const Case cases[] = {
        {"the stem", "games/pong.ch8", {stemFile, fallback}, 1, ""},
        {"no stem: keymapping", "games/pong.ch8", {fallback}, 2, ""},
        {"nothing at all", "games/pong.ch8", {}, NoKey, notOpened("keymapping", "No such file or directory")},
        // As a file manager passes /home/first.last/pong.ch8: the stem is
        // /home/first, and without a keymapping no key is mapped.
        {"a dotted directory and no keymapping", "first.last/pong.ch8", {{"first.last/pong", File, "0=1\n"}}, NoKey,
         notOpened("keymapping", "No such file or directory")},
        {"a leading ./ leaves an empty stem", "./pong.ch8", {{"pong", File, "0=1\n"}, fallback}, 2, ""},
        {"the first '.' counts", "my.roms/pong.ch8", {{"my", File, "0=3\n"}, {"my.roms/pong", File, "0=4\n"}, fallback},
         3, ""},
        {"without '.' the ROM itself", "roms/PONG", {{"roms/PONG", File, "\x12\x00\n0=5\n"s}, fallback}, 5, ""},
        {"a directory stem is chosen, not read", "games.ch8", {{"games", Directory, ""}, fallback}, NoKey,
         notRegular("games", "a directory")},
        // A directory named with a '.': the stem is the directory above it.
        {"a stem cut at a dotted directory", "roms/.hidden/pong.ch8", {{"roms/.hidden/pong", File, "0=1\n"}, fallback},
         NoKey, notRegular("roms/", "a directory")},
        {"a FIFO stem is chosen, not read", "pipe.ch8", {{"pipe", Fifo, ""}, fallback}, NoKey,
         notRegular("pipe", "a FIFO")},
        {"a FIFO keymapping is not read", "pong.ch8", {{"keymapping", Fifo, ""}}, NoKey,
         notRegular("keymapping", "a FIFO")},
        {"a directory keymapping is not read", "pong.ch8", {{"keymapping", Directory, ""}}, NoKey,
         notRegular("keymapping", "a directory")},
        // A socket cannot be opened at all; it is there all the same.
        {"a socket stem is chosen, not read", "sock.ch8", {{"sock", Socket, ""}, fallback}, NoKey,
         notRegular("sock", "a socket")},
        {"a device stem is chosen, not read", "/dev/null.ch8", {fallback}, NoKey,
         notRegular("/dev/null", "a character device")},
        {"no argument: test.rom gives test", "test.rom", {{"test", File, "0=6\n"}, fallback}, 6, ""},
        {"no argument, no test", "test.rom", {fallback}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory directory;
        std::vector<std::string> fifos;
        for (const Fixture& f : c.fixtures) {
            if (f.kind == File) directory.write(f.name, f.contents);
            if (f.kind == Directory) std::filesystem::create_directories(directory.file(f.name));
            if (f.kind == Fifo) {
                ASSERT_EQ(::mkfifo(directory.file(f.name).c_str(), 0600), 0);
                fifos.push_back(directory.file(f.name));
            }
            if (f.kind == Socket) {
                ASSERT_TRUE(bindSocket(directory.file(f.name)));
            }
        }
        // Opening a FIFO to read waits for a writer. Should the loader do
        // that, this writer lets it go on (and map code 0 to key 9) instead of
        // hanging the test. The loader opens a FIFO without waiting and
        // closes it again at once, so the reader may be gone when the writer
        // writes: SIGPIPE, held back in this thread only, must not end the test.
        std::atomic<bool> loaded{false};
        std::thread writer([&] {
            sigset_t brokenPipe;
            sigemptyset(&brokenPipe);
            sigaddset(&brokenPipe, SIGPIPE);
            ::pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
            while (!loaded) {
                for (const std::string& fifo : fifos) {
                    const int end = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                    if (end < 0) continue;  // no reader
                    ssize_t ignored = ::write(end, "0=9\n", 4);
                    (void)ignored;
                    ::close(end);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        Cpu cpu;
        testing::internal::CaptureStderr();
        {
            InsideDirectory inside(directory.path());
            cpu.loadKeyMapping(c.romPath);
        }
        const std::string warning = testing::internal::GetCapturedStderr();
        loaded = true;
        writer.join();
        EXPECT_EQ(static_cast<int>(cpu.keyMap[0]), c.keyOfInputZero);
        EXPECT_EQ(warning, c.warning);
    }
}
