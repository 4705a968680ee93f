// SIGINT and SIGTERM end the program cleanly. SDL would turn them into the
// window-close request, which the machine ignores (the handheld has no window
// to close), leaving Ctrl+C and a launcher's SIGTERM without effect. Caught
// here instead, they end the main loop, so SDL_Quit still hands a
// framebuffer console back in text mode.
//
// SDL keeps a handler that is already there, so these are installed before it
// starts, and a stop that comes during start-up is noticed at the next step.
#pragma once

// Call first in main, before SDL starts.
void catchStopSignals();

// The signal that asked the program to stop, or 0.
int stopSignalReceived();
