// Scroll bar.
//
// The bar keeps a range {min, max} (max inclusive), a page size and the
// first visible position, and holds them to one rule: while the page is
// smaller than the range, min <= pos <= max - size + 1, else pos = min.
// Every setter re-establishes it.  Positions grow downwards in a vertical
// bar (the frame's y grows upwards, so position min sits at the top edge)
// and rightwards in a horizontal one; the reversed style runs them the
// other way.
//
// All geometry is worked out along the axis: the start arrow, the track
// with the thumb, the end arrow.  Presses on an arrow or the track raise a
// line or page notification at once and again from the repeat timer (0.5 s,
// then every 0.1 s) while the pressed element stays under the recorded
// pointer; a thumb drag raises the position under the pointer.  A smooth
// scroll spreads a delta over a quarter of a second along an easing curve,
// one position notification per tick.  The owner applies every change.
#include "engine/controls/ctlscroll.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grbuild.h"

namespace {

// Both are in seconds. The press arms the timer with the first delay and the timer case in
// CtlScrollProc arms it again with the second, so each repeat needs its own FrameSetTimer.
const float REPEAT_FIRST = 0.5f, REPEAT_NEXT = 0.1f;
const float SMOOTH_SECONDS = 0.25f;
const float DEFAULT_THICKNESS = 12.0f;
// The shortest thumb in frame units. On a track under 64 units it gives way to half the track, so
// the thumb keeps room to travel.
const float MIN_THUMB = 32.0f;
const unsigned REPEAT_TIMER = 0;
// The arrows share the track's layer. Because the thumb has its own, a drag can rebuild it without
// redrawing the rest.
const unsigned SCROLL_LAYER_TRACK = 4, SCROLL_LAYER_THUMB = 5;
const unsigned SCROLL_CONTENT_TRACK = 1u << SCROLL_LAYER_TRACK, SCROLL_CONTENT_THUMB = 1u << SCROLL_LAYER_THUMB;

// ScrollKey codes of the frame system.
enum : unsigned { KEY_PAGE_DOWN = 26, KEY_PAGE_UP = 27, SCROLL_KEY_DOWN = 28, SCROLL_KEY_LEFT = 29, SCROLL_KEY_RIGHT = 30, SCROLL_KEY_UP = 31 };

// Exists only while a smooth scroll runs, and FRAME_MSG_TICK is registered for just as long. The
// delta is the whole distance asked for, not what remains.
struct Smooth {
    int delta;
    float elapsed;
    float carry;        // the part of a position the last tick rounded away
};

// One per frame, allocated on FRAME_MSG_CREATE, kept in the frame's param slot and deleted on
// FRAME_MSG_DESTROY. Width and height come from the last content message, so they are 0 before the
// first one.
struct ScrollState {
    unsigned element;   // pressed element, CTL_SCROLL_HIT_*
    unsigned frameId;
    float width, height;
    float mouse;        // pointer along the axis, from the track's start edge
    float grab;         // pointer offset into the thumb at press
    int size;
    int pos;
    CtlScrollRange range;
    // Read from the styles once, at creation. The reversed and arrows-only styles are asked for
    // again at each use.
    unsigned vertical;
    Smooth* smooth;
};

// Worked out afresh by ScrollMeasure for each use and never stored, so it cannot go stale when the
// range, page or frame size changes.
struct ScrollGeometry {
    float length;       // along the axis
    float arrow;
    float track;        // length between the arrows
    float thumb;
    float perPos;       // units per position, 0 when the page covers the range
    float thumbStart;   // from the start edge
};

ScrollState* ScrollStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ScrollState*>(*hdr->param) : nullptr;
}

// Counted in 64 bits because a full int32 range holds 4294967296 positions, more than an int can
// express.
int64_t Positions(const ScrollState* s) {
    return (int64_t)s->range.max - s->range.min + 1;
}

// Takes a 64-bit position so that callers can pass sums that have left the int range. With range
// {0, 99} and size 10 the last position is 90: 95 becomes 90 and -3 becomes 0. With size 100 or
// more the result is 0 for any input.
int Clamp(const ScrollState* s, int64_t pos) {
    int64_t n = Positions(s);
    if (s->size >= n)
        return s->range.min;
    int64_t last = (int64_t)s->range.max - s->size + 1;
    if (pos < s->range.min)
        return s->range.min;
    if (pos > last)
        return (int)last;
    return (int)pos;
}

bool Reversed(unsigned frameId) {
    return FrameTestStyles(frameId, CTL_SCROLL_STYLE_REVERSED) != 0;
}

// Asks the frame itself, so a class built on this one can supply its own measures. The zeros set
// beforehand stand for "no answer", and the callers put their defaults in their place.
void Metrics(unsigned frameId, float* thickness, float* arrow) {
    float m[2] = {0.0f, 0.0f};
    FrameSendMessage(frameId, CTL_SCROLL_MSG_METRICS, (uintptr_t)m, 0);
    *thickness = m[0];
    *arrow = m[1];
}

// Example: a vertical bar 20 wide and 240 high with default arrows has arrow 20 and track 200.
// Range {0, 99} with size 10 gives a thumb of 20, raised to 32, and perPos = 168 / 90, about 1.87.
// Position 45 then puts the thumb at 20 + 84 = 104.
ScrollGeometry ScrollMeasure(const ScrollState* s, bool dragging) {
    ScrollGeometry g = {};
    g.length = s->vertical ? s->height : s->width;
    float across = s->vertical ? s->width : s->height;
    float thickness, arrow;
    Metrics(s->frameId, &thickness, &arrow);
    // Without a given length the arrows are square, as long as the bar is thick. The cap at half
    // the length keeps the track from going negative in a very short bar.
    g.arrow = arrow > 0.0f ? arrow : across;
    if (g.arrow > g.length / 2)
        g.arrow = g.length / 2;
    g.track = g.length - 2 * g.arrow;
    int64_t n = Positions(s);
    if (s->size < n) {
        g.thumb = g.track * (float)s->size / (float)n;
        if (g.thumb < MIN_THUMB)
            g.thumb = g.track / 2 < MIN_THUMB ? g.track / 2 : MIN_THUMB;
        // Uses the thumb after its minimum was applied, so that the last position still lands
        // exactly at the end of the track. The branch condition keeps the divisor above 0.
        g.perPos = (g.track - g.thumb) / (float)(n - s->size);
    } else {
        g.thumb = g.track;
        g.perPos = 0.0f;
    }
    // A reversed bar counts from the last valid position, so that position sits at the start edge
    // and min at the far end. When the page covers the range, perPos is 0 and the offset has no
    // effect.
    int64_t offset = Reversed(s->frameId) ? (int64_t)s->range.max - s->size + 1 - s->pos
                                          : (int64_t)s->pos - s->range.min;
    g.thumbStart = g.arrow + g.perPos * (float)offset;
    // While dragged, the thumb follows the pointer and not the stored position. It therefore
    // glides between positions and does not wait for the owner to apply the change.
    if (dragging) {
        float at = s->mouse - s->grab;
        float last = g.arrow + g.track - g.thumb;
        g.thumbStart = at < g.arrow ? g.arrow : at > last ? last : at;
    }
    return g;
}

// The point along the axis, measured from the start edge (the top of a
// vertical bar).
float Along(const ScrollState* s, float x, float y) {
    return s->vertical ? s->height - y : x;
}

// The arrows are tested first, then the track on either side of the thumb, and what is left is the
// thumb. With arrow 20 and length 240, point 20 already belongs to the track and point 220 to the
// end arrow. The grab offset is written for a thumb hit only.
unsigned HitTest(const ScrollState* s, const ScrollGeometry& g, float p, float* grab) {
    if (p < 0.0f || p > g.length)
        return CTL_SCROLL_HIT_NONE;
    if (p < g.arrow)
        return CTL_SCROLL_HIT_START_ARROW;
    if (p >= g.length - g.arrow)
        return CTL_SCROLL_HIT_END_ARROW;
    if (p < g.thumbStart)
        return CTL_SCROLL_HIT_TRACK_BEFORE;
    if (p >= g.thumbStart + g.thumb)
        return CTL_SCROLL_HIT_TRACK_AFTER;
    if (grab)
        *grab = p - g.thumbStart;
    (void)s;
    return CTL_SCROLL_HIT_THUMB;
}

// The position whose thumb start lies under a pointer point.
int PosFromPoint(const ScrollState* s, const ScrollGeometry& g, float p) {
    int64_t d = 0;
    // The inverse of thumbStart in ScrollMeasure, rounded to the nearest position. With arrow 20,
    // grab 10 and perPos 1.87, point 106 gives 76 / 1.87, about 40.7, so 41. A perPos of 0 skips
    // the division and leaves d at 0.
    if (g.perPos > 0.0f)
        d = (int64_t)floorf((p - g.arrow - s->grab) / g.perPos + 0.5f);
    int64_t pos = Reversed(s->frameId) ? (int64_t)s->range.max - s->size + 1 - d : (int64_t)s->range.min + d;
    return Clamp(s, pos);
}

// A segment along the axis as a frame rectangle.
FrameRectF Segment(const ScrollState* s, float a, float b) {
    // The ends swap in a vertical bar because y runs against the axis: with height 240 the segment
    // 0 to 20 becomes y 220 to 240, which keeps y0 below y1.
    if (s->vertical)
        return {0.0f, s->height - b, s->width, s->height - a};
    return {a, 0.0f, b, s->height};
}

void ScrollRedraw(unsigned frameId, unsigned layers) {
    FrameInvalidateLayers(frameId, layers);
}

// Swaps forward and back for a reversed bar. Only line and page notifications may be passed, since
// the default case takes whatever is left to be PAGE_BACK. Position notifications skip this, as
// their value already allows for the direction.
unsigned Exchange(unsigned frameId, unsigned notify) {
    if (!Reversed(frameId))
        return notify;
    switch (notify) {
    case CTL_SCROLL_NOTIFY_LINE_FWD:
        return CTL_SCROLL_NOTIFY_LINE_BACK;
    case CTL_SCROLL_NOTIFY_LINE_BACK:
        return CTL_SCROLL_NOTIFY_LINE_FWD;
    case CTL_SCROLL_NOTIFY_PAGE_FWD:
        return CTL_SCROLL_NOTIFY_PAGE_BACK;
    default:
        return CTL_SCROLL_NOTIFY_PAGE_FWD;
    }
}

// One step of a held arrow or track, while the pressed element is still
// the one under the recorded pointer.
void Action(ScrollState* s) {
    ScrollGeometry g = ScrollMeasure(s, false);
    // Measured from the stored position, so once paging has brought the thumb under the pointer
    // the hit is no longer the pressed track part and the steps stop. They resume if the pointer
    // returns to the pressed element while the timer still runs.
    if (HitTest(s, g, s->mouse, nullptr) != s->element)
        return;
    unsigned notify;
    switch (s->element) {
    case CTL_SCROLL_HIT_END_ARROW:
        notify = CTL_SCROLL_NOTIFY_LINE_FWD;
        break;
    case CTL_SCROLL_HIT_START_ARROW:
        notify = CTL_SCROLL_NOTIFY_LINE_BACK;
        break;
    case CTL_SCROLL_HIT_TRACK_AFTER:
        notify = CTL_SCROLL_NOTIFY_PAGE_FWD;
        break;
    case CTL_SCROLL_HIT_TRACK_BEFORE:
        notify = CTL_SCROLL_NOTIFY_PAGE_BACK;
        break;
    default:
        AssertFail("No valid case for switch variable 'm_element'", __FILE__, __LINE__);
        return;
    }
    // Must stay the last use of s here, because the owner may destroy the bar during the call.
    FrameNotify(s->frameId, Exchange(s->frameId, notify), 0, 0);
}

// Drops the object and the tick registration together, which keeps the two in step. Does nothing
// when no scroll is running.
void StopSmooth(ScrollState* s) {
    if (!s->smooth)
        return;
    delete s->smooth;
    s->smooth = nullptr;
    FrameUnregisterMessage(s->frameId, FRAME_MSG_TICK);
}

// Rises from 0 at t = 0 to 1 at t = 0.25, fast at first and then slowing: 0.4375 at 0.0625 and
// 0.75 at 0.125. The factor 4 is 1 / SMOOTH_SECONDS, so the two must change together.
float Ease(float t) {
    float u = 1.0f - 4.0f * t;
    return 1.0f - u * u;
}

void SmoothTick(ScrollState* s, float dt) {
    Smooth* m = s->smooth;
    if (!m) {
        FrameUnregisterMessage(s->frameId, FRAME_MSG_TICK);
        return;
    }
    float before = m->elapsed;
    float after = before + (dt > 0.0f ? dt : 0.0f);
    // Past the end the curve would fall again and move the bar backwards. The cap makes the last
    // step finish at exactly 1.
    if (after > SMOOTH_SECONDS)
        after = SMOOTH_SECONDS;
    m->elapsed = after;
    // The rounded-away part of each step is carried to the next, so a
    // whole scroll moves by exactly its delta when nothing clamps it.
    float move = (Ease(after) - Ease(before)) * (float)m->delta + m->carry;
    // Example: delta 3 in four ticks of 0.0625 s gives moves of 1.3125, 1.25, 0.8125 and 0 with
    // the carry included. They round to 1, 1, 1 and 0, which adds up to 3.
    float whole = floorf(move + 0.5f);
    m->carry = move - whole;
    // Starts from the stored position, so the scroll advances only if the owner has set the
    // previous target before the next tick.
    int target = Clamp(s, (int64_t)s->pos + (int64_t)whole);
    bool done = after >= SMOOTH_SECONDS;
    // Stopping comes before the notification because the owner may destroy the bar or start a new
    // smooth scroll while it is told. Neither s nor m is touched after that call.
    if (done)
        StopSmooth(s);
    FrameNotify(s->frameId, CTL_SCROLL_NOTIFY_POS, (uintptr_t)(intptr_t)target, 0);
}

// Raises the position that brings a span into view by the shorter way, and nothing if the span
// lies within the view or sticks out on both sides. With pos 40 and size 10, span {12, 18} fits
// and gives 12, while {12, 30} is too long and gives 30 - 10 = 20.
void ShowSpan(ScrollState* s, const CtlScrollRange* span) {
    if (!(s->range.max >= s->range.min)) {
        AssertFail("range.max >= range.min", __FILE__, __LINE__);
        return;
    }
    int64_t first = span->min, last = span->max, pos = s->pos, size = s->size;
    bool before = first < pos, after = last > pos + size;
    if ((before && after) || (!before && !after))
        return;
    bool fits = last - first <= size;
    int64_t target;
    if (before)
        target = fits ? first : last - size;
    else
        target = fits ? last - size : first;
    FrameNotify(s->frameId, CTL_SCROLL_NOTIFY_POS, (uintptr_t)(intptr_t)Clamp(s, target), 0);
}

// Records the frame size that the mouse handlers later measure with, then draws the parts whose
// layers are being rebuilt.
void ScrollContent(ScrollState* s, const FrameContentRecord* r) {
    s->width = r->width;
    s->height = r->height;
    bool arrowsOnly = FrameTestStyles(s->frameId, CTL_SCROLL_STYLE_ARROWS_ONLY) != 0;
    ScrollGeometry g = ScrollMeasure(s, s->element == CTL_SCROLL_HIT_THUMB);
    auto draw = [&](unsigned element, unsigned hit, bool pressed, float a, float b, unsigned layer) {
        // Skips parts with no extent, such as the track when the two arrows meet in the middle.
        if (!(b > a))
            return;
        FrameRectF rect = Segment(s, a, b);
        if (!(rect.x1 > rect.x0 && rect.y1 > rect.y0))
            return;
        FrameDrawElement(s->frameId, element, pressed && s->element == hit ? 1 : 0, &rect, layer, nullptr);
    };
    if ((r->layerMask & SCROLL_CONTENT_THUMB) && !arrowsOnly)
        draw(CTL_SCROLL_ELEMENT_THUMB, CTL_SCROLL_HIT_THUMB, true, g.thumbStart, g.thumbStart + g.thumb,
             SCROLL_LAYER_THUMB);
    if (r->layerMask & SCROLL_CONTENT_TRACK) {
        // The track passes hit 0, which equals CTL_SCROLL_HIT_NONE, so it needs pressed = false.
        // Otherwise it would be drawn pressed whenever nothing is pressed.
        if (!arrowsOnly)
            draw(CTL_SCROLL_ELEMENT_TRACK, 0, false, g.arrow, g.arrow + g.track, SCROLL_LAYER_TRACK);
        draw(CTL_SCROLL_ELEMENT_START_ARROW, CTL_SCROLL_HIT_START_ARROW, true, 0.0f, g.arrow, SCROLL_LAYER_TRACK);
        draw(CTL_SCROLL_ELEMENT_END_ARROW, CTL_SCROLL_HIT_END_ARROW, true, g.length - g.arrow, g.length,
             SCROLL_LAYER_TRACK);
    }
}

// Elements 1-4 in plain colours; a skin answers before this.
bool ScrollDrawElement(unsigned frameId, const FrameElementRecord* e) {
    // Indexed by element number. Entry 0 only fills the gap, as the check below lets 1 to 4
    // through.
    static const uint32_t colors[] = {0, 0xFF606060u, 0xFF606060u, 0xFFC8C8C8u, 0xFF808080u};
    if (!e || e->element < 1 || e->element > 4)
        return false;
    HGrMaterial material = GrMaterialCreateSolidEx(&colors[e->element], 0x3E0, 0);
    if (!material) {
        LogMsg(1, "CtlScroll: cannot create the element material");
        // Still reported as drawn, so the message does not go on to FrameDefProc.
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

void ScrollPress(ScrollState* s, const FrameMouseRecord* r) {
    if (r->button != 0 || r->buttonState != 1)
        return;
    // A press ends a running smooth scroll, whose further ticks would otherwise move the bar under
    // the pointer.
    StopSmooth(s);
    s->mouse = Along(s, r->x, r->y);
    ScrollGeometry g = ScrollMeasure(s, false);
    float grab = 0.0f;
    s->element = HitTest(s, g, s->mouse, &grab);
    if (s->element == CTL_SCROLL_HIT_THUMB)
        s->grab = grab;
    ScrollRedraw(s->frameId, SCROLL_CONTENT_TRACK | SCROLL_CONTENT_THUMB);
    // Relies on the order of the CTL_SCROLL_HIT_* values: 1 to 4 are the arrows and track parts
    // that repeat, and the thumb is 5.
    if (s->element >= CTL_SCROLL_HIT_END_ARROW && s->element <= CTL_SCROLL_HIT_TRACK_BEFORE) {
        // The owner may destroy the bar while it is told.
        unsigned frameId = s->frameId;
        Action(s);
        // Uses the saved id because s may already be deleted. The timer is armed even if Action
        // raised nothing.
        if (FrameIsValid(frameId))
            FrameSetTimer(frameId, REPEAT_TIMER, REPEAT_FIRST);
    }
}

void Move(ScrollState* s, const FrameMouseRecord* r) {
    if (!(r->buttonState & 1) || s->element == CTL_SCROLL_HIT_NONE)
        return;
    float old = s->mouse;
    s->mouse = Along(s, r->x, r->y);
    // For an arrow or the track, recording the pointer is enough: the next timer step reads it in
    // Action.
    if (s->element != CTL_SCROLL_HIT_THUMB)
        return;
    ScrollGeometry g = ScrollMeasure(s, false);
    // Compares the old and new pointer points, not the stored position, so a notification goes out
    // only when the pointer crosses into another position.
    int before = PosFromPoint(s, g, old), now = PosFromPoint(s, g, s->mouse);
    unsigned frameId = s->frameId;
    if (before != now)
        FrameNotify(frameId, CTL_SCROLL_NOTIFY_POS, (uintptr_t)(intptr_t)now, 0);
    // Redrawn even when the position is unchanged, since the thumb follows the pointer between
    // positions.
    if (FrameIsValid(frameId))
        ScrollRedraw(frameId, SCROLL_CONTENT_THUMB);
}

void Release(ScrollState* s, const FrameMouseRecord* r) {
    if (r->button != 0)
        return;
    // Ends a drag as well: the next drawing places the thumb at the stored position again, not at
    // the pointer.
    s->element = CTL_SCROLL_HIT_NONE;
    ScrollRedraw(s->frameId, SCROLL_CONTENT_TRACK | SCROLL_CONTENT_THUMB);
    FrameKillTimer(s->frameId, REPEAT_TIMER);
}

// Returns whether the key was used, so that CtlScrollProc can pass other keys on. Both arrow pairs
// work whichever way the bar lies.
bool ScrollKey(ScrollState* s, const FrameKeyRecord* r) {
    unsigned notify;
    switch (r->key) {
    case KEY_PAGE_DOWN:
        notify = CTL_SCROLL_NOTIFY_PAGE_FWD;
        break;
    case KEY_PAGE_UP:
        notify = CTL_SCROLL_NOTIFY_PAGE_BACK;
        break;
    case SCROLL_KEY_DOWN:
    case SCROLL_KEY_RIGHT:
        notify = CTL_SCROLL_NOTIFY_LINE_FWD;
        break;
    case SCROLL_KEY_UP:
    case SCROLL_KEY_LEFT:
        notify = CTL_SCROLL_NOTIFY_LINE_BACK;
        break;
    default:
        return false;
    }
    FrameNotify(s->frameId, Exchange(s->frameId, notify), 0, 0);
    return true;
}

// Asks for at least the two arrows and for the offered length if that is greater. With no metrics
// and 300 units offered, a vertical bar wants {12, 300}, or {12, 24} in the arrows-only style.
void ScrollSizeQuery(const ScrollState* s, const FrameSizeQuery* q) {
    float thickness, arrow;
    Metrics(s->frameId, &thickness, &arrow);
    float across = thickness > 0.0f ? thickness : DEFAULT_THICKNESS;
    float along = arrow > 0.0f ? 2 * arrow : 2 * DEFAULT_THICKNESS;
    float proposed = s->vertical ? q->availHeight : q->availWidth;
    if (!FrameTestStyles(s->frameId, CTL_SCROLL_STYLE_ARROWS_ONLY) && proposed > along)
        along = proposed;
    if (s->vertical)
        *q->result = {across, along};
    else
        *q->result = {along, across};
}

// The type written follows from the value, so param2 must point to exactly that type: unsigned,
// int or CtlScrollRange. A null pointer raises an assertion under the name in what, and nothing is
// written.
template <class T>
bool ScrollOut(uintptr_t param2, const char* what, T value) {
    if (!param2) {
        AssertFail(what, __FILE__, __LINE__);
        return false;
    }
    *reinterpret_cast<T*>(param2) = value;
    return true;
}

}  // namespace

int CtlScrollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before any state is looked up, as the class query does not depend on a bar's state.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ScrollState* s = new ScrollState();
        s->frameId = hdr->frameId;
        // The other fields start at 0, but a page must hold at least one position, and Clamp and
        // ScrollMeasure count on that.
        s->size = 1;
        s->vertical = (hdr->styles & CTL_SCROLL_STYLE_HORIZONTAL) ? 0 : 1;
        *hdr->param = s;
        return FrameDefProc(hdr, param1, param2);
    }
    ScrollState* s = ScrollStateOf(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    // Smooth scroll and timer are stopped while s still exists. Clearing the slot sends later
    // messages to FrameDefProc through the check above.
    case FRAME_MSG_DESTROY:
        StopSmooth(s);
        FrameKillTimer(s->frameId, REPEAT_TIMER);
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_DRAW_ELEMENT:
        if (ScrollDrawElement(hdr->frameId, reinterpret_cast<const FrameElementRecord*>(param1)))
            return 1;
        break;
    case FRAME_MSG_CONTENT:
        ScrollContent(s, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_KEY_DOWN:
        if (ScrollKey(s, reinterpret_cast<const FrameKeyRecord*>(param1)))
            return 1;
        break;
    case FRAME_MSG_BUTTON_DOWN:
        ScrollPress(s, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_MOUSE_MOVE:
        Move(s, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_BUTTON_UP:
        Release(s, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The default handling runs first so that ScrollSizeQuery has the last word on the result.
        FrameDefProc(hdr, param1, param2);
        ScrollSizeQuery(s, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    case FRAME_MSG_TIMER:
        if (reinterpret_cast<const FrameTimerRecord*>(param1)->code == REPEAT_TIMER &&
            s->element != CTL_SCROLL_HIT_NONE && s->element != CTL_SCROLL_HIT_THUMB) {
            Action(s);
            // The order of the tests matters: if Action led to the bar's destruction, s is gone
            // and must not be read.
            if (FrameIsValid(hdr->frameId) && s->element != CTL_SCROLL_HIT_NONE)
                FrameSetTimer(hdr->frameId, REPEAT_TIMER, REPEAT_NEXT);
        }
        break;
    case FRAME_MSG_TICK:
        SmoothTick(s, reinterpret_cast<const FrameTimeStepRecord*>(param1)->step);
        break;
    case CTL_SCROLL_MSG_GET_ELEMENT:
        ScrollOut(param2, "element", s->element);
        return 0;
    case CTL_SCROLL_MSG_GET_SIZE:
        ScrollOut(param2, "size", s->size);
        return 0;
    case CTL_SCROLL_MSG_GET_POS:
        ScrollOut(param2, "pos", s->pos);
        return 0;
    case CTL_SCROLL_MSG_GET_RANGE:
        ScrollOut(param2, "range", s->range);
        return 0;
    case CTL_SCROLL_MSG_SMOOTH:
        // A new request during a running scroll reuses the object and its tick registration, so
        // registering and unregistering stay paired. What remained of the old delta is dropped.
        if (!s->smooth) {
            s->smooth = new Smooth();
            FrameRegisterMessage(s->frameId, FRAME_MSG_TICK);
        }
        *s->smooth = {(int)(intptr_t)param1, 0.0f, 0.0f};
        return 0;
    case CTL_SCROLL_MSG_SHOW_SPAN:
        if (!param1) {
            AssertFail("span", __FILE__, __LINE__);
            return 0;
        }
        ShowSpan(s, reinterpret_cast<const CtlScrollRange*>(param1));
        return 0;
    case CTL_SCROLL_MSG_SET_SIZE: {
        int size = (int)(intptr_t)param1;
        s->size = size < 1 ? 1 : size;
        // A larger page can push the position out: with range {0, 99} and position 90, growing the
        // size from 10 to 20 gives 80. None of the three setters notifies, so the owner can call
        // them from its own notification handler without a loop.
        s->pos = Clamp(s, s->pos);
        ScrollRedraw(s->frameId, SCROLL_CONTENT_TRACK | SCROLL_CONTENT_THUMB);
        return 0;
    }
    case CTL_SCROLL_MSG_SET_POS:
        s->pos = Clamp(s, (int)(intptr_t)param1);
        ScrollRedraw(s->frameId, SCROLL_CONTENT_TRACK | SCROLL_CONTENT_THUMB);
        return 0;
    case CTL_SCROLL_MSG_SET_RANGE: {
        const CtlScrollRange* r = reinterpret_cast<const CtlScrollRange*>(param1);
        // A null or inverted range is refused and the old one stays, so Positions never falls
        // below 1.
        if (!r || !(r->max >= r->min)) {
            AssertFail("range.max >= range.min", __FILE__, __LINE__);
            return 0;
        }
        s->range = *r;
        s->pos = Clamp(s, s->pos);
        ScrollRedraw(s->frameId, SCROLL_CONTENT_TRACK | SCROLL_CONTENT_THUMB);
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The 74 in the name must match CTL_SCROLL_MSG_GET_RANGE. A null range is caught by an assertion
// in CtlGetOut74.
void CtlScrollGetRange(unsigned frameId, CtlScrollRange* range) {
    CtlGetOut74(frameId, range);
}
