// Mark-up text control, shared between its files: tag codes, the reading
// of tags and parameters and the log routine of mark-up faults.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "engine/controls/ctltextml.h"

// Tag codes: unpaired tags are 0-4; paired tags carry the open or close
// bits over their code.
enum : unsigned {
    MARKUP_TAG_BR = 0,
    MARKUP_TAG_BRX = 1,
    MARKUP_TAG_IMG = 2,
    MARKUP_TAG_P = 3,
    MARKUP_TAG_QUOTE = 4,
    MARKUP_TAG_A = 5,
    MARKUP_TAG_B = 6,
    MARKUP_TAG_C = 7,
    MARKUP_TAG_FONT = 8,
    MARKUP_TAG_INDENT = 9,
    MARKUP_TAG_LI = 10,
    MARKUP_TAG_U = 11,
    MARKUP_TAG_S = 12,
    MARKUP_TAG_NONE = 0xFFFFFFFFu,
    MARKUP_OPEN = 0x40000000u,
    MARKUP_CLOSE = 0xC0000000u,
    MARKUP_CODE_MASK = 0x3FFFFFFFu,
};

// Bits of ExpandedParams::specified.
enum : uint32_t {
    MARKUP_PARAM_HALIGN = 1u << 0,
    MARKUP_PARAM_ART_SIZE = 1u << 1,
    MARKUP_PARAM_CONSUME_V = 1u << 2,
    MARKUP_PARAM_FILE_ID = 1u << 3,
    MARKUP_PARAM_COLOR = 1u << 4,
    MARKUP_PARAM_SIZE = 1u << 5,
    MARKUP_PARAM_HOVER_COLOR = 1u << 6,
    MARKUP_PARAM_TEXT_FLOW = 1u << 7,
    MARKUP_PARAM_VIEW_POS = 1u << 8,
    MARKUP_PARAM_VIEW_SIZE = 1u << 9,
    MARKUP_PARAM_VALUE = 1u << 10,
    MARKUP_PARAM_TEXT = 1u << 11,
};

// Layer flags of the images' materials.
enum : unsigned { MARKUP_IMAGE_TEXFLAGS = 410 };

enum : uint32_t { MARKUP_ALIGN_CENTER = 1, MARKUP_ALIGN_LEFT = 2, MARKUP_ALIGN_RIGHT = 3 };

// Formats a mark-up message into 1024 characters, cuts it after the first
// '>' (so the context ends with its tag) and logs it as a warning.
void MarkupReport(const wchar_t* format, ...);
// The tag at text (its code, MARKUP_TAG_NONE when none; *length its
// characters).
unsigned MarkupMatchTag(const wchar_t* text, unsigned* length);
// Reads a tag's parameters up to '>' or the end of the text; returns where
// it stopped.  context: the tag, for the messages.
const wchar_t* MarkupParamSeries(const wchar_t* text, CtlTextMl::ExpandedParams* params, const wchar_t* context);

// The program's list bullet, null when none.
struct MarkupBullet {
    CtlTextMl::Image image;
    float artSize[2];
    float viewPos[2];
    float size[2];
    float offset[2];
};
const MarkupBullet* MarkupGetBullet();
// Loads an image file (disk path or archive pseudo-path) as a texture and
// a material with the layer flags; false when it cannot be had.
bool MarkupLoadImage(const wchar_t* filename, unsigned texFlags, CtlTextMl::Image* image);
void MarkupFreeImage(CtlTextMl::Image* image);
