// The tournament party view's shared pieces: the orders value preference 0
// ("AutoTournPartySort") admits, and the rows of an instance's parties as
// matches or as a plain list.
#pragma once
#include <stdint.h>

#include <vector>

#include "engine/frame/frame.h"

struct GmTypeIndex;
struct MsnTournMatch;

enum : unsigned {
    ATN_ORDER_MATCHES = 0,
    ATN_ORDER_PLAIN = 1,
    ATN_ROW_MATCH_A = 0,        // rows 0 and 1: a match on a light band
    ATN_ROW_MATCH_A2 = 1,
    ATN_ROW_MATCH_B = 2,        // rows 2 and 3: the next match on a lighter band
    ATN_ROW_MATCH_B2 = 3,
    ATN_ROW_ALONE = 4,
    ATN_STATUS_CODE_NO_MATCH = 5,   // both of a pair with it: shown alone
    ATN_PARTY_STATUS_OUT = 2,       // the party's flag is 0
    // The party view (child 0 of the window).
    ATN_VIEW_CHILD_DETAIL = 0,
    ATN_VIEW_CHILD_BACK = 1,
    ATN_VIEW_CHILD_CLOSE = 2,
    ATN_VIEW_CHILD_HEADING = 3,
    ATN_VIEW_CHILD_INSTANCES = 4,
    ATN_VIEW_CHILD_ORDER = 5,
    ATN_VIEW_CHILD_LIST = 6,
    ATN_VIEW_MSG_BACK_SHOWN = 70,       // {shown}
    ATN_VIEW_MSG_REDRAW = 71,
    ATN_VIEW_MSG_INSTANCE = 72,         // {instance}
    ATN_VIEW_MSG_ORDER = 73,            // {order}
    ATN_VIEW_MSG_UPDATE = 74,
    ATN_VIEW_MSG_TOURNAMENT = 75,       // {tournament id}
    ATN_VIEW_NOTIFY_BACK = 6,
    ATN_VIEW_NOTIFY_CLOSE = 7,
    ATN_VIEW_NOTIFY_INSTANCE = 8,       // {instance}
    ATN_VIEW_NOTIFY_ORDER = 9,          // {order}
    // The party list.
    ATN_PLIST_CHILD_VIEW = 0,
    ATN_PLIST_CHILD_EMPTY = 1,
    ATN_PLIST_MSG_REFILL = 70,
    ATN_PLIST_MSG_SET = 71,             // {tournament, instance}
    ATN_PLIST_MSG_ORDER = 72,           // {order}
    ATN_HEADER_MSG_TYPE = 70,           // {tournament type}
    // A party category (code 0, 1 or 2 in the party list).
    ATN_CAT_CHILD_HEADER = 0,
    ATN_CAT_CHILD_LIST = 1,
    ATN_CAT_MSG_ROW = 71,               // {const AtnRowRecord*}
    ATN_CAT_MSG_CLEAR = 72,
    ATN_CAT_MSG_SET = 73,               // {category, tournament state}
    // A party row.
    ATN_ROW_CHILD_NAME = 0,
    ATN_ROW_CHILD_NUMBER = 1,
    ATN_ROW_CHILD_VALUES = 2,
    ATN_ROW_CHILD_SCORE = 3,
    ATN_ROW_CHILD_STATUS = 4,
    ATN_ROW_MSG_SET = 70,               // {const AtnRowRecord*}
    ATN_ROW_KIND_NONE = 5,
    ATN_ROW_HEIGHT = 32,
};

// What a category passes to a row.
struct AtnRowRecord {
    unsigned state;
    unsigned category;
    unsigned kind;
    const MsnTournMatch* party;
};

// The order button's face (a drop-menu button class): background, highlight
// and the order's icon from three image lists shared by every such button,
// made when the first is created and released with the last.
int AtnOrderButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
bool AtnOrderArtLoaded();
int AtnViewPartiesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int AtnPartyListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int AtnPartyHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int AtnPartyCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int AtnPartyRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Places a row's or the header's five columns (number, name, values,
// score, status as children[0..4]) after an inset.
void AtnPartyColumns(unsigned id, float width, float height, float inset, const unsigned children[5]);
// The kind a row shows (ATN_ROW_KIND_NONE before its first record).
unsigned AtnPartyRowKind(unsigned rowFrame);

// The list of value preference 0: with flag 0 {1, 0} then {0, 1} and the
// count 2; any other flag leaves both outputs as they are.
void AtnGetDefaultList(unsigned flag, const GmTypeIndex** list, unsigned* count);

// What a category needs of a party.
struct AtnParty {
    int32_t opponent;           // index in the instance, -1 none
    uint32_t statusCode;        // 1-13
    uint32_t flag;              // 0: status 2 (out), else status 1
};

struct AtnRow {
    unsigned party;             // index in the instance
    unsigned kind;              // ATN_ROW_*
};

// The rows of a category (1 leaves out parties whose flag is 0): as
// matches, each party beside its opponent when the two point at each
// other and not both have status code 5, pairs alternating between kinds
// 0/1 and 2/3, the parties without a match after them as kind 4; or plain,
// every party as kind 4.  An opponent index outside the instance counts as
// no opponent (logged).
std::vector<AtnRow> AtnBuildRows(const std::vector<AtnParty>& parties, unsigned category, bool matches);

// The text of a party's status code (100298 for none).
unsigned AtnPartyStatusText(uint32_t statusCode);
