// Frame text: laying a UTF-16 text out in a rectangle with a text style,
// breaking it into lines, aligning and snapping the lines and building one
// renderer model per line; measuring without drawing; and the frame side of
// asynchronous text decoding (frame message 54).
//
// Coordinates are frame units, y upward; a rectangle is {x0 = left,
// y0 = bottom, x1 = right, y1 = top}.  The layout reads no mark-up: a
// newline (10) ends a line, characters of 32 or less are where alphabetic
// lines may break, everything else goes to the font.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/frame/frame.h"

struct Frame;
struct HGrModel__;
typedef HGrModel__* HGrModel;

// Layout flags.
enum : unsigned {
    FRAME_TEXT_CENTER = 0x1,          // each line centred horizontally
    FRAME_TEXT_RIGHT = 0x2,           // each line against the right edge
    FRAME_TEXT_VCENTER = 0x4,         // the block of lines centred vertically
    FRAME_TEXT_BOTTOM = 0x8,          // the last line against the bottom
    FRAME_TEXT_SINGLE_LINE = 0x10,    // no wrapping; newlines are not special
};

// Flags of FrameTextParams::flags.
enum : unsigned {
    FRAME_TEXT_PARAM_BOUNDS = 0x1,
    FRAME_TEXT_PARAM_CHARS = 0x2,
    FRAME_TEXT_PARAM_LINES = 0x4,
    FRAME_TEXT_PARAM_PEN = 0x8,
};

// One line of a layout, as reported to callers that place a caret or a
// selection.
struct FrameTextLine {
    const wchar_t* text;    // the line's first character
    uint32_t drawn;         // characters drawn
    uint32_t consumed;      // characters consumed, the break included
    FrameRectF rect;        // the box the glyphs are drawn in
};

// Lets several layouts continue one another: x is the width already used on
// the first line, y an offset added to the rectangle's top.  On return x is
// where the last line ends (from the left edge) and y has moved down one
// line step per line after the first.
struct FrameTextPen {
    float x, y;
};

// Optional results of a layout, selected by flags.
struct FrameTextParams {
    unsigned flags;
    FrameRectF* bounds;             // union of the line rectangles
    uint32_t* chars;                // characters consumed
    TArray<FrameTextLine>* lines;   // one record appended per line
    FrameTextPen* pen;
};

// FrameSetTextParams: lays out with the frame's style and colour into
// content layer 6.
struct FrameTextSetRecord {
    const wchar_t* text;
    unsigned count;
    const FrameRectF* rect;
    unsigned flags;
    unsigned effects;
    unsigned unused;
    FrameTextParams* params;
    TArray<HGrModel>* models;
};

// Frame message 54: a decode requested with FrameDecodeText is ready.
enum : unsigned { FRAME_MSG_DECODED_TEXT = 54 };
struct FrameDecodedText {
    uint32_t slot;
    const wchar_t* text;    // valid during the call
};

enum : unsigned { FRAME_TEXT_LAYER = 6 };

// ---- line breaking ----
// May a line that starts at lineStart break before text[pos]?
bool FrameTextCanBreak(const wchar_t* lineStart, const wchar_t* pos);
bool FrameTextIsWide(unsigned ch);
// The effect flags with at most one of 0x1, 0x8, 0x40, 0x10 kept (first
// present in that order); other bits pass through.
unsigned FrameTextCombineEffects(unsigned effects);

// ---- layout ----
// style FRAME_TEXT_STYLE_DEFAULT is the frame's own; models, when given,
// receive the line models (the caller owns them).
void FrameTextLayout(Frame* frame, const wchar_t* text, unsigned count, const FrameRectF* rect,
                     unsigned flags, int style, unsigned effects, uint32_t color,
                     FrameTextParams* params, TArray<HGrModel>* models);
void FrameLayoutText(unsigned frameId, const wchar_t* text, unsigned count, const FrameRectF* rect,
                     unsigned flags, int style, unsigned effects, uint32_t color,
                     FrameTextParams* params, TArray<HGrModel>* models);
// Size of the laid-out bounds; (0, 0) when no line was produced.
void FrameMeasureText(unsigned frameId, const wchar_t* text, unsigned count, const FrameRectF* rect,
                      unsigned flags, int style, unsigned effects, FrameTextParams* params,
                      float* width, float* height);
void FrameSetText(unsigned frameId, const wchar_t* text, unsigned count, const FrameRectF* rect,
                  unsigned flags, int style, unsigned effects, uint32_t color, FrameTextParams* params,
                  TArray<HGrModel>* models, unsigned layer);
void FrameSetTextParams(unsigned frameId, const FrameTextSetRecord* record);

// ---- decoding ----
// The latest request of a (frame, slot) wins; none reaches a destroyed
// frame.
void FrameDecodeText(unsigned frameId, const wchar_t* codedString, uint32_t slot);
// Pending decode requests (tests and diagnostics).
unsigned FrameTextPendingDecodes();

// ---- frame record part ----
// Cancels the frame's pending decodes.
void FrameTextDestruct(Frame* frame);
inline void FrameTextStateChanged(Frame*, unsigned /*state*/, unsigned /*changed*/) {}
