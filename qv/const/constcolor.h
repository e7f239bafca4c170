// Team colours: the colours of team markers, team texts and the
// team-coloured health fills.
//
// Colour ids 1..7 name the teams; 0 is no colour and refused; ids above 7
// count as 7 (grey).  COLOR_IDS (8) is the "none" value of controls that
// take an optional colour id.
#pragma once
#include <stdint.h>

enum : unsigned { COLOR_IDS = 8, COLOR_ID_FIRST = 1, COLOR_ID_LAST = 7 };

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

// The team's colour (ARGB) in *out and as the result; 0 with an assertion
// for colour id 0.
uint32_t ConstColorGetTeamArgb(uint32_t* out, unsigned colorId);
uint32_t ConstColorGetTeamArgbLight(uint32_t* out, unsigned colorId);
// The text id of the team colour's name.
unsigned ConstColorGetTeamTextId(unsigned colorId);
// The team's colour transform; null with an assertion for colour id 0.
const ConstColorTransform* ConstColorGetTeamInfo(unsigned colorId);
