// Weapon streaks: the fading ribbon a swung weapon or a flying projectile
// leaves behind.  A streak follows the two streak points of a model (the
// ends of a blade), lays down quads between their successive positions at
// a fixed rate for its duration, and fades each quad out by itself; it ends
// at the first update after its last quad has faded.  The module keeps its
// own reference to every streak, so closing the creator's handle does not
// cut a streak short.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/model/mdlapi.h"

struct HStreak__;
typedef HStreak__* HStreak;

enum : unsigned {
    STREAK_CLASSES = 12,
    STREAK_POINT_KEY = 0x5D820664,          // the two streak points of a model
    STREAK_VERTEX_FVF = 0x109,              // position, diffuse colour, one texture set
    STREAK_VERTEX_BYTES = 24,
    STREAK_SLOT_VERTICES = 6,
    STREAK_NO_HANDLE = 0x1,                 // AvStreakCreate: live in the module's list only
    STREAK_SOLID_COLOR = 0xFFC04040,        // the texture of a class without a file
    STREAK_MATERIAL_FLAGS = 194,
};

// A streak of the class on the model's streak points, growing for duration
// seconds.  Null when the model is null, has fewer than two streak points
// or is not placed, or the duration is not above 0; also (logged) for a
// class past the table, class 0 (it never lays a segment) and a duration
// of a minute or more.  With STREAK_NO_HANDLE the streak lives on and null
// is returned.  Close the handle with HandleClose.
HStreak AvStreakCreate(unsigned streakClass, HModel model, float duration, unsigned flags);
// Per frame: updates every streak, drops the finished ones and appends the
// render model of every other one to list; true when any was appended.
bool AvStreakCollect(float elapsed, TArray<HGrModel>* list);
void AvStreakShutdown();

// ---- for the tests ----
// Reads the class from record (kept by the caller) instead of the constant
// table; null goes back to the table.
struct ConstStreak;
void AvStreakSetClassRecord(unsigned streakClass, const ConstStreak* record);
struct AvStreakInfo {
    float age;
    float createRate;
    float fadeRate;
    unsigned created;
    int newestSlot;
    unsigned slotCount;
    uint8_t startAlpha;
    const void* dynaset;                    // HGrDynaset
};
unsigned AvStreakCount();
// The streak's state; false for a handle of no streak.
bool AvStreakGetInfo(HStreak streak, AvStreakInfo* info);
// The state of the live streak number index (in creation order).
bool AvStreakGetLiveInfo(unsigned index, AvStreakInfo* info);
