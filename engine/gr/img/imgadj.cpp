// Colour adjustment: the routine registry.  The table is a function-local
// static, so it exists before the first entry of any file registers.
#include "engine/gr/img/imgadj.h"
#include <math.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgprec.h"

namespace {

// Changes the colours of an image in place by a 3 x 4 matrix. The builder functions append one
// transform after another to a float matrix through ImgAdjMatrixConcat; ImgAdjust turns the result
// once into twelve 16.16 integers and passes them, level by level, to the entry registered for the
// format. The entries are namespace-scope objects whose constructors add themselves to one shared
// table, so a lookup works only after static initialisation. Whatever the storage, an entry widens
// its pixels or block endpoints to 8 bits per channel and sends them through AdjustBgr, which
// holds the only matrix arithmetic done per colour.
typedef THashTable<ImgAdjEntry, THashKeyVal<unsigned>> ImgAdjTable;

// The table is built inside the constructor of the first entry that registers, so its construction
// ends before that entry's does. Static objects are destroyed in reverse order, which keeps the
// table alive until the last entry has unlinked itself.
ImgAdjTable& AdjTable() {
    static ImgAdjTable s_adjTable;
    return s_adjTable;
}

} // namespace

// The table links the entry object itself, so an entry has to leave before its memory goes;
// otherwise the table would keep a pointer to a destroyed node.
ImgAdjEntry::~ImgAdjEntry() {
    Unlink();
}

// The format is both key and hash. The key is set before Add so that the node is complete when it
// enters the table. The entry is linked, not copied, and must stay at its address for as long as
// it is registered.
void ImgAdjRegisterEntry(ImgAdjEntry* entry, unsigned format) {
    entry->m_format = format;
    entry->SetValue(format);
    AdjTable().Add(entry, format);
}

const ImgAdjEntry* ImgAdjFindEntry(unsigned format) {
    return AdjTable().Find(format, format);
}

// ---- matrices ---------------------------------------------------------------
void ImgAdjMatrixIdentity(ImgAdjMatrix* matrix) {
    // All-zero bytes are 0.0f, so only the diagonal is left to set; the offsets in column 3 stay
    // 0.
    memset(matrix, 0, sizeof(*matrix));
    for (unsigned i = 0; i < 3; ++i)
        matrix->m[i][i] = 1.0f;
}

// Treats both matrices as 4 x 4 with an unseen last row of 0 0 0 1, which is why a's own offset
// enters only in column 3. With a scaling by 2 and adding 10, and matrix scaling by 3 and adding
// 5, the result scales by 6 and adds 2 x 5 + 10 = 20.
void ImgAdjMatrixConcat(const ImgAdjMatrix& a, ImgAdjMatrix* matrix) {
    // The product is built apart because each output row still needs the old values of all three
    // rows of matrix.
    ImgAdjMatrix out;
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            float v = c == 3 ? a.m[r][3] : 0.0f;
            for (unsigned k = 0; k < 3; ++k)
                v += a.m[r][k] * matrix->m[k][c];
            out.m[r][c] = v;
        }
    }
    *matrix = out;
}

void ImgAdjMatrixBrightnessContrastRgb(float brightnessBlue, float brightnessGreen, float brightnessRed,
                                       float contrast, ImgAdjMatrix* matrix) {
    const float brightness[3] = {brightnessBlue, brightnessGreen, brightnessRed};
    ImgAdjMatrix a;
    memset(&a, 0, sizeof(a));
    for (unsigned r = 0; r < 3; ++r) {
        a.m[r][r] = contrast;
        // The offset keeps mid-grey 128 fixed under contrast and then moves it by brightness. For
        // brightness 0.25 and contrast 2 it is (0.5 + 1 - 2) x 128 = -64, so an input of 128
        // becomes 256 - 64 = 192. Brightness 0 with contrast 1 gives the identity.
        a.m[r][3] = (brightness[r] * 2.0f + 1.0f - contrast) * 128.0f;
    }
    ImgAdjMatrixConcat(a, matrix);
}

void ImgAdjMatrixBrightnessContrast(float brightness, float contrast, ImgAdjMatrix* matrix) {
    ImgAdjMatrixBrightnessContrastRgb(brightness, brightness, brightness, contrast, matrix);
}

// The new row factors also multiply offsets already in the matrix, so scaling after a brightness
// step differs from scaling before it.
void ImgAdjMatrixScale(float scaleBlue, float scaleGreen, float scaleRed, ImgAdjMatrix* matrix) {
    ImgAdjMatrix a;
    memset(&a, 0, sizeof(a));
    a.m[0][0] = scaleBlue;
    a.m[1][1] = scaleGreen;
    a.m[2][2] = scaleRed;
    ImgAdjMatrixConcat(a, matrix);
}

void ImgAdjMatrixHueSaturation(float angle, float saturation, float value, ImgAdjMatrix* matrix) {
    // The rows are three unit axes at right angles: blue against red, green against both, and the
    // grey diagonal. A grey has practically no part on the first two, so rotation and saturation
    // leave it alone and only value changes it.
    static const ImgAdjMatrix forward = {{{0.707107f, 0.0f, -0.707107f, 0.0f},
                                          {-0.408248f, 0.816497f, -0.408248f, 0.0f},
                                          {0.577350f, 0.577350f, 0.577350f, 0.0f}}};
    // The transpose of forward, which for such axes is also its inverse; angle 0 with saturation 1
    // and value 1 therefore gives the identity up to rounding.
    static const ImgAdjMatrix back = {{{0.707107f, -0.408248f, 0.577350f, 0.0f},
                                       {0.0f, 0.816497f, 0.577350f, 0.0f},
                                       {-0.707107f, -0.408248f, 0.577350f, 0.0f}}};
    // Saturation is folded into the rotation. At 0 both terms vanish and each output channel
    // becomes the plain mean of blue, green and red times value.
    const float c = saturation * cosf(angle), s = saturation * sinf(angle);
    const ImgAdjMatrix rotate = {{{c, s, 0.0f, 0.0f}, {-s, c, 0.0f, 0.0f}, {0.0f, 0.0f, value, 0.0f}}};
    // Concat applies its first argument after what the matrix already does, so the calls stand in
    // the order the pixel meets them: into the axes, turn, back.
    ImgAdjMatrixConcat(forward, matrix);
    ImgAdjMatrixConcat(rotate, matrix);
    ImgAdjMatrixConcat(back, matrix);
}

// ---- applying ---------------------------------------------------------------
namespace {

// 16.16 fixed point, truncating toward zero; values beyond the 32-bit
// range are limited to it.
int32_t ToFixed(float v) {
    const double scaled = (double)v * 65536.0;
    // Written as a negated comparison so that a value that is not a number also takes this branch
    // and never reaches the integer cast, which is undefined for it.
    if (!(scaled > -2147483648.0))
        return INT32_MIN;
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    return (int32_t)scaled;
}

// One pixel's blue, green and red (8 bits each) through the matrix.  The
// sums run in 64 bits so that large factors limit instead of wrapping.
void AdjustBgr(const int32_t* m, unsigned* bgr) {
    // Results are held back because each row reads all three inputs; writing bgr early would feed
    // a changed blue into green and red.
    unsigned out[3];
    for (unsigned r = 0; r < 3; ++r) {
        int64_t v = (int64_t)m[4 * r] * bgr[0] + (int64_t)m[4 * r + 1] * bgr[1] + (int64_t)m[4 * r + 2] * bgr[2] +
                    m[4 * r + 3];
        // Both limits come before the shift. A negative sum would turn into a huge unsigned value,
        // and 0xFFFFFF is the largest sum that still yields 255. A factor of 1.5 (98304) on 200
        // gives 19660800, which is limited to 255.
        if (v < 0)
            v = 0;
        if (v > 0xFFFFFF)
            v = 0xFFFFFF;
        out[r] = (unsigned)(v >> 16);
    }
    bgr[0] = out[0];
    bgr[1] = out[1];
    bgr[2] = out[2];
}

// Runs the luminance through the matrix as a grey and weighs the three results back into one
// value. The weights add up to 65793, so an unchanged grey returns exactly: 255 x 65793 >> 16 is
// 255.
unsigned AdjustLuminance(const int32_t* m, unsigned l) {
    unsigned bgr[3] = {l, l, l};
    AdjustBgr(m, bgr);
    return (bgr[2] * 14443 + bgr[1] * 46649 + bgr[0] * 4701) >> 16;
}

// Packed fields: bits per channel (blue, green, red) and shifts; the bits
// outside them are kept unless clearMask says otherwise.
uint32_t AdjustPacked(const int32_t* m, uint32_t v, const unsigned* bits, const unsigned* shifts) {
    unsigned bgr[3];
    uint32_t keep = v;
    for (unsigned k = 0; k < 3; ++k) {
        // For the red field of RGB 565, 5 bits at shift 11, this is 0x1F << 11 = 0xF800.
        const uint32_t mask = ((1u << bits[k]) - 1) << shifts[k];
        const unsigned field = (v & mask) >> shifts[k];
        keep &= ~mask;
        // Any width other than 8, 6 or 5 is handled as 4 bits, so a new format must use one of
        // these four widths. The same chain narrows the results further down.
        bgr[k] = bits[k] == 8 ? field : bits[k] == 6 ? EQ_UP(8, 6, field) : bits[k] == 5 ? EQ_UP(8, 5, field)
                                                                                         : EQ_UP(8, 4, field);
    }
    AdjustBgr(m, bgr);
    uint32_t out = keep;
    for (unsigned k = 0; k < 3; ++k) {
        const unsigned field = bits[k] == 8   ? bgr[k]
                               : bits[k] == 6 ? EQ_DN(6, 8, bgr[k])
                               : bits[k] == 5 ? EQ_DN(5, 8, bgr[k])
                                              : EQ_DN(4, 8, bgr[k]);
        out |= (uint32_t)field << shifts[k];
    }
    return out;
}

// Reads byte by byte, so the address needs no alignment and 3-byte pixels work; bytes may be at
// most 4.
uint32_t LoadLe(const uint8_t* p, unsigned bytes) {
    uint32_t v = 0;
    for (unsigned i = 0; i < bytes; ++i)
        v |= (uint32_t)p[i] << (8 * i);
    return v;
}
// Writes exactly the bytes asked for, so a 3-byte pixel does not touch its neighbour.
void StoreLe(uint8_t* p, uint32_t v, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

class AdjPacked : public ImgAdjEntry {
public:
    // The colour fields lie without gaps from bit 0 upward as blue, green, red, so the shifts
    // follow from the widths: 5, 6, 5 gives 0, 5, 11.
    AdjPacked(unsigned format, unsigned bytes, unsigned b, unsigned g, unsigned r, unsigned clearTop)
        : m_bytes(bytes), m_clear(clearTop) {
        m_bits[0] = b;
        m_bits[1] = g;
        m_bits[2] = r;
        m_shifts[0] = 0;
        m_shifts[1] = b;
        m_shifts[2] = b + g;
        ImgAdjRegisterEntry(this, format);
    }
    void Adjust(void* bits, const Coord2u& dims, const int32_t* m) const override {
        uint8_t* p = static_cast<uint8_t*>(bits);
        // Rows have no padding, so a level is one run of x times y elements and no pitch is
        // needed.
        const size_t count = (size_t)dims.x * dims.y;
        for (size_t i = 0; i < count; ++i, p += m_bytes)
            StoreLe(p, AdjustPacked(m, LoadLe(p, m_bytes), m_bits, m_shifts) & ~m_clear, m_bytes);
    }

private:
    // m_clear holds bits forced to 0 in each result. Only RGB 555 sets it, for its spare top bit;
    // in ARGB 1555 the same bit is alpha and is kept.
    unsigned m_bytes, m_clear;
    unsigned m_bits[3], m_shifts[3];
};

const AdjPacked s_adjArgb8888(GR_FORMAT_ARGB_8888, 4, 8, 8, 8, 0);
const AdjPacked s_adjXrgb8888(GR_FORMAT_XRGB_8888, 4, 8, 8, 8, 0);
const AdjPacked s_adjArgb4444(GR_FORMAT_ARGB_4444, 2, 4, 4, 4, 0);
const AdjPacked s_adjArgb1555(GR_FORMAT_ARGB_1555, 2, 5, 5, 5, 0);
const AdjPacked s_adjRgb888(GR_FORMAT_RGB_888, 3, 8, 8, 8, 0);
const AdjPacked s_adjRgb565(GR_FORMAT_RGB_565, 2, 5, 6, 5, 0);
const AdjPacked s_adjRgb555(GR_FORMAT_RGB_555, 2, 5, 5, 5, 0x8000);

// Luminance formats: lowBits of luminance at the bottom of each element.
class AdjLuminance : public ImgAdjEntry {
public:
    AdjLuminance(unsigned format, unsigned bytes, unsigned lowBits) : m_bytes(bytes), m_lowBits(lowBits) {
        ImgAdjRegisterEntry(this, format);
    }
    void Adjust(void* bits, const Coord2u& dims, const int32_t* m) const override {
        uint8_t* p = static_cast<uint8_t*>(bits);
        const size_t count = (size_t)dims.x * dims.y;
        for (size_t i = 0; i < count; ++i, p += m_bytes) {
            // With 4 bits the upper nibble is put back as it was. Otherwise only byte 0 is
            // written, so the second byte of AL 88 stays untouched.
            if (m_lowBits == 4) {
                const unsigned l = AdjustLuminance(m, EQ_UP(8, 4, p[0] & 0xF));
                p[0] = (uint8_t)((p[0] & 0xF0) | EQ_DN(4, 8, l));
            } else {
                p[0] = (uint8_t)AdjustLuminance(m, p[0]);
            }
        }
    }

private:
    unsigned m_bytes, m_lowBits;
};

const AdjLuminance s_adjAl88(GR_FORMAT_AL_88, 2, 8);
const AdjLuminance s_adjAl44(GR_FORMAT_AL_44, 1, 4);
const AdjLuminance s_adjAl8(GR_FORMAT_AL_8, 1, 8);
const AdjLuminance s_adjL8(GR_FORMAT_L_8, 1, 8);

const unsigned s_bits565[3] = {5, 6, 5};
const unsigned s_shifts565[3] = {0, 5, 11};

// Block formats: the two endpoints of each colour block, the indices kept
// consistent with their order.
class AdjBlocks : public ImgAdjEntry {
public:
    AdjBlocks(unsigned format, bool dxt1) : m_dxt1(dxt1) { ImgAdjRegisterEntry(this, format); }
    void Adjust(void* bits, const Coord2u& dims, const int32_t* m) const override {
        // Sides round up to whole blocks: 5 x 3 pixels are 2 x 1 blocks.
        const size_t count = (size_t)((dims.x + 3) / 4) * ((dims.y + 3) / 4);
        // Outside DXT1 a block starts with 8 bytes of alpha. The pointer starts behind them and
        // moves 16 at a time, so the alpha is never read or changed.
        uint8_t* block = static_cast<uint8_t*>(bits) + (m_dxt1 ? 0 : 8);
        for (size_t b = 0; b < count; ++b, block += m_dxt1 ? 8 : 16) {
            const uint32_t endpoints = LoadLe(block, 4);
            uint32_t indices = LoadLe(block + 4, 4);
            const unsigned c0 = endpoints & 0xFFFF, c1 = endpoints >> 16;
            unsigned n0 = AdjustPacked(m, c0, s_bits565, s_shifts565);
            unsigned n1 = AdjustPacked(m, c1, s_bits565, s_shifts565);
            if (m_dxt1) {
                // In DXT1 the endpoint order selects the mode: first not above second means three
                // colours plus a transparent index 3. The matrix can reverse the order, so the
                // endpoints are swapped back where needed and the indices follow.
                const bool three = c1 >= c0;
                if ((n0 < n1) != three) {
                    const unsigned t = n0;
                    n0 = n1;
                    n1 = t;
                    if (three) {
                        // 0 and 1 trade places; 2 and 3 stay.
                        uint32_t swapped = 0;
                        // Index 2 is the midpoint and does not depend on the order of the
                        // endpoints, and index 3 must stay transparent.
                        for (unsigned i = 0; i < 16; ++i) {
                            unsigned idx = (indices >> (2 * i)) & 3;
                            if (idx < 2)
                                idx ^= 1;
                            swapped |= idx << (2 * i);
                        }
                        indices = swapped;
                    } else {
                        // With four colours a swap exchanges 0 with 1 and 2 with 3, which is a
                        // flip of the low bit of each 2-bit index.
                        indices ^= 0x55555555u;
                    }
                }
                // Two different colours may become equal. Equal endpoints mean three-colour mode,
                // where an old index 3 would turn transparent, so all pixels move to index 0.
                if (n0 == n1 && !three)
                    indices = 0;
            } else {
                if (n0 < n1) {
                    const unsigned t = n0;
                    n0 = n1;
                    n1 = t;
                    indices ^= 0x55555555u;
                }
                if (n0 == n1)
                    indices = 0;
            }
            StoreLe(block, n0 | n1 << 16, 4);
            StoreLe(block + 4, indices, 4);
        }
    }

private:
    bool m_dxt1;
};

const AdjBlocks s_adjDxt1(GR_FORMAT_DXT1, true);
const AdjBlocks s_adjDxt2(GR_FORMAT_DXT2, false);
const AdjBlocks s_adjDxt3(GR_FORMAT_DXT3, false);
const AdjBlocks s_adjDxt4(GR_FORMAT_DXT4, false);
const AdjBlocks s_adjDxt5(GR_FORMAT_DXT5, false);

// DXTL: decoded, adjusted texel by texel, encoded again.
class AdjDxtl : public ImgAdjEntry {
public:
    AdjDxtl() { ImgAdjRegisterEntry(this, GR_FORMAT_DXTL); }
    void Adjust(void* bits, const Coord2u& dims, const int32_t* m) const override {
        unsigned alphaEnc = 0, transform = 0;
        // The same settings serve decoding and encoding, so the block goes back in the form it was
        // read in.
        ImgDxtGetSettings(GR_FORMAT_DXTL, &alphaEnc, &transform);
        const size_t count = (size_t)((dims.x + 3) / 4) * ((dims.y + 3) / 4);
        uint8_t* block = static_cast<uint8_t*>(bits);
        for (size_t b = 0; b < count; ++b, block += 16) {
            uint32_t px[16];
            ImgDxtDecodeBlock(px, block, alphaEnc, transform);
            for (uint32_t& p : px) {
                unsigned bgr[3] = {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
                AdjustBgr(m, bgr);
                p = (p & 0xFF000000u) | bgr[2] << 16 | bgr[1] << 8 | bgr[0];
            }
            uint32_t words[4];
            unsigned n = 0;
            ImgDxtEncodeBlock(words, &n, px, alphaEnc, transform);
            for (unsigned w = 0; w < n; ++w)
                StoreLe(block + 4 * w, words[w], 4);
        }
    }
};

const AdjDxtl s_adjDxtl;

} // namespace

void ImgAdjust(void* const* levelTable, unsigned format, const Coord2u& dims, unsigned levels,
               const ImgAdjMatrix* matrix) {
    if (!(ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE))) {
        AssertFail("ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE)", __FILE__, __LINE__);
        return;
    }
    if (ImgFmtClassify(format) & IMG_FMT_PALETTED) {
        AssertFail("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    if (!levels) {
        AssertFail("levels", __FILE__, __LINE__);
        return;
    }
    if (!matrix) {
        AssertFail("matrix", __FILE__, __LINE__);
        return;
    }
    // Passing the class checks does not promise a registered routine, so the lookup is tested as
    // well.
    const ImgAdjEntry* adj = ImgAdjFindEntry(format);
    if (!adj) {
        AssertFail("adj", __FILE__, __LINE__);
        return;
    }
    // Converted once per call, row by row, in the layout AdjustBgr indexes as 4 x row + column.
    int32_t fixed[12];
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            fixed[4 * r + c] = ToFixed(matrix->m[r][c]);
    Coord2u level = dims;
    for (unsigned i = 0; i < levels; ++i) {
        adj->Adjust(levelTable[i], level, fixed);
        // Each side halves by itself and stops at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        level.x = level.x / 2 ? level.x / 2 : 1;
        level.y = level.y / 2 ? level.y / 2 : 1;
    }
}
