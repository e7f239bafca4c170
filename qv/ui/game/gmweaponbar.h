// Weapon-set bar: the heads-up element "WeaponBar" (child code 113 of the
// game view).  One tile per weapon set the player chose to show
// (preference flags 13-16) shows the set's two items over a background,
// marks the current set and the key bound to each set; a click or a key
// switches sets, a weapon dropped on a tile is used on the controlled
// character.  Tiles are drawn as renderer models.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_WEAPON_BAR_SETS = 4,
    GM_WEAPON_BAR_PREF_FIRST = 13,          // preference flag of set 0
    GM_WEAPON_BAR_TILE_CHILD = 0x10000000,  // child id of set 0's tile

    // Bar class messages.
    GM_WEAPON_BAR_MSG_SWITCH = 70,          // param1 set index
    GM_WEAPON_BAR_MSG_STEP = 71,            // param1 non-zero next, 0 previous

    // Tile message (from the bar) and notification (to the bar).
    GM_WEAPON_SLOT_MSG_CURRENT = 0x100000E7,// param1 -> {0, set index}
    GM_WEAPON_SLOT_NOTIFY_SWITCH = 6,       // param1 set index

    // Broadcast when a weapon is dropped on the current set.
    GM_WEAPON_BAR_UI_USE_ITEM = 0x1000019D, // {item, controlled agent}

    GM_WEAPON_BAR_DRAG_ITEM = 5,
    GM_WEAPON_BAR_DROP_ANSWER = 6,
    GM_WEAPON_BAR_NO_KEY = 117,
    GM_WEAPON_BAR_KEY_COMMAND = 129,        // command of set 0's key
    GM_WEAPON_BAR_BLANK_CELL = 24,
    GM_WEAPON_BAR_ART_BACKGROUND = 144758,
    GM_WEAPON_BAR_ART_KEYS = 143032,
};

constexpr float GM_WEAPON_TILE_SIZE = 52.0f;
constexpr float GM_WEAPON_KEY_SIZE = 24.0f;
constexpr float GM_WEAPON_HIGHLIGHT_OTHER = 0.75f;

// The bar's layout for a rectangle w x h: the column count (1, 2 or 4)
// whose c x c / 4 lies nearest w / h (the first wins ties) and the tile
// size; h = 0 gives 4 columns and tile size 0.
struct GmWeaponBarLayout {
    unsigned columns;
    unsigned rows;
    float tile;
};
GmWeaponBarLayout GmWeaponBarComputeLayout(float w, float h);
// The key-glyph cell of a key of the frame system's key table.
unsigned GmWeaponBarKeyCell(unsigned key);

int GmWeaponBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmWeaponSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
