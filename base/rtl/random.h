// Pseudo-random numbers: the per-context generator of game code and seedable
// generator objects for repeatable sequences.
#pragma once

// State of the per-context multiply-with-carry generator (property slot 0).
struct RandomContext {
    unsigned seedW;
    unsigned seedZ;
    unsigned curW;
    unsigned curZ;
};

enum : unsigned {
    RAND_DEFAULT_W = 521288629,    // 0x1F123BB5
    RAND_DEFAULT_Z = 362436069,    // 0x159A55E5
    RAND_OBJ_DEFAULT_SEED = 123459876,
};

// Per-context generator: works on slot 0 of the calling thread's property
// context (the static state of the default context when the thread has none).
void RandSeed(unsigned seedW, unsigned seedZ);
unsigned RandUnsigned();
// low <= result < high (high > low).
int RandRange(int low, int high);
// [0, 1)
float RandFloat();
// a + RandFloat() * (b - a)
float RandFloatRange(float a, float b);

// Generator object (embedded in its owner).
struct CRandomPm {
    unsigned m_seed;
    unsigned m_state;
};

// Seeds the object (0 becomes RAND_OBJ_DEFAULT_SEED); returns the seed given.
unsigned RandInit(CRandomPm* rand, unsigned seed);
// Next state, 1 .. 2^31 - 1.
unsigned RandNext(CRandomPm* rand);
// Next state times 2^-31.
float RandObjNextFloat(CRandomPm* rand);
// a <= result <= b.
int RandObjRange(CRandomPm* rand, int a, int b);
