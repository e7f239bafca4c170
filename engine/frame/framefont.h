// Frame fonts, text styles and the UI scale.
//
// Fonts are defined per font set (the UI text language), size step and
// font index at start-up; renderer fonts are created from the definitions
// of the current set and step on first use of an index, shared by handle,
// and dropped on every change of language or step.  The size step also
// gives the font scale factor from which the rectangle code derives the
// pixel grid of the whole UI.
#pragma once
#include <stdint.h>
#include "engine/gr/grfont.h"

enum : int { FRAME_TEXT_STYLE_DEFAULT = -1 };

struct FrameFontExtents {
    uint32_t x, y;          // cell width and height in pixels
};

struct FrameFontRange {
    uint32_t first, last;   // inclusive
};

struct FrameTextStyle {
    unsigned fontIndex;
    unsigned effects;
    uint32_t color;         // ARGB, blue in the low byte
    const wchar_t* tagName; // owned by the caller, or null
};

void FrameFontCreate(int set, int step, unsigned index, unsigned effects, const FrameFontExtents* extents,
                     unsigned fileCount, const wchar_t* const* fileNames, const FrameFontRange* charRanges);
void FrameFontSetLanguage(int set);
void FrameFontSetScale(int step);
void FrameFontFlush();
// Each output is optional; *font is a new handle the caller closes, the
// height is in frame units.
void FrameFontGet(unsigned index, HGrFont* font, float* height, unsigned* effects);
float FrameGetFontScale();

void FrameTextSetStyleData(unsigned style, unsigned fontIndex, unsigned effects, uint32_t color,
                           const wchar_t* tagName);
FrameTextStyle FrameTextStyleGet(unsigned style);
int FrameTextFindFontTag(const wchar_t* name);
float FrameTextStyleGetHeight(int style);
float FrameGetFontHeight(unsigned frameId);
void FrameSetTextStyle(unsigned frameId, int style);

// Drops every definition and style (tests).
void FrameFontResetDefinitions();
