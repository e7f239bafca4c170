// Effects, heroes and morale: three records of the character context that
// the game server fills, each change announced to the windows with a
// record valid only during the broadcast.  An operation on a missing
// record (or an add of one already there) logs a warning beginning with
// its name and arguments and changes nothing.
#pragma once
#include <stdint.h>

struct ActiveHero;
struct BuffSource;
struct BuffTarget;
struct CharPosition;
struct HeroData;

enum : uint32_t {
    CHAR_UI_BUFF_TARGET_ADD = 0x10000055,       // {agent, BuffTarget*}
    CHAR_UI_BUFF_TARGET_EXTEND = 0x10000056,    // {buffId, value, duration}
    CHAR_UI_BUFF_TARGET_REMOVE = 0x10000057,    // (buffId)
    CHAR_UI_BUFF_SOURCE_ADD = 0x10000062,       // {agent, BuffSource*}
    CHAR_UI_BUFF_SOURCE_REMOVE = 0x10000063,    // {agent, buffId}
    CHAR_UI_HERO_ACTIVATE = 0x10000038,         // (ActiveHero*)
    CHAR_UI_HERO_ADD = 0x10000039,              // (HeroData*)
    CHAR_UI_HERO_AI_MODE = 0x1000003A,          // (ActiveHero*)
    CHAR_UI_HERO_DEACTIVATE = 0x1000003B,       // (ActiveHero*, a copy)
    CHAR_UI_HERO_DISABLE = 0x1000003C,          // (HeroData*)
    CHAR_UI_HERO_ENABLE = 0x1000003D,           // (HeroData*)
    CHAR_UI_HERO_VALUE = 0x1000003E,            // (HeroData*)
    CHAR_UI_HERO_PAIR = 0x1000003F,             // (ActiveHero*)
    CHAR_UI_MORALE = 0x10000047,                // {agent, value}
    CHAR_UI_HERO_COMMAND_POINT = 0x1000009E,    // {agent, x, y, plane, value}
};

// ---- effects ----
void BuffSourceAdd(uint32_t otherAgent, uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId);
void BuffSourceRemove(uint32_t agent, uint32_t buffId);
void BuffTargetAdd(uint32_t agent, uint32_t sourceAgent, uint32_t skill, uint32_t value, uint32_t buffId);
void BuffTargetAddTimed(uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId, float duration);
void BuffTargetExtendTimed(uint32_t agent, uint32_t value, uint32_t buffId, float duration);
void BuffTargetRemove(uint32_t agent, uint32_t buffId);
void BuffStateRemoveAgent(uint32_t agent);
void BuffStateClear();
// The entry at *cursor (which then advances), or null at the end or when
// the agent has no effects.
const BuffSource* BuffEnumSources(uint32_t agent, unsigned* cursor);
const BuffTarget* BuffEnumTargets(uint32_t agent, unsigned* cursor);
const BuffSource* CharCliGetEffectEntry(uint32_t agent, unsigned* cursor);
const BuffTarget* CharCliTestEffectEntry(uint32_t agent, unsigned* cursor);

// ---- heroes ----
void HeroDataAdd(uint32_t hero, uint32_t level, const uint32_t values[5], uint32_t disabled, uint32_t appearance,
                 const uint32_t equip[5], const uint32_t colors[5], const wchar_t* name);
void HeroActivate(uint32_t hero, uint32_t agent, uint32_t inventoryId, uint32_t aiMode);
void HeroDeactivate(uint32_t agent);
void HeroDeactivateQuiet(uint32_t agent);
void HeroDisable(uint32_t hero);
void HeroEnable(uint32_t hero);
void HeroSetAppearance(uint32_t hero, uint32_t appearance);
void HeroSetValue(uint32_t hero, uint32_t value);
void HeroSetLevel(uint32_t agent, uint32_t level);
void HeroSetAiMode(uint32_t agent, uint32_t aiMode);
void HeroSetPair(uint32_t agent, uint32_t value);
void CommandMoveToPoint(uint32_t agent, const CharPosition& point);

const ActiveHero* CharCliEnumHeroes(unsigned index);
const HeroData* CharCliEnumHeroes2(unsigned index);
unsigned CharCliGetHeroCount();
unsigned CharCliGetHeroPoolCount();
const HeroData* CharCliFindHeroById(uint32_t hero);
const ActiveHero* CharCliFindHeroByAgent(uint32_t agent);
unsigned CharCliIsHeroDisabled(uint32_t hero);
// The hero active on the agent (0: none).
uint32_t CharCliGetAgentHero(uint32_t agent);
// The coded name of the hero active on the agent; null when none is (or,
// logged, when the server named no known hero).
const wchar_t* CharCliGetHeroAgentName(uint32_t agent);

// ---- morale ----
void MoraleSet(uint32_t agent, uint32_t value);
uint32_t MoraleGet(uint32_t agent);
uint32_t CharCliFindMorale(uint32_t agent);
