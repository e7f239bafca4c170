// Team and guild colours.  The tables are generated (constcolordata.cpp).
#include "qv/const/constcolor.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

const ConstTeamColor* Team(unsigned colorId) {
    // Ids start at 1, so 0 has no row and would wrap in the subtraction below. Callers have to
    // handle the null result.
    if (!colorId) {
        AssertFail("colorId", __FILE__, __LINE__);
        return nullptr;
    }
    // The id is limited before 1 is subtracted: id 1 reads row 0, id 7 reads row 6, and id 9 also
    // reads row 6.
    return &g_constTeamColor[(colorId > COLOR_ID_LAST ? COLOR_ID_LAST : colorId) - 1];
}

}  // namespace

uint32_t ConstColorGetTeamArgb(uint32_t* out, unsigned colorId) {
    const ConstTeamColor* team = Team(colorId);
    // A refused id gives 0, which is written to the optional output as well as returned.
    uint32_t argb = team ? team->argb : 0;
    if (out)
        *out = argb;
    return argb;
}

uint32_t ConstColorGetTeamArgbLight(uint32_t* out, unsigned colorId) {
    const ConstTeamColor* team = Team(colorId);
    uint32_t argb = team ? team->light : 0;
    if (out)
        *out = argb;
    return argb;
}

unsigned ConstColorGetTeamTextId(unsigned colorId) {
    const ConstTeamColor* team = Team(colorId);
    return team ? team->textId : 0;
}

const ConstColorTransform* ConstColorGetTeamInfo(unsigned colorId) {
    const ConstTeamColor* team = Team(colorId);
    // The pointer leads into the shared table, so the caller does not own it.
    return team ? &team->info : nullptr;
}

void ConstColorGetGuildColorRecord(ConstGuildColorId color, ConstColorTransform* result) {
    if (!result) {
        AssertFail("result", __FILE__, __LINE__);
        return;
    }
    // Colour and brightness are corrected separately, so a bad brightness keeps the requested
    // colour.
    if (!(color.color < COLOR_COUNT_GUILD)) {
        AssertFail("color.color < COLOR_COUNT_GUILD", __FILE__, __LINE__);
        color.color = 0;
    }
    if (!(color.brightness < COLOR_COUNT_GUILD_BRIGHTNESS)) {
        AssertFail("color.brightness < COLOR_COUNT_GUILD_BRIGHTNESS", __FILE__, __LINE__);
        color.brightness = 0;
    }
    const ConstGuildColor& g = g_constGuildColor[color.color];
    // Dividing by 15, the last step, makes step 0 give exactly low and step 15 give high. With low
    // 0 and high 3, step 5 gives 1.
    result->offset = g.low + ((float)color.brightness / 15.0f) * (g.high - g.low);
    result->contrast = g.contrast;
    result->hue = g.hue;
    result->saturation = g.saturation;
    result->luminance = g.luminance;
}

void ConstColorGetPackedGuildColor(unsigned packed, ConstColorTransform* result) {
    if (!(packed < 256)) {
        AssertFail("packed < 256", __FILE__, __LINE__);
        packed = 0;
    }
    ConstColorGetGuildColorRecord(ConstColorUnpackGuild(packed), result);
}

unsigned ConstColorPackGuild(ConstGuildColorId color) {
    if (!(color.color < COLOR_COUNT_GUILD) || !(color.brightness < COLOR_COUNT_GUILD_BRIGHTNESS)) {
        // The 0 returned here is also the packed form of colour 0 at brightness 0.
        AssertFail("color < COLOR_COUNT_GUILD", __FILE__, __LINE__);
        return 0;
    }
    // Colour 3 at brightness 5 packs to 3 * 16 + 5 = 53.
    return color.color * COLOR_COUNT_GUILD_BRIGHTNESS + color.brightness;
}

ConstGuildColorId ConstColorUnpackGuild(unsigned packed) {
    if (!(packed < 256)) {
        AssertFail("packed < 256", __FILE__, __LINE__);
        packed = 0;
    }
    // Undoes ConstColorPackGuild, so 53 gives colour 3 and brightness 5. The shift and mask assume
    // 16 brightness steps and must change together with that count.
    return {packed >> 4, packed & 0xF};
}
