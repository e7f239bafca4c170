// The change-of-e-mail dialog "Rename" (child 13 of the login frame; form
// "ActCtlChangeEmail"): takes the new address twice and the password,
// checks the address locally and sends the change to the login server.
//
// No create parameter.  Notifications to the owner: 6 changed, param1 the
// server's answer (GcAccountEmailResult, gcaccount.h: error, old and new
// address), valid during the notification; 7 cancelled.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_CTL_CHANGE_EMAIL_CHILD_TITLE = 0,       // "TxtTitle"
    ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL1 = 1,      // "EditEmail1"
    ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL2 = 2,      // "EditEmail2"
    ACT_CTL_CHANGE_EMAIL_CHILD_PASS = 3,        // "EditPass" (masked)
    ACT_CTL_CHANGE_EMAIL_CHILD_TXT_EMAIL1 = 4,
    ACT_CTL_CHANGE_EMAIL_CHILD_TXT_EMAIL2 = 5,
    ACT_CTL_CHANGE_EMAIL_CHILD_TXT_PASS = 6,
    ACT_CTL_CHANGE_EMAIL_CHILD_SUBMIT = 7,      // "BtnSubmit"
    ACT_CTL_CHANGE_EMAIL_CHILD_CANCEL = 8,      // "BtnCancel"
    ACT_CTL_CHANGE_EMAIL_CHILD_WAIT = 9,        // network wait while the change runs
    ACT_CTL_CHANGE_EMAIL_CHILD_BOX = 10,        // message or error box

    ACT_CTL_CHANGE_EMAIL_NOTIFY_CHANGED = 6,    // param1: const GcAccountEmailResult*
    ACT_CTL_CHANGE_EMAIL_NOTIFY_CANCEL = 7,

    ACT_CTL_CHANGE_EMAIL_PASSWORD_CHARS = 101,
};

int ActCtlChangeEmailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
