// The redirect popup "DlgRedirect": child 90 of the game view, raised when
// the party client reports that the server offers to move the party.  The
// party's leader sees text 1224 and the button that accepts (game message
// 175, sent once); the other members see text 1225 and no button.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_REDIRECT_CHILD_BUTTON = 0,
    PT_REDIRECT_CHILD_TEXT = 1,
    PT_REDIRECT_TEXT_LEADER = 1224,
    PT_REDIRECT_TEXT_MEMBER = 1225,
    PT_REDIRECT_TEXT_BUTTON = 1226,
    PT_UI_PARTY_LEADER = 0x10000120,
};

int PtRedirectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
