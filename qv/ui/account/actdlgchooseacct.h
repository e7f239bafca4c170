// Two small dialogs of the login sequence.
//
// The game-account choice "ChooseAccount" (child 15 of the login frame)
// lists the game accounts the portal login library knows for the portal
// account and lets the player pick one: notification 6 with the chosen name
// (param1: zero-terminated UTF-16, owned by the dialog), 7 cancelled.  It
// hands out at most one name.
//
// The secondary authentication (child 16 of the login frame; create
// parameter the value of client event 205) asks for the extra code of a
// further login step and hands it to the portal library; notification 6
// when it is done or cancelled.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_DLG_CHOOSE_ACCT_CHILD_TEXT = 0,
    ACT_DLG_CHOOSE_ACCT_CHILD_LIST = 1,     // scrolling view of the rows
    ACT_DLG_CHOOSE_ACCT_CHILD_CANCEL = 2,
    ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE = 3,

    ACT_DLG_CHOOSE_ACCT_NOTIFY_CHOSEN = 6,  // param1: const wchar_t*
    ACT_DLG_CHOOSE_ACCT_NOTIFY_CANCEL = 7,

    // Account rows (create parameter: the address of the name pointer).
    ACT_DLG_CHOOSE_ACCT_ROW_CHILD_HIGHLIGHT = 0,
    ACT_DLG_CHOOSE_ACCT_ROW_CHILD_NAME = 1,
    ACT_DLG_CHOOSE_ACCT_ROW_MSG_DESELECT = 70,
    ACT_DLG_CHOOSE_ACCT_ROW_MSG_SELECT = 71,
    ACT_DLG_CHOOSE_ACCT_ROW_MSG_GET_NAME = 72,  // param1: TArray<wchar_t>* receiving the name
    ACT_DLG_CHOOSE_ACCT_ROW_HEIGHT = 32,

    ACT_DLG_SECONDARY_AUTH_CHILD_TEXT = 0,
    ACT_DLG_SECONDARY_AUTH_CHILD_LINK = 1,
    ACT_DLG_SECONDARY_AUTH_CHILD_LABEL = 2,
    ACT_DLG_SECONDARY_AUTH_CHILD_CODE = 3,      // edit box, 8 characters
    ACT_DLG_SECONDARY_AUTH_CHILD_REMEMBER = 4,  // check button
    ACT_DLG_SECONDARY_AUTH_CHILD_SEND = 5,
    ACT_DLG_SECONDARY_AUTH_CHILD_CANCEL = 6,
    ACT_DLG_SECONDARY_AUTH_CODE_CHARS = 8,
    ACT_DLG_SECONDARY_AUTH_NOTIFY_DONE = 6,
};

int ActDlgChooseAcctProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActDlgChooseAcctRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActDlgSecondaryAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
