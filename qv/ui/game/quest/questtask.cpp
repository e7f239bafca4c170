// One task line of the quest log: a bullet and a text, grey and struck
// through once completed.  Also the splitting of a decoded task text into
// lines at its "{s}" and "{sc}" markers.
#include "qv/ui/game/quest/questlog.h"

#include <string.h>

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/services/token.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Draws one task line from two children, an optional bullet and a text, and cuts a decoded task
// text into such lines. A line is created from a QuestTaskCreate and later changed by two
// messages, one for its completed state and one for its wording. Measure and OnResized share the
// same arithmetic: the bullet's width is taken off before the text is measured. QuestSplitTasks
// stands apart from the control and uses just the token table.
enum : unsigned {
    QUESTTASK_TEXT_STYLES = 0x300,
    QUESTTASK_FLAGS_DONE = 128,
    QUESTTASK_TOKEN_OPEN = 0,
    QUESTTASK_TOKEN_DONE = 1,
};

// The markers, built at program start and kept for the run.
struct QuestTaskTokenTable {
    CTokenTable table;
    QuestTaskTokenTable() {
        static const TokenTableRow rows[] = {{L"{s}", QUESTTASK_TOKEN_OPEN}, {L"{sc}", QUESTTASK_TOKEN_DONE}};
        // The count must match the rows above. Neither marker is the beginning of the other, since
        // they differ at the third character.
        TokenTableBuild(&table, 2, rows);
    }
};
// The static is constructed on the first call, and later calls return the same table.
const CTokenTable* QuestTaskTokens() {
    static QuestTaskTokenTable s_tokens;
    return &s_tokens.table;
}

class CQuestTask : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnClientInsets(uintptr_t insets) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Measure(const FrameSizeQuery* query);

private:
    void SetCompleted(bool completed);
    unsigned Text() const { return FrameGetChild(m_frameId, QUEST_TASK_CHILD_TEXT); }
    unsigned Bullet() const { return FrameGetChild(m_frameId, QUEST_TASK_CHILD_BULLET); }
};

void CQuestTask::OnCreate(uintptr_t param) {
    // The parameter points at the create pointer, not at the struct itself, hence the extra
    // dereference.
    const QuestTaskCreate* create = param ? *reinterpret_cast<const QuestTaskCreate* const*>(param) : nullptr;
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    FrameCreate(m_frameId, QUESTTASK_TEXT_STYLES, QUEST_TASK_CHILD_TEXT, CtlTextMlProc, nullptr, L"TxtTask");
    if (!FrameTestStyles(m_frameId, QUEST_TASK_STYLE_NO_BULLET))
        FrameCreate(m_frameId, 0, QUEST_TASK_CHILD_BULLET, UiCtlBulletProc, nullptr, L"Bullet");
    // This has to follow the creation of the children: SetCompleted looks them up by code and
    // skips one that is not there.
    SetCompleted(create->completed != 0);
    // With an empty text the line still exists, just without words.
    if (create->codedText && create->codedText[0])
        CtlTextMlSetCodedText(Text(), create->codedText);
}

// Both states are written out in full, so passing false restores the open look of a line that was
// completed.
void CQuestTask::SetCompleted(bool completed) {
    if (unsigned text = Text()) {
        CtlTextMlSetFontColor(text, completed ? QUEST_COLOR_DONE : QUEST_COLOR_TEXT);
        FrameSendMessage(text, CTL_TEXTML_MSG_TEXT_FLAGS, completed ? (unsigned)QUESTTASK_FLAGS_DONE : 0u, 0);
    }
    if (unsigned bullet = Bullet())
        FrameSendMessage(bullet, UI_CTL_BULLET_MSG_SET_STATE, completed ? 1 : 0, 0);
}

void CQuestTask::OnClientInsets(uintptr_t insets) {
    // These two insets of 1 are the 2 that Measure adds to the height. Change both together, or
    // the children get a different height from the one measured.
    if (FrameRectF* r = reinterpret_cast<FrameRectF*>(insets))
        *r = {0, 1, 0, 1};
}

bool CQuestTask::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case QUEST_TASK_MSG_SET_COMPLETED:
        SetCompleted(param1 != 0);
        return true;
    case QUEST_TASK_MSG_SET_TEXT: {
        const wchar_t* coded = reinterpret_cast<const wchar_t*>(param1);
        // The sender must hold back empty texts; the mission details do so before sending.
        if (!coded || !coded[0]) {
            AssertFail("codedText && codedText[0]", __FILE__, __LINE__);
            return true;
        }
        CtlTextMlSetCodedText(Text(), coded);
        // New wording can change the line's height, which moves its neighbours, so the parent is
        // laid out again and not just this line.
        FrameRelayout(FrameGetParentId(m_frameId));
        return true;
    }
    default:
        return false;
    }
}

void CQuestTask::OnResized(uintptr_t record) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record);
    if (!r)
        return;
    // The text starts where the bullet ends: with a bullet 16 wide in a client 200 wide it starts
    // at 16 and gets 184. Without a bullet it starts at 0.
    float left = 0;
    if (unsigned bullet = Bullet()) {
        const FrameSizeF dims = FrameCalcDims(bullet, nullptr);
        const FramePointF pos = {0, r->clientHeight - dims.h};
        FrameSetPlacementEx(bullet, &pos, &dims, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        left = dims.w;
    }
    if (unsigned text = Text()) {
        // The clamp keeps the limit from going negative when the client is narrower than the
        // bullet.
        const FrameSizeF limits = {std::max(0.0f, r->clientWidth - left), r->clientHeight};
        const FrameSizeF dims = FrameCalcDims(text, &limits);
        // The text is centred vertically while the bullet sits at the top edge. A text 28 high in
        // a client of 40 starts at 6.
        const FramePointF pos = {left, (r->clientHeight - dims.h) / 2};
        const FrameSizeF size = {limits.w, dims.h};
        FrameSetPlacementEx(text, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
}

// The text gets the same width limit as in OnResized, so both see the same wrapping. A bullet of
// 16 x 16 and a text of 120 x 30 give 136 x 32.
void CQuestTask::Measure(const FrameSizeQuery* query) {
    float w = 0, h = 0;
    if (unsigned bullet = Bullet()) {
        const FrameSizeF dims = FrameCalcDims(bullet, nullptr);
        w = dims.w;
        h = dims.h;
    }
    if (unsigned text = Text()) {
        const FrameSizeF limits = {std::max(0.0f, query->availWidth - w), query->availHeight};
        const FrameSizeF dims = FrameCalcDims(text, &limits);
        w += dims.w;
        h = std::max(h, dims.h);
    }
    *query->result = {w, h + 2};
}

}  // namespace

// For "{s}Find the key{sc}Open the gate" the first pass steps over "{s}" and stores "Find the key"
// as open; the second steps over "{sc}" and stores "Open the gate" as completed. The third finds
// the end and stops. A null text gives no lines.
std::vector<QuestTaskLine> QuestSplitTasks(const wchar_t* text) {
    std::vector<QuestTaskLine> lines;
    if (!text)
        return lines;
    const CTokenTable* tokens = QuestTaskTokens();
    const wchar_t* cursor = text;
    for (;;) {
        int id = -1;
        const bool marked = TokenTableMatch(tokens, &cursor, &id);
        // The test comes after the marker is consumed, which is why a marker at the very end adds
        // no line.
        if (!*cursor)
            break;
        // The search starts one character on, so each pass takes at least one character and the
        // loop always ends, even when the cursor stands on a brace that opens no marker.
        const wchar_t* next = wcschr(cursor + 1, L'{');
        const wchar_t* end = next ? next : cursor + wcslen(cursor);
        lines.push_back({std::wstring(cursor, end), marked && id == QUESTTASK_TOKEN_DONE});
        cursor = end;
    }
    return lines;
}

int QuestTaskProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && hdr->param && *hdr->param && param1) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q->result) {
            static_cast<CQuestTask*>(static_cast<CUiCtl*>(*hdr->param))->Measure(q);
            return 1;
        }
    }
    return UiCtlInstance<CQuestTask>(hdr, param1, param2);
}
