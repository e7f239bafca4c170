// Game messages of the character client: the send and receive definitions
// registered with the game channel at start-up, a send function per message
// the client sends, and the dispatch of every received message to its
// handler (qv/char/cli/charclion.h).
#pragma once
#include <stdint.h>

#include "engine/map/mapparams.h"
#include "net/msg/msgdef.h"

enum : unsigned {
    CHAR_CLI_SEND_MSGS = 85,   // ids 14-200
    CHAR_CLI_RECV_MSGS = 202,   // ids 49-254

    CHAR_MSG_STATS = 15,                        // values of message 0xEA
    CHAR_MAX_TRANSACT_ITEM_COUNT = 16,
    CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT = 16,
    CHAR_MAX_PATH_KNOT_COUNT = 16,
    CHAR_MAX_ATTRIB_SET = 16,
    CHAR_MAX_GUILD_SERVICE_ITEMS = 4,
    CHAR_MAX_PREF_DATA_BYTES = 256,
    MONSTER_COMPOSITE_MAX_DWORDS = 8,
    CHAR_GUILD_TABARD_WORDS = 7,
    CHAR_HERO_UNLOCK_ENTRY_WORDS = 30,
};

extern const MsgSendDef CharCliSendDefs[CHAR_CLI_SEND_MSGS];
// Receive definitions, each with its dispatch function.
extern const MsgRecvDef CharCliRecvHandlers[CHAR_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message before its handler
// (null: none).
void CharCliSetRecvHook(MsgDispatchProc hook);

// A knot of a drawn path: x and y travel as the low and high 16 bits of one
// word, each read back sign-extended.
struct CharKnot {
    int32_t x;
    int32_t y;
};
inline CharKnot CharKnotFromWord(uint32_t word) {
    return {(int32_t)(int16_t)(word & 0xFFFF), (int32_t)(int16_t)(word >> 16)};
}
inline uint32_t CharKnotToWord(const CharKnot& knot) {
    return ((uint32_t)knot.y << 16) | ((uint32_t)knot.x & 0xFFFF);
}

// Records handed to handlers (valid during the call); the text pointer is
// pointer-sized on 64-bit.
struct CharDialogTextRecord {
    uint32_t kind;
    const wchar_t* text;
    uint32_t value;
    uint32_t value2;
};
struct CharAgentNoticeRecord {
    uint32_t agent;
    uint32_t kind;
    uint32_t value;
};
struct CharHeroUnlockEntry {
    uint32_t words[CHAR_HERO_UNLOCK_ENTRY_WORDS];
};

// ---- sends (on the game connection; nothing without one) ----
// Lists above their message's room are cut to it with a log line.
void CharMsgSendAttribLower(uint32_t agent, uint32_t value, uint32_t value2);
void CharMsgSendAttribRaise(uint32_t agent, uint32_t value, uint32_t value2);
void CharMsgSendQuestAbandon(uint32_t value);
void CharMsgSendQuestRequest(uint32_t value);
void CharMsgSendQuestClearActive();
void CharMsgSendQuestSetActive(uint32_t value, uint32_t value2);
void CharMsgSendAiMode(uint32_t agent, uint32_t value);
void CharMsgSendAgentPair(uint32_t agent, uint32_t agent2);
void CharMsgSendAgentCommand(uint32_t agent);
void CharMsgSendHotKeyCommand(uint32_t agent, uint32_t value);
void CharMsgSendAgentFlag(uint32_t agent, const MapPoint& point);
void CharMsgSendPartyFlag(const MapPoint& point);
void CharMsgSendUseSkillOnTarget(uint32_t agent, uint32_t value, uint32_t value2, uint32_t agent2);
void CharMsgSendUseSkill(uint32_t agent, uint32_t value, uint32_t value2);
void CharMsgSendHeroAdd(uint32_t value);
void CharMsgSendHeroRemove(uint32_t value);
void CharMsgSendSimpleCommand(uint32_t value);
void CharMsgSendEffectCommand(uint32_t agent, uint32_t value);
void CharMsgSendEffectCommandB(uint32_t agent, uint32_t value);
void CharMsgSendAgentAction(uint32_t value, uint32_t agent);
void CharMsgSendSkillMonitorCommand(uint32_t agent, uint32_t value);
void CharMsgSendWeaponSet(uint32_t agent, uint32_t value, uint32_t value2);
void CharMsgSendActionValue(uint32_t agent, uint32_t value);
void CharMsgSendUseSkillChecked(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
void CharMsgSendViewCommand();
void CharMsgSendEffectValue(uint32_t value);
void CharMsgSendMapValue(uint32_t value, uint32_t value2);
void CharMsgSendCancelAction();
void CharMsgSendViewValue(uint32_t value);
void CharMsgSendItemCommand(uint32_t value);
void CharMsgSendItemOnAgent(uint32_t agent, uint32_t value);
void CharMsgSendWeaponSlot(uint32_t value);
void CharMsgSendActionOnAgent(uint32_t agent);
void CharMsgSendGuildFaction(uint32_t value, uint32_t value2, uint32_t value3);
void CharMsgSendGuildRegister(uint32_t value, const wchar_t* text, const wchar_t* text2);
void CharMsgSendActionOnAgentB(uint32_t agent, uint32_t value);
void CharMsgSendGuarded(uint32_t value);
void CharMsgSendSkillPlace(uint32_t value);
void CharMsgSendMoveToPosition(const MapPoint& point);
void CharMsgSendActionOnAgentC(uint32_t agent, uint32_t value);
void CharMsgSendControlledFloats(float value, float value2);
void CharMsgSendTemplateApply(uint32_t agent, uint32_t value);
void CharMsgSendViewAgent(uint32_t agent);
void CharMsgSendMapByte(uint32_t value);
void CharMsgSendViewValueB(uint32_t value);
void CharMsgSendUseSkillCheckedB(uint32_t value, uint32_t value2, uint32_t agent, uint32_t value3);
void CharMsgSendControlledPosition(const MapPoint& point);
void CharMsgSendMoveToPointB(const MapPoint& point);
void CharMsgSendViewAgentB(uint32_t agent);
void CharMsgSendTransactCommand(uint32_t value);
void CharMsgSendAcctNameSet(uint32_t value, const wchar_t* text);
void CharMsgSendItemCommand3(uint32_t value, uint32_t value2, uint32_t value3);
void CharMsgSendItemCommand4(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
void CharMsgSendActionOnAgentD(uint32_t agent, uint32_t value);
void CharMsgSendViewAgentValue(uint32_t agent, uint32_t value);
void CharMsgSendDialogChoice(uint32_t value);
void CharMsgSendMerchantValue(uint32_t value);
void CharMsgSendHeroPool(uint32_t value, uint32_t value2);
void CharMsgSendVisibility(uint32_t value, uint32_t value2);
void CharMsgSendTitleSelect(uint32_t value);
void CharMsgSendTitleClear();
void CharMsgSendSkillCaptureEnd();
void CharMsgSendSkillCapture(uint32_t value);
void CharMsgSendSkillBarSet(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
void CharMsgSendSkillBarLoad(uint32_t agent, unsigned count, const uint32_t* values);
void CharMsgSendSkillBarSwap(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4);
void CharMsgSendSkillBarMove(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3);
void CharMsgSendCreateValues(uint32_t value, uint32_t value2);
void CharMsgSendVote(const wchar_t* text, uint32_t value);
// At most 16 pairs; more are cut to 16.
void CharMsgSendAttribSetAll(uint32_t agent, unsigned count, const uint32_t* attribs, const uint32_t* values);
// At most 16 knots (asserted).
void CharMsgSendPath(uint32_t value, unsigned knotCount, const CharKnot* knots);
// The value goes first, the byte second; at most 4 item ids.
void CharMsgSendGuildService(uint32_t byteValue, uint32_t value, unsigned count, const uint32_t* itemIds);
void CharMsgSendGuildTabard(uint32_t value, const uint32_t tabard[CHAR_GUILD_TABARD_WORDS]);
void CharMsgSendMoveToPoint(const MapPoint& point, float x2, float y2, uint32_t plane2);
// At most 256 bytes (asserted).
void CharMsgSendPrefData(unsigned bytes, const void* data);
// Without quantity arrays message 0x51; otherwise 0x54 with one quantity
// byte per item (1 for a side without an array).  At most 16 items a side
// (asserted).
void CharMsgSendTransact(uint32_t byteValue, uint32_t value, unsigned giveCount, const uint32_t* giveIds,
                         const uint32_t* giveQuantities, uint32_t value2, unsigned recvCount,
                         const uint32_t* recvIds, const uint32_t* recvQuantities);
void CharMsgSendTransactQuote(uint32_t byteValue, uint32_t flag, uint32_t value, unsigned giveCount,
                              const uint32_t* giveIds, uint32_t value2, unsigned recvCount,
                              const uint32_t* recvIds);
