// Party requests, results and battles.  Each request first passes the gate
// of the party flag word: a pending request of the same family refuses
// with code 2, a party in the wrong state with 42, a player who does not
// lead with 55; 80 lets the request out as one game message, which usually
// marks a pending bit that the server's answer clears.  Refusals are never
// return values: battle and mission requests broadcast 0x10000138, the
// selection and cancel requests post their text on chat channel 10 and
// broadcast 0x10000117.  Result and notice texts come from the generated
// tables; an index outside them answers text 2599.
#include "qv/party/cli/partycli.h"

#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/comm/commcli.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"

using PartyClient::Party;

namespace {

#include "qv/party/cli/partyclitext.inc"

// Indexed directly by result code. An entry equal to TEXTSTRS marks a code that has no text of its
// own.
const uint32_t kResultTexts[] = {PARTY_RESULT_TEXTS};
const uint32_t kNoticeTexts[] = {PARTY_NOTICE_TEXTS};
// Ties the table length to the bound that PartyCliGetResultText checks, so a code that passes the
// check is always inside the table.
static_assert(sizeof(kResultTexts) / sizeof(kResultTexts[0]) == PARTY_RESULT_CODES, "80 result texts");
static_assert(sizeof(kNoticeTexts) / sizeof(kNoticeTexts[0]) == PARTY_NOTICE_TEXT_COUNT, "8 notice texts");

const uint32_t TEXTSTRS = 100298;
const uint32_t TEXT_NO_RESULT = 2599;
const uint32_t TEXT_NESTED_70 = 82779;
// The three bits are tested together, so one unanswered request holds back battle selection,
// battle and mission requests alike.
const uint32_t PENDING_BITS = PARTY_FLAG_BATTLE_PENDING | PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_ENTER_PENDING;

PartyClientState& Client() {
    return PartyCliGetContext()->client;
}

// Without an own party the request is dropped after the assertion; the player gets no refusal
// message.
bool OwnPartyAsserted() {
    if (Client().m_partyClient)
        return true;
    AssertFail("m_partyClient", __FILE__, __LINE__);
    return false;
}

bool Leads() {
    return (Client().flags & PARTY_FLAG_LEADER) != 0;
}

// Answers null after logging the message id, so senders skip the send and need no logging of their
// own.
MsgConn* PartyReqGameConn(unsigned msgId) {
    MsgConn* conn = GcGetGameConn();
    if (!conn)
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: game message %u not sent: no game connection", msgId);
    return conn;
}

// Messages whose fields are all integers: the id, then each field as a word.
void PartyReqSendWords(const uint32_t* record, unsigned words) {
    // The word count includes the id, so a record of an id and three values is 4 words or 16
    // bytes.
    if (MsgConn* conn = PartyReqGameConn(record[0]))
        MsgConnSendPacked(conn, words * 4, record);
}

void SendId(unsigned msgId) {
    const uint32_t record[1] = {msgId};
    PartyReqSendWords(record, 1);
}

void SendValue(unsigned msgId, unsigned value) {
    const uint32_t record[2] = {msgId, value};
    PartyReqSendWords(record, 2);
}

template <unsigned CHARS>
struct TextRecord {
    uint32_t id;
    wchar_t text[CHARS];
};

void SendText(unsigned msgId, const wchar_t* text) {
    // The whole fixed-size record is sent. It starts zeroed and takes at most 19 characters, so
    // the text always ends in a zero and the unused rest goes out as zeros.
    TextRecord<20> record = {};
    record.id = msgId;
    if (text)
        wcsncpy(record.text, text, 19);
    if (MsgConn* conn = PartyReqGameConn(msgId))
        MsgConnSendPacked(conn, sizeof(record), &record);
}

// A refused battle or mission request.
void RefuseEnter(unsigned code) {
    Client().flags &= ~PARTY_FLAG_ENTER_PENDING;
    // The record holds a pointer, hence the pointer-sized words. It lives on the stack, so
    // receivers must read it during the broadcast.
    const uintptr_t record[3] = {code, 8, reinterpret_cast<uintptr_t>(PartyCliGetResultText(code))};
    FrameBroadcastMessage(PARTY_UI_ENTER_RESULT, reinterpret_cast<uintptr_t>(record), 0);
}

// A refused selection or cancel request.
void RefuseWithText(unsigned code) {
    const wchar_t* text = PartyCliGetResultText(code);
    CommCliPostCodedText(COMM_TYPE_SYSTEM, text);
    const uintptr_t record[2] = {code, reinterpret_cast<uintptr_t>(text)};
    FrameBroadcastMessage(PARTY_UI_RESULT, reinterpret_cast<uintptr_t>(record), 0);
}

// Decides whether a battle is offered. A tournament key must name a tournament the mission client
// knows. Type 6 needs a tournament of type 0, types 7 and 8 need one of another type, so these
// three are never listed without a key. Other types are listed with no key or with a known one.
bool BattleListable(const PartyBattle* battle) {
    if (!battle)
        return false;
    const bool tourney = battle->tournamentKey && MissionCliGetTourn(battle->tournamentKey);
    if (battle->tournamentKey && !tourney)
        return false;
    if (battle->type == 6)
        return tourney && MissionCliGetTournType(battle->tournamentKey) == 0;
    if (battle->type == 7 || battle->type == 8)
        return tourney && MissionCliGetTournType(battle->tournamentKey) != 0;
    return true;
}

// The order of the tests decides which refusal is seen: pending first, then state, then
// leadership, then the battle. A player who does not lead while no selection is open is therefore
// told the state is wrong. Battle id 0 is always refused.
unsigned BattleGate(unsigned battleId) {
    const PartyClientState& c = Client();
    if (c.flags & PENDING_BITS)
        return PARTY_RESULT_BUSY;
    if ((c.flags & PARTY_FLAG_BATTLE_SELECT) && !c.state) {
        if (!Leads())
            return PARTY_RESULT_NOT_LEADER;
        return battleId && PartyCliFindBattle(battleId) ? PARTY_RESULT_OK : PARTY_RESULT_WRONG_STATE;
    }
    return PARTY_RESULT_WRONG_STATE;
}

int FindListed(const TArray<Party*>& list, unsigned partyId) {
    for (unsigned i = 0; i < list.Count(); ++i)
        if (list.Ptr()[i]->partyId == partyId)
            return (int)i;
    return -1;
}

}  // namespace

// ---- texts ----

const wchar_t* PartyCliGetResultText(unsigned code) {
    if (code >= PARTY_RESULT_CODES) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: result code %u has no text", code);
        return TextEncodeId(TEXT_NO_RESULT);
    }
    const uint32_t textId = kResultTexts[code];
    if (textId == TEXTSTRS)
        return TextEncodeId(TEXT_NO_RESULT);
    // These texts take numbers from the current mission: codes 46 and 47 its lowest and highest
    // level, code 68 the difference between its largest and smallest party. The arguments are
    // pairs of parameter and value, ended by 0. Without a valid mission the numbers are 0.
    if (code == 46 || code == 47 || code == 68) {
        const uint32_t missionId = MissionCliGetMissionId();
        const ConstMission* mission = missionId < MISSIONS ? ConstMissionGet(missionId) : nullptr;
        const uint32_t low = mission ? mission->levelMin : 0, high = mission ? mission->levelMax : 0;
        if (code == 68) {
            const uint32_t spread = mission ? mission->partyMax - mission->partyMin : 0;
            return TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_NUM1, spread, 0u);
        }
        return TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_NUM1, low, (unsigned)TEXT_PARAM_NUM1 + 1, high, 0u);
    }
    // The parameter here is itself a coded text, so it is encoded first and passed as a text
    // parameter, not as a number.
    if (code == 70) {
        const wchar_t* nested = TextEncodeId(TEXT_NESTED_70);
        return TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_CODED1, nested, 0u);
    }
    return TextEncodeId(textId);
}

const wchar_t* PartyCliGetNoticeText(unsigned index) {
    if (index >= PARTY_NOTICE_TEXT_COUNT || kNoticeTexts[index] == TEXTSTRS) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: notice %u has no text", index);
        return TextEncodeId(TEXT_NO_RESULT);
    }
    return TextEncodeId(kNoticeTexts[index]);
}

// ---- battles ----

PartyBattle* PartyCliFindBattle(unsigned battleId) {
    const PartyClientState& c = Client();
    return battleId < c.battles.Count() ? c.battles.Ptr()[battleId] : nullptr;
}

// Start with the cursor at 0 and call until null comes back. The cursor holds the next index to
// look at: with listable battles 3 and 7 the calls leave it at 4, then 8, then at the table size,
// where further calls keep answering null.
PartyBattle* PartyCliEnumBattles(unsigned* cursor) {
    const PartyClientState& c = Client();
    for (unsigned i = *cursor; i < c.battles.Count(); ++i) {
        if (BattleListable(c.battles.Ptr()[i])) {
            *cursor = i + 1;
            return c.battles.Ptr()[i];
        }
    }
    *cursor = c.battles.Count();
    return nullptr;
}

// Stores a copy and replaces a battle of the same id. The old one is deleted before the copy is
// made, so the argument must not be the stored battle itself, and pointers from PartyCliFindBattle
// to that id are no longer valid afterwards.
bool PartyCliStoreBattle(const PartyBattle& battle) {
    PartyClientState& c = Client();
    if (!c.battles.GrowToIndex(battle.battleId))
        return false;
    delete c.battles.Ptr()[battle.battleId];
    c.battles.Ptr()[battle.battleId] = new PartyBattle(battle);
    return true;
}

void PartyCliClearBattles() {
    PartyClientState& c = Client();
    for (PartyBattle*& battle : c.battles) {
        delete battle;
        battle = nullptr;
    }
    c.battles.Clear();
}

// ---- requests ----

void PartyCliOpenBattleSelection() {
    if (!OwnPartyAsserted())
        return;
    PartyClientState& c = Client();
    unsigned code = PARTY_RESULT_OK;
    if (!Leads())
        code = PARTY_RESULT_NOT_LEADER;
    else if (c.flags & PARTY_FLAG_BATTLE_SELECT)
        code = PARTY_RESULT_WRONG_STATE;
    else if (c.flags & PENDING_BITS)
        code = PARTY_RESULT_BUSY;
    if (code != PARTY_RESULT_OK)
        return RefuseWithText(code);
    SendId(160);
    c.flags |= PARTY_FLAG_BATTLE_PENDING;
}

void PartyCliCloseBattleSelection() {
    if (!OwnPartyAsserted())
        return;
    PartyClientState& c = Client();
    unsigned code = PARTY_RESULT_OK;
    if (!Leads())
        code = PARTY_RESULT_NOT_LEADER;
    else if (!(c.flags & PARTY_FLAG_BATTLE_SELECT))
        code = PARTY_RESULT_WRONG_STATE;
    else if (c.flags & PENDING_BITS)
        code = PARTY_RESULT_BUSY;
    if (code != PARTY_RESULT_OK)
        return RefuseWithText(code);
    SendId(161);
    c.flags |= PARTY_FLAG_BATTLE_PENDING;
}

void PartyCliRequestList() {
    PartyClientContext* context = PartyCliGetContext();
    // Bit 0 of the context flags means the list is already held, so the request is answered
    // locally with the same data and no message goes out.
    if (context->flags & 1) {
        FrameBroadcastMessage(PARTY_UI_LIST_DATA, reinterpret_cast<uintptr_t>(&context->listValues), 0);
        return;
    }
    SendId(162);
}

void PartyCliSendRequestA(unsigned value) {
    if (!OwnPartyAsserted())
        return;
    // The mode bit changes at once, without waiting for an answer, so PartyCliGetFlagBit4 reports
    // the new mode right away. Leadership is not required.
    if (value)
        Client().flags |= PARTY_FLAG_MODE;
    else
        Client().flags &= ~PARTY_FLAG_MODE;
    SendValue(163, value);
}

// Accept (164), withdraw (165) and refuse (166) an invitation: the party
// should be in the list, but the request goes out either way.
static void InviteAnswer(unsigned msgId, const TArray<Party*>& list, unsigned partyId) {
    // A player who does not lead is ignored silently; there is no refusal text as there is for the
    // battle selection.
    if (!OwnPartyAsserted() || !Leads())
        return;
    if (FindListed(list, partyId) < 0)
        AssertFail("found", __FILE__, __LINE__);
    SendValue(msgId, partyId);
}

void PartyCliAcceptInvite(unsigned partyId) { InviteAnswer(164, Client().incoming, partyId); }
void PartyCliWithdrawInvite(unsigned partyId) { InviteAnswer(165, Client().outgoing, partyId); }
void PartyCliRefuseInvite(unsigned partyId) { InviteAnswer(166, Client().incoming, partyId); }

void PartyCliSendInvite(unsigned playerId) {
    if (OwnPartyAsserted() && Leads())
        SendValue(167, playerId);
}

void PartyCliInviteAgent(unsigned agentId) {
    if (OwnPartyAsserted() && Leads())
        SendValue(168, agentId);
}

// The name is cut to 19 characters by SendText.
void PartyCliInviteByName(const wchar_t* name) {
    if (OwnPartyAsserted() && Leads())
        SendText(169, name);
}

void PartyCliRequestLeave() {
    if (!OwnPartyAsserted())
        return;
    const Party* own = Client().m_partyClient;
    // Nothing is sent when the player is alone. One member with one hero makes 2, so that request
    // goes out; team agents are not counted.
    if (own->members.Count() + own->henchmen.Count() + own->heroes.Count() > 1)
        SendId(170);
}

void PartyCliCancelEnter() {
    PartyClientState& c = Client();
    // An unanswered cancel or enter request refuses with the wrong-state code, not the busy one,
    // and a pending battle selection does not matter here. Any member may cancel.
    if (c.flags & (PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_ENTER_PENDING))
        return RefuseWithText(PARTY_RESULT_WRONG_STATE);
    if (!OwnPartyAsserted())
        return;
    SendId(171);
    c.flags |= PARTY_FLAG_CANCEL_PENDING;
}

void PartyCliSetBattleOption(unsigned battleId, const wchar_t* text) {
    if (!OwnPartyAsserted())
        return;
    const unsigned code = BattleGate(battleId);
    if (code != PARTY_RESULT_OK)
        return RefuseEnter(code);
    struct {
        uint32_t id;
        uint32_t battleId;
        wchar_t text[64];
    } packed = {};
    // The text field is zeroed and takes at most 63 characters, so it always ends in a zero. The
    // record is sent at its full size whatever the text length.
    packed.id = 172;
    packed.battleId = battleId;
    if (text)
        wcsncpy(packed.text, text, 63);
    if (MsgConn* conn = PartyReqGameConn(172))
        MsgConnSendPacked(conn, sizeof(packed), &packed);
    Client().flags |= PARTY_FLAG_ENTER_PENDING;
}

// Takes the first listable battle with this tournament key. If there is none, battleId stays 0,
// which BattleGate never lets through, so the refusal comes from there.
void PartyCliSelectMission(unsigned tournamentKey) {
    const PartyClientState& c = Client();
    unsigned battleId = 0;
    for (unsigned i = 0; i < c.battles.Count(); ++i) {
        const PartyBattle* battle = c.battles.Ptr()[i];
        if (BattleListable(battle) && battle->tournamentKey == tournamentKey) {
            battleId = battle->battleId;
            break;
        }
    }
    PartyCliSetBattleOption(battleId, L"");
}

void PartyCliEnterMission(unsigned mapId, unsigned value, unsigned value2) {
    const PartyClientState& c = Client();
    // Later tests overwrite earlier ones, so a pending request outranks a wrong state, which
    // outranks missing leadership. A player who does not lead and has a request pending is told
    // only that it is busy.
    unsigned code = Leads() ? PARTY_RESULT_OK : PARTY_RESULT_NOT_LEADER;
    if (c.state)
        code = PARTY_RESULT_WRONG_STATE;
    if (c.flags & PENDING_BITS)
        code = PARTY_RESULT_BUSY;
    if (code != PARTY_RESULT_OK)
        return RefuseEnter(code);
    if (!OwnPartyAsserted())
        return;
    // Without a mission only value2 is sent; value is dropped. That is why
    // PartyCliEnterMissionDefault passes its argument as the last one.
    if (mapId == PARTY_NO_MISSION) {
        SendValue(173, value2);
    } else {
        const uint32_t record[4] = {174, mapId, value, value2};
        PartyReqSendWords(record, 4);
    }
    Client().flags |= PARTY_FLAG_ENTER_PENDING;
}

void PartyCliEnterMissionDefault(unsigned value) {
    PartyCliEnterMission(PARTY_NO_MISSION, 0, value);
}

void PartyCliSendMsg175() {
    PartyClientState& c = Client();
    // One comparison covers five bits: redirect and leader must be set and all three pending bits
    // clear. If not, or if the state is non-zero, the call ends with no message to the player.
    const uint32_t watched = PENDING_BITS | PARTY_FLAG_REDIRECT | PARTY_FLAG_LEADER;
    if ((c.flags & watched) != (PARTY_FLAG_REDIRECT | PARTY_FLAG_LEADER) || c.state)
        return;
    SendId(175);
    c.flags |= PARTY_FLAG_ENTER_PENDING;
}

void PartyCliSendKick(unsigned agentId) {
    if (OwnPartyAsserted() && Leads())
        SendValue(176, agentId);
}

void PartyCliSendRequestB(unsigned playerId) {
    if (OwnPartyAsserted() && Leads())
        SendValue(177, playerId);
}

// Leadership is not tested here, unlike in the two requests above.
void PartyCliSetLeaderOption(unsigned value) {
    if (OwnPartyAsserted())
        SendValue(183, value);
}
