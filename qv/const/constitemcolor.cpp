// Item colours by material, colour entries and dye colours.  The tables are
// generated (constcolordata.cpp).
#include "qv/const/constitemcolor.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/services/color.h"
#include "qv/const/constdata.h"

namespace {

// Turns packed dye values into colour transforms. A flag decides how the value is read: as a code
// of five bit fields, or as colour ids of 4 bits each. A single id goes from its table entry
// straight to a transform. Several ids become RGB colours, are averaged, packed into a temporary
// entry and unpacked like a stored one.
const float PI = 3.1415927f;
const unsigned MAX_MIXED = 4;
const ConstColorTransform IDENTITY = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f};

// The step of each field of a dye code, computed once at start-up.
struct DyeSteps {
    float step[5];
    DyeSteps() {
        for (unsigned f = 0; f < 5; ++f) {
            const ConstDyeField& field = g_constDyeField[f];
            // A field of w bits has 2^w - 1 steps, so its largest raw number lands on max: 3 bits
            // give 7 steps.
            step[f] = (field.max - field.min) / (float)((1u << field.width) - 1);
        }
    }
};
// Built during static initialisation, so constructors of statics in other sources must not count
// on it.
const DyeSteps s_dyeSteps;

// Rounds to the nearest whole number before limiting, so 254.5 gives 255 and -3 gives 0. Casting
// an out-of-range float straight to a byte would be undefined.
uint8_t ClampByte(float v) {
    const long r = lroundf(v);
    return (uint8_t)(r < 0 ? 0 : r > 255 ? 255 : r);
}

void DecodeCode(uint32_t code, ConstColorTransform* out) {
    float values[5];
    for (unsigned f = 0; f < 5; ++f) {
        const ConstDyeField& field = g_constDyeField[f];
        // The shift binds tighter than the mask: with lowBit 4 and width 3, code 0x50 gives 5.
        const unsigned v = code >> field.lowBit & ((1u << field.width) - 1);
        values[f] = field.min + (float)v * s_dyeSteps.step[f];
    }
    *out = {values[0], values[1], values[2], values[3], values[4]};
}

// The entry of a colour id 1..13 for a material.
const ConstColorEntry* Entry(unsigned color, unsigned material) {
    // Checks nothing; the caller must have bounded both subscripts.
    return &g_constItemColor[material][color];
}

}  // namespace

const ConstColorEntry* ConstItemGetColorMaterial(unsigned color, unsigned material) {
    if (!(color < ITEM_COLORS)) {
        AssertFail("color < ITEM_COLORS", __FILE__, __LINE__);
        color = 0;
    }
    if (!(material < ITEM_MATERIALS)) {
        AssertFail("material < ITEM_MATERIALS", __FILE__, __LINE__);
        material = 0;
    }
    return &g_constItemColor[material][color];
}

unsigned ConstItemGetColorValue(unsigned color) {
    if (!(color < ITEM_COLORS)) {
        AssertFail("color < ITEM_COLORS", __FILE__, __LINE__);
        color = 0;
    }
    return g_constItemColorName[color];
}

void ConstColorUnpackHsl(const ConstColorEntry* entry, ConstColorTransform* out) {
    const uint8_t* b = entry->b;
    // Byte 128 is the zero point; 0 gives about -0.502 and 255 about 0.498.
    out->offset = ((float)b[0] - 128.0f) / 255.0f;
    // Byte 64 is the neutral 1.0 here and for saturation; for luminance it is byte 128.
    out->contrast = (float)b[1] * 4.0f / 256.0f;
    // 256 steps make a full turn, so byte 64 is a quarter turn.
    out->hue = (float)b[2] * 2.0f * PI / 256.0f;
    out->saturation = (float)b[3] * 4.0f / 256.0f;
    out->luminance = (float)b[4] * 2.0f / 256.0f;
}

void ConstColorUnpackTransform(uint8_t a, uint8_t b, uint8_t c, float out[3]) {
    int angle = (int8_t)a;
    // The angle counts hundredths of a turn. A negative one is moved up by one turn: byte 231 is
    // -25 and becomes 75, about 4.71 radians.
    if (angle < 0)
        angle = (int8_t)(uint8_t)((a + 100) & 0xFF);
    out[0] = (float)angle * 0.06283186f;
    out[1] = 1.0f + (float)(int8_t)b * 0.01f;
    out[2] = 1.0f + (float)(int8_t)c * 0.01f;
}

void ConstColorUnpackDye(const ConstColorEntry* entry, uint8_t outBgr[3]) {
    const float hue = (float)entry->b[2] / 255.0f;
    // Byte 64 already means full saturation; higher bytes are cut to 1.
    const float saturation = fminf((float)entry->b[3] / 64.0f, 1.0f);
    // Maps 0..255 to 0.25..0.75, which keeps the colour away from black and white.
    const float lightness = (float)entry->b[4] / 510.0f + 0.25f;
    float r, g, b;
    ColorHslToRgb(hue, saturation, lightness, &r, &g, &b);
    outBgr[0] = ClampByte(b * 255.0f);
    outBgr[1] = ClampByte(g * 255.0f);
    outBgr[2] = ClampByte(r * 255.0f);
}

void ConstItemColorGetTransform(uint32_t packed, uint32_t flags, unsigned material, ConstColorTransform* out) {
    if (!(flags & ITEM_COLOR_FLAG_IDS)) {
        DecodeCode(packed, out);
        return;
    }
    // An unknown material becomes 1 without a report, not 0 as in ConstItemGetColorMaterial.
    if (material >= ITEM_MATERIALS)
        material = 1;
    // Callers should sort out undyed items with ConstItemColorIsIdentity first; one that arrives
    // here is reported and left unchanged in colour.
    if (packed == ITEM_COLOR_IDENTITY) {
        AssertFail("packed != ITEM_COLOR_IDENTITY", __FILE__, __LINE__);
        *out = IDENTITY;
        return;
    }
    // Only the lowest 4-bit place is filled, so this is a single id and needs no averaging. Of
    // these values, 14 and 15 have no entry.
    if (packed <= 15) {
        if (packed >= ITEM_COLORS) {
            // Colour ids come with the server's item data.
            LogMsg(LOG_SEVERITY_WARNING, "ConstItemColorGetTransform: no colour %u", packed);
            *out = IDENTITY;
            return;
        }
        ConstColorUnpackHsl(Entry(packed, material), out);
        return;
    }
    uint8_t colors[MAX_MIXED][3];
    unsigned colorCount = 0, sum0 = 0, sum1 = 0;
    // Reads eight places, lowest first: 0x352 gives ids 2, 5 and 3. Places holding 0, 14 or 15 are
    // skipped, and a repeated id counts again, which gives it more weight in the mean.
    for (unsigned shift = 0; shift < 32; shift += 4) {
        const unsigned id = packed >> shift & 0xF;
        if (id < 1 || id >= ITEM_COLORS)
            continue;
        if (!(colorCount < MAX_MIXED)) {
            AssertFail("colorCount < arrsize(colors)", __FILE__, __LINE__);
            break;
        }
        const ConstColorEntry* entry = Entry(id, material);
        uint8_t bgr[3];
        ConstColorUnpackDye(entry, bgr);
        // The unpacked dye has blue first, while the averaging and the HSL conversion take red
        // first.
        colors[colorCount][0] = bgr[2];
        colors[colorCount][1] = bgr[1];
        colors[colorCount][2] = bgr[0];
        sum0 += entry->b[0];
        sum1 += entry->b[1];
        ++colorCount;
    }
    // Reached by a value such as 0xE0, which holds no valid id; the means below would divide by
    // zero.
    if (!colorCount) {
        *out = IDENTITY;
        return;
    }
    uint8_t mean[3];
    ColorAverageRgb(colorCount, &colors[0][0], mean);
    float hue, saturation, lightness;
    ColorRgbToHsl(mean[0] / 255.0f, mean[1] / 255.0f, mean[2] / 255.0f, &hue, &saturation, &lightness);
    ConstColorEntry mixed;
    mixed.b[0] = (uint8_t)(sum0 / colorCount);
    // The added 10 raises the contrast of a mixture by 10 * 4 / 256, about 0.16.
    mixed.b[1] = (uint8_t)(10 + sum1 / colorCount);
    mixed.b[2] = ClampByte(hue * 255.0f);
    // The quarter matches the scale on which byte 64 is full saturation: 0.5 becomes 0.6 * 255 /
    // 4, rounded to 38.
    mixed.b[3] = ClampByte((saturation + 0.1f) * 255.0f * 0.25f);
    mixed.b[4] = ClampByte(lightness * 255.0f);
    ConstColorUnpackHsl(&mixed, out);
}

bool ConstItemColorIsIdentity(uint32_t packed, uint32_t flags) {
    // The two forms have different values for no dye, 0 for ids and 57400 for codes, so packed
    // means nothing without its flags.
    if (flags & ITEM_COLOR_FLAG_IDS)
        return packed == ITEM_COLOR_IDENTITY;
    return packed == ITEM_COLOR_CODE_IDENTITY;
}

unsigned ConstItemColorGetSlotColor(unsigned index) {
    return index < ITEM_COLOR_SLOT_COLORS ? g_constItemSlotColor[index] : 0;
}
