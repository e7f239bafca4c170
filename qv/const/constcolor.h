// Guild and team colours.
//
// Team colours: colour ids 1..7 name the teams; 0 is no colour and refused;
// ids above 7 count as 7 (grey).  COLOR_IDS (8) is the "none" value of
// controls that take an optional colour id.
//
// Guild colours: COLOR_COUNT_GUILD colour ids x COLOR_COUNT_GUILD_BRIGHTNESS
// brightness steps, packed into a byte as colour id x 16 + brightness.
#pragma once
#include <stdint.h>

enum : unsigned {
    COLOR_IDS = 8,
    COLOR_ID_FIRST = 1,
    COLOR_ID_LAST = 7,
    COLOR_COUNT_GUILD = 16,
    COLOR_COUNT_GUILD_BRIGHTNESS = 16,
};

// A colour transform in the form the renderer takes it
// (GrTextureAdjustColors): {offset, scale, hue angle in radians, scale,
// scale}; the identity is {0, 1, 0, 1, 1}.
struct ConstColorTransform {
    float offset;
    float contrast;
    float hue;
    float saturation;
    float luminance;
};

struct ConstGuildColorId {
    unsigned color;        // < COLOR_COUNT_GUILD
    unsigned brightness;   // < COLOR_COUNT_GUILD_BRIGHTNESS
};

// The team's colour (ARGB) in *out and as the result; 0 with an assertion
// for colour id 0.
uint32_t ConstColorGetTeamArgb(uint32_t* out, unsigned colorId);
uint32_t ConstColorGetTeamArgbLight(uint32_t* out, unsigned colorId);
// The text id of the team colour's name.
unsigned ConstColorGetTeamTextId(unsigned colorId);
// The team's colour transform; null with an assertion for colour id 0.
const ConstColorTransform* ConstColorGetTeamInfo(unsigned colorId);

// The transform of a guild colour; the offset runs from the colour's low to
// its high brightness over the 16 steps.
void ConstColorGetGuildColorRecord(ConstGuildColorId color, ConstColorTransform* result);
void ConstColorGetPackedGuildColor(unsigned packed, ConstColorTransform* result);
unsigned ConstColorPackGuild(ConstGuildColorId color);
ConstGuildColorId ConstColorUnpackGuild(unsigned packed);
