// Processor-fault guard (exeguard.h).
#include "base/os/win32/exe/exeguard.h"

#include <windows.h>

namespace {

// One guarded call on a thread: where to go back to, and what happened.
struct GuardFrame {
    void* jump[5];
    volatile bool armed;
    volatile DWORD code;
};

DWORD s_guardSlot = TLS_OUT_OF_INDEXES;
PVOID s_guardHandler;

bool IsProcessorFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
        return true;
    default:
        return false;
    }
}

// Where a faulting thread resumes: back to its guard's start.
__attribute__((noreturn, noinline)) void GuardLanding() {
    GuardFrame* frame = (GuardFrame*)TlsGetValue(s_guardSlot);
    __builtin_longjmp(frame->jump, 1);
}

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS* info) {
    if (s_guardSlot == TLS_OUT_OF_INDEXES)
        return EXCEPTION_CONTINUE_SEARCH;
    GuardFrame* frame = (GuardFrame*)TlsGetValue(s_guardSlot);
    if (!frame || !frame->armed || !IsProcessorFault(info->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    frame->armed = false;
    frame->code = info->ExceptionRecord->ExceptionCode;
    // Resume in the landing function, on the faulting stack below where the
    // fault happened, as if called there.
    CONTEXT* context = info->ContextRecord;
#if defined(_WIN64)
    context->Rsp = ((context->Rsp - 512) & ~(DWORD64)15) - 8;
    context->Rip = (DWORD64)(uintptr_t)&GuardLanding;
#else
    context->Esp = ((context->Esp - 512) & ~(DWORD)15) - 4;
    context->Eip = (DWORD)(uintptr_t)&GuardLanding;
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Made at static initialization, before any thread can ask for it.
struct GuardSetup {
    GuardSetup() {
        s_guardSlot = TlsAlloc();
        if (s_guardSlot != TLS_OUT_OF_INDEXES)
            s_guardHandler = AddVectoredExceptionHandler(1, GuardHandler);
    }
    ~GuardSetup() {
        if (s_guardHandler)
            RemoveVectoredExceptionHandler(s_guardHandler);
        if (s_guardSlot != TLS_OUT_OF_INDEXES)
            TlsFree(s_guardSlot);
        s_guardHandler = nullptr;
        s_guardSlot = TLS_OUT_OF_INDEXES;
    }
} s_guardSetup;

}  // namespace

__attribute__((noinline)) bool ExeGuardRun(void (*fn)(void*), void* arg, unsigned long* code) {
    if (s_guardSlot == TLS_OUT_OF_INDEXES || !s_guardHandler) {
        fn(arg);        // no guard could be set up: the call runs bare
        return true;
    }
    GuardFrame frame;
    frame.armed = false;
    frame.code = 0;
    GuardFrame* volatile outer = (GuardFrame*)TlsGetValue(s_guardSlot);
    TlsSetValue(s_guardSlot, &frame);
    if (__builtin_setjmp(frame.jump) == 0) {
        frame.armed = true;
        fn(arg);
        frame.armed = false;
        TlsSetValue(s_guardSlot, outer);
        return true;
    }
    TlsSetValue(s_guardSlot, outer);
    if (code)
        *code = frame.code;
    return false;
}
