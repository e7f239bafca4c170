// The e-mail validation error dialog "ValidationError" (child 14 of the
// login frame), opened when the login reports that the account's e-mail
// address was rejected or that mail to it came back.  It offers to change
// the address, to send the validation mail again, to go on without
// validating, or to cancel.
//
// Create parameter: the login notification record (ActDlgLoginResult,
// actdlglogin.h) whose status is 2 or 3.  Notifications to the owner: 6
// change the address; 7 cancel; 8 go on without validating; 9 the mail was
// sent again.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// E-mail validation status of a login (client event 15).
enum : unsigned {
    NET_MAIL_VALIDATION_REJECTED = 2,
    NET_MAIL_VALIDATION_RETURNED = 3,
};

enum : unsigned {
    ACT_DLG_VALIDATION_CHILD_TEXT = 0,
    ACT_DLG_VALIDATION_CHILD_CHANGE = 1,    // link: change the address
    ACT_DLG_VALIDATION_CHILD_RESEND = 2,    // link: send the mail again
    ACT_DLG_VALIDATION_CHILD_CONTINUE = 3,  // link: go on without validating
    ACT_DLG_VALIDATION_CHILD_CANCEL = 4,
    ACT_DLG_VALIDATION_CHILD_ERROR = 5,     // error box of a failed resend
    ACT_DLG_VALIDATION_CHILD_WAIT = 6,      // network wait while resending

    ACT_DLG_VALIDATION_NOTIFY_CHANGE = 6,
    ACT_DLG_VALIDATION_NOTIFY_CANCEL = 7,
    ACT_DLG_VALIDATION_NOTIFY_CONTINUE = 8,
    ACT_DLG_VALIDATION_NOTIFY_RESENT = 9,
};

// True for the statuses that open the dialog.
inline bool ActDlgValidationErrorWanted(unsigned emailStatus) {
    return emailStatus == NET_MAIL_VALIDATION_REJECTED || emailStatus == NET_MAIL_VALIDATION_RETURNED;
}

int ActDlgValidationErrorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
