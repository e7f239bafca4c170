// The chat window of the game view.  What other windows ask of it: whether
// the player holds the chat announce key, so that a skill used, an effect
// or a status bar clicked is announced to the party with the action.
#pragma once

enum : unsigned {
    CHAT_KEY_ANNOUNCE = 148,     // the key action of the announce key
};

// False while observing; otherwise true when any key the key map binds to
// the announce action is held down.
bool ChatIsAnnounceKeyDown();
