// Key actions and the default key bindings.  The frame system names keys by
// codes 0-116 (their physical place on a US layout); key actions are the
// codes from CONST_KEY_FIRST up, which the key map binds keys to.
#pragma once
#include <stdint.h>
#include <wchar.h>

enum : unsigned {
    CONST_KEY_CODES = 117,   // key codes 0-116, one key-map entry each
    CONST_KEY_FIRST = 128,   // first key action
    CONST_KEY_TERM = 298,    // one past the last key action (297)
};

// The default key map: CONST_KEY_CODES entries, one per key code, each the
// key action the key triggers or the key's own code when it is unbound.
const uint32_t* ConstKeyGetDefaultBindings();

// Coded name of a key action (CONST_KEY_FIRST..CONST_KEY_TERM - 1; others
// assert) and coded display text of a key code or key action.  Actions and
// codes of a numbered family carry their number; a key code with a
// printable character on the US English layout shows that character.
const wchar_t* ConstKeyGetName(unsigned key);
const wchar_t* ConstKeyGetDisplayName(unsigned key);
// The string ids behind them, for the writers of string files: the name
// text of an action (100298, no text, outside the actions) and the display
// text of a key code or action.
unsigned ConstKeyGetNameTextId(unsigned key);
unsigned ConstKeyGetDisplayTextId(unsigned key);
