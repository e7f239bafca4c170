// Card-select carousel: a row of selectable cards drawn in three
// dimensions inside the control's frame.  Cards stand on a curved path,
// flip up one after another when the row appears, grow when highlighted or
// selected, glow when selected and carry a picture and a caption; a row
// longer than the visible cards scrolls sideways at the frame's edges.  The
// player picks with the mouse or the arrow keys (frame keys 28-31); the
// control tells its parent about highlights (6), selections (7) and clicks
// on disabled cards (8).
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"
#include "engine/frame/frame.h"

struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

// Create parameter.
struct UiCardSelectParams {
    float cardWidth;
    float cardHeight;
    float pathDepthEnd;
    float pathDepthBow;
    float textScale;
    uint32_t visibleCards;     // 2 or more
};

enum : unsigned {
    UI_CARDSELECT_MSG_ADD = 70,            // param1 = &UiCardSelectCard
    UI_CARDSELECT_MSG_CLEAR = 71,
    UI_CARDSELECT_MSG_DISABLE = 72,        // param1 = card index
    UI_CARDSELECT_MSG_ENABLE = 73,         // param1 = card index
    UI_CARDSELECT_MSG_GET_SELECTED = 74,   // param2 = uint32_t* (-1 for none)
    UI_CARDSELECT_MSG_IS_ON_PATH = 75,     // param1 = card index, param2 = uint32_t*
    UI_CARDSELECT_MSG_RESTART_FADE = 76,
    UI_CARDSELECT_MSG_SET_SELECTED = 77,   // param1 = card index
    UI_CARDSELECT_MSG_SET_MATERIAL = 78,   // param1 = &UiCardSelectMaterial
    UI_CARDSELECT_MSG_SET_CAPTION = 79,    // param1 = &UiCardSelectCaption

    // Notifications to the parent.
    UI_CARDSELECT_NOTIFY_HIGHLIGHT = 6,    // param1 = &UiCardSelectEvent {under mouse, index}
    UI_CARDSELECT_NOTIFY_SELECT = 7,       // param1 = &UiCardSelectEvent {activate, index}
    UI_CARDSELECT_NOTIFY_DISABLED = 8,     // param1 = card index

    // Card flags.
    UI_CARD_FLAG_SOUND_PLAYED = 0x1,
    UI_CARD_FLAG_ENABLED = 0x2,
    UI_CARD_FLAG_HIGHLIGHTED = 0x4,
    UI_CARD_FLAG_SELECTED = 0x8,
    UI_CARD_FLAG_VERTICAL_CAPTION = 0x10,
    UI_CARD_FLAG_VISIBLE = 0x20,

    // Sounds (archive file ids) and textures.
    UI_CARD_SOUND_FADE_IN = 175326,
    UI_CARD_SOUND_HIGHLIGHT = 175324,
    UI_CARD_SOUND_SELECT = 175330,
    UI_CARD_TEXTURE_GLOW = 164397,
    UI_CARD_TEXTURE_FRAME = 164307,
};

struct UiCardSelectCard {
    uint32_t enabled;
    HGrMaterial material;
    float uLeft, vTop, uRight, vBottom;
};
struct UiCardSelectMaterial {
    uint32_t index;
    HGrMaterial material;
};
struct UiCardSelectCaption {
    uint32_t index;
    uint32_t flags;            // bit 0: one character under another
    uint32_t unused;
    const wchar_t* text;       // coded
};
struct UiCardSelectEvent {
    uint32_t value;
    uint32_t index;
};

int UiCardSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The card path: a Catmull-Rom curve through count points (ends repeated),
// evaluated at t in [0, 1]; position and tangent out.
void CardPathEval(unsigned count, const MathVec3* points, float t, MathVec3* position, MathVec3* tangent);

// The frame's second texture: a 32 x 32 ARGB soft round spot (200 at the
// centre), row by row.
void CardMakeSpotTexture(uint32_t* texels);

// Live cards of every carousel, and whether their shared frame model exists.
unsigned UiCardSelectLiveCards();
bool UiCardSelectHasFrameModel();
// A card's flags and path position (tests and diagnostics); 0 past the end.
uint32_t UiCardSelectGetCardFlags(unsigned frameId, unsigned index);
float UiCardSelectGetPathPosition(unsigned frameId, unsigned index);
// The caption colour the card's last layout used (0 before one).
uint32_t UiCardSelectGetCaptionColor(unsigned frameId, unsigned index);
