// The character-creation frame, child 3 of the Game frame: leads the player
// through the six creation states over the pre-game scene, sends the
// creation request on Create and, once the server made the character, asks
// to play it at once.
//
// Notifications to the parent: 7 the player cancelled; 8 with the
// CrCreatedRecord the character was made and the play request succeeded;
// 6 the play request answered 1, or its error dialog was closed.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int CrCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Create parameter of the frame.
struct CrCreateParam {
    uint32_t pvp;                   // non-zero: a character for player-versus-player play
    uint32_t pregameFrame;          // the pre-game scene (its 3-D view shows the preview)
};

// Children of the frame (child id = row of the state table).
enum : unsigned {
    CR_CHILD_APPEARANCE = 0,
    CR_CHILD_BODY_SCALE = 1,
    CR_CHILD_CAMERA_HELP = 2,
    CR_CHILD_CHAPTER = 3,
    CR_CHILD_DOLL = 4,
    CR_CHILD_ITEM_COLOR = 5,
    CR_CHILD_NAME = 6,
    CR_CHILD_PROFESSION = 7,
    CR_CHILD_SEX = 8,
    CR_CHILD_STATE = 9,
    CR_CHILD_CANCEL = 10,
    CR_CHILD_CREATE = 11,
    CR_CHILD_NEXT = 12,
    CR_CHILD_PREV = 13,
    CR_CHILD_TITLE = 14,
    CR_CHILDREN = 15,
    CR_CHILD_WAIT = 16,             // the wait dialog of the play request
    CR_CHILD_CREATE_ERROR = 17,     // the server refused the character
    CR_CHILD_PLAY_ERROR = 18,       // the play request failed
};

// Global UI messages the frame answers (param1 points at a u32).
enum : unsigned {
    CR_MSG_QUERY_CANCELLED = 0x10000167,        // 1 when the player cancelled
    CR_MSG_QUERY_PLAY_PENDING = 0x10000168,     // 1 while the play request is in flight
};

// Control message of the frame: param2 points at a CharCreateContext*
// that receives the frame's context (the pages get it at creation).
enum : unsigned { CR_CREATE_MSG_GET_CONTEXT = 71 };

enum : unsigned { NET_CHARACTER_SUMMARY_MAX = 64 };

// What notification 8 carries: the character the server made.
struct CrCreatedRecord {
    uint32_t words[4];
    wchar_t name[20];
    uint32_t value;
    uint32_t summaryBytes;          // <= NET_CHARACTER_SUMMARY_MAX
    uint8_t summary[NET_CHARACTER_SUMMARY_MAX];
};
static_assert(sizeof(CrCreatedRecord) == 128, "the Game frame reads the record by its offsets");

// The new character order string: `stored` (one byte per character, its slot
// + 1, in display order), the names of the account's c characters sorted
// ascending, the new name and its slot (a stored byte of that slot, left by
// an earlier attempt, is not kept).  Writes at most `capacity` bytes and
// returns the count.
unsigned CrCharOrderInsert(const uint8_t* stored, unsigned storedCount, const wchar_t* const* sortedNames,
                           unsigned count, const wchar_t* newName, unsigned newSlot, uint8_t* out,
                           unsigned capacity);
