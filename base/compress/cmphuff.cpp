// Code tables: reading, writing, decoding and building code lengths.
#include "base/compress/cmphuff.h"

#include <string.h>

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// Byte values of the run-byte code by code length (3..15); every other byte
// value has length 16.
const uint8_t s_runLen3[] = {8, 9, 10};
const uint8_t s_runLen4[] = {0, 7, 11, 12};
const uint8_t s_runLen5[] = {6, 41, 42, 224};
const uint8_t s_runLen6[] = {4, 5, 32, 40, 43, 44, 64, 74};
const uint8_t s_runLen7[] = {3, 13, 37, 38, 39, 72, 73};
const uint8_t s_runLen8[] = {36, 71, 75, 76, 105, 106};
const uint8_t s_runLen9[] = {35, 70, 96, 99, 103, 104, 136, 137, 160, 232};
const uint8_t s_runLen10[] = {1, 2, 45, 67, 68, 69, 101, 102, 128, 135, 138, 168, 169, 192, 201, 233};
const uint8_t s_runLen11[] = {14, 77, 100, 107, 108, 132, 133, 139, 164, 165, 170, 200, 229};
const uint8_t s_runLen12[] = {131, 134, 166, 167, 199, 202, 231};
const uint8_t s_runLen13[] = {34, 46, 140, 196, 228, 230};
const uint8_t s_runLen14[] = {78, 109, 198, 236};
const uint8_t s_runLen15[] = {15, 16, 17, 141, 171, 172, 204, 234};

struct RunLengthList {
    const uint8_t* values;
    unsigned count;
    unsigned length;
};
#define RUN_LIST(n) {s_runLen##n, sizeof(s_runLen##n), n}
const RunLengthList s_runLists[] = {
    RUN_LIST(3),  RUN_LIST(4),  RUN_LIST(5),  RUN_LIST(6),  RUN_LIST(7),  RUN_LIST(8),  RUN_LIST(9),
    RUN_LIST(10), RUN_LIST(11), RUN_LIST(12), RUN_LIST(13), RUN_LIST(14), RUN_LIST(15),
};
#undef RUN_LIST

// The fixed run-byte code, built once.
struct RunCode {
    uint8_t lengths[256];
    uint32_t codes[256];
    CmpHuffDecoder decoder;

    RunCode() {
        memset(lengths, 16, sizeof(lengths));
        for (const RunLengthList& list : s_runLists)
            for (unsigned i = 0; i < list.count; ++i)
                lengths[list.values[i]] = (uint8_t)list.length;
        CmpHuffMakeCodes(lengths, 256, codes);
        bool built = decoder.Build(lengths, 256);
        ASSERT(built);
    }
};

const RunCode& GetRunCode() {
    static const RunCode s_runCode;
    return s_runCode;
}

}  // namespace

bool CmpHuffDecoder::Build(const uint8_t* lengths, unsigned count) {
    m_longCount = 0;
    if (count > CMP_MAX_SYMBOLS)
        return false;

    unsigned lengthCount[CMP_MAX_CODE_BITS + 1] = {};
    for (unsigned i = 0; i < count; ++i) {
        if (lengths[i] > CMP_MAX_CODE_BITS)
            return false;
        ++lengthCount[lengths[i]];
    }

    if (lengthCount[0] == count) {
        // No code at all: empty table, or the highest symbol with 0 bits.
        uint32_t entry = count ? (count - 1) : CMP_HUFF_LONG;
        for (unsigned i = 0; i < HASH_SIZE; ++i)
            m_fast[i] = entry;
        return true;
    }

    // Canonical first codes per length (uncomplemented); reject over-full
    // code spaces.
    uint64_t first[CMP_MAX_CODE_BITS + 1] = {};
    unsigned offset[CMP_MAX_CODE_BITS + 1] = {};
    uint64_t code = 0;
    unsigned next = 0;
    for (unsigned bits = 1; bits <= CMP_MAX_CODE_BITS; ++bits) {
        code = (code + (bits > 1 ? lengthCount[bits - 1] : 0)) << 1;
        first[bits] = code;
        if (code + lengthCount[bits] > ((uint64_t)1 << bits))
            return false;
        offset[bits] = next;
        next += lengthCount[bits];
    }

    unsigned fill[CMP_MAX_CODE_BITS + 1];
    memcpy(fill, offset, sizeof(fill));
    for (unsigned sym = 0; sym < count; ++sym)
        if (lengths[sym])
            m_symbols[fill[lengths[sym]]++] = (uint16_t)sym;

    for (unsigned i = 0; i < HASH_SIZE; ++i)
        m_fast[i] = CMP_HUFF_LONG;
    for (unsigned bits = 1; bits <= HASH_BITS; ++bits) {
        for (unsigned j = 0; j < lengthCount[bits]; ++j) {
            uint32_t c = (uint32_t)(((uint64_t)1 << bits) - 1 - (first[bits] + j));
            uint32_t entry = m_symbols[offset[bits] + j] | (bits << 16);
            unsigned lo = c << (HASH_BITS - bits), hi = (c + 1) << (HASH_BITS - bits);
            for (unsigned k = lo; k < hi; ++k)
                m_fast[k] = entry;
        }
    }
    for (unsigned bits = HASH_BITS + 1; bits <= CMP_MAX_CODE_BITS; ++bits) {
        if (!lengthCount[bits])
            continue;
        LongCode& lc = m_long[m_longCount++];
        uint64_t lowest = ((uint64_t)1 << bits) - first[bits] - lengthCount[bits];
        lc.first = (uint32_t)(lowest << (32 - bits));
        lc.index = (uint32_t)(offset[bits] + ((uint64_t)1 << bits) - 1 - first[bits]);
        lc.length = bits;
    }
    return true;
}

bool CmpHuffReadTable(CmpBitReader* reader, CmpHuffDecoder* decoder, unsigned alphabetSize) {
    unsigned count = reader->Read(16);
    if (count > alphabetSize || count > CMP_MAX_SYMBOLS)
        return false;
    const CmpHuffDecoder& runs = GetRunCode().decoder;
    uint8_t lengths[CMP_MAX_SYMBOLS];
    unsigned left = count;
    while (left) {
        int b = runs.Decode(reader);
        if (b < 0)
            return false;
        unsigned n = ((unsigned)b >> 5) + 1;
        if (n > left)
            return false;
        left -= n;
        memset(lengths + left, b & 31, n);
    }
    return decoder->Build(lengths, count);
}

void CmpHuffBuildLengths(const uint32_t* freq, unsigned count, uint8_t* lengths) {
    ASSERT(count <= CMP_MAX_SYMBOLS);
    if (count > CMP_MAX_SYMBOLS)
        count = CMP_MAX_SYMBOLS;
    memset(lengths, 0, count);

    // Used symbols by frequency, then symbol: each leaf is the key
    // frequency << 16 | symbol, sorted in place.  (An insertion sort costs
    // tens of thousands of steps on the flat literal counts of data that do
    // not compress, once per block.)
    struct Leaf {
        uint32_t freq;
        uint16_t sym;
    };
    uint64_t keys[CMP_MAX_SYMBOLS];
    unsigned used = 0;
    for (unsigned sym = 0; sym < count; ++sym)
        if (freq[sym])
            keys[used++] = (uint64_t)freq[sym] << 16 | sym;
    if (used < 2)
        return;  // nothing, or one symbol sent with 0 bits
    std::sort(keys, keys + used);
    Leaf leaves[CMP_MAX_SYMBOLS];
    for (unsigned i = 0; i < used; ++i)
        leaves[i] = Leaf{(uint32_t)(keys[i] >> 16), (uint16_t)keys[i]};

    // Two-queue construction: leaves in order, internal nodes as made (their
    // weights never decrease).  Nodes 0..used-1 are leaves, used.. internal.
    uint64_t weight[2 * CMP_MAX_SYMBOLS];
    unsigned parent[2 * CMP_MAX_SYMBOLS];
    for (unsigned i = 0; i < used; ++i)
        weight[i] = leaves[i].freq;
    unsigned nextLeaf = 0, nextNode = used, made = used;
    auto take = [&]() -> unsigned {
        if (nextLeaf < used && (nextNode >= made || weight[nextLeaf] <= weight[nextNode]))
            return nextLeaf++;
        return nextNode++;
    };
    while (made < 2 * used - 1) {
        unsigned a = take();
        unsigned b = take();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
        ++made;
    }

    // Depths: the root is the last node; parents come after their children.
    unsigned depth[2 * CMP_MAX_SYMBOLS];
    unsigned root = made - 1;
    depth[root] = 0;
    for (unsigned i = root; i-- > 0;)
        depth[i] = depth[parent[i]] + 1;

    unsigned bits[CMP_MAX_SYMBOLS + 1] = {};
    unsigned maxBits = 0;
    for (unsigned i = 0; i < used; ++i) {
        ++bits[depth[i]];
        if (depth[i] > maxBits)
            maxBits = depth[i];
    }

    // Pull lengths beyond the limit back (ISO/IEC 10918-1 K.3): two codes of
    // the longest length become one a level up, and a shorter code splits
    // into two.  The code space stays exactly full.
    for (unsigned i = maxBits; i > CMP_MAX_CODE_BITS; --i) {
        while (bits[i]) {
            unsigned j = i - 2;
            while (j && !bits[j])
                --j;
            if (!j)
                break;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }

    // Shortest lengths to the most frequent symbols: the leaves run from the
    // least frequent up.
    unsigned leaf = 0;
    for (unsigned len = (maxBits < CMP_MAX_CODE_BITS ? maxBits : CMP_MAX_CODE_BITS); len >= 1; --len)
        for (unsigned n = bits[len]; n; --n)
            lengths[leaves[leaf++].sym] = (uint8_t)len;
}

void CmpHuffMakeCodes(const uint8_t* lengths, unsigned count, uint32_t* codes) {
    unsigned lengthCount[CMP_MAX_CODE_BITS + 1] = {};
    for (unsigned i = 0; i < count; ++i)
        ++lengthCount[lengths[i] & 31];
    uint64_t next[CMP_MAX_CODE_BITS + 1] = {};
    uint64_t code = 0;
    for (unsigned bits = 1; bits <= CMP_MAX_CODE_BITS; ++bits) {
        code = (code + (bits > 1 ? lengthCount[bits - 1] : 0)) << 1;
        next[bits] = code;
    }
    for (unsigned sym = 0; sym < count; ++sym) {
        unsigned len = lengths[sym] & 31;
        codes[sym] = len ? (uint32_t)((((uint64_t)1 << len) - 1) - next[len]++) : 0;
    }
}

void CmpHuffWriteTable(CmpBitWriter* writer, const uint8_t* lengths, const uint32_t* freq, unsigned count) {
    unsigned n = count;
    while (n && !freq[n - 1])
        --n;
    writer->Write(n, 16);
    const RunCode& runs = GetRunCode();
    while (n) {
        uint8_t len = lengths[n - 1];
        unsigned run = 1;
        while (run < 8 && run < n && lengths[n - 1 - run] == len)
            ++run;
        unsigned b = ((run - 1) << 5) | len;
        writer->Write(runs.codes[b], runs.lengths[b]);
        n -= run;
    }
}
