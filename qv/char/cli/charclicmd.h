// Character commands: what the player asks the game server to do with the
// controlled character, its heroes, challenges, items and skills.  Each
// checks its guard on the client's state and sends one game message; a
// guard that fails sends nothing.
#pragma once
#include <stdint.h>

struct MapPoint;
struct AgentVec2;

enum : unsigned {
    CHAR_AI_MODES = 3,
    CHAR_VOTES = 6,
    CHAR_HERO_UNUSED = 0,
    CHAR_HERO_LIMIT = 38,                  // hero ids are below it
    CHAR_HERO_ALL = 38,                    // CharCliSendHeroRemove: every hero of the party
    CHAR_UI_QUEST_CLEARED = 0x1000004B,
    CHAR_UI_QUEST_ACTIVE = 0x1000004C,     // CharUiQuestActive
    // Answered by guarded commands when no character is controlled or it
    // is dead (never 0, which means sent).
    CHAR_CMD_NO_CHARACTER = 1,
    CHAR_CMD_DEAD = 2,
    // Answered by CharCliTryUseHotKeySkill for a hot key without a skill.
    CHAR_CMD_NO_SKILL = 3,
};

struct CharUiQuestActive {
    uint32_t challengeId;
    float x, y;
    uint32_t plane;
    uint32_t value2;
    uint32_t missionId;
    uint32_t flags;
};

// Challenges.
void CharCliClearActiveQuest();
void CharCliSendQuestAbandon(uint32_t challenge);
void CharCliSendQuestRequest(uint32_t challenge);
void CharCliSetActiveQuest(uint32_t challenge);

// Heroes and agents.
void CharCliSetAiMode(uint32_t agent, uint32_t mode);
void CharCliSendAgentPair(uint32_t agent, uint32_t agent2);
void CharCliSendMsg25(uint32_t agent);
void CharCliSendHotKeyCommand(uint32_t agent, uint32_t hotKey);
void CharCliSendAgentFlag(uint32_t agent, const MapPoint& point);
void CharCliSendPartyFlag(const MapPoint& point);
// In the outpost only: 0 when sent, else the map kind.
uint32_t CharCliSendHeroAdd(uint32_t hero);
uint32_t CharCliSendHeroRemove(uint32_t hero);
// Take a hero out of the party (disabled, its own look) or put it back in
// with the look of the preview composite, and tell the server the hero
// pool's slot (0: disabled, else slot + 1) wherever the player is.
void CharCliDisableHero(uint32_t hero);
void CharCliEnableHero(uint32_t hero, uint32_t slot);

// Plain values.
void CharCliSendSimpleCommand(uint32_t value);
void CharCliSendEffectCommand(uint32_t agent, uint32_t value);
void CharCliSendAgentValueB(uint32_t agent, uint32_t value);
void CharCliSendAgentAction(uint32_t action, uint32_t agent);
void CharCliSendAgentValueC(uint32_t agent, uint32_t value);
void CharCliSendWeaponSet(uint32_t weaponSet, uint32_t item, uint32_t item2);
void CharCliSendMsg47();
void CharCliSendMsg48(uint32_t value);
// On a game map only: 0 when sent, else the map kind.
uint32_t CharCliSendMsg51(uint32_t value);
void CharCliSendMsg51OnGame(uint32_t value, uint32_t mapType);
// 0 when sent; CHAR_CMD_NO_CHARACTER when no ranged weapon is ready.
uint32_t CharCliCancelAction();
void CharCliSendMsg54(uint32_t value);
void CharCliSendMsg55(uint32_t item);
void CharCliSendItemPair(uint32_t agent, uint32_t item);
void CharCliSendWeaponSlot(uint32_t slot);
void CharCliSendGuildAdjust(uint32_t value, uint32_t value2, uint32_t value3);
void CharCliSendGuildRegister(uint32_t value, const wchar_t* name, const wchar_t* tag);
// Game message 66; false (nothing sent) without a controlled, living character.
bool CharCliSendIfAlive(uint32_t value);
void CharCliSendSkillPlace(uint32_t value);
void CharCliSendTemplateApply(uint32_t agent, uint32_t value);
void CharCliSendMsg73(uint32_t agent);
void CharCliSendMsg74(uint32_t value);
void CharCliSendMsg75(uint32_t value);
// The controlled character's position, when it moved by 1 or more in x or
// y or changed plane since the last one sent.
void CharCliSendControlledPosition();
void CharCliSendTransactCommand(uint32_t value);
void CharCliSendAccountNameText(uint32_t value, const wchar_t* text);
void CharCliSendItemAction3(uint32_t value, uint32_t value2, uint32_t value3);
void CharCliSendItemAction4(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
// Game message 90; false (nothing sent) without a controlled, living character.
bool CharCliSendMsg90(uint32_t value);
void CharCliSendMsg92(uint32_t value);
void CharCliSendTwoValues(uint32_t value, uint32_t value2);
void CharCliSendMsg95(uint32_t value);
void CharCliSendMsg96();
void CharCliSendMsg97();
void CharCliSendMsg98(uint32_t value);
void CharCliSendTwoValuesB(uint32_t value, uint32_t value2);
void CharCliSendVote(const wchar_t* name, uint32_t vote);
void CharCliSendPath(uint32_t value, unsigned knotCount, const struct CharKnot* knots);
void CharCliSendGiveItems(uint32_t byteValue, uint32_t value, unsigned count, const uint32_t* itemIds);
void CharCliSendGuildTabard(uint32_t value, const uint32_t* tabard);

// Merchant transactions.  The given quantities travel only when some item's
// quantity differs from them; a received quantity list always travels.
// Answers 0 when sent, CHAR_CMD_NO_CHARACTER without a controlled
// character and CHAR_CMD_DEAD when it is dead.
uint32_t CharCliSendTransaction(uint32_t service, uint32_t value, unsigned giveCount, const uint32_t* giveIds,
                                const uint32_t* giveQuantities, uint32_t value2, unsigned recvCount,
                                const uint32_t* recvIds, const uint32_t* recvQuantities);
// Sent only while the controlled character lives; true when it went out.
bool CharCliSendTransactQuote(uint32_t service, uint32_t flag, uint32_t value, unsigned giveCount,
                              const uint32_t* giveIds, uint32_t value2, unsigned recvCount, const uint32_t* recvIds);

// Actions of the controlled character that stop it before they go out.
void CharCliSendActionValue(uint32_t agent, uint32_t value);      // on a game map
void CharCliSendActionOnAgent(uint32_t agent);
void CharCliSendActionOnAgent64(uint32_t agent, uint32_t value);
void CharCliSendActionOnAgent70(uint32_t agent, uint32_t value);
void CharCliSendMsg80(uint32_t agent);
void CharCliSendActionOnAgentB(uint32_t agent, uint32_t value);
void CharCliSendAgentValueD(uint32_t agent, uint32_t value);

// Movement of the controlled character.  Keyboard walking along direction
// (scaled by scale; forward and side are the keys' axes, which give the
// facing code); the server hears of it when send is set.
void CharCliMoveToPoint(const AgentVec2& direction, float scale, float forward, float side, bool send);
// Click moving to a point inside the map rectangle.
void CharCliMoveToPosition(const MapPoint& point);
// Tells the server of a point to walk to without a local move.
void CharCliSendMoveToPoint(const MapPoint& point);
// Turning by keyboard, rotation in [-1, 1] (0 stops the turn).
void CharCliRotate(float rotation);
// 0 when the facing was set, CHAR_CMD_NO_CHARACTER or CHAR_CMD_DEAD.
uint32_t CharCliSetFaceDirection(const AgentVec2& vector);
// Whether the controlled character turns toward its facing by itself.
void CharCliSetControlledFlag4(bool on);
// Uses a hot key of an agent's bar once the client's checks pass: 0 when
// sent, else the code of the check that stopped it (the map kind off a
// game map, CHAR_CMD_NO_CHARACTER, CHAR_CMD_DEAD, CHAR_CMD_NO_SKILL, the
// time left to recharge, or the skill's chapter bit).
uint32_t CharCliTryUseHotKeySkill(uint32_t agent, unsigned hotKey, uint32_t target, uint32_t value);

// Skill bar edits and uses of the controlled character's bar (the skill
// bar module's answers).
uint32_t CharCliSetHotKeySkill(uint32_t agent, unsigned hotKey, uint32_t skill, uint32_t copy);
uint32_t CharCliCheckSkillsForTemplate(uint32_t agent, unsigned count, const uint32_t* skills);
void CharCliSwapHotKeys(uint32_t agent, unsigned hotKey1, unsigned hotKey2);
uint32_t CharCliUseHotKeySkill(uint32_t agent, unsigned hotKey);
uint32_t CharCliUseHotKeySkillOnTarget(uint32_t agent, unsigned hotKey, uint32_t target);
