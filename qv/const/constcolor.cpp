// Team colour records.
//
// The team info record is the transform that tints the neutral team art
// (the team-coloured health fill) into the team's colour.  Its values
// follow one rule, so that they agree with the ARGB column: offset 0,
// contrast 1, hue = the hue of the team's ARGB colour (radians) minus the
// neutral art's own hue of 0.30, wrapped into [0, 2 pi) and kept to two
// decimals; saturation 0.59 for the saturated colours and 0 for grey;
// luminance 1.  Team 1 (blue, hue 4.19) thus has {0, 1, 3.89, 0.59, 1}.
#include "qv/const/constcolor.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

struct TeamColor {
    uint32_t argb;
    uint32_t light;
    unsigned textId;
    ConstColorTransform info;
};

const TeamColor s_teams[COLOR_ID_LAST] = {
    {0xFF0000FFu, 0xFF99CCFFu, 2174, {0.0f, 1.0f, 3.89f, 0.59f, 1.0f}},   // 1 blue, hue 240
    {0xFFFF0000u, 0xFFFF9999u, 2175, {0.0f, 1.0f, 5.98f, 0.59f, 1.0f}},   // 2 red, hue 0
    {0xFFFFFF00u, 0xFFFFFF99u, 2176, {0.0f, 1.0f, 0.75f, 0.59f, 1.0f}},   // 3 yellow, hue 60
    {0xFF00FFFFu, 0xFF99FFFFu, 2177, {0.0f, 1.0f, 2.84f, 0.59f, 1.0f}},   // 4 cyan, hue 180
    {0xFFFF00FFu, 0xFFFF99FFu, 2178, {0.0f, 1.0f, 4.94f, 0.59f, 1.0f}},   // 5 magenta, hue 300
    {0xFF00FF00u, 0xFF99FF99u, 2179, {0.0f, 1.0f, 1.79f, 0.59f, 1.0f}},   // 6 green, hue 120
    {0xFF606060u, 0xFFCCCCCCu, 2180, {0.0f, 1.0f, 5.98f, 0.0f, 1.0f}},    // 7 grey, no hue
};

const TeamColor* Team(unsigned colorId) {
    if (!colorId) {
        AssertFail("colorId", __FILE__, __LINE__);
        return nullptr;
    }
    return &s_teams[(colorId > COLOR_ID_LAST ? COLOR_ID_LAST : colorId) - 1];
}

}  // namespace

uint32_t ConstColorGetTeamArgb(uint32_t* out, unsigned colorId) {
    const TeamColor* team = Team(colorId);
    uint32_t argb = team ? team->argb : 0;
    if (out)
        *out = argb;
    return argb;
}

uint32_t ConstColorGetTeamArgbLight(uint32_t* out, unsigned colorId) {
    const TeamColor* team = Team(colorId);
    uint32_t argb = team ? team->light : 0;
    if (out)
        *out = argb;
    return argb;
}

unsigned ConstColorGetTeamTextId(unsigned colorId) {
    const TeamColor* team = Team(colorId);
    return team ? team->textId : 0;
}

const ConstColorTransform* ConstColorGetTeamInfo(unsigned colorId) {
    const TeamColor* team = Team(colorId);
    return team ? &team->info : nullptr;
}
