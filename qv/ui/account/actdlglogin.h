// The login dialog "Login", child 11 of the login frame: takes the account,
// password and security character name in its credentials control (the
// account login control as the single page of a page control), lets the
// player pick a login territory, starts the login and reports its result
// to the login frame.  It also offers account creation, the forgotten
// password page, the network diagnostics and the support page.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct GcLoginResult;

enum : unsigned {
    ACT_DLG_LOGIN_CHILD_CREDENTIALS = 1,    // "Login"
    ACT_DLG_LOGIN_CHILD_BTN_LOGIN = 2,      // "BtnLogin"
    ACT_DLG_LOGIN_CHILD_BTN_CREATE = 3,     // "BtnCreate"
    ACT_DLG_LOGIN_CHILD_TERRITORY = 4,      // "DrpTerritory"
    ACT_DLG_LOGIN_CHILD_TXT_TERRITORY = 5,  // "TxtTerritory"
    ACT_DLG_LOGIN_CHILD_BTN_FORGOT = 6,     // "BtnForgot"
    ACT_DLG_LOGIN_CHILD_URL_SUPPORT = 8,    // "UrlSupport"
    ACT_DLG_LOGIN_CHILD_BTN_NET_DIAG = 9,   // "BtnNetDiag"
    ACT_DLG_LOGIN_CHILD_WAIT = 11,          // network wait while a login runs
    ACT_DLG_LOGIN_CHILD_ERROR = 12,         // error box of a failed login
    ACT_DLG_LOGIN_CHILD_ERROR_3039 = 10,

    // Frame message 70 (param1: the password): logs in with it.
    ACT_DLG_LOGIN_MSG_LOGIN = 70,
    ACT_DLG_LOGIN_MSG_CLEAR = 71,           // account and password
    ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD = 72,
    ACT_DLG_LOGIN_MSG_READ = 73,            // param1: ActLoginCredentials* to fill

    ACT_DLG_LOGIN_NOTIFY_OK = 6,            // param1: ActDlgLoginResult*
    ACT_DLG_LOGIN_NOTIFY_CREATE = 7,
    ACT_DLG_LOGIN_NOTIFY_PASSED_ON = 8,
    ACT_DLG_LOGIN_NOTIFY_CHOOSE_ACCOUNT = 9,
    ACT_DLG_LOGIN_NOTIFY_STEP = 10,         // param1: the first word of client event 205

    ACT_DLG_LOGIN_URL_FORGOT = 11,
    ACT_DLG_LOGIN_URL_SUPPORT = 13,

    ACT_DLG_LOGIN_ACCOUNT_CHARS = 64,
    ACT_DLG_LOGIN_TEXT_BAD_ACCOUNT = 1276,
};

struct ActDlgLoginResult {
    const GcLoginResult* login;
    uint32_t emailStatus;
};

// The credentials control (child 1): the page control holding the account
// login control; forwards the control messages 1070-1076 to its page.
// Create parameter: ActCtlLoginCreate (actctlloginlegacy.h).
int ActDlgLoginCredentialsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The drop-list item (0-2) for a text language and the territory the login
// server reported; whether the territory list shows for an installed
// territory and a language.
unsigned ActDlgLoginTerritoryItem(unsigned language, unsigned serverTerritory);
bool ActDlgLoginTerritoryShown(int installedTerritory, unsigned language);

int ActDlgLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
