// Whether the system has a terminal description (a compiled terminfo entry)
// for a terminal type, found where ncurses looks: ncurses, which classic
// SDL's caca starts, ends the whole process from inside SDL_Init on a TERM it
// has no description of. The program asks first, without loading ncurses.
#pragma once

#include <string>
#include <vector>

// The variables the search reads; null when unset.
struct TerminfoVariables {
    const char* terminfo;      // TERMINFO
    const char* home;          // HOME
    const char* terminfoDirs;  // TERMINFO_DIRS
};

// The directories searched, in order, as ncurses searches: TERMINFO,
// ~/.terminfo, each of TERMINFO_DIRS (':' between; an empty one is the
// system's directory), then the system's directories. A directory may come
// twice.
std::vector<std::string> terminfoDirectories(const TerminfoVariables& variables);

// True when the entry (x/xterm for "xterm") is, in one of those directories, a
// regular file that starts with one of terminfo's two magic numbers. A type
// with a '/', "." and ".." name no entry.
bool hasTerminalDescription(const std::string& terminalType);
