// The stylist ("HairStyle", row 15 of the window table): the rules of the
// window's choices.  The player changes the controlled character's face,
// hair style, hair colour, skin colour and height, and optionally its sex,
// at the cost of one of the account's remaining uses of kind 101 or 102;
// the new appearance word goes to the game server (message 92).
//
// These are the window's rules, built and tested on their own: reading the
// parts of an appearance word, composing a word from chosen parts, the
// highest index of every part, the wrap of a choice, the colour tile
// substitution, the cost kind and texts, and the random draw.
#pragma once
#include <stdint.h>

#include <new>

#include "engine/frame/frame.h"

template <class T>
class TArray;
struct FrameClientChangedRecord;
struct FrameSizeQuery;
struct FrameContentRecord;

enum : unsigned {
    GM_HAIR_KIND_STYLE = 101,           // account entries: uses of a style change
    GM_HAIR_KIND_SEX = 102,             // ... of a change that may include the sex
    GM_HAIR_TEXT_COST = 87541,
    GM_HAIR_TEXT_COST_SEX = 87542,
    GM_HAIR_TEXT_CONFIRM = 87543,
    GM_HAIR_TEXT_CONFIRM_SEX = 87544,
    GM_HAIR_TEXT_NO_USES = 87741,
    GM_HAIR_TEXT_NONE = 0,              // no cost line
    GM_HAIR_HEIGHT_MAX = 15,
    GM_HAIR_SOUND = 144759,
};

// The parts of an appearance word as the window counts them (the height
// is the stored value + 8, modulo 16).
struct GmHairStyleParts {
    int face;
    int hairColor;
    int hairStyle;
    int skinColor;
    int height;
};
GmHairStyleParts GmHairStyleReadParts(uint32_t appearance);
uint32_t GmHairStyleProfession(uint32_t appearance);
uint32_t GmHairStyleSex(uint32_t appearance);

// The current word with the chosen parts put in place: the hair style
// below 64, colours and face below 32, the height (stored as height - 8)
// at most 15; with the sex toggle the sex inverted.  A value out of its
// range leaves its slot unchanged.
uint32_t GmHairStyleComposeAppearance(uint32_t current, unsigned hairStyle, unsigned hairColor, unsigned skinColor,
                                      unsigned face, unsigned height, bool sexToggle);

// The highest index of every part for the word's profession and the sex
// it will have; -1 where the tables offer no choice (profession 0, 11 or
// more, or a missing row), which the window never divides by nor turns
// into tiles.
GmHairStyleParts GmHairStyleGetLimits(uint32_t current, bool sexToggle);
// A choice set to v: one past the highest index wraps to 0, a larger one
// becomes the highest; without a choice (highest -1) it stays old.
int GmHairStyleLimit(int v, int highest, int old);

// The hair colour tile's appearance: a hair style that would hide the
// colour is replaced by one that shows it.
uint32_t GmHairStyleAdjustForColorTile(uint32_t appearance);

// The kind a change uses: 102 with the sex, or without a use of 101 left.
unsigned GmHairStyleCostKind(bool sexChange, unsigned remaining101);
// The cost line of a change (GM_HAIR_TEXT_NONE when nothing changed).
unsigned GmHairStyleCostText(bool changed, bool sexChange, unsigned remaining101, unsigned remaining102);
// The question Apply asks: the confirmation of the kind when a use of it
// remains (or the mission's player flag allows it), else the notice that
// none remains.
unsigned GmHairStyleApplyText(bool sexChange, unsigned remaining101, unsigned remaining102, bool playerFlag);

// New face, hair colour, hair style and skin colour drawn (in that order)
// for the word's profession and sex; height and sex never change; a part
// without choices keeps its value.  draw gives the next random number.
GmHairStyleParts GmHairStyleRandom(uint32_t current, bool sexToggle, const GmHairStyleParts& chosen,
                                   unsigned (*draw)());

// ---- the window ----

enum : unsigned {
    GM_HAIR_CHILD_APPLY = 0,
    GM_HAIR_CHILD_CANCEL = 1,
    GM_HAIR_CHILD_RANDOM = 3,
    GM_HAIR_CHILD_PREVIEW = 4,
    GM_HAIR_CHILD_INFO = 10,
    GM_HAIR_CHILD_COST = 11,
    GM_HAIR_CHILD_GENDER = 12,
    GM_HAIR_CHILD_HELM = 13,
    GM_HAIR_CHILD_STYLE_PICKER = 14,    // slot 2
    GM_HAIR_CHILD_COLOR_PICKER = 15,    // slot 1
    GM_HAIR_CHILD_FACE_PICKER = 16,     // slot 0
    GM_HAIR_CHILD_SKIN_PICKER = 17,     // slot 7
    GM_HAIR_CHILD_SLIDER = 18,
    GM_HAIR_CHILD_BOX = 19,             // the confirmation or notice, made on demand
    GM_HAIR_PANEL_MSG_BASE = 84,        // param1 the base appearance
    GM_HAIR_PANEL_MSG_SELECT = 85,      // param1 the index
    GM_HAIR_PANEL_MSG_HIGHEST = 86,     // param1 the highest index (-1: no tiles)
    GM_HAIR_PANEL_MSG_SLOT = 87,        // param1 the appearance slot
    GM_HAIR_PANEL_MSG_REFRESH = 88,
    GM_HAIR_PANEL_NOTIFY_TILE = 8,      // param1 the tile's index
    GM_HAIR_TILE_MSG_SELECTED = 84,
    GM_HAIR_MSG_STATE = 92,             // window: param2 GmHairStyleState* (tests)
    GM_HAIR_PANEL_MSG_TILES = 93,       // panel: param2 unsigned* the tile count (tests)
    GM_HAIR_MSG_OPACITY = 94,           // panel, tile or preview: param2 float* the fade's value (tests)
};

struct GmHairStyleState {
    uint32_t current;       // the character's word when the window opened
    GmHairStyleParts chosen;
    GmHairStyleParts limits;
    bool sexToggle;
};

// ---- shared with the mercenary roster ----

// The row of tiles: frame list handlers that stand the tiles (84 by 84)
// side by side from the left, 4 apart, along the top edge.
void GmHairStyleRowLayout(const TArray<unsigned>* items, const FrameClientChangedRecord* record);
void GmHairStyleRowMeasure(const TArray<unsigned>* items, const FrameSizeQuery* query);
// A tile's frame art (answer to frame message 8): art 144524 over the tile,
// or selected art 257163 grown by 4 on every side.  Both draw on layer 9,
// which the frame group clips to the parent's clip rectangle: the tiles
// clip their own client layers (style 0x40, for the figure), so a grown
// frame on a client layer (4-8) would be cut away whole.
void GmHairStyleDrawTileFrame(unsigned frameId, const FrameContentRecord* record, bool selected);
enum : unsigned {
    GM_HAIR_ART_TILE = 144524,
    GM_HAIR_ART_TILE_SELECTED = 257163,
    GM_HAIR_TILE_LAYER = 9,
    GM_HAIR_TILE_LAYER_MASK = 1u << GM_HAIR_TILE_LAYER,   // redrawn when the selection changes
    GM_HAIR_FADE_TIMER = 0,
};

// A doll's fade in: opacity from 0 to 1 over 1 s, stepped by frame timer
// 0 of its owner at 1/60 s (the timer's elapsed time, message 55).
struct GmHairStyleFade {
    float duration = 1.0f;
    float elapsed = 0.0f;
    bool running = false;
    float Value() const { return elapsed >= duration ? 1.0f : elapsed / duration; }
};
void GmHairStyleFadeStart(unsigned frameId, GmHairStyleFade* fade);
// Advances the fade by the timer's step; true when the value moved (the
// timer is set again until the duration is reached).
bool GmHairStyleFadeStep(unsigned frameId, GmHairStyleFade* fade, float step);

// A window's state behind its frame's parameter word.
template <typename T>
T* GmHairStyleStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}
// True when a state may be made at creation; one already there fails the
// assertion (expression text, and the caller's file and line).
bool GmHairStyleCreateCheck(const FrameMsgHdr* hdr, const char* expression = "!obj",
                            const char* sourcePath = __builtin_FILE(), int line = __builtin_LINE());
// A new state (value-initialised, its frameId set) put behind the frame's
// parameter word at creation; null when one is there already or memory
// runs out.
template <typename T>
T* GmHairStyleCreateState(const FrameMsgHdr* hdr, const char* sourcePath = __builtin_FILE(),
                          int line = __builtin_LINE()) {
    if (!GmHairStyleCreateCheck(hdr, "!obj", sourcePath, line))
        return nullptr;
    T* s = new (std::nothrow) T();
    if (!s)
        return nullptr;
    *hdr->param = s;
    s->frameId = hdr->frameId;
    return s;
}
template <typename T>
void GmHairStyleDestroyState(const FrameMsgHdr* hdr) {
    if (T* s = GmHairStyleStateOf<T>(hdr)) {
        delete s;
        *hdr->param = nullptr;
    }
}

// A doll's background colour (0xAARRGGBB).
void GmHairStyleDollColour(unsigned doll, uint32_t argb);
// A doll's opacity (no doll, 0: nothing).
void GmHairStyleDollOpacity(unsigned doll, float opacity);

// The doll tile of a row (the stylist's option tile, the roster's icon):
// a doll with the tile frame art that shows its selection and tells its
// owner of a left click.  The kind names what differs between the rows.
struct GmHairStyleTileKind {
    unsigned focus;             // the doll's focus
    uint32_t colour;            // background, and selected
    uint32_t colourSelected;
    unsigned selectMsg;         // param1 nonzero: selected
    unsigned notifyId;          // param1 the tile's index
    unsigned size;              // width and height
};
int GmHairStyleTileProcess(const GmHairStyleTileKind& kind, const FrameMsgHdr* hdr, uintptr_t param1,
                           uintptr_t param2);

int GmHairStyleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmHairStyleOptionsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmHairStyleOptionTileProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmHairStylePreviewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
