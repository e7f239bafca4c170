// Skill bars of character agents (eight hot keys each, with recharge,
// adrenaline, server marks and pending uses) and the skills the controlled
// character owns, some in several copies.
#pragma once
#include <stdint.h>

struct CharClientContext;
struct HotKeyState;
struct CharHotKey;

// Global UI messages; each record is valid only during the broadcast.
enum : unsigned {
    CHAR_UI_SKILL_COPY_ADD = 0x10000051,        // CharUiSkillCopy {skill, copy, -1}
    CHAR_UI_SKILL_ADRENALINE_GAIN = 0x10000058, // CharUiSkillAdrenalineGain
    CHAR_UI_SKILL_ADRENALINE = 0x10000059,      // CharUiSkillAgent
    CHAR_UI_SKILL_BAR_FLAG = 0x1000005a,        // CharUiSkillBarFlag
    CHAR_UI_SKILL_PENDING = 0x1000005b,         // CharUiSkillState
    CHAR_UI_SKILL_ACTIVE = 0x1000005c,          // CharUiSkillState
    CHAR_UI_SKILL_RECHARGE = 0x1000005d,        // CharUiSkillRecharge
    CHAR_UI_SKILL_BAR = 0x1000005e,             // CharUiSkillAgent
    CHAR_UI_SKILL_OWNED = 0x1000005f,           // no record
    CHAR_UI_SKILL_COPY_REMOVE = 0x10000060,     // CharUiSkillCopy {skill, copy}
};

struct CharUiSkillAgent { uint32_t agent; };
struct CharUiSkillAdrenalineGain { uint32_t agent; float amount; };
struct CharUiSkillBarFlag { uint32_t agent; uint32_t hotKey; uint32_t value; };
struct CharUiSkillState { uint32_t agent; uint32_t skill; uint32_t copy; uint32_t value; };
struct CharUiSkillRecharge { uint32_t agent; uint32_t skill; uint32_t copy; float full; float seconds; };
struct CharUiSkillCopy { uint32_t skill; uint32_t copy; int32_t extra; };

// Skill bar.  Every operation finds the agent's bar first and does nothing
// (answering 0) when the agent has none.
void SkillBarLoad(uint32_t agent, unsigned count, const uint32_t* skills, const uint32_t* copies, bool create);
// Edits answer the map kind and change nothing outside the outpost, unless
// the client is synthetic; else they send the change and answer 0.
uint32_t SkillBarSetHotKey(uint32_t agent, unsigned hotKey, uint32_t skill, uint32_t copy);
uint32_t SkillBarSetAll(uint32_t agent, unsigned count, const uint32_t* skills);
void SkillBarSwapHotKeys(uint32_t agent, unsigned hotKey1, unsigned hotKey2);
void SkillBarSetHotKeyFromServer(uint32_t agent, unsigned hotKey, uint32_t skill, uint32_t copy);
void SkillBarReplaceSkill(uint32_t agent, uint32_t targetSkill, uint32_t sourceSkill, int sourceSkillCopy);
// Sends the use on a game map and answers 0; elsewhere answers the map kind.
uint32_t SkillBarUseHotKey(uint32_t agent, unsigned hotKey);
uint32_t SkillBarUseHotKeyOnTarget(uint32_t agent, unsigned hotKey, uint32_t target);
void SkillBarAddAdrenaline(uint32_t agent, uint32_t amount);
void SkillBarPublishAdrenaline();
void SkillBarClearAdrenaline(uint32_t agent);
void SkillBarSetAdrenaline(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t value);
void SkillBarSpendAdrenaline(uint32_t agent, uint32_t skill, uint32_t copy);
void SkillBarStartRecharge(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t seconds);
void SkillBarStartRechargeExact(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t full, float seconds);
void SkillBarHoldRecharge(uint32_t agent, uint32_t skill, uint32_t copy);
void SkillBarClearRecharge(uint32_t agent, uint32_t skill, uint32_t copy);
// 0 ready, 0x7FFFFFFF held by the server, else the milliseconds left (at
// least 1 until the server clears it).
uint32_t SkillBarGetRechargeLeft(uint32_t agent, unsigned hotKey);
void SkillBarSetFlag(uint32_t agent, unsigned hotKey, uint32_t value);
void SkillBarSetFlags(uint32_t agent, uint32_t bits);
void SkillBarSetActive(uint32_t agent, uint32_t skill, uint32_t copy);
void SkillBarClearActive(uint32_t agent);
void SkillBarAddPending(uint32_t agent, uint32_t skill, uint32_t copy);
void SkillBarRemovePending(uint32_t agent, uint32_t skill, uint32_t copy);
void SkillBarRemove(uint32_t agent);
// Queues the models of the skill's effects for loading.
void SkillPreloadEffects(uint32_t skill);

// Owned skills.
void SkillCopiesSetOwnedBits(unsigned wordCount, const uint32_t* words);
void SkillCopiesSetDataBlock(unsigned bytes, const void* data);
void SkillCopiesAdd(uint32_t skill, uint32_t copies);
void SkillCopiesSet(uint32_t skill, uint32_t copies);
void SkillCopiesRemove(uint32_t skill);
// Refused with a log line (changing nothing) when the target is already
// counted or the source does not own the copy.
void SkillCopiesReplace(uint32_t targetSkill, uint32_t sourceSkill, int sourceSkillCopy);
unsigned SkillCopiesEnum(unsigned* cursor, uint32_t* skill, uint32_t* copies);
uint32_t SkillCopiesGet(uint32_t skill);

// Read side of the character queries.
const CharHotKey* CharCliGetHotKeyEntry(uint32_t agent, unsigned hotKey);
unsigned CharCliIsSkillBarFlagSet(uint32_t agent, unsigned hotKey);
// Whether the hot key's skill copy has a use waiting for the server.
unsigned CharCliGetSkillBarEntry(uint32_t agent, unsigned hotKey);
unsigned CharCliIsSkillEquipped(uint32_t agent, unsigned hotKey);
// The game view's name for the same question: whether the hot key is the
// one the server marked current for the agent.
unsigned CharCliIsHotKeyQueued(uint32_t agent, unsigned hotKey);
uint32_t CharCliGetHotKeySkill(uint32_t agent, unsigned hotKey);
void CharCliGetSkillBarSlot(uint32_t agent, unsigned hotKey, uint32_t* skill, uint32_t* copy);
unsigned CharCliEnumSkillCopies(unsigned* cursor, uint32_t* skill, uint32_t* copies);
uint32_t CharCliGetSkillData(uint32_t skill);
