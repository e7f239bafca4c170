// Interface hiding and window placement controls.
//
// Hide-interface button: checking it arms a one-shot one-second frame
// timer; when that fires with the button still checked, a ten-second
// countdown starts on the frame ticks and the label shows the seconds left.
// When the countdown reaches zero the interface and the cursor are hidden
// (their show counts lowered once; the interface-shown flag keeps the
// counts balanced).  The input handler sits on the OS/input context's
// mouse-move, mouse-button and key events beside the frame system's own
// handlers, so the input still reaches the interface: it shows both again,
// drops the countdown and re-arms the timer.
//
// Placement frame: a sibling overlay of its window (the target).  It covers
// the target once the target has a size (until then it re-tries on every
// tick), the target follows its drags and sizings, and every end of a move,
// size or nudge is turned into a window preference record and stored.  A
// change of that preference from elsewhere (the game view re-placing the
// window) makes the frame wait for the window's new position and follow it
// on the next tick.
#include "qv/ui/uictlplace.h"

#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltext.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uireconnect.h"

// ---- hide-interface button ----

namespace {

const float COUNTDOWN_DELAY_SECONDS = 1.0f;
const unsigned INPUT_EVENTS[] = {EVENT_MOUSE_MOVE, EVENT_BUTTON_DOWN, EVENT_KEY_DOWN};

class UiCtlHideUi : public CCtlInstanceBase {
public:
    UiTimer m_countdown = {0.0f};
    bool m_interfaceShown = true;
};

UiCtlHideUi* s_instance;

void SetIdleLabel(unsigned frameId) {
    CtlBtnSetCodedText(frameId, TextEncodeId(UI_HIDE_UI_STRING_LABEL));
}

void SetCountdownLabel(const UiCtlHideUi* button) {
    const wchar_t* text = TextEncodeId(UI_HIDE_UI_STRING_LABEL);
    text = TextAppendIdArgs(text, UI_HIDE_UI_STRING_JOIN, TEXT_PARAM_STR1, L" ", 0);
    text = TextConcatCoded(text, UiTimerFormat(&button->m_countdown));
    CtlBtnSetCodedText(button->m_frameId, text);
}

void ShowInterface(UiCtlHideUi* button) {
    if (button->m_interfaceShown)
        return;
    button->m_interfaceShown = true;
    FrameShowInterface(true);
    FrameCursorSetVisible(true);
}

void RemoveInputHandler();

void InputHandler(const EventHdr& hdr, const void* data) {
    (void)hdr, (void)data;
    UiCtlHideUi* button = s_instance;
    ASSERT_MSG(button, "ptr");
    if (!button)
        return;
    FrameUnregisterMessage(button->m_frameId, FRAME_MSG_TICK);
    SetIdleLabel(button->m_frameId);
    ShowInterface(button);
    FrameKillTimer(button->m_frameId, UI_HIDE_UI_TIMER_COUNTDOWN_DELAY);
    FrameSetTimer(button->m_frameId, UI_HIDE_UI_TIMER_COUNTDOWN_DELAY, COUNTDOWN_DELAY_SECONDS);
}

void RemoveInputHandler() {
    for (unsigned id : INPUT_EVENTS)
        EventRemoveHandler(id, InputHandler);
}

// Checked: watch the input and wait a second before counting.  A second
// check while already armed replaces the registration rather than adding
// one.
void Arm(unsigned frameId) {
    RemoveInputHandler();
    for (unsigned id : INPUT_EVENTS)
        EventSetHandler(id, InputHandler, 1);
    FrameSetTimer(frameId, UI_HIDE_UI_TIMER_COUNTDOWN_DELAY, COUNTDOWN_DELAY_SECONDS);
}

// Unchecked: stop counting and watching.  The interface comes back at the
// next input only while armed, so unchecking also shows it.
void Disarm(UiCtlHideUi* button) {
    FrameUnregisterMessage(button->m_frameId, FRAME_MSG_TICK);
    FrameKillTimer(button->m_frameId, UI_HIDE_UI_TIMER_COUNTDOWN_DELAY);
    SetIdleLabel(button->m_frameId);
    RemoveInputHandler();
    ShowInterface(button);
}

bool IsChecked(unsigned frameId) {
    int checked = 0;
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
    return checked != 0;
}

}  // namespace

int UiCtlHideUiProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlBtnProc, CTL_BTN_STYLE_CHECK);
        return 0;
    case FRAME_MSG_CREATE: {
        // A second button replaces the first.
        if (s_instance && s_instance->m_frameId != hdr->frameId)
            FrameDestroy(s_instance->m_frameId);
        int result = CtlInstance<UiCtlHideUi>(hdr, param1, param2);
        if (hdr->param && *hdr->param) {
            s_instance = CtlInstanceGet<UiCtlHideUi>(hdr);
            SetIdleLabel(hdr->frameId);
        }
        return result;
    }
    case FRAME_MSG_DESTROY:
        if (hdr->param && *hdr->param) {
            UiCtlHideUi* button = CtlInstanceGet<UiCtlHideUi>(hdr);
            // Destroying the button never leaves the player without an
            // interface or a cursor.
            ShowInterface(button);
            if (s_instance == button) {
                RemoveInputHandler();
                s_instance = nullptr;
            }
        }
        break;
    case FRAME_MSG_NOTIFY_SELF:
        if (const FrameNotifyRecord* notify = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (notify->notifyId == CTL_BTN_NOTIFY_CHECKED && hdr->param && *hdr->param)
                Arm(hdr->frameId);
            else if (notify->notifyId == CTL_BTN_NOTIFY_UNCHECKED && hdr->param && *hdr->param)
                Disarm(CtlInstanceGet<UiCtlHideUi>(hdr));
        }
        break;
    case CTL_BTN_MSG_SET_CHECKED:
        // Setting the state from code raises no notification: start or stop
        // here, then let the button store the state.
        if (hdr->param && *hdr->param) {
            if (param1)
                Arm(hdr->frameId);
            else
                Disarm(CtlInstanceGet<UiCtlHideUi>(hdr));
        }
        break;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        ASSERT_MSG(timer && timer->code == UI_HIDE_UI_TIMER_COUNTDOWN_DELAY, "msg.code == TIMER_COUNTDOWN_DELAY");
        if (timer && timer->code == UI_HIDE_UI_TIMER_COUNTDOWN_DELAY && hdr->param && *hdr->param &&
            IsChecked(hdr->frameId)) {
            UiCtlHideUi* button = CtlInstanceGet<UiCtlHideUi>(hdr);
            UiTimerSet(&button->m_countdown, -(int)UI_HIDE_UI_COUNTDOWN_SECONDS);
            SetCountdownLabel(button);
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
        }
        break;
    }
    case FRAME_MSG_TICK: {
        const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1);
        if (!step || !hdr->param || !*hdr->param)
            break;
        UiCtlHideUi* button = CtlInstanceGet<UiCtlHideUi>(hdr);
        bool changed = false;
        UiTimerAdvance(&button->m_countdown, step->step, &changed);
        if (changed)
            SetCountdownLabel(button);
        if (UiTimerGetSeconds(&button->m_countdown) >= 0) {
            FrameUnregisterMessage(hdr->frameId, FRAME_MSG_TICK);
            SetIdleLabel(hdr->frameId);
            if (button->m_interfaceShown) {
                button->m_interfaceShown = false;
                FrameShowInterface(false);
                FrameCursorSetVisible(false);
            }
        }
        break;
    }
    default:
        break;
    }
    return CtlInstanceDispatch(hdr, param1, param2);
}

unsigned UiCtlHideUiGetFrame() {
    return s_instance ? s_instance->m_frameId : 0;
}

bool UiCtlHideUiInterfaceShown() {
    return !s_instance || s_instance->m_interfaceShown;
}

// ---- placement frame ----

namespace {

const unsigned PLACE_LAYER_OUTLINE = 0x1;
const unsigned PLACE_LAYER_TITLE = 0x8;
const unsigned PLACE_TEXT_LAYER = 3;
const unsigned PLACE_TEXT_EFFECTS = 0x40;
const float PLACE_HANDLE_HALF = 4.0f;
const float PLACE_FRAME_OUTLINE_MIN_SQUARED = 64.0f;

// Frame key codes of the arrow keys.
enum : unsigned { KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31 };

struct PlaceState {
    bool m_waitingForClientPosition;
    uint32_t m_target;
    uint32_t m_pressedPart;
    uint32_t m_frame;
    uint32_t m_pref;
    PrefWindow m_saved;
};

unsigned Target(const PlaceState* s) {
    return FrameGetChild(FrameGetParentId(s->m_frame), s->m_target);
}

unsigned AnchorFlags(unsigned target, FramePointF position, FrameSizeF size, FrameSizeF parent) {
    return UiRectAnchorFlags(Coord2f{position.x, position.y}, Coord2f{size.w, size.h}, Coord2f{parent.w, parent.h},
                             FrameTestStyles(target, UI_CTL_PLACE_TARGET_STYLE_CENTERED) != 0);
}

void PlaceSetWaiting(PlaceState* s, bool waiting) {
    if (waiting == s->m_waitingForClientPosition)
        return;
    s->m_waitingForClientPosition = waiting;
    if (waiting)
        FrameRegisterMessage(s->m_frame, FRAME_MSG_TICK);
    else
        FrameUnregisterMessage(s->m_frame, FRAME_MSG_TICK);
}

// Puts the frame over its window once the window has a size.
void Sync(PlaceState* s) {
    bool placed = false;
    if (unsigned target = Target(s)) {
        FramePointF position;
        FrameSizeF size, parent;
        FrameGetViewport(target, &position, &size, &parent, nullptr);
        if (size.w > 0.0f || size.h > 0.0f) {
            FrameSetPlacementEx(s->m_frame, &position, &size, AnchorFlags(target, position, size, parent));
            placed = true;
        }
    }
    PlaceSetWaiting(s, !placed);
}

// The window's placement into its preference (the visible bit kept).
void Save(const PlaceState* s) {
    unsigned target = Target(s);
    if (!target)
        return;
    FramePlacement placement;
    FrameGetPosition(target, &placement);
    PrefWindowPosition position = {placement.flags, placement.p[0], placement.p[1], placement.p[2], placement.p[3]};
    PrefWindow record;
    PrefGetWindowPlacement(s->m_pref, &position, &record);
    PrefSetWindow(s->m_pref, &record);
}

void Nudge(PlaceState* s, unsigned key) {
    unsigned target = Target(s);
    if (!target)
        return;
    FramePointF position;
    FrameSizeF size, parent;
    FrameGetViewport(s->m_frame, &position, &size, &parent, nullptr);
    const float d = FrameGetPixelSize();
    switch (key) {
    case KEY_DOWN: position.y -= d; break;
    case KEY_LEFT: position.x -= d; break;
    case KEY_RIGHT: position.x += d; break;
    case KEY_UP: position.y += d; break;
    default: return;
    }
    const unsigned flags = AnchorFlags(target, position, size, parent);
    FrameSetPlacementEx(target, &position, &size, flags);
    FrameSetPlacementEx(s->m_frame, &position, &size, flags);
    Save(s);
}

// The window follows a drag or sizing of the frame, within its own limits.
void Follow(PlaceState* s, const FramePlacedRecord* placed) {
    unsigned target = Target(s);
    if (!target)
        return;
    // The window takes the proposed size down to its minimum size.  (Its
    // measured size is only what its content needs: a window with borders
    // measured that way would shrink to its borders.)
    const FrameSizeI minimum = FrameGetMinSize(target);
    const FrameSizeF dims = {placed->width > (float)minimum.w ? placed->width : (float)minimum.w,
                             placed->height > (float)minimum.h ? placed->height : (float)minimum.h};
    const unsigned part = s->m_pressedPart;
    FramePointF at;
    // Sizing from the left keeps the right edge; sizing from the top keeps
    // the bottom edge, anything else keeps the top edge.
    at.x = (part == FRAME_NC_TOP_LEFT || part == FRAME_NC_BOTTOM_LEFT || part == FRAME_NC_LEFT)
               ? placed->x + placed->width - dims.w
               : placed->x;
    at.y = (part == FRAME_NC_TOP_LEFT || part == FRAME_NC_TOP_RIGHT || part == FRAME_NC_TOP)
               ? placed->y
               : placed->y + placed->height - dims.h;
    const FrameSizeF parent = {placed->parentWidth, placed->parentHeight};
    FrameSetPlacementEx(target, &at, &dims, AnchorFlags(target, at, dims, parent));
    FrameInvalidateLayers(s->m_frame, PLACE_LAYER_OUTLINE);
}

void Outline(unsigned frameId, const FrameRectF& rect, uint32_t color) {
    FrameOutlineRecord record = {frameId, &rect, color, 0xFFFFFFFFu, 0, nullptr};
    FrameAddContentModelEx(&record);
}

void Draw(const PlaceState* s, const FrameContentRecord* content) {
    unsigned target = Target(s);
    if (!target)
        return;
    const FrameRectF r = {0.0f, 0.0f, content->width, content->height};
    FramePointF position;
    FrameSizeF size;
    FrameGetViewport(target, &position, &size, nullptr, nullptr);
    if (content->layerMask & PLACE_LAYER_OUTLINE) {
        const bool focused = FrameGetFocus() == s->m_frame;
        unsigned click = 0, track = 0;
        if (Frame* frame = FrameGetRecord(s->m_frame))
            FrameNonClientGetElements(frame, &click, &track);
        const uint32_t color = focused ? UI_CTL_PLACE_COLOR_FOCUS
                               : track  ? UI_CTL_PLACE_COLOR_HOVER
                                        : UI_CTL_PLACE_COLOR_IDLE;
        FramePointF at;
        FrameMapPoint(&at, FrameGetParentId(target), &position, s->m_frame);
        Outline(s->m_frame, FrameRectF{at.x, at.y, at.x + size.w, at.y + size.h}, color);
        const float dw = size.w - content->width, dh = size.h - content->height;
        if (dw * dw + dh * dh > PLACE_FRAME_OUTLINE_MIN_SQUARED)
            Outline(s->m_frame, r, UI_CTL_PLACE_COLOR_FRAME);
        if (focused) {
            const float rect[4] = {r.x0, r.y0, r.x1, r.y1};
            for (unsigned part = FRAME_NC_TOP_LEFT; part <= FRAME_NC_LEFT; ++part) {
                float h[4];
                UiCtlPlacePartRect(part, rect, h);
                Outline(s->m_frame, FrameRectF{h[0], h[1], h[2], h[3]}, color);
            }
        }
    }
    if (content->layerMask & PLACE_LAYER_TITLE) {
        const wchar_t* title = FrameGetTitle(target);
        if (title && *title) {
            const FrameRectF at = {r.x0 + 1.0f, r.y0 + 1.0f, r.x1 + 1.0f, r.y1 + 1.0f};
            FrameSetText(s->m_frame, title, (unsigned)wcslen(title), &at, 0, -1, PLACE_TEXT_EFFECTS,
                         UI_CTL_PLACE_COLOR_FOCUS, nullptr, nullptr, PLACE_TEXT_LAYER);
        }
    }
}

unsigned HitTest(const FrameHitRecord* hit) {
    const float rect[4] = {0.0f, 0.0f, hit->width, hit->height};
    for (unsigned part = FRAME_NC_TOP_LEFT; part <= FRAME_NC_LEFT; ++part) {
        float h[4];
        UiCtlPlacePartRect(part, rect, h);
        if (h[0] <= hit->x && hit->x < h[2] && h[1] <= hit->y && hit->y < h[3])
            return part;
    }
    if (0.0f <= hit->x && hit->x < hit->width && 0.0f <= hit->y && hit->y < hit->height)
        return FRAME_NC_TITLE;
    return FRAME_NC_NONE;
}

}  // namespace

void UiCtlPlacePartRect(unsigned part, const float rect[4], float out[4]) {
    const float x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    const float mx = (x0 + x1) / 2.0f, my = (y0 + y1) / 2.0f;
    float px, py;
    switch (part) {
    case FRAME_NC_TOP_LEFT: px = x0, py = y1; break;
    case FRAME_NC_TOP_RIGHT: px = x1, py = y1; break;
    case FRAME_NC_BOTTOM_RIGHT: px = x1, py = y0; break;
    case FRAME_NC_BOTTOM_LEFT: px = x0, py = y0; break;
    case FRAME_NC_TOP: px = mx, py = y1; break;
    case FRAME_NC_RIGHT: px = x1, py = my; break;
    case FRAME_NC_BOTTOM: px = mx, py = y0; break;
    case FRAME_NC_LEFT: px = x0, py = my; break;
    case FRAME_NC_TITLE:
        out[0] = x0, out[1] = y0, out[2] = x1, out[3] = y1;
        return;
    default:
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    out[0] = px - PLACE_HANDLE_HALF, out[1] = py - PLACE_HANDLE_HALF;
    out[2] = px + PLACE_HANDLE_HALF, out[3] = py + PLACE_HANDLE_HALF;
}

int UiCtlPlaceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PlaceState* s = hdr->param ? static_cast<PlaceState*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            if (query->styles)
                *query->styles |= UI_CTL_PLACE_STYLE_OVERLAY;
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_MSG(hdr->param && !*hdr->param, "!*hdr.param");
        void* const* createParam = reinterpret_cast<void* const*>(param1);
        const UiCtlPlaceParam* create = createParam ? static_cast<const UiCtlPlaceParam*>(*createParam) : nullptr;
        if (!hdr->param || *hdr->param || !create)
            break;
        s = static_cast<PlaceState*>(MemAlloc(sizeof(PlaceState), MEM_FLAG_ZERO, "qv\\ui\\uictlplace", __LINE__));
        s->m_frame = hdr->frameId;
        s->m_target = create->targetChildId;
        s->m_pref = create->windowPref;
        s->m_pressedPart = FRAME_NC_NONE;
        s->m_waitingForClientPosition = false;
        PrefGetWindow(s->m_pref, &s->m_saved);
        *hdr->param = s;
        Sync(s);
        FrameRegisterMessage(hdr->frameId, UI_MSG_CUSTOMIZE_ENDED);
        FrameRegisterMessage(hdr->frameId, UI_MSG_CUSTOMIZE_SHOW);
        FrameRegisterMessage(hdr->frameId, PREF_MSG_WINDOW_CHANGED);
        break;
    }
    case FRAME_MSG_CONTENT:
        if (s && param1)
            Draw(s, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_HIT_NONCLIENT:
        if (const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1))
            if (hit->element)
                *hit->element = HitTest(hit);
        return 1;
    case FRAME_MSG_KEY_DOWN:
        if (const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1))
            if (s)
                Nudge(s, key->key);
        break;
    case FRAME_MSG_KEY_FOCUS:
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_NONCLIENT: {
        const FrameNonClientRecord* nc = reinterpret_cast<const FrameNonClientRecord*>(param1);
        if (!s || !nc)
            break;
        if (nc->click)
            FrameSetFocus(hdr->frameId);
        if ((nc->flag & 1) && nc->click == FRAME_NC_TITLE && Target(s)) {
            // Back to the opening placement, but a window hidden meanwhile
            // stays hidden (and one shown stays shown).
            const bool visible = PrefGetWindowVisible(s->m_pref);
            PrefSetWindow(s->m_pref, &s->m_saved);
            PrefSetWindowVisible(s->m_pref, visible);
        }
        s->m_pressedPart = nc->click;
        FrameInvalidateLayers(hdr->frameId, PLACE_LAYER_OUTLINE);
        break;
    }
    case FRAME_MSG_PLACED:
        if (s && param1 && !s->m_waitingForClientPosition)
            Follow(s, reinterpret_cast<const FramePlacedRecord*>(param1));
        break;
    case FRAME_MSG_MOVE_END:
    case FRAME_MSG_SIZE_END:
        if (s) {
            Sync(s);
            Save(s);
        }
        break;
    case FRAME_MSG_TICK:
        if (s) {
            ASSERT_MSG(s->m_waitingForClientPosition, "m_waitingForClientPosition");
            if (s->m_waitingForClientPosition)
                Sync(s);
        }
        break;
    case PREF_MSG_WINDOW_CHANGED:
        // The window is about to be placed again; follow it on a tick.
        if (s && param1 == s->m_pref && !s->m_waitingForClientPosition)
            PlaceSetWaiting(s, true);
        break;
    case UI_MSG_CUSTOMIZE_ENDED:
        FrameDestroy(hdr->frameId);
        break;
    case UI_MSG_CUSTOMIZE_SHOW:
        FrameShow(hdr->frameId, param1 ? 1 : 0);
        break;
    case FRAME_MSG_DESTROY:
        if (s) {
            *hdr->param = nullptr;
            MemFree(s);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- place label ----

int UiCtlPlaceLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextProc);
        return 0;
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        FrameSetTextStyle(hdr->frameId, 3);
        return result;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}
