// The join panel.
//
// The roster in the view lists the incoming invitations and keeps one
// selected; its count notification (6) goes up to the formation, which
// shows the panel while there is an invitation.  Accept (164) and decline
// (166) act on the selected invitation and are offered to the party's
// leader only; after either both wait for the next selection.
#include "qv/ui/game/party/ptjoin.h"

#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uictlskin.h"

namespace {

// Docks a child in what is left of rect; a window sized smaller than its
// content leaves an empty rectangle rather than an inverted one.
void JoinDock(unsigned child, unsigned flags, FrameRectF* rect, FrameMarginsParams* params) {
    // The two axes collapse towards different edges: x1 moves to x0, but y0 moves to y1. A
    // rectangle with x from 0 to -40 and y from 30 to 20 becomes x 0 to 0 and y 20 to 20.
    if (rect->x1 < rect->x0)
        rect->x1 = rect->x0;
    if (rect->y1 < rect->y0)
        rect->y0 = rect->y1;
    FrameSetMargins(child, flags, rect, params);
}


enum : unsigned {
    JOIN_VIEW_STYLES = 0x20200,
    JOIN_BUTTON_STYLES = 0x20300,
    JOIN_SKIN_FLAGS = 1,
    JOIN_TEXT_ACCEPT = 1219,
    JOIN_TEXT_DECLINE = 1220,
    JOIN_MSG_LEADER = 0x10000120,
};

// Width given to each button in JoinLayout, whatever the length of its text.
const float JOIN_BUTTON_WIDTH = 100.0f;

// The selected invitation's party, 0 without one.
uint32_t JoinSelectedParty(unsigned frame) {
    const unsigned view = FrameGetChild(frame, PT_JOIN_CHILD_VIEW);
    if (!view)
        return 0;
    // Cleared first, so a view that does not answer reads as having no selection.
    PtSelection s = {};
    FrameSendMessage(view, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
    if (!s.selected)
        return 0;
    // A selection of another member type, or one with party id 0, is logged and treated as none,
    // so neither accept nor decline can be sent for it.
    if (s.memberType != MEMBER_TYPE_INVITE_IN || !s.id) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: the join panel's selection is no invitation (%u)", s.memberType);
        return 0;
    }
    return s.id;
}

// Brings both buttons in line with the present state: shown for the leader only, and enabled only
// if an invitation is selected as well. It derives everything anew, so it can be called at any
// time, and it skips buttons that do not exist yet.
void JoinUpdate(unsigned frame) {
    const bool leads = PartyCliGetFlagBit7() != 0;
    const bool selected = leads && JoinSelectedParty(frame) != 0;
    bool changed = false;
    for (unsigned child : {(unsigned)PT_JOIN_CHILD_ACCEPT, (unsigned)PT_JOIN_CHILD_DECLINE}) {
        const unsigned button = FrameGetChild(frame, child);
        if (!button)
            continue;
        if (FrameIsShown(button) != leads) {
            FrameShow(button, leads);
            changed = true;
        }
        FrameEnable(button, selected);
    }
    // JoinLayout and JoinMeasure count only shown buttons, so a change of visibility alters the
    // panel's arrangement. Enabling does not, and needs no invalidation here.
    if (changed)
        FrameInvalidateRect(frame);
}

void JoinCreateButton(unsigned frame, unsigned child, unsigned textId) {
    const unsigned button = FrameCreate(frame, JOIN_BUTTON_STYLES, child, CtlBtnProc,
                                        const_cast<wchar_t*>(TextEncodeId(textId)), nullptr);
    if (!button)
        return;
    FramePushClass(button, UiCtlBtnProc, JOIN_SKIN_FLAGS);
    // Starts disabled; JoinUpdate enables the button once the leader has an invitation selected.
    FrameEnable(button, 0);
}

// The view comes first and may already report a selection while the buttons are missing, which
// JoinUpdate tolerates. The closing JoinUpdate sets the buttons to the state reached by then.
void JoinCreate(unsigned frame) {
    CtlViewCreate content = {ROSTER_STYLE_INCOMING_INVITES_ONLY, PtRosterProc, nullptr};
    FrameCreate(frame, JOIN_VIEW_STYLES, PT_JOIN_CHILD_VIEW, UiCtlViewProc, &content, nullptr);
    JoinCreateButton(frame, PT_JOIN_CHILD_ACCEPT, JOIN_TEXT_ACCEPT);
    JoinCreateButton(frame, PT_JOIN_CHILD_DECLINE, JOIN_TEXT_DECLINE);
    FrameRegisterMessage(frame, JOIN_MSG_LEADER);
    JoinUpdate(frame);
}

// Reads the selection at the time of the click rather than remembering one, so the answer goes to
// the invitation selected now. Without one, nothing is sent.
void JoinAnswer(unsigned frame, bool accept) {
    const uint32_t party = JoinSelectedParty(frame);
    if (party) {
        if (accept)
            PartyCliAcceptInvite(party);
        else
            PartyCliRefuseInvite(party);
    }
    // With both buttons off, a second click cannot answer the same invitation again. JoinUpdate,
    // run on a selection or leader message, turns them back on if an invitation is selected.
    for (unsigned child : {(unsigned)PT_JOIN_CHILD_ACCEPT, (unsigned)PT_JOIN_CHILD_DECLINE})
        if (const unsigned button = FrameGetChild(frame, child))
            FrameEnable(button, 0);
}

// Returns true for what the panel has dealt with; anything else goes on to FrameDefProc. The
// roster's count is passed upwards unchanged, under the same notification id.
bool JoinOnNotify(unsigned frame, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case PT_JOIN_CHILD_ACCEPT:
    case PT_JOIN_CHILD_DECLINE:
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return false;
        JoinAnswer(frame, n->childId == PT_JOIN_CHILD_ACCEPT);
        return true;
    case PT_JOIN_CHILD_VIEW:
        if (n->notifyId == PT_ROSTER_NOTIFY_COUNT) {
            FrameNotify(frame, PT_ROSTER_NOTIFY_COUNT, n->param1, 0);
            return true;
        }
        if (n->notifyId == PT_ROSTER_NOTIFY_SELECTION) {
            JoinUpdate(frame);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The order of docking matters, as each child takes its share of the same rectangle: decline
// first, then accept, and the view gets the rest. Hidden buttons take no space, so a member who
// does not lead sees the list over the whole panel.
void JoinLayout(unsigned frame, float w, float h) {
    FrameRectF rect = {0, 0, w, h};
    FrameMarginsParams params = {};
    params.inputMask = 0x1;
    params.width = JOIN_BUTTON_WIDTH;
    for (unsigned child : {(unsigned)PT_JOIN_CHILD_DECLINE, (unsigned)PT_JOIN_CHILD_ACCEPT})
        if (const unsigned button = FrameGetChild(frame, child))
            if (FrameIsShown(button))
                JoinDock(button, 0x103, &rect, &params);
    if (const unsigned view = FrameGetChild(frame, PT_JOIN_CHILD_VIEW))
        JoinDock(view, 0x60, &rect, nullptr);
}

// The buttons stand side by side, so only the taller one adds to the height. A list of 60 with
// buttons of 24 and 20 gives 84, or 60 while the buttons are hidden.
void JoinMeasure(unsigned frame, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    const FrameSizeF limits = {q->availWidth, 0};
    float height = 0, buttons = 0;
    if (const unsigned view = FrameGetChild(frame, PT_JOIN_CHILD_VIEW))
        height += FrameCalcDims(view, &limits).h;
    for (unsigned child : {(unsigned)PT_JOIN_CHILD_DECLINE, (unsigned)PT_JOIN_CHILD_ACCEPT})
        if (const unsigned button = FrameGetChild(frame, child))
            if (FrameIsShown(button)) {
                const FrameSizeF size = FrameCalcDims(button, &limits);
                if (size.h > buttons)
                    buttons = size.h;
            }
    q->result->w = q->availWidth;
    q->result->h = height + buttons;
}

}  // namespace

// The panel keeps no record of its own; selection and visibility are read from the child frames
// each time.
int PtJoinProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        JoinCreate(frame);
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (JoinOnNotify(frame, n))
                return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            JoinLayout(frame, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        JoinMeasure(frame, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 0;
    // Registered in JoinCreate; the buttons appear or vanish when the player gains or loses the
    // lead.
    case JOIN_MSG_LEADER:
        JoinUpdate(frame);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
