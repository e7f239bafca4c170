// The end-user agreement dialog "Eula" (child 10 of the login frame): shows
// the agreement text of a territory in the text language and reports
// whether the player accepted it.
//
// Create parameter: the territory code (below 7).  Notifications to the
// owner: 6 accepted, param1 the agreement's version; 7 declined.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_DLG_EULA_CHILD_TITLE = 0,       // "TxtTitle"
    ACT_DLG_EULA_CHILD_TEXT = 1,        // "TxtEula": scrolling view of the lines
    ACT_DLG_EULA_CHILD_ACCEPT = 2,      // "BtnAccept"
    ACT_DLG_EULA_CHILD_DECLINE = 3,     // "BtnDecline"

    ACT_DLG_EULA_NOTIFY_ACCEPT = 6,     // param1: the version
    ACT_DLG_EULA_NOTIFY_DECLINE = 7,

    ACT_DLG_EULA_TERRITORIES = 7,
};

int ActDlgEulaProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
