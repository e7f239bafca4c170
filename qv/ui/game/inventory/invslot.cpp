// Item slot (invslot.h).
//
// A slot is the item image control (its base class) with a small record of
// its own: the item it shows, the slot flags its owner set, the background
// kind, the press and drag bits and the highlight that follows the last
// drop query.  Every change of what the slot shows ends in one image-flag
// word sent to the image control (GmInvSlotImageFlags).
//
// Drags.  A press followed by a move of 3 units or more starts a drag of
// the slot's item on the frame system (kind 6 for a bag, 5 otherwise) with
// a drag frame that shows the item; the slot stays greyed until the drag
// ends at the source (message 36) or the item leaves its slot while
// dragged (0x100000EF cancels the drag).  A use (message 77) starts a drag
// of another kind with an overlay texture the slot holds meanwhile.
//
// Drops.  The drop query (message 40) answers from GmInvSlotDropResult;
// the drop (38) raises a notification for moves and carries out the
// applying kinds 11-14 itself: each sends one request or broadcast for the
// slot's item, and only for items the item client still holds.
//
// Shared art.  The background images are one list for every live slot:
// the first slot made creates it, the last one destroyed releases it.
#include "qv/ui/game/inventory/invslot.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grtex.h"
#include "qv/char/chardata.h"
#include "qv/composite/composite.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/gmdye.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiicon.h"

namespace {

// Runs one inventory slot frame on top of the item image control: it draws the background, turns
// mouse input into clicks and drags, and answers and carries out drops. GmInvSlotProc names
// GmCtlItemImageProc as its base, owns the SlotRecord from create to destroy and passes other
// messages to Handle, whose false result lets the base see them too. Refresh turns the slot's
// state into the image word and sends it. GmInvSlotDropResult decides on a drop without changing
// the slot, so the drag-over query and the drop share one rule. The live slots share the
// background list.
enum : unsigned {
    SLOT_PRESSED = 0x1,
    SLOT_DRAGGING = 0x2,
    SLOT_IMAGE_FORMAT = 19,
    SLOT_IMAGE_TEX_OP = 7,
    SLOT_IMAGE_W = 52,
    SLOT_IMAGE_H = 64,
    SLOT_ART_W = 260,
    SLOT_ART_H = 256,
    SLOT_BACK_LAYER = 0,
    SLOT_DRAG_FRAME_FLAGS = 42,
    SLOT_HOVER_TIMER = 0,
    SLOT_APPEARANCE_SLOT = 6,
    SLOT_SPLIT_MODIFIER = 0x4,
    // Item data flags the drop table reads.
    DATA_USE_SPECIAL = 0x1000000,
    DATA_APPLY_RESTRICTED = 0x4000000,
    DATA_APPLY_TARGET = 0x8000000,
    DATA_NO_SALVAGE = 0x10000000,
    DATA_APPLY_STATUS_0 = 0x10000,
    DATA_APPLY_STATUS_1 = 0x100000,
    DATA_SALVAGE_RARE = 0x800000,
    DATA_SALVAGE_MASK_A = 0x4110000,
    DATA_SALVAGE_MASK_B = 0x420000,
    DATA_SALVAGE_S = 0x1100,
    SLOT_SALVAGE_VALUE = 46,
    SLOT_APPLY_BROADCAST = 0x100001A1,
    SLOT_DYE_BROADCAST = 0x10000190,
    SLOT_SALVAGE_BROADCAST = 0x10000100,
    SLOT_SOUND_APPLY_PLAIN = 144762,
};

// The offsets 19.5 and 24 are half of 39 and 48, which centres the picture on the drag point.
constexpr float SLOT_DRAG_W = 39.0f, SLOT_DRAG_H = 48.0f, SLOT_DRAG_X = 19.5f, SLOT_DRAG_Y = 24.0f;
// The squared start distance, compared with dx² + dy² so that no root is needed: a move of (2, 2)
// gives 8 and is too short, (3, 0) gives 9 and starts the drag.
constexpr float SLOT_DRAG_START_SQ = 9.0f;
constexpr float SLOT_HOVER_SECONDS = 0.5f;

// One per slot frame, zeroed on creation. The highlight, the mark, the kind, the item and the
// flags together determine imageFlags, so a change to one of them has to be followed by Refresh.
struct SlotRecord {
    unsigned kind;
    FramePointF press;
    // A duplicate handle owned by this record from StartUse until the drag ends, the dragged item
    // leaves or the slot is destroyed. Non-null means a use is still running.
    HGrTexture overlay;
    uint32_t classMask;
    unsigned frameId;
    uint32_t item;
    uint32_t flags;
    // Holds SLOT_PRESSED and SLOT_DRAGGING. It is separate from flags, which the owner can
    // replace.
    unsigned mouse;
    bool highlight;
    bool marked;
    // The item the last drag-over query would move here, or 0. The hover timer reads it after the
    // query has returned.
    uint32_t candidate;
    // The last word sent to the image control, kept so that the state query can report it.
    uint32_t imageFlags;
};

HFrameImageList s_backgroundImageList = nullptr;
unsigned s_slotCount = 0;

// Ids can go stale during a drag, so this is asked again at each step and not once at the start.
// An id of 0 gives false.
bool Exists(uint32_t item) {
    return item && ItemCliValidate(item);
}

// A missing item reads as 0, so a flag test on it fails without a separate check.
uint32_t DataFlags(uint32_t item) {
    return Exists(item) ? ItemCliGetData(item).flags : 0;
}

unsigned TypeOf(uint32_t item) {
    return Exists(item) ? ItemCliGetData(item).type : 0;
}

// The slot holds the bag item of bag slot 4 (the bag that takes only
// items that can be used).
bool HoldsBag4(uint32_t item) {
    return Exists(item) && ItemCliHasLocalInventory() && ItemCliGetBagSlotItem(4) == item;
}

// A locked slot matches nothing. Otherwise one shared bit is enough: an item mask of 0x6 fits a
// class mask of 0x4. A slot whose owner has set no class mask has 0 and matches nothing.
bool ClassMatch(const GmInvSlotInfo& slot, uint32_t dragged) {
    if (slot.flags & INV_SLOT_LOCKED)
        return false;
    return Exists(dragged) && ItemCliCanUse(dragged) && (ItemCliGetItemSlotMask(dragged) & slot.classMask) != 0;
}

// A bag page's slot that holds a bag in use opens that bag instead of
// taking the drop.  The bag bar's slots (without the count flag of the
// pages) hold bags in use by nature and take drops.
bool HoldsPlacedBag(const GmInvSlotInfo& slot) {
    if (!(slot.flags & INV_SLOT_COUNT) || TypeOf(slot.item) != INV_ITEM_TYPE_BAG)
        return false;
    // ITEM_BAG_SLOTS is the answer for a bag that sits in no bag slot, so any other value means it
    // is in use.
    return GmInvBagItemSlot(slot.item, nullptr) != ITEM_BAG_SLOTS;
}

// Decides whether a kit dragged onto an item salvages it, and by which way. Both ids must exist,
// since the item data is read here unchecked; GmInvSlotDropResult makes sure of that before
// calling.
unsigned SalvageResult(uint32_t slotItem, uint32_t kit) {
    const ItemCliData& d = ItemCliGetData(slotItem);
    const unsigned t = ItemCliGetItemMod606(kit);
    if (d.flags & DATA_NO_SALVAGE)
        return 0;
    switch (d.type) {
    case 3: case 9: case 18: case 29: case 31:
        return 0;
    default:
        break;
    }
    if (ItemCliGetItemMod603(slotItem) != SLOT_SALVAGE_VALUE)
        return 0;
    // True when the item can yield materials with this kit: it has a formula, the kit's value is
    // not 6 and none of the 0x1100 flags is set.
    const bool s = !(ItemCliGetItemFormula(slotItem) == INV_ITEM_FORMULA_NONE || t == 6 || (d.flags & DATA_SALVAGE_S));
    if ((d.flags & DATA_SALVAGE_RARE) && !s)
        return 0;
    // Without materials the item needs one of the mask A flags, or there is nothing to gain. Item
    // flags of 0 with a kit of value 6 are therefore refused.
    if (!(d.flags & DATA_SALVAGE_MASK_A) && !s)
        return 0;
    // A kit of value 3 gives the plain salvage. So does an item that yields materials and has no
    // flag of either mask. With flag 0x100000 and a kit of value 10 the result is the upgrade
    // variant.
    if (t == 3 || (s && !(d.flags & DATA_SALVAGE_MASK_A) && !(d.flags & DATA_SALVAGE_MASK_B)))
        return INV_DROP_SALVAGE;
    return INV_DROP_SALVAGE_UPGRADE;
}

void Path(unsigned fileId, wchar_t (&path)[ARCHIVE_PATH_CHARS]) {
    ArchiveFileIdToPath(fileId, path);
}

void PlaySoundId(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    Path(fileId, path);
    UiPlaySound(path, false);
}

SlotRecord* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<SlotRecord*>(*hdr->param) : nullptr;
}

// Sends the image word if the flags changed. The kind, item, highlight and mark are not part of
// newFlags, so callers that changed one of those pass force, or the early return would drop their
// change.
void Refresh(SlotRecord* s, uint32_t newFlags, bool force) {
    if (newFlags == s->flags && !force)
        return;
    s->flags = newFlags;
    s->imageFlags = GmInvSlotImageFlags(s->flags, s->kind, s->item, s->highlight, s->marked);
    FrameSendMessage(s->frameId, GM_CTL_ITEM_MSG_SET_FLAGS, s->imageFlags, 0);
    FrameInvalidate(s->frameId);
}

// The drag-over query calls this each time it is asked; the early return avoids a redraw while the
// answer stays the same.
void SetHighlight(SlotRecord* s, bool on) {
    if (s->highlight == on)
        return;
    s->highlight = on;
    Refresh(s, s->flags, true);
}

// A filled slot shows its own cursor and an empty one gives it up, so this runs again after the
// item changes and after a drag has replaced the cursor.
void ItemCursor(SlotRecord* s) {
    if (s->item) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        Path(INV_SLOT_ART_CURSOR, path);
        FrameSetCursorFile(s->frameId, path, 7, 14);
    } else {
        FrameReleaseCursor(s->frameId);
    }
}

// Clears the pointer after closing, so the several ways a drag can end may each call this without
// closing the handle twice.
void ReleaseOverlay(SlotRecord* s) {
    if (s->overlay) {
        HandleClose(s->overlay);
        s->overlay = nullptr;
    }
}

// Shows another item, or none for 0. The mark belonged to the old item and is dropped. The refresh
// is forced because the flags stay the same while the image word may depend on the item.
void SetItem(SlotRecord* s, uint32_t item) {
    s->item = item;
    s->marked = false;
    const GmCtlItemSet set = {0, item, GM_CTL_ITEM_TYPE_ITEM};
    FrameSendMessage(s->frameId, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
    ItemCursor(s);
    Refresh(s, s->flags, true);
}

// Converts a point to the parent's coordinates, since the parent receives the click. out starts as
// the slot's own point and keeps it if the mapping writes nothing.
FramePointF ToParent(const SlotRecord* s, float x, float y) {
    FramePointF out = {x, y};
    const FramePointF in = {x, y};
    FrameMapPoint(&out, s->frameId, &in, FrameGetParentId(s->frameId));
    return out;
}

// Starts an ordinary drag of the slot's item with a picture under the cursor. A missing item or a
// non-zero global counter leaves the slot untouched.
void StartDrag(SlotRecord* s) {
    if (!Exists(s->item) || FrameGetGlobalCounter())
        return;
    GmCtlItemCreate create = {SLOT_DRAG_FRAME_FLAGS, 0, s->item, 0};
    FrameDragDestroyFrame();
    FrameDragCreateFrame(0, GmCtlItemImageProc, &create, SLOT_DRAG_W, SLOT_DRAG_H, SLOT_DRAG_X, SLOT_DRAG_Y);
    const unsigned kind = TypeOf(s->item) == INV_ITEM_TYPE_BAG ? INV_DRAG_BAG : INV_DRAG_ITEM;
    // State and look are set before FrameDragStart, so a message that arrives during that call
    // finds the slot already dragging.
    s->mouse |= SLOT_DRAGGING;
    Refresh(s, s->flags | INV_SLOT_DRAGGED, false);
    FrameDragStart(s->frameId, 0, 0, kind, (void*)(uintptr_t)s->item, 0);
}

// Starts a drag of the given kind without a drag picture; the overlay texture is shown on the
// cursor instead by DragFeedback. A second use while an overlay is held is refused.
void StartUse(SlotRecord* s, unsigned kind, HGrTexture texture) {
    if (s->overlay) {
        AssertFail("!m_dragOverlayTexture", __FILE__, __LINE__);
        return;
    }
    if (!Exists(s->item) || FrameGetGlobalCounter())
        return;
    if (texture) {
        // Duplicated so that the slot's handle stays valid whatever the sender does with its own.
        // It is taken only after the checks above, so an early return leaves nothing to release.
        s->overlay = (HGrTexture)HandleDuplicate(texture);
    }
    s->mouse |= SLOT_DRAGGING;
    Refresh(s, s->flags | INV_SLOT_DRAGGED, false);
    FrameDragDestroyFrame();
    FrameDragStart(s->frameId, 0, 1, kind, (void*)(uintptr_t)s->item, 0);
}

void DragFeedback(SlotRecord* s, const FrameDragRecord* drag) {
    // In this message dropResult is the target's answer as a number. In the drag-over query the
    // same field holds the address to write that answer to.
    const intptr_t result = drag->dropResult;
    wchar_t path[ARCHIVE_PATH_CHARS];
    // The two helpers share path: one sets the base cursor file, the other adds the refusal mark
    // on top of it.
    auto cursor = [&](unsigned file) {
        Path(file, path);
        FrameSetCursorFile(s->frameId, path, 0, 0);
    };
    auto mark = [&] {
        Path(INV_SLOT_CURSOR_REFUSE_MARK, path);
        FrameSetCursorFileName(s->frameId, path);
    };
    switch (drag->kind) {
    case INV_DRAG_ITEM:
    case INV_DRAG_BAG:
        if (result) {
            cursor(INV_SLOT_CURSOR_ACCEPT);
        } else {
            cursor(INV_SLOT_CURSOR_REFUSE);
            mark();
        }
        break;
    // These kinds keep the apply cursor whether or not the target accepts; a refusal shows only as
    // the added mark.
    case INV_DRAG_APPLY:
    case INV_DRAG_DYE:
    case INV_DRAG_KIT:
    case INV_DRAG_USE_21:
        cursor(INV_SLOT_CURSOR_APPLY);
        if (s->overlay)
            FrameSetCursorTexture(s->frameId, s->overlay);
        if (!result)
            mark();
        break;
    case INV_DRAG_SALVAGE:
        if (result == INV_DROP_SALVAGE_UPGRADE) {
            cursor(INV_SLOT_CURSOR_UPGRADE);
        } else {
            cursor(INV_SLOT_CURSOR_SALVAGE);
            // A placed bag counts as accepted here because hovering opens it, so neither it nor a
            // plain salvage gets the mark.
            if (result != INV_DROP_OPEN_BAG && result != INV_DROP_SALVAGE)
                mark();
        }
        break;
    default:
        AssertFail("No valid case for switch variable 'msg.code'", __FILE__, __LINE__);
        break;
    }
}

// Undoes what StartDrag or StartUse set up. The owner is told last, so that it finds the slot no
// longer dragging and can change its item at once.
void DragEnded(SlotRecord* s) {
    s->mouse &= ~(SLOT_PRESSED | SLOT_DRAGGING);
    ReleaseOverlay(s);
    FrameCursorRefresh();
    ItemCursor(s);
    FrameDragDestroyFrame();
    Refresh(s, s->flags & ~INV_SLOT_DRAGGED, false);
    FrameNotify(s->frameId, INV_SLOT_NOTIFY_DRAG_ENDED, 0, 0);
}

unsigned ApplySound(uint32_t applied) {
    const uint32_t flags = DataFlags(applied);
    // Column 0 wins if both status flags are set; column 2 means neither, and the plain sound is
    // used without a table lookup.
    const unsigned column = (flags & DATA_APPLY_STATUS_0) ? 0 : (flags & DATA_APPLY_STATUS_1) ? 1 : 2;
    struct Row {
        unsigned value;
        unsigned sound[2];
    };
    static const Row rows[] = {
        {2, {144763, 144764}},  {5, {144765, 144766}},  {15, {144767, 144768}}, {26, {144769, 144770}},
        {27, {144771, 144772}}, {32, {144771, 144772}}, {35, {144770, 144770}}, {36, {144770, 144770}},
    };
    if (column == 2)
        return SLOT_SOUND_APPLY_PLAIN;
    const unsigned value = ItemCliGetItemMod603(applied);
    // For example, value 5 with only the second status flag gives column 1 and sound 144766. A
    // value that is in no row falls through to the plain sound.
    for (const Row& r : rows)
        if (r.value == value)
            return r.sound[column];
    return SLOT_SOUND_APPLY_PLAIN;
}

void Drop(SlotRecord* s, const FrameDragRecord* drag) {
    const uint32_t dragged = (uint32_t)(uintptr_t)drag->data;
    const GmInvSlotInfo info = {s->item, s->flags, s->classMask};
    uint32_t candidate = 0;
    // Asked again at the drop, since items may have changed after the last drag-over. The local
    // candidate keeps s->candidate as that query left it.
    const unsigned result = GmInvSlotDropResult(info, drag->kind, dragged, &candidate);
    // Cleared before any return, so the highlight does not stay on a slot that does nothing with
    // the drop.
    SetHighlight(s, false);
    if (result == INV_DROP_OPEN_BAG)
        return;
    // The applying kinds need two different items that both still exist: the one in the slot and
    // the one dragged.
    const bool onOther = Exists(s->item) && Exists(dragged) && s->item != dragged;
    switch (drag->kind) {
    case INV_DRAG_PAGE:
        FrameNotify(s->frameId, INV_SLOT_NOTIFY_PAGE_DROP, (uintptr_t)drag->data, 0);
        break;
    case INV_DRAG_ITEM:
        if (!Exists(dragged))
            break;
        // A class match wins over a plain move, in the same order as in GmInvSlotDropResult. A
        // plain move passes 1 when modifier bit 0x4 was held, otherwise 0.
        if (ClassMatch(info, dragged))
            FrameNotify(s->frameId, INV_SLOT_NOTIFY_CLASS_DROP, dragged, 0);
        else if (s->flags & INV_SLOT_ACCEPT_ITEM)
            FrameNotify(s->frameId, INV_SLOT_NOTIFY_DROP, dragged, (drag->modifiers & SLOT_SPLIT_MODIFIER) ? 1 : 0);
        break;
    case INV_DRAG_BAG:
        if (Exists(dragged))
            FrameNotify(s->frameId, INV_SLOT_NOTIFY_DROP, dragged, (drag->modifiers & SLOT_SPLIT_MODIFIER) ? 1 : 0);
        break;
    case INV_DRAG_APPLY: {
        if (!onOther)
            break;
        const uint32_t flags = DataFlags(dragged);
        // The first flag that matches decides: flags 0x4010000 hold both the restricted and the
        // first status flag and give 0, not 2.
        const uint32_t status = (flags & DATA_APPLY_STATUS_0)   ? 0
                                : (flags & DATA_APPLY_STATUS_1) ? 1
                                : (flags & DATA_APPLY_RESTRICTED) ? 2
                                                                  : 3;
        // Chosen before the broadcast, because ApplySound reads the dragged item's data and a
        // handler may change the item table.
        PlaySoundId(ApplySound(dragged));
        const uint32_t words[4] = {0, status, s->item, dragged};
        FrameBroadcastMessage(SLOT_APPLY_BROADCAST, (uintptr_t)words, 0);
        break;
    }
    case INV_DRAG_DYE:
        if (!onOther)
            break;
        // An item whose type has no equipment slot is dyed at once with a single dye. For the
        // others a broadcast passes the dye and the item on, the dye first.
        if (ItemCliGetTypeEquipSlot(TypeOf(s->item)) == ITEM_EQUIP_SLOTS) {
            const uint32_t dye = dragged;
            ItemCliSendDyeMix(s->item, 1, &dye);
            PlaySoundId(INV_SOUND_DYE);
        } else {
            const uint32_t words[2] = {dragged, s->item};
            FrameBroadcastMessage(SLOT_DYE_BROADCAST, (uintptr_t)words, 0);
        }
        break;
    case INV_DRAG_KIT:
        if (!onOther)
            break;
        ItemCliSendSwapItems(dragged, s->item);
        PlaySoundId(INV_SOUND_KIT);
        break;
    case INV_DRAG_SALVAGE: {
        if (!onOther)
            break;
        const uint32_t words[2] = {s->item, dragged};
        FrameBroadcastMessage(SLOT_SALVAGE_BROADCAST, (uintptr_t)words, 0);
        // The broadcast's handlers may have changed the item table.
        if (Exists(s->item) && Exists(dragged))
            ItemCliSendMoveToInventory(dragged, ItemCliGetItemInventoryId(s->item), s->item);
        PlaySoundId(INV_SOUND_KIT);
        break;
    }
    default:
        break;
    }
}

void CreateBackground() {
    // The caller's count should mean that no list exists yet; making a second one would lose the
    // handle of the first.
    if (s_backgroundImageList) {
        AssertFail("!s_backgroundImageList", __FILE__, __LINE__);
        return;
    }
    CompositeSummary summary = {};
    CompositeGetSummary(nullptr, &summary);
    const unsigned art =
        CharDataGetSlotValue(SLOT_APPEARANCE_SLOT, summary.appearance) ? INV_SLOT_ART_BACK_A : INV_SLOT_ART_BACK_B;
    wchar_t path[ARCHIVE_PATH_CHARS];
    Path(art, path);
    s_backgroundImageList = FrameImageListCreate(SLOT_IMAGE_FORMAT, SLOT_IMAGE_TEX_OP, 0,
                                                 Coord2u{SLOT_IMAGE_W, SLOT_IMAGE_H}, Coord2u{SLOT_ART_W, SLOT_ART_H},
                                                 path, INV_SLOT_IMAGES);
    if (!s_backgroundImageList)
        LogMsg(LOG_SEVERITY_WARNING, "GmInvSlot: no background images from art %u", art);
}

// Draws the empty-slot art. A slot that holds an item gets it only for the kinds OPEN and 16; a
// dragged, plain-looking or marked slot gets none.
void DrawBackground(SlotRecord* s, const FrameContentRecord* record) {
    if (!record || !(record->layerMask & (1u << SLOT_BACK_LAYER)) || !s_backgroundImageList)
        return;
    if ((s->flags & (INV_SLOT_DRAGGED | INV_SLOT_PLAIN_LOOK)) || s->marked || s->kind == INV_SLOT_KIND_NONE)
        return;
    if (s->item && s->kind != INV_SLOT_KIND_OPEN && s->kind != INV_SLOT_KIND_16)
        return;
    // The kind is used directly as the image index. INV_SLOT_MSG_KIND keeps it below
    // INV_SLOT_IMAGES or sets it to NONE, which has already returned above.
    FrameAddContentModel(s->frameId, &record->frameRect, s_backgroundImageList, s->kind, SLOT_BACK_LAYER, nullptr);
}

// True when the message was the slot's own and is done.
bool Handle(SlotRecord* s, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT:
        DrawBackground(s, reinterpret_cast<const FrameContentRecord*>(param1));
        return false;
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!m || m->button != 0)
            return false;
        // Bit 0 of flag separates the second press of a double click. That press does not set
        // SLOT_PRESSED, so it can start neither a drag nor another click.
        if (!(m->flag & 1)) {
            s->press = {m->x, m->y};
            s->mouse |= SLOT_PRESSED;
        } else if (s->item) {
            const FramePointF at = ToParent(s, m->x, m->y);
            FrameNotify(s->frameId, INV_SLOT_NOTIFY_DOUBLE_CLICK, (uintptr_t)&at, 0);
        }
        return false;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Moves count only between a press and the start of a drag; after that the frame system
        // follows the mouse.
        if (!m || !(s->mouse & SLOT_PRESSED) || (s->mouse & SLOT_DRAGGING))
            return false;
        const float dx = m->x - s->press.x, dy = m->y - s->press.y;
        if (dx * dx + dy * dy >= SLOT_DRAG_START_SQ && s->item && !(s->flags & INV_SLOT_LOCKED))
            StartDrag(s);
        return false;
    }
    case FRAME_MSG_BUTTON_UP: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!m || m->button != 0)
            return false;
        // A click needs the release over the slot and no drag since the press. It is worked out
        // before the bits are cleared, and they are cleared before the owner is told.
        const bool click = m->over && (s->mouse & SLOT_PRESSED) && !(s->mouse & SLOT_DRAGGING);
        s->mouse &= ~(SLOT_PRESSED | SLOT_DRAGGING);
        if (click) {
            const FramePointF at = ToParent(s, m->x, m->y);
            FrameNotify(s->frameId, INV_SLOT_NOTIFY_CLICK, (uintptr_t)&at, 0);
        }
        return false;
    }
    case FRAME_MSG_DRAG_END:
        DragEnded(s);
        return true;
    case FRAME_MSG_DRAG_MOVE:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1))
            DragFeedback(s, drag);
        return true;
    case FRAME_MSG_DRAG_TARGET:
        // Entering starts the half-second hover timer and leaving stops it, so a drag that merely
        // passes over a slot does not trigger the hover notification.
        if (param1) {
            FrameSetTimer(s->frameId, SLOT_HOVER_TIMER, SLOT_HOVER_SECONDS);
        } else {
            FrameKillTimer(s->frameId, SLOT_HOVER_TIMER);
            SetHighlight(s, false);
        }
        return true;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        if (!drag)
            return true;
        const GmInvSlotInfo info = {s->item, s->flags, s->classMask};
        const unsigned result = GmInvSlotDropResult(info, drag->kind, (uint32_t)(uintptr_t)drag->data, &s->candidate);
        // The answer is written through the address in dropResult; a null address is accepted, and
        // the highlight still follows the result.
        if (int* out = reinterpret_cast<int*>(drag->dropResult))
            *out = (int)result;
        SetHighlight(s, result != 0);
        return true;
    }
    case FRAME_MSG_DROP:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1))
            Drop(s, drag);
        return true;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (!timer || timer->code != SLOT_HOVER_TIMER)
            return false;
        if (HoldsBag4(s->item) && Exists(s->candidate) && !ItemCliCanUse(s->candidate))
            return true;
        FrameNotify(s->frameId, INV_SLOT_NOTIFY_HOVER, s->item, 0);
        return true;
    }
    case INV_SLOT_MSG_USE:
        StartUse(s, (unsigned)param1, reinterpret_cast<HGrTexture>(param2));
        return true;
    case INV_SLOT_MSG_KIND:
        if (!s_backgroundImageList)
            AssertFail("s_backgroundImageList", __FILE__, __LINE__);
        // A value outside the image range becomes NONE, which keeps the index used in
        // DrawBackground valid.
        s->kind = (unsigned)param1 < INV_SLOT_IMAGES ? (unsigned)param1 : (unsigned)INV_SLOT_KIND_NONE;
        Refresh(s, s->flags, true);
        return true;
    case INV_SLOT_MSG_CLASS:
        s->classMask = (uint32_t)param1;
        return true;
    case INV_SLOT_MSG_FLAGS:
        // The dragged bit is the slot's own.
        Refresh(s, ((uint32_t)param1 & ~INV_SLOT_DRAGGED) | (s->flags & INV_SLOT_DRAGGED), false);
        return true;
    case INV_SLOT_MSG_KEY:
        FrameSendMessage(s->frameId, GM_CTL_ITEM_MSG_SET_KEY, param1, 0);
        return true;
    case INV_SLOT_MSG_ITEM:
        SetItem(s, (uint32_t)param1);
        return true;
    case INV_SLOT_MSG_MARK:
        s->marked = param1 != 0;
        Refresh(s, s->flags, true);
        return true;
    case ITEM_UI_ITEM_REMOVED: {
        const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
        // Acts only if this slot's item left while it was being dragged. The second word is the
        // item id; the s->item test keeps an empty slot from matching a 0.
        if (w && w[1] == s->item && s->item && (s->flags & INV_SLOT_DRAGGED)) {
            ReleaseOverlay(s);
            s->mouse &= ~(SLOT_PRESSED | SLOT_DRAGGING);
            Refresh(s, s->flags & ~INV_SLOT_DRAGGED, true);
            ItemCursor(s);
            // Comes last, so that a drag-end message sent by the cancel finds the overlay released
            // and the bits cleared.
            FrameDragCancel();
        }
        return true;
    }
    case UI_MSG_ITEM_ICON_DROPPED:
        if (s->item && (uint32_t)param1 == s->item)
            FrameInvalidate(s->frameId);
        return true;
    default:
        (void)param2;
        return false;
    }
}

}  // namespace

// Returns ITEM_BAG_SLOTS and a count of 0 for an item that does not exist. itemCount may be null
// when only the slot matters.
unsigned GmInvBagItemSlot(uint32_t item, unsigned* itemCount) {
    unsigned bagSlot = ITEM_BAG_SLOTS, count = 0;
    if (Exists(item))
        ItemCliGetBagOfItem(item, &bagSlot, &count);
    if (itemCount)
        *itemCount = count;
    return bagSlot;
}

// Builds the image control's flag word from the slot's state alone. An empty slot with the count
// flag and an ordinary kind gives 0x20 | 1 = 0x21; the same slot while dragged gives 0x1020.
uint32_t GmInvSlotImageFlags(uint32_t slotFlags, unsigned kind, uint32_t item, bool highlight, bool marked) {
    uint32_t out = 0;
    if (slotFlags & INV_SLOT_COUNT)
        out |= 0x20;
    if (slotFlags & INV_SLOT_EQUIP_SET)
        out |= 0x40;
    if (slotFlags & INV_SLOT_IMAGE_80)
        out |= 0x80;
    if (highlight || (slotFlags & INV_SLOT_FORCE_HIGHLIGHT))
        out |= 0x800;
    if ((slotFlags & INV_SLOT_DRAGGED) || marked)
        out |= 0x1000;
    if (slotFlags & INV_SLOT_IMAGE_100)
        out |= 0x100;
    // The low bits choose the look and are left out while the slot is greyed. Among the rest the
    // plain look comes first, then the open kinds, then an empty slot with a background.
    if (!(out & 0x1000)) {
        if (slotFlags & INV_SLOT_PLAIN_LOOK)
            out |= 6;
        else if (kind == INV_SLOT_KIND_OPEN || kind == INV_SLOT_KIND_16)
            out |= 3;
        else if (!item && kind != INV_SLOT_KIND_NONE)
            out |= 1;
    }
    return out;
}

// Decides what a drop would do. It changes nothing but *candidate, which may be null and is set to
// 0 first, so each return without a move leaves 0 there.
unsigned GmInvSlotDropResult(const GmInvSlotInfo& slot, unsigned kind, uint32_t dragged, uint32_t* candidate) {
    uint32_t scratch = 0;
    if (!candidate)
        candidate = &scratch;
    *candidate = 0;
    // Handled before the existence test, because Drop passes this kind's data on as a
    // pointer-sized value and does not treat it as an item. A page needs an empty slot.
    if (kind == INV_DRAG_PAGE)
        return slot.item ? INV_DROP_NONE : INV_DROP_MOVE;
    if (kind != INV_DRAG_ITEM && kind != INV_DRAG_BAG && kind != INV_DRAG_APPLY && kind != INV_DRAG_DYE &&
        kind != INV_DRAG_KIT && kind != INV_DRAG_SALVAGE)
        return INV_DROP_NONE;
    // An id the item client no longer holds (gone during the drag) is
    // refused; so is a slot whose item left meanwhile.
    if (!Exists(dragged))
        return INV_DROP_NONE;
    // A slot item that no longer exists counts as empty: the item and bag kinds may then still be
    // accepted, while the applying kinds need an item and are refused.
    const uint32_t item = Exists(slot.item) ? slot.item : 0;
    const GmInvSlotInfo s = {item, slot.flags, slot.classMask};
    // Comes before the rules of each kind, so a placed bag on a page answers the same for every
    // kind that gets this far.
    if (HoldsPlacedBag(s))
        return INV_DROP_OPEN_BAG;
    const bool other = item && item != dragged;
    unsigned result = INV_DROP_NONE;
    switch (kind) {
    case INV_DRAG_ITEM:
        if (ClassMatch(s, dragged))
            return INV_DROP_CLASS;
        if ((s.flags & INV_SLOT_ACCEPT_ITEM) && dragged != item) {
            result = INV_DROP_MOVE;
            // An occupied slot with this flag refuses an item that has an equipment slot; when the
            // slot is empty the flag has no effect.
            if (item && (s.flags & INV_SLOT_NO_EQUIPPED) && ItemCliGetItemEquipSlot(dragged) != ITEM_EQUIP_SLOTS)
                result = INV_DROP_NONE;
            if (HoldsBag4(item) && !ItemCliCanUse(dragged))
                result = INV_DROP_NONE;
        }
        break;
    case INV_DRAG_BAG:
        if (dragged != item) {
            unsigned count = 0;
            GmInvBagItemSlot(dragged, &count);
            // Empty and filled bags need separate permissions: a bag with 3 items needs the
            // full-bag flag, and the empty-bag flag does not help it.
            if (((s.flags & INV_SLOT_ACCEPT_EMPTY_BAG) && !count) || ((s.flags & INV_SLOT_ACCEPT_FULL_BAG) && count))
                result = INV_DROP_MOVE;
            if (HoldsBag4(item) && !ItemCliCanUse(dragged))
                result = INV_DROP_NONE;
        }
        break;
    case INV_DRAG_APPLY:
        // Beyond being combinable, a restricted dragged item needs the target flag on the slot's
        // item.
        if (other && ItemCliCanCombine(item, dragged) &&
            (!(DataFlags(dragged) & DATA_APPLY_RESTRICTED) || (DataFlags(item) & DATA_APPLY_TARGET)))
            return INV_DROP_COMBINE;
        return INV_DROP_NONE;
    case INV_DRAG_DYE:
        return other && GmDyeCanUse(item) ? INV_DROP_DYE : INV_DROP_NONE;
    case INV_DRAG_KIT:
        return other ? INV_DROP_KIT : INV_DROP_NONE;
    case INV_DRAG_SALVAGE:
        return other ? SalvageResult(item, dragged) : INV_DROP_NONE;
    default:
        break;
    }
    // Only a plain move names a candidate; a class match and the applying kinds leave it at 0.
    if (result == INV_DROP_MOVE)
        *candidate = dragged;
    return result;
}

bool GmInvSlotHasBackground() {
    return s_backgroundImageList != nullptr;
}

bool GmInvSlotGetState(unsigned frameId, GmInvSlotState* out) {
    if (!out || !FrameIsValid(frameId) || !FrameHasClass(frameId, GmInvSlotProc))
        return false;
    *out = {};
    FrameSendMessage(frameId, INV_SLOT_MSG_STATE, (uintptr_t)out, 0);
    return true;
}

int GmInvSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered ahead of the frame and record checks below, since it concerns the class and needs
    // no slot record. The image control becomes the base, so unhandled messages end up there.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* q = reinterpret_cast<FrameClassQuery*>(param1)) {
            q->baseProc = GmCtlItemImageProc;
            q->baseCreateParam = nullptr;
        }
        return 0;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    SlotRecord* s = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!s) {
            s = new (std::nothrow) SlotRecord{};
            if (!s)
                return 0;
            s->frameId = hdr->frameId;
            s->kind = INV_SLOT_KIND_NONE;
            *hdr->param = s;
            // Counted once per record, as the destroy branch counts down once per record. The
            // first slot makes the shared background and a failure there only costs the art.
            if (s_slotCount++ == 0)
                CreateBackground();
            FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_DROP, 0);
            FrameRegisterMessage(hdr->frameId, ITEM_UI_ITEM_REMOVED);
            FrameRegisterMessage(hdr->frameId, UI_MSG_ITEM_ICON_DROPPED);
        }
        break;
    case FRAME_MSG_DESTROY:
        if (s) {
            // The timer and the overlay are dealt with before the delete, because both belong to a
            // slot that is about to disappear.
            FrameKillTimer(hdr->frameId, SLOT_HOVER_TIMER);
            ReleaseOverlay(s);
            delete s;
            *hdr->param = nullptr;
            if (s_slotCount && --s_slotCount == 0 && s_backgroundImageList) {
                HandleClose(s_backgroundImageList);
                s_backgroundImageList = nullptr;
            }
        }
        break;
    case INV_SLOT_MSG_STATE:
        if (GmInvSlotState* out = reinterpret_cast<GmInvSlotState*>(param1))
            if (s)
                *out = {s->item, s->flags, s->kind, s->highlight, s->marked, s->imageFlags, s->candidate};
        return 0;
    default:
        // True ends the message here. False lets it go on to the image control, which needs the
        // mouse and content messages as well.
        if (s && Handle(s, hdr, param1, param2))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
