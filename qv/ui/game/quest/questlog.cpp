// Quest log window: the list, the details pane, Abandon and its
// confirmation box; the codes and titles of groups and the program-wide
// table of open groups.
#include "qv/ui/game/quest/questlog.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    QUESTLOG_ABANDON_STYLES = 0x20100,
    QUESTLOG_ABANDON_CLASS_FLAGS = 1,
    QUESTLOG_LIST_STYLES = 0x20100,
    QUESTLOG_HEADING_STYLES = 0x90100,
    QUESTLOG_DETAILS_STYLES = 0x20100,
    QUESTLOG_CONFIRM_STYLES = 0x89000,
    QUESTLOG_TEXT_STYLE = 8,
    QUESTLOG_TIP_ANCHOR = 4,
    QUESTLOG_TIP_PLACEMENT = 2,
};

// The table is built on first use and lasts until the program ends, so a group's open state
// outlives the window that set it. The keys are coded titles, not decoded ones.
std::map<std::wstring, bool>& QuestLogGroupStates() {
    static std::map<std::wstring, bool> s_states;
    return s_states;
}

const QuestTag QUESTLOG_TAG_NONE = {QUEST_TYPE_NONE, QUEST_CODE_NONE};

// Both fields must match. Mission tags here carry QUEST_CODE_NONE as their code, so they compare
// equal to one another.
bool QuestLogSame(const QuestTag& a, const QuestTag& b) {
    return a.questType == b.questType && a.challengeCode == b.challengeCode;
}

class CQuestLog : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    QuestTag Selected() const;
    void Show(const QuestTag& tag, bool updateList);
    void UpdateAbandon() { UpdateAbandon(Selected()); }
    // The list raises its selection before it records it: the tag shown
    // is passed along while the notification runs.
    void UpdateAbandon(const QuestTag& tag);
    void Layout(float width, float height);
    // Last client size; it stays 0 until the first OnResized, and UpdateAbandon takes that to mean
    // there is nothing to lay out yet.
    float m_width = 0, m_height = 0;
};

// The tag starts as none, so a missing list or an empty selection both come back as
// QUEST_TYPE_NONE.
QuestTag CQuestLog::Selected() const {
    QuestTag tag = QUESTLOG_TAG_NONE;
    if (unsigned list = Child(QUEST_LOG_CHILD_LIST))
        FrameSendMessage(list, QUEST_LIST_MSG_GET_SELECTED, 0, reinterpret_cast<uintptr_t>(&tag));
    return tag;
}

// The order matters: the child frames come first, then the list entries, then the selection, since
// the list can select a tag only after its group exists.
void CQuestLog::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    if (unsigned abandon = FrameCreate(id, QUESTLOG_ABANDON_STYLES, QUEST_LOG_CHILD_ABANDON, UiCtlBtnProc, nullptr,
                                       L"BtnAbandon")) {
        FrameSetSubclassFlags(abandon, UiCtlBtnProc, QUESTLOG_ABANDON_CLASS_FLAGS, 0);
        CtlBtnSetCodedText(abandon, TextEncodeId(QUEST_STR_ABANDON));
    }
    // The list child is a view whose page is built by QuestListProc. The messages for the list are
    // sent to the view's frame, and its notifications come back under the view's child code.
    CtlViewCreate list = {0, QuestListProc, nullptr};
    if (unsigned view = FrameCreate(id, QUESTLOG_LIST_STYLES, QUEST_LOG_CHILD_LIST, UiCtlViewProc, &list, L"List"))
        FramePushClass(view, UiCtlPanelProc, 0);
    if (unsigned heading = FrameCreate(id, QUESTLOG_HEADING_STYLES, QUEST_LOG_CHILD_LIST_HEADING, CtlTextProc,
                                       const_cast<wchar_t*>(TextEncodeId(QUEST_STR_LIST_HEADING)), L"TxtList")) {
        FrameSetTextStyle(heading, QUESTLOG_TEXT_STYLE);
        CtlSetValue74(heading, QUEST_COLOR_SELECTED);
    }
    if (unsigned heading = FrameCreate(id, QUESTLOG_HEADING_STYLES, QUEST_LOG_CHILD_DETAILS_HEADING, CtlTextProc,
                                       const_cast<wchar_t*>(TextEncodeId(QUEST_STR_DETAILS_HEADING)),
                                       L"TxtDetails")) {
        FrameSetTextStyle(heading, QUESTLOG_TEXT_STYLE);
        CtlSetValue74(heading, QUEST_COLOR_SELECTED);
    }
    // The details view starts without a page procedure; Show gives it a page when there is
    // something to display.
    CtlViewCreate none = {0, nullptr, nullptr};
    FrameCreate(id, QUESTLOG_DETAILS_STYLES, QUEST_LOG_CHILD_DETAILS, UiCtlViewProc, &none, L"Details");

    const unsigned listView = Child(QUEST_LOG_CHILD_LIST);
    // The cursor carries the position between calls and must start at 0; QUEST_CODE_NONE ends the
    // walk.
    unsigned cursor = 0;
    for (uint32_t quest = CharCliEnumChallenges(&cursor); quest != QUEST_CODE_NONE;
         quest = CharCliEnumChallenges(&cursor)) {
        // The list receives the address of this local, which is gone after the iteration, so it
        // has to copy what it keeps.
        const QuestTag tag = {QUEST_TYPE_CHALLENGE, quest};
        FrameSendMessage(listView, QUEST_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&tag), 0);
    }
    unsigned objectives = 0;
    // One keyed text is enough to add the mission entry; further ones would not add a second.
    const bool haveMission = CharCliEnumKeyedTexts(&objectives) != QUEST_CODE_NONE;
    if (haveMission) {
        const QuestTag tag = {QUEST_TYPE_MISSION, QUEST_CODE_NONE};
        FrameSendMessage(listView, QUEST_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&tag), 0);
    }
    uint32_t active = 0;
    CharPosition marker;
    const QuestTag mission = {QUEST_TYPE_MISSION, QUEST_CODE_NONE};
    // The current quest wins if it has a marker or if there is no mission entry to fall back on. A
    // marker counts as missing only when both coordinates are infinite: (120, inf) still picks the
    // quest, while (inf, inf) picks the mission if there is one. With neither a quest nor a
    // mission, nothing is selected.
    if (CharCliGetCurrentChallenge(&active, &marker, nullptr)) {
        const bool hasMarker = !isinf(marker.x) || !isinf(marker.y);
        if (hasMarker || !haveMission)
            Show(QuestTag{QUEST_TYPE_CHALLENGE, active}, true);
        else
            Show(mission, true);
    } else if (haveMission) {
        Show(mission, true);
    }
    // Needed although Show updates the button too: Show may not have run at all, and it returns
    // early when the pane already has the tag.
    UpdateAbandon();
    // Registered after the children exist and the list is filled, since the handlers work on both.
    FrameRegisterMessage(id, CHAR_UI_CHALLENGE_SET);
    FrameRegisterMessage(id, CHAR_UI_CHALLENGE_REMOVED);
    FrameRegisterMessage(id, CHAR_UI_CHALLENGE_CURRENT);
    FrameRegisterMessage(id, CHAR_UI_KEYED_TEXT_ADDED);
    // The Abandon button follows the map kind while the window stays open.
    FrameRegisterMessage(id, MISSION_UI_MAP_LOAD);
}

// updateList is false when the change came from the list itself. When it is true, selecting in the
// list can raise a notification that calls Show again with false; the outer call then finds the
// tag already on display and stops at the comparison below.
void CQuestLog::Show(const QuestTag& tag, bool updateList) {
    if (updateList)
        if (unsigned list = Child(QUEST_LOG_CHILD_LIST))
            FrameSendMessage(list, QUEST_LIST_MSG_SELECT, reinterpret_cast<uintptr_t>(&tag), 0);
    const unsigned pane = Child(QUEST_LOG_CHILD_DETAILS);
    if (!pane)
        return;
    QuestTag shown = QUESTLOG_TAG_NONE;
    // A page id of 0 means an empty pane; shown then stays none, so showing none on an empty pane
    // does nothing.
    unsigned page = 0;
    FrameSendMessage(pane, CTL_VIEW_MSG_GET_PAGE, 0, reinterpret_cast<uintptr_t>(&page));
    if (page)
        FrameSendMessage(page, QUEST_DETAILS_MSG_GET_TAG, 0, reinterpret_cast<uintptr_t>(&shown));
    // Keeps the existing page instead of building the same one again.
    if (QuestLogSame(shown, tag))
        return;
    // A local copy, because the create record takes a non-const pointer. The page must take its
    // own copy while it is being created.
    QuestTag param = tag;
    // For a none tag the procedure stays null, which asks the view for an empty page.
    CtlViewCreate content = {0, nullptr, &param};
    if (tag.questType == QUEST_TYPE_CHALLENGE)
        content.proc = QuestChallengeDetailsProc;
    else if (tag.questType == QUEST_TYPE_MISSION)
        content.proc = QuestMissionDetailsProc;
    FrameSendMessage(pane, CTL_VIEW_MSG_SET_PAGE, reinterpret_cast<uintptr_t>(&content), 0);
    UpdateAbandon(tag);
}

// Works out visibility, enabling and tip together. Missions, none tags and quests in the mission
// group hide the button; a quest flagged as not abandonable shows it disabled with a tip. Others
// show it, enabled only in an outpost: outside one, shown is true, enabled is false and the tip is
// QUEST_STR_OUTPOST_ONLY.
void CQuestLog::UpdateAbandon(const QuestTag& tag) {
    const unsigned button = Child(QUEST_LOG_CHILD_ABANDON);
    if (!button)
        return;
    bool shown = false, enabled = false;
    unsigned tip = 0;
    if (tag.questType == QUEST_TYPE_CHALLENGE) {
        // The defaults matter if the lookup fills nothing in: flags is then 0 and the quest is
        // treated as an ordinary one.
        CharChallengeOut quest = {L"", L"", 0};
        CharCliGetChallenge(tag.challengeCode, &quest);
        // Tested first, so a quest with both flags gets a hidden button, not a disabled one.
        if (quest.flags & QUEST_FLAG_MISSION_GROUP) {
            shown = false;
        } else if (quest.flags & QUEST_FLAG_NO_ABANDON) {
            shown = true;
            tip = QUEST_STR_CANNOT_ABANDON;
        } else {
            shown = true;
            enabled = MissionCliGetMap() == MISSION_MAP_OUTPOST;
            if (!enabled)
                tip = QUEST_STR_OUTPOST_ONLY;
        }
    }
    FrameShow(button, shown ? 1 : 0);
    FrameEnable(button, enabled ? 1 : 0);
    if (tip) {
        const wchar_t* coded = TextEncodeId(tip);
        // The size is in bytes and includes the terminator: with two-byte characters, 10 of them
        // make (10 + 1) * 2 = 22.
        FrameSetTip(button, 0, UiTipTextProc, coded, (unsigned)((wcslen(coded) + 1) * sizeof(wchar_t)));
        FrameSetTipPlacement(button, QUESTLOG_TIP_ANCHOR, QUESTLOG_TIP_PLACEMENT, 0, 0);
    } else {
        FrameClearTip(button);
    }
    // A shown button takes space in the details heading row, so a change of visibility moves the
    // frames below.
    if (m_width > 0)
        Layout(m_width, m_height);
}

// Sorted by sending child first, then by notification; other combinations are ignored.
void CQuestLog::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case QUEST_LOG_CHILD_ABANDON: {
        if (n->notifyId != FRAME_NOTIFY_EX)
            break;
        // The map may have changed since the button was last updated.
        const QuestTag tag = Selected();
        // Repeats the outpost test made by UpdateAbandon at click time. A refused click also
        // refreshes the button, so its look matches the present map again.
        if (MissionCliGetMap() != MISSION_MAP_OUTPOST || tag.questType != QUEST_TYPE_CHALLENGE) {
            LogMsg(LOG_SEVERITY_WARNING, "GmQuest: Abandon clicked outside an outpost or without a quest; ignored");
            UpdateAbandon();
            break;
        }
        // Both boxes would share one child code, so the old one goes first and later lookups by
        // that code find the new box.
        if (unsigned old = Child(QUEST_LOG_CHILD_CONFIRM))
            FrameDestroy(old);
        const unsigned box = FrameCreate(m_frameId, QUESTLOG_CONFIRM_STYLES, QUEST_LOG_CHILD_CONFIRM,
                                         QuestAbandonBoxProc, const_cast<wchar_t*>(TextEncodeId(QUEST_STR_CONFIRM)),
                                         L"ConfirmAbandon");
        if (!box)
            break;
        FramePushClass(box, UiCtlDlgProc, 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, reinterpret_cast<uintptr_t>(TextEncodeId(QUEST_STR_OK)), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_2, reinterpret_cast<uintptr_t>(TextEncodeId(QUEST_STR_CANCEL)), 0);
        // The box keeps its own tag, so the answer applies to the quest that was asked about even
        // if the selection changes meanwhile.
        FrameSendMessage(box, QUEST_BOX_MSG_SET_TAG, reinterpret_cast<uintptr_t>(&tag), 0);
        break;
    }
    case QUEST_LOG_CHILD_CONFIRM:
        // Button 5 is the one labelled OK above; the other button sends nothing. The list is not
        // touched here: the entry goes when CHAR_UI_CHALLENGE_REMOVED arrives.
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_5) {
            QuestTag tag = QUESTLOG_TAG_NONE;
            FrameSendMessage(Child(QUEST_LOG_CHILD_CONFIRM), QUEST_BOX_MSG_GET_TAG, reinterpret_cast<uintptr_t>(&tag),
                             0);
            if (tag.questType == QUEST_TYPE_CHALLENGE)
                CharCliSendQuestAbandon(tag.challengeCode);
        }
        break;
    case QUEST_LOG_CHILD_LIST:
        if (n->notifyId == QUEST_LIST_NOTIFY_DESELECTED) {
            Show(QUESTLOG_TAG_NONE, false);
        } else if (n->notifyId == QUEST_LIST_NOTIFY_SELECTED && n->param1) {
            // Copied before Show runs, so the later steps do not depend on memory that belongs to
            // the notifier.
            const QuestTag tag = *reinterpret_cast<const QuestTag*>(n->param1);
            Show(tag, false);
            // Selecting an entry also sets the active quest: the mission entry clears it, and a
            // quest entry becomes it.
            if (tag.questType == QUEST_TYPE_MISSION) {
                CharCliClearActiveQuest();
            } else if (tag.questType == QUEST_TYPE_CHALLENGE) {
                uint32_t active = 0;
                // Skips the request when the quest is already active. Without this test, a
                // selection that merely follows CHAR_UI_CHALLENGE_CURRENT would ask for the same
                // quest again.
                if (!CharCliGetCurrentChallenge(&active, nullptr, nullptr) || active != tag.challengeCode)
                    CharCliSetActiveQuest(tag.challengeCode);
            }
            // Show returns before its own button update if the pane already had this tag, so the
            // update is repeated here.
            UpdateAbandon(tag);
        }
        break;
    default:
        break;
    }
}

// Returns false for every message, including those it acts on, unlike the list's handler.
bool CQuestLog::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case CHAR_UI_CHALLENGE_SET:
        if (const CharUiChallenge* c = reinterpret_cast<const CharUiChallenge*>(param1)) {
            // QuestGetCodes would refuse such an id for the list anyway; stopping here also keeps
            // Show from opening a details page for it.
            if (c->challengeId >= QUEST_ID_LIMIT) {
                LogMsg(LOG_SEVERITY_WARNING, "GmQuest: quest id 0x%X is out of range; left out", c->challengeId);
                return false;
            }
            const QuestTag tag = {QUEST_TYPE_CHALLENGE, c->challengeId};
            // The entry is added before Show, because selecting a tag whose group does not exist
            // only logs a warning.
            FrameSendMessage(Child(QUEST_LOG_CHILD_LIST), QUEST_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&tag), 0);
            Show(tag, true);
        }
        return false;
    case CHAR_UI_CHALLENGE_REMOVED:
        if (const uint32_t* id = reinterpret_cast<const uint32_t*>(param1)) {
            const QuestTag tag = {QUEST_TYPE_CHALLENGE, *id};
            // An open confirmation box is closed only if it asks about the quest that has just
            // gone; a box for another quest stays.
            if (unsigned box = Child(QUEST_LOG_CHILD_CONFIRM)) {
                QuestTag asked = QUESTLOG_TAG_NONE;
                FrameSendMessage(box, QUEST_BOX_MSG_GET_TAG, reinterpret_cast<uintptr_t>(&asked), 0);
                if (QuestLogSame(asked, tag))
                    FrameDestroy(box);
            }
            FrameSendMessage(Child(QUEST_LOG_CHILD_LIST), QUEST_LIST_MSG_REMOVE, reinterpret_cast<uintptr_t>(&tag),
                             0);
            // Runs after the removal so that it sees the list's new selection. The details pane is
            // not changed here; it follows the list's own notifications.
            UpdateAbandon();
        }
        return false;
    case CHAR_UI_CHALLENGE_CURRENT:
        if (const CharUiChallenge* c = reinterpret_cast<const CharUiChallenge*>(param1))
            if (c->challengeId < QUEST_ID_LIMIT)
                Show(QuestTag{QUEST_TYPE_CHALLENGE, c->challengeId}, true);
        return false;
    case CHAR_UI_KEYED_TEXT_ADDED: {
        const QuestTag mission = {QUEST_TYPE_MISSION, QUEST_CODE_NONE};
        FrameSendMessage(Child(QUEST_LOG_CHILD_LIST), QUEST_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&mission), 0);
        // The mission is brought up only when nothing is selected, so a quest being read stays on
        // display.
        if (Selected().questType == QUEST_TYPE_NONE)
            Show(mission, true);
        return false;
    }
    case MISSION_UI_MAP_LOAD:
        UpdateAbandon();
        return false;
    default:
        return false;
    }
}

// The size is kept so that UpdateAbandon can lay the window out again without a resize.
void CQuestLog::OnResized(uintptr_t record) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record);
    if (!r)
        return;
    m_width = r->clientWidth;
    m_height = r->clientHeight;
    Layout(m_width, m_height);
}

// Coordinates count from the lower left corner. A frame id of 0 is skipped, which lets callers
// pass missing children, and negative sizes become 0: a width of W - 4 with W = 3 gives 0, not -1.
void QuestLogPlace(unsigned frame, float x, float y, float w, float h) {
    if (!frame)
        return;
    const FramePointF pos = {x, y};
    const FrameSizeF size = {std::max(0.0f, w), std::max(0.0f, h)};
    FrameSetPlacementEx(frame, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Works downwards from the upper edge; top is the height still free below what has been placed.
// With H = 500, a list heading of 20 and a list that wants 300: the heading sits at 480, top
// becomes 476, the list gets 476 * 0.4 = 190.4 and sits at 285.6. After a gap of 4 and a details
// row of 30, top is 251.6, and the gap of 5 leaves 246.6 for the details pane.
void CQuestLog::Layout(float W, float H) {
    float top = H;
    const unsigned listHeading = Child(QUEST_LOG_CHILD_LIST_HEADING);
    if (listHeading) {
        const FrameSizeF limits = {W, H};
        const float h = FrameCalcDims(listHeading, &limits).h;
        top -= h;
        QuestLogPlace(listHeading, 0, top, W, h);
    }
    top -= 4;
    if (unsigned list = Child(QUEST_LOG_CHILD_LIST)) {
        const FrameSizeF limits = {W - 4, top * 0.4f};
        const float natural = FrameCalcDims(list, &limits).h;
        // The lower bound is applied last and so beats the 40 percent cap: with top at 150 the cap
        // is 60, yet the list gets 80.
        const float h = std::max(80.0f, std::min(natural, top * 0.4f));
        top -= h;
        QuestLogPlace(list, 2, top, W - 4, h);
    }
    top -= 4;
    float row = 0;
    const unsigned abandon = Child(QUEST_LOG_CHILD_ABANDON);
    FrameSizeF abandonSize = {0, 0};
    // A hidden button keeps a size of 0, so it takes neither width from the details heading nor
    // height from the row.
    if (abandon && FrameIsShown(abandon)) {
        abandonSize = FrameCalcDims(abandon, nullptr);
        abandonSize.w = std::max(abandonSize.w, 100.0f);
        row = abandonSize.h;
    }
    FrameSizeF headingSize = {0, 0};
    const unsigned detailsHeading = Child(QUEST_LOG_CHILD_DETAILS_HEADING);
    if (detailsHeading) {
        // The heading is measured in the width left beside the button, so the two do not overlap.
        // The taller of them sets the row height.
        const FrameSizeF limits = {W - abandonSize.w, H};
        headingSize = FrameCalcDims(detailsHeading, &limits);
        row = std::max(row, headingSize.h);
    }
    top -= row;
    // Button and heading share the same lower edge.
    if (abandon && FrameIsShown(abandon))
        QuestLogPlace(abandon, W - abandonSize.w, top, abandonSize.w, abandonSize.h);
    QuestLogPlace(detailsHeading, 0, top, headingSize.w, headingSize.h);
    top -= 5;
    QuestLogPlace(Child(QUEST_LOG_CHILD_DETAILS), 0, 0, W, top);
}

// ---- the confirmation box ----

int QuestAbandonBoxInstance(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The box's whole state is one heap-allocated tag in the frame's parameter slot, created and
    // deleted by the two cases below. It is null before creation and after destruction.
    QuestTag* stored = hdr->param ? static_cast<QuestTag*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // An occupied slot is left alone, so a repeated create message does not leak the first
        // tag.
        if (hdr->param && !*hdr->param)
            *hdr->param = new QuestTag(QUESTLOG_TAG_NONE);
        break;
    case FRAME_MSG_DESTROY:
        // The slot is cleared after the delete, so a later read yields the none tag instead of
        // freed memory.
        if (stored) {
            delete stored;
            *hdr->param = nullptr;
        }
        break;
    // The answer is written through param1, whereas the list's GET_SELECTED writes through param2.
    case QUEST_BOX_MSG_GET_TAG:
        if (!param1) {
            AssertFail("param", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<QuestTag*>(param1) = stored ? *stored : QUESTLOG_TAG_NONE;
        return 1;
    case QUEST_BOX_MSG_SET_TAG:
        if (!param1) {
            AssertFail("data", __FILE__, __LINE__);
            return 0;
        }
        // Without a stored tag the value is dropped, yet the message still counts as handled.
        if (stored)
            *stored = *reinterpret_cast<const QuestTag*>(param1);
        return 1;
    default:
        break;
    }
    // Create and destroy also end up here, so the default handling sees them; the two tag messages
    // return before this.
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

// ---- shared helpers ----

bool QuestGroupStateGet(const std::wstring& codedTitle) {
    auto& states = QuestLogGroupStates();
    // A title not seen before counts as open and is entered in the table as such.
    auto at = states.find(codedTitle);
    if (at == states.end())
        at = states.emplace(codedTitle, true).first;
    return at->second;
}

// Returns the caller's own pointer or null, so the result lives no longer than the input. Missing
// or empty text gives null silently; malformed text is logged with the field name.
const wchar_t* QuestServerText(const wchar_t* coded, uint32_t quest, const char* field) {
    if (!coded || !coded[0])
        return nullptr;
    if (TextValidateCoded(coded))
        return coded;
    LogMsg(LOG_SEVERITY_WARNING, "GmQuest: the %s of quest %u is not a coded text; not shown", field, quest);
    return nullptr;
}

void QuestGroupStateSet(const std::wstring& codedTitle, bool open) { QuestLogGroupStates()[codedTitle] = open; }

// sortCode places the group in the list and groupCode identifies it. Missions and mission-group
// quests get 0 and 0, primary quests 1 and 1; the rest get sort code 2 or 3 and a hash of their
// category, so quests with the same category text share a group. On false, neither output is
// written.
bool QuestGetCodes(const QuestTag& tag, uint32_t* sortCode, uint32_t* groupCode) {
    if (tag.questType == QUEST_TYPE_MISSION) {
        *sortCode = *groupCode = 0;
        return true;
    }
    if (tag.questType != QUEST_TYPE_CHALLENGE) {
        LogMsg(LOG_SEVERITY_WARNING, "GmQuest: an entry of type %u has no group", tag.questType);
        return false;
    }
    if (tag.challengeCode >= QUEST_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "GmQuest: quest id 0x%X is out of range; left out", tag.challengeCode);
        return false;
    }
    CharChallengeOut quest = {L"", L"", 0};
    CharCliGetChallenge(tag.challengeCode, &quest);
    // The order of the tests decides: a quest with both the mission and the primary flag joins the
    // mission group.
    if (quest.flags & QUEST_FLAG_MISSION_GROUP) {
        *sortCode = *groupCode = 0;
    } else if (quest.flags & QUEST_FLAG_PRIMARY_GROUP) {
        *sortCode = *groupCode = 1;
    } else {
        *sortCode = (quest.flags & QUEST_FLAG_SORT_2) ? 2 : 3;
        // The category is the record's first text.
        *groupCode = StrHash(quest.name ? quest.name : L"");
    }
    return true;
}

// Builds the coded title, not the decoded one. Codes 0 and 1 need nothing from the tag; other
// codes read the category from the quest's record.
std::wstring QuestGroupTitle(const QuestTag& tag, uint32_t sortCode) {
    TextWordArray buffer{64};
    switch (sortCode) {
    case 0: {
        const unsigned mission = MissionCliGetMissionId();
        // The id is checked against the table size before the lookup; an id beyond it gets the
        // no-description text as its name.
        const unsigned name = mission < MISSIONS ? ConstMissionGet(mission)->nameTextId : QUEST_STR_NO_DESCRIPTION;
        // Holds the encoded mission name that the outer text takes as an argument, so it must stay
        // alive through that call.
        TextWordArray inner{16};
        TextEncodeIdArgsToBuffer(&buffer, QUEST_STR_GROUP_MISSION, (unsigned)TEXT_PARAM_CODED1,
                                 TextEncodeIdToBuffer(&inner, name), 0u);
        break;
    }
    case 1:
        TextEncodeIdToBuffer(&buffer, QUEST_STR_GROUP_PRIMARY);
        break;
    default: {
        CharChallengeOut quest = {L"", L"", 0};
        if (tag.questType == QUEST_TYPE_CHALLENGE)
            CharCliGetChallenge(tag.challengeCode, &quest);
        // The category is embedded in another coded text, so it is validated first; a missing or
        // malformed one is replaced by the no-description text.
        const wchar_t* category = QuestServerText(quest.name, tag.challengeCode, "category");
        if (!category)
            category = TextEncodeId(QUEST_STR_NO_DESCRIPTION);
        TextEncodeIdArgsToBuffer(&buffer, sortCode == 2 ? QUEST_STR_GROUP_CATEGORY_2 : QUEST_STR_GROUP_CATEGORY,
                                 (unsigned)TEXT_PARAM_CODED1, category, 0u);
        break;
    }
    }
    return std::wstring(buffer.Ptr() ? buffer.Ptr() : L"");
}

// The added bit keeps quest 0 apart from the mission entry, whose code is 0. Quest 5 becomes 5 |
// QUEST_ENTRY_CODE_BIT, and QuestTagOfEntryCode strips the bit to get 5 back, which requires quest
// ids that do not use that bit themselves.
uint32_t QuestEntryCode(const QuestTag& tag) {
    return tag.questType == QUEST_TYPE_CHALLENGE ? (tag.challengeCode | QUEST_ENTRY_CODE_BIT) : 0;
}

// A code without the bit yields the mission tag, whatever its other bits are.
QuestTag QuestTagOfEntryCode(uint32_t code) {
    if (code & QUEST_ENTRY_CODE_BIT)
        return {QUEST_TYPE_CHALLENGE, code & ~QUEST_ENTRY_CODE_BIT};
    return {QUEST_TYPE_MISSION, QUEST_CODE_NONE};
}

int GmQuestProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CQuestLog>(hdr, param1, param2);
}

int QuestAbandonBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Names UiMsgBoxProc as the class underneath, which supplies the message box behaviour; the
    // instance procedure adds just the stored tag.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiMsgBoxProc);
        return 0;
    }
    return QuestAbandonBoxInstance(hdr, param1, param2);
}
