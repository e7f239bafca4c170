// The party roster: the rows of one party, grouped by member type (players
// with their heroes, henchmen, minions, and the invitations the party sent
// or received), one selection, one counter per member type and a flag that
// tells the host when the layout changed.  The party window shows it in a
// scrolling view: on a game map for the own party, in an outpost inside the
// invite panel (all members) and the join panel (incoming invitations only).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "engine/frame/frame.h"

// Member types: the first word of every selection.
enum : uint32_t {
    MEMBER_TYPE_NONE = 0,
    MEMBER_TYPE_HENCHMAN = 2,       // id: henchman agent id
    MEMBER_TYPE_HERO = 3,           // id: hero selection id (PtEncodeHeroId)
    MEMBER_TYPE_INVITE_IN = 4,      // id: the inviting party
    MEMBER_TYPE_INVITE_OUT = 5,     // id: the invited party
    MEMBER_TYPE_PLAYER = 9,         // id: player id
    MEMBER_TYPES = 10,
};

// A selection: the member type, 1 while the row is selected, and the id of
// the member type's table above.
struct PtSelection {
    uint32_t memberType;
    uint32_t selected;
    uint32_t id;
};
static_assert(sizeof(PtSelection) == 12, "a selection is three words");

enum : unsigned {
    // Roster styles (frame style bits).
    ROSTER_STYLE_MARKED_MINIONS = 0x1000,       // minions listed only with display flag 0x400
    ROSTER_STYLE_STATUS_A = 0x2000,             // rows' status bars get 0x100000
    ROSTER_STYLE_FADED_NAME = 0x4000,           // the name at opacity 0.7
    ROSTER_STYLE_INCOMING_INVITES_ONLY = 0x8000,
    ROSTER_STYLE_PARTY_NAME = 0x10000,
    ROSTER_STYLE_ROW_MASK = 0x7FFF,             // passed on to the rows

    // Children.
    PT_ROSTER_CHILD_PLAYERS = 0,
    PT_ROSTER_CHILD_HENCHMEN = 1,
    PT_ROSTER_CHILD_INVITES_IN = 2,
    PT_ROSTER_CHILD_PETS = 3,
    PT_ROSTER_CHILD_MINIONS = 4,
    PT_ROSTER_CHILD_INVITES_OUT = 5,
    PT_ROSTER_CHILD_LISTS = 6,
    PT_ROSTER_CHILD_MINIONS_HEADER = 7,
    PT_ROSTER_CHILD_PETS_HEADER = 8,
    PT_ROSTER_CHILD_NAME = 9,

    // Class messages.
    PT_ROSTER_MSG_GET_SELECTION = 70,           // param2 = PtSelection*
    PT_ROSTER_MSG_CHANGED = 71,                 // param2 = int*: changed since last asked (cleared)

    // Notifications to the host.
    PT_ROSTER_NOTIFY_COUNT = 6,                 // param1: 1 first row added, 0 last row gone
    PT_ROSTER_NOTIFY_SELECTION = 7,             // param1 = const PtSelection*

    // Notifications of rows (wrapped by their list).
    PT_ROW_NOTIFY_COMMANDER = 6,                // param1 = minion agent id
    PT_ROW_NOTIFY_SELECT = 7,                   // param1 = const PtSelection*
    // Class message a row receives with its selection.
    PT_ROW_MSG_SELECTION = 70,                  // param1 = const PtSelection*

    // Invitation ended kinds (0x1000012F).
    PT_INVITE_ENDED = 0x1000012F,
    PT_INVITE_RECEIVED = 0x1000011E,
    PT_INVITE_SENT = 0x1000011F,
    PT_MSG_MINION_ADDED = 0x10000139,
    PT_MSG_MINION_REMOVED = 0x1000013A,
};

// Create parameter: a pointer to the party id (0 or null = the own party).
int PtRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- shared with the minion roster ----

// Docks the shown children among `children` from the top of `rect` down,
// each at full width and its own height.
void PtRosterStack(unsigned frameId, const unsigned* children, size_t count, FrameRectF* rect);
// Answers PT_ROSTER_MSG_GET_SELECTION and PT_ROSTER_MSG_CHANGED for a
// roster (selection and changed null before it has state); false for any
// other message.
bool PtRosterAnswerQuery(unsigned msgId, uintptr_t param2, const PtSelection* selection, bool* changed);
