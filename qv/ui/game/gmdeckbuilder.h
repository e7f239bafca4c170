// The deck builder window (row DeckBuilder of the in-game window table):
// the build of the controlled character or of one of the player's heroes,
// chosen in the hero roster: attributes, secondary profession, skill
// templates, and the skill area (gmdeckskills.h).  While it is open the
// skill bars are told which character it edits (0x1000018B) and may ask
// (0x1000018C).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_DECK_CHILD_ATTRIBS = 0,          // attribute panel
    GM_DECK_CHILD_PROFESSIONS = 1,      // drop list of the secondary profession
    GM_DECK_CHILD_SEPARATOR = 2,
    GM_DECK_CHILD_PROFESSION_LABEL = 3,
    GM_DECK_CHILD_ROSTER = 4,
    GM_DECK_CHILD_SKILLS = 5,           // GmDeckBuilderSkillAreaProc
    GM_DECK_CHILD_TEMPLATES = 6,        // build-template storage menu

    GM_DECK_ATTRIB_CHILD_LIST = 0,
    GM_DECK_ATTRIB_CHILD_HEADER = 1,
    GM_DECK_ATTRIB_MSG_SET_AGENT = 70,

    GM_DECK_PREF_FLAG_ATTRIBS = 11,     // the attribute panel is open
    GM_DECK_PREF_FLAG_POINTS_REMINDER = 49,

    GM_DECK_TEXT_TITLE = 35886,
    GM_DECK_TEXT_TITLE_TYPE5 = 78942,
    GM_DECK_TEXT_TITLE_AGENT = 51772,
    GM_DECK_TEXT_PROFESSION_LABEL = 44161,
    GM_DECK_TEXT_PROFESSION_PAIR = 44162,
    GM_DECK_TEXT_ATTRIB_HEADING = 57737,
    GM_DECK_TEXT_HERO_FLAGGED = 10,
    GM_DECK_TEXT_HERO_PLAIN = 11,
};

int GmDeckBuilderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmDeckBuilderAttribPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
