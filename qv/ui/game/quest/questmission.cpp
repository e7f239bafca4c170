// Details of the current mission: one task line per objective, completed
// and re-worded as the character client reports.
#include "qv/ui/game/quest/questlog.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framerect.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Shows the current mission's objectives as a list of task lines inside a view. OnCreate builds
// the view and its list, fills the list from the character client's keyed texts and then registers
// for three client messages. OnClassMessage turns those messages into a new line, a completed mark
// or new wording. A keyed text's id doubles as its line's item code, which is how a later message
// finds its line. The class keeps no copy of the objectives.
enum : unsigned {
    QUESTMISSION_VIEW_STYLES = 0,
    // The keyed text's value: bit 0 a bulleted line, bit 1 completed.
    QUESTMISSION_FLAG_BULLET = 0x1,
    QUESTMISSION_FLAG_DONE = CHAR_KEYED_TEXT_FLAGGED,
};

class CQuestMissionDetails : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Measure(const FrameSizeQuery* query);

private:
    unsigned List() const;
    void AddLine(uint32_t id, const wchar_t* text, uint32_t flags);
};

// The list is the view's page and not a direct child, so it is asked of the view at each use. The
// result is 0 while there is no view.
unsigned CQuestMissionDetails::List() const {
    unsigned page = 0;
    if (unsigned view = FrameGetChild(m_frameId, QUEST_MISSION_CHILD_VIEW))
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, reinterpret_cast<uintptr_t>(&page));
    return page;
}

// An objective's text is the server's keyed text: one that is not a coded
// string shows as a line without words.
const wchar_t* QuestObjectiveText(uint32_t id, const wchar_t* text) {
    // A null or empty text passes without a log entry. The result is never null, which lets
    // callers test its first character directly.
    if (text && text[0] && !TextValidateCoded(text)) {
        LogMsg(LOG_SEVERITY_WARNING, "Quest log: objective %u's text is not a coded string", id);
        return L"";
    }
    return text ? text : L"";
}

// An id that already has a line is left as it is, so a repeated "added" message neither doubles
// the line nor changes it.
void CQuestMissionDetails::AddLine(uint32_t id, const wchar_t* text, uint32_t flags) {
    const unsigned list = List();
    if (!list || CtlFrameListGetItemFrameId(list, id))
        return;
    // A value with both bits set gives a bulleted, completed line; 0 gives an open line without a
    // bullet. The struct lives only for this call: the task line reads it while being created and
    // keeps no pointer to it.
    QuestTaskCreate create = {QuestObjectiveText(id, text), (flags & QUESTMISSION_FLAG_DONE) ? 1u : 0u};
    CtlFrameListAddItem(list, (flags & QUESTMISSION_FLAG_BULLET) ? 0u : (unsigned)QUEST_TASK_STYLE_NO_BULLET, id, QuestTaskProc,
                        &create);
    FrameRelayout(m_frameId);
}

void CQuestMissionDetails::OnCreate(uintptr_t) {
    CtlViewCreate list = {0, CtlFrameListProc, nullptr};
    FrameCreate(m_frameId, QUESTMISSION_VIEW_STYLES, QUEST_MISSION_CHILD_VIEW, UiCtlViewProc, &list, L"Objectives");
    unsigned cursor = 0;
    // The cursor carries the position from one call to the next, so it must start at 0 and stay
    // untouched in between.
    for (uint32_t id = CharCliEnumKeyedTexts(&cursor); id != QUEST_CODE_NONE; id = CharCliEnumKeyedTexts(&cursor)) {
        // The preset empty text and zero value give AddLine defined input even if the query fills
        // in nothing.
        CharValueTextOut objective = {L"", 0};
        CharCliGetKeyedText(id, &objective);
        AddLine(id, objective.text, objective.value);
    }
    FrameRegisterMessage(m_frameId, CHAR_UI_KEYED_TEXT_ADDED);
    FrameRegisterMessage(m_frameId, CHAR_UI_KEYED_TEXT_FLAGGED);
    FrameRegisterMessage(m_frameId, CHAR_UI_KEYED_TEXT_SET);
}

bool CQuestMissionDetails::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case QUEST_DETAILS_MSG_GET_TAG:
        // A mission entry has no challenge code, so its tag is this constant pair.
        if (param2)
            *reinterpret_cast<QuestTag*>(param2) = {QUEST_TYPE_MISSION, QUEST_CODE_NONE};
        return true;
    case CHAR_UI_KEYED_TEXT_ADDED:
        if (const CharUiKeyedText* k = reinterpret_cast<const CharUiKeyedText*>(param1))
            AddLine(k->key, k->text, k->value);
        return false;
    case CHAR_UI_KEYED_TEXT_FLAGGED:
        // This message only ever completes a line; nothing here reopens one. A key without a line
        // is ignored.
        if (const uint32_t* key = reinterpret_cast<const uint32_t*>(param1))
            if (unsigned line = CtlFrameListGetItemFrameId(List(), *key))
                FrameSendMessage(line, QUEST_TASK_MSG_SET_COMPLETED, 1, 0);
        return false;
    case CHAR_UI_KEYED_TEXT_SET:
        if (const uint32_t* key = reinterpret_cast<const uint32_t*>(param1))
            if (unsigned line = CtlFrameListGetItemFrameId(List(), *key)) {
                // The message brings just the key, so the new wording is fetched from the client.
                CharValueTextOut objective = {L"", 0};
                CharCliGetKeyedText(*key, &objective);
                const wchar_t* text = QuestObjectiveText(*key, objective.text);
                // An empty text is held back because the task line asserts on one; the line then
                // keeps its old words.
                if (text[0])
                    FrameSendMessage(line, QUEST_TASK_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(text), 0);
            }
        return false;
    default:
        return false;
    }
}

void CQuestMissionDetails::OnResized(uintptr_t record) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record);
    const unsigned view = FrameGetChild(m_frameId, QUEST_MISSION_CHILD_VIEW);
    if (!r || !view)
        return;
    const FrameSizeF limits = {r->clientWidth, r->clientHeight};
    const FrameSizeF dims = FrameCalcDims(view, &limits);
    // Y grows upward, so this offset hangs the view from the top edge: a client height of 300 and
    // a content height of 120 give 180. Content 400 high gives -100 and runs out past the bottom.
    const FramePointF pos = {0, r->clientHeight - dims.h};
    const FrameSizeF size = {r->clientWidth, dims.h};
    FrameSetPlacementEx(view, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

void CQuestMissionDetails::Measure(const FrameSizeQuery* query) {
    const unsigned view = FrameGetChild(m_frameId, QUEST_MISSION_CHILD_VIEW);
    const FrameSizeF limits = {query->availWidth, query->availHeight};
    *query->result = view ? FrameCalcDims(view, &limits) : FrameSizeF{0, 0};
}

}  // namespace

int QuestMissionDetailsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The size query needs the typed object, so it is answered here and not in the shared
    // dispatcher. Before creation the slot is empty and the query falls through. The cast goes by
    // way of CUiCtl because that is the pointer type taken from the slot.
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && hdr->param && *hdr->param && param1) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q->result) {
            static_cast<CQuestMissionDetails*>(static_cast<CUiCtl*>(*hdr->param))->Measure(q);
            return 1;
        }
    }
    return UiCtlInstance<CQuestMissionDetails>(hdr, param1, param2);
}
