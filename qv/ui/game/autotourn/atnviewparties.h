// The tournament party view's shared pieces: the orders value preference 0
// ("AutoTournPartySort") admits, and the rows of an instance's parties as
// matches or as a plain list.
#pragma once
#include <stdint.h>

#include <vector>

struct GmTypeIndex;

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
};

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
