// Mission status.
//
// The element listens to three modules: the mission client's clock
// (0x10000092 / 0x10000091: the game-clock panel 3), the party client's
// notices (0x1000012B: the redirect panel 1; 0x10000116 and 0x1000012E: the
// party leader's notice, also panel 1) and the mission client's tournament
// notice (0x1000013B: the party-wait panel 2).  Every update recreates its
// panel, so a panel never carries state from one message to the next; the
// score boxes (child 0) show only while neither panel 1 nor panel 2 exists.
//
// Because three independent modules drive the panels, all three can exist
// at once; the element then stacks them rather than failing.
//
// A panel shows its text, its clock and its buttons from the top down.  The
// clock runs on a 0.25 s timer but changes its text only when the rounded
// second changes (or when forced by an update); a countdown with the ready
// button turns the button to its attention state from 30 s down.  The
// buttons answer with global UI messages (0x100001A2 ready, 0x10000187 the
// tournament window) or the party client's leave request.
#include "qv/ui/game/gmmissionstatus.h"

#include <math.h>

#include <initializer_list>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constmission.h"
#include "qv/const/consttime.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/score/scorebox.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    STATUS_PANEL_STYLE = 0x300,
    STATUS_TEXT_STYLE = 0x4300,
    STATUS_CLOCK_STYLE = 0x80300,
    STATUS_BUTTON_STYLE = 0x20300,
    STATUS_TEXT_STYLE_VALUE = 8,
    STATUS_TEXT_FLAGS = 8,
    STATUS_TIMER = 0,
    STATUS_RED = 0x40FF0000u,

    // Text ids for TextEncodeId and TextEncodeIdArgs. The leader text takes a player name as its
    // argument, and STATUS_TEXT_NONE fills that argument when no name is known.
    STATUS_TEXT_READY = 1210,
    STATUS_TEXT_LEAVE = 24,
    STATUS_TEXT_TOURN = 63139,
    STATUS_TEXT_LEADER = 59834,
    STATUS_TEXT_NONE = 3,

    // StatusOnMessage leaves the leave button off the clock panel for missions of this type.
    STATUS_MISSION_TYPE_NO_LEAVE = 4,
    STATUS_ATTENTION_SECONDS = 30,
};

// Four looks per second keep the displayed second at most about a quarter of a second late.
const float STATUS_TIMER_SECONDS = 0.25f;
const float STATUS_BLINK_SECONDS = 0.5f;
const float STATUS_TEXT_MAX = 300.0f;
const float STATUS_GAP = 4.0f;
const float STATUS_BUTTON_MIN = 100.0f;
const float STATUS_PANEL_GAP = 10.0f;
const float STATUS_SIDE_GAP = 5.0f;
const float STATUS_UNLIMITED = 100000.0f;      // the frame system's "no limit"

// ---- panel ----

struct StatusPanel {
    unsigned frameId = 0;
    bool lookPushed = false;
    // A copy of the record's flags that PanelClock changes later: it sets and clears the attention
    // bit as the countdown runs.
    uint32_t flags = 0;
    uint32_t panelId = 0;
    uint32_t timerType = TIMER_TYPE_NONE;
    // Seconds, with their fraction. They are kept apart from shown so that quarter-second steps
    // add up without rounding loss.
    double value = 0;
    // Starts at -1, which a countdown cannot reach because it stops at 0. The first pass therefore
    // finds a difference and writes the text.
    long shown = -1;            // the rounded second on show
};

// The plain look: a panel without the tip look keeps these client insets.
int StatusPlainLookProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLIENT_INSETS)
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            *insets = FrameRectF{7, 9, 7, 9};
            return 1;
        }
    return FrameDefProc(hdr, param1, param2);
}

void StatusDestroyChild(unsigned parent, unsigned code) {
    if (unsigned child = FrameGetChild(parent, code))
        FrameDestroy(child);
}

// Returns the existing child when there is one, so a repeated update keeps the control and
// replaces just its text. Style and flags are set once, at creation. The result is 0 when the
// frame cannot be created.
unsigned StatusText(unsigned parent, unsigned code, unsigned style, const wchar_t* name) {
    if (unsigned text = FrameGetChild(parent, code))
        return text;
    const unsigned text = FrameCreate(parent, style, code, CtlTextProc, nullptr, name);
    if (text) {
        FrameSetTextStyle(text, STATUS_TEXT_STYLE_VALUE);
        CtlSetValue75(text, STATUS_TEXT_FLAGS);
    }
    return text;
}

// Creates without looking for an existing child, so PanelButtons has to remove the old button of
// the same code first.
unsigned StatusButton(unsigned panel, unsigned code, unsigned textId, const wchar_t* name) {
    const unsigned button = FrameCreate(panel, STATUS_BUTTON_STYLE, code, UiCtlBtnProc, nullptr, name);
    if (button)
        FrameSendMessage(button, CTL_BTN_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(textId), 0);
    return button;
}

// Builds the whole button set anew from p->flags. Codes 0, 1 and 2 are destroyed first whether or
// not their flags are set, which also removes a button whose flag has since been cleared.
void PanelButtons(StatusPanel* p) {
    const unsigned id = p->frameId;
    for (unsigned code : {0u, 1u, 2u})
        StatusDestroyChild(id, code);
    if (p->flags & MISSION_STATUS_FLAG_BTN_TOURN)
        if (unsigned button = StatusButton(id, MISSION_STATUS_PANEL_CHILD_BTN_TOURN, STATUS_TEXT_TOURN, L"BtnTourn")) {
            // An open tournament window answers 1: the button starts disabled.
            uint32_t open = 0;
            // Whoever answers writes through the pointer before the broadcast returns. With no
            // answer open stays 0 and the button stays enabled; later changes arrive through
            // PanelTournShown.
            FrameBroadcastMessage(MISSION_STATUS_UI_TOURN_QUERY, 0, (uintptr_t)&open);
            if (open == 1)
                FrameEnable(button, 0);
        }
    if (p->flags & MISSION_STATUS_FLAG_BTN_READY)
        if (unsigned button = StatusButton(id, MISSION_STATUS_PANEL_CHILD_BTN_READY, STATUS_TEXT_READY, L"BtnReady"))
            if (p->flags & MISSION_STATUS_FLAG_ATTENTION) {
                // The blink interval is a float and is passed by address, since the message
                // parameter is an integer.
                float seconds = STATUS_BLINK_SECONDS;
                FrameSendMessage(button, CTL_BTN_MSG_BLINK, (uintptr_t)&seconds, 0);
            }
    if (p->flags & MISSION_STATUS_FLAG_BTN_LEAVE)
        StatusButton(id, MISSION_STATUS_PANEL_CHILD_BTN_LEAVE, STATUS_TEXT_LEAVE, L"BtnLeave");
    FrameRelayout(id);
}

double MissionClockSeconds() {
    // Starts at 0, so a clock that is not filled in reads as 0 seconds. The division keeps the
    // fraction: 83500 ms is 83.5 s, which PanelClock rounds to 84.
    uint32_t ms = 0;
    MissionCliGetClock(&ms);
    return ms / 1000.0;
}

// Advances the clock by dt seconds, refreshes what depends on the rounded second and sets the
// timer for the next pass. PanelUpdate calls it with dt 0 and force set, the timer with the
// elapsed time and force clear.
void PanelClock(StatusPanel* p, double dt, bool force) {
    const unsigned id = p->frameId;
    switch (p->timerType) {
        // A step past the end stops at 0, which keeps the value non-negative for the unsigned
        // conversion below. The mission clock ignores dt and is read afresh each time, so it
        // cannot drift.
        case TIMER_TYPE_COUNT_DOWN: p->value = p->value - dt > 0 ? p->value - dt : 0; break;
        case TIMER_TYPE_COUNT_UP: p->value += dt; break;
        case TIMER_TYPE_MISSION_CLOCK: p->value = MissionClockSeconds(); break;
        // A panel without a clock returns before the timer is set, so its timer does not start.
        default: return;
    }
    const long rounded = lround(p->value);
    const long attention = STATUS_ATTENTION_SECONDS;
    // Four passes a second mostly round to the same second and skip the text and the relayout. An
    // update needs force because its clock control may be new and empty while the number is
    // unchanged.
    if (rounded != p->shown || force) {
        p->shown = rounded;
        if (p->timerType == TIMER_TYPE_COUNT_DOWN && FrameGetChild(id, MISSION_STATUS_PANEL_CHILD_BTN_READY)) {
            // The limit applies to the rounded value: 30.5 rounds to 31 and is still calm, 30.4
            // rounds to 30 and calls for attention. A countdown set back above 30 clears the bit
            // again.
            const uint32_t flags = rounded <= attention ? p->flags | MISSION_STATUS_FLAG_ATTENTION
                                                                       : p->flags & ~MISSION_STATUS_FLAG_ATTENTION;
            // The buttons are rebuilt just when the bit flips. Rebuilding on each new second would
            // destroy the button under the player's mouse and restart its blinking.
            if (flags != p->flags) {
                p->flags = flags;
                PanelButtons(p);
            }
        }
        if (unsigned clock = FrameGetChild(id, MISSION_STATUS_PANEL_CHILD_CLOCK)) {
            CtlTextSetCodedText(clock, ConstTimeFormatClock((unsigned)rounded));
            FrameRelayout(id);
        }
    }
    // Set again on each pass, even when the countdown stands at 0. PanelUpdate kills the timer
    // before it installs a new clock, so an old one does not run on.
    FrameSetTimer(id, STATUS_TIMER, STATUS_TIMER_SECONDS);
}

void PanelUpdate(StatusPanel* p, const MissionStatusPanelRecord* r) {
    if (!r)
        return;
    const unsigned id = p->frameId;
    // 1. Flags, look and band.
    p->flags = r->flags;
    p->panelId = r->panelId;
    // The look is a class pushed onto the frame, so it is pushed once and the first record's tip
    // flag settles it. Pushing on every update would pile classes on the same frame.
    if (!p->lookPushed) {
        p->lookPushed = true;
        if (r->flags & MISSION_STATUS_FLAG_TIP_LOOK)
            FramePushClass(id, UiCtlTipProc, 0);
        else
            FramePushClass(id, StatusPlainLookProc, 0);
    }
    // The colour goes to the panel itself and is sent just with the tip look, after UiCtlTipProc
    // has been pushed above. It is read through the address of a local, so it must be used during
    // the call.
    if ((r->flags & MISSION_STATUS_FLAG_RED) && (r->flags & MISSION_STATUS_FLAG_TIP_LOOK)) {
        uint32_t red = STATUS_RED;
        FrameSendMessage(id, UI_CTL_MSG_SET_BAND_COLOR, (uintptr_t)&red, 0);
    }
    FrameKillTimer(id, STATUS_TIMER);
    // 2. The clock.
    ASSERT_MSG(r->clockSeconds == 0 || r->timerType != TIMER_TYPE_NONE,
               "msg.clockSeconds == 0 || msg.timerType != TIMER_TYPE_NONE");
    p->timerType = r->timerType;
    if (p->timerType == TIMER_TYPE_NONE) {
        StatusDestroyChild(id, MISSION_STATUS_PANEL_CHILD_CLOCK);
    } else {
        // The record's seconds are a starting point for a countdown alone. Counting up begins at
        // 0, and the mission clock's value is read in the PanelClock call at the end.
        p->value = p->timerType == TIMER_TYPE_COUNT_DOWN ? r->clockSeconds : 0;
        ASSERT_MSG(p->timerType != TIMER_TYPE_COUNT_DOWN || p->value > 0, "m_timeSec > 0");
        StatusText(id, MISSION_STATUS_PANEL_CHILD_CLOCK, STATUS_CLOCK_STYLE, L"Clock");
    }
    // 3. The text (the server's: a malformed one is left out).
    const bool wellFormed = r->text && r->text[0] && TextValidateCoded(r->text);
    if (r->text && r->text[0] && !wellFormed)
        LogMsg(LOG_SEVERITY_WARNING, "MissionStatus: malformed panel text, left out");
    if (wellFormed) {
        if (unsigned text = StatusText(id, MISSION_STATUS_PANEL_CHILD_TEXT, STATUS_TEXT_STYLE, L"Text"))
            CtlTextSetCodedText(text, r->text);
    } else {
        StatusDestroyChild(id, MISSION_STATUS_PANEL_CHILD_TEXT);
    }
    // 4. The buttons, after the clock has set the attention flag.
    PanelButtons(p);
    // Runs after PanelButtons because PanelClock looks for the ready button before it judges the
    // attention state. A countdown starting at 20 s thus gets its button first, and PanelClock
    // then sets the bit and rebuilds it blinking.
    if (p->timerType != TIMER_TYPE_NONE)
        PanelClock(p, 0, true);
}

// The panel's stack from the top edge: text (at most 300 wide), clock,
// buttons 2, 0 and 1 (each at least 100 wide), 4 units apart.  Returns the
// natural size; places the children when place is set.
FrameSizeF PanelStack(StatusPanel* p, float w, float h, bool place) {
    const unsigned id = p->frameId;
    // y is the top edge of the space still free and moves downwards as rows are added; used adds
    // up the same heights. Measuring calls pass 0 for w and h, which is harmless because y is used
    // for placement alone.
    float y = h, widest = 0, used = 0;
    // The order of this table is the order on screen, from the top down; the child codes do not
    // follow it.
    const struct {
        unsigned code;
        bool button;
    } rows[] = {{MISSION_STATUS_PANEL_CHILD_TEXT, false},
                {MISSION_STATUS_PANEL_CHILD_CLOCK, false},
                {MISSION_STATUS_PANEL_CHILD_BTN_TOURN, true},
                {MISSION_STATUS_PANEL_CHILD_BTN_READY, true},
                {MISSION_STATUS_PANEL_CHILD_BTN_LEAVE, true}};
    for (const auto& row : rows) {
        const unsigned child = FrameGetChild(id, row.code);
        if (!child)
            continue;
        // The text is measured against 300 so that it can wrap; clock and buttons get 0, no width
        // of their own to fit. The result is then capped or widened below, because a child may
        // answer with another width than the one given.
        const FrameSizeF limits = {row.code == MISSION_STATUS_PANEL_CHILD_TEXT ? STATUS_TEXT_MAX : 0.0f, 0};
        FrameSizeF size = FrameCalcDims(child, &limits);
        if (row.code == MISSION_STATUS_PANEL_CHILD_TEXT && size.w > STATUS_TEXT_MAX)
            size.w = STATUS_TEXT_MAX;
        if (row.button && size.w < STATUS_BUTTON_MIN)
            size.w = STATUS_BUTTON_MIN;
        // The gap goes between rows that exist, so missing children leave no hole. Text 40, clock
        // 20 and one button 24 high give 40 + 4 + 20 + 4 + 24 = 92; placed in a height of 92 they
        // start at y 52, 28 and 0.
        if (used > 0) {
            y -= STATUS_GAP;
            used += STATUS_GAP;
        }
        if (place) {
            const FramePointF at = {(w - size.w) / 2, y - size.h};
            FrameSetPlacement(child, &at, &size);
        }
        y -= size.h;
        used += size.h;
        widest = size.w > widest ? size.w : widest;
    }
    return {widest, used};
}

// Keeps the button in step with the tournament window while the panel stands: disabled while the
// window is open, enabled once it closes. PanelButtons settles the state at creation.
void PanelTournShown(StatusPanel* p, uintptr_t open) {
    if (unsigned button = FrameGetChild(p->frameId, MISSION_STATUS_PANEL_CHILD_BTN_TOURN))
        FrameEnable(button, open ? 0 : 1);
}

void PanelNotify(StatusPanel* p, const FrameNotifyRecord* n) {
    if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    // A copy on the stack, because a listener may replace this panel during the broadcast, which
    // deletes p. The pointer handed out stays valid for the whole call.
    const uint32_t panelId = p->panelId;
    switch (n->childId) {
        case MISSION_STATUS_PANEL_CHILD_BTN_READY:
            FrameBroadcastMessage(MISSION_STATUS_UI_READY, (uintptr_t)&panelId, 0);
            break;
        case MISSION_STATUS_PANEL_CHILD_BTN_LEAVE:
            // Disabled before the request goes out, so a second click on the same button does not
            // send another request.
            if (unsigned button = FrameGetChild(p->frameId, MISSION_STATUS_PANEL_CHILD_BTN_LEAVE))
                FrameEnable(button, 0);
            PartyCliRequestLeave();
            break;
        case MISSION_STATUS_PANEL_CHILD_BTN_TOURN:
            FrameBroadcastMessage(MISSION_STATUS_UI_TOURN_OPEN, (uintptr_t)&panelId, 0);
            break;
        default:
            break;
    }
}

// ---- element ----

struct MissionStatus {
    unsigned frameId = 0;
};

// Has to be called after any change to the redirect or party-wait panel. The clock panel is not
// asked about: it may stand together with the boxes.
void StatusShowBoxes(unsigned id) {
    if (unsigned boxes = FrameGetChild(id, MISSION_STATUS_CHILD_BOXES))
        FrameShow(boxes, !FrameGetChild(id, MISSION_STATUS_CHILD_REDIRECT) &&
                             !FrameGetChild(id, MISSION_STATUS_CHILD_PARTY_WAIT));
}

// The one way panels are made and removed; a null record just removes. The code is also the index
// into names, so it must be one of the panel codes 1 to 3.
void StatusSetPanel(unsigned id, unsigned code, const MissionStatusPanelRecord* r) {
    StatusDestroyChild(id, code);
    if (r) {
        const wchar_t* names[] = {L"", L"Redirect", L"PartyWait", L"GameClock"};
        if (unsigned panel = FrameCreate(id, STATUS_PANEL_STYLE, code, MissionStatusPanelProc, nullptr, names[code])) {
            // The caller's record is const, so the tip look is added to a copy. The update is sent
            // before this function returns, which lets callers pass records and texts that live on
            // their stack.
            MissionStatusPanelRecord record = *r;
            if (code == MISSION_STATUS_CHILD_REDIRECT || code == MISSION_STATUS_CHILD_PARTY_WAIT)
                record.flags |= MISSION_STATUS_FLAG_TIP_LOOK;
            FrameSendMessage(panel, MISSION_STATUS_PANEL_MSG_UPDATE, (uintptr_t)&record, 0);
        }
    }
    // Visibility is settled before the relayout is requested, because StatusLayout leaves room for
    // the boxes just when they are shown.
    StatusShowBoxes(id);
    FrameRelayout(id);
}

void StatusLeader(unsigned id, uint32_t value) {
    // With this bit set the function does nothing at all, not even remove the panel, so a notice
    // already in the redirect panel stays.
    if (PartyCliGetFlagBit7())
        return;
    if (!value) {
        StatusSetPanel(id, MISSION_STATUS_CHILD_REDIRECT, nullptr);
        return;
    }
    // A missing leader is logged and the present panel is left as it is, since there is no name to
    // put into a new one.
    const PartyMember* leader = PartyCliGetPartyMember(0, 0);
    if (!leader) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionStatus: no party leader for the leader notice");
        return;
    }
    const wchar_t* name = CharCliGetPlayerName(leader->playerId);
    const wchar_t* text = TextEncodeIdArgs(STATUS_TEXT_LEADER, (unsigned)TEXT_PARAM_CODED1,
                                           name ? name : TextEncodeId(STATUS_TEXT_NONE), 0u);
    const MissionStatusPanelRecord r = {0, 0, MISSION_STATUS_FLAG_TIP_LOOK, text, TIMER_TYPE_NONE, 0};
    StatusSetPanel(id, MISSION_STATUS_CHILD_REDIRECT, &r);
}

// Turns each module's message into a panel record or a removal. The clock message carries its data
// in param2, the other messages with data in param1; null data is ignored.
void StatusOnMessage(unsigned id, unsigned msg, uintptr_t param1, uintptr_t param2) {
    switch (msg) {
        case MISSION_STATUS_UI_CLOCK_SHOWN: {
            const MsnClockShown* c = reinterpret_cast<const MsnClockShown*>(param2);
            if (!c)
                return;
            uint32_t flags = c->flag1 ? (uint32_t)MISSION_STATUS_FLAG_TIP_LOOK : 0u;
            // Mission id MISSIONS is no mission: no record, no leave button.
            const uint32_t missionId = MissionCliGetMissionId();
            const ConstMission* mission = missionId < MISSIONS ? ConstMissionGet(missionId) : nullptr;
            // Every one of these conditions must hold for the leave button. The mission record is
            // checked for null before its type is read, which also covers an id outside the table.
            if (MissionCliGetMap() == 0 && mission && mission->type != STATUS_MISSION_TYPE_NO_LEAVE &&
                PartyCliTestClientWord() && PartyCliGetFlagBit7())
                flags |= MISSION_STATUS_FLAG_BTN_LEAVE;
            // flag2 chooses a panel with text and no running clock. No seconds are passed for the
            // mission clock, as PanelClock reads them itself.
            const MissionStatusPanelRecord r = {0, 0, flags, c->text,
                                                c->flag2 ? (uint32_t)TIMER_TYPE_NONE : (uint32_t)TIMER_TYPE_MISSION_CLOCK,
                                                0};
            StatusSetPanel(id, MISSION_STATUS_CHILD_CLOCK, &r);
            return;
        }
        case MISSION_STATUS_UI_CLOCK_REMOVED:
            StatusSetPanel(id, MISSION_STATUS_CHILD_CLOCK, nullptr);
            return;
        case MISSION_STATUS_UI_PARTY_NOTICE: {
            const uintptr_t* w = reinterpret_cast<const uintptr_t*>(param1);
            if (!w)
                return;
            const wchar_t* text = reinterpret_cast<const wchar_t*>(w[0]);
            // An empty text is the signal to take the panel away; the other words are not read
            // then.
            if (!text || !text[0]) {
                StatusSetPanel(id, MISSION_STATUS_CHILD_REDIRECT, nullptr);
                return;
            }
            // Here the seconds are the third word; in the tournament notice below they are the
            // fourth. Zero means no clock, so a countdown is requested just with a positive start,
            // as the assertion in PanelUpdate demands.
            const uint32_t seconds = (uint32_t)w[2];
            const MissionStatusPanelRecord r = {
                seconds > 0 ? seconds : 0, 0, MISSION_STATUS_FLAG_TIP_LOOK | (w[1] ? MISSION_STATUS_FLAG_BTN_LEAVE : 0u),
                text, seconds > 0 ? (uint32_t)TIMER_TYPE_COUNT_DOWN : (uint32_t)TIMER_TYPE_NONE, 0};
            StatusSetPanel(id, MISSION_STATUS_CHILD_REDIRECT, &r);
            return;
        }
        case MISSION_STATUS_UI_TOURN_NOTICE: {
            const uintptr_t* w = reinterpret_cast<const uintptr_t*>(param1);
            if (!w)
                return;
            const wchar_t* text = reinterpret_cast<const wchar_t*>(w[0]);
            if (!text || !text[0]) {
                StatusSetPanel(id, MISSION_STATUS_CHILD_PARTY_WAIT, nullptr);
                return;
            }
            const uint32_t seconds = (uint32_t)w[3];
            // The notice's flag word uses its own bits and is translated first. Its third word
            // goes into the record's last field.
            const MissionStatusPanelRecord r = {seconds, 0, GmMissionStatusTournFlags((uint32_t)w[1]), text,
                                                seconds > 0 ? (uint32_t)TIMER_TYPE_COUNT_DOWN
                                                            : (uint32_t)TIMER_TYPE_NONE,
                                                (uint32_t)w[2]};
            StatusSetPanel(id, MISSION_STATUS_CHILD_PARTY_WAIT, &r);
            return;
        }
        case MISSION_STATUS_UI_PARTY_SELECTION:
            if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1))
                StatusLeader(id, w[0]);
            return;
        case MISSION_STATUS_UI_PARTY_STATE:
            if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1))
                if (w[0] == 0) {
                    StatusSetPanel(id, MISSION_STATUS_CHILD_REDIRECT, nullptr);
                    if (PartyCliGetFlagBit6())
                        StatusLeader(id, 1);
                }
            return;
        default:
            return;
    }
}

FrameSizeF StatusNatural(unsigned child, float w, float h) {
    const FrameSizeF limits = {w, h};
    return FrameCalcDims(child, &limits);
}

// Lays the element out (place set) or measures it; returns its natural size.
FrameSizeF StatusLayout(unsigned id, float W, float H, bool place) {
    const unsigned boxes = FrameGetChild(id, MISSION_STATUS_CHILD_BOXES);
    const bool boxesShown = boxes && FrameIsShown(boxes);
    // The boxes are measured even while hidden, because their shape decides below whether the
    // panels form a row. Otherwise the arrangement would change as soon as a panel hid them.
    const FrameSizeF b = boxes ? StatusNatural(boxes, W, H) : FrameSizeF{0, 0};
    const unsigned redirect = FrameGetChild(id, MISSION_STATUS_CHILD_REDIRECT);
    const unsigned clock = FrameGetChild(id, MISSION_STATUS_CHILD_CLOCK);
    const unsigned wait = FrameGetChild(id, MISSION_STATUS_CHILD_PARTY_WAIT);
    // The stacking order from the top down. Missing panels stay as 0 here and keep a zero size, so
    // the indices of order and sizes always match.
    const unsigned order[3] = {redirect, clock, wait};
    FrameSizeF sizes[3] = {};
    unsigned count = 0;
    for (unsigned i = 0; i < 3; ++i)
        if (order[i]) {
            sizes[i] = StatusNatural(order[i], 0, 0);
            ++count;
        }
    // Three panels never fit a row: they stack.
    const bool row = b.h < b.w && count < 3;
    float reserved = 0, natW = 0, natH = 0;
    if (row) {
        const float centre = W / 2;
        float tallest = 0;
        for (unsigned i = 0; i < 3; ++i) {
            if (!order[i])
                continue;
            tallest = sizes[i].h > tallest ? sizes[i].h : tallest;
            natW += sizes[i].w;
            if (!place)
                continue;
            // A single panel is centred. Of two, the redirect goes left of the centre and the
            // clock right, and the party-wait panel takes the side left free. At W = 800 a
            // redirect panel 200 wide starts at x 195 and a clock panel at 405, which leaves 10
            // between them.
            float x;
            if (count == 1)
                x = centre - sizes[i].w / 2;
            else if (order[i] == redirect)
                x = centre - STATUS_SIDE_GAP - sizes[i].w;
            else if (order[i] == clock)
                x = centre + STATUS_SIDE_GAP;
            else
                x = redirect ? centre + STATUS_SIDE_GAP : centre - STATUS_SIDE_GAP - sizes[i].w;
            const FramePointF at = {x, H - sizes[i].h};
            FrameSetPlacement(order[i], &at, &sizes[i]);
        }
        // The two side gaps of 5 equal one panel gap of 10, so the measured width agrees with the
        // placement: widths 200 and 180 give 390.
        if (count > 1)
            natW += STATUS_PANEL_GAP * (count - 1);
        natH = tallest;
        // Space kept at the top for the panels, with one gap beneath; the boxes are placed under
        // it. Without panels it is 0 and the boxes reach the top edge.
        reserved = count ? tallest + STATUS_PANEL_GAP : 0;
    } else {
        float y = H;
        unsigned placed = 0;
        for (unsigned i = 0; i < 3; ++i) {
            if (!order[i])
                continue;
            if (place) {
                const FramePointF at = {(W - sizes[i].w) / 2, y - sizes[i].h};
                FrameSetPlacement(order[i], &at, &sizes[i]);
            }
            // Each panel takes its height and a gap from the top. With H = 600 and heights 60 and
            // 40 the panels start at y 540 and 490, and 120 is reserved. natH counts gaps between
            // panels alone and comes to 110.
            y -= sizes[i].h + STATUS_PANEL_GAP;
            reserved += sizes[i].h + STATUS_PANEL_GAP;
            natW = sizes[i].w > natW ? sizes[i].w : natW;
            natH += (placed++ ? STATUS_PANEL_GAP : 0) + sizes[i].h;
        }
    }
    // Hidden boxes take no room, although their size was used above to choose the arrangement.
    if (boxesShown) {
        if (place) {
            const FramePointF at = {(W - b.w) / 2, H - reserved - b.h};
            FrameSetPlacement(boxes, &at, &b);
        }
        natH += b.h + STATUS_PANEL_GAP;
        natW = b.w > natW ? b.w : natW;
    }
    return {natW, natH};
}

}  // namespace

uint32_t GmMissionStatusTournFlags(uint32_t flags) {
    // Bit 0 gives the red band and the ready button, bit 1 moves up to the value 8, bit 2 gives
    // the tournament button. So 5 yields red, ready and tournament, and 2 yields 8. The tip look
    // is set in every case, which the red band needs.
    return MISSION_STATUS_FLAG_TIP_LOOK | ((flags & 2) << 2) | ((flags & 4) ? MISSION_STATUS_FLAG_BTN_TOURN : 0u) |
           ((flags & 1) ? (MISSION_STATUS_FLAG_RED | MISSION_STATUS_FLAG_BTN_READY) : 0u);
}

int MissionStatusPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    StatusPanel* p = static_cast<StatusPanel*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (p)
                break;
            // A new panel is empty; its children come with the update message that StatusSetPanel
            // sends right after creation. If the allocation fails the slot stays null, and the
            // cases below check p for that reason.
            p = new (std::nothrow) StatusPanel();
            if (!p)
                break;
            *hdr->param = p;
            p->frameId = hdr->frameId;
            FrameRegisterMessage(hdr->frameId, MISSION_STATUS_UI_TOURN_SHOWN);
            break;
        case FRAME_MSG_DESTROY:
            delete p;
            *hdr->param = nullptr;
            break;
        case MISSION_STATUS_PANEL_MSG_UPDATE:
            if (p)
                PanelUpdate(p, reinterpret_cast<const MissionStatusPanelRecord*>(param1));
            return 1;
        case MISSION_STATUS_UI_TOURN_SHOWN:
            if (p)
                PanelTournShown(p, param1);
            return 1;
        case FRAME_MSG_TIMER: {
            const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1);
            // Other timer codes are passed on to the default handler, as they may belong to the
            // pushed look or the frame system.
            if (p && t && t->code == STATUS_TIMER) {
                // The measured time is used so that late timers do not slow the clock. If the
                // record has none, the nominal 0.25 s stands in.
                PanelClock(p, t->elapsed > 0 ? t->elapsed : STATUS_TIMER_SECONDS, false);
                return 1;
            }
            break;
        }
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                if (p) {
                    PanelNotify(p, n);
                    return 1;
                }
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (p)
                    PanelStack(p, r->clientWidth, r->clientHeight, true);
            return 1;
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!q || !q->result || !p)
                break;
            // The client size; the frame system adds the look's insets.
            *q->result = PanelStack(p, 0, 0, false);
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmMissionStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    MissionStatus* s = static_cast<MissionStatus*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (s)
                break;
            s = new (std::nothrow) MissionStatus();
            if (!s)
                break;
            *hdr->param = s;
            const unsigned id = hdr->frameId;
            s->frameId = id;
            FrameSetMouseFlags(id, 0, ~0u);
            // The boxes are created once and stay for the element's life; StatusShowBoxes hides
            // them instead of destroying them, unlike the panels.
            FrameCreate(id, 0, MISSION_STATUS_CHILD_BOXES, ScoreBoxesProc, nullptr, L"ScoreBoxes");
            // This list must match the cases handed to StatusOnMessage below: a message missing
            // here is not registered for.
            for (unsigned msg :
                 {(unsigned)MISSION_STATUS_UI_CLOCK_SHOWN, (unsigned)MISSION_STATUS_UI_CLOCK_REMOVED,
                  (unsigned)MISSION_STATUS_UI_PARTY_NOTICE, (unsigned)MISSION_STATUS_UI_TOURN_NOTICE,
                  (unsigned)MISSION_STATUS_UI_PARTY_SELECTION, (unsigned)MISSION_STATUS_UI_PARTY_STATE})
                FrameRegisterMessage(id, msg);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete s;
            *hdr->param = nullptr;
            break;
        // Lets another frame ask for the leader notice directly; it takes the same path as the
        // party selection message.
        case MISSION_STATUS_MSG_LEADER:
            if (s)
                StatusLeader(s->frameId, (uint32_t)param1);
            return 1;
        case MISSION_STATUS_UI_CLOCK_SHOWN:
        case MISSION_STATUS_UI_CLOCK_REMOVED:
        case MISSION_STATUS_UI_PARTY_NOTICE:
        case MISSION_STATUS_UI_TOURN_NOTICE:
        case MISSION_STATUS_UI_PARTY_SELECTION:
        case MISSION_STATUS_UI_PARTY_STATE:
            if (s)
                StatusOnMessage(s->frameId, hdr->msgId, param1, param2);
            return 1;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (s)
                    StatusLayout(s->frameId, r->clientWidth, r->clientHeight, true);
            return 1;
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!q || !q->result || !s)
                break;
            // At least the size offered, when one is.
            FrameSizeF size = StatusLayout(s->frameId, q->availWidth, q->availHeight, false);
            // An offered size is a minimum and the natural size may exceed it. Natural 390 x 60 in
            // an offer of 500 x 100 answers 500 x 100; with no limit offered, 100000 or more, the
            // natural size stands.
            if (q->availWidth < STATUS_UNLIMITED && size.w < q->availWidth)
                size.w = q->availWidth;
            if (q->availHeight < STATUS_UNLIMITED && size.h < q->availHeight)
                size.h = q->availHeight;
            *q->result = size;
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
