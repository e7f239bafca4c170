// Help guide: the help window's store of recently viewed missions and
// skills, which lives as long as the game-UI context.
#pragma once

void HelpGuideCreate();
void HelpGuideDestroy();
void HelpGuideClear();
// Brings a viewed mission's help entry to the front.
void HelpGuideShowMission(unsigned missionId, unsigned mapKind);
// Brings a used or shown skill's help entry to the front.
void HelpGuideShowSkill(unsigned skillId);
