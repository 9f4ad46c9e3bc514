// The program's crash handler: an exception nothing caught, or a fatal signal
// (segmentation fault, bus error, arithmetic fault, illegal instruction,
// abort) outside a plug-in guard, writes text 659 of the language library to
// the event log and ends the process at once. Faults inside a plug-in guard
// stay the guard's.
#pragma once

// Installs (on) or removes (off) the handler; the text is read now, so that
// the handler itself only writes.
void SetCrashHandler(bool on);
