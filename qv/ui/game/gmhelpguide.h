// Help guide: the "HelpGuide" window of the game view's window table, a
// search field for the game's web help over groups of help links built
// from the player's situation, and the store of recently viewed missions
// and skills (as long as the game-UI context) that other windows feed.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    HELP_GUIDE_MISSIONS = 5,        // missions remembered
    HELP_GUIDE_SKILLS = 18,         // skills remembered
    HELP_GUIDE_UI_MISSIONS = 0x10000194,
    HELP_GUIDE_UI_SKILLS = 0x10000195,
};

void HelpGuideCreate();
void HelpGuideDestroy();
void HelpGuideClear();
// Brings a viewed mission's help entry to the front.
void HelpGuideShowMission(unsigned missionId, unsigned mapKind);
// Brings a used or shown skill's help entry to the front.
void HelpGuideShowSkill(unsigned skillId);
// The remembered missions and skills, newest first (index 0): false / 0
// past the last.
bool HelpGuideGetMission(unsigned index, unsigned* missionId, unsigned* mapKind);
unsigned HelpGuideGetSkill(unsigned index);

// ---- the window ----
enum : unsigned {
    HELP_GUIDE_CHILD_SEARCH = 0,    // search button
    HELP_GUIDE_CHILD_FIELD = 1,     // search field
    HELP_GUIDE_CHILD_HINT = 2,
    HELP_GUIDE_CHILD_VIEW = 3,      // scrolling view over the group container

    HELP_CONTENT_CHILD_GENERAL = 0, // frame list: the general topics group
    HELP_CONTENT_CHILD_GROUPS = 1,  // frame list: groups 0, 4, 3, 2, 1
    HELP_CONTENT_CHILD_TITLE_GENERAL = 2,
    HELP_CONTENT_CHILD_TITLE_GROUPS = 3,

    HELP_GROUP_CHILD_HEADER = 0,
    HELP_GROUP_CHILD_LIST = 1,
    HELP_GROUP_MSG_HAS_PAGES = 70,  // param1 int*: whether any entry has a page
    HELP_ENTRY_GROUP_TYPES = 6,

    HELP_GROUP_QUESTS = 0,
    HELP_GROUP_GUILDS = 1,
    HELP_GROUP_MISSIONS = 2,
    HELP_GROUP_SKILLS = 3,
    HELP_GROUP_CHARACTER = 4,
    HELP_GROUP_GENERAL = 5,
    HELP_GROUP_RECENT_SKILLS_SHOWN = 10,
    HELP_URL_SEARCH = 20,           // the help's front page, for an empty search
    HELP_TEXT_NO_KIND = 3,          // a mission kind without its own text
};

int GmHelpGuideProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmHelpContentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: a pointer to the group type (below 6).
int GmHelpGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The map-kind text of a mission record type (map kind 0 outpost, 1
// game); 0 when the pair has none.
unsigned HelpGuideMissionKindText(unsigned missionType, unsigned mapKind);
// The group frame of a type inside a help guide window, 0 when none.
unsigned HelpGuideFindGroup(unsigned window, unsigned groupType);
