// Quest list: the selectable list of groups, each created on the first
// entry of its group and dropped with its last one; groups sort by sort
// code, then by decoded title.
#include "qv/ui/game/quest/questlog.h"

#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlframelist.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uictl.h"

namespace {

// Passed unchanged to FrameCreate as the style bits of the frame that holds the groups.
enum : unsigned { QUESTLIST_GROUPS_STYLES = 0x380 };

// Cuts the text at its first NUL, since Count() may take in the terminator and whatever follows
// it. A null Ptr() is swapped for an empty literal, so an array that was never filled gives an
// empty string.
std::wstring QuestListText(const TArray<wchar_t>& text) {
    std::wstring s(text.Ptr() ? text.Ptr() : L"", text.Count());
    const size_t end = s.find(L'\0');
    return end == std::wstring::npos ? s : s.substr(0, end);
}

// Returns 1 when a has the greater sort code, or on equal codes the greater title, and 0
// otherwise, ties included. It is not a three-way result: codes 3 and 1 give 1, codes 1 and 3 give
// 0. Titles are fetched only when the codes tie.
int QuestListGroupOrder(unsigned a, unsigned b) {
    uint32_t sa = 0, sb = 0;
    FrameSendMessage(a, QUEST_GROUP_MSG_GET_SORT_CODE, 0, reinterpret_cast<uintptr_t>(&sa));
    FrameSendMessage(b, QUEST_GROUP_MSG_GET_SORT_CODE, 0, reinterpret_cast<uintptr_t>(&sb));
    if (sa != sb)
        return sa > sb;
    TArray<wchar_t> ta{32}, tb{32};
    FrameSendMessage(a, QUEST_GROUP_MSG_GET_TITLE, 0, reinterpret_cast<uintptr_t>(&ta));
    FrameSendMessage(b, QUEST_GROUP_MSG_GET_TITLE, 0, reinterpret_cast<uintptr_t>(&tb));
    // The two temporary strings live until the whole expression ends, so both c_str() pointers
    // stay valid during StrCmp.
    return StrCmp(QuestListText(ta).c_str(), QuestListText(tb).c_str()) > 0;
}

class CQuestList : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Measure(const FrameSizeQuery* query);

private:
    unsigned Groups() const { return FrameGetChild(m_frameId, QUEST_LIST_CHILD_GROUPS); }
    void Add(const QuestTag& tag);
    void Remove(const QuestTag& tag);
    void Select(const QuestTag& tag);
};

void CQuestList::OnCreate(uintptr_t) {
    if (unsigned groups = FrameCreate(m_frameId, QUESTLIST_GROUPS_STYLES, QUEST_LIST_CHILD_GROUPS,
                                      CtlFrameListSelectableProc, nullptr, L"Groups"))
        CtlFrameListSetSortFunc(groups, QuestListGroupOrder);
}

// The group code doubles as the item code in the frame list, so tags with equal group codes land
// in one group. The entry is sent to the group whether it was just created or already there.
void CQuestList::Add(const QuestTag& tag) {
    uint32_t sortCode = 0, groupCode = 0;
    // QuestGetCodes has already logged the reason when it refuses a tag.
    if (!QuestGetCodes(tag, &sortCode, &groupCode))
        return;
    const unsigned groups = Groups();
    unsigned group = CtlFrameListGetItemFrameId(groups, groupCode);
    if (!group) {
        const std::wstring title = QuestGroupTitle(tag, sortCode);
        // create holds a bare pointer into title, so title must outlive the CtlFrameListAddItem
        // call.
        QuestGroupCreate create = {title.c_str(), sortCode};
        group = CtlFrameListAddItem(groups, 0, groupCode, QuestEntryGroupProc, &create);
    }
    if (group)
        FrameSendMessage(group, QUEST_GROUP_MSG_ADD, reinterpret_cast<uintptr_t>(&tag), 0);
}

// Asks each group in turn instead of computing the group from the tag: QuestGetCodes reads the
// quest's present flags and category, which need not be those the entry was filed under.
void CQuestList::Remove(const QuestTag& tag) {
    const unsigned groups = Groups();
    unsigned frame = 0, code = 0;
    CtlFrameListGetRelativeItem(groups, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
    while (frame) {
        unsigned next = 0, nextCode = 0;
        // The successor is looked up by this item's code, so it has to be read before the item can
        // be removed below.
        CtlFrameListGetRelativeItem(groups, CTL_FRAMELIST_REL_AFTER, code, &next, &nextCode);
        FrameSendMessage(frame, QUEST_GROUP_MSG_REMOVE, reinterpret_cast<uintptr_t>(&tag), 0);
        // Starts at 0, so a group that leaves the question unanswered is kept.
        uint32_t empty = 0;
        FrameSendMessage(frame, QUEST_GROUP_MSG_IS_EMPTY, 0, reinterpret_cast<uintptr_t>(&empty));
        if (empty)
            FrameSendMessage(groups, CTL_FRAMELIST_MSG_REMOVE, code, 0);
        frame = next;
        code = nextCode;
    }
}

// A tag of type none clears the selection. A tag without a group leaves the selection as it was.
void CQuestList::Select(const QuestTag& tag) {
    const unsigned groups = Groups();
    if (tag.questType == QUEST_TYPE_NONE) {
        CtlFrameListClearSelection(groups);
        return;
    }
    uint32_t sortCode = 0, groupCode = 0;
    if (!QuestGetCodes(tag, &sortCode, &groupCode))
        return;
    const unsigned group = CtlFrameListGetItemFrameId(groups, groupCode);
    if (!group) {
        LogMsg(LOG_SEVERITY_WARNING, "GmQuest: no group holds the entry (%u, %u)", tag.questType, tag.challengeCode);
        return;
    }
    FrameSendMessage(group, QUEST_GROUP_MSG_SELECT, reinterpret_cast<uintptr_t>(&tag), 0);
}

// Notifications arrive nested: the frame list's record carries the group's own record in param1,
// and that one carries the tag pointer. The tag pointer is passed up unchanged, so the log window
// must read it during the call.
void CQuestList::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n || n->childId != QUEST_LIST_CHILD_GROUPS || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->param1)
        return;
    const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
    switch (item->notifyId) {
    case QUEST_GROUP_NOTIFY_ENTRY_DESELECTED:
        if (item->param1)
            FrameNotify(m_frameId, QUEST_LIST_NOTIFY_DESELECTED, item->param1, 0);
        break;
    case QUEST_GROUP_NOTIFY_ENTRY_SELECTED:
        if (item->param1)
            FrameNotify(m_frameId, QUEST_LIST_NOTIFY_SELECTED, item->param1, 0);
        break;
    // The sort function compares decoded titles, so a title that arrives late can change the
    // group's place. The group's child id serves as its item code.
    case QUEST_GROUP_NOTIFY_TITLE_DECODED:
        FrameSendMessage(Groups(), CTL_FRAMELIST_MSG_REPLACE, FrameGetChildId(item->frameId), 0);
        break;
    default:
        break;
    }
}

// Returns true for the list's own messages even when a null tag made it do nothing. Input tags
// come in param1, the output tag in param2.
bool CQuestList::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case QUEST_LIST_MSG_ADD:
        if (param1)
            Add(*reinterpret_cast<const QuestTag*>(param1));
        return true;
    case QUEST_LIST_MSG_GET_SELECTED: {
        QuestTag* out = reinterpret_cast<QuestTag*>(param2);
        if (!out) {
            AssertFail("questTag", __FILE__, __LINE__);
            return true;
        }
        *out = {QUEST_TYPE_NONE, QUEST_CODE_NONE};
        // The selection has two levels: the frame list knows the selected group, and that group
        // knows the entry. If either step finds nothing, the caller gets the none tag stored
        // above.
        unsigned code = 0;
        if (CtlFrameListGetSelection(Groups(), &code))
            if (unsigned group = CtlFrameListGetItemFrameId(Groups(), code))
                FrameSendMessage(group, QUEST_GROUP_MSG_GET_SELECTED, 0, reinterpret_cast<uintptr_t>(out));
        return true;
    }
    case QUEST_LIST_MSG_REMOVE:
        if (param1)
            Remove(*reinterpret_cast<const QuestTag*>(param1));
        return true;
    case QUEST_LIST_MSG_SELECT:
        if (param1)
            Select(*reinterpret_cast<const QuestTag*>(param1));
        return true;
    default:
        return false;
    }
}

void CQuestList::Measure(const FrameSizeQuery* query) {
    const FrameSizeF limits = {query->availWidth, query->availHeight};
    *query->result = FrameCalcDims(Groups(), &limits);
}

}  // namespace

// The size query is answered here, before UiCtlInstance, and only once an instance exists. The
// stored pointer is cast to CUiCtl first and then down to CQuestList, because a void pointer must
// go back to the type it was stored as.
int QuestListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && hdr->param && *hdr->param && param1) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q->result) {
            static_cast<CQuestList*>(static_cast<CUiCtl*>(*hdr->param))->Measure(q);
            return 1;
        }
    }
    return UiCtlInstance<CQuestList>(hdr, param1, param2);
}
