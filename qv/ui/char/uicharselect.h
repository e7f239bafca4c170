// Character select: child 1 of the pre-game scene.  The account's
// characters as cards and figures, the way into the game (Play), character
// creation in a free slot, delete and rename, the friend-list status to
// appear with, the slots' order (by name, PvP first, or the player's own
// order kept in "SlotOrder"), the account edit and logout.  The scene hears
// of every change through the screen's notifications.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gcapi.h"

enum : unsigned {
    UI_CHAR_SELECT_CHILD_TITLE = 0,
    UI_CHAR_SELECT_CHILD_NOTE_A = 3,
    UI_CHAR_SELECT_CHILD_NOTE_B = 4,
    UI_CHAR_SELECT_CHILD_LOGOUT = 6,
    UI_CHAR_SELECT_CHILD_PLAY = 7,
    UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR = 8,
    UI_CHAR_SELECT_CHILD_PURCHASE = 9,
    UI_CHAR_SELECT_CHILD_CREATE = 10,
    UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR = 11,
    UI_CHAR_SELECT_CHILD_DELETE = 12,
    UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT = 13,
    UI_CHAR_SELECT_CHILD_INFO = 14,
    UI_CHAR_SELECT_CHILD_DELETE_DIALOG = 15,
    UI_CHAR_SELECT_CHILD_RENAME = 16,
    UI_CHAR_SELECT_CHILD_STATUS = 17,
    UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG = 19,
    UI_CHAR_SELECT_CHILD_RENAME_DIALOG = 20,
    UI_CHAR_SELECT_CHILD_SELECTOR = 21,
    UI_CHAR_SELECT_CHILD_SLOT_COUNT = 22,
    UI_CHAR_SELECT_CHILD_SORT = 23,
    UI_CHAR_SELECT_CHILD_DELETE_WAIT = 24,
    UI_CHAR_SELECT_CHILD_PLAY_WAIT = 25,
    UI_CHAR_SELECT_SORT_CHILD_LIST = 0,
    UI_CHAR_SELECT_SORT_CHILD_LABEL = 1,

    // Notifications to the pre-game scene.
    UI_CHAR_SELECT_NOTIFY_EDIT_ACCOUNT = 6,
    UI_CHAR_SELECT_NOTIFY_SLOT = 7,         // param1: const UiCharSelectorSlot*
    UI_CHAR_SELECT_NOTIFY_CREATE = 8,       // param1: slot index
    UI_CHAR_SELECT_NOTIFY_CLEAR_SLOTS = 9,
    UI_CHAR_SELECT_NOTIFY_DELETED = 10,     // param1: name
    UI_CHAR_SELECT_NOTIFY_LOGOUT = 11,
    UI_CHAR_SELECT_NOTIFY_RENAMED = 13,     // param1: const UiCharRenameRecord*
    UI_CHAR_SELECT_NOTIFY_PLAY = 14,        // param1: const UiCharSelectPlayRecord*
    UI_CHAR_SELECT_NOTIFY_SELECTED = 15,    // param1: name or 0

    // Class messages.
    UI_CHAR_SELECT_MSG_GET_INDEX = 70,      // param1: uint32_t*
    UI_CHAR_SELECT_MSG_PLAY_NAME = 71,      // param1: name
    UI_CHAR_SELECT_MSG_SELECT_NAME = 72,    // param1: name

    UI_CHAR_SELECT_SORT_CUSTOM = 0,
    UI_CHAR_SELECT_SORT_NAME = 1,
    UI_CHAR_SELECT_SORT_PVP = 2,
    UI_CHAR_SELECT_SLOTS_MAX = 255,         // a position + 1 fits one byte of "SlotOrder"
    UI_CHAR_SELECT_LIST_RESERVE = 40,
    UI_CHAR_SELECT_SELECTED_CHARS = 64,
    UI_CHAR_SELECT_PLAY_STATUS_RENAME = 107,
    UI_CHAR_SELECT_FEATURE_SLOTS = 1,
    UI_CHAR_SELECT_FEATURE_RENAMES = 89,
    UI_CHAR_SELECT_TEXT_SLOT_COUNT = 41843,
    UI_CHAR_SELECT_SOUND_CLICK = 175328,
    UI_CHAR_SELECT_URL_PURCHASE = 48,
    UI_CHAR_SELECT_INFO_ART = 296984,
    UI_MSG_CHAR_SELECT_CONTENT_CHANGED = 0x10000006,   // the account's content changed
    UI_MSG_CHAR_SELECT_PLAYING = 0x10000050,
};

// Notification 14.
struct UiCharSelectPlayRecord {
    uint8_t characterId[GC_ID_BYTES];
    wchar_t characterName[GC_CHAR_NAME_CHARS];
    uint32_t summaryBytes;
    uint8_t summary[GC_CHAR_SUMMARY_BYTES];
    uint32_t statusOverride;                // 0..3
};
static_assert(sizeof(UiCharSelectPlayRecord) == 128, "play record");

// An entry of the working list: the slot position (-1 not assigned) and the
// character's record; an empty name is an empty slot.
struct UiCharSelectEntry {
    int32_t index;
    GcCharSummary info;
};
static_assert(sizeof(UiCharSelectEntry) == 136, "list entry");

// "SlotOrder": the bytes up to the first zero, two per UTF-16 unit, low
// byte first.
void UiCharSelectSlotOrderRead(const wchar_t* text, TArray<uint8_t>* bytes);
// The text of count bytes (count rounded up to even, then a zero unit).
void UiCharSelectSlotOrderWrite(const uint8_t* bytes, unsigned count, wchar_t* text, unsigned chars);
// The player's order: the stored bytes give positions to the entries in
// list order, the others take the lowest free positions; true when the
// stored order was broken (a position outside the list or repeated).
bool UiCharSelectApplySlotOrder(TArray<UiCharSelectEntry>* list, const uint8_t* bytes, unsigned count);
// Sorts the list: 1 by name, 2 PvP first (unusable summaries after usable
// ones, empty slots last), 0 by the positions given.
void UiCharSelectSortList(TArray<UiCharSelectEntry>* list, unsigned method);

int UiCharSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
