// Input-method reading window: the reading strings of the composition,
// one under the other with the selected one highlighted, or side by side.
// Each update copies the strings (at most twenty; more are cut) so the
// window never points into the input method's record after the call.
#include "engine/controls/ctlime.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"

namespace {

// Gap between stacked strings; ROW_GAP is the one between strings side by side. SizeOf and
// ImeReadDraw have to use the same gaps, or the text will not fit the measured window.
const float LINE_GAP = 2.0f;
const float ROW_GAP = 3.0f;
const unsigned MIN_LINES = 4;
const unsigned TEXT_PASS = 0x40;
const unsigned SELECTED_LAYER = 4;

// Owned by the window: created in FRAME_MSG_CREATE, filled by ImeReadUpdate, read for drawing and
// measuring, deleted in FRAME_MSG_DESTROY.
struct ReadState {
    unsigned sideBySide = 0;
    unsigned count = 0;
    unsigned selected = 0;
    // Each array holds its string with the terminating zero. Entries from count on are empty.
    TArray<wchar_t> strings[CTL_IMEREAD_MAX_STRINGS];
};

ReadState* ImeReadState(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ReadState*>(*hdr->param) : nullptr;
}

// Never gives null: an entry that was not filled reads as the empty string.
const wchar_t* Text(const ReadState* s, unsigned i) {
    return s->strings[i].Count() ? s->strings[i].Ptr() : L"";
}

// Leaves out the stored terminator: "ab" is kept as 3 characters and has length 2. The test for
// zero keeps an empty array from wrapping to a huge length.
unsigned ImeReadLength(const ReadState* s, unsigned i) {
    unsigned n = s->strings[i].Count();
    return n ? n - 1 : 0;
}

FrameSizeF ImeReadMeasure(unsigned frameId, const ReadState* s, unsigned i) {
    FrameSizeF size = {0.0f, 0.0f};
    // The box is made far larger than a reading string needs, so that the result is the text's own
    // size and not one set by the window's width.
    FrameRectF rect = {0.0f, 0.0f, 100000.0f, 100000.0f};
    FrameMeasureText(frameId, Text(s, i), ImeReadLength(s, i), &rect, FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0,
                     nullptr, &size.w, &size.h);
    return size;
}

void ImeReadUpdate(unsigned frameId, ReadState* s, const FrameImeReadingRecord* r) {
    s->sideBySide = r->words[CTL_IMEREAD_SIDE_BY_SIDE];
    unsigned count = r->words[CTL_IMEREAD_COUNT];
    // Also bounds every later loop over strings, which run to s->count without a check of their
    // own.
    s->count = count < CTL_IMEREAD_MAX_STRINGS ? count : CTL_IMEREAD_MAX_STRINGS;
    s->selected = r->words[CTL_IMEREAD_SELECTION];
    const wchar_t* p = static_cast<const wchar_t*>(r->data);
    for (unsigned i = 0; i < CTL_IMEREAD_MAX_STRINGS; ++i) {
        TArray<wchar_t>& dst = s->strings[i];
        // All twenty entries are emptied, not just those in use, so a shorter update leaves no old
        // strings behind. With null data the count stays but every string is empty.
        dst.SetCount(0);
        if (i >= s->count || !p)
            continue;
        const wchar_t* start = p;
        while (*p)
            ++p;
        // Stepping over the zero first makes p - start include it, which Text and ImeReadLength
        // count on, and leaves p at the next string.
        ++p;
        dst.Append(start, (unsigned)(p - start));
    }
    FrameInvalidate(frameId);
    FrameRelayout(frameId);
}

void ImeReadDrawElement(unsigned frameId, const FrameElementRecord* e) {
    // Element 1 is the one ImeReadDraw asks for behind the selected string. Zero serves as
    // "nothing to draw" for any other element.
    uint32_t color = e->element == 0 ? 0x80000000u : e->element == 1 ? 0xC8C83232u : 0;
    if (!color)
        return;
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "Reading window %u: cannot create an element material", frameId);
        return;
    }
    const FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    HGrModel model = nullptr;
    // The model is requested and handed back only when the caller gave a place for it.
    FrameSetContentModel(frameId, &e->rect, material, &texSize, &texPos, e->layer, e->model ? &model : nullptr);
    if (e->model)
        *e->model = model;
    HandleClose(material);
}

// The text goes through the window's own message 71 and not straight to FrameSetTextParams, so a
// derived class can step in for each string. The record and its rectangle are valid only during
// the send.
void ImeReadSetText(unsigned frameId, const ReadState* s, unsigned i, const FrameRectF& rect) {
    FrameTextSetRecord record = {Text(s, i), ImeReadLength(s, i), &rect, FRAME_TEXT_SINGLE_LINE, 0, 0, nullptr, nullptr};
    FrameSendMessage(frameId, CTL_IMEREAD_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(&record), 0);
}

void ImeReadDraw(unsigned frameId, const ReadState* s, const FrameContentRecord* rec) {
    if (!(rec->layerMask & TEXT_PASS))
        return;
    if (!s->sideBySide) {
        // Coordinates grow upwards, so drawing starts at the full height. At a height of 46,
        // strings 10 high take 36 to 46, then 24 to 34.
        float top = rec->height;
        for (unsigned i = 0; i < s->count && FrameIsValid(frameId); ++i) {
            FrameSizeF size = ImeReadMeasure(frameId, s, i);
            FrameRectF rect = {0.0f, top - size.h, rec->width, top};
            // A selection outside the strings simply matches none. Strings side by side get no
            // highlight at all.
            if (i == s->selected)
                FrameDrawElement(frameId, 1, 0, &rect, SELECTED_LAYER, nullptr);
            ImeReadSetText(frameId, s, i, rect);
            top -= size.h + LINE_GAP;
        }
    } else {
        float x = 0.0f;
        for (unsigned i = 0; i < s->count && FrameIsValid(frameId); ++i) {
            FrameSizeF size = ImeReadMeasure(frameId, s, i);
            FrameRectF rect = {x, 0.0f, x + size.w, rec->height};
            ImeReadSetText(frameId, s, i, rect);
            x += size.w + ROW_GAP;
        }
    }
}

// Measures what ImeReadDraw will draw, with the font height as the least width of a column and the
// least height of a row.
FrameSizeF SizeOf(unsigned frameId, const ReadState* s) {
    float font = FrameGetFontHeight(frameId);
    FrameSizeF result = {0.0f, 0.0f};
    if (!s->sideBySide) {
        result.w = font;
        for (unsigned i = 0; i < s->count; ++i) {
            FrameSizeF size = ImeReadMeasure(frameId, s, i);
            if (size.w > result.w)
                result.w = size.w;
            result.h += size.h;
        }
        unsigned lines = s->count;
        // A column is never lower than four lines, so it does not change height while few strings
        // come and go. Two strings 10 high with a font height of 10 give 20 + 20, plus three gaps
        // of 2, so 46.
        if (lines < MIN_LINES) {
            result.h += font * (float)(MIN_LINES - lines);
            lines = MIN_LINES;
        }
        result.h += LINE_GAP * (float)(lines - 1);
    } else {
        result.h = font;
        for (unsigned i = 0; i < s->count; ++i) {
            FrameSizeF size = ImeReadMeasure(frameId, s, i);
            // The gap goes before every string but the first, so n strings have n - 1 gaps.
            result.w += size.w + (i ? ROW_GAP : 0.0f);
            if (size.h > result.h)
                result.h = size.h;
        }
    }
    return result;
}

}  // namespace

int CtlImeReadingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The cases of this switch need no existing state, so they are answered before it is looked
    // up.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE:
        *hdr->param = new ReadState();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DRAW_ELEMENT:
        if (param1)
            ImeReadDrawElement(hdr->frameId, reinterpret_cast<const FrameElementRecord*>(param1));
        return 1;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {3.0f, 2.0f, 3.0f, 2.0f};
        else
            AssertFail("clientBorder", __FILE__, __LINE__);
        return 1;
    case CTL_IMEREAD_MSG_SET_TEXT:
        if (param1)
            FrameSetTextParams(hdr->frameId, reinterpret_cast<const FrameTextSetRecord*>(param1));
        return 0;
    default:
        break;
    }
    ReadState* s = ImeReadState(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (param1)
            ImeReadDraw(hdr->frameId, s, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY: {
        // The default runs first; SizeOf then replaces its answer.
        FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q && q->result)
            *q->result = SizeOf(hdr->frameId, s);
        return 1;
    }
    // No measured size is kept between calls, so a change of text style only needs a redraw and a
    // new layout.
    case FRAME_MSG_TEXT_STYLE:
        FrameInvalidate(hdr->frameId);
        FrameRelayout(hdr->frameId);
        break;
    case CTL_IME_MSG_UPDATE:
        // ImeReadUpdate reads the record without a check, so a null one has to stop here; the
        // strings shown before stay.
        if (!param1) {
            AssertFail("ptr", __FILE__, __LINE__);
            return 0;
        }
        ImeReadUpdate(hdr->frameId, s, reinterpret_cast<const FrameImeReadingRecord*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
