// What the system says of a process the test started.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

// The state letter of /proc/PID/stat ('T': stopped by a signal), or 0.
inline char processState(pid_t pid) {
    char path[64], text[512] = "";
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* stat = std::fopen(path, "r");
    if (stat == nullptr) return 0;
    const std::size_t n = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    const char* end = std::strrchr(text, ')');  // the name in between may hold anything
    return n > 0 && end != nullptr && end[1] == ' ' ? end[2] : 0;
}

// The system call that the process's main thread sleeps in, as
// /proc/PID/syscall shows it: its number and first argument. The number is
// -1 while the thread runs or is outside any call, which a call that does
// not wait never shows. Nothing where the system does not show it.
struct SystemCall {
    long number;
    unsigned long long firstArgument;
};
inline std::optional<SystemCall> sleepingSystemCall(pid_t pid) {
    char path[64], text[256] = "";
    std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return std::nullopt;
    const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    if (n == 0) return std::nullopt;
    if (std::strncmp(text, "running", 7) == 0) return SystemCall{-1, 0};
    char* rest = nullptr;
    const long number = std::strtol(text, &rest, 10);
    return SystemCall{number, number < 0 ? 0 : std::strtoull(rest, nullptr, 16)};
}
