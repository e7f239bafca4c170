// Frames: the elements of the user interface.
//
// Code outside the frame system names frames by 32-bit ids and calls the
// functions below; records stay inside the frame system.  Id 0 is no frame
// (the root frame where a parent is expected); the root frame is id 1.
// Every frame behaves through a chain of frame procedures (its classes):
// messages go to the most derived class first, and a class passes what it
// does not handle down with FrameDefProc.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Frame messages below FRAME_MSG_EX belong to the frame system.
enum : unsigned {
    FRAME_MSG_DRAW_ELEMENT = 1,
    FRAME_MSG_POPUP_ACTIVE = 2,
    FRAME_MSG_CHAR = 3,
    FRAME_MSG_CLASS_QUERY = 4,
    FRAME_MSG_CLASS_REGISTERED = 5,
    FRAME_MSG_CLASS_RELEASED = 6,
    FRAME_MSG_CLOSE_QUERY = 7,
    FRAME_MSG_CONTENT = 8,
    FRAME_MSG_CREATE = 9,
    FRAME_MSG_CREATED = 10,
    FRAME_MSG_DESTROY = 11,
    FRAME_MSG_ENABLED = 12,
    FRAME_MSG_OPACITY = 33,             // &v (f32), to frames with state 0x400
    FRAME_MSG_NOTIFY_CHILD = 46,
    FRAME_MSG_NOTIFY_SELF = 47,
    FRAME_MSG_SHOWN = 50,
    FRAME_MSG_TEXT_STYLE = 53,
    FRAME_MSG_TIMER = 55,
    FRAME_MSG_TIME_STEP = 60,
    FRAME_MSG_TICK = 61,
    FRAME_MSG_IME_STATE = 62,
    FRAME_MSG_KEY_REMAP = 63,
    FRAME_MSG_LANGUAGE = 64,
    FRAME_MSG_MOUSE_FOCUS = 65,
    FRAME_MSG_CLIENT_EVENT = 66,
    FRAME_MSG_RENDER = 67,
    FRAME_MSG_AFTER_RENDER = 68,
    FRAME_MSG_BUFFER_SIZE = 69,
    FRAME_MSG_EX = 70,
};

// Notification ids; 1-5 are the frame system's, controls start at
// FRAME_NOTIFY_EX.
enum : unsigned {
    FRAME_NOTIFY_CLOSE = 1,
    FRAME_NOTIFY_CREATED = 2,
    FRAME_NOTIFY_DESTROYED = 3,
    FRAME_NOTIFY_LAYOUT = 4,
    FRAME_NOTIFY_MOUSE = 5,
    FRAME_NOTIFY_EX = 6,
};

// State bits.
enum : unsigned {
    FRAME_STATE_CLIP = 0x1,
    FRAME_STATE_OUTSIDE_CLIP = 0x2,
    FRAME_STATE_CREATED = 0x4,
    FRAME_STATE_DESTROYING = 0x8,
    FRAME_STATE_DISABLED = 0x10,
    FRAME_STATE_KEY_FOCUS = 0x20,
    FRAME_STATE_MOUSE_FOCUS = 0x40,
    FRAME_STATE_DRAG_TARGET = 0x80,
    FRAME_STATE_INITIAL = 0x100,
    FRAME_STATE_HIDDEN = 0x200,
    FRAME_STATE_OWN_OPACITY = 0x400,
    FRAME_STATE_LAID_OUT = 0x800,
    FRAME_STATE_NO_DRAW_MSG = 0x1000,
    FRAME_STATE_RECT_CHANGED = 0x2000,
    FRAME_STATE_INTERFACE = 0x4000,
    FRAME_STATE_MOVING = 0x8000,
    FRAME_STATE_SIZING = 0x10000,
    FRAME_STATE_TRANSPARENT = 0x20000,
    FRAME_STATE_HIDING = FRAME_STATE_OUTSIDE_CLIP | FRAME_STATE_HIDDEN | FRAME_STATE_TRANSPARENT,
};

// Style bits the frame system reads; the rest belong to the procedures.
enum : unsigned {
    FRAME_STYLE_HIDDEN = 0x1,
    FRAME_STYLE_DISABLED = 0x2,
    FRAME_STYLE_EPHEMERAL = 0x8,
    FRAME_STYLE_MODAL = 0x10,
    FRAME_STYLE_POPUP = 0x20,
    FRAME_STYLE_CLIP = 0x40,
    FRAME_STYLE_FILL_PARENT = 0x80,
    FRAME_STYLE_QUEUE_PARENT = 0x100,
    FRAME_STYLE_LAYOUT_PARENT = 0x200,
    FRAME_STYLE_OVERLAY = 0x400,
};

// Class entry flags: bit 31 is the frame system's, the others the class's.
enum : unsigned { CLASS_FLAG_DISPATCHABLE = 0x80000000u };

// Relations of FrameGetRelation.
enum : unsigned {
    FRAME_REL_DEPTH_FIRST = 0,
    FRAME_REL_CHILD_FIRST = 1,
    FRAME_REL_DEPTH_NEXT = 2,
    FRAME_REL_CHILD_LAST = 3,
    FRAME_REL_DEPTH_PREV = 4,
    FRAME_REL_CHILD_NEXT = 5,
    FRAME_REL_CHILD_PREV = 6,
    FRAME_REL_DEPTH_LAST = 7,
};

enum : unsigned { FRAME_CONTENT_LAYERS = 10 };

// A rectangle in frame units: origin at the bottom left, y upwards.
struct FrameRectF {
    float x0, y0, x1, y1;
};

// Header of every frame-procedure call.
struct FrameMsgHdr {
    unsigned frameId;       // 0 for the class-wide messages 4, 5 and 6
    unsigned msgId;
    void** param;           // the receiving class's data slot
    unsigned styles;        // the frame's style word at the time of the call
    unsigned classFlags;    // flags of the receiving class entry
    unsigned reserved;      // index of the receiving class in the chain
};

typedef int (*FRAMEPROC)(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Message 4 (class query): the class names its base class.
struct FrameClassQuery {
    unsigned parentId;      // 0 when none
    unsigned* styles;       // the frame's style word; the class may change it
    void* createParam;
    FRAMEPROC baseProc;     // out: null
    unsigned baseFlags;     // out: 0
    void* baseCreateParam;  // out: the class's own create parameter
};

// Answers a class query (param1 of the class-query message): the class's
// base procedure and the style bits it adds to the frame's style word.
inline void FrameAnswerClassQuery(uintptr_t param1, FRAMEPROC baseProc, unsigned addStyles = 0) {
    if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
        query->baseProc = baseProc;
        if (query->styles)
            *query->styles |= addStyles;
    }
}

// Messages 46 and 47.
struct FrameNotifyRecord {
    unsigned frameId;
    unsigned childId;
    unsigned notifyId;
    uintptr_t param1;
    uintptr_t param2;
};

// Message 1.
struct FrameElementRecord {
    unsigned element;
    unsigned state;
    FrameRectF rect;
    unsigned layer;         // content layer, < FRAME_CONTENT_LAYERS
    void** model;           // where the model goes, or null
};

// Text messages sent by FrameSendMessageText.
struct FrameTextRecord {
    const wchar_t* text;
    unsigned style;
    const FrameRectF* rect;
    unsigned color;
    int value1;
    int value2;
    void* data;
    void* outArray;
};

// Message 55.
struct FrameTimerRecord {
    unsigned code;
    float elapsed;
};

// Life cycle and classes.
unsigned FrameCreate(unsigned parentId, unsigned styles, unsigned childId, FRAMEPROC proc,
                     void* createParam, const wchar_t* name);
int FrameDestroy(unsigned frameId);
int FrameDestroyChildren(unsigned frameId);
void FrameClose(unsigned frameId);
unsigned FramePushClass(unsigned frameId, FRAMEPROC proc, unsigned flags);
void FramePopClass(unsigned frameId, unsigned index);
int FrameReplaceClass(unsigned frameId, unsigned index, FRAMEPROC proc, unsigned flags);
void FrameSetSubclassFlags(unsigned frameId, FRAMEPROC subclassFrameProc, unsigned set, unsigned clear);
bool FrameHasClass(unsigned frameId, FRAMEPROC proc);
int FrameDefProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The default element procedure: draws element requests (message 1) as one
// solid quad in the colour of the content layer.
int FrameElementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int FrameSendMessage(unsigned frameId, unsigned msgId, uintptr_t param1, uintptr_t param2);
int FrameSendMessageText(unsigned frameId, unsigned msgId, const wchar_t* text, unsigned style,
                         const FrameRectF* rect, unsigned color, int value1, int value2, void* data,
                         void* outArray);
int FrameDrawElement(unsigned frameId, unsigned element, unsigned state, const FrameRectF* rect,
                     unsigned layer, void** model);
int FrameNotify(unsigned frameId, unsigned notifyId, uintptr_t param1, uintptr_t param2);

// Global UI messages.
void FrameRegisterMessage(unsigned frameId, unsigned msgId);
void FrameUnregisterMessage(unsigned frameId, unsigned msgId);
void FrameBroadcastMessage(unsigned msgId, uintptr_t param1, uintptr_t param2);

// Identity, tree and state.
bool FrameIsValid(unsigned frameId);
void FrameValidate(unsigned frameId);
unsigned FrameGetChild(unsigned parentId, unsigned childId);
unsigned FrameFindChildByName(unsigned parentId, unsigned nameHash);
unsigned FrameGetChildId(unsigned frameId);
unsigned FrameGetParentId(unsigned frameId);
unsigned FrameGetRelation(unsigned frameId, unsigned relation, unsigned siblingId);
unsigned FrameGetRelationEx(unsigned frameId, unsigned relation, unsigned siblingId, bool* layerChanged);
int FrameActivatePopup(unsigned frameId);
bool FrameIsAncestor(unsigned frameId, unsigned otherId);
void FrameSetSiblingOrder(unsigned frameId, unsigned mode, unsigned siblingId);
void FrameSetLayer(unsigned frameId, int layer);
int FrameShow(unsigned frameId, int show);
bool FrameIsShown(unsigned frameId);
int FrameEnable(unsigned frameId, int enable);
bool FrameIsEnabled(unsigned frameId);
bool FrameTestStateFlags(unsigned frameId);
bool FrameIsVisible(unsigned frameId);
// Whether the keyboard focus may go to the frame: it is valid and neither
// it nor an ancestor is hidden, transparent or outside its clip (state bits
// 0x20202).  Never asserts.
bool FrameCanTakeFocus(unsigned frameId);
bool FrameIsDestroying(unsigned frameId);
bool FrameHasFocus(unsigned frameId);
bool FrameIsMouseOver(unsigned frameId);
void FrameSetStateBit0400(unsigned frameId, bool flag);
void FrameSetStateBit1000(unsigned frameId, bool flag);
void FrameSetStateBit4000(unsigned frameId, bool flag);
unsigned FrameTestStyles(unsigned frameId, unsigned mask);
void FrameSetUserData(unsigned frameId, unsigned value);
unsigned FrameGetUserData(unsigned frameId);

// Frame timers: message 55 once the frame time has advanced by seconds.
void FrameSetTimer(unsigned frameId, unsigned code, float seconds);
void FrameKillTimer(unsigned frameId, unsigned code);

// Keyboard focus, key registrations and the key remap table.  Keys are the
// key codes below KEYS (117).
int FrameSetFocus(unsigned frameId);
unsigned FrameGetFocus();
void FrameRegisterKey(unsigned frameId, unsigned key, unsigned flags);
void FrameUnregisterKey(unsigned frameId, unsigned key, unsigned flags);
void FrameRegisterKeyAll(unsigned frameId, unsigned flags);
void FrameUnregisterKeyAll(unsigned frameId);
void FrameClearKeyRegistrations(unsigned frameId);
void FrameGetKeyRemapTable(unsigned count, unsigned* table);
void FrameSetKeyRemapTable(unsigned count, const unsigned* table);
// Enumerates the keys mapped to gameKey: returns 1 with *osKey, 0 at the end.
unsigned FrameTranslateOsKey(unsigned gameKey, unsigned* enumIndex, unsigned* osKey);

// Input state as of the event being dispatched.
bool FrameIsKeyDown(unsigned key);
bool FrameIsKeyToggled(unsigned key);
bool FrameIsButtonDown(unsigned button);
// Starts mouse-look for a held button.
void FrameBeginMouseLook(unsigned button);

// Mouse: the input a frame takes part in (flags = set | (old & ~clear);
// returns the new flags) and the frame under the mouse.
unsigned FrameSetMouseFlags(unsigned frameId, unsigned set, unsigned clear);
unsigned FrameGetMouseFrame();
// Drag and drop.  mode bit 0: drop on the next press of the drag button
// instead of on its release.  dataSize 0: the caller keeps data alive for
// the drag; otherwise the drag keeps a copy.
void FrameDragStart(unsigned sourceFrameId, unsigned dragButton, unsigned mode, unsigned dragKind,
                    const void* data, unsigned dataSize);
void FrameDragCancel();
// During the source's drag-end message: the drag was dropped where no frame
// takes drops (its result is 0 then, as for a cancelled or refused drag).
bool FrameDragDroppedOnNothing();
// The frame system's counter: the drags under way (0 or 1).  A drag keeps
// its source, ghost and target in frame units, so the interface scale,
// which changes every frame's units, may change only while it is 0.
unsigned FrameGetGlobalCounter();
// The frame that follows the cursor during a drag (0 when it could not be
// made).
unsigned FrameDragCreateFrame(unsigned styles, FRAMEPROC frameProc, void* createParam, float width,
                              float height, float grabX, float grabY);
