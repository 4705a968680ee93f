// The ROMs that most program tests run, and the line that shows the machine
// runs them. 0123 is an unknown machine-code call: each time it runs, the
// program writes unknownCallLine.
#pragma once

#include <string>

const std::string unknownCallLine = "Opcode 123 is unknown or not emulated\n";

// A ROM run without a key mapping file, neither its stem nor keymapping in the
// working directory, says so before its first instruction.
const std::string noKeyMappingLine =
    "keymapping: the key mapping file cannot be opened: No such file or directory; no key is mapped\n";

// The line for ever, about 1100 times a second at the paced speed.
const std::string callingRom = std::string("\x01\x23"    // 200: unknown call, a line
                                           "\x12\x00",   // 202: jump to 200
                                           4);

// The line once, then quiet for ever: once it has appeared, the main loop runs.
const std::string announcingRom = std::string("\x01\x23"    // 200: unknown call, a line
                                              "\x12\x02",   // 202: jump to 202
                                              4);
