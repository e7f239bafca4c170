// The skill capture dialog: the skills the game server offers from the
// defeated bosses, the ones the character already has marked, and the
// player's choice or refusal sent back.  The game view opens it (window
// DLG_SKILL_CAPTURE) on the character client's offer, 0x10000052.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_SKILL_CAPTURE_CHILD_CAPTURE = 0,     // button, string 863
    GM_SKILL_CAPTURE_CHILD_REFUSE = 1,      // button, string 864
    GM_SKILL_CAPTURE_CHILD_BOSSES = 2,      // frame list of the bosses' names
    GM_SKILL_CAPTURE_CHILD_LIST = 3,        // skill list of the offered skills
    GM_SKILL_CAPTURE_CHILD_HEADING = 4,     // string 861
    GM_SKILL_CAPTURE_CHILD_SUMMARY = 5,     // 865, 866 or 867

    GM_SKILL_CAPTURE_UI_OFFER = 0x10000052,     // CharUiListPairs: bosses first, then skills
    GM_SKILL_CAPTURE_UI_ENDED = 0x10000053,     // no record
};

// The create parameter is the offer as the character client broadcasts it
// (CharUiListPairs: boss count, boss agents, skill count, skills).
int GmDlgSkillCaptureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
