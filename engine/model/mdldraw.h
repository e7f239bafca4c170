// The model clock, update and drawing.  Here, the global holds on impostor
// suppression and full model detail.
#pragma once

// Takes (true) or drops (false) one hold: while the count is not zero no
// model is drawn as an impostor.
void ModelDisableImpostors(bool hold);
// The same for full detail: while held every model uses detail level 1.
void ModelForceFullDetail(bool hold);
// The hold counts (0 at start).
int ModelGetImpostorHolds();
int ModelGetFullDetailHolds();
