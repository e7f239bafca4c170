// Fonts and text models.
//
// Ranges.  A font is a list of character ranges, each with its glyph data
// (a whole glyph file, or the built-in data) and a glyph table filled by
// walking the records.  A range added by name is loaded on its first
// lookup; when its file is missing or malformed it fails for good (state
// 1) and its characters lay out as spaces.  Glyph files come from the data
// archive, so loading checks every record before the range is used: a
// record past the range's last character, one running past the data or
// one whose rows leave the cell fails the range like a missing file.
// Loaded ranges idle for five minutes are purged and load again on their
// next use.  A one-entry cache with one step of history (current and
// previous range) serves runs of characters from one or two ranges.
//
// Levels.  Loading a range marks the font dirty; before the next layout
// the font derives its coverage levels (for automatic fonts from the
// glyphs' histograms), its spacing and space width, and profiles every
// letter for the pen.
//
// Text models.  The string is measured, cut into bands (fnt/fntband.h)
// and rendered band by band; each band goes through the colour ramp and the
// converter of the text effects onto its page, the pages are placed on the
// shared font sheets (the page pool, alive while any font is) and each page
// becomes one geoset and one material of the model.  Everything runs on the
// interactive context's thread.
#include "engine/gr/grfont.h"
#include <string.h>
#include <wchar.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/gr/fnt/fntband.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntconv.h"
#include "engine/gr/fnt/fntgeo.h"
#include "engine/gr/fnt/fnthash.h"
#include "engine/gr/fnt/fnthist.h"
#include "engine/gr/fnt/fntrle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtexsheet.h"
#include "engine/gr/img/imgmem.h"

namespace {

const unsigned GRFO_KEY = HandleKey("grfo");
const unsigned FONT_GRMD_KEY = HandleKey("grmd");
const unsigned FONT_SHEET_SIDE = 256;
const unsigned TEXT_LAYER_OP = 7;
const uint32_t TEXT_LAYER_FLAGS = 0x19A;
const uint32_t TEXT_MATERIAL_FLAGS = 0x3E0;
const unsigned TEXT_VERTEX_FVF = 0x101;     // position and one texture-coordinate set
const unsigned TEXT_RENDER_CATEGORY = 6;
const unsigned NO_RANGE = 0xFFFFFFFFu;

struct GrFontDesc {
    uint32_t flags;
    uint8_t m_alphaMin;
    uint8_t m_alphaMax;
    uint8_t m_colorLevel;
    uint8_t m_highlightLevel;
    uint32_t m_spacing;
    uint32_t m_spaceWidth;
    uint8_t m_inkThreshold;
};

// With every flag bit set, the levels, the spacing and the space width are all derived in
// IGrFontUpdateLevels, so the zeros here are placeholders.
const GrFontDesc AUTOMATIC_DESC = {0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0};
// The four coverage levels are given and stay as they are. The spacing, the space width and the
// ink threshold are still computed, the threshold as (0 + 255) / 2 = 127.
const GrFontDesc FIXED_DESC = {GR_FONT_DESC_AUTO_SPACING | GR_FONT_DESC_AUTO_SPACE, 0, 255, 255, 255, 0, 0, 0};

// A range covers firstChar up to but not including termChar. An added or purged range becomes
// loaded or failed in IGrFontLoadRange. A loaded one can go back to purged, while memory and
// failed ranges keep their state.
struct GrFontRange {
    GrFontRange() : state(GR_FONT_RANGE_ADDED), fileName(16), firstChar(0), lastUse(0), termChar(0), glyphData(256) {}
    uint32_t state;
    TArray<wchar_t> fileName;
    uint16_t firstChar;
    uint32_t lastUse;
    uint16_t termChar;
    TArray<uint8_t> glyphData;
    // The entries hold offsets into glyphData, so the table is meaningless without the bytes it
    // was built from and both are cleared together.
    FontGlyphHash hash;
};

unsigned s_fontSerial;
// Taken from the clock in GrFontEndFrame. Lookups stamp ranges with this value, so idle time is
// counted between frame ends and not between calls.
unsigned s_frameTime;
unsigned s_buildCount;

}  // namespace

// A font owns its ranges, holds one count on the page pool and is listed in FontList from
// constructor to destructor. m_dirty says that the levels, spacing and profiles no longer match
// the loaded glyph data and must be derived again before they are used.
class GrFont : public CRefObject {
public:
    GrFont();
    ~GrFont() override;

    uint32_t m_dirty;
    uint32_t m_serial;
    // Ranges are appended and stay in place until the font is destroyed, so these indexes remain
    // valid while the array itself grows.
    uint32_t m_current;     // range indexes, NO_RANGE for none
    uint32_t m_previous;
    uint32_t m_metrics[2];  // cx, cy
    GrFontDesc m_desc;
    TArray<GrFontRange*> m_ranges;
};

namespace {

// The list holds plain pointers and no references: a font enters in its constructor and takes
// itself out in its destructor.
TArray<GrFont*>& FontList() {
    static TArray<GrFont*> s_fonts;
    return s_fonts;
}

// ---- page pool ----------------------------------------------------------------

struct GrFontPagePool {
    TArray<CIGrTextureSheet*> sheets;
    unsigned refCount;
};

GrFontPagePool* s_pagePool;

// One count per font: the first font creates the pool and the last one to go destroys its sheets.
void PagePoolAddRef() {
    if (!s_pagePool) {
        s_pagePool = new GrFontPagePool;
        s_pagePool->refCount = 0;
    }
    ++s_pagePool->refCount;
}

void PagePoolRelease() {
    if (!s_pagePool || --s_pagePool->refCount)
        return;
    for (CIGrTextureSheet* sheet : s_pagePool->sheets)
        IGrTextureSheetDestroy(sheet);
    delete s_pagePool;
    s_pagePool = nullptr;
}

// Null for a null handle as well as for one the handle table does not resolve. Both assert and
// then return, so callers must test the result.
GrFont* ResolveFont(HGrFont font) {
    GrFont* ptr = font ? static_cast<GrFont*>(HandleGetObject(font, GRFO_KEY)) : nullptr;
    if (!ptr)
        AssertFail("fontPtr", __FILE__, __LINE__);
    return ptr;
}

// Selects the characters that get a contour profile from their pixels: A-Z, a-z and the block from
// Latin-1 0xC0 to the end of Latin Extended-A. Digits and punctuation keep a plain box.
bool IsLetter(unsigned ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= 0xC0 && ch <= 0x17F);
}

// ---- ranges -------------------------------------------------------------------

void ResetRange(GrFontRange* range) {
    // The file name and the character bounds stay, which is what lets a purged range be loaded
    // again.
    range->hash.Clear();
    range->glyphData.Clear();
}

// Walks the range's glyph data into its glyph table, checking every record.
// False (the table left empty) for data that does not describe the range.
bool FillGlyphTable(GrFont* font, GrFontRange* range, unsigned rangeIndex, bool memory) {
    const uint8_t* data = range->glyphData.Ptr();
    uint32_t bytes = range->glyphData.Count();
    uint32_t offset = 0;
    unsigned ch = range->firstChar;
    while (offset < bytes) {
        // The records carry no character codes, so their order assigns them. A range 0x41 to 0x44
        // has room for three records, and a fourth stops the walk short of the end, which fails
        // the range. Fewer records are accepted, and the characters left over have no glyph.
        if (!memory && ch >= range->termChar)
            break;      // more records than characters
        if (ch > 0xFFFF || !ch)
            break;
        FontRle rle;
        if (!rle.Open(data, bytes, offset) || !rle.Skip(FONT_RLE_SKIP_ALL))
            break;
        // Testing the top first keeps the subtraction from wrapping. In a cell 21 rows high, a
        // glyph with top 18 may have 3 rows but not 4.
        if (rle.m_top > font->m_metrics[1] || rle.m_height > font->m_metrics[1] - rle.m_top)
            break;      // rows outside the cell
        GrFontGlyph glyph;
        // A box of the glyph's width stands in until IGrFontUpdateLevels knows the ink threshold
        // and can profile the letters.
        GrFontProfileBox(&glyph.m_profile, rle.m_width);
        glyph.m_offset = offset;
        glyph.m_rangeIndex = rangeIndex;
        range->hash.Insert((uint16_t)ch, glyph);
        offset = rle.End();
        ++ch;
    }
    // Leaving the loop early by any of the breaks leaves offset short of the end. The glyphs
    // entered so far are dropped, so a malformed range does not stay half filled.
    if (offset < bytes) {
        range->hash.Clear();
        return false;
    }
    // A memory range learns its end from the number of records: 94 records starting at 0x21 would
    // give 0x7F.
    if (memory)
        range->termChar = (uint16_t)ch;
    return true;
}

// Runs on each lookup that finds a range, not just the first. Ranges that are loaded, failed or in
// memory skip the file work and have their time of use renewed.
void IGrFontLoadRange(GrFont* font, unsigned index) {
    GrFontRange* range = font->m_ranges[index];
    if (range->state == GR_FONT_RANGE_ADDED || range->state == GR_FONT_RANGE_PURGED) {
        bool ok = false;
        unsigned error = 0;
        HFile file = FileOpen(range->fileName.Ptr(), FILE_OPEN_READ, &error);
        if (file) {
            unsigned bytes = 0;
            const void* data = FileReadLock(file, &bytes);
            if (data) {
                // The old bytes must go before the new ones are added, because glyph offsets count
                // from the start of the array.
                range->glyphData.Clear();
                uint8_t* copy = bytes ? range->glyphData.Grow(bytes) : nullptr;
                // An empty file is no error: the walk has nothing to check, and the range counts
                // as loaded without glyphs.
                if (copy || !bytes) {
                    if (bytes)
                        memcpy(copy, data, bytes);
                    ok = FillGlyphTable(font, range, index, false);
                }
                FileReadRelease(file, data);
            }
            HandleClose(file);
        }
        if (ok) {
            range->state = GR_FONT_RANGE_LOADED;
        } else {
            LogMsg(2, "Failed to load font range 0x%x - 0x%x\n", range->firstChar, range->termChar);
            ResetRange(range);
            range->state = GR_FONT_RANGE_FAILED;
        }
        // Set after a failure too. IGrFontFindGlyph looks at the flag right after this call and
        // derives the levels before it hands out a glyph.
        font->m_dirty = 1;
    }
    range->lastUse = s_frameTime;
}

GrFontRange* AppendRange(GrFont* font) {
    GrFontRange* range = new GrFontRange;
    font->m_ranges.Add(range);
    // Forgetting both cached indexes makes the next lookup search the list from its front.
    font->m_current = font->m_previous = NO_RANGE;
    return range;
}

void IGrFontAddMemoryRange(GrFont* font, uint16_t firstChar, const uint8_t* data, unsigned bytes) {
    GrFontRange* range = AppendRange(font);
    range->state = GR_FONT_RANGE_MEMORY;
    range->firstChar = firstChar;
    // The range starts out empty and FillGlyphTable sets its end on success. After a failure it
    // contains no character, so lookups pass over it.
    range->termChar = firstChar;
    range->lastUse = s_frameTime;
    if (bytes) {
        uint8_t* copy = range->glyphData.Grow(bytes);
        if (copy)
            memcpy(copy, data, bytes);
    }
    // AppendRange has already added the range, so its index is the last one. The glyphs record
    // that index.
    if (!FillGlyphTable(font, range, font->m_ranges.Count() - 1, true)) {
        LogMsg(2, "Failed to load font range 0x%x - 0x%x\n", range->firstChar, range->termChar);
        ResetRange(range);
        range->state = GR_FONT_RANGE_FAILED;
    }
    font->m_dirty = 1;
}

// The end is exclusive, so a range ending at 0x80 and another starting there do not overlap.
bool Contains(const GrFontRange* range, unsigned ch) {
    return range->firstChar <= ch && ch < range->termChar;
}

// ---- levels -------------------------------------------------------------------

void IGrFontUpdateLevels(GrFont* font) {
    // The callers test the flag first. The assertion reports a call on a font that is up to date,
    // and the work is then done all the same.
    if (!font->m_dirty)
        AssertFail("m_dirty", __FILE__, __LINE__);
    font->m_dirty = 0;
    GrFontDesc& d = font->m_desc;
    const uint32_t cy = font->m_metrics[1];
    if (d.flags & (GR_FONT_DESC_AUTO_ALPHA_MIN | GR_FONT_DESC_AUTO_ALPHA_MAX | GR_FONT_DESC_AUTO_COLOR |
                   GR_FONT_DESC_AUTO_HIGHLIGHT)) {
        // The starting values suit the way ranges are combined: the colour level takes the lowest
        // mode of the ranges, so it starts at the top, while the other two take the highest
        // percentile and start at 0.
        if (d.flags & GR_FONT_DESC_AUTO_COLOR)
            d.m_colorLevel = 255;
        if (d.flags & GR_FONT_DESC_AUTO_ALPHA_MAX)
            d.m_alphaMax = 0;
        if (d.flags & GR_FONT_DESC_AUTO_HIGHLIGHT)
            d.m_highlightLevel = 0;
        FontHistogram histogram;
        for (GrFontRange* range : font->m_ranges) {
            histogram.Build(range->glyphData.Ptr(), range->glyphData.Count());
            if (d.flags & GR_FONT_DESC_AUTO_COLOR) {
                // Levels 0 and 255 are left out, so empty and fully covered pixels do not sway the
                // result. The mode is then searched from the median upwards.
                unsigned median = histogram.Percentile(1, 254, 50);
                unsigned mode = histogram.Mode(median, 254);
                if (mode < d.m_colorLevel)
                    d.m_colorLevel = (uint8_t)mode;
            }
            // The colour level splits the scale, and both limits are held inside 0..255. At 200,
            // the alpha maximum is taken from 1..199 and the highlight from 201..255. The level
            // used is the lowest of the ranges visited so far, so the order of the ranges has an
            // influence.
            unsigned lo = d.m_colorLevel > 1 ? d.m_colorLevel - 1u : d.m_colorLevel;
            unsigned hi = d.m_colorLevel < 255 ? d.m_colorLevel + 1u : d.m_colorLevel;
            if (d.flags & GR_FONT_DESC_AUTO_ALPHA_MIN)
                d.m_alphaMin = 0;
            if (d.flags & GR_FONT_DESC_AUTO_ALPHA_MAX) {
                unsigned p = histogram.Percentile(1, lo, 90);
                if (p > d.m_alphaMax)
                    d.m_alphaMax = (uint8_t)p;
            }
            if (d.flags & GR_FONT_DESC_AUTO_HIGHLIGHT) {
                unsigned p = histogram.Percentile(hi, 255, 95);
                if (p > d.m_highlightLevel)
                    d.m_highlightLevel = (uint8_t)p;
            }
        }
    }
    d.m_inkThreshold = (uint8_t)((d.m_alphaMin + d.m_alphaMax) / 2);
    // These two limits apply to derived and fixed levels alike: afterwards the alpha maximum is
    // not below the minimum, nor the highlight below the colour level.
    if (d.m_alphaMax < d.m_alphaMin)
        d.m_alphaMax = d.m_alphaMin;
    if (d.m_highlightLevel < d.m_colorLevel)
        d.m_highlightLevel = d.m_colorLevel;

    // The threshold may have moved, so the profiles of glyphs loaded earlier are rebuilt along
    // with the new ones.
    for (GrFontRange* range : font->m_ranges) {
        const uint8_t* data = range->glyphData.Ptr();
        uint32_t bytes = range->glyphData.Count();
        range->hash.ForEach([&](GrFontGlyph& glyph, uint16_t ch) {
            // The return moves on to the next glyph. Characters that are not letters, and letters
            // whose profile cannot be built, fall through to the box, which has width 0 if the
            // record does not open.
            if (IsLetter(ch) &&
                GrFontProfileBuild(&glyph.m_profile, data, bytes, glyph.m_offset, cy, d.m_inkThreshold))
                return;
            FontRle rle;
            GrFontProfileBox(&glyph.m_profile, rle.Open(data, bytes, glyph.m_offset) ? rle.m_width : 0);
        });
    }
    // Both divisions round up: a cell 21 rows high gives a spacing of 1 and a space of 6, and one
    // of 25 rows gives 2 and 7.
    if (d.flags & GR_FONT_DESC_AUTO_SPACING)
        d.m_spacing = (cy + 23) / 24;
    if (d.flags & GR_FONT_DESC_AUTO_SPACE)
        d.m_spaceWidth = (cy + 3) / 4;
}

// The glyph of ch and the range holding it, or null (laid out as a space).
const GrFontGlyph* IGrFontFindGlyph(GrFont* font, unsigned ch, GrFontRange** rangeOut) {
    // A space neither loads a range nor disturbs the cached indexes. rangeOut is not written here,
    // so callers set it beforehand.
    if (ch == ' ')
        return nullptr;
    unsigned index = NO_RANGE;
    if (font->m_current != NO_RANGE && Contains(font->m_ranges[font->m_current], ch)) {
        index = font->m_current;
    } else if (font->m_previous != NO_RANGE && Contains(font->m_ranges[font->m_previous], ch)) {
        // The two indexes swap places, so text that alternates between two ranges keeps being
        // served without a search.
        index = font->m_previous;
        font->m_previous = font->m_current;
        font->m_current = index;
    } else {
        // Where ranges overlap, the one added first wins.
        for (unsigned i = 0; i < font->m_ranges.Count(); ++i)
            if (Contains(font->m_ranges[i], ch)) {
                index = i;
                break;
            }
        if (index == NO_RANGE)
            return nullptr;
        font->m_previous = font->m_current;
        font->m_current = index;
    }
    // Loading comes before the search in the table, since a range that was just added or purged
    // has an empty one. The levels must follow at once, because the caller reads the profile and
    // the spacing straight away.
    IGrFontLoadRange(font, index);
    if (font->m_dirty)
        IGrFontUpdateLevels(font);
    GrFontRange* range = font->m_ranges[index];
    *rangeOut = range;
    // Null here means that the range covers the character but has no glyph for it, as after a
    // failed load.
    return range->hash.Find((uint16_t)ch);
}

// ---- layout -------------------------------------------------------------------

// One character of the layout.
struct LayoutStep {
    bool marker;            // an accelerator '_': not drawn
    bool accelerator;       // the marked character
    const GrFontGlyph* glyph;
    GrFontRange* range;
    uint32_t origin;        // glyph origin, or the start of the space
    uint32_t width;         // width laid out so far
};

// Measuring and rendering both step through the text with this, so that a character gets its
// position by the same rules in each. Start must come first, and the steps must follow the order
// of the string.
struct FontLayout {
    GrFontPen pen;
    uint32_t previousProfiled;
    bool markNext;
    bool afterMarker;

    void Start(uint32_t x) {
        pen.Start(x);
        // Counting the start as profiled keeps the first glyph from getting spacing in front of
        // it.
        previousProfiled = 1;
        markNext = false;
        afterMarker = false;
    }

    void Step(GrFont* font, unsigned ch, uint32_t flags, LayoutStep* step) {
        step->marker = step->accelerator = false;
        step->glyph = nullptr;
        step->range = nullptr;
        // In "_A" the underscore is the marker and A the marked character. In "__" the second one
        // is drawn as an ordinary underscore without a mark, and afterwards a further underscore
        // can be a marker again.
        if ((flags & GR_FONT_ACCELERATOR) && ch == '_' && !afterMarker) {
            step->marker = true;
            step->origin = step->width = 0;
            markNext = afterMarker = true;
            return;
        }
        step->accelerator = markNext && ch != '_';
        markNext = afterMarker = false;
        step->glyph = IGrFontFindGlyph(font, ch, &step->range);
        uint32_t spacing = font->m_desc.m_spacing + ((flags & GR_FONT_BOLD) ? 1 : 0);
        if (step->glyph) {
            const GrFontProfile& profile = step->glyph->m_profile;
            // A box glyph is finished without the font's spacing, so a profiled glyph that follows
            // it brings that spacing along in front. Between two profiled glyphs the first has
            // already supplied it.
            uint32_t placeSpacing = profile.m_profiled && !previousProfiled ? spacing : 0;
            step->origin = pen.Place(profile, placeSpacing, previousProfiled);
            uint32_t finishSpacing = profile.m_profiled ? spacing : ((flags & GR_FONT_BOLD) ? 1 : 0);
            step->width = pen.Finish(profile, finishSpacing);
            previousProfiled = profile.m_profiled;
        } else {
            step->origin = pen.Space(font->m_desc.m_spaceWidth);
            step->width = step->origin + font->m_desc.m_spaceWidth;
            // The glyph after a space gets no extra spacing in front, just as at the start of a
            // line.
            previousProfiled = 1;
        }
    }
};

// Width in pixels of the characters that fit in limit; count receives how
// many.
uint32_t IGrFontMeasure(GrFont* font, const wchar_t* text, const wchar_t* end, uint32_t limit, uint32_t flags,
                 unsigned* count) {
    // The space width and spacing are read even for text that loads no range, so they have to be
    // current before the first step.
    if (font->m_dirty)
        IGrFontUpdateLevels(font);
    FontLayout layout;
    layout.Start(0);
    uint32_t width = 0;
    unsigned chars = 0;
    for (const wchar_t* p = text; p < end && *p; ++p) {
        LayoutStep step;
        layout.Step(font, (uint16_t)*p, flags, &step);
        // A marker counts as a character but adds no width, so that text + count is a position in
        // the caller's string. A character that passes the limit ends the loop before width and
        // count take it in.
        if (!step.marker) {
            if (step.width > limit)
                break;
            width = step.width;
        }
        ++chars;
    }
    if (count)
        *count = chars;
    return width;
}

// Sets a run of pixels to full coverage. Rows and starts outside dims are ignored, and the length
// is cut at the right edge.
void FillRow(uint8_t* band, const Coord2u& dims, uint32_t row, uint32_t start, uint32_t length) {
    if (row >= dims.y || start >= dims.x)
        return;
    if (length > dims.x - start)
        length = dims.x - start;
    memset(band + (size_t)row * dims.x + start, 255, length);
}

// Renders band index of the string; false when there is no such band.
bool IGrFontRenderBand(GrFont* font, const FontBand& band, unsigned index, Coord2u* dimsOut, uint8_t* buffer,
                const wchar_t* end, const wchar_t** cursor, uint32_t* penX, uint32_t flags, int32_t* minRow,
                int32_t* maxRow) {
    Coord2u dims;
    int32_t clip[4], nextLeft;
    if (!band.GetRect(index, &dims, clip, &nextLeft))
        return false;
    *dimsOut = dims;
    // The band's pixels lie in the buffer at the band's own width as pitch
    // (a last band may be narrower than the buffer).
    if (dims.x > band.m_bandDims.x)
        dims.x = band.m_bandDims.x;
    // The buffer is shared by the bands of a text, so the whole of it is cleared, even when this
    // band is narrower.
    memset(buffer, 0, (size_t)band.m_bandDims.x * band.m_bandDims.y);
    const Coord2u bufferDims = dims;
    // Origins are unsigned and clip edges signed. In 64 bits their differences can go negative
    // without wrapping.
    const int64_t clipLeft = clip[0], clipRight = clip[2];
    const uint32_t clipTop = (uint32_t)clip[1];
    const uint32_t cx = font->m_metrics[0], cy = font->m_metrics[1];
    const uint32_t d = (uint32_t)clip[3] < cy ? (uint32_t)clip[3] : cy;

    FontLayout layout;
    // Layout resumes at the character and pen position that the previous band stored in cursor and
    // penX.
    layout.Start(*penX);
    int64_t underlineStart = -1;
    uint32_t underlineWidth = 0;
    bool accelDrawn = false;
    const wchar_t* p = *cursor;
    const wchar_t* markerAt = nullptr;
    for (; p < end && *p; ++p) {
        LayoutStep step;
        layout.Step(font, (uint16_t)*p, flags, &step);
        if (step.marker) {
            markerAt = p;
            continue;
        }
        const int64_t o = step.origin;
        // The cell width serves as a quick bound on the glyph's right edge. With clipLeft 256 and
        // an origin of 250, skip is 6: the glyph's first six columns are cut and the rest starts
        // at buffer column 250 + 6 - 256 = 0.
        if (step.glyph && cx + o > clipLeft && o < clipRight) {
            int64_t skip = o < clipLeft ? clipLeft - o : 0;
            uint32_t glyphClip[4] = {(uint32_t)skip, clipTop, (uint32_t)(clipRight - o), d};
            const GrFontRange* range = step.range;
            FontBlitGlyph(range->glyphData.Ptr(), range->glyphData.Count(), step.glyph->m_offset, buffer,
                          bufferDims, (unsigned)(o + skip - clipLeft), glyphClip);
            if (step.accelerator && !accelDrawn) {
                accelDrawn = true;
                underlineStart = skip + o - clipLeft;
                FontRle rle;
                underlineWidth = rle.Open(range->glyphData.Ptr(), range->glyphData.Count(), step.glyph->m_offset)
                                     ? rle.m_width
                                     : 0;
            }
        }
        // Later characters overwrite this, so what remains is the last one starting at or before
        // the next band's left edge. A glyph that crosses the edge is thus drawn in both bands.
        // Going back to the marker keeps the accelerator known to the next band.
        if (o <= nextLeft) {
            // The next band restarts here (at the marker of a marked character).
            *cursor = markerAt == p - 1 ? markerAt : p;
            *penX = step.origin;
        }
        markerAt = nullptr;
        // Tested after the restart point has been stored, so the character that ends this band can
        // still become the start of the next.
        if (o >= clipRight)
            break;
    }

    // The two lines go on the last visible row and on the middle one: 21 visible rows from clipTop
    // 0 put them on rows 20 and 10. A full underline makes the accelerator's own line unnecessary.
    if (d > clipTop) {
        uint32_t bottomRow = d - 1 - clipTop;
        uint32_t lineLength = (uint32_t)(dims.x < clipRight ? dims.x : clipRight);
        if (underlineStart >= 0 && !(flags & GR_FONT_UNDERLINE)) {
            int64_t room = clipRight - underlineStart;
            uint32_t length = room < (int64_t)underlineWidth ? (uint32_t)(room > 0 ? room : 0) : underlineWidth;
            FillRow(buffer, bufferDims, bottomRow, (uint32_t)underlineStart, length);
        }
        if (flags & GR_FONT_UNDERLINE)
            FillRow(buffer, bufferDims, bottomRow, 0, lineLength);
        if (flags & GR_FONT_STRIKEOUT)
            FillRow(buffer, bufferDims, (d - clipTop) / 2, 0, lineLength);
    }
    // Widens the span of rows used so far, from which the caller crops the page of a text with a
    // single band.
    if ((int32_t)clipTop < *minRow)
        *minRow = (int32_t)clipTop;
    if ((int32_t)d > *maxRow)
        *maxRow = (int32_t)d;
    return true;
}

// Places a page image on a font sheet; the rectangle's texture with one
// reference, and its origin on the sheet.
CIGrTexture* IGrFontPageAlloc(const Coord2u& rectDims, void* const* bits, const Coord2u& pageDims,
                              Coord2u* origin) {
    if (!s_pagePool)
        return nullptr;
    Rect2u rect = {0, 0, 0, 0};
    CIGrTexture* texture = nullptr;
    // Existing sheets are tried in order, and a new one is made when none has room. The new sheet
    // stays in the pool for later pages even if this page fails to fit on it.
    for (CIGrTextureSheet* sheet : s_pagePool->sheets) {
        texture = IGrTextureSheetAllocBits(sheet, rectDims, bits, GR_FORMAT_ARGB_4444, pageDims, 1, &rect);
        if (texture)
            break;
    }
    if (!texture) {
        CIGrTextureSheet* sheet =
            IGrTextureSheetCreate({FONT_SHEET_SIDE, FONT_SHEET_SIDE}, GR_FORMAT_ARGB_4444, GR_TEXTURE_NO_MIPMAPS);
        if (!sheet)
            return nullptr;
        s_pagePool->sheets.Add(sheet);
        texture = IGrTextureSheetAllocBits(sheet, rectDims, bits, GR_FORMAT_ARGB_4444, pageDims, 1, &rect);
    }
    if (texture)
        *origin = {rect.x0, rect.y0};
    return texture;
}

uint32_t ConvertColor(unsigned format, uint32_t argb) {
    return ImgFmtConvertColor(format, GR_FORMAT_ARGB_8888, argb);
}

// Returns null unless every page gets its texture, material and geoset. The arrays for these run
// parallel to the page numbers, so a failed page stores a null entry instead of being left out.
HGrModel IGrFontBuildModel(GrFont* font, const wchar_t* text, unsigned count, float height, const float* position,
                    const float* clip, const uint8_t* color, uint32_t flags) {
    const wchar_t* end = text + count;
    // Measuring without a limit visits the whole string, which loads the ranges it uses and
    // settles the levels. The colour ramp further down depends on that having happened.
    Coord2u textDims = {IGrFontMeasure(font, text, end, 0xFFFFFFFFu, flags, nullptr), font->m_metrics[1]};

    FontBand band;
    if (!band.Setup(height, position, clip, textDims))
        return nullptr;
    FontBandPageLayout layout;
    band.GetPageLayout(&layout);

    TArray<void**> pages(4);
    for (unsigned i = 0; i < layout.pageCount; ++i) {
        Coord2u dims = i + 1 == layout.pageCount ? layout.lastDims : layout.fullDims;
        void** image = ImgMemAlloc(GR_FORMAT_ARGB_4444, dims, 1, nullptr);
        // An ARGB 4444 pixel takes two bytes, hence the factor 2 below. Parts of the page that no
        // band covers stay transparent because of the clearing.
        if (image)
            memset(image[0], 0, (size_t)dims.x * dims.y * 2);
        pages.Add(image);
    }

    FontRampSetConvertProc(ConvertColor);
    // Two levels share each word, the first in the low byte: a minimum of 0 and a maximum of 255
    // give 0xFF00.
    uint16_t levels01 = (uint16_t)(font->m_desc.m_alphaMin | font->m_desc.m_alphaMax << 8);
    uint16_t levels23 = (uint16_t)(font->m_desc.m_colorLevel | font->m_desc.m_highlightLevel << 8);
    const uint32_t* ramp = FontRampFind(GR_FORMAT_ARGB_4444, color, levels01, levels23);

    const wchar_t* cursor = text;
    uint32_t penX = 0;
    // The span starts inverted, so the first band rendered sets both ends.
    int32_t minRow = 256, maxRow = 0;
    unsigned bandCount = 0;
    Coord2u dims;
    uint8_t* buffer = band.m_levels ? band.m_levels[0] : nullptr;
    while (buffer &&
           IGrFontRenderBand(font, band, bandCount, &dims, buffer, end, &cursor, &penX, flags, &minRow, &maxRow)) {
        unsigned page;
        Coord2u origin;
        band.GetSlot(bandCount, &page, &origin);
        // Counted before the checks below, so that a band that cannot be converted still moves the
        // loop on. Its characters have been laid out already, and the next band follows from them.
        ++bandCount;
        if (page >= pages.Count() || !pages[page] || !ramp)
            continue;
        Coord2u pageDims = page + 1 == layout.pageCount ? layout.lastDims : layout.fullDims;
        if (dims.x > band.m_bandDims.x)
            dims.x = band.m_bandDims.x;
        // A band wider than its page, or reaching below the page's last row, is left out instead
        // of being written past it.
        if (dims.x > pageDims.x || origin.y + dims.y > pageDims.y)
            continue;
        // Only level 0 of a page reaches its sheet.
        FontConvert(pages[page], origin, pageDims.x, band.m_levels, dims, 1, flags, ramp, 2);
    }

    TArray<CIGrTexture*> textures(4);
    TArray<Coord2u> origins(4);
    for (unsigned i = 0; i < layout.pageCount; ++i) {
        Coord2u dims = i + 1 == layout.pageCount ? layout.lastDims : layout.fullDims;
        uint32_t texHeight = dims.y;
        if (bandCount < 2) {
            // A text with a single band takes up just the rows it used on the sheet, in multiples
            // of 4: rows 0 to 21 give a span of 21 and a height of (21 + 4) & ~3 = 24. The result
            // can lower the page height but not raise it.
            int32_t span = maxRow - minRow;
            uint32_t crop = span >= -4 && span <= 3 ? 4 : (uint32_t)((span + 1 + 3) & ~3);
            if (crop < texHeight)
                texHeight = crop;
        }
        Coord2u origin = {0, 0};
        CIGrTexture* texture = pages[i] ? IGrFontPageAlloc({dims.x, texHeight}, pages[i], dims, &origin) : nullptr;
        MemFree(pages[i]);
        textures.Add(texture);
        origins.Add(origin);
    }

    TArray<FontVertex> vertices(64);
    TArray<uint16_t> indices(96);
    TArray<uint32_t> pageStarts(4);
    FontGeoBuild(height, position, clip, textDims, band, bandCount, &vertices, &indices, &pageStarts);
    // The vertices of page i run from pageStarts[i] up to pageStarts[i + 1], so the list needs one
    // entry more than there are pages.
    for (unsigned i = 0; i < layout.pageCount && i + 1 < pageStarts.Count(); ++i) {
        Coord2u dims = i + 1 == layout.pageCount ? layout.lastDims : layout.fullDims;
        for (uint32_t v = pageStarts[i]; v < pageStarts[i + 1] && v < vertices.Count(); ++v) {
            FontVertex& vertex = vertices[v];
            // Turns a fraction of the page into a fraction of the sheet: u 0.5 on a page 128 wide
            // placed at x 64 becomes (64 + 64) / 256 = 0.5.
            vertex.u = (dims.x * vertex.u + origins[i].x) / (float)FONT_SHEET_SIDE;
            vertex.v = (dims.y * vertex.v + origins[i].y) / (float)FONT_SHEET_SIDE;
            // 1/512 is half a texel of a sheet 256 wide. u moves inwards from both sides of the
            // quad, while v moves by the same amount at all four corners.
            bool left = (v & 1) == 0;   // vertices 0 and 2 of each quad
            vertex.u += left ? 1.0f / 512.0f : -1.0f / 512.0f;
            vertex.v += 1.0f / 512.0f;
        }
    }

    TArray<HGrGeoset> geosets(4);
    TArray<HGrMaterial> materials(4);
    bool ok = true;
    for (unsigned i = 0; i < layout.pageCount; ++i) {
        HGrMaterial material = nullptr;
        HGrGeoset geoset = nullptr;
        if (textures[i] && i + 1 < pageStarts.Count()) {
            HGrTexture texture = IGrTextureCreateHandle(textures[i]);
            unsigned op = TEXT_LAYER_OP;
            uint32_t layerFlags = TEXT_LAYER_FLAGS;
            material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, TEXT_MATERIAL_FLAGS, 0);
            HandleCloseSafe(texture);
            // A quad has four vertices and six indices, so a page starting at vertex 8 takes its
            // indices from position 12.
            uint32_t first = pageStarts[i], last = pageStarts[i + 1];
            geoset = GrGeosetCreate(last - first, TEXT_VERTEX_FVF, vertices.Ptr() + first, (last - first) / 4 * 6,
                                    indices.Ptr() + first / 4 * 6, 0);
        }
        ok = ok && material && geoset;
        geosets.Add(geoset);
        materials.Add(material);
    }
    // Drops the references that came with the sheet allocations, whether or not the pages became
    // materials.
    for (CIGrTexture* texture : textures)
        if (texture)
            IGrTextureRelease(texture);

    HGrModel handle = nullptr;
    if (ok) {
        GrModel* model = IGrModelCreate(layout.pageCount, reinterpret_cast<const void* const*>(geosets.Ptr()),
                                        materials.Ptr(), nullptr, nullptr);
        if (model) {
            model->m_flags = TEXT_RENDER_CATEGORY;
            if (layout.pageCount)
                IGrModelResetWorldTransform(model, 0);
            // The handle is made first and the local reference given up afterwards, so the model
            // is held throughout.
            handle = static_cast<HGrModel>(HandleCreate(model, "HGrModel", FONT_GRMD_KEY));
            model->Release();
        }
    }
    // Both outcomes pass through here: the local handles are closed whether the model was built or
    // not.
    for (HGrGeoset geoset : geosets)
        HandleCloseSafe(geoset);
    for (HGrMaterial material : materials)
        HandleCloseSafe(material);
    return handle;
}

// Without metrics the cell is 0 by 0, and GrFontMeasureText then reports a width of 0.
GrFont* NewFont(const GrFontDesc& desc, const uint32_t* metrics) {
    GrFont* font = new GrFont;
    font->m_desc = desc;
    font->m_metrics[0] = metrics ? metrics[0] : 0;
    font->m_metrics[1] = metrics ? metrics[1] : 0;
    return font;
}

HGrFont MakeHandle(GrFont* font) {
    return static_cast<HGrFont>(HandleCreate(font, "HGrFont", GRFO_KEY));
}

}  // namespace

// Starting dirty makes the first layout derive the spacing and space width, even if no range has
// been loaded by then.
GrFont::GrFont() : m_dirty(1), m_serial(++s_fontSerial), m_current(NO_RANGE), m_previous(NO_RANGE), m_ranges(4) {
    m_metrics[0] = m_metrics[1] = 0;
    m_desc = FIXED_DESC;
    PagePoolAddRef();
    FontList().Add(this);
}

GrFont::~GrFont() {
    FontRampPurge(1);
    PagePoolRelease();
    TArray<GrFont*>& fonts = FontList();
    for (unsigned i = 0; i < fonts.Count(); ++i)
        if (fonts[i] == this) {
            // The last entry fills the gap, so the list does not keep the order in which fonts
            // were made.
            fonts[i] = fonts[fonts.Count() - 1];
            fonts.Truncate(fonts.Count() - 1);
            break;
        }
    for (GrFontRange* range : m_ranges)
        delete range;
    m_ranges.Clear();
    // Catches a font that is deleted while references to it are still counted.
    if (m_refCount)
        AssertFail("!m_refCount", __FILE__, __LINE__);
}

// ---- public functions ---------------------------------------------------------

HGrFont GrFontCreate(int automatic, const uint32_t* metrics) {
    ASSERT(PropIsInteractive());
    return MakeHandle(NewFont(automatic ? AUTOMATIC_DESC : FIXED_DESC, metrics));
}

HGrFont GrFontCreateDefault() {
    ASSERT(PropIsInteractive());
    static const uint32_t metrics[2] = {18, 21};
    GrFont* font = NewFont(FIXED_DESC, metrics);
    // The cell size must be in place by now, because the walk over the records checks the glyph
    // rows against it.
    IGrFontAddMemoryRange(font, '!', GR_FONT_DEFAULT_GLYPHS, GR_FONT_DEFAULT_GLYPH_BYTES);
    return MakeHandle(font);
}

// The file is not touched here, so a bad name shows up at the first lookup. termChar is the first
// character after the range.
void GrFontAddRange(HGrFont font, uint16_t firstChar, uint16_t termChar, const wchar_t* fileName) {
    GrFont* ptr = ResolveFont(font);
    if (!ptr)
        return;
    GrFontRange* range = AppendRange(ptr);
    range->state = GR_FONT_RANGE_ADDED;
    range->firstChar = firstChar;
    range->termChar = termChar;
    range->lastUse = s_frameTime;
    size_t length = fileName ? wcslen(fileName) : 0;
    wchar_t* name = range->fileName.Grow((unsigned)length + 1);
    if (name) {
        if (length)
            memcpy(name, fileName, length * sizeof(wchar_t));
        name[length] = 0;
    }
    // Sizes the table for the range before glyphs go in: 0x20 to 0x7F asks for 0x5F + 1 = 96
    // places.
    range->hash.SetMask(FontGlyphHash::MaskFor((uint32_t)termChar - firstChar + 1));
}

void GrFontGetMetrics(uint32_t* out, HGrFont font) {
    GrFont* ptr = ResolveFont(font);
    out[0] = ptr ? ptr->m_metrics[0] : 0;
    out[1] = ptr ? ptr->m_metrics[1] : 0;
}

void GrFontMeasureText(HGrFont font, const wchar_t* text, unsigned count, float maxWidth, float height,
                       uint32_t flags, unsigned* chars, float* width) {
    GrFont* ptr = ResolveFont(font);
    if (!ptr)
        return;
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    // Written this way, the test turns away NaN as well as zero and negative heights.
    if (!(height > 0)) {
        AssertFail("height > 0", __FILE__, __LINE__);
        return;
    }
    if (!chars && !width) {
        AssertFail("chars || width", __FILE__, __LINE__);
        return;
    }
    const uint32_t cy = ptr->m_metrics[1];
    // Converts the width limit to font pixels, rounded to the nearest: a cell of 21 rows, a
    // maxWidth of 10 and a height of 2 give (210 + 1) / 2 = 105.5, hence 105. The clamping comes
    // before the cast because converting a value outside the range of uint32_t is undefined.
    // Negative limits and NaN become 0.
    double limitValue = ((double)cy * maxWidth + height * 0.5) / height;
    uint32_t limit = limitValue >= 4294967296.0 ? 0xFFFFFFFFu : limitValue > 0 ? (uint32_t)limitValue : 0;
    uint32_t pixels = IGrFontMeasure(ptr, text, text + count, limit, flags, chars);
    // The pixel width is scaled back by the same ratio, and the test avoids dividing by an empty
    // cell.
    if (width)
        *width = cy ? (float)pixels * height / (float)cy : 0.0f;
}

HGrModel GrFontBuildModel(HGrFont font, const wchar_t* text, unsigned count, float height, const float* position,
                          const float* clip, const uint8_t* color, uint32_t flags) {
    ASSERT(PropIsInteractive());
    GrFont* ptr = ResolveFont(font);
    if (!ptr)
        return nullptr;
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(height > 0)) {
        AssertFail("height > 0", __FILE__, __LINE__);
        return nullptr;
    }
    // Counts attempts that passed the argument checks, including those that then return null.
    ++s_buildCount;
    return IGrFontBuildModel(ptr, text, count, height, position, clip, color, flags);
}

void GrFontPurgeRanges() {
    // Memory ranges are spared because they have no file to come back from. The unsigned
    // difference stays right when the millisecond clock wraps. The font is not marked dirty, so
    // its levels hold until a range is loaded again.
    for (GrFont* font : FontList())
        for (GrFontRange* range : font->m_ranges)
            if (range->state == GR_FONT_RANGE_LOADED && s_frameTime - range->lastUse > GR_FONT_RANGE_IDLE_MS) {
                ResetRange(range);
                range->state = GR_FONT_RANGE_PURGED;
            }
}

void GrFontEndFrame() {
    g_grCounter[GR_COUNTER_FONT_SHEETS] += s_pagePool ? s_pagePool->sheets.Count() : 0;
    s_buildCount = 0;
    // The one place where the font clock moves. Without this call ranges would not grow idle and
    // GrFontPurgeRanges would free nothing.
    s_frameTime = TimeGetMs();
}

bool GrFontGetLevels(HGrFont font, GrFontLevels* out) {
    GrFont* ptr = ResolveFont(font);
    if (!ptr)
        return false;
    // Brings the levels up to date first, so they reflect the ranges loaded so far. Asking does
    // not load further ranges.
    if (ptr->m_dirty)
        IGrFontUpdateLevels(ptr);
    const GrFontDesc& d = ptr->m_desc;
    *out = {d.m_alphaMin, d.m_alphaMax, d.m_colorLevel, d.m_highlightLevel, d.m_spacing, d.m_spaceWidth,
            d.m_inkThreshold};
    return true;
}

uint32_t GrFontGetRangeState(HGrFont font, uint16_t ch) {
    GrFont* ptr = ResolveFont(font);
    if (!ptr)
        return 0xFFFFFFFFu;
    // Follows the order of the lookup, so the first range holding the character answers, but
    // neither loads it nor renews its time of use. A bad handle and a character outside the ranges
    // give the same value.
    for (GrFontRange* range : ptr->m_ranges)
        if (Contains(range, ch))
            return range->state;
    return 0xFFFFFFFFu;
}

unsigned GrFontGetSheetCount() {
    return s_pagePool ? s_pagePool->sheets.Count() : 0;
}

unsigned GrFontGetBuildCount() {
    return s_buildCount;
}
