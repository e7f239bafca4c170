// Material pane (invelementbag.h).
//
// The material bag holds each material at the slot of its own number, so
// the pane keeps the bag's items indexed by material and one slot frame
// per material (child position + 1).  Single records of the item client
// (placed, removed) touch one material; a record whose index is past the
// materials, or a content change, enumerates the bag again.
//
// The constant material records carry a name, a kind and a value, no
// hidden flag and no slot position: every material has a slot, at its own
// number.  An item without a material (41) has no slot and is refused.
#include "qv/ui/game/inventory/invelementbag.h"

#include <initializer_list>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/const/constitem.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invelementslot.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned {
    MATERIALS = INV_ELEMENT_NONE,
    MATERIAL_COLUMNS = 3,
    MATERIAL_NO_TITLE = 0x1000,
};

// The third column starts at 4 + 2 * 70 = 144 and its 60-wide slot ends at 204, leaving 4 of
// INV_ELEMENT_PANE_W's 208.
constexpr float MATERIAL_ROW = 20.0f, MATERIAL_PITCH_X = 70.0f, MATERIAL_X0 = 4.0f;

// items is indexed by material number, with 0 for none held. slotCount counts the slot frames that
// were really created and decides the pane's height. highlighted is a material number, or
// INV_ELEMENT_NONE when no slot is lit.
struct CInvElementBag {
    unsigned frameId;
    unsigned bagSlot;
    uint32_t items[MATERIALS];
    unsigned slotCount;
    unsigned highlighted;
};

CInvElementBag* MaterialGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CInvElementBag*>(*hdr->param) : nullptr;
}

// Returns 0 when the material has no slot; callers test for that before sending. The + 1 must
// match the child ids given out in MaterialCreate.
unsigned MaterialSlot(const CInvElementBag* b, unsigned element) {
    const unsigned position = GmInvElementSlotPosition(element);
    return position < MATERIALS ? FrameGetChild(b->frameId, position + 1) : 0;
}

bool MaterialIsLocal(uint32_t inventory) {
    return ItemCliHasLocalInventory() && inventory == ItemCliGetLocalInventoryId();
}

// Rebuilds the whole array but sends nothing, so a refresh has to follow. If the bag slot is out
// of range or there is no local inventory, count stays 0 and every entry is cleared. A count of 43
// is logged and the first 41 entries are kept.
void MaterialEnumerate(CInvElementBag* b) {
    uint32_t ids[MATERIALS] = {};
    unsigned count = 0;
    if (b->bagSlot < ITEM_BAG_SLOTS && ItemCliHasLocalInventory())
        ItemCliEnumBag(b->bagSlot, ids, MATERIALS, &count);
    if (count > MATERIALS)
        LogMsg(LOG_SEVERITY_WARNING, "GmInvElementBag: the material bag has %u slots; %u are shown", count,
               (unsigned)MATERIALS);
    for (unsigned m = 0; m < MATERIALS; ++m)
        b->items[m] = m < count ? ids[m] : 0;
}

void MaterialRefresh(const CInvElementBag* b, unsigned element) {
    if (unsigned slot = MaterialSlot(b, element))
        FrameSendMessage(slot, INV_ELEMENT_SLOT_MSG_ITEM, b->items[element], 0);
}

void MaterialRefreshAll(const CInvElementBag* b) {
    for (unsigned m = 0; m < MATERIALS; ++m)
        MaterialRefresh(b, m);
}

// Keeps at most one slot lit. Repeated drag messages over the same material return early and send
// nothing. Going from 5 to INV_ELEMENT_NONE turns slot 5 off and lights nothing, since 41 is not
// below MATERIALS.
void MaterialHighlight(CInvElementBag* b, unsigned element) {
    if (element == b->highlighted)
        return;
    if (unsigned old = b->highlighted < MATERIALS ? MaterialSlot(b, b->highlighted) : 0)
        FrameSendMessage(old, INV_ELEMENT_SLOT_MSG_HIGHLIGHT, 0, 0);
    b->highlighted = element;
    if (unsigned slot = element < MATERIALS ? MaterialSlot(b, element) : 0)
        FrameSendMessage(slot, INV_ELEMENT_SLOT_MSG_HIGHLIGHT, 1, 0);
}

// The single test for whether the pane takes an item, shared by the drag answer, the highlight and
// the store. The item is validated before its data is read.
unsigned MaterialOf(uint32_t item) {
    if (!item || !ItemCliValidate(item))
        return INV_ELEMENT_NONE;
    const unsigned m = ItemCliGetItemMod592(item);
    return m < MATERIALS && GmInvElementSlotPosition(m) < MATERIALS ? m : (unsigned)INV_ELEMENT_NONE;
}

// Broadcasts the move and leaves items alone; the pane changes when the item client's placed
// record comes back. The material number serves as the target slot within the bag.
void MaterialStore(CInvElementBag* b, uint32_t item, bool split) {
    const unsigned m = MaterialOf(item);
    if (m >= MATERIALS)
        return;
    MaterialHighlight(b, INV_ELEMENT_NONE);
    const uint32_t words[4] = {item, b->bagSlot, m, split && ItemCliGetItemQuantity(item) >= 2 ? 1u : 0u};
    FrameBroadcastMessage(INV_BAG_UI_MOVE, (uintptr_t)words, 0);
}

// The slots must exist before MaterialRefreshAll, which would otherwise find no children to send
// the enumerated items to.
void MaterialCreate(CInvElementBag* b) {
    FrameSetMouseFlags(b->frameId, FRAME_MOUSE_DROP, 0);
    MaterialEnumerate(b);
    for (unsigned m = 0; m < MATERIALS; ++m) {
        const unsigned position = GmInvElementSlotPosition(m);
        if (position >= MATERIALS)
            continue;
        // The material number travels inside the create pointer itself, so nothing has to outlive
        // the call. Materials 0 to 40 become children 1 to 41, and a failed creation isn't
        // counted.
        if (FrameCreate(b->frameId, 0, position + 1, GmInvElementSlotProc, (void*)(uintptr_t)m, nullptr))
            ++b->slotCount;
    }
    MaterialRefreshAll(b);
    if (!FrameTestStyles(b->frameId, MATERIAL_NO_TITLE))
        FramePushClass(b->frameId, UiTitledPanelProc, 0);
    for (unsigned msg : {(unsigned)ITEM_UI_BAG_COMPACTED, (unsigned)ITEM_UI_BAG_RESIZED, (unsigned)ITEM_UI_ITEM_PLACED,
                         (unsigned)ITEM_UI_ITEM_REMOVED, (unsigned)ITEM_UI_ITEM_CHANGED})
        FrameRegisterMessage(b->frameId, msg);
}

// Slot positions are measured down from the top edge, so every change of client height has to
// place all the slots again.
void MaterialLayout(const CInvElementBag* b, float height) {
    for (unsigned m = 0; m < MATERIALS; ++m) {
        const unsigned position = GmInvElementSlotPosition(m);
        const unsigned slot = position < MATERIALS ? FrameGetChild(b->frameId, position + 1) : 0;
        if (!slot)
            continue;
        const FramePointF at = GmInvElementSlotAt(position, height);
        const FrameSizeF size = {(float)INV_ELEMENT_SLOT_W, (float)INV_ELEMENT_SLOT_H};
        FrameSetPlacement(slot, &at, &size);
    }
}

void MaterialDrawTiles(unsigned frameId, const FrameContentRecord* record) {
    if (!record || !(record->layerMask & 1u))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(INV_BAG_ART_TILE, path);
    const FrameRectF& r = record->frameRect;
    FrameSetContentArt(frameId, &r, path, Coord2u{32, 32}, FramePointF{0, 0}, FramePointF{r.x1 - r.x0, r.y1 - r.y0},
                       7, 0, 0, nullptr);
}

// Returns true for each message it knows, even when the record concerns another inventory or bag,
// so the caller skips the default handler for it.
bool MaterialHandle(CInvElementBag* b, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Only the item client messages carry a pointer here. For INV_ELEMENT_MSG_STORE param1 is the
    // item id itself, and w must not be read.
    const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
    switch (hdr->msgId) {
    case ITEM_UI_BAG_COMPACTED:
    case ITEM_UI_BAG_RESIZED:
        if (w && MaterialIsLocal(w[0]) && w[1] == b->bagSlot) {
            MaterialEnumerate(b);
            MaterialRefreshAll(b);
        }
        return true;
    case ITEM_UI_ITEM_PLACED:
    case ITEM_UI_ITEM_REMOVED:
        if (w && MaterialIsLocal(w[0]) && w[2] == b->bagSlot) {
            // An index of 41 or more would write past items, so the bag is read again instead.
            if (w[3] >= MATERIALS) {
                MaterialEnumerate(b);
                MaterialRefreshAll(b);
            } else {
                b->items[w[3]] = hdr->msgId == ITEM_UI_ITEM_PLACED ? w[1] : 0;
                MaterialRefresh(b, w[3]);
            }
        }
        return true;
    // This record begins with the item id, not an inventory, so it is matched against the held
    // items. The entry itself stays the same; sending it again makes the slot take in the change.
    case ITEM_UI_ITEM_CHANGED:
        if (w)
            for (unsigned m = 0; m < MATERIALS; ++m)
                if (b->items[m] == w[0])
                    MaterialRefresh(b, m);
        return true;
    case INV_ELEMENT_MSG_STORE:
        MaterialStore(b, (uint32_t)param1, param2 != 0);
        return true;
    default:
        return false;
    }
}

}  // namespace

// The range test comes first, so the constant table is asked only about 0 to 40.
unsigned GmInvElementSlotPosition(unsigned element) {
    return element < MATERIALS && ConstItemGetElement(element) ? element : (unsigned)INV_ELEMENT_NONE;
}

// Position 4 in a pane 284 high is row 1, column 1: x is 4 + 70 = 74 and y is 284 - 20 * 2 = 244.
FramePointF GmInvElementSlotAt(unsigned position, float paneHeight) {
    const unsigned row = position / MATERIAL_COLUMNS, column = position % MATERIAL_COLUMNS;
    return FramePointF{MATERIAL_X0 + MATERIAL_PITCH_X * (float)column, paneHeight - MATERIAL_ROW * (float)(row + 1)};
}

// Rounds up to whole rows: 41 slots give 43 / 3 = 14 rows and a height of 284. With no slots only
// the margin of 4 remains.
float GmInvElementPaneHeight(unsigned slots) {
    return MATERIAL_ROW * (float)((slots + MATERIAL_COLUMNS - 1) / MATERIAL_COLUMNS) + 4.0f;
}

unsigned GmInvElementBagDropResult(unsigned kind, uint32_t item) {
    return kind == INV_DRAG_ITEM && MaterialOf(item) < MATERIALS ? (unsigned)INV_DROP_MOVE : 0u;
}

// Asks the slot frame rather than the pane's record, so it reports what the slot was really given.
// An invalid frame, a missing slot or a failed state query gives 0.
uint32_t GmInvElementBagGetItem(unsigned frameId, unsigned element) {
    const unsigned position = GmInvElementSlotPosition(element);
    const unsigned slot = position < MATERIALS && FrameIsValid(frameId) ? FrameGetChild(frameId, position + 1) : 0;
    GmInvElementSlotState state = {};
    return slot && GmInvElementSlotGetState(slot, &state) ? state.item : 0;
}

int GmInvElementBagProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CInvElementBag* b = MaterialGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (b) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // On a failed allocation creation stops with *hdr->param still null, and the handlers that
        // use the record test for that.
        b = new (std::nothrow) CInvElementBag{};
        if (!b)
            return 0;
        b->frameId = hdr->frameId;
        // param1 points to a pointer-sized value that is itself the bag slot number. Without it
        // ITEM_BAG_SLOTS is stored, which MaterialEnumerate rejects, so the pane starts empty.
        b->bagSlot = param1 ? (unsigned)(uintptr_t)*reinterpret_cast<void* const*>(param1) : (unsigned)ITEM_BAG_SLOTS;
        // The zeroed record would otherwise say that material 0 is lit, and the first highlight of
        // material 0 would be skipped as unchanged.
        b->highlighted = INV_ELEMENT_NONE;
        *hdr->param = b;
        MaterialCreate(b);
        break;
    case FRAME_MSG_DESTROY:
        delete b;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        MaterialDrawTiles(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (b)
                MaterialLayout(b, r->clientHeight);
        break;
    // Answered from the number of created slots, without the default handler. If there is no
    // record or no result pointer, the query goes on to FrameDefProc.
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (b && q->result) {
                *q->result = FrameSizeF{(float)INV_ELEMENT_PANE_W, GmInvElementPaneHeight(b->slotCount)};
                return 0;
            }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (b) {
                if (n->notifyId == INV_ELEMENT_SLOT_NOTIFY_STORE)
                    MaterialStore(b, (uint32_t)n->param1, n->param2 != 0);
                else if (n->notifyId == INV_ELEMENT_SLOT_NOTIFY_DRAG_ENDED)
                    FrameNotify(b->frameId, INV_ELEMENT_NOTIFY_DRAG_ENDED, 0, 0);
            }
        break;
    case FRAME_MSG_DRAG_OVER:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1)) {
            // A drag of another kind counts as no material, which also clears a highlight left by
            // an earlier item.
            const unsigned m = drag->kind == INV_DRAG_ITEM ? MaterialOf((uint32_t)(uintptr_t)drag->data)
                                                           : (unsigned)INV_ELEMENT_NONE;
            if (int* out = reinterpret_cast<int*>(drag->dropResult))
                *out = (int)GmInvElementBagDropResult(drag->kind, (uint32_t)(uintptr_t)drag->data);
            if (b)
                MaterialHighlight(b, m);
        }
        return 0;
    case FRAME_MSG_DRAG_TARGET:
        // A zero param1 clears the highlight; other values change nothing.
        if (!param1 && b)
            MaterialHighlight(b, INV_ELEMENT_NONE);
        return 0;
    case FRAME_MSG_DROP:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1))
            if (b) {
                if (drag->kind == INV_DRAG_ITEM)
                    MaterialStore(b, (uint32_t)(uintptr_t)drag->data, (drag->modifiers & 0x4) != 0);
                else
                    LogMsg(LOG_SEVERITY_WARNING, "GmInvElementBag: a drop of kind %u refused", drag->kind);
                // MaterialStore returns before clearing the highlight when it refuses an item, and
                // a drop of another kind never reaches it, so the highlight is cleared here for
                // every outcome. After a successful store this does nothing.
                MaterialHighlight(b, INV_ELEMENT_NONE);
            }
        return 0;
    default:
        // Messages that MaterialHandle doesn't know return false and still reach FrameDefProc.
        if (b && hdr->msgId >= FRAME_MSG_EX && MaterialHandle(b, hdr, param1, param2))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
