// Details of a quest: its task lines, where it leads and its description.
// Until the details have arrived (the quest's flag 0x01) the pane stays
// empty and asks the server once; it fills in when they arrive.
#include "qv/ui/game/quest/questlog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"
#include "qv/ui/uictl.h"

namespace {

// Fills a pane for one quest from the client's records and stacks its three parts from the top
// down. OnCreate builds the children and calls Refresh; when the details are not there yet it
// sends one request, and the rewards announcement later runs Refresh again. Refresh hands coded
// text to the location and description controls, but starts a decode for the tasks, whose result
// reaches OnTextDecoded and becomes the rows. Measure and OnResized both build on Heights, so a
// change to the spacing in one must be matched in the other.
enum : unsigned {
    QUESTDETAILS_TASKS_STYLES = 0x300,
    QUESTDETAILS_TEXT_STYLES = 0x300,
    QUESTDETAILS_DECODE_SLOT = 0,
};

// The y coordinate is the part's lower edge, counted up from the bottom of the parent, so callers
// working from the top subtract a height before placing. A frame of 0 is ignored, which lets them
// pass the result of Child unchecked.
void QuestDetailsPlace(unsigned frame, float y, float w, float h) {
    if (!frame)
        return;
    const FramePointF pos = {0, y};
    const FrameSizeF size = {w, h};
    FrameSetPlacementEx(frame, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

class CQuestChallengeDetails : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnResized(uintptr_t record) override;
    void OnTextDecoded(uintptr_t record) override;
    void OnLanguageChanged(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Measure(const FrameSizeQuery* query);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    bool Refresh();
    // Heights of the parts at a width (the location line 0 when hidden).
    void Heights(float width, float* tasks, float* location, float* description);
    // Stays QUEST_CODE_NONE when OnCreate refuses its tag.
    uint32_t m_code = QUEST_CODE_NONE;
    // The coded task text, kept so that a language change can decode it again without reading the
    // records.
    std::wstring m_taskText;
};

// The create parameter arrives as a pointer to a pointer to the tag. A missing or foreign tag
// leaves the pane without children and registrations.
void CQuestChallengeDetails::OnCreate(uintptr_t param) {
    const QuestTag* tag = param ? *reinterpret_cast<const QuestTag* const*>(param) : nullptr;
    if (!tag || tag->questType != QUEST_TYPE_CHALLENGE) {
        AssertFail("QUEST_TYPE_CHALLENGE == questTag.questType", __FILE__, __LINE__);
        return;
    }
    m_code = tag->challengeCode;
    // Both registrations come before the request at the end, so an answer announced after the
    // request finds the pane already listening.
    FrameRegisterMessage(m_frameId, FRAME_MSG_LANGUAGE);
    FrameRegisterMessage(m_frameId, CHAR_UI_CHALLENGE_REWARDS);
    FrameCreate(m_frameId, QUESTDETAILS_TASKS_STYLES, QUEST_CHALLENGE_CHILD_TASKS, CtlFrameListProc, nullptr,
                L"Tasks");
    if (unsigned location = FrameCreate(m_frameId, QUESTDETAILS_TEXT_STYLES, QUEST_CHALLENGE_CHILD_LOCATION,
                                        CtlTextProc, nullptr, L"TxtLocation"))
        CtlSetValue74(location, QUEST_COLOR_SELECTED);
    FrameCreate(m_frameId, QUESTDETAILS_TEXT_STYLES, QUEST_CHALLENGE_CHILD_DESCRIPTION, CtlTextMlProc, nullptr,
                L"TxtDescription");
    // This is the only place that asks the server. A refresh that fails later is logged and not
    // asked for again, so it can't turn into a loop of requests.
    if (!Refresh())
        CharCliSendQuestRequest(m_code);
}

// Returns false before touching any child when the details are absent, so the pane keeps what it
// showed. It may run repeatedly: each successful run sets all three parts anew.
bool CQuestChallengeDetails::Refresh() {
    CharChallengeOut quest = {L"", L"", 0};
    CharCliGetChallenge(m_code, &quest);
    // Details without the arrival flag count as not arrived.
    CharChallengeInfoOut info = {L"", L"", L"", QUEST_MISSION_NONE};
    // The flag is tested first, so the detail record is not even read while the flag is clear.
    if (!(quest.flags & QUEST_FLAG_DESC_FILLED) || !CharCliGetChallengeInfo(m_code, &info))
        return false;
    // The client's detail record in order: description, task text, location, mission.
    const wchar_t* description = QuestServerText(info.rewardText, m_code, "description");
    const wchar_t* tasks = QuestServerText(info.rewardText2, m_code, "task text");
    const wchar_t* location = QuestServerText(info.objective, m_code, "location");
    // From here on the three texts are never null, which the tests of their first character rely
    // on.
    if (!description)
        description = L"";
    if (!tasks)
        tasks = L"";
    if (!location)
        location = L"";
    const uint32_t mission = info.value;
    if (unsigned line = Child(QUEST_CHALLENGE_CHILD_LOCATION)) {
        // A value of MISSIONS or above, QUEST_MISSION_NONE being the preset, counts as no mission;
        // ConstMissionGet is called only behind this test.
        const bool haveMission = mission < MISSIONS;
        const bool haveLocation = location[0] != 0;
        TextWordArray text{64}, name{16};
        if (haveMission)
            TextEncodeIdToBuffer(&name, ConstMissionGet(mission)->nameTextId);
        // With both a mission and a location, the location is the first coded parameter and the
        // mission's name the second. With just one of them, a different string takes it as its
        // only parameter. With neither, the line is hidden and its text left alone.
        if (haveMission && haveLocation)
            TextEncodeIdArgsToBuffer(&text, QUEST_STR_LOCATION_MISSION, (unsigned)TEXT_PARAM_CODED1, location,
                                     (unsigned)TEXT_PARAM_CODED1 + 1, name.Ptr(), 0u);
        else if (haveMission)
            TextEncodeIdArgsToBuffer(&text, QUEST_STR_LOCATION, (unsigned)TEXT_PARAM_CODED1, name.Ptr(), 0u);
        else if (haveLocation)
            TextEncodeIdArgsToBuffer(&text, QUEST_STR_LOCATION, (unsigned)TEXT_PARAM_CODED1, location, 0u);
        FrameShow(line, haveMission || haveLocation ? 1 : 0);
        if (haveMission || haveLocation)
            CtlTextSetCodedText(line, text.Ptr());
    }
    m_taskText = tasks;
    // Task text needs a decode, and the old rows stay until its result arrives. Empty text has no
    // result to wait for, so the list is emptied at once.
    if (!m_taskText.empty())
        FrameDecodeText(m_frameId, m_taskText.c_str(), QUESTDETAILS_DECODE_SLOT);
    else
        CtlSend70(Child(QUEST_CHALLENGE_CHILD_TASKS));
    if (unsigned desc = Child(QUEST_CHALLENGE_CHILD_DESCRIPTION)) {
        if (description[0]) {
            CtlTextMlSetCodedText(desc, description);
        } else {
            CtlTextMlSetCodedText(desc, TextEncodeId(QUEST_STR_NO_DESCRIPTION));
            LogMsg(LOG_SEVERITY_WARNING, "No description text found for challenge %u", m_code);
        }
    }
    FrameRelayout(m_frameId);
    return true;
}

// Only the tasks are handled here, since they are the part this class splits up as plain text; the
// other two parts are given to their controls in coded form.
void CQuestChallengeDetails::OnLanguageChanged(uintptr_t) {
    if (!m_taskText.empty())
        FrameDecodeText(m_frameId, m_taskText.c_str(), QUESTDETAILS_DECODE_SLOT);
}

void CQuestChallengeDetails::OnTextDecoded(uintptr_t record) {
    const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(record);
    const unsigned list = Child(QUEST_CHALLENGE_CHILD_TASKS);
    if (!decoded || !list)
        return;
    // Emptying the list first keeps a second decode, after a refresh or a language change, from
    // doubling the rows.
    CtlSend70(list);
    for (const QuestTaskLine& line : QuestSplitTasks(decoded->text)) {
        const wchar_t* coded =
            TextEncodeIdArgs(QUEST_STR_LITERAL, (unsigned)TEXT_PARAM_STR1, line.text.c_str(), 0u);
        // The row is created from coded text, so each plain line is wrapped as a literal. The copy
        // turns a null into an empty string and, like create, ends with this pass of the loop: the
        // row has to take what it needs while it is being created.
        std::wstring copy(coded ? coded : L"");
        QuestTaskCreate create = {copy.c_str(), line.completed ? 1u : 0u};
        CtlFrameListAddItem(list, 0, 0, QuestTaskProc, &create);
    }
    // The number of rows decides the pane's height, so the parent has to lay out again as well.
    FrameRelayout(m_frameId);
    if (unsigned parent = FrameGetParentId(m_frameId))
        FrameRelayout(parent);
}

bool CQuestChallengeDetails::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case QUEST_DETAILS_MSG_GET_TAG:
        if (param2)
            *reinterpret_cast<QuestTag*>(param2) = {QUEST_TYPE_CHALLENGE, m_code};
        return true;
    case CHAR_UI_CHALLENGE_REWARDS:
        // The announcement may be about another quest, hence the comparison of ids. It is returned
        // as not handled even when it was used here.
        if (const CharUiChallenge* c = reinterpret_cast<const CharUiChallenge*>(param1))
            if (c->challengeId == m_code && !Refresh())
                LogMsg(LOG_SEVERITY_WARNING, "GmQuest: details of quest %u announced without their flag", m_code);
        return false;
    default:
        return false;
    }
}

void CQuestChallengeDetails::Heights(float width, float* tasks, float* location, float* description) {
    // The height limit is far above any real pane, so the parts are limited by width alone and
    // report their full height.
    const FrameSizeF limits = {width, 100000.0f};
    *tasks = *location = *description = 0;
    if (unsigned t = Child(QUEST_CHALLENGE_CHILD_TASKS))
        *tasks = FrameCalcDims(t, &limits).h;
    if (unsigned l = Child(QUEST_CHALLENGE_CHILD_LOCATION))
        if (FrameIsShown(l))
            *location = FrameCalcDims(l, &limits).h;
    if (unsigned d = Child(QUEST_CHALLENGE_CHILD_DESCRIPTION))
        *description = FrameCalcDims(d, &limits).h;
}

void CQuestChallengeDetails::OnResized(uintptr_t record) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record);
    if (!r)
        return;
    const float W = r->clientWidth, line = FrameGetFontHeight(m_frameId);
    float tasks, location, description;
    Heights(W, &tasks, &location, &description);
    // With a height of 200, a font line of 10 and parts of 60, 20 and 50, the tasks sit at 140,
    // the location at 110 and the description at 50. With the location hidden, the description
    // moves up to 80.
    float top = r->clientHeight - tasks;
    QuestDetailsPlace(Child(QUEST_CHALLENGE_CHILD_TASKS), top, W, tasks);
    top -= line;
    if (unsigned l = Child(QUEST_CHALLENGE_CHILD_LOCATION))
        if (FrameIsShown(l)) {
            top -= location;
            QuestDetailsPlace(l, top, W, location);
            if (location > 0)
                top -= line;
        }
    top -= description;
    QuestDetailsPlace(Child(QUEST_CHALLENGE_CHILD_DESCRIPTION), top, W, description);
}

void CQuestChallengeDetails::Measure(const FrameSizeQuery* query) {
    const float line = FrameGetFontHeight(m_frameId);
    float tasks, location, description;
    Heights(query->availWidth, &tasks, &location, &description);
    const unsigned l = Child(QUEST_CHALLENGE_CHILD_LOCATION);
    // A hidden location takes its gap with it: parts of 60, 20 and 50 with a line of 10 give 60 +
    // 30 + 10 + 50 = 150, or 120 without the location.
    const float locationPart = l && FrameIsShown(l) ? line + location : 0;
    *query->result = {query->availWidth, tasks + locationPart + line + description};
}

}  // namespace

// The size query is answered here, ahead of the common dispatch, and only once an instance is
// stored in the frame's parameter and there is a result to write to. Otherwise it takes the common
// path like other messages.
int QuestChallengeDetailsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && hdr->param && *hdr->param && param1) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q->result) {
            static_cast<CQuestChallengeDetails*>(static_cast<CUiCtl*>(*hdr->param))->Measure(q);
            return 1;
        }
    }
    return UiCtlInstance<CQuestChallengeDetails>(hdr, param1, param2);
}
