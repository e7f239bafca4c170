// Agent status bar.  The fill of a bar comes from the agent view's stat
// record (current and reachable fraction, maximum points, rate); the
// record is read on every tick, so the numbers here are recomputed often
// and must never trip the progress bar's own bounds check: a fraction that
// is not a number (a maximum of 0 on the server's side) or outside 0-1 is
// clamped, and the filled part never passes the reachable one.
#include "qv/ui/game/gmagentstatus.h"

#include <math.h>

#include <algorithm>
#include <string>

#include <new>


#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmagentstatusdot.h"
#include "qv/ui/game/gmcoreaction.h"
#include "qv/party/cli/partycli.h"
#include "engine/controls/ctlimglist.h"
#include "engine/frame/frameimage.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmselect.h"
#include "qv/ui/uictlprogress.h"


#include "qv/agentview/avchardata.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "engine/controls/ctlprogress.h"

namespace {

// Shows an agent's or player's health and energy as progress bars, with a name, dots, an action
// frame and a party indicator where styles and state call for them. Each frame owns a StatusState,
// which GmAgentStatusProc hands to the helpers. Ticks poll the stat records: StatusRefreshBars
// picks a look, GmAgentStatusFillBar turns the record into bar steps, and StatusSendBar passes
// them on and remembers them. Death, hover and selection change flag bits instead, and
// StatusApplyLook must follow to carry these to the children. Children are looked up by id, so
// they must exist before StatusSetAgent runs.
float StatusClamp01(float f) {
    if (!(f >= 0.0f))       // negative or not a number
        return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

// Rounds halves up, so 2.5 gives 3. Values at or below 0 return early because converting a
// negative float to unsigned is undefined.
unsigned StatusRound(float v) {
    return v <= 0.0f ? 0u : (unsigned)floorf(v + 0.5f);
}

}  // namespace

GmAgentStatusFill GmAgentStatusFillBar(const AvStatRecord& record, bool compact, float arrowUnit, float minNumber,
                                       float scale) {
    GmAgentStatusFill out = {};
    // The record's value field is the reachable share and its fraction field the current one; a
    // current share above the reachable one is lowered to it, so 0.9 with 0.6 reachable counts as
    // 0.6.
    const float reachable = StatusClamp01(record.value);
    const float current = StatusClamp01(record.fraction);
    const float f = current < reachable ? current : reachable;
    if (compact) {
        out.hasNumber = true;
        if (!(record.flags & AGENT_STATUS_RECORD_HIDE_NUMBER)) {
            const float points = f * (float)record.maximum;
            // The minimum makes 0.3 of a point read as 1 on a health bar, and the added 0.001
            // keeps a product such as 28.9999 from printing as 28.
            out.number = (unsigned)floorf((points > minNumber ? points : minNumber) + 0.001f);
        }
        const float arrows = arrowUnit > 0 && isfinite(record.rate) ? record.rate * (float)record.maximum / arrowUnit
                                                                    : 0.0f;
        // Clamping to 100 either way before rounding keeps a huge rate within the range of int;
        // the sign survives and gives the direction.
        out.arrows = (int)lroundf(arrows > 100.0f ? 100.0f : arrows < -100.0f ? -100.0f : arrows);
    }
    if (scale > 0) {
        // A positive scale shrinks the whole bar and replaces the record's reachable share: f =
        // 0.5 with scale 0.8 fills 0.4 of the range and marks 0.8 as reachable. The record's own
        // limit still counts, because f was already cut to it.
        out.fill = StatusRound(f * scale * AGENT_STATUS_PROGRESS_MAX);
        out.reachable = StatusRound(scale * AGENT_STATUS_PROGRESS_MAX);
    } else {
        out.fill = StatusRound(f * AGENT_STATUS_PROGRESS_MAX);
        out.reachable = StatusRound(reachable * AGENT_STATUS_PROGRESS_MAX);
    }
    if (out.fill > out.reachable)
        out.fill = out.reachable;
    return out;
}

// ---- the status bar ----

namespace {

enum : unsigned {
    STATUS_BAR_STYLE = 0x8100,
    STATUS_BAR_STYLE_HUD = 0x18100,
    STATUS_LABEL_STYLE = 0x100,
    STATUS_LABEL_STYLE_NO_DOTS = 0x1100,
    STATUS_LABEL_FORMAT = 0x10,
    STATUS_TEXT_NUMBER = 4,
    // Skin 2 is sent while the bar is hidden, 8 when nothing is known of the agent, and 9 for the
    // moment between two agents; 3 is the energy bar's normal skin.
    STATUS_SKIN_HIDDEN = 2,
    STATUS_SKIN_UNKNOWN = 8,
    STATUS_SKIN_ENERGY = 3,
    STATUS_SKIN_CHANGING = 9,
    STATUS_COLOR_NEUTRAL = 8,
    STATUS_ENERGY_STRIP = 12,
    STATUS_DEFAULT_HEIGHT = 22,
    UI_VIEW_GONE = 0x10000008,
    UI_VIEW_FLAGS = 0x10000009,
    ANNOUNCE_DEAD = 0,
    ANNOUNCE_ENERGY = 1,
    ANNOUNCE_HEALTH = 5,
    // These child ids share one parent with the health, energy and name ids from the header, so
    // the two sets must not overlap.
    STATUS_CHILD_ACTION = 0,
    STATUS_CHILD_INDICATOR = 1,
    STATUS_CHILD_DOTS = 5,
    STATUS_STYLE_ACTION = 0x4000,
    STATUS_CHILD_STYLE = 0x100,
    STATUS_INDICATOR_ART = 301080,
    STATUS_INDICATOR_SIDE = 24,
    STATUS_INDICATOR_IMAGE = 1,
    STATUS_MEMBER_MARK = 0x2,
    UI_MEMBER_FLAGS = 0x10000127,
};

// One list serves the indicators of all status bars; it is created when the class is registered
// and closed when it is released.
HFrameImageList s_indicatorImageList;

// Per-frame state, owned through the frame's param slot. The styles are a copy taken at creation,
// and player is 0 when the bar was given an agent directly.
struct StatusState {
    unsigned frameId;
    unsigned styles;
    unsigned agent;
    unsigned player;
    unsigned flags;
    // What StatusSendBar last sent to each bar. The values are kept for AGENT_STATUS_MSG_STATE and
    // play no part in the next refresh.
    unsigned healthSkin, energySkin;
    GmAgentStatusFill health, energy;
};

// Gives null when the frame has no slot or nothing is stored in it, as after a failed allocation
// or after destruction, so callers test the result.
StatusState* StatusOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<StatusState*>(*hdr->param) : nullptr;
}

// An agent without a character view counts as not dead.
bool StatusIsDead(unsigned agent) {
    IAgentView* view = agent ? ManagerFindCharAgent(agent) : nullptr;
    return view && (CharViewGetStatus(view) & CHAR_STATUS_DEAD);
}

bool StatusInTown() {
    return MissionCliGetContext()->mapKind == 0;
}

// Sends one bar its complete look. With blank set, the numbers in f and the colour are ignored:
// the bar is empty, fully reachable, neutral in colour and without label or arrows, and only the
// skin tells why.
void StatusSendBar(StatusState* s, unsigned child, const GmAgentStatusFill& f, unsigned skin, unsigned color,
                   bool blank) {
    const unsigned bar = FrameGetChild(s->frameId, child);
    if (!bar)
        return;
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, blank ? 0u : f.fill, 0);
    // The text lives in a local so that its pointer stays valid during the send; an empty text is
    // sent as a null label.
    const std::wstring text = !blank && f.hasNumber
                                  ? std::wstring(TextEncodeIdArgs(STATUS_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1,
                                                                  f.number, 0u))
                                  : std::wstring();
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_LABEL, text.empty() ? 0 : (uintptr_t)text.c_str(), 0);
    FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SECONDARY, blank ? (unsigned)AGENT_STATUS_PROGRESS_MAX : f.reachable,
                     0);
    // Going through intptr_t extends the sign, so a negative arrow count such as -3 arrives as a
    // negative pointer-sized value.
    FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_RATE_ARROWS, blank ? 0 : (uintptr_t)(intptr_t)f.arrows, 0);
    FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR_ID, blank ? (unsigned)STATUS_COLOR_NEUTRAL : color, 0);
    FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, skin, 0);
    // For a blank bar the remembered values are those actually shown, not the ones passed in.
    GmAgentStatusFill shown = f;
    if (blank)
        shown = GmAgentStatusFill{0, AGENT_STATUS_PROGRESS_MAX, false, 0, 0};
    // A child other than the health bar is recorded as energy.
    if (child == AGENT_STATUS_CHILD_HEALTH) {
        s->healthSkin = skin;
        s->health = shown;
    } else {
        s->energySkin = skin;
        s->energy = shown;
    }
}

// A view or a char data entry is enough, so an agent whose view is not known can still have its
// stat record read.
bool StatusKnown(unsigned agent) {
    return agent && (AgentViewIsKnown(agent) || CharDataFind(agent));
}

// For each bar that the styles ask for, hidden wins over unknown, and unknown wins over the real
// record. It runs on each tick and after changes of agent or visibility, so it sends the complete
// look again without comparing it to the last one.
void StatusRefreshBars(StatusState* s) {
    const bool compact = (s->styles & AGENT_STATUS_STYLE_COMPACT) != 0;
    const GmAgentStatusFill none = {};
    if (s->styles & AGENT_STATUS_STYLE_SHOW_ENERGY) {
        if (s->flags & AGENT_STATUS_FLAG_HIDDEN) {
            StatusSendBar(s, AGENT_STATUS_CHILD_ENERGY, none, STATUS_SKIN_HIDDEN, STATUS_COLOR_NEUTRAL, true);
        } else if (!StatusKnown(s->agent)) {
            StatusSendBar(s, AGENT_STATUS_CHILD_ENERGY, none, STATUS_SKIN_UNKNOWN, STATUS_COLOR_NEUTRAL, true);
        } else {
            // Starts zeroed, so if the call leaves it untouched the bar is simply empty.
            AvStatRecord r = {};
            AgentViewGetStatFull(s->agent, &r);
            // Energy counts one arrow per 0.33 points of rate, so a rate of 0.99 points gives 3
            // arrows; its number may drop to 0, unlike that of health.
            StatusSendBar(s, AGENT_STATUS_CHILD_ENERGY, GmAgentStatusFillBar(r, compact, 0.33f, 0, 0),
                          STATUS_SKIN_ENERGY, STATUS_COLOR_NEUTRAL, false);
        }
    }
    if (s->styles & AGENT_STATUS_STYLE_SHOW_HEALTH) {
        if (s->flags & AGENT_STATUS_FLAG_HIDDEN) {
            StatusSendBar(s, AGENT_STATUS_CHILD_HEALTH, none, STATUS_SKIN_HIDDEN, STATUS_COLOR_NEUTRAL, true);
        } else if (StatusKnown(s->agent)) {
            AvStatRecord r = {};
            AgentViewGetStat(s->agent, &r);
            // Skin 5 and scale 0 are the plain case: the bar keeps its normal skin and shows the
            // record's own reachable share.
            unsigned skin = 5, color = STATUS_COLOR_NEUTRAL;
            float scale = 0;
            // One branch at most applies. Team colour comes first and leaves the record flags
            // unread; among these 0x40 beats 0x1, then 0x400, then 0x20, so a record with 0x41
            // gets skin 7.
            if (s->styles & AGENT_STATUS_STYLE_TEAM_COLOR) {
                const unsigned allegiance = AgentViewGetAllegiance(s->agent);
                // The allegiance serves directly as colour id up to 8, which is also the neutral
                // id; anything larger is folded into 7.
                color = allegiance <= 8 ? allegiance : 7u;
            } else if (r.flags & 0x40) {
                skin = 7;
            } else if (r.flags & 0x1) {
                skin = 0;
            } else if (r.flags & 0x400) {
                skin = 1;
            } else if (r.flags & 0x20) {
                // Keeps skin 5 but squeezes the bar, so that full health reaches only 80 percent
                // of its length.
                scale = 0.8f;
            }
            StatusSendBar(s, AGENT_STATUS_CHILD_HEALTH, GmAgentStatusFillBar(r, compact, 2, 1, scale), skin, color,
                          false);
        } else if (s->styles & AGENT_STATUS_STYLE_ALWAYS_FULL) {
            // A bar with this style shows a constant record for an unknown agent instead of the
            // blank look. It comes after the known case, so real numbers replace it as soon as
            // there are any.
            const AvStatRecord full = {1, 1, 0, 1, 0};
            StatusSendBar(s, AGENT_STATUS_CHILD_HEALTH, GmAgentStatusFillBar(full, compact, 2, 1, 0), 5,
                          STATUS_COLOR_NEUTRAL, false);
        } else {
            StatusSendBar(s, AGENT_STATUS_CHILD_HEALTH, none, STATUS_SKIN_UNKNOWN, STATUS_COLOR_NEUTRAL, true);
        }
    }
}

// Carries the current flags to the children, so it has to be called after flag changes. Hover and
// selection reach the bars only with the highlight style, while the name colour is sent whenever
// there is a label; compact bars have none.
void StatusApplyLook(StatusState* s) {
    const bool highlight = (s->styles & AGENT_STATUS_STYLE_HIGHLIGHT) != 0;
    if (highlight)
        for (unsigned child : {(unsigned)AGENT_STATUS_CHILD_HEALTH, (unsigned)AGENT_STATUS_CHILD_ENERGY})
            if (const unsigned bar = FrameGetChild(s->frameId, child)) {
                FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_FLAG1, (s->flags & AGENT_STATUS_FLAG_MOUSE_OVER) ? 1 : 0,
                                 0);
                FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_FLAG2, (s->flags & AGENT_STATUS_FLAG_SELECTED) ? 1 : 0,
                                 0);
            }
    if (const unsigned label = FrameGetChild(s->frameId, AGENT_STATUS_CHILD_NAME))
        FrameSendMessage(label, GM_AGENT_NAME_MSG_COLOR, GmAgentStatusNameColor(s->flags, highlight), 0);
}

// The selection rule: the manual target is selected; another agent clears
// the selection in a game map and leaves it in a town.
void StatusApplySelection(StatusState* s) {
    // Kept so that a target change that leaves this bar's flags alone sends nothing to the
    // children.
    const unsigned before = s->flags;
    const unsigned target = AgentViewGetManualTarget();
    if (s->agent && s->agent == target)
        s->flags |= AGENT_STATUS_FLAG_SELECTED;
    else if (!StatusInTown())
        s->flags &= ~AGENT_STATUS_FLAG_SELECTED;
    if (before != s->flags)
        StatusApplyLook(s);
    // This depends on the flag and not on a change of it, so in a town a selected bar notifies its
    // parent again at each target change.
    if ((s->flags & AGENT_STATUS_FLAG_SELECTED) && StatusInTown())
        FrameNotify(s->frameId, AGENT_STATUS_NOTIFY_SELECTED, 1, 0);
}

// The party indicator (child 1) of a player bar: only for another player
// of the own party in a town while not observing; shown while the
// member's mark is set.
void StatusUpdateIndicator(StatusState* s) {
    // Filled by the party lookup, which is the last test in the chain, so it may be used only when
    // wanted is true.
    unsigned position = 0;
    const bool wanted = s->player && s->player != MissionCliGetPlayerId() && StatusInTown() &&
                        !MissionCliIsObserver() && PartyCliFindPartyMember(0, s->player, &position);
    unsigned indicator = FrameGetChild(s->frameId, STATUS_CHILD_INDICATOR);
    if (!wanted) {
        // The message registration lives exactly as long as the child: both are dropped here and
        // both are set up when the child is created, so repeated calls do not register twice.
        if (indicator) {
            FrameDestroy(indicator);
            FrameUnregisterMessage(s->frameId, UI_MEMBER_FLAGS);
        }
        return;
    }
    if (!indicator) {
        CtlImageListImage image = {s_indicatorImageList, STATUS_INDICATOR_IMAGE};
        indicator = FrameCreate(s->frameId, 0, STATUS_CHILD_INDICATOR, CtlImageListProc, &image, L"Indicator");
        FrameRegisterMessage(s->frameId, UI_MEMBER_FLAGS);
    }
    // The mark is read again on each call; a member that cannot be fetched leaves the indicator in
    // place but hidden.
    const PartyMember* member = PartyCliGetPartyMember(0, position);
    FrameShow(indicator, member && (member->flags & STATUS_MEMBER_MARK) ? 1 : 0);
}

// Points the bar at another agent, or at the same one again, and rebuilds what depends on it. The
// flags must be complete before the look is sent, and the indicator must be settled before the
// final relayout, because it takes width from the name.
void StatusSetAgent(StatusState* s, unsigned agent, unsigned player) {
    if (agent != s->agent)
        for (unsigned child : {(unsigned)AGENT_STATUS_CHILD_HEALTH, (unsigned)AGENT_STATUS_CHILD_ENERGY})
            if (const unsigned bar = FrameGetChild(s->frameId, child)) {
                // Sent straight to the bars, so the remembered skins stay as they are until
                // StatusRefreshBars sends the new agent's look below. Setting the same agent again
                // skips this step.
                FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR_ID, STATUS_COLOR_NEUTRAL, 0);
                FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, STATUS_SKIN_CHANGING, 0);
            }
    s->agent = agent;
    s->player = player;
    // Only hover survives, since the mouse has not moved. Dead, selected and view-gone are worked
    // out again, and the hidden flag is dropped, so a newly set agent starts out shown.
    const unsigned mouseOver = s->flags & AGENT_STATUS_FLAG_MOUSE_OVER;
    s->flags = mouseOver;
    if (StatusIsDead(agent))
        s->flags |= AGENT_STATUS_FLAG_DEAD;
    if (agent && agent == AgentViewGetManualTarget())
        s->flags |= AGENT_STATUS_FLAG_SELECTED;
    // Agent 0 counts as gone too, but only on bars that track the view.
    if ((s->styles & AGENT_STATUS_STYLE_TRACK_VIEW) && !(agent && AgentViewIsKnown(agent)))
        s->flags |= AGENT_STATUS_FLAG_VIEW_GONE;
    // Needed here because StatusApplySelection sends the look only when it changes a flag, and the
    // selection has already been worked out above.
    StatusApplyLook(s);
    if (const unsigned label = FrameGetChild(s->frameId, AGENT_STATUS_CHILD_NAME)) {
        // A player bar names the player rather than the agent, so the label does not depend on the
        // agent id, which may be 0.
        if (player)
            FrameSendMessage(label, GM_AGENT_NAME_MSG_PLAYER, player, 0);
        else
            FrameSendMessage(label, GM_AGENT_NAME_MSG_AGENT, agent, 0);
    }
    // The action frame gets 0 for an agent whose view is not known, even though the bars may still
    // show numbers from char data.
    if (const unsigned action = FrameGetChild(s->frameId, STATUS_CHILD_ACTION))
        FrameSendMessage(action, GM_CORE_ACTION_MSG_SET_AGENT, agent && AgentViewIsKnown(agent) ? agent : 0, 0);
    if (const unsigned dots = FrameGetChild(s->frameId, STATUS_CHILD_DOTS))
    {
        FrameSendMessage(dots, GM_AGENT_DOT_MSG_SET_AGENT, agent, 0);
        FrameShow(dots, 1);
    }
    StatusUpdateIndicator(s);
    // Undoes the cleared mouse flags of a bar that was hidden outside a town.
    FrameSetMouseFlags(s->frameId, FRAME_MOUSE_FLAGS_INITIAL, 0);
    StatusApplySelection(s);
    StatusRefreshBars(s);
    FrameRelayout(s->frameId);
}

void StatusSetShown(StatusState* s, bool shown) {
    const bool hidden = (s->flags & AGENT_STATUS_FLAG_HIDDEN) != 0;
    // Both sides are equal when the bar is already in the wanted state, for example hidden is
    // false and shown is true; then nothing is sent.
    if (hidden == !shown)
        return;
    s->flags = shown ? (s->flags & ~AGENT_STATUS_FLAG_HIDDEN) : (s->flags | AGENT_STATUS_FLAG_HIDDEN);
    if (const unsigned label = FrameGetChild(s->frameId, AGENT_STATUS_CHILD_NAME))
        FrameSendMessage(label, GM_AGENT_NAME_MSG_FREEZE, shown ? 1 : 0, 0);
    if (const unsigned dots = FrameGetChild(s->frameId, STATUS_CHILD_DOTS))
        FrameShow(dots, shown ? 1 : 0);
    // In a town a hidden bar can still be clicked; elsewhere it lets go of the mouse until it is
    // shown again.
    if (shown || StatusInTown())
        FrameSetMouseFlags(s->frameId, FRAME_MOUSE_FLAGS_INITIAL, 0);
    else
        FrameSetMouseFlags(s->frameId, 0, 0xFFFFFFFFu);
    StatusRefreshBars(s);
    StatusApplyLook(s);
}

// Sends a selection for the bar's player or agent. Compact bars set FLAG_NO_INTERACT on single and
// double clicks alike; other bars leave it out on a double click, so only that one may lead to an
// interaction.
void StatusClick(StatusState* s, const FrameMouseRecord* m) {
    const uint32_t dbl = m->flag & 1;
    uint32_t flags;
    if (s->styles & AGENT_STATUS_STYLE_COMPACT) {
        flags = dbl | UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_NO_INTERACT;
        // With the announce key held, a living agent is announced once for each bar shown, so a
        // bar with both sends two actions; a dead one is announced only as dead. The selection
        // below goes out in either case.
        if (ChatIsAnnounceKeyDown() && s->agent && AgentViewIsKnown(s->agent)) {
            if (StatusIsDead(s->agent)) {
                CharCliSendAgentAction(ANNOUNCE_DEAD, s->agent);
            } else {
                if (s->styles & AGENT_STATUS_STYLE_SHOW_HEALTH)
                    CharCliSendAgentAction(ANNOUNCE_HEALTH, s->agent);
                if (s->styles & AGENT_STATUS_STYLE_SHOW_ENERGY)
                    CharCliSendAgentAction(ANNOUNCE_ENERGY, s->agent);
            }
        }
    } else {
        flags = dbl ? (UiMsgGameSelect::FLAG_DBL_CLICK | UiMsgGameSelect::FLAG_DUE_TO_CLICK)
                    : (UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_NO_INTERACT);
    }
    // The id and the message are chosen by the same test and must stay paired: a player id goes
    // with the player message, an agent id with the agent message.
    const UiMsgGameSelect select = {flags, s->player ? s->player : s->agent};
    FrameBroadcastMessage(s->player ? GM_VIEW_UI_SELECT_PLAYER : GM_VIEW_UI_SELECT_AGENT, (uintptr_t)&select, 0);
    if (StatusInTown())
        FrameNotify(s->frameId, AGENT_STATUS_NOTIFY_SELECTED, 1, 0);
}

void StatusCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // If the allocation fails the frame exists without state or children, which is why the message
    // handlers test s.
    StatusState* s = new (std::nothrow) StatusState();
    if (!s)
        return;
    *hdr->param = s;
    s->frameId = hdr->frameId;
    s->styles = hdr->styles;
    // The parameter points to a slot that holds a pointer to the agent id. Either of the two may
    // be null, and the bar then starts with agent 0.
    const uint32_t* agent = param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr;
    const unsigned barStyle = (hdr->styles & AGENT_STATUS_STYLE_HUD_SIZE) ? STATUS_BAR_STYLE_HUD : STATUS_BAR_STYLE;
    for (unsigned child : {(unsigned)AGENT_STATUS_CHILD_ENERGY, (unsigned)AGENT_STATUS_CHILD_HEALTH}) {
        const unsigned style = child == AGENT_STATUS_CHILD_ENERGY ? AGENT_STATUS_STYLE_SHOW_ENERGY
                                                                  : AGENT_STATUS_STYLE_SHOW_HEALTH;
        if (!(hdr->styles & style))
            continue;
        const unsigned bar = FrameCreate(hdr->frameId, barStyle, child, UiCtlProgressStatProc, nullptr,
                                         child == AGENT_STATUS_CHILD_ENERGY ? L"Energy" : L"Health");
        // The fills are computed against this maximum, so the bar has to use the same range.
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, AGENT_STATUS_PROGRESS_MAX, 0);
        // The name, dots and indicator are laid out over the bars, so the bars go on a lower
        // layer.
        FrameSetLayer(bar, -1);
    }
    if (hdr->styles & STATUS_STYLE_ACTION)
        FrameCreate(hdr->frameId, STATUS_CHILD_STYLE, STATUS_CHILD_ACTION, GmCoreActionProc, nullptr, L"Action");
    if (!(hdr->styles & (AGENT_STATUS_STYLE_COMPACT | AGENT_STATUS_STYLE_NO_DOTS)))
        FrameCreate(hdr->frameId, STATUS_CHILD_STYLE, STATUS_CHILD_DOTS, GmAgentStatusDotProc, nullptr, L"Dots");
    if (!(hdr->styles & AGENT_STATUS_STYLE_COMPACT)) {
        const unsigned labelStyle =
            (hdr->styles & AGENT_STATUS_STYLE_NO_DOTS) ? STATUS_LABEL_STYLE_NO_DOTS : STATUS_LABEL_STYLE;
        const unsigned label =
            FrameCreate(hdr->frameId, labelStyle, AGENT_STATUS_CHILD_NAME, GmAgentNameProc, nullptr, L"Name");
        FrameSendMessage(label, GM_AGENT_NAME_MSG_FORMAT, STATUS_LABEL_FORMAT, 0);
    }
    // Comes after the children are made, because it finds them by id and gives them their first
    // agent, look and numbers.
    StatusSetAgent(s, agent ? *agent : 0, 0);
    if (hdr->styles & (AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_SHOW_HEALTH))
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
    else
        LogMsg(LOG_SEVERITY_WARNING, "GmAgentStatus: a status bar without a bar");
    // Registered whatever the styles are. The party member message is not in this list because
    // StatusUpdateIndicator registers it together with its child.
    for (unsigned m : {(unsigned)AV_UI_VIEW_CREATED, (unsigned)UI_VIEW_GONE, (unsigned)UI_VIEW_FLAGS,
                       (unsigned)AV_UI_TARGETS_CHANGED})
        FrameRegisterMessage(hdr->frameId, m);
}

// Places the children from the outside in, with left and right closing on the name. At 200 x 34
// with both bars and no action, energy takes the top 12 and health the 22 below. The indicator is
// 22 square at x 3; dots 30 wide sit at x 166; the name gets x 25 to 162.
void StatusLayout(StatusState* s, float width, float height) {
    if (width <= 0 || height <= 0)
        return;
    float left = 0, right = width;
    if (const unsigned action = FrameGetChild(s->frameId, STATUS_CHILD_ACTION)) {
        const FrameSizeF limits = {height, height};
        const FrameSizeF want = FrameCalcDims(action, &limits);
        // An action that asks for no width gets a square as wide as the bar is high, never wider
        // than the frame.
        const float w = std::min(want.w > 0 ? want.w : height, width);
        const FramePointF at = {0, 0};
        const FrameSizeF size = {w, height};
        FrameSetPlacement(action, &at, &size);
        left = std::min(width, w + 3);
    }
    const float barWidth = right - left;
    const unsigned health = FrameGetChild(s->frameId, AGENT_STATUS_CHILD_HEALTH);
    const unsigned energy = FrameGetChild(s->frameId, AGENT_STATUS_CHILD_ENERGY);
    if (health && energy) {
        const FramePointF e = {left, 0}, h = {left, STATUS_ENERGY_STRIP};
        const FrameSizeF es = {barWidth, STATUS_ENERGY_STRIP};
        // A frame lower than the energy strip leaves health with height 0 instead of a negative
        // one.
        const FrameSizeF hs = {barWidth, height > STATUS_ENERGY_STRIP ? height - STATUS_ENERGY_STRIP : 0};
        FrameSetPlacement(energy, &e, &es);
        FrameSetPlacement(health, &h, &hs);
    } else if (const unsigned bar = health ? health : energy) {
        const FramePointF at = {left, 0};
        const FrameSizeF size = {barWidth, height};
        FrameSetPlacement(bar, &at, &size);
    }
    // With both bars present the indicator, dots and name sit on the health bar, below the energy
    // strip; a single bar carries them over its full height.
    const float y = health && energy ? (float)STATUS_ENERGY_STRIP : 0.0f;
    const float h = height - y;
    left += 3;
    right -= 4;
    if (const unsigned indicator = FrameGetChild(s->frameId, STATUS_CHILD_INDICATOR)) {
        const float side = std::min((float)STATUS_INDICATOR_SIDE, h);
        const FramePointF at = {left, y + (h - side) / 2};
        const FrameSizeF size = {side, side};
        FrameSetPlacement(indicator, &at, &size);
        left += side;
    }
    if (const unsigned dots = FrameGetChild(s->frameId, STATUS_CHILD_DOTS)) {
        // Hidden dots take no width, so the name may run up to the right edge.
        if (FrameIsShown(dots)) {
            const FrameSizeF limits = {right > left ? right - left : 0, h};
            const float w = std::min(FrameCalcDims(dots, &limits).w, limits.w);
            const FramePointF at = {right - w, y};
            const FrameSizeF size = {w, h};
            FrameSetPlacement(dots, &at, &size);
            right -= w + 4;
        }
    }
    if (const unsigned label = FrameGetChild(s->frameId, AGENT_STATUS_CHILD_NAME)) {
        // The name moves 2 further right for player characters and for bars with the always-full
        // style.
        const float x = left + (((s->styles & AGENT_STATUS_STYLE_ALWAYS_FULL) ||
                                 (s->agent && AgentViewIsPlayerCharacter(s->agent)))
                                    ? 2.0f
                                    : 0.0f);
        const FramePointF at = {x, y};
        const FrameSizeF size = {right > x ? right - x : 0, h};
        FrameSetPlacement(label, &at, &size);
    }
}

}  // namespace

// The first match wins, so a dead agent that is also selected keeps the dead colour; selection
// counts only when the caller asks for highlights.
uint32_t GmAgentStatusNameColor(unsigned flags, bool highlight) {
    if (flags & AGENT_STATUS_FLAG_HIDDEN)
        return AGENT_STATUS_COLOR_HIDDEN;
    if (flags & AGENT_STATUS_FLAG_DEAD)
        return AGENT_STATUS_COLOR_DEAD;
    if (flags & AGENT_STATUS_FLAG_VIEW_GONE)
        return AGENT_STATUS_COLOR_VIEW_GONE;
    if (highlight && (flags & AGENT_STATUS_FLAG_SELECTED))
        return AGENT_STATUS_COLOR_SELECTED;
    return AGENT_STATUS_COLOR_DEFAULT;
}

// Maps frame messages and the bar's own messages to the helpers. Cases that break go on to
// FrameDefProc, while those that return keep the message to themselves.
int GmAgentStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    StatusState* s = StatusOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED: {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(STATUS_INDICATOR_ART, path);
        s_indicatorImageList = FrameImageListCreate(2, 7, 18, Coord2u{32, 32}, Coord2u{128, 32}, path, 3);
        break;
    }
    case FRAME_MSG_CLASS_RELEASED:
        if (s_indicatorImageList)
            HandleClose(s_indicatorImageList);
        s_indicatorImageList = nullptr;
        break;
    case FRAME_MSG_CREATE:
        StatusCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        // Clearing the slot makes StatusOf return null for a later message, so the deleted state
        // is not used again.
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_TICK:
        if (s)
            StatusRefreshBars(s);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                StatusLayout(s, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (s && query->result) {
                const float w = query->availWidth, h = query->availHeight;
                FrameSizeF size = {w, STATUS_DEFAULT_HEIGHT};
                // The longer side sets the direction and the other becomes 0.08 of it, at least 4:
                // 200 x 50 gives 200 x 16, while 100 x 300 gives a standing bar of 24 x 300.
                if (s->styles & AGENT_STATUS_STYLE_HUD_SIZE) {
                    if (w >= h)
                        size = {w, std::max(4.0f, std::min(0.08f * w, h))};
                    else
                        size = {std::max(4.0f, std::min(0.08f * h, w)), h};
                }
                // The strip is added after the size is chosen, so the default of 22 becomes 34 and
                // the health bar keeps its 22 in StatusLayout.
                if ((s->styles & AGENT_STATUS_STYLE_SHOW_ENERGY) && (s->styles & AGENT_STATUS_STYLE_SHOW_HEALTH))
                    size.h += STATUS_ENERGY_STRIP;
                *query->result = size;
                return 1;
            }
        }
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (s && m->button == 0) {
                StatusClick(s, m);
                return 1;
            }
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (s) {
            // The flag is kept even without the highlight style, where it has no visible effect.
            s->flags = param1 ? (s->flags | AGENT_STATUS_FLAG_MOUSE_OVER) : (s->flags & ~AGENT_STATUS_FLAG_MOUSE_OVER);
            StatusApplyLook(s);
        }
        break;
    case AGENT_STATUS_MSG_SET_AGENT:
        if (s)
            StatusSetAgent(s, (unsigned)param1, 0);
        return 1;
    case AGENT_STATUS_MSG_SET_PLAYER:
        // The player's agent id is looked up once, here; if it changes later, the message has to
        // be sent again.
        if (s)
            StatusSetAgent(s, CharCliGetPlayerAgentId((uint32_t)param1), (unsigned)param1);
        return 1;
    case AGENT_STATUS_MSG_SHOWN:
        if (s)
            StatusSetShown(s, param1 != 0);
        return 1;
    case AGENT_STATUS_MSG_SELECTED:
        if (s) {
            // Sets the flag without touching the manual target. In a town it stays until cleared
            // or the agent is set again; elsewhere the next target change may clear it.
            s->flags = param1 ? (s->flags | AGENT_STATUS_FLAG_SELECTED) : (s->flags & ~AGENT_STATUS_FLAG_SELECTED);
            StatusApplyLook(s);
        }
        return 1;
    // The forwarded id is this one plus 1, so these two messages must stay one below the label's
    // name and profession messages, 75 and 76.
    case AGENT_STATUS_MSG_NAME:
    case AGENT_STATUS_MSG_PROFESSION:
        if (s)
            if (const unsigned label = FrameGetChild(s->frameId, AGENT_STATUS_CHILD_NAME))
                FrameSendMessage(label, hdr->msgId + 1, param1, param2);
        return 1;
    case AGENT_STATUS_MSG_STATE:
        // Returns 0 when there is no state or no output record, so a caller can tell that nothing
        // was written.
        if (s && param2) {
            GmAgentStatusState* out = reinterpret_cast<GmAgentStatusState*>(param2);
            out->agent = s->agent;
            out->player = s->player;
            out->flags = s->flags;
            out->nameColor = GmAgentStatusNameColor(s->flags, (s->styles & AGENT_STATUS_STYLE_HIGHLIGHT) != 0);
            out->healthSkin = s->healthSkin;
            out->energySkin = s->energySkin;
            out->health = s->health;
            out->energy = s->energy;
            return 1;
        }
        return 0;
    case AV_UI_VIEW_CREATED:
    case UI_VIEW_GONE:
        // Bars without the tracking style ignore views that come and go, so their name does not
        // take the view-gone colour.
        if (s && s->agent && param1 == s->agent && (s->styles & AGENT_STATUS_STYLE_TRACK_VIEW)) {
            s->flags = hdr->msgId == UI_VIEW_GONE ? (s->flags | AGENT_STATUS_FLAG_VIEW_GONE)
                                                  : (s->flags & ~AGENT_STATUS_FLAG_VIEW_GONE);
            StatusApplyLook(s);
        }
        return 1;
    case UI_VIEW_FLAGS:
        if (s && s->agent && param1) {
            const uint32_t* r = reinterpret_cast<const uint32_t*>(param1);
            // The words are read as agent, new flags and changed flags: the dead bit in the third
            // says whether to act, the same bit in the second gives the new state.
            if (r[0] == s->agent && (r[2] & CHAR_STATUS_DEAD)) {
                s->flags = (r[1] & CHAR_STATUS_DEAD) ? (s->flags | AGENT_STATUS_FLAG_DEAD)
                                                     : (s->flags & ~AGENT_STATUS_FLAG_DEAD);
                StatusApplyLook(s);
            }
        }
        return 1;
    case AV_UI_TARGETS_CHANGED:
        if (s)
            StatusApplySelection(s);
        return 1;
    case UI_MEMBER_FLAGS:
        if (s && s->player) {
            StatusUpdateIndicator(s);
            // The indicator may have been created or removed, which shifts the name, so the layout
            // has to run again.
            FrameRelayout(s->frameId);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
