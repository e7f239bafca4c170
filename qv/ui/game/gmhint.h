// Hints: small boxed messages with an optional picture (a 96 x 96 image
// from the data archive, or the icon of a skill-bar skill) that wait in
// the game view's hint queue, fade in when the queue makes them current,
// stay for their time (given, or derived from the text's length),
// announce themselves with UI message 0x1000019A {kind} and fade out.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/char/cli/charclitextmsg.h"

enum : unsigned {
    GM_HINT_CHILD_TEXT = 0,
    GM_HINT_CHILD_IMAGE = 1,
    GM_HINT_CHILD_SKILL = 2,
    GM_HINT_TIMER = 0,
    GM_HINT_KIND_SLOT_FIRST = 6,     // kinds 6-13: skill-bar slots 0-7
    GM_HINT_KIND_SLOT_LAST = 13,
    GM_HINT_UI_SHOWN = 0x1000019A,   // param1 the hint kind
    GM_HINT_IMAGE_SIZE = 96,
    GM_HINT_SKILL_SIZE = 64,
};

// Create parameter: the hint record the character client broadcasts
// (UI message 0x100000DF, CharUiHint): {id, coded text or null, image file
// id or 0 (value), duration in ms (0 = from the text), kind (value2)}.
using GmHintCreate = CharUiHint;

int GmHintProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The hint's time in seconds (0 while unknown), for the tests.
float GmHintGetSeconds(unsigned frameId);
// Whether the picture stands on the left (the hint lies right of the
// screen's middle).
bool GmHintPictureLeft(unsigned frameId);
