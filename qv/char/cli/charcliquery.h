// Character client: the read side of the context for the windows, the agent
// views and the other client modules.  Each call fetches the context, reads
// and returns; none sends a message.  State the server made (a class record
// not reported yet, a class id outside the two ranges) gives the neutral
// answer: no record, class flags 0, text 3.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

struct AcctNameData;
struct TitleEntry;
struct TitleTier;
struct CharPosition;

enum : unsigned {
    CHAR_ALLEGIANCE_FRIEND = 1,
    CHAR_ALLEGIANCE_ANIMAL = 2,
    CHAR_ALLEGIANCE_FOE = 3,
    CHAR_ALLEGIANCE_FRIENDLY_NPC = 4,
    CHAR_ALLEGIANCE_FRIENDLY_NPC_100 = 5,
    CHAR_ALLEGIANCE_NEUTRAL = 6,
    CHAR_ALLEGIANCE_NONE = 7,       // an agent that is not a character

    CHAR_TEAM_ANIMAL = 0x616E696D,  // 'anim'
    CHAR_SKILL_TARGET_TYPES = 20,
    CHAR_TEXT_UNKNOWN = 3,
    CHAR_TEXT_TITLE_RANK_TENTHS = 33145,
    CHAR_TEXT_TITLE_RANK = 4,
    CHAR_TEXT_TITLE_WITH_RANK = 33146,
};

// ---- agents ----
// The class id of a character agent (its override when set); 0 when the
// agent is not a character.
uint32_t CharCliGetAgentClassId(uint32_t agent);
// The eight-word class record of a class id, or null (neutral answer).
const uint32_t* CharCliGetCharByClassId(uint32_t classId);
const uint32_t* CharCliGetPlayerCharRecord(uint32_t agent);
const uint32_t* CharCliGetPlayerCharInfo(uint32_t agent);
// Grows the agent table to the agent and gives its allegiance (1-6).
unsigned CharCliPrepareAgentView(uint32_t agent);
bool CharCliIsFriendlyAllegiance(unsigned allegiance);
// The agent's name: the controlled character's own name, the name the
// server gave the agent, a hero's name, the class's name; text 3 for an
// agent unknown to the engine.
const wchar_t* CharCliGetAgentName(uint32_t agent);
uint32_t CharCliGetPlayerAppearance(uint32_t agent);
uint32_t CharCliGetPlayerCharValue(uint32_t agent);
uint32_t CharCliGetAgentValue0(uint32_t index);
uint32_t CharCliGetAgentEntryValueA(uint32_t index, unsigned id);
uint32_t CharCliGetAgentEntryValueB(uint32_t index, unsigned id);
uint32_t CharCliGetAgentActionValue(uint32_t agent);
uint32_t CharCliGetCharProperty(uint32_t agent, unsigned prop);
bool CharCliIsAgentListed(uint32_t agent);
// From the cursor on, the next composite id of a monster whose part is not
// hidden by the agent's hidden-part bits.
bool CharCliCharacterEnumCompositeData(uint32_t agent, unsigned* cursor, uint32_t* outId);
// The monster class record of the agent's party display entry.
const uint32_t* CharCliGetMonsterDisplay(uint32_t agent);
// From the cursor on (pre-increment), the next skill listed (listing byte 1)
// with the chapter key and the second key; 0 past the last skill.
unsigned CharCliEnumSkillsMatching(unsigned key, unsigned key2, unsigned* cursor, uint32_t* outSkill);
// Whether a skill of the target type (0-19) may be used on the agent.
unsigned CharCliCheckSkillTarget(unsigned targetType, uint32_t targetAgent);

// ---- controlled character and context values ----
const AcctNameData* CharCliGetAcctNameData();
void CharCliGetControlledFaceDirection(float out[2]);
uint32_t CharCliGetPlayerUiState();
unsigned CharCliIsRecentlyActive();
unsigned CharCliIsControlledLocked();
uint32_t CharCliGetControlledValue();
uint32_t CharCliGetCharCreateValue();
void CharCliGetPartyFlag(CharPosition* out);
uint32_t CharCliGetStat(unsigned stat);
unsigned CharCliGetProgressState();
uint32_t CharCliGetFactionValueA();
uint32_t CharCliGetFactionValueB();
uint32_t CharCliGetFactionValueC();
uint32_t CharCliGetFactionValueD();
unsigned CharCliGetStatVisibility(unsigned vis);
uint32_t CharCliGetContextWord();
uint32_t CharCliGetEffectsValueA();
uint32_t CharCliGetEffectsValueB();

// ---- lists and tables (cursors start at 0) ----
struct CharValueTextOut {
    const wchar_t* text;
    uint32_t value;
};
unsigned CharCliEnumValueTexts(unsigned* cursor, CharValueTextOut* out);
uint32_t CharCliEnumChallenges(unsigned* cursor);
struct CharChallengeOut {
    const wchar_t* name;
    const wchar_t* description;
    uint32_t flags;
};
void CharCliGetChallenge(uint32_t challengeId, CharChallengeOut* out);
struct CharChallengeInfoOut {
    const wchar_t* rewardText;
    const wchar_t* rewardText2;
    const wchar_t* objective;
    uint32_t value;
};
unsigned CharCliGetChallengeInfo(uint32_t challengeId, CharChallengeInfoOut* out);
unsigned CharCliGetCurrentChallenge(uint32_t* outId, CharPosition* outPosition, uint32_t* outMission);
uint32_t CharCliEnumKeyedTexts(unsigned* cursor);
void CharCliGetKeyedText(uint32_t key, CharValueTextOut* out);
uint32_t CharCliEnumIntList(unsigned* cursor);
const uint32_t* CharCliGetMapDims();
const void* CharCliGetMapBits();
// The character's unlocked maps: bit m set when mission m is unlocked (the
// bits that the mission-unlock message sets); bits past the array are clear.
const TArray<unsigned>* CharCliGetMapHelperList();
struct CharMarkerOut {
    uint32_t markerId;
    uint32_t location[4];
    uint32_t value1, value2, value3;
    const wchar_t* text;
};
unsigned CharCliEnumMarkers(unsigned* cursor, CharMarkerOut* out);
unsigned CharCliGetMarker(uint32_t markerId, CharMarkerOut* out);
uint32_t CharCliFindKeyValue(uint32_t key);
unsigned CharCliGetBitState(unsigned bit);
unsigned CharCliGetBitState2(unsigned bit);
const void* CharCliGetProgressBits(unsigned set);   // sets 0-4
const void* CharCliGetMapTagList();
const void* CharCliGetMapTagListB();
int CharCliEnumTitles(unsigned* cursor);
const wchar_t* CharCliGetTitleName(unsigned index);
const wchar_t* CharCliGetTitleDescription(unsigned index);
const TitleEntry* CharCliGetTitleEntry(unsigned index);
uint32_t CharCliGetTitleValue(unsigned index);
const TitleTier* CharCliGetTitleTierEntry(unsigned index);
// Flags bit 0: text 33145 with rank / 10 and rank % 10; else text 4 with
// the rank.  A coded text valid until the frame's text buffers are released.
const wchar_t* CharCliFormatTitleRank(uint32_t flags, uint32_t rank);
const wchar_t* CharCliGetTitleText(unsigned index, unsigned flag, bool withRank);
