// Game messages of the party client: the send and receive definitions and
// the handlers of the 52 messages the server sends (ids 440-492; 474 is the
// mission client's notice handler).
//
// Each handler reads its unpacked record, applies it to the party context
// and tells the interface through a global UI message; a party is named 0
// in them when it is the own party (0x10000112 excepted).  A party, member,
// battle or search entry the client does not know, a result code of 80 or
// more and a notice index of 8 or more are logged and the message ignored.
// Every handler returns 1: no party message drops the connection.
#include "qv/party/cli/partyclimsg.h"

#include <string.h>
#include <wchar.h>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgreader.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/comm/commcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/party/cli/partycli.h"

// Describes the wire layout of the party messages and applies the incoming ones to the client's
// party state. A static object at the end hands both tables to the message channel during
// start-up, and the channel then reaches the handlers through the receive table. The handlers
// defined here start with Begin, which runs the hook below and returns the shared party state,
// then take their fields from a MsgReader in the order of the matching definition. They check the
// ids, change the state and broadcast a UI message last, so that a listener finds the change
// already made. Some messages work in sequence: 472 and 473 bracket the reception of a party, 447
// and 448 a battle selection, and 443 fills the battle list quietly until 444 announces it.
static MsgDispatchProc s_recvHook;

// There is one hook at a time: a second call replaces the first, and null switches it off, because
// Begin tests the pointer before calling it.
void PartyCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend160[] = {160};
static const MsgFieldCmd kSend161[] = {161};
static const MsgFieldCmd kSend162[] = {162};
// The first element is the message id itself; the commands after it describe the fields in wire
// order. An id without fields therefore still has a definition of one element.
static const MsgFieldCmd kSend163[] = {163, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend164[] = {164, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend165[] = {165, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend166[] = {166, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend167[] = {167, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend168[] = {168, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend169[] = {169, MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend170[] = {170};
static const MsgFieldCmd kSend171[] = {171};
static const MsgFieldCmd kSend172[] = {172, MSG_DEF_INT(1), MSG_DEF_STRING(64)};
static const MsgFieldCmd kSend173[] = {173, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend174[] = {174, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend175[] = {175};
static const MsgFieldCmd kSend176[] = {176, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend177[] = {177, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend178[] = {178, MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_INT(2)};
static const MsgFieldCmd kSend179[] = {179};
static const MsgFieldCmd kSend180[] = {180, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend181[] = {181, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend182[] = {182, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend183[] = {183, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend184[] = {184, MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
// Six elements, the id and five fields. The DEF macro below derives that count from the array, so
// adding a field here needs no second edit in the table.
static const MsgFieldCmd kSend185[] = {
    185, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend186[] = {186, MSG_DEF_INT(1)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv440[] = {440, MSG_DEF_INT(2), MSG_DEF_INT(1)};
// ReadBattle reads this layout for both 441 and 443, so the two definitions have to stay
// identical, field for field.
static const MsgFieldCmd kRecv441[] = {
    441, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_INT(4), MSG_DEF_INT(1),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv442[] = {442};
static const MsgFieldCmd kRecv443[] = {
    443, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_INT(4), MSG_DEF_INT(1),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv444[] = {444};
static const MsgFieldCmd kRecv445[] = {445, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv446[] = {446, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv447[] = {447};
static const MsgFieldCmd kRecv448[] = {448};
// The length given here has to agree with the one the handler passes to r.Str, 122 in this case.
// Integers are read with r.U32 whatever width the definition gives them.
static const MsgFieldCmd kRecv449[] = {449, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv450[] = {450, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv451[] = {451, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv452[] = {452, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv453[] = {
    453, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_STRING(20), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv454[] = {454, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv455[] = {455, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv456[] = {
    456, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv457[] = {457, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv458[] = {458, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv459[] = {459, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv460[] = {460, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv461[] = {461, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv462[] = {462, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv463[] = {463, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv464[] = {464, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv465[] = {465, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv466[] = {466, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv467[] = {467, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv468[] = {468, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv469[] = {469, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv470[] = {470, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv471[] = {471, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv472[] = {472, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv473[] = {473, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv474[] = {474, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv475[] = {475};
static const MsgFieldCmd kRecv476[] = {476, MSG_DEF_INT(1)};
// Two bounded arrays, each with a count in front and room for 16 elements. Recv477 relies on that
// bound through LIST_MAX, so the two must change together.
static const MsgFieldCmd kRecv477[] = {
    477, MSG_DEF_COUNT(16, 1), MSG_DEF_VARBLOB, MSG_DEF_STRUCT(16), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv478[] = {478};
static const MsgFieldCmd kRecv479[] = {479, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv480[] = {480, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv481[] = {481, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv482[] = {482, MSG_DEF_INT(2), MSG_DEF_INT(2)};
// The longest definition: 13 fields after the id. Recv483 reads them strictly in this order into
// the search entry, so a field inserted here shifts what lands in the members after it.
static const MsgFieldCmd kRecv483[] = {
    483, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_STRING(20), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv484[] = {484, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv485[] = {485, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv486[] = {486, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv488[] = {488, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv489[] = {489, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv490[] = {490, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv491[] = {491, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv492[] = {492, MSG_DEF_INT(1)};

// ---- handlers ------------------------------------------------------------

namespace {

using PartyClient::Party;

// The braces show the words of the record that goes with a message. UI_BATTLES, UI_LEADER,
// UI_MARKED and UI_REDIRECT go out with a null record, so a listener has to look up the new state
// itself. The five UI_MEMBER_FLAG messages share the record {party, member}.
enum : unsigned {
    UI_OWN_PARTY = 0x10000112,          // {party id as received, leader flag}
    UI_BATTLES = 0x10000114,
    UI_BATTLE_RESULT = 0x10000115,      // {code, text}
    UI_SELECTION = 0x10000116,          // {1} opened, {0} closed
    UI_MODE = 0x10000118,               // {value}
    UI_HENCHMAN_REMOVED = 0x1000011A,   // {party, agent id}
    UI_HENCHMEN_CLEARED = 0x1000011B,   // {party}
    UI_HERO_REMOVED = 0x1000011D,       // {party, agent id, value, value C}
    UI_INCOMING_LISTED = 0x1000011E,    // {party}
    UI_OUTGOING_LISTED = 0x1000011F,    // {party}
    UI_LEADER = 0x10000120,
    UI_MEMBER_FLAG1_SET = 0x10000122,   // {party, member}
    UI_MEMBER_FLAG4_CLEARED = 0x10000123,
    UI_MEMBER_FLAG1_CLEARED = 0x10000124,
    UI_MEMBER_FLAG4_SET = 0x10000125,
    UI_MEMBER_FLAG2 = 0x10000127,
    UI_MARKED = 0x10000129,
    UI_CANCEL_RESULT = 0x1000012A,      // {code, text}
    UI_NOTICE = 0x1000012B,             // {text, flag, value}
    UI_REDIRECT = 0x1000012D,
    UI_STATE = 0x1000012E,              // {1} state left 0, {0} back to 0
    UI_UNLISTED = 0x1000012F,           // {party, reason 0-3}
    UI_EXTRA_COUNT = 0x10000130,        // {party, count}
    UI_SEARCH_ADDED = 0x10000131,       // the entry
    UI_SEARCH_OWN = 0x10000132,         // {own entry id}
    UI_SEARCH_REMOVED = 0x10000133,     // {entry id}
    // The mask is 0 when 483 rewrites the whole entry, 1 when 486 sets valueH and valueI, and for
    // 488 the sum of 2 (valueG differs) and 4 (searchType differs).
    UI_SEARCH_CHANGED = 0x10000134,     // {entry, change mask}
    UI_SEARCH_ASKED_OWN = 0x10000135,   // {entry id}
    UI_SEARCH_CLOSED = 0x10000136,      // {entry id}
    UI_SEARCH_ASKED_BY_OWN = 0x10000137,    // {entry id}
    UI_NOTICE_TEXT = 0x1000013C,        // {index, text}
    LIST_MAX = 16,
};

// Runs the hook before the handler has read or changed anything, so the hook sees the state as it
// was, and also sees messages that the handler then rejects. Nothing the hook does with its result
// can stop the handler. The party context must exist by the time a message arrives, since it is
// dereferenced here.
PartyClientState& Begin(const void* msg, void* user) {
    if (s_recvHook)
        s_recvHook(msg, user);
    return PartyCliGetContext()->client;
}

// The record begins with its message id as a 32-bit word. The shared handlers and helpers use this
// to log the real id, for example 460 or 463 from the same RecvUnlisted.
uint32_t MsgId(const void* msg) {
    return *static_cast<const uint32_t*>(msg);
}

// Records of numbers only are 32-bit words; records holding an address
// are pointer-sized words.
void Broadcast(unsigned msgId, const void* record) {
    // The record travels as a plain address. Many records are local arrays of the handler, so a
    // receiver that wants to keep the contents has to copy them before the handler returns.
    FrameBroadcastMessage(msgId, reinterpret_cast<uintptr_t>(record), 0);
}

// Turns an address into a word, so that it can stand beside numbers in one uintptr_t record. One
// address in a record makes its numbers pointer-sized too, as with flag and value in Recv449.
uintptr_t Ptr(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

// The index a UI message names a party by: 0 for the own party.
uint32_t UiParty(const Party* party) {
    return party == PartyCliGetContext()->client.m_partyClient ? 0 : party->partyId;
}

// The party a message names (0: the own), or null, logged.
Party* Named(const void* msg, unsigned party) {
    Party* p = PartyCliLookup(party);
    if (!p)
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: message %u names party %u, which is unknown", MsgId(msg), party);
    return p;
}

// The party an addition goes to exists (the one being received or a known one).
bool AdditionKnown(const void* msg, unsigned party) {
    const Party* building = PartyCliGetContext()->client.m_partyBuilding;
    // The short circuit also covers the time when no party is being received: building is then
    // null and the answer comes from Named alone.
    return (building && building->partyId == party) || Named(msg, party);
}

// A linear search by player id. The pointer returned points into the party's member array, so it
// must not be kept across an addition or a removal.
PartyMember* NamedMember(const void* msg, Party* party, unsigned playerId) {
    for (PartyMember& member : party->members)
        if (member.playerId == playerId)
            return &member;
    LogMsg(LOG_SEVERITY_WARNING, "PartyCli: message %u names player %u, not a member", MsgId(msg), playerId);
    return nullptr;
}

// A result code or notice index from the server within its table.
bool InTable(const void* msg, unsigned value, unsigned size) {
    if (value < size)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "PartyCli: message %u carries %u, outside its table", MsgId(msg), value);
    return false;
}

void SetFlag(PartyClientState& c, uint32_t flag, bool on) {
    if (on)
        c.flags |= flag;
    else
        c.flags &= ~flag;
}

// ---- own party, battles, results ----

int Recv440(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t flag = r.U32();
    if (!Named(msg, party))
        return 1;
    PartyCliSetOwnParty(party, flag);
    (void)c;
    // This record carries the id as received, not the 0 that UiParty would give for the own party.
    const uint32_t record[2] = {party, flag};
    Broadcast(UI_OWN_PARTY, record);
    // The leader message is added only for a flag that is not zero; a zero flag is visible to
    // listeners in the second word of the record above.
    if (flag)
        Broadcast(UI_LEADER, nullptr);
    // The own party affects characters beyond a single one, so the whole agent view is refreshed
    // after the change and not one agent.
    AgentViewRefreshAllChars();
    return 1;
}

// Shared by 441 and 443. The order of the reads is the wire order, so these lines cannot be
// rearranged.
PartyBattle ReadBattle(MsgReader& r) {
    PartyBattle battle = {};
    battle.battleId = r.U32();
    battle.type = r.U32();
    // wcsncpy writes no terminator when the source fills the limit of 31. The zero initialisation
    // of battle above supplies it.
    wcsncpy(battle.name, r.Str(32), 31);
    battle.valueE = r.U32();
    battle.valueF = r.U32();
    battle.tournamentKey = r.U32();
    return battle;
}

// Stores one battle and announces it at once. A battle of type 6 is stored in the same way but
// without the broadcast, and so is one that PartyCliStoreBattle reports as not stored.
int Recv441(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const PartyBattle battle = ReadBattle(r);
    if (PartyCliStoreBattle(battle) && battle.type != 6)
        Broadcast(UI_BATTLES, nullptr);
    return 1;
}

int Recv442(const void* msg, void* user) {
    Begin(msg, user);
    PartyCliClearBattles();
    Broadcast(UI_BATTLES, nullptr);
    return 1;
}

// The quiet counterpart of 441: it stores without telling the interface. A run of 443 messages
// followed by one 444 thus costs a single UI_BATTLES broadcast and not one for each battle.
int Recv443(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    PartyCliStoreBattle(ReadBattle(r));
    return 1;
}

int Recv444(const void* msg, void* user) {
    Begin(msg, user);
    Broadcast(UI_BATTLES, nullptr);
    return 1;
}

int Recv445(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t battleId = r.U32();
    // The array is indexed by battle id. With a count of 4, ids 0 to 3 are accepted and 4 is
    // logged.
    if (battleId >= c.battles.Count()) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: battle %u to remove is unknown", battleId);
        return 1;
    }
    // The array owns its battles. The slot is set to null and not removed, because closing the gap
    // would shift the later battles away from their ids. Deleting a slot that is empty already
    // does nothing.
    delete c.battles.Ptr()[battleId];
    c.battles.Ptr()[battleId] = nullptr;
    Broadcast(UI_BATTLES, nullptr);
    return 1;
}

// Messages 446, 450 and 476: a result text on channel 10 and to the window.
int RecvResult(const void* msg, void* user, uint32_t clearFlag, unsigned uiMsg) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t code = r.U32();
    // The test comes before the flag is cleared, so a code outside the table leaves the request
    // pending.
    if (!InTable(msg, code, PARTY_RESULT_CODES))
        return 1;
    c.flags &= ~clearFlag;
    const wchar_t* text = PartyCliGetResultText(code);
    CommCliPostCodedText(COMM_TYPE_SYSTEM, text);
    const uintptr_t record[2] = {code, Ptr(text)};
    Broadcast(uiMsg, record);
    return 1;
}

int Recv446(const void* msg, void* user) {
    return RecvResult(msg, user, PARTY_FLAG_BATTLE_PENDING, UI_BATTLE_RESULT);
}

// Opens the battle selection. The membership lock is taken first, then the pending request turns
// into an open selection in one assignment, and only then is the interface told. 448 undoes this.
int Recv447(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    PartyCliTakeMembershipLock();
    c.flags = (c.flags & ~PARTY_FLAG_BATTLE_PENDING) | PARTY_FLAG_BATTLE_SELECT;
    const uint32_t record[1] = {1};
    Broadcast(UI_SELECTION, record);
    return 1;
}

// Releases the lock only if it is held. 448 and 479 share it, so a closing message without its
// opening one ends in a warning and not in an unmatched release.
void ReleaseLock(const void* msg) {
    if (PartyCliIsMembershipLocked())
        PartyCliReleaseMembershipLock();
    else
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: message %u releases a lock not taken", MsgId(msg));
}

// Closes the selection: the battles go, both battle flags are cleared and the interface is told
// before the lock is released. A 448 with no 447 before it still does the clearing; just the
// release is skipped and logged.
int Recv448(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    PartyCliClearBattles();
    Broadcast(UI_BATTLES, nullptr);
    c.flags &= ~(PARTY_FLAG_BATTLE_PENDING | PARTY_FLAG_BATTLE_SELECT);
    const uint32_t record[1] = {0};
    Broadcast(UI_SELECTION, record);
    ReleaseLock(msg);
    return 1;
}

// The flag is stored in the state as yes or no, while the record passes the number on as received.
// The text goes out as an address, so a listener has to copy it to keep it.
int Recv449(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t value = r.U32();
    const uint32_t flag = r.U32();
    const wchar_t* text = r.Str(122);
    SetFlag(c, PARTY_FLAG_NOTICE, flag != 0);
    const uintptr_t record[3] = {Ptr(text), flag, value};
    Broadcast(UI_NOTICE, record);
    return 1;
}

int Recv450(const void* msg, void* user) {
    return RecvResult(msg, user, 0, PARTY_UI_RESULT);
}

int Recv451(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    // The word is stored before the call below, so that the mission client's update runs with the
    // new value in place.
    c.serverWord = r.U32();
    MissionCliUpdateTournamentNotice();
    return 1;
}

int Recv452(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t value = r.U32();
    // The state keeps just whether the value is zero; the broadcast carries the value itself.
    SetFlag(c, PARTY_FLAG_MODE, value != 0);
    const uint32_t record[1] = {value};
    Broadcast(UI_MODE, record);
    return 1;
}

// ---- henchmen, heroes ----

int Recv453(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t agentId = r.U32();
    const wchar_t* name = r.Str(20);
    const uint32_t valueA = r.U32();
    const uint32_t valueB = r.U32();
    // The fields were read before this test, but nothing is stored unless the party is in
    // reception or known. The same pattern serves 456 and 465.
    if (AdditionKnown(msg, party))
        PartyCliAddHenchman(party, agentId, name, valueA, valueB);
    return 1;
}

int Recv454(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t agentId = r.U32();
    Party* p = Named(msg, party);
    if (!p)
        return 1;
    // An agent id that is not in the list changes nothing and sends nothing. The loop stops at the
    // first match, since RemoveAt moves the later henchmen down and the index no longer fits.
    for (unsigned i = 0; i < p->henchmen.Count(); ++i) {
        if (p->henchmen.Ptr()[i].agentId == agentId) {
            p->henchmen.RemoveAt(i);
            p->rosterDirty = 1;
            const uint32_t record[2] = {UiParty(p), agentId};
            // The henchman is out of the array by now, so the record names it by agent id and not
            // by address.
            Broadcast(UI_HENCHMAN_REMOVED, record);
            AgentViewRefreshChar(agentId);
            break;
        }
    }
    return 1;
}

int Recv455(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    Party* p = Named(msg, r.U32());
    if (!p)
        return 1;
    // Emptying the list marks the roster as changed even if it held no henchmen. The agent view is
    // refreshed as a whole because the ids of the dropped henchmen are no longer at hand.
    p->henchmen.SetCount(0);
    p->rosterDirty = 1;
    const uint32_t record[1] = {UiParty(p)};
    Broadcast(UI_HENCHMEN_CLEARED, record);
    AgentViewRefreshAllChars();
    return 1;
}

int Recv456(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t owner = r.U32();
    const uint32_t agentId = r.U32();
    const uint32_t valueC = r.U32();
    const uint32_t valueD = r.U32();
    if (AdditionKnown(msg, party))
        PartyCliAddHero(party, owner, agentId, valueC, valueD);
    return 1;
}

int Recv457(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t value = r.U32();
    const uint32_t agentId = r.U32();
    Party* p = Named(msg, party);
    if (!p)
        return 1;
    for (unsigned i = 0; i < p->heroes.Count(); ++i) {
        if (p->heroes.Ptr()[i].agentId == agentId) {
            // valueC is copied first, because RemoveAt invalidates the element it is read from.
            const uint32_t valueC = p->heroes.Ptr()[i].valueC;
            p->heroes.RemoveAt(i);
            // A hero whose valueC is 0 is removed without a UI message, so listeners do not hear
            // of that removal.
            if (valueC) {
                const uint32_t record[4] = {UiParty(p), agentId, value, valueC};
                Broadcast(UI_HERO_REMOVED, record);
            }
            break;
        }
    }
    // Outside the loop on purpose of effect: the roster is marked and the character refreshed even
    // when no hero had this agent id. Recv454 does both only after a match.
    p->rosterDirty = 1;
    AgentViewRefreshChar(agentId);
    return 1;
}

// ---- invitations ----

// Messages 458 and 459: a party listed as invited / inviting.
int RecvListed(const void* msg, void* user, bool outgoing) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    Party* p = Named(msg, r.U32());
    if (!p)
        return 1;
    // One link field serves both lists, so a party can be in one of them at a time. A party
    // already outgoing is refused as incoming too, until it has been unlisted.
    if (p->link != PARTY_LIST_NONE) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: party %u is listed already", p->partyId);
        return 1;
    }
    p->link = outgoing ? PARTY_LIST_OUTGOING : PARTY_LIST_INCOMING;
    (outgoing ? c.outgoing : c.incoming).Add(p);
    ++(outgoing ? c.outgoingCount : c.incomingCount);
    const uint32_t record[1] = {UiParty(p)};
    Broadcast(outgoing ? UI_OUTGOING_LISTED : UI_INCOMING_LISTED, record);
    return 1;
}

// Messages 460-463: a party leaves a list, with the reason.
int RecvUnlisted(const void* msg, void* user, bool outgoing, unsigned reason) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    Party* p = Named(msg, r.U32());
    if (!p)
        return 1;
    TArray<Party*>& list = outgoing ? c.outgoing : c.incoming;
    int index = -1;
    for (unsigned i = 0; i < list.Count(); ++i)
        if (list.Ptr()[i] == p)
            index = (int)i;
    // Only the list of the direction asked for is searched. A party that is in the other list
    // counts as not listed: it keeps its link, and neither count changes, which keeps the counts
    // from dropping below the lists.
    if (index < 0) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: party %u is not listed", p->partyId);
        return 1;
    }
    list.RemoveAt((unsigned)index);
    p->link = PARTY_LIST_NONE;
    --(outgoing ? c.outgoingCount : c.incomingCount);
    const uint32_t record[2] = {UiParty(p), reason};
    Broadcast(UI_UNLISTED, record);
    return 1;
}

// Direction and reason are fixed by the message id: 460 and 463 take a party off the outgoing list
// with reasons 1 and 3, 461 and 462 off the incoming list with reasons 0 and 2.
int Recv458(const void* msg, void* user) { return RecvListed(msg, user, true); }
int Recv459(const void* msg, void* user) { return RecvListed(msg, user, false); }
int Recv460(const void* msg, void* user) { return RecvUnlisted(msg, user, true, 1); }
int Recv461(const void* msg, void* user) { return RecvUnlisted(msg, user, false, 0); }
int Recv462(const void* msg, void* user) { return RecvUnlisted(msg, user, false, 2); }
int Recv463(const void* msg, void* user) { return RecvUnlisted(msg, user, true, 3); }

int Recv464(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    // The flag is updated before the broadcast, which carries no record; a listener that wants the
    // new value reads it from the state.
    SetFlag(c, PARTY_FLAG_LEADER, r.U32() != 0);
    Broadcast(UI_LEADER, nullptr);
    return 1;
}

// ---- members ----

int Recv465(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t playerId = r.U32();
    const uint32_t flags = r.U32();
    if (AdditionKnown(msg, party))
        PartyCliAddMember(party, playerId, flags);
    return 1;
}

// Messages 466-469 and 471: one flag of a member.
int RecvMemberFlag(const void* msg, void* user, uint32_t flag, int set, unsigned uiMsg) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t playerId = r.U32();
    // Only 471 has a third field. Reading it for 466 to 469 would go beyond their two-field
    // definitions, so the read depends on the negative value.
    if (set < 0)
        set = r.U32() != 0;
    Party* p = Named(msg, party);
    PartyMember* member = p ? NamedMember(msg, p, playerId) : nullptr;
    if (!member)
        return 1;
    if (set)
        member->flags |= flag;
    else
        member->flags &= ~flag;
    // The record holds the member's address inside the party's array, with the flags already
    // changed. It is good for the duration of the broadcast, not for keeping.
    const uintptr_t record[2] = {UiParty(p), Ptr(member)};
    Broadcast(uiMsg, record);
    return 1;
}

// The five messages share one handler: 466 clears and 467 sets 0x4, 468 sets and 469 clears 0x1,
// and 471 sets or clears 0x2 from its own field.
int Recv466(const void* msg, void* user) { return RecvMemberFlag(msg, user, 0x4, 0, UI_MEMBER_FLAG4_CLEARED); }
int Recv467(const void* msg, void* user) { return RecvMemberFlag(msg, user, 0x4, 1, UI_MEMBER_FLAG4_SET); }
int Recv468(const void* msg, void* user) { return RecvMemberFlag(msg, user, 0x1, 1, UI_MEMBER_FLAG1_SET); }
int Recv469(const void* msg, void* user) { return RecvMemberFlag(msg, user, 0x1, 0, UI_MEMBER_FLAG1_CLEARED); }
int Recv471(const void* msg, void* user) { return RecvMemberFlag(msg, user, 0x2, -1, UI_MEMBER_FLAG2); }

int Recv470(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t playerId = r.U32();
    Party* p = Named(msg, party);
    // The party and the player are both checked before the removal. The short circuit keeps
    // NamedMember from being given a null party.
    if (!p || !NamedMember(msg, p, playerId))
        return 1;
    PartyCliRemoveMember(party, playerId);
    // An agent id of 0 means there is no agent to refresh. The lookup goes by player id, so it
    // does not need the member that was just removed.
    if (const uint32_t agentId = CharCliGetPlayerAgentId(playerId))
        AgentViewRefreshChar(agentId);
    return 1;
}

// Starts the reception of a party. One party can be received at a time: if party 9 begins while 4
// is open, 9 is refused and 4 goes on. The members, henchmen and heroes that follow pass
// AdditionKnown because their party is in reception.
int Recv472(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    if (c.m_partyBuilding) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: party %u begins while %u is received", party,
               c.m_partyBuilding->partyId);
        return 1;
    }
    PartyCliBeginParty(party);
    return 1;
}

// Ends the reception if the id is that of the party being received. An end for another id leaves
// the open one in place, still waiting for its own 473.
int Recv473(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    if (!c.m_partyBuilding || c.m_partyBuilding->partyId != party) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: party %u ends without being received", party);
        return 1;
    }
    PartyCliEndParty(party);
    return 1;
}

// ---- flags, list data, state ----

int Recv475(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    c.flags |= PARTY_FLAG_MARKED;
    Broadcast(UI_MARKED, nullptr);
    return 1;
}

int Recv476(const void* msg, void* user) {
    return RecvResult(msg, user, PARTY_FLAG_CANCEL_PENDING, UI_CANCEL_RESULT);
}

int Recv477(const void* msg, void* user) {
    Begin(msg, user);
    PartyClientContext* context = PartyCliGetContext();
    MsgReader r(msg);
    uint32_t values = r.U32();
    // The full room of 16 elements is read whatever the count says, since the second count lies
    // behind it. Reading just the used part would put the reader in the wrong place.
    const uint8_t* valueRoom = r.Bytes(LIST_MAX * 2);
    uint32_t records = r.U32();
    const uint8_t* recordRoom = r.Bytes(LIST_MAX * sizeof(PartyListRecord));
    // The counts come from the message while the rooms are fixed, so the loops are limited to 16:
    // a count of 20 copies 16 elements.
    if (values > LIST_MAX)
        values = LIST_MAX;
    if (records > LIST_MAX)
        records = LIST_MAX;
    // The new list replaces the old one. With a count of 0 the array just ends up empty.
    context->listValues.SetCount(0);
    for (unsigned i = 0; i < values; ++i) {
        uint16_t value;
        // memcpy moves the value out of a byte buffer without assuming that it is aligned for its
        // type; the records below are copied the same way.
        memcpy(&value, valueRoom + i * 2, 2);
        context->listValues.Add(value);
    }
    context->listRecords.SetCount(0);
    for (unsigned i = 0; i < records; ++i) {
        PartyListRecord record;
        memcpy(&record, recordRoom + i * sizeof(record), sizeof(record));
        context->listRecords.Add(record);
    }
    // This is the context's own flags word, not the client state's flags that the other handlers
    // change.
    context->flags |= 1;
    Broadcast(PARTY_UI_LIST_DATA, &context->listValues);
    return 1;
}

int Recv478(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    c.flags |= PARTY_FLAG_REDIRECT;
    Broadcast(UI_REDIRECT, nullptr);
    return 1;
}

// Moves the state, and the membership lock with it. From 0 to 2 it takes the lock and sends {1};
// from 2 to 3 it stores the state without a UI message; from 3 to 0 it sends {0} and releases the
// lock. The lock thus changes at the edges to and from 0 only.
int Recv479(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t state = r.U32();
    const uint32_t flag = r.U32();
    const wchar_t* text = r.Str(122);
    // Done before the comparison below, so a message that repeats the current state still ends a
    // pending enter or cancel request.
    c.flags &= ~(PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_ENTER_PENDING);
    // A state of 0 clears the notice flag whatever the message's own flag says.
    SetFlag(c, PARTY_FLAG_NOTICE, state && flag);
    if (state == c.state)
        return 1;
    if (!c.state) {
        PartyCliTakeMembershipLock();
        const uint32_t record[1] = {1};
        Broadcast(UI_STATE, record);
        // An empty text opens the state without a notice. The third word of the notice is 0
        // because this message has no value field, unlike 449.
        if (text[0]) {
            const uintptr_t notice[3] = {Ptr(text), flag, 0};
            Broadcast(UI_NOTICE, notice);
        }
    } else if (!state) {
        const uint32_t record[1] = {0};
        Broadcast(UI_STATE, record);
        ReleaseLock(msg);
    }
    // Stored after the edges have been judged, since both branches above need the previous state,
    // and before the mission client is called.
    c.state = state;
    MissionCliUpdateTournamentNotice();
    return 1;
}

int Recv480(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t party = r.U32();
    const uint32_t count = r.U32();
    // The plain lookup is used here and not Named, so a count for an unknown party is dropped
    // without a warning.
    Party* p = PartyCliLookup(party);
    if (!p)
        return 1;
    p->extraCount = count;
    const uint32_t record[2] = {UiParty(p), count};
    Broadcast(UI_EXTRA_COUNT, record);
    return 1;
}

// ---- party search ----

PartySearchContext& Search() {
    return PartyCliGetContext()->search;
}

// A bit set in 32-bit words. Entry 40 goes to word 1, bit 8 (40 / 32 = 1, 40 % 32 = 8). If the
// array cannot grow, the bit is not recorded.
void SetBit(TArray<uint32_t>& bits, unsigned n) {
    if (!bits.GrowToIndex(n / 32))
        return;
    bits.Ptr()[n / 32] |= 1u << (n % 32);
}

// A bit beyond the array is clear already. Words that are zero at the end are then trimmed: with
// words {1, 0x100}, clearing bit 40 makes the second word zero and leaves a count of 1. HasBit
// reads missing words as clear, so trimming loses nothing.
void ClearBit(TArray<uint32_t>& bits, unsigned n) {
    if (n / 32 < bits.Count())
        bits.Ptr()[n / 32] &= ~(1u << (n % 32));
    unsigned words = bits.Count();
    while (words && !bits.Ptr()[words - 1])
        --words;
    bits.SetCount(words);
}

bool HasBit(const TArray<uint32_t>& bits, unsigned n) {
    // The range test comes first and guards the read of the word.
    return n / 32 < bits.Count() && (bits.Ptr()[n / 32] >> (n % 32)) & 1;
}

// The entry a message names, or null (logged: "index < m_count").
PartySearchEntry* NamedEntry(const void* msg, unsigned entryId) {
    PartySearchContext& s = Search();
    if (entryId >= s.entries.Count()) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: message %u names search entry %u, beyond the list", MsgId(msg),
               entryId);
        return nullptr;
    }
    // A slot inside the list may be empty, and its null is returned without a warning. Callers
    // have to test for null in either case.
    return s.entries.Ptr()[entryId];
}

void BroadcastEntryId(unsigned uiMsg, uint32_t entryId) {
    const uint32_t record[1] = {entryId};
    Broadcast(uiMsg, record);
}

// Records a request between two search entries if one of them is the own. Each set is indexed by
// the other side: with own entry 5, a request from 5 to 40 sets bit 40 in askedByOwn, and one from
// 40 to 5 sets bit 40 in askedOfOwn. A request between two other entries changes nothing.
int Recv481(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t from = r.U32();
    const uint32_t to = r.U32();
    PartySearchContext& s = Search();
    if (!PartyCliGetSearchEntry(from) || !PartyCliGetSearchEntry(to))
        return 1;
    if (from == s.ownEntryId) {
        SetBit(s.askedByOwn, to);
        BroadcastEntryId(UI_SEARCH_ASKED_BY_OWN, to);
    } else if (to == s.ownEntryId) {
        SetBit(s.askedOfOwn, from);
        BroadcastEntryId(UI_SEARCH_ASKED_OWN, from);
    }
    return 1;
}

// Takes back what 481 recorded, with the same test for the direction. Both directions are reported
// by the same UI_SEARCH_CLOSED, which names the other entry.
int Recv482(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t from = r.U32();
    const uint32_t to = r.U32();
    PartySearchContext& s = Search();
    if (!PartyCliGetSearchEntry(from) || !PartyCliGetSearchEntry(to))
        return 1;
    if (from == s.ownEntryId) {
        ClearBit(s.askedByOwn, to);
        BroadcastEntryId(UI_SEARCH_CLOSED, to);
    } else if (to == s.ownEntryId) {
        ClearBit(s.askedOfOwn, from);
        BroadcastEntryId(UI_SEARCH_CLOSED, from);
    }
    return 1;
}

// Adds an entry or rewrites a known one. Entries are found by using their id as the index, so the
// list can hold empty slots between ids.
int Recv483(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    PartySearchContext& s = Search();
    const uint32_t entryId = r.U32();
    if (!s.entries.GrowToIndex(entryId))
        return 1;
    PartySearchEntry*& slot = s.entries.Ptr()[entryId];
    const bool added = !slot;
    // A known entry is filled again in place, so its address stays the same across updates. A new
    // one belongs to the list until 485 deletes it.
    if (added)
        slot = new PartySearchEntry();
    PartySearchEntry* e = slot;
    e->entryId = entryId;
    e->districtNumber = r.U32();
    e->districtRegion = r.U32();
    e->valueH = r.U32();
    e->valueI = r.U32();
    e->searchType = r.U32();
    e->valueG = r.U32();
    // The text is cleared first, so that nothing of a longer earlier description remains and the
    // character after the limited copy is a terminator. The name below is handled alike.
    memset(e->description, 0, sizeof(e->description));
    wcsncpy(e->description, r.Str(32), PARTY_SEARCH_TEXT_CHARS - 1);
    memset(e->name, 0, sizeof(e->name));
    wcsncpy(e->name, r.Str(20), PARTY_NAME_CHARS - 1);
    e->valueJ = r.U32();
    e->valueK = r.U32();
    e->valueL = r.U32();
    e->valueM = r.U32();
    if (added) {
        Broadcast(UI_SEARCH_ADDED, e);
    } else {
        // An update sends an address and a mask in a record, whereas an addition sends the entry
        // itself; the two messages are not read the same way.
        const uintptr_t record[2] = {Ptr(e), 0};
        Broadcast(UI_SEARCH_CHANGED, record);
    }
    return 1;
}

int Recv484(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    PartySearchContext& s = Search();
    s.ownEntryId = r.U32();
    // Both sets describe requests to and from the own entry. With a new own entry the old bits
    // would refer to the wrong one, so they are emptied.
    s.askedByOwn.SetCount(0);
    s.askedOfOwn.SetCount(0);
    BroadcastEntryId(UI_SEARCH_OWN, s.ownEntryId);
    return 1;
}

int Recv485(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t entryId = r.U32();
    PartySearchContext& s = Search();
    // Requests are closed before the entry goes, and also when the entry turns out to be unknown.
    // One UI_SEARCH_CLOSED is sent even if the bit was set in both directions.
    if (HasBit(s.askedByOwn, entryId) || HasBit(s.askedOfOwn, entryId)) {
        ClearBit(s.askedByOwn, entryId);
        ClearBit(s.askedOfOwn, entryId);
        BroadcastEntryId(UI_SEARCH_CLOSED, entryId);
    }
    PartySearchEntry* e = NamedEntry(msg, entryId);
    if (!e) {
        // NamedEntry has logged an id beyond the list already; this covers the case it passes
        // over, an empty slot within the list.
        if (entryId < s.entries.Count())
            LogMsg(LOG_SEVERITY_WARNING, "PartyCli: search entry %u to remove is unknown", entryId);
        return 1;
    }
    delete e;
    // The slot is emptied and not removed, so the other entries keep their ids as indexes. The
    // broadcast then carries the id, as the entry no longer exists.
    s.entries.Ptr()[entryId] = nullptr;
    BroadcastEntryId(UI_SEARCH_REMOVED, entryId);
    return 1;
}

int Recv486(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t entryId = r.U32();
    const uint32_t valueH = r.U32();
    const uint32_t valueI = r.U32();
    PartySearchEntry* e = NamedEntry(msg, entryId);
    if (!e)
        return 1;
    e->valueH = valueH;
    e->valueI = valueI;
    // Sent even if both values are the same as before, unlike in Recv488.
    const uintptr_t record[2] = {Ptr(e), 1};
    Broadcast(UI_SEARCH_CHANGED, record);
    return 1;
}

int Recv488(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t entryId = r.U32();
    const uint32_t searchType = r.U32();
    const uint32_t valueG = r.U32();
    PartySearchEntry* e = NamedEntry(msg, entryId);
    if (!e)
        return 1;
    // The mask is built before the assignments, while the old values can still be compared. If
    // both differ it is 4 + 2 = 6; if neither does it stays 0 and no message goes out.
    uint32_t mask = 0;
    if (e->searchType != searchType)
        mask += 4;
    if (e->valueG != valueG)
        mask += 2;
    e->searchType = searchType;
    e->valueG = valueG;
    if (mask) {
        const uintptr_t record[2] = {Ptr(e), mask};
        Broadcast(UI_SEARCH_CHANGED, record);
    }
    return 1;
}

// ---- mission entry results and notices ----

void EnterResult(PartyClientState& c, uintptr_t code, uintptr_t kind, const wchar_t* text) {
    c.flags &= ~PARTY_FLAG_ENTER_PENDING;
    const uintptr_t record[3] = {code, kind, Ptr(text)};
    Broadcast(PARTY_UI_ENTER_RESULT, record);
}

int Recv489(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t code = r.U32();
    // A code outside the table skips EnterResult as a whole, so the request stays pending.
    if (InTable(msg, code, PARTY_RESULT_CODES))
        EnterResult(c, code, 8, PartyCliGetResultText(code));
    return 1;
}

int Recv490(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    // The text comes from the message itself, so both numbers take their one-past-the-table value:
    // {80, 8, text}.
    EnterResult(c, PARTY_RESULT_CODES, 8, r.Str(122));
    return 1;
}

int Recv491(const void* msg, void* user) {
    PartyClientState& c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t index = r.U32();
    // Notice index 3 gives {80, 3, text of notice 3}.
    if (InTable(msg, index, PARTY_NOTICE_TEXT_COUNT))
        EnterResult(c, PARTY_RESULT_CODES, index, PartyCliGetNoticeText(index));
    return 1;
}

// Uses the same notice table as 491, but just shows the text: a pending enter request is not ended
// here.
int Recv492(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t index = r.U32();
    if (!InTable(msg, index, PARTY_NOTICE_TEXT_COUNT))
        return 1;
    const uintptr_t record[2] = {index, Ptr(PartyCliGetNoticeText(index))};
    Broadcast(UI_NOTICE_TEXT, record);
    return 1;
}

}  // namespace

// Expands to the array and its element count, the id included. It needs the array itself: applied
// to a pointer, sizeof would give a wrong count.
#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

// The ids run from 160 to 186 without a gap, in ascending order, so 185 is at index 25.
const MsgSendDef PartyCliSendDefs[PARTY_CLI_SEND_MSGS] = {
    {DEF(kSend160)},
    {DEF(kSend161)},
    {DEF(kSend162)},
    {DEF(kSend163)},
    {DEF(kSend164)},
    {DEF(kSend165)},
    {DEF(kSend166)},
    {DEF(kSend167)},
    {DEF(kSend168)},
    {DEF(kSend169)},
    {DEF(kSend170)},
    {DEF(kSend171)},
    {DEF(kSend172)},
    {DEF(kSend173)},
    {DEF(kSend174)},
    {DEF(kSend175)},
    {DEF(kSend176)},
    {DEF(kSend177)},
    {DEF(kSend178)},
    {DEF(kSend179)},
    {DEF(kSend180)},
    {DEF(kSend181)},
    {DEF(kSend182)},
    {DEF(kSend183)},
    {DEF(kSend184)},
    {DEF(kSend185)},
    {DEF(kSend186)},
};

// Pairs each layout with its handler; the two must belong together, since a handler trusts the
// order of fields in its definition. There is no 487, so from 488 on an index is no longer the id
// minus 440: 486 is at 46 and 488 at 47.
const MsgRecvDef PartyCliRecvHandlers[PARTY_CLI_RECV_MSGS] = {
    {DEF(kRecv440), Recv440},
    {DEF(kRecv441), Recv441},
    {DEF(kRecv442), Recv442},
    {DEF(kRecv443), Recv443},
    {DEF(kRecv444), Recv444},
    {DEF(kRecv445), Recv445},
    {DEF(kRecv446), Recv446},
    {DEF(kRecv447), Recv447},
    {DEF(kRecv448), Recv448},
    {DEF(kRecv449), Recv449},
    {DEF(kRecv450), Recv450},
    {DEF(kRecv451), Recv451},
    {DEF(kRecv452), Recv452},
    {DEF(kRecv453), Recv453},
    {DEF(kRecv454), Recv454},
    {DEF(kRecv455), Recv455},
    {DEF(kRecv456), Recv456},
    {DEF(kRecv457), Recv457},
    {DEF(kRecv458), Recv458},
    {DEF(kRecv459), Recv459},
    {DEF(kRecv460), Recv460},
    {DEF(kRecv461), Recv461},
    {DEF(kRecv462), Recv462},
    {DEF(kRecv463), Recv463},
    {DEF(kRecv464), Recv464},
    {DEF(kRecv465), Recv465},
    {DEF(kRecv466), Recv466},
    {DEF(kRecv467), Recv467},
    {DEF(kRecv468), Recv468},
    {DEF(kRecv469), Recv469},
    {DEF(kRecv470), Recv470},
    {DEF(kRecv471), Recv471},
    {DEF(kRecv472), Recv472},
    {DEF(kRecv473), Recv473},
    {DEF(kRecv474), MissionCliRecv418},  // the mission client's notice (its 418)
    {DEF(kRecv475), Recv475},
    {DEF(kRecv476), Recv476},
    {DEF(kRecv477), Recv477},
    {DEF(kRecv478), Recv478},
    {DEF(kRecv479), Recv479},
    {DEF(kRecv480), Recv480},
    {DEF(kRecv481), Recv481},
    {DEF(kRecv482), Recv482},
    {DEF(kRecv483), Recv483},
    {DEF(kRecv484), Recv484},
    {DEF(kRecv485), Recv485},
    {DEF(kRecv486), Recv486},
    {DEF(kRecv488), Recv488},
    {DEF(kRecv489), Recv489},
    {DEF(kRecv490), Recv490},
    {DEF(kRecv491), Recv491},
    {DEF(kRecv492), Recv492},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct PartyCliMsgRegistration {
    // The constructor runs before main, as part of static initialisation. The channel is given the
    // tables themselves, which are static and so last as long as the program.
    PartyCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, PartyCliSendDefs, PARTY_CLI_SEND_MSGS, PartyCliRecvHandlers,
                           PARTY_CLI_RECV_MSGS);
    }
};
// Lower priorities are constructed first, also across source files, where the order would
// otherwise be unspecified. Changing 210 can move this registration past that of another module.
static PartyCliMsgRegistration s_msgRegistration __attribute__((init_priority(210)));
