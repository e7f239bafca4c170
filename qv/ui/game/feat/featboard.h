// The feat board: the window "FeatBoard" shows a board's ranking in three
// categories (a page each); every entry has a medal or a rank, a value and
// a name, and a tool tip naming the members, the mission, the category and
// the rank.  The entries are the mission client's feat records, asked for
// when the board opens, when the category changes and every 30 s.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    FEAT_BOARDS = 13,                   // one past the last board: none shown
    FEAT_CATEGORIES = 3,
    FEAT_MSG_OPEN = 0x10000042,         // {agent id, board}
    FEAT_MSG_LIST_DONE = 0x10000084,    // {board, category}
    FEAT_BOARD_CHILD_HEADING = 0,
    FEAT_BOARD_CHILD_PAGES = 1,
    FEAT_BOARD_TIMER = 0,
    FEAT_LIST_MSG_ADD = 70,             // param1 const MsnFeatEntry*
    FEAT_LIST_MSG_CLEAR = 71,
    FEAT_LIST_CHILD_HEADING = 0,
    FEAT_LIST_CHILD_LIST = 1,
    FEAT_ENTRY_CHILD_RANK = 0,
    FEAT_ENTRY_CHILD_VALUE = 1,
    FEAT_ENTRY_CHILD_NAME = 2,
    FEAT_ENTRY_CHILD_MEDAL = 3,
    FEAT_DETAIL_CHILD_MEDAL = 0,
    FEAT_DETAIL_CHILD_CATEGORY = 1,
    FEAT_DETAIL_CHILD_MISSION = 2,
    FEAT_DETAIL_FIRST_NAME = 3,         // names 1-8: children 3-10
    FEAT_DETAIL_FIRST_BULLET = 11,      // bullets: children 11-17
    FEAT_DETAIL_NAMES = 8,
    FEAT_ART_ICONS = 193161,            // 128 x 32: medals of 32 x 32
    FEAT_ART_MEDALS = 193163,           // 256 x 128: medals of 64 x 96
    FEAT_BAND_COLOR = 0x20FFFFFFu,
};

// The tool tip's parameters.
struct FeatDetailParam {
    uint32_t board;
    uint32_t category;
    uint32_t index;
};

// The text ids of a category (100298 for an unknown one).
unsigned FeatCategoryLabel(unsigned category);
unsigned FeatCategoryHeading(unsigned category);
// The members a tip lays out: at most eight.
unsigned FeatDetailShownNames(unsigned memberCount);

int GmFeatBoardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int FeatListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int FeatEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int FeatDetailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
