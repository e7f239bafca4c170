// Frame records, frame ids and the frame API.
//
// A frame id indexes the id table.  A destroyed frame's entry holds the
// dying mark until the next tick, so the id fails validation at once but is
// not handed out again within the tick its frame died in; after the tick the
// most recently freed id is reused first.
#include "engine/frame/frameint.h"

#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"

// Creates, finds, changes and destroys frames, handing out ids rather than pointers. Creation
// builds the record and its parts, lets the class procedures run, and only then sets
// FRAME_STATE_CREATED; destruction marks the frame, notifies, removes the children and last tears
// down the parts. Messages and notifications run foreign code that may destroy the frame. The code
// therefore keeps the id in a local and compares FrameFind(id) with its pointer before using the
// frame again. That comparison holds because a released id names no new frame until
// FrameReleasePendingIds has run.
static Frame* const FRAME_DYING = reinterpret_cast<Frame*>(~(uintptr_t)0);

// An entry is a live frame, FRAME_DYING, or null for slot 0 and free ids. An id moves from live to
// dying (listed in s_pendingIds), then to null (listed in s_freeIds), and then to live again.
static TArray<Frame*> s_refArray;
static TArray<unsigned> s_freeIds;
static TArray<unsigned> s_pendingIds;

// Id table.

Frame* FrameFind(unsigned frameId) {
    if (frameId >= s_refArray.Count())
        return nullptr;
    Frame* frame = s_refArray[frameId];
    // The dying mark is not a real address and must not be dereferenced, so it becomes null here
    // and callers have a single value to test.
    return frame == FRAME_DYING ? nullptr : frame;
}

bool FrameIsDying(unsigned frameId) {
    return frameId < s_refArray.Count() && s_refArray[frameId] == FRAME_DYING;
}

// Reports a bad id but still returns null, so callers must test the result. FrameFind is the
// silent variant for ids that may rightly be gone.
Frame* FrameGetRecord(unsigned frameId) {
    Frame* frame = FrameFind(frameId);
    if (!frame)
        AssertFail("Validate(id)", __FILE__, __LINE__);
    return frame;
}

Frame* FrameLookup(unsigned frameId) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return nullptr;
    }
    return FrameGetRecord(frameId);
}

bool FrameIsValid(unsigned frameId) {
    return FrameFind(frameId) != nullptr;
}

void FrameValidate(unsigned frameId) {
    FrameGetRecord(frameId);
}

unsigned FrameIdAlloc(Frame* frame) {
    if (!s_refArray.Count())
        s_refArray.Add(nullptr);                // id 0 never names a frame
    if (s_freeIds.Count()) {
        unsigned frameId = s_freeIds.Pop();
        s_refArray[frameId] = frame;
        return frameId;
    }
    // The index of the new slot is the id. On a fresh table slot 0 is already taken, so the first
    // frame gets id 1.
    return s_refArray.Add(frame);
}

void FrameIdRelease(unsigned frameId) {
    if (!frameId || frameId >= s_refArray.Count())
        return;
    s_refArray[frameId] = FRAME_DYING;
    s_pendingIds.Add(frameId);
}

void FrameReleasePendingIds() {
    for (unsigned frameId : s_pendingIds) {
        // A null entry means the id was already freed. If id 5 were pending twice, the first pass
        // would free it and the second would stop here; adding it again would let two frames share
        // id 5.
        if (!s_refArray[frameId]) {
            AssertFail("m_refArray[index]", __FILE__, __LINE__);
            continue;
        }
        s_refArray[frameId] = nullptr;
        s_freeIds.Add(frameId);
    }
    s_pendingIds.Truncate(0);
}

// State.

void FrameStateChange(Frame* frame, unsigned set, unsigned clear, unsigned toggle) {
    unsigned old = frame->state.Get();
    // Clear applies first, then set, then toggle, so a bit in both set and clear ends up set.
    // Example: old 0110, set 0001, clear 0010, toggle 0100 gives 0100, then 0101, then 0001, and
    // changed is 0111.
    unsigned state = ((old & ~clear) | set) ^ toggle;
    unsigned changed = old ^ state;
    if (!changed)
        return;
    // The new state is stored before the parts hear of it, so a part that reads frame->state sees
    // the same value it is passed.
    frame->state.Init(state);
    FrameCacheStateChanged(frame, state, changed);
    FrameContentStateChanged(frame, state, changed);
    FrameKeyStateChanged(frame, state, changed);
    FrameMouseStateChanged(frame, state, changed);
    FrameTextStateChanged(frame, state, changed);
}

// Construction and destruction.

static Frame* RecordCreate(Frame* parent, unsigned styles, unsigned childId, const wchar_t* name) {
    // Allocation is the only failure handled here, and it comes before any part is constructed, so
    // there is nothing to undo.
    void* mem = ALLOC(sizeof(Frame), 0);
    if (!mem)
        return nullptr;
    Frame* frame = new (mem) Frame;
    frame->m_cacheDepth = 0;
    FrameCacheConstruct(frame);
    FrameContentConstruct(&frame->m_content);
    frame->m_cursor = nullptr;
    FrameCursorConstruct(frame);
    frame->m_ctlSpec = -1;
    frame->m_formHash = 0xFFFFFFFFu;
    FrameMouseConstruct(&frame->m_mouse);
    FrameClassChainConstruct(frame, childId);
    FrameRectConstruct(frame);
    FrameRelationConstruct(frame, parent, childId, name);
    // Written with Init, so no part is told. FRAME_STATE_CREATED stays off until construction
    // ends, and DestroySteps refuses the frame until then.
    frame->state.Init(FRAME_STATE_INTERFACE | FRAME_STATE_INITIAL);
    frame->m_styles = styles;
    // The text style is copied from the parent once; nothing here links the two afterwards.
    frame->m_textStyle = parent ? parent->m_textStyle : 0;
    frame->m_timers.m_frame = frame;
    frame->m_tip = nullptr;
    frame->m_userData = 0;
    return frame;
}

// A frame whose parts are being torn down: further destruction requests
// are ignored.
static bool InTearDown(const Frame* frame) {
    // Both bits are needed. A frame under construction has neither, and a frame that is marked but
    // still waits for its children has CREATED and DESTROYING together.
    return !frame->state.Test(FRAME_STATE_CREATED) && frame->state.Test(FRAME_STATE_DESTROYING);
}

static void TearDown(Frame* frame) {
    // Read now because FrameRectDestruct needs the parent after FrameRelationDestruct has run.
    Frame* parent = frame->Parent();
    // From here InTearDown is true, so a destroy request made by a class during the following
    // steps returns early instead of tearing the frame down twice.
    frame->state.Init((frame->state.Get() & ~FRAME_STATE_CREATED) | FRAME_STATE_DESTROYING);
    FrameRelationUnregister(frame);
    // The classes get their destroy message while the parts below are still standing.
    FrameClassChainDestroyClasses(frame);
    FrameKeyReleaseRoles(frame);
    FrameMouseReleaseRoles(frame);
    FrameTextDestruct(frame);
    FrameTipDestruct(frame);
    FrameContentDestruct(frame);
    frame->m_timers.Clear();
    FrameRelationDestruct(frame);
    FrameRectDestruct(frame, parent);
    FrameNonClientDestruct(frame);
    // This releases the id, so the later steps work on a frame that FrameFind no longer returns.
    FrameClassChainDestruct(frame);
    FrameMouseDestruct(&frame->m_mouse);
    FrameLayoutDestruct(frame);
    frame->m_layout.Clear();
    FrameKeyDestruct(frame);
    frame->m_link.Unlink();
    FrameCursorDestruct(frame);
    FrameCacheDestruct(frame);
    // The record came from ALLOC and placement new, so the destructor is called by hand before the
    // memory is returned. Callers may not touch the pointer after this.
    frame->~Frame();
    FREE(frame);
}

static bool DestroySteps(Frame* frame, bool notify);

// Destroys every child, last first, with its subtree (notify: by all steps
// of FrameDestroy, else without notification 3 for the children
// themselves).  False when the frame went meanwhile or a child could not be
// destroyed.
static bool DestroyChildren(Frame* frame, bool notify) {
    unsigned frameId = frame->Id();
    for (;;) {
        // Each pass starts again from the tail, because destroying a child runs code that may
        // change the list, and a saved position could be stale.
        CFrameRelation* rel = frame->m_relation.m_childList.Tail();
        while (rel && (rel->IsMarker() || InTearDown(rel->m_frame)))
            rel = frame->m_relation.m_childList.Prev(rel);
        if (!rel)
            return true;
        Frame* child = rel->m_frame;
        unsigned childId = child->Id();
        DestroySteps(child, notify);
        if (FrameFind(frameId) != frame)
            return false;
        // The child survived and is not being torn down, for instance because it is still inside
        // FrameCreate. Without this exit the loop would pick the same child forever.
        if (FrameFind(childId) == child && !InTearDown(child))
            return false;                       // it could not go (reported)
    }
}

// The steps of FrameDestroy for a valid frame: destroying mark and
// notification 3 (with notify), the children, then the parts.
static bool DestroySteps(Frame* frame, bool notify) {
    unsigned frameId = frame->Id();
    if (!frame->state.Test(FRAME_STATE_CREATED)) {
        if (!InTearDown(frame))
            AssertFail("frame->state.Test(FRAME_STATE_CREATED)", __FILE__, __LINE__);
        return false;
    }
    // The DESTROYING bit also guards the notification: a second request, such as one from the
    // handler itself, skips this block, so the notification goes out once.
    if (notify && !frame->state.Test(FRAME_STATE_DESTROYING)) {
        FrameStateChange(frame, FRAME_STATE_DESTROYING, 0, 0);
        FrameNotifyInternal(frame, FRAME_NOTIFY_DESTROYED, 0, 0);
    }
    // The handler may have completed the destruction itself; the goal is then reached, so this
    // counts as success.
    if (FrameFind(frameId) != frame)
        return true;
    // Descendants are always notified, whatever was asked for this frame. If a child is stuck, the
    // frame stays alive with DESTROYING set, and a later FrameDestroy can try again without
    // notifying twice.
    if (!DestroyChildren(frame, true))
        return FrameFind(frameId) != frame;
    TearDown(frame);
    return true;
}

unsigned FrameCreateRoot() {
    if (FrameRelationRoot() || FrameClassFrameCount()) {
        AssertFail("!FrameRelationRoot()", __FILE__, __LINE__);
        return 0;
    }
    // No frame exists: the id table starts afresh so that the root is id 1.
    s_refArray.Clear();
    s_freeIds.Clear();
    s_pendingIds.Clear();
    Frame* root = RecordCreate(nullptr, 0, 0, nullptr);
    if (!root)
        return 0;
    // The root skips the class query, the create messages and the created notification; its
    // CREATED bit is simply written.
    root->state.Init(root->state.Get() | FRAME_STATE_CREATED);
    return root->Id();
}

// A parentId of 0 means the root. The id is returned even when the frame has already gone by then,
// so a nonzero result does not prove that the frame still exists.
unsigned FrameCreate(unsigned parentId, unsigned styles, unsigned childId, FRAMEPROC proc, void* createParam,
                     const wchar_t* name) {
    Frame* parent = parentId ? FrameGetRecord(parentId) : FrameGetRoot();
    if (!parent)
        return 0;
    Frame* frame = RecordCreate(parent, styles, childId, name);
    if (!frame)
        return 0;
    unsigned frameId = frame->Id();

    // Filled by the query and consumed by FrameClassChainCreate, so it has to live across the
    // steps between them.
    TArray<void*> createParams;
    FrameClassChainQuery(frame, proc, createParam, &createParams);
    // Hidden and disabled are written silently, before any class gets its create message, so
    // classes start with the final flags.
    if (frame->m_styles & FRAME_STYLE_HIDDEN)
        frame->state.Init(frame->state.Get() | FRAME_STATE_HIDDEN);
    if (frame->m_styles & FRAME_STYLE_DISABLED)
        frame->state.Init(frame->state.Get() | FRAME_STATE_DISABLED);
    FrameKeyConstruct(frame);
    FrameRelationRegister(frame);
    FrameContentClassAttached(frame);
    FrameClassChainCreate(frame, &createParams);
    if (FrameFind(frameId) != frame)
        return frameId;
    FrameMouseClassPushed(frame);
    if (FrameFind(frameId) != frame)
        return frameId;

    // From here on the frame can be destroyed; an earlier request is refused with an assertion.
    FrameStateChange(frame, FRAME_STATE_CREATED, 0, 0);
    FrameNotifyInternal(frame, FRAME_NOTIFY_CREATED, 0, 0);
    if (FrameFind(frameId) == frame)
        FrameSendInternal(frame, FRAME_MSG_CREATED, 0, 0);
    return frameId;
}

// A stale id is ignored without an assertion, so destroying a frame twice is harmless. The result
// is 0 in every case.
int FrameDestroy(unsigned frameId) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return 0;
    }
    Frame* frame = FrameFind(frameId);
    if (frame)
        DestroySteps(frame, true);
    return 0;
}

// With child B and grandchild C, B goes without the destroyed notification while C still gets it.
int FrameDestroyChildren(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    if (frame)
        DestroyChildren(frame, false);
    return 0;
}

void FrameClose(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    // One veto flag serves both rounds: first the frame's own classes, then the notification. Any
    // nonzero value stops the close, and so does the frame going away.
    int veto = 0;
    FrameSendInternal(frame, FRAME_MSG_CLOSE_QUERY, 0, reinterpret_cast<uintptr_t>(&veto));
    if (veto || FrameFind(frameId) != frame)
        return;
    FrameNotifyInternal(frame, FRAME_NOTIFY_CLOSE, 0, reinterpret_cast<uintptr_t>(&veto));
    if (veto || FrameFind(frameId) != frame)
        return;
    FrameDestroy(frameId);
}

// Messages with records.

int FrameSendMessageText(unsigned frameId, unsigned msgId, const wchar_t* text, unsigned style,
                         const FrameRectF* rect, unsigned color, int value1, int value2, void* data,
                         void* outArray) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return 0;
    }
    if (msgId < FRAME_MSG_EX) {
        AssertFail("msgId >= FRAME_MSG_EX", __FILE__, __LINE__);
        return 0;
    }
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return 0;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return 0;
    // The record lives on this stack and points at the caller's text and rectangle, so a receiver
    // may use it only during the call.
    FrameTextRecord record = {text, style, rect, color, value1, value2, data, outArray};
    return FrameSendTop(frame, msgId, reinterpret_cast<uintptr_t>(&record), 0);
}

int FrameDrawElement(unsigned frameId, unsigned element, unsigned state, const FrameRectF* rect, unsigned layer,
                     void** model) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return 0;
    if (!rect) {
        AssertFail("rect", __FILE__, __LINE__);
        return 0;
    }
    if (layer >= FRAME_CONTENT_LAYERS) {
        AssertFail("layer < FRAME_CONTENT_LAYERS", __FILE__, __LINE__);
        return 0;
    }
    FrameElementRecord record = {element, state, *rect, layer, model};
    return FrameSendInternal(frame, FRAME_MSG_DRAW_ELEMENT, reinterpret_cast<uintptr_t>(&record), 0);
}

// Identity, tree and state.

unsigned FrameGetChildId(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame ? frame->m_classChain.m_childId : 0;
}

unsigned FrameGetParentId(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    Frame* parent = frame ? frame->Parent() : nullptr;
    return parent ? parent->Id() : 0;
}

bool FrameIsAncestor(unsigned frameId, unsigned otherId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame || !otherId)
        return false;
    // The walk starts at the other frame itself, so a frame counts as its own ancestor.
    for (Frame* other = FrameGetRecord(otherId); other; other = other->Parent()) {
        if (other == frame)
            return true;
    }
    return false;
}

// Shows or enables: toggles the bit when the request differs and sends the
// message with the caller's value.
static int SetFlagState(unsigned frameId, int value, unsigned bit, unsigned msgId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return 0;
    // The bits are negative (hidden, disabled), so a clear bit means shown or enabled.
    // FrameShow(id, 1) on a hidden frame finds current false, toggles the bit off and sends the
    // message with 1. An unchanged request returns the current state instead of a message result.
    bool current = !frame->state.Test(bit);
    if ((value != 0) == current)
        return current;
    FrameStateChange(frame, 0, 0, bit);
    if (FrameFind(frameId) != frame)
        return 0;
    return FrameSendInternal(frame, msgId, (uintptr_t)(intptr_t)value, 0);
}

int FrameShow(unsigned frameId, int show) {
    return SetFlagState(frameId, show, FRAME_STATE_HIDDEN, FRAME_MSG_SHOWN);
}

int FrameEnable(unsigned frameId, int enable) {
    return SetFlagState(frameId, enable, FRAME_STATE_DISABLED, FRAME_MSG_ENABLED);
}

static bool TestState(unsigned frameId, unsigned bit) {
    Frame* frame = FrameLookup(frameId);
    return frame && frame->state.Test(bit);
}

// Reads the frame's own bit and does not walk up to the parents.
bool FrameIsShown(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame && !frame->state.Test(FRAME_STATE_HIDDEN);
}

bool FrameIsEnabled(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame && !frame->state.Test(FRAME_STATE_DISABLED);
}

bool FrameTestStateFlags(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame && FrameStateIsEnabled(frame);
}

bool FrameIsVisible(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame && FrameStateIsVisible(frame);
}

// Gives the same answer as FrameIsVisible, but id 0 or a stale id yields false without an
// assertion.
bool FrameCanTakeFocus(unsigned frameId) {
    Frame* frame = frameId ? FrameFind(frameId) : nullptr;
    return frame && FrameStateIsVisible(frame);
}

bool FrameIsDestroying(unsigned frameId) {
    return TestState(frameId, FRAME_STATE_DESTROYING);
}

bool FrameHasFocus(unsigned frameId) {
    return TestState(frameId, FRAME_STATE_KEY_FOCUS);
}

bool FrameIsMouseOver(unsigned frameId) {
    return TestState(frameId, FRAME_STATE_MOUSE_FOCUS);
}

static void SetStateBit(unsigned frameId, unsigned bit, bool set) {
    Frame* frame = FrameLookup(frameId);
    if (frame)
        FrameStateChange(frame, set ? bit : 0, set ? 0 : bit, 0);
}

void FrameSetStateBit0400(unsigned frameId, bool flag) {
    SetStateBit(frameId, FRAME_STATE_OWN_OPACITY, flag);
}

// The flag is inverted: true clears FRAME_STATE_NO_DRAW_MSG and false sets it.
void FrameSetStateBit1000(unsigned frameId, bool flag) {
    SetStateBit(frameId, FRAME_STATE_NO_DRAW_MSG, !flag);
}

void FrameSetStateBit4000(unsigned frameId, bool flag) {
    SetStateBit(frameId, FRAME_STATE_INTERFACE, flag);
}

unsigned FrameTestStyles(unsigned frameId, unsigned mask) {
    Frame* frame = FrameLookup(frameId);
    return frame ? frame->m_styles & mask : 0;
}

void FrameSetUserData(unsigned frameId, unsigned value) {
    Frame* frame = FrameLookup(frameId);
    if (frame)
        frame->m_userData = value;
}

unsigned FrameGetUserData(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame ? frame->m_userData : 0;
}

// Default element procedure.

static const uint32_t s_layerColor[FRAME_CONTENT_LAYERS] = {
    0xFF000000u, 0xFF202020u, 0xFF808080u, 0xFFFFFFFFu, 0xFF808080u,
    0xFF808080u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x20000000u, 0x20000000u,
};

int FrameElementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId != FRAME_MSG_DRAW_ELEMENT)
        return FrameDefProc(hdr, param1, param2);
    const FrameElementRecord* add = reinterpret_cast<const FrameElementRecord*>(param1);
    if (!add)
        return 0;
    // The layer indexes s_layerColor below, so it is checked before use.
    if (add->layer >= FRAME_CONTENT_LAYERS) {
        AssertFail("add.layer < arrsize(s_layerColor)", __FILE__, __LINE__);
        return 0;
    }
    Frame* frame = FrameFind(hdr->frameId);
    if (!frame)
        return 0;
    HGrMaterial material = GrMaterialCreateSolidEx(&s_layerColor[add->layer], 0x3E0, 0);
    if (!material) {
        LogMsg(1, "Frame: cannot create the element material");
        return 0;
    }
    // Snapping changes the rectangle, so it works on a copy and leaves the sender's record as it
    // was.
    FrameRectF rect = add->rect;
    FrameSnapRectToPixel(&rect);
    const float texPos[2] = {0.0f, 0.0f}, texEnd[2] = {1.0f, 1.0f};
    HGrModel model = FrameModelQuad(&rect, texPos, texEnd, material);
    if (model) {
        GrTransformLoadIdentity(2);
        GrModelStoreWorldTransform(model, 0);
        // On failure the model handle is closed here and the result becomes 0. On success it stays
        // open with the content, and the sender receives it if it supplied a place for it.
        if (!FrameContentAddModels(frame, 1, &model, add->layer, true)) {
            HandleClose(model);
            model = nullptr;
        } else if (add->model) {
            *add->model = model;
        }
    }
    // The material handle is closed on both paths, whether or not a model was made.
    HandleClose(material);
    return model ? 1 : 0;
}
