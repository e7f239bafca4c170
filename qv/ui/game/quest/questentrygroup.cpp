// One group of the quest log: a collapsible header over a selectable list
// of entries, guides first, then by decoded name.  Its open state lives in
// the program-wide table under its coded title.
#include "qv/ui/game/quest/questlog.h"

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlframelist.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Keeps one titled group of entries: it adds, removes, selects and sorts them, and opens or closes
// the list under its header. Requests from the parent arrive as class messages, and the entry list
// is the only store of which entries exist and which is selected. News from the header and the
// list comes in through OnChildNotify and is passed up as the group's own notifications. Whether
// the list frame is shown is the open state that measuring and placing go by, so it has to be
// changed before a relayout.
enum : unsigned {
    QUESTGROUP_HEADER_STYLES = 0x300,
    QUESTGROUP_ENTRIES_STYLES = 0x300,
};

// Cuts the text at its first zero, whether or not the array holds one: the characters A, b, 0, x
// give "Ab", and A, b alone give "Ab" too. Without the cut, a counted terminator would become part
// of the string.
std::wstring QuestGroupText(const TArray<wchar_t>& text) {
    std::wstring s(text.Ptr() ? text.Ptr() : L"", text.Count());
    const size_t end = s.find(L'\0');
    return end == std::wstring::npos ? s : s.substr(0, end);
}

// Nonzero means that a belongs after b. A plain quest against a guide gives 1, a guide against a
// plain quest 0, and the names are fetched only when both are of the same kind. Equal names give 0
// in either direction.
int QuestEntryOrder(unsigned a, unsigned b) {
    uint32_t ga = 0, gb = 0;
    FrameSendMessage(a, QUEST_ENTRY_MSG_IS_GUIDE, 0, reinterpret_cast<uintptr_t>(&ga));
    FrameSendMessage(b, QUEST_ENTRY_MSG_IS_GUIDE, 0, reinterpret_cast<uintptr_t>(&gb));
    if ((ga != 0) != (gb != 0))
        return gb != 0;
    TArray<wchar_t> na{32}, nb{32};
    FrameSendMessage(a, QUEST_ENTRY_MSG_GET_NAME, 0, reinterpret_cast<uintptr_t>(&na));
    FrameSendMessage(b, QUEST_ENTRY_MSG_GET_NAME, 0, reinterpret_cast<uintptr_t>(&nb));
    return StrCmp(QuestGroupText(na).c_str(), QuestGroupText(nb).c_str()) > 0;
}

class CQuestEntryGroup : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Measure(const FrameSizeQuery* query);

    // The coded title serves twice: as the header's text and as the key of the stored open state.
    std::wstring m_title;
    // Only kept for the parent to ask for; the group's own sorting does not use it.
    uint32_t m_sortCode = 0;

private:
    unsigned Header() const { return FrameGetChild(m_frameId, QUEST_GROUP_CHILD_HEADER); }
    unsigned Entries() const { return FrameGetChild(m_frameId, QUEST_GROUP_CHILD_ENTRIES); }
    QuestTag SelectedTag() const;
    void Relayout();
};

// An empty selection is reported as a tag of QUEST_TYPE_NONE.
QuestTag CQuestEntryGroup::SelectedTag() const {
    unsigned code = 0;
    if (CtlFrameListGetSelection(Entries(), &code))
        return QuestTagOfEntryCode(code);
    return {QUEST_TYPE_NONE, QUEST_CODE_NONE};
}

void CQuestEntryGroup::OnCreate(uintptr_t param) {
    const QuestGroupCreate* create = param ? *reinterpret_cast<const QuestGroupCreate* const*>(param) : nullptr;
    if (!create || !create->codedTitle) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // The title is stored before the header is created, because the header is given a pointer into
    // this member and not into the caller's text.
    m_title = create->codedTitle;
    m_sortCode = create->sortCode;
    const unsigned header = FrameCreate(m_frameId, QUESTGROUP_HEADER_STYLES, QUEST_GROUP_CHILD_HEADER,
                                        UiCtlGroupHeaderProc, const_cast<wchar_t*>(m_title.c_str()), L"Header");
    const unsigned entries = FrameCreate(m_frameId, QUESTGROUP_ENTRIES_STYLES, QUEST_GROUP_CHILD_ENTRIES,
                                         CtlFrameListSelectableProc, nullptr, L"Entries");
    // Set while the list is still empty, since entries come only later through
    // QUEST_GROUP_MSG_ADD.
    if (entries)
        CtlFrameListSetSortFunc(entries, QuestEntryOrder);
    // The remembered state is applied to both children, so that the header's mark and the
    // visibility of the list start out in agreement.
    const bool open = QuestGroupStateGet(m_title);
    if (header)
        FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, open ? 1 : 0, 0);
    if (entries)
        FrameShow(entries, open ? 1 : 0);
}

// The parent is laid out as well, because a change in this group's height moves whatever shares
// the space with it.
void CQuestEntryGroup::Relayout() {
    FrameInvalidate(m_frameId);
    FrameRelayout(m_frameId);
    if (unsigned parent = FrameGetParentId(m_frameId))
        FrameRelayout(parent);
}

void CQuestEntryGroup::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId == QUEST_GROUP_CHILD_HEADER) {
        if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
            const bool open = n->param1 != 0;
            // The list is shown or hidden before the relayout, since Measure and OnResized skip a
            // hidden list.
            FrameShow(Entries(), open ? 1 : 0);
            Relayout();
            QuestGroupStateSet(m_title, open);
        } else if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_DECODED && n->param1 == 0) {
            FrameNotify(m_frameId, QUEST_GROUP_NOTIFY_TITLE_DECODED, 0, 0);
        }
        return;
    }
    if (n->childId != QUEST_GROUP_CHILD_ENTRIES)
        return;
    switch (n->notifyId) {
    case CTL_FRAMELIST_NOTIFY_ITEM:
        // The list wraps the entry's notification: param1 points to a second record, that of the
        // entry itself. A name decoded after the entry was added can change its place in the
        // order, so the list is told to place that item again.
        if (const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1))
            if (item->notifyId == QUEST_ENTRY_NOTIFY_NAME_DECODED)
                FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_REPLACE, FrameGetChildId(item->frameId), 0);
        break;
    case CTL_FRAMELIST_NOTIFY_DESELECTED: {
        // The tag is a local passed by address, so a receiver that wants to keep it must copy it
        // during the notification.
        const QuestTag tag = QuestTagOfEntryCode((uint32_t)n->param1);
        FrameNotify(m_frameId, QUEST_GROUP_NOTIFY_ENTRY_DESELECTED, reinterpret_cast<uintptr_t>(&tag), 0);
        break;
    }
    case CTL_FRAMELIST_NOTIFY_SELECTED: {
        const QuestTag tag = QuestTagOfEntryCode((uint32_t)n->param1);
        // The frame id is copied first because a receiver may destroy this group during the first
        // notification; after that the member may no longer be read. The group's selection is
        // announced before the entry's.
        const unsigned frame = m_frameId;
        FrameNotify(frame, QUEST_GROUP_NOTIFY_SELECTED, 0, 0);
        if (FrameIsValid(frame))
            FrameNotify(frame, QUEST_GROUP_NOTIFY_ENTRY_SELECTED, reinterpret_cast<uintptr_t>(&tag), 0);
        break;
    }
    default:
        break;
    }
}

bool CQuestEntryGroup::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case QUEST_GROUP_MSG_CLEAR_SELECTION:
        CtlFrameListClearSelection(Entries());
        return true;
    case QUEST_GROUP_MSG_SELECT_FIRST: {
        unsigned code = 0;
        // An existing selection is kept, so the first entry is chosen only when there is none. In
        // an empty list first stays 0 and nothing is selected.
        if (CtlFrameListGetSelection(Entries(), &code))
            return true;
        unsigned first = 0, firstCode = 0;
        CtlFrameListGetRelativeItem(Entries(), CTL_FRAMELIST_REL_FIRST, 0, &first, &firstCode);
        if (first) {
            FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_SELECT, firstCode, 0);
        }
        return true;
    }
    case QUEST_GROUP_MSG_ADD:
        if (const QuestTag* tag = reinterpret_cast<const QuestTag*>(param1)) {
            const uint32_t code = QuestEntryCode(*tag);
            // A tag already in the list is left as it is, with no second entry and no relayout.
            if (CtlFrameListGetItemFrameId(Entries(), code))
                return true;
            // The entry gets the address of a local copy, which is enough because its OnCreate
            // takes the code out of the tag at once. Any type other than a challenge becomes a
            // mission entry.
            QuestTag param = *tag;
            CtlFrameListAddItem(Entries(), 0, code,
                                tag->questType == QUEST_TYPE_CHALLENGE ? QuestChallengeEntryProc
                                                                       : QuestMissionEntryProc,
                                &param);
            Relayout();
        }
        return true;
    case QUEST_GROUP_MSG_IS_EMPTY:
        if (!param2) {
            AssertFail("isEmpty", __FILE__, __LINE__);
            return true;
        }
        *reinterpret_cast<uint32_t*>(param2) = CtlFrameListIsEmpty(Entries()) ? 1 : 0;
        return true;
    case QUEST_GROUP_MSG_GET_TITLE:
        if (!param2) {
            AssertFail("decodedNameText", __FILE__, __LINE__);
            return true;
        }
        // The caller's array goes straight to the header, which fills in the name.
        FrameSendMessage(Header(), UI_CTL_GROUP_HEADER_MSG_GET_NAME, 0, param2);
        return true;
    case QUEST_GROUP_MSG_GET_SELECTED:
        if (param2)
            *reinterpret_cast<QuestTag*>(param2) = SelectedTag();
        return true;
    case QUEST_GROUP_MSG_GET_SORT_CODE:
        if (!param2) {
            AssertFail("sortCode", __FILE__, __LINE__);
            return true;
        }
        *reinterpret_cast<uint32_t*>(param2) = m_sortCode;
        return true;
    case QUEST_GROUP_MSG_REMOVE:
        if (const QuestTag* tag = reinterpret_cast<const QuestTag*>(param1)) {
            const uint32_t code = QuestEntryCode(*tag);
            // An unknown tag changes nothing and costs no relayout.
            if (CtlFrameListGetItemFrameId(Entries(), code)) {
                FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_REMOVE, code, 0);
                Relayout();
            }
        }
        return true;
    case QUEST_GROUP_MSG_SELECT:
        if (const QuestTag* tag = reinterpret_cast<const QuestTag*>(param1)) {
            // Selecting sends notifications that may end this group, so the id is kept outside the
            // object and checked before use.
            const unsigned frame = m_frameId;
            FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_SELECT, QuestEntryCode(*tag), 0);
            if (FrameIsValid(frame))
                FrameNotify(frame, QUEST_GROUP_NOTIFY_SELECTED, 0, 0);
        }
        return true;
    default:
        return false;
    }
}

void CQuestEntryGroup::OnResized(uintptr_t record) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record);
    if (!r)
        return;
    const float W = r->clientWidth, H = r->clientHeight;
    // The header takes its measured height at the top and the list all that remains. With a height
    // of 100 and a header of 20, the header sits at 80 and the list fills 0 to 80.
    float top = H;
    if (unsigned header = Header()) {
        const FrameSizeF limits = {W, H};
        const FrameSizeF dims = FrameCalcDims(header, &limits);
        top -= dims.h;
        const FramePointF pos = {0, top};
        const FrameSizeF size = {W, dims.h};
        FrameSetPlacementEx(header, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    if (unsigned entries = Entries())
        if (FrameIsShown(entries)) {
            const FramePointF pos = {0, 0};
            // A client area lower than the header would give a negative height, such as 15 - 20 =
            // -5; the list then gets 0.
            const FrameSizeF size = {W, std::max(0.0f, top)};
            FrameSetPlacementEx(entries, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        }
}

// A closed group is as high as its header: with a header of 20 and entries of 60 it asks for 80
// when open and 20 when closed.
void CQuestEntryGroup::Measure(const FrameSizeQuery* query) {
    const FrameSizeF limits = {query->availWidth, query->availHeight};
    float h = 0;
    if (unsigned header = Header())
        h += FrameCalcDims(header, &limits).h;
    if (unsigned entries = Entries())
        if (FrameIsShown(entries))
            h += FrameCalcDims(entries, &limits).h;
    *query->result = {query->availWidth, h};
}

}  // namespace

int QuestEntryGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Before an instance is stored there is nothing to measure, and the query falls through to the
    // common dispatch.
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && hdr->param && *hdr->param && param1) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q->result) {
            static_cast<CQuestEntryGroup*>(static_cast<CUiCtl*>(*hdr->param))->Measure(q);
            return 1;
        }
    }
    return UiCtlInstance<CQuestEntryGroup>(hdr, param1, param2);
}
