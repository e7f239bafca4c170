// Agent sounds: the world sounds of characters and objects, played at their
// positions: footsteps by tile type, step kind and foot; the rustle of
// gear; impacts by sound material and hit surface (with a crowd sound when
// many impacts come close together); weapon swings and the whistle of a
// long flight as scripted sounds; and the sounds a model's data lists under
// a key.  The character view decides when; this module decides which file
// and how.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"
#include "engine/model/mdlapi.h"

enum : unsigned {
    AV_SOUND_FLAGS_PLAIN = 0x1,          // impacts, swings, whistles
    AV_SOUND_FLAGS_WORLD = 0x41,         // every other sound
    AV_SOUND_FLAG_FOCUS = 0x2000,        // added for the focus character

    AV_SOUND_MATERIALS = 15,
    AV_SOUND_SLOTS = 6,
    AV_SOUND_STEP_KEYS = 240,
    SOUND_EFFECTS = 1,

    AV_SOUND_KEY_MATERIAL0_LAST = 0x371374D6,
    AV_SOUND_FILE_SWING = 276806,
    AV_SOUND_FILE_WHISTLE = 301114,
    AV_SOUND_SCRIPT_WHISTLE = 0xF604410C,
    AV_SOUND_SCRIPT_FIRST_FLAG = 0xD2064289,
    AV_SOUND_SCRIPT_SECOND_FLAG = 0xD204D98E,
};

void AvSoundInitialize();
void AvSoundShutdown();
// The impact table's file for (material, hit-surface bit), or 0.
unsigned AvSoundTableFind(unsigned material, uint32_t bit);

// A file of the model's list under the key, chosen at random; null when
// the model lists none (or is null).  Valid until the next pick.
const wchar_t* AvSoundPickModelSound(HModel model, uint32_t key);
// Each returns the sound's handle, which the caller owns (null when
// nothing plays).
HSound AvSoundPlayModelSound(HModel model, unsigned slot, const MathVec3* position, bool focus);
HSound AvSoundPlayFile(unsigned fileId, const MathVec3* position, bool focus);
HSound AvSoundPlayEffect(unsigned effect, const MathVec3* position, bool focus);

void AvSoundPlayStep(HModel model, unsigned foot, unsigned stepKind, unsigned tileType, const MathVec3* position,
                     bool focus);
void AvSoundPlayGear(unsigned gearKind, uint32_t gearBits, const MathVec3* position, bool focus);
unsigned AvSoundMaterialOfType(unsigned type);
void AvSoundPlayImpact(HModel model, unsigned material, uint32_t targets, const MathVec3* position, float distance,
                       bool firstFlag, bool secondFlag, bool focus);
void AvSoundPlayWeaponSwing(unsigned weaponKind, uint32_t targets, int third, const MathVec3* position, bool focus);
void AvSoundPlayWhistle(float flightTime, const MathVec3* start, const MathVec3* end, bool focus);

// ---- the choices, for the tests ----
// The footstep key of (tile type, step kind, foot), 0 outside the table.
uint32_t AvSoundStepKey(unsigned tileType, unsigned stepKind, unsigned foot);
// One set bit of targets (not 0), each with equal chance.
uint32_t AvSoundPickBit(uint32_t targets);
// The file an impact plays for (model, material, bit): a pseudo-path into
// path (16 characters) or the model's file name; null when none.
const wchar_t* AvSoundImpactFile(HModel model, unsigned material, uint32_t bit, wchar_t path[16]);
// Counts one impact on the trigger clock: true when the crowd may sound
// (more than 15 impacts in the window).
bool AvSoundCountImpact();
unsigned AvSoundImpactTotal();
// The crowd file of a material (0 none) and the fallback file (0 none).
unsigned AvSoundCrowdFile(unsigned material);
unsigned AvSoundFallbackFile(unsigned material);
// The whistle's script value for a flight time.
int AvSoundWhistleValue(float flightTime);
