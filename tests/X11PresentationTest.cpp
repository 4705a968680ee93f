// The settings the program hands SDL for presenting on an X server: which
// SDL and which video driver get them, and that a user's own setting wins.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "video/SdlStack.h"

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = ::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string joined(const std::vector<SdlHint>& hints) {
    std::string all;
    for (const SdlHint& hint : hints) all += std::string(hint.name) + "=" + hint.value + " ";
    return all;
}

const char* const renderDriver = "SDL_RENDER_DRIVER";
const char* const framebufferAcceleration = "SDL_FRAMEBUFFER_ACCELERATION";

TEST(X11Presentation, OnlySdl12CompatOnX11GetsTheSoftwareRenderer) {
    struct Case {
        const char* name;
        bool compatibilityLayer;
        const char* videoDriver;
        const char* hints;
    };
    const Case cases[] = {
        {"sdl12-compat on X11", true, "x11", "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "},
        {"classic SDL on X11", false, "x11", ""},
        {"classic SDL on the framebuffer console", false, "fbcon", ""},
        {"sdl12-compat on Wayland: no window image of its own", true, "wayland", ""},
        {"sdl12-compat on the console", true, "kmsdrm", ""},
        {"sdl12-compat on the dummy driver", true, "dummy", ""},
        {"no driver named", true, "", ""},
        {"a name that only begins like it", true, "x11x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joined(x11PresentationHints(c.compatibilityLayer, c.videoDriver)), c.hints);
    }
}

// What the program settles before the video mode, on the SDL this test
// process loads: the hints on sdl12-compat, nothing on classic SDL.
TEST(X11Presentation, SettledBeforeTheVideoModeOnTheLoadedSdl) {
    ScopedEnvironment scope;
    scope.clear(renderDriver);
    scope.clear(framebufferAcceleration);
    settleSdlBeforeVideoMode("x11");
    if (sdlIsCompatibilityLayer()) {
        EXPECT_EQ(environment(renderDriver), std::optional<std::string>("software"));
        EXPECT_EQ(environment(framebufferAcceleration), std::optional<std::string>("0"));
    } else {
        EXPECT_EQ(environment(renderDriver), std::nullopt);
        EXPECT_EQ(environment(framebufferAcceleration), std::nullopt);
    }
}

TEST(X11Presentation, TheUsersOwnSettingsWin) {
    struct Case {
        const char* name;
        const char* renderDriverValue;
        const char* accelerationValue;
    };
    const Case cases[] = {
        {"SDL 2's OpenGL renderer asked for", "opengl", "1"},
        {"set to empty values", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment scope;
        scope.set(renderDriver, c.renderDriverValue);
        scope.set(framebufferAcceleration, c.accelerationValue);
        settleSdlBeforeVideoMode("x11");
        EXPECT_EQ(environment(renderDriver), std::optional<std::string>(c.renderDriverValue));
        EXPECT_EQ(environment(framebufferAcceleration), std::optional<std::string>(c.accelerationValue));
    }
}

// One setting of the user's leaves the other to the program: each hint is
// settled on its own.
TEST(X11Presentation, EachHintIsSettledOnItsOwn) {
    ScopedEnvironment scope;
    scope.set(renderDriver, "opengl");
    scope.clear(framebufferAcceleration);
    settleSdlBeforeVideoMode("x11");
    EXPECT_EQ(environment(renderDriver), std::optional<std::string>("opengl"));
    EXPECT_EQ(environment(framebufferAcceleration),
              sdlIsCompatibilityLayer() ? std::optional<std::string>("0") : std::nullopt);
}

}  // namespace
