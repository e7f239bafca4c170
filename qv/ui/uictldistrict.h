// District picker: the compact district drop-down of the game windows and
// its full selection dialog.
//
// A map runs in parallel copies, districts, each named by the map, the
// territory whose servers run it, the language of its players and a
// number.  UiCtlDistrictProc offers the current district, its numbered
// copies, its other languages, one way into or out of the international
// districts and an entry that opens UiCtlDistrictSelectDlgProc (region,
// language and number lists with OK and Cancel).  How many numbered copies
// exist is known only from the district counts, which the controls ask for
// when the player opens a list; a control waits for them with its list
// closed and disabled, and gives up waiting after UI_DISTRICT_WAIT_MS.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_DISTRICT_TERRITORIES = 7,         // no territory
    UI_DISTRICT_LANGUAGES = 18,          // no language
    UI_DISTRICT_INSTANCE_NONE = 0xFFFFFFFFu,
    UI_DISTRICT_REGIONS = 6,             // regions of the selection dialog; 6 = none
    UI_DISTRICT_WAIT_TYPES = 4,
    UI_DISTRICT_WAIT_MS = 15000,         // a wait not ended by then ends by itself
};

// A district.  territory is signed (-2: the international districts).
struct UiDistrict {
    uint32_t mission;                    // MISSIONS = none
    uint32_t territory;                  // UI_DISTRICT_TERRITORIES = none
    uint32_t language;                   // UI_DISTRICT_LANGUAGES = none
    uint32_t instance;                   // 0 any copy, UI_DISTRICT_INSTANCE_NONE none
};

// Data word of an entry of the compact drop-down.
enum : unsigned {
    UI_DISTRICT_KIND_DISTRICT = 0,       // territory and language
    UI_DISTRICT_KIND_DIALOG = 2,         // opens the selection dialog
    UI_DISTRICT_KIND_NUMBERED = 3,       // a numbered district
    UI_DISTRICT_WORD_DIALOG = 0x7122000,
};
uint32_t UiDistrictEntryWord(uint32_t territory, uint32_t language, unsigned kind, unsigned number);
// Fields of an entry word (territory and language sign-extended).
uint32_t UiDistrictWordTerritory(uint32_t word);
uint32_t UiDistrictWordLanguage(uint32_t word);
unsigned UiDistrictWordKind(uint32_t word);
unsigned UiDistrictWordNumber(uint32_t word);

// Wait bits of the compact control.
enum : unsigned {
    UI_DISTRICT_WAIT_COUNTS = 0x1,
    UI_DISTRICT_WAIT_CHANGE = 0x2,
    UI_DISTRICT_WAIT_DIALOG = 0x4,
    UI_DISTRICT_WAIT_CONFIRM = 0x8,
};

// Children.
enum : unsigned {
    UI_DISTRICT_CHILD_DROPLIST = 0,
    CHILD_SELECTION_DIALOG = 1,
    UI_DISTRICT_CHILD_CONFIRM = 2,
    // Of the selection dialog.
    UI_DISTRICT_DLG_OK = 0,
    UI_DISTRICT_DLG_CANCEL = 1,
    UI_DISTRICT_DLG_NUMBER = 2,
    UI_DISTRICT_DLG_LANGUAGE = 3,
    UI_DISTRICT_DLG_REGION = 4,
};

// Messages and notifications.
enum : unsigned {
    UI_DISTRICT_MSG_SET = 70,            // param1 const UiDistrict*
    UI_DISTRICT_STYLE_REQUEST = 0x2000,  // a choice is requested as a change of district
    UI_DISTRICT_NOTIFY_CHOSEN = 6,       // value 1 const UiDistrict* (without the style)
    UI_DISTRICT_DLG_NOTIFY_OK = 70,      // value 1 const UiDistrict*
    UI_DISTRICT_DLG_NOTIFY_CANCEL = 71,
    UI_DISTRICT_DLG_NOTIFY_CHANGED = 72, // value 1 const UiDistrict*
    UI_MSG_PARTY_DISTRICT_DONE = 0x10000117,
    UI_MSG_DISTRICT_STATE = 0x1000012E,  // {flag word, ...}: flag 0 ends a pending change
};

// Territory of a region of the selection dialog and its reverse
// (UI_DISTRICT_REGIONS for a territory of no region).
unsigned UiDistrictRegionOf(uint32_t territory);
// How many numbered districts (map, territory, language) has: 1 while the
// counts are not known or none was counted.
unsigned UiDistrictCount(unsigned mission, uint32_t territory, uint32_t language);

int UiCtlDistrictProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlDistrictSelectDlgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
