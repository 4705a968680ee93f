// The hints the program hands SDL 2 beneath sdl12-compat: which SDL and which
// video driver get which, and that a user's own setting wins. The pure
// functions take the implementation as a flag, so each case says what it
// expects on classic SDL and on sdl12-compat alike, whichever one this test
// process loads.
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <string>

#include "ScopedEnvironment.h"
#include "host/Sdl2Hints.h"
#include "host/Surroundings.h"

namespace {

// Names for the compatibilityLayer flag, so that the rows below read as an implementation and not
// as a bare true or false.
constexpr bool classic = false;
constexpr bool compat = true;
constexpr const char* renderDriver = "SDL_RENDER_DRIVER";
constexpr const char* framebufferAcceleration = "SDL_FRAMEBUFFER_ACCELERATION";
constexpr const char* scaleMethod = "SDL12COMPAT_SCALE_METHOD";

// Puts the hints into one string in their order, so a single comparison checks names, values,
// order and count. Every pair is followed by a space, the last one too, which is why the expected
// strings end in one; no hints give "".
std::string joined(const SdlHints& hints) {
    std::string all;
    for (int i = 0; i < hints.count; ++i) all += std::string(hints.hint[i].name) + "=" + hints.hint[i].value + " ";
    return all;
}

TEST(SdlHints, EachImplementationAndDriverGetsItsOwn) {
    struct Case {
        const char* name;
        bool compatibilityLayer;
        const char* videoDriver;  // as SDL_VideoDriverName gives it; null: before SDL_Init
        const char* hints;
    };
    // The flag decides for x11 but not for kmsdrm: without it x11 expects no hints, while KMSDRM
    // still expects opengles2. Letter case is ignored for kmsdrm and counts for x11.
    const Case cases[] = {
        // Before SDL_Init: sdl12-compat's scaling, which classic SDL never does.
        {"sdl12-compat scales nearest", compat, nullptr, "SDL12COMPAT_SCALE_METHOD=nearest "},
        {"classic SDL never scales", classic, nullptr, ""},
        // SDL 2's console driver, under either name's case.
        {"SDL 2's own name for its console driver", compat, "KMSDRM", "SDL_RENDER_DRIVER=opengles2 "},
        {"the same in lower case", compat, "kmsdrm", "SDL_RENDER_DRIVER=opengles2 "},
        {"kmsdrm named without the layer's flag", classic, "KMSDRM", "SDL_RENDER_DRIVER=opengles2 "},
        {"a driver whose name only starts alike", compat, "kmsdrm_legacy", ""},
        {"classic SDL's console driver", classic, "fbcon", ""},
        // A window under X.
        {"sdl12-compat on X11", compat, "x11", "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "},
        {"classic SDL on X11", classic, "x11", ""},
        {"a name that only begins like x11", compat, "x11x", ""},
        {"X11 in capitals is no name SDL gives", compat, "X11", ""},
        // Nothing for the rest.
        {"sdl12-compat on Wayland: no window image of its own", compat, "wayland", ""},
        {"sdl12-compat on the dummy driver", compat, "dummy", ""},
        {"no driver name", compat, "", ""},
        {"no driver name on classic SDL", classic, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null driver selects the stage before SDL_Init, when no driver has been chosen yet. An
        // empty name is not null: it goes to sdlHintsBeforeVideoMode like any other name and must
        // yield nothing.
        const SdlHints hints = c.videoDriver == nullptr ? sdlHintsBeforeInit(c.compatibilityLayer)
                                                        : sdlHintsBeforeVideoMode(c.compatibilityLayer, c.videoDriver);
        EXPECT_EQ(joined(hints), c.hints);
    }
}

TEST(SdlHints, OnlyVersionsFrom1250AreTheCompatibilityLayer) {
    struct Case {
        int major, minor, patch;
        bool compatibilityLayer;
    };
    // 1.2.49 and 1.2.50 sit on either side of the boundary. 1.3.50 and 2.0.50 have a high enough
    // patch number but the wrong major or minor, so a test of the patch alone would fail here.
    const Case cases[] = {
        {1, 2, 15, false}, {1, 2, 49, false}, {1, 2, 50, true}, {1, 2, 68, true}, {1, 3, 50, false}, {2, 0, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.patch));
        // The comparison with 0 makes a bool of the result, so any nonzero answer counts as yes.
        EXPECT_EQ(sdlVersionIsCompatibilityLayer(c.major, c.minor, c.patch) != 0, c.compatibilityLayer);
    }
}

// Setting hints fills in only what the user left unset, even empty, and each
// hint on its own.
TEST(SdlHints, TheUsersOwnSettingsWin) {
    struct Variable {
        const char* name;
        // Unset and set to "" are different states here: the program may fill the first but must
        // leave the second alone.
        std::optional<std::string> before;  // nullopt: unset
        std::optional<std::string> after;
    };
    struct Case {
        const char* name;
        SdlHints hints;
        // Where the hints name only one variable, the second is one they do not mention, and its
        // unset state afterwards shows that nothing else was written.
        Variable first, second;
    };
    const Case cases[] = {
        {"the console's renderer fills an unset variable", sdlHintsBeforeVideoMode(compat, "KMSDRM"),
         {renderDriver, std::nullopt, "opengles2"}, {framebufferAcceleration, std::nullopt, std::nullopt}},
        {"the user's renderer on the console stays", sdlHintsBeforeVideoMode(compat, "KMSDRM"),
         {renderDriver, "software", "software"}, {framebufferAcceleration, std::nullopt, std::nullopt}},
        {"set but empty stays empty", sdlHintsBeforeVideoMode(compat, "KMSDRM"), {renderDriver, "", ""},
         {framebufferAcceleration, std::nullopt, std::nullopt}},
        {"X11's hints fill unset variables", sdlHintsBeforeVideoMode(compat, "x11"),
         {renderDriver, std::nullopt, "software"}, {framebufferAcceleration, std::nullopt, "0"}},
        {"SDL 2's OpenGL renderer asked for under X11", sdlHintsBeforeVideoMode(compat, "x11"),
         {renderDriver, "opengl", "opengl"}, {framebufferAcceleration, "1", "1"}},
        {"set to empty values under X11", sdlHintsBeforeVideoMode(compat, "x11"), {renderDriver, "", ""},
         {framebufferAcceleration, "", ""}},
        {"one setting of the user's leaves the other to the program", sdlHintsBeforeVideoMode(compat, "x11"),
         {renderDriver, "opengl", "opengl"}, {framebufferAcceleration, std::nullopt, "0"}},
        {"scaling fills an unset variable", sdlHintsBeforeInit(compat), {scaleMethod, std::nullopt, "nearest"},
         {renderDriver, std::nullopt, std::nullopt}},
        {"the user's scaling stays", sdlHintsBeforeInit(compat), {scaleMethod, "linear", "linear"},
         {renderDriver, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so its destructor puts the environment back before the next
        // case begins.
        ScopedEnvironment environment;
        // Both variables are brought to their starting state, even when that is unset, because the
        // shell running the tests may have set them. This also saves their old values, so what
        // setSdlHintsUnlessSet writes below is undone with the rest.
        for (const Variable* v : {&c.first, &c.second}) {
            if (v->before) environment.set(v->name, v->before->c_str()); else environment.clear(v->name);
        }
        // For example, with x11's two hints, SDL_RENDER_DRIVER=opengl and the acceleration unset,
        // the renderer stays opengl and the acceleration becomes 0.
        setSdlHintsUnlessSet(c.hints);
        EXPECT_EQ(environmentValue(c.first.name), c.first.after);
        EXPECT_EQ(environmentValue(c.second.name), c.second.after);
    }
}

// After SDL_Init the hints follow the implementation the surroundings name,
// and a refused driver gets none.
TEST(SdlHints, SettledAfterInitForTheDriverChosen) {
    struct Case {
        const char* name;
        bool compatibilityLayer;
        const char* videoDriver;
        // The value of SDL_RENDER_DRIVER afterwards; nullopt means it must still be unset.
        std::optional<std::string> renderer;
        bool refused;
    };
    const Case cases[] = {
        {"sdl12-compat on X11", compat, "x11", "software", false},
        {"classic SDL on X11", classic, "x11", std::nullopt, false},
        {"the console", compat, "kmsdrm", "opengles2", false},
        {"SDL 2's offscreen driver, not named, shows nothing", compat, "offscreen", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        // A renderer already in the environment would win over the hint and make the expected
        // values wrong.
        environment.clear(renderDriver);
        // Not checked below, but the x11 hints include this variable, so it has to be saved here
        // to be put back after the case.
        environment.clear(framebufferAcceleration);
        SdlSurroundings surroundings = {};
        surroundings.videoDriver.terminalTypeDescribed = true;
        surroundings.compatibilityLayer = c.compatibilityLayer;
        // The returned string is empty when the driver is accepted and holds text when it is
        // refused, hence the negation.
        EXPECT_EQ(settleSdlAfterInit(c.videoDriver, surroundings).empty(), !c.refused);
        EXPECT_EQ(environmentValue(renderDriver), c.renderer);
    }
}

// The flag the surroundings carry is the loaded library's, as its version says.
TEST(SdlHints, TheSurroundingsNameTheLoadedImplementation) {
    // This is the version of the library loaded at run time, which can differ from the one in the
    // headers the test was compiled with.
    const SDL_version* linked = SDL_Linked_Version();
    SCOPED_TRACE("SDL " + std::to_string(linked->major) + "." + std::to_string(linked->minor) + "." +
                 std::to_string(linked->patch));
    ScopedEnvironment environment;
    // Cleared before the call, so that a value found afterwards came from settleSdlBeforeInit and
    // not from the user.
    environment.clear(scaleMethod);
    environment.clear("CACA_DRIVER");
    // Worked out here from the numbers and not through sdlVersionIsCompatibilityLayer, so an error
    // in that function cannot hide itself. 1.2.68 gives true, 1.2.15 false.
    const bool expected = linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
    EXPECT_EQ(settleSdlBeforeInit().compatibilityLayer, expected);
    // The scaling hint must have reached the environment along with the flag; on classic SDL the
    // variable has to stay unset.
    EXPECT_EQ(environmentValue(scaleMethod), expected ? std::optional<std::string>("nearest") : std::nullopt);
}

}  // namespace
