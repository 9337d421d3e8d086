// The last word on the transmitter's lines when the program ends without
// its release step: exit() from anywhere (the window system's library calls
// it when the display goes away), a return from main, or a crash. The line
// owner arms the guard with its backend's LineDrop while a port is open and
// disarms it before it closes the port itself.
#pragma once

#include "platform/serial/serial_lines.h"

namespace glacitype::serial {

void ArmLineGuard(LineDrop drop);
void DisarmLineGuard();

// Runs the armed drop; async-signal-safe.
void DropGuardedLines();

// Once per process: an exit handler, and a handler for SIGSEGV, SIGBUS,
// SIGFPE and SIGABRT that runs the drop and nothing else, then lets the
// signal take its default action.
void InstallLineGuard();

}  // namespace glacitype::serial
