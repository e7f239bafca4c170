// Property contexts: per-thread module state in numbered slots, and the
// program identity constants.
#pragma once
#include <stdint.h>

enum : unsigned {
    PROP_SLOTS = 24,

    // Slot numbers of the modules that keep per-context state.
    PROP_SLOT_RANDOM = 0,
    PROP_SLOT_TIME = 1,
    PROP_SLOT_AGENT = 2,
    PROP_SLOT_EVENT = 3,
    PROP_SLOT_MAP = 5,
    PROP_SLOT_TEXT = 6,
    PROP_SLOT_FILECLI = 8,
    PROP_SLOT_MSG = 9,
    PROP_SLOT_ACCOUNT = 10,
    PROP_SLOT_CHAR = 11,
    PROP_SLOT_CINEMATIC = 12,
    PROP_SLOT_GADGET = 14,
    PROP_SLOT_GUILD = 15,
    PROP_SLOT_ITEM = 16,
    PROP_SLOT_MISSION = 17,
    PROP_SLOT_PARTY = 19,
    PROP_SLOT_TRADE = 22,
};

// PropContextCreate flags.
enum : unsigned {
    PROP_CREATE_INTERACTIVE = 0x1,   // the context reports interactive
    PROP_CREATE_NO_SLOTS = 0x2,      // no create procedure runs; every slot stays 0
};

// A slot value is a pointer-sized word owned by the slot's module (its
// per-context state object, or 0).
struct PropContext {
    uintptr_t slots[PROP_SLOTS];
    unsigned flags;                  // PROP_CREATE_INTERACTIVE
};

typedef uintptr_t (*PropCreateProc)();
typedef void (*PropDestroyProc)(uintptr_t value);

// Registration from static initializers only.  Both return the slot number.
unsigned PropRegisterCreate(unsigned slot, PropCreateProc proc);
unsigned PropRegisterDestroy(unsigned slot, PropDestroyProc proc);

PropContext* PropContextCreate(unsigned flags);
void PropContextDestroy(PropContext* context);

// The calling thread's current context (null: the static default context).
PropContext* PropContextGet();
void PropContextSet(PropContext* context);

// Slot access in the current context, or the default one when the thread has
// none (a static initializer thus fills a slot of the default context).
uintptr_t PropGet(unsigned slot);
unsigned PropSet(unsigned slot, uintptr_t value);

bool PropIsInteractive();
bool PropIsDefault();

// Program identity.
const wchar_t* ProductGetCode();     // "qv1"
unsigned AppGetProgramId();          // 1
const wchar_t* ProductGetPrefix();   // "Qv"
const wchar_t* ProductGetName();     // "Halcyra"
unsigned AppGetBuild();              // 37060
