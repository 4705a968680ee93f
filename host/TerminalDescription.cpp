#include "host/TerminalDescription.h"

#include <dlfcn.h>
#include <unistd.h>

#include <type_traits>

namespace {

// libtinfo's functions, as its header declares them.
struct TerminfoLibrary {
    int (*setupterm)(const char* type, int fd, int* error);
    char* (*tigetstr)(const char* capability);
    char* (*tiparm)(const char* text, ...);
    void* (*set_curterm)(void* terminal);
    int (*del_curterm)(void* terminal);
};

bool load(TerminfoLibrary& library) {
    void* handle = ::dlopen("libtinfo.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return false;
    const auto find = [handle](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
        return function != nullptr;
    };
    return find(library.setupterm, "setupterm") && find(library.tigetstr, "tigetstr") &&
           find(library.tiparm, "tiparm") && find(library.set_curterm, "set_curterm") &&
           find(library.del_curterm, "del_curterm");
}

// A string capability of the terminal set up, or null where it has none.
const char* capability(const TerminfoLibrary& library, const char* name) {
    const char* value = library.tigetstr(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

std::string undoSequences(const TerminfoLibrary& library) {
    std::string undo;
    // ncurses' mouse off: XM with 0, or xterm's own where the entry has a
    // mouse key but no XM.
    if (const char* mouse = capability(library, "XM")) {
        if (const char* off = library.tiparm(mouse, 0)) undo += off;
    } else if (capability(library, "kmous") != nullptr) {
        undo += "\033[?1000l";
    }
    for (const char* name : {"cnorm", "sgr0", "rmcup", "rmkx"}) {
        if (const char* value = capability(library, name)) undo += value;
    }
    return undo;
}

}  // namespace

TerminalDescription describeTerminal(const std::string& terminalType) {
    if (terminalType.empty()) return {false, ""};
    TerminfoLibrary library;
    if (!load(library)) return {true, ""};
    int error = 0;
    // With a place for the error, setupterm reports instead of ending the process.
    if (library.setupterm(terminalType.c_str(), STDOUT_FILENO, &error) != 0) return {false, ""};
    TerminalDescription description = {true, undoSequences(library)};
    library.del_curterm(library.set_curterm(nullptr));  // ncurses sets the terminal up anew for caca
    return description;
}
