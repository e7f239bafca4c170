// The party window's frame.
//
// The window holds exactly one content panel, chosen at creation from where
// the player stands: the observe panel in observer mode (child 2), the own
// party's roster inside a scrolling view on a game map (child 0), and the
// formation panel elsewhere, that is in an outpost (child 1).  The frame
// keeps no state: the title, the tint and the size are worked out again
// from the panel and the party and mission clients whenever a party
// membership message arrives or the panel reports a change.
//
// The dialog style follows the map: outside outposts the window can be
// closed and sized; in an outpost it can be sized but not closed; in an
// outpost whose map allows no parties it is a fixed 150 x 50 box with a
// title bar only.  A fitted window is never narrower than 200 nor lower
// than its panel below the panel's header plus 100.
#include "qv/ui/game/gmpartyframe.h"

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constcolor.h"
#include "qv/const/constkey.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmpartyobserve.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptformation.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    PT_FRAME_PANEL_STYLES = 0x380,
    // The panel styles plus the bit 0x20000, used for the scrolling view that wraps the roster.
    PT_FRAME_VIEW_STYLES = 0x20380,
    PT_FRAME_NOTIFY_VIEW_RELAID = 0x7FFFFFFF,
    // The meaning of 6, 7 and 8 depends on which child sends them. From the formation panel 6
    // selects a mission and 7 and 8 both ask for a refit; from the observe panel 6 reports another
    // party, 7 asks for a spawn and 8 for a refit. Check childId before notifyId.
    PT_FRAME_PANEL_NOTIFY_A = 6,
    PT_FRAME_PANEL_NOTIFY_B = 7,
    PT_FRAME_PANEL_NOTIFY_C = 8,
};

// Depends on the map alone, not on observer mode, and the party rule is asked only in an outpost.
// PtFrameCreate compares the result again to decide on the fixed box.
unsigned PtFrameDialogStyle() {
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return PT_FRAME_DLG_GAME;
    return PtMapAllowsParties() ? PT_FRAME_DLG_OUTPOST : PT_FRAME_DLG_NO_PARTIES;
}

// The band colour belongs to the dialog class, so UiCtlDlgProc must already be pushed on the
// frame. Party 0, or a party without a colour, sends 0 and so replaces an earlier tint.
void PtFrameTint(unsigned frame, unsigned partyId) {
    if (!FrameHasClass(frame, UiCtlDlgProc)) {
        AssertFail("FrameHasClass(frame, UiCtlDlgProc)", __FILE__, __LINE__);
        return;
    }
    uint32_t argb = 0;
    if (partyId)
        if (const uint32_t colour = MissionCliGetGamePartyColor(partyId)) {
            ConstColorGetTeamArgb(&argb, colour);
            // Only the top byte is replaced: 0xFF336699 keeps 336699 and takes PT_FRAME_TINT_ALPHA
            // as its alpha.
            argb = (argb & 0x00FFFFFFu) | ((uint32_t)PT_FRAME_TINT_ALPHA << 24);
        }
    FrameSendMessage(frame, UI_CTL_MSG_SET_BAND_COLOR, (uintptr_t)&argb, 0);
}

// Picks the title by which panel exists, so the panel must be created first. A null title falls
// back to the generic text: this covers the roster, an outpost without parties, and an observe
// panel whose party is 0 or has no name text.
void PtFrameUpdateTitle(unsigned frame) {
    const wchar_t* title = nullptr;
    if (const unsigned observe = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE)) {
        // The observe panel's user data holds the id of the party shown; PtFrameOnNotify writes it
        // when that panel reports another party.
        const unsigned party = FrameGetUserData(observe);
        title = party ? PtGetPartyNameText(party) : nullptr;
    } else if (PtMapAllowsParties() && FrameGetChild(frame, PT_FRAME_CHILD_FORMATION)) {
        title = TextEncodeIdArgs(PT_FRAME_TEXT_SIZE_TITLE, TEXT_PARAM_NUM1, PtGetPartySize(0), TEXT_PARAM_NUM1 + 1,
                                 PtGetMissionPartyLimit(), 0);
    }
    FrameSetTitle(frame, title ? title : TextEncodeId(PT_FRAME_TEXT_TITLE));
    if (MissionCliGetMap() == MISSION_MAP_GAME) {
        unsigned enumIndex = 0, osKey = 0;
        // When no key translates, the hotkey is left as it was.
        if (FrameTranslateOsKey(PT_FRAME_KEY_PARTY, &enumIndex, &osKey))
            FrameSetHotkey(frame, ConstKeyGetDisplayName(osKey));
    }
}

// The order matters: the dialog class comes before the tint, which asserts on it, and the panel
// before the tint and title, which look it up by child id. A panel that fails to be created is
// only logged, and the window stays open without content.
void PtFrameCreate(unsigned frame) {
    // 1. The dialog class for the map.
    const unsigned style = PtFrameDialogStyle();
    FramePushClass(frame, UiCtlDlgProc, style);
    // 2. The content panel.
    const bool observing = MissionCliIsObserver() != 0;
    const bool gameMap = MissionCliGetMap() == MISSION_MAP_GAME;
    unsigned panel = 0;
    if (observing) {
        panel = FrameCreate(frame, PT_FRAME_PANEL_STYLES, PT_FRAME_CHILD_OBSERVE, PtObserveProc, nullptr, nullptr);
    } else if (gameMap) {
        CtlViewCreate content = {0, PtRosterProc, nullptr};
        panel = FrameCreate(frame, PT_FRAME_VIEW_STYLES, PT_FRAME_CHILD_ROSTER_VIEW, UiCtlViewProc, &content, nullptr);
    } else {
        panel = FrameCreate(frame, PT_FRAME_PANEL_STYLES, PT_FRAME_CHILD_FORMATION, PtFormationProc, nullptr, nullptr);
    }
    if (!panel)
        LogMsg(LOG_SEVERITY_WARNING, "Party: the window's panel was not created");
    // 3. The tint.
    if (observing) {
        if (const unsigned observe = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE))
            PtFrameTint(frame, FrameGetUserData(observe));
    } else if (gameMap) {
        // The own party comes from the server: without one the window is
        // left untinted.
        const uint32_t own = PartyCliGetOwnPartyId();
        if (own)
            PtFrameTint(frame, own);
        else
            LogMsg(LOG_SEVERITY_WARNING, "Party: the window opened on a game map without an own party");
    }
    // 4. The title; 5. the party messages.
    PtFrameUpdateTitle(frame);
    PtRegisterPartyMessages(frame);
    // 6. The fixed box of an outpost without parties.
    if (style == PT_FRAME_DLG_NO_PARTIES) {
        const FrameSizeI fixed = {PT_FRAME_FIXED_WIDTH, PT_FRAME_FIXED_HEIGHT};
        // The default size is registered before the dimensions are computed. The size then set is
        // the one FrameCalcDims returns for a width limit of 150, not the box itself.
        FrameSetDefSize(frame, &fixed);
        const FrameSizeF limits = {(float)PT_FRAME_FIXED_WIDTH, 0};
        const FrameSizeF size = FrameCalcDims(frame, &limits);
        FrameSetSize(frame, &size);
    }
}

// Returns true when the notification was consumed; on false PtFrameProc passes the message on to
// FrameDefProc.
bool PtFrameOnNotify(unsigned frame, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case PT_FRAME_CHILD_ROSTER_VIEW:
        if (n->notifyId != PT_FRAME_NOTIFY_VIEW_RELAID)
            return false;
        {
            // Starts at 0 so that a roster that writes no answer counts as unchanged and causes no
            // refit.
            int changed = 0;
            FrameSendMessage(n->frameId, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
            if (changed)
                PtFrameFit(frame);
        }
        return true;
    case PT_FRAME_CHILD_FORMATION:
        if (n->notifyId == PT_FRAME_PANEL_NOTIFY_A) {
            FrameNotify(frame, PT_FRAME_NOTIFY_SELECT_MISSION, n->param1, 0);
            return true;
        }
        if (n->notifyId == PT_FRAME_PANEL_NOTIFY_B || n->notifyId == PT_FRAME_PANEL_NOTIFY_C) {
            PtFrameFit(frame);
            return true;
        }
        return false;
    case PT_FRAME_CHILD_OBSERVE:
        switch (n->notifyId) {
        case PT_FRAME_PANEL_NOTIFY_A:
            // The party id is stored before the title is updated, because PtFrameUpdateTitle reads
            // it back from the user data. The tint takes the id directly.
            if (const unsigned observe = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE))
                FrameSetUserData(observe, (unsigned)n->param1);
            PtFrameTint(frame, (unsigned)n->param1);
            PtFrameUpdateTitle(frame);
            return true;
        case PT_FRAME_PANEL_NOTIFY_B:
            FrameNotify(frame, PT_FRAME_NOTIFY_SPAWN, n->param1, 0);
            return true;
        case PT_FRAME_PANEL_NOTIFY_C:
            PtFrameFit(frame);
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

// At most one of the three children exists, so the search order does not affect the result.
// Returns 0 if the panel could not be created.
unsigned PtFrameContent(unsigned frame) {
    for (unsigned child : {PT_FRAME_CHILD_ROSTER_VIEW, PT_FRAME_CHILD_FORMATION, PT_FRAME_CHILD_OBSERVE})
        if (const unsigned content = FrameGetChild(frame, child))
            return content;
    return 0;
}

}  // namespace

void PtFrameFit(unsigned frame) {
    const unsigned formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION);
    const unsigned observe = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE);
    // Stays in force for the roster view, which is not asked for a header height.
    float base = PT_FRAME_BASE_HEIGHT;
    if (formation || observe) {
        const unsigned panel = formation ? formation : observe;
        float header = 0;
        FrameSendMessage(panel, formation ? PT_FORMATION_MSG_HEADER : PT_OBSERVE_MSG_HEADER, 0, (uintptr_t)&header);
        const FrameSizeF none = {0, 0};
        // With a pad of 100, a panel 300 high with a header of 40 gives 300 - 40 + 100 = 360.
        base = FrameCalcDims(panel, &none).h - header + PT_FRAME_HEADER_PAD;
    }
    // Adding 0.5 before the cast rounds to the nearest whole unit: 359.6 becomes 360, 359.4
    // becomes 359.
    const FrameSizeI def = {PT_FRAME_MIN_WIDTH, (int)(unsigned)(base + 0.5f)};
    FrameSetDefSize(frame, &def);
    FrameSizeF viewport = {0, 0};
    FrameGetViewport(frame, nullptr, &viewport, nullptr, nullptr);
    // Without a viewport width there is nothing to fit into; the new default size is kept and the
    // current size stays untouched.
    if (viewport.w == 0)
        return;
    const FrameSizeF limits = {viewport.w, 0};
    FrameSizeF size = FrameCalcDims(frame, &limits);
    // Both minimums are applied after the calculation, so they win even over a narrower viewport:
    // with a viewport 180 wide the window is still set to at least 200.
    if (size.h < (float)def.h)
        size.h = (float)def.h;
    if (size.w < (float)PT_FRAME_MIN_WIDTH)
        size.w = (float)PT_FRAME_MIN_WIDTH;
    FrameSetSize(frame, &size);
}

int PtFrameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        PtFrameCreate(frame);
        break;
    // The frame does not close itself: it passes param2 to its owner as a notification and leaves
    // the decision there.
    case FRAME_MSG_CLOSE_QUERY:
        FrameNotify(frame, PT_FRAME_NOTIFY_CLOSE, param2, 0);
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (PtFrameOnNotify(frame, n))
                return 0;
        break;
    case FRAME_MSG_SIZE_QUERY: {
        // The window's size answer is its panel's, computed for the same available space.
        // Returning 1 marks the query as answered; without a result pointer it goes to
        // FrameDefProc.
        const unsigned content = PtFrameContent(frame);
        if (!content) {
            AssertFail("childFrame", __FILE__, __LINE__);
            break;
        }
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            const FrameSizeF limits = {query->availWidth, query->availHeight};
            *query->result = FrameCalcDims(content, &limits);
            return 1;
        }
        break;
    }
    case PT_FRAME_MSG_PLACEMENT: {
        // param2 is an output pointer and must not be null. The formation panel fills it in
        // itself; otherwise the answer is 1 for the observe panel and 0 for the roster.
        int* placement = reinterpret_cast<int*>(param2);
        if (!placement) {
            AssertFail("placement", __FILE__, __LINE__);
            return 0;
        }
        if (const unsigned formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION))
            FrameSendMessage(formation, PT_FORMATION_MSG_PLACEMENT, param1, param2);
        else
            *placement = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE) ? 1 : 0;
        return 0;
    }
    case PT_FRAME_MSG_ENTER_MISSION:
        // Reaches the formation panel only; with another panel the message is swallowed and still
        // returns 0.
        if (const unsigned formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION))
            FrameSendMessage(formation, PT_FORMATION_MSG_ENTER_MISSION, param1, param2);
        return 0;
    case PT_FRAME_MSG_SHOW_PARTY:
        if (const unsigned observe = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE))
            FrameSendMessage(observe, PT_OBSERVE_MSG_SHOW_PARTY, param1, param2);
        return 0;
    case PT_FRAME_MSG_SELECTION_OPEN:
        if (const unsigned formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION))
            FrameSendMessage(formation, PT_FORMATION_MSG_SELECTION_OPEN, param1, param2);
        return 0;
    default:
        if (PtIsPartyMessage(hdr->msgId)) {
            const uint32_t* record = reinterpret_cast<const uint32_t*>(param1);
            // The record's first word is compared with 0, the same party number whose size
            // PtFrameUpdateTitle counts. Messages for other parties leave the title alone, but
            // every party message refits the window, even one without a record.
            if (record && record[0] == 0)
                PtFrameUpdateTitle(frame);
            PtFrameFit(frame);
            return 0;
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
