// The posse roster.
//
// A rebuild (on create and whenever the own party changes) makes one agent
// doll for the controlled character and one for each hero of the own party
// that the local player owns, in the party's order, and fills the row up
// to eight cells with empty dolls.  A hero joining or leaving adds or
// removes its doll and fills the cells again.  The selection is shared by
// every roster through a static and the broadcast 0x100001B0; a click on a
// doll (or message 71) selects its agent.  Agent ids at or above
// CHILD_DOLL_AGENT_FIRST would collide with the cells' child ids: such an
// agent from the server is logged and left out.
#include "qv/ui/game/gmposseroster.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/char/cli/charcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmdoll.h"

namespace {

enum : unsigned {
    POSSE_DOLL_STYLE = 0x7300,
    POSSE_EMPTY_STYLE = 0x3300,
    // The widest a cell may become. PosseLayout and the size query both share the available width
    // evenly and then cap the result with this value, so their formulas must stay the same.
    POSSE_CELL_MAX = 45,
    UI_OWN_PARTY = 0x10000112,
    UI_HERO_ADDED = 0x1000011C,
    UI_HERO_REMOVED = 0x1000011D,
};

// One per roster frame, held in the frame's parameter slot from PosseCreate until
// FRAME_MSG_DESTROY. An agent enters the list after its doll was created, so the list's size
// serves as the doll count when cells are filled or measured.
struct PosseState {
    unsigned frameId;
    uint32_t selected;
    float width;                    // the client width of the last layout
    std::vector<uint32_t> agents;   // the dolls in row order
};

// Counts the rosters that got a state. The first one seeds s_sharedSelected, and the destruction
// of the last one sets it back to 0.
unsigned s_instanceCount;
uint32_t s_sharedSelected;

PosseState* PosseOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<PosseState*>(*hdr->param) : nullptr;
}

// Zero means no agent. The upper bound keeps CHILD_DOLL_AGENT_FIRST + agent below
// CHILD_DOLL_AGENT_TERM: agent 5 gets child id 0x1000005, and the largest accepted id, 0xFFFFFF,
// gets 0x1FFFFFF.
bool PosseAgentValid(uint32_t agent) {
    return agent && agent < CHILD_DOLL_AGENT_FIRST;
}

// Returns 0 both for an id that cannot have a doll and for an agent that is not shown, so callers
// need a single test.
unsigned PosseDoll(const PosseState* s, uint32_t agent) {
    return PosseAgentValid(agent) ? FrameGetChild(s->frameId, CHILD_DOLL_AGENT_FIRST + agent) : 0;
}

void PosseSetBackground(unsigned doll, uint32_t color, uint32_t snap) {
    const AgentDollBackground background = {color, snap};
    FrameSendMessage(doll, AGENT_DOLL_MSG_SET_BACKGROUND, (uintptr_t)&background, 0);
}

// Adds the doll without placing it. The callers run PosseFillCells afterwards, which adjusts the
// empty cells to the new count and lays out the row once for the whole batch.
void PosseAddDoll(PosseState* s, uint32_t agent) {
    if (!PosseAgentValid(agent)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmPosseRoster: agent id %u out of the doll range, left out", agent);
        return;
    }
    if (PosseDoll(s, agent))
        return;     // already shown (a join repeated)
    const unsigned doll =
        FrameCreate(s->frameId, POSSE_DOLL_STYLE, CHILD_DOLL_AGENT_FIRST + agent, GmAgentDollProc, nullptr, L"Doll");
    if (!doll)
        return;
    // Recorded after the creation succeeded; otherwise a failed doll would take a place in the
    // count and leave the row one cell short.
    s->agents.push_back(agent);
    FrameSendMessage(doll, AGENT_DOLL_MSG_SET_AGENT, agent, 0);
    const GmDollMode view = {0, 0, DOLL_FOCUS_NONE};
    FrameSendMessage(doll, AGENT_DOLL_MSG_SET_VIEW, (uintptr_t)&view, 0);
    const AgentDollPose pose = {3, 1};
    FrameSendMessage(doll, AGENT_DOLL_MSG_SET_POSE, (uintptr_t)&pose, 0);
    PosseSetBackground(doll, POSSE_COLOR_CHARACTER, 1);
    // A new doll starts in the character colour. If its agent is already the selection, as after a
    // rebuild, the highlight has to be applied here, because PosseSelect returns early for an
    // unchanged selection.
    if (agent == s->selected) {
        PosseSetBackground(doll, POSSE_COLOR_SELECTED, 0);
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_SELECTED, 1, 0);
    }
}

// Collects the frames in display order, the dolls first and the empty cells after them, and looks
// each one up again, so an entry without a frame takes no room in the row.
void PosseLayout(PosseState* s) {
    std::vector<unsigned> cells;
    for (uint32_t agent : s->agents)
        if (const unsigned doll = PosseDoll(s, agent))
            cells.push_back(doll);
    for (unsigned i = 0; i < POSSE_CELLS; ++i)
        if (const unsigned cell = FrameGetChild(s->frameId, i))
            cells.push_back(cell);
    // The width is 0 until the first FRAME_MSG_CLIENT_CHANGED, so the layout requested by
    // PosseCreate stops here and the real one follows with that message.
    if (cells.empty() || s->width <= 0)
        return;
    // Eight cells in a width of 240 give 30 by 45 each. In a width of 800 the share would be 100,
    // so the cap applies and they become 45 by 67.5, leaving the rest of the row unused.
    const float d = std::min((float)POSSE_CELL_MAX, s->width / (float)cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const FramePointF at = {d * (float)i, 0};
        const FrameSizeF cell = {d, 1.5f * d};
        FrameSetPlacement(cells[i], &at, &cell);
    }
}

// Empty cells after the dolls, up to eight cells in all.
void PosseFillCells(PosseState* s) {
    const unsigned dolls = (unsigned)s->agents.size();
    for (unsigned i = 0; i < POSSE_CELLS; ++i) {
        const unsigned cell = FrameGetChild(s->frameId, i);
        // With 3 dolls the cells 0 to 4 are wanted and 5 to 7 are destroyed if present. With 8 or
        // more dolls no empty cell remains, while the dolls themselves are not limited to eight.
        const bool wanted = dolls + i < POSSE_CELLS;
        if (wanted && !cell) {
            const unsigned empty = FrameCreate(s->frameId, POSSE_EMPTY_STYLE, i, GmAgentDollProc, nullptr, L"Empty");
            const GmDollMode view = {0, 0, DOLL_FOCUS_NONE};
            FrameSendMessage(empty, AGENT_DOLL_MSG_SET_VIEW, (uintptr_t)&view, 0);
            PosseSetBackground(empty, POSSE_COLOR_EMPTY, 1);
        } else if (!wanted && cell) {
            FrameDestroy(cell);
        }
    }
    PosseLayout(s);
}

// Both s->selected and s_sharedSelected are written before messages go out. The broadcast comes
// back to this roster and ends at the first test; the other rosters find the shared value already
// equal and do not broadcast again.
void PosseSelect(PosseState* s, uint32_t agent) {
    if (agent == s->selected)
        return;
    const uint32_t before = s->selected;
    s->selected = agent;
    // A selection made from 0 sends no POSSE_NOTIFY_SELECTED and has no old doll to restore. The
    // highlight and the broadcast below still happen.
    if (before) {
        FrameNotify(s->frameId, POSSE_NOTIFY_SELECTED, agent, 0);
        if (const unsigned old = PosseDoll(s, before)) {
            PosseSetBackground(old, POSSE_COLOR_CHARACTER, 0);
            FrameSendMessage(old, AGENT_DOLL_MSG_SET_SELECTED, 0, 0);
        }
    }
    if (const unsigned doll = PosseDoll(s, agent)) {
        PosseSetBackground(doll, POSSE_COLOR_SELECTED, 0);
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_SELECTED, 1, 0);
    }
    if (agent != s_sharedSelected) {
        s_sharedSelected = agent;
        FrameBroadcastMessage(POSSE_UI_SELECTION, agent, 0);
    }
}

bool PosseOwnHero(uint32_t owner) {
    // The test for 0 keeps a hero without an owner from matching when the local player id is 0 as
    // well.
    return owner && owner == MissionCliGetPlayerId();
}

void PosseRebuild(PosseState* s) {
    // The old dolls have to go before the list is cleared, since the list is what leads to their
    // child ids, and before the new ones are added, since PosseAddDoll skips an agent whose doll
    // exists.
    for (uint32_t agent : s->agents)
        if (const unsigned doll = PosseDoll(s, agent))
            FrameDestroy(doll);
    s->agents.clear();
    const uint32_t self = CharCliGetControlledAgent();
    if (self)
        PosseAddDoll(s, self);
    const unsigned heroes = PartyCliGetPartyList3Count(0);
    for (unsigned i = 0; i < heroes; ++i) {
        const PartyHero* hero = PartyCliGetPartyList3Entry(0, i);
        if (!hero) {
            AssertFail("partyHero", __FILE__, __LINE__);
            continue;
        }
        if (PosseOwnHero(hero->ownerPlayerId))
            PosseAddDoll(s, hero->agentId);
    }
    // Runs after the dolls are made, so a selection that survived the party change is kept. One
    // whose doll is gone moves to the controlled character and is broadcast. Without a controlled
    // character the old value stays.
    if (!PosseDoll(s, s->selected) && self)
        PosseSelect(s, self);
    PosseFillCells(s);
}

void PosseHeroLeft(PosseState* s, uint32_t agent) {
    const unsigned doll = PosseDoll(s, agent);
    if (!doll)
        return;     // not shown here (or out of range): nothing to remove
    // The selection moves while the doll still exists, so PosseSelect can reset it like any other
    // old doll before it is destroyed.
    if (agent == s->selected)
        PosseSelect(s, CharCliGetControlledAgent());
    FrameDestroy(doll);
    // The entry has to leave the list before PosseFillCells, which derives the number of empty
    // cells from the list's size: going from 4 dolls to 3 adds cell 4.
    s->agents.erase(std::remove(s->agents.begin(), s->agents.end(), agent), s->agents.end());
    PosseFillCells(s);
}

void PosseCreate(const FrameMsgHdr* hdr) {
    PosseState* s = new (std::nothrow) PosseState();
    if (!s)
        return;
    *hdr->param = s;
    s->frameId = hdr->frameId;
    // A later roster joins the selection that is already shared, even if it is not the controlled
    // character.
    if (s_instanceCount++ == 0) {
        s_sharedSelected = CharCliGetControlledAgent();
        if (!s_sharedSelected)
            LogMsg(LOG_SEVERITY_WARNING, "GmPosseRoster: made without a controlled character");
    }
    // Set directly instead of through PosseSelect, so opening a roster sends no notice for the
    // inherited selection, and PosseAddDoll highlights the right doll during the rebuild.
    s->selected = s_sharedSelected;
    for (unsigned m : {(unsigned)UI_OWN_PARTY, (unsigned)UI_HERO_ADDED, (unsigned)UI_HERO_REMOVED,
                       (unsigned)POSSE_UI_SELECTION})
        FrameRegisterMessage(hdr->frameId, m);
    PosseRebuild(s);
}

}  // namespace

uint32_t GmPosseRosterGetSharedSelection() {
    return s_sharedSelected;
}

int GmPosseRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PosseState* s = PosseOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        PosseCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        if (s) {
            delete s;
            *hdr->param = nullptr;
            // Counted down inside the test for a state, because a roster whose allocation failed
            // was not counted up either.
            if (s_instanceCount && --s_instanceCount == 0)
                s_sharedSelected = 0;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            if (s) {
                s->width = r->clientWidth;
                PosseLayout(s);
            }
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (s && query->result) {
                unsigned n = (unsigned)s->agents.size();
                for (unsigned i = 0; i < POSSE_CELLS; ++i)
                    n += FrameGetChild(s->frameId, i) ? 1 : 0;
                // Uses the frames present now, so the answer agrees with the next layout: 8 cells
                // with 200 available give 25 each and a result of 200 by 37.5. Without any cell
                // the division is avoided and the size is 0 by 0.
                const float d = n ? std::min((float)POSSE_CELL_MAX, query->availWidth / (float)n) : 0.0f;
                *query->result = FrameSizeF{d * (float)n, 1.5f * d};
                return 1;
            }
        }
        break;
    case POSSE_MSG_GET_SELECTED:
        if (!param1) {
            AssertFail("selectedAgentId", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<uint32_t*>(param1) = s ? s->selected : 0;
        return 1;
    case POSSE_MSG_SELECT:
        if (s)
            PosseSelect(s, (uint32_t)param1);
        return 1;
    case UI_OWN_PARTY:
        if (s)
            PosseRebuild(s);
        return 1;
    case UI_HERO_ADDED:
        if (s && param1) {
            // The two hero messages have different records. This one has pointer-sized words with
            // a PartyHero pointer in word 1; UI_HERO_REMOVED has 32-bit words with the agent in
            // word 1 and the owner in word 2.
            const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
            const PartyHero* hero = reinterpret_cast<const PartyHero*>(record[1]);
            if (record[0] == 0 && hero && PosseOwnHero(hero->ownerPlayerId)) {
                PosseAddDoll(s, hero->agentId);
                PosseFillCells(s);
            }
        }
        return 1;
    case UI_HERO_REMOVED:
        if (s && param1) {
            const uint32_t* record = reinterpret_cast<const uint32_t*>(param1);
            if (record[0] == 0 && PosseOwnHero(record[2]))
                PosseHeroLeft(s, record[1]);
        }
        return 1;
    case POSSE_UI_SELECTION:
        if (s)
            PosseSelect(s, (uint32_t)param1);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // The range test keeps the empty cells, with child ids 0 to 7, out of the agent
            // arithmetic. Their notices go on to FrameDefProc.
            if (s && n->childId >= CHILD_DOLL_AGENT_FIRST && n->childId < CHILD_DOLL_AGENT_TERM) {
                const uint32_t agent = n->childId - CHILD_DOLL_AGENT_FIRST;
                if (n->notifyId == AGENT_DOLL_NOTIFY_CLICK) {
                    const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(n->param1);
                    // Selects on the press of button 0. Other click notices from a doll are
                    // consumed without effect.
                    if (m && m->button == 0 && n->param2 == FRAME_MSG_BUTTON_DOWN)
                        PosseSelect(s, agent);
                    return 1;
                }
                if (n->notifyId == AGENT_DOLL_NOTIFY_HOVER) {
                    // The hover state goes back to the doll that reported it; the roster keeps no
                    // record of it.
                    FrameSendMessage(FrameGetChild(s->frameId, n->childId), AGENT_DOLL_MSG_SET_HOVER, n->param1, 0);
                    return 1;
                }
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
