// Glows, NPC exclamations, effects, auras, streaks, feats and sound
// effects.  The records are generated (constitemdata.cpp).
#include "qv/const/constfx.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

// Serves the effect tables by index through one template. It takes the table by reference, so N
// comes from the array type and cannot disagree with the table. A bad index is reported with the
// caller's own bound text and then answered with entry 0, so callers get a usable pointer but
// cannot tell the fallback from a real entry 0.
template <typename T, unsigned N>
const T* Get(const T (&table)[N], unsigned index, const char* bound) {
    if (!(index < N)) {
        AssertFail(bound, __FILE__, __LINE__);
        index = 0;
    }
    return &table[index];
}

// The first character is the low byte: 0x63 'c', 0x6E 'n', 0x6F 'o', 0x6E 'n'.
const uint32_t CODE_CNON = 0x6E6F6E63;   // 'cnon'
const uint32_t CODE_NNON = 0x6E6F6E6E;   // 'nnon'

}  // namespace

const ConstGlow* ConstGlowGet(unsigned index) { return Get(g_constGlow, index, "index < arrsize(s_glow)"); }
const ConstNpcBang* ConstNpcBangGet(unsigned index) {
    return Get(g_constNpcBang, index, "index < arrsize(s_npcBang)");
}
const ConstEffect* ConstEffectGet(unsigned index) { return Get(g_constEffect, index, "index < arrsize(s_effect)"); }
const ConstAura* ConstAuraGet(unsigned index) { return Get(g_constAura, index, "index < arrsize(s_aura)"); }
const ConstStreak* ConstStreakGet(unsigned index) {
    return Get(g_constStreak, index, "index < arrsize(s_streakClass)");
}
const ConstFeat* ConstFeatGet(unsigned index) { return Get(g_constFeat, index, "index < arrsize(s_featData)"); }

void ConstSoundGetEffect(unsigned index, uint32_t* kind, uint32_t* key) {
    const ConstSoundEffect* e = Get(g_constSoundEffect, index, "index < arrsize(s_soundEffect)");
    // Either pointer may be null when only the other value is wanted.
    if (kind)
        *kind = e->kind;
    if (key)
        *key = e->key;
}

bool ConstIsNoneCode(uint32_t code) { return code == CODE_CNON || code == CODE_NNON; }
