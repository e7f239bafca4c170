// Mouse dispatch: hit testing down the draw order, the mouse roles, button
// capture, drag and drop and the ephemeral frame.
#include "engine/frame/framemouse.h"

#include <math.h>
#include <new>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framereg.h"

namespace {

// Routes mouse events to frames and keeps the state that outlives one event in s_mouse. A press
// hit-tests the frames, moves the focus and links a button node to the focused frame; moves go to
// the frames holding such nodes, or to the focus when no button is down; a release frees the
// nodes. During a drag the same events steer a drop target instead. Frame procedures can destroy
// frames or change roles, so code that goes on after a message checks ids again. A change that may
// shift what lies under the mouse sets reevaluate, and FrameMouseUpdate then replays the last
// move.
struct DragState {
    bool active;
    unsigned button;
    unsigned mode;
    unsigned kind;
    void* data;
    bool ownsData;
};

// The role pointers hold no reference, so ReleaseRoles has to clear them before a frame goes away.
struct MouseState {
    Frame* focus = nullptr;
    Frame* nonclientFocus = nullptr;
    Frame* dragSource = nullptr;
    Frame* dragTarget = nullptr;
    Frame* ephemeral = nullptr;
    // A node sits in two lists at once, this one over all frames and the dispatch list of its
    // frame; FreeNode unlinks it from both.
    TList<FrameMouseButtonNode> nodes{LINK_OFFSET(FrameMouseButtonNode, globalLink)};
    DragState drag = {};
    // The answer of the drop target: it writes here through the pointer in its drag record, and
    // zero means refused.
    int dropResult = 0;
    // The infinite position stands for no move seen yet; FrameMouseHitTest finds nothing there.
    EventMouseRecord last = {EVENT_BUTTON_NONE, 0, INFINITY, INFINITY, 0, 0};
    bool reevaluate = false;
    // The pointer left the window: the last point is kept for the records
    // built from it, but nothing lies under it until the next move.
    bool outside = false;
    // While the source hears the end of a drag that was dropped where no
    // frame takes drops (a cancelled drag and a refused drop also end with
    // result 0).
    bool droppedOnNothing = false;
};

MouseState s_mouse;

// The pointer may already dangle: it is compared and not read. The id is what proves the frame
// still exists, so take it before sending a message.
bool MouseAlive(const Frame* frame, unsigned frameId) {
    return frameId && FrameFind(frameId) == frame;
}

// Rectangles of a frame on the screen.
const FrameRectF& FrameRectOf(const Frame* frame) {
    return frame->m_rect.m_frameRect;
}
const FrameRectF& ClientRectOf(const Frame* frame) {
    return frame->m_rect.m_clientRect;
}
// The area a frame's children are hit in: its clip rectangle snapped
// outward to the pixel grid, as it is drawn.
FrameRectF ClipRectOf(const Frame* frame) {
    return FrameRectSnapOutward(frame->m_rect.m_clipRect);
}

// Root size {W, H}: the mouse's 0..1 coordinates are scaled by it.
void RootSize(float* width, float* height) {
    FrameSizeF size = FrameGetRootSize();
    *width = size.w;
    *height = size.h;
}

// The low edges belong to the rectangle and the high edges do not, so a point on the border
// between two neighbours hits just one of them.
bool Contains(const FrameRectF& rect, float x, float y) {
    return rect.x0 <= x && x < rect.x1 && rect.y0 <= y && y < rect.y1;
}

// A frame counts as inside itself.
bool IsInside(const Frame* frame, const Frame* ancestor) {
    for (const Frame* f = frame; f; f = f->Parent()) {
        if (f == ancestor)
            return true;
    }
    return false;
}

// Other buttons give 0, a mask that rules out no frame in FrameMouseHitTest.
unsigned ButtonMask(unsigned button) {
    return button < 3 ? 1u << button : 0;
}

bool ReadRecord(const EventHdr& hdr, const void* data, EventMouseRecord* record) {
    // Longer data is accepted and its tail ignored; short data is dropped before anything is read
    // from it.
    if (!data || hdr.bytes < sizeof(EventMouseRecord)) {
        LogMsg(LOG_SEVERITY_WARNING, "frame mouse: event %u with %u bytes dropped", hdr.id, hdr.bytes);
        return false;
    }
    memcpy(record, data, sizeof(*record));
    return true;
}

// Point of an event in frame units.
void EventPoint(const EventMouseRecord& evt, float* x, float* y) {
    float width, height;
    RootSize(&width, &height);
    *x = evt.x * width;
    *y = evt.y * height;
}

// A screen point relative to the frame's client origin (normalised to -1..1
// across the client rectangle for frames with style 0x40).
void ClientPoint(const Frame* frame, float x, float y, float* outX, float* outY) {
    const FrameRectF& client = ClientRectOf(frame);
    *outX = x - client.x0;
    *outY = y - client.y0;
    // For a client area from 100 to 300, x = 150 gives 50 / 200 * 2 - 1 = -0.5. An area without
    // width or height gives 0, which avoids the division.
    if (frame->m_styles & FRAME_STYLE_CLIP) {
        float w = client.x1 - client.x0;
        float h = client.y1 - client.y0;
        *outX = w > 0.0f ? *outX / w * 2.0f - 1.0f : 0.0f;
        *outY = h > 0.0f ? *outY / h * 2.0f - 1.0f : 0.0f;
    }
}

// The button state is taken from the frame's own captures, not from the event, so it shows the
// buttons this frame holds at the moment of the call.
FrameMouseRecord MouseRecord(const Frame* frame, const EventMouseRecord& evt, unsigned button, bool over) {
    FrameMouseRecord record;
    record.button = button;
    record.flag = evt.second & 1;
    float x, y;
    EventPoint(evt, &x, &y);
    ClientPoint(frame, x, y, &record.x, &record.y);
    record.over = over ? 1 : 0;
    record.buttonState = frame->m_mouse.m_buttonState;
    record.modifiers = evt.modifiers;
    return record;
}

int SendMouse(Frame* frame, unsigned msgId, const FrameMouseRecord& record) {
    return FrameSendInternal(frame, msgId, reinterpret_cast<uintptr_t>(&record), 0);
}

// Hit test of one frame.
unsigned TestFrame(Frame* frame, float x, float y) {
    Frame* parent = frame->Parent();
    // Children are cut off by the parent's clip rectangle; popups and overlays may be hit outside
    // it.
    if (parent && !(frame->m_styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))) {
        if (!Contains(ClipRectOf(parent), x, y))
            return 0;
    }
    unsigned frameId = frame->Id();
    const FrameRectF& rect = FrameRectOf(frame);
    // The frame gets a default answer, 1 inside its rectangle and 0 outside, and may overwrite it
    // through the pointer. It is asked even when the point is outside, so it can claim points
    // beyond its rectangle.
    unsigned element = Contains(rect, x, y) ? 1 : 0;
    FrameHitRecord hit = {x - rect.x0, y - rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0, &element};
    FrameSendInternal(frame, FRAME_MSG_HIT_NONCLIENT, reinterpret_cast<uintptr_t>(&hit), 0);
    if (!MouseAlive(frame, frameId))
        return 0;
    // The client is asked for element 1 alone. It can still turn the hit down by writing 0, or
    // name another element.
    if (element == 1) {
        const FrameRectF& client = ClientRectOf(frame);
        hit = FrameHitRecord{x - client.x0, y - client.y0, client.x1 - client.x0, client.y1 - client.y0, &element};
        FrameSendInternal(frame, FRAME_MSG_HIT_CLIENT, reinterpret_cast<uintptr_t>(&hit), 0);
        if (!MouseAlive(frame, frameId))
            return 0;
    }
    return element;
}

// Sets a role that carries a state bit and a message (mouse focus, drag
// target).
void SetRole(Frame** role, Frame* next, unsigned bit, unsigned msgId) {
    if (*role == next) {
        AssertFail("currFocus[0] != nextFocus", __FILE__, __LINE__);
        return;
    }
    Frame* old = *role;
    unsigned oldId = old ? old->Id() : 0;
    unsigned nextId = next ? next->Id() : 0;
    *role = nullptr;
    if (old) {
        FrameStateChange(old, 0, bit, 0);
        if (MouseAlive(old, oldId))
            FrameSendInternal(old, msgId, 0, 0);
        // A frame that died while losing the role is reported as 0 in the broadcast below.
        if (!MouseAlive(old, oldId))
            oldId = 0;
    }
    // If a procedure run for the old holder gave the role to another frame, that choice stands.
    if (next && MouseAlive(next, nextId) && !*role) {
        *role = next;
        FrameStateChange(next, bit, 0, 0);
        if (MouseAlive(next, nextId))
            FrameSendInternal(next, msgId, 1, 0);
    }
    if (role == &s_mouse.focus) {
        // The focus is read again, since the messages above may have changed it or destroyed next.
        FrameMouseFocusRecord record = {s_mouse.focus ? s_mouse.focus->Id() : 0, oldId};
        FrameBroadcastInternal(FRAME_MSG_MOUSE_FOCUS, reinterpret_cast<uintptr_t>(&record), 0);
        FrameCursorActivate(s_mouse.focus);
    }
}

void MouseSetFocus(Frame* next) {
    if (s_mouse.focus != next)
        SetRole(&s_mouse.focus, next, FRAME_STATE_MOUSE_FOCUS, FRAME_MSG_MOUSE_OVER);
}

void SetDragTarget(Frame* next) {
    if (s_mouse.dragTarget != next)
        SetRole(&s_mouse.dragTarget, next, FRAME_STATE_DRAG_TARGET, FRAME_MSG_DRAG_TARGET);
}

void SetNonClientFocus(Frame* next) {
    if (s_mouse.nonclientFocus == next)
        return;
    Frame* old = s_mouse.nonclientFocus;
    // Cleared before the old frame is told, so a nested call does not end it a second time.
    s_mouse.nonclientFocus = nullptr;
    if (old)
        FrameNonClientEnd(old);
    s_mouse.nonclientFocus = next;
}

// Button-down step 5 and the move without buttons: the frame under the
// mouse becomes the non-client focus, and the mouse focus when its client
// area was hit.
void UpdateFocus(Frame* hit, unsigned element) {
    SetNonClientFocus(hit);
    // A hit on any element but 1 takes the mouse focus away, though the frame still becomes the
    // non-client focus.
    MouseSetFocus(hit && element == 1 ? hit : nullptr);
}

// The meaning of dropResult depends on the message: SendDragOver passes the address of
// s_mouse.dropResult for the target to write, while the source gets the plain value.
FrameDragRecord DragRecord(const Frame* frame, const EventMouseRecord& evt, intptr_t dropResult) {
    FrameDragRecord record;
    float x, y;
    EventPoint(evt, &x, &y);
    ClientPoint(frame, x, y, &record.x, &record.y);
    record.kind = s_mouse.drag.kind;
    record.data = s_mouse.drag.data;
    record.dropResult = dropResult;
    record.modifiers = evt.modifiers;
    record.flag = evt.second & 1;
    return record;
}

void SendDragOver(Frame* target, const EventMouseRecord& evt, unsigned msgId) {
    FrameDragRecord record = DragRecord(target, evt, reinterpret_cast<intptr_t>(&s_mouse.dropResult));
    FrameSendInternal(target, msgId, reinterpret_cast<uintptr_t>(&record), 0);
}

void EndDrag() {
    // Works on a copy, because the source may start a new drag while it hears the end of this one.
    DragState drag = s_mouse.drag;
    Frame* source = s_mouse.dragSource;
    // Must be cleared before the message: FrameDragStart called from the source's procedure would
    // otherwise end the same drag again.
    s_mouse.drag.active = false;
    if (source) {
        FrameDragRecord record = DragRecord(source, s_mouse.last, s_mouse.dropResult);
        record.kind = drag.kind;
        record.data = drag.data;
        FrameSendInternal(source, FRAME_MSG_DRAG_END, reinterpret_cast<uintptr_t>(&record), 0);
    }
    // Freed after the source has been told, so the data pointer in its record is good for the
    // length of that message and no longer.
    if (drag.ownsData && drag.data) {
        FREE(drag.data);
        if (s_mouse.drag.data == drag.data)
            s_mouse.drag.data = nullptr;
    }
    // Left alone when the procedure started a new drag, which has set its own source.
    if (s_mouse.dragSource == source && !s_mouse.drag.active)
        s_mouse.dragSource = nullptr;
    FrameCursorActivate(s_mouse.focus);
    SetDragTarget(nullptr);
    s_mouse.reevaluate = true;
}

// A press or release during a drag: true when it dropped.
bool DropCheck(const EventMouseRecord& evt) {
    bool held = (evt.buttonState >> s_mouse.drag.button) & 1;
    // Bit 0 of the mode picks the trigger: set, the drag drops when its button goes down; clear,
    // when the button comes up. Events of another button leave the drag running.
    bool drop = (s_mouse.drag.mode & 1) ? held : !held;
    if (!drop)
        return false;
    s_mouse.dropResult = 0;
    if (Frame* target = s_mouse.dragTarget) {
        unsigned targetId = target->Id();
        // The target is asked once more at the final point, since its last answer may belong to an
        // earlier position. The drop follows if that answer is not zero and the target survived
        // giving it.
        SendDragOver(target, evt, FRAME_MSG_DRAG_OVER);
        if (s_mouse.dropResult && MouseAlive(target, targetId))
            SendDragOver(target, evt, FRAME_MSG_DROP);
    }
    // A procedure may have ended the drag already.
    if (s_mouse.drag.active) {
        s_mouse.droppedOnNothing = !s_mouse.dragTarget;
        EndDrag();
        s_mouse.droppedOnNothing = false;
    }
    return true;
}

// Unlinks and frees a button node and clears its bit on the frame; false
// when the frame did not hold the button.
bool FreeNode(FrameMouseButtonNode* node) {
    Frame* frame = node->frame;
    unsigned bit = 1u << node->button;
    frame->m_mouse.m_dispatchList.GetLink(node)->Unlink();
    s_mouse.nodes.GetLink(node)->Unlink();
    node->~FrameMouseButtonNode();
    FREE(node);
    if (!(frame->m_mouse.m_buttonState & bit)) {
        AssertFail("m_buttonState & (1 << evt.button)", __FILE__, __LINE__);
        return false;
    }
    frame->m_mouse.m_buttonState &= ~bit;
    return true;
}

// The button must be below 32 for the shift; FrameMouseOnButtonDown sees to that. Node and state
// bit are set before the message, so the procedure already finds the button held.
void Capture(Frame* frame, const EventMouseRecord& evt) {
    unsigned frameId = frame->Id();
    unsigned bit = 1u << evt.button;
    // A release the window never saw (focus taken while held) leaves the
    // button captured: it is not captured twice.
    if (!(frame->m_mouse.m_buttonState & bit)) {
        void* mem = ALLOC(sizeof(FrameMouseButtonNode), 0);
        if (!mem)
            return;
        FrameMouseButtonNode* node = new (mem) FrameMouseButtonNode;
        node->button = evt.button;
        node->frame = frame;
        s_mouse.nodes.Link(node);
        frame->m_mouse.m_dispatchList.Link(node);
        frame->m_mouse.m_buttonState |= bit;
    }
    FrameMouseRecord record = MouseRecord(frame, evt, evt.button, true);
    SendMouse(frame, FRAME_MSG_BUTTON_DOWN, record);
    if (MouseAlive(frame, frameId))
        FrameNotifyInternal(frame, FRAME_NOTIFY_MOUSE, reinterpret_cast<uintptr_t>(&record), 0);
}

// Ids of the frames that captured one of the held buttons, once each.
void CapturingFrames(unsigned held, TArray<unsigned>* ids) {
    for (FrameMouseButtonNode* node = s_mouse.nodes.Head(); node; node = s_mouse.nodes.Next(node)) {
        if (!((held >> node->button) & 1))
            continue;
        unsigned frameId = node->frame->Id();
        bool seen = false;
        for (unsigned i = 0; i < ids->Count() && !seen; ++i)
            seen = (*ids)[i] == frameId;
        if (!seen)
            ids->Add(frameId);
    }
}

Frame* EnabledOrNone(Frame* frame) {
    return frame && FrameStateIsEnabled(frame) ? frame : nullptr;
}

void Reevaluate(const EventMouseRecord& evt) {
    // Cleared at the start, so a request made by a procedure during this run stays set for the
    // next update.
    s_mouse.reevaluate = false;
    unsigned element = 0;
    if (s_mouse.drag.active) {
        Frame* hit = s_mouse.outside ? nullptr : FrameMouseHitTest(FRAME_MOUSE_DROP, evt.x, evt.y, &element);
        // Tips get the frame before the enabled test, so a disabled frame can still own one.
        FrameTipSetOwner(hit);
        hit = EnabledOrNone(hit);
        SetDragTarget(hit);
        s_mouse.dropResult = 0;
        if (s_mouse.dragTarget)
            SendDragOver(s_mouse.dragTarget, evt, FRAME_MSG_DRAG_OVER);
        // The target's procedure may have ended the drag or changed its source, so both are read
        // again. The source hears the target's fresh answer.
        if (s_mouse.drag.active && s_mouse.dragSource) {
            Frame* source = s_mouse.dragSource;
            FrameDragRecord record = DragRecord(source, evt, s_mouse.dropResult);
            FrameSendInternal(source, FRAME_MSG_DRAG_MOVE, reinterpret_cast<uintptr_t>(&record), 0);
        }
        return;
    }

    Frame* hit = s_mouse.outside ? nullptr : FrameMouseHitTest(FRAME_MOUSE_HOVER, evt.x, evt.y, &element);
    FrameTipSetOwner(hit);
    hit = EnabledOrNone(hit);
    unsigned hitId = hit ? hit->Id() : 0;
    // With a button down the focus stays put and the capturing frames hear the move wherever the
    // mouse is; over tells them whether it is on them.
    if (evt.buttonState) {
        TArray<unsigned> ids;
        CapturingFrames(evt.buttonState, &ids);
        for (unsigned i = 0; i < ids.Count(); ++i) {
            Frame* frame = FrameFind(ids[i]);
            if (frame)
                SendMouse(frame, FRAME_MSG_MOUSE_MOVE, MouseRecord(frame, evt, evt.button, ids[i] == hitId));
        }
    } else {
        UpdateFocus(hit, element);
        if (Frame* focus = s_mouse.focus)
            SendMouse(focus, FRAME_MSG_MOUSE_MOVE, MouseRecord(focus, evt, evt.button, true));
    }
    if (Frame* nonclient = s_mouse.nonclientFocus) {
        // Looked up by id, as the messages above may have destroyed the hit frame. The element is
        // 0 when the mouse is over another frame.
        bool over = hitId && FrameFind(hitId) == nonclient;
        FrameNonClientMove(nonclient, evt, over ? element : 0);
    }
}

// Serves both destruction and disabling. A captured button gets its release message, so the frame
// is not left believing that it is held.
void ReleaseRoles(Frame* frame, bool destroying) {
    unsigned frameId = frame->Id();
    // The head is read anew each time, since the release message can change the list.
    while (FrameMouseButtonNode* node = frame->m_mouse.m_dispatchList.Head()) {
        unsigned button = node->button;
        FreeNode(node);
        // No event is at hand, so the position comes from the last move. The node is already
        // freed, and the record's button state no longer contains the button.
        FrameMouseRecord record = MouseRecord(frame, s_mouse.last, button, false);
        SendMouse(frame, FRAME_MSG_BUTTON_UP, record);
        // While destroying, the loop goes on without this check, so the nodes are freed whatever
        // the id lookup says.
        if (!destroying && !MouseAlive(frame, frameId))
            return;
    }
    if (s_mouse.dragSource == frame && s_mouse.drag.active) {
        s_mouse.dropResult = 0;
        EndDrag();
        // A source destroyed during its drag never hears the drag end (its
        // classes are gone): the frame that followed the cursor goes with
        // it, or it would stay on screen and refuse the next drag its own.
        if (destroying)
            FrameDragDestroyFrame();
    }
    if (s_mouse.dragSource == frame)
        s_mouse.dragSource = nullptr;
    if (s_mouse.dragTarget == frame)
        SetDragTarget(nullptr);
    if (s_mouse.focus == frame)
        MouseSetFocus(nullptr);
    if (s_mouse.nonclientFocus == frame)
        SetNonClientFocus(nullptr);
    if (destroying && s_mouse.ephemeral == frame) {
        // The role moves up to the nearest ancestor with the ephemeral style, so closing an inner
        // frame leaves the outer one in charge. It becomes null when there is none.
        Frame* next = frame->Parent();
        while (next && !(next->m_styles & FRAME_STYLE_EPHEMERAL))
            next = next->Parent();
        s_mouse.ephemeral = next;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame part
// ---------------------------------------------------------------------------

void FrameMouseConstruct(FrameMouse* mouse) {
    mouse->m_buttonState = 0;
    mouse->m_mouseFlags = FRAME_MOUSE_FLAGS_INITIAL;
    mouse->m_dispatchList.SetLinkOffset(LINK_OFFSET(FrameMouseButtonNode, frameLink));
}

// Checks that ReleaseRoles has done its work. The roles are compared by the address of the frame's
// mouse part, as no frame pointer is passed in.
void FrameMouseDestruct(FrameMouse* mouse) {
    if (mouse->m_dispatchList.Head())
        AssertFail("!m_dispatchList.Head()", __FILE__, __LINE__);
    if (mouse->m_buttonState)
        AssertFail("!m_buttonState", __FILE__, __LINE__);
    struct Role {
        Frame* frame;
        const char* text;
    };
    const Role roles[] = {
        {s_mouse.dragSource, "Frame::FromMouse(this) != s_dragSource"},
        {s_mouse.dragTarget, "Frame::FromMouse(this) != s_dragTarget"},
        {s_mouse.ephemeral, "Frame::FromMouse(this) != s_ephemeral"},
        {s_mouse.focus, "Frame::FromMouse(this) != s_focus"},
        {s_mouse.nonclientFocus, "Frame::FromMouse(this) != s_nonclientFocus"},
    };
    for (const Role& role : roles) {
        if (role.frame && &role.frame->m_mouse == mouse)
            AssertFail(role.text, __FILE__, __LINE__);
    }
}

void FrameMouseReleaseRoles(Frame* frame) {
    ReleaseRoles(frame, true);
}

// state holds the new bits and changed the ones that flipped, so roles are released when a created
// frame becomes disabled, not when it is enabled again.
void FrameMouseStateChanged(Frame* frame, unsigned state, unsigned changed) {
    if (changed & FRAME_STATE_HIDING)
        s_mouse.reevaluate = true;
    if ((changed & FRAME_STATE_DISABLED) && (state & FRAME_STATE_DISABLED) &&
        frame->state.Test(FRAME_STATE_CREATED))
        ReleaseRoles(frame, false);
}

void FrameMouseClassPushed(Frame* frame) {
    if (!(frame->m_styles & FRAME_STYLE_EPHEMERAL) || s_mouse.ephemeral == frame)
        return;
    unsigned frameId = frame->Id();
    Frame* old = s_mouse.ephemeral;
    s_mouse.ephemeral = frame;
    // An ephemeral frame opened inside the old one leaves it alive, so nested ones can stack; one
    // opened elsewhere replaces it.
    if (old && !IsInside(frame, old))
        FrameDestroy(old->Id());
    // Destroying the old frame passed the role to its ancestor.
    if (MouseAlive(frame, frameId))
        s_mouse.ephemeral = frame;
}

// The result tells whether the key was used up. One press ends one thing: a running drag goes
// first, and the ephemeral frame stays for the next press.
bool FrameMouseTakeKey(unsigned key) {
    if (key != FRAME_KEY_ESCAPE)
        return false;
    if (s_mouse.drag.active) {
        s_mouse.dropResult = 0;
        EndDrag();
        return true;
    }
    if (s_mouse.ephemeral) {
        FrameDestroy(s_mouse.ephemeral->Id());
        return true;
    }
    return false;
}

void FrameMouseInvalidate() {
    s_mouse.reevaluate = true;
}

// Does nothing unless something asked for it, so several changes between two updates cost one hit
// test.
void FrameMouseUpdate() {
    if (s_mouse.reevaluate)
        Reevaluate(s_mouse.last);
}

Frame* FrameMouseGetDragFrame() {
    return FrameCursorGetDragFrame();
}

void FrameMouseReset() {
    // Comes first, because ending a drag sets reevaluate, which is cleared below.
    FrameDragCancel();
    s_mouse.last = EventMouseRecord{EVENT_BUTTON_NONE, 0, INFINITY, INFINITY, 0, 0};
    s_mouse.reevaluate = false;
    s_mouse.outside = false;
    s_mouse.dropResult = 0;
    s_mouse.droppedOnNothing = false;
}

// Takes the 0 to 1 window position and returns the topmost frame that accepts it, with the hit
// element, or null with element 0.
Frame* FrameMouseHitTest(unsigned mask, float x, float y, unsigned* element) {
    *element = 0;
    if (!isfinite(x) || !isfinite(y))
        return nullptr;
    float width, height;
    RootSize(&width, &height);
    x *= width;
    y *= height;
    // Procedures run during the walk: keep ids, not the order itself.
    unsigned count = 0;
    Frame** order = FrameCacheGetOrder(&count);
    TArray<unsigned> ids;
    for (unsigned i = 0; i < count; ++i)
        ids.Add(order[i]->Id());
    // From the last drawn to the first, so the frame on top is asked first. Frames destroyed
    // during the walk are skipped by the lookup.
    for (unsigned i = ids.Count(); i-- > 0;) {
        Frame* frame = FrameFind(ids[i]);
        if (!frame)
            continue;
        // The frame must have each bit of the mask, not just one of them.
        if ((frame->m_mouse.m_mouseFlags & mask) == mask) {
            unsigned hit = TestFrame(frame, x, y);
            if (hit && FrameFind(ids[i]) == frame) {
                *element = hit;
                return frame;
            }
        }
        // A modal frame ends the walk whether or not it was hit, so nothing drawn before it can be
        // reached. It is checked after its own test and can be hit itself.
        if (FrameFind(ids[i]) == frame && (frame->m_styles & FRAME_STYLE_MODAL))
            break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Mouse events
// ---------------------------------------------------------------------------

void FrameMouseOnButtonDown(const EventHdr& hdr, const void* data) {
    EventMouseRecord evt;
    if (!ReadRecord(hdr, data, &evt))
        return;
    // These two buttons are handled as keys and take no part in hit tests, capture or drags.
    if (evt.button == 3 || evt.button == 4) {
        FrameKeyPress(evt.button + FRAME_KEY_BUTTON_BASE, 0, evt.modifiers);
        return;
    }
    // Buttons index the bits of a 32-bit mask, and a shift by 32 or more is undefined.
    if (evt.button >= 32) {
        LogMsg(LOG_SEVERITY_WARNING, "frame mouse: press of button %u dropped", evt.button);
        return;
    }
    s_mouse.outside = false;
    // A press that drops the drag is used up and does not also click what lies below.
    if (s_mouse.drag.active && DropCheck(evt))
        return;

    unsigned element = 0;
    Frame* hit = FrameMouseHitTest(ButtonMask(evt.button), evt.x, evt.y, &element);
    unsigned hitId = hit ? hit->Id() : 0;
    if (hit) {
        FrameActivatePopup(hitId);
        // Activation runs frame code, so the frame is looked up again before use.
        hit = FrameFind(hitId);
        if (!hit)
            element = 0;
    }
    if (Frame* ephemeral = s_mouse.ephemeral) {
        // A press on the direct parent keeps the ephemeral frame, leaving the parent to decide
        // about it. A press elsewhere outside, or on nothing, closes it.
        bool keep = hit && (IsInside(hit, ephemeral) || hit == ephemeral->Parent());
        if (!keep) {
            FrameDestroy(ephemeral->Id());
            // The hit frame may have gone together with the ephemeral one.
            hit = hitId ? FrameFind(hitId) : nullptr;
            if (!hit)
                element = 0;
        }
    }
    // True for the first button alone. Pressing button 1 while 0 is held gives a state of 3, not
    // 2, so the focus stays and captures the second button as well.
    if (evt.buttonState == (1u << evt.button))
        UpdateFocus(EnabledOrNone(hit), element);
    if (Frame* focus = s_mouse.focus)
        Capture(focus, evt);
    if (Frame* nonclient = s_mouse.nonclientFocus)
        FrameNonClientPress(nonclient, evt, element);
}

void FrameMouseOnMove(const EventHdr& hdr, const void* data) {
    EventMouseRecord evt;
    if (!ReadRecord(hdr, data, &evt))
        return;
    FrameCursorMoved(evt.x, evt.y);
    // Stored before Reevaluate, because ending a drag or releasing a role builds its records from
    // this event.
    s_mouse.last = evt;
    s_mouse.outside = false;
    Reevaluate(evt);
}

void FrameMouseOnButtonUp(const EventHdr& hdr, const void* data) {
    EventMouseRecord evt;
    if (!ReadRecord(hdr, data, &evt))
        return;
    s_mouse.dropResult = 0;
    if (evt.button == 3 || evt.button == 4) {
        FrameKeyRelease(evt.button + FRAME_KEY_BUTTON_BASE, 0, evt.modifiers);
        return;
    }
    if (evt.button >= 32) {
        LogMsg(LOG_SEVERITY_WARNING, "frame mouse: release of button %u dropped", evt.button);
        return;
    }
    // The result is ignored: buttons captured before the drag still need their release below.
    if (s_mouse.drag.active)
        DropCheck(evt);

    unsigned element = 0;
    Frame* hit = FrameMouseHitTest(ButtonMask(evt.button), evt.x, evt.y, &element);
    unsigned hitId = hit ? hit->Id() : 0;
    if (Frame* nonclient = s_mouse.nonclientFocus)
        FrameNonClientRelease(nonclient, evt, nonclient == hit ? element : 0);

    // The search starts over after each message, since a procedure may have changed the list. It
    // ends because each pass frees a node.
    for (;;) {
        FrameMouseButtonNode* node = s_mouse.nodes.Head();
        while (node && node->button != evt.button)
            node = s_mouse.nodes.Next(node);
        if (!node)
            break;
        Frame* frame = node->frame;
        if (!FreeNode(node))
            continue;
        // Safe to read the frame here, as no message has gone out since the node was found;
        // afterwards it is not touched.
        bool over = hitId && frame->Id() == hitId;
        SendMouse(frame, FRAME_MSG_BUTTON_UP, MouseRecord(frame, evt, evt.button, over));
    }
}

void FrameMouseOnWheel(const EventHdr& hdr, const void* data) {
    EventMouseRecord evt;
    if (!ReadRecord(hdr, data, &evt))
        return;
    unsigned element = 0;
    Frame* hit = EnabledOrNone(FrameMouseHitTest(FRAME_MOUSE_WHEEL, evt.x, evt.y, &element));
    if (hit)
        SendMouse(hit, FRAME_MSG_WHEEL, MouseRecord(hit, evt, evt.button, true));
}

void FrameMouseOnDelta(const EventHdr& hdr, const void* data) {
    EventMouseRecord evt;
    if (!ReadRecord(hdr, data, &evt))
        return;
    // Relative motion goes to capturing frames, so without a held button there is nobody to
    // receive it.
    if (!evt.buttonState) {
        LogMsg(LOG_SEVERITY_WARNING, "frame mouse: relative motion without a held button dropped");
        return;
    }
    float width, height;
    RootSize(&width, &height);
    TArray<unsigned> ids;
    CapturingFrames(evt.buttonState, &ids);
    for (unsigned i = 0; i < ids.Count(); ++i) {
        Frame* frame = FrameFind(ids[i]);
        if (!frame)
            continue;
        FrameMouseRecord record = MouseRecord(frame, evt, evt.button, false);
        // The event carries a distance here, not a point, so it is scaled to frame units without
        // subtracting the client origin.
        record.x = evt.x * width;
        record.y = evt.y * height;
        SendMouse(frame, FRAME_MSG_MOUSE_DELTA, record);
    }
}

void FrameMouseOnLeave(const EventHdr&, const void*) {
    s_mouse.outside = true;
    MouseSetFocus(nullptr);
}

// ---------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------

unsigned FrameSetMouseFlags(unsigned frameId, unsigned set, unsigned clear) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return 0;
    // Bits in set win over the same bits in clear: flags of 5 with set 2 and clear 3 become 6.
    frame->m_mouse.m_mouseFlags = set | (frame->m_mouse.m_mouseFlags & ~clear);
    s_mouse.reevaluate = true;
    return frame->m_mouse.m_mouseFlags;
}

unsigned FrameGetMouseFrame() {
    return s_mouse.focus ? s_mouse.focus->Id() : 0;
}

void FrameDragStart(unsigned sourceFrameId, unsigned dragButton, unsigned mode, unsigned dragKind,
                    const void* data, unsigned dataSize) {
    if (!sourceFrameId) {
        AssertFail("sourceFrameId", __FILE__, __LINE__);
        return;
    }
    Frame* source = FrameFind(sourceFrameId);
    if (!source) {
        AssertFail("sourceFrame", __FILE__, __LINE__);
        return;
    }
    if (dragButton >= 32) {
        AssertFail("dragButton < 32", __FILE__, __LINE__);
        return;
    }
    // A running drag ends with result 0 first. Its source hears about it and may destroy the new
    // source, hence the check.
    if (s_mouse.drag.active) {
        s_mouse.dropResult = 0;
        EndDrag();
        if (!MouseAlive(source, sourceFrameId))
            return;
    }
    void* copy = const_cast<void*>(data);
    // With a size the drag owns a copy, filled with zeros if data is null. With size 0 the pointer
    // itself is passed along and not freed, so the caller must keep its target valid until the
    // drag ends.
    if (dataSize) {
        copy = ALLOC(dataSize, 0);
        if (!copy)
            return;
        if (data)
            memcpy(copy, data, dataSize);
        else
            memset(copy, 0, dataSize);
    }
    s_mouse.drag = DragState{true, dragButton, mode, dragKind, copy, dataSize != 0};
    s_mouse.dragSource = source;
    s_mouse.dropResult = -1;
    MouseSetFocus(source);
    // Finds the target under the last known point at once, without waiting for the mouse to move.
    Reevaluate(s_mouse.last);
}

void FrameDragCancel() {
    if (!s_mouse.drag.active)
        return;
    s_mouse.dropResult = 0;
    EndDrag();
}

// True just while the source hears the end of such a drag; DropCheck clears it right after
// EndDrag, so ask from within that message.
bool FrameDragDroppedOnNothing() {
    return s_mouse.droppedOnNothing;
}

// Gives 1 while a drag is running and 0 otherwise; nothing is counted up.
unsigned FrameGetGlobalCounter() {
    return s_mouse.drag.active ? 1 : 0;
}
