// The hero row.
//
// The row keeps its hero's agent, hero id, owner and slot; the slot (set
// by the player row as heroes come and go) is the number on the commander
// button.  Toggling the button asks the game view to open or close the
// hero's commander window; the window's own opened and closed messages
// set the button back, so the button always shows the window's state.
#include "qv/ui/game/party/pthero.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptagentcommanderbtn.h"
#include "qv/ui/game/party/ptplayer.h"
#include "qv/ui/game/party/ptroster.h"

namespace {

enum : unsigned {
    HERO_CHILD_STYLES = 0x300,
    HERO_MOUSE_FLAGS = 0x11,
    HERO_NO_HERO = 38,
    HERO_DOCK_BUTTON = FRAME_MARGINS_LEFT | FRAME_MARGINS_CENTER | FRAME_MARGINS_TAKE_WIDTH,
    HERO_DOCK_STATUS = FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT,
};

// The button and its gap take 22 units (20 + 2) at the left of a row. HeroLayout and HeroMeasure
// both reserve them with or without a button, so the status bars of own and foreign heroes start
// at the same x.
const float HERO_BUTTON_COLUMN = 20.0f;
const float HERO_BUTTON_GAP = 2.0f;

// One record per row, allocated on create, reached through *hdr->param and deleted on destroy.
struct PtHeroRow {
    unsigned frameId;
    // The status bar is created with the address of this field, so it has to be filled in before
    // the bar is made.
    uint32_t heroAgentId;
    // Never 0: a hero record without an id is stored as HERO_NO_HERO. The open and close requests
    // carry this id, while the window's own messages carry the agent id.
    uint32_t heroId;
    // Counted from 0, and -1 until PT_HERO_MSG_SLOT arrives.
    int slot;
    uint32_t ownerPlayerId;
};

// Fills the row from the create record, whose second word points to the hero, and then builds the
// children. The caller has already checked both pointers.
void HeroCreate(PtHeroRow* h, const uintptr_t* record) {
    const PartyHero* hero = reinterpret_cast<const PartyHero*>(record[1]);
    h->heroAgentId = hero->agentId;
    h->heroId = hero->valueC ? hero->valueC : (uint32_t)HERO_NO_HERO;
    h->ownerPlayerId = hero->ownerPlayerId;
    unsigned statusStyle = PtGetRowStatusStyles(h->frameId) | HERO_CHILD_STYLES;
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
        statusStyle &= ~(unsigned)AGENT_STATUS_STYLE_TRACK_VIEW;
    FrameCreate(h->frameId, statusStyle, PT_HERO_CHILD_STATUS, PtAgentStatusProc, (void*)&h->heroAgentId,
                L"Status");
    // Rows of other players' heroes end here. Without a commander button there is no state to
    // follow, so the opened and closed messages are not registered either.
    if (h->ownerPlayerId != MissionCliGetPlayerId())
        return;
    const unsigned button = FrameCreate(h->frameId, HERO_CHILD_STYLES, PT_HERO_CHILD_COMMANDER,
                                        PtCommanderButtonProc, nullptr, L"Commander");
    // The window may have been open before this row existed, in which case no opened message will
    // come. The broadcast asks for the present state, and open stays 0 when nobody answers.
    int open = 0;
    FrameBroadcastMessage(PT_HERO_COMMANDER_IS_OPEN, h->heroAgentId, (uintptr_t)&open);
    FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, open ? 1 : 0, 0);
    FrameRegisterMessage(h->frameId, PT_HERO_COMMANDER_OPENED);
    FrameRegisterMessage(h->frameId, PT_HERO_COMMANDER_CLOSED);
}

// Gives the button its column first and the status bar whatever is left. At a width of 200 the bar
// gets 178 units.
void HeroLayout(const PtHeroRow* h, float width, float height) {
    FrameRectF rect = {0, 0, width, height};
    if (const unsigned button = FrameGetChild(h->frameId, PT_HERO_CHILD_COMMANDER)) {
        FrameMarginsParams params = {};
        params.inputMask = 0x1;
        params.width = HERO_BUTTON_COLUMN;
        FrameSetMargins(button, HERO_DOCK_BUTTON, &rect, &params);
        FrameMarginsOffset(HERO_BUTTON_GAP, FRAME_MARGINS_LEFT, &rect);
    } else {
        FrameMarginsOffset(HERO_BUTTON_COLUMN + HERO_BUTTON_GAP, FRAME_MARGINS_LEFT, &rect);
    }
    // A row narrower than the button column would leave an inverted rectangle; this makes it an
    // empty one.
    if (rect.x1 < rect.x0)
        rect.x1 = rect.x0;
    if (const unsigned status = FrameGetChild(h->frameId, PT_HERO_CHILD_STATUS))
        FrameSetMargins(status, HERO_DOCK_STATUS, &rect, nullptr);
}

// The row takes the offered width and is as high as its status bar, but at least 20 units, so that
// the button fits. The bar is measured at the width HeroLayout will leave it: 178 of 200, or 0
// when 22 or less are offered.
void HeroMeasure(const PtHeroRow* h, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    const float column = HERO_BUTTON_COLUMN + HERO_BUTTON_GAP;
    const FrameSizeF limits = {q->availWidth > column ? q->availWidth - column : 0, 0};
    float height = HERO_BUTTON_COLUMN;
    if (const unsigned status = FrameGetChild(h->frameId, PT_HERO_CHILD_STATUS)) {
        const float statusHeight = FrameCalcDims(status, &limits).h;
        if (statusHeight > height)
            height = statusHeight;
    }
    q->result->w = q->availWidth;
    q->result->h = height;
}

bool HeroOnNotify(const PtHeroRow* h, const FrameNotifyRecord* n) {
    if (!n)
        return false;
    if (n->childId == PT_HERO_CHILD_STATUS && n->notifyId == AGENT_STATUS_NOTIFY_SELECTED) {
        // The id joins owner and agent through PtEncodeHeroId, and the selection message below
        // compares against the same encoding. The record lives on the stack, so a receiver has to
        // copy what it wants to keep.
        const PtSelection s = {MEMBER_TYPE_HERO, (uint32_t)n->param1, PtEncodeHeroId(h->ownerPlayerId, h->heroAgentId)};
        FrameNotify(h->frameId, PT_ROW_NOTIFY_SELECT, (uintptr_t)&s, 0);
        return true;
    }
    return PtCommanderButtonOnToggle(n, PT_HERO_CHILD_COMMANDER, PT_HERO_COMMANDER_OPEN, PT_HERO_COMMANDER_CLOSE,
                                     h->heroId);
}

}  // namespace

int PtHeroRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtHeroRow* h = hdr->param ? static_cast<PtHeroRow*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The frame's object slot must exist and be empty; an occupied slot would mean a second
        // create, and overwriting it would leak the first record.
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        const uintptr_t* record = param1 ? *reinterpret_cast<const uintptr_t* const*>(param1) : nullptr;
        if (!record) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return 0;
        }
        if (!record[1]) {
            AssertFail("uiMsg.hero", __FILE__, __LINE__);
            return 0;
        }
        h = new (std::nothrow) PtHeroRow{hdr->frameId, 0, HERO_NO_HERO, -1, 0};
        if (!h)
            return 0;
        *hdr->param = h;
        // The record is already in the slot at this point, so messages that reach the row while
        // its children are being created find it.
        HeroCreate(h, record);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete h;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case PT_HERO_MSG_SLOT:
        if (h) {
            // Slot 0 shows as number 1. The slot is kept even when the row has no button, because
            // PT_HERO_MSG_GET_SLOT reports it for other players' heroes too.
            h->slot = (int)param1;
            if (const unsigned button = FrameGetChild(h->frameId, PT_HERO_CHILD_COMMANDER))
                PtCommanderButtonSetNumber(button, (unsigned)param1 + 1);
        }
        return 0;
    case PT_HERO_MSG_GET_SLOT:
        if (int* out = reinterpret_cast<int*>(param2))
            *out = h ? h->slot : -1;
        return 0;
    case PT_ROW_MSG_SELECTION:
        // The selection may concern a different member, so type and encoded id both have to match
        // before the status bar is told.
        if (const PtSelection* s = reinterpret_cast<const PtSelection*>(param1))
            if (h && s->memberType == MEMBER_TYPE_HERO &&
                s->id == PtEncodeHeroId(h->ownerPlayerId, h->heroAgentId))
                FrameSendMessage(FrameGetChild(h->frameId, PT_HERO_CHILD_STATUS), AGENT_STATUS_MSG_SELECTED,
                                 s->selected, 0);
        return 0;
    case PT_HERO_COMMANDER_OPENED:
    case PT_HERO_COMMANDER_CLOSED:
        // The messages reach the rows of all own heroes, and the agent id picks the one concerned.
        if (h && param1 == h->heroAgentId)
            PtCommanderButtonShowOpen(h->frameId, PT_HERO_CHILD_COMMANDER, hdr->msgId == PT_HERO_COMMANDER_OPENED);
        return 0;
    case FRAME_MSG_ENABLED:
        if (h) {
            // Only the mouse flags and the status bar are switched here; the message then goes on
            // to FrameDefProc.
            FrameSetMouseFlags(h->frameId, param1 ? (unsigned)HERO_MOUSE_FLAGS : 0u, param1 ? 0 : ~0u);
            FrameEnable(FrameGetChild(h->frameId, PT_HERO_CHILD_STATUS), param1 != 0);
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (h && HeroOnNotify(h, reinterpret_cast<const FrameNotifyRecord*>(param1)))
            return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (h)
                HeroLayout(h, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (h) {
            HeroMeasure(h, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 0;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
