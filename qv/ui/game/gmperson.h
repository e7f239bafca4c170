// Person notifications: notices about friends and guild members that wait
// a moment before they are shown.  The store lives as long as the game-UI
// context; the game view counts the notices down every frame.
#pragma once

void PersonContextCreate();
void PersonContextDestroy();
void PersonClear();
void PersonUpdate(float seconds);
