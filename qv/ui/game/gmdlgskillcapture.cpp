// Skill capture dialog (gmdlgskillcapture.h).
//
// The offer arrives once, as the create parameter: the bosses' agents and
// the skills that can be captured from them.  The dialog lists the bosses
// by name and the skills in a skill list, where a skill the character
// already has copies of is added desaturated and tagged ({skill, 3}); only
// a skill without that mark can be captured.  Whatever ends the dialog, the
// server hears exactly one answer: the capture (98 with the skill), or the
// refusal (97) from the refusal button or from any other close (the close
// query), unless the server itself ended the offer (0x10000053), which
// needs no answer.
//
// Skill ids come from the server: an id past the skill table (or 0) is
// logged and left out before any skill record is read.
#include "qv/ui/game/gmdlgskillcapture.h"

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charclimerchant.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constchar.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    CAPTURE_BUTTON_STYLES = 0x220000,
    CAPTURE_BOSS_ITEM_STYLES = 0x80000,
    CAPTURE_HEADING_TEXT_STYLE = 8,
    CAPTURE_TEXT_HEADING = 861,
    CAPTURE_TEXT_CAPTURE = 863,
    CAPTURE_TEXT_REFUSE = 864,
    CAPTURE_TEXT_SOME = 865,            // at least one skill can be captured
    CAPTURE_TEXT_ALL_KNOWN = 866,
    CAPTURE_TEXT_NONE = 867,
    CAPTURE_TEXT_TWO_PROFESSIONS = 868,
    CAPTURE_TEXT_ONE_PROFESSION = 869,
    // Both bits go on together, but it is the desaturate bit that CaptureUpdateButton and
    // CaptureCapture test. An entry added without it counts as one that can be captured.
    CAPTURE_ENTRY_KNOWN = GM_SKILL_LIST_ENTRY_DESATURATE | GM_SKILL_LIST_ENTRY_TAG_A,
    // These index the player record as an array of 32-bit words, so words 5 and 6 sit 20 and 24
    // bytes from its start.
    CAPTURE_PLAYER_PRIMARY_WORD = 5,
    CAPTURE_PLAYER_SECONDARY_WORD = 6,
    CAPTURE_LAYOUT_BOSS_INDENT = 20,
    CAPTURE_MARGINS_BUTTON = 0x89,
    CAPTURE_MARGINS_ROW = 0x114,
    CAPTURE_MARGINS_FILL = 0x60,
    CAPTURE_BUTTON_WIDTH_MAX = 0x4,
};
const float CAPTURE_BUTTON_WIDTH = 120.0f;

// One instance per dialog, allocated in CaptureCreate, owned by the frame's param slot and deleted
// on the destroy message.
struct CaptureState {
    unsigned frame;
    // Goes from false to true once and is never reset. Each path that calls FrameDestroy here sets
    // it first, so a close query that follows finds the matter settled and sends no refusal.
    bool answered;      // the server has its answer (or needs none)
};

// The slot holds null before creation, after destruction and when the allocation failed, so
// callers must test the result before using it.
CaptureState* CaptureGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CaptureState*>(*hdr->param) : nullptr;
}

// Children are looked up by id at each use and no frame ids are kept. Zero means the child does
// not exist, and callers skip their work for it.
unsigned CaptureChild(const CaptureState* s, unsigned child) { return FrameGetChild(s->frame, child); }

// SKILLS is an exclusive bound: SKILLS - 1 passes, while 0 and SKILLS are logged and rejected.
// `what` only words the log line.
bool CaptureValidSkill(uint32_t skill, const char* what) {
    if (skill && skill < SKILLS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "GmDlgSkillCapture: %s skill %u is no skill, left out", what, skill);
    return false;
}

// The entry starts zeroed, so a missing list, or one that writes no reply, yields skill id 0,
// which callers read as nothing selected.
GmSkillListEntry CaptureSelection(const CaptureState* s) {
    GmSkillListEntry entry = {0, 0};
    if (const unsigned list = CaptureChild(s, GM_SKILL_CAPTURE_CHILD_LIST))
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, reinterpret_cast<uintptr_t>(&entry));
    return entry;
}

// The refusal, at most once per dialog.
void CaptureRefuse(CaptureState* s) {
    if (s->answered)
        return;
    // Set before the send, so that anything leading back here during the call cannot send a second
    // answer.
    s->answered = true;
    CharCliSendMsg97();
}

// Must run whenever the selection or the flags of an entry may have changed: it is called after
// the list is filled, on a selection notice and after a gained skill.
void CaptureUpdateButton(const CaptureState* s) {
    const unsigned button = CaptureChild(s, GM_SKILL_CAPTURE_CHILD_CAPTURE);
    if (!button)
        return;
    const GmSkillListEntry selection = CaptureSelection(s);
    // The condition groups as (id && !desaturated) ? 1 : 0. A selection {120, 0} enables the
    // button, while {120, 3} (known) and {0, 0} (nothing selected) disable it.
    FrameEnable(button, selection.skillId && !(selection.flags & GM_SKILL_LIST_ENTRY_DESATURATE) ? 1 : 0);
    FrameClearTip(button);
}

void CaptureButton(unsigned frame, unsigned child, unsigned textId, const wchar_t* name) {
    if (const unsigned button = FrameCreate(frame, CAPTURE_BUTTON_STYLES, child, UiCtlBtnProc, nullptr, name))
        CtlBtnSetCodedText(button, TextEncodeId(textId));
}

// The list's caption: the character's professions from its player record.
void CaptureCaption(unsigned list) {
    const uint32_t* player = CharCliGetPlayerData(MissionCliGetPlayerId());
    // Without a player record both values become 0, which passes the range check below and leads
    // to the caption with one profession.
    const uint32_t primary = player ? player[CAPTURE_PLAYER_PRIMARY_WORD] : 0;
    const uint32_t secondary = player ? player[CAPTURE_PLAYER_SECONDARY_WORD] : 0;
    // Checked before either value reaches the name lookup. A value out of range costs only the
    // caption; the dialog goes on without it.
    if (primary >= CHAR_PROFESSIONS || secondary >= CHAR_PROFESSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmDlgSkillCapture: professions %u/%u are none, no caption", primary, secondary);
        return;
    }
    // Each name is copied into its own string before the encoder is called again, so the caption
    // does not depend on how long a returned pointer stays good.
    const std::wstring first = TextEncodeId(ConstCharGetProfessionName(primary));
    const wchar_t* caption;
    // Secondary 0 means there is no second profession, so the text with a single argument is used.
    if (secondary) {
        const std::wstring second = TextEncodeId(ConstCharGetProfessionName(secondary));
        caption = TextEncodeIdArgs(CAPTURE_TEXT_TWO_PROFESSIONS, (unsigned)TEXT_PARAM_CODED1, first.c_str(),
                                   (unsigned)TEXT_PARAM_CODED1 + 1, second.c_str(), 0u);
    } else {
        caption = TextEncodeIdArgs(CAPTURE_TEXT_ONE_PROFESSION, (unsigned)TEXT_PARAM_CODED1, first.c_str(), 0u);
    }
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_CAPTION, reinterpret_cast<uintptr_t>(caption), 0);
}

void CaptureCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // param1 points to the pointer to the offer, hence the double indirection. In the offer,
    // values/count hold the skills and values2/count2 the bosses' agents.
    const CharUiListPairs* offer = param1 ? *reinterpret_cast<const CharUiListPairs* const*>(param1) : nullptr;
    const unsigned frame = hdr->frameId;
    CaptureState* s = new (std::nothrow) CaptureState{frame, false};
    // The slot stays null here, and the message procedure then handles later messages without a
    // state.
    if (!s)
        return;
    *hdr->param = s;
    // Only missing bosses refuse the offer. An offer with bosses but no skills still opens and
    // ends up with the CAPTURE_TEXT_NONE summary.
    if (!offer || !offer->count2 || !offer->values2) {
        // The game view refuses such offers before it opens the dialog;
        // a dialog made without one refuses it too, and shows nothing.
        LogMsg(LOG_SEVERITY_WARNING, "GmDlgSkillCapture: an offer without bosses (msg.createParam), refused");
        // The state is already stored and now marked answered, so closing this childless dialog
        // later sends nothing more.
        CaptureRefuse(s);
        return;
    }
    CaptureButton(frame, GM_SKILL_CAPTURE_CHILD_CAPTURE, CAPTURE_TEXT_CAPTURE, L"BtnCapture");
    CaptureButton(frame, GM_SKILL_CAPTURE_CHILD_REFUSE, CAPTURE_TEXT_REFUSE, L"BtnRefuse");
    const unsigned bosses = FrameCreate(frame, 0, GM_SKILL_CAPTURE_CHILD_BOSSES, CtlFrameListProc, nullptr, L"Bosses");
    const unsigned list = FrameCreate(frame, 0, GM_SKILL_CAPTURE_CHILD_LIST, GmCtlSkillListProc, nullptr, L"Skills");
    if (list) {
        // The list gets its flags, agent and preference type before the loop below adds any entry.
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_FLAGS, 0, 0);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, CharCliGetControlledAgent(), 0);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, 0, 0);
    }
    if (const unsigned heading = FrameCreate(frame, 0, GM_SKILL_CAPTURE_CHILD_HEADING, CtlTextMlProc,
                                             (void*)TextEncodeId(CAPTURE_TEXT_HEADING), L"TxtHeading"))
        FrameSetTextStyle(heading, CAPTURE_HEADING_TEXT_STYLE);
    const unsigned summary = FrameCreate(frame, 0, GM_SKILL_CAPTURE_CHILD_SUMMARY, CtlTextMlProc, nullptr,
                                         L"TxtSummary");

    for (uint32_t i = 0; bosses && i < offer->count2; ++i) {
        const wchar_t* name = CharCliGetAgentName(offer->values2[i]);
        if (!name)
            LogMsg(LOG_SEVERITY_NOTE, "GmDlgSkillCapture: boss agent %u has no name", offer->values2[i]);
        // A boss without a name still gets an item, with null text, so the loop attempts one item
        // for each agent in the offer.
        const std::wstring coded = name ? name : L"";
        CtlFrameListAddItem(bosses, CAPTURE_BOSS_ITEM_STYLES, 0, CtlTextMlProc,
                            coded.empty() ? nullptr : (void*)coded.c_str());
    }
    if (list)
        CaptureCaption(list);

    // These two counts choose the summary. Offered ids 0, one known skill and one new skill give
    // offered 2, capturable 1: CAPTURE_TEXT_SOME. Without the new skill it is 1 and 0:
    // CAPTURE_TEXT_ALL_KNOWN. With only invalid ids, or no list frame, both stay 0:
    // CAPTURE_TEXT_NONE.
    unsigned offered = 0, capturable = 0;
    for (uint32_t i = 0; list && offer->values && i < offer->count; ++i) {
        const uint32_t skill = offer->values[i];
        // Must come before CharCliGetSkillData, so that an id out of range is never looked up.
        if (!CaptureValidSkill(skill, "offered"))
            continue;
        ++offered;
        GmSkillListEntry entry = {skill, 0};
        if (CharCliGetSkillData(skill))
            entry.flags = CAPTURE_ENTRY_KNOWN;
        else
            ++capturable;
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
    }
    if (summary)
        CtlTextMlSetCodedText(summary, TextEncodeId(capturable  ? CAPTURE_TEXT_SOME
                                                    : offered   ? CAPTURE_TEXT_ALL_KNOWN
                                                                : CAPTURE_TEXT_NONE));
    CaptureUpdateButton(s);
    // Registered last, so the early return for an offer without bosses leaves the dialog
    // registered for neither message.
    FrameRegisterMessage(frame, CHAR_UI_SKILL_COPY_ADD);
    FrameRegisterMessage(frame, GM_SKILL_CAPTURE_UI_ENDED);
}

// Works from the outside in: buttons first, then the rows from the top, and the skill list last in
// whatever remains. Missing children are skipped.
void CaptureLayout(const CaptureState* s, float width, float height) {
    if (width == 0 || height == 0)
        return;
    FrameRectF r = {0, 0, width, height};
    float buttons = 0;
    for (unsigned child : {GM_SKILL_CAPTURE_CHILD_REFUSE, GM_SKILL_CAPTURE_CHILD_CAPTURE}) {
        const unsigned button = CaptureChild(s, child);
        if (!button)
            continue;
        FrameMarginsParams p = {};
        p.inputMask = CAPTURE_BUTTON_WIDTH_MAX;
        p.width = CAPTURE_BUTTON_WIDTH;
        FrameSetMargins(button, CAPTURE_MARGINS_BUTTON, &r, &p);
        // Keeps the tallest button, not the sum: heights of 24 and 20 reserve 24.
        buttons = p.h > buttons ? p.h : buttons;
    }
    // Starts again from the full client area, then takes the button strip off the bottom so that
    // no later child is placed over it.
    r = {0, 0, width, height};
    FrameMarginsOffset(buttons, FRAME_MARGINS_BOTTOM, &r);
    const float f = FrameGetFontHeight(s->frame);
    if (const unsigned summary = CaptureChild(s, GM_SKILL_CAPTURE_CHILD_SUMMARY)) {
        FrameMarginsParams p = {};
        FrameSetMargins(summary, CAPTURE_MARGINS_ROW, &r, &p);
    }
    FrameMarginsOffset(f, FRAME_MARGINS_TOP, &r);
    if (const unsigned heading = CaptureChild(s, GM_SKILL_CAPTURE_CHILD_HEADING)) {
        FrameMarginsParams p = {};
        FrameSetMargins(heading, CAPTURE_MARGINS_ROW, &r, &p);
    }
    if (const unsigned bosses = CaptureChild(s, GM_SKILL_CAPTURE_CHILD_BOSSES)) {
        // The indent goes on a copy, so the skill list below keeps the full width.
        FrameRectF indented = r;
        indented.x0 += CAPTURE_LAYOUT_BOSS_INDENT;
        FrameMarginsParams p = {};
        FrameSetMargins(bosses, CAPTURE_MARGINS_ROW, &indented, &p);
        // Moves the top past the bosses' resulting height plus one font height: with p.h 48 and f
        // 16, the list starts 64 lower.
        FrameMarginsOffset(p.h + f, FRAME_MARGINS_TOP, &r);
    }
    if (const unsigned list = CaptureChild(s, GM_SKILL_CAPTURE_CHILD_LIST)) {
        FrameMarginsParams p = {};
        FrameSetMargins(list, CAPTURE_MARGINS_FILL, &r, &p);
    }
}

// Reads the selection afresh instead of relying on the button's state. Both early returns leave
// the dialog open and unanswered, so a capture or refusal can still follow.
void CaptureCapture(CaptureState* s) {
    const GmSkillListEntry selection = CaptureSelection(s);
    if (!selection.skillId) {
        AssertFail("selection.skillId", __FILE__, __LINE__);
        return;
    }
    if (selection.flags & GM_SKILL_LIST_ENTRY_DESATURATE) {
        LogMsg(LOG_SEVERITY_NOTE, "GmDlgSkillCapture: skill %u is known already, not captured", selection.skillId);
        return;
    }
    // Must precede FrameDestroy: otherwise a close query raised by it would send the refusal after
    // the capture.
    s->answered = true;
    CharCliSendMsg98(selection.skillId);
    FrameDestroy(s->frame);
}

// A skill copy the character gained: an offered skill becomes a known one.
void CaptureSkillGained(const CaptureState* s, uint32_t skill) {
    const unsigned list = CaptureChild(s, GM_SKILL_CAPTURE_CHILD_LIST);
    if (!list || !skill || skill >= SKILLS)
        return;
    uint32_t copies = 0;
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, skill, reinterpret_cast<uintptr_t>(&copies));
    // A count of zero from the list ends the work, so a gained skill the list does not count is
    // not added to it.
    if (!copies)
        return;
    // The entry is replaced by removing and adding it again, which is how it gets its new flags.
    // The button is refreshed afterwards because the gained skill may have been the selected one.
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_REMOVE, skill, 0);
    const GmSkillListEntry entry = {skill, CAPTURE_ENTRY_KNOWN};
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
    CaptureUpdateButton(s);
}

}  // namespace

// Cases that break go on to FrameDefProc, while those that return 0 keep the message from it.
int GmDlgSkillCaptureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CaptureState* s = CaptureGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A second create message must not reach CaptureCreate, which would overwrite the slot and
        // leak the existing state.
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        CaptureCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        // Deleting null is harmless, so this also covers a dialog whose state was never allocated.
        // No answer is sent from here.
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLOSE_QUERY:
        if (s)
            CaptureRefuse(s);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!s || !n)
            break;
        // Buttons and list report through the same message, so child id and notify id are both
        // compared.
        if (n->childId == GM_SKILL_CAPTURE_CHILD_CAPTURE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            CaptureCapture(s);
            return 0;
        }
        if (n->childId == GM_SKILL_CAPTURE_CHILD_REFUSE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            CaptureRefuse(s);
            FrameDestroy(hdr->frameId);
            return 0;
        }
        if (n->childId == GM_SKILL_CAPTURE_CHILD_LIST && n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION) {
            CaptureUpdateButton(s);
            return 0;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                CaptureLayout(s, r->clientWidth, r->clientHeight);
        break;
    case CHAR_UI_SKILL_COPY_ADD:
        if (s && param1)
            CaptureSkillGained(s, reinterpret_cast<const CharUiSkillCopy*>(param1)->skill);
        return 0;
    case GM_SKILL_CAPTURE_UI_ENDED:
        if (s) {
            // The server needs no answer here, so the flag is set without sending, and before the
            // frame is destroyed.
            s->answered = true;
            FrameDestroy(hdr->frameId);
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
