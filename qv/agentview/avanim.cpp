// Animation choice, sequence fallbacks and action points.
#include "qv/agentview/avanim.h"

#include <math.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/hashdword.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/rtltime.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdlseq.h"

// ---- tables ----

const AvStance AV_STANCES[AV_STANCE_COUNT] = {
    {'u', {0, 1, 9, 5, 3, 4, 8, 7}},  // 0
    {'s', {1, 9, 5, 0, 3, 4, 8, 7}},  // 1
    {'w', {2, 1, 9, 5, 0, 3, 4, 7}},  // 2
    {'h', {3, 4, 2, 1, 9, 0, 8, 7}},  // 3
    {'b', {4, 1, 2, 9, 0, 3, 8, 7}},  // 4
    {'t', {5, 1, 7, 8, 0, 4, 3, 9}},  // 5
    {'p', {6, 3, 4, 0, 1, 8, 7, 9}},  // 6
    {'r', {7, 1, 2, 8, 9, 0, 4, 3}},  // 7
    {'c', {8, 7, 1, 2, 9, 0, 3, 4}},  // 8
    {'d', {9, 1, 2, 5, 0, 3, 8, 4}},  // 9
    {'y', {10, 3, 8, 2, 1, 0, 7, 9}},  // 10
    {'a', {11, 5, 1, 8, 2, 7, 3, 9}},  // 11
};

// The row number is the animation number, and it is also part of the m_choice index, so rows must
// keep their places. AvAnimChoose reads seqA, seqB and bit 0 of word3; AvAnimStateMasks reads the
// two set masks and bit 0x20 of word6. In seqB, 0xFFFFFFFF means that there is no second sequence
// to try.
const AvCharAnimation AV_CHAR_ANIMATIONS[CHAR_ANIMATIONS] = {
    {0x33E48DF5, 0xFFFFFFFFu, 0u, 0u, 0u, 0u, 0u, 0u},  // 0
    {0x33E48D3C, 0xFFFFFFFFu, 0u, 0u, 0u, 0u, 0u, 0u},  // 1
    {0x33E46F23, 0xFFFFFFFFu, 0u, 0u, 0u, 0u, 0u, 0u},  // 2
    {0x3712868A, 0xFFFFFFFFu, 1u, 0u, 0u, 0u, 0x20, 0u},  // 3
    {0x372F7BDC, 0xFFFFFFFFu, 0x10, 0u, 0u, 0u, 0u, 4u},  // 4
    {0x370D234D, 0x33E3FEA7, 0x10, 0u, 0u, 0u, 0u, 4u},  // 5
    {0x33E46E31, 0xFFFFFFFFu, 0x10, 0u, 0u, 0u, 0u, 4u},  // 6
    {0x37128598, 0xFFFFFFFFu, 0x11, 0u, 0u, 0u, 0x20, 4u},  // 7
    {0x31B7057B, 0xFFFFFFFFu, 0x18, 0u, 0u, 0u, 0u, 4u},  // 8
    {0x372F7CCE, 0xFFFFFFFFu, 0x18, 0u, 0u, 0u, 0u, 4u},  // 9
    {0x300025FB, 0xFFFFFFFFu, 0x18, 0u, 0u, 0u, 0u, 4u},  // 10
    {0x370D243F, 0xFFFFFFFFu, 0x18, 0u, 0u, 0u, 0u, 4u},  // 11
    {0xFFFFFFFDu, 0xFFFFFFFFu, 0x20, 0u, 2u, 0u, 0u, 4u},  // 12
    {0xFFFFFFFDu, 0xFFFFFFFFu, 0x20, 0u, 2u, 0u, 0u, 0u},  // 13
    {0x3001CE8E, 0xFFFFFFFFu, 0x30, 0u, 0u, 0u, 0u, 4u},  // 14
    {0x30022D0D, 0xFFFFFFFFu, 0x30, 0u, 0u, 0u, 0u, 4u},  // 15
    {0x33BBD495, 0xFFFFFFFFu, 0x30, 0u, 0u, 0u, 0u, 4u},  // 16
    {0x365BE353, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 17
    {0x337428C9, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 18
    {0x3712C1C2, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 19
    {0x372C6088, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 20
    {0x365BD0E4, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 21
    {0x37136D6F, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 22
    {0x372D0C35, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 23
    {0x365BEA51, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 24
    {0x304ED229, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 25
    {0x304FEF53, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 26
    {0x371386DC, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 27
    {0x372D25A2, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 28
    {0x35A3BF31, 0u, 0x40, 0u, 8u, 0u, 0u, 0u},  // 29
    {0x365BF223, 0x37316AC3, 0x40, 0u, 8u, 0u, 0u, 0u},  // 30
    {0x36FF1A97, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 31
    {0x304FEF10, 0xFFFFFFFFu, 0x40, 0u, 8u, 0u, 0u, 0u},  // 32
    {0x35B1C59C, 0xFFFFFFFFu, 0x50, 0u, 0u, 0u, 0u, 4u},  // 33
    {0x33D7112B, 0x300F0B66, 0x50, 0u, 0x400, 0u, 0u, 4u},  // 34
    {0x3712868A, 0xFFFFFFFFu, 0x110, 0u, 0u, 0x20, 0u, 0u},  // 35
    {0x30321B82, 0xFFFFFFFFu, 0x110, 0u, 1u, 0u, 0u, 0u},  // 36
    {0x3158BD67, 0xFFFFFFFFu, 0x110, 0u, 1u, 0u, 0u, 0u},  // 37
    {0x36557AF2, 0xFFFFFFFFu, 0x110, 0u, 1u, 0u, 0u, 0u},  // 38
    {0x3719E6E0, 0xFFFFFFFFu, 0x110, 0u, 1u, 0u, 0u, 0u},  // 39
    {0x305EA15B, 0xFFFFFFFFu, 0x110, 0u, 0u, 0u, 0u, 0u},  // 40
    {0x337C96C1, 0xFFFFFFFFu, 0x120, 0u, 0u, 0x20, 0u, 4u},  // 41
    {0x3001DCFE, 0xFFFFFFFFu, 0x120, 0u, 0u, 0x20, 0u, 4u},  // 42
    {0x3011E7B1, 0xFFFFFFFFu, 0x120, 0u, 0u, 0x20, 0u, 4u},  // 43
    {0x34D2901F, 0xFFFFFFFFu, 0x120, 1u, 0u, 0x20, 0u, 4u},  // 44
    {0xFFFFFFFCu, 0xFFFFFFFFu, 0x120, 0u, 0u, 0u, 0u, 4u},  // 45
    {0x34249693, 0xFFFFFFFFu, 0x120, 0u, 1u, 0u, 0u, 4u},  // 46
    {0x35621277, 0xFFFFFFFFu, 0x120, 0u, 1u, 0u, 0u, 4u},  // 47
    {0x30398267, 0xFFFFFFFFu, 0x120, 0u, 1u, 0u, 0u, 4u},  // 48
    {0x3160244C, 0xFFFFFFFFu, 0x120, 0u, 1u, 0u, 0u, 4u},  // 49
    {0x305009BE, 0xFFFFFFFFu, 0x120, 0u, 1u, 0u, 0u, 4u},  // 50
    {0x3176ABA3, 0xFFFFFFFFu, 0x120, 0u, 1u, 0u, 0u, 4u},  // 51
    {0x37306E37, 0x30500FF1, 0x120, 0u, 1u, 0u, 0u, 4u},  // 52
    {0x338019B5, 0xFFFFFFFFu, 0x180, 0u, 0u, 0u, 0u, 4u},  // 53
    {0x36738A6D, 0xFFFFFFFFu, 0x180, 0u, 0u, 0u, 0u, 4u},  // 54
    {0x338019B5, 0x36D2D133, 0x200, 0u, 0x410, 0u, 0u, 4u},  // 55
    {0x3001EFF5, 0xFFFFFFFFu, 0x201, 0u, 0x410, 0u, 0u, 4u},  // 56
    {0x33E47BF0, 0xFFFFFFFFu, 0x200, 0u, 0x410, 0u, 0u, 0u},  // 57
    {0x33D7112B, 0x300F0B66, 0x201, 0u, 0x410, 0u, 0u, 4u},  // 58
    {0xFFFFFFFEu, 0xFFFFFFFFu, 0x300, 0u, 0u, 0u, 0u, 4u},  // 59
    {0xFFFFFFFEu, 0xFFFFFFFFu, 0x300, 0u, 0u, 0u, 0u, 0u},  // 60
    {0x30213BC4, 0xFFFFFFFFu, 0x500, 0u, 0u, 0u, 0u, 7u},  // 61
    {0x30213BC4, 0xFFFFFFFFu, 0x500, 0u, 0x400, 0u, 0u, 4u},  // 62
};

// Rows may stand in any order because they are found through FallbackHash. A fallback of
// 0xFFFFFFFF ends the row's choices, and an aliasTarget of 0xFFFFFFFF keeps the row out of
// AvSeqRegisterAliases. The ids are base ids, without a stance letter.
const AvSeqFallbackRow AV_SEQ_FALLBACK_TABLE[AV_SEQ_FALLBACK_ROWS] = {
    {0x337C96C1, {0x3712868A, 0xFFFFFFFFu}, 0x9F04883F},  // 0
    {0x34D2901F, {0x337C96C1, 0x3712868A}, 0x9F04883F},  // 1
    {0x30213BC4, {0x3001EFF5, 0xFFFFFFFFu}, 0x9F04883F},  // 2
    {0x3001DCFE, {0x337C96C1, 0x3712868A}, 0x9F04883F},  // 3
    {0x33E47BF0, {0xFFFFFFFFu, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 4
    {0x3001EFF5, {0x338019B5, 0xFFFFFFFFu}, 0x9F04883F},  // 5
    {0x37128598, {0x3712868A, 0x33E46F23}, 0xFFFFFFFFu},  // 6
    {0x33E46E31, {0x33E46F23, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 7
    {0x370D234D, {0x33E48D3C, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 8
    {0x372F7BDC, {0x33E48DF5, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 9
    {0x30022D0D, {0x3001CE8E, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 10
    {0x3001CE8E, {0x3001EFF5, 0xFFFFFFFFu}, 0x9F04883F},  // 11
    {0x3011E7B1, {0x337C96C1, 0xFFFFFFFFu}, 0x9F04883F},  // 12
    {0x35B1C59C, {0x33E46F23, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 13
    {0x365BD0E4, {0x365BEA51, 0x365BE353}, 0x9F04883F},  // 14
    {0x37136D6F, {0x371386DC, 0x365BEA51}, 0x9F04883F},  // 15
    {0x372D0C35, {0x372D25A2, 0x365BEA51}, 0x9F04883F},  // 16
    {0x35A3BF31, {0x365BE353, 0x365BEA51}, 0x9F04883F},  // 17
    {0x365BEA51, {0x37316AC3, 0x365BE353}, 0x9F04883F},  // 18
    {0x371386DC, {0x365BEA51, 0x365BE353}, 0x9F04883F},  // 19
    {0x372D25A2, {0x365BEA51, 0x365BE353}, 0x9F04883F},  // 20
    {0x304ED229, {0x365BEA51, 0x365BE353}, 0x9F04883F},  // 21
    {0x304FEF53, {0x365BEA51, 0x365BE353}, 0x9F04883F},  // 22
    {0x37316AC3, {0x365BEA51, 0x365BE353}, 0x9F04883F},  // 23
    {0x300025FB, {0x33E46F23, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 24
    {0x33E48D3C, {0x33E46F23, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 25
    {0x305EA15B, {0x30321B82, 0x3158BD67}, 0x9F04883F},  // 26
    {0x34249693, {0x35731EB7, 0x305009BE}, 0x9F04883F},  // 27
    {0x30398267, {0x305009BE, 0x337C96C1}, 0x9F04883F},  // 28
    {0x3160244C, {0x30398267, 0x305009BE}, 0x9F04883F},  // 29
    {0x305009BE, {0x3176ABA3, 0x337C96C1}, 0x9F04883F},  // 30
    {0x3176ABA3, {0x305009BE, 0x337C96C1}, 0x9F04883F},  // 31
    {0x3869A0D8, {0x3712868A, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 32
    {0x37306E37, {0x305009BE, 0x337C96C1}, 0x9F04883F},  // 33
    {0x30500FF1, {0x37306E37, 0x337C96C1}, 0x9F04883F},  // 34
    {0x35621277, {0x35731EB7, 0x305009BE}, 0x9F04883F},  // 35
    {0x30321B82, {0x3158BD67, 0x3712868A}, 0x9F04883F},  // 36
    {0x3158BD67, {0x30321B82, 0x3712868A}, 0x9F04883F},  // 37
    {0x36557AF2, {0x30321B82, 0x3158BD67}, 0x9F04883F},  // 38
    {0x3719E6E0, {0x30321B82, 0x33E46F23}, 0x9F04883F},  // 39
    {0x300F0B66, {0x3712868A, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 40
    {0x3712868A, {0x33E46F23, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 41
    {0x33D7112B, {0x300F0B66, 0x3712868A}, 0xFFFFFFFFu},  // 42
    {0x33E46F23, {0x3712868A, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 43
    {0x370D243F, {0x33D7112B, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 44
    {0x372F7CCE, {0x370D243F, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 45
    {0x338019B5, {0xFFFFFFFFu, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 46
    {0x36FF1A97, {0x304FEF10, 0x33E46F23}, 0x9F04883F},  // 47
    {0x304FEF10, {0x36FF1A97, 0x33E46F23}, 0x9F04883F},  // 48
    {0x33E48DF5, {0x33E48D3C, 0x33E46F23}, 0xFFFFFFFFu},  // 49
    {0x36738A6D, {0x338019B5, 0xFFFFFFFFu}, 0xFFFFFFFFu},  // 50
    {0x31B7057B, {0x300025FB, 0x33E46F23}, 0xFFFFFFFFu},  // 51
    {0x33BBD495, {0x300F0B66, 0x305009BE}, 0x9F04883F},  // 52
    {0x337428C9, {0x365BE353, 0xFFFFFFFFu}, 0x9F04883F},  // 53
    {0x3712C1C2, {0x365BE353, 0xFFFFFFFFu}, 0x9F04883F},  // 54
    {0x372C6088, {0x365BE353, 0xFFFFFFFFu}, 0x9F04883F},  // 55
    {0x365BE353, {0x365BEA51, 0x337428C9}, 0x9F04883F},  // 56
};

// SortedContains bisects this list, so a new id must go in at its ascending place. The values are
// compared with the ids a model holds, with the stance letter already worked in.
const uint32_t AV_SEQ_SPECIAL[AV_SEQ_SPECIAL_COUNT] = {
    0x3036F616, 0x313AC9D1, 0x358F8A7B, 0x48A1B171, 0x5E4178FF, 0xBEC590C6,
};

namespace {

enum : unsigned {
    // The purge has no timer of its own: it runs from cache gets and releases, at most once per
    // interval. An idle set can therefore outlive ANIM_IDLE_LIFE_MS by the time to the next such
    // call.
    ANIM_PURGE_INTERVAL_MS = 15000,
    ANIM_IDLE_LIFE_MS = 60000,
    // Must be a power of two, as the probes wrap with a mask, and larger than the row count. With
    // 57 rows in 128 slots there are empty slots left, which is what ends a search for an unknown
    // id.
    FALLBACK_SLOTS = 128,
};

// Open-addressing table of the fallback rows by sequence id.
struct FallbackHash {
    int slot[FALLBACK_SLOTS];       // row, or -1 when empty
    // Inserts the rows in table order with linear probing. If two rows had the same sequence, the
    // earlier one would be met first by Find and the later one would have no effect.
    FallbackHash() {
        for (int& s : slot)
            s = -1;
        for (int row = 0; row < (int)AV_SEQ_FALLBACK_ROWS; ++row) {
            unsigned i = HashDword(AV_SEQ_FALLBACK_TABLE[row].sequence) & (FALLBACK_SLOTS - 1);
            while (slot[i] >= 0)
                i = (i + 1) & (FALLBACK_SLOTS - 1);
            slot[i] = row;
        }
    }
    int Find(uint32_t id) const {
        // Follows the same probe path as the constructor. Since slots are not emptied again after
        // the build, an empty slot proves that the id has no row.
        for (unsigned i = HashDword(id) & (FALLBACK_SLOTS - 1);; i = (i + 1) & (FALLBACK_SLOTS - 1)) {
            if (slot[i] < 0)
                return -1;
            if (AV_SEQ_FALLBACK_TABLE[slot[i]].sequence == id)
                return slot[i];
        }
    }
};

// The hash is built on the first call, so lookups work even before AvAnimCacheInitialize has run.
const FallbackHash& Fallbacks() {
    static const FallbackHash s_hash;
    return s_hash;
}

// Both lists run through links inside the set itself. A set is in s_sets from creation to
// destruction, and also in s_idle while the cache holds the last reference.
TList<AvAnimSet> s_sets(LINK_OFFSET(AvAnimSet, m_cacheLink));
TList<AvAnimSet> s_idle(LINK_OFFSET(AvAnimSet, m_idleLink));
unsigned s_lastPurge;
// Scratch shared by the action point queries, kept between calls so its memory can be reused. It
// must be empty whenever no query is running.
TArray<MathVec3> s_actionPoints;

// Bisects the half-open range [lo, hi), so a count of 0 gives false without reading values. The
// values must be ascending; equal ones do no harm.
bool SortedContains(const uint32_t* values, unsigned count, uint32_t key) {
    unsigned lo = 0, hi = count;
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (values[mid] == key)
            return true;
        if (values[mid] < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

void PurgeCheck() {
    unsigned now = TimeGetMs();
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to 0x100
    // it gives 512.
    if (now - s_lastPurge < ANIM_PURGE_INTERVAL_MS)
        return;
    s_lastPurge = now;
    for (AvAnimSet* set = s_idle.Head(); set;) {
        // The successor is fetched first because Release may destroy the set, and its link with
        // it.
        AvAnimSet* next = s_idle.Next(set);
        if (now - set->m_releaseTime > ANIM_IDLE_LIFE_MS)
            set->Release();     // the cache's reference: destroys it
        set = next;
    }
}

// Turns a data entry into a concrete sequence. An entry with firstIndex 10 and count 3 answers 10,
// 11 or 12 at random; an entry with one sequence draws no random number. The choice cache stores
// the entry and not the index, so repeated calls still vary.
bool Answer(AvAnimSet* set, uint32_t entry, uint32_t* sequenceId, uint32_t* sequenceIndex) {
    const AvAnimSet::Entry& e = set->m_dataArray.Ptr()[entry];
    *sequenceId = e.id;
    *sequenceIndex = e.count < 2 ? e.firstIndex : e.firstIndex + RandUnsigned() % e.count;
    return true;
}

}  // namespace

// Works like adding a base-23 digit to the id. For a base of 0x30000000 + n the wrapped product
// and the constant leave 0x30000000 + 23n + digit: base 0x30000001 with 'w' (digit 20) gives
// 0x3000002B.
uint32_t AvSeqAlias(uint32_t baseId, char letter) {
    int c = (unsigned char)letter;
    // Maps 'a'-'z' to 0-22, with three pairs sharing a digit: 'k' counts as 'j' (9), 'v' as 'q'
    // (15) and 'z' as 'x' (21). Other characters fall outside this range or its meaning, so
    // callers must pass lowercase letters.
    int digit = (c - 'a') - (c >= 'k') - (c >= 'v') - 4 * (c == 'v') - (c >= 'z') - (c == 'z');
    return baseId * 23u + (uint32_t)digit - 0x20000000u;
}

// ---- animation sets ----

AvAnimSet::AvAnimSet() : m_releaseTime(0) {
    m_name[0] = 0;
    // Zero marks a choice as not computed yet, which is why AvAnimChoose stores entry indexes plus
    // one.
    for (uint32_t& c : m_choice)
        c = 0;
}

// Leaves both lists here, so PurgeCheck can drop the cache's reference while the set is still
// linked as idle.
AvAnimSet::~AvAnimSet() {
    m_cacheLink.Unlink();
    m_idleLink.Unlink();
}

// Relies on m_dataArray being strictly ascending by id, which AvAnimCacheGetNamed ensures while
// filling it. The result is an index into m_dataArray, not a sequence index of the model.
int AvAnimSet::FindEntry(uint32_t id) const {
    unsigned lo = 0, hi = m_dataArray.Count();
    const Entry* data = m_dataArray.Ptr();
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (data[mid].id == id)
            return (int)mid;
        if (data[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

void AvAnimCacheInitialize() {
    // Starts the purge interval now, and the next line builds the fallback hash ahead of its first
    // lookup.
    s_lastPurge = TimeGetMs();
    Fallbacks();
}

AvAnimSet* AvAnimCacheGetNamed(const wchar_t* fileName, const TArray<uint32_t>& sequenceIds,
                               const TArray<uint32_t>& attachKeys, bool special) {
    // Purging comes before the search, so a set found below cannot be destroyed by this call. A
    // set idle for too long is dropped here and then built afresh.
    PurgeCheck();
    for (AvAnimSet* set = s_sets.Head(); set; set = s_sets.Next(set)) {
        // File names match without regard to case. A hit returns the set as it was first built:
        // the ids, keys and special flag of this call are then ignored.
        if (!_wcsicmp(set->m_name, fileName)) {
            // The set must leave the idle list before it is handed out, or a later purge would
            // release the cache's reference to a set in use.
            set->m_idleLink.Unlink();
            set->AddRef();
            return set;
        }
    }
    AvAnimSet* set = new AvAnimSet();
    wcsncpy(set->m_name, fileName, 259);
    // wcsncpy writes no terminator when the name fills the whole length, so the last element is
    // set by hand.
    set->m_name[259] = 0;
    const uint32_t* ids = sequenceIds.Ptr();
    // Folds each run of equal ids into one entry whose firstIndex is the position in the model's
    // sequence order. Ids {5, 5, 7} become {5, 0, 2} and {7, 2, 1}; in {5, 7, 5} the last 5 is
    // skipped.
    for (unsigned i = 0; i < sequenceIds.Count();) {
        unsigned run = i + 1;
        while (run < sequenceIds.Count() && ids[run] == ids[i])
            ++run;
        // A model keeps its sequences ordered by id; a file out of order
        // keeps only ids above the last, so the bisection stays sound.
        if (!set->m_dataArray.Count() || ids[i] > set->m_dataArray.Ptr()[set->m_dataArray.Count() - 1].id) {
            AvAnimSet::Entry entry = {ids[i], i, run - i};
            set->m_dataArray.Add(entry);
            // An id is recorded when its stance digit is 4 and it is also in the list. For
            // 0x3036F616 the offset is 3601942, which leaves 4 when divided by 23. The bisection
            // runs just for ids that pass the remainder test.
            if (special && (ids[i] - 0x30000000u) % 23u == 4 &&
                SortedContains(AV_SEQ_SPECIAL, AV_SEQ_SPECIAL_COUNT, ids[i]))
                set->m_specialArray.Add(ids[i]);
        }
        i = run;
    }
    for (unsigned i = 0; i < attachKeys.Count(); ++i)
        set->m_attachKeys.Add(attachKeys.Ptr()[i]);
    s_sets.LinkTail(set);
    // Two references are taken, so when the caller gives its own back one remains. That count of 1
    // is what AvAnimCacheRelease recognises as idle.
    set->AddRef();      // the cache's
    set->AddRef();      // the caller's
    return set;
}

AvAnimSet* AvAnimCacheGet(HModel model, bool special) {
    if (!model) {
        AssertFail("model", __FILE__, __LINE__);
        return nullptr;
    }
    wchar_t name[260];
    name[0] = 0;
    ModelGetFileName(model, name, 260);
    // These lists are read from the model on every call, before the cache is searched, so a hit
    // pays for them too.
    TArray<uint32_t> ids, keys;
    ModelGetSequenceIds(model, &ids);
    ModelGetAttachPointKeys(model, &keys);
    // Attachment keys come in skeleton order: sort them for the bisection.
    uint32_t* k = keys.Ptr();
    // Insertion sort in place, shifting larger keys up until v fits: {4, 9, 6} becomes {4, 6, 9}.
    // Equal keys are all kept.
    for (unsigned i = 1; i < keys.Count(); ++i) {
        uint32_t v = k[i];
        unsigned j = i;
        for (; j && k[j - 1] > v; --j)
            k[j] = k[j - 1];
        k[j] = v;
    }
    return AvAnimCacheGetNamed(name, ids, keys, special);
}

// Gives back one reference from a cache get. The set is not destroyed when its last user leaves:
// it waits in the idle list, so a model of the same file loaded soon after finds it again, choices
// included.
void AvAnimCacheRelease(AvAnimSet* set) {
    if (!set)
        return;
    PurgeCheck();
    // A result of 1 means that just the cache's reference is left. The release time is stamped
    // before the set joins the list, because PurgeCheck measures its idle life from it.
    if (set->Release() == 1) {
        set->m_releaseTime = TimeGetMs();
        s_idle.LinkTail(set);
    }
}

void AvAnimCacheShutdown() {
    // Takes the head until the list is empty. Sets still held by a user are not in this list and
    // stay alive.
    while (AvAnimSet* set = s_idle.Head()) {
        if (set->m_refCount != 1)
            AssertFail("ptr->GetRefCount() == 1", __FILE__, __LINE__);
        // Unlinking before the release lets the loop advance even if a stray reference keeps the
        // set from being destroyed.
        set->m_idleLink.Unlink();
        set->Release();
    }
}

unsigned AvAnimCacheCount() {
    return s_sets.Count();
}

unsigned AvAnimCacheIdleCount() {
    return s_idle.Count();
}

// Tries seqA with its fallbacks, then seqB with its own, and for each candidate id searches the
// stances in order of preference. A full miss can cost 2 x 3 x 12 = 72 bisections, so the outcome,
// found or not, is kept in the set's m_choice.
bool AvAnimChoose(AvAnimSet* set, unsigned stance, unsigned animation, uint32_t* sequenceId,
                  uint32_t* sequenceIndex) {
    *sequenceId = AV_SEQ_NONE;
    *sequenceIndex = 0;
    if (!set || stance >= AV_STANCE_COUNT || animation >= CHAR_ANIMATIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "AvAnimChoose(stance %u, animation %u): no such choice", stance, animation);
        return false;
    }
    // One slot per pair: stance 2 with animation 3 uses 2 + 3 * 12 = 38. The slot holds an index
    // into m_dataArray, so entries must not be added or moved once choices have been made.
    uint32_t& cached = set->m_choice[stance + animation * AV_STANCE_COUNT];
    if (cached == AvAnimSet::CHOICE_NOTHING)
        return false;
    // The stored value is the entry index plus one, so entry 0 is kept as 1 and cannot be mistaken
    // for an empty slot.
    if (cached)
        return Answer(set, cached - 1, sequenceId, sequenceIndex);

    const AvCharAnimation& anim = AV_CHAR_ANIMATIONS[animation];
    const uint32_t sequences[2] = {anim.seqA, anim.seqB};
    const AvStance& own = AV_STANCES[stance];
    for (uint32_t sequence : sequences) {
        // Just 0xFFFFFFFF is skipped. Other unusual table values, such as 0 or 0xFFFFFFFD, go
        // through the same search as any id.
        if (sequence == AV_SEQ_NONE)
            continue;
        for (unsigned attempt = 0; attempt <= SEQ_FALLBACKS; ++attempt) {
            uint32_t id = AvSeqFallback(sequence, attempt);
            if (id == AV_SEQ_NONE)
                continue;
            // Bit 0 of word3 demands the character's own stance for the sequence itself. Animation
            // 44 has it: if 0x34D2901F is missing in that stance, the search goes on to the
            // fallback 0x337C96C1, and other stances are allowed again from there.
            unsigned tries = attempt == 0 && (anim.word3 & 1) ? 1 : 8;
            unsigned tried = 0;
            for (unsigned k = 0; k < tries; ++k) {
                unsigned s = own.preferences[k];
                // The first preference is the stance itself, so an exact match wins. The bits in
                // tried keep the sweep below from repeating these lookups.
                tried |= 1u << s;
                int entry = set->FindEntry(AvSeqAlias(id, AV_STANCES[s].letter));
                if (entry >= 0) {
                    cached = (uint32_t)entry + 1;
                    return Answer(set, (uint32_t)entry, sequenceId, sequenceIndex);
                }
            }
            // A search bound to the own stance must not reach the sweep over the remaining
            // stances.
            if (tries == 1)
                continue;
            // The preferences name 8 of the 12 stances; this covers the other four in index order.
            // For stance 0 these are 2, 6, 10 and 11.
            for (unsigned s = 0; s < AV_STANCE_COUNT; ++s) {
                if (tried & (1u << s))
                    continue;
                int entry = set->FindEntry(AvSeqAlias(id, AV_STANCES[s].letter));
                if (entry >= 0) {
                    cached = (uint32_t)entry + 1;
                    return Answer(set, (uint32_t)entry, sequenceId, sequenceIndex);
                }
            }
        }
    }
    // Remembers the failure as well, so later calls return at once instead of repeating the whole
    // search.
    cached = AvAnimSet::CHOICE_NOTHING;
    return false;
}

// A lighter search than AvAnimChoose: no fallback ids, no cache and no random pick, as it answers
// the first index of the entry. False leaves the index at 0, which is also a valid index, so the
// return value must be checked.
bool AvAnimFindStanceSequence(AvAnimSet* set, unsigned stance, uint32_t baseId, uint32_t* sequenceIndex) {
    *sequenceIndex = 0;
    if (!set || stance >= AV_STANCE_COUNT)
        return false;
    const AvStance& own = AV_STANCES[stance];
    // Own stance, its next two preferences, then 'u'. Stance 2 searches w, s, d, u; for stance 0
    // the 'u' comes twice, which merely repeats a failed lookup.
    const char letters[4] = {own.letter, AV_STANCES[own.preferences[1]].letter,
                             AV_STANCES[own.preferences[2]].letter, 'u'};
    for (char letter : letters) {
        int entry = set->FindEntry(AvSeqAlias(baseId, letter));
        if (entry >= 0) {
            *sequenceIndex = set->m_dataArray.Ptr()[entry].firstIndex;
            return true;
        }
    }
    return false;
}

// The keys are bisected, so whoever builds the set must supply them sorted, as AvAnimCacheGet
// does.
bool AvAnimHasAttachPoint(AvAnimSet* set, uint32_t key) {
    return set && SortedContains(set->m_attachKeys.Ptr(), set->m_attachKeys.Count(), key);
}

uint32_t AvAnimRandomSpecial(AvAnimSet* set) {
    // The empty check also guards the remainder below against division by zero. A set built
    // without the special flag has an empty list.
    if (!set || !set->m_specialArray.Count())
        return AV_SEQ_NONE;
    return set->m_specialArray.Ptr()[RandUnsigned() % set->m_specialArray.Count()];
}

// Going from animation 17 to 35 gives a set mask of 0x20 and a clear mask of 0x20 | 8 = 0x28. A
// bit can thus be in both masks, so the order in which they are applied matters. Bit 0x20 of word6
// leaves flag 0x20 out of the default clearing, as for animation 3.
void AvAnimStateMasks(unsigned previous, unsigned animation, uint32_t* setMask, uint32_t* clearMask) {
    *setMask = 0;
    *clearMask = 0;
    if (animation >= CHAR_ANIMATIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "AvAnimStateMasks(%u, %u): no such animation", previous, animation);
        return;
    }
    const AvCharAnimation& anim = AV_CHAR_ANIMATIONS[animation];
    *setMask = anim.setMask | anim.setMask2;
    *clearMask = (anim.word6 & 0x20) ? 0 : 0x20;
    // Takes back what the previous animation set through setMask; its setMask2 is not included.
    // AV_ANIM_NONE fails this test and adds nothing.
    if (previous < CHAR_ANIMATIONS)
        *clearMask |= AV_CHAR_ANIMATIONS[previous].setMask;
}

// ---- sequences ----

uint32_t AvSeqFallback(uint32_t id, unsigned attempt) {
    if (attempt > SEQ_FALLBACKS) {
        AssertFail("attempt <= SEQ_FALLBACKS", __FILE__, __LINE__);
        return AV_SEQ_NONE;
    }
    if (!attempt)
        return id;
    // Looks one step deep and does not follow the fallbacks of a fallback. Rows that name each
    // other, such as 0x3712868A and 0x33E46F23, therefore cannot cause a loop.
    int row = Fallbacks().Find(id);
    return row < 0 ? AV_SEQ_NONE : AV_SEQ_FALLBACK_TABLE[row].fallback[attempt - 1];
}

// Expands each row that has an alias target into eight pairs of stanced id and target. The letters
// cover eight of the twelve stances: r, c, y and a get no pair.
void AvSeqRegisterAliases() {
    static const char s_letters[] = "bhwsutpd";
    TArray<uint32_t> pairs;
    for (const AvSeqFallbackRow& row : AV_SEQ_FALLBACK_TABLE) {
        if (row.aliasTarget == AV_SEQ_NONE)
            continue;
        for (unsigned i = 0; i < 8; ++i) {
            pairs.Add(AvSeqAlias(row.sequence, s_letters[i]));
            pairs.Add(row.aliasTarget);
        }
    }
    // The array is flat, id and target in turn, so the number of pairs is half its count.
    ModelSetFallbackSequences(pairs.Count() / 2, reinterpret_cast<const uint32_t(*)[2]>(pairs.Ptr()));
}

// Variant 0 picks at random, while higher numbers count from 1 and wrap. With first 40 and count
// 3, variant 5 gives 40 + 4 % 3 = 41. The result is a sequence index that AvSeqEventTime and
// AvSeqDuration take directly, AV_SEQ_NONE included.
uint32_t AvSeqPickVariant(HModel model, uint32_t id, unsigned variant) {
    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(model, id, &count, &first);
    if (!count)
        return AV_SEQ_NONE;
    if (count == 1)
        return first;
    if (variant)
        return first + (variant - 1) % count;
    return first + RandUnsigned() % count;
}

// Answers the time of the first event of that kind. Infinity stands for "no such event", so a test
// whether a finite time has reached it stays false.
float AvSeqEventTime(HModel model, uint32_t sequenceIndex, uint32_t eventKey) {
    if (sequenceIndex == AV_SEQ_NONE)
        return INFINITY;
    uint32_t count = 0;
    const ModelSequenceEvent* events = ModelGetSequenceEvents(model, sequenceIndex, &count);
    for (uint32_t i = 0; events && i < count; ++i) {
        if (events[i].kind == eventKey)
            return events[i].time;
    }
    return INFINITY;
}

float AvSeqDuration(HModel model, uint32_t sequenceIndex) {
    // A missing sequence counts as one second long, so callers get a nonzero duration to work
    // with.
    if (sequenceIndex == AV_SEQ_NONE)
        return 1.0f;
    ModelSequenceInfo info = {};
    ModelQuerySequence(model, sequenceIndex, &info);
    return info.duration;
}

// ---- action points ----

bool AvUtilGetActionPoints(HModel model, uint32_t key, unsigned count, MathVec3* points) {
    // Points left over from an earlier query would be counted with the new ones, so they are
    // reported and dropped. The shared scratch also means that queries must not overlap.
    if (s_actionPoints.Count()) {
        AssertFail("!s_actionPoints.Count()", __FILE__, __LINE__);
        s_actionPoints.Truncate(0);
    }
    ModelGetActionPoints(model, key, &s_actionPoints, nullptr);
    // All or nothing: with fewer points than asked for, the output stays untouched. Extra points
    // are ignored, and a count of 0 is answered with false.
    bool found = count && s_actionPoints.Count() >= count;
    if (found) {
        for (unsigned i = 0; i < count; ++i)
            points[i] = s_actionPoints.Ptr()[i];
    }
    s_actionPoints.Truncate(0);
    return found;
}

// Unlike the query for several points, this one writes its output on failure too, as the zero
// vector.
bool AvUtilGetActionPoint(HModel model, uint32_t key, MathVec3* point) {
    if (AvUtilGetActionPoints(model, key, 1, point))
        return true;
    *point = MathVec3{0.0f, 0.0f, 0.0f};
    return false;
}

void AvUtilShutdown() {
    s_actionPoints.Clear();
}

// ---- geometry ----

void AvAngleWrap(float* angle) {
    const float pi = 3.14159265f;
    // Corrects by one turn at most: 4.0 becomes about -2.283, but an angle beyond three half turns
    // stays out of range. Exactly pi or -pi is left as it is.
    if (*angle > pi)
        *angle -= 2.0f * pi;
    else if (*angle < -pi)
        *angle += 2.0f * pi;
}

// Tests the ray against the circle seen from above first, then checks the heights at the two
// crossings. On entry *distance is the farthest hit accepted, so one variable can be passed
// through several cylinders to find the nearest.
bool AvRayCylinder(const MathVec3& foot, float radius, float height, const MathVec3& origin, const MathVec3& dir,
                   float* distance) {
    MathCircle circle = {foot.x, foot.y, radius};
    float t1, t2;
    if (!MathLineCircleParams(circle, MathVec2{origin.x, origin.y}, MathVec2{dir.x, dir.y}, &t1, &t2))
        return false;
    // With at least one crossing inside the limit, the smaller of the two can only lower
    // *distance. On a miss it is left unchanged.
    if (t1 > *distance && t2 > *distance)
        return false;
    // The parameters count in multiples of dir, so the same t gives the height at each crossing.
    float z1 = origin.z + t1 * dir.z, z2 = origin.z + t2 * dir.z;
    // With foot.z 100 and height 80 the top lies at z 20, and the body fills the values between.
    float top = foot.z - height;    // z points down
    // Misses when both crossings lie above the top or both below the foot. One above and one below
    // is a hit, because the ray then passes through the body in between.
    if ((z1 <= top && z2 <= top) || (z1 >= foot.z && z2 >= foot.z))
        return false;
    *distance = t1 < t2 ? t1 : t2;
    return true;
}
