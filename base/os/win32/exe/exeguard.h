// Processor-fault guard: runs a call into outside code (a device driver
// behind Direct3D, DirectSound or DxDiag) so that a processor exception
// inside it (an access violation, an illegal instruction, a division by
// zero) returns to the guard instead of ending the process; the caller
// then takes its failure path.
//
// A vectored handler, armed only while a guarded call runs on the faulting
// thread, moves that thread to a landing function that jumps back to the
// guard's start.  What the faulting code held (locks, half-built objects)
// is left as it was: the callers forget such objects without releasing
// them.  Guards nest; other exceptions and faults outside a guard go on to
// the program's own handling.
#pragma once

// Runs fn(arg): true when it returned, false (with the exception code in
// *code when code is not null) when it faulted.
bool ExeGuardRun(void (*fn)(void*), void* arg, unsigned long* code);
