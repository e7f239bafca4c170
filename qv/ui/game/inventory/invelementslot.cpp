// Material slot (invelementslot.h).
//
// The slot shows its material's count as text and the material's icon at
// its right end: brightened while highlighted, plain when the storage
// holds some, dimmed when it holds none.  The three looks (each the whole
// icon atlas over the material backgrounds, as one material) are shared by
// all material slots, made with the first slot and released with the last.  The brightness and contrast pairs of the icon looks (0.3 / 0.8
// dimmed, 1 / 1.25 brightened) take 1 as the unchanged brightness; the
// renderer's adjustment takes 0, so they are passed less one.
#include "qv/ui/game/inventory/invelementslot.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invelementbag.h"
#include "qv/ui/game/inventory/invslot.h"

namespace {

// PRESSED and DRAGGING are bits of the slot's mouse word, DRAGGED is a bit of its flags word; the
// two words are tested separately. An atlas 128 wide with cells of 16 gives 8 cells to a row, and
// ElementDraw writes that 8 out by hand, so a change to either size must be made there too.
enum : unsigned {
    ELEMENT_ART_OP = 7,
    ELEMENT_ATLAS = 128,
    ELEMENT_ICON = 16,
    ELEMENT_COUNT_STYLES = 0x28000,
    ELEMENT_PRESSED = 0x1,
    ELEMENT_DRAGGING = 0x4,
    ELEMENT_DRAGGED = 0x1000,
    ELEMENT_TIP_FLAGS = 8,
    ELEMENT_ICON_LAYER = 0,
    ELEMENT_DRAG_FRAME_FLAGS = 42,
};

// Compared with a squared distance, which saves the square root: the pointer must travel 3 units
// from the press.
constexpr float ELEMENT_DRAG_START_SQ = 9.0f;
constexpr uint32_t ELEMENT_COLOR_HIGHLIGHT = 0xFFFFFFFF, ELEMENT_COLOR_SOME = 0xFFFFEAB8,
                   ELEMENT_COLOR_NONE = 0xFFA0A0A0;

// Number of slot objects alive. It rises once an object has been allocated and falls only where
// one is deleted, so a failed create leaves it unchanged.
unsigned s_elementUsers;

// One object per frame, reached through the frame's param pointer from FRAME_MSG_CREATE to
// FRAME_MSG_DESTROY. The element is fixed at creation, while the item comes and goes with
// INV_ELEMENT_SLOT_MSG_ITEM and is 0 when there is none.
struct ElementSlot {
    unsigned kind;
    FramePointF press;
    unsigned mouse;
    unsigned frameId;
    unsigned element;
    uint32_t item;
    uint32_t flags;
    bool highlight;
};

// Yields null before the object is created and after it is destroyed, so callers test the result.
// The caller must already have checked hdr->param for the cases that rely on it.
ElementSlot* ElementGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ElementSlot*>(*hdr->param) : nullptr;
}

// The art is drawn straight from its files (the renderer loads them once):
// the material's background cell, then its icon cell over it.
void ElementArtAcquire() {
    ++s_elementUsers;
}

void ElementArtRelease() {
    // Without this test a release at 0 would wrap the unsigned count to its maximum, and
    // GmInvElementSlotHasArt would go on returning true.
    if (s_elementUsers)
        --s_elementUsers;
}

// The stored id can outlive the item it names, so the item client is asked again at each use. Id 0
// is turned away before the client is called.
bool ElementExists(uint32_t item) {
    return item && ItemCliValidate(item);
}

// No item and an id the client rejects both count as 0, so callers need no check of their own.
unsigned ElementQuantity(const ElementSlot* s) {
    return ElementExists(s->item) ? ItemCliGetItemQuantity(s->item) : 0;
}

// Highlight wins over quantity: a highlighted slot holding nothing is still 0xFFFFFFFF. Without
// highlight, a quantity of 5 gives 0xFFFFEAB8 and 0 gives 0xFFA0A0A0.
uint32_t ElementCountColor(const ElementSlot* s) {
    return s->highlight ? ELEMENT_COLOR_HIGHLIGHT : ElementQuantity(s) ? ELEMENT_COLOR_SOME : ELEMENT_COLOR_NONE;
}

// Text and colour both derive from the current quantity, so they are sent together. Call this
// after a change of item, highlight or quantity.
void ElementRefreshCount(const ElementSlot* s) {
    const unsigned text = FrameGetChild(s->frameId, INV_ELEMENT_SLOT_CHILD_COUNT);
    if (!text)
        return;
    FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT,
                     (uintptr_t)TextEncodeIdArgs(INV_ELEMENT_TEXT_COUNT, (unsigned)TEXT_PARAM_NUM1,
                                                 ElementQuantity(s), 0u),
                     0);
    FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, ElementCountColor(s), 0);
}

// The id is stored first because ElementRefreshCount reads the quantity through s->item. The tip
// and cursor then follow whether the item exists: an existing one gets the item tip and a cursor
// of its own, otherwise the tip describes the material and the cursor is released.
void ElementSetItem(ElementSlot* s, uint32_t item) {
    s->item = item;
    ElementRefreshCount(s);
    FrameInvalidate(s->frameId);
    if (ElementExists(item)) {
        const GmTipItemCreate tip = {item, 255};
        FrameSetTip(s->frameId, ELEMENT_TIP_FLAGS, GmTipItemProc, &tip, sizeof(tip));
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(INV_SLOT_ART_CURSOR, path);
        FrameSetCursorFile(s->frameId, path, 7, 14);
    } else {
        const uint32_t element = s->element;
        FrameSetTip(s->frameId, ELEMENT_TIP_FLAGS, GmTipItemElementProc, &element, sizeof(element));
        FrameReleaseCursor(s->frameId);
    }
    if (s->flags & 1)
        FrameSetTipPlacement(s->frameId, 10, 5, 0, 0);
    else
        FrameSetTipPlacement(s->frameId, 12, 3, 0, 0);
}

void ElementDraw(const ElementSlot* s, const FrameContentRecord* r) {
    // An element of 38 or more has no cell in the atlas, so nothing is drawn for it.
    if (!r || !(r->layerMask & (1u << ELEMENT_ICON_LAYER)) || s->element >= INV_ELEMENT_ICONS)
        return;
    const FrameRectF& f = r->frameRect;
    // The icon is a square as high as the frame, flush with its right edge: a frame 60 wide and 20
    // high gives a side of 20 and a rectangle from x 40 to x 60.
    const float side = f.y1 - f.y0;
    const FrameRectF rect = {f.x1 - side, f.y0, f.x1, f.y1};
    // Cells run left to right, then down. Element 10 has column 2 and row 1, so its cell starts at
    // (32, 16); the last, 37, starts at (80, 64).
    const FramePointF cell = {(float)((s->element % 8) * ELEMENT_ICON), (float)((s->element / 8) * ELEMENT_ICON)};
    const FramePointF size = {(float)ELEMENT_ICON, (float)ELEMENT_ICON};
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(INV_ELEMENT_ART_BACK, path);
    FrameSetContentArt(s->frameId, &rect, path, Coord2u{ELEMENT_ATLAS, ELEMENT_ATLAS}, cell, size, ELEMENT_ART_OP, 0,
                       ELEMENT_ICON_LAYER, nullptr);
    ArchiveFileIdToPath(INV_ELEMENT_ART_ATLAS, path);
    // Drawn second so that it lies over the background. Both files are read at the same cell, so
    // their layouts must stay in step.
    FrameSetContentArt(s->frameId, &rect, path, Coord2u{ELEMENT_ATLAS, ELEMENT_ATLAS}, cell, size, ELEMENT_ART_OP, 0,
                       ELEMENT_ICON_LAYER, nullptr);
}

void ElementLayout(const ElementSlot* s, const FrameClientChangedRecord* r) {
    if (const unsigned text = FrameGetChild(s->frameId, INV_ELEMENT_SLOT_CHILD_COUNT)) {
        const FramePointF at = {0, -3};
        // The 23 units taken off the width keep the count clear of the icon at the right end: a
        // client width of 60 leaves 37 for the text.
        const FrameSizeF size = {r->clientWidth - 23, r->clientHeight};
        FrameSetPlacement(text, &at, &size);
    }
}

// Called on a move past the threshold. When it refuses, DRAGGING stays clear and the button still
// counts as pressed, so the next such move tries again.
void ElementStartDrag(ElementSlot* s) {
    if (!ElementExists(s->item) || FrameGetGlobalCounter())
        return;
    GmCtlItemCreate create = {ELEMENT_DRAG_FRAME_FLAGS, 0, s->item, 0};
    // Any earlier drag frame is removed before the new one is made.
    FrameDragDestroyFrame();
    FrameDragCreateFrame(0, GmCtlItemImageProc, &create, INV_SLOT_W, INV_SLOT_H, 19.5f, 24.0f);
    const unsigned kind = ItemCliGetData(s->item).type == INV_ITEM_TYPE_BAG ? INV_DRAG_BAG : INV_DRAG_ITEM;
    // Both bits are set before FrameDragStart, so a message handled during that call already finds
    // the slot dragging. FRAME_MSG_DRAG_END clears them.
    s->mouse |= ELEMENT_DRAGGING;
    s->flags |= ELEMENT_DRAGGED;
    FrameDragStart(s->frameId, 0, 0, kind, (void*)(uintptr_t)s->item, 0);
}

void ElementFeedback(ElementSlot* s, const FrameDragRecord* drag) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    switch (drag->kind) {
    case INV_DRAG_ITEM:
    case INV_DRAG_BAG:
        ArchiveFileIdToPath(drag->dropResult ? INV_SLOT_CURSOR_ACCEPT : INV_SLOT_CURSOR_REFUSE, path);
        FrameSetCursorFile(s->frameId, path, 0, 0);
        // A refusal needs a second image besides the cursor itself; the path buffer is free for
        // reuse once the first call has returned.
        if (!drag->dropResult) {
            ArchiveFileIdToPath(INV_SLOT_CURSOR_REFUSE_MARK, path);
            FrameSetCursorFileName(s->frameId, path);
        }
        break;
    default:
        LogMsg(LOG_SEVERITY_WARNING, "GmInvElementSlot: a drag of kind %u from a material slot", drag->kind);
        break;
    }
}

// True ends the message in GmInvElementSlotProc; false passes it on to FrameDefProc. The button
// and move cases return false even after acting, so the default handling still sees them.
bool ElementHandle(ElementSlot* s, const FrameMsgHdr* hdr, uintptr_t param1) {
    switch (hdr->msgId) {
    case INV_ELEMENT_SLOT_MSG_KIND:
        s->kind = (unsigned)param1;
        return true;
    case INV_ELEMENT_SLOT_MSG_HIGHLIGHT:
        s->highlight = param1 != 0;
        ElementRefreshCount(s);
        FrameInvalidate(s->frameId);
        return true;
    case INV_ELEMENT_SLOT_MSG_ITEM:
        ElementSetItem(s, (uint32_t)param1);
        return true;
    case INV_ELEMENT_SLOT_MSG_STATE:
        // Quantity and colour are worked out at the moment of asking, so they can be newer than
        // the text on screen.
        if (GmInvElementSlotState* out = reinterpret_cast<GmInvElementSlotState*>(param1))
            *out = {s->element, s->item, ElementQuantity(s), s->highlight, ElementCountColor(s)};
        return true;
    case ITEM_UI_ITEM_CHANGED:
        if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1))
            if (w[0] == s->item)
                ElementRefreshCount(s);
        return true;
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (m && m->button == 0) {
            s->press = {m->x, m->y};
            s->mouse |= ELEMENT_PRESSED;
        }
        return false;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Once a drag is running, further moves are ignored, which keeps it from being started
        // twice.
        if (!m || !(s->mouse & ELEMENT_PRESSED) || (s->mouse & ELEMENT_DRAGGING))
            return false;
        // Measured from the press, not from the previous move: an offset of (2, 2) gives 8 and
        // does nothing, (3, 0) gives 9 and starts the drag.
        const float dx = m->x - s->press.x, dy = m->y - s->press.y;
        if (dx * dx + dy * dy >= ELEMENT_DRAG_START_SQ && s->item)
            ElementStartDrag(s);
        return false;
    }
    case FRAME_MSG_BUTTON_UP: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!m || m->button != 0)
            return false;
        // A click needs the press and the release on this slot with no drag between them. It must
        // be worked out before PRESSED is cleared on the next line, or it would always be false.
        const bool click = m->over && (s->mouse & ELEMENT_PRESSED) && !(s->mouse & ELEMENT_DRAGGING);
        s->mouse &= ~ELEMENT_PRESSED;
        if (click)
            FrameNotify(s->frameId, INV_ELEMENT_SLOT_NOTIFY_CLICK, s->item, 0);
        return false;
    }
    case FRAME_MSG_DRAG_MOVE:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1))
            ElementFeedback(s, drag);
        return true;
    case FRAME_MSG_DRAG_END:
        // PRESSED goes as well, so a button release arriving after the drag is not taken for a
        // click. The owner is notified last, when the slot is back in its resting state.
        s->mouse &= ~(ELEMENT_PRESSED | ELEMENT_DRAGGING);
        s->flags &= ~ELEMENT_DRAGGED;
        FrameDragDestroyFrame();
        FrameInvalidate(s->frameId);
        FrameNotify(s->frameId, INV_ELEMENT_SLOT_NOTIFY_DRAG_ENDED, 0, 0);
        return true;
    default:
        return false;
    }
}

}  // namespace

bool GmInvElementSlotGetState(unsigned frameId, GmInvElementSlotState* out) {
    if (!FrameIsValid(frameId) || !out)
        return false;
    // Preset so that a frame which does not answer the message is told apart from a slot. A slot
    // created without a material also reports INV_ELEMENT_NONE and so yields false.
    out->element = INV_ELEMENT_NONE;
    FrameSendMessage(frameId, INV_ELEMENT_SLOT_MSG_STATE, (uintptr_t)out, 0);
    return out->element != INV_ELEMENT_NONE;
}

bool GmInvElementSlotHasArt() {
    return s_elementUsers != 0;
}

int GmInvElementSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    ElementSlot* s = ElementGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // param1 points to the create parameter, and the parameter's pointer value is itself the
        // material number, not an address to follow.
        const unsigned element = param1 ? (unsigned)(uintptr_t)*reinterpret_cast<void* const*>(param1) : INV_ELEMENT_NONE;
        s = new (std::nothrow) ElementSlot{0, {0, 0}, 0, hdr->frameId, element, 0, 0, false};
        if (!s)
            return 0;
        *hdr->param = s;
        ElementArtAcquire();
        // The text child must exist before ElementSetItem below, which writes the first count into
        // it and sets the tip for an empty slot.
        FrameCreate(hdr->frameId, ELEMENT_COUNT_STYLES, INV_ELEMENT_SLOT_CHILD_COUNT, CtlTextProc, nullptr, nullptr);
        FrameRegisterMessage(hdr->frameId, ITEM_UI_ITEM_CHANGED);
        ElementSetItem(s, 0);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (s) {
            // The drag is cancelled while the object still exists, so a message sent by the cancel
            // does not meet freed memory.
            if (s->mouse & ELEMENT_DRAGGING)
                FrameDragCancel();
            delete s;
            *hdr->param = nullptr;
            ElementArtRelease();
        }
        break;
    case FRAME_MSG_CONTENT:
        if (s)
            ElementDraw(s, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (s)
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                ElementLayout(s, r);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // Answered without the object, since the size is fixed. With no place for the result the
        // query goes to FrameDefProc.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{(float)INV_ELEMENT_SLOT_W, (float)INV_ELEMENT_SLOT_H};
                return 0;
            }
        break;
    default:
        if (s && ElementHandle(s, hdr, param1))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
