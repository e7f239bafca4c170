// Per-context state of the message layer (property-context slot 9).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

struct MsgConn;

struct MsgProp {
    MsgProp() : msgConns(64) {}
    TArray<MsgConn*> msgConns;          // indexed by player id
};

// Slot procedures, registered by this module's static initializer.
uintptr_t MsgPropCreate();
void MsgPropDestroy(uintptr_t value);
// The current context's record (null when the slot is empty).
MsgProp* MsgPropGet();
