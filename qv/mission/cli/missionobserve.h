// Observable games and automated tournaments: two server-fed lists of the
// mission client.  The games the player may watch arrive in batches (419
// each, 420 ends); the tournaments, their entries and the matches of their
// rounds arrive in messages 373-383, a batch (373 ... 374) building a new
// table while the old one stays visible.  In maps of mission type 4 or 15
// the tournament table also drives an announcement of the next event that
// concerns the player (0x1000013B).
#pragma once
#include <stdint.h>

struct MissionClientContext;

enum : unsigned {
    MSN_OBSERVE_UI_LIST = 0x1000010D,
    MSN_TOURN_UI_ENTRIES = 0x10000114,
    MSN_TOURN_UI_TABLE = 0x1000015B,
    MSN_TOURN_UI_ROUND = 0x1000015C,        // {tournament id, round index}
    MSN_TOURN_UI_NOTICE = 0x1000013B,       // {text, kind, tournament id, remaining seconds}
    MSN_OBSERVE_REQUEST_MS = 15000,         // a list request within this time only re-announces
    MSN_TOURN_SELECT_MIN_MS = 2000,         // a round asked again sooner is refused
    MSN_TOURN_SELECT_STALE_MS = 60000,      // a round asked later goes with value 0
    MSN_TOURN_MAX_ID = 0xFFFF,              // tournament ids above are refused
    MSN_TOURN_VALUES = 22,                  // of message 375, without its fifth
    MSN_MATCH_VALUES = 20,                  // of message 382
};

// An observable game (the public part).
struct MsnObserveParticipant {
    uint32_t secondByte;
    uint32_t bit0, bit1;
    uint32_t bytes[5];
    uint32_t value16;
    uint32_t lastByte;
    const wchar_t* name;
};
struct MsnObservedGame {
    uint32_t gameKey;
    uint32_t values[5];
    uint32_t participantCount;          // 0..2
    MsnObserveParticipant participants[2];
};

// A match of a tournament round: message 382's values in order (the texts'
// slots 0), its texts, and its place in the filing order (1, 2, ...).
struct MsnTournMatch {
    int32_t values[MSN_MATCH_VALUES];   // value 4 is -1 for 0xFFFF and above
    wchar_t text1[32];
    wchar_t text2[5];
    uint32_t sequence;
};

// A tournament: message 375's values in order without the fifth (elapsed
// seconds), the twentieth and twenty-first trading places.
struct MsnTournament {
    uint32_t values[MSN_TOURN_VALUES];
    uint64_t startTime;                 // TimeGetSeconds at receipt minus the elapsed seconds
};

// Message value n (1-based, as the message numbers them; not 5) of a
// tournament.
uint32_t MissionCliTournValue(const MsnTournament* tourn, unsigned n);

// What the tournament window reads of a tournament, by message value:
// 2 (u8) the type, 3 (u32) the name text, 4 (u32) the name format (100298
// none); 6 and 7 (u32) the second and third time as seconds after the
// start time (as value 8 counts to the next event), so that all three are
// seconds since 2001-01-01 like the start time; 9 (u8) the period, 10 (u8)
// the ticket type; 11 and 13 (u8) the two numbers; 14-18 (u16) the limit,
// the progress, the instance count, the ticket count and the count shown
// with its own text.  The small counters take the u16 values, type,
// period and ticket type the u8 ones; 12, 19-23 are not shown.
uint32_t MissionCliTournGetType(const MsnTournament* tourn);
uint32_t MissionCliTournGetNameText(const MsnTournament* tourn);
uint32_t MissionCliTournGetNameFormat(const MsnTournament* tourn);
uint64_t MissionCliTournGetSecondTime(const MsnTournament* tourn);
uint64_t MissionCliTournGetThirdTime(const MsnTournament* tourn);
uint32_t MissionCliTournGetPeriod(const MsnTournament* tourn);
uint32_t MissionCliTournGetTicketType(const MsnTournament* tourn);
uint32_t MissionCliTournGetNumber(const MsnTournament* tourn, unsigned which);  // 0: value 11, 1: value 13
uint32_t MissionCliTournGetLimit(const MsnTournament* tourn);
uint32_t MissionCliTournGetProgress(const MsnTournament* tourn);
uint32_t MissionCliTournGetInstanceCount(const MsnTournament* tourn);
uint32_t MissionCliTournGetTicketCount(const MsnTournament* tourn);
uint32_t MissionCliTournGetCount(const MsnTournament* tourn);

// What the party view reads of a party (a match record, message 382's
// values by index from 0): 0 (u16) the party's number; texts 1 and 2 the
// name and the second name; 3 (u16) the opponent's index (-1 none);
// 4-9 (u8 x 4, u16, u16) value set A and 10-15 (the same types) value set
// B, first to sixth; 16 (u32) the count; 17 (u32) the flag; 19 (u8) the
// status code; 18 is not shown.
enum : unsigned { MSN_TOURN_PARTY_VALUES = 6 };
uint32_t MissionCliTournPartyGetNumber(const MsnTournMatch* party);
int32_t MissionCliTournPartyGetOpponent(const MsnTournMatch* party);
// Value n (0-5) of set A (b false) or B.
uint32_t MissionCliTournPartyGetValue(const MsnTournMatch* party, bool b, unsigned n);
uint32_t MissionCliTournPartyGetCount(const MsnTournMatch* party);
uint32_t MissionCliTournPartyGetFlag(const MsnTournMatch* party);
uint32_t MissionCliTournPartyGetStatusCode(const MsnTournMatch* party);

// Observing.
void MissionCliRequestObserveList();
unsigned MissionCliGetObserveCount();
const MsnObservedGame* MissionCliGetObserveEntry(unsigned index);
const MsnObservedGame* MissionCliFindObservedGame(uint32_t gameKey);
void MissionCliSendObserve(uint32_t gameKey);

// Tournaments (the current table; MissionCliGetTourn, MissionCliGetTournType
// and MissionCliUpdateTournamentNotice are in missioncli.h).
const MsnTournament* MissionCliEnumTournaments(unsigned* cursor);
unsigned MissionCliGetTournamentCount();
const MsnTournMatch* MissionCliGetTournamentEntry(unsigned id, unsigned round, unsigned n);
unsigned MissionCliGetTournamentValue(unsigned id, unsigned round);
// The instance the player's party appears in: the type field of the first
// entry (message 379) whose key is the tournament, 0 without one or when
// it is beyond the tournament's instance count (logged).
unsigned MissionCliGetTournInstance(unsigned id);
// Asks for a round's matches (158); a request within 2000 ms of the last is
// refused and answers the milliseconds since, else 0.
unsigned MissionCliSelectTournament(unsigned id, unsigned round);

// Frees the lists (the context's resets and destruction).
void MsnObserveClear(MissionClientContext* context);
void MsnTournClear(MissionClientContext* context);
