// Environment variables set or cleared for the length of one test, and put
// back as they were when it ends. Programs the test starts inherit them.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

// The variable's value, or nullopt when it is unset.
inline std::optional<std::string> environmentValue(const char* name) {
    const char* value = ::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

class ScopedEnvironment {
public:
    // Newest first, so that a variable changed twice ends as it began.
    ~ScopedEnvironment() {
        for (auto saved = saves.rbegin(); saved != saves.rend(); ++saved) {
            if (saved->value) {
                ::setenv(saved->name.c_str(), saved->value->c_str(), 1);
            } else {
                ::unsetenv(saved->name.c_str());
            }
        }
    }
    void set(const char* name, const char* value) {
        save(name);
        ::setenv(name, value, 1);
    }
    void clear(const char* name) {
        save(name);
        ::unsetenv(name);
    }

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    void save(const char* name) { saves.push_back({name, environmentValue(name)}); }
    std::vector<Saved> saves;
};
