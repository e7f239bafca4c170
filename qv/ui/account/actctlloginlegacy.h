// The account login control "ActCtlLogin": the fields in which the player
// types the account e-mail, the password and the security character name,
// with the check box that remembers the account.  It completes an account
// typed without an at sign with the account domain of the login territory
// (shown as a grey label after the text), marks characters an account name
// may not hold, reports whether the credentials are complete and fills the
// credentials record that the login and re-authentication dialogs hand to
// the login.
//
// The password lives in exactly two places: the masked edit (which wipes
// its text when it is replaced) and the caller's credentials record, which
// the caller wipes once the login has it (ActLoginCredentialsWipe).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create record.
struct ActCtlLoginCreate {
    const wchar_t* account;     // default account, or null
    const wchar_t* character;   // default security character name, or null
};

enum : unsigned {
    ACT_LOGIN_ACCOUNT_CHARS = 64,       // account with its suffix, terminator included
    ACT_LOGIN_PASSWORD_CHARS = 101,     // 100 characters and the terminator
    ACT_LOGIN_SECURITY_CHARS = 20,
};

// Credentials record: zero-terminated UTF-16 fields, in this order.
struct ActLoginCredentials {
    wchar_t account[ACT_LOGIN_ACCOUNT_CHARS];
    wchar_t password[ACT_LOGIN_PASSWORD_CHARS];
    wchar_t unused[ACT_LOGIN_PASSWORD_CHARS];     // left empty by these screens
    wchar_t character[ACT_LOGIN_SECURITY_CHARS];
};
static_assert(sizeof(ActLoginCredentials) == (64 + 101 + 101 + 20) * sizeof(wchar_t), "credentials layout");

// Wipes a record that held a password (the compiler may not drop it).
void ActLoginCredentialsWipe(ActLoginCredentials* credentials);

enum : unsigned {
    // Style bits given by the owner.
    ACT_CTL_LOGIN_STYLE_NO_ACCOUNT = 0x1000,    // account field disabled
    ACT_CTL_LOGIN_STYLE_NO_SECURITY = 0x2000,   // security field disabled
    ACT_CTL_LOGIN_STYLE_NO_REMEMBER = 0x4000,   // no remember button

    ACT_CTL_LOGIN_CHILD_TXT_ACCOUNT = 0,
    ACT_CTL_LOGIN_CHILD_ACCOUNT = 1,
    ACT_CTL_LOGIN_CHILD_REMEMBER = 2,
    ACT_CTL_LOGIN_CHILD_TXT_PASSWORD = 3,
    ACT_CTL_LOGIN_CHILD_PASSWORD = 4,
    ACT_CTL_LOGIN_CHILD_TXT_SECURITY_TITLE = 5,
    ACT_CTL_LOGIN_CHILD_TXT_SECURITY_DESC = 6,
    ACT_CTL_LOGIN_CHILD_SECURITY = 7,

    // Control messages.
    ACT_CTL_LOGIN_MSG_READ = 1070,              // param1: ActLoginCredentials*
    ACT_CTL_LOGIN_MSG_CLEAR = 1071,             // account and password
    ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD = 1072,
    ACT_CTL_LOGIN_MSG_COMPLETE = 1073,          // param1: uint32_t* flag
    ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT = 1074,
    ACT_CTL_LOGIN_MSG_FOCUS = 1075,
    ACT_CTL_LOGIN_MSG_TERRITORY = 1076,         // param1: login territory 0-2

    ACT_CTL_LOGIN_NOTIFY_CHANGED = 6,           // param1: the completeness flag

    // The account edit.
    ACT_LOGIN_EDIT_CHILD_SUFFIX = 0,
    ACT_LOGIN_EDIT_MSG_GET_ACCOUNT = 82,        // param1: chars, param2: wchar_t* buffer
    ACT_LOGIN_EDIT_MSG_TERRITORY = 83,          // param1: login territory 0-2

    LOGIN_TERRITORIES = 3,
    ACT_LOGIN_TERRITORY_NONE = 3,
    ACT_LOGIN_SUFFIX_NONE = 7,

    ACT_CTL_LOGIN_URL_SECURITY = 15,
};

int ActCtlLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ActCtlLoginAccountEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The suffix code for a login territory (0-2, or 3 when none was set), a
// text language and the territory the login server reported: 1, 3, 4, 5,
// 6, or ACT_LOGIN_SUFFIX_NONE.
unsigned ActCtlLoginSuffixCode(unsigned loginTerritory, unsigned language, unsigned serverTerritory);
// The account-domain suffix of a code (with its at sign), or null.
const wchar_t* ActCtlLoginSuffix(unsigned code);
// Whether credentials are complete: an account, and a password or a
// backslash in the account.
bool ActCtlLoginIsComplete(const wchar_t* accountWithSuffix, const wchar_t* password);
