#include "host/Surroundings.h"

#include <SDL.h>

#include "host/JoystickDevices.h"
#include "host/Sdl2Hints.h"
#include "host/StandardErrorLines.h"
#include "host/StandardStreams.h"
#include "host/StopSignals.h"
#include "host/TerminalModes.h"

bool sdlIsCompatibilityLayer() {
    const SDL_version* linked = SDL_Linked_Version();
    // The linked version is that of the library loaded at run time, which can differ from the
    // headers compiled against.
    return sdlVersionIsCompatibilityLayer(linked->major, linked->minor, linked->patch);
}

SdlSurroundings settleSurroundingsBeforeSdl() {
    openMissingStandardStreams();
    saveTerminalModes();
    catchStopSignals();
    // Goes before the joystick step, whose warnings pass through this buffer.
    writeStandardErrorInWholeLines();
    leaveOutJoystickDevicesThatAreNoInput();
    return settleSdlBeforeInit();
}

SdlSurroundings settleSdlBeforeInit() {
    const bool compatibilityLayer = sdlIsCompatibilityLayer();
    // First, so only the user's own SDL_VIDEODRIVER and CACA_DRIVER count.
    const SdlSurroundings surroundings = {settleVideoDriverBeforeInit(compatibilityLayer), compatibilityLayer};
    setSdlHintsUnlessSet(sdlHintsBeforeInit(compatibilityLayer));
    return surroundings;
}

std::string settleSdlAfterInit(const char* videoDriver, const SdlSurroundings& surroundings) {
    std::string refusal = refusalOfVideoDriver(videoDriver, surroundings.videoDriver);
    if (!refusal.empty()) return refusal;
    setSdlHintsUnlessSet(sdlHintsBeforeVideoMode(surroundings.compatibilityLayer, videoDriver));
    const VideoDriverSurroundings& drawing = surroundings.videoDriver;
    if (std::string(videoDriver) == "caca" && drawing.outputIsTerminal && !drawing.cacaOutputChosen) {
        keepTerminalUndo(drawing.terminalUndo);
    }
    return {};
}
