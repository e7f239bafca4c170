// The vote window ("Vote", in-game window row 56): the player starts a vote
// to remove another player from the party and picks the reason.  The game
// view opens it on the character client's 0x1000006D with the record
// CharUiNamedValue {leech allowed, target name}; Vote sends one request
// (game message 200 through CharCliSendVote) and closes the window, Cancel
// only closes it.  The chosen reason lives in value preference 29, so the
// next vote starts with it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_VOTE_REASONS = 6,
    GM_VOTE_REASON_LEECH = 3,           // may be refused by the opener (flag 0)
    GM_VOTE_NAME_CHARS = 32,            // the name field of the request

    // Children: the reason buttons are 0-5 (see GmVoteReasonToChild).
    GM_VOTE_CHILD_CANCEL = 6,
    GM_VOTE_CHILD_VOTE = 7,
    GM_VOTE_CHILD_IMAGE = 8,
    GM_VOTE_CHILD_DESCRIPTION = 9,
    GM_VOTE_CHILD_PROMPT = 10,

    GM_VOTE_ART = 144535,               // 256 x 64: three 64 x 64 images, image 1 shown
};

// The radio button of a reason: 0 -> 3, 1 -> 1, 2 -> 0, 3 -> 5, 4 -> 2,
// 5 -> 4; GM_VOTE_REASONS for any other value.
unsigned GmVoteReasonToChild(unsigned reason);
// The stored reason as the window uses it: preference 29, a value the
// buttons never store (above 5) read as the last reason.
unsigned GmVoteStoredReason();

int GmVoteProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
