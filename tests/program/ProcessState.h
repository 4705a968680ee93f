// What the system says of a process the test started.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstring>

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
