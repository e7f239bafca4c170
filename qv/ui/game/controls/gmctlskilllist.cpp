// Skill list control.  The list's state lives in its class slot; its
// groups are items of a selectable frame list (child 0's page) coded by
// group code, so finding an entry's group is asking the strategy for the
// code.  Selecting a group selects its first entry; selecting an entry
// selects its group, so one entry of the whole list is selected at a time.
//
// Held-back entries: the list keeps an ordered list of entries it does not
// show; a rebuild puts them into their groups.  Nothing holds entries back
// yet, so a rebuild changes nothing visible.
#include "qv/ui/game/controls/gmctlskilllist.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/const/constsealeddeck.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskilllistgroup.h"
#include "qv/ui/game/controls/gmskilllistctx.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    SKILL_LIST_PREF_FLAG_REBUILD = 53,
    SKILL_LIST_GROUPS_STYLES = 0x20000,
    SKILL_LIST_MENU_STYLES = 0x100,
    SKILL_LIST_CAPTION_STYLES = 0x80100,
    SKILL_LIST_ROW_FLAGS = 152,              // right, top, takes its width
    SKILL_LIST_CAPTION_FLAGS = 20,           // left, top
    SKILL_LIST_CARD_FLAGS = 289,             // bottom, full width, takes its height
    SKILL_LIST_FILL_FLAGS = 96,
    SKILL_LIST_SEALED_FLAGS = 5,             // preference flags 73-77
};
const float SKILL_LIST_CARD_HEIGHT = 145.0f;
const float SKILL_LIST_CARD_GAP = 3.0f;
// Together with the card's height and gap this sets when the card is dropped: below the menu row
// the list needs 60 + 145 + 3 = 208 units to show it.
const float SKILL_LIST_MIN_GROUPS_HEIGHT = 60.0f;
const float SKILL_LIST_CAPTION_DROP = 4.0f;
const float SKILL_LIST_ROW_GAP = 2.0f;

// sortMethod and viewMode start one past their last valid value, so the first valid setting counts
// as a change. hasStrategy turns true with the first valid sort method; until then no skill can be
// assigned to a group. The groups themselves are not recorded here but are read back from the
// frame list whenever they are needed.
struct SkillListState {
    unsigned frameId;
    uint32_t agent;
    uint32_t listFlags;
    bool hasStrategy;
    unsigned prefType;
    unsigned sortMethod;
    unsigned viewMode;
    TArray<GmSkillListEntry> held;
};

SkillListState* SkillListGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<SkillListState*>(*hdr->param) : nullptr;
}

unsigned SkillListChild(const SkillListState* s, unsigned child) { return FrameGetChild(s->frameId, child); }

// The groups are items of the view's page, not of the view itself. Returns 0 when the view does
// not exist, which callers have to test.
unsigned SkillListGroups(const SkillListState* s) {
    const unsigned view = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_GROUPS);
    return view ? CtlViewGetPage(view) : 0;
}

bool SkillListHasCard(const SkillListState* s) {
    return !FrameTestStyles(s->frameId, GM_CTL_SKILL_LIST_STYLE_NO_CARD);
}

// Every group frame, in list order.
void SkillListCollectGroups(const SkillListState* s, TArray<unsigned>* groups) {
    const unsigned list = SkillListGroups(s);
    unsigned item = 0, code = 0;
    if (list)
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
    while (item) {
        groups->Add(item);
        // Reset before asking for the next item, so that the loop ends when the call finds none
        // and leaves the value alone. code still holds the current item's code at that moment,
        // because the call needs it to find the successor.
        item = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &item, &code);
    }
}

// The group frame a skill belongs in (0 when none), with its strategy answer.
unsigned SkillListGroupOf(const SkillListState* s, uint32_t skill, GmSkillListGroupInfo* info) {
    if (!s->hasStrategy) {
        AssertFail("m_groupingStrategy", __FILE__, __LINE__);
        return 0;
    }
    if (!GmCtlSkillListGetGroup(s->sortMethod, skill, s->agent, info))
        return 0;
    const unsigned list = SkillListGroups(s);
    return list ? CtlFrameListGetItemFrameId(list, info->groupCode) : 0;
}

// An entry with skill 0 empties the card. Lists created without a card skip this altogether.
void SkillListSetCard(const SkillListState* s, const GmSkillListEntry& entry) {
    if (!SkillListHasCard(s))
        return;
    const unsigned card = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_CARD);
    if (!card)
        return;
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_SKILL, entry.skillId, 0);
    // The low three bits of an entry's flags are the card's desaturate and tag flags; higher bits
    // mean nothing to the card and are cut off. Flags 0x1A, for instance, become 0x2.
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_FLAGS, entry.flags & 7, 0);
}

// Puts one entry into the group its skill belongs to and makes the group first if needed. The
// entry is passed on by address, so it has to stay alive for the whole call.
void SkillListAdd(SkillListState* s, const GmSkillListEntry* entry) {
    if (!entry || !entry->skillId) {
        AssertFail("entry.skillId", __FILE__, __LINE__);
        return;
    }
    GmSkillListGroupInfo info = {};
    unsigned group = SkillListGroupOf(s, entry->skillId, &info);
    const unsigned list = SkillListGroups(s);
    if (!list || !s->hasStrategy)
        return;
    if (!info.title) {
        // The strategy refused the skill (an id without a record).
        LogMsg(LOG_SEVERITY_WARNING, "Skill list: skill %u has no group; not listed", entry->skillId);
        return;
    }
    if (!group) {
        // Asked before the new group goes in, because afterwards the list is no longer empty and
        // the first entry would not be selected.
        const bool wasEmpty = CtlFrameListIsEmpty(list);
        const bool state = SkillListContextGetGroupState(s->agent, s->prefType, s->sortMethod, info.groupCode);
        // Sort code and title travel with the creation because SkillListCompareGroups asks the
        // group for them when the list orders its items.
        GmCtlSkillGroupCreate create = {info.sortCode, info.title, GmCtlSkillListEntryCompare};
        group = CtlFrameListAddItem(list, FrameTestStyles(s->frameId, GM_CTL_SKILL_LIST_STYLE_NO_CARD), info.groupCode,
                                    GmCtlSkillListGroupProc, &create);
        if (!group)
            return;
        // Agent, view mode and open state go first, so that the first entry arrives in a group
        // that is already set up.
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_AGENT, s->agent, 0);
        // The value one past the last mode means that none has been set yet; it must not reach the
        // group.
        if (s->viewMode < SKILL_LIST_VIEW_MODES)
            FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_VIEW, s->viewMode, 0);
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_STATE, state, 0);
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_ADD, (uintptr_t)entry, 0);
        // Selecting a group selects its first entry, so this has to come after the entry was
        // added. The messages above may have run other code, hence the test that the group still
        // exists.
        if (wasEmpty && FrameIsValid(group))
            CtlFrameListSelectItem(list, info.groupCode);
        return;
    }
    FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_ADD, (uintptr_t)entry, 0);
}

// A held entry goes first, and then the call is over, so one call does not take a copy from both
// places. For a shown skill the group is found by asking the strategy again, which works because
// any change that moves skills between groups also regroups the list.
void SkillListRemove(SkillListState* s, uint32_t skill) {
    for (unsigned i = 0; i < s->held.Count(); ++i)
        if (s->held[i].skillId == skill) {
            s->held.RemoveAt(i);
            return;
        }
    GmSkillListGroupInfo info = {};
    const unsigned group = SkillListGroupOf(s, skill, &info);
    if (!group) {
        LogMsg(LOG_SEVERITY_WARNING, "Skill list: skill %u is not listed; nothing removed", skill);
        return;
    }
    FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_REMOVE, skill, 0);
    bool empty = false;
    FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_IS_EMPTY, 0, (uintptr_t)&empty);
    // A group does not outlive its last entry. This lets SkillListAdd treat a missing group as the
    // normal case and make it anew.
    if (empty)
        FrameSendMessage(SkillListGroups(s), CTL_FRAMELIST_MSG_REMOVE, info.groupCode, 0);
}

// Asks the groups in list order and stops at the first that reports a skill. The output is cleared
// first, so skill 0 tells the caller that nothing is selected.
void SkillListGetSelection(const SkillListState* s, GmSkillListEntry* out) {
    *out = {};
    TArray<unsigned> groups;
    SkillListCollectGroups(s, &groups);
    for (unsigned group : groups) {
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_GET_SELECTION, 0, (uintptr_t)out);
        if (out->skillId)
            return;
    }
}

// Adds the held copies to those in the skill's group: one held and two shown make 3. Other groups
// need not be asked, since the strategy gives a skill a single group.
uint32_t SkillListCopyCount(const SkillListState* s, uint32_t skill) {
    uint32_t count = 0;
    for (const GmSkillListEntry& entry : const_cast<SkillListState*>(s)->held)
        if (entry.skillId == skill)
            ++count;
    GmSkillListGroupInfo info = {};
    if (const unsigned group = SkillListGroupOf(s, skill, &info)) {
        // A variable of its own, because the group writes its answer through the pointer and would
        // otherwise overwrite the held copies counted so far.
        uint32_t copies = 0;
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_GET_COPY_COUNT, skill, (uintptr_t)&copies);
        count += copies;
    }
    return count;
}

void SkillListSelect(const SkillListState* s, uint32_t skill) {
    GmSkillListGroupInfo info = {};
    // The strategy is tested here so that a selection made before any sort method is set is
    // ignored instead of raising the assertion in SkillListGroupOf. A skill that is not listed is
    // ignored as well.
    if (const unsigned group = s->hasStrategy ? SkillListGroupOf(s, skill, &info) : 0)
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SELECT, skill, 0);
}

// Rebuilds the groups after the sort method, or something the strategy depends on, has changed.
// Selection and entries must be collected before the list is cleared, since the groups are the
// only place that holds them. Both are collected by walking the old groups rather than by group
// code, so it does no harm that sortMethod may already have its new value.
void SkillListRegroup(SkillListState* s) {
    const unsigned list = SkillListGroups(s);
    if (!list || !s->hasStrategy)
        return;
    GmSkillListEntry selection;
    SkillListGetSelection(s, &selection);
    TArray<GmSkillListEntry> entries;
    TArray<unsigned> groups;
    SkillListCollectGroups(s, &groups);
    for (unsigned group : groups)
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_GET_ENTRIES, 0, (uintptr_t)&entries);
    FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    for (const GmSkillListEntry& entry : entries)
        SkillListAdd(s, &entry);
    // The first entry put back was selected by SkillListAdd because the list was empty, so the old
    // selection is restored only once all entries are in. Without an old selection that first
    // entry stays selected.
    if (selection.skillId) {
        SkillListSelect(s, selection.skillId);
        SkillListSetCard(s, selection);
    }
}

void SkillListRebuild(SkillListState* s) {
    if (!s->held.Count() || !s->hasStrategy)
        return;
    TArray<GmSkillListEntry> held;
    // Moves the entries into a local array and leaves the member empty, so the loop is not
    // disturbed if adding an entry changes the member.
    held.Swap(s->held);
    for (const GmSkillListEntry& entry : held)
        SkillListAdd(s, &entry);
}

void SkillListRefreshStates(const SkillListState* s) {
    if (s->sortMethod >= SKILL_LIST_SORT_METHODS)
        return;
    TArray<unsigned> groups;
    SkillListCollectGroups(s, &groups);
    for (unsigned group : groups) {
        // The open or closed state is shared and stored per agent, list purpose, sort method and
        // group. A group's child id in the list is its group code.
        const bool state =
            SkillListContextGetGroupState(s->agent, s->prefType, s->sortMethod, FrameGetChildId(group));
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_STATE, state, 0);
    }
}

// Reached at creation and through the preference message. An invalid value leaves the present
// method and its groups untouched.
void SkillListSetSortMethod(SkillListState* s, unsigned method) {
    // The method comes from the account's preference data.
    if (method >= SKILL_LIST_SORT_METHODS) {
        LogMsg(LOG_SEVERITY_WARNING, "Skill list: sort method %u out of range (sortMethod < SKILL_LIST_SORT_METHODS)",
               method);
        return;
    }
    // Also stops the work when the preference is written again with the value already in use.
    if (s->sortMethod == method)
        return;
    s->sortMethod = method;
    if (const unsigned menu = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_SORT))
        FrameSendMessage(menu, GM_CTL_SKILL_LIST_MENU_MSG_SORT, method, 0);
    // Set before regrouping, because SkillListRegroup does nothing while it is false.
    s->hasStrategy = true;
    SkillListRegroup(s);
}

// Unlike the sort method, the view mode does not decide which group an entry belongs to, so the
// existing groups are told to change and nothing is regrouped. Groups made later get the mode in
// SkillListAdd.
void SkillListSetViewMode(SkillListState* s, unsigned mode) {
    if (mode >= SKILL_LIST_VIEW_MODES) {
        LogMsg(LOG_SEVERITY_WARNING, "Skill list: view mode %u out of range (viewMode < SKILL_LIST_VIEW_MODES)", mode);
        return;
    }
    if (s->viewMode == mode)
        return;
    s->viewMode = mode;
    if (const unsigned menu = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_VIEW))
        FrameSendMessage(menu, GM_CTL_SKILL_LIST_MENU_MSG_VIEW, mode, 0);
    TArray<unsigned> groups;
    SkillListCollectGroups(s, &groups);
    for (unsigned group : groups)
        FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_VIEW, mode, 0);
}

// The group list's order: sort code, then title.
int SkillListCompareGroups(unsigned a, unsigned b) {
    uint32_t sortA = 0, sortB = 0;
    FrameSendMessage(a, GM_CTL_SKILL_GROUP_MSG_GET_SORT_CODE, 0, (uintptr_t)&sortA);
    FrameSendMessage(b, GM_CTL_SKILL_GROUP_MSG_GET_SORT_CODE, 0, (uintptr_t)&sortB);
    if (sortA != sortB)
        return sortA > sortB;
    TArray<wchar_t> titleA, titleB;
    // A group may not have its title text yet. It then compares as an empty title and is placed
    // again when it sends its title notification.
    FrameSendMessage(a, GM_CTL_SKILL_GROUP_MSG_GET_TITLE, 0, (uintptr_t)&titleA);
    FrameSendMessage(b, GM_CTL_SKILL_GROUP_MSG_GET_TITLE, 0, (uintptr_t)&titleB);
    return StrCmp(titleA.Count() ? titleA.Ptr() : L"", titleB.Count() ? titleB.Ptr() : L"") > 0;
}

void SkillListCreate(const FrameMsgHdr* hdr) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // The listFlags value has all bits set, so until the owner sends its own flags the list reacts
    // to all the preferences it tests them for.
    SkillListState* s = new SkillListState{hdr->frameId,         0, 0xFFFFFFFFu, false, GM_CTL_SKILL_LIST_PREF_TYPE_NONE,
                                           SKILL_LIST_SORT_METHODS, SKILL_LIST_VIEW_MODES, TArray<GmSkillListEntry>()};
    *hdr->param = s;
    const unsigned id = hdr->frameId;
    CtlViewCreate page = {0, CtlFrameListSelectableProc, nullptr};
    if (const unsigned view = FrameCreate(id, SKILL_LIST_GROUPS_STYLES, GM_CTL_SKILL_LIST_CHILD_GROUPS, UiCtlViewProc,
                                          &page, L"Groups"))
        if (const unsigned list = CtlViewGetPage(view))
            CtlFrameListSetSortFunc(list, SkillListCompareGroups);
    // This menu exists on sealed deck maps only; the layout therefore has to cope with its
    // absence.
    if (ConstMapIsSealedDeck(MissionCliGetMissionId()))
        if (const unsigned sealed = FrameCreate(id, SKILL_LIST_MENU_STYLES, GM_CTL_SKILL_LIST_CHILD_SEALED,
                                                GmCtlSkillListMenuProc, nullptr, L"MenuSealed"))
            FrameSendMessage(sealed, GM_CTL_SKILL_LIST_MENU_MSG_SEALED, 0, 0);
    FrameCreate(id, SKILL_LIST_MENU_STYLES, GM_CTL_SKILL_LIST_CHILD_SORT, GmCtlSkillListMenuProc, nullptr, L"MenuSort");
    FrameCreate(id, SKILL_LIST_MENU_STYLES, GM_CTL_SKILL_LIST_CHILD_VIEW, GmCtlSkillListMenuProc, nullptr, L"MenuView");
    if (SkillListHasCard(s))
        FrameCreate(id, 0, GM_CTL_SKILL_LIST_CHILD_CARD, GmCtlSkillCardProc, nullptr, L"Card");
    FrameCreate(id, SKILL_LIST_CAPTION_STYLES, GM_CTL_SKILL_LIST_CHILD_CAPTION, UiCtlLabelProc, nullptr, L"Caption");
    // The menus are made before this because both setters tell their menu the current choice.
    SkillListSetSortMethod(s, PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD));
    SkillListSetViewMode(s, PrefGetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE));
    FrameRegisterMessage(id, CHAR_UI_ATTRIB_ENTRY);
    FrameRegisterMessage(id, CHAR_UI_PROFESSION);
    FrameRegisterMessage(id, PREF_MSG_FLAG_CHANGED);
    FrameRegisterMessage(id, PREF_MSG_VALUE_CHANGED);
    FrameRegisterMessage(id, GM_SKILL_LIST_UI_GROUP_STATE);
}

// Works by using up a rectangle: the menus take their space from its right, the caption gets what
// is left of that row, then the rectangle starts over below the row for the card and the groups.
// The order of the steps is therefore the layout.
void SkillListLayout(const SkillListState* s, const FrameClientChangedRecord* record) {
    if (!record || !record->clientWidth || !record->clientHeight)
        return;
    const FrameRectF whole = {0, 0, record->clientWidth, record->clientHeight};
    FrameRectF rect = whole;
    float rowHeight = 0;
    // The first child listed ends up furthest right. The row becomes as high as its highest menu:
    // heights of 18 and 20 give 20.
    for (unsigned child : {GM_CTL_SKILL_LIST_CHILD_VIEW, GM_CTL_SKILL_LIST_CHILD_SORT, GM_CTL_SKILL_LIST_CHILD_SEALED}) {
        const unsigned menu = SkillListChild(s, child);
        if (!menu)
            continue;
        FrameMarginsParams params = {};
        FrameSetMargins(menu, SKILL_LIST_ROW_FLAGS, &rect, &params);
        if (params.h > rowHeight)
            rowHeight = params.h;
    }
    FrameMarginsOffset(SKILL_LIST_CAPTION_DROP, FRAME_MARGINS_TOP, &rect);
    if (const unsigned caption = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_CAPTION))
        FrameSetMargins(caption, SKILL_LIST_CAPTION_FLAGS, &rect, nullptr);
    // The menus have narrowed the rectangle, while the part below the row needs the full width
    // again. A row of 20 moves the top to 20 + 2 = 22.
    rect = whole;
    FrameMarginsOffset(rowHeight, FRAME_MARGINS_TOP, &rect);
    FrameMarginsOffset(SKILL_LIST_ROW_GAP, FRAME_MARGINS_TOP, &rect);
    if (SkillListHasCard(s)) {
        if (const unsigned card = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_CARD)) {
            // What the groups would keep if the card were shown. With a client height of 300 and a
            // row of 20 that is 278 - 145 - 3 = 130, so the card stays. At a height of 229 it is
            // 207 - 148 = 59 and the card is hidden.
            const float remaining = rect.y1 - rect.y0 - SKILL_LIST_CARD_HEIGHT - SKILL_LIST_CARD_GAP;
            if (remaining < SKILL_LIST_MIN_GROUPS_HEIGHT) {
                FrameShow(card, 0);
            } else {
                // Shown again explicitly, because an earlier, smaller layout may have hidden it.
                // While it is hidden the rectangle is not reduced, so the groups take over its
                // space.
                FrameShow(card, 1);
                FrameMarginsParams params = {};
                params.inputMask = 0x8;
                params.height = SKILL_LIST_CARD_HEIGHT;
                FrameSetMargins(card, SKILL_LIST_CARD_FLAGS, &rect, &params);
                FrameMarginsOffset(SKILL_LIST_CARD_GAP, FRAME_MARGINS_BOTTOM, &rect);
            }
        }
    }
    if (const unsigned groups = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_GROUPS))
        FrameSetMargins(groups, SKILL_LIST_FILL_FLAGS, &rect, nullptr);
}

// Handles what a group reports, already unpacked from the frame list's own notification. In these
// records childId is the group code and frameId the group's frame.
void SkillListGroupNotify(SkillListState* s, const FrameNotifyRecord* g) {
    if (!g)
        return;
    switch (g->notifyId) {
    case GM_CTL_SKILL_GROUP_NOTIFY_CLEARED: {
        // An entry of zeros means no selection, both to the card and to the list's parent.
        const GmSkillListEntry none = {};
        SkillListSetCard(s, none);
        FrameNotify(s->frameId, GM_CTL_SKILL_LIST_NOTIFY_SELECTION, (uintptr_t)&none, 0);
        break;
    }
    case GM_CTL_SKILL_GROUP_NOTIFY_DRAG_SIZE:
        // Both drag questions go up with their parameters unchanged, so the parent writes its
        // answer straight into the variable of whoever asked.
        FrameNotify(s->frameId, GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE, g->param1, g->param2);
        break;
    case GM_CTL_SKILL_GROUP_NOTIFY_DRAG_ALLOW:
        FrameNotify(s->frameId, GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOW, g->param1, g->param2);
        break;
    case GM_CTL_SKILL_GROUP_NOTIFY_TOGGLE:
        // The toggle changes the shared state and not the group itself. The group follows when the
        // state message comes back to SkillListUiMessage, as it does in other lists with the same
        // agent, purpose and sort method.
        if (s->agent && s->prefType < GM_CTL_SKILL_LIST_PREF_TYPES && s->sortMethod < SKILL_LIST_SORT_METHODS) {
            SkillListContextToggleGroupState(s->agent, s->prefType, s->sortMethod, g->childId);
        } else {
            // Without a character or a list purpose there are no shared
            // states: the group follows its header alone.
            FrameSendMessage(g->frameId, GM_CTL_SKILL_GROUP_MSG_SET_STATE, g->param1, 0);
        }
        break;
    case GM_CTL_SKILL_GROUP_NOTIFY_TITLE:
        if (const unsigned list = SkillListGroups(s))
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REPLACE, g->childId, 0);
        break;
    case GM_CTL_SKILL_GROUP_NOTIFY_SELECTION: {
        const GmSkillListEntry* entry = reinterpret_cast<const GmSkillListEntry*>(g->param1);
        if (!entry || !entry->skillId) {
            AssertFail("selection.skillId", __FILE__, __LINE__);
            break;
        }
        // Copied first, because the entry belongs to the sender and the parent may change the list
        // while it handles the notification.
        const GmSkillListEntry copy = *entry;
        SkillListSetCard(s, copy);
        FrameNotify(s->frameId, GM_CTL_SKILL_LIST_NOTIFY_SELECTION, (uintptr_t)&copy, 0);
        break;
    }
    default:
        break;
    }
}

void SkillListNotify(SkillListState* s, const FrameNotifyRecord* n) {
    if (!n)
        return;
    switch (n->childId) {
    case GM_CTL_SKILL_LIST_CHILD_GROUPS:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM)
            SkillListGroupNotify(s, reinterpret_cast<const FrameNotifyRecord*>(n->param1));
        break;
    case GM_CTL_SKILL_LIST_CHILD_SEALED:
        if (n->notifyId == GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW) {
            // Collects the sealed deck settings from the preferences at the moment of the choice
            // and broadcasts them; the message lives on the stack and is valid only during the
            // broadcast.
            GmSkillListSealedDeckMsg msg = {PrefGetValue(PREF_VALUE_SEALED_SEED), PrefGetValue(PREF_VALUE_SEALED_COUNT),
                                            {}, (uint32_t)n->param1};
            for (unsigned i = 0; i < SKILL_LIST_SEALED_FLAGS; ++i)
                msg.colors[i] = PrefGetFlag(PREF_FLAG_SEALED_C0 + i);
            FrameBroadcastMessage(GM_SKILL_LIST_UI_SEALED_DECK, (uintptr_t)&msg, 0);
        }
        break;
    case GM_CTL_SKILL_LIST_CHILD_SORT:
        if (n->notifyId == GM_CTL_SKILL_LIST_MENU_NOTIFY_SORT)
            PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, (unsigned)n->param1);
        break;
    case GM_CTL_SKILL_LIST_CHILD_VIEW:
        if (n->notifyId == GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW)
            PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, (unsigned)n->param1);
        break;
    case GM_CTL_SKILL_LIST_CHILD_CARD:
        if (n->notifyId == GM_CTL_SKILL_CARD_NOTIFY_DRAG_SIZE || n->notifyId == GM_CTL_SKILL_CARD_NOTIFY_DRAG_ALLOW)
            FrameNotify(s->frameId, n->notifyId, n->param1, n->param2);
        break;
    default:
        break;
    }
}

void SkillListUiMessage(SkillListState* s, unsigned msg, uintptr_t param1, uintptr_t param2) {
    switch (msg) {
    case CHAR_UI_ATTRIB_ENTRY: {
        const CharUiAttribEntry* entry = reinterpret_cast<const CharUiAttribEntry*>(param1);
        if (entry && entry->agent == s->agent && PrefGetFlag(SKILL_LIST_PREF_FLAG_REBUILD))
            SkillListRebuild(s);
        break;
    }
    case CHAR_UI_PROFESSION: {
        const CharUiProfession* profession = reinterpret_cast<const CharUiProfession*>(param1);
        // Groups depend on the agent's profession under this sort method only; under the others a
        // regroup would be wasted.
        if (profession && profession->agent == s->agent && s->sortMethod == SKILL_LIST_SORT_PROFESSION)
            SkillListRegroup(s);
        break;
    }
    case PREF_MSG_FLAG_CHANGED:
        if (param1 == SKILL_LIST_PREF_FLAG_REBUILD && (s->listFlags & GM_CTL_SKILL_LIST_FLAG_PREF_53))
            SkillListRebuild(s);
        break;
    case PREF_MSG_VALUE_CHANGED:
        if (param1 == PREF_VALUE_SKILL_LIST_FILTER_RARITY && (s->listFlags & GM_CTL_SKILL_LIST_FLAG_RARITY))
            SkillListRebuild(s);
        else if (param1 == PREF_VALUE_SKILL_LIST_SORT_METHOD)
            SkillListSetSortMethod(s, PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD));
        else if (param1 == PREF_VALUE_SKILL_LIST_VIEW_MODE)
            SkillListSetViewMode(s, PrefGetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE));
        break;
    case GM_SKILL_LIST_UI_GROUP_STATE: {
        const GmSkillListGroupStateMsg* state = reinterpret_cast<const GmSkillListGroupStateMsg*>(param1);
        // The message goes to all lists. A group code has a meaning only within one sort method,
        // so all three values have to match before the code is looked up.
        if (!state || state->agent != s->agent || state->prefType != s->prefType || state->sortMethod != s->sortMethod)
            break;
        const unsigned list = SkillListGroups(s);
        if (const unsigned group = list ? CtlFrameListGetItemFrameId(list, state->groupCode) : 0)
            FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_STATE, state->state, 0);
        break;
    }
    default:
        break;
    }
    (void)param2;
}

// The list's own messages. True means handled and makes the frame procedure return 1; false passes
// the message on to the default handling.
bool SkillListMessage(SkillListState* s, unsigned msg, uintptr_t param1, uintptr_t param2) {
    switch (msg) {
    case GM_CTL_SKILL_LIST_MSG_CLEAR:
        s->held.Clear();
        if (const unsigned list = SkillListGroups(s))
            FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
        return true;
    case GM_CTL_SKILL_LIST_MSG_ADD:
        SkillListAdd(s, reinterpret_cast<const GmSkillListEntry*>(param1));
        return true;
    case GM_CTL_SKILL_LIST_MSG_REMOVE:
        SkillListRemove(s, (uint32_t)param1);
        return true;
    case GM_CTL_SKILL_LIST_MSG_IS_EMPTY:
        if (bool* out = reinterpret_cast<bool*>(param2)) {
            const unsigned list = SkillListGroups(s);
            *out = !s->held.Count() && (!list || CtlFrameListIsEmpty(list));
        } else {
            AssertFail("isEmpty", __FILE__, __LINE__);
        }
        return true;
    case GM_CTL_SKILL_LIST_MSG_GET_SELECTION:
        if (GmSkillListEntry* out = reinterpret_cast<GmSkillListEntry*>(param2))
            SkillListGetSelection(s, out);
        else
            AssertFail("selection", __FILE__, __LINE__);
        return true;
    case GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = SkillListCopyCount(s, (uint32_t)param1);
        else
            AssertFail("copyCount", __FILE__, __LINE__);
        return true;
    case GM_CTL_SKILL_LIST_MSG_SELECT:
        SkillListSelect(s, (uint32_t)param1);
        return true;
    case GM_CTL_SKILL_LIST_MSG_SET_AGENT: {
        if (s->agent == param1)
            return true;
        // Stored first, because the steps below look up groups and states for the current agent.
        s->agent = (uint32_t)param1;
        SkillListRebuild(s);
        if (const unsigned card = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_CARD))
            FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_AGENT, param1, 0);
        TArray<unsigned> groups;
        SkillListCollectGroups(s, &groups);
        // Done before the regroup, which destroys these frames and makes new ones that get the
        // agent in SkillListAdd.
        for (unsigned group : groups)
            FrameSendMessage(group, GM_CTL_SKILL_GROUP_MSG_SET_AGENT, param1, 0);
        if (s->sortMethod == SKILL_LIST_SORT_PROFESSION)
            SkillListRegroup(s);
        // The shared states are kept per agent. Groups that were not remade still show those of
        // the previous one.
        SkillListRefreshStates(s);
        return true;
    }
    case GM_CTL_SKILL_LIST_MSG_SET_FLAGS:
        if (s->listFlags != param1) {
            s->listFlags = (uint32_t)param1;
            SkillListRebuild(s);
        }
        return true;
    case GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE:
        if (param1 > GM_CTL_SKILL_LIST_PREF_TYPES) {
            AssertFail("m_prefType < GM_CTL_SKILL_LIST_PREF_TYPES", __FILE__, __LINE__);
            return true;
        }
        if (s->prefType != param1) {
            s->prefType = (unsigned)param1;
            // The purpose is part of the key under which the shared states are stored, so the
            // groups have to take theirs from the new one.
            SkillListRefreshStates(s);
        }
        return true;
    case GM_CTL_SKILL_LIST_MSG_SET_CAPTION:
        if (const unsigned caption = SkillListChild(s, GM_CTL_SKILL_LIST_CHILD_CAPTION))
            CtlTextSetCodedText(caption, reinterpret_cast<const wchar_t*>(param1));
        return true;
    default:
        return false;
    }
}

}  // namespace

int GmCtlSkillListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    // Null on the create message and for a frame whose creation did not get as far as its state,
    // hence the tests of s below.
    SkillListState* s = SkillListGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        SkillListCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        // s is not used again after this: the default handling at the end gets only the message
        // header and parameters.
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (s) {
            SkillListNotify(s, reinterpret_cast<const FrameNotifyRecord*>(param1));
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (s)
            SkillListLayout(s, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            *query->result = {query->availWidth, query->availHeight};
            return 1;
        }
        break;
    }
    case CHAR_UI_ATTRIB_ENTRY:
    case CHAR_UI_PROFESSION:
    case PREF_MSG_FLAG_CHANGED:
    case PREF_MSG_VALUE_CHANGED:
    case GM_SKILL_LIST_UI_GROUP_STATE:
        if (s)
            SkillListUiMessage(s, hdr->msgId, param1, param2);
        break;
    default:
        // Messages below FRAME_MSG_EX belong to the frame system and are not offered to the list's
        // own handler.
        if (s && hdr->msgId >= FRAME_MSG_EX && SkillListMessage(s, hdr->msgId, param1, param2))
            return 1;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
