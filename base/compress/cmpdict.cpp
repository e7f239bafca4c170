// LZ layer: hash-chain match finders with lazy matching, the block writer,
// and the decoder of the coded form.
#include "base/compress/cmpdict.h"

#include <cpuid.h>
#include <string.h>

#include <array>
#include <atomic>

#include "base/compress/cmpapi.h"
#include "base/compress/cmphuff.h"
#include "base/compress/cmpio.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/hashmix.h"

const uint8_t s_extraBitsLength[CMP_LENGTH_CODES] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0,
};
const uint8_t s_lengthBase[CMP_LENGTH_CODES] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255,
};
const uint8_t s_extraBitsDistance[CMP_DISTANCE_CODES] = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 0, 0,
};

namespace {

// Extra bits of the delta distance codes: class m = code >> 1 has those of
// window distance code m, and (m >> 1) - 1 from class 30 on.
constexpr std::array<uint8_t, CMP_DELTA_DISTANCE_CODES> MakeExtraBitsDistanceDelta() {
    std::array<uint8_t, CMP_DELTA_DISTANCE_CODES> t{};
    for (unsigned e = 0; e < CMP_DELTA_DISTANCE_CODES; ++e) {
        unsigned m = e >> 1;
        t[e] = (uint8_t)(m < 4 ? 0 : (m >> 1) - 1);
    }
    return t;
}

// Length - minimum (0-255) to the largest length code whose base does not
// exceed it.
constexpr std::array<uint8_t, CMP_MAX_LENGTH_OFFSET + 1> MakeCodeLength() {
    std::array<uint8_t, CMP_MAX_LENGTH_OFFSET + 1> t{};
    unsigned code = 0;
    for (unsigned v = 0; v <= CMP_MAX_LENGTH_OFFSET; ++v) {
        while (code + 1 < CMP_LENGTH_CODES && s_lengthBase[code + 1] <= v)
            ++code;
        t[v] = (uint8_t)code;
    }
    return t;
}

constexpr std::array<uint8_t, CMP_DELTA_DISTANCE_CODES> s_extraBitsDistanceDelta = MakeExtraBitsDistanceDelta();
constexpr std::array<uint8_t, CMP_MAX_LENGTH_OFFSET + 1> s_codeLength = MakeCodeLength();

}  // namespace

//===========================================================================
// Encoder
//
// One pass over the source.  At each position the window finder (and, in
// the delta method, the finder over the old data) proposes a match; lazy
// matching holds it back one position in case a longer one starts there.
// Symbols collect in the block with their frequencies until the block is
// cut, then its code tables and symbols go to the bit writer.  The encoder
// never fails: when the writer's buffer fills, it stops and the caller
// stores the data as they are.
//===========================================================================
namespace {

enum : uint32_t {
    NONE = 0xFFFFFFFF,
    WINDOW_HASH_BITS = 15,
    WINDOW_MASK = CMP_WINDOW_SIZE - 1,
    DELTA_HASH_BITS = 18,
    DELTA_HASH_SIZE = 1u << DELTA_HASH_BITS,
    MAX_MATCH = MIN_LENGTH + CMP_MAX_LENGTH_OFFSET,              // 258
    MAX_MATCH_DELTA = MIN_LENGTH_DELTA + CMP_MAX_LENGTH_OFFSET,  // 261
    MAX_DELTA_OFFSET = 0x7FFFFFFF,
    BLOCK_CUT_SCORE = 5120,
};

// How hard the match finders look.  Chains of common byte strings run to
// thousands of positions, and walking them is where the encoder's time goes,
// so a walk is cut short once more candidates are unlikely to pay: after
// MAX_CHAIN candidates, at a match of NICE_LENGTH bytes, and after a quarter
// of the candidates when the pending match is already GOOD_LENGTH long.  A
// pending match of LAZY_LENGTH bytes is taken without looking at the next
// position at all.  A 3-byte match more than FAR_SHORT bytes back costs
// more bits than its three literals and is not taken.  Of a match longer
// than INSERT_ALL bytes only INSERT_EDGE positions at each end enter the
// chains.  After every 2^SKIP_SHIFT positions in a row without a match the
// search skips one more position, up to MAX_SKIP.  The delta finder has a
// chain limit and nice length of its own.
enum : unsigned {
    MAX_CHAIN = 96,
    GOOD_LENGTH = 5,
    NICE_LENGTH = 128,
    LAZY_LENGTH = 16,
    FAR_SHORT = 4096,
    INSERT_ALL = 32,
    INSERT_EDGE = 8,
    SKIP_SHIFT = 6,
    MAX_SKIP = 16,  // MAX_SKIP + 1 must be odd (see Run)
    MAX_CHAIN_DELTA = 64,
    NICE_LENGTH_DELTA = 128,
};

// Bytes a and b agree on, up to limit.
inline unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
    unsigned len = 0;
    while (len + 8 <= limit) {
        uint64_t x, y;
        memcpy(&x, a + len, 8);
        memcpy(&y, b + len, 8);
        if (uint64_t diff = x ^ y)
            return len + (unsigned)(__builtin_ctzll(diff) >> 3);
        len += 8;
    }
    while (len < limit && a[len] == b[len])
        ++len;
    return len;
}

inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

// Hashes of the first bytes at a position (3 or 4 for the window, 6 for the
// old data): each byte's mixing value
// weighted by its place, so that "eht" and "the" fall into different
// chains (a plain sum would chain every anagram together, and the walks
// would spend their candidates on them).  Both roll: the hash of the next
// position follows from this one's by dropping the first byte and adding
// the next, so the encoder's sequential pass pays two table reads per
// position.  The values are kept unmasked; the table index is the low bits.
inline uint32_t HashStart(const unsigned* mix, const uint8_t* p, unsigned bytes) {
    uint32_t h = 0;
    for (unsigned i = 0; i < bytes; ++i)
        h = (h << 1) + mix[p[i]];
    return h;
}

inline uint32_t HashRoll(const unsigned* mix, uint32_t h, uint8_t out, uint8_t in, unsigned bytes) {
    return (h << 1) - (mix[out] << bytes) + mix[in];
}

// Work area of the window encoder: head tables, chain and block, one
// allocation.  The last one given back is kept for the next call (the
// archive compresses file after file, and a fresh area each time costs
// more in page faults than the encoding of a small file), and freed at
// exit.  Any thread may take it; a thread that finds none allocates one.
struct WorkArea {
    size_t words;
    uint32_t data[1];
};

struct SpareArea {
    std::atomic<WorkArea*> area{nullptr};
    ~SpareArea() { FREE(area.exchange(nullptr)); }
};
SpareArea s_spare;

WorkArea* TakeWorkArea(size_t words) {
    WorkArea* area = s_spare.area.exchange(nullptr);
    if (area && area->words >= words)
        return area;
    FREE(area);
    area = (WorkArea*)ALLOC(sizeof(WorkArea) + words * sizeof(uint32_t), 0);
    area->words = words;
    return area;
}

void GiveBackWorkArea(WorkArea* area) {
    FREE(s_spare.area.exchange(area));
}

struct Match {
    unsigned length = 0;  // 0: none
    bool delta = false;
    uint32_t where = 0;   // window: distance - 1; delta: old data position
};

class DictEncoder {
public:
    DictEncoder(uint8_t* out, unsigned capacityBytes, const uint8_t* src, unsigned n, const uint8_t* old,
                unsigned oldBytes, bool delta)
        : m_writer(out, capacityBytes / 4), m_src(src), m_n(n), m_old(old), m_oldBytes(oldBytes), m_delta(delta) {}
    ~DictEncoder();
    unsigned Run();

private:
    // Window hashes of a position: of its first 3 and first 4 bytes.
    struct Hashes {
        uint32_t h3, h4;
    };
    // The window hashes of p (at most n - 3), rolled on from the previous
    // position's or, after a skip, computed afresh.
    Hashes HashAt(uint32_t p) {
        if (p == m_hashed + 1)
            m_rolling = HashRoll(m_mix, m_rolling, m_src[m_hashed], m_src[p + MIN_LENGTH - 1], MIN_LENGTH);
        else if (p != m_hashed)
            m_rolling = HashStart(m_mix, m_src + p, MIN_LENGTH);
        m_hashed = p;
        Hashes h;
        h.h3 = m_rolling & m_headMask;
        h.h4 = p + MIN_LENGTH < m_n ? ((m_rolling << 1) + m_mix[m_src[p + MIN_LENGTH]]) & m_headMask : 0;
        return h;
    }
    void Insert(uint32_t p, Hashes h) {
        m_head3[h.h3] = p;
        if (p < m_n - MIN_LENGTH) {
            m_chain[p & WINDOW_MASK] = m_head[h.h4];
            m_head[h.h4] = p;
        }
    }
    unsigned FindWindow(uint32_t p, Hashes h, unsigned shorter, unsigned chain, uint32_t* where) const;
    unsigned FindDelta(uint32_t p, unsigned shorter, unsigned chain, uint32_t* where) const;
    Match FindMatch(uint32_t p, Hashes h, unsigned shorter) const;

    void EmitLiteral(uint8_t byte) {
        m_symbols[m_count] = byte;
        ++m_freqLit[byte];
        EndSymbol();
    }
    void EmitMatch(const Match& m, uint32_t p);
    void EndSymbol() {
        if (++m_count % CMP_BLOCK_UNIT == 0)
            EndUnit();
    }
    void EndUnit();
    void WriteBlock();

    CmpBitWriter m_writer;
    const uint8_t* m_src;
    uint32_t m_n;
    const uint8_t* m_old;
    uint32_t m_oldBytes;
    bool m_delta;
    const unsigned* m_mix = g_hashMixTable;

    // Window chains: the latest position of each 4-byte hash, and for each
    // position of the window the one before it with the same hash.  3-byte
    // matches are only worth it close by: for them the latest position of
    // each 3-byte hash is enough.
    WorkArea* m_area = nullptr;
    uint32_t* m_head = nullptr;
    uint32_t* m_head3 = nullptr;
    uint32_t m_headMask = 0;
    uint32_t* m_chain = nullptr;
    // Chains of the old data, one link per old position.
    uint32_t* m_deltaHead = nullptr;
    uint32_t* m_deltaChain = nullptr;

    // The block being collected: literal/length symbol | extra value << 16,
    // and the distance - 1 or delta offset.
    uint32_t* m_symbols = nullptr;
    int32_t* m_distances = nullptr;
    unsigned m_count = 0;
    int m_matches = 0;
    int m_matchesChecked = 0;
    uint32_t m_freqLit[CMP_LITLEN_DELTA];
    uint32_t m_freqDist[CMP_DISTANCE_CODES];
    uint32_t m_freqDelta[CMP_DELTA_DISTANCE_CODES];

    // The window hash (unmasked) of position m_hashed.
    uint32_t m_rolling = 0;
    uint32_t m_hashed = 0;

    // Delta prediction as the decoder keeps it: the predicted old position
    // less the source position (literals and window matches advance both
    // alike), and the source of the previous delta match.
    int64_t m_predictedLead = 0;
    int64_t m_lastSource = 0;
};

DictEncoder::~DictEncoder() {
    if (m_area)
        GiveBackWorkArea(m_area);
    FREE(m_deltaHead);
    FREE(m_deltaChain);
}

// The longest window match at p (hashes h) that is longer than `shorter`
// bytes, from at most `chain` candidates; 0 when there is none.
unsigned DictEncoder::FindWindow(uint32_t p, Hashes h, unsigned shorter, unsigned chain, uint32_t* where) const {
    uint32_t left = m_n - p;
    unsigned maxLen = left < MAX_MATCH ? left : MAX_MATCH;
    if (maxLen < MIN_LENGTH || shorter >= maxLen)
        return 0;
    const uint8_t* cur = m_src + p;
    uint32_t found = NONE;
    unsigned best = shorter;
    uint32_t cand = maxLen > MIN_LENGTH ? m_head[h.h4] : NONE;
    if (cand != NONE) {
        unsigned nice = maxLen < NICE_LENGTH ? maxLen : NICE_LENGTH;
        uint32_t lowest = p > CMP_WINDOW_SIZE ? p - CMP_WINDOW_SIZE : 0;
        // A candidate must agree with p on the two bytes ending at the
        // length to beat, which rules out most of them at once, and then on
        // its first four.  Every byte read lies before p + maxLen.
        if (best < MIN_LENGTH)
            best = MIN_LENGTH;
        uint16_t scanEnd = Load16(cur + best - 1);
        uint32_t first;
        memcpy(&first, cur, 4);
        while (cand >= lowest) {
            const uint8_t* c = m_src + cand;
            uint32_t cfirst;
            memcpy(&cfirst, c, 4);
            if (Load16(c + best - 1) == scanEnd && cfirst == first) {
                unsigned len = 4 + MatchLength(c + 4, cur + 4, maxLen - 4);
                if (len > best) {
                    best = len;
                    found = p - cand - 1;
                    if (best >= nice)
                        break;
                    scanEnd = Load16(cur + best - 1);
                }
            }
            if (!--chain)
                break;
            // Chains only lead back: the end of the chain (NONE), or a link
            // overwritten by a position one window later, ends the walk.
            uint32_t next = m_chain[cand & WINDOW_MASK];
            if (next >= cand)
                break;
            cand = next;
        }
    }
    if (found == NONE && shorter < MIN_LENGTH) {
        cand = m_head3[h.h3];
        if (cand != NONE && p - cand <= FAR_SHORT) {
            const uint8_t* c = m_src + cand;
            if (c[0] == cur[0] && c[1] == cur[1] && c[2] == cur[2]) {
                best = MIN_LENGTH + MatchLength(c + MIN_LENGTH, cur + MIN_LENGTH, maxLen - MIN_LENGTH);
                found = p - cand - 1;
            }
        }
    }
    if (found == NONE)
        return 0;
    *where = found;
    return best;
}

// The longest delta match at p that is longer than `shorter` bytes.
unsigned DictEncoder::FindDelta(uint32_t p, unsigned shorter, unsigned chain, uint32_t* where) const {
    uint32_t left = m_n - p;
    unsigned maxLen = left < MAX_MATCH_DELTA ? left : MAX_MATCH_DELTA;
    if (maxLen < MIN_LENGTH_DELTA || shorter >= maxLen)
        return 0;
    unsigned nice = maxLen < NICE_LENGTH_DELTA ? maxLen : NICE_LENGTH_DELTA;
    const uint8_t* cur = m_src + p;
    unsigned best = shorter;
    uint32_t found = NONE;
    // The old data where the decoder's prediction points come first: in an
    // edited file the run usually goes on there, and its offset costs the
    // fewest bits.  Equal lengths found later do not replace it.
    int64_t predicted = m_predictedLead + p;
    if (predicted >= 0 && predicted + MIN_LENGTH_DELTA <= (int64_t)m_oldBytes) {
        uint32_t room = m_oldBytes - (uint32_t)predicted;
        unsigned len = MatchLength(m_old + predicted, cur, room < maxLen ? room : maxLen);
        if (len > best) {
            best = len;
            found = (uint32_t)predicted;
            if (best >= nice)
                chain = 0;
        }
    }
    uint32_t cand = chain ? m_deltaHead[HashStart(m_mix, cur, MIN_LENGTH_DELTA) & (DELTA_HASH_SIZE - 1)] : NONE;
    while (cand != NONE) {
        uint32_t room = m_oldBytes - cand;
        unsigned limit = room < maxLen ? room : maxLen;
        const uint8_t* c = m_old + cand;
        if (best < limit && c[best] == cur[best] && memcmp(c, cur, MIN_LENGTH_DELTA) == 0) {
            unsigned len = MIN_LENGTH_DELTA + MatchLength(c + MIN_LENGTH_DELTA, cur + MIN_LENGTH_DELTA,
                                                          limit - MIN_LENGTH_DELTA);
            if (len > best) {
                best = len;
                found = cand;
                if (best >= nice)
                    break;
            }
        }
        if (!--chain)
            break;
        uint32_t next = m_deltaChain[cand];
        if (next >= cand)
            break;
        cand = next;
    }
    if (found == NONE)
        return 0;
    *where = found;
    return best;
}

// The match at p (window hash h), window or delta, longer than `shorter`
// bytes (a pending match's length); none when no such match is found.
Match DictEncoder::FindMatch(uint32_t p, Hashes h, unsigned shorter) const {
    Match m;
    unsigned chain = shorter >= GOOD_LENGTH ? MAX_CHAIN / 4 : MAX_CHAIN;
    uint32_t where = 0;
    if (unsigned len = FindWindow(p, h, shorter, chain, &where)) {
        m.length = len;
        m.where = where;
    }
    if (m_delta) {
        // The window match wins a tie.
        unsigned floor = m.length > shorter ? m.length : shorter;
        if (floor < MIN_LENGTH_DELTA - 1)
            floor = MIN_LENGTH_DELTA - 1;
        chain = shorter >= GOOD_LENGTH ? MAX_CHAIN_DELTA / 4 : MAX_CHAIN_DELTA;
        if (unsigned len = FindDelta(p, floor, chain, &where)) {
            m.length = len;
            m.delta = true;
            m.where = where;
        }
    }
    return m;
}

void DictEncoder::EmitMatch(const Match& m, uint32_t p) {
    if (!m.delta) {
        unsigned offset = m.length - MIN_LENGTH;
        unsigned code = s_codeLength[offset];
        m_symbols[m_count] = (256 + code) | ((offset - s_lengthBase[code]) << 16);
        m_distances[m_count] = (int32_t)m.where;
        ++m_freqLit[256 + code];
        ++m_freqDist[CmpDistanceClass(m.where)];
    } else {
        int64_t v = (int64_t)m.where - (m_predictedLead + p);
        if (v > MAX_DELTA_OFFSET || v < -(int64_t)MAX_DELTA_OFFSET) {
            // Too far from the prediction to be sent: plain bytes instead.
            for (unsigned i = 0; i < m.length; ++i)
                EmitLiteral(m_src[p + i]);
            return;
        }
        unsigned offset = m.length - MIN_LENGTH_DELTA;
        unsigned code = s_codeLength[offset];
        m_symbols[m_count] = (256 + CMP_LENGTH_CODES + code) | ((offset - s_lengthBase[code]) << 16);
        m_distances[m_count] = (int32_t)v;
        ++m_freqLit[256 + CMP_LENGTH_CODES + code];
        uint32_t magnitude = (uint32_t)(v < 0 ? -v : v);
        ++m_freqDelta[2 * CmpDistanceClass(magnitude) + (v <= 0 ? 1 : 0)];
        int64_t source = m.where;
        int64_t jump = source - m_lastSource;
        if (jump <= (int64_t)MAX_MATCH_DELTA && jump >= -(int64_t)MAX_MATCH_DELTA)
            m_predictedLead = source - p;  // else the prediction keeps its lead
        m_lastSource = source;
    }
    ++m_matches;
    EndSymbol();
}

// At every multiple of 4096 symbols: the block is written when it is full,
// or when its matches came thick enough lately that a fresh code is likely
// to pay.
void DictEncoder::EndUnit() {
    if (m_count >= CMP_BLOCK_MAX || 2 * m_matches - m_matchesChecked >= (int)BLOCK_CUT_SCORE)
        WriteBlock();
    else
        m_matchesChecked = m_matches;
}

void DictEncoder::WriteBlock() {
    if (!m_count)
        return;
    unsigned litCount = m_delta ? CMP_LITLEN_DELTA : CMP_LITLEN_PLAIN;
    uint8_t lenLit[CMP_LITLEN_DELTA], lenDist[CMP_DISTANCE_CODES], lenDelta[CMP_DELTA_DISTANCE_CODES];
    uint32_t codeLit[CMP_LITLEN_DELTA], codeDist[CMP_DISTANCE_CODES], codeDelta[CMP_DELTA_DISTANCE_CODES];
    CmpHuffBuildLengths(m_freqLit, litCount, lenLit);
    CmpHuffBuildLengths(m_freqDist, CMP_DISTANCE_CODES, lenDist);
    CmpHuffMakeCodes(lenLit, litCount, codeLit);
    CmpHuffMakeCodes(lenDist, CMP_DISTANCE_CODES, codeDist);
    CmpHuffWriteTable(&m_writer, lenLit, m_freqLit, litCount);
    CmpHuffWriteTable(&m_writer, lenDist, m_freqDist, CMP_DISTANCE_CODES);
    if (m_delta) {
        CmpHuffBuildLengths(m_freqDelta, CMP_DELTA_DISTANCE_CODES, lenDelta);
        CmpHuffMakeCodes(lenDelta, CMP_DELTA_DISTANCE_CODES, codeDelta);
        CmpHuffWriteTable(&m_writer, lenDelta, m_freqDelta, CMP_DELTA_DISTANCE_CODES);
    }
    m_writer.Write((m_count + CMP_BLOCK_UNIT - 1) / CMP_BLOCK_UNIT - 1, 4);

    // The writer is local while the symbols go out, so that its state stays
    // in registers; every value written is already within its bit count.
    CmpBitWriter w = m_writer;
    for (unsigned i = 0; i < m_count && !w.Overflowed(); ++i) {
        uint32_t s = m_symbols[i];
        unsigned sym = s & 0xFFFF;
        w.Put(codeLit[sym], lenLit[sym]);
        if (sym < 256)
            continue;
        if (sym < CMP_LITLEN_PLAIN) {
            unsigned code = sym - 256;
            w.Put(s >> 16, s_extraBitsLength[code]);
            uint32_t d = (uint32_t)m_distances[i];
            unsigned dc = CmpDistanceClass(d);
            w.Put(codeDist[dc], lenDist[dc]);
            w.Put(d - CmpDistanceBase(dc), s_extraBitsDistance[dc]);
        } else {
            unsigned code = sym - CMP_LITLEN_PLAIN;
            w.Put(s >> 16, s_extraBitsLength[code]);
            int32_t v = m_distances[i];
            uint32_t magnitude = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
            unsigned m = CmpDistanceClass(magnitude);
            unsigned e = 2 * m + (v <= 0 ? 1 : 0);
            w.Put(codeDelta[e], lenDelta[e]);
            w.Put(magnitude - CmpDistanceBase(m), s_extraBitsDistanceDelta[e]);
        }
    }
    m_writer = w;

    m_count = 0;
    m_matches = 0;
    m_matchesChecked = 0;
    memset(m_freqLit, 0, sizeof(m_freqLit));
    memset(m_freqDist, 0, sizeof(m_freqDist));
    memset(m_freqDelta, 0, sizeof(m_freqDelta));
}

unsigned DictEncoder::Run() {
    // Tables sized to the data: a small file neither clears a full head
    // table nor allocates a full block (every symbol covers a byte at least).
    unsigned hashBits = 10;
    while (hashBits < WINDOW_HASH_BITS && (1u << hashBits) < m_n)
        ++hashBits;
    m_headMask = (1u << hashBits) - 1;
    size_t chainSize = m_n < CMP_WINDOW_SIZE ? m_n : CMP_WINDOW_SIZE;
    size_t blockSize = m_n < CMP_BLOCK_MAX ? m_n : CMP_BLOCK_MAX;
    size_t heads = (size_t)m_headMask + 1;
    m_area = TakeWorkArea(2 * heads + chainSize + 2 * blockSize);
    m_head = m_area->data;
    m_head3 = m_head + heads;
    m_chain = m_head3 + heads;
    m_symbols = m_chain + chainSize;
    m_distances = (int32_t*)(m_symbols + blockSize);
    memset(m_head, 0xFF, 2 * heads * sizeof(uint32_t));
    memset(m_freqLit, 0, sizeof(m_freqLit));
    memset(m_freqDist, 0, sizeof(m_freqDist));
    memset(m_freqDelta, 0, sizeof(m_freqDelta));

    if (m_delta) {
        m_deltaHead = (uint32_t*)ALLOC(DELTA_HASH_SIZE * sizeof(uint32_t), 0);
        memset(m_deltaHead, 0xFF, DELTA_HASH_SIZE * sizeof(uint32_t));
        m_deltaChain = (uint32_t*)ALLOC(((size_t)m_oldBytes + 1) * sizeof(uint32_t), 0);
        if (m_oldBytes >= MIN_LENGTH_DELTA) {
            uint32_t h = HashStart(m_mix, m_old, MIN_LENGTH_DELTA);
            for (uint32_t g = 0;; ++g) {
                uint32_t slot = h & (DELTA_HASH_SIZE - 1);
                m_deltaChain[g] = m_deltaHead[slot];
                m_deltaHead[slot] = g;
                if (g + MIN_LENGTH_DELTA >= m_oldBytes)
                    break;
                h = HashRoll(m_mix, h, m_old[g], m_old[g + MIN_LENGTH_DELTA], MIN_LENGTH_DELTA);
            }
        }
    }

    m_writer.Write(m_delta ? CMP_METHOD_DELTA : CMP_METHOD_PLAIN, 4);
    m_writer.Write(MIN_LENGTH - 1, 4);
    if (m_delta)
        m_writer.Write(MIN_LENGTH_DELTA - 1, 4);

    // Lazy matching by one position: a match found at p waits while the
    // match at p + 1 is looked up; a longer one there wins.  A long pending
    // match is taken at once.  Every position with 3 bytes left enters the
    // window chains (but the middle of a long match).  In long stretches
    // without any match (data that are already compressed) the search skips
    // positions, more the longer the stretch, so that such data pass at a
    // fraction of the cost.
    uint32_t last = m_n >= MIN_LENGTH ? m_n - MIN_LENGTH : 0;  // the last position that enters
    bool hashing = m_n >= MIN_LENGTH;
    if (hashing)
        m_rolling = HashStart(m_mix, m_src, MIN_LENGTH);
    Match pending;
    unsigned misses = 0;
    uint32_t p = 0;
    while (p < m_n && !m_writer.Overflowed()) {
        bool enters = hashing && p <= last;
        Hashes h = enters ? HashAt(p) : Hashes{0, 0};
        Match m;
        if (pending.length < LAZY_LENGTH)
            m = FindMatch(p, h, pending.length);
        if (enters)
            Insert(p, h);
        if (pending.length) {
            if (m.length > pending.length) {
                EmitLiteral(m_src[p - 1]);
                pending = m;
                ++p;
                continue;
            }
            uint32_t start = p - 1;
            uint32_t end = start + pending.length;
            EmitMatch(pending, start);
            pending = Match();
            uint32_t stop = end <= last ? end : last + 1;
            for (uint32_t q = p + 1; q < stop && hashing; ++q) {
                // Deep inside a long match, positions only repeat what its
                // source already offers: its ends enter the chains, its middle
                // does not.
                if (q == start + INSERT_EDGE && end - start > INSERT_ALL)
                    q = stop - INSERT_EDGE > q ? stop - INSERT_EDGE : q;
                Insert(q, HashAt(q));
            }
            p = end;
            continue;
        }
        if (m.length) {
            pending = m;
            misses = 0;
            ++p;
            continue;
        }
        EmitLiteral(m_src[p]);
        ++p;
        unsigned skip = ++misses >> SKIP_SHIFT;
        if (skip > MAX_SKIP)
            skip = MAX_SKIP;
        for (; skip && p < m_n; --skip, ++p) {
            // Every eighth skipped position still enters the chains, so that
            // a later copy of such a stretch is found: the searching
            // positions then step by an odd count (MAX_SKIP + 1), and one in
            // eight of them lines up with an entered one.
            if (hashing && p <= last && !(p & 7))
                Insert(p, HashAt(p));
            EmitLiteral(m_src[p]);
        }
    }
    if (pending.length && !m_writer.Overflowed())
        EmitMatch(pending, p - 1);
    if (!m_writer.Overflowed())
        WriteBlock();
    m_writer.Flush();
    return m_writer.Overflowed() ? 0 : 4 * m_writer.WordsWritten();
}

}  // namespace

unsigned CmpDictCompress(uint8_t* out, unsigned capacityBytes, const uint8_t* src, unsigned n) {
    DictEncoder encoder(out, capacityBytes, src, n, nullptr, 0, false);
    return encoder.Run();
}

unsigned CmpDictCompressDelta(uint8_t* out, unsigned capacityBytes, const uint8_t* src, unsigned n,
                              const uint8_t* old, unsigned oldBytes) {
    DictEncoder encoder(out, capacityBytes, src, n, old, oldBytes, true);
    return encoder.Run();
}

//===========================================================================
// Decoder
//===========================================================================
namespace {

// Copies a window match of len bytes from distance back (distance >= 1),
// byte by byte in effect, so that it may overlap itself.  slack bytes past
// out + len may be overwritten.
inline void CopyWindow(uint8_t* out, size_t distance, unsigned len, size_t slack) {
    const uint8_t* src = out - distance;
    if (distance >= 8 && slack >= 8) {
        // Each 8-byte step reads only bytes written before it.
        for (unsigned i = 0; i < len; i += 8) {
            uint64_t w;
            memcpy(&w, src + i, 8);
            memcpy(out + i, &w, 8);
        }
    } else if (distance == 1 && slack >= 8) {
        uint64_t w = *src * 0x0101010101010101ull;
        for (unsigned i = 0; i < len; i += 8)
            memcpy(out + i, &w, 8);
    } else if (distance == 1) {
        memset(out, *src, len);
    } else {
        for (unsigned i = 0; i < len; ++i)
            out[i] = src[i];
    }
}

// Output room the fast path keeps: the longest match and the slack of its
// copy.
enum : unsigned { FAST_OUT_ROOM = 16 + CMP_MAX_LENGTH_OFFSET + 16 };
// Input room the fast path keeps: the bytes of three refills (the 12 bytes
// of a refill, 7 on for each refill before), the most a turn takes.
enum : unsigned { FAST_IN_ROOM = 32 };
// Symbols a turn of the fast path takes at most (up to four literals and a
// match): it runs while the block has that many left.
enum : unsigned { FAST_TURN_SYMBOLS = 5 };

// First-level tables of a block for the fast path, made from the decoders'
// entries with the extra bits folded in.  Each entry holds the bits to
// consume (code and extra bits) in bits 0-7, the count of extra bits in
// 8-15 and the value from bit 16: a literal byte, a match length (its base
// plus the minimum) or a distance (its base plus 1).  Codes longer than the
// first level, codes of no bits, delta matches and distance codes that
// never occur are SLOW: the general way decodes them.
enum : uint32_t {
    FAST_MATCH = 1u << 30,
    FAST_SLOW = 1u << 31,
};

struct FastTables {
    uint32_t lit[HASH_SIZE];
    uint32_t dist[HASH_SIZE];
    // The entries less the code length, by symbol.
    uint32_t litSymbol[CMP_MAX_SYMBOLS];
    uint32_t distSymbol[CMP_DISTANCE_CODES];

    explicit FastTables(unsigned minLength) {
        for (unsigned sym = 0; sym < CMP_MAX_SYMBOLS; ++sym) {
            if (sym < 256) {
                litSymbol[sym] = sym << 16;
            } else if (sym < CMP_LITLEN_PLAIN) {
                unsigned code = sym - 256, extra = s_extraBitsLength[code];
                litSymbol[sym] = FAST_MATCH | extra | extra << 8 | (s_lengthBase[code] + minLength) << 16;
            } else {
                litSymbol[sym] = FAST_SLOW;
            }
        }
        for (unsigned sym = 0; sym < CMP_DISTANCE_CODES; ++sym) {
            unsigned extra = s_extraBitsDistance[sym];
            distSymbol[sym] = sym < CMP_DISTANCE_CODES_USED ? extra | extra << 8 | (CmpDistanceBase(sym) + 1) << 16
                                                            : FAST_SLOW;
        }
    }

    // A first-level entry of no bits is a long code, no code or the code of
    // no bits.
    // A code of n bits fills 2^(10 - n) entries in a row: each is made
    // once and stored over its span.
    void Build(const CmpHuffDecoder& litDecoder, const CmpHuffDecoder& distDecoder) {
        Fill(lit, litDecoder, litSymbol, 0xFFFF);
        Fill(dist, distDecoder, distSymbol, CMP_DISTANCE_CODES - 1);
    }

private:
    static void Fill(uint32_t* table, const CmpHuffDecoder& decoder, const uint32_t* bySymbol, uint32_t symbolMask) {
        for (unsigned i = 0; i < HASH_SIZE;) {
            const uint32_t e = decoder.Entry(i), bits = (e >> 16) & 0xFF;
            if (!bits || bits > HASH_BITS) {  // a long code, no code or the code of no bits
                table[i++] = FAST_SLOW;
                continue;
            }
            const uint32_t entry = bySymbol[e & symbolMask] + bits;
            const unsigned span = 1u << (HASH_BITS - bits);
            for (unsigned k = 0; k < span; ++k)
                table[i + k] = entry;
            i += span;
        }
    }
};

// The value of a fast entry: its base and the extra bits below the code at
// the top of bits.
inline uint32_t FastValue(uint32_t e, uint64_t bits, uint32_t valueMask) {
    uint32_t extra = (uint32_t)(bits >> (64 - (e & 0xFF))) & ((1u << ((e >> 8) & 0xFF)) - 1);
    return ((e >> 16) & valueMask) + extra;
}

// The decoder's body, compiled twice: for the processors the build aims at,
// and with BMI2, whose shifts by a register count (SHLX, SHRX) take one
// instruction of one cycle without the count register, on the chain from
// one symbol's bits to the next one's lookup.  The same code: both read
// every stream alike.
__attribute__((always_inline)) inline bool DictDecode(uint8_t* out, unsigned outBytes, const uint8_t* data,
                                                      unsigned dataBytes, const uint8_t* old, unsigned oldBytes) {
    CmpBitReader reader(data, dataBytes);
    unsigned method = reader.Read(4);
    if (method != CMP_METHOD_PLAIN && method != CMP_METHOD_DELTA)
        return false;
    bool delta = method == CMP_METHOD_DELTA;
    unsigned minLength = reader.Read(4) + 1;
    unsigned minLengthDelta = delta ? reader.Read(4) + 1 : 0;
    unsigned litCount = delta ? CMP_LITLEN_DELTA : CMP_LITLEN_PLAIN;
    FastTables fast(minLength);

    CmpHuffDecoder lit, dist, deltaDist;
    uint8_t* o = out;
    uint8_t* const end = out + outBytes;
    // The predicted old position is kept relative to the output position:
    // literals and window matches advance both alike.
    int64_t predictedLead = 0;
    int64_t lastSource = 0;

    while (o < end) {
        if (!CmpHuffReadTable(&reader, &lit, litCount) || !CmpHuffReadTable(&reader, &dist, CMP_DISTANCE_CODES))
            return false;
        if (delta && !CmpHuffReadTable(&reader, &deltaDist, CMP_DELTA_DISTANCE_CODES))
            return false;
        size_t symbols = (size_t)(reader.Read(4) + 1) * CMP_BLOCK_UNIT;
        if (reader.Overrun())
            return false;
        if (symbols > (size_t)(end - o))
            symbols = (size_t)(end - o);  // every symbol writes at least one byte

        CmpBitReader r = reader;  // a local copy stays in registers
        // Symbols are taken by the fast path while the output has room for
        // the longest match and the input holds the bytes of two refills
        // ahead: short codes from the folded tables, the bits taken in a
        // byte at a time (one refill per match or per run of up to five
        // literals), window matches copied in 8-byte steps, no bounds
        // checks that the room makes needless.  The rest (long codes, delta
        // matches, the ends of the buffers) go the general way, one symbol
        // at a time.
        uint8_t* const fastEnd = (size_t)(end - o) > FAST_OUT_ROOM ? end - FAST_OUT_ROOM : o;
        fast.Build(lit, dist);
        for (;;) {
            if (symbols >= FAST_TURN_SYMBOLS && o < fastEnd && r.HasWords(FAST_IN_ROOM / 4 + 4)) {
                // The wide reader starts up to 14 bytes on from the word
                // reader's place: it then still has FAST_IN_ROOM bytes.
                CmpWideReader f(data, dataBytes, r.BitPosition());
                // The entry of the next symbol is looked up as soon as its
                // bits are in: after a match, before the copy.
                uint32_t e = fast.lit[f.Bits() >> (64 - HASH_BITS)];
                do {
                    if (e < FAST_MATCH) {
                        // At least 56 bits are in: up to four literals of at
                        // most 10 bits, and the entry of the next symbol
                        // from the 16 bits left, before the next refill (the
                        // room past fastEnd takes the literals).
                        f.Consume(e);
                        *o++ = (uint8_t)(e >> 16);
                        --symbols;
                        #pragma GCC unroll 4
                        for (unsigned k = 0; k < 3; ++k) {
                            e = fast.lit[f.Bits() >> (64 - HASH_BITS)];
                            if (e >= FAST_MATCH)
                                break;
                            f.Consume(e);
                            *o++ = (uint8_t)(e >> 16);
                            --symbols;
                        }
                        e = fast.lit[f.Bits() >> (64 - HASH_BITS)];
                        f.Refill();
                        // A run of literals ends at a match but after four
                        // literals: the match follows in the same turn.
                        if (e < FAST_MATCH)
                            continue;
                    }
                    if (e >= FAST_SLOW)
                        break;
                    --symbols;
                    // Length and distance (15 and 23 bits at most) come from
                    // the bits of one refill, and the next symbol's entry
                    // from the 18 bits left.
                    unsigned len = FastValue(e, f.Bits(), 0x3FFF);
                    f.Consume(e);
                    uint32_t d = fast.dist[f.Bits() >> (64 - HASH_BITS)];
                    size_t distance;
                    if (d < FAST_SLOW) {
                        distance = FastValue(d, f.Bits(), 0x7FFF);
                        f.Consume(d);
                    } else {
                        f.Refill();  // a long code and its extra bits: up to 44 bits
                        unsigned used;
                        int dc = dist.DecodeBits(f.Bits(), &used);
                        if ((unsigned)dc >= CMP_DISTANCE_CODES_USED)
                            return false;
                        f.Consume(used);
                        distance = CmpDistanceBase((unsigned)dc) + f.Take(s_extraBitsDistance[dc]) + 1;
                    }
                    if (distance > (size_t)(o - out))
                        return false;
                    e = fast.lit[f.Bits() >> (64 - HASH_BITS)];
                    f.Refill();
                    const uint8_t* src = o - distance;
                    if (distance >= 8) {
                        // 16 bytes at once cover most matches; each 8-byte
                        // step reads only bytes written before it.
                        uint64_t w;
                        memcpy(&w, src, 8);
                        memcpy(o, &w, 8);
                        memcpy(&w, src + 8, 8);
                        memcpy(o + 8, &w, 8);
                        for (unsigned i = 16; i < len; i += 8) {
                            memcpy(&w, src + i, 8);
                            memcpy(o + i, &w, 8);
                        }
                    } else {
                        CopyWindow(o, distance, len, FAST_OUT_ROOM - len);
                    }
                    o += len;
                } while (symbols >= FAST_TURN_SYMBOLS && o < fastEnd && f.HasBytes(FAST_IN_ROOM));
                r.Seek(f.BitPosition());
            }
            if (!symbols || o >= end)
                break;
            --symbols;
            int sym = lit.Decode(&r);
            if ((unsigned)sym < 256) {
                *o++ = (uint8_t)sym;
                continue;
            }
            if (sym < 0)
                return false;
            if (sym < (int)CMP_LITLEN_PLAIN) {
                unsigned code = (unsigned)sym - 256;
                unsigned len = s_lengthBase[code] + r.Read(s_extraBitsLength[code]) + minLength;
                int dc = dist.Decode(&r);
                if ((unsigned)dc >= CMP_DISTANCE_CODES_USED)
                    return false;
                size_t distance = CmpDistanceBase((unsigned)dc) + r.Read(s_extraBitsDistance[dc]) + 1;
                size_t room = (size_t)(end - o);
                if (distance > (size_t)(o - out) || len > room)
                    return false;
                CopyWindow(o, distance, len, room - len);
                o += len;
            } else {
                unsigned code = (unsigned)sym - CMP_LITLEN_PLAIN;
                unsigned len = s_lengthBase[code] + r.Read(s_extraBitsLength[code]) + minLengthDelta;
                int e = deltaDist.Decode(&r);
                if (e < 0)
                    return false;
                unsigned m = (unsigned)e >> 1;
                int64_t magnitude = CmpDistanceBase(m) + r.Read(s_extraBitsDistanceDelta[e]);
                int64_t v = (e & 1) ? -magnitude : magnitude;
                int64_t source = (int64_t)(o - out) + predictedLead + v;
                if (source < 0 || source + len > (int64_t)oldBytes || len > (size_t)(end - o))
                    return false;
                memcpy(o, old + source, len);
                o += len;
                int64_t jump = source - lastSource;
                if (jump > (int64_t)(minLengthDelta + 255) || jump < -(int64_t)(minLengthDelta + 255))
                    ;  // the prediction advances by the length: lead unchanged
                else
                    predictedLead = source + len - (int64_t)(o - out);
                lastSource = source;
            }
        }
        reader = r;
        if (reader.Overrun())
            return false;
    }
    return !reader.Overrun();
}

bool DictDecodePlain(uint8_t* out, unsigned outBytes, const uint8_t* data, unsigned dataBytes, const uint8_t* old,
                     unsigned oldBytes) {
    return DictDecode(out, outBytes, data, dataBytes, old, oldBytes);
}

__attribute__((target("bmi2"))) bool DictDecodeBmi2(uint8_t* out, unsigned outBytes, const uint8_t* data,
                                                    unsigned dataBytes, const uint8_t* old, unsigned oldBytes) {
    return DictDecode(out, outBytes, data, dataBytes, old, oldBytes);
}

bool DictHasBmi2() {
    unsigned a, b, c, d;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_BMI2) != 0;
}

typedef bool (*DictDecoder)(uint8_t* out, unsigned outBytes, const uint8_t* data, unsigned dataBytes,
                            const uint8_t* old, unsigned oldBytes);

const DictDecoder s_dictDecoders[2] = {DictDecodePlain, DictDecodeBmi2};

bool DictDecodeChoose(uint8_t* out, unsigned outBytes, const uint8_t* data, unsigned dataBytes, const uint8_t* old,
                      unsigned oldBytes);
std::atomic<DictDecoder> s_dictDecoder{DictDecodeChoose};

unsigned DictTopLevel() {
    static const unsigned level = DictHasBmi2() ? 1 : 0;
    return level;
}

// The decoder in use starts as the chooser, so that a stream decoded before
// this file's static initialisation still finds one.
bool DictDecodeChoose(uint8_t* out, unsigned outBytes, const uint8_t* data, unsigned dataBytes, const uint8_t* old,
                      unsigned oldBytes) {
    const DictDecoder decoder = s_dictDecoders[DictTopLevel()];
    s_dictDecoder.store(decoder, std::memory_order_relaxed);
    return decoder(out, outBytes, data, dataBytes, old, oldBytes);
}

}  // namespace

unsigned CmpDictLimitDecoder(unsigned level) {
    level = level < DictTopLevel() ? level : DictTopLevel();
    s_dictDecoder.store(s_dictDecoders[level], std::memory_order_relaxed);
    return level;
}

bool CmpDictDecompress(uint8_t* out, unsigned outBytes, const uint8_t* data, unsigned dataBytes,
                       const uint8_t* old, unsigned oldBytes) {
    return s_dictDecoder.load(std::memory_order_relaxed)(out, outBytes, data, dataBytes, old, oldBytes);
}
