// Bag page (invbag.h).
//
// The page mirrors one bag of the item client and keeps nothing else:
// m_slotItem holds the item id of every slot as the last enumeration saw
// it, and every slot frame shows its entry.  Single slots follow the item
// client's placed and removed records (0x100000EC and 0x100000EF name the
// inventory, the bag slot and the slot); only a content change
// (0x100000E2), a rebuild (0x100000E5) and an item's data change
// (0x10000104) enumerate the bag again.  A slot record that reaches past
// the array (the bag changed size and its rebuild has not come yet) makes
// the page enumerate again instead of indexing past it.
//
// What the player does in a slot becomes a request or a broadcast: a drop
// moves the item here (0x1000019E, the game view asks for a quantity when
// split), a double click uses the item, on an agent or as a drag of a use
// kind onto another item, or opens a bag.
#include "qv/ui/game/inventory/invbag.h"

#include <math.h>

#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grtex.h"
#include "qv/char/cli/charcli.h"
#include "qv/const/constitemcolor.h"
#include "qv/const/constkey.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/item/cli/itemname.h"
#include "qv/pref/prapi.h"
#include "qv/trade/cli/tradecli.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned {
    // Highest number of slots a page shows. PageRebuild and GmInvBagGetItems also use it as the
    // end of the child range they probe, so all three limits move together.
    PAGE_MAX_SLOTS = 256,
    PAGE_GROWTH = 64,
    PAGE_PREF_BROADCAST = 0x1000013F,
    PAGE_PREF_SLOT_DISPLAY = 88,
    PAGE_EQUIP_SET_FLAG = 0x20,
    PAGE_TILE_LAYER = 0,
    PAGE_USE_SPECIAL = 0x1000000,
    USE_TEXTURE_FLAGS = 4,
    USE_DYE_TEXTURE_FLAGS = 0x44,
    USE_TEX_APPLY = 111825,
    USE_TEX_DYE = 9079,
    USE_TEX_KIT = 152353,
    USE_SOUND_DYE = 91633,
    USE_SOUND_KIT = 91621,
    ITEM_TOOLS = 10,
    TYPE_APPLY = 8,
    TYPE_DYE = 10,
    TYPE_USE_21 = 21,
    TYPE_KIT = 29,
};

// Entry i of m_slotItem belongs to child INV_BAG_CHILD_SLOT_FIRST + i. A bagSlot of ITEM_BAG_SLOTS
// stands for no bag.
struct PageRecord {
    unsigned bagSlot;
    unsigned frameId;
    std::vector<uint32_t> m_slotItem;
};

PageRecord* PageGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<PageRecord*>(*hdr->param) : nullptr;
}

// Item ids kept by the page can outlive their items, so code here checks them before asking the
// item client for data.
bool PageExists(uint32_t item) {
    return item && ItemCliValidate(item);
}

unsigned PageSlot(const PageRecord* p, unsigned i) {
    return FrameGetChild(p->frameId, INV_BAG_CHILD_SLOT_FIRST + i);
}

bool PageIsLocal(uint32_t inventory) {
    return ItemCliHasLocalInventory() && inventory == ItemCliGetLocalInventoryId();
}

// Updates the array alone. The slot frames are neither created nor told, so callers follow up with
// a refresh or, when the size may differ, with PageCreateSlots.
void PageEnumerate(PageRecord* p) {
    p->m_slotItem.clear();
    if (!ItemCliHasLocalInventory())
        return;
    const unsigned size = ItemCliGetBagSize(p->bagSlot);
    const unsigned max = size < PAGE_MAX_SLOTS ? size : (unsigned)PAGE_MAX_SLOTS;
    // Capacity grows in steps of 64, so 65 slots reserve 128, and an array that is already large
    // enough is reused without allocating.
    if (p->m_slotItem.capacity() < max)
        p->m_slotItem.reserve((max + PAGE_GROWTH - 1) / PAGE_GROWTH * PAGE_GROWTH);
    p->m_slotItem.resize(max);
    unsigned count = 0;
    if (max)
        ItemCliEnumBag(p->bagSlot, p->m_slotItem.data(), max, &count);
    // Entries past the reported count were not filled by the enumeration and must not get slots.
    if (count < max)
        p->m_slotItem.resize(count);
}

// Brings one frame in line with its array entry. A missing frame or an index past the array is
// skipped, which lets callers pass indices without checking.
void PageRefreshSlot(PageRecord* p, unsigned i) {
    const unsigned slot = PageSlot(p, i);
    if (!slot || i >= p->m_slotItem.size())
        return;
    const uint32_t item = p->m_slotItem[i];
    FrameSendMessage(slot, INV_SLOT_MSG_ITEM, item, 0);
    // Flags are built from the base set each time, so a slot loses the equipment-set flag once it
    // holds an item without a set.
    uint32_t flags = INV_BAG_SLOT_FLAGS;
    if (PageExists(item) && ItemCliGetItemEquipSetMask(item))
        flags |= PAGE_EQUIP_SET_FLAG;
    FrameSendMessage(slot, INV_SLOT_MSG_FLAGS, flags, 0);
}

void PageRefreshAll(PageRecord* p) {
    for (unsigned i = 0; i < p->m_slotItem.size(); ++i)
        PageRefreshSlot(p, i);
}

void PageCreateSlots(PageRecord* p) {
    for (unsigned i = 0; i < p->m_slotItem.size(); ++i) {
        if (!FrameCreate(p->frameId, 0, INV_BAG_CHILD_SLOT_FIRST + i, GmInvSlotProc, nullptr, nullptr))
            LogMsg(LOG_SEVERITY_WARNING, "GmInvBag: slot %u of bag slot %u was not created", i, p->bagSlot);
        // Also runs after a failed create, where PageRefreshSlot finds no frame and returns.
        PageRefreshSlot(p, i);
    }
}

// Marks items that were already offered when the page opened; later changes arrive through the
// trade add and remove messages in PageHandle. Empty slots are skipped so they cannot match an
// offer entry of 0.
void PageMarkOffered(PageRecord* p) {
    uint32_t gold = 0;
    unsigned count = 0;
    const TradeOfferItem* items = nullptr;
    TradeCliGetOffer(&gold, &count, &items);
    for (unsigned k = 0; items && k < count; ++k)
        for (unsigned i = 0; i < p->m_slotItem.size(); ++i)
            if (p->m_slotItem[i] && p->m_slotItem[i] == items[k].itemId)
                FrameSendMessage(PageSlot(p, i), INV_SLOT_MSG_MARK, 1, 0);
}

// Pages above ITEM_BAG_SLOT_BASIC_LAST get neither title nor hotkey from here. This also runs on a
// key remap, since the hotkey shown depends on the current binding.
void PageSetTitle(PageRecord* p) {
    if (p->bagSlot > ITEM_BAG_SLOT_BASIC_LAST || !ItemCliHasLocalInventory())
        return;
    const uint32_t bagItem = ItemCliGetBagSlotItem(p->bagSlot);
    if (PageExists(bagItem))
        if (const wchar_t* name = ItemCliGetItemDetail(bagItem, INV_BAG_NAME_FLAGS, 0))
            FrameSetTitle(p->frameId, name);
    unsigned index = 0, osKey = 0;
    // Bag slots map onto consecutive keys, so bag slot 2 uses INV_BAG_KEY_FIRST + 2; with no
    // binding the hotkey is left as it was.
    if (FrameTranslateOsKey(INV_BAG_KEY_FIRST + p->bagSlot, &index, &osKey))
        FrameSetHotkey(p->frameId, ConstKeyGetDisplayName(osKey));
}

// Replaces all slot frames after a size change. The old frames must go first, because the new ones
// take the same child numbers.
void PageRebuild(PageRecord* p) {
    // Probes the whole possible range instead of the array's size, so frames left over from a
    // longer bag and frames behind a failed slot are found too.
    for (unsigned i = 0; i < PAGE_MAX_SLOTS; ++i)
        if (unsigned slot = PageSlot(p, i))
            FrameDestroy(slot);
    PageEnumerate(p);
    PageCreateSlots(p);
    FrameRelayout(p->frameId);
    // Sent last, when the page is complete again. The aggregate window answers by rebuilding its
    // list, which destroys this page, and therefore waits for a timer tick.
    FrameNotify(p->frameId, INV_BAG_NOTIFY_REBUILT, 0, 0);
}

// A placed or removed record for this page's bag: that slot only.
void PageSlotRecordChanged(PageRecord* p, const uint32_t* w, bool placed) {
    // The words are inventory, item, bag slot and slot.
    if (!w || !PageIsLocal(w[0]) || w[2] != p->bagSlot)
        return;
    const unsigned i = w[3];
    if (i >= p->m_slotItem.size()) {
        LogMsg(LOG_SEVERITY_WARNING, "GmInvBag: slot %u of bag slot %u lies past the page's %u slots; enumerated again",
               i, p->bagSlot, (unsigned)p->m_slotItem.size());
        // When the bag's size differs from the array, the whole page is rebuilt and the new
        // enumeration already covers this record. When the sizes agree, the slot lies outside the
        // bag and the record is dropped.
        if (ItemCliGetBagSize(p->bagSlot) != p->m_slotItem.size())
            PageRebuild(p);
        return;
    }
    // A removed record names the item that left, so the entry becomes 0 and does not take w[1].
    p->m_slotItem[i] = placed ? w[1] : 0;
    PageRefreshSlot(p, i);
}

void PageLayout(PageRecord* p, float w, float h) {
    (void)h;
    const unsigned styles = FrameTestStyles(p->frameId, ~0u);
    // Uses the same grid function as the size query, so the slots fit the measured area as long as
    // the width is the same.
    const GmInvBagGrid grid = GmInvBagGetGrid(styles, p->bagSlot, w);
    const FrameSizeF size = {INV_SLOT_W, INV_SLOT_H};
    for (unsigned i = 0; i < p->m_slotItem.size(); ++i) {
        if (unsigned slot = PageSlot(p, i)) {
            const FramePointF at = GmInvBagSlotPosition(grid, i);
            FrameSetPlacement(slot, &at, &size);
        }
    }
}

// ---- using an item ----

int PageFindSlotFromEnd(const PageRecord* p, uint32_t item) {
    // Testing before decrementing lets the unsigned index end at 0 without wrapping. If an id
    // occurs twice, the highest slot wins.
    for (size_t i = p->m_slotItem.size(); i-- > 0;)
        if (p->m_slotItem[i] == item)
            return (int)i;
    return -1;
}

// The caller owns the returned texture; PageStartUseDrag takes it over and closes it.
HGrTexture PageUseTexture(unsigned fileId, unsigned flags) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return GrTextureCreateFromFile(path, flags);
}

void PagePlaySoundId(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    UiPlaySound(path, false);
}

// Hands the drag to the slot that holds the item. The texture is closed on both paths, also when
// the item is no longer on the page, so callers must not use it afterwards; it may be null.
void PageStartUseDrag(PageRecord* p, uint32_t item, unsigned kind, HGrTexture texture) {
    const int i = PageFindSlotFromEnd(p, item);
    if (i >= 0)
        FrameSendMessage(PageSlot(p, (unsigned)i), INV_SLOT_MSG_USE, kind, (uintptr_t)texture);
    if (texture)
        HandleClose(texture);
}

// The item type decides between a request sent at once and a drag that lets the player pick the
// target item. Unlisted types do nothing.
void PageUseSpecial(PageRecord* p, uint32_t item) {
    const ItemCliData& data = ItemCliGetData(item);
    switch (data.type) {
    case TYPE_APPLY:
        PageStartUseDrag(p, item, INV_DRAG_APPLY, PageUseTexture(USE_TEX_APPLY, USE_TEXTURE_FLAGS));
        return;
    // These types need no target, so the request goes out immediately.
    case 9: case 31: case 33: case 34: case 43:
        ItemCliSendMsg133(item);
        return;
    case TYPE_DYE: {
        HGrTexture texture = PageUseTexture(USE_TEX_DYE, USE_DYE_TEXTURE_FLAGS);
        const uint32_t packed = data.dyeColor;
        // An identity colour leaves the drag texture as loaded, and a texture that failed to load
        // is not adjusted; sound and drag follow in either case.
        if (texture && !ConstItemColorIsIdentity(packed, data.flags)) {
            ConstColorTransform t = {};
            ConstItemColorGetTransform(packed, data.flags, data.material, &t);
            GrTextureAdjustColors(texture, t.offset, t.contrast, t.hue, t.saturation, t.luminance);
        }
        PagePlaySoundId(USE_SOUND_DYE);
        PageStartUseDrag(p, item, INV_DRAG_DYE, texture);
        return;
    }
    case TYPE_USE_21:
        PageStartUseDrag(p, item, INV_DRAG_USE_21, PageUseTexture(USE_TEX_DYE, USE_TEXTURE_FLAGS));
        return;
    case TYPE_KIT: {
        // The modifier must be 0 to 9. Tool 7 sends a request without a drag; 1 drags as a kit
        // with its own texture; 2, 3 and 6 start a salvage drag without a texture; 0, 4, 5, 8 and
        // 9 drag as a kit with the apply texture.
        const unsigned tool = ItemCliGetItemMod606(item);
        if (tool >= ITEM_TOOLS) {
            // Server data without the tool modifier: nothing to use it as.
            LogMsg(LOG_SEVERITY_WARNING, "GmInvBag: kit %u has no tool (value %u); not used", item, tool);
            return;
        }
        // Handled before the sound, so this tool makes none here.
        if (tool == 7) {
            ItemCliSendMsg133(item);
            return;
        }
        PagePlaySoundId(USE_SOUND_KIT);
        if (tool == 1)
            PageStartUseDrag(p, item, INV_DRAG_KIT, PageUseTexture(USE_TEX_KIT, USE_TEXTURE_FLAGS));
        else if (tool == 2 || tool == 3 || tool == 6)
            PageStartUseDrag(p, item, INV_DRAG_SALVAGE, nullptr);
        else
            PageStartUseDrag(p, item, INV_DRAG_KIT, PageUseTexture(USE_TEX_APPLY, USE_TEXTURE_FLAGS));
        return;
    }
    default:
        return;
    }
}

// Tries three ways in a fixed order: the special-use flag, then a normal use on an agent, then
// opening a bag. An item with the special flag never reaches the other two, even if its type has
// no action.
void PageUse(PageRecord* p, unsigned i) {
    if (i >= p->m_slotItem.size())
        return;
    const uint32_t item = p->m_slotItem[i];
    if (!PageExists(item))
        return;
    if (ItemCliGetData(item).flags & PAGE_USE_SPECIAL) {
        PageUseSpecial(p, item);
    } else if (ItemCliCanUse(item)) {
        // words[1] starts as the controlled agent, and a listener may replace it because the
        // broadcast passes the array's address. The value left there after the call is the target
        // of the use.
        uint32_t words[2] = {0, CharCliGetControlledAgent()};
        FrameBroadcastMessage(INV_BAG_UI_USE_AGENT, (uintptr_t)words, 0);
        // The answer may take a while to come from a dialog's owner; the
        // item is checked again before the use goes out.
        if (!PageExists(item))
            return;
        const uint32_t use[2] = {item, words[1]};
        FrameBroadcastMessage(INV_BAG_UI_USE, (uintptr_t)use, 0);
    } else if (ItemCliGetData(item).type == INV_ITEM_TYPE_BAG) {
        // Only a bag for which GmInvBagItemSlot gives ITEM_BAG_SLOTS, the value that stands for no
        // bag slot in this file, is equipped by the double click.
        if (GmInvBagItemSlot(item, nullptr) == ITEM_BAG_SLOTS)
            ItemCliEquipBag(item, (unsigned)-1);
    }
}

void PageSlotNotify(PageRecord* p, const FrameNotifyRecord* n) {
    // Children below the first slot number are not slots, and subtracting would wrap their number
    // into a huge index.
    if (n->childId < INV_BAG_CHILD_SLOT_FIRST)
        return;
    const unsigned i = n->childId - INV_BAG_CHILD_SLOT_FIRST;
    switch (n->notifyId) {
    case INV_SLOT_NOTIFY_PAGE_DROP: {
        const uint32_t* page = reinterpret_cast<const uint32_t*>(n->param1);
        // Needs an existing item and a second word of 0 to 17. The move goes out as a request
        // directly, unlike an ordinary drop, which is broadcast.
        if (page && PageExists(page[0]) && page[1] < 18)
            ItemCliSendMoveToPage(page[0], page[1], (int)p->bagSlot, i);
        break;
    }
    case INV_SLOT_NOTIFY_DOUBLE_CLICK:
        PageUse(p, i);
        break;
    case INV_SLOT_NOTIFY_DROP: {
        const uint32_t item = (uint32_t)n->param1;
        if (!PageExists(item))
            break;
        // Splitting needs at least two pieces: a split drop of a stack of 1 becomes a plain move,
        // while one of 2 or more keeps the flag.
        const uint32_t split = n->param2 && ItemCliGetItemQuantity(item) >= 2 ? 1 : 0;
        // The array lives on the stack, so listeners can rely on it only while the broadcast runs.
        const uint32_t words[4] = {item, p->bagSlot, i, split};
        FrameBroadcastMessage(INV_BAG_UI_MOVE, (uintptr_t)words, 0);
        break;
    }
    // Passed on to the page's parent, which has no direct contact with the slots.
    case INV_SLOT_NOTIFY_DRAG_ENDED:
        FrameNotify(p->frameId, INV_BAG_NOTIFY_DRAG_ENDED, 0, 0);
        break;
    default:
        break;
    }
}

void PageDrawTiles(unsigned frameId, const FrameContentRecord* record) {
    // Stacked pages draw no tiles, and other pages draw them on layer 0 alone.
    if (!record || !(record->layerMask & 1u) || FrameTestStyles(frameId, INV_BAG_STYLE_STACKED))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(INV_BAG_ART_TILE, path);
    const FrameRectF& r = record->frameRect;
    FrameSetContentArt(frameId, &r, path, Coord2u{32, 32}, FramePointF{0, 0},
                       FramePointF{r.x1 - r.x0, r.y1 - r.y0}, 7, 0, PAGE_TILE_LAYER, nullptr);
}

// Returns true for each message it knows, even when the record concerns another bag or inventory,
// and GmInvBagProc then ends there with 0. False sends the message to the default handler.
bool PageHandle(PageRecord* p, const FrameMsgHdr* hdr, uintptr_t param1) {
    const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
    switch (hdr->msgId) {
    case ITEM_UI_BAG_COMPACTED:
        // The existing slot frames are kept; only what they show is read again. A changed size
        // goes through PageRebuild instead.
        if (w && PageIsLocal(w[0]) && w[1] == p->bagSlot) {
            PageEnumerate(p);
            PageRefreshAll(p);
        }
        return true;
    case ITEM_UI_BAGS_SWAPPED:
        // Either of the two swapped bags may be this page's. The page destroys itself, which
        // deletes its record, so p must not be read afterwards; a container such as the aggregate
        // window creates the new pages.
        if (w && PageIsLocal(w[0]) && (w[1] == p->bagSlot || w[2] == p->bagSlot))
            FrameDestroy(p->frameId);
        return true;
    case ITEM_UI_BAG_REMOVED:
        if (w && PageIsLocal(w[0]) && w[1] == p->bagSlot)
            FrameDestroy(p->frameId);
        return true;
    case ITEM_UI_BAG_RESIZED:
        if (w && PageIsLocal(w[0]) && w[1] == p->bagSlot)
            PageRebuild(p);
        return true;
    case ITEM_UI_ITEM_PLACED:
        PageSlotRecordChanged(p, w, true);
        return true;
    case ITEM_UI_ITEM_REMOVED:
        PageSlotRecordChanged(p, w, false);
        return true;
    case INV_BAG_UI_TRADE_ADD:
    case INV_BAG_UI_TRADE_REMOVE:
        // The same message marks and unmarks: the comparison gives 1 for an added item and 0 for a
        // removed one. Item 0 is rejected because it would match the empty slots.
        if (w && w[0])
            for (unsigned i = 0; i < p->m_slotItem.size(); ++i)
                if (p->m_slotItem[i] == w[0])
                    FrameSendMessage(PageSlot(p, i), INV_SLOT_MSG_MARK, hdr->msgId == INV_BAG_UI_TRADE_ADD, 0);
        return true;
    case ITEM_UI_ITEM_CHANGED:
        // This record is read by its item id alone, without an inventory or bag test. The array is
        // read again in full, but just the slots holding that item are refreshed.
        if (w && w[0]) {
            PageEnumerate(p);
            for (unsigned i = 0; i < p->m_slotItem.size(); ++i)
                if (p->m_slotItem[i] == w[0])
                    PageRefreshSlot(p, i);
        }
        return true;
    case PAGE_PREF_BROADCAST:
        // The flag preferences' broadcast carries the flag's number itself.
        if ((unsigned)param1 == PAGE_PREF_SLOT_DISPLAY)
            for (unsigned i = 0; i < p->m_slotItem.size(); ++i)
                FrameInvalidate(PageSlot(p, i));
        return true;
    default:
        return false;
    }
}

// The order matters: the array must be filled before the slots are created from it, and the slots
// must exist before offered items can be marked on them.
void PageCreate(PageRecord* p) {
    FrameSetMouseFlags(p->frameId, 0, ~0u);
    PageEnumerate(p);
    PageCreateSlots(p);
    PageSetTitle(p);
    for (unsigned msg : {(unsigned)ITEM_UI_BAG_RESIZED, (unsigned)ITEM_UI_ITEM_PLACED, (unsigned)ITEM_UI_ITEM_REMOVED,
                         (unsigned)ITEM_UI_ITEM_CHANGED, (unsigned)INV_BAG_UI_TRADE_ADD,
                         (unsigned)INV_BAG_UI_TRADE_REMOVE, (unsigned)PAGE_PREF_BROADCAST})
        FrameRegisterMessage(p->frameId, msg);
    PageMarkOffered(p);
    // Pages with the no-title style skip the titled panel around them.
    if (!FrameTestStyles(p->frameId, INV_BAG_STYLE_NO_TITLE))
        FramePushClass(p->frameId, UiTitledPanelProc, 0);
    for (unsigned msg : {(unsigned)FRAME_MSG_KEY_REMAP, (unsigned)ITEM_UI_BAG_COMPACTED,
                         (unsigned)ITEM_UI_BAGS_SWAPPED, (unsigned)ITEM_UI_BAG_REMOVED})
        FrameRegisterMessage(p->frameId, msg);
}

}  // namespace

// Works out columns, first-row offset and margin. Measuring and layout both call it, so they must
// pass the same styles, bag slot and width to agree.
GmInvBagGrid GmInvBagGetGrid(unsigned styles, unsigned bagSlot, float width) {
    GmInvBagGrid grid = {5, 0, 4};
    if (styles & INV_BAG_STYLE_WIDE) {
        // Whole columns that fit, but at least 5: with a pitch of 41, a width of 300 gives 7 and a
        // width of 120 is raised from 2 to 5. A width of 0 or less is kept out of the conversion
        // to unsigned.
        const unsigned fit = width > 0 ? (unsigned)(width / INV_PITCH_X) : 0;
        grid.columns = fit > 5 ? fit : 5;
    }
    if (styles & INV_BAG_STYLE_STACKED) {
        unsigned below = 0;
        // Adds up the slots of all lower bags to find where their last row ends. With 5 columns
        // and lower bags of 8 and 5 slots, 13 % 5 = 3, so this page starts in the fourth column.
        for (unsigned b = 0; b < bagSlot && b < ITEM_BAG_SLOTS; ++b)
            below += ItemCliHasLocalInventory() ? ItemCliGetBagSize(b) : 0;
        grid.offset = below % grid.columns;
        grid.margin = grid.offset ? 0.0f : 2.0f;
    }
    return grid;
}

float GmInvBagWidth(const GmInvBagGrid& grid) {
    // The 6 extra units hold the 4 that GmInvBagSlotPosition leaves at the left and 2 at the
    // right.
    return INV_PITCH_X * (float)grid.columns + 6.0f;
}

float GmInvBagHeight(const GmInvBagGrid& grid, unsigned styles, unsigned slotCount) {
    const unsigned c = grid.columns;
    // These slots complete the row left open by the page below and take no height here. With 5
    // columns and offset 3 that is 2 slots, so 12 slots leave 10, which is 2 rows; with just 2
    // slots none is left.
    const unsigned first = grid.offset ? c - grid.offset : 0;
    const unsigned n = slotCount > first ? slotCount - first : 0;
    const unsigned rows = (n + c - 1) / c;
    // No row of its own gives 1 instead of 0; AggStack recognises this value. It also covers a bag
    // without slots.
    if (!rows)
        return 1.0f;
    return INV_PITCH_Y * (float)rows + ((styles & INV_BAG_STYLE_STACKED) ? 0.0f : 6.0f);
}

// With an offset, row 0 lies below the page's own bottom edge, in the open row of the page
// underneath. For 5 columns and offset 3, slot 0 sits in column 3 at y = -INV_SLOT_H, and slot 2
// starts row 1 in column 0, one pitch higher.
FramePointF GmInvBagSlotPosition(const GmInvBagGrid& grid, unsigned slot) {
    const unsigned j = grid.offset + slot;
    const unsigned column = j % grid.columns, row = j / grid.columns;
    const float base = grid.offset ? grid.margin - INV_SLOT_H : grid.margin;
    return FramePointF{4.0f + INV_PITCH_X * (float)column, base + INV_PITCH_Y * (float)row};
}

// Reads the items from the slot frames, not from the page's record. The count covers all slots
// found even if max is smaller, so a null out can be used to ask for the size first. False means a
// bad frame or no count pointer, and nothing is written.
bool GmInvBagGetItems(unsigned frameId, uint32_t* out, unsigned max, unsigned* count) {
    if (!FrameIsValid(frameId) || !count)
        return false;
    unsigned n = 0;
    for (unsigned i = 0; i < PAGE_MAX_SLOTS; ++i) {
        const unsigned slot = FrameGetChild(frameId, INV_BAG_CHILD_SLOT_FIRST + i);
        // Stops at the first missing child, so slots behind a gap are not reported.
        if (!slot)
            break;
        GmInvSlotState state = {};
        GmInvSlotGetState(slot, &state);
        if (out && n < max)
            out[n] = state.item;
        ++n;
    }
    *count = n;
    return true;
}

int GmInvBagProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    PageRecord* p = PageGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (p) {
            // A second create is refused so that the existing record is not overwritten.
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // param1 points at the create parameter, the bag slot itself.
        p = new (std::nothrow) PageRecord{
            // The parameter's value is the bag slot itself, not a pointer to it, so it is cast
            // back to a number. A null param1 means no bag.
            param1 ? (unsigned)(uintptr_t)*reinterpret_cast<void* const*>(param1) : (unsigned)ITEM_BAG_SLOTS,
            hdr->frameId, {}};
        if (!p)
            return 0;
        // Any value out of range is folded into ITEM_BAG_SLOTS, so the rest of the page has a
        // single value to deal with for no bag. The record is still created.
        if (p->bagSlot >= ITEM_BAG_SLOTS) {
            LogMsg(LOG_SEVERITY_WARNING, "GmInvBag: bag slot %u is none; the page stays empty", p->bagSlot);
            p->bagSlot = ITEM_BAG_SLOTS;
        }
        *hdr->param = p;
        // Runs after the record is stored, so messages that reach the page while its slots are
        // being created find it.
        PageCreate(p);
        break;
    case FRAME_MSG_DESTROY:
        // Deleting null is harmless, so this also serves a frame whose record could not be
        // allocated.
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        PageDrawTiles(hdr->frameId, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (p)
                PageSlotNotify(p, n);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (p)
                PageLayout(p, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (p && q->result) {
                // Testing against all bits returns the full style word, which the grid and height
                // functions need.
                const unsigned styles = FrameTestStyles(hdr->frameId, ~0u);
                const GmInvBagGrid grid = GmInvBagGetGrid(styles, p->bagSlot, q->availWidth);
                *q->result = FrameSizeF{GmInvBagWidth(grid), GmInvBagHeight(grid, styles, (unsigned)p->m_slotItem.size())};
                return 0;
            }
        }
        break;
    case FRAME_MSG_KEY_REMAP:
        if (p)
            PageSetTitle(p);
        break;
    default:
        // Lets another window drop an item on the page as a whole: the broadcast names this bag
        // with INV_BAG_ANY_SLOT in place of a slot, and param2 becomes the split word. Unlike a
        // drop on a slot, the quantity is not checked here.
        if (p && hdr->msgId == INV_BAG_MSG_MOVE_IN) {
            const uint32_t item = (uint32_t)param1;
            if (PageExists(item)) {
                const uint32_t words[4] = {item, p->bagSlot, INV_BAG_ANY_SLOT, param2 ? 1u : 0u};
                FrameBroadcastMessage(INV_BAG_UI_MOVE, (uintptr_t)words, 0);
            }
            return 0;
        }
        // PageHandle sees just the messages from FRAME_MSG_EX upward; frame messages below that
        // without a case above go to the default handler.
        if (p && hdr->msgId >= FRAME_MSG_EX && PageHandle(p, hdr, param1))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

