// The bound within which the program ends after a stop that its main loop
// cannot honour, as the program itself defines it, and what a loaded
// machine may add to it (or to "at once") before the end is seen.
#pragma once

#include <chrono>

#include "host/StopSignals.h"

const std::chrono::milliseconds honourLimit{stopHonourLimitMs};
const std::chrono::milliseconds lateness{1500};
