// Skill monitor and warm-up bars (gmskillmonitor.h).
//
// The monitor keeps one child per agent that used a skill, code agent +
// 0x1000000; the child subscribes to the agent's skill messages itself and
// stacks its bars: activations in the warm-up range (one current code that
// the completion or interruption closes), instant skills in the fast-boost
// range, offset half a bar.  Only the selected agent's child is visible; a
// selection change fades the old one out and the new one in.  Every bar
// carries a timer of its activation time + 5 s on its agent child, after
// which it fades out over 1 s and goes.
//
// The warm-up element does the same for the controlled character alone and
// only for activations of 1.5 s and more.
//
// Agent ids come from the agent views and the server: an id of 0xFFFFFF or
// more has no child code and is refused with a log line.
#include "qv/ui/game/gmskillmonitor.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/ui/game/controls/gmctlskillprogress.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmhelpguide.h"

namespace {

// Turns skill messages into short-lived progress bars through three frame procedures that share
// helpers but no state. GmSkillMonitorProc makes a child when an agent without one starts or
// instantly uses a skill, hands it that message, and afterwards fades, layers or destroys it.
// SkMonAgentProc hears later messages itself, adds and places the bars and removes them by timer.
// GmSkillWarmupProc makes its bars directly and fades them out on the closing message or on the
// bar's own notice. Each procedure allocates its state at create into the frame's param slot and
// deletes it at destroy, so handlers test for null.
enum : unsigned {
    // The highest agent accepted is 0xFFFFFE, which gives child code 0x1FFFFFE; 0xFFFFFF would
    // give the term itself, which lies outside the range.
    SKMON_AGENT_LIMIT = GM_SKILL_MONITOR_CHILD_TERM - GM_SKILL_MONITOR_CHILD_FIRST,  // 0xFFFFFF
    SKMON_AGENT_STYLES = 0x80,
    SKMON_BAR_STYLES = 0x100,
    SKMON_WARMUP_BAR_STYLES = 0x1080,
    SKMON_FADE_FROM_SOURCE = 4,
    SKMON_FADE_DESTROY_FROM_SOURCE = 5,
    // Last code of the fast-boost range, so it is compared inclusively. The warm-up element
    // numbers its bars from that range too, under its own frame.
    SKMON_WARMUP_RANGE_LAST = 0x1FFFFFE,
};
const float SKMON_SELECT_FADE = 0.1f;
const float SKMON_BAR_FADE_IN = 0.1f;
const float SKMON_BAR_FADE_OUT = 1.0f;
const float SKMON_WARMUP_FADE_IN = 1.0f;
const float SKMON_WARMUP_DONE_FADE = 1.0f;
const float SKMON_WARMUP_STOP_FADE = 2.0f;
const float SKMON_WARMUP_MIN_HEIGHT = 20.0f;
const float SKMON_WARMUP_HEIGHT_RATIO = 0.08f;

// selected is the last manual target accepted, 0 for none, and is kept even while that agent has
// no child. layer only counts up; its new value goes to the child shown last.
struct SkMonState {
    unsigned frameId;
    uint32_t selected;
    unsigned layer;
};

// nextWarmup is the code of the open activation bar while there is one, otherwise the code the
// next activation takes. nextFast is the code for the next instant skill.
struct SkMonAgentState {
    unsigned frameId;
    uint32_t agent;
    unsigned nextWarmup;
    unsigned nextFast;
    unsigned layer;
};

// current is the code of the bar that a completion or interruption will close. It steps on at a
// start and again at a close, so it often names no bar.
struct SkMonWarmupState {
    unsigned frameId;
    unsigned current;
    unsigned layer;
};

// The first two words of every skill message: {agent, skill}.
struct SkMonSkillRecord {
    uint32_t agent;
    uint32_t skill;
};
// Begins with the same two words as SkMonSkillRecord, so agent and skill can be read before the
// message id is known to be a start. Only then may seconds be read.
struct SkMonStartRecord {
    uint32_t agent;
    uint32_t skill;
    float seconds;
    float duration;
};

// The frame's param slot holds the state pointer. The result is null without a slot, before create
// has stored a state and after destroy has cleared it.
template <class T>
T* SkMonGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// Agent 0 passes this test, because a selection of 0 means "none"; callers that need a real agent
// test for 0 themselves.
bool SkMonAgentOk(uint32_t agent, const char* what) {
    if (agent < SKMON_AGENT_LIMIT)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "GmSkillMonitor: %s names agent %u (limit 0xFFFFFF), ignored", what, agent);
    return false;
}

// The next code of a range; the range's term wraps to its first code.
unsigned SkMonNextWarmup(unsigned code) {
    // 0x2FFFFFE is the last code handed out: adding one reaches the term, so the result is
    // 0x2000000 again.
    return code + 1 >= GM_SKILL_MONITOR_WARMUP_TERM ? (unsigned)GM_SKILL_MONITOR_WARMUP_FIRST : code + 1;
}
unsigned SkMonNextFast(unsigned code) {
    return code + 1 >= GM_SKILL_MONITOR_FAST_TERM ? (unsigned)GM_SKILL_MONITOR_FAST_FIRST : code + 1;
}

// ---- agent child ----

void SkMonAgentLayout(unsigned frameId, float w, float h);

// Makes one bar under the agent child. seconds of 0 marks an instant skill, which is flashed full
// instead of started. If the frame cannot be made, no timer is set, so the timer handler does not
// look for a missing bar.
void SkMonAddBar(SkMonAgentState* s, unsigned code, uint32_t skill, float seconds) {
    const unsigned bar = FrameCreate(s->frameId, SKMON_BAR_STYLES, code, GmCtlSkillProgressProc, nullptr, nullptr);
    if (!bar)
        return;
    FrameSendMessage(bar, GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL, skill, 0);
    // The bar gets the address of this parameter, which is valid only until the function returns.
    if (seconds != 0.0f)
        FrameSendMessage(bar, GM_CTL_SKILL_PROGRESS_MSG_START, (uintptr_t)&seconds, 0);
    else
        FrameSendMessage(bar, GM_CTL_SKILL_PROGRESS_MSG_FLASH_FULL, 0, 0);
    FrameFadeOpacity(bar, 0.0f, 1.0f, SKMON_BAR_FADE_IN, SKMON_FADE_FROM_SOURCE);
    // A server's time that is not finite or negative still lets the bar go.
    const float due = seconds > 0.0f && seconds < 3600.0f ? seconds : 0.0f;
    // The timer carries the bar's own code, which is how SkMonAgentTimer finds the bar again. An
    // activation of 2 s is due after 7 s; an instant skill, a negative time or NaN after 5 s.
    FrameSetTimer(s->frameId, code, due + GM_SKILL_MONITOR_LINGER_SECONDS);
    FrameSetLayer(bar, (int)++s->layer);
    // Placed at once: the agent child's size does not change for it.
    const FrameRectF client = FrameGetClientRect(s->frameId);
    SkMonAgentLayout(s->frameId, client.x1 - client.x0, client.y1 - client.y0);
}

// Every agent child hears every agent's skill messages, so a record for another agent is dropped
// here, as is one without a skill.
void SkMonAgentSkill(const FrameMsgHdr* hdr, unsigned msgId, uintptr_t param1) {
    SkMonAgentState* s = SkMonGet<SkMonAgentState>(hdr);
    const SkMonSkillRecord* r = reinterpret_cast<const SkMonSkillRecord*>(param1);
    if (!s || !r || r->agent != s->agent || !r->skill)
        return;
    switch (msgId) {
    case GM_SKILL_MONITOR_UI_STARTED: {
        const float seconds = reinterpret_cast<const SkMonStartRecord*>(param1)->seconds;
        // A bar still at this code belongs to an activation that was not closed, or it would have
        // stepped on. With 0x2000000 still open, the new bar takes 0x2000001, the next completion
        // flashes that one, and the older bar waits for its timer.
        if (FrameGetChild(s->frameId, s->nextWarmup))
            s->nextWarmup = SkMonNextWarmup(s->nextWarmup);
        SkMonAddBar(s, s->nextWarmup, r->skill, seconds);
        break;
    }
    case GM_SKILL_MONITOR_UI_INSTANT:
        SkMonAddBar(s, s->nextFast, r->skill, 0.0f);
        s->nextFast = SkMonNextFast(s->nextFast);
        break;
    default:
        // Completed and interrupted arrive here. The bar is flashed or reset but not removed; its
        // timer still does that. Stepping the code on afterwards keeps the next start from meeting
        // this lingering bar.
        if (const unsigned bar = FrameGetChild(s->frameId, s->nextWarmup))
            FrameSendMessage(bar,
                             msgId == GM_SKILL_MONITOR_UI_COMPLETED ? GM_CTL_SKILL_PROGRESS_MSG_FLASH
                                                                    : GM_CTL_SKILL_PROGRESS_MSG_RESET,
                             0, 0);
        s->nextWarmup = SkMonNextWarmup(s->nextWarmup);
        break;
    }
    // The help guide follows the current target, which is asked for anew and is not the monitor's
    // stored selection.
    if (s->agent == AgentViewGetTarget())
        HelpGuideShowSkill(r->skill);
}

bool SkMonIsBarCode(unsigned code) {
    return (code >= GM_SKILL_MONITOR_FAST_FIRST && code < GM_SKILL_MONITOR_FAST_TERM) ||
           (code >= GM_SKILL_MONITOR_WARMUP_FIRST && code < GM_SKILL_MONITOR_WARMUP_TERM);
}

void SkMonAgentTimer(const FrameMsgHdr* hdr, const FrameTimerRecord* timer) {
    if (!timer)
        return;
    if (!SkMonIsBarCode(timer->code)) {
        AssertFail("(childFrameId >= CHILD_FAST_BOOST_FIRST && childFrameId < CHILD_FAST_BOOST_TERM) || "
                   "(childFrameId >= CHILD_WARMUP_FIRST && childFrameId < CHILD_WARMUP_TERM)",
                   __FILE__, __LINE__);
        return;
    }
    const unsigned bar = FrameGetChild(hdr->frameId, timer->code);
    if (!bar) {
        AssertFail("childFrameId", __FILE__, __LINE__);
        return;
    }
    // Both ranges are handled alike here: whatever state the bar was left in, the fade ends its
    // life.
    FrameFadeOpacity(bar, 1.0f, 0.0f, SKMON_BAR_FADE_OUT, FRAME_FADE_DESTROY);
}

void SkMonAgentLayout(unsigned frameId, float w, float h) {
    // Bars get the full client size and differ only in position. In a 200 by 30 client the shorter
    // side is 30, so activations sit at (0, 0) and instant skills at (15, -15).
    const float s = w < h ? w : h;
    const FrameSizeF size = {w, h};
    for (unsigned child = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, child)) {
        const unsigned code = FrameGetChildId(child);
        FramePointF at;
        if (code >= GM_SKILL_MONITOR_WARMUP_FIRST && code < GM_SKILL_MONITOR_WARMUP_TERM)
            at = {0.0f, 0.0f};
        else if (code >= GM_SKILL_MONITOR_FAST_FIRST && code < GM_SKILL_MONITOR_FAST_TERM)
            at = {s / 2, -s / 2};
        else {
            AssertFail("false", __FILE__, __LINE__);
            continue;
        }
        FrameSetPlacement(child, &at, &size);
    }
}

int SkMonAgentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // param1 points to the word given to FrameCreate, and SkMonUse puts the agent id itself in
        // that word, not a pointer to it.
        const uint32_t agent = param1 ? (uint32_t)*reinterpret_cast<const uintptr_t*>(param1) : 0;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        // Without an agent no state is stored and no message registered, so the handlers find null
        // and do nothing.
        if (!agent) {
            AssertFail("m_agentId", __FILE__, __LINE__);
            break;
        }
        *hdr->param = new SkMonAgentState{hdr->frameId, agent, GM_SKILL_MONITOR_WARMUP_FIRST,
                                          GM_SKILL_MONITOR_FAST_FIRST, 0};
        // Relies on the four ids being consecutive, 0x10000024 to 0x10000027: completed, instant,
        // interrupted, started. An id moved out of this run would no longer be heard.
        for (unsigned id = GM_SKILL_MONITOR_UI_COMPLETED; id <= GM_SKILL_MONITOR_UI_STARTED; ++id)
            FrameRegisterMessage(hdr->frameId, id);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete SkMonGet<SkMonAgentState>(hdr);
        *hdr->param = nullptr;
        break;
    case GM_SKILL_MONITOR_UI_COMPLETED:
    case GM_SKILL_MONITOR_UI_INSTANT:
    case GM_SKILL_MONITOR_UI_INTERRUPTED:
    case GM_SKILL_MONITOR_UI_STARTED:
        SkMonAgentSkill(hdr, hdr->msgId, param1);
        return 0;
    case FRAME_MSG_TIMER:
        SkMonAgentTimer(hdr, reinterpret_cast<const FrameTimerRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            SkMonAgentLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        const SkMonAgentState* s = SkMonGet<SkMonAgentState>(hdr);
        // With the announce key down, this notice from a bar sends the bar's skill together with
        // this child's agent. skill starts at 0 and stays so if the bar does not answer.
        if (n && s && n->notifyId == FRAME_NOTIFY_EX + 1 && n->param1 == 0 && ChatIsAnnounceKeyDown()) {
            uint32_t skill = 0;
            FrameSendMessage(FrameGetChild(hdr->frameId, n->childId), GM_CTL_SKILL_PROGRESS_MSG_GET_SKILL, 0,
                             (uintptr_t)&skill);
            CharCliSendAgentValueC(s->agent, skill);
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- monitor ----

void SkMonSelection(const FrameMsgHdr* hdr, const AvTargetMessage* msg) {
    SkMonState* s = SkMonGet<SkMonState>(hdr);
    // A refused id leaves the old selection and its visible child as they were.
    if (!s || !msg || !SkMonAgentOk(msg->manual, "a selection"))
        return;
    // These fades pass no destroy flag: an agent that loses the selection keeps its child, which
    // goes on collecting bars unseen and can be shown again.
    if (s->selected)
        if (const unsigned old = FrameGetChild(hdr->frameId, s->selected + GM_SKILL_MONITOR_CHILD_FIRST))
            FrameFadeOpacity(old, 1.0f, 0.0f, SKMON_SELECT_FADE, 0);
    if (msg->manual)
        if (const unsigned now = FrameGetChild(hdr->frameId, msg->manual + GM_SKILL_MONITOR_CHILD_FIRST)) {
            FrameFadeOpacity(now, 0.0f, 1.0f, SKMON_SELECT_FADE, 0);
            FrameSetLayer(now, (int)++s->layer);
        }
    // Stored even if the agent has no child yet, so that SkMonUse shows the child at once when it
    // is made.
    s->selected = msg->manual;
}

void SkMonUse(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    SkMonState* s = SkMonGet<SkMonState>(hdr);
    const SkMonSkillRecord* r = reinterpret_cast<const SkMonSkillRecord*>(param1);
    if (!s || !r || !r->agent || !SkMonAgentOk(r->agent, "a skill use"))
        return;
    const unsigned code = r->agent + GM_SKILL_MONITOR_CHILD_FIRST;
    if (FrameGetChild(hdr->frameId, code))
        return;     // its child heard the message itself
    uintptr_t agent = r->agent;
    const unsigned child =
        FrameCreate(hdr->frameId, SKMON_AGENT_STYLES, code, SkMonAgentProc, (void*)agent, nullptr);
    if (!child)
        return;
    // Registered during this broadcast, the child does not hear it: hand it on.
    FrameSendMessage(child, hdr->msgId, param1, param2);
    // Children of unselected agents are made too, but fully transparent, so their running bars are
    // there if the agent is selected later.
    if (r->agent != s->selected)
        FrameSetOpacity(child, 0.0f);
    else
        FrameSetLayer(child, (int)++s->layer);
}

// ---- warm-up bars ----

void SkMonWarmupSkill(const FrameMsgHdr* hdr, unsigned msgId, uintptr_t param1) {
    SkMonWarmupState* s = SkMonGet<SkMonWarmupState>(hdr);
    const SkMonSkillRecord* r = reinterpret_cast<const SkMonSkillRecord*>(param1);
    // Record agents are compared with the character controlled now, so after a change of control
    // the former one's messages are ignored.
    if (!s || !r || !r->agent || r->agent != CharCliGetControlledAgent())
        return;
    if (msgId == GM_SKILL_MONITOR_UI_STARTED) {
        float seconds = reinterpret_cast<const SkMonStartRecord*>(param1)->seconds;
        // Written as a negated test so that NaN is refused as well; exactly 1.5 s passes.
        if (!(seconds >= GM_SKILL_WARMUP_MIN_SECONDS))
            return;
        // Stepping before the create gives each start a fresh code: the first bar is 0x1000001,
        // its completion moves current to 0x1000002, and the next bar is 0x1000003. A bar still
        // fading out is therefore not in the way.
        s->current = SkMonNextFast(s->current);
        const unsigned bar = FrameCreate(hdr->frameId, SKMON_WARMUP_BAR_STYLES, s->current, GmCtlSkillProgressProc,
                                         nullptr, nullptr);
        if (!bar)
            return;
        FrameSendMessage(bar, GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL, r->skill, 0);
        FrameSendMessage(bar, GM_CTL_SKILL_PROGRESS_MSG_START, (uintptr_t)&seconds, 0);
        FrameSetLayer(bar, (int)++s->layer);
        FrameFadeOpacity(bar, 0.0f, 1.0f, SKMON_WARMUP_FADE_IN, SKMON_FADE_FROM_SOURCE);
        return;
    }
    // Unlike the monitor's bars, these have no timer, so the closing message itself starts the
    // fade that destroys them: 1 s when completed, 2 s when interrupted.
    if (const unsigned bar = FrameGetChild(hdr->frameId, s->current)) {
        const bool done = msgId == GM_SKILL_MONITOR_UI_COMPLETED;
        FrameSendMessage(bar, done ? GM_CTL_SKILL_PROGRESS_MSG_FLASH : GM_CTL_SKILL_PROGRESS_MSG_RESET, 0, 0);
        FrameFadeOpacity(bar, 1.0f, 0.0f, done ? SKMON_WARMUP_DONE_FADE : SKMON_WARMUP_STOP_FADE,
                         SKMON_FADE_DESTROY_FROM_SOURCE);
    }
    // Leaves current on an unused code, so a second closing message finds no bar and cannot
    // restart the fade.
    s->current = SkMonNextFast(s->current);
}

}  // namespace

// Agent 0 and ids past the limit give 0 before any lookup, since adding the base to them would not
// name an agent's child.
unsigned GmSkillMonitorAgentChild(unsigned monitorFrame, uint32_t agent) {
    if (!agent || agent >= SKMON_AGENT_LIMIT)
        return 0;
    return FrameGetChild(monitorFrame, agent + GM_SKILL_MONITOR_CHILD_FIRST);
}

int GmSkillMonitorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        // Read at creation so that an agent selected before the monitor existed counts as selected
        // from the start. An id past the limit is treated as no selection.
        uint32_t selected = AgentViewGetManualTarget();
        if (!SkMonAgentOk(selected, "the manual target"))
            selected = 0;
        *hdr->param = new SkMonState{hdr->frameId, selected, 0};
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        // Completed and interrupted are not registered here: they matter only to agents that
        // already have a child, and the child hears them itself.
        FrameRegisterMessage(hdr->frameId, GM_SKILL_MONITOR_UI_VIEW_GONE);
        FrameRegisterMessage(hdr->frameId, GM_SKILL_MONITOR_UI_SELECTION);
        FrameRegisterMessage(hdr->frameId, GM_SKILL_MONITOR_UI_INSTANT);
        FrameRegisterMessage(hdr->frameId, GM_SKILL_MONITOR_UI_STARTED);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete SkMonGet<SkMonState>(hdr);
        *hdr->param = nullptr;
        break;
    case GM_SKILL_MONITOR_UI_VIEW_GONE:
        // param1 is the agent id itself here, while the skill and selection messages carry a
        // pointer. The stored selection stays, so a child made later for the same agent is visible
        // again.
        if (SkMonAgentOk((uint32_t)param1, "a view removal"))
            if (const unsigned child = GmSkillMonitorAgentChild(hdr->frameId, (uint32_t)param1))
                FrameDestroy(child);
        return 0;
    case GM_SKILL_MONITOR_UI_SELECTION:
        SkMonSelection(hdr, reinterpret_cast<const AvTargetMessage*>(param1));
        return 0;
    case GM_SKILL_MONITOR_UI_INSTANT:
    case GM_SKILL_MONITOR_UI_STARTED:
        SkMonUse(hdr, param1, param2);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmSkillWarmupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        *hdr->param = new SkMonWarmupState{hdr->frameId, GM_SKILL_MONITOR_FAST_FIRST, 0};
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        FrameRegisterMessage(hdr->frameId, GM_SKILL_MONITOR_UI_COMPLETED);
        FrameRegisterMessage(hdr->frameId, GM_SKILL_MONITOR_UI_INTERRUPTED);
        FrameRegisterMessage(hdr->frameId, GM_SKILL_MONITOR_UI_STARTED);
        break;
    case FRAME_MSG_DESTROY:
        delete SkMonGet<SkMonWarmupState>(hdr);
        *hdr->param = nullptr;
        break;
    case GM_SKILL_MONITOR_UI_COMPLETED:
    case GM_SKILL_MONITOR_UI_INTERRUPTED:
    case GM_SKILL_MONITOR_UI_STARTED:
        SkMonWarmupSkill(hdr, hdr->msgId, param1);
        return 0;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The bar that sent the notice is faded by its own code, so one that is no longer current,
        // because another activation started over it, still goes.
        if (n && n->notifyId == FRAME_NOTIFY_EX && n->childId >= GM_SKILL_MONITOR_FAST_FIRST &&
            n->childId <= SKMON_WARMUP_RANGE_LAST)
            if (const unsigned bar = FrameGetChild(hdr->frameId, n->childId))
                FrameFadeOpacity(bar, 1.0f, 0.0f, SKMON_WARMUP_DONE_FADE, SKMON_FADE_DESTROY_FROM_SOURCE);
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                const float w = q->availWidth, h = q->availHeight;
                // Height is 8% of the width, at most the height available, but at least 20 even
                // when less is available. 1000 by 600 gives 80; 200 by 600 gives 16, raised to 20.
                const float cap = SKMON_WARMUP_HEIGHT_RATIO * w < h ? SKMON_WARMUP_HEIGHT_RATIO * w : h;
                *q->result = {w, cap > SKMON_WARMUP_MIN_HEIGHT ? cap : SKMON_WARMUP_MIN_HEIGHT};
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
