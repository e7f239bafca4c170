// Progress bar.
//
// The control keeps curr and max (unsigned), an optional rate in
// increments per second and a label.  Every change asks the class chain to
// redraw through message 79 with change bits; the content build sends
// message 78 with the bar rectangle and the values, so a class that names
// CtlProgressProc as its base draws the bar its own way and the control
// keeps the values.  The plain bar is element 1 in content layer 4 and the
// label is laid out in layer 6.
//
// Auto-text styles label the bar with "%u%%" or "%u / %u"; the percentage
// is worked out in 64 bits and reads 0% while max is 0 (the bar is then
// empty as well).  A label given with message 76 is a coded text, decoded
// through the frame system.
//
// A rate runs curr towards max (positive) or 0 (negative) on frame message
// 61, whole increments at a time, carrying the remainder of the elapsed
// time; at an end the rate drops to 0 and notification 6 is raised.
// Vertical bars (taller than wide) are drawn turned a quarter: the
// rectangle is flipped, the bar drawn horizontally, its model turned back.
#include "engine/controls/ctlprogress.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"

namespace {

enum : unsigned {
    CONTENT_BAR = 1u << CTL_PROGRESS_LAYER_BAR,
    CONTENT_LABEL = 1u << CTL_PROGRESS_LAYER_LABEL,
    AUTO_TEXT_CHARS = 64,
    LABEL_FLAGS = 0x15,
    LABEL_EFFECTS = 16,
};

const float LABEL_FIT = 0.85f;

struct ProgressState {
    unsigned frameId;
    unsigned curr = 0;
    unsigned max = 100;
    float rate = 0.0f;          // increments per second
    float accumulator = 0.0f;   // seconds not yet turned into increments
    CCtlTextStore label;        // coded label and its display text
    wchar_t autoText[AUTO_TEXT_CHARS];
};

ProgressState* ProgressStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ProgressState*>(*hdr->param) : nullptr;
}

void ProgressRedraw(unsigned frameId, unsigned bits) {
    FrameSendMessage(frameId, CTL_PROGRESS_MSG_REDRAW, bits, 0);
}

unsigned ValueBits(unsigned styles) {
    return (styles & CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)
               ? CTL_PROGRESS_CHANGED_CURR | CTL_PROGRESS_CHANGED_MAX | CTL_PROGRESS_CHANGED_TEXT
               : CTL_PROGRESS_CHANGED_CURR | CTL_PROGRESS_CHANGED_MAX;
}

// Appends the decimal digits of value at *pos, leaving room for the
// terminator.
void AppendNumber(wchar_t* out, unsigned* pos, unsigned value) {
    wchar_t digits[12];
    unsigned n = 0;
    do {
        digits[n++] = (wchar_t)(L'0' + value % 10);
        value /= 10;
    } while (value);
    while (n && *pos + 1 < AUTO_TEXT_CHARS)
        out[(*pos)++] = digits[--n];
    out[*pos] = 0;
}

void AppendText(wchar_t* out, unsigned* pos, const wchar_t* text) {
    while (*text && *pos + 1 < AUTO_TEXT_CHARS)
        out[(*pos)++] = *text++;
    out[*pos] = 0;
}

void FillAutoText(ProgressState* s, unsigned styles) {
    unsigned pos = 0;
    s->autoText[0] = 0;
    if (styles & CTL_PROGRESS_STYLE_PERCENT) {
        uint64_t percent = s->max ? (uint64_t)s->curr * 100u / s->max : 0;
        AppendNumber(s->autoText, &pos, percent > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)percent);
        AppendText(s->autoText, &pos, L"%");
    } else if (styles & CTL_PROGRESS_STYLE_FRACTION) {
        AppendNumber(s->autoText, &pos, s->curr);
        AppendText(s->autoText, &pos, L" / ");
        AppendNumber(s->autoText, &pos, s->max);
    }
}

const wchar_t* ProgressDisplayText(const ProgressState* s, unsigned styles) {
    if (styles & CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)
        return s->autoText;
    return s->label.Display();
}

void ProgressContent(ProgressState* s, unsigned styles, const FrameContentRecord* r) {
    if (styles & CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)
        FillAutoText(s, styles);
    CtlProgressDraw draw = {};
    draw.layerMask = r->layerMask;
    draw.rect = {0.0f, 0.0f, r->width, r->height};
    draw.frameRect = r->frameRect;
    draw.curr = s->curr;
    draw.max = s->max;
    draw.text = ProgressDisplayText(s, styles);
    FrameSendMessage(s->frameId, CTL_PROGRESS_MSG_DRAW, reinterpret_cast<uintptr_t>(&draw), 0);
}

// The control's own drawing, reached when no class above answers 78.
void ProgressDraw(const ProgressState* s, const CtlProgressDraw* d) {
    FrameRectF rect = d->rect;
    if (!(rect.x1 >= rect.x0 && rect.y1 >= rect.y0))
        return;
    bool vertical = CtlProgressRectIsVertical(rect);
    if (d->layerMask & CONTENT_BAR) {
        float fraction = d->max ? (float)d->curr / (float)d->max : 0.0f;
        if (fraction > 1.0f)
            fraction = 1.0f;
        if (vertical)
            CtlProgressRectFlip(&rect);
        FrameRectF bar = {rect.x0, rect.y0, rect.x0 + (rect.x1 - rect.x0) * fraction, rect.y1};
        if (bar.x1 > bar.x0) {
            void* model = nullptr;
            FrameDrawElement(s->frameId, 1, 0, &bar, CTL_PROGRESS_LAYER_BAR, &model);
            if (model) {
                HGrModel handle = static_cast<HGrModel>(model);
                if (vertical)
                    CtlProgressRotateModels(1, &handle);
                HandleClose(handle);
            }
        }
        rect = d->rect;
    }
    if ((d->layerMask & CONTENT_LABEL) && d->text && d->text[0] && !vertical &&
        rect.y1 - rect.y0 >= LABEL_FIT * FrameGetFontHeight(s->frameId)) {
        FrameTextSetRecord text = {d->text, 0xFFFFFFFFu, &rect, LABEL_FLAGS, LABEL_EFFECTS, 0, nullptr, nullptr};
        FrameSendMessage(s->frameId, CTL_PROGRESS_MSG_DRAW_LABEL, reinterpret_cast<uintptr_t>(&text), 0);
    }
}

// Element 1, the bar, in a plain colour; a skin answers before this.  The
// caller of FrameDrawElement with a model pointer owns one reference.
bool ProgressDrawElement(unsigned frameId, const FrameElementRecord* e) {
    if (!e || e->element != 1)
        return false;
    const uint32_t color = 0xFF3C78C8u;
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(1, "CtlProgress: cannot create the bar material");
        return true;
    }
    const FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    HGrModel model = nullptr;
    FrameSetContentModel(frameId, &e->rect, material, &texSize, &texPos, e->layer, e->model ? &model : nullptr);
    if (e->model)
        *e->model = model;
    HandleClose(material);
    return true;
}

void SetCurr(ProgressState* s, unsigned styles, unsigned curr) {
    if (curr == s->curr)
        return;
    s->curr = curr;
    ProgressRedraw(s->frameId, ValueBits(styles));
}

void Stop(ProgressState* s) {
    s->rate = 0.0f;
    s->accumulator = 0.0f;
    FrameUnregisterMessage(s->frameId, FRAME_MSG_TICK);
    FrameNotify(s->frameId, CTL_PROGRESS_NOTIFY_STOPPED, 0, 0);
}

void Tick(ProgressState* s, unsigned styles, float elapsed) {
    if (s->rate == 0.0f)
        return;
    if (s->curr <= s->max) {
        float speed = fabsf(s->rate);
        s->accumulator += elapsed > 0.0f ? elapsed : 0.0f;
        // Frame steps arrive as differences of float clock readings: a
        // hair of tolerance keeps 0.1 s at 10 per second one increment.
        double n = floor((double)s->accumulator * speed + 1e-4);
        if (n < 1.0)
            return;
        s->accumulator -= (float)(n / speed);
        if (s->accumulator < 0.0f)
            s->accumulator = 0.0f;
        unsigned curr = s->curr;
        if (s->rate > 0.0f)
            curr = n >= (double)(s->max - curr) ? s->max : curr + (unsigned)n;
        else
            curr = n >= (double)curr ? 0 : curr - (unsigned)n;
        s->curr = curr;
        ProgressRedraw(s->frameId, ValueBits(styles));
        if (!FrameIsValid(s->frameId))
            return;
        if (s->curr != 0 && s->curr != s->max)
            return;
    }
    Stop(s);
}

void SetLabel(ProgressState* s, unsigned styles, const wchar_t* coded) {
    if (styles & CTL_PROGRESS_AUTO_TEXT_STYLE_MASK) {
        AssertFail("!FrameTestStyles(m_frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)", __FILE__, __LINE__);
        return;
    }
    if (!coded) {
        if (s->label.IsEmpty())
            return;
        s->label.Clear();
        ProgressRedraw(s->frameId, CTL_PROGRESS_CHANGED_TEXT);
        return;
    }
    if (s->label.Coded() && wcscmp(s->label.Coded(), coded) == 0)
        return;
    if (s->label.SetCoded(coded))
        FrameDecodeText(s->frameId, s->label.Coded(), 0);
}

template <class T>
void ProgressOut(uintptr_t param2, const char* what, T value) {
    if (!param2) {
        AssertFail(what, __FILE__, __LINE__);
        return;
    }
    *reinterpret_cast<T*>(param2) = value;
}

}  // namespace

int CtlProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ProgressState* s = new ProgressState();
        s->frameId = hdr->frameId;
        s->autoText[0] = 0;
        *hdr->param = s;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
        return FrameDefProc(hdr, param1, param2);
    }
    ProgressState* s = ProgressStateOf(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    unsigned styles = hdr->styles;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_DRAW_ELEMENT:
        if (ProgressDrawElement(hdr->frameId, reinterpret_cast<const FrameElementRecord*>(param1)))
            return 1;
        break;
    case FRAME_MSG_CONTENT:
        if (param1)
            ProgressContent(s, styles, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY: {
        FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q && q->result)
            *q->result = {q->availWidth, 1.5f * FrameGetFontHeight(hdr->frameId)};
        return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
        ProgressRedraw(hdr->frameId, ValueBits(styles) | CTL_PROGRESS_CHANGED_TEXT);
        FrameRelayout(hdr->frameId);
        break;
    case FRAME_MSG_DECODED_TEXT: {
        const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param1);
        if (decoded && s->label.Arrived(decoded->text))
            ProgressRedraw(hdr->frameId, CTL_PROGRESS_CHANGED_TEXT);
        break;
    }
    case FRAME_MSG_LANGUAGE:
        s->label.DecodeAgain(hdr->frameId, param1);
        break;
    case FRAME_MSG_TICK:
        if (param1)
            Tick(s, styles, reinterpret_cast<const FrameTimeStepRecord*>(param1)->step);
        break;
    case CTL_PROGRESS_MSG_GET_CURR:
        ProgressOut(param2, "curr", s->curr);
        return 0;
    case CTL_PROGRESS_MSG_GET_MAX:
        ProgressOut(param2, "max", s->max);
        return 0;
    case CTL_PROGRESS_MSG_SET_CURR:
        SetCurr(s, styles, (unsigned)param1);
        return 0;
    case CTL_PROGRESS_MSG_SET_RATE: {
        if (!param1) {
            AssertFail("incrementsPerSecond", __FILE__, __LINE__);
            return 0;
        }
        float rate = *reinterpret_cast<const float*>(param1);
        if (rate != s->rate && !isnan(rate)) {
            s->rate = rate;
            s->accumulator = 0.0f;
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
        }
        return 0;
    }
    case CTL_PROGRESS_MSG_SET_MAX:
        if ((unsigned)param1 != s->max) {
            s->max = (unsigned)param1;
            ProgressRedraw(hdr->frameId, ValueBits(styles));
        }
        return 0;
    case CTL_PROGRESS_MSG_SET_PERCENT:
        SetCurr(s, styles, (unsigned)((uint64_t)(unsigned)param1 * s->max / 100u));
        return 0;
    case CTL_PROGRESS_MSG_SET_LABEL:
        SetLabel(s, styles, reinterpret_cast<const wchar_t*>(param1));
        return 0;
    case CTL_PROGRESS_MSG_DRAW_LABEL:
        if (param1)
            FrameSetTextParams(hdr->frameId, reinterpret_cast<const FrameTextSetRecord*>(param1));
        return 0;
    case CTL_PROGRESS_MSG_DRAW:
        if (param1)
            ProgressDraw(s, reinterpret_cast<const CtlProgressDraw*>(param1));
        return 0;
    case CTL_PROGRESS_MSG_REDRAW: {
        unsigned layers = 0;
        if (param1 & (CTL_PROGRESS_CHANGED_CURR | CTL_PROGRESS_CHANGED_MAX))
            layers |= CONTENT_BAR;
        if (param1 & CTL_PROGRESS_CHANGED_TEXT)
            layers |= CONTENT_LABEL;
        if (layers)
            FrameInvalidateLayers(hdr->frameId, layers);
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void CtlProgressSetCurr(unsigned frameId, unsigned curr) {
    FrameSendMessage(frameId, CTL_PROGRESS_MSG_SET_CURR, curr, 0);
}

void CtlProgressSetRate(unsigned frameId, float incrementsPerSecond) {
    FrameSendMessage(frameId, CTL_PROGRESS_MSG_SET_RATE, reinterpret_cast<uintptr_t>(&incrementsPerSecond), 0);
}

bool CtlProgressRectIsVertical(const FrameRectF& rect) {
    if (!(rect.x1 >= rect.x0 && rect.y1 >= rect.y0)) {
        AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        return false;
    }
    return rect.y1 - rect.y0 > rect.x1 - rect.x0;
}

void CtlProgressRectFlip(FrameRectF* rect) {
    if (!rect) {
        AssertFail("rect", __FILE__, __LINE__);
        return;
    }
    if (!CtlProgressRectIsVertical(*rect)) {
        AssertFail("CtlProgressRectIsVertical(*rect)", __FILE__, __LINE__);
        return;
    }
    *rect = {rect->y0, -rect->x1, rect->y1, -rect->x0};
}

void CtlProgressRotateModels(unsigned count, const HGrModel* models) {
    // The inverse of the flip: (x, y) drawn in the flipped rectangle goes
    // back to (-y, x).
    static const float r0[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    static const float r1[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    static const float r2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, r0, r1, r2);
    for (unsigned i = 0; i < count; ++i)
        if (models[i])
            GrModelStoreWorldTransform(models[i], 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}
