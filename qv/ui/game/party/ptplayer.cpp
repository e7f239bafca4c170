// The player row of the party roster.
//
// A row is made by the roster with the party client's member entry and
// lives as long as the roster lists that player.  It keeps the agents of
// its player's heroes in the order they joined (m_heroAgentId, the used
// slots first); each hero has a row of its own as child agent id + 4, and
// a hero leaving moves the later heroes up one slot and tells each its new
// slot, which its commander button shows as its number.  The row follows
// the party client's messages: heroes joining and leaving, the player's
// called target (the assist button shows while there is one; the most
// recent call in the party is drawn as the latest), the player's active
// flag, and the player's mark, which the local player's mark menu sets or
// clears with game message 183, sent only when the mark changes.
//
// Heroes come from the server, so the row checks what it is told: a hero
// beyond the seventh of one player is logged and left out, an agent id
// whose child code would wrap onto the row's own children 0-3 is refused,
// and a hero that leaves without a row is logged.
#include "qv/ui/game/party/ptplayer.h"

#include <initializer_list>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "engine/controls/ctldroplist.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptassistbutton.h"
#include "qv/ui/game/party/ptbuttons.h"
#include "qv/ui/game/party/pthero.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    PLAYER_CHILD_STYLES = 0x300,
    // The assist button lies beside the row, outside it: an overlay, so
    // that it is not clipped by the row yet never takes the popup
    // activation from the window (a hidden popup would, and the window's
    // close box would then miss its click).
    PLAYER_ASSIST_STYLES = FRAME_STYLE_OVERLAY | FRAME_STYLE_HIDDEN,
    // The mouse flags that PlayerRowEnable gives the row while it is enabled; a disabled row gets
    // 0.
    PLAYER_MOUSE_FLAGS = 0x11,
    // This bit and the next are tested in PartyMember::flags.
    PLAYER_FLAG_ACTIVE = 0x1,
    PLAYER_FLAG_MARK = 0x2,
    PLAYER_TEXT_MARK_SET = 65933,
    PLAYER_TEXT_MARK_CLEAR = 68603,
    PLAYER_MSG_HERO_LIST = 0x10000039,
    PLAYER_MSG_HERO_ADDED = 0x1000011C,
    PLAYER_MSG_HERO_REMOVED = 0x1000011D,
    PLAYER_MSG_ACTIVE = 0x10000122,
    PLAYER_MSG_INACTIVE = 0x10000124,
    // Registered only together with the hero-add child, see PlayerRowUpdateHeroAdd.
    PLAYER_MSG_LOCK = 0x10000128,
    // The menu takes its width off the left of the rectangle, so what is docked next starts to the
    // right of it.
    PLAYER_DOCK_MENU = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_WIDTH,
    // Fills the width and takes its height off the top, so children docked one after another with
    // the same rectangle stack downwards.
    PLAYER_DOCK_ROW = FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT,
};

// The state behind one row frame. PtPlayerRowProc allocates it on create, keeps it in *hdr->param
// and deletes it on destroy.
struct PtPlayerRow {
    unsigned frameId;
    uint32_t partyId;
    uint32_t playerId;
    // Zero marks a free slot, and the used slots have no gap between them. The loops that add, lay
    // out and measure heroes stop at the first zero.
    uint32_t m_heroAgentId[PT_PLAYER_HEROES];
    // The agent id of this player's selected hero, or 0. PlayerRowRemoveHero needs it to report
    // the deselection when that hero leaves.
    uint32_t selectedHero;
    // The agent this player called, or 0 for none. A click on the assist button targets it.
    uint32_t calledTarget;
};

unsigned PlayerRowChild(const PtPlayerRow* r, unsigned id) {
    return FrameGetChild(r->frameId, id);
}

// Docks a child into what is left of the rectangle, which shrinks from call to call. If earlier
// children used it up, the rectangle is first made empty instead of inverted. The y axis runs
// upwards, so y1 is the top edge: with a height of 20 and a status bar of 30, y1 is -10 and y0 is
// pulled down from 0 to -10, which keeps the next child below the status bar.
void PlayerRowDock(unsigned child, unsigned flags, FrameRectF* rect) {
    if (rect->x1 < rect->x0)
        rect->x1 = rect->x0;
    if (rect->y1 < rect->y0)
        rect->y0 = rect->y1;
    FrameSetMargins(child, flags, rect, nullptr);
}

bool PlayerRowIsLocal(const PtPlayerRow* r) {
    return r->playerId == MissionCliGetPlayerId();
}

// The mark of the local player in the own party (bit 1 of its flags).
bool PlayerRowLocalMarkSet() {
    unsigned position = 0;
    // A player who is not found in the party counts as having no mark.
    if (!PartyCliFindPartyMember(0, MissionCliGetPlayerId(), &position))
        return false;
    const PartyMember* member = PartyCliGetPartyMember(0, position);
    return member && (member->flags & PLAYER_FLAG_MARK);
}

// ---- heroes ----

// A hero joined: {party, const PartyHero*}.
void PlayerRowAddHero(PtPlayerRow* r, const uintptr_t* record) {
    // Shared by the hero-added message and by PlayerRowCreate, which feeds in the heroes already
    // present, so both go through the same checks.
    const PartyHero* hero = reinterpret_cast<const PartyHero*>(record[1]);
    if (!hero) {
        AssertFail("addMsg.hero", __FILE__, __LINE__);
        return;
    }
    // The message is not addressed to one row: each player's row hears it, and the party and the
    // owner decide whose hero it is.
    if ((uint32_t)record[0] != r->partyId || hero->ownerPlayerId != r->playerId)
        return;
    // Since the used slots come first, the first zero is both the free slot and the hero's number.
    // With none free, slot ends at PT_PLAYER_HEROES.
    unsigned slot = 0;
    while (slot < PT_PLAYER_HEROES && r->m_heroAgentId[slot])
        ++slot;
    if (slot >= PT_PLAYER_HEROES) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: player %u has more than %u heroes; hero %u left out", r->playerId,
               (unsigned)PT_PLAYER_HEROES, hero->agentId);
        return;
    }
    const uint32_t childCode = hero->agentId + PT_PLAYER_HERO_CHILD_BASE;
    // The sum is 32 bits wide: with a base of 4, agent 0xFFFFFFFE gives child code 2, which is
    // below the base. The second test refuses an agent that already has a row, so no agent is
    // listed twice.
    if (childCode < PT_PLAYER_HERO_CHILD_BASE || FrameGetChild(r->frameId, childCode)) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: hero agent %u of player %u cannot have a row", hero->agentId,
               r->playerId);
        return;
    }
    // The hero row takes over the roster's style bits from its parent, so that both are drawn as
    // the same kind of row.
    const unsigned style = (FrameTestStyles(r->frameId, ROSTER_STYLE_ROW_MASK) & ROSTER_STYLE_ROW_MASK) |
                           PLAYER_CHILD_STYLES;
    // PtHeroRowProc gets the record itself as its create parameter. It must read it during this
    // call, because PlayerRowCreate passes an array from its own stack.
    const unsigned row = FrameCreate(r->frameId, style, childCode, PtHeroRowProc, (void*)record, nullptr);
    if (!row)
        return;
    // Stored only once the row exists, so a failed creation leaves the slot free.
    r->m_heroAgentId[slot] = hero->agentId;
    // PlayerRowEnable passes later changes to the status bar, so a new hero row has to pick up the
    // current state here.
    FrameEnable(row, FrameIsEnabled(r->frameId));
    FrameSendMessage(row, PT_HERO_MSG_SLOT, slot, 0);
    FrameRelayout(r->frameId);
}

// A hero left: {party, hero agent id, value, value C} (32-bit words).  The
// row looks for the agent among its own heroes.
void PlayerRowRemoveHero(PtPlayerRow* r, const uint32_t* record) {
    if (record[0] != r->partyId)
        return;
    const uint32_t agent = record[1];
    unsigned slot = 0;
    // Agent 0 would match the first free slot, hence the extra test for it below.
    while (slot < PT_PLAYER_HEROES && r->m_heroAgentId[slot] != agent)
        ++slot;
    if (slot >= PT_PLAYER_HEROES || !agent)
        return;     // another player's hero
    // The selection is withdrawn while the hero is still listed: the roster is told with selected
    // 0 and the id that combines the player with the agent.
    if (r->selectedHero == agent) {
        r->selectedHero = 0;
        const PtSelection s = {MEMBER_TYPE_HERO, 0, PtEncodeHeroId(r->playerId, agent)};
        FrameNotify(r->frameId, PT_ROW_NOTIFY_SELECT, (uintptr_t)&s, 0);
    }
    // The child code comes from the agent id and not from the slot, so rows keep their code when
    // the slots move.
    if (const unsigned row = FrameGetChild(r->frameId, agent + PT_PLAYER_HERO_CHILD_BASE))
        FrameDestroy(row);
    else
        LogMsg(LOG_SEVERITY_WARNING, "Party: hero %u of player %u has no row", agent, r->playerId);
    // Closes the gap. With agents 11, 12, 13 in slots 0 to 2, removing 12 copies 13 into slot 1
    // and tells its row the number 1; slot 2 takes the zero behind it.
    for (unsigned n = slot; n + 1 < PT_PLAYER_HEROES; ++n) {
        r->m_heroAgentId[n] = r->m_heroAgentId[n + 1];
        if (r->m_heroAgentId[n])
            if (const unsigned moved = FrameGetChild(r->frameId, r->m_heroAgentId[n] + PT_PLAYER_HERO_CHILD_BASE))
                FrameSendMessage(moved, PT_HERO_MSG_SLOT, n, 0);
    }
    // The loop never writes the last slot. Without this, a full list would keep its last hero
    // twice.
    r->m_heroAgentId[PT_PLAYER_HEROES - 1] = 0;
    FrameRelayout(r->frameId);
}

// ---- the call ----

void PlayerRowSetLatest(const PtPlayerRow* r, bool latest) {
    if (const unsigned assist = PlayerRowChild(r, PT_PLAYER_CHILD_ASSIST))
        FrameSendMessage(assist, PT_ASSIST_MSG_SET_LATEST, latest ? 1 : 0, 0);
}

// The record is {caller, called agent, player whose call is cleared}. The clearing is tested
// first, so it wins if both name this player. A call by someone else only takes the latest mark
// away from this row, and a record with caller 0 that clears another player's call changes nothing
// here.
void PlayerRowOnCall(PtPlayerRow* r, const uint32_t* record) {
    const uint32_t caller = record[0], agent = record[1], cleared = record[2];
    const unsigned assist = PlayerRowChild(r, PT_PLAYER_CHILD_ASSIST);
    if (cleared == r->playerId) {
        r->calledTarget = 0;
        FrameShow(assist, 0);
    } else if (caller == r->playerId) {
        r->calledTarget = agent;
        if (agent)
            FrameShow(assist, 1);
        PlayerRowSetLatest(r, true);
    } else if (caller) {
        PlayerRowSetLatest(r, false);
    }
}

// ---- mark menu ----

void PlayerRowFillMarkMenu(const PtPlayerRow* r) {
    // Static because the address of each element is handed over as the create parameter of its
    // menu button, which may read it after this method has returned.
    static const uint32_t items[2] = {PT_PLAYER_MARK_SET, PT_PLAYER_MARK_CLEAR};
    const unsigned menu = PlayerRowChild(r, PT_PLAYER_CHILD_MARK_MENU);
    for (unsigned n = 0; n < 2; ++n) {
        // The first word is the entry's value. It comes back as param1 of
        // UI_DROPMENU_NOTIFY_CHOSEN and is what PlayerRowOnMarkChosen switches on.
        const UiDropMenuEntry entry = {
            items[n],
            {nullptr, PtMemberMarkButtonProc, (void*)&items[n],
             TextEncodeId(n == 0 ? PLAYER_TEXT_MARK_SET : PLAYER_TEXT_MARK_CLEAR)}};
        FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, (uintptr_t)&entry, 0);
    }
}

void PlayerRowOnMarkChosen(uintptr_t item) {
    // The mark is read from the party client at the moment of the choice; the row keeps no copy
    // that could be out of date.
    const bool set = PlayerRowLocalMarkSet();
    switch (item) {
    case PT_PLAYER_MARK_SET:
        if (!set)
            PartyCliSetLeaderOption(1);
        break;
    case PT_PLAYER_MARK_CLEAR:
        if (set)
            PartyCliSetLeaderOption(0);
        break;
    default:
        AssertFail("No valid case for switch variable 'item'", __FILE__, __LINE__);
        break;
    }
}

// ---- hero-add list ----

// The list exists on the local player's own row in an outpost whose map
// allows adding heroes, while the player owns any.
void PlayerRowUpdateHeroAdd(PtPlayerRow* r) {
    // Map and player are checked again on each call, since this runs at creation and again
    // whenever the hero list changes.
    if (!PlayerRowIsLocal(r) || MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return;
    const ConstMission* map = ConstMissionGet(MissionCliGetContext()->missionId);
    // A mission without a constant entry is treated as allowing heroes.
    if (map && (map->flags & PT_PLAYER_MAP_NO_HEROES))
        return;
    // Entry 0 is null exactly when the enumeration is empty, which answers whether the player owns
    // a hero.
    const bool owns = CharCliEnumHeroes2(0) != nullptr;
    const unsigned list = PlayerRowChild(r, PT_PLAYER_CHILD_HERO_ADD);
    // Creates only what is missing and destroys only what is there, so repeated calls do no harm.
    // PLAYER_MSG_LOCK is registered and unregistered along with the list, because its handler does
    // nothing but show or hide that child.
    if (owns && !list) {
        FrameCreate(r->frameId, PLAYER_CHILD_STYLES, PT_PLAYER_CHILD_HERO_ADD, PtHeroAddProc, nullptr, L"HeroAdd");
        FrameRegisterMessage(r->frameId, PLAYER_MSG_LOCK);
        FrameRelayout(r->frameId);
    } else if (!owns && list) {
        FrameDestroy(list);
        FrameUnregisterMessage(r->frameId, PLAYER_MSG_LOCK);
        FrameRelayout(r->frameId);
    }
}

// ---- creation, layout ----

void PlayerRowCreate(PtPlayerRow* r, const uintptr_t* record) {
    // PtPlayerRowProc has already checked that the member is not null. The two ids are set before
    // anything else because PlayerRowIsLocal and PlayerRowAddHero compare against them.
    const PartyMember* member = reinterpret_cast<const PartyMember*>(record[1]);
    r->partyId = (uint32_t)record[0];
    r->playerId = member->playerId;
    const bool outpost = MissionCliGetMap() == MISSION_MAP_OUTPOST;
    // The mark menu exists only in an outpost, on the local player's row, while that player's own
    // agent is the controlled one and nobody is merely observing. Elsewhere the child is absent,
    // and layout and measuring cope with that.
    if (CharCliGetPlayerAgentId(r->playerId) == CharCliGetControlledAgent() && PlayerRowIsLocal(r) && outpost &&
        !MissionCliIsObserver()) {
        // Static for the same reason as the menu entries: the menu is given its address, not its
        // value.
        static const uint32_t buttonValue = 0;
        UiDropMenuCreate create = {PtMemberMarkButtonProc, (void*)&buttonValue};
        FrameCreate(r->frameId, PLAYER_CHILD_STYLES, PT_PLAYER_CHILD_MARK_MENU, UiCtlDropMenuProc, &create,
                    L"Mark");
    }
    // Made before the member's call is looked at, because that step shows this button and sets its
    // latest state.
    if (const unsigned assist =
            FrameCreate(r->frameId, PLAYER_ASSIST_STYLES, PT_PLAYER_CHILD_ASSIST, PtAssistButtonProc, nullptr,
                        L"Assist"))
        FrameShow(assist, 0);
    const unsigned status = FrameCreate(r->frameId, PtGetRowStatusStyles(r->frameId) | PLAYER_CHILD_STYLES,
                                        PT_PLAYER_CHILD_STATUS, PtAgentStatusProc, nullptr, L"Status");
    FrameSendMessage(status, AGENT_STATUS_MSG_SET_PLAYER, r->playerId, 0);
    // The player is set first and the bar is then told it is not shown, the same message that
    // PLAYER_MSG_INACTIVE leads to.
    if (!(member->flags & PLAYER_FLAG_ACTIVE))
        FrameSendMessage(status, AGENT_STATUS_MSG_SHOWN, 0, 0);
    // The row may be made after the player has called a target. The call message will not be
    // repeated, so the state is caught up from the member entry, and the first ordered member
    // tells whether this call is the latest.
    if (member->value) {
        r->calledTarget = member->value;
        FrameShow(PlayerRowChild(r, PT_PLAYER_CHILD_ASSIST), 1);
        const PartyMember* latest = PartyCliGetOrderedMember(0);
        PlayerRowSetLatest(r, latest && latest->playerId == r->playerId);
    }
    for (unsigned n = 0, count = PartyCliGetPartyList3Count(r->partyId); n < count; ++n) {
        const PartyHero* hero = PartyCliGetPartyList3Entry(r->partyId, n);
        if (!hero) {
            AssertFail("addMsg.hero", __FILE__, __LINE__);
            continue;
        }
        const uintptr_t add[2] = {r->partyId, (uintptr_t)hero};
        PlayerRowAddHero(r, add);
    }
    PlayerRowUpdateHeroAdd(r);
    // Registered last: what happened earlier has just been read directly from the party client.
    for (unsigned id : {(unsigned)PLAYER_MSG_HERO_LIST, (unsigned)PLAYER_MSG_HERO_ADDED,
                        (unsigned)PLAYER_MSG_HERO_REMOVED, (unsigned)PT_PLAYER_MSG_CALL, (unsigned)PLAYER_MSG_ACTIVE,
                        (unsigned)PLAYER_MSG_INACTIVE})
        FrameRegisterMessage(r->frameId, id);
}

// Gives 0 when the menu is absent or hidden, so callers can subtract the result without a test.
float PlayerRowMenuWidth(const PtPlayerRow* r) {
    const unsigned menu = PlayerRowChild(r, PT_PLAYER_CHILD_MARK_MENU);
    if (!menu || !FrameIsShown(menu))
        return 0;
    const FrameSizeF none = {0, 0};
    return FrameCalcDims(menu, &none).w;
}

// The menu and the status bar share the top strip; below it come the heroes in slot order and then
// the hero-add list. PlayerRowMeasure adds up the same children, so a child added here must be
// added there too.
void PlayerRowLayout(const PtPlayerRow* r, float width, float height) {
    FrameRectF rect = {0, 0, width, height};
    const float menuWidth = PlayerRowMenuWidth(r);
    // A copy, so that the menu narrows only the status bar. The heroes below use the full width of
    // rect.
    FrameRectF top = rect;
    if (const unsigned menu = PlayerRowChild(r, PT_PLAYER_CHILD_MARK_MENU))
        if (FrameIsShown(menu))
            PlayerRowDock(menu, PLAYER_DOCK_MENU, &top);
    const unsigned status = PlayerRowChild(r, PT_PLAYER_CHILD_STATUS);
    const FrameSizeF limits = {width - menuWidth, 0};
    const float statusHeight = status ? FrameCalcDims(status, &limits).h : 0;
    if (status)
        PlayerRowDock(status, PLAYER_DOCK_ROW, &top);
    if (const unsigned assist = PlayerRowChild(r, PT_PLAYER_CHILD_ASSIST)) {
        const FrameSizeF none = {0, 0};
        const FrameSizeF size = FrameCalcDims(assist, &none);
        // Stays 0, meaning the left side, if the button does not answer.
        int right = 0;
        FrameSendMessage(assist, PT_ASSIST_MSG_GET_RIGHT, 0, (uintptr_t)&right);
        // With y running upwards, this is the middle of the status bar at the top. For a height of
        // 100, a status bar of 20 and a button 16 high, the centre is 90 and the button starts at
        // 82.
        const float centre = height - statusHeight / 2;
        // On the right the button starts at the row's right edge. On the left it ends before x 0,
        // moved out further by the width of the menu: a button 24 wide with a menu of 10 starts at
        // -34.
        const FramePointF at = {right ? width : -size.w - menuWidth, centre - size.h / 2};
        FrameSetPlacement(assist, &at, &size);
    }
    // The status bar was docked in the copy, so its height still has to be taken off here.
    FrameMarginsOffset(statusHeight, FRAME_MARGINS_TOP, &rect);
    for (unsigned slot = 0; slot < PT_PLAYER_HEROES && r->m_heroAgentId[slot]; ++slot)
        if (const unsigned hero = FrameGetChild(r->frameId, r->m_heroAgentId[slot] + PT_PLAYER_HERO_CHILD_BASE))
            PlayerRowDock(hero, PLAYER_DOCK_ROW, &rect);
    if (const unsigned add = PlayerRowChild(r, PT_PLAYER_CHILD_HERO_ADD))
        if (FrameIsShown(add))
            PlayerRowDock(add, PLAYER_DOCK_ROW, &rect);
}

// The height is the sum of the stacked children: a status bar of 24, two heroes of 20 and a list
// of 18 give 82. The menu does not count, as it lies beside the status bar, nor does the assist
// button, which lies outside the row.
void PlayerRowMeasure(const PtPlayerRow* r, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    const float menuWidth = PlayerRowMenuWidth(r);
    // Measured at the width that the menu leaves, as in the layout, because the height may depend
    // on the width.
    const FrameSizeF statusLimits = {q->availWidth - menuWidth, 0};
    const FrameSizeF limits = {q->availWidth, 0};
    float height = 0;
    if (const unsigned status = PlayerRowChild(r, PT_PLAYER_CHILD_STATUS))
        height += FrameCalcDims(status, &statusLimits).h;
    for (unsigned slot = 0; slot < PT_PLAYER_HEROES && r->m_heroAgentId[slot]; ++slot)
        if (const unsigned hero = FrameGetChild(r->frameId, r->m_heroAgentId[slot] + PT_PLAYER_HERO_CHILD_BASE))
            height += FrameCalcDims(hero, &limits).h;
    if (const unsigned add = PlayerRowChild(r, PT_PLAYER_CHILD_HERO_ADD))
        if (FrameIsShown(add))
            height += FrameCalcDims(add, &limits).h;
    q->result->w = q->availWidth;
    q->result->h = height;
}

// The assist button sits on the side of the row away from the screen's
// nearer edge.
void PlayerRowOnPlaced(const PtPlayerRow* r) {
    const unsigned assist = PlayerRowChild(r, PT_PLAYER_CHILD_ASSIST);
    if (!assist)
        return;
    const FrameSizeF size = FrameGetSize(r->frameId);
    const FramePointF centre = {size.w / 2, size.h / 2};
    FramePointF root = {};
    FrameMapPoint(&root, r->frameId, &centre, 0);
    // On a screen 1920 wide, a row centred at 300 lies in the left half (300 <= 960), so the
    // button goes to its right.
    const bool right = root.x <= FrameGetRootSize().w / 2;
    int was = 0;
    FrameSendMessage(assist, PT_ASSIST_MSG_GET_RIGHT, 0, (uintptr_t)&was);
    // The side is kept by the button, and PlayerRowLayout asks it there. The relayout is requested
    // only when the side changes, so a placement that keeps the side does not set off another
    // layout.
    if ((was != 0) != right) {
        FrameSendMessage(assist, PT_ASSIST_MSG_SET_RIGHT, right ? 1 : 0, 0);
        FrameRelayout(r->frameId);
    }
}

// Selection travels in two steps: rows report clicks upwards with PT_ROW_NOTIFY_SELECT, and
// PT_ROW_MSG_SELECTION comes down to update what is drawn. The id is a plain player id for players
// and a combined player and agent id for heroes.
void PlayerRowOnSelection(PtPlayerRow* r, const PtSelection* s) {
    if (!s)
        return;
    if (s->memberType == MEMBER_TYPE_PLAYER && s->id == r->playerId) {
        FrameSendMessage(PlayerRowChild(r, PT_PLAYER_CHILD_STATUS), AGENT_STATUS_MSG_SELECTED, s->selected, 0);
        return;
    }
    if (s->memberType != MEMBER_TYPE_HERO)
        return;
    unsigned player = 0, hero = 0;
    PtDecodeHeroId(s->id, &player, &hero);
    if (player != r->playerId)
        return;
    r->selectedHero = s->selected == 1 ? hero : 0;
    // The hero row gets the selection record unchanged, with the combined id still in it.
    if (const unsigned row = FrameGetChild(r->frameId, hero + PT_PLAYER_HERO_CHILD_BASE))
        FrameSendMessage(row, PT_ROW_MSG_SELECTION, (uintptr_t)s, 0);
}

// True means the notification is dealt with; on false PtPlayerRowProc passes it to FrameDefProc.
bool PlayerRowOnNotify(PtPlayerRow* r, const FrameNotifyRecord* n) {
    if (!n)
        return false;
    switch (n->childId) {
    case PT_PLAYER_CHILD_STATUS:
        if (n->notifyId == AGENT_STATUS_NOTIFY_SELECTED) {
            // The status bar reports only its new state; the row adds whose it is.
            const PtSelection s = {MEMBER_TYPE_PLAYER, (uint32_t)n->param1, r->playerId};
            FrameNotify(r->frameId, PT_ROW_NOTIFY_SELECT, (uintptr_t)&s, 0);
            return true;
        }
        return false;
    case PT_PLAYER_CHILD_MARK_MENU:
        if (n->notifyId == UI_DROPMENU_NOTIFY_FILL) {
            PlayerRowFillMarkMenu(r);
            return true;
        }
        if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN) {
            PlayerRowOnMarkChosen(n->param1);
            return true;
        }
        return false;
    case PT_PLAYER_CHILD_ASSIST:
        // The target may have gone since it was called, so it is checked at the click. The click
        // counts as handled either way.
        if (n->notifyId == 6 && r->calledTarget && AgentViewIsAgentValid(r->calledTarget))
            AgentViewSetManualTarget(r->calledTarget);
        return n->notifyId == 6;
    case PT_PLAYER_CHILD_HERO_ADD:
        return false;
    // The remaining children are the hero rows, with codes from 4 upwards. Their param1 already
    // points to a complete selection, which is passed on as it is.
    default:
        if (n->notifyId == PT_ROW_NOTIFY_SELECT) {
            FrameNotify(r->frameId, PT_ROW_NOTIFY_SELECT, n->param1, 0);
            return true;
        }
        return false;
    }
}

void PlayerRowEnable(const PtPlayerRow* r, bool enabled) {
    FrameSetMouseFlags(r->frameId, enabled ? (unsigned)PLAYER_MOUSE_FLAGS : 0u, enabled ? 0 : ~0u);
    if (const unsigned status = PlayerRowChild(r, PT_PLAYER_CHILD_STATUS))
        FrameEnable(status, enabled);
}

// Party client messages; the member records are {party, PartyMember*}.
void PlayerRowOnMessage(PtPlayerRow* r, unsigned msgId, uintptr_t param1) {
    // The records below are read without a further test for null. The hero list message is let
    // through because its parameter is not used.
    if (!param1 && msgId != PLAYER_MSG_HERO_LIST)
        return;
    switch (msgId) {
    case PLAYER_MSG_HERO_LIST:
        PlayerRowUpdateHeroAdd(r);
        break;
    case PLAYER_MSG_LOCK:
        if (const unsigned list = PlayerRowChild(r, PT_PLAYER_CHILD_HERO_ADD)) {
            // A first word other than 0 hides the list. HeroAddUpdateVisibility switches the same
            // shown state from the party's size and hero count.
            FrameShow(list, *reinterpret_cast<const uint32_t*>(param1) ? 0 : 1);
            FrameRelayout(r->frameId);
            FrameInvalidateRect(r->frameId);
        }
        break;
    case PLAYER_MSG_HERO_ADDED:
        // This record holds pointer-sized entries, while that of a removed hero holds 32-bit
        // words. Where the two sizes differ, reading one as the other would give wrong ids.
        PlayerRowAddHero(r, reinterpret_cast<const uintptr_t*>(param1));
        break;
    case PLAYER_MSG_HERO_REMOVED:
        PlayerRowRemoveHero(r, reinterpret_cast<const uint32_t*>(param1));
        break;
    case PT_PLAYER_MSG_CALL:
        PlayerRowOnCall(r, reinterpret_cast<const uint32_t*>(param1));
        break;
    case PLAYER_MSG_ACTIVE:
    case PLAYER_MSG_INACTIVE: {
        const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
        const PartyMember* member = reinterpret_cast<const PartyMember*>(record[1]);
        // The messages tell of any member of any party, so the rows of other players leave here.
        if ((uint32_t)record[0] != r->partyId || !member || member->playerId != r->playerId)
            break;
        const unsigned status = PlayerRowChild(r, PT_PLAYER_CHILD_STATUS);
        if (msgId == PLAYER_MSG_ACTIVE) {
            FrameSendMessage(status, AGENT_STATUS_MSG_SET_PLAYER, r->playerId, 0);
        } else {
            FrameSendMessage(status, AGENT_STATUS_MSG_SHOWN, 0, 0);
            FrameShow(PlayerRowChild(r, PT_PLAYER_CHILD_ASSIST), 0);
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

int PtPlayerRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Null until creation has stored the state, and again after destruction, hence the tests of r
    // in the cases below.
    PtPlayerRow* r = hdr->param ? static_cast<PtPlayerRow*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        // param1 points to the create parameter and not to the record, so it is followed once more
        // to reach {party, PartyMember*}.
        const uintptr_t* record = param1 ? *reinterpret_cast<const uintptr_t* const*>(param1) : nullptr;
        if (!record) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return 0;
        }
        if (!record[1]) {
            AssertFail("uiMsg.member", __FILE__, __LINE__);
            return 0;
        }
        // The braces zero all fields. This matters because a zero slot means free, and zero means
        // no selection and no call.
        r = new (std::nothrow) PtPlayerRow{};
        if (!r)
            return 0;
        r->frameId = hdr->frameId;
        *hdr->param = r;
        // The state is stored in the frame beforehand, so messages that reach the row while its
        // children are being made already find it.
        PlayerRowCreate(r, record);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete r;
        // Cleared so that a later message cannot reach the deleted state.
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_ENABLED:
        if (r)
            PlayerRowEnable(r, param1 != 0);
        break;
    case PT_ROW_MSG_SELECTION:
        if (r)
            PlayerRowOnSelection(r, reinterpret_cast<const PtSelection*>(param1));
        return 0;
    case PT_PLAYER_MSG_GET_HERO:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = r && param1 < PT_PLAYER_HEROES ? r->m_heroAgentId[param1] : 0;
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (r && PlayerRowOnNotify(r, reinterpret_cast<const FrameNotifyRecord*>(param1)))
            return 0;
        break;
    case FRAME_MSG_PLACED:
        if (r)
            PlayerRowOnPlaced(r);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r)
                PlayerRowLayout(r, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (r) {
            PlayerRowMeasure(r, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 0;
        }
        break;
    default:
        // Messages from 0x10000000 up end here, including those PlayerRowOnMessage has no case
        // for; they do not reach FrameDefProc.
        if (r && hdr->msgId >= 0x10000000u) {
            PlayerRowOnMessage(r, hdr->msgId, param1);
            return 0;
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- row status bar ----

int PtAgentStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Adapts the general agent status bar for the roster. The class query names GmAgentStatusProc
    // as the class underneath, so FrameDefProc hands messages on to it, and only the measured
    // height is changed here.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, GmAgentStatusProc);
        return 0;
    case FRAME_MSG_SIZE_QUERY: {
        // The default has to run first, because it fills in the result that is adjusted below.
        const int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q && q->result) {
            // At a pixel size above 1 the bar gets 4 units more, so 22 becomes 26; the sum is then
            // rounded to whole pixels.
            if (FrameGetPixelSize() > 1.0f)
                q->result->h += 4;
            q->result->h = FrameSnapToPixel(q->result->h);
        }
        return result;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- hero-add list ----

namespace {

enum : unsigned {
    HERO_ADD_LIST_STYLES = 0x2300,
    HERO_ADD_TEXT_FIRST = 50539,
    HERO_ADD_TEXT_ITEM = 1222,
    HERO_ADD_PROFESSIONS = 10,
    HERO_ADD_MAX_HEROES = 7,
    HERO_ADD_DISABLED = 0x1,
    // The left indent of the list. Layout and measuring both subtract it and have to agree.
    HERO_ADD_INDENT = 20,
};

const float HERO_ADD_LIST_HEIGHT = 150.0f;

// The messages registered at creation. Each has its case in PtHeroAddProc, so an entry added here
// needs one there.
const unsigned HERO_ADD_MESSAGES[] = {0x10000038, 0x10000039, 0x1000003B, 0x1000003C, 0x1000003D};

// Rebuilds the list from nothing. The first item is a heading with data 0, which stands for no
// hero and is selected again after each rebuild; the others carry their hero id as data.
void HeroAddFill(unsigned frameId) {
    const unsigned list = FrameGetChild(frameId, 0);
    if (!list)
        return;
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    CtlDropListAddItem(list, TextEncodeId(HERO_ADD_TEXT_FIRST), 0);
    FrameSendMessage(list, CTL_DROPLIST_MSG_SELECT, 0, 0);
    // One pass per profession groups the heroes by their primary one, and within a group they keep
    // the order of the enumeration. A hero whose primary value lies outside 1 to 10 is not listed.
    for (unsigned profession = 1; profession <= HERO_ADD_PROFESSIONS; ++profession) {
        for (unsigned n = 0; const HeroData* hero = CharCliEnumHeroes2(n); ++n) {
            // A hero that already has an agent is left out.
            if (hero->agent || hero->values[HERO_VALUE_PRIMARY] != profession)
                continue;
            // Held in a local so that the text behind c_str() is still there when the item text is
            // put together.
            const std::wstring professions = GmFormatProfessions(
                hero->values[HERO_VALUE_PRIMARY], hero->values[HERO_VALUE_SECONDARY], (int)hero->level);
            const ConstHero* constant = ConstHeroGet(hero->hero);
            // A hero with a name of its own shows it as a plain string; otherwise the name comes
            // as coded text from the constant table, or as text id 1 if the table has no entry.
            // Both fill the second argument, which is why the parameter kinds differ.
            const wchar_t* text =
                hero->name[0] ? TextEncodeIdArgs(HERO_ADD_TEXT_ITEM, TEXT_PARAM_CODED1, professions.c_str(),
                                                 TEXT_PARAM_STR1 + 1, hero->name, 0)
                              : TextEncodeIdArgs(HERO_ADD_TEXT_ITEM, TEXT_PARAM_CODED1, professions.c_str(),
                                                 TEXT_PARAM_CODED1 + 1,
                                                 TextEncodeId(constant ? constant->textIds[0] : 1u), 0);
            if (hero->flags & HERO_ADD_DISABLED)
                CtlDropListAddDisabledItem(list, text, hero->hero);
            else
                CtlDropListAddItem(list, text, hero->hero);
        }
    }
}

// The list is shown while the party has room and the player has fewer heroes than the limit, which
// is the size of the pool but at most 7. With a pool of 12 the limit is 7; with a pool of 3 the
// list goes away at the third hero.
void HeroAddUpdateVisibility(unsigned frameId) {
    const ConstMission* mission = ConstMissionGet(MissionCliGetContext()->missionId);
    const unsigned limit = PtGetMissionPartyLimit();
    unsigned heroLimit = CharCliGetHeroPoolCount();
    if (heroLimit > HERO_ADD_MAX_HEROES)
        heroLimit = HERO_ADD_MAX_HEROES;
    const bool shown = mission && PtGetPartySize(0) < limit && CharCliGetHeroCount() < heroLimit;
    // Acts only on a change, so the many party messages that lead here do not each cause a
    // relayout.
    if (FrameIsShown(frameId) != shown) {
        FrameShow(frameId, shown ? 1 : 0);
        FrameInvalidateRect(frameId);
        // The parent is the one to lay out again, because the player row leaves a hidden list out
        // of its height.
        FrameRelayout(FrameGetParentId(frameId));
    }
}

}  // namespace

// Keeps no state of its own: the list is child 0, and everything else is read from the clients
// when a message comes.
int PtHeroAddProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const unsigned list =
            FrameCreate(hdr->frameId, HERO_ADD_LIST_STYLES, 0, UiCtlDropListProc, nullptr, L"Heroes");
        // The message takes its height by address, since a float does not go through an integer
        // parameter unchanged.
        const float height = HERO_ADD_LIST_HEIGHT;
        FrameSendMessage(list, CTL_DROPLIST_MSG_MAX_HEIGHT, (uintptr_t)&height, 0);
        HeroAddFill(hdr->frameId);
        HeroAddUpdateVisibility(hdr->frameId);
        for (unsigned id : HERO_ADD_MESSAGES)
            FrameRegisterMessage(hdr->frameId, id);
        PtRegisterPartyMessages(hdr->frameId);
        return 0;
    }
    case 0x10000038:
    case 0x10000039:
    case 0x1000003B:
        HeroAddFill(hdr->frameId);
        HeroAddUpdateVisibility(hdr->frameId);
        return 0;
    // These two change what the list says, so it is refilled, but its visibility is not worked out
    // again.
    case 0x1000003C:
    case 0x1000003D:
        HeroAddFill(hdr->frameId);
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->childId == 0 && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
                // param1 is the index of the chosen item, and its data is the hero id. The heading
                // has data 0, so choosing it, or having it selected by a refill, sends nothing.
                const uint32_t hero = CtlDropListGetItemData(FrameGetChild(hdr->frameId, 0), (unsigned)n->param1);
                if (hero)
                    CharCliSendHeroAdd(hero);
                return 0;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned list = FrameGetChild(hdr->frameId, 0)) {
                FrameRectF rect = {HERO_ADD_INDENT, 0, c->clientWidth, c->clientHeight};
                // A frame narrower than the indent gives the list no width instead of a negative
                // one.
                if (rect.x1 < rect.x0)
                    rect.x1 = rect.x0;
                FrameSetMargins(list, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &rect, nullptr);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                const unsigned list = FrameGetChild(hdr->frameId, 0);
                // At 200 available the list is measured at 180; at 15 it is measured at 0, not at
                // -5.
                const FrameSizeF limits = {q->availWidth > HERO_ADD_INDENT ? q->availWidth - HERO_ADD_INDENT : 0, 0};
                *q->result = FrameSizeF{q->availWidth, list ? FrameCalcDims(list, &limits).h : 0};
                return 0;
            }
        break;
    default:
        if (PtIsPartyMessage(hdr->msgId)) {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            // The first word is the party, and 0 is the own one. Changes in other parties cannot
            // affect the room that is left here.
            if (words && words[0] == 0)
                HeroAddUpdateVisibility(hdr->frameId);
            return 0;
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
