// Message senders: the public operations of controls.
//
// Every public operation of a control checks its arguments where the
// control says so and calls FrameSendMessage once.  Operations of the same
// shape and message id have identical bodies, so there is one sender per
// shape and id, named by its family and the id (CtlSetValue81), and every
// control's operation of that shape and id is that sender.
//
// Values and pair words are pointer-sized (a value may be a handle or a
// pointer to the caller's record); results are 32-bit words.  Every getter
// starts its result at 0, so a control that writes nothing answers 0.
#pragma once
#include <stdint.h>

// The {a, b} record of CtlSetPair and CtlGetPairOut; the two words of
// CtlGetPair.
struct CtlPairArg {
    uintptr_t a;
    uintptr_t b;
};

// frame: param1 0, param2 0.
void CtlSend70(unsigned frameId);
void CtlSend72(unsigned frameId);
void CtlSend73(unsigned frameId);
void CtlSend79(unsigned frameId);
void CtlSend80(unsigned frameId);
void CtlSend86(unsigned frameId);

// frame, value: param1 the value.
void CtlSetValue71(unsigned frameId, uintptr_t value);
void CtlSetValue72(unsigned frameId, uintptr_t value);
void CtlSetValue73(unsigned frameId, uintptr_t value);
void CtlSetValue74(unsigned frameId, uintptr_t value);
void CtlSetValue75(unsigned frameId, uintptr_t value);
void CtlSetValue76(unsigned frameId, uintptr_t value);
void CtlSetValue77(unsigned frameId, uintptr_t value);
void CtlSetValue78(unsigned frameId, uintptr_t value);
void CtlSetValue79(unsigned frameId, uintptr_t value);
void CtlSetValue80(unsigned frameId, uintptr_t value);
void CtlSetValue81(unsigned frameId, uintptr_t value);
void CtlSetValue82(unsigned frameId, uintptr_t value);
void CtlSetValue83(unsigned frameId, uintptr_t value);
void CtlSetValue84(unsigned frameId, uintptr_t value);
void CtlSetValue88(unsigned frameId, uintptr_t value);
void CtlSetValue7FFFFFF3(unsigned frameId, uintptr_t value);
void CtlSetValue7FFFFFF4(unsigned frameId, uintptr_t value);
void CtlSetValue7FFFFFF6(unsigned frameId, uintptr_t value);
void CtlSetValue7FFFFFF7(unsigned frameId, uintptr_t value);
void CtlSetValue7FFFFFF9(unsigned frameId, uintptr_t value);
void CtlSetValue7FFFFFFA(unsigned frameId, uintptr_t value);

// frame, a, b: param1 points to {a, b}.
void CtlSetPair71(unsigned frameId, uintptr_t a, uintptr_t b);
void CtlSetPair72(unsigned frameId, uintptr_t a, uintptr_t b);
void CtlSetPair73(unsigned frameId, uintptr_t a, uintptr_t b);
void CtlSetPair74(unsigned frameId, uintptr_t a, uintptr_t b);
void CtlSetPair76(unsigned frameId, uintptr_t a, uintptr_t b);
void CtlSetPair77(unsigned frameId, uintptr_t a, uintptr_t b);
void CtlSetPair83(unsigned frameId, uintptr_t a, uintptr_t b);
void CtlSetPair85(unsigned frameId, uintptr_t a, uintptr_t b);

// frame: param2 points to the result.
uint32_t CtlGetValue71(unsigned frameId);
uint32_t CtlGetValue72(unsigned frameId);
uint32_t CtlGetValue73(unsigned frameId);
uint32_t CtlGetValue77(unsigned frameId);
uint32_t CtlGetValue7FFFFFFC(unsigned frameId);
uint32_t CtlGetValue7FFFFFFF(unsigned frameId);

// frame: param2 points to the result, 0 when the control writes none.
uint32_t CtlGetValueOrZero70(unsigned frameId);
uint32_t CtlGetValueOrZero71(unsigned frameId);
uint32_t CtlGetValueOrZero72(unsigned frameId);
uint32_t CtlGetValueOrZero73(unsigned frameId);
uint32_t CtlGetValueOrZero74(unsigned frameId);

// frame, two result pointers (each may be null): param2 points to a
// two-word record.
void CtlGetPair70(unsigned frameId, uintptr_t* a, uintptr_t* b);

// frame: param1 points to the result.
uint32_t CtlGetFirstOut74(unsigned frameId);
uint32_t CtlGetFirstOut76(unsigned frameId);

// frame, key: param1 the key, param2 points to the result.
uint32_t CtlGetKeyValue72(unsigned frameId, uintptr_t key);
uint32_t CtlGetKeyValue74(unsigned frameId, uintptr_t key);
uint32_t CtlGetKeyValue75(unsigned frameId, uintptr_t key);
uint32_t CtlGetKeyValue76(unsigned frameId, uintptr_t key);
uint32_t CtlGetKeyValue78(unsigned frameId, uintptr_t key);

// frame, a, output, b: param1 points to {a, b}, param2 is the output;
// returns the procedure's result.
int CtlGetPairOut71(unsigned frameId, uintptr_t a, void* output, uintptr_t b);
int CtlGetPairOut72(unsigned frameId, uintptr_t a, void* output, uintptr_t b);

// frame, output record: param2 is the record (asserts "output").
void CtlGetOut70(unsigned frameId, void* output);
void CtlGetOut72(unsigned frameId, void* output);
void CtlGetOut73(unsigned frameId, void* output);
void CtlGetOut74(unsigned frameId, void* output);
void CtlGetOut75(unsigned frameId, void* output);
void CtlGetOut7FFFFFFB(unsigned frameId, void* output);
void CtlGetOut7FFFFFFE(unsigned frameId, void* output);

// frame, further arguments: param1 points to the arguments as passed, in
// order (words not passed are 0).
void CtlSendArgs73(unsigned frameId, uintptr_t arg0, uintptr_t arg1 = 0, uintptr_t arg2 = 0, uintptr_t arg3 = 0);
void CtlSendArgs76(unsigned frameId, uintptr_t arg0, uintptr_t arg1 = 0, uintptr_t arg2 = 0, uintptr_t arg3 = 0);
void CtlSendArgs80(unsigned frameId, uintptr_t arg0, uintptr_t arg1 = 0, uintptr_t arg2 = 0, uintptr_t arg3 = 0);
