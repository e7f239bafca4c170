// The minion row.
//
// The row asks the character client whether its minion has a commander
// record; only then does the commander button show, numbered after the
// party's heroes by the minion's place in the client's table of commanded
// minions.  When the record appears later (0x10000049) the row tells the
// roster (notification 6), which moves it to the pets list.
#include "qv/ui/game/party/ptteamagent.h"

#include <initializer_list>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclipet.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptagentcommanderbtn.h"
#include "qv/ui/game/party/ptplayer.h"
#include "qv/ui/game/party/ptroster.h"

namespace {

enum : unsigned { TEAM_STYLES = 0x300, TEAM_MOUSE_FLAGS = 0x11 };

// Per-row state, allocated on create and freed on destroy. The number stays 0 until TeamUpdate
// finds the minion in the table, and registered records that the commander messages have already
// been hooked up.
struct PtTeamAgentRow {
    unsigned frameId;
    uint32_t agentId;
    unsigned number;
    bool registered;
};

// Brings the row in line with the client's current record. It can run repeatedly: create calls it
// once without notifying, and each matching CHAR_UI_PET_ADD calls it again with notify set.
void TeamUpdate(PtTeamAgentRow* t, bool notify) {
    CharPetInfo info = {};
    const unsigned button = FrameGetChild(t->frameId, PT_TEAM_AGENT_CHILD_COMMANDER);
    const bool commanded = CharCliLookupAgentRecord(t->agentId, &info) != 0;
    FrameShow(button, commanded ? 1 : 0);
    if (!commanded)
        return;
    unsigned cursor = 0;
    CharPetInfo entry = {};
    bool found = false;
    while (CharCliFindAgentEntry(&cursor, &entry)) {
        if (entry.agent == t->agentId) {
            found = true;
            break;
        }
    }
    // The record lookup and the table are expected to agree. If they don't, the row keeps its
    // previous number and neither registers nor notifies.
    if (!found) {
        AssertFail("agentId", __FILE__, __LINE__);
        return;
    }
    // Uses the cursor as the successful find left it, so the loop must stop at the match. With
    // three heroes and a cursor of 1, the minion is number 4.
    t->number = cursor + CharCliGetHeroCount();
    PtCommanderButtonSetNumber(button, t->number);
    // Whoever holds the open state answers through this pointer. Starting at 0 means that no
    // answer reads as closed.
    int open = 0;
    FrameBroadcastMessage(PT_TEAM_AGENT_IS_OPEN, t->agentId, (uintptr_t)&open);
    FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, open ? 1 : 0, 0);
    // These messages matter only to a row with a commander, so they are registered on the first
    // success. The flag keeps a repeated pet-add from registering them twice.
    if (!t->registered) {
        t->registered = true;
        for (unsigned id : {(unsigned)PT_TEAM_AGENT_CLOSED, (unsigned)PT_TEAM_AGENT_OPENED,
                            (unsigned)PT_TEAM_AGENT_MSG_GET_NUMBER})
            FrameRegisterMessage(t->frameId, id);
    }
    FrameRelayout(t->frameId);
    if (notify)
        FrameNotify(t->frameId, PT_ROW_NOTIFY_COMMANDER, t->agentId, 0);
}

// The button goes first because it takes its width out of rect, and the status then fills what is
// left. In a 200-wide row with a 30-wide button, the status gets 170.
void TeamLayout(const PtTeamAgentRow* t, float width, float height) {
    FrameRectF rect = {0, 0, width, height};
    const unsigned button = FrameGetChild(t->frameId, PT_TEAM_AGENT_CHILD_COMMANDER);
    if (button && FrameIsShown(button))
        FrameSetMargins(button, FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_WIDTH, &rect, nullptr);
    // A row narrower than its button would leave the right edge before the left one. Raising it
    // gives the status zero width, not a negative one.
    if (rect.x1 < rect.x0)
        rect.x1 = rect.x0;
    if (const unsigned status = FrameGetChild(t->frameId, PT_TEAM_AGENT_CHILD_STATUS))
        FrameSetMargins(status, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &rect, nullptr);
}

// Reports the full available width and the taller child's height. With 200 available, a 30 by 24
// button and a status 40 high at width 170, the answer is 200 by 40.
void TeamMeasure(const PtTeamAgentRow* t, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    const FrameSizeF none = {0, 0};
    float buttonWidth = 0, height = 0;
    const unsigned button = FrameGetChild(t->frameId, PT_TEAM_AGENT_CHILD_COMMANDER);
    if (button && FrameIsShown(button)) {
        const FrameSizeF size = FrameCalcDims(button, &none);
        buttonWidth = size.w;
        height = size.h;
    }
    const FrameSizeF limits = {q->availWidth > buttonWidth ? q->availWidth - buttonWidth : 0, 0};
    if (const unsigned status = FrameGetChild(t->frameId, PT_TEAM_AGENT_CHILD_STATUS)) {
        const float h = FrameCalcDims(status, &limits).h;
        if (h > height)
            height = h;
    }
    *q->result = FrameSizeF{q->availWidth, height};
}

}  // namespace

// The frame's param slot owns the row. It is empty before create and after destroy, which is why
// the handlers check t before using it.
int PtTeamAgentRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtTeamAgentRow* t = hdr->param ? static_cast<PtTeamAgentRow*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        // param1 points to a structure whose first word is the address of the create record, hence
        // the extra dereference.
        const uintptr_t* record = param1 ? *reinterpret_cast<const uintptr_t* const*>(param1) : nullptr;
        if (!record) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return 0;
        }
        const uint32_t* agent = reinterpret_cast<const uint32_t*>(record[1]);
        if (!agent) {
            AssertFail("uiMsg.teamAgent", __FILE__, __LINE__);
            return 0;
        }
        // The agent id is copied, so the row doesn't depend on the creator's storage afterwards.
        t = new (std::nothrow) PtTeamAgentRow{hdr->frameId, *agent, 0, false};
        if (!t)
            return 0;
        *hdr->param = t;
        // The status child receives the address of the row's own agentId, so the row must stay at
        // a fixed address while that child may read it.
        const unsigned status = FrameCreate(t->frameId, PtGetRowStatusStyles(t->frameId) | TEAM_STYLES,
                                            PT_TEAM_AGENT_CHILD_STATUS, PtAgentStatusProc, (void*)&t->agentId,
                                            L"Status");
        FrameEnable(status, FrameIsEnabled(t->frameId));
        FrameCreate(t->frameId, TEAM_STYLES, PT_TEAM_AGENT_CHILD_COMMANDER, PtCommanderButtonProc, nullptr,
                    L"Commander");
        // Registered even without a commander, since this message is how such a row learns that
        // its record has appeared.
        FrameRegisterMessage(t->frameId, CHAR_UI_PET_ADD);
        TeamUpdate(t, false);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete t;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case CHAR_UI_PET_ADD:
        if (const uint32_t* record = reinterpret_cast<const uint32_t*>(param1))
            if (t && record[0] == t->agentId)
                TeamUpdate(t, true);
        return 0;
    // Only the row with the matching agent writes the result, so the asker's variable is left
    // untouched when no row matches.
    case PT_TEAM_AGENT_MSG_GET_NUMBER:
        if (t && param1 == t->agentId)
            if (unsigned* out = reinterpret_cast<unsigned*>(param2))
                *out = t->number;
        return 0;
    case PT_ROW_MSG_SELECTION:
        // The minion roster window tells its rows their selection.
        if (const PtSelection* sel = reinterpret_cast<const PtSelection*>(param1))
            if (t && sel->id == t->agentId)
                FrameSendMessage(FrameGetChild(t->frameId, PT_TEAM_AGENT_CHILD_STATUS), AGENT_STATUS_MSG_SELECTED,
                                 sel->selected, 0);
        return 0;
    case PT_TEAM_AGENT_CLOSED:
    case PT_TEAM_AGENT_OPENED:
        // Both messages share this path, and the message id itself supplies the new open state.
        if (t && param1 == t->agentId)
            PtCommanderButtonShowOpen(t->frameId, PT_TEAM_AGENT_CHILD_COMMANDER, hdr->msgId == PT_TEAM_AGENT_OPENED);
        return 0;
    case FRAME_MSG_ENABLED:
        if (t) {
            FrameSetMouseFlags(t->frameId, param1 ? (unsigned)TEAM_MOUSE_FLAGS : 0u, param1 ? 0 : ~0u);
            FrameEnable(FrameGetChild(t->frameId, PT_TEAM_AGENT_CHILD_STATUS), param1 != 0);
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (t && PtCommanderButtonOnToggle(reinterpret_cast<const FrameNotifyRecord*>(param1),
                                           PT_TEAM_AGENT_CHILD_COMMANDER, PT_TEAM_AGENT_OPEN, PT_TEAM_AGENT_CLOSE,
                                           t->agentId))
            return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (t)
                TeamLayout(t, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // Returns here so that the default handler doesn't process a query the row has already
        // answered.
        if (t) {
            TeamMeasure(t, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 0;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
