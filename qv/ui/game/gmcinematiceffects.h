// Cinematic overlay: the letterbox bars, the skip button with the count of
// players who voted to skip, subtitles, the title label and full-screen
// colour fades shown while a cinematic plays.  One frame, child 1 of the
// game view, driven by the global UI messages of the cinematic script
// player; the skip button sends the skip request back to it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

// Global UI messages the overlay handles.
enum : unsigned {
    GM_CINE_UI_SKIP_COUNT = 0x10000074,     // &GmCineSkipCount
    GM_CINE_UI_STARTED = 0x10000075,        // param1: the start's parameter (0 or not)
    GM_CINE_UI_SUBTITLE = 0x10000076,       // &GmCineSubtitle
    GM_CINE_UI_LABEL = 0x10000077,          // &GmCineLabel
    GM_CINE_UI_BARS = 0x10000078,           // param1: on
    GM_CINE_UI_ENDED = 0x10000079,
    GM_CINE_UI_SKIP_DISABLED = 0x1000007A,
    GM_CINE_UI_FADE_OUT = 0x1000007B,       // &float seconds
    GM_CINE_UI_FADE_IN = 0x1000007C,        // &GmCineFadeIn
    GM_CINE_UI_PLAYER_FLAGS = 0x1000008A,   // the mission client renewed the player flags
};

// Child codes of the overlay frame.
enum : unsigned {
    GM_CINE_CHILD_BUTTON_SKIP = 0,
    GM_CINE_CHILD_BAR_BOTTOM = 1,
    GM_CINE_CHILD_IMAGE_BAR_TOP = 2,
    GM_CINE_CHILD_FADE = 3,
    GM_CINE_CHILD_LABEL = 4,
    GM_CINE_CHILD_TEXT_SKIP_COUNT = 5,
    GM_CINE_CHILD_SUBTITLE = 6,
};

enum : unsigned {
    // Style of the overlay frame: start behind an opaque black screen.
    GM_CINE_STYLE_BLACK = 0x1000,
    // The bar key (frame key B) and its registration flags; registered only
    // while the mission client's player flag bit 2 is set.
    GM_CINE_KEY_BARS = 66,
    GM_CINE_KEY_BARS_FLAGS = 41,
    // Message of the overlay's solid panels (bars and fade): param1
    // &GmCinePanelMaterial; the panel takes its own reference.
    GM_CINE_PANEL_MSG_SET_MATERIAL = 72,
};

struct GmCineSkipCount {
    uint32_t count;
    uint32_t total;
};

struct GmCineSubtitle {
    const wchar_t* codedText;
    uintptr_t milliseconds;
};

struct GmCineLabel {
    const wchar_t* text;
    const wchar_t* secondText;
    uintptr_t milliseconds;
};

struct GmCineFadeIn {
    float seconds;
    uint32_t color;         // ARGB
    uint32_t textureOp;     // the renderer's texture operation
};

struct HGrMaterial__;
struct GmCinePanelMaterial {
    HGrMaterial__* material;
    FramePointF texSize;    // (1, 1)
    FramePointF texOrigin;  // (0, 0)
};

int GmCinematicEffectsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Height of one bar on a screen of width x height: the height left over
// when a 1.85 : 1 picture fills the width, kept between an eighth and a
// half of the height, split over the two bars.
float GmCinematicBarHeight(float width, float height);
// The bar margins of the root viewport as {left, bottom, right, top}:
// {0, bar, 0, bar}.
void GmCinematicBarsLayout(FrameRectF* out);
