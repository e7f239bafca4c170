// Block compression: round trips, hand-made streams, corrupt and random input.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/compress/cmpdict.h"
#include "base/compress/cmphuff.h"
#include "base/compress/cmpio.h"
#include "base/rtl/log.h"
#include "support/testsupport.h"

namespace {

typedef std::vector<uint8_t> Bytes;

struct Rng {
    uint32_t x;
    explicit Rng(uint32_t seed) : x(seed ? seed : 1) {}
    uint32_t Next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

Bytes MakeText(size_t n, uint32_t seed) {
    static const char* const words[] = {
        "the",   "quick",  "brown",   "fox",     "jumps", "over",    "lazy",     "dog",     "guild",
        "party", "mission", "outpost", "district", "skill", "armor",  "weapon",   "travel", "merchant",
        "of",    "and",    "to",      "in",      "a",     "with",    "Halcyra",  "north",  "gate",
    };
    Rng rng(seed);
    std::string s;
    while (s.size() < n) {
        s += words[rng.Below(sizeof(words) / sizeof(words[0]))];
        uint32_t r = rng.Below(20);
        s += r == 0 ? ".\r\n" : r == 1 ? ", " : " ";
    }
    return Bytes(s.begin(), s.begin() + n);
}

Bytes MakeBinary(size_t n, uint32_t seed) {
    // Records of counters, small values and floats, as a table file holds.
    Rng rng(seed);
    Bytes b;
    uint32_t id = 1000;
    while (b.size() < n) {
        uint32_t rec[4] = {id++, rng.Below(16), rng.Below(3) ? 0u : rng.Next(), 0x3F800000u + (rng.Below(64) << 16)};
        b.insert(b.end(), (uint8_t*)rec, (uint8_t*)rec + sizeof(rec));
    }
    b.resize(n);
    return b;
}

Bytes MakeRuns(size_t n, uint32_t seed) {
    Rng rng(seed);
    Bytes b;
    while (b.size() < n)
        b.insert(b.end(), 1 + rng.Below(600), (uint8_t)rng.Below(4));
    b.resize(n);
    return b;
}

Bytes MakeRandom(size_t n, uint32_t seed) {
    Rng rng(seed);
    Bytes b(n);
    for (auto& c : b)
        c = (uint8_t)rng.Next();
    return b;
}

Bytes MakeMix(size_t n, uint32_t seed) {
    Bytes b;
    for (uint32_t part = 0; b.size() < n; ++part) {
        Bytes p;
        switch (part % 4) {
            case 0: p = MakeText(20000, seed + part); break;
            case 1: p = MakeBinary(15000, seed + part); break;
            case 2: p = MakeRandom(5000, seed + part); break;
            default: p = MakeRuns(10000, seed + part); break;
        }
        b.insert(b.end(), p.begin(), p.end());
    }
    b.resize(n);
    return b;
}

Bytes Compress(const Bytes& src, const Bytes* old = nullptr) {
    Bytes out(src.size());
    unsigned size = 0xFFFFFFFF;
    CmpCompress(out.data(), &size, src.data(), (unsigned)src.size(), old ? old->data() : nullptr,
                old ? (unsigned)old->size() : 0, 0);
    EXPECT_LE(size, src.size());
    out.resize(size);
    return out;
}

// Method field of a coded form: the top 4 bits of the first word.
unsigned MethodOf(const Bytes& coded) {
    return coded.size() >= 4 ? coded[3] >> 4 : 0xFF;
}

// Checks the stored-form rule and the round trip.
void CheckRoundTrip(const Bytes& src, const Bytes* old = nullptr) {
    Bytes packed = Compress(src, old);
    if (packed.size() != src.size()) {
        EXPECT_EQ(0u, packed.size() % 4);
        EXPECT_LE(packed.size() + 4, src.size());
    } else {
        EXPECT_EQ(src, packed);
    }
    Bytes back(src.size() + 1, 0xCD);  // one guard byte past the output
    ASSERT_TRUE(CmpDecompress(back.data(), (unsigned)src.size(), packed.data(), (unsigned)packed.size(),
                              old ? old->data() : nullptr, old ? (unsigned)old->size() : 0));
    EXPECT_EQ(0xCD, back.back());
    back.pop_back();
    EXPECT_TRUE(back == src);
}

// Lines logged while it lives.
class LogWatch {
public:
    LogWatch() : m_queue(LogQueueOpen(0)) {}
    ~LogWatch() { LogQueueClose(m_queue); }
    // Number of lines with this text and severity since the last call.
    int Count(const wchar_t* text, int severity) {
        int found = 0, sev = 0;
        while (const wchar_t* line = LogQueueRead(m_queue, &sev))
            if (sev == severity && wcsstr(line, text))
                ++found;
        return found;
    }
private:
    LogQueue* m_queue;
};

const wchar_t CORRUPT[] = L"CmpDecompress(): corrupt data";

// Decodes and expects failure with the corrupt-data line.
void ExpectCorrupt(const Bytes& data, unsigned outBytes, const Bytes* old = nullptr, const char* what = "") {
    LogWatch log;
    Bytes out(outBytes + 1, 0);
    EXPECT_FALSE(CmpDecompress(out.data(), outBytes, data.data(), (unsigned)data.size(),
                               old ? old->data() : nullptr, old ? (unsigned)old->size() : 0))
        << what;
    EXPECT_EQ(1, log.Count(CORRUPT, 2)) << what;
}

// Bit strings written by hand: "0101 11" appends those bits (spaces are
// ignored), packed into words from bit 31 down, stored little-endian.
class BitString {
public:
    BitString& operator()(const char* bits) {
        for (; *bits; ++bits)
            if (*bits == '0' || *bits == '1')
                m_bits.push_back(*bits == '1');
        return *this;
    }
    BitString& Value(uint32_t v, unsigned n) {
        while (n--)
            m_bits.push_back((v >> n) & 1);
        return *this;
    }
    // Run bytes of the code tables, by their fixed codes.
    BitString& Run(unsigned b) {
        switch (b) {
            case 0: return (*this)("1001");         // 1 symbol, length 0
            case 1: return (*this)("0000011011");   // 1 symbol, length 1
            case 2: return (*this)("0000011010");   // 1 symbol, length 2
            case 32: return (*this)("001101");      // 2 symbols, length 0
            case 64: return (*this)("001001");      // 3 symbols, length 0
            case 160: return (*this)("000001111");  // 6 symbols, length 0
            case 224: return (*this)("01000");      // 8 symbols, length 0
        }
        ADD_FAILURE() << "no hand code for run byte " << b;
        return *this;
    }
    // count symbols without code: runs of 8, then the rest.
    BitString& Zeros(unsigned count) {
        for (; count >= 8; count -= 8)
            Run(224);
        if (count >= 6)
            Run(160), count -= 6;
        if (count >= 3)
            Run(64), count -= 3;
        if (count == 2)
            Run(32);
        if (count == 1)
            Run(0);
        return *this;
    }
    size_t Size() const { return m_bits.size(); }
    Bytes Words() const {
        Bytes b((m_bits.size() + 31) / 32 * 4, 0);
        for (size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i])
                b[i / 32 * 4 + 3 - (i % 32) / 8] |= (uint8_t)(0x80 >> (i % 8));
        return b;
    }
private:
    std::vector<bool> m_bits;
};

//---------------------------------------------------------------------------
// Hand-made streams
//---------------------------------------------------------------------------

// Plain method, literals 0, 1, 2 with code lengths 1, 2, 2, so codes
// "1", "01", "00"; no distance codes.
BitString LiteralBlock(const Bytes& text) {
    BitString s;
    s("0000")("0010");                        // plain, window minimum 3
    s.Value(3, 16).Run(2).Run(2).Run(1);      // symbols 2, 1: length 2; 0: length 1
    s.Value(0, 16);                           // distance table: no symbols
    s("0000");                                // units: 4096 symbols
    for (uint8_t c : text)
        s(c == 0 ? "1" : c == 1 ? "01" : "00");
    return s;
}

Bytes LiteralText() {
    Bytes text;
    for (int i = 0; i < 40; ++i)
        text.push_back((uint8_t)((i * 7 + i / 3) % 3));
    return text;
}

// Plain method: literal 'x', then length code 28 (258 bytes) at distance
// code 0 (the previous byte), whose table is a single symbol of 0 bits.
BitString OverlapBlock() {
    BitString s;
    s("0000")("0010");
    s.Value(285, 16);                          // literal/length table, N = 285
    s.Run(1).Zeros(163).Run(1).Zeros(120);     // 284: length 1, 120 'x': length 1
    s.Value(1, 16).Run(0);                     // distance table: symbol 0 only, 0 bits
    s("0000");
    s("1");                                    // 'x'  (120 sorts first: code 1)
    s("0");                                    // 284: 255 + 3 = 258, no extra bits
    return s;                                  // distance: 0 bits, D = 0
}

Bytes DeltaOld() {
    Bytes old(300);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = (uint8_t)(i * 7 + 3);
    return old;
}

// Delta method against DeltaOld():
//  1. delta length code 27 with x = 31: 224 + 31 + 6 = 261 bytes, offset +4
//     (code 8: class 4, extra bit 0): old[4..265); P = 265 (|4 - 0| <= 261)
//  2. literal 'Z': P = 266
//  3. delta length code 0 (6 bytes), offset -266 (class 16: base 256, 7
//     extra bits 10; code 33): old[0..6); P = 6
//  4. delta length code 0, offset 0 (code 1): old[6..12)
BitString DeltaBlock() {
    BitString s;
    s("0001")("0010")("0101");                  // delta, minima 3 and 6
    // Literal/length: 285 length 1 ("1"), 90 and 312 length 2 ("01", "00").
    s.Value(313, 16).Run(2).Zeros(26).Run(1).Zeros(194).Run(2).Zeros(90);
    s.Value(0, 16);                             // window distances: none
    // Delta distances: 1 length 1 ("1"), 8 and 33 length 2 ("01", "00").
    s.Value(34, 16).Run(2).Zeros(24).Run(2).Zeros(6).Run(1).Run(0);
    s("0000");
    s("00")("11111")("01")("0");                // 1
    s("01");                                    // 2
    s("1")("00")("0001010");                    // 3
    s("1")("1");                                // 4
    return s;
}

Bytes DeltaExpected() {
    Bytes old = DeltaOld();
    Bytes out(old.begin() + 4, old.begin() + 265);
    out.push_back('Z');
    out.insert(out.end(), old.begin(), old.begin() + 12);
    return out;
}

}  // namespace

//---------------------------------------------------------------------------
// Round trips
//---------------------------------------------------------------------------

TEST(CmpRoundTrip, VariedDataAndSizes) {
    typedef Bytes (*Gen)(size_t, uint32_t);
    struct Kind {
        const char* name;
        Gen gen;
    };
    const Kind kinds[] = {
        {"text", MakeText}, {"binary", MakeBinary}, {"runs", MakeRuns}, {"random", MakeRandom}, {"mix", MakeMix},
    };
    // Around the 4-byte rule, a word, the block unit and the largest block.
    const size_t sizes[] = {1, 3, 4, 7, 8, 9, 11, 12, 13, 16, 100, 4095, 4096, 4097, 12288, 65535, 65536, 65537, 300000};
    for (const Kind& k : kinds) {
        for (size_t n : sizes) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(n));
            CheckRoundTrip(k.gen(n, (uint32_t)n));
        }
    }
}

TEST(CmpRoundTrip, LongCodesAndShortDistancesAmidLongOutput) {
    // Steeply skewed bytes give literal codes past the first-level lookup,
    // and matches from 1 to 7 bytes back and far back (long distance codes),
    // all well inside the output where the decoder takes its fast path.
    Rng rng(77);
    Bytes data;
    while (data.size() < 200000) {
        unsigned r = rng.Below(100);
        if (r < 60) {
            // Byte b with weight (3/4)^b: codes of up to about 20 bits.
            unsigned b = 0;
            while (b < 255 && rng.Below(4) != 0)
                ++b;
            data.push_back((uint8_t)b);
        } else if (r < 80 && data.size() > 8) {
            size_t back = 1 + rng.Below(7), len = 3 + rng.Below(40);
            for (size_t i = 0; i < len; ++i)
                data.push_back(data[data.size() - back]);
        } else if (data.size() > 30000) {
            size_t from = data.size() - 20000 - rng.Below(10000), len = 3 + rng.Below(300);
            for (size_t i = 0; i < len; ++i)
                data.push_back(data[from + i]);
        }
    }
    CheckRoundTrip(data);
    Bytes edited = data;
    for (int i = 0; i < 300; ++i)
        edited[rng.Below((uint32_t)edited.size())] ^= 0x5A;
    CheckRoundTrip(edited, &data);
}

TEST(CmpRoundTrip, SmallerByFourOrStored) {
    // Ten bytes without a match cannot shrink by 4: stored as they are.
    Bytes ten = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    Bytes packed = Compress(ten);
    EXPECT_EQ(ten, packed);
    CheckRoundTrip(ten);

    // Zeros: the coded form is one or two words; kept from 8 or 12 bytes on.
    for (size_t n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        Bytes z(n, 0);
        Bytes p = Compress(z);
        EXPECT_TRUE(p.size() == n || p.size() + 4 <= n);
        CheckRoundTrip(z);
    }
}

TEST(CmpRoundTrip, LongZeroRun) {
    Bytes zeros(100000, 0);
    Bytes packed = Compress(zeros);
    EXPECT_LT(packed.size(), 128u);  // one block: literal 0 and ~390 matches of 258
    EXPECT_EQ(0u, MethodOf(packed));
    CheckRoundTrip(zeros);
}

TEST(CmpRoundTrip, EncoderWritesWithinSourceSize) {
    // Data that nearly fit: the encoder stops at sourceBytes, never past it.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Bytes data = MakeText(2000, seed);
        Bytes tail = MakeRandom(1500 + seed * 20, seed);
        data.insert(data.end(), tail.begin(), tail.end());
        Bytes out(data.size() + 16, 0xEE);
        unsigned size = 0;
        CmpCompress(out.data(), &size, data.data(), (unsigned)data.size(), nullptr, 0, 0);
        for (size_t i = data.size(); i < out.size(); ++i)
            ASSERT_EQ(0xEE, out[i]);
        CheckRoundTrip(data);
    }
}

//---------------------------------------------------------------------------
// Delta method
//---------------------------------------------------------------------------

TEST(CmpDelta, RoundTripPairs) {
    Bytes base = MakeMix(200000, 7);

    // Similar: edits, an insertion and a deletion.
    Bytes edited = base;
    Rng rng(99);
    for (int i = 0; i < 300; ++i)
        edited[rng.Below((uint32_t)edited.size())] ^= 0x5A;
    Bytes ins = MakeRandom(3000, 5);
    edited.insert(edited.begin() + 50000, ins.begin(), ins.end());
    edited.erase(edited.begin() + 120000, edited.begin() + 125000);
    Bytes plain = Compress(edited);
    Bytes delta = Compress(edited, &base);
    EXPECT_EQ(1u, MethodOf(delta));
    EXPECT_LT(delta.size() * 4, plain.size());
    CheckRoundTrip(edited, &base);

    // Moved blocks: the same pieces in another order.
    Bytes moved(base.begin() + 100000, base.end());
    moved.insert(moved.end(), base.begin(), base.begin() + 100000);
    CheckRoundTrip(moved, &base);

    // Dissimilar data and random against random.
    Bytes other = MakeText(150000, 3);
    CheckRoundTrip(other, &base);
    Bytes r1 = MakeRandom(50000, 1), r2 = MakeRandom(60000, 2);
    CheckRoundTrip(r2, &r1);

    // Identical data and small pairs.
    CheckRoundTrip(base, &base);
    Bytes s1 = MakeText(40, 1), s2 = MakeText(40, 1);
    s2[20] = '#';
    CheckRoundTrip(s2, &s1);
}

TEST(CmpDelta, UsedOnlyWithinFactorTwo) {
    Bytes old = MakeText(1000, 11);
    Bytes doubled(old);
    doubled.insert(doubled.end(), old.begin(), old.end());  // 2000 bytes
    Bytes longer(doubled);
    longer.push_back('!');                                   // 2001 bytes
    EXPECT_EQ(1u, MethodOf(Compress(doubled, &old)));
    EXPECT_EQ(0u, MethodOf(Compress(longer, &old)));
    Bytes half(old.begin(), old.begin() + 500), less(old.begin(), old.begin() + 499);
    EXPECT_EQ(1u, MethodOf(Compress(old, &half)));
    EXPECT_EQ(0u, MethodOf(Compress(old, &less)));
    CheckRoundTrip(doubled, &old);
    CheckRoundTrip(longer, &old);
}

//---------------------------------------------------------------------------
// Hand-made streams
//---------------------------------------------------------------------------

TEST(CmpDecode, HandMadeLiteralBlock) {
    Bytes text = LiteralText();
    Bytes data = LiteralBlock(text).Words();
    ASSERT_LT(data.size(), text.size());
    Bytes out(text.size());
    ASSERT_TRUE(CmpDecompress(out.data(), (unsigned)out.size(), data.data(), (unsigned)data.size(), nullptr, 0));
    EXPECT_EQ(text, out);
}

TEST(CmpDecode, HandMadeOverlappingMatch) {
    Bytes data = OverlapBlock().Words();
    ASSERT_EQ(32u, data.size());
    Bytes out(259);
    ASSERT_TRUE(CmpDecompress(out.data(), 259, data.data(), (unsigned)data.size(), nullptr, 0));
    EXPECT_EQ(Bytes(259, 'x'), out);
}

TEST(CmpDecode, HandMadeDeltaBlock) {
    BitString bits = DeltaBlock();
    ASSERT_EQ(384u, bits.Size());  // exactly 12 words
    Bytes data = bits.Words();
    Bytes old = DeltaOld(), expected = DeltaExpected();
    Bytes out(expected.size());
    ASSERT_TRUE(CmpDecompress(out.data(), (unsigned)out.size(), data.data(), (unsigned)data.size(), old.data(),
                              (unsigned)old.size()));
    EXPECT_EQ(expected, out);
}

TEST(CmpDecode, StoredFormIsCopied) {
    Bytes data = MakeRandom(37, 4), out(37);
    ASSERT_TRUE(CmpDecompress(out.data(), 37, data.data(), 37, nullptr, 0));
    EXPECT_EQ(data, out);
    EXPECT_TRUE(CmpDecompress(nullptr, 0, nullptr, 0, nullptr, 0));
}

TEST(CmpDecode, CallerErrorsAssert) {
    Bytes text = MakeText(3000, 5), out(3000);
    {
        AssertCapture capture;
        unsigned size = 0;
        CmpCompress(out.data(), &size, text.data(), 3000, nullptr, 0, 1);
        EXPECT_TRUE(capture.saw("!flags"));
        Bytes back(3000);
        ASSERT_TRUE(CmpDecompress(back.data(), 3000, out.data(), size, nullptr, 0));
        EXPECT_EQ(text, back);
    }
    {
        AssertCapture capture;
        unsigned size = 0;
        Bytes packed(3000);
        CmpCompress(packed.data(), &size, text.data(), 3000, nullptr, 100, 0);
        EXPECT_TRUE(capture.saw("oldSourceData"));
        // Decoded as without old data.
        EXPECT_TRUE(CmpDecompress(out.data(), 3000, packed.data(), size, nullptr, 100));
        EXPECT_TRUE(capture.saw("oldSourceData || !oldSourceBytes"));
        EXPECT_EQ(text, out);
    }
}

//---------------------------------------------------------------------------
// Corrupt input
//---------------------------------------------------------------------------

TEST(CmpDecode, CorruptInputFails) {
    Bytes old = DeltaOld();
    Bytes shortOld(old.begin(), old.begin() + 200);  // the first delta match reads up to 265
    struct Case {
        const char* what;
        BitString bits;
        unsigned outBytes;
        const Bytes* old;
    };
    auto plain = []() {  // plain method, window minimum 3
        BitString s;
        s("0000 0010");
        return s;
    };
    std::vector<Case> cases;

    cases.push_back({"method 2", BitString()("0010 0010 0000"), 40, nullptr});
    {
        BitString s = plain();
        s.Value(286, 16);  // past the plain alphabet
        cases.push_back({"symbol count past the alphabet", s, 40, nullptr});
    }
    {
        BitString s = plain();
        s.Value(1, 16).Run(32);  // two symbols for a table of one
        cases.push_back({"run past the symbol count", s, 40, nullptr});
    }
    {
        BitString s = plain();
        s.Value(3, 16).Run(1).Run(1).Run(1);  // three codes of one bit
        cases.push_back({"over-full code lengths", s, 40, nullptr});
    }
    {
        BitString s = plain();
        s.Value(0, 16).Value(0, 16)("0000");  // no literal/length symbols
        cases.push_back({"empty literal/length table", s, 40, nullptr});
    }
    {
        // Block 1: 9 x 4096 'a' from a single-symbol table (0 bits each).
        // Block 2: length 3 at distance code 30, which would reach 32769
        // bytes back, inside the output.
        BitString s = plain();
        s.Value(98, 16).Zeros(98).Value(0, 16)("1000");
        s.Value(257, 16).Run(1).Zeros(158).Run(1).Zeros(97);  // 'a' "1", 256 "0"
        s.Value(31, 16).Zeros(31)("0000");                    // symbol 30 only, 0 bits
        s("0");
        cases.push_back({"distance code 30", s, 9 * 4096 + 3, nullptr});
    }
    {
        // 256 (length 3) first: distance 1 before the start of the output.
        BitString s = plain();
        s.Value(257, 16).Run(1).Zeros(158).Run(1).Zeros(97);
        s.Value(1, 16).Run(0)("0000");
        s("0");
        cases.push_back({"distance before the start", s, 40, nullptr});
    }
    {
        // 'x' and a 258-byte match into an output of 100 bytes.
        BitString s = OverlapBlock();
        cases.push_back({"match past the output end", s, 100, nullptr});
    }
    {
        // Incomplete code: only "1" (symbol 1) exists; the stream holds "0".
        BitString s = plain();
        s.Value(2, 16).Run(1).Run(0);
        s.Value(0, 16)("0000")("1 1 0 1");
        cases.push_back({"bits that are no code", s, 40, nullptr});
    }
    cases.push_back({"delta without old data", DeltaBlock(), (unsigned)DeltaExpected().size(), nullptr});
    {
        cases.push_back({"delta past the old data", DeltaBlock(), (unsigned)DeltaExpected().size(), &shortOld});
    }
    {
        // First delta match with offset -4 from P = 0.
        BitString neg;
        neg("0001 0010 0101");
        neg.Value(313, 16).Run(2).Zeros(26).Run(1).Zeros(194).Run(2).Zeros(90);
        neg.Value(0, 16);
        // Delta distances: 9 (class 4, negative) length 1, 1 length 1.
        neg.Value(10, 16).Run(1).Zeros(7).Run(1).Run(0);
        neg("0000")("1")("0")("0");  // 285 (6 bytes), code 9 ("0"), x = 0: offset -4
        cases.push_back({"delta before the old data", neg, 40, &old});
    }

    for (const Case& c : cases) {
        Bytes data = c.bits.Words();
        if (data.size() >= c.outBytes)
            data.resize(c.outBytes - 4);
        ExpectCorrupt(data, c.outBytes, c.old, c.what);
    }

    // A compressed size past the uncompressed size.
    Bytes lit = LiteralBlock(LiteralText()).Words();
    ExpectCorrupt(lit, (unsigned)lit.size() - 4, nullptr, "compressed larger than output");
}

TEST(CmpDecode, TruncatedStreamsFail) {
    Bytes text = MakeText(20000, 21);
    Bytes packed = Compress(text);
    ASSERT_LT(packed.size(), text.size());
    Bytes old = MakeText(20000, 22);
    Bytes packedDelta = Compress(text, &old);
    for (size_t cut = 4; cut <= packed.size(); cut += 4) {
        Bytes part(packed.begin(), packed.end() - cut);
        ExpectCorrupt(part, (unsigned)text.size(), nullptr, "truncated");
    }
    for (size_t cut = 4; cut <= packedDelta.size(); cut += 4) {
        Bytes part(packedDelta.begin(), packedDelta.end() - cut);
        ExpectCorrupt(part, (unsigned)text.size(), &old, "truncated delta");
    }
    // A partial last word is never read: cutting 1-3 bytes loses the word.
    Bytes ragged(packed.begin(), packed.end() - 1);
    ExpectCorrupt(ragged, (unsigned)text.size(), nullptr, "ragged end");
}

TEST(CmpDecode, RandomInputNeverCrashes) {
    Rng rng(12345);
    Bytes old = MakeRandom(4000, 77);
    Bytes out(70000);
    LogWatch log;
    int failures = 0;
    for (int i = 0; i < 3000; ++i) {
        unsigned outBytes = 1 + rng.Below(i % 10 == 0 ? 70000 : 2000);
        Bytes data = MakeRandom(rng.Below(outBytes) + (i % 7), rng.Next());
        if (data.size() >= outBytes)
            data.resize(outBytes - 1);
        // Half of them start as a plausible header.
        if (i & 1 && data.size() >= 4)
            data[3] = (uint8_t)((data[3] & 0x0F) | ((i & 2) ? 0x10 : 0x00));
        bool ok = CmpDecompress(out.data(), outBytes, data.data(), (unsigned)data.size(), old.data(),
                                (unsigned)old.size());
        failures += !ok;
    }
    EXPECT_GT(failures, 2900);
    EXPECT_EQ(failures, log.Count(CORRUPT, 2));

    // Valid streams with flipped bits: any result, but no crash and never a
    // write past the output.
    Bytes text = MakeMix(30000, 8);
    Bytes packed = Compress(text, nullptr);
    Bytes back(text.size() + 1);
    for (int i = 0; i < 400; ++i) {
        Bytes bad = packed;
        bad[rng.Below((uint32_t)bad.size())] ^= (uint8_t)(1 << rng.Below(8));
        back.back() = 0x5C;
        CmpDecompress(back.data(), (unsigned)text.size(), bad.data(), (unsigned)bad.size(), nullptr, 0);
        ASSERT_EQ(0x5C, back.back());
    }
}

TEST(CmpDecode, EveryDecoderFormReadsAlike) {
    // The decoder runs in the widest form the processor has; the others
    // must read every stream, good or damaged, to the same result.
    const unsigned top = CmpDictLimitDecoder(~0u);
    Rng rng(31);
    Bytes old = MakeMix(60000, 40);
    std::vector<Bytes> sources = {MakeText(70000, 41), MakeBinary(70000, 42), MakeMix(70000, 43), MakeRuns(9000, 44)};
    Bytes edited = old;
    for (int i = 0; i < 200; ++i)
        edited[rng.Below((uint32_t)edited.size())] ^= 0x33;
    std::vector<Bytes> packed;
    for (const Bytes& src : sources)
        packed.push_back(Compress(src));
    packed.push_back(Compress(edited, &old));
    sources.push_back(edited);
    LogWatch log;
    for (size_t k = 0; k < packed.size(); ++k) {
        for (int i = 0; i < 60; ++i) {
            Bytes bad = packed[k];
            if (i)  // the stream as written, then with a flipped bit
                bad[rng.Below((uint32_t)bad.size())] ^= (uint8_t)(1 << rng.Below(8));
            Bytes first;
            bool firstOk = false;
            for (unsigned level = 0; level <= top; ++level) {
                SCOPED_TRACE("stream " + std::to_string(k) + " try " + std::to_string(i) + " form " + std::to_string(level));
                ASSERT_EQ(level, CmpDictLimitDecoder(level));
                Bytes back(sources[k].size(), 0xA5);
                const bool ok = CmpDecompress(back.data(), (unsigned)back.size(), bad.data(), (unsigned)bad.size(),
                                              old.data(), (unsigned)old.size());
                if (i == 0) {
                    EXPECT_TRUE(ok);
                    EXPECT_TRUE(back == sources[k]);
                }
                if (level == 0) {
                    first = back;
                    firstOk = ok;
                } else {
                    EXPECT_EQ(firstOk, ok);
                    EXPECT_TRUE(first == back);
                }
            }
        }
    }
    CmpDictLimitDecoder(top);
}

//---------------------------------------------------------------------------
// Bit streams
//---------------------------------------------------------------------------

TEST(CmpBitIo, FastRefillReadsAsPlainReads) {
    // Values of every width written, then read back with plain reads and
    // branch-free refills mixed at random, up to and past the end.
    Rng rng(9);
    std::vector<std::pair<uint32_t, unsigned>> values;
    uint8_t buffer[4096];
    CmpBitWriter writer(buffer, sizeof(buffer) / 4);
    for (int i = 0; i < 900; ++i) {
        unsigned bits = rng.Below(33);
        uint32_t v = bits == 32 ? rng.Next() : rng.Next() & ((1u << bits) - 1);
        values.push_back({v, bits});
        writer.Write(v, bits);
    }
    writer.Flush();
    ASSERT_FALSE(writer.Overflowed());
    CmpBitReader reader(buffer, 4 * writer.WordsWritten());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        if (rng.Below(2) && reader.HasWords(2)) {
            reader.RefillFast();
            ASSERT_EQ(values[i].first, reader.Take(values[i].second));
        } else {
            ASSERT_EQ(values[i].first, reader.Read(values[i].second));
        }
    }
    EXPECT_FALSE(reader.Overrun());
    EXPECT_EQ(0u, reader.Read(32));
    EXPECT_TRUE(reader.Overrun());
}

TEST(CmpBitIo, WideReaderTakesOverAtEveryBitAndHandsBack) {
    // Values of every width, read in turns: a few by the word reader, then a
    // few by a wide reader started at the word reader's bit, which the word
    // reader then goes on from.  The starts fall on every bit of a word.  A
    // ragged last word is no part of the stream.
    Rng rng(31);
    std::vector<std::pair<uint32_t, unsigned>> values;
    uint8_t buffer[4096 + 3];
    memset(buffer, 0xFF, sizeof(buffer));
    CmpBitWriter writer(buffer, 4096 / 4);
    while (values.size() < 1800) {
        unsigned bits = rng.Below(33);
        uint32_t v = bits == 32 ? rng.Next() : rng.Next() & ((1u << bits) - 1);
        values.push_back({v, bits});
        writer.Write(v, bits);
    }
    writer.Flush();
    ASSERT_FALSE(writer.Overflowed());
    const unsigned bytes = 4 * writer.WordsWritten() + 3;
    CmpBitReader reader(buffer, bytes);
    std::vector<bool> startBits(32);
    size_t i = 0, wide = 0;
    while (i < values.size()) {
        for (unsigned k = rng.Below(3); k > 0 && i < values.size(); --k, ++i)
            ASSERT_EQ(values[i].first, reader.Read(values[i].second)) << i;
        if (!reader.HasWords(5))
            continue;
        startBits[reader.BitPosition() % 32] = true;
        CmpWideReader f(buffer, bytes, reader.BitPosition());
        // Up to 56 bits a refill, 32 at most per value here.
        for (unsigned k = 1 + rng.Below(4); k > 0 && i < values.size() && f.HasBytes(19); --k, ++i, ++wide) {
            f.Refill();
            ASSERT_EQ(values[i].first, f.Take(values[i].second)) << i;
            if (i + 1 < values.size() && values[i].second + values[i + 1].second <= 56) {
                ++i;
                ASSERT_EQ(values[i].first, f.Take(values[i].second)) << i;
            }
        }
        reader.Seek(f.BitPosition());
    }
    EXPECT_GT(wide, 500u);
    for (unsigned b = 0; b < 32; ++b)
        EXPECT_TRUE(startBits[b]) << b;
    EXPECT_FALSE(reader.Overrun());
    EXPECT_EQ(0u, reader.Read(32));
    EXPECT_TRUE(reader.Overrun());
}

//---------------------------------------------------------------------------
// Code lengths
//---------------------------------------------------------------------------

TEST(CmpHuff, LengthsLimitedTo31Bits) {
    // Fibonacci frequencies give a 39-deep tree without the limit.
    uint32_t freq[40];
    freq[0] = freq[1] = 1;
    for (int i = 2; i < 40; ++i)
        freq[i] = freq[i - 1] + freq[i - 2];
    uint8_t lengths[40];
    CmpHuffBuildLengths(freq, 40, lengths);
    uint64_t kraft = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_GE(lengths[i], 1);
        ASSERT_LE(lengths[i], 31);
        kraft += (uint64_t)1 << (31 - lengths[i]);
        if (i) {
            EXPECT_LE(lengths[i], lengths[i - 1]);  // more frequent, not longer
        }
    }
    EXPECT_EQ((uint64_t)1 << 31, kraft);  // the code space stays exactly full

    // The table goes through the writer and back, and every code decodes.
    uint32_t codes[40];
    CmpHuffMakeCodes(lengths, 40, codes);
    uint8_t buffer[1024];
    CmpBitWriter writer(buffer, sizeof(buffer) / 4);
    CmpHuffWriteTable(&writer, lengths, freq, 40);
    for (int i = 39; i >= 0; --i)
        writer.Write(codes[i], lengths[i]);
    writer.Flush();
    ASSERT_FALSE(writer.Overflowed());
    CmpBitReader reader(buffer, 4 * writer.WordsWritten());
    CmpHuffDecoder decoder;
    ASSERT_TRUE(CmpHuffReadTable(&reader, &decoder, 40));
    for (int i = 39; i >= 0; --i)
        EXPECT_EQ(i, decoder.Decode(&reader));
    EXPECT_FALSE(reader.Overrun());

    // One used symbol: no lengths at all (sent as the table's only symbol).
    uint32_t one[10] = {0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
    uint8_t oneLengths[10];
    CmpHuffBuildLengths(one, 10, oneLengths);
    for (uint8_t l : oneLengths)
        EXPECT_EQ(0, l);
}
