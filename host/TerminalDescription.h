// What ncurses makes of a terminal type, asked of ncurses itself: classic
// SDL's caca starts ncurses, which ends the whole process from inside
// SDL_Init on a TERM it cannot set up. libtinfo (ncurses' terminal library)
// is loaded only here, with dlopen: where it is missing (a bundle on a
// system without ncurses) no caca can start either, and the program runs on.
#pragma once

#include <string>

struct TerminalDescription {
    bool described;    // ncurses can set up the type; false for an empty one
    // What ncurses' endwin sends to give such a terminal back, for an end
    // that cannot wait for it: mouse reporting off, the normal cursor and
    // attributes, the normal screen, the keypad's normal mode.
    std::string undo;
};

// The type as setupterm finds it, for output on standard output. Where
// libtinfo cannot be loaded, a non-empty type counts as described and there
// is nothing to undo.
TerminalDescription describeTerminal(const std::string& terminalType);
