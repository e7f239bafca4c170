// Skill list groups and entries.  A group keeps its title, its entry count
// and whether it is open; its entries are items of a selectable frame list
// coded skill + copy x 65536, so the copies of a skill are the consecutive
// codes from copy 0.  An entry keeps its skill, flags, agent and decoded
// name and rebuilds its children when the view mode changes.
#include "qv/ui/game/controls/gmctlskilllistgroup.h"

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/controls/gmctlskillstat.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/uictlsmall.h"

namespace {

// The header and list styles are passed to FrameCreate as they stand. The PLACE and FLAGS values
// choose an edge for a child, and the order of the FrameSetMargins calls matters as much as the
// values, because each call can leave a smaller rectangle for the next.
enum : unsigned {
    SKILL_GROUP_HEADER_STYLES = 0x300,
    SKILL_GROUP_LIST_STYLES = 0x8300,
    SKILL_GROUP_HEADER_TEXT = 59833,
    SKILL_GROUP_HEADER_FLAGS = 0x130,        // top edge, full width, takes its height
    SKILL_GROUP_FILL_FLAGS = 0x60,
    SKILL_GROUP_GRID_FLAGS = 148,            // top left, takes its width
    // The low 16 bits of an item code are the skill id and the bits above are the copy index.
    // Skill 300, copy 2 gives 300 + 2 x 65536 = 131372, and copy 0 gives the plain skill id.
    SKILL_ENTRY_COPY_SHIFT = 16,
    SKILL_ENTRY_CODE_LIMIT = 1u << 16,
    // Has the same value as GM_CTL_SKILL_LIST_STYLE_NO_CARD, and SkillGroupAdd copies this bit
    // from the group's styles to each item it creates. The entry then ignores the request to show
    // its selected mark.
    SKILL_ENTRY_ITEM_STYLE_NO_SELECT = 0x1000,
    SKILL_ENTRY_NAME_STYLES = 0x80100,
    SKILL_ENTRY_TAG_STYLES = 0x88100,
    SKILL_ENTRY_TAG_TEXT_STYLE = 2,
    SKILL_ENTRY_TEXT_TAG_A = 903,
    SKILL_ENTRY_TEXT_TAG_B = 904,
    SKILL_ENTRY_TEXT_NAME_TAG = 31485,
    SKILL_ENTRY_COLOR_TITLE = 0xFFB932E6,
    SKILL_ENTRY_COLOR_ELITE = 0xFFE6B932,
    SKILL_ENTRY_FLAG_TITLE_SKILL = 0x2000000,
    SKILL_ENTRY_ICON_PLACE = 134,            // left, centred vertically, takes its width
    SKILL_ENTRY_STAT_PLACE = 138,            // right, centred vertically, takes its width
    SKILL_ENTRY_TAG_PLACE = 152,
    SKILL_ENTRY_NAME_PLACE = 148,
    SKILL_ENTRY_STAT_WIDTH = 35,
    SKILL_ENTRY_DRAG_SIZE = 56,
    // One past the last real view mode. Groups and entries start with it, so the first real mode
    // they receive differs from the stored one and is carried out.
    SKILL_ENTRY_VIEW_NONE = 3,
};

// ---- groups ----

struct SkillGroupState {
    unsigned frameId;
    uint32_t agent;
    TArray<wchar_t> title;                   // coded, terminated; empty: no header
    // Counts items, not distinct skills: three copies of one skill add three. The header text
    // shows this number, so each change must be followed by SkillGroupRenewHeader.
    uint32_t entryCount;
    // Starts false, which matches the entry list being created hidden. SET_STATE is the only
    // message that changes it, and it changes the list's visibility along with it.
    bool expanded;
    // Kept for the owner, who reads it with GET_SORT_CODE; the group's own layout and entry order
    // do not depend on it.
    uint32_t sortCode;
    // Remembered so that entries added later take the same view as those already present. While it
    // is still SKILL_ENTRY_VIEW_NONE, new entries are added without a view and have no children.
    unsigned viewMode;
};

// The state hangs from the frame's parameter slot. The slot is still empty during creation and
// stays empty when creation is refused, so callers must accept null.
SkillGroupState* SkillGroupGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<SkillGroupState*>(*hdr->param) : nullptr;
}

unsigned SkillGroupList(const SkillGroupState* g) { return FrameGetChild(g->frameId, GM_CTL_SKILL_GROUP_CHILD_ENTRIES); }
unsigned SkillGroupHeader(const SkillGroupState* g) { return FrameGetChild(g->frameId, GM_CTL_SKILL_GROUP_CHILD_HEADER); }

// The stored title includes its terminator, so an empty title has a count of 1 and fails the first
// test. A group without a title gets no header, and its list then starts at the left edge without
// an indent.
bool SkillGroupHasTitle(const SkillGroupState* g) { return g->title.Count() > 1 && g->title.Ptr()[0]; }

// Builds the heading from the coded title and the current entry count. Both are read at the time
// of the call, so text built before a change of the count shows the old number.
const wchar_t* SkillGroupHeaderText(const SkillGroupState* g) {
    return TextEncodeIdArgs(SKILL_GROUP_HEADER_TEXT, TEXT_PARAM_CODED1, g->title.Ptr(), TEXT_PARAM_NUM1,
                            g->entryCount, 0);
}

void SkillGroupRenewHeader(const SkillGroupState* g) {
    if (const unsigned header = SkillGroupHeader(g))
        FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_NAME, (uintptr_t)SkillGroupHeaderText(g), 0);
}

unsigned SkillEntryCode(uint32_t skill, unsigned copy) { return skill + (copy << SKILL_ENTRY_COPY_SHIFT); }

// Probes the codes copy 0, copy 1 and so on until one has no item. If skill 300 has items 300 and
// 65836 but none at 131372, the answer is 2. This holds only while the copies have no gap, which
// SkillGroupAdd and SkillGroupRemove ensure by working at the end of the run.
uint32_t SkillGroupCopyCount(const SkillGroupState* g, uint32_t skill) {
    const unsigned list = SkillGroupList(g);
    if (!list || !skill || skill >= SKILL_ENTRY_CODE_LIMIT)
        return 0;
    uint32_t copies = 0;
    // The limit also ends the probing before the shift overflows: copy 65536 shifted by 16 bits
    // wraps to 0 in 32 bits and would find copy 0 again.
    while (copies < SKILL_ENTRY_CODE_LIMIT && CtlFrameListGetItemFrameId(list, SkillEntryCode(skill, copies)))
        ++copies;
    return copies;
}

// Appends one copy under the next free code, then gives the new item the group's agent and view,
// since an entry is created with neither. The count and heading change only after the list has
// really produced an item, so a refused entry leaves both as they were.
void SkillGroupAdd(SkillGroupState* g, const GmSkillListEntry* entry, unsigned styles) {
    if (!entry) {
        AssertFail("entry", __FILE__, __LINE__);
        return;
    }
    const unsigned list = SkillGroupList(g);
    if (!list)
        return;
    // Skill ids come from server lists: an id that does not fit an item
    // code is refused with a log line.
    if (!entry->skillId || entry->skillId >= SKILL_ENTRY_CODE_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "Skill list group: skill %u cannot be listed (skillId < (1 << 16))",
               entry->skillId);
        return;
    }
    const uint32_t copies = SkillGroupCopyCount(g, entry->skillId);
    if (copies >= SKILL_ENTRY_CODE_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "Skill list group: too many copies of skill %u (copyIndex < (1 << 16))",
               entry->skillId);
        return;
    }
    // The item gets a local copy of the entry as its creation parameter. The caller's structure is
    // const and is not handed on.
    GmSkillListEntry create = *entry;
    const unsigned item = CtlFrameListAddItem(list, styles & SKILL_ENTRY_ITEM_STYLE_NO_SELECT,
                                              SkillEntryCode(entry->skillId, copies), GmCtlSkillListEntryProc, &create);
    if (!item)
        return;
    FrameSendMessage(item, GM_CTL_SKILL_ENTRY_MSG_SET_AGENT, g->agent, 0);
    // The view message builds the item's children, so it is sent only for a real view. An item
    // added before the group has a view gets it later from GM_CTL_SKILL_GROUP_MSG_SET_VIEW.
    if (g->viewMode < SKILL_ENTRY_VIEW_NONE)
        FrameSendMessage(item, GM_CTL_SKILL_ENTRY_MSG_SET_VIEW, g->viewMode, 0);
    ++g->entryCount;
    SkillGroupRenewHeader(g);
}

// Takes away the copy with the highest index. With three copies, index 2 goes and 0 and 1 remain,
// so the run has no gap and the next add reuses index 2. Copies may carry different flags; the
// last one goes whatever its flags are.
void SkillGroupRemove(SkillGroupState* g, uint32_t skill) {
    const uint32_t copies = SkillGroupCopyCount(g, skill);
    if (!copies) {
        // A caller removing what the group does not hold changes nothing.
        LogMsg(LOG_SEVERITY_WARNING, "Skill list group: skill %u is not in the group (skillCopyCount)", skill);
        return;
    }
    FrameSendMessage(SkillGroupList(g), CTL_FRAMELIST_MSG_REMOVE, SkillEntryCode(skill, copies - 1), 0);
    if (!g->entryCount) {
        AssertFail("m_entryCount", __FILE__, __LINE__);
        return;
    }
    --g->entryCount;
    SkillGroupRenewHeader(g);
}

// Clears the output first, so a missing item leaves a zero skill id. Callers take that zero to
// mean that there is no entry.
void SkillGroupReadEntry(unsigned item, GmSkillListEntry* out) {
    *out = {};
    if (!item) {
        AssertFail("itemFrameId", __FILE__, __LINE__);
        return;
    }
    FrameSendMessage(item, GM_CTL_SKILL_ENTRY_MSG_GET_ENTRY, 0, (uintptr_t)out);
}

// The selection report: 7 first (the list clears the other groups), then
// 13 with the selected entry.
void SkillGroupReport(const SkillGroupState* g, unsigned code) {
    // The frame id is copied because the notification below runs the parent's code, which may
    // destroy this group and free its state. Only the local copy may be used until FrameIsValid
    // has confirmed that the frame still exists.
    const unsigned id = g->frameId;
    FrameNotify(id, GM_CTL_SKILL_GROUP_NOTIFY_BEFORE_SELECT, 0, 0);
    if (!FrameIsValid(id))
        return;
    const unsigned list = SkillGroupList(g);
    GmSkillListEntry entry;
    SkillGroupReadEntry(list ? CtlFrameListGetItemFrameId(list, code) : 0, &entry);
    if (entry.skillId)
        FrameNotify(id, GM_CTL_SKILL_GROUP_NOTIFY_SELECTION, (uintptr_t)&entry, 0);
}

// Gives a zeroed entry when nothing is selected or the list does not exist. The list reports its
// selection as an item code, which must be turned into a frame before the entry can be asked for
// its skill and flags.
void SkillGroupGetSelection(const SkillGroupState* g, GmSkillListEntry* out) {
    if (!out) {
        AssertFail("selection", __FILE__, __LINE__);
        return;
    }
    *out = {};
    const unsigned list = SkillGroupList(g);
    unsigned code = 0;
    if (list && CtlFrameListGetSelection(list, &code))
        SkillGroupReadEntry(CtlFrameListGetItemFrameId(list, code), out);
}

// Icon grid of views 0 and 1.
FrameSizeF SkillGridItemSize(const TArray<unsigned>* items) {
    const FrameSizeF zero = {0, 0};
    return items->Count() ? FrameCalcDims(items->Ptr()[0], &zero) : zero;
}

// Whole items that fit in the width, but at least one. Items 50 wide in a width of 180 give 3.6,
// so 3 columns; in a width of 40 they still give 1. The result is used as a divisor and as a loop
// step, so it must not be 0.
unsigned SkillGridColumns(float width, float itemWidth) {
    // Written as a negated comparison so that a NaN width also takes this path, along with zero
    // and negative widths, before the division.
    if (!(itemWidth > 0.0f))
        return 1;
    const float columns = width / itemWidth;
    return columns >= 1.0f ? (unsigned)columns : 1u;
}

void SkillGridMeasure(const TArray<unsigned>* items, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    if (!items->Count()) {
        *query->result = {0, 0};
        return;
    }
    const FrameSizeF item = SkillGridItemSize(items);
    const unsigned columns = SkillGridColumns(query->availWidth, item.w);
    // Division rounded up, so a partly filled last row counts in full: 7 items in 3 columns give
    // (7 + 2) / 3 = 3 rows. The answer's width covers whole columns only, for example 150 for
    // three items of 50 in a width of 180.
    const unsigned rows = (items->Count() + columns - 1) / columns;
    *query->result = {item.w * columns, item.h * rows};
}

// Places the items row by row with the same column count that SkillGridMeasure derives for the
// same width, and centres the block. With items of 50 in a width of 180 there are 3 columns and a
// margin of (180 - 150) / 2 = 15 on either side.
void SkillGridLayout(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    if (!record || !items->Count())
        return;
    const FrameSizeF item = SkillGridItemSize(items);
    const float width = record->clientWidth;
    const unsigned columns = SkillGridColumns(width, item.w);
    float margin = (width - columns * item.w) / 2;
    // The margin turns negative when even a single column is wider than the client area. Items of
    // 50 in a width of 40 give -5, and the row then starts at the left edge instead.
    if (margin < 0)
        margin = 0;
    // The vertical axis points up: the first row hangs from the client height and each following
    // row lies one item height lower.
    float top = record->clientHeight;
    for (unsigned i = 0; i < items->Count(); i += columns) {
        FrameRectF row = {margin, top - item.h, width - margin, top};
        if (row.x1 < row.x0)
            row.x1 = row.x0;
        if (row.y0 > row.y1)
            row.y0 = row.y1;
        // Each placed item takes its width from the left of the shared row rectangle, so the next
        // one lands beside it. The second condition ends a last row that is not full.
        for (unsigned c = 0; c < columns && i + c < items->Count(); ++c) {
            FrameMarginsParams params = {};
            params.inputMask = 0x1 | 0x8;
            params.width = item.w;
            params.height = item.h;
            FrameSetMargins(items->Ptr()[i + c], SKILL_GROUP_GRID_FLAGS, &row, &params);
        }
        top -= item.h;
    }
}

// Stores the state in the frame's slot before any child is created, then adds the header, if there
// is a title, and the hidden entry list. If the slot is already filled or the parameters are
// missing, nothing is created and the existing state is left alone.
void SkillGroupCreate(const FrameMsgHdr* hdr, const GmCtlSkillGroupCreate* create) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    SkillGroupState* g = new SkillGroupState{hdr->frameId, 0, TArray<wchar_t>(), 0, false, create->sortCode,
                                             SKILL_ENTRY_VIEW_NONE};
    *hdr->param = g;
    const wchar_t* title = create->title ? create->title : L"";
    // The group keeps its own copy, terminator included, because the heading is encoded from it
    // again after each change of the count.
    g->title.Set(title, StrLen(title) + 1);
    const unsigned id = hdr->frameId;
    if (SkillGroupHasTitle(g)) {
        const wchar_t* text = SkillGroupHeaderText(g);
        FrameCreate(id, SKILL_GROUP_HEADER_STYLES, GM_CTL_SKILL_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc,
                    const_cast<wchar_t*>(text), nullptr);
    }
    const unsigned list = FrameCreate(id, SKILL_GROUP_LIST_STYLES | FRAME_STYLE_HIDDEN, GM_CTL_SKILL_GROUP_CHILD_ENTRIES,
                                      CtlFrameListSelectableProc, nullptr, nullptr);
    if (list) {
        FrameShow(list, 0);
        // The order must be set while the list is still empty, so that the first entries are
        // already sorted by it. Without a comparison from the creator, entries are ordered by
        // name.
        CtlFrameListSetSortFunc(list, create->compare ? create->compare : GmCtlSkillListEntryCompare);
    }
}

// The header is placed first and takes its height from the rectangle; the list fills what is left.
// A closed group has a hidden list, which is skipped. An area without width or height is ignored,
// so the children keep their previous places.
void SkillGroupLayout(const SkillGroupState* g, const FrameClientChangedRecord* record) {
    if (!record || !record->clientWidth || !record->clientHeight)
        return;
    FrameRectF rect = {0, 0, record->clientWidth, record->clientHeight};
    const unsigned header = SkillGroupHeader(g);
    if (header)
        FrameSetMargins(header, SKILL_GROUP_HEADER_FLAGS, &rect, nullptr);
    const unsigned list = SkillGroupList(g);
    if (list && FrameIsShown(list)) {
        if (header)
            FrameMarginsOffset((float)GM_CTL_SKILL_GROUP_INDENT, FRAME_MARGINS_LEFT, &rect);
        FrameSetMargins(list, SKILL_GROUP_FILL_FLAGS, &rect, nullptr);
    }
}

// The measuring counterpart of SkillGroupLayout: same children, same order and same indent, so
// that the height asked for is the height used. A change to one must be made in the other.
void SkillGroupSize(const SkillGroupState* g, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    FrameSizeF answer = {query->availWidth, 0};
    FrameRectF rect = {0, 0, query->availWidth, query->availHeight};
    const unsigned header = SkillGroupHeader(g);
    if (header)
        FrameSetMarginsOccupied(header, SKILL_GROUP_HEADER_FLAGS, &rect, &answer, nullptr);
    const unsigned list = SkillGroupList(g);
    if (list && FrameIsShown(list)) {
        if (header)
            FrameMarginsOffset((float)GM_CTL_SKILL_GROUP_INDENT, FRAME_MARGINS_LEFT, &rect);
        // Layout lets the list fill the remaining area, but here it is measured as a full-width
        // strip that takes its own height, so that this height is added to the answer. A closed
        // group therefore asks only for its header.
        FrameSetMarginsOccupied(list, SKILL_GROUP_HEADER_FLAGS, &rect, &answer, nullptr);
    }
    // Measuring the children may have changed the width, so it is put back: a group answers with
    // the full width it was offered, however narrow its content is.
    answer.w = query->availWidth;
    *query->result = answer;
}

// Translates notifications from the header and the entry list into the group's own. A click on the
// header only passes the wish on; the group opens or closes when the owner answers with SET_STATE,
// which keeps the owner in charge of which groups are open.
void SkillGroupNotify(SkillGroupState* g, const FrameNotifyRecord* n) {
    if (!n)
        return;
    const unsigned id = g->frameId;
    if (n->childId == GM_CTL_SKILL_GROUP_CHILD_HEADER) {
        if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN)
            FrameNotify(id, GM_CTL_SKILL_GROUP_NOTIFY_TOGGLE, n->param1, 0);
        else if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_DECODED && n->param1 == 0)
            FrameNotify(id, GM_CTL_SKILL_GROUP_NOTIFY_TITLE, 0, 0);
        return;
    }
    if (n->childId != GM_CTL_SKILL_GROUP_CHILD_ENTRIES)
        return;
    switch (n->notifyId) {
    case CTL_FRAMELIST_NOTIFY_DESELECTED:
        FrameNotify(id, GM_CTL_SKILL_GROUP_NOTIFY_CLEARED, 0, 0);
        break;
    case CTL_FRAMELIST_NOTIFY_SELECTED:
        SkillGroupReport(g, (unsigned)n->param1);
        break;
    case CTL_FRAMELIST_NOTIFY_ITEM: {
        // The list wraps what an item reports: its first parameter points to the item's own
        // record, whose child id is the item code. Both drag questions are passed on with their
        // parameters unchanged, so the answer is written straight into the entry's variable.
        const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (!item)
            break;
        if (item->notifyId == GM_CTL_SKILL_ENTRY_NOTIFY_DRAG_SIZE)
            FrameNotify(id, GM_CTL_SKILL_GROUP_NOTIFY_DRAG_SIZE, item->param1, item->param2);
        else if (item->notifyId == GM_CTL_SKILL_ENTRY_NOTIFY_DRAG_ALLOW)
            FrameNotify(id, GM_CTL_SKILL_GROUP_NOTIFY_DRAG_ALLOW, item->param1, item->param2);
        else if (item->notifyId == GM_CTL_SKILL_ENTRY_NOTIFY_NAMED)
            FrameSendMessage(n->frameId, CTL_FRAMELIST_MSG_REPLACE, item->childId, 0);
        break;
    }
    default:
        break;
    }
}

// Returns true when the message belongs to the group, even if there was nothing to do or an output
// pointer was null; false sends it on to the default procedure. The list can be absent, so each
// branch that uses it checks it first.
bool SkillGroupMessage(SkillGroupState* g, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned list = SkillGroupList(g);
    switch (hdr->msgId) {
    case GM_CTL_SKILL_GROUP_MSG_CLEAR_SELECTION:
        if (list)
            CtlFrameListClearSelection(list);
        return true;
    // Leaves an existing selection alone, and does nothing in an empty group. The first item is
    // the first in sorted order, not the first that was added.
    case GM_CTL_SKILL_GROUP_MSG_SELECT_FIRST: {
        unsigned code = 0, first = 0, firstCode = 0;
        if (list && !CtlFrameListGetSelection(list, &code)) {
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &first, &firstCode);
            if (first)
                CtlFrameListSelectItem(list, firstCode);
        }
        return true;
    }
    case GM_CTL_SKILL_GROUP_MSG_ADD:
        SkillGroupAdd(g, reinterpret_cast<const GmSkillListEntry*>(param1), hdr->styles);
        return true;
    case GM_CTL_SKILL_GROUP_MSG_REMOVE:
        SkillGroupRemove(g, (uint32_t)param1);
        return true;
    case GM_CTL_SKILL_GROUP_MSG_IS_EMPTY:
        if (bool* out = reinterpret_cast<bool*>(param2))
            *out = !list || CtlFrameListIsEmpty(list);
        else
            AssertFail("isEmpty", __FILE__, __LINE__);
        return true;
    case GM_CTL_SKILL_GROUP_MSG_GET_TITLE: {
        TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!out) {
            AssertFail("decodedText", __FILE__, __LINE__);
            return true;
        }
        if (const unsigned header = SkillGroupHeader(g)) {
            FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_GET_NAME, 0, param2);
        } else {
            // Without a header there is no decoded heading to ask for, so the caller receives a
            // terminated empty string rather than an empty array.
            out->SetCount(1);
            (*out)[0] = 0;
        }
        return true;
    }
    case GM_CTL_SKILL_GROUP_MSG_GET_SELECTION:
        SkillGroupGetSelection(g, reinterpret_cast<GmSkillListEntry*>(param2));
        return true;
    case GM_CTL_SKILL_GROUP_MSG_GET_COPY_COUNT:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = SkillGroupCopyCount(g, (uint32_t)param1);
        else
            AssertFail("copyCount", __FILE__, __LINE__);
        return true;
    // Appends the entries in list order, one per copy, and does not clear the array. A caller can
    // therefore gather several groups into one array, but must empty it first when it wants this
    // group alone.
    case GM_CTL_SKILL_GROUP_MSG_GET_ENTRIES: {
        TArray<GmSkillListEntry>* out = reinterpret_cast<TArray<GmSkillListEntry>*>(param2);
        if (!out) {
            AssertFail("skillEntries", __FILE__, __LINE__);
            return true;
        }
        unsigned item = 0, code = 0;
        if (list)
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            GmSkillListEntry entry;
            SkillGroupReadEntry(item, &entry);
            out->Add(entry);
            const unsigned at = code;
            // Reset before each step so that the walk ends when no item follows, even if the call
            // leaves its outputs untouched. The agent and view walks below rely on the same reset.
            item = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &item, &code);
        }
        return true;
    }
    case GM_CTL_SKILL_GROUP_MSG_GET_SORT_CODE:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = g->sortCode;
        else
            AssertFail("sortCode", __FILE__, __LINE__);
        return true;
    case GM_CTL_SKILL_GROUP_MSG_SELECT:
        // A skill id is also the item code of its copy 0, so it can be looked up and selected
        // without conversion. Ids that do not fit, and skills held by other groups, are ignored,
        // so the message can go to groups that lack the skill.
        if (list && param1 && param1 < SKILL_ENTRY_CODE_LIMIT && CtlFrameListGetItemFrameId(list, (unsigned)param1))
            CtlFrameListSelectItem(list, (unsigned)param1);
        return true;
    case GM_CTL_SKILL_GROUP_MSG_SET_AGENT:
        if (g->agent != param1) {
            // Kept for entries added later as well as sent to the present ones, each of which
            // renews its tip when its agent changes.
            g->agent = (uint32_t)param1;
            unsigned item = 0, code = 0;
            if (list)
                CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
            while (item) {
                FrameSendMessage(item, GM_CTL_SKILL_ENTRY_MSG_SET_AGENT, param1, 0);
                item = 0;
                CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &item, &code);
            }
        }
        return true;
    case GM_CTL_SKILL_GROUP_MSG_SET_VIEW:
        // A repeated mode costs nothing, and values outside the three views are ignored here
        // without an assertion, so they do not reach the entries.
        if (g->viewMode != param1 && param1 < SKILL_ENTRY_VIEW_NONE) {
            g->viewMode = (unsigned)param1;
            unsigned item = 0, code = 0;
            if (list)
                CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
            while (item) {
                FrameSendMessage(item, GM_CTL_SKILL_ENTRY_MSG_SET_VIEW, param1, 0);
                item = 0;
                CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &item, &code);
            }
            if (list) {
                // The entries are switched before this point because the grid takes its cell size
                // from the first one. Both icon views use the grid handlers; the detail view
                // removes them. Layout and measuring must change together, or the height asked for
                // would not match the rows drawn.
                const bool grid = param1 != SKILL_LIST_VIEW_DETAIL;
                FrameSendMessage(list, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, grid ? reinterpret_cast<uintptr_t>(&SkillGridLayout) : 0, 0);
                CtlFrameListSetMeasureHandler(list, grid ? SkillGridMeasure : nullptr);
                FrameRelayout(list);
            }
        }
        return true;
    case GM_CTL_SKILL_GROUP_MSG_SET_STATE: {
        const bool expanded = param1 != 0;
        if (g->expanded == expanded)
            return true;
        g->expanded = expanded;
        if (const unsigned header = SkillGroupHeader(g))
            FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, expanded, 0);
        // Visibility has to change before the relayout below, since both measuring and layout
        // decide by FrameIsShown whether the list takes part.
        if (list)
            FrameShow(list, expanded);
        FrameInvalidateRect(g->frameId);
        FrameRelayout(g->frameId);
        return true;
    }
    default:
        return false;
    }
}

// ---- entries ----

struct SkillEntryState {
    unsigned frameId;
    uint32_t skillId;
    // GM_SKILL_LIST_ENTRY_* bits, fixed at creation. Nothing changes them afterwards, so an entry
    // whose tag or saturation changes has to be removed and added again.
    uint32_t flags;
    uint32_t agent;
    TArray<wchar_t> name;                    // display text, terminated
    // Decides which children exist: none before the first view, an icon alone in the icon views,
    // and the full row in the detail view.
    unsigned viewMode;
};

SkillEntryState* SkillEntryGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<SkillEntryState*>(*hdr->param) : nullptr;
}

unsigned SkillEntryChild(const SkillEntryState* e, unsigned child) { return FrameGetChild(e->frameId, child); }

// The name is empty until its text has been decoded; this gives a usable empty string for that
// time and for skills without a record.
const wchar_t* SkillEntryName(const SkillEntryState* e) { return e->name.Count() ? e->name.Ptr() : L""; }

// The tip is built from the skill and the agent, so it has to be renewed when the agent changes.
// With an agent the tip uses that agent's rank; agent 0 selects the general form.
void SkillEntryRenewTip(const SkillEntryState* e) {
    TipSkillMsgCreate tip = {e->skillId, 0,
                             e->agent ? (uint32_t)TipSkillMsgCreate::POWER_AGENT_RANK
                                      : (uint32_t)TipSkillMsgCreate::POWER_GENERAL,
                             e->agent, 0};
    FrameSetTip(e->frameId, 0, GmTipSkillProc, &tip, sizeof(tip));
}

// Rows span the width of the list, so their tip goes to one side depending on where the row lies
// on the screen. In a root 1000 wide, a row centred at 700 takes the first placement and one
// centred at 500 or less the second. The result depends on the position and must be renewed after
// each move.
void SkillEntryPlaceTip(const SkillEntryState* e) {
    switch (e->viewMode) {
    case SKILL_LIST_VIEW_LARGE:
    case SKILL_LIST_VIEW_SMALL:
        FrameSetTipPlacement(e->frameId, 12, 3, 0, 0);
        break;
    case SKILL_LIST_VIEW_DETAIL: {
        const FrameSizeF size = FrameGetSize(e->frameId);
        const FramePointF centre = {size.w / 2, size.h / 2};
        FramePointF atRoot = {0, 0};
        FrameMapPoint(&atRoot, e->frameId, &centre, 0);
        if (atRoot.x > FrameGetRootSize().w / 2)
            FrameSetTipPlacement(e->frameId, 3, 12, 0, 0);
        else
            FrameSetTipPlacement(e->frameId, 5, 10, 0, 0);
        break;
    }
    default:
        break;
    }
}

// The icon's three settings, on the entry's icon and on the drag image.
void SkillEntrySetupIcon(const SkillEntryState* e, unsigned icon) {
    if (!icon)
        return;
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT, !SkillIsUsableHere(e->skillId), 0);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED, (e->flags & GM_SKILL_LIST_ENTRY_DESATURATE) != 0, 0);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, e->skillId, 0);
}

void SkillEntryCreateIcon(const SkillEntryState* e) {
    const unsigned icon = FrameCreate(e->frameId, 0, GM_CTL_SKILL_ENTRY_CHILD_ICON, SkillImageProc, nullptr, nullptr);
    if (!icon)
        return;
    FrameSetMouseFlags(icon, 0, 0xFFFFFFFFu);
    SkillEntrySetupIcon(e, icon);
}

bool SkillEntryHasTag(const SkillEntryState* e) {
    return (e->flags & (GM_SKILL_LIST_ENTRY_TAG_A | GM_SKILL_LIST_ENTRY_TAG_B)) != 0;
}

// Tag A wins when both bits are set. Tag B is the answer for everything else, so SkillEntryHasTag
// must be asked first.
unsigned SkillEntryTagText(const SkillEntryState* e) {
    return (e->flags & GM_SKILL_LIST_ENTRY_TAG_A) ? SKILL_ENTRY_TEXT_TAG_A : SKILL_ENTRY_TEXT_TAG_B;
}

// A tagged entry in normal colours shows name and tag together in one text. A desaturated one
// shows the plain name, because its tag has a child of its own. It runs once when the row is built
// and again when the name arrives, since the first call may find it still empty.
void SkillEntryShowName(const SkillEntryState* e) {
    const unsigned name = SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_NAME);
    if (!name)
        return;
    if (SkillEntryHasTag(e) && !(e->flags & GM_SKILL_LIST_ENTRY_DESATURATE))
        CtlTextSetCodedText(name, TextEncodeIdArgs(SKILL_ENTRY_TEXT_NAME_TAG, TEXT_PARAM_STR1, SkillEntryName(e),
                                                   TEXT_PARAM_CODED1 + 1, TextEncodeId(SkillEntryTagText(e)), 0));
    else
        CtlTextSetText(name, SkillEntryName(e));
}

// Builds the detail row. Tagged, desaturated entries get the tag in place of the stats; others get
// a child for each stat the skill has. A skill without a record still gets its icon and name
// child, with the default text colour.
void SkillEntryBuildRow(const SkillEntryState* e) {
    const unsigned id = e->frameId;
    SkillEntryCreateIcon(e);
    if (const unsigned selection =
            FrameCreate(id, 0, GM_CTL_SKILL_ENTRY_CHILD_SELECTION, GmCtlSelectionProc, nullptr, nullptr))
        FrameSetLayer(selection, -1);
    const ConstSkill* record = GmSkillGetRecord(e->skillId, "GmCtlSkillListEntryProc");
    if (const unsigned name =
            FrameCreate(id, SKILL_ENTRY_NAME_STYLES, GM_CTL_SKILL_ENTRY_CHILD_NAME, CtlTextProc, nullptr, nullptr)) {
        FrameSetTextStyle(name, 0);
        const uint32_t skillFlags = record ? record->flags : 0;
        // Tested before the elite flag, so a skill that has both flags gets the title colour.
        if (skillFlags & SKILL_ENTRY_FLAG_TITLE_SKILL)
            CtlSetValue74(name, SKILL_ENTRY_COLOR_TITLE);
        else if (skillFlags & SKILL_FLAG_ELITE)
            CtlSetValue74(name, SKILL_ENTRY_COLOR_ELITE);
    }
    SkillEntryShowName(e);
    if (SkillEntryHasTag(e) && (e->flags & GM_SKILL_LIST_ENTRY_DESATURATE)) {
        if (const unsigned tag = FrameCreate(id, SKILL_ENTRY_TAG_STYLES, GM_CTL_SKILL_ENTRY_CHILD_TAG, CtlTextProc,
                                             (void*)TextEncodeId(SkillEntryTagText(e)), nullptr))
            FrameSetTextStyle(tag, SKILL_ENTRY_TAG_TEXT_STYLE);
        return;
    }
    // Pairs each child of the row with the matching child of the skill card, so the card's own
    // rule decides which stats a skill has and of what kind. A stat the card would not show is not
    // created, and the layout deals with the gap.
    static const struct {
        unsigned entryChild;
        unsigned cardChild;
    } stats[] = {
        {GM_CTL_SKILL_ENTRY_CHILD_COST, GM_CTL_SKILL_CARD_CHILD_STAT_COST},
        {GM_CTL_SKILL_ENTRY_CHILD_ACTIVATION, GM_CTL_SKILL_CARD_CHILD_STAT_ACTIVATION},
        {GM_CTL_SKILL_ENTRY_CHILD_RECHARGE, GM_CTL_SKILL_CARD_CHILD_STAT_RECHARGE},
        {GM_CTL_SKILL_ENTRY_CHILD_OTHER, GM_CTL_SKILL_CARD_CHILD_STAT_OTHER},
    };
    for (const auto& stat : stats) {
        unsigned kind = 0;
        if (!GmCtlSkillCardGetStatKind(e->skillId, stat.cardChild, &kind))
            continue;
        GmCtlSkillStatCreate create = {e->skillId, kind};
        FrameCreate(id, 0, stat.entryChild, GmCtlSkillStatProc, &create, nullptr);
    }
}

// Destroys the children and builds those of the new view, because the views do not share a set of
// children. The mode is stored first, since the tip placement and the following layout read it. An
// unknown mode is refused before anything is destroyed.
void SkillEntrySetView(SkillEntryState* e, uintptr_t mode) {
    if (mode > SKILL_LIST_VIEW_DETAIL) {
        AssertFail("No valid case for switch variable 'm_viewMode'", __FILE__, __LINE__);
        return;
    }
    if (e->viewMode == mode)
        return;
    e->viewMode = (unsigned)mode;
    FrameDestroyChildren(e->frameId);
    if (mode == SKILL_LIST_VIEW_DETAIL)
        SkillEntryBuildRow(e);
    else
        SkillEntryCreateIcon(e);
    SkillEntryPlaceTip(e);
    FrameRelayout(e->frameId);
}

// Hover and selection are shown by different children: the row has a selection frame behind its
// content, while the icon views use an overlay of the icon itself. The caller passes the message
// for both, and an entry without a view shows nothing.
void SkillEntryMark(const SkillEntryState* e, unsigned selectionMsg, unsigned iconMsg, bool on) {
    if (e->viewMode == SKILL_LIST_VIEW_DETAIL)
        FrameSendMessage(SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_SELECTION), selectionMsg, on, 0);
    else if (e->viewMode < SKILL_LIST_VIEW_DETAIL)
        FrameSendMessage(SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_ICON), iconMsg, on, 0);
}

void SkillEntryLayout(const SkillEntryState* e, const FrameClientChangedRecord* record) {
    if (!record)
        return;
    FrameRectF rect = {0, 0, record->clientWidth, record->clientHeight};
    switch (e->viewMode) {
    case SKILL_LIST_VIEW_LARGE:
    case SKILL_LIST_VIEW_SMALL:
        if (const unsigned icon = SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_ICON)) {
            // Leaves 2 units on each side, so a cell of 60 holds an icon of 56. In a very small
            // cell the edges would cross, and the inset is reduced to an empty rectangle instead.
            FrameRectF inset = {2, 2, rect.x1 - 2, rect.y1 - 2};
            if (inset.x1 < inset.x0)
                inset.x1 = inset.x0;
            if (inset.y1 < inset.y0)
                inset.y1 = inset.y0;
            FrameSetMargins(icon, SKILL_GROUP_FILL_FLAGS, &inset, nullptr);
        }
        break;
    case SKILL_LIST_VIEW_DETAIL: {
        FrameMarginsOffset(1, FRAME_MARGINS_BOTTOM, &rect);
        if (const unsigned selection = SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_SELECTION)) {
            // Works on a copy, so that placing the selection frame across the whole row takes no
            // space from the children placed after it.
            FrameRectF all = rect;
            FrameSetMargins(selection, SKILL_GROUP_FILL_FLAGS, &all, nullptr);
        }
        FrameMarginsOffset(1, FRAME_MARGINS_LEFT, &rect);
        if (const unsigned icon = SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_ICON)) {
            // The icon is a square 2 units lower than the space left in the row. A row 30 high
            // loses 1 at the bottom, leaving 29 and so a side of 27.
            float side = rect.y1 - rect.y0 - 2;
            if (side < 0)
                side = 0;
            FrameMarginsParams params = {};
            params.inputMask = 0x1 | 0x8;
            params.width = side;
            params.height = side;
            FrameSetMargins(icon, SKILL_ENTRY_ICON_PLACE, &rect, &params);
        }
        FrameMarginsOffset(2, FRAME_MARGINS_RIGHT, &rect);
        if (const unsigned tag = SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_TAG)) {
            FrameRectF tagRect = rect;
            FrameMarginsOffset(8, FRAME_MARGINS_TOP, &tagRect);
            FrameSetMargins(tag, SKILL_ENTRY_TAG_PLACE, &tagRect, nullptr);
            // Only the right edge is taken over. The tag's rectangle was also lowered by 8 at the
            // top, and taking it whole would lower the name twice.
            rect.x1 = tagRect.x1;
        } else {
            // Placed from the right edge inwards, so the row reads cost, activation, recharge from
            // left to right. With the right edge at 300 and a width of 35, recharge takes 265 to
            // 300, activation 230 to 265 and cost 195 to 230.
            for (unsigned child : {GM_CTL_SKILL_ENTRY_CHILD_RECHARGE, GM_CTL_SKILL_ENTRY_CHILD_ACTIVATION,
                                   GM_CTL_SKILL_ENTRY_CHILD_COST}) {
                const unsigned stat = SkillEntryChild(e, child);
                if (!stat) {
                    // A missing stat still uses up its width, which keeps the columns of
                    // neighbouring rows aligned.
                    FrameMarginsOffset((float)SKILL_ENTRY_STAT_WIDTH, FRAME_MARGINS_RIGHT, &rect);
                    continue;
                }
                FrameMarginsParams params = {};
                params.inputMask = 0x4;
                params.width = (float)SKILL_ENTRY_STAT_WIDTH;
                FrameSetMargins(stat, SKILL_ENTRY_STAT_PLACE, &rect, &params);
            }
            // Lies to the left of the three fixed columns. No space is kept for it when it is
            // missing, so the name can use that width.
            if (const unsigned other = SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_OTHER)) {
                FrameMarginsParams params = {};
                params.inputMask = 0x4;
                params.width = (float)SKILL_ENTRY_STAT_WIDTH;
                FrameSetMargins(other, SKILL_ENTRY_STAT_PLACE, &rect, &params);
            }
        }
        FrameMarginsOffset(3, FRAME_MARGINS_LEFT, &rect);
        FrameMarginsOffset(5, FRAME_MARGINS_RIGHT, &rect);
        FrameMarginsOffset(8, FRAME_MARGINS_TOP, &rect);
        // Placed last, because the name gets whatever the icon and the tag or stats have left.
        if (const unsigned name = SkillEntryChild(e, GM_CTL_SKILL_ENTRY_CHILD_NAME))
            FrameSetMargins(name, SKILL_ENTRY_NAME_PLACE, &rect, nullptr);
        break;
    }
    default:
        break;
    }
}

// The icon views answer with fixed squares and ignore the offered width, which the grid depends
// on. A row takes the full width at a fixed height, and an entry without a view takes no space.
FrameSizeF SkillEntrySize(const SkillEntryState* e, float proposedWidth) {
    switch (e->viewMode) {
    case SKILL_LIST_VIEW_LARGE: return {(float)GM_CTL_SKILL_ENTRY_LARGE, (float)GM_CTL_SKILL_ENTRY_LARGE};
    case SKILL_LIST_VIEW_SMALL: return {(float)GM_CTL_SKILL_ENTRY_SMALL, (float)GM_CTL_SKILL_ENTRY_SMALL};
    case SKILL_LIST_VIEW_DETAIL: return {proposedWidth, (float)GM_CTL_SKILL_ENTRY_ROW};
    default: return {0, 0};
    }
}

// Starts a drag on a press of button 0. The press is reported first, then the parent is asked for
// permission and for the size of the drag image. Any of these handlers may destroy the entry and
// free its state, so the frame is checked after each one before the state is used again.
void SkillEntryDrag(const SkillEntryState* e, const FrameMouseRecord* mouse) {
    if (!mouse || mouse->button != 0)
        return;
    const unsigned id = e->frameId;
    FrameNotify(id, GM_CTL_SKILL_ENTRY_NOTIFY_PRESS, 0, 0);
    if (!FrameIsValid(id))
        return;
    // Dragging is refused unless a handler sets this to true, so a list whose owner does not know
    // the question cannot be dragged from.
    bool allowed = false;
    FrameNotify(id, GM_CTL_SKILL_ENTRY_NOTIFY_DRAG_ALLOW, 0, (uintptr_t)&allowed);
    if (!allowed || !FrameIsValid(id))
        return;
    // The default size, which a handler may overwrite. Half of the final size is used as the grip
    // point, so the image stays centred on the pointer.
    FrameSizeF size = {(float)SKILL_ENTRY_DRAG_SIZE, (float)SKILL_ENTRY_DRAG_SIZE};
    FrameNotify(id, GM_CTL_SKILL_ENTRY_NOTIFY_DRAG_SIZE, 0, (uintptr_t)&size);
    if (!FrameIsValid(id))
        return;
    const unsigned drag = FrameDragCreateFrame(0, SkillImageProc, nullptr, size.w, size.h, size.w / 2, size.h / 2);
    SkillEntrySetupIcon(e, drag);
    const GmSkillDragData data = {e->skillId, e->agent, GM_CTL_SKILL_DRAG_HOTKEY_NONE};
    FrameDragStart(id, mouse->button, 0, MOUSE_OP_DRAG_SKILL, &data, sizeof(data));
}

// Stores the skill and asks for its name, but creates no children; those come with the first view.
// On a refused creation the slot stays empty and the entry procedure treats the frame as having no
// entry.
void SkillEntryCreate(const FrameMsgHdr* hdr, const GmSkillListEntry* create) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    if (!create->skillId) {
        AssertFail("m_skillId", __FILE__, __LINE__);
        return;
    }
    SkillEntryState* e = new SkillEntryState{hdr->frameId, create->skillId, create->flags, 0, TArray<wchar_t>(),
                                             SKILL_ENTRY_VIEW_NONE};
    *hdr->param = e;
    // Requested after the state is in the slot, so the decoded text finds an entry to be stored
    // in. Without a record no name is requested, and the entry sorts under an empty name.
    if (const ConstSkill* record = GmSkillGetRecord(e->skillId, "GmCtlSkillListEntryProc"))
        FrameDecodeText(hdr->frameId, TextEncodeId(record->nameTextId), 0);
    SkillEntryRenewTip(e);
    // Makes the entry hear of language changes, on which it requests its name again.
    FrameRegisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
}

}  // namespace

// Answers 1 when A belongs after B and 0 otherwise, so equal names, such as those of copies, give
// 0 in both directions. The arguments are item frames, not codes. A name not yet decoded compares
// as empty and so comes before any other.
int GmCtlSkillListEntryCompare(unsigned itemA, unsigned itemB) {
    TArray<wchar_t> a, b;
    FrameSendMessage(itemA, GM_CTL_SKILL_ENTRY_MSG_GET_NAME, 0, (uintptr_t)&a);
    FrameSendMessage(itemB, GM_CTL_SKILL_ENTRY_MSG_GET_NAME, 0, (uintptr_t)&b);
    return StrCmp(a.Count() ? a.Ptr() : L"", b.Count() ? b.Ptr() : L"") > 0;
}

int GmCtlSkillListGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The creation message carries a pointer to the pointer given to FrameCreate, hence the
        // extra step. A null at either level reaches SkillGroupCreate as null and is refused
        // there.
        SkillGroupCreate(hdr, param1 ? *reinterpret_cast<const GmCtlSkillGroupCreate* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete SkillGroupGet(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (SkillGroupState* g = SkillGroupGet(hdr))
            SkillGroupLayout(g, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (SkillGroupState* g = SkillGroupGet(hdr)) {
            SkillGroupSize(g, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 1;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (SkillGroupState* g = SkillGroupGet(hdr)) {
            SkillGroupNotify(g, reinterpret_cast<const FrameNotifyRecord*>(param1));
            return 1;
        }
        break;
    default:
        // Control messages start at FRAME_MSG_EX. Those the group does not know, and those
        // reaching a group whose creation was refused, continue to the default procedure.
        if (hdr->msgId >= FRAME_MSG_EX)
            if (SkillGroupState* g = SkillGroupGet(hdr))
                if (SkillGroupMessage(g, hdr, param1, param2))
                    return 1;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmCtlSkillListEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    // Read once before the switch, so it is null while the creation message is handled. After the
    // destroy message it points to freed memory and must not be used.
    SkillEntryState* e = SkillEntryGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        SkillEntryCreate(hdr, param1 ? *reinterpret_cast<const GmSkillListEntry* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete e;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_DECODED_TEXT:
        if (const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param1)) {
            if (e && decoded->text) {
                // The entry keeps its own terminated copy, from which the row's text, the sorting
                // and GET_NAME are served. A row already on screen is updated at once; the icon
                // views have no name to update.
                e->name.Set(decoded->text, StrLen(decoded->text) + 1);
                if (e->viewMode == SKILL_LIST_VIEW_DETAIL)
                    SkillEntryShowName(e);
                // Only text for slot 0 is announced. The group answers by sending the item's code
                // back to its list, because the item was first placed under an empty name.
                if (decoded->slot == 0)
                    FrameNotify(hdr->frameId, GM_CTL_SKILL_ENTRY_NOTIFY_NAMED, 0, 0);
            }
        }
        return 1;
    case FRAME_MSG_LANGUAGE:
        if (e)
            if (const ConstSkill* record = GmSkillGetRecord(e->skillId, "GmCtlSkillListEntryProc"))
                FrameDecodeText(hdr->frameId, TextEncodeId(record->nameTextId), (uint32_t)param1);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (e)
            SkillEntryLayout(e, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (e && query && query->result) {
            *query->result = SkillEntrySize(e, query->availWidth);
            return 1;
        }
        break;
    }
    // The detail view's tip side depends on where the row lies on the screen, so it is chosen
    // again whenever the frame has been placed.
    case FRAME_MSG_PLACED:
        if (e)
            SkillEntryPlaceTip(e);
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (e)
            SkillEntryMark(e, GM_CTL_SELECTION_MSG_HOVER, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_8, param1 != 0);
        break;
    case FRAME_MSG_DRAG_END:
        // The icon that followed the pointer goes with the drag: left
        // behind it would take the next press meant for the frame under it.
        FrameDragDestroyFrame();
        FrameCursorRefresh();
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (e)
            SkillEntryDrag(e, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case GM_CTL_SKILL_ENTRY_MSG_DESELECTED:
        if (e)
            SkillEntryMark(e, GM_CTL_SELECTION_MSG_SELECTED, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_14, false);
        return 1;
    // Entries created with the no-select style keep their normal look even when the list selects
    // them; the selection itself still exists and can be read from the list.
    case GM_CTL_SKILL_ENTRY_MSG_SELECTED:
        if (e && !(hdr->styles & SKILL_ENTRY_ITEM_STYLE_NO_SELECT))
            SkillEntryMark(e, GM_CTL_SELECTION_MSG_SELECTED, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_14, true);
        return 1;
    case GM_CTL_SKILL_ENTRY_MSG_GET_NAME:
        if (TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2)) {
            const wchar_t* name = e ? SkillEntryName(e) : L"";
            out->Set(name, StrLen(name) + 1);
        } else {
            AssertFail("decodedText", __FILE__, __LINE__);
        }
        return 1;
    case GM_CTL_SKILL_ENTRY_MSG_GET_ENTRY:
        // An entry whose creation was refused answers with zeros, which readers treat as no entry.
        if (GmSkillListEntry* out = reinterpret_cast<GmSkillListEntry*>(param2))
            *out = e ? GmSkillListEntry{e->skillId, e->flags} : GmSkillListEntry{};
        else
            AssertFail("entry", __FILE__, __LINE__);
        return 1;
    case GM_CTL_SKILL_ENTRY_MSG_SET_AGENT:
        // Renewing the tip is skipped when the agent is unchanged, as with agent 0 sent to a newly
        // created entry.
        if (e && e->agent != param1) {
            e->agent = (uint32_t)param1;
            SkillEntryRenewTip(e);
        }
        return 1;
    case GM_CTL_SKILL_ENTRY_MSG_SET_VIEW:
        if (e)
            SkillEntrySetView(e, param1);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
