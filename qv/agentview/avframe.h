// The per-frame steps of the agent-view modules the manager runs whose own
// files do not exist yet (the character view, decals, combat music).  Not
// built yet: each logs "not built" and does nothing; the congestion test
// answers false.  Each moves to its module's file when that is built.
#pragma once

void CharViewRetryPendingGhosts();
void CharDataAdvanceAll(float elapsed);
bool CharViewSequenceCongested();
void AvDecalUpdate(float elapsed);
void AvMusicUpdate(float elapsed);
