// View.
//
// The view frame's children: the content frame (child 0, clipping, whose
// child 0 is the page), the header (child 1) and the horizontal and
// vertical scroll bars (children 2 and 3).  On every rectangle change the
// view asks the page for its wanted size (an axis that may scroll is left
// unlimited), creates the bars it needs and destroys the others, gives
// them their page size and range in units, and places the page inside the
// content frame; the content frame's child offset is the scroll position.
// The bars only report: the view turns their line and page notifications
// into smooth scrolls of its step and their position notifications into
// the bar's position and the page's offset.  Messages the view does not
// know go to the page first, so a view can stand in for its page.
#include "engine/controls/ctlview.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlscroll.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/framerect.h"

namespace {

// Units per line or wheel scroll until CTL_VIEW_MSG_SET_STEP replaces it; page scrolls keep this
// much overlap.
const unsigned DEFAULT_STEP = 32;
// Space between a bar and what it borders; PlaceBar takes it off the free rectangle together with
// the bar's own width or height.
const float BAR_GAP = 4.0f;
// Tolerance against float rounding: with 200 units free, a page wanting 200.05 gets no bar, one
// wanting 200.2 does.
const float FIT_SLACK = 0.1f;
// Added to the caller's styles for both the page and the header, see CreateChild.
const unsigned PAGE_STYLES = FRAME_STYLE_QUEUE_PARENT | FRAME_STYLE_LAYOUT_PARENT;

// State of one view, allocated on FRAME_MSG_CREATE, kept in the frame's param slot and deleted on
// FRAME_MSG_DESTROY.
struct ViewState {
    unsigned step;
    unsigned frameId;
    // 0 hides the bars without destroying them: they still exist, hold positions and can be
    // scrolled by message.
    unsigned barsShown;
    FrameSizeF page;        // the page size of the last layout
};

// Null before creation has stored the state and again after destruction has cleared the slot;
// CtlViewProc hands such messages straight to FrameDefProc.
ViewState* ViewStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ViewState*>(*hdr->param) : nullptr;
}

unsigned ViewContent(unsigned viewId) {
    return FrameGetChild(viewId, CTL_VIEW_CHILD_CONTENT);
}

// The page is a grandchild of the view. 0 when the content frame or the page does not exist, and
// callers test for that.
unsigned Page(unsigned viewId) {
    unsigned content = ViewContent(viewId);
    return content ? FrameGetChild(content, 0) : 0;
}

// A missing bar yields zeros, so the change record and the info messages need no separate "no bar"
// case. The range is fetched into its own record and copied because the info keeps size, min, max
// and pos together.
CtlViewScrollInfo BarInfo(unsigned viewId, unsigned childId) {
    CtlViewScrollInfo info = {0, 0, 0, 0};
    unsigned bar = FrameGetChild(viewId, childId);
    if (!bar)
        return info;
    CtlScrollRange range = {0, 0};
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_SIZE, 0, (uintptr_t)&info.size);
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, 0, (uintptr_t)&range);
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, (uintptr_t)&info.pos);
    info.min = range.min;
    info.max = range.max;
    return info;
}

int BarPos(unsigned bar) {
    int pos = 0;
    if (bar)
        FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, (uintptr_t)&pos);
    return pos;
}

// The page's offset follows the bars: right by the horizontal position's
// negative, up by the vertical position.
void MovePage(unsigned viewId) {
    unsigned content = ViewContent(viewId);
    if (!content)
        return;
    // BarPos gives 0 for a missing bar, so destroying a bar also brings its axis back to the
    // start. Positions 40 and 100 give the offset (-40, 100): y grows upward, and raising the page
    // uncovers its lower part.
    FramePointF offset = {-(float)BarPos(FrameGetChild(viewId, CTL_VIEW_CHILD_HSCROLL)),
                          (float)BarPos(FrameGetChild(viewId, CTL_VIEW_CHILD_VSCROLL))};
    FrameSetChildOffset(content, &offset);
}

// The content frame: clips the page and passes its notifications up.
int ContentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Second half of the relay: the page notifies this frame, this frame notifies the view under
    // its own child id, and the view passes it to its parent. Ids below FRAME_NOTIFY_EX stay with
    // the default handling.
    if (hdr->msgId == FRAME_MSG_NOTIFY_CHILD && hdr->frameId) {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->notifyId >= FRAME_NOTIFY_EX)
            FrameNotify(hdr->frameId, n->notifyId, n->param1, n->param2);
    }
    return FrameDefProc(hdr, param1, param2);
}

// A null record or one without a proc creates nothing, which lets SetPage and SetHeader double as
// a way to remove the page or the header.
unsigned CreateChild(unsigned parent, unsigned childId, const CtlViewCreate* c) {
    if (!c || !c->proc)
        return 0;
    return FrameCreate(parent, c->styles | PAGE_STYLES, childId, c->proc, c->createParam, nullptr);
}

void SetPage(ViewState* v, const CtlViewCreate* c) {
    unsigned content = ViewContent(v->frameId);
    if (!content)
        return;
    // The old page has to go first, since the new one takes the same child id 0 that Page looks
    // up.
    FrameDestroyChildren(content);
    CreateChild(content, 0, c);
    FrameInvalidateRect(v->frameId);
}

void SetHeader(ViewState* v, const CtlViewCreate* c) {
    if (unsigned old = FrameGetChild(v->frameId, CTL_VIEW_CHILD_HEADER))
        FrameDestroy(old);
    CreateChild(v->frameId, CTL_VIEW_CHILD_HEADER, c);
    FrameInvalidateRect(v->frameId);
}

// Creates, shows and places one bar, or destroys it when it is not needed;
// returns the bar.
unsigned PlaceBar(ViewState* v, unsigned childId, bool needed, unsigned styles, unsigned side, unsigned fill,
                  unsigned occupy, FRAMEPROC skin, FrameRectF* r) {
    // The rectangle r is both input and output: the bar is placed at the given side of it, and the
    // bar's extent and the gap are cut off for whatever is placed next. A bar that is not needed
    // leaves r untouched.
    unsigned bar = FrameGetChild(v->frameId, childId);
    if (!needed) {
        if (bar)
            FrameDestroy(bar);
        return 0;
    }
    if (!bar) {
        bar = FrameCreate(v->frameId, styles, childId, CtlScrollProc, nullptr, nullptr);
        if (!bar)
            return 0;
        // The skin is pushed once, on creation; a bar that already exists keeps its classes
        // through later layouts.
        if (skin)
            FramePushClass(bar, skin, 0);
    }
    FrameShow(bar, v->barsShown ? 1 : 0);
    FrameSetMargins(bar, side | fill | occupy, r, nullptr);
    FrameMarginsOffset(BAR_GAP, side, r);
    return bar;
}

void SetBar(unsigned bar, float inner, float page) {
    if (!bar)
        return;
    // The range covers the whole page and the visible part is sent separately as the size.
    // Rounding up keeps the last fraction reachable: a page of 300.2 units gets the range 0 to
    // 301.
    CtlScrollRange range = {0, (int32_t)ceilf(page)};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, (uintptr_t)&range, 0);
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, (uintptr_t)(intptr_t)lrintf(inner), 0);
}

// Order matters here: the header and then the bars cut the free rectangle, the page is measured
// for what is left, and the bars get their ranges before their positions move the page. Without a
// page nothing is laid out.
void ViewLayout(ViewState* v, float width, float height) {
    unsigned view = v->frameId;
    unsigned page = Page(view);
    if (!page)
        return;
    // The old state is read before PlaceBar and SetBar can destroy or alter the bars.
    CtlViewChange change = {};
    change.pageBefore[0] = v->page.w;
    change.pageBefore[1] = v->page.h;
    change.hBefore = BarInfo(view, CTL_VIEW_CHILD_HSCROLL);
    change.vBefore = BarInfo(view, CTL_VIEW_CHILD_VSCROLL);

    // y0 is the bottom and y1 the top, so items placed at the top lower y1.
    FrameRectF r = {0.0f, 0.0f, width, height};
    unsigned header = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
    bool headerShown = header && FrameIsShown(header);
    float headerTop = r.y1;
    if (headerShown)
        FrameSetMargins(header, FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT, &r,
                        nullptr);

    unsigned styles = FrameTestStyles(view, 0xFFFFFFFFu);
    bool mayH = (styles & (CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_TOP)) != 0;
    bool mayV = (styles & (CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT)) != 0;
    bool always = (styles & CTL_VIEW_STYLE_SCROLL_ALWAYS) != 0;
    FrameSizeF inner = {r.x1 - r.x0, r.y1 - r.y0};
    // A limit of 0 leaves the axis open, so the page reports its full extent there; an axis that
    // cannot scroll must fit the space given.
    FrameSizeF limits = {mayH ? 0.0f : inner.w, mayV ? 0.0f : inner.h};
    FrameSizeF wanted = FrameCalcDims(page, &limits);

    FRAMEPROC skin = nullptr;
    // Sent to the view itself so that a class on top of it can answer before the page is asked.
    // Null means the bars keep their plain look.
    FrameSendMessage(view, CTL_VIEW_MSG_SCROLL_SKIN, 0, (uintptr_t)&skin);

    // The vertical bar is settled first because it narrows the space for the horizontal test
    // below. With 200 units of width and a page 190 wide, a bar of 16 plus the gap of 4 leaves
    // 180, and a horizontal bar becomes necessary.
    bool needV = mayV && (always || wanted.h > inner.h + FIT_SLACK);
    unsigned vbar = PlaceBar(v, CTL_VIEW_CHILD_VSCROLL, needV, FRAME_STYLE_QUEUE_PARENT,
                             (styles & CTL_VIEW_STYLE_SCROLL_ON_LEFT) ? FRAME_MARGINS_LEFT : FRAME_MARGINS_RIGHT,
                             FRAME_MARGINS_FILL_HEIGHT, FRAME_MARGINS_TAKE_WIDTH, skin, &r);
    bool needH = mayH && (always || wanted.w > (r.x1 - r.x0) + FIT_SLACK);
    unsigned hbar = PlaceBar(v, CTL_VIEW_CHILD_HSCROLL, needH,
                             FRAME_STYLE_QUEUE_PARENT | CTL_SCROLL_STYLE_HORIZONTAL,
                             (styles & CTL_VIEW_STYLE_SCROLL_ON_TOP) ? FRAME_MARGINS_TOP : FRAME_MARGINS_BOTTOM,
                             FRAME_MARGINS_FILL_WIDTH, FRAME_MARGINS_TAKE_HEIGHT, skin, &r);

    // The header spans the page's columns only, above what is left.
    if (headerShown) {
        // The first placement reserved the header's height over the full width; now that the bars
        // have cut the sides, the header is placed again between x0 and x1.
        FrameRectF above = {r.x0, r.y1, r.x1, headerTop};
        // With the bar on top, y1 has dropped below the bar as well, so the lower edge is derived
        // from the header's own height.
        if (styles & CTL_VIEW_STYLE_SCROLL_ON_TOP)
            above.y0 = headerTop - FrameGetSize(header).h;
        FrameSetMargins(header, FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH, &above, nullptr);
    }

    FrameSizeF now = {r.x1 - r.x0, r.y1 - r.y0};
    // Bars took space, so the page is measured again: text wrapped to a narrower width, for
    // example, can become taller, and the bar ranges must match that final size.
    if (now.w != inner.w || now.h != inner.h) {
        inner = now;
        limits = {hbar || mayH ? 0.0f : inner.w, vbar || mayV ? 0.0f : inner.h};
        wanted = FrameCalcDims(page, &limits);
    }
    SetBar(vbar, inner.h, wanted.h);
    SetBar(hbar, inner.w, wanted.w);

    unsigned content = ViewContent(view);
    FrameSetMargins(content, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &r, nullptr);
    // Placement counts from the lower left, so this lines up the page's top with the content's
    // top. A page of 500 in 200 units starts at y = -300, and scroll position 300 lifts its bottom
    // edge to 0. A short page of 120 hangs at y = 80 unless bottom alignment puts it at 0.
    FramePointF at = {0.0f, inner.h - wanted.h};
    if ((styles & CTL_VIEW_STYLE_RIGHT_ALIGN) && wanted.w < inner.w)
        at.x = inner.w - wanted.w;
    if ((styles & CTL_VIEW_STYLE_BOTTOM_ALIGN) && wanted.h < inner.h)
        at.y = 0.0f;
    FrameSetPlacementEx(page, &at, &wanted, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    MovePage(view);

    // The view asks for the wheel only while a bar is visible; otherwise it gives the flag up.
    bool wheel = (vbar && FrameIsShown(vbar)) || (hbar && FrameIsShown(hbar));
    FrameSetMouseFlags(view, wheel ? (unsigned)FRAME_MOUSE_WHEEL : 0u, wheel ? 0u : (unsigned)FRAME_MOUSE_WHEEL);

    // Compared with the last layout's page size, so a resize of the view that leaves the page's
    // size alone sends no notification. The first layout compares with zeros.
    bool changed = wanted.w != v->page.w || wanted.h != v->page.h;
    // Stored before the notification, so a layout started by its receiver already compares with
    // the new size.
    v->page = wanted;
    if (changed) {
        change.pageAfter[0] = wanted.w;
        change.pageAfter[1] = wanted.h;
        change.hAfter = BarInfo(view, CTL_VIEW_CHILD_HSCROLL);
        change.vAfter = BarInfo(view, CTL_VIEW_CHILD_VSCROLL);
        FrameNotify(view, CTL_VIEW_NOTIFY_CHANGED, (uintptr_t)&change, 0);
    }
}

// Line and page requests become a relative smooth scroll and do not move the page here; the
// position branch does that. The view's step decides the distance, not the bar.
void Scroll(ViewState* v, unsigned childId, unsigned notifyId, uintptr_t value) {
    unsigned bar = FrameGetChild(v->frameId, childId);
    if (!bar)
        return;
    int step = (int)v->step, size = 0;
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_SIZE, 0, (uintptr_t)&size);
    int delta;
    switch (notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_FWD:
        delta = step;
        break;
    case CTL_SCROLL_NOTIFY_LINE_BACK:
        delta = -step;
        break;
    case CTL_SCROLL_NOTIFY_PAGE_FWD:
        // One step of the old view stays visible: a size of 200 and a step of 32 scroll by 168.
        delta = size - step;
        break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK:
        delta = step - size;
        break;
    case CTL_SCROLL_NOTIFY_POS:
        // The bar has only reported the position; it is written back to the bar first because
        // MovePage reads it from there.
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, value, 0);
        MovePage(v->frameId);
        return;
    default:
        return;
    }
    FrameSendMessage(bar, CTL_SCROLL_MSG_SMOOTH, (uintptr_t)(intptr_t)delta, 0);
}

void SetPos(ViewState* v, unsigned childId, int pos) {
    unsigned bar = FrameGetChild(v->frameId, childId);
    // Without a bar the position is dropped, not remembered for a bar created later.
    if (!bar || BarPos(bar) == pos)
        return;
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, (uintptr_t)(intptr_t)pos, 0);
    MovePage(v->frameId);
}

void MakeVisible(ViewState* v, const FrameRectF* rect) {
    // Written as a negated comparison so that a null pointer, a reversed rectangle and NaN
    // coordinates all end here.
    if (!rect || !(rect->x1 >= rect->x0 && rect->y1 >= rect->y0)) {
        AssertFail("MathRectIsValid(data)", __FILE__, __LINE__);
        return;
    }
    if (unsigned hbar = FrameGetChild(v->frameId, CTL_VIEW_CHILD_HSCROLL)) {
        // Rounded outward so no edge is cut off: 10.5 to 20.2 becomes 10 to 21.
        CtlScrollRange span = {(int32_t)floorf(rect->x0), (int32_t)ceilf(rect->x1)};
        FrameSendMessage(hbar, CTL_SCROLL_MSG_SHOW_SPAN, (uintptr_t)&span, 0);
    }
    if (unsigned vbar = FrameGetChild(v->frameId, CTL_VIEW_CHILD_VSCROLL)) {
        CtlScrollRange range = {0, 0};
        FrameSendMessage(vbar, CTL_SCROLL_MSG_GET_RANGE, 0, (uintptr_t)&range);
        // The rectangle's y runs up from the page's bottom while the bar counts down from its top,
        // so both ends are mirrored and swap places. With a maximum of 500, y from 100 to 140
        // becomes the span 360 to 400.
        CtlScrollRange span = {range.max - (int32_t)ceilf(rect->y1), range.max - (int32_t)floorf(rect->y0)};
        FrameSendMessage(vbar, CTL_SCROLL_MSG_SHOW_SPAN, (uintptr_t)&span, 0);
    }
}

void Wheel(ViewState* v, const FrameMouseRecord* r) {
    unsigned bar = FrameGetChild(v->frameId, CTL_VIEW_CHILD_VSCROLL);
    // A view that scrolls only sideways uses the wheel for its horizontal bar.
    if (!bar)
        bar = FrameGetChild(v->frameId, CTL_VIEW_CHILD_HSCROLL);
    if (!bar)
        return;
    // The button field carries the direction: 1 and above scroll back, 0 and negative values
    // forward, by one step whatever the amount.
    int delta = (int)r->button >= 1 ? -(int)v->step : (int)v->step;
    FrameSendMessage(bar, CTL_SCROLL_MSG_SMOOTH, (uintptr_t)(intptr_t)delta, 0);
}

void ViewSizeQuery(ViewState* v, const FrameSizeQuery* q) {
    unsigned page = Page(v->frameId);
    if (!page || !q->result)
        return;
    // The view wants what its page wants, cut to the space offered; an available extent of 0 or
    // less sets no cut. A page of 300 x 900 offered 400 x 500 answers 300 x 500.
    FrameSizeF limits = {q->availWidth, q->availHeight};
    FrameSizeF wanted = FrameCalcDims(page, &limits);
    if (q->availWidth > 0.0f && wanted.w > q->availWidth)
        wanted.w = q->availWidth;
    if (q->availHeight > 0.0f && wanted.h > q->availHeight)
        wanted.h = q->availHeight;
    *q->result = wanted;
}

// Writes a query's answer through param2. T must match the type the sender's pointer refers to, as
// the cast cannot check it; a null pointer is reported under the given name and nothing is
// written.
template <class T>
void Out(uintptr_t param2, const char* what, T value) {
    if (!param2) {
        AssertFail(what, __FILE__, __LINE__);
        return;
    }
    *reinterpret_cast<T*>(param2) = value;
}

}  // namespace

int CtlViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // Opposite sides exclude each other. If both are set and the assertion returns, ViewLayout
        // picks left over right and top over bottom.
        if ((hdr->styles & CTL_VIEW_STYLE_SCROLL_ON_LEFT) && (hdr->styles & CTL_VIEW_STYLE_SCROLL_ON_RIGHT))
            AssertFail("!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && "
                       "FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT))",
                       __FILE__, __LINE__);
        if ((hdr->styles & CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && (hdr->styles & CTL_VIEW_STYLE_SCROLL_ON_TOP))
            AssertFail("!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && "
                       "FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_TOP))",
                       __FILE__, __LINE__);
        // The state goes into the slot before the base class runs and before children exist, so
        // messages arriving meanwhile find it. The value-initialisation also zeroes the last page
        // size.
        ViewState* v = new ViewState();
        v->step = DEFAULT_STEP;
        v->frameId = hdr->frameId;
        v->barsShown = 1;
        *hdr->param = v;
        int result = FrameDefProc(hdr, param1, param2);
        FrameCreate(hdr->frameId, FRAME_STYLE_QUEUE_PARENT | FRAME_STYLE_LAYOUT_PARENT, CTL_VIEW_CHILD_CONTENT,
                    ContentProc, nullptr, nullptr);
        // On creation param1 points to the create parameter, hence the extra indirection;
        // CTL_VIEW_MSG_SET_PAGE passes the record directly. The content frame must exist by now,
        // or SetPage would return without a page.
        if (param1 && *reinterpret_cast<void* const*>(param1))
            SetPage(v, *reinterpret_cast<const CtlViewCreate* const*>(param1));
        return result;
    }
    ViewState* v = ViewStateOf(hdr);
    if (!v || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    unsigned msg = hdr->msgId;
    switch (msg) {
    case FRAME_MSG_DESTROY:
        delete v;
        *hdr->param = nullptr;
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        ViewLayout(v, r->clientWidth, r->clientHeight);
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        // The default answer is written first and then replaced by the page's size; it stands when
        // there is no page.
        FrameDefProc(hdr, param1, param2);
        ViewSizeQuery(v, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || n->notifyId < FRAME_NOTIFY_EX)
            break;
        // Page notifications leave as the view's own, while those of the bars end here. The
        // header's are not passed to the parent by this code.
        if (n->childId == CTL_VIEW_CHILD_CONTENT)
            FrameNotify(hdr->frameId, n->notifyId, n->param1, n->param2);
        else if (n->childId == CTL_VIEW_CHILD_HSCROLL || n->childId == CTL_VIEW_CHILD_VSCROLL)
            Scroll(v, n->childId, n->notifyId, n->param1);
        break;
    }
    case FRAME_MSG_WHEEL:
        Wheel(v, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_KEY_FOCUS:
        if (unsigned page = Page(hdr->frameId))
            if (Frame* frame = FrameGetRecord(page))
                FrameSendInternal(frame, msg, param1, param2);
        break;
    case CTL_VIEW_MSG_GET_HEADER:
        Out(param2, "headerId", FrameGetChild(hdr->frameId, CTL_VIEW_CHILD_HEADER));
        return 0;
    case CTL_VIEW_MSG_HSCROLL_INFO:
        Out(param2, "scrollData", BarInfo(hdr->frameId, CTL_VIEW_CHILD_HSCROLL));
        return 0;
    case CTL_VIEW_MSG_SCROLL_SKIN:
        // A derived class answers first; else the page may name the skin.
        if (param2 && !*reinterpret_cast<FRAMEPROC*>(param2))
            if (unsigned page = Page(hdr->frameId))
                FrameSendMessage(page, msg, param1, param2);
        return 0;
    case CTL_VIEW_MSG_GET_PAGE:
        Out(param2, "pageId", Page(hdr->frameId));
        return 0;
    case CTL_VIEW_MSG_VSCROLL_INFO:
        Out(param2, "scrollData", BarInfo(hdr->frameId, CTL_VIEW_CHILD_VSCROLL));
        return 0;
    case CTL_VIEW_MSG_SHOW_SCROLL:
        // Just the flag changes here; PlaceBar applies it to the bars at the next layout.
        v->barsShown = param1 ? 1 : 0;
        FrameInvalidateRect(hdr->frameId);
        return 0;
    case CTL_VIEW_MSG_MAKE_VISIBLE:
        MakeVisible(v, reinterpret_cast<const FrameRectF*>(param1));
        return 0;
    case CTL_VIEW_MSG_SET_HEADER:
        SetHeader(v, reinterpret_cast<const CtlViewCreate*>(param1));
        return 0;
    case CTL_VIEW_MSG_SET_HPOS:
        SetPos(v, CTL_VIEW_CHILD_HSCROLL, (int)(intptr_t)param1);
        return 0;
    case CTL_VIEW_MSG_SET_STEP:
        v->step = (unsigned)param1;
        return 0;
    case CTL_VIEW_MSG_SET_PAGE:
        SetPage(v, reinterpret_cast<const CtlViewCreate*>(param1));
        return 0;
    case CTL_VIEW_MSG_SET_VPOS:
        SetPos(v, CTL_VIEW_CHILD_VSCROLL, (int)(intptr_t)param1);
        return 0;
    case CTL_VIEW_MSG_SHOW_HEADER: {
        unsigned header = FrameGetChild(hdr->frameId, CTL_VIEW_CHILD_HEADER);
        if (!header) {
            AssertFail("headerId", __FILE__, __LINE__);
            return 0;
        }
        // ViewLayout skips a hidden header, so its height goes back to the page.
        FrameShow(header, param1 ? 1 : 0);
        FrameInvalidateRect(hdr->frameId);
        return 0;
    }
    default:
        // The view's own numbers were handled above and did not get here. The page's return value
        // is dropped, so answers must come back through the parameters; the message then continues
        // to the base class as well.
        if (msg >= FRAME_MSG_EX)
            if (unsigned page = Page(hdr->frameId))
                FrameSendMessage(page, msg, param1, param2);
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- public operations ----

void CtlViewCreateHeader(unsigned frameId, unsigned styles, FRAMEPROC proc, void* createParam) {
    // The record lives on this stack frame, so it has to be used up during the send; SetHeader
    // copies its fields into FrameCreate and keeps no pointer to it. A null proc removes the
    // current header.
    CtlViewCreate c = {styles, proc, createParam};
    FrameSendMessage(frameId, CTL_VIEW_MSG_SET_HEADER, (uintptr_t)&c, 0);
}

void CtlViewCreateContent(unsigned frameId, unsigned styles, FRAMEPROC proc, void* createParam) {
    // Same contract as for the header: the existing page is destroyed even when proc is null.
    CtlViewCreate c = {styles, proc, createParam};
    FrameSendMessage(frameId, CTL_VIEW_MSG_SET_PAGE, (uintptr_t)&c, 0);
}
