// Agent sounds: the impact table and counter, the footstep keys and the
// play functions.
#include "qv/agentview/avsound.h"

#include <math.h>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/model/mdlquery.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avtrigger.h"

namespace {

// ---- the impact table ----
const uint32_t IMPACT_BITS = 10;
// Row m holds material m + 1 and the column is the bit index of the target, so material 1 with bit
// 0x4 gives 79822. Columns 6 and 9 hold the same file in every row.
const unsigned IMPACT_FILES[7][IMPACT_BITS] = {
    {79815, 87269, 79822, 79828, 175198, 89729, 79839, 79840, 175204, 79839},
    {78310, 111855, 78332, 78343, 175210, 111855, 78354, 78522, 175214, 78354},
    {78959, 78970, 78981, 78986, 175220, 111856, 79008, 79019, 175221, 79008},
    {175238, 175249, 175260, 175271, 175272, 175283, 175294, 175300, 175311, 175294},
    {205556, 205567, 205578, 205589, 205590, 205601, 205612, 205623, 205634, 205612},
    {205645, 205656, 205667, 205678, 205679, 205690, 205701, 205712, 205723, 205701},
    {80405, 79041, 79050, 79504, 175316, 111857, 79085, 79096, 175320, 79085},
};
// Indexed by material. 0 means the material has no crowd sound, which leaves 2 to 5 and 7 with
// one.
const unsigned CROWD_FILES[AV_SOUND_MATERIALS] = {0, 0, 78952, 78953, 175227, 205545, 0, 35027, 0, 0, 0, 0, 0, 0, 0};
// Indexed by material, for those without a row in the impact table. Materials 0 to 7 hold 0, so a
// bit the table doesn't know stays silent for them.
const unsigned FALLBACK_FILES[AV_SOUND_MATERIALS] = {0,      0,      0,      0,      0,      0,      0,     0,
                                                      111858, 107746, 111859, 107738, 111861, 107742, 111860};
// Two model sound keys per target bit index, tried left to right when the material is 0.
const uint32_t MATERIAL0_KEYS[IMPACT_BITS][2] = {
    {0x301369CE, 0x314AC299}, {0x34BCBF43, 0x33D97C67}, {0x3002959E, 0x314AC299}, {0x32F8E42D, 0x4C0EC2AB},
    {0x3732DB6D, 0x32F8E42D}, {0x33D97C67, 0x34BCBF43}, {0x4C0EC2AB, 0x32F8E42D}, {0x314AC299, 0x301369CE},
    {0x300F55E9, 0x314AC299}, {0x4C0EC2AB, 0x32F8E42D},
};
const uint32_t SLOT_KEYS[AV_SOUND_SLOTS] = {0x300F0AA8, 0xC0933155, 0x9D240AA8, 0x4FA575C2, 0x7F99CF5D, 0x3282286F};

// ---- footsteps ----
// 240 keys: (tile type - 1) x 20 + (step kind - 1) x 2 + foot.  The keys of
// one tile type share their upper half; the lower halves of a tile type
// are tile type 1's moved by one offset (tile type 2's first two keys
// show it: both lie 0x7683 above tile type 1's).  Tile type 1 and the
// start of tile type 2 are the models' own keys; tile types 3-11 take the
// upper halves 0xD51B-0xD523 (tile type 1's plus t - 1) over tile type 1's
// lower halves; tile type 12 repeats tile type 2.
const uint16_t STEP_LOW[20] = {0x7425, 0x74AF, 0x7636, 0x76C0, 0x7214, 0x729E, 0x639D, 0x6427, 0x618C, 0x6216,
                               0x65AE, 0x6638, 0x5D6A, 0x5DF4, 0x829C, 0x8326, 0x7C69, 0x7CF3, 0x808B, 0x8115};
const unsigned STEP_TILE_TYPES = 12;
const unsigned STEP_KINDS = 10;

// The index must be below 240. Index 40 is tile type 3, first kind, foot 0, and gives 0xD51B7425;
// index 20 is tile type 2 and gives 0x3634EAA8. The largest moved lower half is 0x8326 + 0x7683 =
// 0xF9A9, so the 16-bit cast cuts nothing off.
uint32_t StepKeyAt(unsigned index) {
    const unsigned tile = index / 20 + 1;
    const uint16_t low = STEP_LOW[index % 20];
    if (tile == 1)
        return 0xD5190000u | low;
    if (tile == 2 || tile == 12)
        return 0x36340000u | (uint16_t)(low + 0x7683);
    return ((0xD519u + tile - 1) << 16) | low;
}

// ---- gear and effects ----
const uint32_t GEAR_BITS[4] = {0x20, 0x2, 0x200, 0x40};
// The row is the gear kind and the column the position of the bit in GEAR_BITS, so both tables
// must keep the same order.
const unsigned GEAR_FILES[2][4] = {{230139, 230040, 230106, 230073}, {230128, 230029, 230095, 230062}};
const unsigned EFFECT_FILES[SOUND_EFFECTS] = {230194};

// The key is the material in the upper 16 bits and a single target bit in the lower 16: material 3
// with bit 0x10 is 0x30010.
struct ImpactEntry : THashTableNode<ImpactEntry, THashKeyVal<uint32_t>> {
    unsigned file = 0;
};

// Impacts counted in four periods of 1.5 s on the trigger clock.
struct ImpactCounter {
    // A ring of four periods, with oldest as the index of the earliest one.
    unsigned count[4];
    unsigned oldest;
    // Clock time at which the oldest period began; it moves on by one period each time the ring
    // turns.
    double start;
    float period;
    float recip;
    // Kept equal to the sum of count[], so whatever empties a period must subtract it here too.
    unsigned total;
};

THashTable<ImpactEntry, THashKeyVal<uint32_t>> s_impactTable;
// Holds the same entries as the table, so that shutdown can walk them and delete each one.
TArray<ImpactEntry*> s_impactEntries;
ImpactCounter s_counter;
// Scratch list for AvSoundPickModelSound, empty between calls.
TArray<const wchar_t*> s_reusableFileArray;
const unsigned PICKED_CHARS = 260;
// One buffer shared by all picks: a returned name is good only until the next pick that finds a
// file.
wchar_t s_picked[PICKED_CHARS];

const float IMPACT_PERIOD = 1.5f;
const double IMPACT_RESET_SECONDS = 12.0;
const unsigned IMPACT_CROWD_TOTAL = 15;

void CounterReset(double now) {
    for (unsigned& c : s_counter.count)
        c = 0;
    s_counter.oldest = 0;
    s_counter.start = now;
    s_counter.period = IMPACT_PERIOD;
    s_counter.recip = 1.0f / IMPACT_PERIOD;
    s_counter.total = 0;
}

void ArchivePath(unsigned fileId, wchar_t path[16]) {
    ArchiveFileIdToPath(fileId, path);
}

unsigned FlagsFor(unsigned base, bool focus) {
    return base | (focus ? (unsigned)AV_SOUND_FLAG_FOCUS : 0u);
}

HSound PlayAt(const wchar_t* file, unsigned flags, const MathVec3* position, float distance) {
    const float p[3] = {position->x, position->y, position->z};
    return SoundPlay3d(file, flags, p, distance);
}

// Plays a scripted sound, sets its values and lets it play on alone.
void PlayScripted(unsigned fileId, unsigned flags, const MathVec3* position, float distance, unsigned count,
                  const unsigned* keys, const int* values) {
    wchar_t path[16];
    ArchivePath(fileId, path);
    HSound sound = PlayAt(path, flags, position, distance);
    if (!sound)
        return;
    for (unsigned i = 0; i < count; ++i)
        SoundScriptSet(sound, keys[i], values[i]);
    SoundRelease(sound);
    HandleClose(sound);
}

unsigned BitIndex(uint32_t bit) {
    return MathLowBitPos(bit);
}

}  // namespace

// A repeated call while the table is filled adds no entries, but still restarts the impact
// counter.
void AvSoundInitialize() {
    if (!s_impactTable.Count()) {
        for (unsigned m = 0; m < 7; ++m)
            for (unsigned b = 0; b < IMPACT_BITS; ++b) {
                ImpactEntry* e = new ImpactEntry();
                e->SetValue((m + 1) << 16 | 1u << b);
                e->file = IMPACT_FILES[m][b];
                s_impactTable.Add(e);
                s_impactEntries.Add(e);
            }
    }
    CounterReset(AvTriggerGetClock());
}

void AvSoundShutdown() {
    for (ImpactEntry* e : s_impactEntries)
        delete e;
    s_impactEntries.Clear();
    s_reusableFileArray.Clear();
}

// The bit must be a single one. Materials outside 1 to 7 and bits from 0x400 up find nothing and
// give 0.
unsigned AvSoundTableFind(unsigned material, uint32_t bit) {
    const ImpactEntry* e = s_impactTable.Find(material << 16 | bit);
    return e ? e->file : 0;
}

// Picks at random among the files the model lists for the key and returns null when there is no
// model or no file. The result points into s_picked, so use it before picking again.
const wchar_t* AvSoundPickModelSound(HModel model, uint32_t key) {
    if (s_reusableFileArray.Count()) {
        AssertFail("!s_reusableFileArray.Count()", __FILE__, __LINE__);
        s_reusableFileArray.Truncate(0);
    }
    if (!model)
        return nullptr;
    ModelGetSoundFiles(model, key, &s_reusableFileArray);
    const unsigned n = s_reusableFileArray.Count();
    const wchar_t* file = nullptr;
    if (n) {
        const wchar_t* chosen = s_reusableFileArray[n == 1 ? 0 : RandUnsigned() % n];
        // The model's list may go with the model: keep a copy.
        unsigned i = 0;
        // A name longer than 259 characters is cut, leaving room for the terminator.
        for (; chosen[i] && i + 1 < PICKED_CHARS; ++i)
            s_picked[i] = chosen[i];
        s_picked[i] = 0;
        file = s_picked;
    }
    s_reusableFileArray.Truncate(0);
    return file;
}

// The caller gets the sound handle and has to close it; null means that nothing was played.
HSound AvSoundPlayModelSound(HModel model, unsigned slot, const MathVec3* position, bool focus) {
    if (!model || slot >= AV_SOUND_SLOTS)
        return nullptr;
    const wchar_t* file = AvSoundPickModelSound(model, SLOT_KEYS[slot]);
    if (!file)
        return nullptr;
    return PlayAt(file, FlagsFor(AV_SOUND_FLAGS_WORLD, focus), position, 0.0f);
}

HSound AvSoundPlayFile(unsigned fileId, const MathVec3* position, bool focus) {
    wchar_t path[16];
    ArchivePath(fileId, path);
    return PlayAt(path, FlagsFor(AV_SOUND_FLAGS_WORLD, focus), position, 0.0f);
}

HSound AvSoundPlayEffect(unsigned effect, const MathVec3* position, bool focus) {
    if (effect >= SOUND_EFFECTS) {
        AssertFail("effect < SOUND_EFFECTS", __FILE__, __LINE__);
        return nullptr;
    }
    return AvSoundPlayFile(EFFECT_FILES[effect], position, focus);
}

// Returns 0 for no key. Step kind 0 counts as kind 2, so tile type 1, kind 0, foot 1 gives index 3
// and the key 0xD51976C0.
uint32_t AvSoundStepKey(unsigned tileType, unsigned stepKind, unsigned foot) {
    if (!tileType)
        return 0;
    if (stepKind == 0)
        stepKind = 2;
    if (foot > 1 || stepKind > STEP_KINDS || tileType > STEP_TILE_TYPES)
        return 0;
    const unsigned index = (tileType - 1) * 20 + (stepKind - 1) * 2 + foot;
    return index < AV_SOUND_STEP_KEYS ? StepKeyAt(index) : 0;
}

void AvSoundPlayStep(HModel model, unsigned foot, unsigned stepKind, unsigned tileType, const MathVec3* position,
                     bool focus) {
    if (!tileType) {
        AssertFail("tileType", __FILE__, __LINE__);
        return;
    }
    const uint32_t key = AvSoundStepKey(tileType, stepKind, foot);
    if (!key)
        return;
    if (const wchar_t* file = AvSoundPickModelSound(model, key))
        if (HSound sound = PlayAt(file, FlagsFor(AV_SOUND_FLAGS_WORLD, focus), position, 0.0f))
            HandleClose(sound);
}

// Quality 0 plays no gear, quality 1 only the focus agent's, and 2 or more everyone's.
void AvSoundPlayGear(unsigned gearKind, uint32_t gearBits, const MathVec3* position, bool focus) {
    const unsigned quality = SoundGetQuality();
    if (quality < 1 || (quality < 2 && !focus) || gearKind > 1)
        return;
    // One sound at most per call: the first match in GEAR_BITS order wins, not the lowest bit.
    // With bits 0x22 and kind 0, 0x20 is found first and 230139 plays.
    for (unsigned i = 0; i < 4; ++i)
        if (gearBits & GEAR_BITS[i]) {
            if (HSound sound = AvSoundPlayFile(GEAR_FILES[gearKind][i], position, focus))
                HandleClose(sound);
            return;
        }
}

// Types without a case of their own become material 3, which has a full row in the impact table.
unsigned AvSoundMaterialOfType(unsigned type) {
    switch (type) {
    case 3: return 9;
    case 4: return 12;
    case 5: return 13;
    case 6: return 8;
    case 7: return 10;
    case 8: return 14;
    case 11: return 11;
    case 13: return 10;
    default: return 3;
    }
}

unsigned AvSoundCrowdFile(unsigned material) {
    return material < AV_SOUND_MATERIALS ? CROWD_FILES[material] : 0;
}

unsigned AvSoundFallbackFile(unsigned material) {
    return material < AV_SOUND_MATERIALS ? FALLBACK_FILES[material] : 0;
}

// Counts one impact and returns true from the 16th within the ring on. The ring reaches back
// between 4.5 and 6 seconds, depending on how far the current period has run.
bool AvSoundCountImpact() {
    const double now = AvTriggerGetClock();
    const double d = now - s_counter.start;
    unsigned slot;
    // After a long pause, or when the clock has gone backwards, the old counts mean nothing and
    // the ring starts afresh. This also keeps the value converted to unsigned below from being
    // negative, and the loop short.
    if (d >= IMPACT_RESET_SECONDS || d < 0.0) {
        CounterReset(now);
        slot = s_counter.oldest;
    } else {
        const unsigned g = (unsigned)floor(d * s_counter.recip);
        if (g < 4) {
            slot = (s_counter.oldest + g) & 3;
        } else {
            // Drops just enough old periods to make the current one the last of the four. With
            // start 0 and now 7.0, g is 4: one period is dropped, start becomes 1.5, and the new
            // impact goes into the slot just emptied.
            for (unsigned i = 0; i < g - 3; ++i) {
                s_counter.start += s_counter.period;
                s_counter.total -= s_counter.count[s_counter.oldest];
                s_counter.count[s_counter.oldest] = 0;
                s_counter.oldest = (s_counter.oldest + 1) & 3;
            }
            slot = (s_counter.oldest + 3) & 3;
        }
    }
    ++s_counter.count[slot];
    ++s_counter.total;
    return s_counter.total > IMPACT_CROWD_TOTAL;
}

unsigned AvSoundImpactTotal() {
    return s_counter.total;
}

// Chooses one of the set bits with equal weight, or returns 0 for none.
uint32_t AvSoundPickBit(uint32_t targets) {
    unsigned c = 0;
    for (uint32_t t = targets; t; t &= t - 1)
        ++c;
    if (!c)
        return 0;
    // Each step clears the lowest set bit. For 0x16 and n = 2 this goes through 0x14 to 0x10, and
    // 0x10 is returned; n = 0 would return 0x2.
    for (unsigned n = RandUnsigned() % c; n; --n)
        targets &= targets - 1;
    return targets & (0u - targets);
}

// The result is either the given path buffer or the shared pick buffer, so callers must use the
// returned pointer and not path itself. Null means there is no sound for this pair.
const wchar_t* AvSoundImpactFile(HModel model, unsigned material, uint32_t bit, wchar_t path[16]) {
    unsigned file = 0;
    if (material != 0) {
        file = AvSoundTableFind(material, bit);
        if (!file)
            file = AvSoundFallbackFile(material);
    } else {
        // Material 0 asks the model first. Bit 0x4 tries 0x3002959E, then 0x314AC299, then the
        // last key common to all bits.
        const unsigned b = BitIndex(bit);
        if (model && b < IMPACT_BITS) {
            const uint32_t keys[3] = {MATERIAL0_KEYS[b][0], MATERIAL0_KEYS[b][1], AV_SOUND_KEY_MATERIAL0_LAST};
            for (uint32_t key : keys)
                if (const wchar_t* own = AvSoundPickModelSound(model, key))
                    return own;
        }
        // Without a sound of the model's own, material 0 borrows the row of material 3: bit 0x4
        // gives 78981.
        file = AvSoundTableFind(3, bit);
        if (!file)
            file = AvSoundFallbackFile(0);
    }
    if (!file)
        return nullptr;
    ArchivePath(file, path);
    return path;
}

void AvSoundPlayImpact(HModel model, unsigned material, uint32_t targets, const MathVec3* position, float distance,
                       bool firstFlag, bool secondFlag, bool focus) {
    if (material >= AV_SOUND_MATERIALS) {
        LogMsg(LOG_SEVERITY_WARNING, "AvSoundPlayImpact: sound material %u unknown", material);
        return;
    }
    // The count comes first in the condition, so every impact of a known material is counted, even
    // one without a crowd file. Once the ring is crowded, one impact in six on average adds the
    // crowd sound on top of its own.
    if (AvSoundCountImpact() && AvSoundCrowdFile(material) && RandUnsigned() % 6 == 0) {
        wchar_t crowd[16];
        ArchivePath(AvSoundCrowdFile(material), crowd);
        if (HSound sound = PlayAt(crowd, AV_SOUND_FLAGS_WORLD, position, distance))
            HandleClose(sound);
    }
    if (!targets) {
        AssertFail("targets", __FILE__, __LINE__);
        return;
    }
    const uint32_t bit = AvSoundPickBit(targets);
    wchar_t path[16];
    const wchar_t* file = AvSoundImpactFile(model, material, bit, path);
    if (!file)
        return;
    // The name may lie in the shared pick buffer, so no other pick may come between finding it and
    // this call.
    HSound sound = PlayAt(file, FlagsFor(AV_SOUND_FLAGS_PLAIN, focus), position, distance);
    if (!sound)
        return;
    if (firstFlag)
        SoundScriptSet(sound, AV_SOUND_SCRIPT_FIRST_FLAG, 1);
    if (secondFlag)
        SoundScriptSet(sound, AV_SOUND_SCRIPT_SECOND_FLAG, 1);
    // The script values are set before the sound is released and its handle closed, in the same
    // order as in PlayScripted.
    SoundRelease(sound);
    HandleClose(sound);
}

void AvSoundPlayWeaponSwing(unsigned weaponKind, uint32_t targets, int third, const MathVec3* position, bool focus) {
    const unsigned keys[3] = {0x590BA63D, 0x590BC47E, 0x590BC668};
    // The last value is the index of the highest target bit, 4 for 0x14. No targets gives 0, the
    // same as bit 0 alone.
    const int values[3] = {(int)weaponKind, third, targets ? (int)MathHighBitPos(targets) : 0};
    PlayScripted(AV_SOUND_FILE_SWING, FlagsFor(AV_SOUND_FLAGS_PLAIN, focus), position, 0.0f, 3, keys, values);
}

// Milliseconds of flight less 220, and at least 100: 0.5 s gives 280, while 0.3 s gives about 80
// and is raised to 100.
int AvSoundWhistleValue(float flightTime) {
    const float ms = (flightTime - 0.22f) * 1000.0f;
    // 2147483520 is the largest float below 2^31. Converting anything greater to int would be
    // undefined, so the value is capped from there on.
    const int value = ms >= 2147483520.0f ? 0x7FFFFFFF : (int)ms;
    return value > 100 ? value : 100;
}

void AvSoundPlayWhistle(float flightTime, const MathVec3* start, const MathVec3* end, bool focus) {
    // The sound sits nine tenths of the way to the end point: for x from 0 to 1000 it plays at
    // 900.
    const MathVec3 at = {start->x + 0.9f * (end->x - start->x), start->y + 0.9f * (end->y - start->y),
                         start->z + 0.9f * (end->z - start->z)};
    const unsigned key = AV_SOUND_SCRIPT_WHISTLE;
    const int value = AvSoundWhistleValue(flightTime);
    PlayScripted(AV_SOUND_FILE_WHISTLE, FlagsFor(AV_SOUND_FLAGS_PLAIN, focus), &at, 0.0f, 1, &key, &value);
}
