// The per-frame steps of the agent-view modules the manager runs.  Not
// built yet (the character view, decals, combat music, shadows' transition):
// each logs "not built" and does nothing; the congestion test answers false.
#pragma once

void CharViewRetryPendingGhosts();
void CharDataAdvanceAll(float elapsed);
bool CharViewSequenceCongested();
void AvDecalUpdate(float elapsed);
void AvMusicUpdate(float elapsed);
void AvShadowFinishTransition();
