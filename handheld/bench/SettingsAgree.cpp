// The bare references run on the same stack as the program only if they hand
// SDL the same settings: for each video driver the handheld's workloads run
// on, and for each setting a user may already have made, the program's
// settings (video/SdlStack.h) and the references' (BareSettings.h) must leave
// the whole environment the same. A setting added to one and not the other
// shows here, whatever its name.
//
// Prints one line per case that differs; the exit status is 1 when any does.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "video/SdlStack.h"

extern "C" {
#include "BareSettings.h"
}

extern char** environ;

namespace {

using Environment = std::set<std::string>;

Environment currentEnvironment() {
    Environment all;
    for (char** entry = environ; *entry != nullptr; ++entry) all.insert(*entry);
    return all;
}

void replaceEnvironment(const Environment& all) {
    clearenv();
    for (const std::string& entry : all) {
        const std::size_t equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

// The environment after one side's two calls, starting from START.
template <typename BeforeInit, typename BeforeVideoMode>
Environment settled(const Environment& start, BeforeInit beforeInit, BeforeVideoMode beforeVideoMode,
                    const char* driver) {
    replaceEnvironment(start);
    beforeInit();
    beforeVideoMode(driver);
    return currentEnvironment();
}

std::string differences(const Environment& program, const Environment& reference) {
    std::string text;
    for (const std::string& entry : program) {
        if (reference.count(entry) == 0) text += " program only: " + entry + ";";
    }
    for (const std::string& entry : reference) {
        if (program.count(entry) == 0) text += " reference only: " + entry + ";";
    }
    return text;
}

struct UserSetting {
    const char* name;
    std::optional<std::string> value;  // nullopt: unset
};

}  // namespace

int main() {
    // KMSDRM and fbcon: the handheld's; dummy: the workloads under valgrind;
    // x11 and wayland: a desktop's.
    const char* drivers[] = {"KMSDRM", "kmsdrm", "fbcon", "dummy", "x11", "wayland"};
    const std::vector<std::vector<UserSetting>> users = {
        {{"SDL_RENDER_DRIVER", std::nullopt}, {"SDL12COMPAT_SCALE_METHOD", std::nullopt},
         {"SDL_FRAMEBUFFER_ACCELERATION", std::nullopt}},
        {{"SDL_RENDER_DRIVER", "opengl"}, {"SDL12COMPAT_SCALE_METHOD", "linear"},
         {"SDL_FRAMEBUFFER_ACCELERATION", "1"}},
        {{"SDL_RENDER_DRIVER", ""}, {"SDL12COMPAT_SCALE_METHOD", ""}, {"SDL_FRAMEBUFFER_ACCELERATION", ""}},
    };
    const Environment original = currentEnvironment();
    int differing = 0;
    for (const std::vector<UserSetting>& user : users) {
        replaceEnvironment(original);
        for (const UserSetting& setting : user) {
            if (setting.value) setenv(setting.name, setting.value->c_str(), 1); else unsetenv(setting.name);
        }
        const Environment start = currentEnvironment();
        for (const char* driver : drivers) {
            const std::string text = differences(settled(start, settleSdlBeforeInit, settleSdlBeforeVideoMode, driver),
                                                 settled(start, bareSettleBeforeInit, bareSettleBeforeVideoMode, driver));
            if (text.empty()) continue;
            std::cout << "on " << driver << ", with the user's " << user[0].name << "="
                      << user[0].value.value_or("(unset)") << ":" << text << std::endl;
            ++differing;
        }
    }
    replaceEnvironment(original);
    std::cout << (differing == 0 ? "the program and the references make the same settings"
                                 : "the program and the references make different settings")
              << std::endl;
    return differing == 0 ? 0 : 1;
}
