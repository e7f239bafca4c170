// World selection and item actions of the game view: what a mouse button
// does over the world, what follows when an agent is selected (by a click,
// a key or another window), the interaction with the selected agent, and
// the questions the view asks before it drops, splits or moves items.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"
#include "engine/frame/frame.h"
#include "engine/frame/framemouse.h"

// Global UI messages of selection and item actions.
enum : unsigned {
    GM_VIEW_UI_SELECT_AGENT = 0x100000B1,   // const UiMsgGameSelect* {flags, agent}
    GM_VIEW_UI_SELECT_PLAYER = 0x100000B2,  // const UiMsgGameSelect* {flags, player}
    GM_VIEW_UI_ITEM_MOVE = 0x1000019E,      // const GmViewItemMoveRecord*
};

// Record of the two select messages.
struct UiMsgGameSelect {
    enum : uint32_t {
        FLAG_DBL_CLICK = 0x1,
        FLAG_DUE_TO_CLICK = 0x2,
        FLAG_NO_INTERACT = 0x4,
    };
    uint32_t flags;
    uint32_t id;    // agent (0x100000B1) or player (0x100000B2)
};

// Interaction modes.
enum : unsigned {
    GM_VIEW_INTERACT_DEFAULT = 0,   // every caller but the interact key
    GM_VIEW_INTERACT_KEY = 1,       // control 204: friendly actions become "go to"
};

// Child codes and texts of the item questions.
enum : unsigned {
    GM_SELECT_TEXT_SPLIT_DROP_TITLE = 806,
    GM_SELECT_TEXT_SPLIT_DROP_PROMPT = 807,
    GM_SELECT_TEXT_SPLIT_MOVE_TITLE = 32942,
    GM_SELECT_TEXT_SPLIT_MOVE_PROMPT = 32945,
    GM_SELECT_TEXT_DROP_TRADE_BUSY = 1111,      // a trade is open
    GM_SELECT_TEXT_DROP_TRADE_RECENT = 1112,    // a trade ended less than a minute ago
    GM_SELECT_TEXT_YES = 25,
    GM_SELECT_TEXT_NO = 26,
    GM_SELECT_RECENT_TRADE_MS = 60000,
    GM_SELECT_HINT_TEXT = 2243,                 // the hint after quick attack clicks
    GM_SELECT_HINT_MS = 15000,
};

// Item move record of GM_VIEW_UI_ITEM_MOVE.
struct GmViewItemMoveRecord {
    uint32_t item;
    uint32_t bag;
    uint32_t slot;
    uint32_t split;     // not 0: ask for the count first
};

// Frame message 34 over the world; point is the press in -1..1 across the
// view (as the pick takes it).
void GmViewMouseDown(unsigned frame, const FrameMouseRecord* rec, const MathVec2& point);

// Selects an agent (player 0 for an agent that is not named by a player):
// manual target, the selection sent to the server when allowed, the camera
// told of a click, and the interaction unless FLAG_NO_INTERACT.
void GmViewSelectAgent(unsigned agent, uint32_t player, unsigned selectFlags);
// The interaction with an agent: its default world action (or none), as
// the core-action menu performs it.  selectFlags must not hold
// FLAG_NO_INTERACT, nor a double click that is not due to a click.
void GmViewInteract(unsigned agent, unsigned mode, unsigned selectFlags);
// The question before an item dropped on the world goes.
void GmViewDropItem(uint32_t item);
// Opens the stack split dialog of the drop (code 106) or the move (107) as
// a child of the game view; its frame, 0 (logged) when not made.
unsigned GmViewOpenItemSplit(unsigned frame, unsigned code, uint32_t item, unsigned buttonText, unsigned promptText);
// Moves an item to a bag slot, asking for the count first with the split
// flag.
void GmViewMoveItem(const GmViewItemMoveRecord* record);

// The game view's selection messages: registered at creation, handled
// (true) from its procedure.
void GmSelectRegister(unsigned frame);
bool GmSelectOnUiMessage(unsigned frame, unsigned msg, uintptr_t param1);
// Child notifications of the item questions (codes 91, 106, 107); true
// when handled.
bool GmSelectOnNotify(unsigned frame, unsigned code, unsigned notification, uintptr_t data);
// The view's creation resets the hint click counter; its tick lowers it.
void GmSelectReset();
void GmSelectTick(float seconds);
// Tests: the click counter of the hint.
float GmSelectGetHintClicks();

// Asks a yes-or-no question about an item (coded text `textId` with the
// item's name) as the frame's child `code`, replacing one already there;
// the box keeps the item as its user value.  0 when it was not created.
unsigned GmViewAskAboutItem(unsigned frame, unsigned code, uint32_t styles, uint32_t item, unsigned textId);
