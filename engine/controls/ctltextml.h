// Mark-up text control: a multi-line text with an angle-bracket mark-up
// (line and paragraph breaks, bold, underline and strike, colours, fonts,
// indentation, list items, images in the text flow and anchors, clickable
// spans with a value).  Its text is a coded string decoded by the frame
// system; one layout routine, CtlTextMl::Markup, draws, measures, builds
// the image and anchor children and collects the anchor texts through its
// callbacks.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "base/rtl/array.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

// Frame styles of the mark-up text control.
enum : unsigned {
    CTL_TEXTML_STYLE_SINGLE_LINE = 0x2000,      // every laid-out text is one line
    CTL_TEXTML_STYLE_ANCHOR_LIST = 0x4000,      // anchors are listed (notification 6), not shown
    CTL_TEXTML_STYLE_CLICK_ON_PRESS = 0x8000,   // anchor buttons click on the press
};

// Control messages.
enum : unsigned {
    CTL_TEXTML_MSG_REFILTER = 70,           // decode again for the owner's filter
    CTL_TEXTML_MSG_ANCHOR_TEXT = 71,        // param1 const CtlPairArg* {value, chars}, param2 wchar_t buffer
    CTL_TEXTML_MSG_ANCHOR_PARAM = 72,       // param1 const CtlPairArg* {value, chars}, param2 wchar_t buffer
    CTL_TEXTML_MSG_GET_TEXT = 73,           // param2 TArray<wchar_t>*: the display text
    CTL_TEXTML_MSG_GET_CODED_TEXT = 74,     // param2 TArray<wchar_t>*: the coded string with its TERM_FINAL
    CTL_TEXTML_MSG_LINK_COLOR = 75,         // param1 ARGB
    CTL_TEXTML_MSG_TEXT_STYLE = 76,         // param1 text style value of the anchors
    CTL_TEXTML_MSG_LINK_HOVER_COLOR = 77,   // param1 ARGB
    CTL_TEXTML_MSG_TEXT_COLOR = 78,         // param1 ARGB, 0 = the text style's
    CTL_TEXTML_MSG_FILTER = 79,             // param1 bool
    CTL_TEXTML_MSG_TEXT_FLAGS = 80,         // param1 CTL_TEXTML_FLAG_*
    CTL_TEXTML_MSG_SET_CODED_TEXT = 82,     // param1 coded string
    CTL_TEXTML_MSG_SET_CODED_IMAGES = 83,   // param1 const CtlTextMlImages*
};

// Notifications.
enum : unsigned {
    CTL_TEXTML_NOTIFY_ANCHOR_LIST = 6,      // value 1: const CtlTextMlAnchorList*
    CTL_TEXTML_NOTIFY_ANCHOR_CLICK = 7,     // value 1: anchor value, value 2: the child's second value
    CTL_TEXTML_NOTIFY_FILTER = 8,           // value 2: TArray<wchar_t>* holding the display text
    CTL_TEXTML_NOTIFY_DECODED = 9,          // value 1: the decode slot
};

// Text flags (settings and message 80), handed to the text layout as
// effects.
enum : unsigned {
    CTL_TEXTML_FLAG_BOLD = 0x1,
    CTL_TEXTML_FLAG_STRIKE = 0x80,
    CTL_TEXTML_FLAG_UNDERLINE = 0x100,
};

// Child ids of the built children.
enum : unsigned {
    CTL_TEXTML_CHILD_IMAGE = 0,
    CTL_TEXTML_CHILD_ANCHOR_IMAGE = 1,
    CTL_TEXTML_CHILD_ANCHOR = 2,
};

struct CtlTextMlImages {
    const wchar_t* codedText;
    unsigned imageCount;
    const wchar_t* const* imageFilenames;
};

struct CtlTextMlAnchorEntry {
    uint32_t value;
    wchar_t* text;          // owned by the control
};

struct CtlTextMlAnchorList {
    const CtlTextMlAnchorEntry* entries;    // null when count is 0
    unsigned count;
};

class CtlTextMl {
public:
    enum : unsigned { TEXT_CHARS = 128, TAG_STACK_MAX = 64 };

    // The values the layout starts from; the tags apply on top of them.
    struct Settings {
        uint32_t anchorValue;
        uint32_t linkColor;
        uint32_t textStyle;
        uint32_t linkHoverColor;
        uint32_t textColor;
        uint32_t textFlags;
        int32_t font;               // -1: the control's own text style
        uint32_t indent;
        uint32_t anchorActive;
        wchar_t anchorText[TEXT_CHARS];
    };

    // User data of an anchor child.
    struct AnchorParam {
        uint32_t value;
        wchar_t text[TEXT_CHARS];
    };

    // A tag's parameters as read; bit i of specified names entry i of the
    // parameter table.
    struct ExpandedParams {
        uint32_t specified;
        float artSize[2];
        uint32_t halign;
        uint32_t consumeV;
        uint32_t fileId;
        uint32_t textFlow;
        uint32_t color;
        float size[2];
        uint32_t hoverColor;
        float viewPos[2];
        float viewSize[2];
        uint32_t value;
        wchar_t text[TEXT_CHARS];
    };

    struct Image {
        HGrMaterial material;
        HGrTexture texture;
    };

    // One placed image: the part viewPos..viewPos + viewSize of artwork of
    // artSize, drawn over rect.
    struct ImagePlacement {
        const Image* image;
        FrameRectF rect;
        float artSize[2];
        float viewPos[2];
        float viewSize[2];
    };

    // One laid-out piece of text on one line; returns the characters placed.
    struct TextPiece {
        const wchar_t* text;
        unsigned count;
        FrameRectF line;        // the line's box: the piece starts penX from its left
        float penX;
    };
    typedef void (*ImageCallback)(void* control, const Settings& settings, const ImagePlacement& image);
    // Lays out as much of the piece as fits on the line; returns the
    // characters placed and the right end of the placed text in *endX
    // (from the line's left).
    typedef unsigned (*TextCallback)(void* control, const Settings& settings, const TextPiece& piece,
                                     float* endX);

    static void Markup(const Settings* settings, float baseFontHeight, const FrameRectF* area, FrameRectF* bounds,
                       const wchar_t* text, const Image* images, unsigned imageCount, ImageCallback imageCallback,
                       TextCallback textCallback, void* control);
};

int CtlTextMlProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

void CtlTextMlGetText(unsigned frameId, TArray<wchar_t>* decodedText);
void CtlTextMlGetCodedText(unsigned frameId, TArray<wchar_t>* codedText);
void CtlTextMlSetCodedText(unsigned frameId, const wchar_t* codedText);
// The text colour (message 78; 0: the text style's own).
inline void CtlTextMlSetFontColor(unsigned frameId, uint32_t color) { CtlSetValue78(frameId, color); }
// Replaces the program's list bullet; a null file name removes it.
void CtlTextMlSetBullet(const wchar_t* filename, const FrameSizeF* artSize, const FramePointF* viewPos,
                        const FrameSizeF* size, const FramePointF* offset);
