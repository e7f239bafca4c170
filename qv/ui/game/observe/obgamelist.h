// The observer game list: the observable games of the mission client's
// observe table in collapsible categories (ordered by category number),
// one entry per game (ordered by elapsed minutes), and a card with the two
// sides, their tabards, the mission and the running time of the selected
// game.  The observer window adds and removes games by key, asks for keys
// by category state and for its selection; the list keeps game keys only
// and looks games up in the observe table.
#pragma once
#include <stdint.h>

#include <vector>

#include "engine/frame/frame.h"

struct MsnObservedGame;

enum : unsigned {
    // Game list.
    OB_LIST_CHILD_VIEW = 0,
    OB_LIST_CHILD_CARD = 1,
    OB_LIST_MSG_ADD = 70,           // param1 const MsnObservedGame*
    OB_LIST_MSG_KEYS = 72,          // param1 mode (1 collapsed, 2 expanded, else all), param2 std::vector<uint32_t>*
    OB_LIST_MSG_REMOVE = 73,        // param1 game key
    OB_LIST_MSG_SELECT_FIRST = 74,  // param2 uint32_t* key (0: empty)
    OB_LIST_NOTIFY_EXPANDED = 6,
    OB_LIST_NOTIFY_DOUBLE = 7,
    OB_LIST_NOTIFY_SELECTED = 8,    // param1 game key (0: none)
    OB_KEYS_COLLAPSED = 1,
    OB_KEYS_EXPANDED = 2,

    // Category.
    OB_CAT_CHILD_HEADER = 0,
    OB_CAT_CHILD_LIST = 1,
    OB_CAT_MSG_DESELECT = 70,
    OB_CAT_MSG_ADD = 72,            // param1 const MsnObservedGame*
    OB_CAT_MSG_KEYS = 73,           // as OB_LIST_MSG_KEYS
    OB_CAT_MSG_IS_EMPTY = 74,       // param2 uint32_t*
    OB_CAT_MSG_TITLE = 75,          // param2 TArray<wchar_t>*
    OB_CAT_MSG_SELECTED = 76,       // param2 uint32_t*
    OB_CAT_MSG_REMOVE = 77,         // param1 game key
    OB_CAT_MSG_SELECT_FIRST = 78,   // param2 uint32_t*
    OB_CAT_NOTIFY_DOUBLE = 8,
    OB_CAT_NOTIFY_EXPANDED = 9,
    OB_CAT_NOTIFY_REPLACE = 10,
    OB_CAT_NOTIFY_SELECTED = 11,    // param1 game key

    // Card.
    OB_CARD_CHILD_TEAM1 = 0,
    OB_CARD_CHILD_TEAM2 = 1,
    OB_CARD_CHILD_VERSUS = 2,
    OB_CARD_CHILD_MISSION = 3,
    OB_CARD_CHILD_TIME = 4,
    OB_CARD_CHILD_TABARD1 = 5,
    OB_CARD_CHILD_TABARD2 = 6,
    OB_CARD_CHILD_IMAGE = 7,
    OB_CARD_MSG_SHOW = 71,          // param1 game key or 0
    OB_CARD_MSG_MINUTES = 0x7F01,   // param2 uint32_t* the minutes shown (tests)

    // Entry.
    OB_ENTRY_CHILD_ICON = 0,
    OB_ENTRY_CHILD_SELECT = 1,
    OB_ENTRY_CHILD_EVENT = 2,
    OB_ENTRY_CHILD_TITLE = 3,
    OB_ENTRY_ART = 158156,
};

// The create parameter of a category.
struct ObCategoryCreate {
    unsigned category;
    const wchar_t* title;
};

// A game's fields by their meaning.
uint32_t ObGameMission(const MsnObservedGame* game);
uint32_t ObGameMinutes(const MsnObservedGame* game);
uint32_t ObGameKind(const MsnObservedGame* game);
uint32_t ObGameSubKind(const MsnObservedGame* game);
// The entry icon of a game, -1 for none.
int ObGameEntryIcon(const MsnObservedGame* game);

int ObGameListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ObGameCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ObGameEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ObGameCardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The frame list of categories inside a game list.
unsigned ObGameListCategories(unsigned list);
