// Hands SDL's input events to the machine: presses as their key symbol or
// button number, every release as -1. Escape and joystick button 11 quit; a
// window-close request does not (the handheld has no window to close).
#pragma once

union SDL_Event;
class Cpu;

constexpr int quitKeySymbol = 27;   // SDLK_ESCAPE
constexpr int quitButton = 11;
constexpr int releaseInputCode = -1;
// SDLK_UNKNOWN: SDL has no symbol for the key (media keys, many handheld
// keys). It is no input code 0: its press is the press of an unmapped input.
constexpr int unknownKeySymbol = 0;

// True when the event asks to quit; the machine is not told about that one.
bool dispatchEvent(const SDL_Event& event, Cpu& cpu);

// Handles every pending event; stops at a quit, leaving the rest unhandled.
// True when the user asked to quit.
bool drainEvents(Cpu& cpu);
