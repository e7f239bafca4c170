// Start menu, its rules: the 17 items (key control, text, condition flags,
// icon preference, icon image, action), which of them are shown, usable and
// enabled in the current map, the order of the pop-up list, and the icons
// the player drags out of the list onto the game view (codes 114-130),
// whose placement lives in a window preference per item.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

enum : unsigned {
    START_MENU_ITEMS = 17,                  // also "no item"
    START_MENU_ORDER_PLACES = 20,
    START_MENU_SEPARATOR = 0xFFFFFFFFu,     // a separator's place in the order
    START_MENU_NO_KEY = 117,                // GmStartMenuGetKey: no key bound
    START_MENU_ICON_CODE_BASE = 114,        // item n's icon is the game view's child n + 114
};

// Items.
enum : unsigned {
    START_MENU_INV_AGGREGATE = 0,
    START_MENU_ATTRIBUTES = 1,
    START_MENU_DECK_BUILDER = 2,
    START_MENU_OPTIONS = 3,
    START_MENU_FRIENDS = 4,
    START_MENU_GUILD = 5,
    START_MENU_HELP_GUIDE = 6,
    START_MENU_INVENTORY = 7,
    START_MENU_MISSION_MAP = 8,
    START_MENU_MAP_WINDOW = 9,
    START_MENU_OBSERVE_SELECT = 10,
    START_MENU_OBSERVE_QUESTION = 11,
    START_MENU_CLOSE = 12,
    START_MENU_PARTY = 13,
    START_MENU_PARTY_SEARCH = 14,
    START_MENU_QUEST = 15,
    START_MENU_SCORE_CHART = 16,
};

// Condition flags of the items.
enum : unsigned {
    START_MENU_FLAG_PLAYER_BIT2 = 0x1,          // shown: player flag bit 2
    START_MENU_FLAG_PLAYER_BIT2_OR_GM = 0x2,    // shown: that bit or a game master
    START_MENU_FLAG_NOT_TYPE4 = 0x4,            // usable: mission record word 3 is not 4
    START_MENU_FLAG_NOT_TYPE5_GAME = 0x8,       // usable: not a kind-1 map of mission type word 5
    START_MENU_FLAG_GAME_MAP = 0x10,            // shown: a map of kind 1
    START_MENU_FLAG_NOT_OBSERVING = 0x40,       // usable
    START_MENU_FLAG_HIDE_OBSERVING = 0x80,      // shown: not observing
    START_MENU_FLAG_OBSERVING = 0x100,          // shown: observing
    START_MENU_FLAG_OUTPOST = 0x200,            // shown: a map of kind 0
    START_MENU_FLAG_USE_OUTPOST = 0x400,        // usable: a map of kind 0
    START_MENU_FLAG_USE_GAME_40000 = 0x800,     // usable: kind 1 with mission flag 0x40000
    START_MENU_FLAG_NO_80000 = 0x1000,          // usable: mission flag 0x80000 clear
    START_MENU_FLAG_SCORES = 0x2000,            // usable: kind 1 with 0x40000, or a score entry
};

// Broadcasts of items 3 and 12.
enum : unsigned {
    START_MENU_UI_OPTIONS = 0x1000016C,
    START_MENU_UI_CLOSE = 0x1000016D,
};

// Icon preference flags (a window preference per item).
enum : unsigned {
    START_MENU_ICON_PREF_REMOVED = 0x2,         // the icon is not on the screen
};

struct GmStartMenuItemDef {
    unsigned keyControl;
    unsigned textId;
    unsigned flags;
    unsigned iconPref;
    unsigned iconImage;
};

// The constant record of an item (asserts "item < START_MENU_ITEMS" and
// answers null beyond the table).
const GmStartMenuItemDef* GmStartMenuGetItem(unsigned item);
// The list's order: item numbers and START_MENU_SEPARATOR.
const unsigned* GmStartMenuGetOrder();

unsigned GmStartMenuGetText(unsigned item);
bool GmStartMenuIsItemShown(unsigned item);
bool GmStartMenuIsItemUsable(unsigned item);
bool GmStartMenuIsItemEnabled(unsigned item);
// The item's key control and the first key bound to it (START_MENU_NO_KEY
// when none is bound).
void GmStartMenuGetKey(unsigned item, unsigned* outControl, unsigned* outKeyCode);
// The next item whose key control is control, counting matches with
// *cursor (advanced); START_MENU_ITEMS when there is no further one.
unsigned GmStartMenuFindByKey(unsigned control, unsigned* cursor);
// Whether the control is the key of at least one item and none of them is
// enabled now (the game view then drops the key).
bool GmStartMenuKeyIsDisabled(unsigned control);
// Runs the item's action when it is enabled; false when it is not.
bool GmStartMenuPerform(unsigned view, unsigned item);

// ---- icons ----
bool GmStartMenuIconIsShown(unsigned item);
// Replaces the child of that code by a new icon placed from the item's
// icon preference; returns it (0 when it could not be made).
unsigned GmStartMenuCreateIcon(unsigned item, unsigned view, unsigned code);
// The icons of items 16 down to 0 that are shown and whose preference
// places them, unless their code is taken (game-view creation and a reload
// of the key bindings).
void GmStartMenuCreateIcons(unsigned view);
// Replaces the child by an icon at point (units of the view, the icon's
// lower-left corner), anchored to the nearest edge or the centre each way,
// and stores the placement.
unsigned GmStartMenuDropIcon(unsigned item, unsigned view, unsigned code, const FramePointF& point);
// Destroys the icon and stores its preference as removed {3, 0, 0, 0, 0}.
void GmStartMenuRemoveIcon(unsigned item, unsigned view, unsigned code);
// The anchors (FRAME_PLACE_LEFT/RIGHT/TOP/BOTTOM) of an icon of size
// (w, h) dropped at (x, y) in a view of size (vw, vh); no bit of an axis
// means centred on it.
unsigned GmStartMenuDropAnchors(float x, float y, float w, float h, float vw, float vh);

// The game view's child notifications of the start-menu button (110) and
// the icons (114-130); true when handled.
bool GmStartMenuOnNotify(unsigned view, const FrameNotifyRecord* n);

// ---- actions the items share with the key commands (gmviewkeys) ----
void GmViewMissionMapToggle(unsigned view);
void GmViewPartyWindowToggle(unsigned view);
void GmViewObserveQuestion(unsigned view);
