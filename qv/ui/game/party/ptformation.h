// The party formation panel: the party window's content in an outpost or
// town, from which a party is built, invited, joined and sent into a
// mission.  It holds the start button, the party buttons, the invite panel
// (the own party's roster with an invite button and a name field), the
// join panel for invitations received (ptjoin) and the party mode group.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Children of the formation.
    PT_FORMATION_CHILD_START = 0,
    PT_FORMATION_CHILD_REMOVE = 1,
    PT_FORMATION_CHILD_LEAVE = 2,
    PT_FORMATION_CHILD_SEARCH = 4,
    PT_FORMATION_CHILD_DIVIDER = 6,
    PT_FORMATION_CHILD_MODE = 7,
    PT_FORMATION_CHILD_INVITE = 8,
    PT_FORMATION_CHILD_JOIN = 9,
    PT_FORMATION_CHILD_BOX_NOTICE = 10,
    PT_FORMATION_CHILD_BOX_CONFIRM = 11,

    // Children of the invite panel.
    PT_INVITE_CHILD_VIEW = 0,
    PT_INVITE_CHILD_BUTTON = 1,
    PT_INVITE_CHILD_EDIT = 2,

    // Notifications of the formation to the party window.
    PT_FORMATION_NOTIFY_MISSIONS = 6,   // param1 = the mission list record
    PT_FORMATION_NOTIFY_REFIT = 8,

    // Invitations are sent at most once a second to one target.
    PT_INVITE_THROTTLE_MS = 1000,
    PT_INVITE_NAME_CHARS = 20,
};

// Class messages: PT_FORMATION_MSG_* of gmpartyframe.h.
int PtFormationProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtInvitePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
