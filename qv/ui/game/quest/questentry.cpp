// Entries of the quest log: the base procedure (selection highlight behind
// the name, press and hover, colours) and its two subclasses, a quest and
// the current mission.  The base asks the subclass for the tag, the coded
// name and the guide flag with class messages.
#include "qv/ui/game/quest/questlog.h"

#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/uictl.h"

namespace {

// Draws and runs one row of the log, with the common behaviour in QuestEntryProc and the content
// in two small classes. The base sends its questions to its own frame, so they enter at the
// subclass, which fills in the tag, the coded name or the guide flag. On creation and on each
// refresh the coded name goes to the text child; once that has decoded it, the row lays itself out
// again and tells its parent. The base keeps no state of its own: what lasts is in the child
// frames and in the quest entry's code.
enum : unsigned {
    QUESTENTRY_SELECTION_STYLES = FRAME_STYLE_FILL_PARENT,
    QUESTENTRY_NAME_STYLES = 0x2000,
    QUESTENTRY_NAME_FLAGS = 64,
    QUESTENTRY_PAD = 2,
};

const wchar_t QUESTENTRY_FORM[] = L"GmQuestLog-Entry";

unsigned QuestEntryName(unsigned frame) { return FrameGetChild(frame, QUEST_ENTRY_CHILD_NAME); }

// Asks the subclass for the name by a message to the same frame, then passes it to the text child.
void QuestEntryRefresh(unsigned frame) {
    TArray<wchar_t> coded{32};
    FrameSendMessage(frame, QUEST_ENTRY_MSG_GET_CODED_NAME, 0, reinterpret_cast<uintptr_t>(&coded));
    const unsigned name = QuestEntryName(frame);
    if (!name)
        return;
    // The subclasses append characters without a terminator, so it is added here. It also makes an
    // empty answer a valid empty string.
    coded.Add(0);
    CtlTextMlSetCodedText(name, coded.Ptr());
    FrameSendMessage(name, CTL_TEXTML_MSG_TEXT_FLAGS, 0, 0);
}

// Highlight and text colour change together here, and a missing child is skipped. Hover goes to
// the highlight by a separate message and leaves the colour alone.
void QuestEntrySelect(unsigned frame, bool selected) {
    if (unsigned selection = FrameGetChild(frame, QUEST_ENTRY_CHILD_SELECTION))
        FrameSendMessage(selection, GM_CTL_SELECTION_MSG_SELECTED, selected ? 1 : 0, 0);
    if (unsigned name = QuestEntryName(frame))
        CtlTextMlSetFontColor(name, selected ? QUEST_COLOR_SELECTED : QUEST_COLOR_TEXT);
}

// ---- the quest entry ----

class CQuestChallengeEntry : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    // The only thing an entry remembers. Name and flags are read from the client's record at each
    // question, so a refresh shows their current values.
    uint32_t m_code = QUEST_CODE_NONE;
};

// Both refusals return before the code is set and before the registration, leaving an entry with
// QUEST_CODE_NONE that no announcement refreshes.
void CQuestChallengeEntry::OnCreate(uintptr_t param) {
    const QuestTag* tag = param ? *reinterpret_cast<const QuestTag* const*>(param) : nullptr;
    if (!tag) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    if (tag->questType != QUEST_TYPE_CHALLENGE) {
        AssertFail("QUEST_TYPE_CHALLENGE == questTag.questType", __FILE__, __LINE__);
        return;
    }
    m_code = tag->challengeCode;
    FrameRegisterMessage(m_frameId, CHAR_UI_CHALLENGE_POSITION);
}

// Returning true for the three questions keeps them from the base, which asserts when one of them
// gets that far.
bool CQuestChallengeEntry::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case QUEST_ENTRY_MSG_GET_TAG:
        if (param2)
            *reinterpret_cast<QuestTag*>(param2) = {QUEST_TYPE_CHALLENGE, m_code};
        return true;
    case QUEST_ENTRY_MSG_GET_CODED_NAME: {
        TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2);
        if (!out) {
            AssertFail("codedName", __FILE__, __LINE__);
            return true;
        }
        // The character client's record: the category first, then the name.
        CharChallengeOut quest = {L"", L"", 0};
        // The record is preset to empty strings and no flags, so a lookup that writes nothing
        // yields an empty name, no format and no guide mark.
        CharCliGetChallenge(m_code, &quest);
        const wchar_t* name = QuestServerText(quest.description, m_code, "name");
        // Only a null gets the replacement text; an empty name stays empty.
        if (!name)
            name = TextEncodeId(QUEST_STR_NO_DESCRIPTION);
        const wchar_t* coded = name;
        // The flag wraps the name in a format string, with the name as its coded parameter;
        // without the flag the name is used as it is.
        if (quest.flags & QUEST_FLAG_NAME_FORMAT)
            coded = TextEncodeIdArgs(QUEST_STR_NAME_FORMAT, (unsigned)TEXT_PARAM_CODED1, name, 0u);
        out->Clear();
        // Copying into the caller's array leaves it independent of the buffers the text came from.
        // The test of the pointer covers a null from the encoding call, which gives an empty
        // array.
        for (const wchar_t* c = coded; c && *c; ++c)
            out->Add(*c);
        return true;
    }
    case QUEST_ENTRY_MSG_GET_GUIDE: {
        if (!param2) {
            AssertFail("isGuide", __FILE__, __LINE__);
            return true;
        }
        CharChallengeOut quest = {L"", L"", 0};
        CharCliGetChallenge(m_code, &quest);
        *reinterpret_cast<uint32_t*>(param2) = (quest.flags & QUEST_FLAG_GUIDE) ? 1 : 0;
        return true;
    }
    case CHAR_UI_CHALLENGE_POSITION:
        // Only the entry of the announced quest reacts. The refresh is sent to its own frame and
        // is carried out by QuestEntryProc.
        if (const CharUiChallenge* c = reinterpret_cast<const CharUiChallenge*>(param1))
            if (c->challengeId == m_code)
                FrameSendMessage(m_frameId, QUEST_ENTRY_MSG_REFRESH, 0, 0);
        return false;
    default:
        return false;
    }
}

// ---- the mission entry ----

class CQuestMissionEntry : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
};

// There is nothing to store or register: the mission's tag, name and guide answer are all fixed,
// so a wrong tag is only asserted.
void CQuestMissionEntry::OnCreate(uintptr_t param) {
    const QuestTag* tag = param ? *reinterpret_cast<const QuestTag* const*>(param) : nullptr;
    if (!tag || tag->questType != QUEST_TYPE_MISSION)
        AssertFail("QUEST_TYPE_MISSION == questTag.questType", __FILE__, __LINE__);
}

bool CQuestMissionEntry::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2) {
    switch (hdr->msgId) {
    case QUEST_ENTRY_MSG_GET_TAG:
        if (param2)
            *reinterpret_cast<QuestTag*>(param2) = {QUEST_TYPE_MISSION, QUEST_CODE_NONE};
        return true;
    case QUEST_ENTRY_MSG_GET_CODED_NAME:
        if (TArray<wchar_t>* out = reinterpret_cast<TArray<wchar_t>*>(param2)) {
            out->Clear();
            for (const wchar_t* c = TextEncodeId(QUEST_STR_MISSION_ENTRY); *c; ++c)
                out->Add(*c);
        }
        return true;
    case QUEST_ENTRY_MSG_GET_GUIDE:
        // Never a guide, so the group's order puts quests marked as guides ahead of the mission.
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = 0;
        return true;
    default:
        return false;
    }
}

}  // namespace

int QuestEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
    // This procedure is the base that both subclasses name in their answer, and it names no
    // further one.
    case FRAME_MSG_CLASS_QUERY:
        return 0;
    case FRAME_MSG_CREATE: {
        // The default handling runs before the children are made, and its result is what the
        // creation returns.
        const int result = FrameDefProc(hdr, param1, param2);
        if (unsigned selection = FrameCreate(frame, QUESTENTRY_SELECTION_STYLES, QUEST_ENTRY_CHILD_SELECTION,
                                             GmCtlSelectionProc, nullptr, L"Selection"))
            FrameSetLayer(selection, -1);
        if (unsigned name = FrameCreate(frame, QUESTENTRY_NAME_STYLES, QUEST_ENTRY_CHILD_NAME, CtlTextMlProc, nullptr,
                                        L"TxtName")) {
            // The text gives up its mouse flags and the row takes the initial ones below, so that
            // a press or hover over the name counts for the row.
            FrameSetMouseFlags(name, 0, 0xFFFFFFFFu);
            // These flags last until the first refresh, which sets them to 0 after giving the
            // child its text.
            FrameSendMessage(name, CTL_TEXTML_MSG_TEXT_FLAGS, QUESTENTRY_NAME_FLAGS, 0);
            CtlTextMlSetFontColor(name, QUEST_COLOR_TEXT);
        }
        FrameSetMouseFlags(frame, FRAME_MOUSE_FLAGS_INITIAL, 0);
        FrameApplyForm(frame, QUESTENTRY_FORM);
        return result;
    }
    // The name is fetched at this later message because the text child must exist and the subclass
    // must have taken its code in OnCreate. A creation goes on to the default procedure, while a
    // refresh is the log's own message and ends here.
    case FRAME_MSG_CREATED:
    case QUEST_ENTRY_MSG_REFRESH:
        QuestEntryRefresh(frame);
        if (hdr->msgId == QUEST_ENTRY_MSG_REFRESH)
            return 0;
        break;
    // The row only reports the press of button 0; it does not mark itself, which waits for
    // QUEST_ENTRY_MSG_SELECTED. Other buttons are swallowed without a notification.
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (r->button == 0)
                FrameNotify(frame, QUEST_ENTRY_NOTIFY_PRESSED, 0, 0);
        return 1;
    case FRAME_MSG_MOUSE_OVER:
        if (unsigned selection = FrameGetChild(frame, QUEST_ENTRY_CHILD_SELECTION))
            FrameSendMessage(selection, GM_CTL_SELECTION_MSG_HOVER, param1, 0);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->childId == QUEST_ENTRY_CHILD_NAME && n->notifyId == CTL_TEXTML_NOTIFY_DECODED && n->param1 == 0) {
                // The row's height is the name's: a name that arrives after
                // the list was laid out (its strings still loading, another
                // language) measures the row again, and with it its list
                // and group.
                FrameRelayout(frame);
                // The layout can run other frames' code, so the row may be gone by now and is
                // checked before it notifies.
                if (FrameIsValid(frame))
                    FrameNotify(frame, QUEST_ENTRY_NOTIFY_NAME_DECODED, 0, 0);
            }
        return 1;
    case QUEST_ENTRY_MSG_DESELECTED:
        QuestEntrySelect(frame, false);
        return 0;
    case QUEST_ENTRY_MSG_SELECTED:
        QuestEntrySelect(frame, true);
        return 0;
    // The outside question, used by the group's sort, is turned into the one for the subclass. The
    // preset 0 makes an entry that gives no answer count as no guide.
    case QUEST_ENTRY_MSG_IS_GUIDE: {
        uint32_t guide = 0;
        FrameSendMessage(frame, QUEST_ENTRY_MSG_GET_GUIDE, 0, reinterpret_cast<uintptr_t>(&guide));
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = guide;
        return 0;
    }
    case QUEST_ENTRY_MSG_GET_NAME:
        if (!param2) {
            AssertFail("decodedName", __FILE__, __LINE__);
            return 0;
        }
        // This is the text child's own text, not the coded name from the record, which makes it
        // fit for sorting by what the player reads.
        if (unsigned name = QuestEntryName(frame))
            CtlTextMlGetText(name, reinterpret_cast<TArray<wchar_t>*>(param2));
        return 0;
    case QUEST_ENTRY_MSG_GET_TAG:
    case QUEST_ENTRY_MSG_GET_CODED_NAME:
    case QUEST_ENTRY_MSG_GET_GUIDE:
        AssertFail("Must be handled by a subclass.", __FILE__, __LINE__);
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (unsigned name = QuestEntryName(frame)) {
                const FrameSizeF limits = {r->clientWidth - 2 * QUESTENTRY_PAD, r->clientHeight};
                // The name is centred by height inside a side margin. In a row of 200 by 24 a name
                // 16 high gets a width of 196 and the position 2, 4.
                const FrameSizeF dims = FrameCalcDims(name, &limits);
                const FramePointF pos = {(float)QUESTENTRY_PAD, (r->clientHeight - dims.h) / 2};
                const FrameSizeF size = {limits.w, dims.h};
                FrameSetPlacementEx(name, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                const FrameSizeF limits = {q->availWidth - 2 * QUESTENTRY_PAD, q->availHeight};
                const unsigned name = QuestEntryName(frame);
                // Uses the same narrowed width as the placement above, so that lines wrap alike in
                // both. A name 16 high makes a row of 20; without a name child the row is 4 high.
                const float h = name ? FrameCalcDims(name, &limits).h : 0;
                *q->result = {q->availWidth, h + 2 * QUESTENTRY_PAD};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The class query is answered before any instance is involved. It names QuestEntryProc as the
// base, which supplies the children, mouse handling and layout that this class lacks.
int QuestChallengeEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, QuestEntryProc);
        return 0;
    }
    return UiCtlInstance<CQuestChallengeEntry>(hdr, param1, param2);
}

// Same chaining as the quest entry, with the mission's class on top.
int QuestMissionEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, QuestEntryProc);
        return 0;
    }
    return UiCtlInstance<CQuestMissionEntry>(hdr, param1, param2);
}
