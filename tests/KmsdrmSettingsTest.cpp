// The settings the program hands SDL 2 for its console driver (kmsdrm) and
// for sdl12-compat's scaling: filled in only where the user left them unset,
// and only where they apply, so classic SDL and the other drivers see the
// environment as the user made it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ScopedEnvironment.h"
#include "video/SdlStack.h"

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

TEST(KmsdrmSettings, RendererIsOpenGlEs2OnKmsdrmOnlyAndTheUsersChoiceWins) {
    struct Case {
        const char* name;
        const char* driver;                 // as SDL_VideoDriverName gives it
        std::optional<std::string> user;    // SDL_RENDER_DRIVER before the call
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"SDL 2's own name for its console driver", "KMSDRM", std::nullopt, "opengles2"},
        {"the same in lower case", "kmsdrm", std::nullopt, "opengles2"},
        {"the user's renderer stays", "KMSDRM", "software", "software"},
        {"set but empty stays empty", "KMSDRM", "", ""},
        // The X11 presentation's own renderer (X11PresentationTest.cpp), and
        // only on sdl12-compat: nothing of the console's.
        {"a window under X gets no console renderer", "x11", std::nullopt,
         sdlIsCompatibilityLayer() ? std::optional<std::string>("software") : std::nullopt},
        {"classic SDL's console driver is left alone", "fbcon", std::nullopt, std::nullopt},
        {"a driver whose name only starts alike", "kmsdrm_legacy", std::nullopt, std::nullopt},
        {"no driver name", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        if (c.user) environment.set("SDL_RENDER_DRIVER", c.user->c_str()); else environment.clear("SDL_RENDER_DRIVER");
        environment.clear("SDL_FRAMEBUFFER_ACCELERATION");  // set beside it under X
        settleSdlBeforeVideoMode(c.driver);
        EXPECT_EQ(variable("SDL_RENDER_DRIVER"), c.after);
    }
}

TEST(KmsdrmSettings, ScalingIsNearestOnSdl12CompatOnlyAndTheUsersChoiceWins) {
    {
        ScopedEnvironment environment;
        environment.clear("SDL12COMPAT_SCALE_METHOD");
        settleSdlBeforeInit();
        // Classic SDL never scales and never reads it: nothing is set there.
        EXPECT_EQ(variable("SDL12COMPAT_SCALE_METHOD"),
                  sdlIsCompatibilityLayer() ? std::optional<std::string>("nearest") : std::nullopt);
    }
    {
        ScopedEnvironment environment;
        environment.set("SDL12COMPAT_SCALE_METHOD", "linear");
        settleSdlBeforeInit();
        EXPECT_EQ(variable("SDL12COMPAT_SCALE_METHOD"), "linear");
    }
}
