// Keyboard, cursor and the message pump.
#include "base/os/win32/osinput.h"

#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

const unsigned FPU_PRECISION_MASK = 0x300;

unsigned short FpuGetControlWord() {
    unsigned short word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void FpuSetControlWord(unsigned short word) {
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

}  // namespace

unsigned MathGetFpuPrecision() {
    return FpuGetControlWord() & FPU_PRECISION_MASK;
}

unsigned MathSetFpuPrecision(unsigned bits) {
    unsigned short word = FpuGetControlWord();
    unsigned previous = word & FPU_PRECISION_MASK;
    if (previous != (bits & FPU_PRECISION_MASK))
        FpuSetControlWord((unsigned short)((word & ~FPU_PRECISION_MASK) | (bits & FPU_PRECISION_MASK)));
    return previous;
}

bool OsPumpOneMessage(unsigned* quit) {
    ASSERT(quit);
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        return false;

    BOOL result = GetMessageA(&msg, nullptr, 0, 0);
    if (quit)
        *quit = (result == 0) ? 1 : 0;
    if (result == -1)
        return true;

    // Window procedures may change the FPU precision (Direct3D does); the
    // game code relies on the precision it set itself.
    unsigned precision = MathGetFpuPrecision();
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    MathSetFpuPrecision(precision);
    return true;
}
