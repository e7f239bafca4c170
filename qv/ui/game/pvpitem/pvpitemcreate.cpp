// The PvP item creation window (pvpitemcreate.h).
//
// The window holds the posse roster (whose equipment is edited), the page
// control with the eight category pages, the create button and the equip
// check (for the controlled character) or text 70165 in its place (a hero).
// The create button is enabled only while the selected agent's equipment
// record and the account's unlock list are both known, and is disabled
// from each request until the next record or unlock list arrives.  The
// colour picked on one page is mirrored to all others.
//
// The equipment record comes from the server: entries naming a PvP item or
// an upgrade past the tables are refused with a log line, and a record of
// another inventory than the selected agent's changes nothing.  Before
// equipping over the item in the category's slot the window asks for a
// confirmation when that item is not PvP-made (text 55532), or says that a
// PvP-made item is replaced (text 70164); with nothing equipped it asks
// nothing.
#include "qv/ui/game/pvpitem/pvpitemcreate.h"

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constitempvp.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/ui/game/controls/gmctlcolorpick.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/gmposseroster.h"
#include "qv/ui/game/pvpitem/pvpitemcategory.h"
#include "qv/ui/game/pvpitem/pvpitemlist.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"

namespace {

// Runs two frame procedures, one for the window and one for its pages; each keeps a heap-allocated
// state in the frame's param slot, and they work together through messages. The window tells the
// pages which agent to show and when to refresh, and a page turns that agent's equipment record
// into list subjects and selections. Selections travel up as notifications, on which the window
// fetches the current page's choice to decide between the equip check and its substitute text. The
// create button reads the same choice, may stop at a message box, and otherwise sends one request.
enum : unsigned {
    CREATE_TEXT_CREATE = 50505,
    CREATE_TEXT_EQUIP = 50504,
    CREATE_TEXT_NO_EQUIP = 70165,
    CREATE_TEXT_INFO = 70164,
    CREATE_TEXT_CONFIRM = 55532,
    CREATE_TEXT_OK = 23,
    CREATE_TEXT_CANCEL = 26,
    CREATE_TEXT_LABEL = 50506,
    CREATE_POSSE_STYLES = 0x300,
    CREATE_BUTTON_STYLES = 0x20100,
    CREATE_CHECK_STYLES = 0x8100,
    CREATE_PAGES_STYLES = 0x100,
    CREATE_TEXT_STYLES = 0x100,
    CREATE_INFO_STYLES = 0x288030,
    CREATE_CONFIRM_STYLES = 0x254030,
    PAGE_CHILD_STYLES = 0x100,
    CREATE_FLAG_PVP_MADE = 0x10000000,
    CREATE_FLAG_PVP_MADE_B = 0x10,
    BOX_NOTIFY_SINGLE = 10,
    BOX_NOTIFY_CONFIRM = 11,
    // Word offsets inside one entry of the equipment record; the upgrades follow one another from
    // SPEC_UPGRADES on.
    SPEC_SLOT = 0,
    SPEC_INDEX = 1,
    SPEC_UPGRADE_COUNT = 2,
    SPEC_UPGRADES = 3,
};
const float CREATE_BUTTON_WIDTH = 120.0f;

// Maps a position in the colour picker to the colour value that is sent: position 0 gives 9,
// position 1 gives 2. None of the listed values is 0, which leaves 0 free to mean that no colour
// was picked.
const uint32_t s_colors[PVP_COLORS] = {9, 2, 3, 4, 5, 6, 7, 8};
// Runs parallel to s_upgradeKinds: list i shows upgrades of kind i, so the two arrays must keep
// the same order.
const unsigned s_upgradeLists[3] = {PVP_PAGE_CHILD_UPGRADES_A, PVP_PAGE_CHILD_UPGRADES_B, PVP_PAGE_CHILD_UPGRADES_C};
const uint32_t s_upgradeKinds[3] = {PVP_ITEM_UPGRADE_KIND_A, PVP_ITEM_UPGRADE_KIND_B, PVP_ITEM_UPGRADE_KIND_C};

// ---- pages ----

struct PageState {
    unsigned frameId;
    // Set once at creation and kept below PVP_ITEM_CATEGORIES, so that table lookups by it need no
    // further check.
    uint32_t category;
    uint32_t agent;
};

PageState* PageOf(const FrameMsgHdr* hdr) {
    return static_cast<PageState*>(*hdr->param);
}

bool Shown(unsigned page, unsigned child) {
    const unsigned f = FrameGetChild(page, child);
    return f && FrameIsShown(f);
}

// The result starts at -1, so a list with nothing selected, or one that writes no answer, reads as
// -1. This is distinct from 0, which is a selectable code here.
int ListSelection(unsigned list) {
    int code = -1;
    FrameSendMessage(list, PVP_ITEM_LIST_MSG_GET_SELECTED, 0, (uintptr_t)&code);
    return code;
}

// Places the children from the lower left corner, with y growing upwards. The arrangement depends
// on how many upgrade lists are visible, so a change of visibility needs a relayout. With w 400, h
// 320 and font height 20, the label sits at y 300, the lists share a height of 280, and each
// column is 190 wide with the right one starting at x 210.
void PageLayout(unsigned page, float w, float h) {
    auto place = [](unsigned child, float x, float y, float cw, float ch) {
        if (!child)
            return;
        // Small frames can drive the computed sizes below zero; they are cut to zero here.
        const FramePointF at = {x, y};
        const FrameSizeF size = {std::max(0.0f, cw), std::max(0.0f, ch)};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    const float font = FrameGetFontHeight(page), hu = font / 2;
    place(FrameGetChild(page, PVP_PAGE_CHILD_LABEL), 0, h - font, w, font);
    const float gh = std::max(0.0f, h - 2 * font);
    const float cw = w / 2 - hu, ch = gh / 2 - hu;
    unsigned shown[3], count = 0;
    // Packs the visible lists to the front, so a hidden list leaves no gap: with only the second
    // and third shown, they take the first two places.
    for (unsigned l : s_upgradeLists)
        if (Shown(page, l))
            shown[count++] = l;
    const bool picker = Shown(page, PVP_PAGE_CHILD_COLOR);
    // The picker takes a tenth of a half-height cell, 13 of 130 in the example above, and no room
    // at all when hidden.
    const float strip = picker ? ch / 10 : 0.0f;
    place(FrameGetChild(page, PVP_PAGE_CHILD_COLOR), 0, 0, cw, strip);
    // With up to two upgrade lists the item list fills the left column above the colour strip (y
    // 13, height 267 in the example). A third one needs the lower left cell, so the item list
    // shrinks to the upper cell at y 150 with height 130.
    if (count < 3)
        place(FrameGetChild(page, PVP_PAGE_CHILD_ITEMS), 0, strip, cw, gh - strip);
    else
        place(FrameGetChild(page, PVP_PAGE_CHILD_ITEMS), 0, gh - ch, cw, ch);
    const float rx = w / 2 + hu;
    if (count == 1) {
        place(FrameGetChild(page, shown[0]), rx, 0, cw, gh);
    } else {
        if (count > 0)
            place(FrameGetChild(page, shown[0]), rx, gh - ch, cw, ch);
        if (count > 1)
            place(FrameGetChild(page, shown[1]), rx, 0, cw, ch);
        if (count > 2)
            place(FrameGetChild(page, shown[2]), 0, strip, cw, ch - strip);
    }
}

// Gives the three upgrade lists a new subject and settles their selections. Entries of preselected
// may stand in any order, since each list takes the first one whose unlock record matches its kind
// bits. A zero entry is skipped, and the range check must come before the table lookup.
void PageUpdateUpgrades(PageState* s, const PvpItemListSubject& subject, const uint32_t* preselected,
                        unsigned preCount) {
    for (unsigned i = 0; i < 3; ++i) {
        const unsigned list = FrameGetChild(s->frameId, s_upgradeLists[i]);
        if (!list)
            continue;
        // Shown first and hidden again below if the new subject yields no entries, so a list
        // hidden for an earlier subject can come back.
        FrameShow(list, 1);
        FrameSendMessage(list, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&subject, 0);
        bool chosen = false;
        for (unsigned k = 0; k < preCount; ++k) {
            const uint32_t u = preselected[k];
            if (u && u < ITEM_PVP_UNLOCK_COUNT && (ConstItemPvpGetUnlock(u)->bytes & s_upgradeKinds[i])) {
                FrameSendMessage(list, PVP_ITEM_LIST_MSG_SELECT, u, 0);
                chosen = true;
                break;
            }
        }
        // Without a match, a selection that the list still holds is kept, and only a list with
        // none is set to 0. This lets a later call without preselection leave earlier picks alone.
        if (!chosen && ListSelection(list) == -1)
            FrameSendMessage(list, PVP_ITEM_LIST_MSG_SELECT, 0, 0);
        uint32_t has = 0;
        FrameSendMessage(list, PVP_ITEM_LIST_MSG_HAS_ENTRIES, 0, (uintptr_t)&has);
        if (!has)
            FrameShow(list, 0);
    }
    // PageLayout counts the visible lists, so the page must be arranged again after they were
    // shown or hidden.
    FrameRelayout(s->frameId);
}

// Stores the agent and decides whether the colour picker is offered. It does not touch the lists,
// which follow with the next refresh. An agent without a usable profession leaves the picker as it
// was.
void PageSetAgent(PageState* s, uint32_t agent) {
    s->agent = agent;
    const unsigned profession = PvpItemGetAgentProfession(agent);
    if (profession >= ITEM_PVP_PROFESSION_ANY)
        return;
    // The controlled character gets the picker on every page except category 3 with profession 6
    // or 9; a hero gets it only on weapon pages. So a hero sees it on category 1 but not on
    // category 4.
    const bool show = !(s->category == 3 && (profession == 6 || profession == 9)) &&
                      (agent == CharCliGetControlledAgent() || PvpItemCategoryIsWeapon(s->category));
    FrameShow(FrameGetChild(s->frameId, PVP_PAGE_CHILD_COLOR), show);
}

// Both flag bits must be set for an item to count as PvP-made here. hasItem is written on each
// path, which lets the caller tell an empty slot from an item that is not PvP-made.
bool EquippedIsPvpMade(unsigned inventory, unsigned slot, bool* hasItem) {
    unsigned shown = 0;
    const unsigned item = inventory ? ItemCliGetEquippedItem(inventory, slot, &shown) : 0;
    *hasItem = item != 0;
    if (!item)
        return false;
    const uint32_t flags = ItemCliGetData(item).flags;
    return (flags & CREATE_FLAG_PVP_MADE) && (flags & CREATE_FLAG_PVP_MADE_B);
}

// Rebuilds the page from the selected agent's equipment record. The item list gets its subject at
// once, while the upgrade lists change only if the record has a usable entry for this slot.
// Without a known profession the page keeps its old content.
void PageRefresh(PageState* s) {
    const unsigned profession = PvpItemGetAgentProfession(s->agent);
    if (profession >= ITEM_PVP_PROFESSION_ANY)
        return;
    const unsigned slot = PvpItemCategorySlot(s->category);
    const PvpItemListSubject items = {s->agent, s->category, PVP_ITEM_NO_TYPE, profession, slot};
    const unsigned itemList = FrameGetChild(s->frameId, PVP_PAGE_CHILD_ITEMS);
    FrameSendMessage(itemList, PVP_ITEM_LIST_MSG_SET_SUBJECT, (uintptr_t)&items, 0);
    const unsigned inventory = GmItemGetAgentInventory(s->agent);
    ItemCliEquipSpec equipRecord = {};
    const bool valid = inventory && ItemCliGetInventoryExtra(inventory, &equipRecord);
    const uint32_t* found = nullptr;
    // The entry count comes with the record and is capped at the array size, so a larger count
    // cannot lead the loop past the entries. Without a valid record the loop does not run.
    for (unsigned e = 0; valid && e < std::min<uint32_t>(equipRecord.count, ITEM_EQUIP_SPEC_ENTRIES); ++e) {
        const uint32_t* entry = equipRecord.entries[e];
        if (entry[SPEC_SLOT] != slot)
            continue;
        // The index must be checked before ConstItemPvpGet uses it. A refused entry does not end
        // the search, so a later entry for the same slot can still be taken.
        if (entry[SPEC_INDEX] >= ITEM_PVP_ITEM_COUNT) {
            LogMsg(LOG_SEVERITY_WARNING, "PvpItemCreate: equipment entry names PvP item %u; refused",
                   entry[SPEC_INDEX]);
            continue;
        }
        // Index 0 is an entry that names no PvP item, and it is accepted for any category using
        // the slot. Otherwise the type must belong to this page: categories 0 and 1 share slot 0,
        // so an item of type 22 is taken by category 1 and passed over by category 0.
        if (entry[SPEC_INDEX] == 0 || PvpItemCategoryHasType(s->category, ConstItemPvpGet(entry[SPEC_INDEX])->itemType)) {
            found = entry;
            break;
        }
    }
    if (found) {
        uint32_t pre[3] = {};
        // Capped at three because pre has room for three upgrades.
        const unsigned count = std::min<uint32_t>(found[SPEC_UPGRADE_COUNT], 3);
        for (unsigned k = 0; k < count; ++k) {
            pre[k] = found[SPEC_UPGRADES + k];
            if (pre[k] >= ITEM_PVP_UNLOCK_COUNT) {
                LogMsg(LOG_SEVERITY_WARNING, "PvpItemCreate: equipment entry names upgrade %u; refused", pre[k]);
                // A refused upgrade becomes 0 and keeps its place, and PageUpdateUpgrades skips
                // zeros. The valid upgrades of the entry are still preselected.
                pre[k] = 0;
            }
        }
        const uint32_t index = found[SPEC_INDEX];
        // The upgrade lists need a concrete item type. When the entry names no PvP item, the
        // assumed type of the category stands in, for example 46 for category 0 or 16 for category
        // 3.
        const PvpItemListSubject upgrades = {s->agent, s->category,
                                             index ? ConstItemPvpGet(index)->itemType
                                                   : PvpItemCategoryAssumedType(s->category),
                                             profession, found[SPEC_SLOT]};
        PageUpdateUpgrades(s, upgrades, pre, count);
    }
    bool hasItem = false;
    const bool pvpMade = EquippedIsPvpMade(inventory, slot, &hasItem);
    // Sent after the upgrade lists are settled. Should the item list report this selection, the
    // page procedure calls PageUpdateUpgrades without preselection, which keeps the selections the
    // lists still hold. The code sent is 0 when no entry was found or when the equipped item
    // carries both PvP-made flags.
    FrameSendMessage(itemList, PVP_ITEM_LIST_MSG_SELECT, found && !pvpMade ? found[SPEC_INDEX] : 0, 0);
}

// Collects what the page would create. The result is cleared first, so whatever is not filled in
// below stays 0, and both -1 and 0 from a list come out as 0.
void PageChoice(const PageState* s, PvpItemChoice* out) {
    *out = PvpItemChoice{};
    const int item = ListSelection(FrameGetChild(s->frameId, PVP_PAGE_CHILD_ITEMS));
    out->pvpIndex = item > 0 ? (uint32_t)item : 0;
    // A hidden list may still hold a selection for an earlier subject, so only visible lists
    // contribute. Upgrade i keeps its place even if the lists before it are hidden.
    for (unsigned i = 0; i < 3; ++i)
        if (Shown(s->frameId, s_upgradeLists[i])) {
            const int u = ListSelection(FrameGetChild(s->frameId, s_upgradeLists[i]));
            out->upgrades[i] = u > 0 ? (uint32_t)u : 0;
        }
    if (Shown(s->frameId, PVP_PAGE_CHILD_COLOR)) {
        int selected = -1;
        FrameSendMessage(FrameGetChild(s->frameId, PVP_PAGE_CHILD_COLOR), GM_CTL_COLOR_PICK_MSG_GET_SELECTED, 0,
                         (uintptr_t)&selected);
        // The picker answers with a position, which is translated to a colour value here; a
        // missing or outlying position gives 0.
        out->color = selected >= 0 && selected < (int)PVP_COLORS ? s_colors[selected] : 0;
    }
}

void PageCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // The parameter points to a pointer to the create record, hence the double dereference.
    // Without it the page starts with category 0 and agent 0.
    const PvpItemPageCreate* c = param1 ? *reinterpret_cast<const PvpItemPageCreate* const*>(param1) : nullptr;
    PageState* s = new PageState{hdr->frameId, c ? c->category : 0, c ? c->agent : 0};
    *hdr->param = s;
    if (s->category >= PVP_ITEM_CATEGORIES) {
        AssertFail("0", __FILE__, __LINE__);
        s->category = 0;
    }
    const unsigned id = hdr->frameId;
    FrameCreate(id, PAGE_CHILD_STYLES, PVP_PAGE_CHILD_LABEL, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(CREATE_TEXT_LABEL)), nullptr);
    PvpItemListCreate items = {s->agent, PVP_ITEM_KIND_ALL, PVP_ITEM_LIST_MODE_ITEMS};
    const unsigned itemList = FrameCreate(id, 0, PVP_PAGE_CHILD_ITEMS, PvpItemListProc, &items, L"Items");
    for (unsigned i = 0; i < 3; ++i) {
        PvpItemListCreate upgrades = {s->agent, s_upgradeKinds[i], PVP_ITEM_LIST_MODE_UPGRADES};
        FrameCreate(id, 0, s_upgradeLists[i], PvpItemListProc, &upgrades, nullptr);
    }
    if (itemList)
        FrameSetLayer(itemList, 1);
    GmCtlColorPickCreate pick = {s_colors, false, false, PVP_COLORS, 1, 0};
    FrameCreate(id, PAGE_CHILD_STYLES, PVP_PAGE_CHILD_COLOR, GmCtlColorPickProc, &pick, L"Color");
    // Comes last because it shows or hides the colour picker, which must already exist.
    PageSetAgent(s, s->agent);
}

// ---- the window ----

struct WindowState {
    unsigned frameId;
    // Set by UnlocksKnown and not cleared again while the window lives, even when another agent is
    // selected.
    bool unlocksKnown;
};

WindowState* WindowOf(const FrameMsgHdr* hdr) {
    return static_cast<WindowState*>(*hdr->param);
}

// The roster writes its answer through the first message parameter, unlike the list and page
// queries, which use the second. The result is 0 when there is no roster.
uint32_t SelectedAgent(unsigned window) {
    uint32_t agent = 0;
    if (const unsigned posse = FrameGetChild(window, PVP_CREATE_CHILD_POSSE))
        FrameSendMessage(posse, POSSE_MSG_GET_SELECTED, (uintptr_t)&agent, 0);
    return agent;
}

unsigned Pages(unsigned window) {
    return FrameGetChild(window, PVP_CREATE_CHILD_PAGES);
}

// Page codes are category numbers. The result is 0 when the page control is missing or supplies no
// frame, and callers test for that.
unsigned PageFrame(unsigned window, int code) {
    unsigned page = 0;
    if (const unsigned pages = Pages(window))
        FrameSendMessage(pages, CTL_PAGE_MSG_FRAME, (uintptr_t)code, (uintptr_t)&page);
    return page;
}

int CurrentPage(unsigned window) {
    int code = -1;
    if (const unsigned pages = Pages(window))
        FrameSendMessage(pages, CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
    return code;
}

void ForEachPage(unsigned window, unsigned msg, uintptr_t param1) {
    for (int c = 0; c < (int)PVP_ITEM_CATEGORIES; ++c)
        if (const unsigned page = PageFrame(window, c))
            FrameSendMessage(page, msg, param1, 0);
}

bool SpecValid(unsigned window) {
    const unsigned inventory = GmItemGetAgentInventory(SelectedAgent(window));
    return inventory && ItemCliHasInventoryExtra(inventory);
}

// Works out the button state afresh from both conditions, so it can be called after any change
// without knowing which one changed.
void UpdateCreate(WindowState* w) {
    FrameEnable(FrameGetChild(w->frameId, PVP_CREATE_CHILD_CREATE), w->unlocksKnown && SpecValid(w->frameId));
}

// Stacks the roster on top, the pages in the middle and a 28 high button row at the bottom. With
// height 600, font height 20 and a roster 60 high, the roster starts at y 540 and the pages span y
// 38 to 530, which leaves a gap of 10 on either side.
void WindowLayout(unsigned window, float width, float height) {
    auto place = [](unsigned child, float x, float y, float cw, float ch) {
        if (!child)
            return;
        const FramePointF at = {x, y};
        const FrameSizeF size = {std::max(0.0f, cw), std::max(0.0f, ch)};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    const float hu = FrameGetFontHeight(window) / 2;
    const unsigned posse = FrameGetChild(window, PVP_CREATE_CHILD_POSSE);
    float ph = 0;
    if (posse) {
        const FrameSizeF limits = {width, 0};
        ph = FrameCalcDims(posse, &limits).h;
    }
    place(posse, 0, height - ph, width, ph);
    const float bh = 28.0f;
    place(FrameGetChild(window, PVP_CREATE_CHILD_CREATE), width - CREATE_BUTTON_WIDTH, 0, CREATE_BUTTON_WIDTH, bh);
    place(FrameGetChild(window, PVP_CREATE_CHILD_EQUIP), hu, hu, width / 2, bh - hu);
    // Shares the rectangle of the equip check, which works because UpdateEquipVisibility shows
    // exactly one of the two.
    place(FrameGetChild(window, PVP_CREATE_CHILD_NO_EQUIP), hu, hu, width / 2, bh - hu);
    place(Pages(window), 0, bh + hu, width, height - ph - hu - bh - hu);
}

void UpdateEquipVisibility(WindowState* w) {
    const unsigned page = PageFrame(w->frameId, CurrentPage(w->frameId));
    PvpItemChoice choice = {};
    if (page)
        FrameSendMessage(page, PVP_PAGE_MSG_CHOICE, 0, (uintptr_t)&choice);
    // The check needs both the controlled character and a chosen item. Without a page the choice
    // stays zero, so the text is shown instead.
    const bool equip = SelectedAgent(w->frameId) == CharCliGetControlledAgent() && choice.pvpIndex != 0;
    FrameShow(FrameGetChild(w->frameId, PVP_CREATE_CHILD_EQUIP), equip);
    FrameShow(FrameGetChild(w->frameId, PVP_CREATE_CHILD_NO_EQUIP), !equip);
    FrameRelayout(w->frameId);
}

// Opens the weapon page that fits the item in slot 0 or, if that slot is empty, in slot 1. An item
// of type 22 leads to page 1, and one of type 12 to page 2. With no item, or a type outside the
// weapon categories, page 3 is opened.
void ChooseFirstPage(WindowState* w) {
    const unsigned inventory = GmItemGetAgentInventory(SelectedAgent(w->frameId));
    unsigned shown = 0;
    unsigned item = inventory ? ItemCliGetEquippedItem(inventory, 0, &shown) : 0;
    if (!item && inventory)
        item = ItemCliGetEquippedItem(inventory, 1, &shown);
    int page = 3;
    if (item) {
        const unsigned type = ItemCliGetData(item).type;
        for (int c = 0; c <= (int)PVP_ITEM_CATEGORY_WEAPON_LAST; ++c)
            if (PvpItemCategoryHasType((unsigned)c, type)) {
                page = c;
                break;
            }
    }
    FrameSendMessage(Pages(w->frameId), CTL_PAGE_MSG_SELECT, (uintptr_t)page, 0);
}

void RequestSpec(unsigned window) {
    if (const unsigned inventory = GmItemGetAgentInventory(SelectedAgent(window)))
        ItemCliResetInventoryExtra(inventory);
}

// The unlock list and the equipment record may arrive in either order, and the later one fills the
// pages. If the record is not there yet, only the flag is set here and the ITEM_UI_EQUIP_SPEC
// handler does the rest.
void UnlocksKnown(WindowState* w) {
    w->unlocksKnown = true;
    if (SpecValid(w->frameId)) {
        ForEachPage(w->frameId, PVP_PAGE_MSG_REFRESH, 0);
        FrameEnable(FrameGetChild(w->frameId, PVP_CREATE_CHILD_CREATE), 1);
    }
}

// Replaces a box still open under the same child id. That id also selects the buttons: the info
// box gets a single OK, the other one create and cancel. The answer comes back to WindowNotify
// under the same id.
void MakeBox(unsigned window, unsigned child, unsigned styles, unsigned text) {
    if (const unsigned old = FrameGetChild(window, child))
        FrameDestroy(old);
    const unsigned box = FrameCreate(window, styles, child, UiMsgBoxProc, nullptr, nullptr);
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (uintptr_t)TextEncodeId(text), 0);
    if (child == PVP_CREATE_CHILD_INFO) {
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(CREATE_TEXT_OK), 0);
    } else {
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(CREATE_TEXT_CREATE), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(CREATE_TEXT_CANCEL), 0);
    }
}

// Sends the request for the current page, or opens a box and returns without sending. The confirm
// box leads back here with checks false, which skips both questions. The choice is read anew on
// that second call, so what counts is the selection at the time of the answer.
void CreateAction(WindowState* w, bool checks) {
    const unsigned window = w->frameId;
    const int category = CurrentPage(window);
    const unsigned page = PageFrame(window, category);
    // CurrentPage gives -1 when there is no current page, and the code is used as a category
    // number below.
    if (!page || category < 0)
        return;
    PvpItemChoice choice = {};
    FrameSendMessage(page, PVP_PAGE_MSG_CHOICE, 0, (uintptr_t)&choice);
    const unsigned inventory = GmItemGetAgentInventory(SelectedAgent(window));
    if (!inventory)
        return;
    unsigned slot = PVP_ITEM_NO_SLOT, marker = PVP_CREATE_NO_EQUIP_MARKER;
    const unsigned check = FrameGetChild(window, PVP_CREATE_CHILD_EQUIP);
    int checked = 0;
    if (check)
        FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    // Equipping is dropped only when the check is visible and cleared. A hidden check, as for a
    // hero, counts as equipping. If dropped, the request carries PVP_ITEM_NO_SLOT and the no-equip
    // marker; otherwise it carries the category's slot and marker 0.
    if (!(check && FrameIsShown(check) && !checked)) {
        slot = PvpItemCategorySlot((unsigned)category);
        marker = 0;
        if (checks) {
            bool hasItem = false;
            const bool pvpMade = EquippedIsPvpMade(inventory, slot, &hasItem);
            unsigned shown = 0;
            const unsigned item = ItemCliGetEquippedItem(inventory, slot, &shown);
            // Tests one flag only, while pvpMade needs both. An item with 0x10000000 but without
            // 0x10 therefore raises neither box and goes straight to the request.
            if (hasItem && !(ItemCliGetData(item).flags & CREATE_FLAG_PVP_MADE)) {
                MakeBox(window, PVP_CREATE_CHILD_CONFIRM, CREATE_CONFIRM_STYLES, CREATE_TEXT_CONFIRM);
                return;
            }
            if (pvpMade && choice.pvpIndex != 0) {
                MakeBox(window, PVP_CREATE_CHILD_INFO, CREATE_INFO_STYLES, CREATE_TEXT_INFO);
                return;
            }
        }
    }
    uint32_t upgrades[3];
    unsigned count = 0;
    // The request takes a count and a packed array, so empty places are closed up: choices 0, 41,
    // 7 are sent as count 2 with 41, 7.
    for (uint32_t u : choice.upgrades)
        if (u)
            upgrades[count++] = u;
    ItemCliSendPvpItemUnlock(inventory, choice.pvpIndex, count, upgrades, choice.color, slot, marker);
    FrameEnable(FrameGetChild(window, PVP_CREATE_CHILD_CREATE), 0);
}

void WindowCreate(const FrameMsgHdr* hdr) {
    const unsigned id = hdr->frameId;
    WindowState* w = new WindowState{id, false};
    *hdr->param = w;
    // The window then stays empty, with its state in place but no children and no registered
    // messages. That is why the handlers check for missing pages.
    if (!CharCliIsControlledFlag11())
        return;
    // The roster must exist before SelectedAgent is asked below; otherwise the pages would be
    // created for agent 0.
    if (const unsigned posse = FrameCreate(id, CREATE_POSSE_STYLES, PVP_CREATE_CHILD_POSSE, GmPosseRosterProc,
                                           nullptr, L"Posse"))
        FrameSetLayer(posse, 1);
    RequestSpec(id);
    const uint32_t agent = SelectedAgent(id);
    if (const unsigned pages =
            FrameCreate(id, CREATE_PAGES_STYLES, PVP_CREATE_CHILD_PAGES, UiCtlPageProc, nullptr, L"Pages"))
        for (unsigned c = 0; c < PVP_ITEM_CATEGORIES; ++c) {
            PvpItemPageCreate create = {agent, c};
            // The category number doubles as the page code, which is what allows CurrentPage's
            // result to be used as a category elsewhere.
            const CtlPageItem item = {TextEncodeId(PvpItemCategoryTitle(c)), 0, (int)c, PvpItemCreatePageProc,
                                      &create};
            unsigned frame = 0;
            FrameSendMessage(pages, CTL_PAGE_MSG_ADD, (uintptr_t)&item, (uintptr_t)&frame);
        }
    if (const unsigned b = FrameCreate(id, CREATE_BUTTON_STYLES, PVP_CREATE_CHILD_CREATE, UiCtlBtnProc, nullptr,
                                       L"BtnCreate")) {
        CtlBtnSetCodedText(b, TextEncodeId(CREATE_TEXT_CREATE));
        FrameEnable(b, 0);
    }
    if (const unsigned b = FrameCreate(id, CREATE_CHECK_STYLES, PVP_CREATE_CHILD_EQUIP, UiCtlBtnProc, nullptr,
                                       L"CheckEquip")) {
        CtlBtnSetCodedText(b, TextEncodeId(CREATE_TEXT_EQUIP));
        FrameSendMessage(b, CTL_BTN_MSG_SET_CHECKED, 1, 0);
        FrameEnable(b, agent == CharCliGetControlledAgent());
    }
    if (const unsigned t = FrameCreate(id, CREATE_TEXT_STYLES, PVP_CREATE_CHILD_NO_EQUIP, CtlTextProc,
                                       const_cast<wchar_t*>(TextEncodeId(CREATE_TEXT_NO_EQUIP)), L"TxtNoEquip"))
        FrameShow(t, 0);
    FrameRegisterMessage(id, ACCT_UI_UNLOCKS_COMMITTED);
    FrameRegisterMessage(id, ITEM_UI_EQUIP_SPEC);
    // If the flag is already set, the window does not wait for ACCT_UI_UNLOCKS_COMMITTED. The
    // pages and the button must exist by now, since UnlocksKnown works on them.
    if (AcctCliTestFlag())
        UnlocksKnown(w);
    ChooseFirstPage(w);
}

void WindowNotify(WindowState* w, const FrameNotifyRecord* n) {
    const unsigned window = w->frameId;
    switch (n->childId) {
    case PVP_CREATE_CHILD_POSSE:
        if (n->notifyId == POSSE_NOTIFY_SELECTED) {
            RequestSpec(window);
            const uint32_t agent = SelectedAgent(window);
            // The pages need the new agent before the equip check is worked out and a first page
            // chosen. Their lists are refilled only when the new record's message arrives.
            ForEachPage(window, PVP_PAGE_MSG_SET_AGENT, agent);
            FrameEnable(FrameGetChild(window, PVP_CREATE_CHILD_EQUIP), agent == CharCliGetControlledAgent());
            UpdateEquipVisibility(w);
            ChooseFirstPage(w);
            UpdateCreate(w);
        }
        break;
    case PVP_CREATE_CHILD_CREATE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            CreateAction(w, true);
        break;
    case PVP_CREATE_CHILD_EQUIP:
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED ||
            n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            UpdateCreate(w);
        break;
    case PVP_CREATE_CHILD_PAGES:
        if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
            UpdateEquipVisibility(w);
            UpdateCreate(w);
        } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->param1) {
            const CtlPageNotify* p = reinterpret_cast<const CtlPageNotify*>(n->param1);
            if (p->notifyId == PVP_PAGE_NOTIFY_COLOR) {
                // Only a change on the current page is mirrored. If a page reports the colour it
                // was just sent, that report comes from another page and stops here instead of
                // going round again.
                if (p->pageCode == CurrentPage(window))
                    for (int c = 0; c < (int)PVP_ITEM_CATEGORIES; ++c)
                        if (c != p->pageCode)
                            if (const unsigned page = PageFrame(window, c))
                                FrameSendMessage(page, PVP_PAGE_MSG_SELECT_COLOR, p->param1, 0);
            } else if (p->notifyId == PVP_PAGE_NOTIFY_LIST) {
                UpdateEquipVisibility(w);
                UpdateCreate(w);
            }
        }
        break;
    case PVP_CREATE_CHILD_INFO:
        if (n->notifyId == BOX_NOTIFY_SINGLE)
            UpdateCreate(w);
        break;
    case PVP_CREATE_CHILD_CONFIRM:
        // The user has agreed, so the checks are skipped; with them on, the same box would open
        // again.
        if (n->notifyId == BOX_NOTIFY_CONFIRM)
            CreateAction(w, false);
        break;
    default:
        break;
    }
}

}  // namespace

// Gives a real profession only for the controlled character or one of the heroes. Agent 0, other
// agents and values out of range all give ITEM_PVP_PROFESSION_ANY, which callers in this file take
// as a sign to leave things unchanged.
unsigned PvpItemGetAgentProfession(uint32_t agent) {
    if (!agent || (agent != CharCliGetControlledAgent() && !CharCliFindHeroByAgent(agent)))
        return ITEM_PVP_PROFESSION_ANY;
    const uint32_t profession = CharCliGetPrimaryProfession(agent);
    return profession < ITEM_PVP_PROFESSION_ANY ? profession : (unsigned)ITEM_PVP_PROFESSION_ANY;
}

uint32_t PvpItemColorOf(unsigned colorIndex) {
    return colorIndex < PVP_COLORS ? s_colors[colorIndex] : 0;
}

int PvpItemCreatePageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // A call without a frame is passed on before the state is read through hdr->param.
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    PageState* s = PageOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        PageCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        // An empty client area keeps the last placement.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                PageLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !s)
            break;
        if (n->childId == PVP_PAGE_CHILD_COLOR && n->notifyId == GM_CTL_COLOR_PICK_NOTIFY_CHOSEN) {
            FrameNotify(hdr->frameId, PVP_PAGE_NOTIFY_COLOR, n->param1, 0);
        } else if (n->childId == PVP_PAGE_CHILD_ITEMS && n->notifyId == PVP_ITEM_LIST_NOTIFY_SELECTED) {
            const unsigned index = (unsigned)n->param1;
            const unsigned profession = PvpItemGetAgentProfession(s->agent);
            // Only a real item gives the upgrade lists a new subject. Index 0 or one past the
            // table leaves them as they are, yet the window is still told below, because the equip
            // check depends on whether an item is chosen.
            if (index && index < ITEM_PVP_ITEM_COUNT && profession < ITEM_PVP_PROFESSION_ANY) {
                const unsigned type = ConstItemPvpGet(index)->itemType;
                const PvpItemListSubject subject = {s->agent, s->category, type, profession,
                                                    ItemCliGetTypeEquipSlot(type)};
                // No preselection is passed, so picks that still stand under the new item type
                // survive.
                PageUpdateUpgrades(s, subject, nullptr, 0);
            }
            FrameNotify(hdr->frameId, PVP_PAGE_NOTIFY_LIST, 0, 0);
        } else if ((n->childId == PVP_PAGE_CHILD_UPGRADES_A || n->childId == PVP_PAGE_CHILD_UPGRADES_B ||
                    n->childId == PVP_PAGE_CHILD_UPGRADES_C) &&
                   n->notifyId == PVP_ITEM_LIST_NOTIFY_SELECTED) {
            FrameNotify(hdr->frameId, PVP_PAGE_NOTIFY_LIST, 0, 0);
        }
        break;
    }
    // The page's own messages return 0 at once, while the general frame messages handled above go
    // on to FrameDefProc as well.
    case PVP_PAGE_MSG_REFRESH:
        if (s)
            PageRefresh(s);
        return 0;
    case PVP_PAGE_MSG_CHOICE:
        if (PvpItemChoice* out = reinterpret_cast<PvpItemChoice*>(param2))
            if (s)
                PageChoice(s, out);
        return 0;
    case PVP_PAGE_MSG_SET_AGENT:
        if (s)
            PageSetAgent(s, (uint32_t)param1);
        return 0;
    case PVP_PAGE_MSG_SELECT_COLOR:
        // The colour arrives as a picker position, not as a colour value, and is checked against
        // the number of colours.
        if (param1 < PVP_COLORS)
            FrameSendMessage(FrameGetChild(hdr->frameId, PVP_PAGE_CHILD_COLOR), GM_CTL_COLOR_PICK_MSG_SELECT, param1, 0);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmPvpItemCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    WindowState* w = WindowOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (w) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        WindowCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete w;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                WindowLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (w)
                WindowNotify(w, n);
        break;
    case ACCT_UI_UNLOCKS_COMMITTED:
        if (w && Pages(hdr->frameId))
            UnlocksKnown(w);
        return 0;
    case ITEM_UI_EQUIP_SPEC: {
        // Only the selected agent's record refreshes the pages.
        const uint32_t* m = reinterpret_cast<const uint32_t*>(param1);
        // A record that arrives before the unlock list is not lost: UnlocksKnown looks for it when
        // the list comes.
        if (!w || !w->unlocksKnown || !Pages(hdr->frameId))
            return 0;
        // The first word of the message is the inventory it belongs to. A message without data is
        // taken to concern the selected agent.
        if (m && m[0] != GmItemGetAgentInventory(SelectedAgent(hdr->frameId)))
            return 0;
        ForEachPage(hdr->frameId, PVP_PAGE_MSG_REFRESH, 0);
        FrameEnable(FrameGetChild(hdr->frameId, PVP_CREATE_CHILD_CREATE), 1);
        // The refresh may have changed the chosen item, so the equip check is worked out once the
        // pages are up to date.
        UpdateEquipVisibility(w);
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
