// Character commands.
#include "qv/char/cli/charclicmd.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/composite/composite.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// These are compared with what the map, equipment, skill and player lookups give back.
// CMD_MAP_OUTPOST being 0 matters to the hero commands: the kind they return when not in an
// outpost is therefore non-zero.
enum : uint32_t {
    CMD_MAP_OUTPOST = 0,
    CMD_MAP_GAME = 1,
    CMD_WEAPON_RANGED = 6,
    CMD_SKILL_TYPE_NONE = 0,
    CMD_SKILL_TYPE_UNUSABLE = 17,
    CMD_SKILL_TYPE_CHECKED = 14,         // sent as 0x2E
    CMD_SKILL_FLAG_WHILE_MOVING = 0x800000,
    CMD_PLAYER_FLAG_SECOND_CHAPTERS = 0x800,
};

// Missions whose skills are not bound to the account's chapters: the
// tutorial range and the sealed-deck maps.
bool CmdMissionIgnoresChapters(uint32_t mission) {
    // Both ends of each range are included, so 721 and 725 ignore chapters while 726 is bound to
    // them.
    return (mission >= 721 && mission <= 725) || mission == 796 || (mission >= 823 && mission <= 836);
}

bool CmdOnGameMap() { return MissionCliGetMap() == CMD_MAP_GAME; }

// Tests presence only, so a dead character still passes. Use CmdAlive where death must block the
// command.
bool CmdHasControlled() { return CharCliGetContext()->playerControlledChar != nullptr; }

// The controlled character when it is alive, else null.
CharClientBase* CmdAliveChar() {
    // Null covers both no controlled character and a dead one, so callers need a single test.
    // Those that must tell the two apart read playerControlledChar and m_status themselves.
    CharClientBase* character = CharCliGetContext()->playerControlledChar;
    return character && !(character->m_status & CHAR_STATUS_DEAD) ? character : nullptr;
}

bool CmdAlive() { return CmdAliveChar() != nullptr; }

// A failed move stops the character; one that stands off the walkable area
// has lost step with the server, which sets every agent right.
void CmdMoveFailed(CharClientBase* character) {
    // The stop comes before the position is read, so the path test below works on the place the
    // agent reports once stopped.
    CharObjStop(character);
    const AgentPoint at = AgentGetPosition(character->m_agent);
    const MapPoint point = {at.x, at.y, at.plane};
    if (!MapIsPositionOnPath(&point))
        AgentResyncAll();
}

// Whether the controlled player's flags select the second chapter mask.
bool CmdSecondChapters(const CharClientContext* context) {
    // Id 0 counts as no player, and the bound is tested before the record is indexed. When either
    // test fails the result is false and the first chapter mask applies.
    const uint32_t playerId = context->playerControlledId;
    return playerId && playerId < context->players.size() &&
           (context->players[playerId].record[4] & CMD_PLAYER_FLAG_SECOND_CHAPTERS);
}

bool CmdInsideMap(const MapPoint& point) {
    // The rectangle is half open: with x0 = 0 and x1 = 100, an x of 0 is inside and 100 is
    // outside. A NaN coordinate fails every comparison and counts as outside.
    MapRect rect;
    MapGetRect(&rect);
    return rect.x0 <= point.x && point.x < rect.x1 && rect.y0 <= point.y && point.y < rect.y1;
}

// The facing code of keyboard walking from the forward and side axes.
uint32_t CmdFacingCode(float forward, float side) {
    // Rows are forward, backward and neither; columns are negative, zero and positive side.
    // Forward 1 with side 0 gives row 0, column 1, code 1; forward -1 with side 1 gives row 1,
    // column 2, code 6. With both axes at 0 the code is 1, the same as straight ahead.
    static const uint32_t codes[3][3] = {{2, 1, 3}, {5, 4, 6}, {7, 1, 8}};
    // Only the sign counts: 0.2 and 1.0 select the same row.
    const unsigned row = forward > 0 ? 0 : forward < 0 ? 1 : 2;
    const unsigned column = side < 0 ? 0 : side == 0 ? 1 : 2;
    return codes[row][column];
}

// A linear scan that does not rely on the array's order. The result points into challengeSortArray
// itself, so use it before anything changes the array; null means the id is not there.
ChallengeRecord* CmdChallengeFind(uint32_t challenge) {
    for (ChallengeRecord& record : CharCliGetContext()->challengeSortArray)
        if (record.challengeId == challenge)
            return &record;
    return nullptr;
}

// Hero ids are below CHAR_HERO_LIMIT; a removal may also name
// CHAR_HERO_ALL, every hero of the party at once.
bool CmdHeroValid(uint32_t hero, bool orAll = false) {
    // Leaving orAll at its default keeps CHAR_HERO_ALL out of the add, enable and disable
    // commands, which act on a single hero.
    if (hero >= CHAR_HERO_LIMIT && !(orAll && hero == CHAR_HERO_ALL)) {
        AssertFail("hero < HEROES", __FILE__, __LINE__);
        return false;
    }
    // The unused id is refused by its own test because being below the limit does not rule it out.
    // Returning false after each assert keeps a bad id from being sent when the assert itself
    // returns.
    if (hero == CHAR_HERO_UNUSED) {
        AssertFail("hero != HERO_UNUSED", __FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace

// ---- challenges ----

void CharCliClearActiveQuest() {
    // The current challenge is reset before the broadcast, so a handler that reads it during the
    // message already finds none set.
    CharCliGetContext()->challengeCurrent = 0xFFFFFFFF;
    FrameBroadcastMessage(CHAR_UI_QUEST_CLEARED, 0, 0);
    CharMsgSendQuestClearActive();
}

// Only a challenge that has a record is sent. The record stays in challengeSortArray here; this
// function just asks for the abandon.
void CharCliSendQuestAbandon(uint32_t challenge) {
    if (!CmdChallengeFind(challenge)) {
        AssertFail("context->challengeSortArray.Find(challenge)", __FILE__, __LINE__);
        return;
    }
    CharMsgSendQuestAbandon(challenge);
}

// Needs an existing record too, so it cannot be used to ask for a challenge the client does not
// list.
void CharCliSendQuestRequest(uint32_t challenge) {
    if (!CmdChallengeFind(challenge)) {
        AssertFail("context->challengeSortArray.Find(challenge)", __FILE__, __LINE__);
        return;
    }
    CharMsgSendQuestRequest(challenge);
}

void CharCliSetActiveQuest(uint32_t challenge) {
    CharCliGetContext()->challengeCurrent = challenge;
    const ChallengeRecord* record = CmdChallengeFind(challenge);
    if (!record) {
        AssertFail("ptr", __FILE__, __LINE__);
        return;
    }
    // Both coordinates infinite means the record holds no position. Nothing is broadcast then and
    // the message carries 1; with a position, the interface is told at once from the local record
    // and the message carries 0.
    if (isinf(record->position.x) && isinf(record->position.y)) {
        CharMsgSendQuestSetActive(challenge, 1);
        return;
    }
    // Filled by member order: id, x, y, plane, value, mission id, flags. A change to the order in
    // CharUiQuestActive must be followed here. The record lives on this stack frame, so a handler
    // has to copy what it keeps.
    CharUiQuestActive ui = {challenge,       record->position.x, record->position.y, record->position.plane,
                            record->value, record->missionId,  record->flags};
    FrameBroadcastMessage(CHAR_UI_QUEST_ACTIVE, (uintptr_t)&ui, 0);
    CharMsgSendQuestSetActive(challenge, 0);
}

// ---- heroes and agents ----

void CharCliSetAiMode(uint32_t agent, uint32_t mode) {
    // Valid modes run from 0 to CHAR_AI_MODES - 1. The agent id is passed on without a check.
    if (mode >= CHAR_AI_MODES) {
        AssertFail("mode < CHAR_AI_MODES", __FILE__, __LINE__);
        return;
    }
    CharMsgSendAiMode(agent, mode);
}

void CharCliSendAgentPair(uint32_t agent, uint32_t agent2) { CharMsgSendAgentPair(agent, agent2); }

void CharCliSendMsg25(uint32_t agent) { CharMsgSendAgentCommand(agent); }

void CharCliSendHotKeyCommand(uint32_t agent, uint32_t hotKey) {
    if (hotKey >= CHAR_SKILL_HOTKEYS) {
        AssertFail("hotKey < CHAR_SKILL_HOTKEYS", __FILE__, __LINE__);
        return;
    }
    CharMsgSendHotKeyCommand(agent, hotKey);
}

// Outside a game map the flag is dropped silently and the caller gets no sign of it.
// CharCliSendPartyFlag does the same.
void CharCliSendAgentFlag(uint32_t agent, const MapPoint& point) {
    if (CmdOnGameMap())
        CharMsgSendAgentFlag(agent, point);
}

void CharCliSendPartyFlag(const MapPoint& point) {
    if (CmdOnGameMap())
        CharMsgSendPartyFlag(point);
}

// Returns 0 when the message went out, CHAR_CMD_NO_CHARACTER for a bad hero id, and otherwise the
// kind of the current map; on a game map that is 1.
uint32_t CharCliSendHeroAdd(uint32_t hero) {
    if (!CmdHeroValid(hero))
        return CHAR_CMD_NO_CHARACTER;
    const uint32_t mapKind = MissionCliGetMap();
    if (mapKind != CMD_MAP_OUTPOST)
        return mapKind;
    CharMsgSendHeroAdd(hero);
    return 0;
}

uint32_t CharCliSendHeroRemove(uint32_t hero) {
    // Passing true lets CHAR_HERO_ALL through, which the other hero commands refuse.
    if (!CmdHeroValid(hero, true))
        return CHAR_CMD_NO_CHARACTER;
    const uint32_t mapKind = MissionCliGetMap();
    if (mapKind != CMD_MAP_OUTPOST)
        return mapKind;
    CharMsgSendHeroRemove(hero);
    return 0;
}

void CharCliDisableHero(uint32_t hero) {
    if (!CmdHeroValid(hero))
        return;
    // The client's own hero data changes first, then the messages go out. The party removal is
    // sent only in an outpost, the pool message on every kind of map.
    HeroDisable(hero);
    HeroSetAppearance(hero, 0);
    if (MissionCliGetMap() == CMD_MAP_OUTPOST)
        CharMsgSendHeroRemove(hero);
    // The 0 is what sets this apart from CharCliEnableHero, which sends slot + 1 in the same
    // place.
    CharMsgSendHeroPool(hero, 0);
}

void CharCliEnableHero(uint32_t hero, uint32_t slot) {
    if (!CmdHeroValid(hero))
        return;
    CompositeSummary summary;
    CompositeGetSummary(nullptr, &summary);
    HeroSetAppearance(hero, summary.appearance);
    if (MissionCliGetMap() == CMD_MAP_OUTPOST)
        CharMsgSendHeroRemove(hero);
    // The slot is sent one higher, so slot 0 travels as 1 and slot 2 as 3. Sending the bare slot
    // would make slot 0 look the same as the 0 from CharCliDisableHero.
    CharMsgSendHeroPool(hero, slot + 1);
}

// ---- actions that stop the controlled character first ----

void CharCliSendActionValue(uint32_t agent, uint32_t value) {
    // Unlike the other commands of this group, this one needs a game map and only asks that a
    // character exists; it does not test for death.
    CharClientBase* character = CharCliGetContext()->playerControlledChar;
    if (!CmdOnGameMap() || !character)
        return;
    CharObjStop(character);
    CharMsgSendActionValue(agent, value);
}

// Looks the character up once, halts it locally, then sends. The commands from here to
// CharCliSendAgentValueD follow this order and differ only in the message and its values; with no
// living character they do nothing.
void CharCliSendActionOnAgent(uint32_t agent) {
    if (CharClientBase* character = CmdAliveChar()) {
        CharObjStop(character);
        CharMsgSendActionOnAgent(agent);
    }
}

void CharCliSendActionOnAgent64(uint32_t agent, uint32_t value) {
    if (CharClientBase* character = CmdAliveChar()) {
        CharObjStop(character);
        CharMsgSendActionOnAgentB(agent, value);
    }
}

void CharCliSendActionOnAgent70(uint32_t agent, uint32_t value) {
    if (CharClientBase* character = CmdAliveChar()) {
        CharObjStop(character);
        CharMsgSendActionOnAgentC(agent, value);
    }
}

void CharCliSendMsg80(uint32_t agent) {
    if (CharClientBase* character = CmdAliveChar()) {
        CharObjStop(character);
        CharMsgSendViewAgentB(agent);
    }
}

void CharCliSendActionOnAgentB(uint32_t agent, uint32_t value) {
    if (CharClientBase* character = CmdAliveChar()) {
        CharObjStop(character);
        CharMsgSendActionOnAgentD(agent, value);
    }
}

void CharCliSendAgentValueD(uint32_t agent, uint32_t value) {
    if (CharClientBase* character = CmdAliveChar()) {
        CharObjStop(character);
        CharMsgSendViewAgentValue(agent, value);
    }
}

// ---- movement and facing ----

void CharCliMoveToPoint(const AgentVec2& direction, float scale, float forward, float side, bool send) {
    CharClientBase* character = CmdAliveChar();
    if (!character)
        return;
    // Taken before the move starts, so the message below carries the starting point even when the
    // move fails and the character is stopped.
    const AgentPoint position = AgentGetPosition(character->m_agent);
    // The server gets only the scaled vector: direction (0.6, 0.8) with scale 5 travels as (3, 4).
    // The local move takes both forms.
    const AgentVec2 scaled = {direction.x * scale, direction.y * scale};
    const uint32_t facing = CmdFacingCode(forward, side);
    if (!CharObjMoveDirection(character, position, direction, scaled, facing))
        CmdMoveFailed(character);
    // With send false the character moves on the client only. The message does not depend on
    // whether the local move succeeded.
    if (send)
        CharMsgSendMoveToPoint(MapPoint{position.x, position.y, position.plane}, scaled.x, scaled.y, facing);
}

void CharCliMoveToPosition(const MapPoint& point) {
    // A point outside the map is ignored before the character is touched, so a move already under
    // way goes on.
    if (!CmdInsideMap(point))
        return;
    CharClientBase* character = CmdAliveChar();
    if (!character)
        return;
    if (!CharObjMoveToPosition(character, AgentPoint{point.x, point.y, point.plane, 0}))
        CmdMoveFailed(character);
    CharMsgSendMoveToPosition(point);
}

// Only sends: unlike CharCliMoveToPosition it starts no local movement, and it uses a different
// message.
void CharCliSendMoveToPoint(const MapPoint& point) {
    if (CmdInsideMap(point) && CmdAlive())
        CharMsgSendMoveToPointB(point);
}

void CharCliRotate(float rotation) {
    // Written as a negated range so that NaN is refused as well: its comparisons are false, and
    // the negation turns that into a failure. Testing for below -1 or above 1 would let NaN
    // through.
    if (!(rotation >= -1.0f && rotation <= 1.0f)) {
        AssertFail("(rotation >= -1.0f) && (rotation <= 1.0f)", __FILE__, __LINE__);
        return;
    }
    if (CharClientBase* character = CmdAliveChar())
        CharObjRotate(character, rotation);
}

uint32_t CharCliSetFaceDirection(const AgentVec2& vector) {
    CharClientBase* character = CharCliGetContext()->playerControlledChar;
    // Missing and dead get separate codes here, which is why CmdAliveChar is not used.
    if (!character)
        return CHAR_CMD_NO_CHARACTER;
    if (character->m_status & CHAR_STATUS_DEAD)
        return CHAR_CMD_DEAD;
    CharObjSetFaceDirection(character, vector);
    return 0;
}

void CharCliSetControlledFlag4(bool on) {
    if (CharClientBase* character = CharCliGetContext()->playerControlledChar)
        CharObjSetAutoFace(character, on);
}

// ---- plain values ----

void CharCliSendSimpleCommand(uint32_t value) { CharMsgSendSimpleCommand(value); }
// The plain forwarders in this section check neither the agent nor the values; keeping them valid
// is up to the caller.
void CharCliSendEffectCommand(uint32_t agent, uint32_t value) { CharMsgSendEffectCommand(agent, value); }
void CharCliSendAgentValueB(uint32_t agent, uint32_t value) { CharMsgSendEffectCommandB(agent, value); }
void CharCliSendAgentAction(uint32_t action, uint32_t agent) { CharMsgSendAgentAction(action, agent); }
void CharCliSendAgentValueC(uint32_t agent, uint32_t value) { CharMsgSendSkillMonitorCommand(agent, value); }

void CharCliSendWeaponSet(uint32_t weaponSet, uint32_t item, uint32_t item2) {
    CharMsgSendWeaponSet(weaponSet, item, item2);
}

void CharCliSendMsg47() {
    if (CmdAlive())
        CharMsgSendViewCommand();
}

void CharCliSendMsg48(uint32_t value) {
    // Needs a controlled character but not a living one, unlike CharCliSendMsg47 above.
    if (CmdHasControlled())
        CharMsgSendEffectValue(value);
}

uint32_t CharCliSendMsg51(uint32_t value) {
    const uint32_t mapKind = MissionCliGetMap();
    if (mapKind != CMD_MAP_GAME)
        return mapKind;
    // The map type is fixed at 1 here, while CharCliSendMsg51OnGame takes it from the caller.
    CharMsgSendMapValue(value, 1);
    return 0;
}

void CharCliSendMsg51OnGame(uint32_t value, uint32_t mapType) {
    if (CmdOnGameMap())
        CharMsgSendMapValue(value, mapType);
}

uint32_t CharCliCancelAction() {
    const CharClientBase* character = CharCliGetContext()->playerControlledChar;
    // Three refusals share one code: no character, a weapon type other than CMD_WEAPON_RANGED, and
    // an empty first equipment entry. The caller cannot tell them apart.
    if (!character || character->m_weaponType != CMD_WEAPON_RANGED || !character->m_equip[0])
        return CHAR_CMD_NO_CHARACTER;
    CharMsgSendCancelAction();
    return 0;
}

void CharCliSendMsg54(uint32_t value) { CharMsgSendViewValue(value); }
void CharCliSendMsg55(uint32_t item) { CharMsgSendItemCommand(item); }
void CharCliSendItemPair(uint32_t agent, uint32_t item) { CharMsgSendItemOnAgent(agent, item); }
void CharCliSendWeaponSlot(uint32_t slot) { CharMsgSendWeaponSlot(slot); }

void CharCliSendGuildAdjust(uint32_t value, uint32_t value2, uint32_t value3) {
    if (CmdAlive())
        CharMsgSendGuildFaction(value, value2, value3);
}

void CharCliSendGuildRegister(uint32_t value, const wchar_t* name, const wchar_t* tag) {
    if (CmdAlive())
        CharMsgSendGuildRegister(value, name, tag);
}

// The result tells whether the message was sent, which the void commands around it leave unsaid.
bool CharCliSendIfAlive(uint32_t value) {
    if (!CmdAlive())
        return false;
    CharMsgSendGuarded(value);
    return true;
}

void CharCliSendSkillPlace(uint32_t value) {
    if (CmdAlive())
        CharMsgSendSkillPlace(value);
}

void CharCliSendTemplateApply(uint32_t agent, uint32_t value) { CharMsgSendTemplateApply(agent, value); }
void CharCliSendMsg73(uint32_t agent) { CharMsgSendViewAgent(agent); }
void CharCliSendMsg74(uint32_t value) { CharMsgSendMapByte(value); }
void CharCliSendMsg75(uint32_t value) { CharMsgSendViewValueB(value); }

void CharCliSendControlledPosition() {
    CharClientContext* context = CharCliGetContext();
    const CharClientBase* character = context->playerControlledChar;
    if (!character || (character->m_status & CHAR_STATUS_DEAD))
        return;
    const AgentPoint position = AgentGetPosition(character->m_agent);
    // A reference into the context, not a copy: it changes with the assignment below, so the
    // comparison has to come first.
    const CharPosition& last = context->lastSentPosition;
    // Each axis is tested alone. From a last position of (100, 200), moving to (100.6, 200.9) on
    // the same plane sends nothing, while (101, 200) is sent. As the last position changes only on
    // a send, small steps add up until one is reported.
    if (fabsf(position.x - last.x) < 1.0f && fabsf(position.y - last.y) < 1.0f && position.plane == last.plane)
        return;
    context->lastSentPosition = CharPosition{position.x, position.y, position.plane, position.reserved};
    // The agent is halted only when a report goes out; a call that finds too little change leaves
    // its movement alone.
    AgentStopMoving(character->m_agent, 0);
    CharMsgSendControlledPosition(MapPoint{position.x, position.y, position.plane});
}

void CharCliSendTransactCommand(uint32_t value) {
    if (CmdAlive())
        CharMsgSendTransactCommand(value);
}

void CharCliSendAccountNameText(uint32_t value, const wchar_t* text) {
    if (CmdAlive())
        CharMsgSendAcctNameSet(value, text);
}

void CharCliSendItemAction3(uint32_t value, uint32_t value2, uint32_t value3) {
    CharMsgSendItemCommand3(value, value2, value3);
}

void CharCliSendItemAction4(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    CharMsgSendItemCommand4(agent, value, value2, value3);
}

bool CharCliSendMsg90(uint32_t value) {
    if (!CmdAlive())
        return false;
    CharMsgSendDialogChoice(value);
    return true;
}

void CharCliSendMsg92(uint32_t value) { CharMsgSendMerchantValue(value); }
void CharCliSendTwoValues(uint32_t value, uint32_t value2) { CharMsgSendVisibility(value, value2); }
void CharCliSendMsg95(uint32_t value) { CharMsgSendTitleSelect(value); }
void CharCliSendMsg96() { CharMsgSendTitleClear(); }
void CharCliSendMsg97() { CharMsgSendSkillCaptureEnd(); }
void CharCliSendMsg98(uint32_t value) { CharMsgSendSkillCapture(value); }
void CharCliSendTwoValuesB(uint32_t value, uint32_t value2) { CharMsgSendCreateValues(value, value2); }

void CharCliSendVote(const wchar_t* name, uint32_t vote) {
    // Only the vote is checked; the name goes on as given.
    if (vote >= CHAR_VOTES) {
        AssertFail("vote < CHAR_VOTES", __FILE__, __LINE__);
        return;
    }
    CharMsgSendVote(name, vote);
}

// ---- skill bar ----

uint32_t CharCliSetHotKeySkill(uint32_t agent, unsigned hotKey, uint32_t skill, uint32_t copy) {
    return SkillBarSetHotKey(agent, hotKey, skill, copy);
}

uint32_t CharCliCheckSkillsForTemplate(uint32_t agent, unsigned count, const uint32_t* skills) {
    return SkillBarSetAll(agent, count, skills);
}

void CharCliSwapHotKeys(uint32_t agent, unsigned hotKey1, unsigned hotKey2) {
    SkillBarSwapHotKeys(agent, hotKey1, hotKey2);
}

// The hot key is not range-checked here, unlike in CharCliTryUseHotKeySkill, and the skill bar's
// result is returned unchanged.
uint32_t CharCliUseHotKeySkill(uint32_t agent, unsigned hotKey) { return SkillBarUseHotKey(agent, hotKey); }

uint32_t CharCliUseHotKeySkillOnTarget(uint32_t agent, unsigned hotKey, uint32_t target) {
    return SkillBarUseHotKeyOnTarget(agent, hotKey, target);
}

// Every refusal is decided before anything changes: only after the last check is the character
// stopped, the use noted as pending and the message sent. The result is not one set of codes,
// since a refusal may also carry the recharge left or a chapter bit.
uint32_t CharCliTryUseHotKeySkill(uint32_t agent, unsigned hotKey, uint32_t target, uint32_t value) {
    if (hotKey >= CHAR_SKILL_HOTKEYS) {
        AssertFail("hotKey < CHAR_SKILL_HOTKEYS", __FILE__, __LINE__);
        return CHAR_CMD_NO_SKILL;
    }
    const uint32_t mapKind = MissionCliGetMap();
    if (mapKind != CMD_MAP_GAME)
        return mapKind;
    CharClientContext* context = CharCliGetContext();
    CharClientBase* character = context->playerControlledChar;
    if (!character)
        return CHAR_CMD_NO_CHARACTER;
    if (character->m_status & CHAR_STATUS_DEAD)
        return CHAR_CMD_DEAD;

    // Both start at 0 so that the test for an empty hot key also holds if the lookup writes
    // nothing.
    uint32_t skill = 0, copy = 0;
    CharCliGetSkillBarSlot(agent, hotKey, &skill, &copy);
    // An empty hot key (or an agent without a bar) is refused, never taken
    // for a use that went out.
    if (!skill)
        return CHAR_CMD_NO_SKILL;
    // The remaining recharge is itself the result, so the caller can show or wait out the time.
    if (const uint32_t left = SkillBarGetRechargeLeft(agent, hotKey))
        return left;

    // The id is tested against SKILLS before the table is asked, and a null record ends in the
    // same refusal.
    const ConstSkill* record = skill < SKILLS ? ConstSkillGet(skill) : nullptr;
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliTryUseHotKeySkill (agent %u, hot key %u): no skill %u", agent, hotKey,
               skill);
        return CHAR_CMD_NO_SKILL;
    }
    // Starts non-zero because the skill type refusal below returns it, also on missions that skip
    // the chapter test.
    uint32_t chapterBit = 1;
    if (!CmdMissionIgnoresChapters(MissionCliGetMissionId())) {
        // The low byte of data2 names the chapter, and the remainder keeps the shift below 32,
        // past which it would be undefined. A byte of 3 gives bit 8; a byte of 35 gives the same
        // bit.
        chapterBit = 1u << ((record->data2 & 0xFF) % 32);
        // The player's flags decide which of the account's two masks applies. With mask 0x5 and
        // chapter bit 8 the skill is refused and 8 is returned, naming the chapter that is
        // lacking.
        const uint32_t mask = CmdSecondChapters(context) ? MissionCliGetChapterMask2() : MissionCliGetChapterMask1();
        if (!(mask & chapterBit))
            return chapterBit;
    }
    // Here the chapter bit says nothing about chapters; it only serves as a non-zero refusal.
    if (record->type == CMD_SKILL_TYPE_NONE || record->type == CMD_SKILL_TYPE_UNUSABLE)
        return chapterBit;
    // A skill of type A, or one flagged for use while moving, leaves the character walking. Any
    // other skill halts it before the use is sent.
    if (!ConstSkillIsTypeA(record->type) && !(record->flags & CMD_SKILL_FLAG_WHILE_MOVING))
        CharObjStop(character);
    // Noted before the message leaves, so the pending entry is already there whichever of the two
    // messages is sent.
    SkillBarAddPending(agent, skill, copy);
    if (record->type == CMD_SKILL_TYPE_CHECKED)
        CharMsgSendUseSkillChecked(skill, copy, target, value);
    else
        CharMsgSendUseSkillCheckedB(skill, copy, target, value);
    return 0;
}

// ---- items, guilds and merchants ----

void CharCliSendPath(uint32_t value, unsigned knotCount, const CharKnot* knots) {
    CharMsgSendPath(value, knotCount, knots);
}

void CharCliSendGiveItems(uint32_t byteValue, uint32_t value, unsigned count, const uint32_t* itemIds) {
    if (CmdAlive())
        CharMsgSendGuildService(byteValue, value, count, itemIds);
}

void CharCliSendGuildTabard(uint32_t value, const uint32_t* tabard) {
    if (CmdAlive())
        CharMsgSendGuildTabard(value, tabard);
}

uint32_t CharCliSendTransaction(uint32_t service, uint32_t value, unsigned giveCount, const uint32_t* giveIds,
                                const uint32_t* giveQuantities, uint32_t value2, unsigned recvCount,
                                const uint32_t* recvIds, const uint32_t* recvQuantities) {
    const CharClientBase* character = CharCliGetContext()->playerControlledChar;
    if (!character)
        return CHAR_CMD_NO_CHARACTER;
    if (character->m_status & CHAR_STATUS_DEAD)
        return CHAR_CMD_DEAD;
    // Quantities are sent only if at least one differs from what the client holds. Holding 5 and
    // 10, giving {5, 10} sends null, while {5, 3} sends the whole array, not just the changed
    // entry. With no quantities passed in, the loop is skipped and null is sent.
    bool differs = false;
    // An item the client no longer holds cannot be compared: its quantity
    // travels.
    for (unsigned i = 0; giveQuantities && i < giveCount && !differs; ++i)
        differs = !ItemCliValidate(giveIds[i]) || ItemCliGetItemQuantity(giveIds[i]) != giveQuantities[i];
    CharMsgSendTransact(service, value, giveCount, giveIds, differs ? giveQuantities : nullptr, value2, recvCount,
                        recvIds, recvQuantities);
    return 0;
}

bool CharCliSendTransactQuote(uint32_t service, uint32_t flag, uint32_t value, unsigned giveCount,
                              const uint32_t* giveIds, uint32_t value2, unsigned recvCount, const uint32_t* recvIds) {
    // A quote takes item ids without quantities, so nothing is compared with the inventory. It
    // reports only sent or not sent, where CharCliSendTransaction tells a missing character from a
    // dead one.
    if (!CmdAlive())
        return false;
    CharMsgSendTransactQuote(service, flag, value, giveCount, giveIds, value2, recvCount, recvIds);
    return true;
}

// ---- message handlers ----

void CharCliOnClientFlags(uint32_t value) { CharCliGetContext()->clientFlags = value; }
