// The deck builder's skill area: the lower part of the deck builder window
// with its two modes (preference flag 12): the overview of the character's
// eight bar slots as rows of icon and description, or the character's
// skill bar with the list of the skills it could place there above it.
// The list is filled by who the character is (the controlled character's
// skill copies or sealed-deck pool, a hero's unlocked skills) and by the
// map (mission type 5, alternate skill versions); the selection in the
// list is remembered per character in the game-UI context.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_DECK_SKILLS_CHILD_MODE = 0,          // mode button
    GM_DECK_SKILLS_CHILD_OVERVIEW = 1,      // view around the overview rows
    GM_DECK_SKILLS_CHILD_BAR = 2,           // the character's skill bar
    GM_DECK_SKILLS_CHILD_LIST = 3,          // the skill list
    GM_DECK_SKILLS_CHILD_EMPTY = 4,         // note 43670 while the list is empty
    GM_DECK_SKILLS_CHILD_MAP_NOTE = 5,      // note over the bar outside maps of kind 0

    GM_DECK_SKILLS_MSG_SET_AGENT = 70,      // param1 agent id, 0 = none

    GM_DECK_OVERVIEW_ROWS = 8,              // icons 0-7, texts 8-15
    GM_DECK_OVERVIEW_CHILD_TEXT = 8,
    GM_DECK_OVERVIEW_MSG_SET_AGENT = 70,

    GM_DECK_PREF_FLAG_EDIT = 12,            // set: edit mode
    GM_DECK_PREF_FLAG_CONCISE = 50,

    GM_DECK_TEXT_EMPTY = 43670,
    GM_DECK_TEXT_MAP_NOTE = 43669,
    GM_DECK_TEXT_MAP_NOTE_TYPE5 = 78941,
    GM_DECK_TEXT_LIST_CAPTION = 44160,
    GM_DECK_TEXT_SEALED_SEED = 82871,
    GM_DECK_TEXT_ROW = 58889,
    GM_DECK_TEXT_ROW_EMPTY = 58888,
    GM_DECK_TEXT_ROW_EMPTY_TYPE5 = 78940,
    GM_DECK_ART_MODE_BUTTON = 277152,       // 64 x 64: four images of 64 x 16
};

// The sealed-deck settings in the order the area keeps them.
enum : unsigned {
    GM_DECK_SEALED_SEED = 0,
    GM_DECK_SEALED_COUNT = 1,
    GM_DECK_SEALED_C0 = 2,                  // c0-c4: 2-6
    GM_DECK_SEALED_SHOW_ALL = 7,
    GM_DECK_SEALED_VALUES = 8,
};

int GmDeckBuilderSkillAreaProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmDeckBuilderSkillOverviewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmDeckBuilderModeButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The skill a list entry shows for `skill` in the current map: its
// alternate version where the map has them and the skill does not keep
// itself (flag 0x400000).
unsigned GmDeckSkillAlternate(unsigned skill);
