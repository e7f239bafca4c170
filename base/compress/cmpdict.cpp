// LZ layer: hash-chain match finders with lazy matching, the block writer,
// and the decoder of the coded form.
#include "base/compress/cmpdict.h"

#include <string.h>

#include <array>

#include "base/compress/cmpapi.h"
#include "base/compress/cmphuff.h"
#include "base/compress/cmpio.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/mathutil.h"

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

// Classes of distances below 32.
const uint8_t s_distanceClassSmall[32] = {
    0, 1, 2, 3, 4, 4, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9,
};

}  // namespace

unsigned CmpDistanceClass(uint32_t d) {
    if (d < 32)
        return s_distanceClassSmall[d];
    unsigned b = MathHighBitPos(d);
    return 2 * b + ((d >> (b - 1)) & 1);
}

//===========================================================================
// Encoder
//===========================================================================
namespace {

enum : uint32_t {
    NONE = 0xFFFFFFFF,
    WINDOW_HASH_BITS = 15,
    WINDOW_HASH_SIZE = 1u << WINDOW_HASH_BITS,
    WINDOW_MASK = CMP_WINDOW_SIZE - 1,
    DELTA_HASH_BITS = 18,
    DELTA_HASH_SIZE = 1u << DELTA_HASH_BITS,
    MAX_MATCH = MIN_LENGTH + CMP_MAX_LENGTH_OFFSET,              // 258
    MAX_MATCH_DELTA = MIN_LENGTH_DELTA + CMP_MAX_LENGTH_OFFSET,  // 261
    MAX_CANDIDATES = 256,
    CANDIDATE_STEP = 64,
    GOOD_LENGTH = 9,         // a step of candidates ends the walk beyond this
    GOOD_LENGTH_DELTA = 12,
    BLOCK_CUT_SCORE = 5120,
    MAX_DELTA_OFFSET = 0x7FFFFFFF,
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
    uint32_t Hash3(const uint8_t* p) const {
        return (m_mix[p[0]] + m_mix[p[1]] + m_mix[p[2]]) & (WINDOW_HASH_SIZE - 1);
    }
    uint32_t Hash6(const uint8_t* p) const {
        return (m_mix[p[0]] + m_mix[p[1]] + m_mix[p[2]] + m_mix[p[3]] + m_mix[p[4]] + m_mix[p[5]]) &
               (DELTA_HASH_SIZE - 1);
    }
    void Insert(uint32_t p) {
        if (m_n - p < MIN_LENGTH)
            return;
        uint32_t h = Hash3(m_src + p);
        m_chain[p & WINDOW_MASK] = m_head[h];
        m_head[h] = p;
    }
    unsigned FindWindow(uint32_t p, uint32_t* where) const;
    unsigned FindDelta(uint32_t p, uint32_t* where) const;
    Match FindMatch(uint32_t p) const;

    void EmitLiteral(uint8_t byte);
    void EmitMatch(const Match& m, uint32_t p);
    void EndSymbol();
    void WriteBlock();

    CmpBitWriter m_writer;
    const uint8_t* m_src;
    uint32_t m_n;
    const uint8_t* m_old;
    uint32_t m_oldBytes;
    bool m_delta;
    const unsigned* m_mix = g_hashMixTable;

    uint32_t* m_head = nullptr;
    uint32_t* m_chain = nullptr;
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

    // Delta prediction: the predicted old position and the source of the
    // previous delta match.
    int64_t m_predicted = 0;
    int64_t m_lastSource = 0;
};

DictEncoder::~DictEncoder() {
    FREE(m_head);
    FREE(m_chain);
    FREE(m_deltaHead);
    FREE(m_deltaChain);
    FREE(m_symbols);
    FREE(m_distances);
}

unsigned DictEncoder::FindWindow(uint32_t p, uint32_t* where) const {
    uint32_t left = m_n - p;
    if (left < MIN_LENGTH)
        return 0;
    unsigned maxLen = left < MAX_MATCH ? left : MAX_MATCH;
    const uint8_t* cur = m_src + p;
    unsigned best = 0;
    unsigned tried = 0;
    for (uint32_t cand = m_head[Hash3(cur)]; cand != NONE && cand < p && p - cand <= CMP_WINDOW_SIZE;) {
        const uint8_t* c = m_src + cand;
        if (c[best] == cur[best] && c[0] == cur[0] && c[1] == cur[1] && c[2] == cur[2]) {
            unsigned len = 3 + MatchLength(c + 3, cur + 3, maxLen - 3);
            if (len > best) {
                best = len;
                *where = p - cand - 1;
                if (best >= maxLen)
                    break;
            }
        }
        if (++tried >= MAX_CANDIDATES || (tried % CANDIDATE_STEP == 0 && best > GOOD_LENGTH))
            break;
        uint32_t next = m_chain[cand & WINDOW_MASK];
        if (next >= cand)
            break;
        cand = next;
    }
    return best;
}

unsigned DictEncoder::FindDelta(uint32_t p, uint32_t* where) const {
    uint32_t left = m_n - p;
    if (left < MIN_LENGTH_DELTA)
        return 0;
    unsigned maxLen = left < MAX_MATCH_DELTA ? left : MAX_MATCH_DELTA;
    const uint8_t* cur = m_src + p;
    unsigned best = 0;
    unsigned tried = 0;
    for (uint32_t cand = m_deltaHead[Hash6(cur)]; cand != NONE;) {
        uint32_t room = m_oldBytes - cand;
        unsigned limit = room < maxLen ? room : maxLen;
        const uint8_t* c = m_old + cand;
        if (best < limit && c[best] == cur[best] && memcmp(c, cur, MIN_LENGTH_DELTA) == 0) {
            unsigned len = MIN_LENGTH_DELTA + MatchLength(c + MIN_LENGTH_DELTA, cur + MIN_LENGTH_DELTA,
                                                          limit - MIN_LENGTH_DELTA);
            if (len > best) {
                best = len;
                *where = cand;
                if (best >= maxLen)
                    break;
            }
        }
        if (++tried >= MAX_CANDIDATES || (tried % CANDIDATE_STEP == 0 && best > GOOD_LENGTH_DELTA))
            break;
        uint32_t next = m_deltaChain[cand];
        if (next >= cand)
            break;
        cand = next;
    }
    return best;
}

Match DictEncoder::FindMatch(uint32_t p) const {
    Match m;
    uint32_t where = 0;
    unsigned len = FindWindow(p, &where);
    if (len >= MIN_LENGTH) {
        m.length = len;
        m.where = where;
    }
    if (m_delta) {
        len = FindDelta(p, &where);
        if (len >= MIN_LENGTH_DELTA && len > m.length) {
            m.length = len;
            m.delta = true;
            m.where = where;
        }
    }
    return m;
}

void DictEncoder::EmitLiteral(uint8_t byte) {
    m_symbols[m_count] = byte;
    ++m_freqLit[byte];
    ++m_predicted;
    EndSymbol();
}

void DictEncoder::EmitMatch(const Match& m, uint32_t p) {
    if (!m.delta) {
        unsigned offset = m.length - MIN_LENGTH;
        unsigned code = s_codeLength[offset];
        m_symbols[m_count] = (256 + code) | ((offset - s_lengthBase[code]) << 16);
        m_distances[m_count] = (int32_t)m.where;
        ++m_freqLit[256 + code];
        ++m_freqDist[CmpDistanceClass(m.where)];
        m_predicted += m.length;
    } else {
        int64_t v = (int64_t)m.where - m_predicted;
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
        if (jump > (int64_t)MAX_MATCH_DELTA || jump < -(int64_t)MAX_MATCH_DELTA)
            m_predicted += m.length;
        else
            m_predicted = source + m.length;
        m_lastSource = source;
    }
    ++m_matches;
    EndSymbol();
}

void DictEncoder::EndSymbol() {
    ++m_count;
    if (m_count % CMP_BLOCK_UNIT)
        return;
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

    for (unsigned i = 0; i < m_count && !m_writer.Overflowed(); ++i) {
        uint32_t s = m_symbols[i];
        unsigned sym = s & 0xFFFF;
        m_writer.Write(codeLit[sym], lenLit[sym]);
        if (sym < 256)
            continue;
        if (sym < CMP_LITLEN_PLAIN) {
            unsigned code = sym - 256;
            m_writer.Write(s >> 16, s_extraBitsLength[code]);
            uint32_t d = (uint32_t)m_distances[i];
            unsigned dc = CmpDistanceClass(d);
            m_writer.Write(codeDist[dc], lenDist[dc]);
            m_writer.Write(d - CmpDistanceBase(dc), s_extraBitsDistance[dc]);
        } else {
            unsigned code = sym - CMP_LITLEN_PLAIN;
            m_writer.Write(s >> 16, s_extraBitsLength[code]);
            int32_t v = m_distances[i];
            uint32_t magnitude = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
            unsigned m = CmpDistanceClass(magnitude);
            unsigned e = 2 * m + (v <= 0 ? 1 : 0);
            m_writer.Write(codeDelta[e], lenDelta[e]);
            m_writer.Write(magnitude - CmpDistanceBase(m), s_extraBitsDistanceDelta[e]);
        }
    }

    m_count = 0;
    m_matches = 0;
    m_matchesChecked = 0;
    memset(m_freqLit, 0, sizeof(m_freqLit));
    memset(m_freqDist, 0, sizeof(m_freqDist));
    memset(m_freqDelta, 0, sizeof(m_freqDelta));
}

unsigned DictEncoder::Run() {
    m_head = (uint32_t*)ALLOC(WINDOW_HASH_SIZE * sizeof(uint32_t), 0);
    m_chain = (uint32_t*)ALLOC(CMP_WINDOW_SIZE * sizeof(uint32_t), 0);
    memset(m_head, 0xFF, WINDOW_HASH_SIZE * sizeof(uint32_t));
    m_symbols = (uint32_t*)ALLOC(CMP_BLOCK_MAX * sizeof(uint32_t), 0);
    m_distances = (int32_t*)ALLOC(CMP_BLOCK_MAX * sizeof(int32_t), 0);
    memset(m_freqLit, 0, sizeof(m_freqLit));
    memset(m_freqDist, 0, sizeof(m_freqDist));
    memset(m_freqDelta, 0, sizeof(m_freqDelta));

    if (m_delta) {
        m_deltaHead = (uint32_t*)ALLOC(DELTA_HASH_SIZE * sizeof(uint32_t), 0);
        memset(m_deltaHead, 0xFF, DELTA_HASH_SIZE * sizeof(uint32_t));
        m_deltaChain = (uint32_t*)ALLOC(((size_t)m_oldBytes + 1) * sizeof(uint32_t), 0);
        for (uint32_t g = 0; (uint64_t)g + MIN_LENGTH_DELTA <= m_oldBytes; ++g) {
            uint32_t h = Hash6(m_old + g);
            m_deltaChain[g] = m_deltaHead[h];
            m_deltaHead[h] = g;
        }
    }

    m_writer.Write(m_delta ? CMP_METHOD_DELTA : CMP_METHOD_PLAIN, 4);
    m_writer.Write(MIN_LENGTH - 1, 4);
    if (m_delta)
        m_writer.Write(MIN_LENGTH_DELTA - 1, 4);

    // Lazy matching by one position: a match found at p waits while the
    // match at p + 1 is looked up; a longer one there wins.
    Match pending;
    uint32_t p = 0;
    while (p < m_n && !m_writer.Overflowed()) {
        Match m = FindMatch(p);
        Insert(p);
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
            for (uint32_t q = p + 1; q < end; ++q)
                Insert(q);
            p = end;
            continue;
        }
        if (m.length)
            pending = m;
        else
            EmitLiteral(m_src[p]);
        ++p;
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
    } else if (distance == 1) {
        memset(out, *src, len);
    } else {
        for (unsigned i = 0; i < len; ++i)
            out[i] = src[i];
    }
}

}  // namespace

bool CmpDictDecompress(uint8_t* out, unsigned outBytes, const uint8_t* data, unsigned dataBytes,
                       const uint8_t* old, unsigned oldBytes) {
    CmpBitReader reader(data, dataBytes);
    unsigned method = reader.Read(4);
    if (method != CMP_METHOD_PLAIN && method != CMP_METHOD_DELTA)
        return false;
    bool delta = method == CMP_METHOD_DELTA;
    unsigned minLength = reader.Read(4) + 1;
    unsigned minLengthDelta = delta ? reader.Read(4) + 1 : 0;
    unsigned litCount = delta ? CMP_LITLEN_DELTA : CMP_LITLEN_PLAIN;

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
        while (symbols-- && o < end) {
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
