// The party roster.
//
// The roster lists one party (0 = the own party) in frame lists, one per
// member kind: players (0), henchmen (1), incoming invitations (2), minions
// with a commander record (3, under header 8), other minions (4, under
// header 7) and outgoing invitations (5); child 9 names the party.  Rows
// come and go only through the party client's messages, whose first word is
// a party id; a message for another party is ignored.  The roster keeps a
// counter per member type of its counted rows (players, henchmen,
// invitations), one selection, and a changed flag its host reads and clears
// with message 71.  It raises notification 6 when its first counted row
// arrives (1) and when its last one goes (0), and 7 whenever the selection
// changes.
//
// The rows arrive from the server, so what the roster is told is checked
// rather than asserted: a duplicate row is ignored, removing a row that is
// not there changes no counter, an invitation without a party id is
// dropped, and a selection whose row is missing is not sent; each is a log
// line.
#include "qv/ui/game/party/ptroster.h"

#include <initializer_list>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmpartyframe.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/pthenchman.h"
#include "qv/ui/game/party/ptpartyentry.h"
#include "qv/ui/game/party/ptplayer.h"
#include "qv/ui/game/party/ptteamagent.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Docks a child in what is left of rect; a window sized smaller than its
// content leaves an empty rectangle rather than an inverted one.
void RosterDock(unsigned child, unsigned flags, FrameRectF* rect, FrameMarginsParams* params) {
    // The clamp is written into the caller's own rectangle, so the children docked after this one
    // also start from the empty width or height. For example, x0 = 30 with x1 = 20 becomes 30 and
    // 30, while y0 = 30 with y1 = 20 becomes 20 and 20.
    if (rect->x1 < rect->x0)
        rect->x1 = rect->x0;
    if (rect->y1 < rect->y0)
        rect->y0 = rect->y1;
    FrameSetMargins(child, flags, rect, params);
}


enum : unsigned {
    ROSTER_LIST_STYLES = 0x300,
    ROSTER_HEADER_STYLES = 0x2300,
    ROSTER_NAME_STYLES = 0x2300,
    ROSTER_TEXT_PETS = 51862,
    ROSTER_TEXT_MINIONS = 56559,
    ROSTER_MOUSE_FLAGS = 0x11,
    // Tested only when the roster has ROSTER_STYLE_MARKED_MINIONS; without that style the bit
    // plays no part.
    ROSTER_MINION_MARKED = 0x400,
    // Two bits, 0x4000 and 0x100. The test in RosterAddMinion is for a nonzero result, so either
    // bit alone is enough.
    ROSTER_MINION_UNLISTED = 0x4100,
    // An index into the display record's 32-bit words, not a byte offset: word 4 starts at byte
    // 16.
    ROSTER_MINION_FLAG_WORD = 4,
    ROSTER_DOCK = FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT,
};

const float ROSTER_NAME_OPACITY = 0.7f;
// Taken off the width the name is laid out in: a roster 200 wide gives it 192. RosterStack and
// RosterMeasure must both apply the inset and the gap, or the measured height no longer matches
// the layout.
const float ROSTER_NAME_INSET = 8.0f;
const float ROSTER_NAME_GAP = 2.0f;

// The state of one roster frame. PtRosterProc allocates it on create, keeps it in the frame's
// parameter slot and deletes it on destroy. m_totalCount is the sum of m_count, because
// RosterAddCounted and RosterUncount change both by the same amount. Minion rows are in neither,
// so a roster that lists nothing but minions raises no notification 6.
struct PtRoster {
    unsigned frameId;
    uint32_t partyId;
    bool changed;
    // All zero (MEMBER_TYPE_NONE) while nothing is selected. Rows and host are handed its address,
    // so what they read through that pointer changes with the next selection.
    PtSelection selection;
    // Indexed directly by member type, which is why MEMBER_TYPES is one above the highest type.
    // The slots of types that are not counted stay zero.
    unsigned m_count[MEMBER_TYPES];
    unsigned m_totalCount;
};

// The list holding a member type's rows.
unsigned RosterListOfType(uint32_t memberType) {
    // A hero has no list of its own: it is shown inside its player's row, so both types lead to
    // the players list. ~0u is the answer for a type with no list, since 0 is a real child id
    // here.
    switch (memberType) {
    case MEMBER_TYPE_HENCHMAN:
        return PT_ROSTER_CHILD_HENCHMEN;
    case MEMBER_TYPE_HERO:
    case MEMBER_TYPE_PLAYER:
        return PT_ROSTER_CHILD_PLAYERS;
    case MEMBER_TYPE_INVITE_IN:
        return PT_ROSTER_CHILD_INVITES_IN;
    case MEMBER_TYPE_INVITE_OUT:
        return PT_ROSTER_CHILD_INVITES_OUT;
    default:
        return ~0u;
    }
}

bool RosterInvitesOnly(const PtRoster* r) {
    return FrameTestStyles(r->frameId, ROSTER_STYLE_INCOMING_INVITES_ONLY) != 0;
}

unsigned RosterRowStyle(const PtRoster* r) {
    // The mask ends below 0x8000, so a member row inherits neither the invites-only nor the
    // party-name style. Invitation rows get their style from the caller instead.
    return FrameTestStyles(r->frameId, ROSTER_STYLE_ROW_MASK);
}

void RosterMarkChanged(PtRoster* r) {
    // The flag outlasts the relayout: it stays set until the host asks with PT_ROSTER_MSG_CHANGED,
    // so several changes between two questions are reported as one.
    r->changed = true;
    FrameInvalidateRect(r->frameId);
    FrameRelayout(r->frameId);
}

// Sends the selection to its row (class message 70).
void RosterSendToRow(const PtRoster* r, const PtSelection& s) {
    const unsigned listId = RosterListOfType(s.memberType);
    if (listId == ~0u) {
        AssertFail("No valid case for switch variable 'selection.memberType'", __FILE__, __LINE__);
        return;
    }
    // A hero id is not a code of the players list. It is decoded to find the row that holds the
    // hero, but the row is still sent the undecoded selection, so that it can tell which of its
    // heroes is meant.
    unsigned code = s.id;
    if (s.memberType == MEMBER_TYPE_HERO)
        PtDecodeHeroId(s.id, &code, nullptr);
    const unsigned list = FrameGetChild(r->frameId, listId);
    const unsigned row = list ? CtlFrameListGetItemFrameId(list, code) : 0;
    if (!row) {
        // The row may have gone with the server's last message.
        LogMsg(LOG_SEVERITY_WARNING, "Party: roster has no row %u of type %u to select", code, s.memberType);
        return;
    }
    FrameSendMessage(row, PT_ROW_MSG_SELECTION, (uintptr_t)&s, 0);
}

bool RosterSameMember(const PtSelection& a, const PtSelection& b) {
    // The selected word is left out on purpose, so that a deselect request matches the stored
    // selection, whose selected word is 1.
    return a.memberType == b.memberType && a.id == b.id;
}

void RosterSelect(PtRoster* r, const PtSelection& s) {
    // A deselect request counts only for the member that is selected now; a late one for another
    // member must not drop the current selection.
    if (s.selected != 1 && !RosterSameMember(s, r->selection))
        return;
    // The old row is told first, with its own id and selected = 0. With player 5 selected and a
    // request for player 7, row 5 receives {9, 0, 5}, row 7 receives {9, 1, 7}, and the host gets
    // one notification. This writes to r->selection before s is used again, so s must not refer to
    // r->selection itself.
    if (r->selection.memberType != MEMBER_TYPE_NONE && r->selection.selected == 1) {
        r->selection.selected = 0;
        RosterSendToRow(r, r->selection);
    }
    if (s.selected == 0) {
        r->selection = PtSelection{};
    } else {
        r->selection = s;
        RosterSendToRow(r, r->selection);
    }
    // Raised after the new state is stored, so a host that answers by asking for the selection
    // gets the new one. After a deselect the record it points to is all zero.
    FrameNotify(r->frameId, PT_ROSTER_NOTIFY_SELECTION, (uintptr_t)&r->selection, 0);
}

// Invites-only rosters keep one invitation selected: the one after the
// selected, else the one before, else the first.  The neighbours are looked
// up while the selected row is still listed.
unsigned RosterNextInvite(PtRoster* r) {
    // Returns a party id, or 0 for no invitation. With invitations 11, 12 and 13 listed, a
    // selected 12 gives 13, a selected 13 gives 12, and no selection gives 11. If the selected
    // invitation is the only one, the result is 0.
    const unsigned list = FrameGetChild(r->frameId, PT_ROSTER_CHILD_INVITES_IN);
    if (!list)
        return 0;
    unsigned frame = 0, code = 0;
    // The neighbour lookups need a listed row to start from. A selection whose row is missing is
    // treated like no selection and leads to the first item.
    if (r->selection.memberType == MEMBER_TYPE_INVITE_IN && r->selection.selected &&
        CtlFrameListGetItemFrameId(list, r->selection.id)) {
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, r->selection.id, &frame, &code);
        if (!frame)
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_BEFORE, r->selection.id, &frame, &code);
    } else {
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
    }
    return frame ? code : 0;
}

bool RosterAutoSelect(PtRoster* r) {
    if (!RosterInvitesOnly(r)) {
        AssertFail("FrameTestStyles(ThisFrame(), ROSTER_STYLE_INCOMING_INVITES_ONLY)", __FILE__, __LINE__);
        return false;
    }
    // With no invitation to move to, the selection is left as it is and the host hears nothing.
    const unsigned code = RosterNextInvite(r);
    if (!code)
        return false;
    RosterSelect(r, PtSelection{MEMBER_TYPE_INVITE_IN, 1, code});
    return true;
}

// The selection's row has gone: an invites-only roster selects the
// neighbour found before the removal (next), else the selection is zeroed.
void RosterClearSelection(PtRoster* r, unsigned next) {
    // Zeroed before RosterSelect runs. Otherwise RosterSelect would try to deselect the removed
    // row and log a warning that it is missing. Either way out of here sends the host one
    // selection notification.
    r->selection = PtSelection{};
    if (next) {
        RosterSelect(r, PtSelection{MEMBER_TYPE_INVITE_IN, 1, next});
        return;
    }
    FrameNotify(r->frameId, PT_ROSTER_NOTIFY_SELECTION, (uintptr_t)&r->selection, 0);
}

FRAMEPROC RosterRowProc(uint32_t memberType) {
    switch (memberType) {
    case MEMBER_TYPE_PLAYER:
        return PtPlayerRowProc;
    case MEMBER_TYPE_HENCHMAN:
        return PtHenchmanRowProc;
    // Both invitation types share one row procedure; the style passed by the caller is what
    // differs between them.
    default:
        return PtInviteRowProc;
    }
}

// Adds a counted row (player, henchman, invitation) under its code.
void RosterAddCounted(PtRoster* r, uint32_t memberType, unsigned code, unsigned rowStyle, void* createParam) {
    // createParam may point to a local variable of the caller or into a message record, so it can
    // be relied on only for the length of this call. The list child must already exist.
    const unsigned list = FrameGetChild(r->frameId, RosterListOfType(memberType));
    if (!list) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: roster has no list for member type %u", memberType);
        return;
    }
    // The code is the row's key in its list. Rejecting a duplicate before the counters are touched
    // keeps m_count equal to the number of listed rows.
    if (CtlFrameListGetItemFrameId(list, code)) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: roster already lists %u (type %u)", code, memberType);
        return;
    }
    // If the list cannot make the row, the function leaves with the counters untouched, as no
    // later removal would take the row off them again.
    const unsigned row = CtlFrameListAddItem(list, rowStyle, code, RosterRowProc(memberType), createParam);
    if (!row)
        return;
    // RosterEnable reaches just the rows that exist when it runs, so a row added later has to take
    // over the roster's present state here.
    FrameEnable(row, FrameIsEnabled(r->frameId));
    ++r->m_count[memberType];
    // Tests the total over all counted types, so the host hears of the step from 0 to 1 and not of
    // the first row of each type.
    if (++r->m_totalCount == 1)
        FrameNotify(r->frameId, PT_ROSTER_NOTIFY_COUNT, 1, 0);
    RosterMarkChanged(r);
    // Runs after the row is listed and counted, because the selection is sent to that row. Later
    // invitations find a count above 1 and leave the selection where it is.
    if (memberType == MEMBER_TYPE_INVITE_IN && r->m_count[MEMBER_TYPE_INVITE_IN] == 1 && RosterInvitesOnly(r))
        RosterAutoSelect(r);
}

// Takes count rows of a type off the counters; refuses to go below zero.
void RosterUncount(PtRoster* r, uint32_t memberType, unsigned count) {
    // Without this exit, clearing the henchmen of a roster whose total is already 0 would reach
    // the test at the end and report the last row gone a second time.
    if (!count)
        return;
    // The range test comes first because memberType is used as an index right after it. The
    // counters are unsigned: taking 1 from 0 would give 4294967295, and the total would not come
    // back to 0 when the rows are gone.
    if (memberType >= MEMBER_TYPES || r->m_count[memberType] < count || r->m_totalCount < count) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: roster counters of type %u below %u", memberType, count);
        return;
    }
    r->m_count[memberType] -= count;
    r->m_totalCount -= count;
    if (r->m_totalCount == 0)
        FrameNotify(r->frameId, PT_ROSTER_NOTIFY_COUNT, 0, 0);
}

void RosterRemoveCounted(PtRoster* r, uint32_t memberType, unsigned code) {
    // A roster without this list returns quietly. That is normal for ended invitations, since each
    // kind of roster creates the list for one direction and receives the message for both.
    const unsigned list = FrameGetChild(r->frameId, RosterListOfType(memberType));
    if (!list)
        return;
    if (!CtlFrameListGetItemFrameId(list, code)) {
        // Nothing was counted for a row that is not there.
        LogMsg(LOG_SEVERITY_WARNING, "Party: roster has no row %u (type %u) to remove", code, memberType);
        return;
    }
    // The order matters from here on. The neighbour is looked up while the row is still listed,
    // then the row is removed and uncounted, and the selection moves last. With 11, 12 and 13
    // listed and 12 selected, removing 12 finds 13 first and selects it at the end. When the last
    // row goes, the host gets notification 6 before notification 7.
    const bool selectedRow = r->selection.memberType == memberType && r->selection.id == code;
    const unsigned next =
        selectedRow && memberType == MEMBER_TYPE_INVITE_IN && RosterInvitesOnly(r) ? RosterNextInvite(r) : 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, code, 0);
    RosterUncount(r, memberType, 1);
    if (selectedRow)
        RosterClearSelection(r, next);
    RosterMarkChanged(r);
}

// Sorts a minion into one of two lists or leaves it out. record is {party id, pointer to the agent
// id} and is handed to the row as its create parameter.
void RosterAddMinion(PtRoster* r, uint32_t agentId, void* record) {
    const uint32_t* display = CharCliGetMonsterDisplay(agentId);
    // A minion without a display record counts as having no flags, so a roster with
    // ROSTER_STYLE_MARKED_MINIONS leaves it out.
    const uint32_t flags = display ? display[ROSTER_MINION_FLAG_WORD] : 0;
    if (FrameTestStyles(r->frameId, ROSTER_STYLE_MARKED_MINIONS) && !(flags & ROSTER_MINION_MARKED))
        return;
    CharPetInfo info = {};
    unsigned listId, headerId;
    // The lookup's answer alone decides; info is not read. It comes before the unlisted test, so a
    // minion with flags 0x100 is still listed if it has a record and is dropped if it has none.
    if (CharCliLookupAgentRecord(agentId, &info)) {
        listId = PT_ROSTER_CHILD_PETS;
        headerId = PT_ROSTER_CHILD_PETS_HEADER;
    } else if (flags & ROSTER_MINION_UNLISTED) {
        return;
    } else {
        listId = PT_ROSTER_CHILD_MINIONS;
        headerId = PT_ROSTER_CHILD_MINIONS_HEADER;
    }
    const unsigned list = FrameGetChild(r->frameId, listId);
    if (!list)
        return;
    if (CtlFrameListGetItemFrameId(list, agentId)) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: roster already lists minion %u", agentId);
        return;
    }
    if (const unsigned row = CtlFrameListAddItem(list, RosterRowStyle(r), agentId, PtTeamAgentRowProc, record))
        FrameEnable(row, FrameIsEnabled(r->frameId));
    // Headers are created hidden, so each new minion makes sure that the one above its list is
    // visible.
    if (const unsigned header = FrameGetChild(r->frameId, headerId))
        FrameShow(header, 1);
    RosterMarkChanged(r);
}

void RosterRemoveMinion(PtRoster* r, uint32_t agentId) {
    // The message says which minion went but not where it was listed, so both lists are tried. A
    // minion in neither is no error and is not logged, because RosterAddMinion may have filtered
    // it out.
    const struct {
        unsigned list, header;
    } places[] = {{PT_ROSTER_CHILD_MINIONS, PT_ROSTER_CHILD_MINIONS_HEADER},
                  {PT_ROSTER_CHILD_PETS, PT_ROSTER_CHILD_PETS_HEADER}};
    for (const auto& place : places) {
        const unsigned list = FrameGetChild(r->frameId, place.list);
        if (!list || !CtlFrameListGetItemFrameId(list, agentId))
            continue;
        FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, agentId, 0);
        // Asked after the removal, so that taking out the last minion also hides the header and a
        // title does not stand over an empty list.
        if (CtlFrameListIsEmpty(list))
            if (const unsigned header = FrameGetChild(r->frameId, place.header))
                FrameShow(header, 0);
        RosterMarkChanged(r);
        return;
    }
}

void RosterClearHenchmen(PtRoster* r) {
    if (const unsigned list = FrameGetChild(r->frameId, PT_ROSTER_CHILD_HENCHMEN))
        CtlSend70(list);
    // The selection is zeroed directly instead of through RosterSelect, which would message a row
    // that is on its way out.
    if (r->selection.memberType == MEMBER_TYPE_HENCHMAN) {
        r->selection = PtSelection{};
        FrameNotify(r->frameId, PT_ROSTER_NOTIFY_SELECTION, (uintptr_t)&r->selection, 0);
    }
    // Takes the whole count off in one step. With 3 henchmen and 2 players the total goes from 5
    // to 2 and nothing is raised; with henchmen alone it reaches 0 and raises notification 6 once.
    RosterUncount(r, MEMBER_TYPE_HENCHMAN, r->m_count[MEMBER_TYPE_HENCHMAN]);
    RosterMarkChanged(r);
}

unsigned RosterCreateList(PtRoster* r, unsigned child) {
    return FrameCreate(r->frameId, ROSTER_LIST_STYLES, child, CtlFrameListProc, nullptr, nullptr);
}

void RosterCreateHeader(PtRoster* r, unsigned child, unsigned textId) {
    const wchar_t* coded = TextEncodeId(textId);
    if (!coded) {
        AssertFail("codedHeaderText", __FILE__, __LINE__);
        return;
    }
    if (const unsigned header =
            FrameCreate(r->frameId, ROSTER_HEADER_STYLES, child, UiCtlGroupHeaderProc,
                        const_cast<wchar_t*>(coded), nullptr)) {
        // The header starts open but hidden: open, so that its list shows as soon as it has rows,
        // and hidden until RosterAddMinion puts a minion under it.
        FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, 1, 0);
        FrameShow(header, 0);
    }
}

// Builds one of two rosters, chosen by the style: members with outgoing invitations, or incoming
// invitations alone. Lists are created before rows are added, because RosterAddCounted and
// RosterAddMinion find them as children of the frame. A null partyId gives party 0.
void RosterCreate(PtRoster* r, const uint32_t* partyId) {
    r->partyId = partyId ? *partyId : 0;
    // Read once, at creation: the invitation lists and their messages exist only if the map is an
    // outpost at this moment.
    const bool outpost = MissionCliGetMap() == MISSION_MAP_OUTPOST;
    const bool invitesOnly = RosterInvitesOnly(r);
    if (!invitesOnly) {
        RosterCreateList(r, PT_ROSTER_CHILD_PLAYERS);
        RosterCreateList(r, PT_ROSTER_CHILD_HENCHMEN);
        RosterCreateList(r, PT_ROSTER_CHILD_PETS);
        RosterCreateHeader(r, PT_ROSTER_CHILD_PETS_HEADER, ROSTER_TEXT_PETS);
        RosterCreateList(r, PT_ROSTER_CHILD_MINIONS);
        RosterCreateHeader(r, PT_ROSTER_CHILD_MINIONS_HEADER, ROSTER_TEXT_MINIONS);
    }
    if (FrameTestStyles(r->frameId, ROSTER_STYLE_PARTY_NAME)) {
        const unsigned name =
            FrameCreate(r->frameId, ROSTER_NAME_STYLES, PT_ROSTER_CHILD_NAME, CtlTextMlProc, nullptr, nullptr);
        if (name) {
            if (const wchar_t* text = PtGetPartyNameText(r->partyId))
                FrameSendMessage(name, CTL_TEXTML_MSG_SET_CODED_TEXT, (uintptr_t)text, 0);
            if (FrameTestStyles(r->frameId, ROSTER_STYLE_FADED_NAME))
                FrameSetOpacity(name, ROSTER_NAME_OPACITY);
        }
    }
    if (outpost) {
        TArray<uint32_t> parties;
        if (invitesOnly) {
            RosterCreateList(r, PT_ROSTER_CHILD_INVITES_IN);
            PartyCliCollectIncomingInvites(&parties);
            // An invitation row's create parameter is a pointer to the party id. The address of
            // the loop variable has the same form as the record of PT_INVITE_RECEIVED, so the row
            // procedure sees no difference between the two.
            for (uint32_t party : parties)
                RosterAddCounted(r, MEMBER_TYPE_INVITE_IN, party, ROSTER_STYLE_INCOMING_INVITES_ONLY, &party);
            RosterAutoSelect(r);
            FrameRegisterMessage(r->frameId, PT_INVITE_RECEIVED);
        } else {
            RosterCreateList(r, PT_ROSTER_CHILD_INVITES_OUT);
            PartyCliCollectOutgoingInvites(&parties);
            for (uint32_t party : parties)
                RosterAddCounted(r, MEMBER_TYPE_INVITE_OUT, party, 0, &party);
            FrameRegisterMessage(r->frameId, PT_INVITE_SENT);
        }
        // Registered for both kinds of roster; the one without the matching list ignores the
        // message in RosterRemoveCounted.
        FrameRegisterMessage(r->frameId, PT_INVITE_ENDED);
    }
    if (!invitesOnly) {
        const unsigned style = RosterRowStyle(r);
        for (unsigned n = 0, count = PartyCliGetPartyMemberCount(r->partyId); n < count; ++n)
            if (const PartyMember* member = PartyCliGetPartyMember(r->partyId, n)) {
                // The same two words that the "added" messages carry, which lets
                // RosterOnPartyMessage pass its record straight on as a row's create parameter.
                uintptr_t record[2] = {r->partyId, (uintptr_t)member};
                RosterAddCounted(r, MEMBER_TYPE_PLAYER, member->playerId, style, record);
            }
        for (unsigned n = 0, count = PartyCliGetPartyList2Count(r->partyId); n < count; ++n)
            if (const PartyHenchman* henchman = PartyCliGetPartyList2Entry(r->partyId, n)) {
                uintptr_t record[2] = {r->partyId, (uintptr_t)henchman};
                RosterAddCounted(r, MEMBER_TYPE_HENCHMAN, henchman->agentId, style, record);
            }
        for (unsigned n = 0, count = PartyCliGetTeamAgentCount(r->partyId); n < count; ++n)
            if (const uint32_t* agent = PartyCliGetTeamAgent(r->partyId, n)) {
                uintptr_t record[2] = {r->partyId, (uintptr_t)agent};
                RosterAddMinion(r, *agent, record);
            }
        // Registered for member rosters only. An invites-only roster has no lists for these rows.
        const unsigned messages[] = {PT_MSG_HENCHMAN_ADDED, PT_MSG_HENCHMAN_REMOVED, PT_MSG_HENCHMEN_CLEARED,
                                     PT_MSG_PLAYER_ADDED,   PT_MSG_PLAYER_REMOVED,   PT_MSG_MINION_ADDED,
                                     PT_MSG_MINION_REMOVED};
        for (unsigned id : messages)
            FrameRegisterMessage(r->frameId, id);
    }
}

void RosterEnable(PtRoster* r, bool enabled) {
    FrameSetMouseFlags(r->frameId, enabled ? (unsigned)ROSTER_MOUSE_FLAGS : 0u, enabled ? 0 : ~0u);
    for (unsigned child = 0; child <= PT_ROSTER_CHILD_NAME; ++child) {
        // Skips ids 6 to 8: 6 is only the number of lists, and 7 and 8 are the minion headers,
        // which are not frame lists and keep their state.
        if (child >= PT_ROSTER_CHILD_LISTS && child != PT_ROSTER_CHILD_NAME)
            continue;
        const unsigned frame = FrameGetChild(r->frameId, child);
        if (!frame)
            continue;
        FrameSetMouseFlags(frame, enabled ? (unsigned)ROSTER_MOUSE_FLAGS : 0u, enabled ? 0 : ~0u);
        // The name is a single text frame, so it is enabled directly; walking it as a list would
        // make no sense.
        if (child == PT_ROSTER_CHILD_NAME) {
            FrameEnable(frame, enabled);
            continue;
        }
        unsigned item = 0, code = 0;
        CtlFrameListGetRelativeItem(frame, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            FrameEnable(item, enabled);
            // The step to the next row starts from the code of the current one, kept in a separate
            // variable because code is also an output of the call. Clearing item first ends the
            // loop if the call writes nothing after the last row.
            const unsigned at = code;
            item = 0;
            CtlFrameListGetRelativeItem(frame, CTL_FRAMELIST_REL_AFTER, at, &item, &code);
        }
    }
}

// A row's notification, wrapped by its list.
void RosterOnRowNotify(PtRoster* r, const FrameNotifyRecord* row) {
    if (!row)
        return;
    if (row->notifyId == PT_ROW_NOTIFY_SELECT) {
        if (const PtSelection* s = reinterpret_cast<const PtSelection*>(row->param1))
            RosterSelect(r, *s);
        return;
    }
    if (row->notifyId == PT_ROW_NOTIFY_COMMANDER) {
        // A minion that gains a commander record moves from the minions list to the pets list by
        // being removed and added again. RosterAddMinion repeats the lookup, so the record decides
        // the new place, not this notification. The id is copied to a local variable, whose
        // address serves as the new row's record.
        const uint32_t agent = (uint32_t)row->param1;
        const unsigned minions = FrameGetChild(r->frameId, PT_ROSTER_CHILD_MINIONS);
        const unsigned pets = FrameGetChild(r->frameId, PT_ROSTER_CHILD_PETS);
        // Makes a repeated notification harmless: once the minion is in the pets list, nothing is
        // moved.
        if (minions && pets && CtlFrameListGetItemFrameId(minions, agent) &&
            !CtlFrameListGetItemFrameId(pets, agent)) {
            RosterRemoveMinion(r, agent);
            uintptr_t record[2] = {r->partyId, (uintptr_t)&agent};
            RosterAddMinion(r, agent, record);
        }
    }
}

// True means that the notification was used up here; for anything else PtRosterProc goes on to the
// default procedure.
bool RosterOnNotify(PtRoster* r, const FrameNotifyRecord* n) {
    if (!n)
        return false;
    if ((n->childId == PT_ROSTER_CHILD_PETS_HEADER || n->childId == PT_ROSTER_CHILD_MINIONS_HEADER) &&
        n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
        const unsigned listId =
            n->childId == PT_ROSTER_CHILD_PETS_HEADER ? PT_ROSTER_CHILD_PETS : PT_ROSTER_CHILD_MINIONS;
        // Closing a header hides its list but keeps the rows. PtRosterStack skips hidden frames,
        // so the lists below move up.
        if (const unsigned list = FrameGetChild(r->frameId, listId))
            FrameShow(list, n->param1 ? 1 : 0);
        RosterMarkChanged(r);
        return true;
    }
    if (n->childId < PT_ROSTER_CHILD_LISTS && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
        // The list's notification carries the row's own record in param1, so there are two records
        // to unwrap: this one names the list, the inner one says what the row wants.
        RosterOnRowNotify(r, reinterpret_cast<const FrameNotifyRecord*>(n->param1));
        return true;
    }
    return false;
}

// The children from the top in stacking order: name, players, henchmen,
// incoming invitations, header 8 and pets, header 7 and minions, outgoing
// invitations.
const unsigned ROSTER_STACK[] = {PT_ROSTER_CHILD_PLAYERS,      PT_ROSTER_CHILD_HENCHMEN, PT_ROSTER_CHILD_INVITES_IN,
                                 PT_ROSTER_CHILD_PETS_HEADER,  PT_ROSTER_CHILD_PETS,     PT_ROSTER_CHILD_MINIONS_HEADER,
                                 PT_ROSTER_CHILD_MINIONS,      PT_ROSTER_CHILD_INVITES_OUT};

void RosterStack(PtRoster* r, float width, float height) {
    // One rectangle is passed through all the docking calls and holds the space still free, so the
    // name has to be docked before the lists.
    FrameRectF rect = {0, 0, width, height};
    if (const unsigned name = FrameGetChild(r->frameId, PT_ROSTER_CHILD_NAME)) {
        FrameMarginsParams params = {};
        params.inputMask = 0x1;
        params.width = width - ROSTER_NAME_INSET;
        RosterDock(name, FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_HEIGHT, &rect, &params);
        FrameMarginsOffset(ROSTER_NAME_GAP, FRAME_MARGINS_TOP, &rect);
    }
    PtRosterStack(r->frameId, ROSTER_STACK, sizeof ROSTER_STACK / sizeof ROSTER_STACK[0], &rect);
}

// Must count the same parts as RosterStack: the name at the inset width, the gap, then the
// children of ROSTER_STACK. A name 20 high above a stack of 100 gives 20 + 2 + 100 = 122. The
// width is the one offered; the content does not change it.
void RosterMeasure(PtRoster* r, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    float height = 0;
    if (const unsigned name = FrameGetChild(r->frameId, PT_ROSTER_CHILD_NAME)) {
        const FrameSizeF nameLimits = {q->availWidth - ROSTER_NAME_INSET, 0};
        height += FrameCalcDims(name, &nameLimits).h + ROSTER_NAME_GAP;
    }
    height +=
        UiCtlGroupStackHeight(r->frameId, ROSTER_STACK, sizeof ROSTER_STACK / sizeof ROSTER_STACK[0], q->availWidth);
    q->result->w = q->availWidth;
    q->result->h = height;
}

// A party client message for this roster: its first word is the party id.
bool RosterOnPartyMessage(PtRoster* r, unsigned msgId, uintptr_t param1) {
    const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
    // The invitation messages are handled before the party id test below, because their first word
    // is the other party and would not match this roster.
    switch (msgId) {
    case PT_INVITE_RECEIVED:
    case PT_INVITE_SENT: {
        const uint32_t* party = reinterpret_cast<const uint32_t*>(param1);
        if (!party || !*party) {
            LogMsg(LOG_SEVERITY_WARNING, "Party: an invitation without a party");
            return true;
        }
        if (msgId == PT_INVITE_RECEIVED)
            RosterAddCounted(r, MEMBER_TYPE_INVITE_IN, *party, ROSTER_STYLE_INCOMING_INVITES_ONLY,
                             const_cast<uint32_t*>(party));
        else
            RosterAddCounted(r, MEMBER_TYPE_INVITE_OUT, *party, 0, const_cast<uint32_t*>(party));
        return true;
    }
    case PT_INVITE_ENDED: {
        const uint32_t* ended = reinterpret_cast<const uint32_t*>(param1);
        if (!ended)
            return true;
        // Even kinds end an incoming invitation and odd kinds an outgoing one. A kind above 3
        // changes nothing.
        if (ended[1] == 0 || ended[1] == 2)
            RosterRemoveCounted(r, MEMBER_TYPE_INVITE_IN, ended[0]);
        else if (ended[1] == 1 || ended[1] == 3)
            RosterRemoveCounted(r, MEMBER_TYPE_INVITE_OUT, ended[0]);
        return true;
    }
    default:
        break;
    }
    // Membership records: {party id, entry or id}; the party id is a
    // 32-bit word in either record layout.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
    // Every message that gets this far is read as a record, so a newly registered message whose
    // param1 is a plain value needs its case in the switch above. A record for another party is
    // reported as handled and does not reach the default procedure.
    if (!words || words[0] != r->partyId)
        return true;
    switch (msgId) {
    case PT_MSG_PLAYER_ADDED: {
        const PartyMember* member = reinterpret_cast<const PartyMember*>(record[1]);
        if (!member) {
            AssertFail("msg.member", __FILE__, __LINE__);
            return true;
        }
        RosterAddCounted(r, MEMBER_TYPE_PLAYER, member->playerId, RosterRowStyle(r), (void*)record);
        return true;
    }
    case PT_MSG_PLAYER_REMOVED:
        // Removal records are read as 32-bit words, so the id is at byte 4. The "added" records
        // are pointer-sized words, where record[1] is at byte 8 in a 64-bit build. Mixing up the
        // two layouts would read the wrong field.
        RosterRemoveCounted(r, MEMBER_TYPE_PLAYER, words[1]);
        return true;
    case PT_MSG_HENCHMAN_ADDED: {
        const PartyHenchman* henchman = reinterpret_cast<const PartyHenchman*>(record[1]);
        if (henchman)
            RosterAddCounted(r, MEMBER_TYPE_HENCHMAN, henchman->agentId, RosterRowStyle(r), (void*)record);
        return true;
    }
    case PT_MSG_HENCHMAN_REMOVED:
        RosterRemoveCounted(r, MEMBER_TYPE_HENCHMAN, words[1]);
        return true;
    case PT_MSG_HENCHMEN_CLEARED:
        RosterClearHenchmen(r);
        return true;
    case PT_MSG_MINION_ADDED: {
        const uint32_t* agent = reinterpret_cast<const uint32_t*>(record[1]);
        if (agent)
            RosterAddMinion(r, *agent, (void*)record);
        return true;
    }
    case PT_MSG_MINION_REMOVED:
        RosterRemoveMinion(r, words[1]);
        return true;
    default:
        return false;
    }
}

}  // namespace

void PtRosterStack(unsigned frameId, const unsigned* children, size_t count, FrameRectF* rect) {
    // On return rect is what the docked children left over. An absent or hidden child is skipped
    // and takes no height, so callers can list every possible child and leave it to the frames
    // which of them count.
    for (size_t i = 0; i < count; ++i) {
        const unsigned frame = FrameGetChild(frameId, children[i]);
        if (!frame || !FrameIsShown(frame))
            continue;
        RosterDock(frame, ROSTER_DOCK, rect, nullptr);
    }
}

bool PtRosterAnswerQuery(unsigned msgId, uintptr_t param2, const PtSelection* selection, bool* changed) {
    switch (msgId) {
    case PT_ROSTER_MSG_GET_SELECTION:
        // A roster without state still gets an answer, an all-zero selection, so the host need not
        // know whether creation succeeded.
        if (PtSelection* out = reinterpret_cast<PtSelection*>(param2))
            *out = selection ? *selection : PtSelection{};
        else
            AssertFail("selection", __FILE__, __LINE__);
        return true;
    case PT_ROSTER_MSG_CHANGED:
        // Reading clears the flag, so it serves one reader: a second caller would get 0 for a
        // change that the first was told about. A null param2 leaves the flag set.
        if (int* out = reinterpret_cast<int*>(param2)) {
            *out = changed && *changed ? 1 : 0;
            if (changed)
                *changed = false;
        }
        return true;
    default:
        return false;
    }
}

int PtRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // r is null before creation, after destruction and when the allocation failed, so each case
    // below has to cope without it.
    PtRoster* r = hdr->param ? static_cast<PtRoster*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        r = new (std::nothrow) PtRoster{};
        if (!r)
            return 0;
        // The state is stored in the frame's slot before RosterCreate runs, so a message that
        // reaches the frame while its children are being made already finds it. param1 leads to
        // the party id through two pointers: it points to the create parameter, which in turn
        // points to the id.
        r->frameId = hdr->frameId;
        *hdr->param = r;
        // The create parameter points to the party id.
        RosterCreate(r, param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        // Deleting null is harmless, and clearing the slot keeps a later message from reaching
        // freed state. The default procedure still gets the message.
        delete r;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_ENABLED:
        if (r)
            RosterEnable(r, param1 != 0);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (r && RosterOnNotify(r, reinterpret_cast<const FrameNotifyRecord*>(param1)))
            return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r)
                RosterStack(r, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (r) {
            // Answered here without the default procedure, so that the measured height stands. A
            // frame without state leaves the question to the default.
            RosterMeasure(r, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 0;
        }
        break;
    default:
        if (PtRosterAnswerQuery(hdr->msgId, param2, r ? &r->selection : nullptr, r ? &r->changed : nullptr))
            return 0;
        // Party client messages have ids from 0x10000000 up. The range test keeps
        // RosterOnPartyMessage from reading the param1 of an ordinary frame message as a record
        // pointer.
        if (r && hdr->msgId >= 0x10000000u && RosterOnPartyMessage(r, hdr->msgId, param1))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
