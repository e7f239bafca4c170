// Auxiliary window (invaux.h).
//
// The record keeps the number of items still in bag slot 6 and the item
// of every slot as the window enumerated them (m_slotItem).  A removed
// record of bag slot 6 empties every slot that shows the item; the window
// goes when none is left.  Slots are looked up by item, never by the
// record's slot index, so a record about a slot past the array changes
// nothing here.
#include <new>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/ui/game/inventory/invaux.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    AUX_BUTTON_STYLE = 0x20000,
    AUX_BUTTON_CLASS_FLAGS = 1,
    AUX_GROWTH = 64,
    // Upper bound on the slots shown, which also limits the buffer handed to the enumeration.
    AUX_MAX_SLOTS = 256,
};

// Entry i of m_slotItem belongs to child INV_AUX_CHILD_SLOT_FIRST + i. Entries of removed items
// are set to 0 and not erased, since erasing would shift the later ones onto the wrong frames.
// m_count is taken from the item client separately and does not count the array.
struct AuxRecord {
    unsigned m_count;
    unsigned m_frameId;
    std::vector<uint32_t> m_slotItem;
};

AuxRecord* AuxOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<AuxRecord*>(*hdr->param) : nullptr;
}

// Fills the array straight from the item client: it is first sized to the largest possible count,
// written through data(), then cut to the number reported. Without a local inventory it stays
// empty.
void AuxEnumerate(AuxRecord* a) {
    a->m_slotItem.clear();
    if (!ItemCliHasLocalInventory())
        return;
    const unsigned size = ItemCliGetBagSize(INV_AUX_BAG_SLOT);
    const unsigned max = size < AUX_MAX_SLOTS ? size : (unsigned)AUX_MAX_SLOTS;
    // Rounds the capacity up to a multiple of 64: 70 slots give (70 + 63) / 64 = 2, so 128; 0
    // stays 0.
    a->m_slotItem.reserve((max + AUX_GROWTH - 1) / AUX_GROWTH * AUX_GROWTH);
    a->m_slotItem.resize(max);
    unsigned count = 0;
    if (max)
        ItemCliEnumBag(INV_AUX_BAG_SLOT, a->m_slotItem.data(), max, &count);
    if (count < max)
        a->m_slotItem.resize(count);
}

void AuxCreate(const FrameMsgHdr* hdr) {
    AuxRecord* a = new (std::nothrow) AuxRecord{};
    if (!a)
        return;
    *hdr->param = a;
    const unsigned id = hdr->frameId;
    a->m_frameId = id;
    // This count decides when the window closes and whether "AcceptAll" sends anything.
    a->m_count = ItemCliHasLocalInventory() ? ItemCliCountBagItems(INV_AUX_BAG_SLOT) : 0;
    AuxEnumerate(a);
    for (unsigned i = 0; i < a->m_slotItem.size(); ++i) {
        const unsigned slot = FrameCreate(id, 0, INV_AUX_CHILD_SLOT_FIRST + i, GmInvSlotProc, nullptr, nullptr);
        // A slot that fails leaves a hole in the child numbers but not in the array, so the other
        // slots keep their indices; later lookups test for the missing frame.
        if (!slot) {
            LogMsg(LOG_SEVERITY_WARNING, "GmInvAuxiliary: slot %u was not created", i);
            continue;
        }
        FrameSendMessage(slot, INV_SLOT_MSG_ITEM, a->m_slotItem[i], 0);
        FrameSendMessage(slot, INV_SLOT_MSG_FLAGS, INV_AUX_SLOT_FLAGS, 0);
    }
    if (unsigned all =
            FrameCreate(id, AUX_BUTTON_STYLE, INV_AUX_CHILD_ACCEPT_ALL, UiCtlBtnProc, nullptr, L"AcceptAll")) {
        FrameSetSubclassFlags(all, UiCtlBtnProc, AUX_BUTTON_CLASS_FLAGS, 0);
        CtlBtnSetCodedText(all, TextEncodeId(INV_AUX_TEXT_ACCEPT_ALL));
    }
    FrameApplyForm(id, L"Inventory-Aux");
    FrameRegisterMessage(id, ITEM_UI_ITEM_REMOVED);
}

// The record's words are read as inventory, item and bag slot. Records about other inventories or
// bags are ignored.
void AuxItemRemoved(AuxRecord* a, const uint32_t* w) {
    if (!w || w[2] != INV_AUX_BAG_SLOT || !ItemCliHasLocalInventory() || w[0] != ItemCliGetLocalInventoryId())
        return;
    for (unsigned i = 0; i < a->m_slotItem.size(); ++i) {
        // Empty entries are skipped first, so a record with item 0 cannot match them and lower the
        // count. There is no break after a match, because each slot showing the item must be
        // cleared.
        if (!a->m_slotItem[i] || a->m_slotItem[i] != w[1])
            continue;
        a->m_slotItem[i] = 0;
        if (unsigned slot = FrameGetChild(a->m_frameId, INV_AUX_CHILD_SLOT_FIRST + i))
            FrameSendMessage(slot, INV_SLOT_MSG_ITEM, 0, 0);
        // The test keeps the unsigned count from wrapping below 0.
        if (a->m_count)
            --a->m_count;
    }
    // Destroying the frame leads to the destroy case, which deletes this record, so nothing may
    // use it after this call.
    if (!a->m_count)
        FrameDestroy(a->m_frameId);
}

// Four columns span three pitches plus one slot's own width, so no spare gap is left at the right
// edge.
constexpr float AUX_WIDTH = INV_PITCH_X * (INV_AUX_COLUMNS - 1) + INV_SLOT_W;

// The height the slots' rows take.
float AuxRowsHeight(const AuxRecord* a) {
    // Rounds up to whole rows: 5 slots give (5 + 3) / 4 = 2. Zero slots give 0 rows, which the
    // next line must catch before rows - 1 wraps.
    const unsigned rows = ((unsigned)a->m_slotItem.size() + INV_AUX_COLUMNS - 1) / INV_AUX_COLUMNS;
    return rows ? INV_PITCH_Y * (rows - 1) + INV_SLOT_H : 0.0f;
}

// Measures against the fixed width, not the current one, so the size query and AuxLayout use the
// same button height.
FrameSizeF AuxButtonSize(const AuxRecord* a) {
    const unsigned all = FrameGetChild(a->m_frameId, INV_AUX_CHILD_ACCEPT_ALL);
    const FrameSizeF limits = {AUX_WIDTH, 0};
    return all ? FrameCalcDims(all, &limits) : FrameSizeF{0, 0};
}

void AuxLayout(AuxRecord* a, float width, float height) {
    // "AcceptAll" along the bottom, the slots from the top.
    if (unsigned all = FrameGetChild(a->m_frameId, INV_AUX_CHILD_ACCEPT_ALL)) {
        // The vertical axis counts upward from the bottom edge, so a y of 0 puts the button at the
        // bottom.
        const FramePointF at = {0, 0};
        const FrameSizeF size = {width, AuxButtonSize(a).h};
        FrameSetPlacement(all, &at, &size);
    }
    const FrameSizeF size = {INV_SLOT_W, INV_SLOT_H};
    for (unsigned i = 0; i < a->m_slotItem.size(); ++i)
        if (unsigned slot = FrameGetChild(a->m_frameId, INV_AUX_CHILD_SLOT_FIRST + i)) {
            const FramePointF at = GmInvAuxSlotPosition(i, height);
            FrameSetPlacement(slot, &at, &size);
        }
}

}  // namespace

// Row 0 hangs from the top edge and later rows step down. Slot 6 is row 1, column 2, so it lies
// two pitches to the right and one pitch below the first row.
FramePointF GmInvAuxSlotPosition(unsigned slot, float height) {
    const unsigned row = slot / INV_AUX_COLUMNS, column = slot % INV_AUX_COLUMNS;
    return FramePointF{INV_PITCH_X * column, height - INV_SLOT_H - INV_PITCH_Y * row};
}

int GmInvAuxiliaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    AuxRecord* a = AuxOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!a)
            AuxCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete a;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (a && n && n->childId == INV_AUX_CHILD_ACCEPT_ALL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // The click changes nothing shown here; slots empty and the window closes as removed
            // records arrive. With no items left no request is sent.
            if (a->m_count)
                ItemCliSendMsg122(INV_AUX_BAG_SLOT);
            return 1;
        }
        break;
    }
    case ITEM_UI_ITEM_REMOVED:
        if (a)
            AuxItemRemoved(a, reinterpret_cast<const uint32_t*>(param1));
        return 0;
    case INV_AUX_MSG_STATE:
        // The output stays untouched when the window has no record, so the caller should preset
        // it.
        if (unsigned* out = reinterpret_cast<unsigned*>(param1))
            if (a)
                *out = a->m_count;
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (a)
                AuxLayout(a, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (!a || !q->result)
                break;
            // Half a font height separates the slot rows from the button. AuxLayout does not add
            // it itself: it results from placing one from the bottom and the other from the top.
            const float g = FrameGetFontHeight(hdr->frameId) / 2;
            *q->result = FrameSizeF{AUX_WIDTH, AuxRowsHeight(a) + g + AuxButtonSize(a).h};
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
