// Terrain layer data written for tests (see testterrainwriter.h).
#include "tests/support/testterrainwriter.h"

#include "tests/support/testmapwriter.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <queue>

// Builds terrain layers byte by byte in a packed and a plain form, plus a small DDS texture. The
// packed form goes through a shared bit writer: heights are cut into 32 x 32 chunks and 4 x 4
// groups, transformed, given Huffman lengths and canonical codes, then written behind the table
// that describes those codes. Table and codes must list symbols in the same order, or the stream
// decodes to other values. The two layer writers put tagged sections in a fixed order and fill
// empty inputs with defaults.
void TestTerrainBits::Put(unsigned n, uint32_t value) {
    for (unsigned i = n; i-- > 0;) {
        // A fresh zero byte starts at each multiple of 8 bits, so only set bits need writing.
        // Put(3, 5) on an empty writer leaves 0xA0.
        if (bitCount % 8 == 0)
            bytes.push_back(0);
        if ((value >> i) & 1)
            bytes.back() |= (uint8_t)(0x80 >> (bitCount % 8));
        ++bitCount;
    }
}

// Lengths {1, 2, 2} give codes 0, 2, 3: after length 1 the next code is 1, doubled to 2 for length
// 2. A symbol of length 0 keeps code 0 and uses up no code.
std::vector<uint32_t> TestTerrainCanonicalCodes(const std::vector<unsigned>& lengths) {
    std::vector<uint32_t> codes(lengths.size());
    uint32_t code = 0;
    for (unsigned L = 1; L <= 18; ++L) {
        for (size_t i = 0; i < lengths.size(); ++i)
            if (lengths[i] == L)
                codes[i] = code++;
        code *= 2;
    }
    return codes;
}

namespace {

// Position of the highest set bit plus one: 0 gives 0, 1 gives 1, 5 gives 3.
unsigned TestTerrainBitsFor(uint32_t v) {
    unsigned n = 0;
    while (v >> n)
        ++n;
    return n;
}

// Least significant byte first, whatever the byte order of the host.
void TestTerrainPutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

void TestTerrainPutF32(std::vector<uint8_t>* out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    TestTerrainPutU32(out, v);
}

void TestTerrainAppend(std::vector<uint8_t>* out, const std::vector<uint8_t>& more) {
    out->insert(out->end(), more.begin(), more.end());
}

// 4 x (a, b, c, d) from the four outputs of one inverse step.
void TestTerrainForwardStep(const int64_t o[4], int64_t out[4]) {
    out[0] = o[0] + o[1] + o[2] + o[3];
    out[1] = o[2] + o[3] - o[0] - o[1];
    out[2] = 2 * (o[1] - o[0]);
    out[3] = 2 * (o[3] - o[2]);
}

// The 16 coefficients of a group (rows j, columns i); false when not exact.
bool TestTerrainForward(const int32_t h[16], int32_t C[16]) {
    int64_t T[16], S[16];
    for (unsigned j = 0; j < 4; ++j) {
        const int64_t o[4] = {h[4 * j], h[4 * j + 1], h[4 * j + 2], h[4 * j + 3]};
        TestTerrainForwardStep(o, &T[4 * j]);
    }
    for (unsigned k = 0; k < 4; ++k) {
        const int64_t o[4] = {T[k], T[4 + k], T[8 + k], T[12 + k]};
        int64_t r[4];
        TestTerrainForwardStep(o, r);
        for (unsigned m = 0; m < 4; ++m)
            S[4 * m + k] = r[m];
    }
    for (unsigned k = 0; k < 16; ++k) {
        // Two passes, each scaled by 4, make S 16 times the coefficients, so a remainder means no
        // integer coefficient reproduces the heights. Sixteen heights of 5 give S[0] = 80, hence
        // C[0] = 5 and zeros elsewhere.
        if (S[k] % 16)
            return false;
        C[k] = (int32_t)(S[k] / 16);
    }
    return true;
}

// Huffman code lengths from frequencies (a plain merge of the two rarest).
std::map<uint16_t, unsigned> TestTerrainHuffLengths(const std::map<uint16_t, unsigned>& freq) {
    std::map<uint16_t, unsigned> len;
    // A lone symbol would never be merged and would keep length 0, which the table cannot list, so
    // it gets one bit.
    if (freq.size() == 1) {
        len[freq.begin()->first] = 1;
        return len;
    }
    struct Node {
        uint64_t weight;
        std::vector<uint16_t> symbols;
    };
    // The comparison is reversed because priority_queue puts its largest element on top; this way
    // the rarest node comes out first.
    auto cmp = [](const Node& a, const Node& b) { return a.weight > b.weight; };
    std::priority_queue<Node, std::vector<Node>, decltype(cmp)> q(cmp);
    for (auto& f : freq) {
        q.push({f.second, {f.first}});
        len[f.first] = 0;
    }
    // Each merge puts all symbols of both nodes one level deeper. Weights 5, 2, 1 merge 1 with 2,
    // then 3 with 5, giving lengths 1, 2, 2.
    while (q.size() > 1) {
        Node a = q.top();
        q.pop();
        Node b = q.top();
        q.pop();
        for (uint16_t s : a.symbols)
            ++len[s];
        for (uint16_t s : b.symbols)
            ++len[s];
        a.symbols.insert(a.symbols.end(), b.symbols.begin(), b.symbols.end());
        q.push({a.weight + b.weight, a.symbols});
    }
    return len;
}

}  // namespace

void TestTerrainPutTable(TestTerrainBits* bits, const std::vector<uint16_t>& symbols,
                         const std::vector<unsigned>& lengths) {
    // Indexed by code length, so lengths must not exceed 18.
    unsigned counts[19] = {};
    for (unsigned L : lengths)
        ++counts[L];
    // Starting at 1 keeps the width below from going under one bit. A largest count of 5 needs 3
    // bits, so c is 2.
    unsigned maxCount = 1;
    for (unsigned L = 1; L <= 18; ++L)
        maxCount = std::max(maxCount, counts[L]);
    const unsigned c = TestTerrainBitsFor(maxCount) - 1;
    bits->Put(8, c);
    for (unsigned L = 1; L <= 18; ++L)
        bits->Put(c + 1, counts[L]);
    // Within one length the symbols keep their list order, the same order in which the canonical
    // codes are handed out.
    for (unsigned L = 1; L <= 18; ++L)
        for (size_t i = 0; i < symbols.size(); ++i)
            if (lengths[i] == L)
                bits->Put(10, symbols[i]);
}

std::vector<uint8_t> TestTerrainHeightStream(const uint32_t dims[2], const std::vector<int32_t>& heights,
                                             unsigned minFlatLength) {
    TestTerrainBits bits;
    // Only whole chunks are written, so both sides should be multiples of 32.
    for (uint32_t cy = 0; cy < dims[1] / 32; ++cy) {
        for (uint32_t cx = 0; cx < dims[0] / 32; ++cx) {
            std::vector<std::vector<int32_t>> groups;
            for (unsigned gy = 0; gy < 8; ++gy) {
                for (unsigned gx = 0; gx < 8; ++gx) {
                    int32_t h[16], C[16];
                    for (unsigned j = 0; j < 4; ++j)
                        for (unsigned i = 0; i < 4; ++i)
                            h[4 * j + i] = heights[(size_t)(cy * 32 + gy * 4 + j) * dims[0] + cx * 32 + gx * 4 + i];
                    // One inexact group discards the whole stream, including chunks already
                    // written.
                    if (!TestTerrainForward(h, C))
                        return {};
                    groups.push_back(std::vector<int32_t>(C, C + 16));
                }
            }
            int32_t min0 = groups[0][0], max0 = min0, minEsc = 0, maxEsc = 0;
            bool anyEsc = false;
            std::map<uint16_t, unsigned> freq;
            for (auto& g : groups) {
                min0 = std::min(min0, g[0]);
                max0 = std::max(max0, g[0]);
                // Coefficient 0 is left out of the Huffman statistics; it is stored as a plain
                // offset from the chunk's minimum.
                for (unsigned k = 1; k < 16; ++k) {
                    // Adding 512 maps -512..510 to symbols 0..1022. 511 would become 1023, the
                    // symbol that marks an escape, so it is escaped too.
                    if (g[k] >= -512 && g[k] <= 510) {
                        ++freq[(uint16_t)(g[k] + 512)];
                    } else {
                        ++freq[1023];
                        // The first escaped value sets both bounds; comparing it with the initial
                        // 0 would widen the range wrongly.
                        minEsc = anyEsc ? std::min(minEsc, g[k]) : g[k];
                        maxEsc = anyEsc ? std::max(maxEsc, g[k]) : g[k];
                        anyEsc = true;
                    }
                }
            }
            std::map<uint16_t, unsigned> len;
            if (minFlatLength) {
                // Equal lengths must still tell all symbols apart: 5 symbols need codes 0 to 4, so
                // at least 3 bits. minFlatLength is limited to 18 by the table.
                unsigned L = std::max(minFlatLength, TestTerrainBitsFor((uint32_t)freq.size() - 1));
                for (auto& f : freq)
                    len[f.first] = L;
            } else {
                // A chunk has 64 x 15 = 960 coded coefficients, too few for a Huffman code longer
                // than 13 bits, so the table's limit of 18 holds.
                len = TestTerrainHuffLengths(freq);
            }
            std::vector<uint16_t> symbols;
            std::vector<unsigned> lengths;
            for (auto& l : len) {
                symbols.push_back(l.first);
                lengths.push_back(l.second);
            }
            // Canonical order: by length, then as listed.
            std::vector<size_t> order(symbols.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // The map lists symbols in ascending order and the stable sort keeps that within a
            // length, so table and codes agree.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lengths[a] < lengths[b]; });
            std::vector<uint16_t> sortedSymbols;
            std::vector<unsigned> sortedLengths;
            for (size_t i : order) {
                sortedSymbols.push_back(symbols[i]);
                sortedLengths.push_back(lengths[i]);
            }
            const std::vector<uint32_t> codes = TestTerrainCanonicalCodes(sortedLengths);
            std::map<uint16_t, std::pair<uint32_t, unsigned>> codeOf;
            for (size_t i = 0; i < sortedSymbols.size(); ++i)
                codeOf[sortedSymbols[i]] = {codes[i], sortedLengths[i]};
            // The field holds the width less one in 4 bits, so widths run from 1 to 16. Equal
            // offsets still take one bit; a spread of 30 takes 5.
            const unsigned width0 = std::max(1u, TestTerrainBitsFor((uint32_t)(max0 - min0)));
            const unsigned width1 = std::max(1u, TestTerrainBitsFor((uint32_t)(maxEsc - minEsc)));
            // Stored as 16-bit two's complement, so -100 is written as 0xFF9C; the minimum has to
            // fit that range.
            bits.Put(16, (uint16_t)(int16_t)min0);
            bits.Put(4, width0 - 1);
            bits.Put(16, (uint16_t)(int16_t)minEsc);
            bits.Put(4, width1 - 1);
            bits.Align();
            TestTerrainPutTable(&bits, sortedSymbols, sortedLengths);
            for (auto& g : groups) {
                bits.Put(width0, (uint32_t)(g[0] - min0));
                for (unsigned k = 1; k < 16; ++k) {
                    const bool esc = !(g[k] >= -512 && g[k] <= 510);
                    const auto& cl = codeOf[esc ? 1023 : (uint16_t)(g[k] + 512)];
                    bits.Put(cl.second, cl.first);
                    // An escape is the code of 1023 followed by the raw distance from the smallest
                    // escaped value.
                    if (esc)
                        bits.Put(width1, (uint32_t)(g[k] - minEsc));
                }
            }
            // Padding makes the next chunk's header start on a byte boundary.
            bits.Align();
        }
    }
    return bits.bytes;
}

std::vector<uint8_t> TestTerrainPackedList(const std::vector<uint8_t>& values) {
    TestTerrainBits bits;
    bits.Put(8, (uint32_t)values.size());
    // An empty list is the zero count alone, with no width field.
    if (values.empty())
        return bits.bytes;
    // Starting at 1 gives a list of zeros a width of one bit. For {0, 3, 5} the width is 3, and 8
    // + 3 + 9 = 20 bits are padded to 3 bytes.
    uint8_t top = 1;
    for (uint8_t v : values)
        top = std::max(top, v);
    const unsigned w = TestTerrainBitsFor(top);
    bits.Put(3, w);
    for (uint8_t v : values)
        bits.Put(w, v);
    bits.Align();
    return bits.bytes;
}

std::vector<uint8_t> TestTerrainShadowRow(unsigned widthBits, const std::vector<unsigned>& ones) {
    std::vector<bool> row(widthBits, false);
    for (unsigned i : ones)
        row[i] = true;
    std::vector<uint8_t> out;
    // A byte of 255 stands for 254 bits with the run going on; the last byte is 1 to 254. A run of
    // 300 becomes 255, 46, and one of 254 a single byte. n must not be 0, as n - 1 would wrap.
    auto run = [&](unsigned n) {
        for (unsigned k = 0; k < (n - 1) / 254; ++k)
            out.push_back(255);
        out.push_back((uint8_t)(n - (n - 1) / 254 * 254));
    };
    // Runs alternate, starting with clear bits. A row whose first bit is set therefore opens with
    // a run of 0; later runs are never empty.
    bool value = false;
    unsigned i = 0;
    while (i < widthBits) {
        unsigned n = 0;
        while (i + n < widthBits && row[i + n] == value)
            ++n;
        if (n)
            run(n);
        else
            out.push_back(0);
        i += n;
        value = !value;
    }
    return out;
}

namespace {

std::vector<uint8_t> TestTerrainOrZero(const std::vector<uint8_t>& v, size_t n) {
    return v.empty() ? std::vector<uint8_t>(n, 0) : v;
}

void TestTerrainShadowRecords(std::vector<uint8_t>* out, size_t chunks,
                              const std::vector<std::vector<uint8_t>>& data, bool clearDarkTiles = false) {
    for (size_t c = 0; c < chunks; ++c) {
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& d = c < data.size() ? data[c] : none;
        TestTerrainPutU32(out, (uint32_t)d.size());
        TestTerrainAppend(out, d);
        // The byte is the chunk index modulo 256, so each record shows which chunk it belongs to.
        out->insert(out->end(), 128, clearDarkTiles ? (uint8_t)0 : (uint8_t)c);
    }
}

}  // namespace

std::vector<uint8_t> TestTerrainStripped::Bytes() const {
    const size_t n = (size_t)dims[0] * dims[1];
    std::vector<uint8_t> out;
    TestTerrainPutU32(&out, 0x87821134);
    TestTerrainPutU32(&out, 17);
    out.push_back(0);
    // Low to high: viewCode in 6 bits, 2 in the next two, 96 in the second byte, then the chunk
    // rows and columns less one. The default 32 x 32 layer gives 0x0000608A. viewCode must stay
    // below 64 and each side at least 32.
    TestTerrainPutU32(&out, viewCode | 2u << 6 | 96u << 8 | (dims[1] / 32 - 1) << 16 | (dims[0] / 32 - 1) << 24);
    out.push_back(angleCode);
    out.push_back((uint8_t)shadowColor);
    out.push_back((uint8_t)(shadowColor >> 8));
    out.push_back(ambientCode);
    out.push_back(diffuseCode);
    out.push_back(1);
    TestTerrainAppend(&out, TestTerrainHeightStream(dims, heights.empty() ? std::vector<int32_t>(n, 0) : heights));
    out.push_back(2);
    TestTerrainAppend(&out, TestTerrainOrZero(tiles, n));
    out.push_back(4);
    TestTerrainAppend(&out, TestTerrainPackedList(tileTypes));
    out.push_back(5);
    TestTerrainAppend(&out, TestTerrainPackedList(tileAttributes));
    out.push_back(3);
    // One variation byte for every four tiles.
    TestTerrainAppend(&out, TestTerrainOrZero(variations, n / 4));
    out.push_back(7);
    TestTerrainShadowRecords(&out, n / 1024, shadowData, clearDarkTiles);
    if (shiny) {
        // Tag 3 appears a second time here, after the shadows; its position tells it from the
        // variations.
        out.push_back(3);
        out.push_back(0);
        for (float f : {2.0f, 3.0f, 4.0f, 0.5f})
            TestTerrainPutF32(&out, f);
    }
    out.push_back(255);
    return out;
}

std::vector<uint8_t> TestTerrainBloated::Bytes() const {
    const size_t n = (size_t)dims[0] * dims[1];
    std::vector<uint8_t> out;
    // Wraps a payload as a sub-chunk and appends it at once, so p can be reused as long as it is
    // reset before each section.
    auto sub = [&](uint8_t tag, const std::vector<uint8_t>& payload) {
        TestTerrainAppend(&out, TestMapSubChunk(2, tag, payload));
    };
    TestTerrainPutU32(&out, 0x87821134);
    TestTerrainPutU32(&out, 17);
    std::vector<uint8_t> p;
    TestTerrainPutU32(&p, dims[0]);
    TestTerrainPutU32(&p, dims[1]);
    TestTerrainPutF32(&p, viewDistance);
    TestTerrainPutF32(&p, angle);
    p.push_back((uint8_t)shadowColor);
    p.push_back((uint8_t)(shadowColor >> 8));
    TestTerrainPutF32(&p, ambient);
    TestTerrainPutF32(&p, diffuse);
    sub(0, p);
    p.clear();
    for (size_t i = 0; i < n; ++i)
        TestTerrainPutF32(&p, heights.empty() ? -100.0f : heights[i]);
    sub(1, p);
    sub(2, TestTerrainOrZero(tiles, n));
    // assign drops the previous section's bytes and leaves just the count in front of the list.
    p.assign(1, (uint8_t)tileTypes.size());
    TestTerrainAppend(&p, tileTypes);
    sub(4, p);
    p.assign(1, (uint8_t)tileAttributes.size());
    TestTerrainAppend(&p, tileAttributes);
    sub(5, p);
    sub(3, TestTerrainOrZero(variations, n / 4));
    sub(9, TestTerrainOrZero(intensity, n));
    p.clear();
    TestTerrainShadowRecords(&p, n / 1024, shadowData);
    sub(7, p);
    if (shiny) {
        p.assign(1, 0);
        for (float f : {2.0f, 3.0f, 4.0f, 0.5f})
            TestTerrainPutF32(&p, f);
        sub(3, p);
    }
    // Clearing end yields a layer without its closing sub-chunk.
    if (end)
        sub(255, {});
    return out;
}

std::vector<uint8_t> TestTerrainTileDds(unsigned width, unsigned height,
                                        const std::function<void(unsigned, unsigned, uint8_t*)>& fill, bool dxt1) {
    // DXT textures are stored in 4 x 4 texel blocks, so sides should be multiples of 4; a
    // remainder is dropped.
    const unsigned blockBytes = dxt1 ? 8 : 16, bw = width / 4, bh = height / 4;
    // The 4-byte magic and the 124-byte DDS header; fields not set below stay 0.
    std::vector<uint8_t> f(128, 0);
    auto put32 = [&](unsigned at, uint32_t v) {
        for (unsigned i = 0; i < 4; ++i)
            f[at + i] = (uint8_t)(v >> (8 * i));
    };
    memcpy(f.data(), "DDS ", 4);
    put32(4, 124);
    put32(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);
    put32(12, height);
    put32(16, width);
    // Size of the one level in bytes: 256 x 128 in DXT1 is 64 x 32 x 8 = 16384.
    put32(20, bw * bh * blockBytes);
    put32(28, 1);
    put32(76, 32);
    put32(80, 0x4);
    memcpy(f.data() + 84, dxt1 ? "DXT1" : "DXT3", 4);
    put32(108, 0x1000);
    std::vector<uint8_t> block(blockBytes);
    for (unsigned by = 0; by < bh; ++by)
        for (unsigned bx = 0; bx < bw; ++bx) {
            // The buffer is shared by all calls, so bytes that fill leaves alone keep the previous
            // block's values.
            fill(bx, by, block.data());
            f.insert(f.end(), block.begin(), block.end());
        }
    return f;
}
