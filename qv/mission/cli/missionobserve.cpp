// Observable games and automated tournaments.  Their state hangs off the
// mission context: observeTable.data holds the observe state, tournament.data
// the tournament state (each created on first use, freed by the resets).
//
// Server data never reaches an assertion here: a tournament that is not
// there, a batch begun twice or ended without beginning, and tournament ids
// above MSN_TOURN_MAX_ID are logged and the message ignored.
#include "qv/mission/cli/missionobserve.h"

#include <string>
#include <string.h>
#include <vector>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgreader.h"
#include "qv/const/constmission.h"
#include "qv/const/constobserve.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/party/cli/partycli.h"

namespace {

enum : unsigned {
    MSG_OBSERVE = 149,
    MSG_OBSERVE_LIST = 151,
    MSG_TOURN_ROUND = 158,
    NOTICE_SHOWN = 0x2,
    // Bit n admits entry value n: value 4 gives 0x10, which is in the mask, while value 5 gives
    // 0x20, which is not.
    NOTICE_VALUE_MASK = 0x1FD2,         // entry values 1, 4, 6-12
    TEXT_NOTICE_ENTERED = 63053,
    TEXT_NOTICE_READY = 59885,
    TEXT_NOTICE_WAITING = 61782,
    TEXT_NOTICE_RUNNING = 59901,
    TEXT_NOTICE_SOON = 59884,
};

// The participants' name pointers in game point into names of the same record. A copied or moved
// record would carry pointers into the old one, so records live on the heap and the lists hold
// only pointers.
struct ObservedRecord {
    MsnObservedGame game;
    std::wstring names[2];
};

// Owns the records of both lists. Message 419 appends to pending, and message 420 puts pending in
// the place of visible, so the interface never sees a half-received list.
struct ObserveState {
    std::vector<ObservedRecord*> visible;
    std::vector<ObservedRecord*> pending;
};

struct Round {
    uint32_t time;                      // TimeGetMs of the last request or update
    // Last value given by message 383, sent back in the next request for this round while it is
    // still recent enough.
    uint32_t value;
    std::vector<MsnTournMatch*> matches;
};

// rounds is indexed by round number and may hold null for a round that has not arrived, so test
// each slot before use.
struct Tourn {
    MsnTournament record;
    std::vector<Round*> rounds;
};

// byId is indexed by tournament id, with null for ids not present; count is the number of non-null
// slots. Code that fills or empties a slot has to adjust count itself.
struct TournTable {
    std::vector<Tourn*> byId;
    unsigned count = 0;
};

// An entry is tied to a tournament by key, the tournament's id. Nothing keeps keys unique, and
// lookups take the earliest entry of a key.
struct Entry {
    uint32_t key, type, value;
    wchar_t name[32];
};

// Keeps two tables so that a batch can be received while the interface still reads the old one.
// Messages write to tables[target], the interface reads tables[current]. Outside a batch both
// indexes are equal, so single changes show at once. entries and pendingMatches exist once and are
// shared by both phases.
struct TournState {
    TournTable tables[2];
    unsigned current = 0, target = 0;
    uint32_t flags = 0;
    std::vector<Entry> entries;
    // Matches from message 382 wait here, owned by this list, until message 383 names the round
    // they belong to.
    std::vector<MsnTournMatch*> pendingMatches;
    bool IsBatching() const { return current != target; }
};

MissionClientContext* Ctx() {
    return MissionCliGetContext();
}

// Creates the state on first use, so the result is always usable. Message handlers pass the
// context they were given; without one the current context is taken.
ObserveState& Observe(MissionClientContext* c = nullptr) {
    c = c ? c : Ctx();
    if (!c->observeTable.data)
        c->observeTable.data = new ObserveState();
    return *static_cast<ObserveState*>(c->observeTable.data);
}

TournState& Tourns(MissionClientContext* c = nullptr) {
    c = c ? c : Ctx();
    if (!c->tournament.data)
        c->tournament.data = new TournState();
    return *static_cast<TournState*>(c->tournament.data);
}

void Broadcast(unsigned msgId, const void* record) {
    FrameBroadcastMessage(msgId, reinterpret_cast<uintptr_t>(record), 0);
}

// May return null, after logging; each caller then skips its send.
MsgConn* GameConn(unsigned msgId) {
    MsgConn* conn = GcGetGameConn();
    if (!conn)
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: game message %u not sent: no game connection", msgId);
    return conn;
}

void FreeObserved(std::vector<ObservedRecord*>& records) {
    for (ObservedRecord* record : records)
        delete record;
    records.clear();
}

void FreeMatches(std::vector<MsnTournMatch*>& matches) {
    for (MsnTournMatch* match : matches)
        delete match;
    matches.clear();
}

// Checks for null before touching the matches, because round slots can be empty.
void FreeRounds(Tourn* tourn) {
    for (Round* round : tourn->rounds) {
        if (round)
            FreeMatches(round->matches);
        delete round;
    }
    tourn->rounds.clear();
}

// Leaves the table slot pointing at freed memory: a caller that keeps the table must overwrite the
// slot and correct count right after.
void FreeTourn(Tourn* tourn) {
    if (!tourn)
        return;
    FreeRounds(tourn);
    delete tourn;
}

void EmptyTable(TournTable& table) {
    for (Tourn* tourn : table.byId)
        FreeTourn(tourn);
    table.byId.clear();
    table.count = 0;
}

// An id beyond the table and an empty slot both give null, so callers need no range check of their
// own.
Tourn* FindIn(TournTable& table, unsigned id) {
    return id < table.byId.size() ? table.byId[id] : nullptr;
}

// Removes the first entry of a key (and of a type, when non-zero).
bool RemoveEntry(TournState& s, uint32_t key, uint32_t type) {
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].key == key && (!type || s.entries[i].type == type)) {
            s.entries.erase(s.entries.begin() + (long)i);
            return true;
        }
    }
    return false;
}

// The pointer leads into the entries vector and is good only until an entry is added or removed.
const Entry* FirstEntry(const TournState& s, uint32_t key) {
    for (const Entry& e : s.entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

// Stays silent during a batch, since the table being changed is not yet the one the interface
// reads; message 374 announces the finished table instead.
void TableChanged(const TournState& s) {
    if (!s.IsBatching())
        Broadcast(MSN_TOURN_UI_TABLE, nullptr);
}

// The id becomes a vector index, so this limit also bounds how far StoreTourn can grow the table.
// The message's first word is its own number, used here for the log.
bool KnownId(const void* msg, unsigned id) {
    if (id <= MSN_TOURN_MAX_ID)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "MissionCli: message %u names tournament %u, above %u", *(const uint32_t*)msg, id,
           (unsigned)MSN_TOURN_MAX_ID);
    return false;
}

// Looks in the table being written, which in a batch is the new one: a tournament known only to
// the interface's table counts as unknown here.
Tourn* TargetTourn(const void* msg, TournState& s, unsigned id) {
    Tourn* tourn = KnownId(msg, id) ? FindIn(s.tables[s.target], id) : nullptr;
    if (!tourn)
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: message %u names tournament %u, which is unknown",
               *(const uint32_t*)msg, id);
    return tourn;
}

// Messages 375 and 378: the ticket type (value 10) and value 20 (the
// record's word 19, which the battle guide shows as a ticket kind) each name
// a row of the ticket table, whose names the windows show; false (logged)
// when either does not.
bool TicketKnown(const void* msg) {
    // Uses a reader of its own, starting again at value 1, so a caller's reader keeps its place.
    // v[0] stays unused to let the index equal the value number.
    MsgReader r(msg);
    uint32_t v[21] = {};
    for (unsigned n = 1; n <= 20; ++n)
        v[n] = r.U32();
    if (v[10] < TOURNAMENT_TICKETS && v[20] < TOURNAMENT_TICKETS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "MissionCli: message %u: tournament %u with ticket type %u (value 20: %u) refused",
           *(const uint32_t*)msg, v[1], v[10], v[20]);
    return false;
}

// Messages 375 and 378: the tournament stored in the target table.
void StoreTourn(const void* msg, TournState& s) {
    MsgReader r(msg);
    uint32_t v[24] = {};
    for (unsigned n = 1; n <= 23; ++n)
        v[n] = r.U32();
    // Both checks come before any allocation or change to the table, so a refused message leaves
    // it untouched.
    if (!KnownId(msg, v[1]) || !TicketKnown(msg))
        return;
    Tourn* tourn = new Tourn();
    unsigned k = 0;
    // Packs 23 values into 22 words: value 5 is left out, so later values move down one place, and
    // values 20 and 21 change places. Value 4 lands in word 3, value 6 in word 4, value 21 in word
    // 18, value 20 in word 19 and value 23 in word 21. MissionCliTournValue undoes exactly this,
    // so the two must change together.
    for (unsigned n = 1; n <= 23; ++n) {
        if (n == 5)
            continue;
        tourn->record.values[k++] = n == 20 ? v[21] : n == 21 ? v[20] : v[n];
    }
    // Value 5 is an age in seconds, turned here into a fixed time on the local clock. With the
    // clock at 1000 and an age of 60, startTime is 940. The record's other times are offsets from
    // it.
    tourn->record.startTime = TimeGetSeconds() - v[5];
    TournTable& table = s.tables[s.target];
    if (table.byId.size() <= v[1])
        table.byId.resize(v[1] + 1, nullptr);
    // Replacing a tournament frees its rounds with it and leaves count alone; only a slot that was
    // empty adds one.
    if (table.byId[v[1]])
        FreeTourn(table.byId[v[1]]);
    else
        ++table.count;
    table.byId[v[1]] = tourn;
    TableChanged(s);
    MissionCliUpdateTournamentNotice();
}

}  // namespace

// Takes the message's value number, from 1 to 23, and finds its word in the packed record. Value 5
// gives 0 because it is kept only as startTime, and so do a null record and numbers out of range.
uint32_t MissionCliTournValue(const MsnTournament* tourn, unsigned n) {
    if (!tourn || n < 1 || n == 5 || n > 23)
        return 0;
    // Skips the gap left by value 5: n = 4 reads word 3 and n = 6 reads word 4.
    unsigned index = n < 5 ? n - 1 : n - 2;
    if (n == 20 || n == 21)
        index = n == 20 ? 19 : 18;      // the two trade places
    return tourn->values[index];
}

uint32_t MissionCliTournGetType(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 2);
}
uint32_t MissionCliTournGetNameText(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 3);
}
uint32_t MissionCliTournGetNameFormat(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 4);
}
// Value 6 is an offset from startTime, so the sum is an absolute time in seconds; 0 stands for no
// record.
uint64_t MissionCliTournGetSecondTime(const MsnTournament* tourn) {
    return tourn ? tourn->startTime + MissionCliTournValue(tourn, 6) : 0;
}
uint64_t MissionCliTournGetThirdTime(const MsnTournament* tourn) {
    return tourn ? tourn->startTime + MissionCliTournValue(tourn, 7) : 0;
}
uint32_t MissionCliTournGetPeriod(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 9);
}
uint32_t MissionCliTournGetTicketType(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 10);
}
// Any non-zero which selects value 13, zero selects value 11.
uint32_t MissionCliTournGetNumber(const MsnTournament* tourn, unsigned which) {
    return MissionCliTournValue(tourn, which ? 13 : 11);
}
uint32_t MissionCliTournGetLimit(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 14);
}
uint32_t MissionCliTournGetProgress(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 15);
}
uint32_t MissionCliTournGetInstanceCount(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 16);
}
uint32_t MissionCliTournGetTicketCount(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 17);
}
uint32_t MissionCliTournGetCount(const MsnTournament* tourn) {
    return MissionCliTournValue(tourn, 18);
}

uint32_t MissionCliTournPartyGetNumber(const MsnTournMatch* party) {
    return party ? (uint32_t)party->values[0] : 0;
}
// -1 means no opponent: it is the answer for a null record and also what message 382 stores for
// 0xFFFF and above.
int32_t MissionCliTournPartyGetOpponent(const MsnTournMatch* party) {
    return party ? party->values[3] : -1;
}
// Two blocks of equal layout begin at words 4 and 10, and b picks the second: b true with n = 2
// reads word 12.
uint32_t MissionCliTournPartyGetValue(const MsnTournMatch* party, bool b, unsigned n) {
    if (!party || n >= MSN_TOURN_PARTY_VALUES)
        return 0;
    return (uint32_t)party->values[(b ? 10 : 4) + n];
}
uint32_t MissionCliTournPartyGetCount(const MsnTournMatch* party) {
    return party ? (uint32_t)party->values[16] : 0;
}
uint32_t MissionCliTournPartyGetFlag(const MsnTournMatch* party) {
    return party ? (uint32_t)party->values[17] : 0;
}
uint32_t MissionCliTournPartyGetStatusCode(const MsnTournMatch* party) {
    return party ? (uint32_t)party->values[19] : 0;
}

// ---- observing ----

int MissionCliRecv419(const void* msg, void* user) {
    MissionClientContext* c = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    ObservedRecord* record = new ObservedRecord();
    MsnObservedGame& game = record->game;
    game.gameKey = r.U32();
    for (uint32_t& value : game.values)
        value = r.U32();
    const uint32_t count = r.U32();
    // The count from the server is cut to 2, the size of the names array, since it bounds the
    // loops and indexes that follow.
    game.participantCount = count < 2 ? count : 2;
    // Both participant blocks are read whatever the count says, so the reader goes through the
    // whole message; a block beyond the count is read and dropped.
    for (unsigned i = 0; i < 2; ++i) {
        const uint32_t first = r.U32();
        MsnObserveParticipant p = {};
        p.secondByte = r.U32();
        p.bit0 = first & 1;
        p.bit1 = (first >> 1) & 1;
        for (uint32_t& b : p.bytes)
            b = r.U32();
        p.value16 = r.U32();
        p.lastByte = r.U32();
        const wchar_t* name = r.Str(48);
        if (i < game.participantCount) {
            // The length is bounded to 47 characters, so the copy does not depend on a terminator
            // within them.
            record->names[i].assign(name, wcsnlen(name, 47));
            game.participants[i] = p;
        }
    }
    // Pointers are taken only once the names are final, because assigning to a string may move its
    // characters.
    for (unsigned i = 0; i < game.participantCount; ++i)
        game.participants[i].name = record->names[i].c_str();
    Observe(c).pending.push_back(record);
    return 1;
}

// Publishes what has gathered since the last 420. The old records are freed first, so pointers
// obtained from MissionCliGetObserveEntry or MissionCliFindObservedGame end here. The swap then
// leaves pending empty for the next list; with nothing pending, the visible list becomes empty.
int MissionCliRecv420(const void* msg, void* user) {
    MissionClientContext* c = MissionCliMsgBegin(msg, user);
    ObserveState& s = Observe(c);
    FreeObserved(s.visible);
    s.visible.swap(s.pending);
    Broadcast(MSN_OBSERVE_UI_LIST, nullptr);
    return 1;
}

void MissionCliRequestObserveList() {
    MissionClientContext* c = Ctx();
    const unsigned now = TimeGetMs();
    // Within the waiting time no request goes out, but the list event is still sent, so the
    // interface refreshes from the list at hand. The unsigned subtraction stays right when the
    // millisecond clock wraps: now = 5 less a last time of 0xFFFFFFFB is 10.
    if (c->lastObserveRequest && now - c->lastObserveRequest < MSN_OBSERVE_REQUEST_MS) {
        Broadcast(MSN_OBSERVE_UI_LIST, nullptr);
        return;
    }
    // Zero means that no request was made yet, so a clock reading of exactly 0 is stored as 1.
    c->lastObserveRequest = now ? now : 1;
    const uint32_t record[1] = {MSG_OBSERVE_LIST};
    if (MsgConn* conn = GameConn(MSG_OBSERVE_LIST))
        MsgConnSendPacked(conn, sizeof(record), record);
}

unsigned MissionCliGetObserveCount() {
    return (unsigned)Observe().visible.size();
}

// The pointer is owned by the visible list and lasts until the next message 420 or
// MsnObserveClear.
const MsnObservedGame* MissionCliGetObserveEntry(unsigned index) {
    const ObserveState& s = Observe();
    return index < s.visible.size() ? &s.visible[index]->game : nullptr;
}

const MsnObservedGame* MissionCliFindObservedGame(uint32_t gameKey) {
    for (const ObservedRecord* record : Observe().visible)
        if (record->game.gameKey == gameKey)
            return &record->game;
    return nullptr;
}

// The key must belong to a game in the visible list; any other asserts and sends nothing.
void MissionCliSendObserve(uint32_t gameKey) {
    if (!MissionCliFindObservedGame(gameKey)) {
        AssertFail("context->observeTable.Find(gameKey)", __FILE__, __LINE__);
        return;
    }
    const uint32_t record[2] = {MSG_OBSERVE, gameKey};
    if (MsgConn* conn = GameConn(MSG_OBSERVE))
        MsgConnSendPacked(conn, sizeof(record), record);
}

void MsnObserveClear(MissionClientContext* context) {
    // Reads the field directly instead of through Observe, which would create a state just to free
    // it. The memset afterwards makes the pointer null, so the next use starts afresh.
    ObserveState* s = static_cast<ObserveState*>(context->observeTable.data);
    if (s) {
        FreeObserved(s->visible);
        FreeObserved(s->pending);
        delete s;
    }
    memset(&context->observeTable, 0, sizeof(context->observeTable));
}

// ---- tournaments: messages ----

int MissionCliRecv373(const void* msg, void* user) {
    // Turning target to the other table is what starts the batch: with current 0 it becomes 1, and
    // IsBatching holds until message 374. The interface goes on reading the old table, but entries
    // has no second copy and is emptied at once.
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    if (s.IsBatching()) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: a tournament batch begins inside another (!IsBatching())");
        return 1;
    }
    s.target = 1 - s.current;
    EmptyTable(s.tables[s.target]);
    s.entries.clear();
    return 1;
}

// Makes the new table current. Records of the old table are freed here, so pointers the interface
// took from it must be fetched again on the events below. The notice comes after the switch
// because it does nothing while a batch runs.
int MissionCliRecv374(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    if (!s.IsBatching()) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: a tournament batch ends without beginning (IsBatching())");
        return 1;
    }
    EmptyTable(s.tables[s.current]);
    s.current = s.target;
    Broadcast(MSN_TOURN_UI_ENTRIES, nullptr);
    Broadcast(MSN_TOURN_UI_TABLE, nullptr);
    MissionCliUpdateTournamentNotice();
    return 1;
}

int MissionCliRecv375(const void* msg, void* user) {
    StoreTourn(msg, Tourns(MissionCliMsgBegin(msg, user)));
    return 1;
}

int MissionCliRecv376(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    MsgReader r(msg);
    const uint32_t id = r.U32();
    // The entry goes even when the tournament itself turns out to be unknown.
    RemoveEntry(s, id, 0);
    Tourn* tourn = TargetTourn(msg, s, id);
    if (!tourn)
        return 1;
    // Freeing, clearing the slot and lowering count belong together; otherwise the enumeration
    // would hand out a freed record.
    FreeTourn(tourn);
    s.tables[s.target].byId[id] = nullptr;
    --s.tables[s.target].count;
    TableChanged(s);
    return 1;
}

// Drops the rounds and the first entry of the tournament but keeps its record in the table.
int MissionCliRecv377(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    MsgReader r(msg);
    const uint32_t id = r.U32();
    Tourn* tourn = TargetTourn(msg, s, id);
    if (!tourn)
        return 1;
    FreeRounds(tourn);
    RemoveEntry(s, id, 0);
    TableChanged(s);
    MissionCliUpdateTournamentNotice();
    return 1;
}

int MissionCliRecv378(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    MsgReader r(msg);
    const uint32_t id = r.U32();
    Tourn* tourn = TargetTourn(msg, s, id);
    // A refused replacement leaves the tournament as it was.
    if (!tourn || !TicketKnown(msg))
        return 1;
    // The slot is emptied and count lowered first, so that StoreTourn sees a free slot and adds
    // the one back. The rounds are not carried over to the new record.
    FreeTourn(tourn);
    s.tables[s.target].byId[id] = nullptr;
    --s.tables[s.target].count;
    StoreTourn(msg, s);
    return 1;
}

// Messages 379 and 381: an entry's fields.
static void ReadEntry(const void* msg, Entry* e) {
    MsgReader r(msg);
    e->key = r.U32();
    e->type = r.U32();
    e->value = r.U32();
    // At most 31 characters are copied into the zeroed 32, so the name always ends in a null even
    // when wcsncpy fills its limit.
    memset(e->name, 0, sizeof(e->name));
    wcsncpy(e->name, r.Str(64), 31);
}

// Appends without looking for the same key, so an older entry of that key stays the one lookups
// find.
int MissionCliRecv379(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    Entry e;
    ReadEntry(msg, &e);
    s.entries.push_back(e);
    Broadcast(MSN_TOURN_UI_ENTRIES, nullptr);
    MissionCliUpdateTournamentNotice();
    return 1;
}

int MissionCliRecv380(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    MsgReader r(msg);
    const uint32_t key = r.U32();
    // The key was read in a statement of its own, so it surely comes before the type in the
    // message. A type of 0 removes the first entry of the key whatever its type; when nothing
    // matches, no event is sent.
    if (RemoveEntry(s, key, r.U32())) {
        Broadcast(MSN_TOURN_UI_ENTRIES, nullptr);
        MissionCliUpdateTournamentNotice();
    }
    return 1;
}

int MissionCliRecv381(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    Entry in;
    ReadEntry(msg, &in);
    // Only the first entry of the key is replaced, as a whole. An unknown key adds nothing, though
    // the events below are sent all the same.
    for (Entry& e : s.entries) {
        if (e.key == in.key) {
            e = in;
            break;
        }
    }
    Broadcast(MSN_TOURN_UI_ENTRIES, nullptr);
    MissionCliUpdateTournamentNotice();
    return 1;
}

int MissionCliRecv382(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    MsgReader r(msg);
    MsnTournMatch* match = new MsnTournMatch();
    // i follows the order of the fields in the message. Fields 1 and 2 are strings with places of
    // their own, so values[1] and values[2] are not filled from it, and the accessors' word
    // numbers match the field numbers.
    for (unsigned i = 0; i < MSN_MATCH_VALUES; ++i) {
        if (i == 1) {
            wcsncpy(match->text1, r.Str(64), 31);
        } else if (i == 2) {
            wcsncpy(match->text2, r.Str(6), 4);
        } else {
            const uint32_t value = r.U32();
            // 65534 is kept as it is, while 65535 and above become -1, for no opponent.
            match->values[i] = i == 3 && value >= 0xFFFF ? -1 : (int32_t)value;
        }
    }
    s.pendingMatches.push_back(match);
    return 1;
}

int MissionCliRecv383(const void* msg, void* user) {
    TournState& s = Tourns(MissionCliMsgBegin(msg, user));
    MsgReader r(msg);
    const uint32_t id = r.U32();
    const uint32_t roundIndex = r.U32();
    const uint32_t value = r.U32();
    Tourn* tourn = KnownId(msg, id) ? FindIn(s.tables[s.target], id) : nullptr;
    if (!tourn) {
        // Without this the orphaned matches would be counted into the next round that message 383
        // completes.
        FreeMatches(s.pendingMatches);
        return 1;
    }
    if (tourn->rounds.size() <= roundIndex)
        tourn->rounds.resize(roundIndex + 1, nullptr);
    // A reference to the slot, so that a round created below is stored in the table itself.
    Round*& round = tourn->rounds[roundIndex];
    if (!round)
        round = new Round();
    round->time = TimeGetMs();
    round->value = value;
    // The round's old matches are freed before the swap, which therefore hands an empty list back
    // to pendingMatches.
    FreeMatches(round->matches);
    round->matches.swap(s.pendingMatches);
    // Numbers the matches from 1 in the order they arrived.
    uint32_t sequence = 0;
    for (MsnTournMatch* match : round->matches)
        match->sequence = ++sequence;
    const uint32_t record[2] = {id, roundIndex};
    Broadcast(MSN_TOURN_UI_ROUND, record);
    return 1;
}

// ---- tournaments: interfaces ----

const void* MissionCliGetTourn(unsigned key) {
    TournState& s = Tourns();
    Tourn* tourn = FindIn(s.tables[s.current], key);
    return tourn ? &tourn->record : nullptr;
}

// Start with *cursor at 0 and repeat until null. Ids come in ascending order, and the cursor holds
// the next index to look at: with ids 2 and 5 the calls leave 3, then 6, then return null. The
// table must not change between calls if nothing is to be missed.
const MsnTournament* MissionCliEnumTournaments(unsigned* cursor) {
    TournState& s = Tourns();
    const TournTable& table = s.tables[s.current];
    for (unsigned i = *cursor; i < table.byId.size(); ++i) {
        if (table.byId[i]) {
            *cursor = i + 1;
            return &table.byId[i]->record;
        }
    }
    *cursor = (unsigned)table.byId.size();
    return nullptr;
}

unsigned MissionCliGetTournamentCount() {
    TournState& s = Tourns();
    return s.tables[s.current].count;
}

unsigned MissionCliGetTournType(unsigned key) {
    const Entry* e = FirstEntry(Tourns(), key);
    return e ? e->type : 0;
}

// Covers all the misses at once: unknown tournament, round number beyond the list and round not
// yet received give null.
static Round* CurrentRound(unsigned id, unsigned roundIndex) {
    TournState& s = Tourns();
    Tourn* tourn = FindIn(s.tables[s.current], id);
    return tourn && roundIndex < tourn->rounds.size() ? tourn->rounds[roundIndex] : nullptr;
}

// The match is freed when message 383 renews its round or the tournament goes, so the pointer
// should not be kept.
const MsnTournMatch* MissionCliGetTournamentEntry(unsigned id, unsigned roundIndex, unsigned n) {
    Round* round = CurrentRound(id, roundIndex);
    return round && n < round->matches.size() ? round->matches[n] : nullptr;
}

// The value is the number of matches in the round, 0 when the round is not there.
unsigned MissionCliGetTournamentValue(unsigned id, unsigned roundIndex) {
    Round* round = CurrentRound(id, roundIndex);
    return round ? (unsigned)round->matches.size() : 0;
}

unsigned MissionCliGetTournInstance(unsigned id) {
    TournState& s = Tourns();
    const Entry* e = FirstEntry(s, id);
    if (!e)
        return 0;
    const Tourn* tourn = FindIn(s.tables[s.current], id);
    const uint32_t count = tourn ? MissionCliTournGetInstanceCount(&tourn->record) : 0;
    // The entry's type serves as an instance number counted from 1: with 3 instances, 3 passes and
    // 4 gives 0. A tournament missing from the current table counts as having none, so any type
    // above 0 is turned down.
    if (e->type > count) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: tournament %u entry names instance %u of %u", id, e->type, count);
        return 0;
    }
    return e->type;
}

// Asks the server for a round of a known tournament. A non-zero result is the milliseconds since
// the last request or update, meaning it was too soon and nothing was sent. A round not yet
// received has no time to test and is asked for with value 0.
unsigned MissionCliSelectTournament(unsigned id, unsigned roundIndex) {
    TournState& s = Tourns();
    if (!FindIn(s.tables[s.current], id))
        return 0;
    Round* round = CurrentRound(id, roundIndex);
    const unsigned now = TimeGetMs();
    uint32_t value = 0;
    if (round) {
        const unsigned elapsed = now - round->time;
        if (elapsed < MSN_TOURN_SELECT_MIN_MS)
            return elapsed;
        // A round past the stale limit sends 0 instead of its remembered value.
        value = elapsed > MSN_TOURN_SELECT_STALE_MS ? 0 : round->value;
        round->time = now;
    }
    const uint32_t record[4] = {MSG_TOURN_ROUND, id, roundIndex, value};
    if (MsgConn* conn = GameConn(MSG_TOURN_ROUND))
        MsgConnSendPacked(conn, sizeof(record), record);
    return 0;
}

// Chooses one notice among the tournaments that have an entry: the one whose due time is nearest.
// It is run again after changes to entries or tables, and the whole choice is made anew each time.
void MissionCliUpdateTournamentNotice() {
    MissionClientContext* c = Ctx();
    TournState& s = Tourns(c);
    const TournTable& table = s.tables[s.current];
    const uint32_t missionId = MissionCliGetMissionId();
    const ConstMission* mission = missionId < MISSIONS ? ConstMissionGet(missionId) : nullptr;
    const uint32_t type = mission ? mission->type : 0;
    // During a batch the entries already belong to the new set while the current table is still
    // the old one, so matching them would mix the two.
    if (s.IsBatching() || !table.count || (type != 4 && type != 15))
        return;
    const wchar_t* text = nullptr;
    std::wstring chosen;
    uint32_t kind = 0, chosenId = 0, best = 0xFFFFFFFFu;
    const uint64_t now = TimeGetSeconds();
    for (const Tourn* tourn : table.byId) {
        if (!tourn)
            continue;
        const MsnTournament* t = &tourn->record;
        const uint32_t id = MissionCliTournValue(t, 1);
        const Entry* e = FirstEntry(s, id);
        if (!e)
            continue;
        const uint32_t tournKind = MissionCliTournValue(t, 2);
        // Kind 1 is shown only in missions of type 4 and kind 0 only in type 15; other kinds pass
        // in both.
        if ((tournKind == 1 && type != 4) || (tournKind == 0 && type != 15))
            continue;
        // With startTime 940, value 8 of 90 and a clock of 1000, due is 1030 and 30 seconds
        // remain. A due time already past counts as 0, as the unsigned difference would otherwise
        // become huge.
        const uint64_t due = t->startTime + MissionCliTournValue(t, 8);
        const uint32_t remaining = due > now ? (uint32_t)(due - now) : 0;
        // On a tie the lower table index stays, because only a smaller remaining time replaces the
        // choice. The test against 32 has to precede the shift, which is undefined for a 32-bit
        // value from 32 up.
        if (remaining >= best || e->value >= 32 || !((1u << e->value) & NOTICE_VALUE_MASK))
            continue;
        const wchar_t* name = TextEncodeId(MissionCliTournValue(t, 3));
        const ConstTournamentRecord typeRecord = {tournKind,
                                                  {MissionCliTournValue(t, 11), MissionCliTournValue(t, 13)}};
        // A null name becomes an empty string, since a wstring must not be built from null. Both
        // strings live until the end of this pass, which keeps the c_str pointers passed below
        // valid.
        const std::wstring nameText = name ? name : L"";
        const std::wstring typeText = ConstTournamentGetTypeText(&typeRecord);
        const wchar_t* made = nullptr;
        uint32_t madeKind = 4;
        // Value 23 selects the wording; any value but 1, 2 and 3 yields no text.
        switch (MissionCliTournValue(t, 23)) {
            case 2: {
                unsigned textId = TEXT_NOTICE_ENTERED;
                if (e->value != 1) {
                    if (PartyCliTestStateWord()) {
                        textId = TEXT_NOTICE_READY;
                        // In the ready case kind 6 needs both party tests to hold, otherwise it
                        // stays 4; the waiting case has kind 5.
                        madeKind = PartyCliTestClientWord() && PartyCliGetFlagBit7() ? 6 : 4;
                    } else {
                        textId = TEXT_NOTICE_WAITING;
                        madeKind = 5;
                    }
                }
                made = TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_NUM1, MissionCliTournValue(t, 11),
                                        (unsigned)TEXT_PARAM_NUM1 + 1, MissionCliTournValue(t, 13),
                                        (unsigned)TEXT_PARAM_CODED1, nameText.c_str(), (unsigned)TEXT_PARAM_STR1 + 1,
                                        e->name, (unsigned)TEXT_PARAM_CODED1 + 2, typeText.c_str(), 0u);
                break;
            }
            case 3:
                made = TextEncodeIdArgs(TEXT_NOTICE_RUNNING, (unsigned)TEXT_PARAM_CODED1, nameText.c_str(),
                                        (unsigned)TEXT_PARAM_CODED1 + 2, typeText.c_str(), (unsigned)TEXT_PARAM_NUM1,
                                        MissionCliTournValue(t, 11), (unsigned)TEXT_PARAM_NUM1 + 1,
                                        MissionCliTournValue(t, 13), 0u);
                break;
            case 1:
                made = TextEncodeIdArgs(TEXT_NOTICE_SOON, (unsigned)TEXT_PARAM_CODED1, nameText.c_str(), 0u);
                break;
            default:
                break;
        }
        // best has not been touched yet, so a tournament without a text cannot push out one that
        // has it.
        if (!made)
            continue;
        // Takes a copy, so the chosen text does not depend on the encoder's buffer while further
        // tournaments are encoded.
        chosen = made;
        kind = madeKind;
        chosenId = id;
        best = remaining;
    }
    if (!chosen.empty()) {
        text = chosen.c_str();
        // Carries the text, its kind, the tournament id and the seconds left. The text belongs to
        // the local string and ends with this call.
        const uintptr_t record[4] = {reinterpret_cast<uintptr_t>(text), kind, chosenId, best};
        s.flags |= NOTICE_SHOWN;
        Broadcast(MSN_TOURN_UI_NOTICE, record);
    } else if (s.flags & NOTICE_SHOWN) {
        // A record of zeros withdraws the notice. The flag makes this happen once, not on every
        // update that finds nothing to show.
        const uintptr_t record[4] = {0, 0, 0, 0};
        s.flags &= ~NOTICE_SHOWN;
        Broadcast(MSN_TOURN_UI_NOTICE, record);
    }
}

// Frees both tables, as a batch may be under way with records in each. Entries are plain values
// and go with the state itself; the cleared pointer lets Tourns build a new state later.
void MsnTournClear(MissionClientContext* context) {
    TournState* s = static_cast<TournState*>(context->tournament.data);
    if (s) {
        EmptyTable(s->tables[0]);
        EmptyTable(s->tables[1]);
        FreeMatches(s->pendingMatches);
        delete s;
    }
    memset(&context->tournament, 0, sizeof(context->tournament));
}
