// MP3 layer III frame decoder: side information, bit reservoir, scale
// factors, Huffman decoding, requantisation, joint stereo, alias
// reduction, IMDCT with overlap, and the polyphase synthesis to 16-bit PCM.
//
// The standards' steps, in one portable single-precision path that rounds
// to nearest and clips.  Two things are settled here beyond them: a frame
// whose main data begins before the reservoir's content gives no samples
// (Mp3L3DecodeFrame returns false and the caller moves on), and no granule
// ever reads outside the reservoir: the bit reader gives zeros past its
// end, and every granule's reader is set to the end of its part2_3_length
// whatever the data did, so a damaged granule costs its own samples only.
//
// Gain: the synthesis window is the standard's scaled by 32767 / 65536 on
// the integer form of the coefficients, so full scale is 32767.
#include "engine/sound/mp3/mp3int.h"

#include <math.h>
#include <string.h>

namespace {

// ---- tables ---------------------------------------------------------------------------------

Mp3HuffTable s_huff[MP3_HUFF_TABLES];
// Holds i^(4/3) for the magnitudes Requantise can meet. A Huffman value is at most 15 plus 13
// extra bits, 15 + 8191 = 8206, so 8208 entries cover it; larger magnitudes are clamped to the
// last entry.
float s_pow43[8208];
float s_pow2Half[256];      // 2^(-i/2)
float s_pow2Two[256];       // 2^(-2i)
// Only 18 of the 36 outputs get a row, because the other half follows by symmetry in ImdctLong.
float s_imdctCos[18][18];   // rows 0-8: outputs 0-8; rows 9-17: outputs 18-26
float s_imdctWindow[4][36]; // by block type
// The 12-point transform with its sine window already multiplied in, so ImdctShort applies no
// window of its own.
float s_imdctShort[12][6];
float s_dct32[32][16];      // the even half of the 32-point cosine transform
// Carries the sign changes of the synthesis window as well as the PCM scale, so Synthesis only
// adds products.
float s_window[512];
float s_isRatio[7][2];      // MPEG-1 intensity factors by is_pos: left, right
float s_aliasCs[8], s_aliasCa[8];

// Extra attenuation steps per long band, added to the scale factors in Requantise when preflag is
// set.
const uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
// Bit widths of MPEG-1 scale factors by scalefacCompress: the first row serves the lower bands,
// the second the upper ones. A value of 15 gives 4 bits and 3 bits.
const uint8_t kSlen[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};
// MPEG-2 scale factor counts, indexed by table, block kind (0 long, 1 short, 2 mixed) and group of
// equal bit width. Short counts include the three windows, so 9 means three bands. Each long row
// adds up to 21, each short row to 36 and each mixed row to 33.
const uint8_t kNrOfSfb[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},   {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// Scale-factor band boundaries by rate: 44.1, 48, 32 kHz; 22.05, 24, 16;
// 11.025, 12, 8.
struct BandTable {
    // 22 long bands, as spectral line numbers from 0 to 576.
    uint16_t l[23];
    // 13 short bands, counted within one window from 0 to 192. Multiply by 3 for the position in
    // the 576 lines.
    uint16_t s[14];
};
const BandTable kBands[9] = {
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
     {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192}},
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
     {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192}},
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
     {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192}},
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192}},
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192}},
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    {{0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
     {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192}},
};

// The standard's synthesis window, first half, in units of 2^-16.
const int32_t kWindowHalf[257] = {
    0,      -1,     -1,     -1,     -1,     -1,     -1,     -2,     -2,     -2,     -2,     -3,     -3,     -4,
    -4,     -5,     -5,     -6,     -7,     -7,     -8,     -9,     -10,    -11,    -13,    -14,    -16,    -17,
    -19,    -21,    -24,    -26,    -29,    -31,    -35,    -38,    -41,    -45,    -49,    -53,    -58,    -63,
    -68,    -73,    -79,    -85,    -91,    -97,    -104,   -111,   -117,   -125,   -132,   -139,   -147,   -154,
    -161,   -169,   -176,   -183,   -190,   -196,   -202,   -208,   -213,   -218,   -222,   -225,   -227,   -228,
    -228,   -227,   -224,   -221,   -215,   -208,   -200,   -189,   -177,   -163,   -146,   -127,   -106,   -83,
    -57,    -29,    2,      36,     72,     111,    153,    197,    244,    294,    347,    401,    459,    519,
    581,    645,    711,    779,    848,    919,    991,    1064,   1137,   1210,   1283,   1356,   1428,   1498,
    1567,   1634,   1698,   1759,   1817,   1870,   1919,   1962,   2001,   2032,   2057,   2075,   2085,   2087,
    2080,   2063,   2037,   2000,   1952,   1893,   1822,   1739,   1644,   1535,   1414,   1280,   1131,   970,
    794,    605,    402,    185,    -45,    -288,   -545,   -814,   -1095,  -1388,  -1692,  -2006,  -2330,  -2663,
    -3004,  -3351,  -3705,  -4063,  -4425,  -4788,  -5153,  -5517,  -5879,  -6237,  -6589,  -6935,  -7271,  -7597,
    -7910,  -8209,  -8491,  -8755,  -8998,  -9219,  -9416,  -9585,  -9727,  -9838,  -9916,  -9959,  -9966,  -9935,
    -9863,  -9750,  -9592,  -9389,  -9139,  -8840,  -8492,  -8092,  -7640,  -7134,  -6574,  -5959,  -5288,  -4561,
    -3776,  -2935,  -2037,  -1082,  -70,    998,    2122,   3300,   4533,   5818,   7154,   8540,   9975,   11455,
    12980,  14548,  16155,  17799,  19478,  21189,  22929,  24694,  26482,  28289,  30112,  31947,  33791,  35640,
    37489,  39336,  41176,  43006,  44821,  46617,  48390,  50137,  51853,  53534,  55178,  56778,  58333,  59838,
    61289,  62684,  64019,  65290,  66494,  67629,  68692,  69679,  70590,  71420,  72169,  72835,  73415,  73908,
    74313,  74630,  74856,  74992,  75038,
};

// Builds both decoding structures of one table from its code words: every code goes into the tree,
// and codes of up to 8 bits also fill the look-up. A table without codes stays marked as absent,
// and DecodeHuffman then yields zeros for it without using any bits.
void BuildHuffman(unsigned t) {
    Mp3HuffTable& h = s_huff[t];
    const Mp3HuffSource& src = g_mp3HuffSource[t];
    memset(&h, 0, sizeof(h));
    if (!src.codes)
        return;
    h.exists = true;
    h.linbits = src.linbits;
    h.nodeCount = 1;
    h.nodes[0].x = h.nodes[0].y = -1;
    // 0xFF is above 8, so a prefix that no short code claims sends DecodeCode to the tree.
    memset(h.lookLength, 0xFF, sizeof(h.lookLength));
    // The two count1 tables have 16 codes, each standing for four one-bit values. Their index is
    // kept whole in x, with y as 0, so the same look-up format serves both kinds.
    const unsigned count = t >= 32 ? 16 : src.xlen * src.xlen;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned len = src.lengths[i];
        const unsigned code = src.codes[i];
        const unsigned x = t >= 32 ? i : i / src.xlen;
        const unsigned y = t >= 32 ? 0 : i % src.xlen;
        unsigned node = 0;
        // Walks the code from its highest bit and adds missing nodes. Child 0 can mean "none"
        // because the root is never a child. A complete tree of 256 codes has 511 nodes, which
        // fits MP3_HUFF_MAX_NODES.
        for (int b = (int)len - 1; b >= 0; --b) {
            const unsigned bit = code >> b & 1;
            if (!h.nodes[node].child[bit]) {
                const unsigned added = h.nodeCount++;
                h.nodes[added].x = h.nodes[added].y = -1;
                h.nodes[node].child[bit] = (uint16_t)added;
            }
            node = h.nodes[node].child[bit];
        }
        h.nodes[node].x = (int16_t)x;
        h.nodes[node].y = (int16_t)y;
        // A short code owns every 8-bit prefix that starts with it. Code 01 of length 2 fills the
        // 64 entries from 64 to 127, so one look-up finds it whatever bits follow.
        if (len <= 8) {
            const unsigned first = code << (8 - len);
            for (unsigned k = 0; k < (1u << (8 - len)); ++k) {
                h.lookValue[first + k] = (uint8_t)(x | y << 4);
                h.lookLength[first + k] = (uint8_t)len;
            }
        }
    }
}

// ---- bit reader over the reservoir ----------------------------------------------------------

// The n (at most 24) bits at bit position pos; bytes past the reservoir read as 0.
inline unsigned Peek(const Mp3Stream* mp, int pos, unsigned n) {
    // The cast turns a negative position into a very large byte index, which takes the slow branch
    // and reads as zeros.
    const unsigned byte = (unsigned)pos >> 3;
    uint32_t w;
    // The fast path may load up to the last pad byte. The pad has to stay zero for this;
    // DecodeFrame neither writes it nor moves it into the reservoir.
    if (byte + 4 <= (unsigned)(MP3_RESERVOIR_BYTES + MP3_RESERVOIR_PAD)) {
        const uint8_t* p = mp->reservoir + byte;
        w = (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    } else {
        w = 0;
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned at = byte + i;
            w = w << 8 | (at < (unsigned)MP3_RESERVOIR_BYTES ? mp->reservoir[at] : 0u);
        }
    }
    // Up to 7 bits are lost to the shift, so 25 of the 32 remain usable. n must not be 0, since a
    // shift by 32 is undefined; GetBits handles that case before calling.
    return (w << (pos & 7)) >> (32 - n);
}

// Advances even beyond the reservoir, where the bits are zeros. A width of 0 is normal here: it
// occurs for scale factors of no length and for tables without linbits.
inline unsigned GetBits(Mp3Stream* mp, unsigned n) {
    if (!n)
        return 0;
    const unsigned v = Peek(mp, mp->bitPos, n);
    mp->bitPos += (int)n;
    return v;
}

// A plain reader over the side information bytes.
struct SideReader {
    const uint8_t* p;
    unsigned pos;
    // Has no bounds check. It relies on the field widths read in Mp3L3ReadSideInfo adding up to
    // exactly sideBytes: MPEG-1 stereo takes 9 + 3 + 8 + 4 x 59 = 256 bits, which is 32 bytes. A
    // changed width there would break this.
    unsigned Get(unsigned n) {
        unsigned v = 0;
        for (unsigned i = 0; i < n; ++i, ++pos)
            v = v << 1 | (p[pos >> 3] >> (7 - (pos & 7)) & 1);
        return v;
    }
};

// ---- Huffman --------------------------------------------------------------------------------

// Decodes one code of table h: x in the low, y in the high nibble.
inline unsigned DecodeCode(Mp3Stream* mp, const Mp3HuffTable& h) {
    // Looks at 8 bits but consumes only the length of the code found, so the remaining bits are
    // left for the next read.
    const unsigned peek = Peek(mp, mp->bitPos, 8);
    const unsigned len = h.lookLength[peek];
    if (len <= 8) {
        mp->bitPos += (int)len;
        return h.lookValue[peek];
    }
    // Longer codes are followed bit by bit from the root, since nothing has been consumed yet. A
    // branch that no code uses ends the walk with the value pair 0, 0; the bits read so far stay
    // consumed.
    unsigned node = 0;
    while (h.nodes[node].x < 0) {
        const unsigned next = h.nodes[node].child[GetBits(mp, 1)];
        if (!next)
            return 0;
        node = next;
    }
    return (unsigned)h.nodes[node].x | (unsigned)h.nodes[node].y << 4;
}

// Adds the sign bit, which the stream holds only for values other than 0. Reading one for a zero
// would put every later code out of step.
inline int16_t Signed(Mp3Stream* mp, unsigned v) {
    if (!v)
        return 0;
    return (int16_t)(v | (GetBits(mp, 1) ? 0x4000 : 0));
}

// Fills the channel's quantised lines in stream order: first pairs from up to three regions with
// their own tables, then groups of four values of 0 or 1 until end. Lines above decoded[ch] keep
// old contents, so Requantise must stop at that count.
void DecodeHuffman(Mp3Stream* mp, unsigned ch, const Mp3GranuleInfo& gi, const BandTable& bands, int end) {
    int16_t* q = mp->quant[ch];
    unsigned region1, region2;
    if (gi.windowSwitching) {
        region1 = gi.blockType == 2 && !gi.mixedBlock ? bands.s[3] * 3u : bands.l[8];
        region2 = 576;
    } else {
        const unsigned r1 = gi.region0Count + 1;
        const unsigned r2 = gi.region0Count + gi.region1Count + 2;
        region1 = bands.l[r1 > 22 ? 22 : r1];
        region2 = bands.l[r2 > 22 ? 22 : r2];
    }
    // The 9-bit field can ask for up to 1022 lines, more than a granule has.
    unsigned bigEnd = gi.bigValues * 2;
    if (bigEnd > 576)
        bigEnd = 576;
    unsigned i = 0;
    for (; i < bigEnd; i += 2) {
        const unsigned t = gi.tableSelect[i < region1 ? 0 : i < region2 ? 1 : 2];
        const Mp3HuffTable& h = s_huff[t];
        if (!h.exists) {
            q[i] = q[i + 1] = 0;
            continue;
        }
        const unsigned xy = DecodeCode(mp, h);
        unsigned x = xy & 15, y = xy >> 4;
        // 15 is the escape value: the table's linbits are read and added, so 15 followed by an
        // extra 9 gives 24. A table without linbits adds 0. The order is fixed by the format:
        // extra bits of x, sign of x, then the same for y.
        if (x == 15)
            x += GetBits(mp, h.linbits);
        q[i] = Signed(mp, x);
        if (y == 15)
            y += GetBits(mp, h.linbits);
        q[i + 1] = Signed(mp, y);
    }
    const Mp3HuffTable& c1 = s_huff[32 + (gi.count1Table ? 1 : 0)];
    // i is even and below 576 here, so the last group may begin at 574 and write up to 577; this
    // is why quant has 578 entries. A group may also run over end, after which the caller puts the
    // reader back.
    while (mp->bitPos < end && i < 576) {
        const unsigned v = DecodeCode(mp, c1) & 15;
        q[i] = Signed(mp, v >> 3 & 1);
        q[i + 1] = Signed(mp, v >> 2 & 1);
        q[i + 2] = Signed(mp, v >> 1 & 1);
        q[i + 3] = Signed(mp, v & 1);
        i += 4;
    }
    mp->decoded[ch] = i > 576 ? 576 : i;
}

// ---- scale factors --------------------------------------------------------------------------

void ReadScalefacMpeg1(Mp3Stream* mp, unsigned gr, unsigned ch, const Mp3GranuleInfo& gi) {
    // Fills the factors in the layout Requantise expects: long bands at their own index, short
    // bands at band x 3 + window. Mixed granules use both, long bands at 0-7 and short bands from
    // index 9 on.
    uint8_t* sf = mp->scalefac[ch];
    const unsigned slen1 = kSlen[0][gi.scalefacCompress & 15];
    const unsigned slen2 = kSlen[1][gi.scalefacCompress & 15];
    if (gi.windowSwitching && gi.blockType == 2) {
        // Also zeroes the entries of short band 12, for which the stream holds no factors.
        memset(sf, 0, sizeof(mp->scalefac[ch]));
        unsigned first = 0;
        if (gi.mixedBlock) {
            for (unsigned b = 0; b < 8; ++b)
                sf[b] = (uint8_t)GetBits(mp, slen1);
            first = 3;
        }
        for (unsigned b = first; b < 12; ++b)
            for (unsigned w = 0; w < 3; ++w)
                sf[b * 3 + w] = (uint8_t)GetBits(mp, b < 6 ? slen1 : slen2);
        return;
    }
    static const uint8_t groups[5] = {0, 6, 11, 16, 21};
    for (unsigned g = 0; g < 4; ++g) {
        // A set scfsi bit means that this group of bands is shared by both granules. Nothing is
        // read for it, and the values still in scalefac from granule 0 are used, so the array must
        // not be cleared between the granules.
        if (gr == 1 && (mp->scfsi[ch] >> (3 - g) & 1))
            continue;       // the first granule's factors stay
        for (unsigned b = groups[g]; b < groups[g + 1]; ++b)
            sf[b] = (uint8_t)GetBits(mp, g < 2 ? slen1 : slen2);
    }
    // Band 21 has no factor in the stream, yet Requantise reads one. After a short granule this
    // entry would still hold a short band's value.
    sf[21] = 0;
}

void ReadScalefacMpeg2(Mp3Stream* mp, unsigned ch, Mp3GranuleInfo* gi) {
    // MPEG-2 packs four bit widths and the choice of a band partition into the 9-bit
    // scalefacCompress. The widths are unpacked first, then the groups of the matching kNrOfSfb
    // row are read. preflag is set here as well, because MPEG-2 side information has no bit for
    // it.
    uint8_t* sf = mp->scalefac[ch];
    uint8_t* isMax = mp->isMax[ch];
    memset(sf, 0, sizeof(mp->scalefac[ch]));
    // Bands that receive no value keep 0xFF, which their factor of 0 does not match, so Intensity
    // takes them as position 0 with equal factors.
    memset(isMax, 0xFF, sizeof(mp->isMax[ch]));
    unsigned sfc = gi->scalefacCompress;
    unsigned slen[4];
    unsigned table;
    // The right channel of an intensity stereo frame carries positions instead of factors and has
    // its own three partitions. The lowest bit is dropped here; Intensity reads it as the choice
    // of step size.
    if (ch == 1 && mp->hdr.mode == 1 && (mp->hdr.modeExt & 1)) {
        sfc >>= 1;
        if (sfc < 180) {
            slen[0] = sfc / 36;
            slen[1] = sfc % 36 / 6;
            slen[2] = sfc % 36 % 6;
            slen[3] = 0;
            table = 3;
        } else if (sfc < 244) {
            sfc -= 180;
            slen[0] = (sfc & 63) >> 4;
            slen[1] = (sfc & 15) >> 2;
            slen[2] = sfc & 3;
            slen[3] = 0;
            table = 4;
        } else {
            sfc -= 244;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            slen[2] = slen[3] = 0;
            table = 5;
        }
        gi->preflag = 0;
    } else if (sfc < 400) {
        // For example 399 gives 399 >> 4 = 24, hence widths 4 and 4, and a low part of 15, hence
        // widths 3 and 3.
        slen[0] = (sfc >> 4) / 5;
        slen[1] = (sfc >> 4) % 5;
        slen[2] = (sfc & 15) >> 2;
        slen[3] = sfc & 3;
        table = 0;
        gi->preflag = 0;
    } else if (sfc < 500) {
        sfc -= 400;
        slen[0] = (sfc >> 2) / 5;
        slen[1] = (sfc >> 2) % 5;
        slen[2] = sfc & 3;
        slen[3] = 0;
        table = 1;
        gi->preflag = 0;
    } else {
        sfc -= 500;
        slen[0] = sfc / 3;
        slen[1] = sfc % 3;
        slen[2] = slen[3] = 0;
        table = 2;
        gi->preflag = 1;
    }
    const unsigned block = !(gi->windowSwitching && gi->blockType == 2) ? 0 : gi->mixedBlock ? 2 : 1;
    unsigned n = 0;
    for (unsigned g = 0; g < 4; ++g) {
        const unsigned len = slen[g] > 4 ? 4 : slen[g];
        for (unsigned k = 0; k < kNrOfSfb[table][block][g]; ++k, ++n) {
            unsigned at;
            if (block == 0)
                at = n;
            else if (block == 1)
                at = n;     // band n / 3, window n % 3: the same index
            else
                at = n < 6 ? n : 9 + (n - 6);
            if (at >= 39)
                continue;
            sf[at] = (uint8_t)GetBits(mp, len);
            // The largest value of the width marks an illegal position, so 3 bits give 7. With a
            // width of 0 both this and the factor are 0, which makes the band illegal for
            // intensity.
            isMax[at] = (uint8_t)((1u << len) - 1);
        }
    }
}

// ---- requantisation and stereo --------------------------------------------------------------

void Requantise(Mp3Stream* mp, unsigned ch, const Mp3GranuleInfo& gi, const BandTable& bands) {
    // Turns the integers into spectral lines: sign x magnitude^(4/3) x gain x band attenuation.
    // Lines beyond the decoded count become 0, which Stereo depends on when it looks for the end
    // of the right channel. Short granules are also reordered.
    float* xr = mp->xr[ch];
    const int16_t* q = mp->quant[ch];
    const uint8_t* sf = mp->scalefac[ch];
    const unsigned count = mp->decoded[ch];
    memset(xr, 0, sizeof(mp->xr[ch]));
    // A globalGain of 210 is a factor of 1, and every 4 steps double it: 214 gives 2.
    const float gain = powf(2.0f, ((float)gi.globalGain - 210.0f) * 0.25f);
    // One step of a scale factor divides by the square root of 2, or by 2 when scalefacScale is
    // set.
    const unsigned shift = gi.scalefacScale + 1;
    auto value = [&](unsigned i, float scale) -> float {
        const unsigned v = (unsigned)q[i];
        const unsigned mag = v & 0x3FFF;
        const float x = s_pow43[mag < 8208 ? mag : 8207] * scale;
        return (v & 0x4000) ? -x : x;
    };
    unsigned i = 0;
    const bool shortBlocks = gi.windowSwitching && gi.blockType == 2;
    unsigned longEnd = shortBlocks ? (gi.mixedBlock ? 36u : 0u) : 576u;
    for (unsigned b = 0; b < 22 && i < count && bands.l[b] < longEnd; ++b) {
        const unsigned e = bands.l[b + 1] < longEnd ? bands.l[b + 1] : longEnd;
        const unsigned k = shift * (sf[b] + (gi.preflag ? kPretab[b] : 0u));
        const float scale = gain * s_pow2Half[k < 256 ? k : 255];
        for (; i < e && i < count; ++i)
            xr[i] = value(i, scale);
    }
    if (!shortBlocks)
        return;
    i = longEnd;
    // Uses the stream order of short blocks: within a band, all lines of window 0, then window 1,
    // then window 2.
    for (unsigned b = gi.mixedBlock ? 3 : 0; b < 13 && i < count; ++b) {
        const unsigned start = bands.s[b];
        const unsigned width = bands.s[b + 1] - start;
        for (unsigned w = 0; w < 3; ++w) {
            const unsigned k = shift * (b < 12 ? sf[b * 3 + w] : 0u);
            const float scale = gain * s_pow2Two[gi.subblockGain[w] & 7] * s_pow2Half[k < 256 ? k : 255];
            for (unsigned f = 0; f < width; ++f, ++i) {
                if (i >= count)
                    return;
                // Interleaves the windows, so that each subband holds its three sets of 6 values
                // at a stride of 3, as ImdctShort reads them. At 44.1 kHz band 3 starts at 12 with
                // width 4: inputs 36-39 go to 36, 39, 42 and 45, and input 40, the first of window
                // 1, goes to 37.
                xr[3 * (start + f) + w] = value(i, scale);
            }
        }
    }
}

// Rebuilds left and right in place from sum and difference; the factor is 1 / sqrt(2). A step of 3
// limits the work to one window of a short band.
void MidSide(float* l, float* r, unsigned from, unsigned to, unsigned step) {
    for (unsigned i = from; i < to; i += step) {
        const float m = l[i], s = r[i];
        l[i] = (m + s) * 0.70710677f;
        r[i] = (m - s) * 0.70710677f;
    }
}

// Intensity stereo of one band's lines; false when the position is illegal.
bool Intensity(Mp3Stream* mp, unsigned sfIndex, unsigned from, unsigned to, unsigned step) {
    // Spreads the left channel's lines over both channels. The right channel's scale factors serve
    // as positions here. On false no line has been changed, so the caller can still treat the band
    // as mid/side.
    float* l = mp->xr[0];
    float* r = mp->xr[1];
    const unsigned pos = mp->scalefac[1][sfIndex];
    float kl, kr;
    if (mp->hdr.mpeg1) {
        if (pos >= 7)
            return false;
        kl = s_isRatio[pos][0];
        kr = s_isRatio[pos][1];
    } else {
        if (pos == mp->isMax[1][sfIndex])
            return false;
        // MPEG-2 positions weaken one side only: odd ones the left, even ones the right. With a
        // step of 0.7071, position 3 gives the left 0.7071^2 = 0.5 and leaves the right at 1.
        // MPEG-2 frames have one granule, hence gr[0].
        const float io = (mp->gr[0][1].scalefacCompress & 1) ? 0.70710678f : 0.84089642f;
        if (!pos) {
            kl = kr = 1.0f;
        } else if (pos & 1) {
            kl = powf(io, (float)((pos + 1) / 2));
            kr = 1.0f;
        } else {
            kl = 1.0f;
            kr = powf(io, (float)(pos / 2));
        }
    }
    for (unsigned i = from; i < to; i += step) {
        const float v = l[i];
        l[i] = v * kl;
        r[i] = v * kr;
    }
    return true;
}

void Stereo(Mp3Stream* mp, unsigned gr, const BandTable& bands) {
    // Intensity applies only above the last non-zero line of the right channel; bands below it,
    // and those with an illegal position, are mid/side when that mode is on, or else stay as they
    // are. The right channel's block type sets the band layout for both channels.
    const bool ms = mp->hdr.modeExt & 2;
    const bool is = mp->hdr.modeExt & 1;
    float* l = mp->xr[0];
    float* r = mp->xr[1];
    const Mp3GranuleInfo& gi = mp->gr[gr][1];
    if (!is) {
        if (ms)
            MidSide(l, r, 0, 576, 1);
        return;
    }
    const bool shortBlocks = gi.windowSwitching && gi.blockType == 2;
    if (!shortBlocks) {
        int last = -1;
        for (int i = 575; i >= 0; --i)
            if (r[i] != 0.0f) {
                last = i;
                break;
            }
        for (unsigned b = 0; b < 22; ++b) {
            const unsigned from = bands.l[b], to = bands.l[b + 1];
            // A band counts only when it starts above the last line. At 44.1 kHz with the last
            // line at 100, band 13 (90-109) is still ordinary and band 14, from 110, is the first
            // intensity band.
            const bool inIs = (int)from > last;
            // Band 21 has no position of its own and borrows that of band 20. The short bands
            // below do the same, with band 12 taking the position of band 11.
            if (!(inIs && Intensity(mp, b < 21 ? b : 20, from, to, 1)) && ms)
                MidSide(l, r, from, to, 1);
        }
        return;
    }
    const unsigned firstShort = gi.mixedBlock ? 3 : 0;
    bool shortNonZero = false;
    // Each window has its own end of the right channel, so the same band may be intensity in one
    // window and not in another.
    for (unsigned w = 0; w < 3; ++w) {
        int lastBand = -1;
        for (int b = 12; b >= (int)firstShort && lastBand < 0; --b)
            for (unsigned f = bands.s[b]; f < bands.s[b + 1]; ++f)
                if (r[3 * f + w] != 0.0f) {
                    lastBand = b;
                    break;
                }
        if (lastBand >= 0)
            shortNonZero = true;
        for (unsigned b = firstShort; b < 13; ++b) {
            const unsigned from = 3 * bands.s[b] + w, to = 3 * bands.s[b + 1];
            const bool inIs = (int)b > lastBand;
            if (!(inIs && Intensity(mp, (b < 12 ? b : 11) * 3 + w, from, to, 3)) && ms)
                MidSide(l, r, from, to, 3);
        }
    }
    if (!gi.mixedBlock)
        return;
    // The long part of a mixed granule.
    int last = -1;
    // Any non-zero short line lies above the whole long part, so intensity is then ruled out there
    // and the search is skipped.
    if (!shortNonZero)
        for (int i = 35; i >= 0; --i)
            if (r[i] != 0.0f) {
                last = i;
                break;
            }
    for (unsigned b = 0; b < 22 && bands.l[b] < 36; ++b) {
        const unsigned from = bands.l[b], to = bands.l[b + 1] < 36 ? bands.l[b + 1] : 36;
        const bool inIs = !shortNonZero && (int)from > last;
        if (!(inIs && Intensity(mp, b, from, to, 1)) && ms)
            MidSide(l, r, from, to, 1);
    }
}

// ---- transforms -----------------------------------------------------------------------------

// The 36-point IMDCT has 18 distinct outputs: x[17 - i] = -x[i] and
// x[53 - i] = x[i].
void ImdctLong(const float* in, const float* window, float* out36) {
    // Computes the 18 distinct sums once, then writes each to two mirrored outputs with the window
    // value of that position. The window is applied after the mirroring because it need not be
    // symmetric itself.
    float u[18];
    for (unsigned r = 0; r < 18; ++r) {
        float s = 0.0f;
        const float* c = s_imdctCos[r];
        for (unsigned k = 0; k < 18; ++k)
            s += c[k] * in[k];
        u[r] = s;
    }
    for (unsigned i = 0; i < 9; ++i) {
        out36[i] = u[i] * window[i];
        out36[17 - i] = -u[i] * window[17 - i];
        out36[18 + i] = u[9 + i] * window[18 + i];
        out36[35 - i] = u[9 + i] * window[35 - i];
    }
}

void ImdctShort(const float* in, float* out36) {
    for (unsigned i = 0; i < 36; ++i)
        out36[i] = 0.0f;
    for (unsigned w = 0; w < 3; ++w) {
        for (unsigned i = 0; i < 12; ++i) {
            float s = 0.0f;
            for (unsigned k = 0; k < 6; ++k)
                s += s_imdctShort[i][k] * in[3 * k + w];
            // The three 12-point blocks start at 6, 12 and 18 and overlap by half, so they are
            // added up. Outputs 0-5 and 30-35 stay 0.
            out36[6 + 6 * w + i] += s;
        }
    }
}

inline int16_t ToPcm(float v) {
    // Clips before converting, since a float outside the range of the integer type has no defined
    // result.
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return (int16_t)lrintf(v);
}

// The 32 subband samples of one time slot to 32 PCM samples at a stride.
void Synthesis(Mp3Stream* mp, unsigned ch, const float* s, int16_t* out, unsigned stride) {
    // cos(m (2(31 - k) + 1) pi / 64) = (-1)^m cos(m (2k + 1) pi / 64).
    float sum[16], diff[16];
    // Folds the 32 inputs by the symmetry above: even rows need only the sums and odd rows only
    // the differences, which halves the products.
    for (unsigned k = 0; k < 16; ++k) {
        sum[k] = s[k] + s[31 - k];
        diff[k] = s[k] - s[31 - k];
    }
    float y[32];
    for (unsigned m = 0; m < 32; ++m) {
        const float* in = m & 1 ? diff : sum;
        const float* c = s_dct32[m];
        float a = 0.0f;
        for (unsigned k = 0; k < 16; ++k)
            a += c[k] * in[k];
        y[m] = a;
    }
    // The history is a ring of 1024 values that moves back 64 per time slot. Because pos is a
    // multiple of 64, a block never crosses the end of the ring. From the cleared state the first
    // slot lands at 960.
    unsigned pos = (mp->synthPos[ch] - 64) & 1023;
    mp->synthPos[ch] = pos;
    float* v = mp->synth[ch] + pos;
    float* v2 = mp->synth[ch] + ((pos + 1024) & 2047);
    float vv[64];
    for (unsigned i = 0; i < 17; ++i)
        vv[i] = y[i + 16 < 32 ? i + 16 : 0];
    vv[16] = 0.0f;      // Y[32]
    // The 64 values of the matrixing are the 32 cosine sums again, mirrored or negated: index 17
    // is -y[31], and index 48 is -y[0].
    for (unsigned i = 17; i < 48; ++i)
        vv[i] = -y[48 - i];
    for (unsigned i = 48; i < 64; ++i)
        vv[i] = -y[i - 48];
    // Writes both copies, so that the window sum can run from pos without wrapping. It reads up to
    // pos + 1023, at most 1983 of 2048.
    for (unsigned i = 0; i < 64; ++i)
        v[i] = v2[i] = vv[i];
    const float* base = mp->synth[ch] + pos;
    for (unsigned j = 0; j < 32; ++j) {
        float a = 0.0f;
        for (unsigned i = 0; i < 8; ++i)
            a += base[128 * i + j] * s_window[64 * i + j] + base[128 * i + 96 + j] * s_window[64 * i + 32 + j];
        out[j * stride] = ToPcm(a);
    }
}

void DecodeChannel(Mp3Stream* mp, unsigned gr, unsigned ch, unsigned limit, int16_t* out) {
    // Takes one channel of a granule from spectral lines to PCM: alias reduction, IMDCT with the
    // overlap of the previous granule, then 18 synthesis slots. limit is the number of subbands
    // that may hold non-zero lines; out points at this channel's first sample in the interleaved
    // output.
    const Mp3GranuleInfo& gi = mp->gr[gr][ch];
    float* xr = mp->xr[ch];
    const bool shortBlocks = gi.windowSwitching && gi.blockType == 2;
    unsigned used = limit;
    if (!shortBlocks) {
        // Each boundary joins subband sb - 1 with sb, so there are at most 31. With a limit of 10
        // the last one mixes subband 9 into the silent subband 10, and 11 subbands are then
        // transformed.
        const unsigned boundaries = limit < 32 ? limit : 31;
        for (unsigned sb = 1; sb <= boundaries; ++sb) {
            for (unsigned i = 0; i < 8; ++i) {
                float& a = xr[18 * sb - 1 - i];
                float& b = xr[18 * sb + i];
                // Both old values are needed for both results, so they are copied before either is
                // overwritten.
                const float av = a, bv = b;
                a = av * s_aliasCs[i] - bv * s_aliasCa[i];
                b = bv * s_aliasCs[i] + av * s_aliasCa[i];
            }
        }
        if (used < 32 && used > 0)
            ++used;     // the butterflies reach into the first silent subband
    }
    float slots[18][32];
    float z[36];
    for (unsigned sb = 0; sb < 32; ++sb) {
        float* ov = mp->overlap[ch][sb];
        if (sb >= used) {
            // A silent subband would transform to zeros, so only the second half of the previous
            // granule remains to be output. Clearing it afterwards keeps it from sounding again.
            for (unsigned t = 0; t < 18; ++t) {
                slots[t][sb] = ov[t];
                ov[t] = 0.0f;
            }
        } else {
            const float* in = xr + 18 * sb;
            if (shortBlocks && !(gi.mixedBlock && sb < 2)) {
                ImdctShort(in, z);
            } else {
                unsigned type = gi.windowSwitching ? gi.blockType : 0;
                if (shortBlocks)
                    type = 0;   // the long part of a mixed granule
                ImdctLong(in, s_imdctWindow[type & 3], z);
            }
            for (unsigned t = 0; t < 18; ++t) {
                // The first 18 outputs complete the previous granule and the last 18 wait for the
                // next one. overlap must therefore survive between frames.
                slots[t][sb] = z[t] + ov[t];
                ov[t] = z[t + 18];
            }
        }
        // Undoes the frequency inversion of the odd subbands by negating every second time sample,
        // as the synthesis filter bank expects.
        if (sb & 1)
            for (unsigned t = 1; t < 18; t += 2)
                slots[t][sb] = -slots[t][sb];
    }
    const unsigned stride = mp->channels;
    for (unsigned t = 0; t < 18; ++t)
        Synthesis(mp, ch, slots[t], out + t * 32 * stride, stride);
}

unsigned BandIndex(const Mp3Stream* mp) {
    // Picks the row of kBands: MPEG-1, MPEG-2 and MPEG 2.5 in threes. The reserved rate index 3
    // falls back to 0, which keeps the result within 0-8.
    const unsigned family = mp->hdr.mpeg1 ? 0 : mp->hdr.mpeg25 ? 2 : 1;
    return family * 3 + (mp->hdr.rateIndex < 3 ? mp->hdr.rateIndex : 0);
}

}  // namespace

// Fills every shared table. It has to run before the first frame is decoded; the decoding
// functions here only read them. The values are computed in double and rounded once to float.
void Mp3L3BuildTables() {
    for (unsigned t = 0; t < MP3_HUFF_TABLES; ++t)
        BuildHuffman(t);
    for (unsigned i = 0; i < 8208; ++i)
        s_pow43[i] = (float)pow((double)i, 4.0 / 3.0);
    for (unsigned i = 0; i < 256; ++i) {
        s_pow2Half[i] = (float)pow(2.0, -0.5 * i);
        s_pow2Two[i] = (float)pow(2.0, -2.0 * i);
    }
    const double pi = 3.14159265358979323846;
    for (unsigned type = 0; type < 4; ++type) {
        for (unsigned i = 0; i < 36; ++i) {
            double w;
            if (type == 0 || type == 2)
                w = sin(pi / 36 * (i + 0.5));
            else if (type == 1)
                w = i < 18 ? sin(pi / 36 * (i + 0.5)) : i < 24 ? 1.0 : i < 30 ? sin(pi / 12 * (i - 18 + 0.5)) : 0.0;
            else
                w = i < 6 ? 0.0 : i < 12 ? sin(pi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : sin(pi / 36 * (i + 0.5));
            s_imdctWindow[type][i] = (float)w;
        }
    }
    for (unsigned r = 0; r < 18; ++r) {
        const unsigned i = r < 9 ? r : r + 9;
        for (unsigned k = 0; k < 18; ++k)
            s_imdctCos[r][k] = (float)cos(pi / 72 * (2 * i + 1 + 18) * (2 * k + 1));
    }
    for (unsigned i = 0; i < 12; ++i)
        for (unsigned k = 0; k < 6; ++k)
            s_imdctShort[i][k] = (float)(sin(pi / 12 * (i + 0.5)) * cos(pi / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
    for (unsigned m = 0; m < 32; ++m)
        for (unsigned k = 0; k < 16; ++k)
            s_dct32[m][k] = (float)cos(pi / 64 * m * (2 * k + 1));
    for (unsigned i = 0; i < 512; ++i) {
        // The window is mirrored around its peak at 256, and every second block of 64 changes
        // sign. Entry 64 is stored as -213 and so becomes positive before scaling.
        const int32_t h = i <= 256 ? kWindowHalf[i] : kWindowHalf[512 - i];
        const int32_t d = (i / 64) & 1 ? -h : h;
        s_window[i] = (float)(d * (32767.0 / 65536.0));
    }
    for (unsigned p = 0; p < 7; ++p) {
        // Position 6 is the tangent of 90 degrees, so the limit is written directly: all left.
        // Position 3 has tangent 1 and gives 0.5 to both sides.
        if (p == 6) {
            s_isRatio[p][0] = 1.0f;
            s_isRatio[p][1] = 0.0f;
        } else {
            const double k = tan(p * pi / 12);
            s_isRatio[p][0] = (float)(k / (1 + k));
            s_isRatio[p][1] = (float)(1 / (1 + k));
        }
    }
    static const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (unsigned i = 0; i < 8; ++i) {
        const double sq = sqrt(1 + ci[i] * ci[i]);
        s_aliasCs[i] = (float)(1 / sq);
        s_aliasCa[i] = (float)(ci[i] / sq);
    }
}

bool Mp3L3ReadSideInfo(Mp3Stream* mp) {
    // Reads the side information that follows the header and derives the size of the main data. It
    // uses the stream's hdr, rate, bitrate and headerBytes, which must already be set for this
    // frame. False when the source ends within the side information.
    const Mp3Header& h = mp->hdr;
    mp->channels = h.mode == 3 ? 1 : 2;
    mp->granules = h.mpeg1 ? 2 : 1;
    mp->sideBytes = h.mpeg1 ? (mp->channels == 1 ? 17 : 32) : (mp->channels == 1 ? 9 : 17);
    uint8_t side[32];
    if (Mp3SourceRead(mp, side, mp->sideBytes) != mp->sideBytes)
        return false;
    // 144 is 1152 samples / 8 bits, and 72 is the same for the 576 samples of an MPEG-2 frame. A
    // bitrate of 128000 at 44100 gives 417 bytes; without padding, 417 - 32 - 4 = 381 bytes of
    // main data remain in a stereo frame without a CRC word.
    mp->frameBytes = mp->rate ? mp->bitrate * (h.mpeg1 ? 144 : 72) / mp->rate : 0;
    const int main = (int)mp->frameBytes + (int)h.padding - (int)mp->sideBytes - (int)mp->headerBytes;
    // A frame too small for its own header and side information, or without a bitrate, counts as
    // having no main data instead of wrapping to a huge length.
    mp->mainDataBytes = main > 0 && mp->bitrate ? (unsigned)main : 0;
    SideReader r{side, 0};
    const unsigned nch = mp->channels;
    if (h.mpeg1) {
        mp->mainDataBegin = r.Get(9);
        mp->privateBits = r.Get(nch == 1 ? 5 : 3);
        for (unsigned ch = 0; ch < nch; ++ch)
            mp->scfsi[ch] = r.Get(4);
    } else {
        mp->mainDataBegin = r.Get(8);
        mp->privateBits = r.Get(nch == 1 ? 1 : 2);
        mp->scfsi[0] = mp->scfsi[1] = 0;
    }
    for (unsigned gr = 0; gr < mp->granules; ++gr) {
        for (unsigned ch = 0; ch < nch; ++ch) {
            Mp3GranuleInfo& gi = mp->gr[gr][ch];
            // The two window forms fill different fields, so clearing first leaves those of the
            // other form at 0 rather than at the previous frame's values.
            memset(&gi, 0, sizeof(gi));
            gi.part23Length = r.Get(12);
            gi.bigValues = r.Get(9);
            gi.globalGain = r.Get(8);
            gi.scalefacCompress = r.Get(h.mpeg1 ? 4 : 9);
            gi.windowSwitching = r.Get(1);
            if (gi.windowSwitching) {
                gi.blockType = r.Get(2);
                gi.mixedBlock = r.Get(1);
                gi.tableSelect[0] = r.Get(5);
                gi.tableSelect[1] = r.Get(5);
                for (unsigned w = 0; w < 3; ++w)
                    gi.subblockGain[w] = r.Get(3);
            } else {
                for (unsigned k = 0; k < 3; ++k)
                    gi.tableSelect[k] = r.Get(5);
                gi.region0Count = r.Get(4);
                gi.region1Count = r.Get(3);
            }
            if (h.mpeg1)
                gi.preflag = r.Get(1);
            gi.scalefacScale = r.Get(1);
            gi.count1Table = r.Get(1);
        }
    }
    return true;
}

bool Mp3L3DecodeFrame(Mp3Stream* mp) {
    // Stays 0 when the frame is given up below, so no old samples are reported.
    mp->pcmBytes = 0;
    // Bit reservoir.
    unsigned main = mp->mainDataBytes;
    if (main > MP3_RESERVOIR_BYTES / 2)
        main = MP3_RESERVOIR_BYTES / 2;
    // Makes room by moving the upper half down. fill is then at most 8187 - 4096 = 4091, and a
    // capped main of 4096 still fits.
    if (mp->fill + main > MP3_RESERVOIR_BYTES - 5) {
        memmove(mp->reservoir, mp->reservoir + MP3_RESERVOIR_BYTES / 2, MP3_RESERVOIR_BYTES / 2);
        mp->fill = mp->fill > (unsigned)MP3_RESERVOIR_BYTES / 2 ? mp->fill - MP3_RESERVOIR_BYTES / 2 : 0;
        mp->bitPos -= MP3_RESERVOIR_BYTES / 2 * 8;
    }
    const unsigned oldFill = mp->fill;
    const unsigned got = Mp3SourceRead(mp, mp->reservoir + mp->fill, main);
    // Overwrites old reservoir bytes where the source ended early; fill then advances by the full
    // length, as if the frame were complete.
    memset(mp->reservoir + mp->fill + got, 0, main - got);
    mp->fill += main;
    // Main data may begin in bytes of earlier frames. With 1000 bytes held before this frame and a
    // mainDataBegin of 200, reading starts at byte 800, bit 6400. The new bytes are stored before
    // this check, so a frame that gives no samples still supplies later ones.
    const int start = ((int)oldFill - (int)mp->mainDataBegin) * 8;
    if (start < 0)
        return false;

    const BandTable& bands = kBands[BandIndex(mp)];
    const unsigned nch = mp->channels;
    mp->bitPos = start;
    for (unsigned gr = 0; gr < mp->granules; ++gr) {
        for (unsigned ch = 0; ch < nch; ++ch) {
            Mp3GranuleInfo& gi = mp->gr[gr][ch];
            // part23Length covers the scale factors and the Huffman data together, so the end is
            // taken before either is read.
            const int end = mp->bitPos + (int)gi.part23Length;
            if (mp->hdr.mpeg1)
                ReadScalefacMpeg1(mp, gr, ch, gi);
            else
                ReadScalefacMpeg2(mp, ch, &gi);
            DecodeHuffman(mp, ch, gi, bands, end);
            mp->bitPos = end;
            Requantise(mp, ch, gi, bands);
        }
        if (nch == 2 && mp->hdr.mode == 1)
            Stereo(mp, gr, bands);
        // One limit for both channels, the larger of the two, since Stereo may have moved energy
        // into lines that a channel did not decode itself.
        unsigned limit = 0;
        for (unsigned ch = 0; ch < nch; ++ch) {
            const Mp3GranuleInfo& gi = mp->gr[gr][ch];
            // Reordering spreads short lines beyond the decoded count, so that count says nothing
            // about the subbands in use and all 32 are processed.
            if (gi.windowSwitching && gi.blockType == 2) {
                limit = 32;
                break;
            }
            // Rounds up to whole subbands of 18 lines: 18 decoded values give 1, 19 give 2.
            const unsigned n = mp->decoded[ch] ? (mp->decoded[ch] - 1) / 18 + 1 : 0;
            if (n > limit)
                limit = n;
        }
        for (unsigned ch = 0; ch < nch; ++ch)
            DecodeChannel(mp, gr, ch, limit, mp->pcm + gr * 576 * nch + ch);
    }
    // Two bytes per sample; a stereo MPEG-1 frame gives 2 x 576 x 2 x 2 = 4608, exactly the size
    // of pcm.
    mp->pcmBytes = mp->granules * 576 * nch * 2;
    return true;
}
