// Shared by the harnesses: diagnostics go nowhere while fuzzing (a ROM of
// unknown opcodes writes one line per step, which would cost more than the
// machine), unless VELMORA_FUZZ_VERBOSE is set in the environment.
#pragma once

void silenceDiagnostics();

// Flushes of the silenced error stream so far (it flushes after every
// insertion); 0 when verbose.
long diagnosticFlushes();
