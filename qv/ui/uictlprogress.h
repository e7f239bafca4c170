// Game progress bars: four looks over the engine's progress bar.
//
// Each class names CtlProgressProc as its base, so the engine control keeps
// curr, max, the text and the automatic advance, and the game class draws
// (message 78) and redraws (message 79):
//   UiCtlProgressActionProc  skill activation and recharge, the loading bar
//   UiCtlProgressMeterProc   the mission progress meter
//   UiCtlProgressThinProc    effect duration bars, three pixels tall
//   UiCtlProgressStatProc    experience, faction, attribute, health and energy
// Filled looks are textures whose leading edge moves with the value (the
// fill model below); shared textures, image lists and models are made when
// a class is registered (message 5) and released on message 6.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

enum : unsigned {
    UI_CTL_PROGRESS_ACTION_SKINS = 4,           // also "no skin"
    UI_CTL_PROGRESS_STAT_SKINS = 9,             // also "no skin"
    FILL_SOURCE_INDICES = 18,                   // stat fills; 18 means none
    FILL_SOURCE_INDEX_SECONDARY = 7,
    FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST = 10,
    FILL_SOURCE_INDEX_TEAM_HEALTH_TERM = 18,
};

// Art file ids.
enum : unsigned {
    UI_ART_PROGRESS_ACTION_FILL_FIRST = 205419,   // 4 skins, 256 x 16
    UI_ART_PROGRESS_ACTION_FLASH0 = 205423,
    UI_ART_PROGRESS_ACTION_FRAME = 205424,        // 32 x 32, corners 16
    UI_ART_PROGRESS_ACTION_FLASH1 = 205425,
    UI_ART_PROGRESS_STAT_FILL_FIRST = 205426,     // stat fills 0-8
    UI_ART_PROGRESS_TEAM_HEALTH = 205435,
    UI_ART_PROGRESS_STAT_FILL_9 = 205436,
    UI_ART_PROGRESS_STAT_FRAME_WIDE = 205437,     // 32 x 32
    UI_ART_PROGRESS_STAT_FRAME = 205438,          // 16 x 16
    UI_ART_PROGRESS_STAT_FLAG1 = 205439,
    UI_ART_PROGRESS_STAT_FLAG2 = 205440,
    UI_ART_PROGRESS_STAT_FLAG_BOTH = 205441,
    UI_ART_PROGRESS_METER_BASE = 198581,          // 16 x 16
    UI_ART_PROGRESS_METER_MARKER = 198582,
    UI_ART_PROGRESS_METER_BORDER = 198583,
    UI_ART_PROGRESS_RATE_ARROWS = 31522,          // 32 x 16: two 10 x 16 arrows
};

// Messages of the game classes (besides the engine control's 70-79).
enum : unsigned {
    UI_CTL_PROGRESS_ACTION_MSG_FLASH0 = 80,
    UI_CTL_PROGRESS_ACTION_MSG_FLASH1 = 81,
    UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN = 82,     // 0-4
    UI_CTL_PROGRESS_METER_MSG_BORDER_COLOR = 80,  // const uint32_t* ARGB
    UI_CTL_PROGRESS_METER_MSG_FILL_COLOR = 81,    // const uint32_t* ARGB
    UI_CTL_PROGRESS_METER_MSG_RATE_ARROWS = 82,   // signed count
    UI_CTL_PROGRESS_THIN_MSG_HIGHLIGHT = 80,
    UI_CTL_PROGRESS_THIN_MSG_SET_COLOR = 81,      // ARGB
    UI_CTL_PROGRESS_STAT_MSG_FLAG1 = 80,          // non-zero sets flag 0x1
    UI_CTL_PROGRESS_STAT_MSG_SECONDARY = 81,      // secondary value, 0xFFFFFFFF none
    UI_CTL_PROGRESS_STAT_MSG_RATE_ARROWS = 82,    // signed count
    UI_CTL_PROGRESS_STAT_MSG_FLAG2 = 83,          // non-zero sets flag 0x2
    UI_CTL_PROGRESS_STAT_MSG_SET_SKIN = 84,       // 0-9
    UI_CTL_PROGRESS_STAT_MSG_SET_COLOR_ID = 85,   // 0-8 (COLOR_IDS: none)
};

// Frame styles of the stat bar.
enum : unsigned {
    UI_CTL_PROGRESS_STAT_STYLE_TEXT_ALWAYS = 0x8000,    // text drawn whatever the height, widened
    UI_CTL_PROGRESS_STAT_STYLE_WIDE_FRAME = 0x10000,    // wide frame art, no insets
    UI_CTL_PROGRESS_STAT_STYLE_DIMMED = 0x20000,        // every model at alpha 60, no cross-fades
};

// The texture look of a fill.
struct UiCtlProgressFillSource {
    HGrMaterial material;
    float u0, v0, u1, v1;       // the look inside its texture
    float width, height;        // in texels
    float edgeStart, edgeEnd;   // texel columns a and b bounding the leading edge
};

// A piece of a fill strip: [x0, x1] shows texture u0..u1.
struct UiCtlProgressFillSegment {
    float x0, x1;
    float u0, u1;
};

// Lays the fill of rect at curr / max out: the texture placed so that its
// column a sits at the edge p = round(x0 + f (x1 - x0 - e)) (halves away
// from zero), its first and last columns stretched to the rectangle's
// ends.  Returns the number of segments written (1 to 3).
unsigned UiCtlProgressFillLayout(const FrameRectF& rect, const UiCtlProgressFillSource& source, unsigned curr,
                                 unsigned max, UiCtlProgressFillSegment out[3]);
// Smooth step: 1 when d <= 0, else 3c^2 - 2c^3 of c = 1 - x / d, in 0..1.
float UiCtlProgressSmooth(float x, float d);
// The stat fill of a (skin, colour id); FILL_SOURCE_INDICES for none.
unsigned UiCtlProgressStatFillIndex(unsigned skin, unsigned colorId);

int UiCtlProgressActionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlProgressMeterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlProgressThinProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlProgressStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
