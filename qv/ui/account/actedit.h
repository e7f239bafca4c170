// The account edit wizard ("ActEdit-Base"), child 2 of the Game frame: the
// account's content and a chooser of what to change (account name,
// password, address).  The changes are made on the account web site: a
// choice followed by Next opens the account management page (URL 17).
// The wizard also answers the password reset, e-mail and password change
// requests to the login server.
//
// Styles: 0x4000 opens the content page, 0x2000 the password reset,
// otherwise the chooser for the account type.  Notifications to the
// owner: 6 closed; 7 the content page asked for the store.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_EDIT_CHILD_WEB = 1,             // "AccountEditWeb"
    ACT_EDIT_CHILD_ADDRESS = 2,
    ACT_EDIT_CHILD_BOTTOM_BAR = 3,
    ACT_EDIT_CHILD_CHANGE = 8,          // "BtnChange"
    ACT_EDIT_CHILD_NEXT = 10,
    ACT_EDIT_CHILD_RESET = 12,          // "BtnReset"
    ACT_EDIT_CHILD_TOP_BAR = 13,
    ACT_EDIT_CHILD_EMAIL = 14,
    ACT_EDIT_CHILD_PASSWORD = 15,
    ACT_EDIT_CHILD_PASSWORD_RESET = 16,
    ACT_EDIT_CHILD_TYPE_EXPLAIN = 17,
    ACT_EDIT_CHILD_TYPE_ACCOUNT_NAME = 18,
    ACT_EDIT_CHILD_TYPE_PASSWORD = 20,
    ACT_EDIT_CHILD_TYPE_ADDRESS = 21,
    ACT_EDIT_CHILD_EXPLAIN = 23,        // "LumoraExplain"
    ACT_EDIT_CHILD_CONTENT = 24,
    ACT_EDIT_CHILD_ERROR = 28,
    ACT_EDIT_CHILD_MESSAGE = 29,
    ACT_EDIT_CHILD_WAIT_BASE = 30,      // wait dialog of request type t: child 30 + t
    ACT_EDIT_CHILD_WAIT_EMAIL = 32,
    ACT_EDIT_CHILD_WAIT_RESET = 34,
    ACT_EDIT_CHILD_WAIT_PASSWORD = 35,

    ACT_EDIT_STATES = 24,
    ACT_EDIT_NEXT_READY = 24,           // a page's next while it is valid: never entered
    ACT_EDIT_STATE_ADDRESS = 2,
    ACT_EDIT_STATE_PASSWORD = 3,
    ACT_EDIT_STATE_EMAIL = 11,
    ACT_EDIT_STATE_RESET = 13,
    ACT_EDIT_STATE_RESET_NEXT = 14,
    ACT_EDIT_STATE_CHOOSER = 15,
    ACT_EDIT_STATE_CONTENT = 16,
    ACT_EDIT_STATE_CONTENT_FIRST = 23,

    ACT_EDIT_STYLE_CONTENT = 0x4000,
    ACT_EDIT_STYLE_RESET = 0x2000,
    ACT_EDIT_URL_ACCOUNT = 17,
    ACT_EDIT_URL_EXPLAIN = 34,

    ACT_EDIT_NOTIFY_CLOSED = 6,
    ACT_EDIT_NOTIFY_STORE = 7,
    ACT_EDIT_WEB_NOTIFY_CLOSE = 70,     // the web page asks the wizard to close
    ACT_EDIT_WEB_NOTIFY_GET_STATE = 71, // param1: uint32_t* receiving the state
};

// The state the wizard opens in for its style and the account type.
unsigned ActEditStartState(unsigned styles, unsigned accountType);
// The form applied after "ActEdit-Base" in a state, or null.
const wchar_t* ActEditStateForm(unsigned state);

int ActEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The account web page ("ActEditWeb").
int ActEditWebProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The wizard's current state and its next link (tests); 0 and
// UI_STATE_LINK_NONE for a frame that is not an edit wizard.
unsigned ActEditGetState(unsigned frameId);
unsigned ActEditGetNext(unsigned frameId);
