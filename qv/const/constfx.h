// Glows, NPC exclamations, effects, auras, streaks, feats, sound effects and
// the four-character "none" codes.
#pragma once
#include <stdint.h>

enum : unsigned {
    CONST_GLOWS = 11,
    CONST_NPC_BANGS = 8,
    EFFECTS = 2077,                // also "none"
    CONST_AURAS = 44,
    CONST_STREAKS = 12,
    CONST_FEATS = 13,
    CONST_SOUND_EFFECTS = 64,
};

struct ConstGlow { uint32_t index; uint32_t rgb; };
struct ConstNpcBang { uint32_t kind; uint32_t fileIds[3]; };
struct ConstEffect { uint32_t index; uint32_t fileId; uint32_t data; uint32_t flags; };
struct ConstAura { uint32_t index; uint32_t fileId; uint32_t flags; };
struct ConstStreak { uint32_t flags; float width; uint32_t fileId; uint32_t data; };
struct ConstFeat { uint32_t index; uint32_t value; uint32_t nameTextId; uint32_t points; };
struct ConstSoundEffect { uint32_t kind; uint32_t key; };

const ConstGlow* ConstGlowGet(unsigned index);
const ConstNpcBang* ConstNpcBangGet(unsigned index);
const ConstEffect* ConstEffectGet(unsigned index);
const ConstAura* ConstAuraGet(unsigned index);
const ConstStreak* ConstStreakGet(unsigned index);
const ConstFeat* ConstFeatGet(unsigned index);
// The entry's kind and key; asserts and answers entry 0 past the end.
void ConstSoundGetEffect(unsigned index, uint32_t* kind, uint32_t* key);
// True for 'cnon' and 'nnon'.
bool ConstIsNoneCode(uint32_t code);
