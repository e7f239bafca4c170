// Property contexts: per-thread module state in numbered slots, and the
// program identity constants.
#include "base/rtl/prop.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

namespace {

// Filled by static initializers only; constant-initialized to zero before any
// of them runs, so registration order between modules does not matter.
PropCreateProc s_createProcs[PROP_SLOTS];
PropDestroyProc s_destroyProcs[PROP_SLOTS];

// The context of every thread that has none of its own.  Reports interactive.
PropContext s_defaultContext = {{}, PROP_CREATE_INTERACTIVE};

thread_local PropContext* t_context;

inline PropContext* GetContextSafe() {
    PropContext* context = t_context;
    return context ? context : &s_defaultContext;
}

// Destroys the default context's slots when static destruction runs.
struct DefaultContextCleanup {
    ~DefaultContextCleanup() {
        PropContext* context = GetContextSafe();
        ASSERT(context == &s_defaultContext);
        for (unsigned slot = PROP_SLOTS; slot-- > 0;) {
            PropDestroyProc proc = s_destroyProcs[slot];
            if (!proc || !s_defaultContext.slots[slot])
                continue;
            proc(s_defaultContext.slots[slot]);
            s_defaultContext.slots[slot] = 0;
            // No destroy procedure runs twice at exit.
            s_destroyProcs[slot] = nullptr;
        }
    }
};

}  // namespace

// Constructed before every other module's statics run (init_priority), so its
// destructor runs after theirs.
static DefaultContextCleanup s_defaultCleanup __attribute__((init_priority(101)));

unsigned PropRegisterCreate(unsigned slot, PropCreateProc proc) {
    ASSERT(slot < PROP_SLOTS);
    if (slot < PROP_SLOTS)
        s_createProcs[slot] = proc;
    return slot;
}

unsigned PropRegisterDestroy(unsigned slot, PropDestroyProc proc) {
    ASSERT(slot < PROP_SLOTS);
    if (slot < PROP_SLOTS)
        s_destroyProcs[slot] = proc;
    return slot;
}

PropContext* PropContextCreate(unsigned flags) {
    PropContext* context = (PropContext*)ALLOC(sizeof(PropContext), MEM_FLAG_ZERO);
    context->flags = flags & PROP_CREATE_INTERACTIVE;

    PropContext* previous = t_context;
    t_context = context;
    if (!(flags & PROP_CREATE_NO_SLOTS)) {
        // In slot order: a create procedure sees the slots below it filled.
        for (unsigned slot = 0; slot < PROP_SLOTS; ++slot) {
            if (PropCreateProc proc = s_createProcs[slot])
                context->slots[slot] = proc();
        }
    }
    t_context = previous;
    return context;
}

void PropContextDestroy(PropContext* context) {
    ASSERT(context);
    if (!context)
        return;

    PropContext* previous = t_context;
    t_context = context;
    // A destroyed slot is emptied at once: a later slot's destroy procedure
    // that reaches the module (its get-or-create accessor) must not be
    // handed the freed record.  A record made again that way is destroyed
    // in a second pass, so it neither leaks nor outlives the context.
    for (unsigned pass = 0; pass < 2; ++pass) {
        for (unsigned slot = PROP_SLOTS; slot-- > 0;) {
            PropDestroyProc proc = s_destroyProcs[slot];
            const uintptr_t value = context->slots[slot];
            if (!proc || !value)
                continue;
            proc(value);
            context->slots[slot] = 0;
        }
    }
    // Destroying the thread's own context leaves it on the default one.
    t_context = (previous == context) ? nullptr : previous;

    ASSERT(context != GetContextSafe());
    if (context == &s_defaultContext)
        return;
    FREE(context);
}

PropContext* PropContextGet() {
    return t_context;
}

void PropContextSet(PropContext* context) {
    t_context = context;
}

uintptr_t PropGet(unsigned slot) {
    ASSERT(slot < PROP_SLOTS);
    if (slot >= PROP_SLOTS)
        return 0;
    return GetContextSafe()->slots[slot];
}

unsigned PropSet(unsigned slot, uintptr_t value) {
    ASSERT(slot < PROP_SLOTS);
    if (slot < PROP_SLOTS)
        GetContextSafe()->slots[slot] = value;
    return slot;
}

bool PropIsInteractive() {
    return (GetContextSafe()->flags & PROP_CREATE_INTERACTIVE) != 0;
}

bool PropIsDefault() {
    return t_context == nullptr;
}

const wchar_t* ProductGetCode() {
    return L"qv1";
}

unsigned AppGetProgramId() {
    return 1;
}

const wchar_t* ProductGetPrefix() {
    return L"Qv";
}

const wchar_t* ProductGetName() {
    return L"Halcyra";
}

unsigned AppGetBuild() {
    return 37060;
}
