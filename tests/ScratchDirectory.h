// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes: where tests write ROMs and key mapping files.
#pragma once

#include <cstddef>
#include <string>

// The text written the given number of times over: file contents of many
// lines.
std::string repeated(const std::string& text, std::size_t times);

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return root; }
    std::string file(const std::string& name) const { return root + "/" + name; }
    // Writes the bytes to the named file, creating directories on the way.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string root;
};
