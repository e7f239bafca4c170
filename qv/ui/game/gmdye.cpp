// The dye window, its four dye slots and its preview.
//
// The window keeps the four dye item ids, the item to dye and the mix
// word; slots and preview keep only item ids and report changes with
// notifications (6 from a slot with its new dye, 8 from the preview with
// its new item).  After every change the window computes the mix (the
// dyes' colour words nibble by nibble in slot order, 16 bits), hands it to
// the preview (which shows the item in it and averages its colours into
// the background) and picks the warning: no item, no dye, a one-colour dye
// with a mixed one, several dyes of one colour, or the item's present
// colours again.  "Apply" works only without a warning; it sends the dyes
// in slot order with the item and closes.
//
// One stack of a dye fills at most as many slots as it has dyes: putting
// a dye into a slot empties the slots beyond its quantity.  A dye or item
// that leaves the inventory (0x100000EF) leaves the window at once.
//
// Colour words come from the server: a nibble of 14 or 15 names no item
// colour and counts as no colour wherever a colour table is read (the tip
// and the background).
#include "qv/ui/game/gmdye.h"

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/services/color.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/const/constitemcolor.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmhairstyle.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

// Three frame procedures exchange item ids through messages: a slot or the preview stores its new
// id, redraws, then notifies the window, whose WindowUpdate is the one place where the mix and the
// warning are derived. The window sends the mix back to the preview and empties slots with a
// message that raises no notification, so a change never loops. Each frame keeps its own copy of
// the ids it shows, and the window's copies are the ones sent to the server. The exported colour
// functions work on plain colour words and hold no state.
enum : unsigned {
    DYE_BUTTON_STYLE = 0x20000,
    DYE_TEXT_APPLY = 56283,
    DYE_TEXT_CANCEL = 24,
    DYE_TEXT_JOIN = 9,
    DYE_WARNING_COLOUR = 0xFFFC423B,
    DYE_PREVIEW_STYLE = 0x1040,
    DYE_EXTENT_W = 400,
    DYE_EXTENT_H = 600,
    DYE_ICON_STYLE = 0x400,
    DYE_ICON_STYLE_HOVER = 0x800,
    DYE_DRAG_ACCEPT = 3,
    DYE_ITEM_FLAG_NO_DYE = 0x200,
    DYE_ITEM_FLAG_DYED = 0x20000000,
    DYE_SLOT_MOUSE_FLAGS = 25,
    DYE_PREVIEW_MOUSE_FLAGS = 9,
    DYE_TIP_ANCHOR = 12,
    DYE_TIP_MODE = 3,
    DYE_NO_COLOUR = 0xFF808080,
    DYE_EQUIP_SLOTS = 9,
    DYE_CONTEXT_SHOW_7 = 0x20,
    DYE_CONTEXT_SHOW_8 = 0x80,
};

const float DYE_DRAG_WIDTH = 52.0f;     // the dragged dye's picture
const float DYE_DRAG_HEIGHT = 64.0f;

// The nibbles of a colour word from the lowest up to the highest non-zero
// one; returns their count (at most 4 for a 16-bit word, 8 for 32 bits).
unsigned DyeNibbles(uint32_t word, unsigned nibbles[8]) {
    // 0x0203 gives count 3 and the nibbles 3, 0, 2: a zero below the highest colour stays in the
    // list, and entries from count upward are left unwritten, so callers must stop at count.
    unsigned count = 0;
    for (unsigned i = 0; i < 8; ++i)
        if ((word >> (4 * i)) & 0xF)
            count = i + 1;
    for (unsigned i = 0; i < count; ++i)
        nibbles[i] = (word >> (4 * i)) & 0xF;
    return count;
}

// The id is validated before its data is read. An empty slot and a dye that no longer exists both
// give 0, which GmDyeMix and GmDyeWarning take as an empty slot. Only the low 16 bits, four
// nibbles, are passed on.
uint32_t DyeColorsOf(uint32_t dye) {
    unsigned second = 0;
    return dye && ItemCliValidate(dye) ? ItemCliGetItemColors(dye, &second) & 0xFFFF : 0;
}

// ---- dye slot ----

struct DyeSlotState {
    unsigned frameId;
    // Always DYE_ICON_STYLE, with DYE_ICON_STYLE_HOVER added while an acceptable dye is dragged
    // over the slot: 0x400 or 0xC00. SlotShow sends the whole word, so a change here shows only
    // after the next SlotShow.
    unsigned iconStyle;
    uint32_t dye;
};

// Brings icon and tip in line with the state, so it has to run after every change of dye or
// iconStyle. It may be repeated freely, because it sends the full item and flags each time and
// either replaces or clears the tip.
void SlotShow(DyeSlotState* s) {
    // The slot is an item icon itself (the icon class pushed onto it).
    if (const unsigned icon = s->frameId) {
        const GmCtlItemSet set = {0, s->dye, 0};
        FrameSendMessage(icon, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
        FrameSendMessage(icon, GM_CTL_ITEM_MSG_SET_FLAGS, s->iconStyle, 0);
    }
    if (!s->dye) {
        FrameClearTip(s->frameId);
        return;
    }
    unsigned nibbles[8];
    const unsigned count = DyeNibbles(DyeColorsOf(s->dye), nibbles);
    const wchar_t* tip = nullptr;
    for (unsigned i = 0; i < count; ++i) {
        // The check comes before the name lookup, so a nibble outside the colour table costs one
        // log line and the remaining colours still get into the tip.
        if (nibbles[i] >= ITEM_COLORS) {
            LogMsg(LOG_SEVERITY_WARNING, "GmDye: colour %u of dye %u names no item colour", nibbles[i], s->dye);
            continue;
        }
        const unsigned name = ConstItemGetColorValue(nibbles[i]);
        // The first name starts the text and each later one is appended behind the joining text,
        // so two colours read name, join, name with no join at either end. If every nibble was
        // skipped, tip stays null and the old tip is cleared below.
        tip = tip ? TextAppendId(TextAppendId(tip, DYE_TEXT_JOIN), name) : TextEncodeId(name);
    }
    if (!tip) {
        FrameClearTip(s->frameId);
        return;
    }
    const std::wstring copy = tip;
    // The size is in bytes and includes the terminator: a tip of 5 characters passes (5 + 1) * 2 =
    // 12 with the two-byte wchar_t of Windows.
    FrameSetTip(s->frameId, 0, UiTipTextProc, copy.c_str(), (unsigned)((copy.size() + 1) * sizeof(wchar_t)));
    FrameSetTipPlacement(s->frameId, DYE_TIP_ANCHOR, DYE_TIP_MODE, -20, -20);
}

// The dye is stored before SlotShow, which reads it, and the notification goes last so that the
// window meets a finished slot. Pass notify as false when the window itself caused the change, as
// it has updated its own copy already.
void SlotSet(DyeSlotState* s, uint32_t dye, bool notify) {
    s->dye = dye;
    SlotShow(s);
    if (notify)
        FrameNotify(s->frameId, GM_DYE_SLOT_NOTIFY_CHANGED, dye, 0);
}

// Both a dye from an inventory and one pulled out of another slot are taken. The drag's data
// pointer carries the item id itself, not an address, and must never be dereferenced. A dye whose
// colour word is 0 is refused, since it would fill a slot without adding to the mix.
bool SlotAccepts(const FrameDragRecord* drag) {
    if (!drag || (drag->kind != GM_DYE_DRAG_KIND_ITEM && drag->kind != GM_DYE_DRAG_KIND_DYE))
        return false;
    const uint32_t item = (uint32_t)(uintptr_t)drag->data;
    return item && ItemCliValidate(item) && ItemCliGetData(item).type == GM_DYE_ITEM_TYPE_DYE && DyeColorsOf(item);
}

// ---- preview ----

struct DyePreviewState {
    unsigned frameId;
    // Kept here because PreviewShowItem sends it along with the item each time; an item dropped
    // later is thus shown in the present mix at once.
    uint32_t mix;
    uint32_t item;
    uint32_t background;
};

// The preview is a doll itself (the doll class pushed onto it).
unsigned PreviewDoll(unsigned preview) {
    return preview;
}

// No item, or one that fails validation, gives DYE_EQUIP_SLOTS (9). The dressing loop ends at slot
// 8, so as a slot to skip this value skips nothing.
unsigned PreviewItemSlot(uint32_t item) {
    return item && ItemCliValidate(item) ? ItemCliGetTypeEquipSlot(ItemCliGetData(item).type) : DYE_EQUIP_SLOTS;
}

// Puts the worn equipment on every slot but the item's own, which PreviewShowItem fills. Call it
// first when the item changes: going from an item of slot 3 to one of slot 4, it gives slot 3 back
// its worn piece and leaves slot 4 to the new item.
void PreviewDress(DyePreviewState* s) {
    if (unsigned doll = PreviewDoll(s->frameId))
        GmDyeDressDoll(doll, PreviewItemSlot(s->item), 0);
}

// Sends item and mix as one record, so it also has to run when only the mix changed. Without an
// item it sends nothing; taking an old item off the doll is PreviewDress's work.
void PreviewShowItem(DyePreviewState* s) {
    const unsigned doll = PreviewDoll(s->frameId);
    if (!doll || !s->item)
        return;
    // Indexed by equipment slot, so it needs one entry for each of the DYE_EQUIP_SLOTS slots.
    // Slots 7 and 8 use the values of slots 2 and 4 (9 and 11), and the same value goes into both
    // the mode and the focus message.
    static const unsigned presets[DYE_EQUIP_SLOTS] = {7, 8, 9, 10, 11, 12, 13, 9, 11};
    const unsigned slot = PreviewItemSlot(s->item);
    // This keeps the 9 that PreviewItemSlot returns for an unusable item, and any higher slot,
    // from indexing past the end of presets.
    if (slot >= DYE_EQUIP_SLOTS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmDye: item %u has no equipment slot, not shown", s->item);
        return;
    }
    const GmDollSlot record = {s->item, slot, s->mix};
    FrameSendMessage(doll, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&record, 0);
    const GmDollMode mode = {1, 1, presets[slot]};
    FrameSendMessage(doll, GM_DOLL_MSG_SET_MODE, (uintptr_t)&mode, 0);
    FrameSendMessage(doll, GM_DOLL_MSG_SET_FOCUS, presets[slot], 0);
}

// The mix is stored before PreviewShowItem, which reads it from the state. The background is
// computed and sent even with no item on the preview, so it follows the dyes alone.
void PreviewSetMix(DyePreviewState* s, uint32_t mix) {
    s->mix = mix;
    PreviewShowItem(s);
    s->background = GmDyeMixBackground(mix);
    if (unsigned doll = PreviewDoll(s->frameId)) {
        const uint32_t c = s->background;
        // Splits the ARGB word into bytes, red first: 0xFF102030 becomes 0x10, 0x20, 0x30. The
        // opacity is written as 0xFF and not taken from the word.
        const GmDollColor colour = {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c, 0xFF, 0};
        FrameSendMessage(doll, GM_DOLL_MSG_SET_BACKGROUND_COLOR, (uintptr_t)&colour, 0);
    }
}

// The notification comes last: the window stores the item, runs WindowUpdate and sends the mix to
// this preview again, which needs the new item in place. PreviewSetMix does not notify, so the
// exchange ends there. An item of 0 puts the worn equipment back.
void PreviewSetItem(DyePreviewState* s, uint32_t item) {
    s->item = item;
    PreviewDress(s);
    PreviewShowItem(s);
    FrameNotify(s->frameId, GM_DYE_PREVIEW_NOTIFY_ITEM, item, 0);
}

// ---- window ----

struct DyeWindowState {
    unsigned frameId;
    uint32_t mix;
    // One id per slot, 0 for empty, the same id in several slots when one stack fills them. It
    // mirrors the slot frames, so a change made here must also reach the slot, as
    // WindowSlotChanged does.
    uint32_t dyes[GM_DYE_SLOTS];
    uint32_t item;
    // The text id shown, set by WindowUpdate alone. WindowApply relies on it, so nothing may
    // change dyes or item without a WindowUpdate afterwards.
    unsigned warning;
};

void WindowColours(const DyeWindowState* s, uint32_t colors[GM_DYE_SLOTS]) {
    for (unsigned i = 0; i < GM_DYE_SLOTS; ++i)
        colors[i] = DyeColorsOf(s->dyes[i]);
}

// Derives everything anew from the ids instead of adjusting old results. Each child is looked up
// and left out if it does not exist, while mix and warning are stored in any case.
void WindowUpdate(DyeWindowState* s) {
    uint32_t colors[GM_DYE_SLOTS];
    WindowColours(s, colors);
    s->mix = GmDyeMix(colors);
    if (unsigned preview = FrameGetChild(s->frameId, GM_DYE_CHILD_PREVIEW))
        FrameSendMessage(preview, GM_DYE_PREVIEW_MSG_MIX, s->mix, 0);
    const bool hasItem = s->item && ItemCliValidate(s->item);
    // The item is read only once it has passed validation; without that the null pointer leads to
    // "not dyed" and colour word 0 in the call below.
    const ItemCliData* data = hasItem ? &ItemCliGetData(s->item) : nullptr;
    s->warning = GmDyeWarning(colors, hasItem, data && (data->flags & DYE_ITEM_FLAG_DYED),
                              data ? data->dyeColor : 0u);
    if (unsigned text = FrameGetChild(s->frameId, GM_DYE_CHILD_WARNING))
        CtlTextSetCodedText(text, TextEncodeId(s->warning));
    if (unsigned apply = FrameGetChild(s->frameId, GM_DYE_CHILD_APPLY))
        FrameEnable(apply, s->warning == GM_DYE_WARNING_NONE);
}

// Records a slot's new dye and takes the same dye out of other slots once the stack is used up.
// Setting the dye a slot already has returns early, without a new mix.
void WindowSlotChanged(DyeWindowState* s, unsigned slot, uint32_t dye) {
    if (!(slot < GM_DYE_SLOTS)) {
        AssertFail("slot < arrsize(m_dyeId)", __FILE__, __LINE__);
        return;
    }
    if (dye == s->dyes[slot])
        return;
    if (dye) {
        const unsigned quantity = ItemCliValidate(dye) ? ItemCliGetItemQuantity(dye) : 0;
        // The slot being filled takes the first dye of the stack. With a quantity of 2 and the dye
        // already in slots 0 and 1, filling slot 2 lets slot 0 raise held to 2, after which slot 1
        // finds held >= quantity and is emptied. A quantity of 0 empties all the other slots.
        unsigned held = 1;
        for (unsigned i = 0; i < GM_DYE_SLOTS; ++i) {
            if (i == slot || s->dyes[i] != dye)
                continue;
            if (held >= quantity) {
                // The window's copy is cleared by hand because GM_DYE_SLOT_MSG_EMPTY does not
                // notify back. This also keeps WindowSlotChanged from being entered again in the
                // middle of the loop.
                s->dyes[i] = 0;
                if (unsigned other = FrameGetChild(s->frameId, GM_DYE_CHILD_SLOT_FIRST + i))
                    FrameSendMessage(other, GM_DYE_SLOT_MSG_EMPTY, 0, 0);
            } else {
                ++held;
            }
        }
    }
    s->dyes[slot] = dye;
    WindowUpdate(s);
}

// The warning is tested here as well as through the disabled button, so a click notification that
// arrives anyway sends nothing.
void WindowApply(DyeWindowState* s) {
    if (!s->item) {
        AssertFail("m_itemId", __FILE__, __LINE__);
        return;
    }
    if (s->warning != GM_DYE_WARNING_NONE)
        return;
    // Gaps are closed while the order stays: slots holding A, 0, B, 0 send count 2 with A, B. The
    // array must have room for GM_DYE_SLOTS entries.
    uint32_t dyes[ITEM_DYE_MIX_MAX] = {};
    unsigned count = 0;
    for (unsigned i = 0; i < GM_DYE_SLOTS; ++i)
        if (s->dyes[i])
            dyes[count++] = s->dyes[i];
    ItemCliSendDyeMix(s->item, count, dyes);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(GM_DYE_SOUND, path);
    UiPlaySound(path, false);
    // Last step, because destroying the window releases the state that s points to; the item and
    // dyes have been sent by then.
    FrameDestroy(s->frameId);
}

// The state is entered in hdr->param before any child exists, so a notification from a child finds
// it. If the allocation fails, no child is made and later messages run without state.
void WindowCreate(const FrameMsgHdr* hdr, const GmDyeCreate* create) {
    DyeWindowState* s = new (std::nothrow) DyeWindowState();
    if (!s)
        return;
    *hdr->param = s;
    const unsigned id = hdr->frameId;
    s->frameId = id;
    if (create) {
        // A given dye goes to the first slot only; the other ids are 0 from the value
        // initialisation. Slots and preview do not notify when created, so the window has to fill
        // in its own copies here.
        s->dyes[0] = create->dyeItemId;
        s->item = create->itemId;
    }
    if (unsigned apply = FrameCreate(id, DYE_BUTTON_STYLE, GM_DYE_CHILD_APPLY, UiCtlBtnProc, nullptr, L"Apply"))
        CtlBtnSetCodedText(apply, TextEncodeId(DYE_TEXT_APPLY));
    if (unsigned cancel = FrameCreate(id, DYE_BUTTON_STYLE, GM_DYE_CHILD_CANCEL, UiCtlBtnProc, nullptr, L"Cancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(DYE_TEXT_CANCEL));
    static const wchar_t* const names[GM_DYE_SLOTS] = {L"Dye1", L"Dye2", L"Dye3", L"Dye4"};
    // The id itself travels as the create pointer; DyeCreateWord reads it back in the slot. The
    // child ids must stay consecutive, as WindowNotify computes the slot from them.
    for (unsigned i = 0; i < GM_DYE_SLOTS; ++i)
        FrameCreate(id, 0, GM_DYE_CHILD_SLOT_FIRST + i, GmDyeSlotProc, (void*)(uintptr_t)s->dyes[i], names[i]);
    FrameCreate(id, DYE_PREVIEW_STYLE, GM_DYE_CHILD_PREVIEW, GmDyePreviewProc, (void*)(uintptr_t)s->item, L"Preview");
    if (unsigned warning = FrameCreate(id, 0, GM_DYE_CHILD_WARNING, CtlTextProc, nullptr, L"MixWarning"))
        FrameSendMessage(warning, CTLTEXT_MSG_SET_COLOR, DYE_WARNING_COLOUR, 0);
    FrameApplyForm(id, L"GmView-Dye");
    const FrameSizeI extent = {DYE_EXTENT_W, DYE_EXTENT_H};
    FrameSetExtentA(id, &extent);
    // Runs after all children are created, since it is what gives the preview its first mix, the
    // warning its text and the button its state.
    WindowUpdate(s);
}

// Child id and notification id are tested together, because notification numbers have meaning only
// per kind of child. For a slot the index is the distance from the first one: child 5 is slot 3.
void WindowNotify(DyeWindowState* s, const FrameNotifyRecord* n) {
    if (n->childId == GM_DYE_CHILD_APPLY && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        WindowApply(s);
    } else if (n->childId == GM_DYE_CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        FrameDestroy(s->frameId);
    } else if (n->childId == GM_DYE_CHILD_PREVIEW && n->notifyId == GM_DYE_PREVIEW_NOTIFY_ITEM) {
        s->item = (uint32_t)n->param1;
        WindowUpdate(s);
    } else if (n->childId >= GM_DYE_CHILD_SLOT_FIRST && n->childId < GM_DYE_CHILD_SLOT_FIRST + GM_DYE_SLOTS &&
               n->notifyId == GM_DYE_SLOT_NOTIFY_CHANGED) {
        WindowSlotChanged(s, n->childId - GM_DYE_CHILD_SLOT_FIRST, (uint32_t)n->param1);
    }
}

// For FRAME_MSG_CREATE, param1 is the address of the create parameter, not the parameter itself,
// hence the extra read. A null address gives 0, an empty slot or preview.
uint32_t DyeCreateWord(uintptr_t param1) {
    return param1 ? (uint32_t)*reinterpret_cast<const uintptr_t*>(param1) : 0;
}

// The removed item's id is the second 32-bit word of the record. A null record gives 0, so callers
// test that they hold an item before comparing; otherwise an empty slot would match.
uint32_t DyeRemovedItem(uintptr_t param1) {
    const uint32_t* record = reinterpret_cast<const uint32_t*>(param1);
    return record ? record[1] : 0;
}

}  // namespace

uint32_t GmDyeColorHistogram(uint32_t colors) {
    unsigned nibbles[8];
    const unsigned count = DyeNibbles(colors, nibbles);
    uint32_t histogram = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned shift = 2 * nibbles[i];
        // Masking with 3 keeps a counter from running into its neighbour; a fourth equal nibble
        // brings it back to 0. 0x23 and 0x32 both give 0x50, one at shift 4 and one at shift 6, so
        // two words can be compared without regard to order.
        const uint32_t counter = ((histogram >> shift) + 1) & 3;
        histogram = (histogram & ~(3u << shift)) | (counter << shift);
    }
    return histogram;
}

// Each dye is read from its lowest nibble up and appended on the right: 0x2 followed by 0x43 gives
// 0x234. Empty slots have no nibbles and leave no gap.
uint32_t GmDyeMix(const uint32_t colors[GM_DYE_SLOTS]) {
    uint32_t mix = 0;
    for (unsigned i = 0; i < GM_DYE_SLOTS; ++i) {
        unsigned nibbles[8];
        const unsigned count = DyeNibbles(colors[i] & 0xFFFF, nibbles);
        for (unsigned k = 0; k < count; ++k)
            mix = (mix << 4) | nibbles[k];
    }
    // Beyond four nibbles the earliest colours fall out: 0x21, 0x43 and 0x5 build 0x12345, of
    // which 0x2345 is kept.
    return mix & 0xFFFF;
}

// The first reason that applies wins, so the order of the tests decides which text is seen; the
// later tests count on a non-zero mix.
unsigned GmDyeWarning(const uint32_t colors[GM_DYE_SLOTS], bool hasItem, bool itemDyed, uint32_t itemColors) {
    if (!hasItem)
        return GM_DYE_WARNING_NO_ITEM;
    const uint32_t mix = GmDyeMix(colors);
    if (!mix)
        return GM_DYE_WARNING_NO_DYE;
    // A word below 16 has only its lowest nibble, thus one colour. Dyes of 0x2 and 0x43 set both
    // flags and are refused, while several dyes of the same kind go on to the next test.
    bool single = false, mixed = false;
    for (unsigned i = 0; i < GM_DYE_SLOTS; ++i) {
        if (!colors[i])
            continue;
        (colors[i] < 16 ? single : mixed) = true;
    }
    if (single && mixed)
        return GM_DYE_WARNING_MIXED_KINDS;
    unsigned nibbles[8];
    const unsigned count = DyeNibbles(mix, nibbles);
    // A mix of a single nibble passes, since one dye of one colour is a valid use. Mix 0x22 has
    // two equal nibbles and is refused; 0x232 differs at its second nibble and passes.
    if (count > 1) {
        bool same = true;
        for (unsigned i = 1; i < count && same; ++i)
            same = !nibbles[i] || nibbles[i] == nibbles[i - 1];
        if (same)
            return GM_DYE_WARNING_ONE_COLOUR;
    }
    // Compared by histogram so that the order of the dyes does not matter: an item coloured 0x23
    // refuses a mix of 0x32. An item not yet dyed skips this, whatever its colour word.
    if (itemDyed && GmDyeColorHistogram(itemColors & 0xFFFF) == GmDyeColorHistogram(mix))
        return GM_DYE_WARNING_SAME;
    return GM_DYE_WARNING_NONE;
}

// Only colours found in the table enter the average: for 0xE2 the 14 is skipped and colour 2
// alone, with a count of 1, sets the result.
uint32_t GmDyeMixBackground(uint32_t mix) {
    unsigned nibbles[8];
    const unsigned count = DyeNibbles(mix & 0xFFFF, nibbles);
    uint8_t rgb[4 * 3];
    unsigned rgbCount = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (!nibbles[i] || nibbles[i] >= ITEM_COLORS)
            continue;
        if (!(rgbCount < 4)) {
            AssertFail("rgbCount < arrsize(rgbColor)", __FILE__, __LINE__);
            break;
        }
        const ConstColorEntry* entry = ConstItemGetColorMaterial(nibbles[i], 0);
        if (!entry)
            continue;
        // The unpacked bytes have blue first while the average and the result word have red first,
        // so the three are turned round while copying.
        uint8_t bgr[3];
        ConstColorUnpackDye(entry, bgr);
        rgb[3 * rgbCount] = bgr[2];
        rgb[3 * rgbCount + 1] = bgr[1];
        rgb[3 * rgbCount + 2] = bgr[0];
        ++rgbCount;
    }
    // With no usable colour, be it an empty mix or only skipped nibbles, the grey is returned
    // before an average over nothing is asked for.
    if (!rgbCount)
        return DYE_NO_COLOUR;
    uint8_t out[3];
    ColorAverageRgb(rgbCount, rgb, out);
    return 0xFF000000u | ((uint32_t)out[0] << 16) | ((uint32_t)out[1] << 8) | out[2];
}

void GmDyeDressDoll(unsigned doll, unsigned skipSlot, uint32_t emptySlots) {
    GmDyeDressDollFrom(doll, 0, skipSlot, emptySlots, DYE_CONTEXT_SHOW_7, DYE_CONTEXT_SHOW_8);
}

// A skipped slot gets no message and keeps what the doll has there, whereas an emptied slot is
// sent item 0. With no local inventory, the slots that are not skipped are all sent as empty.
void GmDyeDressDollFrom(unsigned doll, unsigned firstSlot, unsigned skipSlot, uint32_t emptySlots, uint32_t show7,
                        uint32_t show8) {
    if (!doll)
        return;
    const uint32_t word = CharCliGetContextWord();
    const unsigned inventory = ItemCliHasLocalInventory() ? ItemCliGetLocalInventoryId() : 0;
    for (uint32_t slot = firstSlot; slot < DYE_EQUIP_SLOTS; ++slot) {
        if (slot == skipSlot || (slot == 7 && !(word & show7)) || (slot == 8 && !(word & show8)))
            continue;
        unsigned shown = 0;
        const unsigned equipped = inventory ? ItemCliGetEquippedItem(inventory, slot, &shown) : 0;
        // The equipped item goes on only if it is reported as shown and its bit is clear in
        // emptySlots; bit value 8, for instance, empties slot 3. The last member, the mix, is 0
        // because worn pieces are not previewed in new colours.
        const GmDollSlot record = {shown && !(emptySlots & (1u << slot)) ? equipped : 0u, slot, 0};
        FrameSendMessage(doll, GM_DOLL_MSG_SET_SLOT, (uintptr_t)&record, 0);
    }
}

bool GmDyeCanUse(uint32_t itemId) {
    if (!itemId || !ItemCliValidate(itemId))
        return false;
    const ItemCliData& data = ItemCliGetData(itemId);
    if ((data.flags & DYE_ITEM_FLAG_NO_DYE) || data.type == GM_DYE_ITEM_TYPE_DYE)
        return false;
    const unsigned agent = GmItemGetInventoryAgent(ItemCliGetItemInventoryId(itemId));
    // Agent 0 is ruled out first; otherwise an item without an owner would match while no agent is
    // controlled.
    return agent && agent == CharCliGetControlledAgent();
}

// Messages it does not finish itself go on to FrameDefProc, creation and destruction among them.
int GmDyeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    DyeWindowState* s = GmHairStyleStateOf<DyeWindowState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (GmHairStyleCreateCheck(hdr))
            WindowCreate(hdr, param1 ? *reinterpret_cast<const GmDyeCreate* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<DyeWindowState>(hdr);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (s) {
                WindowNotify(s, n);
                // Returns without another look at s, as a click on Apply or Cancel may have
                // destroyed the window and its state.
                return 1;
            }
        }
        break;
    case GM_DYE_MSG_STATE:
        if (s && param2) {
            GmDyeState* out = reinterpret_cast<GmDyeState*>(param2);
            out->mix = s->mix;
            for (unsigned i = 0; i < GM_DYE_SLOTS; ++i)
                out->dyes[i] = s->dyes[i];
            out->itemId = s->item;
            out->warning = s->warning;
            return 1;
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmDyeSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    DyeSlotState* s = GmHairStyleStateOf<DyeSlotState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if ((s = GmHairStyleCreateState<DyeSlotState>(hdr)) != nullptr) {
            s->iconStyle = DYE_ICON_STYLE;
            s->dye = DyeCreateWord(param1);
            // The icon class has to be on the frame before SlotShow, which sends the item messages
            // to this same frame.
            FramePushClass(hdr->frameId, GmCtlItemImageProc, 0);
            SlotShow(s);
            FrameSetMouseFlags(hdr->frameId, DYE_SLOT_MOUSE_FLAGS, ~(unsigned)DYE_SLOT_MOUSE_FLAGS);
            FrameRegisterMessage(hdr->frameId, ITEM_UI_ITEM_REMOVED);
        }
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<DyeSlotState>(hdr);
        break;
    // Sent by the window after it cleared its own copy, hence no notification.
    case GM_DYE_SLOT_MSG_EMPTY:
        if (s)
            SlotSet(s, 0, false);
        return 1;
    case ITEM_UI_ITEM_REMOVED:
        if (s && s->dye && DyeRemovedItem(param1) == s->dye)
            SlotSet(s, 0, true);
        break;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        if (s && SlotAccepts(drag)) {
            if (drag->dropResult)
                *reinterpret_cast<int*>(drag->dropResult) = DYE_DRAG_ACCEPT;
            // The style is sent only on the first of the repeated drag messages, so the icon is
            // not set again at each mouse move.
            if (!(s->iconStyle & DYE_ICON_STYLE_HOVER)) {
                s->iconStyle |= DYE_ICON_STYLE_HOVER;
                SlotShow(s);
            }
            return 1;
        }
        break;
    }
    case FRAME_MSG_DRAG_TARGET:
        if (s && !param1 && (s->iconStyle & DYE_ICON_STYLE_HOVER)) {
            s->iconStyle &= ~DYE_ICON_STYLE_HOVER;
            SlotShow(s);
        }
        break;
    case FRAME_MSG_DROP: {
        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        if (s && SlotAccepts(drag)) {
            // Cleared before SlotSet, so that the SlotShow inside it already sends the plain style
            // together with the new dye.
            s->iconStyle &= ~DYE_ICON_STYLE_HOVER;
            SlotSet(s, (uint32_t)(uintptr_t)drag->data, true);
            if (drag->dropResult)
                *reinterpret_cast<int*>(drag->dropResult) = DYE_DRAG_ACCEPT;
            return 1;
        }
        break;
    }
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1)) {
            if (s && s->dye && m->button == 0) {
                // Kept in a local because emptying the slot below clears s->dye while the drag
                // still needs the id.
                const uint32_t dye = s->dye;
                // The dye's icon follows the cursor, held at its centre (a
                // picture another source left behind would refuse it).
                if (!FrameGetGlobalCounter())
                    FrameDragDestroyFrame();
                if (unsigned image = FrameDragCreateFrame(0, GmCtlItemImageProc, nullptr, DYE_DRAG_WIDTH,
                                                          DYE_DRAG_HEIGHT, DYE_DRAG_WIDTH / 2, DYE_DRAG_HEIGHT / 2)) {
                    const GmCtlItemSet set = {0, dye, 0};
                    FrameSendMessage(image, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
                    FrameSendMessage(image, GM_CTL_ITEM_MSG_SET_FLAGS, DYE_ICON_STYLE, 0);
                }
                // The drag uses the slot kind, which other slots accept and the preview does not.
                // The slot is emptied at once, so a dye dropped elsewhere is simply out of the
                // mix; no code here puts it back at the end of the drag.
                FrameDragStart(hdr->frameId, 0, 0, GM_DYE_DRAG_KIND_DYE, (void*)(uintptr_t)dye, 0);
                SlotSet(s, 0, true);
                return 1;
            }
        }
        break;
    case FRAME_MSG_DRAG_END:
        // The drag's pictures replaced the cursor: show the frame's own again.
        FrameCursorRefresh();
        FrameDragDestroyFrame();
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmDyePreviewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    DyePreviewState* s = GmHairStyleStateOf<DyePreviewState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if ((s = GmHairStyleCreateState<DyePreviewState>(hdr)) != nullptr) {
            s->item = DyeCreateWord(param1);
            s->background = DYE_NO_COLOUR;
            // Both classes are pushed before the first doll message, as the messages go to this
            // same frame. The mix is still 0 at this point; the window sends the real one once all
            // its children exist.
            FramePushClass(hdr->frameId, UiArtInsetProc, 1);
            FramePushClass(hdr->frameId, GmDollProc, 0);
            CompositeSummary summary = {};
            CompositeGetSummary(nullptr, &summary);
            FrameSendMessage(hdr->frameId, GM_DOLL_MSG_SET_APPEARANCE, summary.appearance, 0);
            PreviewDress(s);
            PreviewShowItem(s);
            FrameSetMouseFlags(hdr->frameId, DYE_PREVIEW_MOUSE_FLAGS, ~(unsigned)DYE_PREVIEW_MOUSE_FLAGS);
            FrameRegisterMessage(hdr->frameId, ITEM_UI_ITEM_REMOVED);
        }
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<DyePreviewState>(hdr);
        break;
    case GM_DYE_PREVIEW_MSG_MIX:
        if (s)
            PreviewSetMix(s, (uint32_t)param1);
        return 1;
    case GM_DYE_PREVIEW_MSG_BACKGROUND:
        if (s && param2) {
            *reinterpret_cast<uint32_t*>(param2) = s->background;
            return 1;
        }
        return 0;
    case ITEM_UI_ITEM_REMOVED:
        // Clears the item and notifies, so the window shows the no-item warning and Apply is
        // disabled.
        if (s && s->item && DyeRemovedItem(param1) == s->item)
            PreviewSetItem(s, 0);
        break;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        if (s && drag && drag->kind == GM_DYE_DRAG_KIND_ITEM && GmDyeCanUse((uint32_t)(uintptr_t)drag->data)) {
            if (drag->dropResult)
                *reinterpret_cast<int*>(drag->dropResult) = DYE_DRAG_ACCEPT;
            return 1;
        }
        break;
    }
    case FRAME_MSG_DROP: {
        const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
        // Tested again at the drop, so nothing has to be remembered from the drag-over message and
        // an item that became unusable in between is refused.
        if (s && drag && drag->kind == GM_DYE_DRAG_KIND_ITEM && GmDyeCanUse((uint32_t)(uintptr_t)drag->data)) {
            PreviewSetItem(s, (uint32_t)(uintptr_t)drag->data);
            if (drag->dropResult)
                *reinterpret_cast<int*>(drag->dropResult) = DYE_DRAG_ACCEPT;
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
