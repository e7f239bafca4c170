// The PvP item list (pvpitemlist.h).
//
// The list rebuilds its entries on every subject change: entry 0 first
// (the equipped item, shown only while the slot holds a PvP-made item or a
// hero's armour), then every record that passes the filters; upgrade lists
// add their entry 0 (no upgrade) only when something applies.  The frame
// list sorts: items with their attribute requirement met before the
// others, upgrades unlocked before locked, each group by index or sort key.
// Once every counted entry has its name and description decoded (an entry
// without a description counts as decoded), a frame timer scrolls the
// selection to the top of the view.
//
// Entries ask their list for the agent with notification 9; the list
// writes it through the relayed record's second parameter.  A locked
// upgrade ignores selection, so selecting it falls back to the first shown
// entry and notifies.
#include "qv/ui/game/pvpitem/pvpitemlist.h"

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/const/constitempvp.h"
#include "qv/const/constmission.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/pvpitem/pvpitemcategory.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

// The ENTRY_NOTIFY ids travel from an entry through the frame list to the list. Decode slots are 1
// for the name and 2 for the description, so ENTRY_DECODED_ALL is (1 << 1) | (1 << 2) = 6.
enum : unsigned {
    LIST_TEXT_ITEMS = 394,
    LIST_TEXT_UPGRADES = 54505,
    LIST_TEXT_NONE = 100298,
    LIST_TEXT_NO_ITEM = 410,
    LIST_TEXT_CHAPTER = 373,
    LIST_HEADER_TEXT_STYLE = 8,
    LIST_VIEW_STYLES = 0x20000,
    ENTRY_NAME_STYLES = 0x20300,
    ENTRY_DESC_STYLES = 0x40300,
    ENTRY_NOTIFY_CLICK = 6,
    ENTRY_NOTIFY_DOUBLE = 7,
    ENTRY_NOTIFY_DECODED = 8,
    ENTRY_NOTIFY_AGENT = 9,
    ENTRY_DECODED_ALL = 6,              // bits of slots 1 and 2
    ICON_STYLE = 2,
    ICON_STYLE_GREYED = ICON_STYLE | GM_CTL_ITEM_FLAG_DIMMED,
    COLOR_NAME = 0xFFFFEAB8,
    COLOR_NAME_GREY = 0xFFB4B4B4,
    COLOR_DESC = 0xFFF0F0F0,
    COLOR_DESC_REQUIREMENT = 0xFFACACAC,
    COLOR_DESC_GREY = 0xFFA0A0A0,
    ITEM_FLAG_PVP_MADE = 0x10000000,
    ITEM_FLAG_PVP_MADE_B = 0x10,
    NO_AGENT_INVENTORY = 0,
};
// Wait between the last counted entry reporting its texts and the scroll to the selection.
const float LIST_SCROLL_DELAY = 0.25f;

// State of one list frame, allocated on create, kept in the frame's param and deleted on destroy.
// kindMask and mode stay as created; agent, category, itemType, profession and slot are replaced
// together by ListSetSubject.
struct ListState {
    uint32_t agent;
    uint32_t category;
    uint32_t kindMask;
    unsigned frameId;
    uint32_t itemType;
    // Number of entries whose decode reports are awaited before scrolling; 0 means that no scroll
    // is pending.
    unsigned expected;
    uint32_t profession;
    unsigned decoded;
    // Table index of the selected entry, not its position in the view. -1 is no selection; 0 is
    // the equipped item or "no upgrade"; -2 appears briefly in ListUpdateEquipped.
    int selected;
    uint32_t mode;
    uint32_t slot;
};

// State of one entry frame. index 0 marks the special first entry, and itemId is nonzero just for
// the item list's entry 0 when it stands for an equipped item.
struct EntryState {
    bool requirementNotMet;
    unsigned frameId;
    uint32_t index;
    uint32_t itemId;
    // Bit n is set once the text of decode slot n is ready; EntryRender starts it again from 0.
    unsigned decodedBits;
    bool selected;
    uint32_t slot;
    uint32_t mode;
    // Agent given at creation; EntryAgent falls back to it when the list gives no answer.
    uint32_t agent;
};

// The range test comes first because shifting a 32-bit value by 32 or more is undefined. With mask
// 0x5, chapters 0 and 2 pass and chapter 1 does not.
bool ChapterIn(uint32_t chapter, uint32_t mask) {
    return chapter < 32 && ((mask >> chapter) & 1);
}

// Record words by their meaning (the constant records name their fields
// after another use).
uint32_t ItemChapter(const ConstItemPvp* r) { return r->itemFlags; }
uint32_t ItemKind(const ConstItemPvp* r) { return r->itemCode; }
uint32_t UpgradeType(const ConstItemPvpUnlock* r) { return r->kind; }
uint32_t UpgradeChapter(const ConstItemPvpUnlock* r) { return r->chapter; }
uint32_t UpgradeKindMask(const ConstItemPvpUnlock* r) { return r->bytes; }
uint32_t UpgradeFlags(const ConstItemPvpUnlock* r) { return r->itemFlags; }
uint32_t UpgradeSortKey(const ConstItemPvpUnlock* r) { return r->unlockId; }

// Walks from the list frame to its view child and on to the view's page, which is the frame list
// holding the entries. Gives 0 when the view does not exist.
unsigned ListFrameListOf(unsigned list) {
    const unsigned view = FrameGetChild(list, PVP_ITEM_LIST_CHILD_VIEW);
    return view ? CtlViewGetPage(view) : 0;
}

unsigned EntryIndexOf(unsigned entry) {
    return (unsigned)FrameSendMessage(entry, PVP_ITEM_ENTRY_MSG_GET_INDEX, 0, 0);
}

// The agent's attribute requirement of a PvP item is not met (an item
// without one counts as not met for sorting, as met for greying).
bool RequirementMet(uint32_t agent, unsigned index, bool withoutCounts) {
    unsigned attribute = 0, minimum = 0;
    if (!ItemCliGetPvpItemInfo(index, &attribute, &minimum))
        return withoutCounts;
    // An agent without an entry for the attribute fails the requirement. With a minimum of 9, a
    // value of 8 fails and 9 passes.
    const AttribEntry* e = CharCliGetAttribute(agent, attribute);
    return e && e->value >= (int32_t)minimum;
}

// The compare functions receive just two frame ids, so the agent reaches CompareItems through this
// variable. It must be written right before each CtlFrameListSort of an item list, since several
// lists share it.
uint32_t s_sortAgent;

// Nonzero means that a belongs after b. If item 12 misses its requirement and item 40 meets it,
// comparing (12, 40) gives 1 and item 40 goes first although its index is higher.
int CompareItems(unsigned a, unsigned b) {
    const unsigned ia = EntryIndexOf(a), ib = EntryIndexOf(b);
    // Entry 0 is settled before any requirement is looked up, as index 0 stands for no table
    // record. Two zeros compare as equal.
    if (ia == 0 || ib == 0)
        return ib == 0 && ia != 0;
    const bool ma = RequirementMet(s_sortAgent, ia, false), mb = RequirementMet(s_sortAgent, ib, false);
    if (ma != mb)
        return mb;
    return ia > ib;
}

// Same result convention as CompareItems. Lock state decides first, then the sort key, then the
// index, so equal keys still have a fixed order.
int CompareUpgrades(unsigned a, unsigned b) {
    const unsigned ia = EntryIndexOf(a), ib = EntryIndexOf(b);
    // Entry 0 counts as unlocked and has key 0 below. No unsigned key is smaller and the index
    // breaks a tie, so it lands in front without a special case.
    const bool la = ia && PvpItemUnlockIsLocked(ia), lb = ib && PvpItemUnlockIsLocked(ib);
    if (la != lb)
        return la;
    const uint32_t ka = ia ? UpgradeSortKey(ConstItemPvpGetUnlock(ia)) : 0;
    const uint32_t kb = ib ? UpgradeSortKey(ConstItemPvpGetUnlock(ib)) : 0;
    if (ka != kb)
        return ka > kb;
    return ia > ib;
}

ListState* ListOf(const FrameMsgHdr* hdr) {
    return static_cast<ListState*>(*hdr->param);
}

// Moves the selection to the entry with this code; -1 clears it. The entry itself decides whether
// it accepts, so the result is read back from it rather than assumed. The selection may therefore
// end on another entry than the one asked for.
void ListSelect(ListState* s, int code, bool notify) {
    if (code == s->selected)
        return;
    const unsigned list = ListFrameListOf(s->frameId);
    if (s->selected != -1)
        if (const unsigned old = CtlFrameListGetItemFrameId(list, (unsigned)s->selected))
            FrameSendMessage(old, PVP_ITEM_ENTRY_MSG_SET_SELECTED, 0, 0);
    if (code != -1) {
        const unsigned entry = CtlFrameListGetItemFrameId(list, (unsigned)code);
        PvpItemEntryState st = {};
        // Existing is not enough: entry 0 of an item list stays in the frame list while it is
        // hidden.
        const bool shown = entry && CtlFrameListIsItemShown(list, (unsigned)code);
        if (shown) {
            // A locked entry ignores this message, which shows as st.selected still being false
            // after the state query. Sending and asking must stay in this order.
            FrameSendMessage(entry, PVP_ITEM_ENTRY_MSG_SET_SELECTED, 1, 0);
            FrameSendMessage(entry, PVP_ITEM_ENTRY_MSG_STATE, 0, (uintptr_t)&st);
        }
        if (!shown || !st.selected) {
            // Absent, hidden or not selectable: the first shown entry that
            // takes the selection, notified whatever the caller asked.
            code = -1;
            unsigned frame = 0, c = 0;
            CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &c);
            while (frame) {
                FrameSendMessage(frame, PVP_ITEM_ENTRY_MSG_SET_SELECTED, 1, 0);
                PvpItemEntryState fs = {};
                FrameSendMessage(frame, PVP_ITEM_ENTRY_MSG_STATE, 0, (uintptr_t)&fs);
                if (fs.selected) {
                    code = (int)c;
                    break;
                }
                // Cleared before each step so that the loop ends when the call finds no further
                // entry and leaves the output untouched.
                frame = 0;
                CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_AFTER, c, &frame, &c);
            }
            notify = true;
            // The fallback may land on the entry that was selected before. Example: 0 is selected
            // and locked upgrade 17 is asked for; 0 is deselected above, taken again by the loop,
            // and nothing is notified because the selection did not change.
            if (code == s->selected)
                return;
        }
    }
    // Stored before notifying, so a receiver that asks the list for its selection during the
    // notification gets the new one.
    s->selected = code;
    if (notify)
        FrameNotify(s->frameId, PVP_ITEM_LIST_NOTIFY_SELECTED, (uintptr_t)code, 0);
}

// Anything other than the controlled agent is treated as a hero; there is no further test.
bool IsHero(uint32_t agent) {
    return agent != CharCliGetControlledAgent();
}

// Decides again whether entry 0 is visible, from what the agent wears in the list's slot now. Runs
// while the list is being built and on each equipment message.
void ListUpdateEquipped(ListState* s) {
    // The slot is PVP_ITEM_NO_SLOT until the first subject arrives, and then there is nothing to
    // look up.
    if (s->mode != PVP_ITEM_LIST_MODE_ITEMS || s->slot >= PVP_ITEM_NO_SLOT)
        return;
    const unsigned list = ListFrameListOf(s->frameId);
    if (!CtlFrameListGetItemFrameId(list, 0))
        return;
    const unsigned inventory = GmItemGetAgentInventory(s->agent);
    unsigned shownUnused = 0;
    const unsigned item = inventory ? ItemCliGetEquippedItem(inventory, s->slot, &shownUnused) : 0;
    bool show = false;
    if (item) {
        const uint32_t flags = ItemCliGetData(item).flags;
        // Both flag bits are needed: 0x10000010 passes, 0x10000000 alone does not. For a hero's
        // non-weapon categories any equipped item will do; the category bound keeps out
        // PVP_ITEM_CATEGORIES, the value that a list without a subject holds.
        show = ((flags & ITEM_FLAG_PVP_MADE) && (flags & ITEM_FLAG_PVP_MADE_B)) ||
               (IsHero(s->agent) && !PvpItemCategoryIsWeapon(s->category) && s->category < PVP_ITEM_CATEGORIES);
    }
    CtlFrameListShowItem(list, 0, show);
    if (!show && s->selected == 0) {
        // With selected still at 0, ListSelect(0) would return at once. -1 would not serve either:
        // if no shown entry takes the selection the fallback also yields -1, which would count as
        // unchanged and go unreported.
        s->selected = -2;   // forces the fallback below to notify
        ListSelect(s, 0, true);
    }
}

// Adds the table records that fit the subject and sets how many decode reports to wait for.
// Expects the list cleared, with entry 0 already present in item mode.
void ListFill(ListState* s) {
    const unsigned list = ListFrameListOf(s->frameId);
    // A hero's armour cannot be chosen from the table, so such a list keeps just its entry 0.
    // expected stays 0 and no scroll is armed.
    if (s->mode == PVP_ITEM_LIST_MODE_ITEMS && !PvpItemCategoryIsWeapon(s->category) && IsHero(s->agent))
        return;
    // Starts at 1 when entry 0 is already in the list. With 12 accepted records expected becomes
    // 13.
    unsigned count = CtlFrameListIsEmpty(list) ? 0 : 1;
    const PvpItemListSubject subject = {s->agent, s->category, s->itemType, s->profession, s->slot};
    const uint32_t chapters = MissionCliGetChapterMask2();
    const unsigned last = s->mode == PVP_ITEM_LIST_MODE_ITEMS ? ITEM_PVP_ITEM_COUNT : ITEM_PVP_UNLOCK_COUNT;
    // Starts at 1 because index 0 is reserved for the special entry; last is exclusive.
    for (unsigned index = 1; index < last; ++index) {
        if (!PvpItemListAccepts(s->mode, index, s->kindMask, subject, chapters))
            continue;
        PvpItemEntryCreate create = {s->agent, index, 0, s->slot};
        // The table index doubles as the entry's code in the frame list, which lets ListSelect and
        // ListScrollToSelection find an entry by its index.
        CtlFrameListAddItem(list, 0, index,
                            s->mode == PVP_ITEM_LIST_MODE_ITEMS ? PvpItemListEntryItemProc
                                                                : PvpItemListEntryUpgradeProc,
                            &create);
        ++count;
    }
    // Set after the loop, so a report arriving while entries are still being added raises decoded
    // but cannot start the scroll too early. ListLayout checks the count again later.
    s->expected = count;
}

// Arms the scroll timer once per fill: zeroing expected disarms the check. The comparison is >=
// because an entry that is rendered again reports again, so decoded can pass expected.
void ListCheckDecoded(ListState* s) {
    if (s->expected && s->decoded >= s->expected) {
        FrameSetTimer(s->frameId, 0, LIST_SCROLL_DELAY);
        s->expected = 0;
    }
}

// Rebuilds the list for a new subject. No selection is notified here; selected stays -1 until a
// select message or a click arrives, so the sender has to select afterwards.
void ListSetSubject(ListState* s, const PvpItemListSubject* m) {
    // A subject needs a real slot and one definite profession. As these placeholder values are
    // refused, the first accepted subject differs from the initial state and gets past the
    // equality test below.
    if (m->slot >= PVP_ITEM_NO_SLOT || m->profession >= ITEM_PVP_PROFESSION_ANY) {
        LogMsg(LOG_SEVERITY_WARNING, "PvpItemList: subject slot %u, profession %u refused", m->slot, m->profession);
        return;
    }
    // An unchanged subject keeps entries, selection and scroll position. The item type matters for
    // upgrade lists alone, because the item filter does not read it.
    if (m->slot == s->slot && m->profession == s->profession && m->agent == s->agent &&
        (s->mode == PVP_ITEM_LIST_MODE_ITEMS || m->itemType == s->itemType))
        return;
    s->agent = m->agent;
    s->category = m->category;
    s->itemType = m->itemType;
    s->profession = m->profession;
    s->slot = m->slot;
    const unsigned header = FrameGetChild(s->frameId, PVP_ITEM_LIST_CHILD_HEADER);
    if (s->mode == PVP_ITEM_LIST_MODE_UPGRADES) {
        const unsigned kindText = GmItemGetTypeTextId(s->itemType, s->kindMask);
        // An item type without a name of its own gets no header; ListLayout then gives the
        // header's line to the view.
        FrameShow(header, kindText != LIST_TEXT_NONE);
        if (kindText != LIST_TEXT_NONE)
            CtlTextSetCodedText(header, TextEncodeIdArgs(LIST_TEXT_UPGRADES, TEXT_PARAM_CODED1,
                                                         TextEncodeId(kindText), 0));
    } else {
        CtlTextSetCodedText(header, TextEncodeId(LIST_TEXT_ITEMS));
    }
    // Reset before the old entries go, so neither the counters nor the selection refer to them
    // while the list is rebuilt.
    s->expected = 0;
    s->decoded = 0;
    s->selected = -1;
    const unsigned list = ListFrameListOf(s->frameId);
    FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    if (s->mode == PVP_ITEM_LIST_MODE_ITEMS) {
        const unsigned inventory = GmItemGetAgentInventory(s->agent);
        unsigned shownUnused = 0;
        // Without an inventory or an equipped item the id is 0. Entry 0 is created all the same,
        // so a later equipment message can fill and show it.
        PvpItemEntryCreate create = {s->agent, 0, inventory ? ItemCliGetEquippedItem(inventory, s->slot, &shownUnused) : 0,
                                     s->slot};
        CtlFrameListAddItem(list, 0, 0, PvpItemListEntryItemProc, &create);
        // Selection is -1 at this point, so hiding entry 0 here does not trigger the fallback
        // selection.
        ListUpdateEquipped(s);
    }
    ListFill(s);
    // "No upgrade" is added after the fill because it depends on whether anything was accepted. An
    // upgrade list without matches stays empty and answers PVP_ITEM_LIST_MSG_HAS_ENTRIES with 0.
    // The sort below brings the entry to the front.
    if (s->mode == PVP_ITEM_LIST_MODE_UPGRADES && !CtlFrameListIsEmpty(list)) {
        PvpItemEntryCreate create = {s->agent, 0, 0, s->slot};
        CtlFrameListAddItem(list, 0, 0, PvpItemListEntryUpgradeProc, &create);
    }
    s_sortAgent = s->agent;
    CtlFrameListSort(list);
    // The header may have appeared or vanished, which changes the height left for the view.
    FrameRelayout(s->frameId);
}

// Puts the top edge of the selected entry at the top of the view. Does nothing without a selection
// or when a frame is missing.
void ListScrollToSelection(ListState* s) {
    if (s->selected < 0)
        return;
    const unsigned view = FrameGetChild(s->frameId, PVP_ITEM_LIST_CHILD_VIEW);
    const unsigned entry = CtlFrameListGetItemFrameId(ListFrameListOf(s->frameId), (unsigned)s->selected);
    const unsigned content = view ? FrameGetChild(view, CTL_VIEW_CHILD_CONTENT) : 0;
    if (!entry || !content)
        return;
    CtlViewScrollInfo info = {};
    CtlViewGetScrollInfo3(view, &info);
    const FrameRectF r = FrameGetRect(entry);
    // Vertical coordinates grow upwards, so the entry's top edge is at its height, not at 0.
    const FramePointF corner = {0, r.y1 - r.y0};
    FramePointF at = {};
    FrameMapPoint(&at, entry, &corner, content);
    const FrameRectF c = FrameGetRect(content);
    // The content height minus the mapped y is the entry's distance below the content's top edge;
    // the current position is added to it. With a height of 300, y at 180 and position 40, the new
    // position is 300 - 180 + 40 = 160.
    FrameSendMessage(view, CTL_VIEW_MSG_SET_VPOS, (uintptr_t)(int32_t)(info.pos + (int32_t)((c.y1 - c.y0) - at.y)),
                     0);
}

// Places the header along the top and the view below it. With h 200 and a line of 16, the header
// starts at y 184 and the view is 184 high; with the header hidden the view gets the full 200.
void ListLayout(ListState* s, float w, float h) {
    const unsigned header = FrameGetChild(s->frameId, PVP_ITEM_LIST_CHILD_HEADER);
    const float line = FrameGetFontHeight(header ? header : s->frameId);
    const float top = header && FrameIsShown(header) ? line : 0.0f;
    if (header) {
        const FramePointF at = {0, h - line};
        const FrameSizeF size = {w, line};
        FrameSetPlacementEx(header, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    if (const unsigned view = FrameGetChild(s->frameId, PVP_ITEM_LIST_CHILD_VIEW)) {
        const FramePointF at = {0, 0};
        const FrameSizeF size = {w, std::max(0.0f, h - top)};
        FrameSetPlacementEx(view, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    // Catches the case where the reports came in before ListFill had set expected, when no further
    // report would run this check.
    ListCheckDecoded(s);
}

// Handles a notification that an entry sent and the frame list passed on; inner->frameId is the
// entry. ENTRY_NOTIFY_DOUBLE has no case and is ignored.
void ListEntryNotify(ListState* s, const FrameNotifyRecord* inner) {
    switch (inner->notifyId) {
    case ENTRY_NOTIFY_CLICK:
        ListSelect(s, (int)EntryIndexOf(inner->frameId), true);
        break;
    case ENTRY_NOTIFY_DECODED:
        ++s->decoded;
        ListCheckDecoded(s);
        break;
    case ENTRY_NOTIFY_AGENT:
        // The pointer leads to a local variable in EntryAgent, so the answer must be written
        // before this call returns.
        if (uint32_t* out = reinterpret_cast<uint32_t*>(inner->param2))
            *out = s->agent;
        break;
    default:
        break;
    }
}

// ---- entries ----

EntryState* EntryOf(const FrameMsgHdr* hdr) {
    return static_cast<EntryState*>(*hdr->param);
}

// Items and the "no upgrade" entry do not count as locked; for other upgrades the account's unlock
// bits decide.
bool EntryLocked(const EntryState* e) {
    return e->mode == PVP_ITEM_LIST_MODE_UPGRADES && e->index && PvpItemUnlockIsLocked(e->index);
}

uint32_t EntryChapter(const EntryState* e, bool* has) {
    *has = e->index != 0;
    // has carries the "no record" answer separately because 0 is also a chapter value that a
    // record can hold.
    if (!e->index)
        return 0;
    return e->mode == PVP_ITEM_LIST_MODE_ITEMS ? ItemChapter(ConstItemPvpGet(e->index))
                                               : UpgradeChapter(ConstItemPvpGetUnlock(e->index));
}

// Tells whether the entry is enabled and drawn in normal colours. An entry without a record is
// available; an item needs chapter 0 or an available chapter; an upgrade needs an available
// chapter and its unlock.
bool EntryAvailable(const EntryState* e) {
    bool has = false;
    const uint32_t chapter = EntryChapter(e, &has);
    if (!has)
        return true;
    const uint32_t mask = MissionCliGetChapterMask2();
    if (e->mode == PVP_ITEM_LIST_MODE_ITEMS)
        return chapter == 0 || ChapterIn(chapter, mask);
    return ChapterIn(chapter, mask) && !PvpItemUnlockIsLocked(e->index);
}

// The variable is preset with the agent from creation and the list overwrites it while FrameNotify
// runs, so the result is usable with or without an answer.
uint32_t EntryAgent(const EntryState* e) {
    uint32_t agent = e->agent;
    FrameNotify(e->frameId, ENTRY_NOTIFY_AGENT, 0, (uintptr_t)&agent);
    return agent;
}

// Sets enabled state, tip, texts and colours, then starts decoding both texts. EntryProc collects
// the results, and the entry reports to the list when both are done.
void EntryRender(EntryState* e) {
    const bool available = EntryAvailable(e);
    FrameEnable(e->frameId, available);
    bool has = false;
    const uint32_t chapter = EntryChapter(e, &has);
    // The tip names the chapter that the item or upgrade needs, and is set when the chapter mask
    // lacks it.
    if (has && !ChapterIn(chapter, MissionCliGetChapterMask2()) && chapter < 32) {
        const wchar_t* tip = TextEncodeIdArgs(LIST_TEXT_CHAPTER, TEXT_PARAM_CODED1,
                                              TextEncodeId(ConstChapterGetTextId3(chapter)), 0);
        // The size is in bytes and includes the terminator: a text of 10 characters passes 11 *
        // sizeof(wchar_t).
        FrameSetTip(e->frameId, 0, UiTipTextProc, tip, (StrLen(tip) + 1) * sizeof(wchar_t));
    }
    const wchar_t* name = nullptr;
    const wchar_t* desc = nullptr;
    // An upgrade or table item is named from its index and the equipped item from its item id.
    // What remains, "no upgrade" or an empty slot, gets the fixed text.
    if (e->mode == PVP_ITEM_LIST_MODE_UPGRADES && e->index) {
        AcctCliGetUnlockInfo(e->index, 0, &name, &desc);
    } else if (e->mode == PVP_ITEM_LIST_MODE_ITEMS && e->index) {
        ItemCliGetPvpItemName(e->index, 0, &name, &desc);
    } else if (e->mode == PVP_ITEM_LIST_MODE_ITEMS && e->itemId) {
        ItemCliGetItemName2(e->itemId, 0x100, 1, &name, &desc);
    } else {
        name = TextEncodeId(LIST_TEXT_NO_ITEM);
    }
    const uint32_t nameColor = available ? COLOR_NAME : COLOR_NAME_GREY;
    // Being unavailable outranks a missed requirement, so an unavailable entry is grey in either
    // case.
    const uint32_t descColor = !available ? COLOR_DESC_GREY : e->requirementNotMet ? COLOR_DESC_REQUIREMENT : COLOR_DESC;
    const unsigned nameText = FrameGetChild(e->frameId, PVP_ITEM_ENTRY_CHILD_NAME);
    const unsigned descText = FrameGetChild(e->frameId, PVP_ITEM_ENTRY_CHILD_DESC);
    // Must be cleared before decoding starts; clearing it later could drop a result that has
    // already arrived.
    e->decodedBits = 0;
    if (name && *name) {
        CtlTextSetCodedText(nameText, name);
        CtlTextSetColor(nameText, nameColor);
        FrameDecodeText(e->frameId, name, 1);
    } else {
        // An empty name sends no decode request, so its bit (1 << 1) is set by hand.
        e->decodedBits |= 2;
    }
    if (desc && *desc) {
        CtlTextSetCodedText(descText, desc);
        CtlTextSetColor(descText, descColor);
        FrameDecodeText(e->frameId, desc, 2);
    } else {
        // Nothing to decode: counted as decoded, so the list's count is
        // reached and its scroll timer fires.
        e->decodedBits |= 4;
    }
    // With both texts empty no FRAME_MSG_DECODED_TEXT follows, so the report has to be sent from
    // here.
    if (e->decodedBits == ENTRY_DECODED_ALL)
        FrameNotify(e->frameId, ENTRY_NOTIFY_DECODED, e->index, 0);
}

// Brings the icon's dimming and the requirement state up to date. Texts are rendered again just
// when the requirement state flips, which avoids decoding them on each attribute change.
void EntryRefresh(EntryState* e) {
    if (const unsigned icon = FrameGetChild(e->frameId, PVP_ITEM_ENTRY_CHILD_ICON)) {
        FrameSendMessage(icon, GM_CTL_ITEM_MSG_SET_FLAGS, EntryLocked(e) ? ICON_STYLE_GREYED : ICON_STYLE, 0);
        FrameInvalidate(icon);
    }
    if (e->mode == PVP_ITEM_LIST_MODE_ITEMS && e->index) {
        // Passing true treats an item without a requirement as met, so its description is not
        // greyed.
        const bool notMet = !RequirementMet(EntryAgent(e), e->index, true);
        if (notMet != e->requirementNotMet) {
            e->requirementNotMet = notMet;
            EntryRender(e);
        }
    }
}

// Builds the state and child frames of an entry. param1 points to a pointer to the create record;
// without a record the entry becomes an index 0 entry with no slot and no agent.
void EntryCreate(const FrameMsgHdr* hdr, uintptr_t param1, uint32_t mode) {
    const PvpItemEntryCreate* c = param1 ? *reinterpret_cast<const PvpItemEntryCreate* const*>(param1) : nullptr;
    // The initialisers follow the field order of EntryState, so reordering its fields means
    // reordering them here.
    EntryState* e = new EntryState{false, hdr->frameId, c ? c->index : 0, c ? c->itemId : 0, 0, false,
                                   c ? c->slot : (uint32_t)PVP_ITEM_NO_SLOT, mode, c ? c->agent : 0};
    *hdr->param = e;
    // The state is already stored in the frame's param, so messages that reach the entry while its
    // children are created find it.
    FrameCreate(hdr->frameId, ENTRY_NAME_STYLES, PVP_ITEM_ENTRY_CHILD_NAME, CtlTextProc, nullptr, nullptr);
    FrameCreate(hdr->frameId, ENTRY_DESC_STYLES, PVP_ITEM_ENTRY_CHILD_DESC, CtlTextProc, nullptr, nullptr);
    GmCtlItemCreate icon = {EntryLocked(e) ? (uint32_t)ICON_STYLE_GREYED : (uint32_t)ICON_STYLE, 0, 0,
                            GM_CTL_ITEM_TYPE_ITEM};
    // An equipped item is drawn from its item id; the others are drawn from their table index,
    // read as an item or an unlock depending on the mode.
    if (mode == PVP_ITEM_LIST_MODE_ITEMS && e->itemId) {
        icon.itemId = e->itemId;
        icon.kind = GM_CTL_ITEM_TYPE_ITEM;
    } else {
        icon.pvpIndex = e->index;
        icon.kind = mode == PVP_ITEM_LIST_MODE_ITEMS ? GM_CTL_ITEM_TYPE_PVP : GM_CTL_ITEM_TYPE_UNLOCK;
    }
    // Needed before EntryRender, which picks the description colour from it.
    if (mode == PVP_ITEM_LIST_MODE_ITEMS && e->index)
        e->requirementNotMet = !RequirementMet(e->agent, e->index, true);
    if (const unsigned img = FrameCreate(hdr->frameId, 0, PVP_ITEM_ENTRY_CHILD_ICON, GmCtlItemImageProc, &icon, nullptr))
        FrameSetMouseFlags(img, 0, 0xFFFFFFFFu);
    EntryRender(e);
    FrameRegisterMessage(hdr->frameId, ACCT_UI_UNLOCK_SET);
    // Entries of an upgrade list do not show equipment, so they skip the equipment messages.
    if (mode == PVP_ITEM_LIST_MODE_ITEMS)
        for (unsigned msg : {(unsigned)ITEM_UI_EQUIP_SHOWN, (unsigned)ITEM_UI_ITEM_REMOVED, (unsigned)ITEM_UI_EQUIP_REMOVED})
            FrameRegisterMessage(hdr->frameId, msg);
}

// Icon at the left, name on the top line, description below it. For an item entry with font height
// 16 and h 80, the icon sits at y 80 - 4 - 64 = 12 and both texts start at x 52 + 8 = 60.
void EntryLayout(const EntryState* e, float w, float h) {
    const float font = FrameGetFontHeight(e->frameId);
    const bool item = e->mode == PVP_ITEM_LIST_MODE_ITEMS;
    const float iw = item ? 52.0f : 26.0f, ih = item ? 64.0f : 32.0f;
    auto place = [](unsigned child, float x, float y, float cw, float ch) {
        if (!child)
            return;
        const FramePointF at = {x, y};
        // A narrow or low entry could give a negative size; it is cut to 0.
        const FrameSizeF size = {std::max(0.0f, cw), std::max(0.0f, ch)};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    place(FrameGetChild(e->frameId, PVP_ITEM_ENTRY_CHILD_ICON), 0, h - font / 4 - ih, iw, ih);
    const float x = iw + font / 2;
    place(FrameGetChild(e->frameId, PVP_ITEM_ENTRY_CHILD_NAME), x, h - font, w - x, font);
    place(FrameGetChild(e->frameId, PVP_ITEM_ENTRY_CHILD_DESC), x, 0, w - x, std::max(0.0f, h - font));
}

// Message handler shared by both kinds of entry; the two exported procedures at the end of the
// file supply the mode. State is null before create and after destroy, hence the repeated tests of
// e.
int EntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, uint32_t mode) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    EntryState* e = EntryOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (e) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        EntryCreate(hdr, param1, mode);
        break;
    case FRAME_MSG_DESTROY:
        delete e;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (e) {
            const FrameRectF r = FrameGetClientRect(hdr->frameId);
            const FrameRectF rect = {0, 0, r.x1 - r.x0, r.y1 - r.y0};
            UiArtDrawHighlight(hdr->frameId, &rect, 0, e->selected, FrameIsMouseOver(hdr->frameId), nullptr);
        }
        break;
    case FRAME_MSG_BUTTON_DOWN:
        // The entry does not select itself: it plays the sound and notifies, and the list then
        // decides in ListSelect. Bit 0 of the flag chooses the double-click notification.
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (e && m->button == 0) {
                wchar_t path[ARCHIVE_PATH_CHARS];
                ArchiveFileIdToPath(PVP_ITEM_CLICK_SOUND, path);
                UiPlaySound(path, false);
                FrameNotify(hdr->frameId, (m->flag & 1) ? ENTRY_NOTIFY_DOUBLE : ENTRY_NOTIFY_CLICK, e->index, 0);
            }
        break;
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (e && r->clientWidth > 0 && r->clientHeight > 0)
                EntryLayout(e, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result && e) {
                const float font = FrameGetFontHeight(hdr->frameId);
                // Tall enough for the icon plus half a line, and for at least three text lines.
                // With font height 16 an item needs max(72, 48) = 72 and an upgrade max(40, 48) =
                // 48.
                const float ih = (mode == PVP_ITEM_LIST_MODE_ITEMS ? 64.0f : 32.0f) + font / 2;
                *q->result = FrameSizeF{q->availWidth, std::max(ih, 3 * font)};
                return 1;
            }
        break;
    case FRAME_MSG_DECODED_TEXT:
        if (const FrameDecodedText* d = reinterpret_cast<const FrameDecodedText*>(param1))
            if (e && d->slot < 32) {
                // Reports just on the step from incomplete to complete, so a slot arriving twice
                // does not raise the list's count twice.
                const bool before = e->decodedBits == ENTRY_DECODED_ALL;
                e->decodedBits |= 1u << d->slot;
                if (!before && e->decodedBits == ENTRY_DECODED_ALL)
                    FrameNotify(hdr->frameId, ENTRY_NOTIFY_DECODED, e->index, 0);
            }
        break;
    case PVP_ITEM_ENTRY_MSG_GET_INDEX:
        return e ? (int)e->index : 0;
    case PVP_ITEM_ENTRY_MSG_SET_SELECTED:
        // A locked upgrade drops the message without an error; ListSelect finds out by querying
        // the state.
        if (e && !EntryLocked(e)) {
            e->selected = param1 != 0;
            FrameInvalidate(hdr->frameId);
        }
        return 0;
    case PVP_ITEM_ENTRY_MSG_REFRESH:
        if (e)
            EntryRefresh(e);
        return 0;
    case PVP_ITEM_ENTRY_MSG_STATE:
        // Without entry state the record is left untouched, which is why ListSelect zeroes it
        // before asking.
        if (PvpItemEntryState* st = reinterpret_cast<PvpItemEntryState*>(param2))
            if (e)
                *st = PvpItemEntryState{EntryAvailable(e), e->selected, e->requirementNotMet,
                                        EntryLocked(e) ? (uint32_t)ICON_STYLE_GREYED : (uint32_t)ICON_STYLE};
        return 0;
    case ACCT_UI_UNLOCK_SET:
        if (e) {
            // Both calls are needed: the first updates availability, colours and texts, the second
            // the icon's dimming.
            EntryRender(e);
            EntryRefresh(e);
        }
        return 0;
    case ITEM_UI_EQUIP_SHOWN:
        if (const uint32_t* m = reinterpret_cast<const uint32_t*>(param1))
            if (e && e->index == 0 && m[0] == GmItemGetAgentInventory(EntryAgent(e)) && m[2] == e->slot)
                if (const unsigned icon = FrameGetChild(hdr->frameId, PVP_ITEM_ENTRY_CHILD_ICON)) {
                    e->itemId = m[1];
                    const GmCtlItemSet set = {0, e->itemId, GM_CTL_ITEM_TYPE_ITEM};
                    FrameSendMessage(icon, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
                    EntryRender(e);
                    EntryRefresh(e);
                }
        return 0;
    case ITEM_UI_ITEM_REMOVED:
    case ITEM_UI_EQUIP_REMOVED:
        if (const uint32_t* m = reinterpret_cast<const uint32_t*>(param1))
            if (e && e->itemId && m[1] == e->itemId)
                if (const unsigned icon = FrameGetChild(hdr->frameId, PVP_ITEM_ENTRY_CHILD_ICON)) {
                    const GmCtlItemSet set = {0, 0, 0};
                    FrameSendMessage(icon, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
                }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

// Whatever cannot be confirmed counts as locked: an index out of range, no unlock data, or data
// too short to hold the bit.
bool PvpItemUnlockIsLocked(unsigned unlockIndex) {
    if (!(unlockIndex < ITEM_PVP_UNLOCK_COUNT)) {
        AssertFail("unlockIndex < ITEM_PVP_UNLOCK_COUNT", __FILE__, __LINE__);
        return true;
    }
    const TBitArray* owned = nullptr;
    AcctCliGetData2(&owned);
    // The array is counted in 32-bit words. Index 70 lies in word 70 / 32 = 2, so at least 3 words
    // must be present before the bit is tested.
    if (!owned || unlockIndex / 32 >= owned->Count())
        return true;
    return !BitArrayTest(owned, unlockIndex);
}

// Tells whether an upgrade made for one type fits an item of another. Equal types fit, and without
// an item type everything does; otherwise the table decides. Item type 22 takes upgrade type 37
// but not 39. The relation has a direction, so the arguments must not be swapped.
bool PvpItemUpgradeApplies(unsigned itemType, unsigned upgradeType) {
    if (upgradeType == itemType || itemType == PVP_ITEM_NO_TYPE)
        return true;
    switch (itemType) {
    case 2: case 5: case 15: case 27: case 32: case 35: case 36:
        return upgradeType == 37 || upgradeType == 38 || upgradeType == 40;
    case 4: case 7: case 13: case 16: case 19:
        return upgradeType == 0;
    case 12: case 24: case 39:
        return upgradeType == 39 || upgradeType == 40;
    case 22: case 26:
        return upgradeType == 37 || upgradeType == 40 || upgradeType == 41;
    default:
        return false;
    }
}

// The filter behind ListFill. It works from its arguments and the constant tables and touches no
// frame, so it can be called without a list.
bool PvpItemListAccepts(unsigned mode, unsigned index, uint32_t kindMask, const PvpItemListSubject& subject,
                        uint32_t chapterMask) {
    if (mode == PVP_ITEM_LIST_MODE_ITEMS) {
        // Checked before the table is read; index 0 is no record.
        if (index == 0 || index >= ITEM_PVP_ITEM_COUNT)
            return false;
        const ConstItemPvp* r = ConstItemPvpGet(index);
        if (!ChapterIn(ItemChapter(r), chapterMask) || !r->key || !(ItemKind(r) & kindMask))
            return false;
        // A record is either for any profession or for exactly the subject's.
        if (r->profession != ITEM_PVP_PROFESSION_ANY && r->profession != subject.profession)
            return false;
        // Slot and category must both match: the slot follows from the record's item type, while
        // the category narrows the choice to the types that belong to the page.
        return ItemCliGetTypeEquipSlot(r->itemType) == subject.slot &&
               PvpItemCategoryHasType(subject.category, r->itemType);
    }
    if (index == 0 || index >= ITEM_PVP_UNLOCK_COUNT)
        return false;
    const ConstItemPvpUnlock* r = ConstItemPvpGetUnlock(index);
    // Bit 0 of the upgrade's flags keeps a record out of the list, as does an empty key.
    if (!ChapterIn(UpgradeChapter(r), chapterMask) || !r->key || (UpgradeFlags(r) & 1) ||
        !(UpgradeKindMask(r) & kindMask))
        return false;
    if (r->profession != ITEM_PVP_PROFESSION_ANY && r->profession != subject.profession)
        return false;
    return PvpItemUpgradeApplies(subject.itemType, UpgradeType(r));
}

unsigned PvpItemListFrameList(unsigned list) {
    return ListFrameListOf(list);
}

// Message handler of the list frame. After creation the list has no entries until
// PVP_ITEM_LIST_MSG_SET_SUBJECT arrives; selecting and querying make sense from then on.
int PvpItemListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the frame id test, so it works without a frame or state.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiArtPanelProc);
        return 0;
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    ListState* s = ListOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const PvpItemListCreate* c = param1 ? *reinterpret_cast<const PvpItemListCreate* const*>(param1) : nullptr;
        if (!c) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        // The placeholder values mean "no subject yet" and are ones that ListSetSubject refuses
        // for slot and profession.
        s = new ListState{c->agent, PVP_ITEM_CATEGORIES, c->kindMask, hdr->frameId, PVP_ITEM_NO_TYPE, 0,
                          ITEM_PVP_PROFESSION_ANY, 0, -1, c->mode, PVP_ITEM_NO_SLOT};
        *hdr->param = s;
        if (const unsigned header =
                FrameCreate(hdr->frameId, 0, PVP_ITEM_LIST_CHILD_HEADER, CtlTextProc, nullptr, nullptr))
            FrameSetTextStyle(header, LIST_HEADER_TEXT_STYLE);
        CtlViewCreate content = {0, CtlFrameListProc, nullptr};
        FrameCreate(hdr->frameId, LIST_VIEW_STYLES, PVP_ITEM_LIST_CHILD_VIEW, UiCtlViewProc, &content, nullptr);
        // Has to follow the creation of the view, whose page is the frame list that receives the
        // compare function.
        CtlFrameListSetSortFunc(ListFrameListOf(hdr->frameId),
                                s->mode == PVP_ITEM_LIST_MODE_ITEMS ? CompareItems : CompareUpgrades);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_ATTRIB_ENTRY);
        if (s->mode == PVP_ITEM_LIST_MODE_ITEMS)
            for (unsigned msg :
                 {(unsigned)ITEM_UI_EQUIP_SHOWN, (unsigned)ITEM_UI_ITEM_REMOVED, (unsigned)ITEM_UI_EQUIP_REMOVED})
                FrameRegisterMessage(hdr->frameId, msg);
        break;
    }
    case FRAME_MSG_DESTROY:
        // The timer is stopped before the state is deleted.
        FrameKillTimer(hdr->frameId, 0);
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Entry notifications arrive wrapped: the view's record carries the entry's own record in
        // param1. Other children and notification ids are left to the default handler.
        if (s && n && n->childId == PVP_ITEM_LIST_CHILD_VIEW && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1)
            ListEntryNotify(s, reinterpret_cast<const FrameNotifyRecord*>(n->param1));
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s && r->clientWidth > 0 && r->clientHeight > 0)
                ListLayout(s, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_TIMER:
        if (s)
            ListScrollToSelection(s);
        break;
    case PVP_ITEM_LIST_MSG_GET_SELECTED:
        if (int* out = reinterpret_cast<int*>(param2))
            *out = s ? s->selected : -1;
        return 0;
    case PVP_ITEM_LIST_MSG_HAS_ENTRIES:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = s && !CtlFrameListIsEmpty(ListFrameListOf(hdr->frameId)) ? 1 : 0;
        return 0;
    case PVP_ITEM_LIST_MSG_SELECT:
        if (s)
            ListSelect(s, (int)param1, false);
        return 0;
    case PVP_ITEM_LIST_MSG_SET_SUBJECT:
        if (s && param1)
            ListSetSubject(s, reinterpret_cast<const PvpItemListSubject*>(param1));
        return 0;
    // Both messages make the entries check themselves again. An attribute change can also move
    // items between the met and unmet groups, so it sorts an item list again as well.
    case PVP_ITEM_LIST_MSG_REFRESH:
    case CHAR_UI_ATTRIB_ENTRY:
        if (s) {
            const unsigned list = ListFrameListOf(hdr->frameId);
            unsigned frame = 0, code = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
            while (frame) {
                FrameSendMessage(frame, PVP_ITEM_ENTRY_MSG_REFRESH, 0, 0);
                frame = 0;
                CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
            }
            if (hdr->msgId == CHAR_UI_ATTRIB_ENTRY && s->mode == PVP_ITEM_LIST_MODE_ITEMS) {
                s_sortAgent = s->agent;
                CtlFrameListSort(list);
            }
        }
        // The list's own message ends here, while the attribute message also goes on to the
        // default handler.
        return hdr->msgId == PVP_ITEM_LIST_MSG_REFRESH ? 0 : FrameDefProc(hdr, param1, param2);
    case ITEM_UI_EQUIP_SHOWN:
    case ITEM_UI_ITEM_REMOVED:
    case ITEM_UI_EQUIP_REMOVED:
        if (s)
            ListUpdateEquipped(s);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The frame list takes a plain procedure for each entry, so the mode is bound by choosing between
// these two wrappers.
int PvpItemListEntryItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return EntryProc(hdr, param1, param2, PVP_ITEM_LIST_MODE_ITEMS);
}

int PvpItemListEntryUpgradeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return EntryProc(hdr, param1, param2, PVP_ITEM_LIST_MODE_UPGRADES);
}
