// The match display of the game view: scores and teams of a competitive
// match, shown over the world.
#pragma once

// Creates the match display as a child of the game view; false when none
// was made.
bool GmMatchCreate(unsigned frame);
