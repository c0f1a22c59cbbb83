#pragma once

namespace quenlar {

// Ends the process at once with the given code, after the program has closed
// its windows and devices. Qt 6.4's PulseAudio backend can abort while the
// libraries are unloaded (its global engine frees its main loop with events
// still pending), which would turn a clean "Exit" into a crash once sound has
// been played. Nothing is left to write by then, so the libraries' static
// destructors are skipped.
[[noreturn]] void endProcess(int exitCode);

} // namespace quenlar
