// Colour ramps and their cache: see fntcolor.h.
#include "engine/gr/fnt/fntcolor.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include <string.h>
#include "base/rtl/hashtable.h"

namespace {

struct RampKey {
    unsigned format;
    uint8_t color[4];
    uint8_t levels[4];
};

class CRampKey {
public:
    typedef RampKey Lookup;
    bool Equals(const RampKey& key) const {
        return m_key.format == key.format && !memcmp(m_key.color, key.color, 4) && !memcmp(m_key.levels, key.levels, 4);
    }
    // The sum ignores order, so colours with swapped channels share a hash and Equals tells them
    // apart.
    static unsigned Hash(const RampKey& key) {
        unsigned sum = key.format;
        for (unsigned i = 0; i < 4; ++i)
            sum += key.color[i] + key.levels[i];
        return sum;
    }
    unsigned KeyHash() const { return Hash(m_key); }
    RampKey m_key;
};

struct FontColorRamp : THashTableNode<FontColorRamp, CRampKey> {
    uint32_t m_ramp[FONT_RAMP_ENTRIES];
    uint32_t m_age;
};

THashTable<FontColorRamp, CRampKey>& Cache() {
    static THashTable<FontColorRamp, CRampKey> s_cache;
    return s_cache;
}

FontRampConvertProc s_convert;

uint32_t PlainArgb(unsigned, uint32_t argb) {
    return argb;
}

// Undoes the placement new on a MemAlloc block in FontRampFind. The ramp must leave the table
// before its memory goes.
void FreeRamp(FontColorRamp* ramp) {
    ramp->Unlink();
    ramp->~FontColorRamp();
    MemFree(ramp);
}

}  // namespace

// Null selects plain ARGB texels. The proc is not part of the key, so ramps already cached keep
// the previous proc's texels until they are purged.
void FontRampSetConvertProc(FontRampConvertProc proc) {
    s_convert = proc;
}

bool FontRampBuild(uint32_t* ramp, unsigned format, const uint8_t* color, const uint8_t* levels,
                   FontRampConvertProc convert) {
    if (!convert)
        convert = PlainArgb;
    const int L0 = levels[0], L1 = levels[1], L2 = levels[2], L3 = levels[3];
    const int A = color[3];
    int alpha[256];
    // The division is reached only when L0 < v < L1, so it cannot be by zero. With L0 = 16, L1 =
    // 144 and A = 255, v = 80 gives 64 * 255 / 128 = 127.
    for (int v = 0; v < 256; ++v)
        alpha[v] = v <= L0 ? 0 : v >= L1 ? A : (v - L0) * A / (L1 - L0);

    // With L1 = 64 and L2 = 128, dim halves the colour, so 60 becomes 30. For channels 60, 30, 90
    // the first bright value is (300 + 90) / 3 = 130.
    int dim[3], bright[3];
    for (int k = 0; k < 3; ++k)
        dim[k] = L2 ? (L1 < L2 ? L1 : L2) * color[k] / L2 : color[k];
    const int c0 = color[0], c1 = color[1], c2 = color[2];
    auto maxOf = [](int a, int b) { return a > b ? a : b; };
    bright[0] = (5 * c0 + maxOf(c1, c2)) / 3;
    bright[1] = (5 * c1 + maxOf(c2, c0)) / 3;
    bright[2] = (5 * c2 + maxOf(c0, c1)) / 3;
    for (int k = 0; k < 3; ++k)
        if (bright[k] > 255)
            bright[k] = 255;

    int channel[256][3];
    // Continuing with L3 = 192, the first channel is 30 up to v = 64, 45 at 96, 60 at 128, 95 at
    // 160 and 130 from 192 on.
    for (int v = 0; v < 256; ++v) {
        for (int k = 0; k < 3; ++k) {
            int value;
            if (v > L2 && v < L3) {
                value = color[k] + (bright[k] - color[k]) * (v - L2) / (L3 - L2);
            } else if (v > L2) {
                value = bright[k];
            } else if (v > L1) {
                if (L2 == L1) {
                    AssertFail("denom", __FILE__, __LINE__);
                    return false;
                }
                value = dim[k] + (color[k] - dim[k]) * (v - L1) / (L2 - L1);
            } else {
                value = dim[k];
            }
            channel[v][k] = value;
        }
        ramp[FONT_RAMP_NORMAL + v] = convert(format, (uint32_t)alpha[v] << 24 | (uint32_t)channel[v][2] << 16 |
                                                         (uint32_t)channel[v][1] << 8 | (uint32_t)channel[v][0]);
    }
    // Table t puts the texel over black of opacity alpha[16 * t]. If both opacities are 128,
    // combined is 255 - 127 * 127 / 255 = 192, and a channel of 200 becomes 200 * 128 / 192 = 133,
    // which leaves the colour unpremultiplied.
    for (int t = 0; t < 16; ++t) {
        int shadow = alpha[16 * t];
        for (int v = 0; v < 256; ++v) {
            int combined = 255 - (255 - shadow) * (255 - alpha[v]) / 255;
            int out[3] = {channel[v][0], channel[v][1], channel[v][2]};
            // combined is 0 only when both opacities are 0, and it is never below alpha[v], so out
            // still fits a byte.
            if (combined)
                for (int k = 0; k < 3; ++k)
                    out[k] = out[k] * alpha[v] / combined;
            uint32_t index = FONT_RAMP_BLENDED_BLACK + 256 * t + v;
            ramp[index] = convert(format, (uint32_t)combined << 24 | (uint32_t)out[2] << 16 | (uint32_t)out[1] << 8 |
                                              (uint32_t)out[0]);
        }
    }
    return true;
}

// The returned table belongs to the cache and is valid only until a purge frees the ramp.
const uint32_t* FontRampFind(unsigned format, const uint8_t* color, uint16_t levels01, uint16_t levels23) {
    THashTable<FontColorRamp, CRampKey>& cache = Cache();
    RampKey key;
    key.format = format;
    memcpy(key.color, color, 4);
    key.levels[0] = (uint8_t)levels01;
    key.levels[1] = (uint8_t)(levels01 >> 8);
    key.levels[2] = (uint8_t)levels23;
    key.levels[3] = (uint8_t)(levels23 >> 8);
    FontColorRamp* ramp = cache.Find(key);
    if (!ramp) {
        void* block = MemAlloc(sizeof(FontColorRamp), 0, __FILE__, __LINE__);
        if (!block)
            return nullptr;
        ramp = new (block) FontColorRamp;
        ramp->m_key = key;
        // A failed ramp was never added to the table, so it is destroyed here without the Unlink
        // that FreeRamp does.
        if (!FontRampBuild(ramp->m_ramp, format, color, key.levels, s_convert)) {
            ramp->~FontColorRamp();
            MemFree(ramp);
            return nullptr;
        }
        cache.Add(ramp);
    }
    ramp->m_age = 0;
    return ramp->m_ramp;
}

void FontRampPurge(unsigned all) {
    THashTable<FontColorRamp, CRampKey>& cache = Cache();
    for (FontColorRamp* ramp = cache.Head(); ramp;) {
        // Fetched first because FreeRamp destroys the ramp's links.
        FontColorRamp* next = cache.Next(ramp);
        // The age rises before the test, so a ramp goes at the 6001st frame end after its last
        // lookup.
        if (all || ++ramp->m_age > FONT_RAMP_MAX_AGE)
            FreeRamp(ramp);
        ramp = next;
    }
}

unsigned FontRampCount() {
    return Cache().Count();
}
