// Per-context state of the message layer (property-context slot 9).
#include "net/msg/msgprop.h"

#include <new>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/prop.h"

// Builds, destroys and looks up the message layer's record in a property slot: a static object
// registers the two procedures at start-up, placement new pairs with the explicit destructor call
// before FREE, and a failed allocation yields 0, which destruction ignores.
uintptr_t MsgPropCreate() {
    void* block = ALLOC(sizeof(MsgProp), 0);
    return block ? (uintptr_t) new (block) MsgProp() : 0;
}

void MsgPropDestroy(uintptr_t value) {
    MsgProp* prop = (MsgProp*)value;
    if (!prop)
        return;
    prop->~MsgProp();
    FREE(prop);
}

MsgProp* MsgPropGet() { return (MsgProp*)PropGet(PROP_SLOT_MSG); }

namespace {
struct MsgPropRegistration {
    MsgPropRegistration() {
        PropRegisterCreate(PROP_SLOT_MSG, MsgPropCreate);
        PropRegisterDestroy(PROP_SLOT_MSG, MsgPropDestroy);
    }
};
const MsgPropRegistration s_registration;
}  // namespace
