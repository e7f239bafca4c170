// Blurb notices: a short notice over the world listing the lines the
// character client collected from the server (a bulleted list, optionally
// under a heading).  It fades in, stays 21 seconds and fades out.  The game
// view's frame queue "Blurb" (child code 94) holds one blurb frame
// (GmBlurbProc), which asks the queue to be shown whenever a line arrives.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_BLURB_CHILD_LIST = 0,
    GM_BLURB_LINE_CHILD_TEXT = 0,
    GM_BLURB_LINE_CHILD_BULLET = 1,
    GM_BLURB_LINE_FLAG_HEADING = 0x1,   // a heading: no bullet, its own look
    GM_BLURB_LINE_FLAG_RESTART = 0x2,   // the line starts a fresh list
    GM_BLURB_TIMER_STAY = 0,
    GM_BLURB_TIMER_GONE = 1,
    GM_BLURB_TIMER_EMPTY = 2,           // nothing to show after the creation
    GM_BLURB_SOUND = 144773,
    GM_BLURB_MAX_WIDTH = 500,
    GM_BLURB_LINE_MSG_BULLET = 70,      // param1 show the bullet
};

constexpr float GM_BLURB_STAY_SECONDS = 21.0f;
constexpr float GM_BLURB_FADE_SECONDS = 1.0f;

int GmBlurbProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmBlurbLineProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
