// Frame fonts, text styles and the UI scale (see framefont.h).
//
// Definitions live in a three-level table (set, step, index); file names
// and character ranges of all definitions sit in two shared pools.  A font
// index resolves to the nearest defined index at or below it; an index
// that borrows another's font shares its handle but not its effect flags.
#include "engine/frame/framefont.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framerect.h"

namespace {

// Turns a font index into an open font handle, height and effect flags for the chosen set and
// step, and maps text styles onto those indices. FrameFontCreate fills the definition tables.
// Resolve opens fonts from them on first request and keeps them in s_resolved, which is valid for
// one selection only, so changing set or step flushes it. Style queries go through
// FrameTextStyleGet to a font index and then through FrameFontGet, so asking for a height can
// itself open a font.
struct FontDef {
    unsigned effects;
    FrameFontExtents extents;   // height 0: undefined
    unsigned fileCount;
    unsigned firstName;         // offset in s_names
    unsigned firstRange;        // index in s_ranges
};

struct FontStep {
    TArray<FontDef> fonts;
};

struct FontSet {
    TArray<FontStep*> steps;
};

// A cached font; a null handle marks an index not resolved yet. The height is in pixels, before
// FrameGetPixelSize is applied.
struct Resolved {
    HGrFont font;
    unsigned effects;
    unsigned height;
};

struct FontTables {
    TArray<FontSet*> sets;
    TArray<wchar_t> names;
    TArray<FrameFontRange> ranges;
    ~FontTables() { Reset(); }
    void Reset() {
        // The arrays hold plain pointers, so sets and steps are deleted by hand before clearing.
        // Indices skipped while growing leave null slots, hence the test.
        for (unsigned i = 0; i < sets.Count(); ++i) {
            if (FontSet* set = sets[i]) {
                for (unsigned j = 0; j < set->steps.Count(); ++j)
                    delete set->steps[j];
                delete set;
            }
        }
        sets.Clear();
        names.Clear();
        ranges.Clear();
    }
};

FontTables s_fonts;
TArray<Resolved> s_resolved;
TArray<FrameTextStyle> s_styleData;
int s_curSet;
int s_curScale;

// Font 0, no effects, opaque white, no tag: fills gaps in the style table and answers for an empty
// one.
const FrameTextStyle DEFAULT_STYLE = {0, 0, 0xFFFFFFFFu, nullptr};

FontSet* SetAt(int set) {
    if (set < 0 || (unsigned)set >= s_fonts.sets.Count())
        return nullptr;
    return s_fonts.sets[(unsigned)set];
}

// The definitions of a selection with the fallbacks: a missing set or one
// without steps gives set 0, the step is clamped.  Null when set 0 has no
// steps either.
FontStep* Definitions(int set, int step) {
    FontSet* s = SetAt(set);
    if (!s || !s->steps.Count())
        s = SetAt(0);
    if (!s || !s->steps.Count())
        return nullptr;
    int last = (int)s->steps.Count() - 1;
    // With three steps, step 5 gives 2 and step -2 gives 0. A step inside the range that was
    // skipped is still null, so callers must test the result.
    int clamped = step < 0 ? 0 : (step > last ? last : step);
    return s->steps[(unsigned)clamped];
}

Resolved* ResolvedAt(unsigned index) {
    Resolved* r = s_resolved.GrowToIndex(index);
    return r;
}

}  // namespace

// Adds one definition, growing each table level as needed. The resolved cache is not flushed here:
// an index already resolved keeps its font until the next flush.
void FrameFontCreate(int set, int step, unsigned index, unsigned effects, const FrameFontExtents* extents,
                     unsigned fileCount, const wchar_t* const* fileNames, const FrameFontRange* charRanges) {
    if (!extents || !extents->y) {
        AssertFail("extents.y", __FILE__, __LINE__);
        return;
    }
    if (fileCount && !fileNames) {
        AssertFail("!fileCount || filenames", __FILE__, __LINE__);
        return;
    }
    if (fileCount && !charRanges) {
        AssertFail("!fileCount || charRange", __FILE__, __LINE__);
        return;
    }
    if (set < 0 || step < 0) {
        AssertFail("set >= 0 && step >= 0", __FILE__, __LINE__);
        return;
    }
    FontSet** setSlot = s_fonts.sets.GrowToIndex((unsigned)set);
    if (!setSlot)
        return;
    if (!*setSlot)
        *setSlot = new FontSet;
    FontStep** stepSlot = (*setSlot)->steps.GrowToIndex((unsigned)step);
    if (!stepSlot)
        return;
    if (!*stepSlot)
        *stepSlot = new FontStep;
    FontDef* data = (*stepSlot)->fonts.GrowToIndex(index);
    if (!data)
        return;
    // A definition with files is fixed until FrameFontResetDefinitions; one without files may be
    // set again.
    if (data->fileCount != 0) {
        AssertFail("data->fileCount == 0", __FILE__, __LINE__);
        return;
    }
    data->effects = effects;
    data->extents = *extents;
    data->fileCount = fileCount;
    // Offsets rather than pointers, because the pools can move as later definitions are appended.
    data->firstName = s_fonts.names.Count();
    data->firstRange = s_fonts.ranges.Count();
    for (unsigned i = 0; i < fileCount; ++i) {
        // A null name is stored as an empty string, so names and ranges stay paired one to one.
        const wchar_t* name = fileNames[i] ? fileNames[i] : L"";
        s_fonts.names.Append(name, (unsigned)wcslen(name) + 1);
        s_fonts.ranges.Add(charRanges[i]);
    }
}

// Each entry holds a handle of its own, borrowed ones included, so every non-null one is closed.
void FrameFontFlush() {
    for (unsigned i = 0; i < s_resolved.Count(); ++i)
        if (s_resolved[i].font)
            HandleClose(s_resolved[i].font);
    s_resolved.Clear();
}

void FrameFontSetLanguage(int set) {
    s_curSet = set;
    FrameFontFlush();
}

void FrameFontSetScale(int step) {
    s_curScale = step;
    FrameFontFlush();
}

// Styles go too: until new ones are set, each style reads as DEFAULT_STYLE.
void FrameFontResetDefinitions() {
    FrameFontFlush();
    s_fonts.Reset();
    s_styleData.Clear();
    s_curSet = 0;
    s_curScale = 0;
}

float FrameGetFontScale() {
    // Keeps the factor below positive: step -9 gives 0.1, while -10 would give 0.
    if (!(s_curScale > -10)) {
        AssertFail("s_curScale > -10", __FILE__, __LINE__);
        return 1.0f;
    }
    // Negative steps have no definitions of their own: Definitions clamps them to step 0 and the
    // scale is computed, so -3 gives 0.7.
    if (s_curScale < 0)
        return 1.0f + 0.1f * (float)s_curScale;
    FontStep* base = Definitions(0, 0);
    FontStep* cur = Definitions(s_curSet, s_curScale);
    if (!base || !cur || base == cur || !base->fonts.Count() || !cur->fonts.Count())
        return 1.0f;
    if (!base->fonts[0].extents.y)
        return 1.0f;
    // The scale is the ratio of the heights of font 0: 21 over a base of 14 gives 1.5.
    return (float)cur->fonts[0].extents.y / (float)base->fonts[0].extents.y;
}

// Resolves entry i of s_resolved; false when nothing can be had.
static bool Resolve(unsigned i) {
    if (i < s_resolved.Count() && s_resolved[i].font)
        return true;
    FontStep* defs = Definitions(s_curSet, s_curScale);
    // Without definitions, entry 0 holds the default font at height 14 and any other index gets a
    // duplicate of it.
    if (!defs || !defs->fonts.Count()) {
        Resolved* zero = ResolvedAt(0);
        if (!zero)
            return false;
        if (!zero->font) {
            zero->font = GrFontCreateDefault();
            zero->effects = 0;
            zero->height = 14;
        }
        if (i != 0) {
            Resolved* entry = ResolvedAt(i);
            if (!entry)
                return false;
            entry->font = (HGrFont)HandleDuplicate(s_resolved[0].font);
            entry->effects = 0;
            entry->height = s_resolved[0].height;
        }
        return s_resolved[i].font != nullptr;
    }
    unsigned count = defs->fonts.Count();
    // With fonts defined at 0 and 3 only, index 9 is cut to 3, and index 2 walks down to 0.
    unsigned j = i < count - 1 ? i : count - 1;
    while (j > 0 && !defs->fonts[j].extents.y)
        --j;
    if (!defs->fonts[j].extents.y) {
        AssertFail("(*fontDataArray)[fontDataIndex].height != 0", __FILE__, __LINE__);
        return false;
    }
    Resolved* entry = ResolvedAt(j);
    if (!entry)
        return false;
    if (!entry->font) {
        const FontDef& def = defs->fonts[j];
        entry->effects = def.effects;
        if (def.fileCount) {
            uint32_t metrics[2] = {def.extents.x, def.extents.y};
            HGrFont font = GrFontCreate(0, metrics);
            // The entry's handle is still null here, so the next request tries again.
            if (!font)
                return false;
            const wchar_t* name = &s_fonts.names[def.firstName];
            for (unsigned k = 0; k < def.fileCount; ++k) {
                const FrameFontRange& range = s_fonts.ranges[def.firstRange + k];
                // An empty name adds no range, but the pointer still steps over its terminator to
                // stay level with k.
                if (*name) {
                    // The end passed is one past the last character, held to 16 bits: 0xFF becomes
                    // 0x100, while 0xFFFF stays 0xFFFF instead of wrapping to 0.
                    uint32_t term = range.last + 1;
                    GrFontAddRange(font, (uint16_t)range.first, (uint16_t)(term > 0xFFFF ? 0xFFFF : term), name);
                }
                name += wcslen(name) + 1;
            }
            uint32_t out[2] = {0, 0};
            GrFontGetMetrics(out, font);
            entry->font = font;
            // The height comes from the opened font and may differ from the one defined; a
            // definition without files keeps its defined height.
            entry->height = out[1];
        } else {
            entry->font = GrFontCreateDefault();
            entry->height = def.extents.y;
        }
    }
    if (i != j) {
        Resolved* borrowed = ResolvedAt(i);
        if (!borrowed)
            return false;
        // Growing for i may have moved the array, so entry j is read again by index rather than
        // through the earlier pointer.
        borrowed->font = (HGrFont)HandleDuplicate(s_resolved[j].font);
        borrowed->effects = 0;
        borrowed->height = s_resolved[j].height;
    }
    return s_resolved[i].font != nullptr;
}

// Any output may be null. The others are zeroed first, so a failed lookup still leaves them
// defined. The font returned is a duplicate, which the caller has to close.
void FrameFontGet(unsigned index, HGrFont* font, float* height, unsigned* effects) {
    if (font)
        *font = nullptr;
    if (height)
        *height = 0.0f;
    if (effects)
        *effects = 0;
    if (!Resolve(index))
        return;
    const Resolved& r = s_resolved[index];
    if (font)
        *font = (HGrFont)HandleDuplicate(r.font);
    if (height)
        *height = (float)r.height * FrameGetPixelSize();
    if (effects)
        *effects = r.effects;
}

// ---- text styles ----

void FrameTextSetStyleData(unsigned style, unsigned fontIndex, unsigned effects, uint32_t color,
                           const wchar_t* tagName) {
    if (!(color >> 24)) {
        AssertFail("color.a != 0", __FILE__, __LINE__);
        return;
    }
    unsigned old = s_styleData.Count();
    FrameTextStyle* slot = s_styleData.GrowToIndex(style);
    if (!slot)
        return;
    // Growing past the end leaves unset styles between: with 2 styles, setting style 5 gives 2, 3
    // and 4 the default.
    for (unsigned i = old; i < style; ++i)
        s_styleData[i] = DEFAULT_STYLE;
    *slot = FrameTextStyle{fontIndex, effects, color, tagName};
}

FrameTextStyle FrameTextStyleGet(unsigned style) {
    unsigned count = s_styleData.Count();
    if (!count)
        return DEFAULT_STYLE;
    // A style past the end gives the last one; a negative style cast to unsigned ends up there as
    // well.
    return s_styleData[style < count ? style : count - 1];
}

int FrameTextFindFontTag(const wchar_t* name) {
    if (!name) {
        AssertFail("textMlFontTag", __FILE__, __LINE__);
        return -1;
    }
    // Case is ignored, and the lowest style wins when two share a tag.
    for (unsigned i = 0; i < s_styleData.Count(); ++i) {
        const wchar_t* tag = s_styleData[i].tagName;
        if (tag && !StrCmpI(tag, name))
            return (int)i;
    }
    return -1;
}

float FrameTextStyleGetHeight(int style) {
    if (style == FRAME_TEXT_STYLE_DEFAULT) {
        AssertFail("style != FRAME_TEXT_STYLE_DEFAULT", __FILE__, __LINE__);
        return 0.0f;
    }
    float height = 0.0f;
    FrameFontGet(FrameTextStyleGet((unsigned)style).fontIndex, nullptr, &height, nullptr);
    return height;
}

float FrameGetFontHeight(unsigned frameId) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return 0.0f;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return 0.0f;
    // A frame left on the default style is measured with style 0, since FrameTextStyleGetHeight
    // rejects the default marker.
    int style = frame->m_textStyle == FRAME_TEXT_STYLE_DEFAULT ? 0 : frame->m_textStyle;
    return FrameTextStyleGetHeight(style);
}

void FrameSetTextStyle(unsigned frameId, int style) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return;
    // Stored before the message goes out, so a handler that reads the frame finds the new style.
    frame->m_textStyle = style;
    FrameSendInternal(frame, FRAME_MSG_TEXT_STYLE, (uintptr_t)style, 0);
}
