// The account creation wizard ("ActCreate-Base"), child 1 of the Game frame:
// a first page on which the player chooses to create an account, the
// e-mail and password page (actcremail.h), the creation request and its
// confirmation.  The pages of each state come from one child table over an
// interface-state graph (uiinterfacestate.h).
//
// Create parameter: the address of a word holding the territory (-1 counts
// as 0), or null.  Notification to the owner: 6 when the wizard closes.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_CREATE_CHILD_BOTTOM_BAR = 0,
    ACT_CREATE_CHILD_EMAIL = 4,         // the e-mail and password page
    ACT_CREATE_CHILD_CANCEL = 6,
    ACT_CREATE_CHILD_CREATE = 7,
    ACT_CREATE_CHILD_LOGIN = 8,         // the first page
    ACT_CREATE_CHILD_NEXT = 10,
    ACT_CREATE_CHILD_PREV = 12,
    ACT_CREATE_CHILD_TOP_BAR = 13,
    ACT_CREATE_CHILD_WAIT = 15,         // network wait of the creation request
    ACT_CREATE_CHILD_ERROR = 17,
    ACT_CREATE_CHILD_CONFIRM = 18,

    ACT_CREATE_STATES = 7,
    ACT_CREATE_STATE_FIRST = 1,
    ACT_CREATE_STATE_EMAIL = 2,
    ACT_CREATE_NEXT_READY = 7,          // state 2's next while its page is valid: never entered

    // The first page's children.
    ACT_CREATE_LOGIN_CHILD_BORDER = 1,
    ACT_CREATE_LOGIN_CHILD_CREATE = 3,
    ACT_CREATE_LOGIN_CHILD_BANNER = 4,
    ACT_CREATE_LOGIN_CHILD_HEADER = 6,
    ACT_CREATE_LOGIN_NOTIFY_MODE = 8,   // param1: 1 create a new account
    ACT_CREATE_BANNER_ART = 192400,     // 512 x 64

    ACT_CREATE_STR_CONFIRM = 298,
    ACT_CREATE_NOTIFY_CLOSED = 6,
};

// Whether the shell opens the account web page (URL 26) instead of the
// wizard: the simplified-Chinese text language (7) on an install of one of
// its networks (territory 5 or 6).
bool ActCreateOnWebSite(unsigned textLanguage, int installedTerritory);

int ActCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The first page ("Login", form "ActCreate-CreateLogin").
int ActCreateLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The wizard's current state (tests and the owner's diagnostics); 0 for a
// frame that is not a creation wizard.
unsigned ActCreateGetState(unsigned frameId);
