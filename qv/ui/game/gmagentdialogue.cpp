// Agent dialogue balloons.
//
// A balloon is an item of one of the game view's two dialogue queues.  It
// is made hidden, at opacity 0, with the speaker's name (child 0) and line
// (child 1) as mark-up texts; its display time is the record's milliseconds
// / 1000 or, without one, GmTextDisplaySeconds of the decoded line.  The
// queue shows it (message 70) when its turn comes; showing fades it in over
// 1 s, sets timer 0 (4 s when others wait and the time is longer, else the
// time + 1 s), plays the balloon sound, copies the line into the chat log
// (0x1000007F {11, text, name, speaker, 1}) and notes the start.  When
// another balloon arrives (72) a long line is cut: after 4 s shown it fades
// out at once, else it stays 4 s in all.  When the timer expires, or on 71,
// it fades out over 1 s and leaves the queue (notification 7); it destroys
// itself once faded.  A double click destroys it at once.
//
// The portrait (child 2) is a doll of the speaker, made when the balloon
// first shows and only when the speaker has character models: its
// appearance word and its five equipment entries, or without an appearance
// entry the composite of the speaker's view as it stands; its opacity
// follows the balloon's on every tick.
#include "qv/ui/game/gmagentdialogue.h"

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uiframequeue.h"

namespace {

enum : unsigned {
    DLG_NAME_TEXT_STYLE = 8,
    DLG_LINE_TEXT_STYLE = 7,
    DLG_GAP = 4,
    DLG_TIMER_GONE = 1,
    DLG_MSG_INFO = 73,                  // param2 GmAgentDialogueInfo*
    DLG_DOLL_STYLE_PLAYER = 0x28000,
    DLG_DOLL_STYLE_OTHER = 0x8000,
    DLG_INSET_LOOK = 1,
    DLG_EQUIPMENT_ENTRIES = 5,          // the agent's equipment entries (agent values 14 and 15)
    DLG_EQUIPMENT_DYE_NONE = 43,        // the dye of an entry whose word names none
    DLG_POSE_FOCUS = 3,
    DLG_WAIT_LIMIT = 4,                 // seconds a line keeps while others wait
};

const float DLG_FADE_SECONDS = 1.0f;
const float DLG_SHOWN_EXTRA = 1.0f;

struct DialogueState {
    unsigned frameId;
    unsigned startMs;
    uint32_t speaker;
    float displayTime;      // seconds; 0 while unknown
    bool shown;
    bool fading;
    bool portraitTried;
    std::wstring name;      // coded
    std::wstring text;      // coded
};

unsigned s_dialogueNextChild;

DialogueState* DialogueGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<DialogueState*>(*hdr->param) : nullptr;
}

bool DialogueAsk(unsigned frameId, unsigned notifyId) {
    bool answer = false;
    FrameNotify(frameId, notifyId, (uintptr_t)&answer, 0);
    return answer;
}

// A coded text from the server, empty when it is empty or malformed
// (logged): the decoder never sees a malformed one.
std::wstring DialogueValidText(const wchar_t* coded) {
    if (!coded || !coded[0])
        return std::wstring();
    if (TextValidateCoded(coded))
        return coded;
    LogMsg(LOG_SEVERITY_WARNING, "GmAgentDialogue: a malformed text dropped");
    return std::wstring();
}

float DialogueShownSeconds(const DialogueState* s) {
    return s->shown ? (float)(TimeGetMs() - s->startMs) / 1000.0f : 0.0f;
}

// The speaker's five equipment entries (agent values 14 and 15), as its
// view dresses its own figure: the low half of the first word is the
// model part, the high half the dye (43 when 0), the second word the
// colour.  The speaker has a view, so the character client has its entry.
void DialogueDressPortrait(unsigned doll, uint32_t speaker) {
    for (unsigned group = 0; group < DLG_EQUIPMENT_ENTRIES; ++group) {
        const uint32_t part = CharCliGetAgentEntryValueA(speaker, group);
        if (!part)
            continue;
        const GmDollItem item = {part & 0xFFFF, part > 0xFFFF ? part >> 16 : DLG_EQUIPMENT_DYE_NONE,
                                 CharCliGetAgentEntryValueB(speaker, group)};
        FrameSendMessage(doll, GM_DOLL_MSG_SET_ITEM, (uintptr_t)&item, 0);
    }
}

void DialogueEnsurePortrait(DialogueState* s) {
    if (s->portraitTried)
        return;
    s->portraitTried = true;
    HModel first = nullptr;
    AgentViewGetCharModels(s->speaker, &first, nullptr);
    if (!first) {
        FrameUnregisterMessage(s->frameId, FRAME_MSG_TICK);
        return;
    }
    HandleClose(first);     // a new handle: only asked whether there is one
    const unsigned style = AgentViewIsPlayerCharacter(s->speaker) ? DLG_DOLL_STYLE_PLAYER : DLG_DOLL_STYLE_OTHER;
    const unsigned doll = FrameCreate(s->frameId, style, GM_AGENT_DIALOGUE_CHILD_PORTRAIT, GmDollProc, nullptr,
                                      L"Portrait");
    if (!doll)
        return;
    FramePushClass(doll, UiArtInsetProc, DLG_INSET_LOOK);
    const GmDollMode mode = {0, 0, DOLL_FOCUS_NONE};
    FrameSendMessage(doll, GM_DOLL_MSG_SET_MODE, (uintptr_t)&mode, 0);
    if (const uint32_t appearance = CharCliGetPlayerAppearance(s->speaker)) {
        FrameSendMessage(doll, GM_DOLL_MSG_SET_APPEARANCE, appearance, 0);
        DialogueDressPortrait(doll, s->speaker);
    } else {
        // No appearance entry: the figure as the speaker's view shows it,
        // a copy of its composite (the doll dresses what it is given).
        HComposite composite = nullptr;
        AgentViewCreateCharPreview(s->speaker, &composite);
        if (composite) {
            FrameSendMessage(doll, GM_DOLL_MSG_SET_COMPOSITE, (uintptr_t)composite, 0);
            HandleClose(composite);     // the doll keeps its own reference
        } else {
            LogMsg(LOG_SEVERITY_NOTE, "GmAgentDialogue: agent %u has no figure, the portrait stays empty",
                   s->speaker);
        }
    }
    FrameSendMessage(doll, GM_DOLL_MSG_SET_FOCUS, DLG_POSE_FOCUS, 1);
    const float opacity = FrameGetOpacity(s->frameId);
    FrameSendMessage(doll, GM_DOLL_MSG_SET_OPACITY, (uintptr_t)&opacity, 0);
    // The portrait only shows the speaker: clicks go to the balloon (after
    // the mode, which sets the doll's own mouse input).
    FrameSetMouseFlags(doll, 0, 0xFFFFFFFFu);
    FrameRelayout(s->frameId);
}

void DialogueFadeOut(DialogueState* s) {
    if (s->fading)
        return;
    s->fading = true;
    // A fading balloon lets clicks through to the one that follows it.
    FrameSetMouseFlags(s->frameId, 0, 0xFFFFFFFFu);
    FrameKillTimer(s->frameId, GM_AGENT_DIALOGUE_TIMER);
    FrameFadeOpacity(s->frameId, 1.0f, 0.0f, DLG_FADE_SECONDS, 0);
    FrameSetTimer(s->frameId, DLG_TIMER_GONE, DLG_FADE_SECONDS);
    FrameNotify(s->frameId, UI_FRAME_QUEUE_NOTIFY_DEQUEUE, 0, 0);
}

void DialogueShow(DialogueState* s) {
    if (s->shown || s->displayTime <= 0)
        return;
    DialogueEnsurePortrait(s);
    FrameFadeOpacity(s->frameId, 0.0f, 1.0f, DLG_FADE_SECONDS, 0);
    const bool waiting = DialogueAsk(s->frameId, UI_FRAME_QUEUE_NOTIFY_IS_SIBLING_QUEUED);
    s->displayTime = waiting && s->displayTime > DLG_WAIT_LIMIT ? (float)DLG_WAIT_LIMIT
                                                                 : s->displayTime + DLG_SHOWN_EXTRA;
    FrameSetTimer(s->frameId, GM_AGENT_DIALOGUE_TIMER, s->displayTime);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(GM_AGENT_DIALOGUE_SOUND, path);
    UiPlaySound(path, false);
    const CharUiCodedFromAgent line = {GM_AGENT_DIALOGUE_CHAT_CHANNEL, s->text.c_str(), s->name.c_str(), s->speaker,
                                       1};
    FrameBroadcastMessage(CHAR_UI_CODED_FROM_AGENT, (uintptr_t)&line, 0);
    s->startMs = TimeGetMs();
    s->shown = true;
}

void DialogueShorten(DialogueState* s) {
    if (s->fading)
        return;
    const float shownFor = DialogueShownSeconds(s);
    if (s->shown && DialogueAsk(s->frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE) && shownFor >= DLG_WAIT_LIMIT) {
        DialogueFadeOut(s);
        return;
    }
    if (s->displayTime > DLG_WAIT_LIMIT) {
        s->displayTime = DLG_WAIT_LIMIT - shownFor;
        if (s->shown)
            FrameSetTimer(s->frameId, GM_AGENT_DIALOGUE_TIMER, s->displayTime);
    }
}

// The line was decoded: without a given time it decides the time.
void DialogueOnDecoded(DialogueState* s) {
    if (s->displayTime > 0 || s->shown)
        return;
    TArray<wchar_t> plain;
    CtlTextMlGetText(FrameGetChild(s->frameId, GM_AGENT_DIALOGUE_CHILD_TEXT), &plain);
    s->displayTime = GmTextDisplaySeconds(plain.Count() ? plain.Ptr() : L"");
    if (DialogueAsk(s->frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE))
        DialogueShow(s);
}

void DialogueCreate(const FrameMsgHdr* hdr, const GmAgentDialogueRecord* record) {
    DialogueState* s = new (std::nothrow) DialogueState();
    if (!s)
        return;
    *hdr->param = s;
    const unsigned id = hdr->frameId;
    s->frameId = id;
    if (record) {
        s->speaker = record->agent;
        s->displayTime = (float)record->displayMs / 1000.0f;
        s->name = DialogueValidText(record->name);
        s->text = DialogueValidText(record->text);
    }
    if (unsigned name = FrameCreate(id, 0, GM_AGENT_DIALOGUE_CHILD_NAME, CtlTextMlProc, nullptr, L"Name")) {
        FrameSetTextStyle(name, DLG_NAME_TEXT_STYLE);
        FrameSetMouseFlags(name, 0, 0xFFFFFFFFu);
        if (!s->name.empty())
            CtlTextMlSetCodedText(name, s->name.c_str());
    }
    if (unsigned text = FrameCreate(id, 0, GM_AGENT_DIALOGUE_CHILD_TEXT, CtlTextMlProc, nullptr, L"Text")) {
        FrameSetTextStyle(text, DLG_LINE_TEXT_STYLE);
        FrameSetMouseFlags(text, 0, 0xFFFFFFFFu);
        if (!s->text.empty())
            CtlTextMlSetCodedText(text, s->text.c_str());
    }
    // Without a line no decode will tell the time: the shortest.
    if (s->displayTime <= 0 && s->text.empty())
        s->displayTime = GmTextDisplaySeconds(L"");
    FrameSetOpacity(id, 0.0f);
    FrameRegisterMessage(id, FRAME_MSG_TICK);
}

float DialoguePortraitWidth(unsigned id) {
    return FrameGetChild(id, GM_AGENT_DIALOGUE_CHILD_PORTRAIT) ? (float)GM_AGENT_DIALOGUE_PORTRAIT : 0.0f;
}

FrameSizeF DialogueDims(unsigned frame, float width) {
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, 100000.0f};
    return FrameCalcDims(frame, &limits);
}

void DialoguePlace(unsigned frame, float x, float y, float w, float h) {
    if (!frame)
        return;
    const FramePointF at = {x, y};
    const FrameSizeF size = {w, h};
    FrameSetPlacement(frame, &at, &size);
}

void DialogueLayout(const FrameMsgHdr* hdr, float width, float height) {
    const unsigned id = hdr->frameId;
    const float f = FrameGetFontHeight(id);
    const bool right = (hdr->styles & GM_AGENT_DIALOGUE_STYLE_RIGHT) != 0;
    const float portrait = DialoguePortraitWidth(id);
    const float column = portrait ? portrait + DLG_GAP : 0;
    const float rest = width > column ? width - column : 0;
    const float x = right ? 0 : column;
    if (portrait)
        DialoguePlace(FrameGetChild(id, GM_AGENT_DIALOGUE_CHILD_PORTRAIT), right ? width - portrait : 0,
                      height - portrait, portrait, portrait);
    const unsigned name = FrameGetChild(id, GM_AGENT_DIALOGUE_CHILD_NAME);
    const FrameSizeF n = DialogueDims(name, rest);
    DialoguePlace(name, x, height - n.h, rest, n.h);
    const float top = height - n.h - f;
    DialoguePlace(FrameGetChild(id, GM_AGENT_DIALOGUE_CHILD_TEXT), x, 0, rest, top > 0 ? top : 0);
}

FrameSizeF DialogueSize(unsigned id, float width) {
    const float f = FrameGetFontHeight(id);
    const float portrait = DialoguePortraitWidth(id);
    const float column = portrait ? portrait + DLG_GAP : 0;
    const float rest = width > column ? width - column : 0;
    const FrameSizeF n = DialogueDims(FrameGetChild(id, GM_AGENT_DIALOGUE_CHILD_NAME), rest);
    const FrameSizeF t = DialogueDims(FrameGetChild(id, GM_AGENT_DIALOGUE_CHILD_TEXT), rest);
    const float textHeight = n.h + f + t.h;
    return FrameSizeF{column + (n.w > t.w ? n.w : t.w),
                      textHeight > GM_AGENT_DIALOGUE_PORTRAIT ? textHeight : (float)GM_AGENT_DIALOGUE_PORTRAIT};
}

}  // namespace

bool GmAgentDialogueGetInfo(unsigned frameId, GmAgentDialogueInfo* out) {
    if (!out || !FrameIsValid(frameId))
        return false;
    *out = {};
    return FrameSendMessage(frameId, DLG_MSG_INFO, 0, (uintptr_t)out) == 1;
}

unsigned GmAgentDialogueAdd(unsigned gameView, const GmAgentDialogueRecord* record) {
    if (!record)
        return 0;
    const unsigned code = record->selector == 0 ? GM_VIEW_CODE_NPC_DIALOGUE2 : GM_VIEW_CODE_NPC_DIALOGUE1;
    const unsigned queue = FrameGetChild(gameView, code);
    if (!queue) {
        LogMsg(LOG_SEVERITY_WARNING, "GmAgentDialogue: the queue %u is not there, line of agent %u dropped", code,
               record->agent);
        return 0;
    }
    const unsigned style = record->selector == 0 ? (unsigned)GM_AGENT_DIALOGUE_STYLE_RIGHT : 0u;
    // Child ids only tell the balloons apart; they wrap far beyond any
    // number of balloons alive at once.
    s_dialogueNextChild = s_dialogueNextChild >= 0xFFFFu ? 1 : s_dialogueNextChild + 1;
    return UiFrameQueueEnqueue(queue, style, s_dialogueNextChild, GmAgentDialogueProc, (void*)record);
}

int GmAgentDialogueProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    DialogueState* s = DialogueGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlTipProc);
        return 0;
    case FRAME_MSG_CREATE:
        if (!hdr->param)
            break;
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        DialogueCreate(hdr, param1 ? *reinterpret_cast<const GmAgentDialogueRecord* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        if (s) {
            delete s;
            *hdr->param = nullptr;
        }
        break;
    case GM_AGENT_DIALOGUE_MSG_SHOW:
        if (s)
            DialogueShow(s);
        return 1;
    case GM_AGENT_DIALOGUE_MSG_FADE:
        if (s)
            DialogueFadeOut(s);
        return 1;
    case GM_AGENT_DIALOGUE_MSG_SHORTEN:
        if (s)
            DialogueShorten(s);
        return 1;
    case DLG_MSG_INFO:
        if (s && param2) {
            *reinterpret_cast<GmAgentDialogueInfo*>(param2) = {s->displayTime, s->shown, s->fading,
                                                               FrameGetChild(hdr->frameId,
                                                                             GM_AGENT_DIALOGUE_CHILD_PORTRAIT) != 0};
            return 1;
        }
        return 0;
    case FRAME_MSG_TICK:
        if (s) {
            if (unsigned doll = FrameGetChild(hdr->frameId, GM_AGENT_DIALOGUE_CHILD_PORTRAIT)) {
                const float opacity = FrameGetOpacity(hdr->frameId);
                FrameSendMessage(doll, GM_DOLL_MSG_SET_OPACITY, (uintptr_t)&opacity, 0);
            }
        }
        break;
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1)) {
            if (!s)
                break;
            if (timer->code == GM_AGENT_DIALOGUE_TIMER) {
                FrameKillTimer(hdr->frameId, GM_AGENT_DIALOGUE_TIMER);
                DialogueFadeOut(s);
            } else if (timer->code == DLG_TIMER_GONE) {
                FrameDestroy(hdr->frameId);
            }
            return 1;
        }
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1)) {
            if (m->button == 0 && (m->flag & 1)) {
                FrameDestroy(hdr->frameId);
                return 1;
            }
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (s && n->childId == GM_AGENT_DIALOGUE_CHILD_TEXT && n->notifyId == CTL_TEXTML_NOTIFY_DECODED) {
                DialogueOnDecoded(s);
                return 1;
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            DialogueLayout(hdr, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                *q->result = DialogueSize(hdr->frameId, q->availWidth);
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
