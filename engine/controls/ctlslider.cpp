// Slider.
//
// The value is kept as a fraction 0..1 of the range {min, max}; the
// integer value is min + round((max - min) x fraction), rounding halves
// away from zero, and the thumb is drawn at that integer's place, so it
// snaps.  A one-value range (min == max) has fraction 0 and nothing to
// step: keys, held track clicks and the step timer do nothing there, and
// the thumb stays at the start.
//
// Geometry comes from message 73, which the slider sends itself with its
// defaults and stops, so a skin answers it by handling 73.  Track and
// thumb are standard elements 1 and 2 (layers 4 and 5), drawn through
// message 1 so that skins can draw them.
//
// Input: a press on the thumb drags it (the grab offset kept); a press on
// the track takes one step towards the point and, after 0.25 s, one more
// every 1 / (max - min) s while the button is held, stopping at the point
// under the pointer.  The arrow keys step by one integer.  Notification 7
// comes only when the integer value changes through the user.
#include "engine/controls/ctlslider.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grbuild.h"

namespace {

// The CONTENT masks are one bit per layer, 1u << 4 = 0x10 and 1u << 5 = 0x20. The same bits name
// the layers to invalidate and are tested in the layerMask of a content message.
enum : unsigned {
    LAYER_TRACK = 4,
    LAYER_THUMB = 5,
    CONTENT_TRACK = 1u << LAYER_TRACK,
    CONTENT_THUMB = 1u << LAYER_THUMB,
    STEP_TIMER = 0,
    FLAG_DRAGGING = 0x1,
};

enum : unsigned { SLIDER_KEY_DOWN = 28, SLIDER_KEY_LEFT = 29, SLIDER_KEY_RIGHT = 30, SLIDER_KEY_UP = 31 };

const float FIRST_STEP_DELAY = 0.25f;

// Created zeroed on the create message, reached through *hdr->param, and deleted on destroy. The
// thumb sizes and spans are a cache that Geometry fills from the metrics, so Geometry must have
// run before ThumbRect, ThumbOffset or FractionAt give useful results.
struct SliderState {
    unsigned flags;
    float grab;             // pointer minus thumb centre along the axis
    unsigned frameId;
    CtlSliderRange m_range;
    float fraction;
    float target;           // fraction a held track click walks to
    float thumbWidth, thumbHeight;
    float spanX, spanY;     // frame size minus thumb size
    float width, height;    // client size as last laid out
};

struct Metrics {
    float track, thumbHeight, thumbWidth;
};

SliderState* SliderStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<SliderState*>(*hdr->param) : nullptr;
}

bool Vertical(unsigned frameId) {
    return FrameTestStyles(frameId, CTL_SLIDER_STYLE_VERTICAL) != 0;
}

// The array starts at zero, so a metric that nobody writes reads as 0. The order is track
// thickness, thumb height, thumb width; the Metrics fields must stay in that order too.
Metrics SliderGetMetrics(unsigned frameId) {
    float m[3] = {0.0f, 0.0f, 0.0f};
    FrameSendMessage(frameId, CTL_SLIDER_MSG_METRICS, reinterpret_cast<uintptr_t>(m), 0);
    return {m[0], m[1], m[2]};
}

// Widened to 64 bits before subtracting, because the full int32_t range has 4294967295 steps,
// which does not fit in 32 bits.
int64_t Steps(const SliderState* s) {
    return (int64_t)s->m_range.max - s->m_range.min;
}

// (max - min) x fraction rounded, halves away from zero.
int64_t Snapped(const SliderState* s, float fraction) {
    // Fractions here are never negative, so adding 0.5 and taking the floor rounds halves away
    // from zero. With range {0, 10} and fraction 0.25 the product is 2.5, and floor(3.0) gives 3.
    return (int64_t)floor((double)Steps(s) * fraction + 0.5);
}

// For range {-5, 5} and fraction 0.3, Snapped gives 3 and the value is -2. The sum is made in 64
// bits and narrowed only at the end.
int32_t Value(const SliderState* s) {
    return (int32_t)(s->m_range.min + Snapped(s, s->fraction));
}

// Only marks both layers for redrawing. A change that also affects the size the slider asks for
// needs FrameRelayout as well.
void Relayout(SliderState* s) {
    FrameInvalidateLayers(s->frameId, CONTENT_TRACK | CONTENT_THUMB);
}

// Sets the fraction; with notify, notification 7 when the integer value
// changed.  False when nothing changed.
bool SetFraction(SliderState* s, float f, bool notify) {
    // Written as a negated comparison so that a NaN also becomes 0.
    if (!(f > 0.0f))
        f = 0.0f;
    if (f > 1.0f)
        f = 1.0f;
    if (Steps(s) <= 0)
        f = 0.0f;
    // Compared after clamping, so pushing on past either end neither redraws nor notifies.
    if (f == s->fraction)
        return false;
    // The old integer is read before the fraction changes. With range {0, 10}, going from 0.50 to
    // 0.54 stays at 5 and sends nothing, while going on to 0.56 gives 6 and notifies.
    int32_t old = Value(s);
    s->fraction = f;
    FrameInvalidateLayers(s->frameId, CONTENT_THUMB);
    // The handler may destroy the slider, which deletes s, so s must not be touched after this
    // call. The cast through intptr_t keeps the sign of a negative value in the pointer-sized
    // word.
    if (notify && Value(s) != old)
        FrameNotify(s->frameId, CTL_SLIDER_NOTIFY_CHANGED, (uintptr_t)(intptr_t)Value(s), 0);
    return true;
}

float ThumbLength(const SliderState* s, bool vertical) {
    return vertical ? s->thumbHeight : s->thumbWidth;
}

float Span(const SliderState* s, bool vertical) {
    return vertical ? s->spanY : s->spanX;
}

// The fraction under a point along the axis.
float FractionAt(const SliderState* s, float along) {
    bool vertical = Vertical(s->frameId);
    float span = Span(s, vertical);
    // A frame no longer than its thumb leaves no room to move, and this avoids dividing by zero or
    // by a negative span.
    if (!(span > 0.0f))
        return 0.0f;
    // The point is taken as the thumb's centre, hence the half length. With length 108 and a thumb
    // of 8 the span is 100, and a point at 54 gives (54 - 4) / 100 = 0.5.
    float f = (along - ThumbLength(s, vertical) / 2) / span;
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

// Offset of the thumb's start along the axis: the snapped integer's place.
float ThumbOffset(const SliderState* s) {
    int64_t steps = Steps(s);
    if (steps <= 0)
        return 0.0f;
    // Range {0, 4} with fraction 0.3 snaps to 1, so with a span of 100 the thumb starts at 1 x 100
    // / 4 = 25 and not at 30.
    return (float)((double)Snapped(s, s->fraction) * Span(s, Vertical(s->frameId)) / (double)steps);
}

// The thumb lies at its offset along the axis and is centred across it. SliderPress hit-tests the
// same rectangle that SliderContent draws.
FrameRectF ThumbRect(const SliderState* s, float width, float height) {
    float at = ThumbOffset(s);
    if (Vertical(s->frameId))
        return {width / 2 - s->thumbWidth / 2, at, width / 2 + s->thumbWidth / 2, at + s->thumbHeight};
    return {at, height / 2 - s->thumbHeight / 2, at + s->thumbWidth, height / 2 + s->thumbHeight / 2};
}

// One step towards the target; false when none was taken.
bool StepTowards(SliderState* s) {
    int64_t steps = Steps(s);
    if (steps <= 0)
        return false;
    float d = (float)(1.0 / (double)steps);
    float candidate = s->target > s->fraction ? s->fraction + d : s->fraction - d;
    // A step is taken only if it ends strictly nearer the target, which prevents swinging back and
    // forth around it. With 10 steps, fraction 0.5 and target 0.57, the step to 0.6 is taken (0.03
    // away against 0.07); the next would return to 0.5 and is refused.
    if (!(fabsf(candidate - s->target) < fabsf(s->fraction - s->target)))
        return false;
    // May notify, and the handler may destroy the slider. Callers must check FrameIsValid before
    // using s again.
    SetFraction(s, candidate, true);
    return true;
}

// The metrics are asked for again on each call, so an answer that has changed takes effect at the
// next layout, draw or press. A span can come out negative when the frame is smaller than the
// thumb.
void Geometry(SliderState* s, float width, float height) {
    Metrics m = SliderGetMetrics(s->frameId);
    s->thumbWidth = m.thumbWidth;
    s->thumbHeight = m.thumbHeight;
    s->spanX = width - m.thumbWidth;
    s->spanY = height - m.thumbHeight;
}

void SliderContent(SliderState* s, const FrameContentRecord* r) {
    // The size is kept because mouse records carry only a point, and SliderPress needs the size to
    // rebuild the thumb rectangle.
    s->width = r->width;
    s->height = r->height;
    Geometry(s, r->width, r->height);
    if (r->layerMask & CONTENT_THUMB) {
        FrameRectF thumb = ThumbRect(s, r->width, r->height);
        FrameDrawElement(s->frameId, CTL_SLIDER_ELEMENT_THUMB, 0, &thumb, LAYER_THUMB, nullptr);
    }
    if (r->layerMask & CONTENT_TRACK) {
        // Asked for separately because Geometry stores only the thumb's sizes. The track runs the
        // full length of the frame and is centred across it.
        float t = SliderGetMetrics(s->frameId).track;
        FrameRectF track = Vertical(s->frameId)
                               ? FrameRectF{r->width / 2 - t / 2, 0.0f, r->width / 2 + t / 2, r->height}
                               : FrameRectF{0.0f, r->height / 2 - t / 2, r->width, r->height / 2 + t / 2};
        FrameDrawElement(s->frameId, CTL_SLIDER_ELEMENT_TRACK, 0, &track, LAYER_TRACK, nullptr);
    }
}

// Returns false for an element that is not the slider's own, so that the message goes on to
// FrameDefProc. Returns true for its own elements even when the material could not be made, which
// leaves the element undrawn.
bool SliderDrawElement(unsigned frameId, const FrameElementRecord* e) {
    if (!e || (e->element != CTL_SLIDER_ELEMENT_TRACK && e->element != CTL_SLIDER_ELEMENT_THUMB))
        return false;
    // The thumb is darker than the track while the frame is enabled and takes the track's colour
    // when disabled. This is why the enabled message invalidates the thumb layer.
    uint32_t color = e->element == CTL_SLIDER_ELEMENT_TRACK ? 0xFFC8C8C8u
                     : FrameIsEnabled(frameId)               ? 0xFF808080u
                                                             : 0xFFC8C8C8u;
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(1, "CtlSlider: cannot create the element material");
        return true;
    }
    const FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    HGrModel model = nullptr;
    // A model is asked for only when the sender gave a place to receive it.
    FrameSetContentModel(frameId, &e->rect, material, &texSize, &texPos, e->layer, e->model ? &model : nullptr);
    if (e->model)
        *e->model = model;
    HandleClose(material);
    return true;
}

float SliderAlong(const SliderState* s, const FrameMouseRecord* r) {
    return Vertical(s->frameId) ? r->y : r->x;
}

void SliderPress(SliderState* s, const FrameMouseRecord* r) {
    if (r->button != 0)
        return;
    unsigned frameId = s->frameId;
    // The parent may destroy the slider while handling this, so the frame id is copied beforehand
    // and checked before s is read again.
    FrameNotify(frameId, CTL_SLIDER_NOTIFY_PRESSED, 0, 0);
    if (!FrameIsValid(frameId))
        return;
    Geometry(s, s->width, s->height);
    FrameRectF thumb = ThumbRect(s, s->width, s->height);
    bool vertical = Vertical(frameId);
    if (r->x >= thumb.x0 && r->x < thumb.x1 && r->y >= thumb.y0 && r->y < thumb.y1) {
        float centre = vertical ? (thumb.y0 + thumb.y1) / 2 : (thumb.x0 + thumb.x1) / 2;
        // Keeps the thumb from jumping under the pointer. Pressing at 57 on a thumb centred at 54
        // gives a grab of 3, and each later point has 3 subtracted before it is turned into a
        // fraction.
        s->grab = SliderAlong(s, r) - centre;
        s->flags |= FLAG_DRAGGING;
        // Moves the fraction to where the thumb is drawn. With 10 steps, a fraction of 0.52 is
        // drawn at 0.5, and the drag then starts from 0.5.
        SetFraction(s, FractionAt(s, SliderAlong(s, r) - s->grab), true);
        return;
    }
    s->target = FractionAt(s, SliderAlong(s, r));
    // The timer is started only after a step was really taken, and the validity check comes second
    // because the step's notification may have destroyed the frame.
    if (StepTowards(s) && FrameIsValid(frameId))
        FrameSetTimer(frameId, STEP_TIMER, FIRST_STEP_DELAY);
}

// While the thumb is dragged, the value follows the pointer at once. With the track held, only the
// target moves, and the timer takes the steps towards it.
void SliderMove(SliderState* s, const FrameMouseRecord* r) {
    if (s->flags & FLAG_DRAGGING)
        SetFraction(s, FractionAt(s, SliderAlong(s, r) - s->grab), true);
    else if (r->buttonState & 1)
        s->target = FractionAt(s, SliderAlong(s, r));
}

void SliderRelease(SliderState* s, const FrameMouseRecord* r) {
    if (r->button != 0)
        return;
    if (s->flags & FLAG_DRAGGING) {
        float f = FractionAt(s, SliderAlong(s, r) - s->grab);
        int64_t steps = Steps(s);
        // Leaves the fraction exactly on an integer's place: with 10 steps, 0.47 snaps to 5 and is
        // stored as 0.5.
        if (steps > 0)
            f = (float)((double)Snapped(s, f) / (double)steps);
        // Set without notification 7; the final value goes out with notification 8 below.
        SetFraction(s, f, false);
        s->flags &= ~FLAG_DRAGGING;
    } else {
        FrameKillTimer(s->frameId, STEP_TIMER);
    }
    FrameNotify(s->frameId, CTL_SLIDER_NOTIFY_RELEASED, (uintptr_t)(intptr_t)Value(s), 0);
}

// Both axes' keys work in either orientation, Down and Right raising the value. An arrow key
// counts as handled even when the value cannot move.
bool SliderKey(SliderState* s, const FrameKeyRecord* r) {
    int direction;
    switch (r->key) {
    case SLIDER_KEY_DOWN:
    case SLIDER_KEY_RIGHT:
        direction = 1;
        break;
    case SLIDER_KEY_UP:
    case SLIDER_KEY_LEFT:
        direction = -1;
        break;
    default:
        return false;
    }
    int64_t steps = Steps(s);
    // The step is added to the unrounded fraction: with range {0, 10}, 0.52 becomes 0.62 and the
    // value goes from 5 to 6. SetFraction clamps at the ends.
    if (steps > 0)
        SetFraction(s, s->fraction + (float)(direction / (double)steps), true);
    return true;
}

// The size across is the thicker of track and thumb, and the length is half of that per step. With
// the default metrics and range {0, 10}, a horizontal slider asks for 10 x 16 / 2 = 80 by 16.
void SliderSizeQuery(const SliderState* s, const FrameSizeQuery* q) {
    Metrics m = SliderGetMetrics(s->frameId);
    float steps = (float)(Steps(s) > 0 ? Steps(s) : 0);
    if (Vertical(s->frameId)) {
        float w = m.track > m.thumbWidth ? m.track : m.thumbWidth;
        *q->result = {w, steps * w / 2};
    } else {
        float h = m.track > m.thumbHeight ? m.track : m.thumbHeight;
        *q->result = {steps * h / 2, h};
    }
}

// A value outside the range is refused and the fraction stays as it was. A value set this way
// sends no notification. With range {10, 20}, 13 is stored as 3 / 10 = 0.3.
bool SetValue(SliderState* s, int64_t value) {
    bool ok = true;
    if (!(value >= s->m_range.min)) {
        AssertFail("value >= m_range.min", __FILE__, __LINE__);
        ok = false;
    }
    if (!(value <= s->m_range.max)) {
        AssertFail("value <= m_range.max", __FILE__, __LINE__);
        ok = false;
    }
    if (!ok)
        return false;
    int64_t steps = Steps(s);
    SetFraction(s, steps > 0 ? (float)((double)(value - s->m_range.min) / (double)steps) : 0.0f, false);
    return true;
}

}  // namespace

int CtlSliderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        SliderState* s = new SliderState();
        s->frameId = hdr->frameId;
        // param1 points to the create parameter, which is itself the pointer to the range, hence
        // the two levels. A refused range is logged and the slider is still created, with {0, 0}.
        const CtlSliderRange* range =
            param1 ? *reinterpret_cast<const CtlSliderRange* const*>(param1) : nullptr;
        if (range && range->max >= range->min)
            s->m_range = *range;
        else if (range)
            LogMsg(1, "CtlSlider: range {%d, %d} refused", (int)range->min, (int)range->max);
        *hdr->param = s;
        return FrameDefProc(hdr, param1, param2);
    }
    SliderState* s = SliderStateOf(hdr);
    // Covers messages that come before the state exists or after it was deleted.
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        // The timer is stopped before the state it works on is deleted.
        FrameKillTimer(s->frameId, STEP_TIMER);
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_DRAW_ELEMENT:
        if (SliderDrawElement(hdr->frameId, reinterpret_cast<const FrameElementRecord*>(param1)))
            return 1;
        break;
    case FRAME_MSG_CONTENT:
        if (param1)
            SliderContent(s, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            s->width = r->clientWidth;
            s->height = r->clientHeight;
            Geometry(s, s->width, s->height);
        }
        break;
    case FRAME_MSG_ENABLED:
        FrameInvalidateLayers(hdr->frameId, CONTENT_THUMB);
        break;
    case FRAME_MSG_KEY_DOWN:
        if (param1 && SliderKey(s, reinterpret_cast<const FrameKeyRecord*>(param1)))
            return 1;
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (param1)
            SliderPress(s, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_MOUSE_MOVE:
        if (param1)
            SliderMove(s, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_BUTTON_UP:
        if (param1)
            SliderRelease(s, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_TIMER:
        if (param1 && reinterpret_cast<const FrameTimerRecord*>(param1)->code == STEP_TIMER) {
            // The order of the tests below matters: StepTowards may notify and lose s, so validity
            // is checked before Steps reads it. The steps are tested again because the handler may
            // have set a one-value range, which would divide by zero. Each step starts the timer
            // anew; ten steps wait 0.1 s each.
            unsigned frameId = hdr->frameId;
            if (StepTowards(s) && FrameIsValid(frameId) && Steps(s) > 0)
                FrameSetTimer(frameId, STEP_TIMER, (float)(1.0 / (double)Steps(s)));
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The default answer comes first so that the slider's own size replaces it.
        FrameDefProc(hdr, param1, param2);
        if (param1 && reinterpret_cast<const FrameSizeQuery*>(param1)->result)
            SliderSizeQuery(s, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    case CTL_SLIDER_MSG_SET_RANGE: {
        const CtlSliderRange* r = reinterpret_cast<const CtlSliderRange*>(param1);
        if (!r || !(r->max >= r->min)) {
            AssertFail("range.max >= range.min", __FILE__, __LINE__);
            return 0;
        }
        // The fraction is kept, not the integer: value 5 of {0, 10} becomes 50 when the range
        // changes to {0, 100}. No notification is sent.
        s->m_range = *r;
        if (Steps(s) <= 0)
            s->fraction = 0.0f;
        Relayout(s);
        // The size the slider asks for depends on the number of steps, so a new range needs a new
        // layout.
        FrameRelayout(hdr->frameId);
        return 0;
    }
    case CTL_SLIDER_MSG_SET_VALUE:
        // The cast to int32_t recovers a negative value from the pointer-sized word.
        SetValue(s, (int64_t)(int32_t)param1);
        return 0;
    case CTL_SLIDER_MSG_GET_VALUE:
        if (!param1) {
            AssertFail("value", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<int32_t*>(param1) = Value(s);
        return 0;
    case CTL_SLIDER_MSG_METRICS:
        if (param1) {
            float* m = reinterpret_cast<float*>(param1);
            m[0] = 4.0f;
            m[1] = 16.0f;
            m[2] = 8.0f;
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void CtlSliderSetRange(unsigned frameId, const CtlSliderRange* range) {
    FrameSendMessage(frameId, CTL_SLIDER_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(range), 0);
}

int32_t CtlSliderGetValue(unsigned frameId) {
    // Stays 0 if the frame does not answer the message.
    int32_t value = 0;
    FrameSendMessage(frameId, CTL_SLIDER_MSG_GET_VALUE, reinterpret_cast<uintptr_t>(&value), 0);
    return value;
}
