/*
 * Swaps std::cerr's buffer for one that discards text but counts flushes, so a caller can subtract
 * two readings taken around a step to charge it for its diagnostics.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <iostream>
#include <streambuf>

namespace {

long flushesDropped = 0;

// Accepts and drops everything, so the formatting still runs.
class NullBuffer : public std::streambuf {
protected:
    int sync() override {
        ++flushesDropped;
        return 0;
    }
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

}  // namespace

void silenceDiagnostics() {
    if (std::getenv("VELMORA_FUZZ_VERBOSE") != nullptr) return;
    // Static, because std::cerr keeps using this buffer after the function returns.
    static NullBuffer nowhere;
    std::cerr.rdbuf(&nowhere);
}

long diagnosticFlushes() {
    return flushesDropped;
}
