// The program's window on an X server, read through Xlib: by the window
// tests' X session (XSession.h), and by the reader that the scripts and the
// package's tests run (window-picture.cpp), so that both see the same.
#pragma once

#include <optional>

#include "WindowPicture.h"

struct _XDisplay;

// True for a top-level window on the screen (mapped and viewable) whose
// title starts with "Velmora", as the program titles its window.
bool isVelmoraWindow(_XDisplay* x, unsigned long window);

// What the screen shows where the window is: the 320x240 pixels from its
// top-left corner, those of anything SDL put inside it too, as the 16-bit
// surface's colours; nothing when they cannot be read (the window went).
std::optional<Screenshot> shownPixels(_XDisplay* x, unsigned long window);
