// Pseudo-random numbers: a multiply-with-carry generator per property
// context (slot 0) and seedable generator objects.
#include "base/rtl/random.h"

#include <stdint.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/prop.h"

// The generator of the default context (threads without a context of their
// own, and everything that runs before the first context exists).
static RandomContext s_staticRandom = {RAND_DEFAULT_W, RAND_DEFAULT_Z, RAND_DEFAULT_W, RAND_DEFAULT_Z};

static uintptr_t RandPropCreate() {
    RandomContext* rand = (RandomContext*)ALLOC(sizeof(RandomContext), 0);
    rand->seedW = rand->curW = RAND_DEFAULT_W;
    rand->seedZ = rand->curZ = RAND_DEFAULT_Z;
    return (uintptr_t)rand;
}

static void RandPropDestroy(uintptr_t value) {
    RandomContext* rand = (RandomContext*)value;
    if (rand != &s_staticRandom)
        FREE(rand);
}

// Registration order of the static initializers: the time module (slot 1,
// priority 110) first, then this module, then every other module (default
// priority, link order).
#define RAND_PROP_INIT_PRIORITY 112

// Stores the create and destroy procedures and puts the static state into
// the default context's slot 0.
struct RandPropRegistration {
    RandPropRegistration() {
        PropRegisterCreate(PROP_SLOT_RANDOM, RandPropCreate);
        PropRegisterDestroy(PROP_SLOT_RANDOM, RandPropDestroy);
        PropContext* current = PropContextGet();
        PropContextSet(nullptr);
        PropSet(PROP_SLOT_RANDOM, (uintptr_t)&s_staticRandom);
        PropContextSet(current);
    }
};
static RandPropRegistration s_randRegistration __attribute__((init_priority(RAND_PROP_INIT_PRIORITY)));

static RandomContext* GetRandomContext() {
    PropContext* context = PropContextGet();
    if (!context)
        return &s_staticRandom;
    RandomContext* rand = (RandomContext*)context->slots[PROP_SLOT_RANDOM];
    ASSERT_MSG(rand, "context");
    return rand;
}

void RandSeed(unsigned seedW, unsigned seedZ) {
    RandomContext* rand = GetRandomContext();
    if (!rand)
        return;
    rand->seedW = rand->curW = seedW ? seedW : RAND_DEFAULT_W;
    rand->seedZ = rand->curZ = seedZ ? seedZ : RAND_DEFAULT_Z;
}

static unsigned MwcStep(RandomContext* rand) {
    unsigned z = 36969u * (rand->curZ & 0xFFFF) + (rand->curZ >> 16);
    if (!z)
        z = RAND_DEFAULT_Z;
    unsigned w = 18000u * (rand->curW & 0xFFFF) + (rand->curW >> 16);
    if (!w)
        w = RAND_DEFAULT_W;
    rand->curZ = z;
    rand->curW = w;
    return (z << 16) + w;
}

unsigned RandUnsigned() {
    RandomContext* rand = GetRandomContext();
    return rand ? MwcStep(rand) : 0;
}

int RandRange(int low, int high) {
    ASSERT(high > low);
    if (high <= low)
        return low;
    unsigned span = (unsigned)high - (unsigned)low;
    return (int)((unsigned)low + RandUnsigned() % span);
}

float RandFloat() {
    // (2^24 - 1) * 2^-56 keeps the result below 1 even when the value rounds
    // up to 2^32.
    float value = (float)RandUnsigned();
    return (float)((double)value * (16777215.0 / 72057594037927936.0));
}

float RandFloatRange(float a, float b) {
    return a + RandFloat() * (b - a);
}

unsigned RandInit(CRandomPm* rand, unsigned seed) {
    ASSERT(rand);
    if (!rand)
        return seed;
    rand->m_seed = rand->m_state = seed ? seed : RAND_OBJ_DEFAULT_SEED;
    return seed;
}

unsigned RandNext(CRandomPm* rand) {
    ASSERT(rand);
    if (!rand)
        return 0;
    // 48271 s mod (2^31 - 1) by Schrage's split; a negative step adds 2^31.
    int32_t s = (int32_t)rand->m_state;
    int32_t q = s / 44488;
    int32_t r = s % 44488;
    s = 48271 * r - 3399 * q;
    uint32_t next = (uint32_t)s;
    if (s < 0)
        next += 0x80000000u;
    if (!next)
        next = RAND_OBJ_DEFAULT_SEED;
    rand->m_state = next;
    return next;
}

float RandObjNextFloat(CRandomPm* rand) {
    return (float)RandNext(rand) * (1.0f / 2147483648.0f);
}

int RandObjRange(CRandomPm* rand, int a, int b) {
    ASSERT(b >= a);
    if (b < a)
        return a;
    unsigned span = (unsigned)b - (unsigned)a + 1;
    unsigned next = RandNext(rand);
    return (int)((unsigned)a + (span ? next % span : next));
}
