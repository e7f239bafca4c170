// The party formation panel and its invite panel.
//
// The formation follows the party client: the start button shows while the
// player leads an unlocked party and is enabled while no request is under
// way (state bit 1) and no mission list is awaited or open (bit 0); the
// client's answers (0x10000117, 0x10000128, 0x1000012C, 0x10000138) clear
// bit 1.  Pressing start in an ordinary outpost enters the default mission,
// asks for the mission list first when the map offers a choice (flag
// 0x100000) or cancels an entry under way; in a battle outpost it starts or
// cancels the battle.  A party below the mission's wanted size is asked to
// confirm first (box 11).  The mission list goes up to the party window as
// notification 6; the mission chosen comes back as message 72.
//
// The invite panel holds the own party's roster, an invite button and a
// name field.  The target the player picks in the world becomes the invite
// target when it may be invited (PtCanInviteAgent); pressing invite sends
// the typed name when there is one, else the target, at most once a second
// until the target changes.
#include "qv/ui/game/party/ptformation.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmpartyframe.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/gmstartmenubase.h"
#include "qv/ui/game/party/ptbuttons.h"
#include "qv/ui/game/party/ptjoin.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Docks a child in what is left of rect; a window sized smaller than its
// content leaves an empty rectangle rather than an inverted one.
void FormDock(unsigned child, unsigned flags, FrameRectF* rect, FrameMarginsParams* params) {
    // Rect is the caller's running remainder and is changed in place here. A right edge left of
    // the left edge is pulled back to it, so x from 50 to 30 becomes 50 to 50, a width of zero.
    if (rect->x1 < rect->x0)
        rect->x1 = rect->x0;
    if (rect->y1 < rect->y0)
        rect->y0 = rect->y1;
    FrameSetMargins(child, flags, rect, params);
}


// The two FORM_STATE bits are kept in PtFormation::state and are independent: either one alone
// disables the start button, so clearing one does not enable it while the other is set.
enum : unsigned {
    FORM_STATE_WAITING = 0x1,
    FORM_STATE_REQUEST = 0x2,
    FORM_CHILD_STYLES = 0x300,
    FORM_START_STYLES = 0x20300,
    FORM_DIVIDER_STYLES = 0x2300,
    FORM_BOX_STYLES = 0x94000,
    FORM_SKIN_FLAGS = 3,
    FORM_SEARCH_MENU_ITEM = 14,
    FORM_MAP_FLAG_CHOOSE = 0x100000,
    FORM_MAP_FLAG_ALT_TEXT = 0x40000,
    // Two map flag bits tested together in FormStartPressed: the confirmation applies when 0x100
    // is set and 0x80000 is clear. Flags 0x100 match, flags 0x80100 do not.
    FORM_MAP_CONFIRM_MASK = 0x80100,
    FORM_MAP_CONFIRM = 0x100,
    // The start text tests only type 15 and gives every other battle outpost the A text. Type 4
    // itself is compared in InviteCanNow, where it lifts the size limits.
    FORM_BATTLE_TYPE_A = 4,
    FORM_BATTLE_TYPE_B = 15,
    FORM_MAP_TYPE_9 = 9,
    FORM_TEXT_START_CHOOSE = 1214,
    FORM_TEXT_START_BATTLE_B = 61768,
    FORM_TEXT_START_BATTLE_A = 61767,
    FORM_TEXT_START_TYPE_9 = 36701,
    FORM_TEXT_START = 31437,
    FORM_TEXT_START_ALT = 31436,
    FORM_TEXT_CONFIRM = 1223,
    FORM_TEXT_YES = 25,
    FORM_TEXT_NO = 26,
    FORM_BOX_CONFIRMED = 11,
    FORM_NOTICE_KIND_SILENT = 8,
    FORM_MSG_MODE_CHANGED = 0x10000118,
    FORM_MSG_LEADER = 0x10000120,
    FORM_MSG_READY = 0x10000116,
    FORM_MSG_RESULT = 0x10000117,
    FORM_MSG_LOCK = 0x10000128,
    FORM_MSG_MISSIONS = 0x1000012C,
    FORM_MSG_ENTER_RESULT = 0x10000138,
    FORM_MSG_MISSION_CHOSEN = 0x100001A2,
    FORM_MSG_SELECTION_DONE = 0x100001A3,
    // The answers to PT_FORMATION_MSG_PLACEMENT, written as an int through param2.
    FORM_PLACE_JOIN = 4,
    FORM_PLACE_PARTIES = 2,
    FORM_PLACE_NO_PARTIES = 3,
    // Invite panel.
    INVITE_VIEW_STYLES = 0x20300,
    INVITE_BUTTON_STYLES = 0x20100,
    INVITE_EDIT_STYLES = 0x92E100,
    INVITE_TEXT_NO_NAME = 704,
    // The kind says what PtInvitePanel::targetId holds: nothing (0), an agent id or a player id.
    // The two id spaces are not interchangeable, so kind and id must always be set together.
    INVITE_KIND_NONE = 0,
    INVITE_KIND_AGENT = 1,
    INVITE_KIND_PLAYER = 2,
    INVITE_MSG_TARGET = 0x10000020,
    INVITE_BAND_FLAGS = 0x14,
};

// Width limit given to the buttons and the mode group when they are measured; the wider panels are
// measured against the available width instead.
const float FORM_BUTTON_LIMIT = 120.0f;

// The current mission's constant record, or null when the id is outside the table. Callers must
// test for null; they treat it as no confirmation needed and as no invite allowed.
const ConstMission* FormMission() {
    const uint32_t mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGet(mission) : nullptr;
}

// One test shared by the start button, the mode group, the enter notices and the invite controls,
// so all of them follow the same client flag.
bool FormLeads() {
    return PartyCliGetFlagBit7() != 0;
}

bool FormLocked() {
    return PartyCliIsMembershipLocked() != 0;
}

// Shows or hides a child; true when that changed.
bool FormShow(unsigned frame, bool shown) {
    // A missing child and a child already in the wanted state both give false, so callers may pass
    // FrameGetChild's result unchecked and lay out again only after a real change.
    if (!frame || FrameIsShown(frame) == shown)
        return false;
    FrameShow(frame, shown ? 1 : 0);
    return true;
}

// ---- formation ----

struct PtFormation {
    // The formation's own frame; children are looked up through it by child id each time, so no
    // child frame id is stored that could go stale.
    unsigned frameId;
    // A mission chosen before battle selection was open, kept until FORM_MSG_READY sends it. Zero
    // means that none is waiting.
    uint32_t pendingMission;
    // FORM_STATE_* bits. Whoever changes them must call FormUpdateStart afterwards, since the
    // button's enabled state is derived only there.
    unsigned state;
};

// Picks the start button's caption; the order of the tests is the priority. With flags 0x140000
// both the choose and the alternative bit are set, and the choose text wins because it is tested
// first.
unsigned FormStartText() {
    const uint32_t flags = MissionCliGetCurrentMapFlags();
    const uint32_t type = MissionCliGetCurrentMapWord3();
    if (flags & FORM_MAP_FLAG_CHOOSE)
        return FORM_TEXT_START_CHOOSE;
    // In a battle outpost type 15 gives text 61768 and every other type 61767; the type 9 and
    // alternative texts are not reached there.
    if (PtIsBattleOutpost())
        return type == FORM_BATTLE_TYPE_B ? FORM_TEXT_START_BATTLE_B : FORM_TEXT_START_BATTLE_A;
    if (type == FORM_MAP_TYPE_9)
        return FORM_TEXT_START_TYPE_9;
    return (flags & FORM_MAP_FLAG_ALT_TEXT) ? FORM_TEXT_START_ALT : FORM_TEXT_START;
}

// Brings the start button in line with leadership, the lock and the state bits. It derives
// everything afresh, so it can be called after any change and as often as needed, and does nothing
// on maps without the button.
void FormUpdateStart(PtFormation* f) {
    const unsigned start = FrameGetChild(f->frameId, PT_FORMATION_CHILD_START);
    if (!start)
        return;
    const bool shown = FormLeads() && !FormLocked();
    // The buttons share one row, so the others have to be placed again when this one appears or
    // goes.
    if (FormShow(start, shown)) {
        FrameRelayout(f->frameId);
        FrameInvalidateRect(f->frameId);
    }
    // State 0x1 (a list awaited or open), 0x2 (a request under way) and 0x3 all disable the
    // button; only 0 enables it.
    FrameEnable(start, !(f->state & (FORM_STATE_WAITING | FORM_STATE_REQUEST)));
    // A hidden button gets no caption; the call that shows it again also sets the text.
    if (shown)
        FrameSendMessage(start, CTL_BTN_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(FormStartText()), 0);
}

// Creates, updates or destroys the mode group to match the controlled value. The group exists only
// while that value is nonzero, so the layout and measure code must look it up each time.
void FormUpdateMode(PtFormation* f) {
    unsigned mode = FrameGetChild(f->frameId, PT_FORMATION_CHILD_MODE);
    if (!CharCliGetControlledValue()) {
        if (mode)
            FrameDestroy(mode);
        return;
    }
    if (!mode)
        mode = FrameCreate(f->frameId, FORM_CHILD_STYLES, PT_FORMATION_CHILD_MODE, PtModeGroupProc, nullptr, nullptr);
    if (!mode)
        return;
    // The group stays visible to members who cannot change the mode; it is only disabled for them
    // or while the party is locked.
    FrameEnable(mode, FormLeads() && !FormLocked());
    FrameSendMessage(mode, PT_MODE_GROUP_MSG_UPDATE, 0, 0);
}

// Sends the request that fits the map and the client's present state. The state bit is set before
// the client is called, so an answer that arrives during the call can clear it and is not
// overwritten afterwards.
void FormStart(PtFormation* f, unsigned confirm) {
    if (!PtIsBattleOutpost()) {
        const bool choose = (MissionCliGetCurrentMapFlags() & FORM_MAP_FLAG_CHOOSE) != 0;
        // A nonzero client word means an entry is already under way, and the same button then
        // cancels it, whether or not the map offers a choice.
        const bool idle = PartyCliTestClientWord() == 0;
        // The confirm value reaches the client only on this path; the other requests ignore it.
        if (idle && !choose) {
            f->state |= FORM_STATE_REQUEST;
            PartyCliEnterMissionDefault(confirm);
        } else if (idle) {
            // Waiting for the list uses bit 0 rather than bit 1, because the bit has to outlive
            // the answer: it goes from 0x1 when asked, through 0x1 while the list is open, to 0
            // when PT_FORMATION_MSG_SELECTION_OPEN arrives with zero.
            f->state |= FORM_STATE_WAITING;
            PartyCliRequestList();
        } else {
            f->state |= FORM_STATE_REQUEST;
            PartyCliCancelEnter();
        }
    } else {
        f->state |= FORM_STATE_REQUEST;
        // Flag bit 6 tells whether battle selection is open, which makes the button a toggle:
        // pressing it closes an open selection and opens a closed one.
        if (PartyCliGetFlagBit6())
            PartyCliCloseBattleSelection();
        else
            PartyCliOpenBattleSelection();
    }
    // Disables the button at once, so a second press cannot send another request before the client
    // has answered.
    FormUpdateStart(f);
}

// Shows a yes/no box as the given child. The answer comes back through FormOnNotify, which tells
// the two boxes apart by child id; if the box cannot be created, nothing is asked and nothing is
// started.
void FormMessageBox(PtFormation* f, unsigned child, const wchar_t* text) {
    // An earlier box under the same child id is removed first, so that a repeated notice replaces
    // the old one and the id keeps naming a single frame.
    if (const unsigned old = FrameGetChild(f->frameId, child))
        FrameDestroy(old);
    const unsigned box = FrameCreate(f->frameId, FORM_BOX_STYLES, child, UiMsgBoxProc, (void*)text, nullptr);
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(FORM_TEXT_YES), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(FORM_TEXT_NO), 0);
}

// Entry point for a press of the start button, including the click that FORM_MSG_MISSION_CHOSEN
// sends. It either asks first and leaves the rest to the box, or goes straight to FormStart.
void FormStartPressed(PtFormation* f) {
    const ConstMission* mission = FormMission();
    const unsigned size = PtGetPartySize(0);
    // All three conditions are needed for the question. With data6 at 4 and flags 0x100, a party
    // of 3 is asked and a party of 4 starts directly.
    if (mission && (MissionCliGetCurrentMapFlags() & FORM_MAP_CONFIRM_MASK) == FORM_MAP_CONFIRM &&
        size < mission->data6) {
        FormMessageBox(f, PT_FORMATION_CHILD_BOX_CONFIRM,
                       TextEncodeIdArgs(FORM_TEXT_CONFIRM, TEXT_PARAM_CODED1, TextEncodeId(mission->data29[0]),
                                        TEXT_PARAM_NUM1, mission->partyMax, TEXT_PARAM_NUM1 + 1, size, 0));
        return;
    }
    FormStart(f, 1);
}

// Builds the children the map calls for and then registers for messages. Children may be absent
// for good, which is why the other methods look each one up and test it.
void FormCreate(PtFormation* f) {
    const unsigned id = f->frameId;
    const bool parties = PtMapAllowsParties();
    if (PtMapHasStartButton()) {
        if (const unsigned start =
                FrameCreate(id, FORM_START_STYLES, PT_FORMATION_CHILD_START, CtlBtnProc, nullptr, L"Start"))
            FramePushClass(start, UiCtlBtnProc, FORM_SKIN_FLAGS);
    }
    if (GmStartMenuIsItemEnabled(FORM_SEARCH_MENU_ITEM)) {
        // The button gets the address of this local, which ends with the block, so the type has to
        // be read while the frame is being created.
        const unsigned type = PARTY_BUTTON_SEARCH;
        FrameCreate(id, FORM_CHILD_STYLES, PT_FORMATION_CHILD_SEARCH, PtPartyButtonProc, (void*)&type, nullptr);
    }
    if (parties) {
        if (const unsigned panel =
                FrameCreate(id, FORM_CHILD_STYLES, PT_FORMATION_CHILD_INVITE, PtInvitePanelProc, nullptr, nullptr))
            FramePushClass(panel, UiCtlPanelProc, 0);
        // As with the search button, the addresses of these locals are valid only during the two
        // create calls below.
        const unsigned remove = PARTY_BUTTON_REMOVE, leave = PARTY_BUTTON_LEAVE;
        FrameCreate(id, FORM_CHILD_STYLES, PT_FORMATION_CHILD_REMOVE, PtPartyButtonProc, (void*)&remove, nullptr);
        FrameCreate(id, FORM_CHILD_STYLES, PT_FORMATION_CHILD_LEAVE, PtPartyButtonProc, (void*)&leave, nullptr);
        if (const unsigned join = FrameCreate(id, FORM_CHILD_STYLES, PT_FORMATION_CHILD_JOIN, PtJoinProc, nullptr,
                                              nullptr)) {
            FramePushClass(join, UiCtlPanelProc, 0);
            // The join panel and its divider start hidden; the join panel's own
            // PT_ROSTER_NOTIFY_COUNT notification shows them later.
            FrameShow(join, 0);
        }
        if (const unsigned divider =
                FrameCreate(id, FORM_DIVIDER_STYLES, PT_FORMATION_CHILD_DIVIDER, UiCtlSeparatorProc, nullptr, nullptr))
            FrameShow(divider, 0);
        // The first update has to be made by hand, since the messages registered below report only
        // later changes.
        FormUpdateMode(f);
        for (unsigned msg : {(unsigned)CHAR_UI_CONTROLLED_VALUE, (unsigned)FORM_MSG_MODE_CHANGED,
                             (unsigned)FORM_MSG_LEADER})
            FrameRegisterMessage(id, msg);
        PtRegisterPartyMessages(id);
    }
    // These messages drive the state bits and the pending mission, which matter only to the start
    // button, so a map without that button does not register them here.
    if (FrameGetChild(id, PT_FORMATION_CHILD_START)) {
        for (unsigned msg : {(unsigned)FORM_MSG_READY, (unsigned)FORM_MSG_RESULT, (unsigned)FORM_MSG_LOCK,
                             (unsigned)FORM_MSG_MISSIONS, (unsigned)FORM_MSG_ENTER_RESULT,
                             (unsigned)FORM_MSG_MISSION_CHOSEN})
            FrameRegisterMessage(id, msg);
        FormUpdateStart(f);
    }
}

// Handles notifications from the children and returns true when one was used; false lets
// PtFormationProc pass it on to the default procedure.
bool FormOnNotify(PtFormation* f, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case PT_FORMATION_CHILD_START:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FormStartPressed(f);
            return true;
        }
        return false;
    case PT_FORMATION_CHILD_REMOVE:
    case PT_FORMATION_CHILD_LEAVE:
        // The remove or leave button may have appeared or gone, which can change the row's height,
        // so the parent is asked to fit the panel again.
        if (n->notifyId == PT_BUTTON_NOTIFY_SHOWN) {
            FrameNotify(f->frameId, PT_FORMATION_NOTIFY_REFIT, 0, 0);
            return true;
        }
        return false;
    case PT_FORMATION_CHILD_INVITE:
        // The invite panel sends this id with a pointer to its stored selection, not a count. It
        // is handed on to the remove button, so that the button acts on the entry picked in the
        // roster.
        if (n->notifyId == PT_ROSTER_NOTIFY_COUNT) {
            if (const unsigned remove = FrameGetChild(f->frameId, PT_FORMATION_CHILD_REMOVE))
                FrameSendMessage(remove, PT_BUTTON_MSG_SELECTION, n->param1, 0);
            return true;
        }
        // Here the id reports that the roster's size changed; it carries no selection, so only a
        // refit is asked for.
        if (n->notifyId == PT_ROSTER_NOTIFY_SELECTION) {
            FrameNotify(f->frameId, PT_FORMATION_NOTIFY_REFIT, 0, 0);
            return true;
        }
        return false;
    case PT_FORMATION_CHILD_JOIN:
        if (n->notifyId == PT_ROSTER_NOTIFY_COUNT) {
            const unsigned join = FrameGetChild(f->frameId, PT_FORMATION_CHILD_JOIN);
            const unsigned divider = FrameGetChild(f->frameId, PT_FORMATION_CHILD_DIVIDER);
            // Only a value of exactly 1 shows the join panel; any other value hides it.
            const bool shown = n->param1 == 1;
            // Acting only on a real change keeps repeated notifications from causing a new layout
            // and another refit each time.
            if (join && FrameIsShown(join) != shown) {
                FrameShow(join, shown);
                if (divider)
                    FrameShow(divider, shown);
                FrameInvalidateRect(f->frameId);
                FrameRelayout(f->frameId);
                const FrameSizeF none = {0, 0};
                // The height that appears or goes is sent along in whole units: a join panel of
                // 60.5 and a divider of 4 give 64. The gaps that FormLayout puts around them are
                // not included.
                float heights = FrameCalcDims(join, &none).h;
                if (divider)
                    heights += FrameCalcDims(divider, &none).h;
                FrameNotify(f->frameId, PT_FORMATION_NOTIFY_REFIT, (uintptr_t)heights, 0);
            }
            return true;
        }
        return false;
    case PT_FORMATION_CHILD_BOX_NOTICE:
    case PT_FORMATION_CHILD_BOX_CONFIRM:
        // Any other answer from the box is left to the default handling, so declining starts
        // nothing.
        if (n->notifyId == FORM_BOX_CONFIRMED) {
            // Agreeing to the confirm box passes 1, agreeing to a notice passes 0. Neither goes
            // back through FormStartPressed, so the size question is not asked twice.
            FormStart(f, n->childId == PT_FORMATION_CHILD_BOX_CONFIRM ? 1 : 0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The panels docked as the formation arranges them: the mode group at the
// top, the join panel and the divider at the bottom, then the buttons, and
// the invite panel in what is left.
const unsigned FORM_BUTTONS[] = {PT_FORMATION_CHILD_SEARCH, PT_FORMATION_CHILD_START, PT_FORMATION_CHILD_LEAVE,
                                 PT_FORMATION_CHILD_REMOVE};

// Each FormDock call works on the rectangle left by the ones before, so the order of the calls is
// the arrangement. The invite panel must come last, because it takes whatever remains.
void FormLayout(PtFormation* f, float w, float h) {
    const float half = FrameGetFontHeight(f->frameId) / 2;
    FrameRectF rect = {0, 0, w, h};
    const unsigned mode = FrameGetChild(f->frameId, PT_FORMATION_CHILD_MODE);
    if (mode && FrameIsShown(mode)) {
        // Half a line of space is taken off before docking, so the gap lies between the group and
        // the panel's edge; FormMeasure adds the same half line.
        FrameMarginsOffset(half, FRAME_MARGINS_TOP, &rect);
        FormDock(mode, 0x114, &rect, nullptr);
    }
    // The join panel is docked before the divider, so the divider ends up between it and the
    // button row.
    const unsigned join = FrameGetChild(f->frameId, PT_FORMATION_CHILD_JOIN);
    if (join && FrameIsShown(join)) {
        FrameMarginsOffset(half, FRAME_MARGINS_BOTTOM, &rect);
        FormDock(join, 0x105, &rect, nullptr);
        if (const unsigned divider = FrameGetChild(f->frameId, PT_FORMATION_CHILD_DIVIDER)) {
            FrameMarginsOffset(half, FRAME_MARGINS_BOTTOM, &rect);
            FormDock(divider, 0x121, &rect, nullptr);
        }
    }
    for (unsigned child : FORM_BUTTONS)
        if (const unsigned button = FrameGetChild(f->frameId, child))
            if (FrameIsShown(button))
                FormDock(button, 0x103, &rect, nullptr);
    if (const unsigned invite = FrameGetChild(f->frameId, PT_FORMATION_CHILD_INVITE))
        FormDock(invite, 0x60, &rect, nullptr);
}

// Adds up the height FormLayout needs and takes the full available width. The two must change
// together. With a half line of 8, a mode group of 22, join 60, divider 4, buttons of 20 and 24
// and an invite panel of 100, the result is 30 + 68 + 12 + 24 + 100 = 234.
void FormMeasure(PtFormation* f, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    const float half = FrameGetFontHeight(f->frameId) / 2;
    float height = 0, rowWidth = 0, rowHeight = 0;
    const FrameSizeF buttonLimits = {FORM_BUTTON_LIMIT, 0};
    if (const unsigned mode = FrameGetChild(f->frameId, PT_FORMATION_CHILD_MODE))
        if (FrameIsShown(mode))
            height += half + FrameCalcDims(mode, &buttonLimits).h;
    const FrameSizeF full = {q->availWidth, 0};
    if (const unsigned join = FrameGetChild(f->frameId, PT_FORMATION_CHILD_JOIN))
        if (FrameIsShown(join)) {
            height += half + FrameCalcDims(join, &full).h;
            if (const unsigned divider = FrameGetChild(f->frameId, PT_FORMATION_CHILD_DIVIDER))
                height += half + FrameCalcDims(divider, &full).h;
        }
    for (unsigned child : FORM_BUTTONS)
        if (const unsigned button = FrameGetChild(f->frameId, child))
            if (FrameIsShown(button)) {
                const FrameSizeF size = FrameCalcDims(button, &buttonLimits);
                rowWidth += size.w;
                // The shown buttons stand side by side, so only the tallest counts towards the
                // height.
                if (size.h > rowHeight)
                    rowHeight = size.h;
            }
    height += rowHeight;
    if (const unsigned invite = FrameGetChild(f->frameId, PT_FORMATION_CHILD_INVITE))
        height += FrameCalcDims(invite, &full).h;
    q->result->w = q->availWidth;
    q->result->h = height;
}

// Handles the window's own messages and the client's. True means used; what is left goes back to
// PtFormationProc, which still updates the start button for other party messages.
bool FormOnMessage(PtFormation* f, unsigned msgId, uintptr_t param1, uintptr_t param2) {
    switch (msgId) {
    // A map without parties answers 3 before the join panel is considered; otherwise the answer is
    // 4 while that panel is shown and 2 when it is hidden or absent.
    case PT_FORMATION_MSG_PLACEMENT: {
        int* placement = reinterpret_cast<int*>(param2);
        if (!placement) {
            AssertFail("placement", __FILE__, __LINE__);
            return true;
        }
        const unsigned join = FrameGetChild(f->frameId, PT_FORMATION_CHILD_JOIN);
        *placement = !PtMapAllowsParties()        ? (int)FORM_PLACE_NO_PARTIES
                     : (join && FrameIsShown(join)) ? (int)FORM_PLACE_JOIN
                                                    : (int)FORM_PLACE_PARTIES;
        return true;
    }
    case PT_FORMATION_MSG_HEADER:
        // Reports the invite panel's height measured without limits, or 0 when the map has none. A
        // null result pointer is ignored.
        if (float* out = reinterpret_cast<float*>(param2)) {
            const unsigned invite = FrameGetChild(f->frameId, PT_FORMATION_CHILD_INVITE);
            const FrameSizeF none = {0, 0};
            *out = invite ? FrameCalcDims(invite, &none).h : 0.0f;
        }
        return true;
    case PT_FORMATION_MSG_ENTER_MISSION: {
        const PtEnterMission* enter = reinterpret_cast<const PtEnterMission*>(param1);
        // The id is checked against the table size before it reaches the client; a bad one leaves
        // both state bits as they were.
        if (!enter || enter->mission >= MISSIONS) {
            // The mission comes from the selection window's list.
            LogMsg(LOG_SEVERITY_WARNING, "Party: no mission to enter");
            return true;
        }
        // The choice ends the wait for the list and begins a request, so a state of 0x1 becomes
        // 0x2 and the start button stays disabled throughout.
        f->state &= ~FORM_STATE_WAITING;
        f->state |= FORM_STATE_REQUEST;
        PartyCliEnterMission(enter->mission, enter->value, 0);
        FormUpdateStart(f);
        return true;
    }
    case PT_FORMATION_MSG_SELECTION_OPEN:
        if (param1)
            f->state |= FORM_STATE_WAITING;
        else
            f->state &= ~FORM_STATE_WAITING;
        FormUpdateStart(f);
        return true;
    case CHAR_UI_CONTROLLED_VALUE:
    case FORM_MSG_MODE_CHANGED:
        FormUpdateMode(f);
        return true;
    // Leadership decides both whether the start button is shown and whether the mode group is
    // enabled, so both are updated.
    case FORM_MSG_LEADER:
        FormUpdateStart(f);
        FormUpdateMode(f);
        return true;
    case FORM_MSG_READY: {
        const uint32_t pending = f->pendingMission;
        // Cleared before it is sent, so the stored mission is used at most once even if the client
        // raises this message again during the call.
        f->pendingMission = 0;
        const uint32_t* flag = reinterpret_cast<const uint32_t*>(param1);
        // A stored mission takes precedence. The broadcast that ends the selection goes out only
        // when none was waiting and the flag behind param1 is nonzero.
        if (pending)
            PartyCliSelectMission(pending);
        else if (flag && *flag)
            FrameBroadcastMessage(FORM_MSG_SELECTION_DONE, 1, 0);
        return true;
    }
    case FORM_MSG_RESULT:
        f->state &= ~FORM_STATE_REQUEST;
        // The request is over, so a mission stored for it is dropped; otherwise a later
        // FORM_MSG_READY would select it.
        f->pendingMission = 0;
        FormUpdateStart(f);
        return true;
    case FORM_MSG_LOCK: {
        f->state &= ~FORM_STATE_REQUEST;
        FormUpdateStart(f);
        const uint32_t* locked = reinterpret_cast<const uint32_t*>(param1);
        // The search button is hidden while the party is locked. A null pointer counts as
        // unlocked.
        if (FormShow(FrameGetChild(f->frameId, PT_FORMATION_CHILD_SEARCH), !(locked && *locked))) {
            FrameRelayout(f->frameId);
            FrameInvalidateRect(f->frameId);
        }
        return true;
    }
    case FORM_MSG_MISSIONS:
        f->state &= ~FORM_STATE_REQUEST;
        // The request has been answered, but the button stays disabled while the list is open: 0x2
        // becomes 0x1, and a state of 0x1 stays as it is.
        f->state |= FORM_STATE_WAITING;
        FormUpdateStart(f);
        FrameNotify(f->frameId, PT_FORMATION_NOTIFY_MISSIONS, param1, 0);
        return true;
    case FORM_MSG_ENTER_RESULT: {
        f->state &= ~FORM_STATE_REQUEST;
        FormUpdateStart(f);
        const uintptr_t* notice = reinterpret_cast<const uintptr_t*>(param1);
        // Only the leader sees the notice, and kind 8 is dropped without a box. The state bit was
        // already cleared above, so the start button recovers in either case.
        if (notice && FormLeads() && notice[1] != FORM_NOTICE_KIND_SILENT) {
            const wchar_t* text = reinterpret_cast<const wchar_t*>(notice[2]);
            if (text && text[0])
                FormMessageBox(f, PT_FORMATION_CHILD_BOX_NOTICE, text);
            else
                LogMsg(LOG_SEVERITY_WARNING, "Party: a notice without a text");
        }
        return true;
    }
    case FORM_MSG_MISSION_CHOSEN: {
        const uint32_t* mission = reinterpret_cast<const uint32_t*>(param1);
        if (!mission)
            return true;
        // With battle selection already open, the mission can be sent now. Otherwise it is stored
        // and a click on start opens the selection; FORM_MSG_READY then sends it.
        if (PartyCliGetFlagBit6()) {
            PartyCliSelectMission(*mission);
            FrameBroadcastMessage(FORM_MSG_SELECTION_DONE, 0, 0);
        } else {
            // Must be stored before the click, since FORM_MSG_READY could follow from it and would
            // find nothing to send.
            f->pendingMission = *mission;
            if (const unsigned start = FrameGetChild(f->frameId, PT_FORMATION_CHILD_START))
                FrameSendMessage(start, CTL_BTN_MSG_CLICK, 0, 0);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- invite panel ----

struct PtInvitePanel {
    unsigned frameId;
    // Time of the last accepted press, in milliseconds. It counts only while invitedSinceTarget is
    // true, so 0 needs no special meaning.
    unsigned lastInviteMs;
    bool invitedSinceTarget;
    // A copy of the roster's latest selection. The panel owns it, so the pointer passed up to the
    // formation remains valid as long as the panel does.
    PtSelection selection;
    unsigned kind;
    // A player id or an agent id depending on kind, and 0 when there is no target.
    uint32_t targetId;
};

// Decides whether the button and the name field are shown at all; whether there is someone to
// invite is a separate question, answered in InviteRefreshButton.
bool InviteCanNow() {
    if (!FormLeads() || FormLocked())
        return false;
    // On maps of type 4 a leader may invite whatever the party's size, so this test comes before
    // the mission record is needed.
    if (MissionCliGetCurrentMapWord3() == FORM_BATTLE_TYPE_A)
        return true;
    const ConstMission* mission = FormMission();
    if (!mission)
        return false;
    // Both limits must leave room: the whole party below partyMax and the member count below
    // data9. With limits 8 and 4, a party of 6 that has 4 members cannot invite, although two
    // places are free.
    return PtGetPartySize(0) < mission->partyMax && PartyCliGetPartyMemberCount(0) < mission->data9;
}

bool InviteEditHasText(const PtInvitePanel* p) {
    const unsigned edit = FrameGetChild(p->frameId, PT_INVITE_CHILD_EDIT);
    if (!edit)
        return false;
    // Preset to 0, so a message that goes unanswered reads as an empty field.
    uint32_t length = 0;
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, (uintptr_t)&length);
    return length != 0;
}

// Updates the button alone. Typing uses this instead of InviteRefresh, because the field's prompt
// does not depend on the typed text.
void InviteRefreshButton(PtInvitePanel* p) {
    const unsigned button = FrameGetChild(p->frameId, PT_INVITE_CHILD_BUTTON);
    if (!button)
        return;
    const bool shown = InviteCanNow();
    const bool changed = FormShow(button, shown);
    // Either a typed name or a picked target is enough to enable the button, matching the two
    // sources InviteSend can use.
    FrameEnable(button, shown && (InviteEditHasText(p) || p->kind != INVITE_KIND_NONE));
    FrameInvalidateRect(button);
    if (changed) {
        FrameInvalidateRect(p->frameId);
        FrameRelayout(p->frameId);
    }
}

// Updates the button, the field and the field's prompt. The prompt names the current target, so
// the player sees who will be invited when nothing is typed.
void InviteRefresh(PtInvitePanel* p) {
    InviteRefreshButton(p);
    const unsigned edit = FrameGetChild(p->frameId, PT_INVITE_CHILD_EDIT);
    if (!edit)
        return;
    const bool shown = InviteCanNow();
    if (FormShow(edit, shown))
        FrameRelayout(p->frameId);
    // The prompt of a hidden field is left alone; the refresh that shows the field again sets it.
    if (!shown)
        return;
    const wchar_t* prompt = nullptr;
    if (p->kind != INVITE_KIND_NONE) {
        const wchar_t* name =
            p->kind == INVITE_KIND_AGENT ? CharCliGetAgentName(p->targetId) : CharCliGetPlayerName(p->targetId);
        prompt = name && name[0] ? name : TextEncodeId(INVITE_TEXT_NO_NAME);
    }
    // Without a target the prompt is null, which replaces the name of an earlier target.
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_PLACEHOLDER, (uintptr_t)prompt, 0);
}

// Takes the agent as invite target, or clears the target when it is 0 or may not be invited.
// Resetting the throttle lets a newly picked target be invited at once.
void InviteSetTarget(PtInvitePanel* p, unsigned agent) {
    p->lastInviteMs = 0;
    p->invitedSinceTarget = false;
    unsigned player = 0;
    if (agent && PtCanInviteAgent(agent, &player)) {
        // PtCanInviteAgent also reports a player id. When it is nonzero that id is stored instead
        // of the agent's, since InviteSend and the prompt look players up by player id.
        p->kind = player ? INVITE_KIND_PLAYER : INVITE_KIND_AGENT;
        p->targetId = player ? player : agent;
    } else {
        p->kind = INVITE_KIND_NONE;
        p->targetId = 0;
    }
    InviteRefresh(p);
}

// Sends one invite. It does not test InviteCanNow again; it relies on the button being hidden or
// disabled when inviting is not possible.
void InviteSend(PtInvitePanel* p) {
    // The clock wraps; the difference is taken unsigned.
    const unsigned now = TimeGetMs();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000064 it
    // gives 0x164, or 356 ms.
    if (p->invitedSinceTarget && now - p->lastInviteMs < PT_INVITE_THROTTLE_MS)
        return;
    p->lastInviteMs = now;
    p->invitedSinceTarget = true;
    // Zero-filled with one extra place for the terminator, so the name is empty when there is no
    // field to read.
    wchar_t name[PT_INVITE_NAME_CHARS + 1] = {};
    if (const unsigned edit = FrameGetChild(p->frameId, PT_INVITE_CHILD_EDIT))
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, PT_INVITE_NAME_CHARS + 1, (uintptr_t)name);
    // A typed name wins over the picked target, which is used only when the field is empty.
    if (name[0]) {
        PartyCliInviteByName(name);
        return;
    }
    // The party client's senders carry the wire numbers: 167 for a
    // henchman's agent, 168 for a player.
    if (p->kind == INVITE_KIND_AGENT && p->targetId)
        PartyCliSendInvite(p->targetId);
    else if (p->kind == INVITE_KIND_PLAYER && p->targetId)
        PartyCliInviteAgent(p->targetId);
}

// Creates the roster view, the button and the name field, then registers for the messages that
// change who may be invited.
void InviteCreate(PtInvitePanel* p) {
    const unsigned id = p->frameId;
    // The view creates its content from this record: the roster procedure with its styles. The
    // record is a local, so it is valid only during the create call.
    CtlViewCreate content = {0x300, PtRosterProc, nullptr};
    FrameCreate(id, INVITE_VIEW_STYLES, PT_INVITE_CHILD_VIEW, UiCtlViewProc, &content, nullptr);
    FrameCreate(id, INVITE_BUTTON_STYLES, PT_INVITE_CHILD_BUTTON, PtInviteButtonProc, nullptr, nullptr);
    if (const unsigned edit = FrameCreate(id, INVITE_EDIT_STYLES, PT_INVITE_CHILD_EDIT, UiCtlEditProc, nullptr,
                                          nullptr))
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, PT_INVITE_NAME_CHARS + 1, 0);
    for (unsigned msg : {(unsigned)INVITE_MSG_TARGET, (unsigned)PT_MSG_HENCHMAN_ADDED, (unsigned)PT_MSG_HENCHMAN_REMOVED,
                         (unsigned)PT_MSG_HERO_ADDED, (unsigned)PT_MSG_HERO_REMOVED, (unsigned)PT_MSG_PLAYER_ADDED,
                         (unsigned)PT_MSG_PLAYER_REMOVED, (unsigned)FORM_MSG_LEADER, (unsigned)FORM_MSG_LOCK})
        FrameRegisterMessage(id, msg);
    // Comes last because it refreshes the button and the field, which must exist by then. It also
    // picks up a target chosen before the panel was opened.
    InviteSetTarget(p, AgentViewGetTarget());
}

// A membership change of the own party: the agent it names.
unsigned InviteAgentOf(unsigned msgId, uintptr_t param1) {
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
    const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
    switch (msgId) {
    case PT_MSG_HENCHMAN_ADDED: {
        const PartyHenchman* henchman = reinterpret_cast<const PartyHenchman*>(record[1]);
        return henchman ? henchman->agentId : 0;
    }
    case PT_MSG_HERO_ADDED: {
        const PartyHero* hero = reinterpret_cast<const PartyHero*>(record[1]);
        return hero ? hero->agentId : 0;
    }
    case PT_MSG_PLAYER_ADDED: {
        const PartyMember* member = reinterpret_cast<const PartyMember*>(record[1]);
        if (!member) {
            AssertFail("msg.member", __FILE__, __LINE__);
            return 0;
        }
        // Players are named by player id, so the agent id has to be looked up before it can be
        // compared with the world's target.
        return CharCliGetPlayerAgentId(member->playerId);
    }
    case PT_MSG_PLAYER_REMOVED:
        return CharCliGetPlayerAgentId(words[1]);
    // Reached by the henchman and hero removals, whose second word is used as the agent id
    // directly.
    default:
        return words[1];
    }
}

// Keeps the target and the controls current. A change of leader or lock affects only whether
// inviting is allowed, so the target and the throttle are left alone.
bool InviteOnMessage(PtInvitePanel* p, unsigned msgId, uintptr_t param1) {
    switch (msgId) {
    case INVITE_MSG_TARGET:
        InviteSetTarget(p, AgentViewGetTarget());
        return true;
    case FORM_MSG_LEADER:
    case FORM_MSG_LOCK:
        InviteRefresh(p);
        return true;
    case PT_MSG_HENCHMAN_ADDED:
    case PT_MSG_HENCHMAN_REMOVED:
    case PT_MSG_HERO_ADDED:
    case PT_MSG_HERO_REMOVED:
    case PT_MSG_PLAYER_ADDED:
    case PT_MSG_PLAYER_REMOVED: {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        // The first word is the party the message is about, and 0 is the own party; changes in
        // other parties do not concern this panel.
        if (!words || words[0] != 0)
            return true;
        const unsigned agent = InviteAgentOf(msgId, param1);
        // When the agent that joined or left is the current target, it has to be checked again,
        // since it may no longer be invitable or may have become so. For anyone else only the free
        // places changed, and a refresh is enough.
        if (agent && agent == AgentViewGetTarget())
            InviteSetTarget(p, agent);
        else
            InviteRefresh(p);
        FrameRelayout(p->frameId);
        FrameInvalidateRect(p->frameId);
        return true;
    }
    default:
        return false;
    }
}

// Handles notifications from the roster view, the button and the name field; false hands one on to
// the default procedure.
bool InviteOnNotify(PtInvitePanel* p, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case PT_INVITE_CHILD_VIEW:
        if (n->notifyId == PT_ROSTER_NOTIFY_SELECTION) {
            // A null pointer keeps the previous selection, and that one is then reported again.
            if (const PtSelection* s = reinterpret_cast<const PtSelection*>(n->param1))
                p->selection = *s;
            FrameNotify(p->frameId, PT_ROSTER_NOTIFY_COUNT, (uintptr_t)&p->selection, 0);
            return true;
        }
        if (n->notifyId == CTL_VIEW_NOTIFY_CHANGED) {
            // Starts at 0, so a roster that does not answer causes no refit.
            int changed = 0;
            FrameSendMessage(n->frameId, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
            if (changed)
                FrameNotify(p->frameId, PT_ROSTER_NOTIFY_SELECTION, 0, 0);
            return true;
        }
        return false;
    case PT_INVITE_CHILD_BUTTON:
        if (n->notifyId == PT_BUTTON_NOTIFY_PRESSED) {
            InviteSend(p);
            return true;
        }
        return false;
    case PT_INVITE_CHILD_EDIT: {
        const unsigned edit = FrameGetChild(p->frameId, PT_INVITE_CHILD_EDIT);
        switch (n->notifyId) {
        case CTL_EDIT_NOTIFY_CHANGED:
            InviteRefreshButton(p);
            return true;
        case CTL_EDIT_NOTIFY_ESCAPE:
            if (edit) {
                // The text is cleared before the button is refreshed below, so the button stays
                // enabled only if a target is picked.
                FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"", 0);
                FrameSetUserData(edit, 0);
                FrameSetFocus(0);
            }
            InviteRefreshButton(p);
            return true;
        // Enter goes through the button rather than calling InviteSend, so the invite arrives as
        // the button's own PT_BUTTON_NOTIFY_PRESSED, just like a press.
        case CTL_EDIT_NOTIFY_ENTER:
            if (const unsigned button = FrameGetChild(p->frameId, PT_INVITE_CHILD_BUTTON))
                FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
            FrameSetFocus(0);
            return true;
        case CTL_EDIT_NOTIFY_TAB:
            FrameSetFocus(0);
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

// Cuts a band for the button and the name field off the rectangle and gives the roster the rest.
// With the button hidden there is no band, and the roster fills the whole panel.
void InviteLayout(PtInvitePanel* p, float w, float h) {
    FrameRectF rect = {0, 0, w, h};
    const unsigned button = FrameGetChild(p->frameId, PT_INVITE_CHILD_BUTTON);
    const unsigned edit = FrameGetChild(p->frameId, PT_INVITE_CHILD_EDIT);
    if (button && FrameIsShown(button)) {
        if (!edit || !FrameIsShown(edit))
            LogMsg(LOG_SEVERITY_WARNING, "Party: the invite button shows without its name field");
        const FrameSizeF limits = {w, 0};
        // The band is as high as the taller of the two. In a panel 200 high with a button of 22
        // and a field of 26, the band runs from 174 to 200 and the roster gets 0 to 172.
        float band = FrameCalcDims(button, &limits).h;
        if (edit && FrameIsShown(edit)) {
            const float editHeight = FrameCalcDims(edit, &limits).h;
            if (editHeight > band)
                band = editHeight;
        }
        FrameRectF bandRect = {rect.x0, rect.y1 - band, rect.x1, rect.y1};
        // The button is docked first, so the name field gets the width it leaves.
        FormDock(button, 0x85, &bandRect, nullptr);
        if (edit && FrameIsShown(edit))
            FormDock(edit, 0x21, &bandRect, nullptr);
        // The 2 units of space between roster and band are added in InviteMeasure as well; the two
        // must stay equal.
        rect.y1 -= band + 2;
    }
    if (const unsigned view = FrameGetChild(p->frameId, PT_INVITE_CHILD_VIEW))
        FormDock(view, 0x60, &rect, nullptr);
}

// Counterpart of InviteLayout: the roster's height plus, when a button or field is shown, the
// taller of the two and the gap. A roster of 100 with a band of 26 gives 128.
void InviteMeasure(PtInvitePanel* p, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    const FrameSizeF limits = {q->availWidth, 0};
    float height = 0;
    if (const unsigned view = FrameGetChild(p->frameId, PT_INVITE_CHILD_VIEW))
        height += FrameCalcDims(view, &limits).h;
    float band = 0;
    for (unsigned child : {(unsigned)PT_INVITE_CHILD_BUTTON, (unsigned)PT_INVITE_CHILD_EDIT})
        if (const unsigned frame = FrameGetChild(p->frameId, child))
            if (FrameIsShown(frame)) {
                const float each = FrameCalcDims(frame, &limits).h;
                if (each > band)
                    band = each;
            }
    if (band > 0)
        height += band + 2;
    q->result->w = q->availWidth;
    q->result->h = height;
}

}  // namespace

// The frame keeps the PtFormation pointer in the slot behind hdr->param. It is null before
// creation and after destruction, so each case that uses the state tests it first.
int PtFormationProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtFormation* f = hdr->param ? static_cast<PtFormation*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A slot that is missing or already filled is refused, since storing a second object would
        // lose the first.
        if (!hdr->param || *hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        f = new (std::nothrow) PtFormation{hdr->frameId, 0, 0};
        if (!f)
            return 0;
        *hdr->param = f;
        // Runs only after the pointer is in the slot, so that notifications raised by children
        // during their creation find the state.
        FormCreate(f);
        return 0;
    case FRAME_MSG_DESTROY:
        // The state is freed and the slot cleared before the default procedure runs, so a message
        // that arrives later finds null rather than a freed object.
        delete f;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (f)
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                if (FormOnNotify(f, n))
                    return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        // The default procedure still sees the size change after the children have been placed.
        if (f)
            if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                FormLayout(f, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The answer is written into the query, so the default procedure is not asked and cannot
        // replace it.
        if (f) {
            FormMeasure(f, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 0;
        }
        break;
    default:
        if (f && hdr->msgId >= FRAME_MSG_EX) {
            if (FormOnMessage(f, hdr->msgId, param1, param2))
                return 0;
            // Party messages that FormOnMessage does not use may still change leadership or the
            // lock, so the start button is updated for them too.
            if (PtIsPartyMessage(hdr->msgId)) {
                FormUpdateStart(f);
                return 0;
            }
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Keeps its state in the frame's slot in the same way as PtFormationProc, and passes on whatever
// InviteOnNotify and InviteOnMessage do not use.
int PtInvitePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtInvitePanel* p = hdr->param ? static_cast<PtInvitePanel*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!hdr->param || *hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // The values follow the order of the struct's fields. The empty target set here is
        // replaced by InviteCreate as soon as the children exist.
        p = new (std::nothrow) PtInvitePanel{hdr->frameId, 0, false, PtSelection{}, INVITE_KIND_NONE, 0};
        if (!p)
            return 0;
        *hdr->param = p;
        InviteCreate(p);
        return 0;
    case FRAME_MSG_DESTROY:
        delete p;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (p)
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                if (InviteOnNotify(p, n))
                    return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (p)
            if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                InviteLayout(p, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (p) {
            InviteMeasure(p, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 0;
        }
        break;
    default:
        if (p && hdr->msgId >= FRAME_MSG_EX && InviteOnMessage(p, hdr->msgId, param1))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
