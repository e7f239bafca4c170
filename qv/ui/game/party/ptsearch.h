// The party search window "PartySearch" and its three pages: the district's
// party-search board in five categories, the account's heroes and the
// outpost's henchmen.  Each page is a list that reports its selection to the
// window (notification 7 with the item code, 0 when cleared) and a double
// click (notification 6); the window turns the selection and the player's
// standing in the own party into buttons, and the buttons into party-client
// and character-client requests.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct PartySearchEntry;

enum : unsigned {
    PT_SEARCH_LIST_PARTIES = 0,
    PT_SEARCH_LIST_HEROES = 1,
    PT_SEARCH_LIST_HENCHMEN = 2,
    PT_SEARCH_LISTS = 3,

    // Children of the window.
    PT_SEARCH_CHILD_ACCEPT = 0,
    PT_SEARCH_CHILD_HERO_ADD = 1,
    PT_SEARCH_CHILD_HENCHMAN_ADD = 2,
    PT_SEARCH_CHILD_DECLINE = 3,
    PT_SEARCH_CHILD_CLOSE = 4,
    PT_SEARCH_CHILD_REQUEST = 5,
    PT_SEARCH_CHILD_REMOVE = 6,
    PT_SEARCH_CHILD_WITHDRAW = 7,
    PT_SEARCH_CHILD_WHISPER = 8,
    PT_SEARCH_CHILD_REPORT = 9,
    PT_SEARCH_CHILD_LANGUAGE = 10,
    PT_SEARCH_CHILD_ADVERTISE = 11,
    PT_SEARCH_CHILD_DESCRIPTION = 12,
    PT_SEARCH_CHILD_PAGES = 13,
    PT_SEARCH_CHILD_STATUS = 14,

    // Bits of the button masks, in the order of the buttons they stand for.
    PT_SEARCH_BTN_HERO_ADD = 0x1,
    PT_SEARCH_BTN_HENCHMAN_ADD = 0x2,
    PT_SEARCH_BTN_ACCEPT = 0x4,
    PT_SEARCH_BTN_DECLINE = 0x8,
    PT_SEARCH_BTN_REQUEST = 0x10,
    PT_SEARCH_BTN_REMOVE = 0x20,
    PT_SEARCH_BTN_WITHDRAW = 0x40,
    PT_SEARCH_BTN_WHISPER = 0x80,
    PT_SEARCH_BTN_REPORT = 0x100,

    // Messages of the three lists.
    PT_SEARCH_LIST_MSG_SELECTION = 70,     // param2 uint32_t*: the selected item code (0: none)
    PT_SEARCH_LIST_MSG_PARTY_SIZE = 71,    // param1 the own party's size
    PT_SEARCH_LIST_MSG_FILTER = 72,        // the parties list filters again
    PT_SEARCH_LIST_NOTIFY_ACTIVATE = 6,
    PT_SEARCH_LIST_NOTIFY_SELECT = 7,      // value 1: the item code, 0 when cleared

    // Children of the parties list, its header row and a category.
    PT_SEARCH_PARTIES_CHILD_HEADER = 0,
    PT_SEARCH_PARTIES_CHILD_CATEGORIES = 1,    // the scrolling view of the categories
    PT_SEARCH_HEADER_CHILD_BAR = 0,
    PT_SEARCH_HEADER_CHILD_LEADER = 1,         // then size 2, district 3, description 4
    PT_SEARCH_CATEGORY_CHILD_HEADER = 0,
    PT_SEARCH_CATEGORY_CHILD_LIST = 1,
    // Children of a board entry and of a hero or henchman entry.
    PT_SEARCH_ENTRY_CHILD_ICON = 0,        // the request icon, hidden without a request
    PT_SEARCH_ENTRY_CHILD_LEADER = 1,
    PT_SEARCH_ENTRY_CHILD_SIZE = 3,
    PT_SEARCH_ENTRY_CHILD_DISTRICT = 4,
    PT_SEARCH_ENTRY_CHILD_DESCRIPTION = 5,
    PT_SEARCH_MEMBER_CHILD_NAME = 0,
    PT_SEARCH_MEMBER_CHILD_IN_PARTY = 1,
    PT_SEARCH_MEMBER_CHILD_HIGHLIGHT = 2,   // the selection highlight, below the texts
    // Entry messages: request bits (param2 unsigned*: bit 0 incoming, bit 1
    // outgoing) and the entry's flags (param2 unsigned*: bit 0 in the party
    // or own entry, bit 1 selected, bit 2 hidden by the filter).
    PT_SEARCH_ENTRY_MSG_REQUESTS = 0x7F01,
    PT_SEARCH_ENTRY_MSG_FLAGS = 0x7F02,
    PT_SEARCH_ENTRY_IN_PARTY = 0x1,
    PT_SEARCH_ENTRY_SELECTED = 0x2,

    // Preference flag 43: show the parties of every language.
    PT_SEARCH_PREF_ALL_LANGUAGES = 43,
    PT_SEARCH_ART_REQUEST_ICONS = 265576,
};

// The window (row "PartySearch" of the game view's window table).
int GmPartySearchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The own entry's description edit and category drop list.
int PtSearchDescriptionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtSearchPartyListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The column header row over the parties list.
int PtSearchPartyListHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtSearchPartyCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtSearchPartyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtSearchHeroListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtSearchHenchmanListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtSearchHeroProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtSearchHenchmanProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The preference flag that keeps a category collapsed (39-42 for 0-3, 38
// for 4); 0 for a category outside the table (logged).
unsigned PtSearchCategoryPrefFlag(unsigned category);
// An entry hidden by the language filter.
bool PtSearchPartyIsFiltered(const PartySearchEntry* entry);
// The rank of an entry's requests: both 0, outgoing only 1, incoming
// only 2, none 3.
unsigned PtSearchPartyRank(unsigned entryId);
// Whether entry a goes after entry b: by rank, then by ascending sort key.
bool PtSearchPartyCompare(const PartySearchEntry* a, const PartySearchEntry* b);
// The buttons of the parties list for a selected entry: shown and
// disabled masks (PT_SEARCH_BTN_*).
void PtSearchPartyButtons(uint32_t selected, unsigned* shown, unsigned* disabled);
