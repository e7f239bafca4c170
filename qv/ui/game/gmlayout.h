// Heads-up display layout of the game view: the elements the player may
// move and hide, each a child code of the game view with a window
// preference that keeps its placement and visible mark.  Observers get a
// smaller set with preferences of their own, so the two layouts stay apart.
// The layout editor (the customize page) asks for the elements with
// UI_MSG_CUSTOMIZE_COLLECT; every change of a window preference
// (PREF_MSG_WINDOW_CHANGED) re-applies the element that uses it.
#pragma once
#include <stdint.h>

#include "qv/ui/dialog/dlgcustomize.h"

enum : unsigned {
    GM_LAYOUT_PLAYER_ELEMENTS = 26,
    GM_LAYOUT_OBSERVER_ELEMENTS = 9,
};

// Fills the layout editor's record for the current mode (observing or
// not); the tables stay valid for the program's life.
void GmViewGetLayout(unsigned frame, UiCustomizeLayout* record);
// Places element `index` of the current mode's table from its window
// preference and shows or hides it (hidden for the layout when its visible
// mark is clear and it is not always visible).  Nothing for an element
// whose child does not exist.
void GmViewApplyLayoutElement(unsigned frame, unsigned index);
// Every element of the current mode (the view's creation).
void GmLayoutApplyAll(unsigned frame);

// The game view's layout messages: registered at creation, handled from
// its procedure (true when the message is taken; a preference change is
// acted on but left to other listeners).
void GmLayoutRegister(unsigned frame);
bool GmLayoutOnUiMessage(unsigned frame, unsigned msg, uintptr_t param1, uintptr_t param2);
