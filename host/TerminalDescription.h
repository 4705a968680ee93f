// Whether the system has a terminal description (a compiled terminfo entry)
// for a terminal type, found where ncurses looks for one. Classic SDL's caca
// driver starts ncurses, and ncurses ends the whole process from inside
// SDL_Init ("Error opening terminal: ...") when TERM names a type it finds no
// description of; the program asks first, without loading ncurses itself.
//
// ncurses searches, in this order and all of them: the folder TERMINFO
// names, ~/.terminfo, each folder of TERMINFO_DIRS (':' between them; an
// empty one stands for the system's folder), and the system's folders
// (Debian: /etc/terminfo, /lib/terminfo, /usr/share/terminfo). The entry for
// "xterm" is the file x/xterm in one of them. A name with a '/', and "." or
// "..", name no entry. A file counts only when it is a regular file that
// starts with one of terminfo's two magic numbers: ncurses passes over a
// file it cannot read as an entry, as if it were not there.
#pragma once

#include <string>
#include <vector>

// The variables the search reads; null when unset.
struct TerminfoVariables {
    const char* terminfo;      // TERMINFO
    const char* home;          // HOME
    const char* terminfoDirs;  // TERMINFO_DIRS
};

// The folders searched, in order; a folder may come more than once.
std::vector<std::string> terminfoFolders(const TerminfoVariables& variables);

// True when a terminal description of the type exists in one of the
// folders the environment gives.
bool hasTerminalDescription(const std::string& terminalType);
