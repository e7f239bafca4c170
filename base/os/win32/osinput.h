// Keyboard, cursor and the message pump: the boundary between the Windows
// message system and the program's input model.  Runs on the thread that
// steps the OS/input event context.
#pragma once

// One pump step: takes the next waiting message of the thread, translates and
// dispatches it.  Returns false when no message is waiting.  *quit is set to 1
// when the message was WM_QUIT, else 0.
bool OsPumpOneMessage(unsigned* quit);

// x87 precision-control bits of the FPU control word (mask 0x300: 0 single,
// 0x200 double, 0x300 extended).  The setter returns the previous bits and
// replaces only those two bits.
unsigned MathGetFpuPrecision();
unsigned MathSetFpuPrecision(unsigned bits);
