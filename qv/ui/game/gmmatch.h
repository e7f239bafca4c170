// The match display of the game view: on entering a competitive game map
// the parties of the match appear as cards on a circle, one after another,
// each with its emblem, name, territory and rating; the display removes
// itself when the last card has gone.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_MATCH_CHILD = 0,                 // the display's child code under its parent
    GM_MATCH_CARD_NAME = 0,
    GM_MATCH_CARD_TERRITORY = 1,
    GM_MATCH_CARD_RATING = 2,
    GM_MATCH_CARD_DOLL = 3,
    GM_MATCH_CARD_WIDTH = 300,
    GM_MATCH_CARD_HEIGHT = 96,
};

// Creates the display as child 0 of the parent when the current map is a
// game map of a competitive kind (3, 12 or 16) with more than one party;
// false when none was made.
bool GmMatchCreate(unsigned parent);

// The circle's radius for a team count: 100 up to 2 teams, 200 for 3 or 4,
// 240 for more.
float GmMatchRadius(unsigned teams);
// Seconds before card i (in display order) starts to fade in.
float GmMatchStartDelay(unsigned index, unsigned teams);

int GmMatchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmMatchTeamProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
