// The automated tournament window's rules that do not depend on its
// frames: the tournament state, the generated name's parts, the instance
// shown for a tournament and the order of the tournament list.
//
// The window "AutoTourn" (GmAutoTournProc) shows the mission client's
// tournaments in a list panel (child 1) or, for a chosen tournament, the
// parties of one of its instances (child 0, atnviewparties.h); while a
// party view is shown it asks for the instance every 5 s.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"

enum : unsigned {
    ATN_TEXT_NONE = 100298,
    ATN_TYPES = 2,
    ATN_PERIODS = 6,
    ATN_MSG_SHOWN_QUERY = 0x10000186,   // param2 uint32_t*: set to 1 while a window exists
    ATN_MSG_SHOWN = 0x10000188,         // {1} created, {0} destroyed
    ATN_REQUEST_SECONDS = 5,
    ATN_TIMER = 0,
    ATN_PREF_PARTY_SORT = 0,            // value preference "AutoTournPartySort"
    // The window.
    ATN_CHILD_PARTIES = 0,
    ATN_CHILD_LIST_PANEL = 1,
    ATN_MSG_SHOW_TOURNAMENT = 70,       // param1 const uint32_t* tournament id: its party view, no back button
    ATN_MODE_PARTIES = 0,
    ATN_MODE_LIST = 1,
    ATN_MODE_NONE = 2,
    // The tournament list panel.
    ATN_PANEL_CHILD_CLOSE = 0,
    ATN_PANEL_CHILD_VIEW = 1,
    ATN_PANEL_CHILD_HEADING = 2,
    ATN_PANEL_CHILD_LIST = 3,
    ATN_PANEL_MSG_REBUILD = 70,
    ATN_PANEL_MSG_MARK = 71,
    ATN_PANEL_NOTIFY_CLOSE = 6,
    ATN_PANEL_NOTIFY_VIEW = 7,          // {tournament id}
    // The tournament list.
    ATN_LIST_CHILD_LIST = 0,
    ATN_LIST_CHILD_DETAIL = 1,
    ATN_LIST_MSG_REBUILD = 70,
    ATN_LIST_MSG_MARK = 71,
    ATN_LIST_NOTIFY_ACTIVATED = 6,
    ATN_LIST_NOTIFY_SELECTED = 7,       // {tournament id, 0 none}
    // A tournament entry.
    ATN_ENTRY_CHILD_SELECTION = 0,
    ATN_ENTRY_CHILD_NAME = 1,
    ATN_ENTRY_CHILD_TAKING_PART = 2,
    ATN_ENTRY_MSG_RECORD = 89,          // {const MsnTournament*}
    ATN_ENTRY_MSG_TAKING_PART = 90,     // {flag}
    ATN_ENTRY_NOTIFY_SELECT = 7,
    ATN_ENTRY_NOTIFY_ACTIVATE = 9,
    ATN_ENTRY_HEIGHT = 32,
    // The tournament detail.
    ATN_DETAIL_CHILD_NAME = 0,
    ATN_DETAIL_CHILD_COUNT = 1,
    ATN_DETAIL_CHILD_TICKETS = 2,
    ATN_DETAIL_CHILD_TITLE = 3,
    ATN_DETAIL_CHILD_TYPE = 4,
    ATN_DETAIL_CHILD_PERIOD = 5,
    ATN_DETAIL_CHILDREN = 6,
    ATN_DETAIL_MSG_REDRAW = 70,
    ATN_DETAIL_MSG_SET = 71,            // {tournament id}
};

// 0 when the period is 1; else 1 when the progress is 0, 2 while it is
// below the limit, 3 when it is not.
unsigned AtnTournamentState(uint32_t period, uint32_t limit, uint32_t progress);

// The parts of a generated name: the name format gets {A, Q, P}; Q is
// text 88057 {C, S, R} for type 1 (the month of the second time choosing
// P, R, S, A and C; months outside 1-12 all 10666) and text 76873 for
// type 0.  An unknown type gives no parts (false, logged).
struct AtnNameParts {
    unsigned a;         // text id
    unsigned q;         // text id of Q
    unsigned qArgs[3];  // C, S, R (type 1), else 0
    unsigned p;         // text id
};
bool AtnGeneratedNameParts(uint32_t type, unsigned month, AtnNameParts* out);

// The instance shown for a tournament chosen without one: the remembered
// one while it is below the instance count, else the player's own, else 1.
uint32_t AtnChooseInstance(uint32_t remembered, uint32_t instanceCount, uint32_t playerInstance);

// The list order: start time ascending, equal start times by id.
struct AtnListKey {
    uint32_t id;
    uint64_t start;
};
void AtnSortList(std::vector<AtnListKey>* keys);

// The text of a tournament type (59856 or 61748) and of a period's line
// (62465's parameter); unknown values give neutral text (100298, logged).
unsigned AtnTypeText(uint32_t type);
unsigned AtnPeriodText(uint32_t period);

struct MsnTournament;

// The coded generated name of a tournament (its name format with A, Q and
// P), empty without a name format or with an unknown type.
std::wstring AtnGeneratedName(const MsnTournament* tourn);
// Text 61756 {name text, start date}: an entry's and the detail's title.
const wchar_t* AtnTournTitle(const MsnTournament* tourn);
// The tournament's state from its record.
unsigned AtnTournStateOf(const MsnTournament* tourn);

int GmAutoTournProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int AtnTournListPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int AtnTournListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int AtnTournEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int AtnTournDetailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Placement helpers the tournament frames share.
void AtnPlace(unsigned parent, unsigned child, float x, float y, float w, float h);
float AtnHeightOf(unsigned parent, unsigned child, float width);
