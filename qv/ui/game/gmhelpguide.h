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
