// Frame text: layout, line breaking and asynchronous decoding.
//
// A layout takes a UTF-16 text, a rectangle and a text style and produces
// lines.  Fitting works one line at a time: the font says how many of the
// remaining characters fit in the width left, the line ends at the first
// newline among them, and when more text follows the line is walked back to
// the last place a break is allowed (FrameTextCanBreak: before a blank in
// alphabetic text, between any two wide characters unless the line-start or
// line-end tables forbid it).  The number of lines is fixed before fitting
// starts from the rectangle's height, so the line records are scratch space
// reserved once.  The lines are then placed: aligned, joined to an earlier
// layout through the pen, snapped to whole pixels, and each built into one
// renderer model.  Nothing outlives the call but the models and the results
// the caller asked for.
//
// Decoding: FrameDecodeText records a request per (frame, slot) and hands it
// to the text system as the callback parameter.  The answer may come inside
// TextDecodeAsync (every string cached) or in a later TextCacheUpdate; the
// request is unlinked before the frame hears message 54, so the frame may
// ask again from its handler.  A newer request for the same slot and the
// frame's destruction cancel the pending one with the text system, so a
// stale or orphaned answer never arrives.
#include "engine/frame/frametext.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grfont.h"
#include "engine/text/text.h"

#include <math.h>

// ---- line breaking ----

// Characters that may not start a line (sorted).
static const uint16_t s_noLineStart[] = {
    0x21,   0x22,   0x25,   0x27,   0x29,   0x2C,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,   0x7D,
    0xB0,   0xB7,   0x2013, 0x2014, 0x2019, 0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033,
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FB, 0x30FC, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0,
};
// The lookup is a binary search, so a new character must go in at its sorted place and the count
// here must be raised with it.
static_assert(sizeof(s_noLineStart) / sizeof(s_noLineStart[0]) == 71, "line-start table");

// Characters that may not end a line.
static const uint16_t s_noLineEnd[] = {
    0x28,   0x5B,   0x5C,   0x7B,   0xA5,   0x2018, 0x2019, 0x201C, 0x2035, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x301D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6,
};
// This table has to stay in ascending order as well, because it is searched in the same way.
static_assert(sizeof(s_noLineEnd) / sizeof(s_noLineEnd[0]) == 23, "line-end table");

// Narrows to the first entry that is not below ch, then checks that it is ch itself. The bounds
// test comes first, because lo equals count when ch is above every entry.
static bool InTable(const uint16_t* table, unsigned count, unsigned ch) {
    unsigned lo = 0, hi = count;
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (table[mid] < ch)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && table[lo] == ch;
}

// Covers the CJK, Hangul and fullwidth ranges, where text is written without blanks and a line may
// therefore break between two characters.
bool FrameTextIsWide(unsigned ch) {
    return (ch >= 0x3000 && ch <= 0x9FAF) || (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFF00 && ch <= 0xFFDC);
}

// Answers whether a new line may begin at pos. In "ab cd" the break is allowed at the blank but
// not at the c, since neither c nor the blank before it is wide. The function reads *pos, so pos
// must not be the end of the text.
bool FrameTextCanBreak(const wchar_t* lineStart, const wchar_t* pos) {
    unsigned ch = (uint16_t)*pos;
    // There is no previous character to look at here, so only a blank or control character counts
    // as a break.
    if (pos == lineStart)
        return ch <= 32;
    unsigned prev = (uint16_t)pos[-1];
    if (ch > 32 && !FrameTextIsWide(ch) && !FrameTextIsWide(prev))
        return false;
    if (InTable(s_noLineStart, sizeof(s_noLineStart) / sizeof(s_noLineStart[0]), ch))
        return false;
    // Applies before a blank too: an opening bracket followed by a space is not left hanging at
    // the end of a line.
    if (InTable(s_noLineEnd, sizeof(s_noLineEnd) / sizeof(s_noLineEnd[0]), prev))
        return false;
    return true;
}

// The four listed bits exclude each other, and the first one present in the array's order wins;
// all other bits pass through. For example 0x5A holds 0x8, 0x40 and 0x10 plus 0x2, and becomes
// 0xA.
unsigned FrameTextCombineEffects(unsigned effects) {
    static const unsigned kExclusive[] = {0x1, 0x8, 0x40, 0x10};
    unsigned all = 0x1 | 0x8 | 0x40 | 0x10;
    for (unsigned bit : kExclusive) {
        if (effects & bit)
            return (effects & ~all) | bit;
    }
    return effects;
}

// ---- fitting ----

struct TextLine {
    const wchar_t* text;
    unsigned drawn;
    unsigned consumed;
    float width;
};

// Progress through the text, advanced by FitLine so that each call starts where the previous line
// stopped.
struct FitState {
    const wchar_t* cursor;
    unsigned remaining;     // characters left before the end of the text
};

// Takes one line off the front of the text. If 8 characters of "hello world" fit, the walk goes
// back from the r to the blank at index 5, so 5 characters are drawn, 6 are consumed and the next
// line starts at the w. The used argument is the width an earlier layout already took on this
// line.
static void FitLine(FitState* st, float available, float used, unsigned flags, HGrFont font, float height,
                    unsigned effects, TextLine* line) {
    const wchar_t* start = st->cursor;
    unsigned fit = 0;
    float width = 0.0f;
    GrFontMeasureText(font, start, st->remaining, available - used, height, effects, &fit, &width);
    if (fit > st->remaining)
        fit = st->remaining;
    line->text = start;

    // A single line is simply cut where the width ends, with no search for newlines or break
    // positions.
    if (flags & FRAME_TEXT_SINGLE_LINE) {
        line->drawn = line->consumed = fit;
        line->width = width;
        st->cursor += fit;
        st->remaining -= fit;
        return;
    }

    // The line can reach at most to s: the first newline among the fitting characters, or the end
    // of what fits.
    const wchar_t* s = start + fit;
    for (const wchar_t* p = start; p < start + fit; ++p) {
        if (*p == L'\n') {
            s = p;
            break;
        }
    }
    const wchar_t* end = start + st->remaining;
    const wchar_t* drawnEnd;
    const wchar_t* next;
    // Everything left fits and holds no newline, so no break is needed and trailing blanks stay in
    // the line.
    if (s == end) {
        drawnEnd = next = s;
    } else {
        const wchar_t* brk = nullptr;
        // The test for the start comes after the check, so the first character is examined too and
        // p never moves in front of the text.
        for (const wchar_t* p = s;; --p) {
            if (FrameTextCanBreak(start, p)) {
                brk = p;
                break;
            }
            if (p == start)
                break;
        }
        if (brk) {
            next = brk;
            // Only one blank or newline is swallowed, so in a run of newlines each one still
            // produces its own line.
            if ((uint16_t)*next <= 32)
                ++next;
            drawnEnd = brk;
            // Blanks in front of the break are consumed but not drawn, so they do not push
            // right-aligned or centred text aside.
            while (drawnEnd > start && (uint16_t)drawnEnd[-1] <= 32)
                --drawnEnd;
        } else if (used > 0.0f) {
            // No break was found but part of the line is already taken, so nothing is placed here
            // and the word gets the full width of the next line.
            drawnEnd = next = start;
        } else {
            // The word is wider than a full line, so it is cut where the width ends.
            drawnEnd = next = s;
        }
    }

    line->drawn = (unsigned)(drawnEnd - start);
    line->consumed = (unsigned)(next - start);
    // The first measurement covered all characters that fit. With fewer drawn it would be too wide
    // and spoil the alignment, so the drawn part is measured again.
    if (line->drawn < fit) {
        width = 0.0f;
        if (line->drawn)
            GrFontMeasureText(font, start, line->drawn, available, height, effects, nullptr, &width);
    }
    line->width = width;
    st->cursor = next;
    st->remaining -= line->consumed;
}

// ---- layout ----

static float Snap(float value, float pixel) { return pixel > 0.0f ? roundf(value / pixel) * pixel : value; }

// Returns the number of lines produced.
static unsigned Layout(Frame* frame, const wchar_t* text, unsigned count, const FrameRectF* rectIn, unsigned flags,
                       int style, unsigned effects, uint32_t color, FrameTextParams* params,
                       TArray<HGrModel>* models) {
    if (style == FRAME_TEXT_STYLE_DEFAULT)
        style = frame && frame->m_textStyle != FRAME_TEXT_STYLE_DEFAULT ? frame->m_textStyle : 0;
    FrameTextStyle st = FrameTextStyleGet((unsigned)style);
    HGrFont font = nullptr;
    float H = 0.0f;
    unsigned fontEffects = 0;
    // The font handle obtained here has to be closed on every way out of this function, the
    // failing ones included.
    FrameFontGet(st.fontIndex, &font, &H, &fontEffects);
    if (!(H != 0.0f)) {
        AssertFail("fontHeight", __FILE__, __LINE__);
        if (font)
            HandleClose(font);
        return 0;
    }
    effects = FrameTextCombineEffects(effects | st.effects | fontEffects);
    // A color whose top byte, the alpha, is zero means "use the style's color". FrameMeasureText
    // relies on this when it passes 0.
    if (!(color >> 24))
        color = st.color;
    if (!(color >> 24)) {
        AssertFail("color.a", __FILE__, __LINE__);
        if (font)
            HandleClose(font);
        return 0;
    }

    static const FrameTextParams kNone = {0, nullptr, nullptr, nullptr, nullptr};
    const FrameTextParams& p = params ? *params : kNone;
    FrameTextPen* pen = (p.flags & FRAME_TEXT_PARAM_PEN) ? p.pen : nullptr;
    FrameRectF rect = *rectIn;
    if (pen) {
        // Heights grow upwards, so y1 is the top edge, and the pen's y is zero or less after
        // earlier lines. Adding it lowers the top to the line where the earlier text ended, but
        // not below the bottom edge.
        float top = rect.y1 + pen->y;
        rect.y1 = top > rect.y0 ? top : rect.y0;
    }
    // An inverted rectangle collapses to an empty one, which keeps the width and height below from
    // being negative.
    if (rect.x1 < rect.x0 || rect.y1 < rect.y0) {
        rect.x1 = rect.x0;
        rect.y1 = rect.y0;
    }
    float width = rect.x1 - rect.x0;
    float height = rect.y1 - rect.y0;

    unsigned maxLines;
    if (flags & FRAME_TEXT_SINGLE_LINE)
        maxLines = 1;
    else if (height > 4194303.0f)
        maxLines = 1000;
    else {
        // Lines are H high with a gap of 2 between them, and the last needs no gap, hence the
        // added 2. With H 12 and height 40 this is 42 / 14 = 3 lines; height 33 gives 2.5, which
        // rounds to 3, so a last line that fits about half still counts. At least one line is
        // allowed.
        float n = roundf((height + 2.0f) / (H + 2.0f));
        maxLines = n < 1.0f ? 1 : (unsigned)n;
    }

    unsigned length = 0;
    // The count is an upper limit and a terminator ends the text earlier. It is tested first, so
    // the text needs no terminator within that count.
    while (length < count && text[length])
        ++length;

    TArray<TextLine> lines;
    lines.Reserve(maxLines);
    FitState fit = {text, length};
    // A line may consume nothing, for instance when not even one character fits, so the line limit
    // is what guarantees that this loop ends.
    while (lines.Count() < maxLines && fit.remaining) {
        TextLine line;
        // Only the first line shares its row with earlier text, so only that one has its width
        // reduced by the pen.
        FitLine(&fit, width, lines.Count() == 0 && pen ? pen->x : 0.0f, flags, font, H, effects, &line);
        lines.Add(line);
    }
    unsigned n = lines.Count();
    if ((p.flags & FRAME_TEXT_PARAM_CHARS) && p.chars)
        *p.chars = (uint32_t)(fit.cursor - text);
    if ((p.flags & FRAME_TEXT_PARAM_LINES) && p.lines)
        p.lines->Reserve(p.lines->Count() + n);

    float pixel = FrameGetPixelSize();
    // From here y is the bottom of a line's box and falls from line to line. Bottom alignment puts
    // the last box on y0. Centring two lines of height 12 gives a block of 26, so the first y is
    // the middle + 13 - 12.
    float y;
    if (flags & FRAME_TEXT_BOTTOM)
        y = rect.y0 + (float)(n ? n - 1 : 0) * (H + 2.0f);
    else if (flags & FRAME_TEXT_VCENTER)
        y = (rect.y1 + rect.y0) / 2.0f + ((float)n * (H + 2.0f) - 2.0f) / 2.0f - H;
    else
        y = rect.y1 - H;
    if (y > rect.y1)
        y = rect.y1;

    // Starts inside out, with the edges swapped, so that the line boxes can pull each side
    // outwards. If no line is produced the bounds stay that way.
    FrameRectF bounds = {rect.x1, rect.y1, rect.x0, rect.y0};
    bool wantBounds = (p.flags & FRAME_TEXT_PARAM_BOUNDS) && p.bounds;
    float step = H + 2.0f * pixel;
    for (unsigned i = 0; i < n; ++i) {
        const TextLine& line = lines[i];
        float x = rect.x0;
        if (flags & FRAME_TEXT_RIGHT)
            x = rect.x1 - line.width;
        else if (flags & FRAME_TEXT_CENTER)
            x = (rect.x0 + rect.x1) / 2.0f - line.width / 2.0f;
        if (pen) {
            if (i == 0) {
                // The left edge is noted before the pen shifts the line, so the bounds also cover
                // the earlier text this line is joined to.
                if (wantBounds)
                    bounds.x0 = x;
                x += (flags & FRAME_TEXT_CENTER) ? pen->x / 2.0f : pen->x;
            } else {
                // Moves only for lines after the first, so the pen ends on the row of the last
                // line. With H 12 and a pixel size of 1, a two-line text lowers it by 14.
                pen->y -= step;
            }
            // Kept relative to the rectangle's left edge; the next layout with the same pen starts
            // its first line here.
            pen->x = x + line.width - rect.x0;
        }
        float sx = Snap(x, pixel);
        float sy = Snap(y, pixel);
        FrameRectF box = {sx, sy, sx + line.width, sy + H};
        if (box.x0 < bounds.x0)
            bounds.x0 = box.x0;
        if (box.y0 < bounds.y0)
            bounds.y0 = box.y0;
        if (box.x1 > bounds.x1)
            bounds.x1 = box.x1;
        if (box.y1 > bounds.y1)
            bounds.y1 = box.y1;
        if ((p.flags & FRAME_TEXT_PARAM_LINES) && p.lines)
            p.lines->Add(FrameTextLine{line.text, line.drawn, line.consumed, box});
        if (models) {
            float origin[3] = {sx, sy, 0.0f};
            float clip[4] = {box.x0, box.y0, box.x1, box.y1};
            HGrModel model = GrFontBuildModel(font, line.text, line.drawn, H, origin, clip,
                                              reinterpret_cast<const uint8_t*>(&color), effects);
            if (model)
                models->Add(model);
        }
        // Continues from the snapped position, so the rounding of one line is carried into the
        // next and the gap between boxes remains two pixels.
        y = sy - step;
    }
    if (wantBounds)
        *p.bounds = bounds;
    if (font)
        HandleClose(font);
    return n;
}

void FrameTextLayout(Frame* frame, const wchar_t* text, unsigned count, const FrameRectF* rect, unsigned flags,
                     int style, unsigned effects, uint32_t color, FrameTextParams* params,
                     TArray<HGrModel>* models) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    // Without either there would be nowhere to put a result, so the call is treated as a mistake.
    if (!(params || models)) {
        AssertFail("params || models", __FILE__, __LINE__);
        return;
    }
    if (!rect) {
        AssertFail("rect", __FILE__, __LINE__);
        return;
    }
    Layout(frame, text, count, rect, flags, style, effects, color, params, models);
}

void FrameLayoutText(unsigned frameId, const wchar_t* text, unsigned count, const FrameRectF* rect,
                     unsigned flags, int style, unsigned effects, uint32_t color, FrameTextParams* params,
                     TArray<HGrModel>* models) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (frame)
        FrameTextLayout(frame, text, count, rect, flags, style, effects, color, params, models);
}

void FrameMeasureText(unsigned frameId, const wchar_t* text, unsigned count, const FrameRectF* rect,
                      unsigned flags, int style, unsigned effects, FrameTextParams* params, float* width,
                      float* height) {
    // Cleared before any check, so every early return and a text that yields no lines report a
    // size of zero.
    if (width)
        *width = 0.0f;
    if (height)
        *height = 0.0f;
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    if (!rect) {
        AssertFail("rect", __FILE__, __LINE__);
        return;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return;
    // The caller's record gains the bounds only for this call.
    FrameRectF bounds = {0, 0, 0, 0};
    // The copy is shallow: a pen, character count or line array in the caller's record is still
    // written while measuring.
    FrameTextParams local = params ? *params : FrameTextParams{0, nullptr, nullptr, nullptr, nullptr};
    // If the caller asked for bounds, that record is used and filled as well, and the size is
    // taken from it.
    if (!(local.flags & FRAME_TEXT_PARAM_BOUNDS) || !local.bounds) {
        local.flags |= FRAME_TEXT_PARAM_BOUNDS;
        local.bounds = &bounds;
    }
    // No color and no model array are passed, so only positions are computed. Zero lines would
    // leave the bounds inside out, so they are not turned into a size.
    if (!Layout(frame, text, count, rect, flags, style, effects, 0, &local, nullptr))
        return;
    if (width)
        *width = local.bounds->x1 - local.bounds->x0;
    if (height)
        *height = local.bounds->y1 - local.bounds->y0;
}

void FrameSetText(unsigned frameId, const wchar_t* text, unsigned count, const FrameRectF* rect, unsigned flags,
                  int style, unsigned effects, uint32_t color, FrameTextParams* params, TArray<HGrModel>* models,
                  unsigned layer) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    if (layer >= FRAME_CONTENT_LAYERS) {
        AssertFail("layer < FRAME_CONTENT_LAYERS", __FILE__, __LINE__);
        return;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return;
    TArray<HGrModel> own;
    TArray<HGrModel>* out = models ? models : &own;
    // The caller's array may already hold models. Only those appended after this index are handed
    // to the layer.
    unsigned first = out->Count();
    FrameTextLayout(frame, text, count, rect, flags, style, effects, color, params, out);
    unsigned added = out->Count() - first;
    if (!added)
        return;
    // Without an array of the caller's the layer takes the models over;
    // should it refuse them, they are closed here rather than leaked.
    if (!FrameContentAddModels(frame, added, out->Ptr() + first, layer, !models) && !models) {
        for (unsigned i = 0; i < added; ++i)
            HandleClose(own[i]);
    }
}

void FrameSetTextParams(unsigned frameId, const FrameTextSetRecord* record) {
    if (!record) {
        AssertFail("params", __FILE__, __LINE__);
        return;
    }
    FrameSetText(frameId, record->text, record->count, record->rect, record->flags, FRAME_TEXT_STYLE_DEFAULT,
                 record->effects, 0, record->params, record->models, FRAME_TEXT_LAYER);
}

// ---- decoding ----

namespace {

struct DecodeKey {
    struct Lookup {
        unsigned frameId;
        uint32_t slot;
    };
    Lookup m_key{0, 0};
    bool Equals(const Lookup& key) const { return m_key.frameId == key.frameId && m_key.slot == key.slot; }
    // Equal keys must hash equally, so only the two fields that Equals compares go in.
    static unsigned Hash(const Lookup& key) { return key.frameId * 0x9E3779B1u ^ key.slot; }
    unsigned KeyHash() const { return Hash(m_key); }
};

// The request's address doubles as the callback parameter, so it must stay allocated until it is
// answered or cancelled.
struct DecodeRequest : THashTableNode<DecodeRequest, DecodeKey> {};

// At most one request exists for each frame and slot, because FrameDecodeText removes the earlier
// one before adding another.
THashTable<DecodeRequest, DecodeKey>& Requests() {
    static THashTable<DecodeRequest, DecodeKey> s_requests;
    return s_requests;
}

void OnDecoded(void* param, const wchar_t* text) {
    DecodeRequest* request = static_cast<DecodeRequest*>(param);
    // Copied out because the request is deleted before the key is used again.
    DecodeKey::Lookup key = request->m_key;
    Requests().Unlink(request);
    delete request;
    Frame* frame = FrameFind(key.frameId);
    // A frame that is gone or already being destroyed gets no message; the request has been
    // cleaned up by then either way.
    if (!frame || frame->state.Test(FRAME_STATE_DESTROYING))
        return;
    // This record lives on the stack, so the handler may use its address only during the call.
    FrameDecodedText decoded = {key.slot, text};
    FrameSendInternal(frame, FRAME_MSG_DECODED_TEXT, (uintptr_t)&decoded, 0);
}

// The text system is told first, so it no longer holds the pointer when the request is deleted.
void Cancel(DecodeRequest* request) {
    TextCancelDecode(OnDecoded, request);
    Requests().Unlink(request);
    delete request;
}

}  // namespace

void FrameDecodeText(unsigned frameId, const wchar_t* codedString, uint32_t slot) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!codedString) {
        AssertFail("string", __FILE__, __LINE__);
        return;
    }
    if (!FrameGetRecord(frameId))
        return;
    DecodeKey::Lookup key = {frameId, slot};
    if (DecodeRequest* earlier = Requests().Find(key))
        Cancel(earlier);
    DecodeRequest* request = new DecodeRequest;
    request->m_key = key;
    // Must be in the table before decoding starts, since OnDecoded unlinks it and may run inside
    // the call below.
    Requests().Add(request);
    // The answer may arrive (and free the request) before this returns.
    if (!TextDecodeAsync(codedString, OnDecoded, request)) {
        LogMsg(LOG_SEVERITY_WARNING, "FrameDecodeText: frame %u slot %u: the string cannot be decoded", frameId,
               slot);
        // Looked up again by key instead of using the local pointer, which may already have been
        // freed.
        if (DecodeRequest* refused = Requests().Find(key))
            Cancel(refused);
    }
}

unsigned FrameTextPendingDecodes() { return Requests().Count(); }

// Drops every request of this frame, whatever its slot, by walking the complete table.
void FrameTextDestruct(Frame* frame) {
    unsigned frameId = frame->Id();
    DecodeRequest* request = Requests().Head();
    while (request) {
        // Fetched first, because Cancel deletes the request and its link with it.
        DecodeRequest* next = Requests().Next(request);
        if (request->m_key.frameId == frameId)
            Cancel(request);
        request = next;
    }
}
