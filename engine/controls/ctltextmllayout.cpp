// Mark-up layout routine.
//
// The pen walks the area line by line from its top left.  A line's left
// edge is the area's, moved in by the indent and by images floating on the
// left; its right edge likewise by images on the right.  Each text piece
// is handed to the text callback with the space left on the line; a piece
// that did not fit, or that ended with a line feed, starts a new line.
// Images are handed to the image callback; a left or right image narrows
// the lines beside it until the pen passes its bottom edge.
//
// Paired tags go on the tag stack, from which the current settings are
// rebuilt after every push or pop.  Faulty mark-up never stops the layout;
// a tag cut off by the end of the text ends it, since nothing after it can
// be read.  The stack is shared by every control (layouts never nest) and
// bounded: a push past the bound is dropped with a log line, so a text from
// a server or a player cannot grow it without limit.
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctltextmlint.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"

namespace {

// Turns one mark-up string into calls of the text and image callbacks and, if asked, a box around
// what was placed. A CLayout lives for one Markup call: Run splits the string into plain text and
// tags, Text, Image and Bullet place things at the pen, and NewLine is what moves the pen down.
// Push and Pop edit the shared tag stack, and Rebuild then replays it over the caller's settings.
// Y grows upwards, so moving down lowers m_top. A callback must not start another layout, because
// s_stack and s_depth would be overwritten under the running one.
typedef CtlTextMl::ExpandedParams Params;
typedef CtlTextMl::Settings Settings;

// An open paired tag with a full copy of its parameters; the copy is needed because Rebuild reads
// them again whenever another tag opens or closes.
struct StackEntry {
    unsigned code;
    Params params;
};

// Shared by every control: layouts never run inside one another.
StackEntry s_stack[CtlTextMl::TAG_STACK_MAX];
// Entries below s_depth are live. Markup zeroes it before and after each layout, so tags left open
// in one text do not reach the next.
unsigned s_depth;

// Bits an image tag must have in specified before it can be placed; Image tests them as a mask.
const uint32_t REQUIRED_TAG_PARAMS = MARKUP_PARAM_SIZE;

// A side image that still narrows lines: the side it stands on, the width it takes and the y of
// its lower edge, which NewLine compares with the pen.
struct Float {
    bool right;
    float width;
    float bottom;
};

// Adds amount to red, green and blue separately, each capped at 255 so that no carry reaches the
// next channel; alpha is kept. With amount 30, 0xFFF00010 becomes 0xFFFF1E2E.
uint32_t Brighten(uint32_t color, unsigned amount) {
    uint32_t out = color & 0xFF000000u;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        unsigned c = ((color >> shift) & 0xFF) + amount;
        out |= (c > 255 ? 255u : c) << shift;
    }
    return out;
}

class CLayout {
public:
    // The body calls Left(), which needs m_cur, m_area, m_baseHeight and m_floats, so these must
    // be initialised before it runs. The settings are copied to m_cur but also kept by pointer, so
    // the caller's record must outlive the layout.
    CLayout(const Settings* settings, float baseFontHeight, const FrameRectF& area, FrameRectF* bounds,
            const CtlTextMl::Image* images, unsigned imageCount, CtlTextMl::ImageCallback imageCallback,
            CtlTextMl::TextCallback textCallback, void* control)
        : m_base(settings), m_cur(*settings), m_baseHeight(baseFontHeight), m_area(area), m_bounds(bounds),
          m_images(images), m_imageCount(imageCount), m_imageCallback(imageCallback),
          m_textCallback(textCallback), m_control(control) {
        m_top = area.y1;
        m_pen = Left();
    }

    void Run(const wchar_t* text);

private:
    // A negative font means the control's own style. A font whose height comes back as zero or
    // less also falls back to the base height, so that lines still advance.
    float FontHeight() const {
        if (m_cur.font < 0)
            return m_baseHeight;
        float h = FrameTextStyleGetHeight(m_cur.font);
        return h > 0.0f ? h : m_baseHeight;
    }
    float LineHeight() const { return FontHeight() + 2.0f; }
    // Uses the base height and not the current font, so an indent level has the same width
    // whatever font tag is open. With a base height of 10, one level is 30 wide.
    float IndentStep() const { return 3.0f * m_baseHeight; }
    // Images on one side stand next to each other, so their widths add up: two left images of 32
    // and 16 move the left edge in by 48.
    float Narrowed(bool right) const {
        float n = 0.0f;
        for (const Float& f : m_floats)
            if (f.right == right)
                n += f.width;
        return n;
    }
    float Left() const { return m_area.x0 + Narrowed(false) + (float)m_cur.indent * IndentStep(); }
    float Right() const { return m_area.x1 - Narrowed(true); }
    bool AtLineStart() const { return !m_placed; }
    // Tests the font height alone, without the 2 units of line gap, and allows 0.01 for rounding.
    // With y0 = 0 and a font height of 12, a top of 12 still takes a line and a top of 11 does
    // not.
    bool Full() const { return m_top - FontHeight() < m_area.y0 - 0.01f; }

    void Extend(const FrameRectF& r) {
        if (!m_bounds)
            return;
        // The first rectangle replaces the bounds instead of being merged; they start as zeros,
        // and a merge would stretch the box to the origin.
        if (!m_any) {
            *m_bounds = r;
            m_any = true;
            return;
        }
        if (r.x0 < m_bounds->x0)
            m_bounds->x0 = r.x0;
        if (r.y0 < m_bounds->y0)
            m_bounds->y0 = r.y0;
        if (r.x1 > m_bounds->x1)
            m_bounds->x1 = r.x1;
        if (r.y1 > m_bounds->y1)
            m_bounds->y1 = r.y1;
    }

    // The order matters: m_top moves first, the images are then tested against the new top, and
    // the pen is set from the edges that remain. A 32 high image placed at top 100 has its bottom
    // at 68; with lines of 14 it narrows the tops 100, 86 and 72 and is dropped at 58.
    void NewLine(float advance) {
        m_top -= advance;
        unsigned kept = 0;
        for (unsigned i = 0; i < m_floats.Count(); ++i)
            if (m_floats[i].bottom < m_top)
                m_floats[kept++] = m_floats[i];
        m_floats.Truncate(kept);
        m_placed = false;
        m_pen = Left();
    }

    void Rebuild();
    void Push(unsigned code, const Params& params, const wchar_t* context);
    void Pop(unsigned code);
    void Text(const wchar_t* text, unsigned count);
    void Image(const Params& params, const wchar_t* context);
    void Bullet();

    const Settings* m_base;
    Settings m_cur;
    float m_baseHeight;
    FrameRectF m_area;
    FrameRectF* m_bounds;
    bool m_any = false;
    const CtlTextMl::Image* m_images;
    unsigned m_imageCount;
    CtlTextMl::ImageCallback m_imageCallback;
    CtlTextMl::TextCallback m_textCallback;
    void* m_control;
    float m_top;
    float m_pen;            // x of the pen
    // Set by Text alone. Images and the bullet leave it clear, so text can start beside them on
    // the same line.
    bool m_placed = false;  // something stands on the current line
    // Set by Text once no further line fits; it ends both Text's loop and Run's.
    bool m_stopped = false;
    TArray<Float> m_floats;
};

// Starts again from the base settings and applies the open tags from the outermost inwards, so an
// inner tag overrides an outer one and closing it brings the outer value back without any saved
// state.
void CLayout::Rebuild() {
    float oldHeight = LineHeight();
    unsigned oldIndent = m_cur.indent;
    m_cur = *m_base;
    for (unsigned i = 0; i < s_depth; ++i) {
        const StackEntry& e = s_stack[i];
        const Params& p = e.params;
        switch (e.code & MARKUP_CODE_MASK) {
        case MARKUP_TAG_A:
            m_cur.anchorActive = 1;
            // An anchor without a value gets 0xFFFFFFFF, even inside another anchor that has one.
            // Colours and text that it does not specify are kept from the outer level.
            m_cur.anchorValue = (p.specified & MARKUP_PARAM_VALUE) ? p.value : 0xFFFFFFFFu;
            if (p.specified & MARKUP_PARAM_COLOR) {
                m_cur.linkColor = p.color;
                m_cur.linkHoverColor = Brighten(p.color, 30);
            }
            // Must come after the colour, which derives a hover colour of its own; an explicit
            // hover colour then replaces the derived one.
            if (p.specified & MARKUP_PARAM_HOVER_COLOR)
                m_cur.linkHoverColor = p.hoverColor;
            if (p.specified & MARKUP_PARAM_TEXT)
                memcpy(m_cur.anchorText, p.text, sizeof(m_cur.anchorText));
            break;
        case MARKUP_TAG_B:
            m_cur.textFlags |= CTL_TEXTML_FLAG_BOLD;
            break;
        case MARKUP_TAG_U:
            m_cur.textFlags |= CTL_TEXTML_FLAG_UNDERLINE;
            break;
        case MARKUP_TAG_S:
            m_cur.textFlags |= CTL_TEXTML_FLAG_STRIKE;
            break;
        case MARKUP_TAG_C:
            m_cur.textColor = (p.specified & MARKUP_PARAM_VALUE) ? p.value : 0xFFFFFFFFu;
            break;
        case MARKUP_TAG_FONT:
            m_cur.font = (p.specified & MARKUP_PARAM_VALUE) ? (int32_t)p.value : -1;
            break;
        case MARKUP_TAG_INDENT:
        case MARKUP_TAG_LI:
            ++m_cur.indent;
            break;
        default:
            break;
        }
    }
    // A taller or shorter font moves nothing already placed; a new indent
    // moves the pen with the line's left edge, but never back over text
    // already on the line.
    (void)oldHeight;
    // With the area at 0, a base height of 10 and one new level, Left() is 30: a pen at 12 moves
    // to 30, while a pen at 50 stays until the next line.
    if (m_cur.indent != oldIndent && (AtLineStart() || m_pen < Left()))
        m_pen = Left();
}

// A dropped tag leaves the settings unchanged. Its closing tag still reaches Pop, where it closes
// the nearest open tag of the same kind, if there is one.
void CLayout::Push(unsigned code, const Params& params, const wchar_t* context) {
    if (s_depth >= CtlTextMl::TAG_STACK_MAX) {
        MarkupReport(L"CtlTextMl::Markup() ERROR: Too many tags are open at once; this one is dropped. "
                     L"Context: \"%s\".",
                     context);
        return;
    }
    s_stack[s_depth].code = code;
    s_stack[s_depth].params = params;
    ++s_depth;
    Rebuild();
}

// Closes the innermost open tag of this kind even when others were opened after it: in
// "<b><u></b>" the bold entry goes, the underline entry moves down and stays open. A closing tag
// without an open partner changes nothing.
void CLayout::Pop(unsigned code) {
    unsigned want = code & MARKUP_CODE_MASK;
    for (unsigned i = s_depth; i-- > 0;) {
        if ((s_stack[i].code & MARKUP_CODE_MASK) != want)
            continue;
        memmove(&s_stack[i], &s_stack[i + 1], (s_depth - i - 1) * sizeof(StackEntry));
        --s_depth;
        Rebuild();
        return;
    }
}

// Offers the rest of the run to the callback line by line. Each turn either consumes characters or
// starts a new line, so the loop ends when the text runs out or the area is full.
void CLayout::Text(const wchar_t* text, unsigned count) {
    while (count && !m_stopped) {
        if (Full()) {
            m_stopped = true;
            return;
        }
        float left = Left(), height = FontHeight();
        CtlTextMl::TextPiece piece = {text, count, {left, m_top - height, Right(), m_top}, m_pen - left};
        // Indents and side images can together exceed the area's width; the line then becomes zero
        // wide instead of inverted.
        if (piece.line.x1 < piece.line.x0)
            piece.line.x1 = piece.line.x0;
        float endX = piece.penX;
        // Without a callback the whole piece counts as placed with no width, so the pen stays
        // where it is and the bounds do not grow.
        unsigned placed = m_textCallback ? m_textCallback(m_control, m_cur, piece, &endX) : count;
        // Keeps a callback that reports too many characters from driving count below zero, which
        // would wrap because it is unsigned.
        if (placed > count)
            placed = count;
        if (placed) {
            // Text that takes no width, such as a lone line feed, does not extend the bounds.
            if (endX > piece.penX)
                Extend({left + piece.penX, m_top - height, left + endX, m_top});
            m_placed = true;
            m_pen = left + endX;
        } else if (AtLineStart()) {
            // Nothing fits even on an empty line: drop the character
            // rather than loop.
            placed = 1;
        }
        bool lineFeed = placed && text[placed - 1] == L'\n';
        text += placed;
        count -= placed;
        // Characters left over mean the line is full. A piece placed whole without a line feed
        // leaves the pen after it, so the next run continues on the same line.
        if (lineFeed || count)
            NewLine(LineHeight());
    }
}

// Resolves the picture, checks the sizes, places it and then either moves below it or lets text
// flow beside it. Faults are logged and the tag is skipped with the pen unmoved.
void CLayout::Image(const Params& params, const wchar_t* context) {
    bool byIndex = (params.specified & MARKUP_PARAM_VALUE) != 0;
    bool byFile = (params.specified & MARKUP_PARAM_FILE_ID) != 0;
    // Only a warning: the index is tested first below, so it wins over the file ID.
    if (byIndex && byFile)
        MarkupReport(L"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify both an image index "
                     L"and a file ID. Only one will be used. Context: \"%s\".",
                     context);
    if ((params.specified & MARKUP_PARAM_VIEW_SIZE) && !(params.specified & MARKUP_PARAM_ART_SIZE))
        MarkupReport(L"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify a view size without "
                     L"also specifying the artwork size. Context: \"%s\".",
                     context);
    // Filled only for an image loaded by file ID. Each exit after the load hands it to
    // MarkupFreeImage, and a new return added below must do the same.
    CtlTextMl::Image loaded = {nullptr, nullptr};
    const CtlTextMl::Image* image = nullptr;
    if (byIndex) {
        if (params.value >= m_imageCount) {
            MarkupReport(L"CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is %u, but only %u "
                         L"image filenames have been specified (max image index = %u). Context: \"%s\".",
                         params.value, m_imageCount, m_imageCount ? m_imageCount - 1 : 0u, context);
            return;
        }
        image = &m_images[params.value];
    } else if (byFile) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(params.fileId, path);
        if (!params.fileId || !path[0] || !ArchiveFileExists(nullptr, params.fileId, 0) ||
            !MarkupLoadImage(path, MARKUP_IMAGE_TEXFLAGS, &loaded)) {
            MarkupReport(L"CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID %u does not "
                         L"exist in this client's archive. Context: \"%s\".",
                         params.fileId, context);
            return;
        }
        image = &loaded;
    } else {
        MarkupReport(L"CtlTextMl::MarkupTagImage() ERROR: Either the image index or file ID of an image tag must "
                     L"be specified. Examples: \"img=3\" or \"img fileId=1337\". Context: \"%s\".",
                     context);
        return;
    }

    if (REQUIRED_TAG_PARAMS != (params.specified & REQUIRED_TAG_PARAMS)) {
        MarkupReport(L"CtlTextMl::MarkupTagImage() ERROR: The placement size of an image tag must be specified. "
                     L"Example: \"size=(32,32)\" Context: \"%s\".",
                     context);
        MarkupFreeImage(&loaded);
        return;
    }

    CtlTextMl::ImagePlacement placed = {};
    placed.image = image;
    float w = params.size[0], h = params.size[1];
    // Missing sizes fall back in a chain: the artwork size to the placement size, and the view
    // size to the artwork size. With "size=(32,32) artSize=(64,64)" the whole 64 by 64 artwork is
    // shown in a 32 by 32 box.
    const float* art = (params.specified & MARKUP_PARAM_ART_SIZE) ? params.artSize : params.size;
    const float* view = (params.specified & MARKUP_PARAM_VIEW_SIZE) ? params.viewSize : art;
    placed.artSize[0] = art[0];
    placed.artSize[1] = art[1];
    placed.viewSize[0] = view[0];
    placed.viewSize[1] = view[1];
    if (params.specified & MARKUP_PARAM_VIEW_POS) {
        placed.viewPos[0] = params.viewPos[0];
        placed.viewPos[1] = params.viewPos[1];
    }
    if (!(w > 0 && h > 0 && art[0] > 0 && art[1] > 0 && view[0] > 0 && view[1] > 0)) {
        MarkupReport(L"CtlTextMl::MarkupTagImage() ERROR: All size parameters must have dimensions greater than "
                     L"zero. Context: \"%s\".",
                     context);
        MarkupFreeImage(&loaded);
        return;
    }
    uint32_t halign = (params.specified & MARKUP_PARAM_HALIGN) ? params.halign : MARKUP_ALIGN_LEFT;
    uint32_t textFlow = (params.specified & MARKUP_PARAM_TEXT_FLOW) ? params.textFlow : 1;
    uint32_t consumeV = (params.specified & MARKUP_PARAM_CONSUME_V) ? params.consumeV : 0;

    // An image starts at a line's top, so a line that already holds text is ended first. A line
    // holding only side images is not, which lets several stand next to each other.
    if (!AtLineStart())
        NewLine(LineHeight());
    // Leaves out the indent that Left() would add, so images align with the area and the side
    // images, not with indented text.
    float areaLeft = m_area.x0 + Narrowed(false), areaRight = Right();
    float x = areaLeft;
    if (halign == MARKUP_ALIGN_CENTER)
        x = (areaLeft + areaRight) / 2.0f - w / 2.0f;
    else if (halign == MARKUP_ALIGN_RIGHT)
        x = areaRight - w;
    placed.rect = {x, m_top - h, x + w, m_top};
    // The callback must be done with the image pointer when it returns: for a file ID it points to
    // a local record that is released just below.
    if (m_imageCallback)
        m_imageCallback(m_control, m_cur, placed);
    Extend(placed.rect);
    MarkupFreeImage(&loaded);

    // A centred image, a nonzero consumeV or a textFlow of 0 moves the pen below the image.
    // Otherwise it becomes a side image: 32 by 32 at top 100 is recorded with bottom 68.
    if (halign == MARKUP_ALIGN_CENTER || consumeV || !textFlow) {
        NewLine(h);
    } else {
        m_floats.Add(Float{halign == MARKUP_ALIGN_RIGHT, w, m_top - h});
        m_pen = Left();
    }
}

// Must run after Push, since Left() has to include the item's own indent. Area at 0, base and font
// height 10, a bullet 8 wide and no offset give x = 30 - 8 - 5 = 17. The pen is not moved, so the
// item's text starts at 30.
void CLayout::Bullet() {
    const MarkupBullet* bullet = MarkupGetBullet();
    if (!bullet || !m_imageCallback)
        return;
    CtlTextMl::ImagePlacement placed = {};
    placed.image = &bullet->image;
    // Left of the new indent: the old pen plus one indent step, less the
    // bullet and half a font height.
    float x = Left() - bullet->size[0] - FontHeight() / 2.0f + bullet->offset[0];
    float top = m_top + bullet->offset[1];
    placed.rect = {x, top - bullet->size[1], x + bullet->size[0], top};
    memcpy(placed.artSize, bullet->artSize, sizeof(placed.artSize));
    memcpy(placed.viewPos, bullet->viewPos, sizeof(placed.viewPos));
    memcpy(placed.viewSize, bullet->artSize, sizeof(placed.viewSize));
    m_imageCallback(m_control, m_cur, placed);
    Extend(placed.rect);
}

// Walks the string once. A '<' outside a quoted run is taken as the start of a tag, and the loop
// ends at the terminator or when Text reports the area full.
void CLayout::Run(const wchar_t* text) {
    const wchar_t* p = text;
    while (*p && !m_stopped) {
        if (*p != L'<') {
            const wchar_t* end = wcschr(p, L'<');
            unsigned n = end ? (unsigned)(end - p) : (unsigned)wcslen(p);
            Text(p, n);
            p += n;
            continue;
        }
        const wchar_t* tag = p;
        unsigned length = 0;
        unsigned code = MarkupMatchTag(p, &length);
        // Must be tested before the switch: MARKUP_TAG_NONE also has both close bits set and would
        // be taken for a closing tag. The text up to the next '>' is skipped, and without one the
        // layout ends.
        if (code == MARKUP_TAG_NONE) {
            MarkupReport(L"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"%s\".", tag);
            const wchar_t* close = wcschr(p, L'>');
            if (!close)
                return;
            p = close + 1;
            continue;
        }
        Params params;
        // The parser stops on the '>' without consuming it, which lets a complete tag be told from
        // one cut off by the end of the text.
        p = MarkupParamSeries(p + length, &params, tag);
        if (*p != L'>') {
            // Texts come from servers and players: a tag cut off by the end
            // of the text ends the layout.
            MarkupReport(L"CtlTextMl::Markup() ERROR: A tag was cut off by the end of the text. Context: \"%s\".",
                         tag);
            return;
        }
        ++p;
        switch (code) {
        case MARKUP_TAG_BR:
            NewLine(LineHeight());
            break;
        case MARKUP_TAG_BRX:
            NewLine(FrameSnapToPixel(1.5f * LineHeight()));
            break;
        case MARKUP_TAG_P:
            NewLine(2.0f * LineHeight());
            break;
        case MARKUP_TAG_QUOTE: {
            // The value is a character count whose text is placed with no tag reading, so
            // "<quote=5>a<b>c" shows the five characters "a<b>c". Without a value, or with one
            // past the end, the rest of the text is quoted.
            unsigned n = (unsigned)wcslen(p);
            if ((params.specified & MARKUP_PARAM_VALUE) && params.value < n)
                n = params.value;
            Text(p, n);
            p += n;
            break;
        }
        case MARKUP_TAG_IMG:
            if (m_imageCallback)
                Image(params, tag);
            break;
        default:
            // The close bits include the open bit, so both must be compared; a test for nonzero
            // would also accept opening tags.
            if ((code & MARKUP_CLOSE) == MARKUP_CLOSE) {
                Pop(code);
            } else {
                // The item's line is started before the push, and the bullet is drawn after it,
                // when the new indent applies.
                if ((code & MARKUP_CODE_MASK) == MARKUP_TAG_LI && !AtLineStart())
                    NewLine(LineHeight());
                Push(code, params, tag);
                if ((code & MARKUP_CODE_MASK) == MARKUP_TAG_LI)
                    Bullet();
            }
            break;
        }
    }
}

}  // namespace

void CtlTextMl::Markup(const Settings* settings, float baseFontHeight, const FrameRectF* area, FrameRectF* bounds,
                       const wchar_t* text, const Image* images, unsigned imageCount, ImageCallback imageCallback,
                       TextCallback textCallback, void* control) {
    if (!settings || !area || !text) {
        AssertFail("param", __FILE__, __LINE__);
        return;
    }
    // Run can return early with tags still open, so the depth is cleared on both sides of the
    // layout.
    s_depth = 0;
    if (bounds)
        *bounds = {0.0f, 0.0f, 0.0f, 0.0f};
    CLayout layout(settings, baseFontHeight, *area, bounds, images, imageCount, imageCallback, textCallback,
                   control);
    layout.Run(text);
    s_depth = 0;
}
