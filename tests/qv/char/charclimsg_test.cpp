// Character messages over the client's real game connection: the test game
// server reads what the send functions put on the wire, and sends every
// received message of the table, whose handler calls are seen through the
// log lines of the handlers not built yet or through what the built ones
// store and announce, reshaped as each handler takes its fields.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgdef.h"
#include "net/msg/msgutil.h"
#include "qv/agentview/avmannequin.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclimarker.h"
#include "qv/char/cli/charclimerchant.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// A real client session is connected to a test game server, and messages are checked in both
// directions. Incoming records are built field by field from the client's own message table or
// written by hand; a receive hook counts what the dispatch has seen, and the tests wait on that
// count before they look at the log, the client's character data or the copied UI messages.
// Outgoing calls are flushed until the server has them, then compared with the decoded fields and
// the size on the wire. The handler name table runs parallel to the client's receive table, so a
// new or moved row has to be entered in both.
struct CharMsgName {
    unsigned id;
    const char* handler;
};
// The handler each received message reaches.
const CharMsgName kCharMsgHandlers[] = {
    {0x31, "CharCliOnAcctNameDataCreate"}, {0x32, "CharCliOnAcctNameDataName"},
    {0x33, "CharCliOnAcctNameDataValues"}, {0x34, "CharCliOnViewText"}, {0x35, "CharCliOnPartyMemberList"},
    {0x36, "CharCliOnSpeedModifier"}, {0x37, "CharCliOnAttribChangeAck"}, {0x38, "CharCliOnAttribStateCreate"},
    {0x39, "CharCliOnAttribPointsAvail"}, {0x3A, "CharCliOnAttribPointsTotal"}, {0x3B, "CharCliOnAttribSetAll"},
    {0x3C, "CharCliOnAttribSet"}, {0x3D, "CharCliOnViewMessage"}, {0x3E, "CharCliOnAgentRemove"},
    {0x3F, "CharCliOnBuffSourceAdd"}, {0x40, "CharCliOnBuffSourceRemove"}, {0x41, "CharCliOnBuffTargetAdd"},
    {0x42, "CharCliOnBuffTargetAddTimed"}, {0x43, "CharCliOnBuffTargetExtendTimed"},
    {0x44, "CharCliOnBuffTargetRemove"}, {0x45, "CharCliOnScriptFloatPair"}, {0x46, "CharCliOnViewFloatTriple"},
    {0x47, "CharCliOnFloatPointNotice"}, {0x48, "CharCliOnEmblemShown"}, {0x49, "CharCliOnChallengeSet"},
    {0x4A, "CharCliOnChallengeDone"}, {0x4B, "CharCliOnMapTagBits"}, {0x4C, "CharCliOnChallengeRewards"},
    {0x4D, "CharCliOnChallengePosition"}, {0x4E, "CharCliOnCompletionNotice"}, {0x50, "CharCliOnChallengeAdd"},
    {0x51, "CharCliOnChallengeMove"}, {0x52, "CharCliOnChallengeRemove"}, {0x53, "CharCliOnChallengeCurrent"},
    {0x54, "CharCliOnChallengeRewardMore"}, {0x56, "CharCliOnMonsterClass"},
    {0x57, "CharCliOnMonsterClassComposite"}, {0x58, "CharCliOnPlayerName"}, {0x59, "CharCliOnPlayerAdd"},
    {0x5A, "CharCliOnPlayerRemove"}, {0x5B, "CharCliOnClientFlags"}, {0x5C, "CharCliOnTriggerNotify"},
    {0x5D, "CharCliOnCodedTextPart"}, {0x5E, "CharCliOnCodedTextFromPlayer"}, {0x5F, "CharCliOnCodedTextFromAgent"},
    {0x60, "CharCliOnCodedTextFromName"}, {0x61, "CharCliOnCodedTextFromPlayerB"}, {0x62, "CharCliOnAiModeSet"},
    {0x63, "CharCliOnPairValueSet"}, {0x64, "CharCliOnSkillBarFlag"}, {0x65, "CharCliOnSkillBarFlags"},
    {0x66, "CharCliOnHeroMoveToPoint"}, {0x67, "CharCliOnFlagPoint"}, {0x68, "CharCliOnSkillBarActive"},
    {0x69, "CharCliOnSkillBarActiveClear"}, {0x6A, "CharCliOnFileNeeded"}, {0x6B, "CharCliOnScaledValue"},
    {0x6C, "CharCliOnCompletionNoticeB"}, {0x6D, "CharCliOnEquipPair"}, {0x6E, "CharCliOnEquipAll"},
    {0x6F, "CharCliOnEquipSlot"}, {0x70, "CharCliOnControlledValue"}, {0x71, "CharCliOnListedAgentAdd"},
    {0x72, "CharCliOnHeroActivate"}, {0x73, "CharCliOnHeroDataAdd"}, {0x74, "CharCliOnHeroDataAdd"},
    {0x75, "CharCliOnHeroDeactivate"}, {0x76, "CharCliOnHeroDisable"}, {0x77, "CharCliOnHeroEnable"},
    {0x78, "CharCliOnHeroUnlockList"}, {0x79, "CharCliOnHeroValue"}, {0x7A, "CharCliOnHint"},
    {0x7B, "CharCliOnViewValue"}, {0x7C, "CharCliOnPlayerUiState"}, {0x7D, "CharCliOnStoredValue"},
    {0x7E, "CharCliOnDialogText"}, {0x80, "CharCliOnDialogTextPart"}, {0x81, "CharCliOnDialogTextEnd"},
    {0x82, "CharCliOnBitQuery"}, {0x83, "CharCliOnAgentNotice"}, {0x84, "CharCliOnIntListAppend"},
    {0x85, "CharCliOnUnlockItemList"}, {0x86, "CharCliOnTraderQuoteList"}, {0x87, "CharCliOnMannequinSetup"},
    {0x88, "CharCliOnMannequinRemove"}, {0x89, "CharCliOnMannequinValue"}, {0x8A, "CharCliOnMapInitData"},
    {0x8B, "CharCliOnMapInitHeader"}, {0x8C, "CharCliOnMapRangeUpdate"}, {0x8D, "CharCliOnMarkerSet"},
    {0x8F, "CharCliOnMarkerRemove"}, {0x90, "CharCliOnMarkerValueA"}, {0x91, "CharCliOnMarkerValueB"},
    {0x92, "CharCliOnMinimapDraw"}, {0x93, "CharCliOnMinimapPing"}, {0x94, "CharCliOnKeyValue"},
    {0x95, "CharCliOnProgressBits"}, {0x96, "CharCliOnProgressBitPair"}, {0x97, "CharCliOnCompletionNoticeC"},
    {0x98, "CharCliOnCompletionRecords"}, {0x99, "CharCliOnCompletionRecord"}, {0x9A, "CharCliOnProgressBit"},
    {0x9B, "CharCliOnAgentAppearance"}, {0x9C, "CharCliOnAgentName"}, {0x9D, "CharCliOnMoraleValue"},
    {0x9E, "CharCliOnAgentStatPair"}, {0x9F, "CharCliOnNamedText"}, {0xA0, "CharCliOnAgentValue"},
    {0xA1, "CharCliOnAgentValue"}, {0xA2, "CharCliOnPointEffect"}, {0xA3, "CharCliOnAgentFloat"},
    {0xA4, "CharCliOnAgentFloat"}, {0xA5, "CharCliOnAgentPointAction"}, {0xA6, "CharCliOnAgentText"},
    {0xA7, "CharCliOnAgentProfessions"}, {0xA8, "CharCliOnAgentPairAction"}, {0xA9, "CharCliOnSoundAtPoint"},
    {0xAA, "CharCliOnAgentSound"}, {0xAB, "CharCliOnNpcDisplayAdd"}, {0xAC, "CharCliOnMapReset"},
    {0xAD, "CharCliOnTargetSet"}, {0xAE, "CharCliOnTargetClear"}, {0xAF, "CharCliOnAgentClassOverride"},
    {0xB0, "CharCliOnControlledName"}, {0xB1, "CharCliOnPlayerGroupValue"}, {0xB2, "CharCliOnPlayerLink"},
    {0xB3, "CharCliOnPetAdd"}, {0xB4, "CharCliOnPetRelease"}, {0xB5, "CharCliOnPetRename"},
    {0xB6, "CharCliOnPrefBlob"}, {0xB7, "CharCliOnProfessionBits"}, {0xB8, "CharCliOnProfessionSet"},
    {0xB9, "CharCliOnStatusNotice"}, {0xBA, "CharCliOnValueTextAdd"}, {0xBB, "CharCliOnValueTextClear"},
    {0xBC, "CharCliOnKeyedTextAdd"}, {0xBD, "CharCliOnKeyedTextFlag"}, {0xBE, "CharCliOnKeyedTextSet"},
    {0xBF, "CharCliOnAgentState"}, {0xC0, "CharCliOnScoreDataAppend"}, {0xC1, "CharCliOnViewTexts"},
    {0xC2, "CharCliOnScoreHistory"}, {0xC3, "CharCliOnScoreHistoryUpdate"}, {0xC4, "CharCliOnMerchantOpen"},
    {0xC5, "CharCliOnMerchantAgent"}, {0xC6, "CharCliOnMerchantOpenList"}, {0xC7, "CharCliOnMerchantValue"},
    {0xC8, "CharCliOnMerchantOpenData"}, {0xC9, "CharCliOnMerchantOpenPair"}, {0xCA, "CharCliOnMerchantOpenByte"},
    {0xCB, "CharCliOnMerchantOpenFloat"}, {0xCC, "CharCliOnMerchantOpenFlagged"}, {0xCD, "CharCliOnMerchantCode"},
    {0xCE, "CharCliOnMerchantOpenTyped"}, {0xCF, "CharCliOnMerchantService"}, {0xD0, "CharCliOnAdrenalineAdd"},
    {0xD1, "CharCliOnAdrenalineClear"}, {0xD2, "CharCliOnAdrenalineSet"}, {0xD3, "CharCliOnAdrenalineSpend"},
    {0xD4, "CharCliOnSkillDataBlock"}, {0xD5, "CharCliOnIntListPairs"}, {0xD6, "CharCliOnSkillCaptureNotice"},
    {0xD7, "CharCliOnSkillCopiesReplace"}, {0xD8, "CharCliOnIntListAppend"}, {0xD9, "CharCliOnIntList2Append"},
    {0xDA, "CharCliOnSkillBarHotKey"}, {0xDB, "CharCliOnSkillBarLoad"}, {0xDC, "CharCliOnOwnedSkills"},
    {0xDD, "CharCliOnSkillCopiesAdd"}, {0xDE, "CharCliOnSkillCopiesSet"}, {0xDF, "CharCliOnSkillCopiesRemove"},
    {0xE0, "CharCliOnSkillTemplatePrefs"}, {0xE1, "CharCliOnIntListAppendTo"}, {0xE2, "CharCliOnUnlockSkillList"},
    {0xE3, "CharCliOnSkillPendingRemove"}, {0xE4, "CharCliOnSkillPendingRemove"},
    {0xE5, "CharCliOnSkillPendingAdd"}, {0xE6, "CharCliOnRechargeStart"}, {0xE7, "CharCliOnRechargeClear"},
    {0xE8, "CharCliOnRechargeHold"}, {0xE9, "CharCliOnRechargeStartExact"}, {0xEA, "CharCliOnStats"},
    {0xEB, "CharCliOnFactionValueA"}, {0xEC, "CharCliOnFactionValueB"}, {0xED, "CharCliOnFactionValueC"},
    {0xEE, "CharCliOnFactionValueD"}, {0xEF, "CharCliOnStatDelta"}, {0xF0, "CharCliOnVisibilityFlags"},
    {0xF1, "CharCliOnAgentSummaryFlags"}, {0xF2, "CharCliOnAgentSummaryFlagsNotify"}, {0xF3, "CharCliOnTeamToken"},
    {0xF4, "CharCliOnTitleTierSet"}, {0xF5, "CharCliOnPlayerTitle"}, {0xF6, "CharCliOnTitleValue"},
    {0xF7, "CharCliOnTitleSet"}, {0xF8, "CharCliOnTraderValue"}, {0xF9, "CharCliOnAgentForget"},
    {0xFA, "CharCliOnIntList2Append"}, {0xFB, "CharCliOnMapTagBitsB"}, {0xFC, "CharCliOnMapTagBitB"},
    {0xFD, "CharCliOnEffectsValues"}, {0xFE, "CharCliOnNamedValue"},
};
// Catches a missing or surplus row when compiling. It can't notice two rows in the wrong order;
// the ids are compared by position in the first test.
static_assert(sizeof(kCharMsgHandlers) / sizeof(kCharMsgHandlers[0]) == CHAR_CLI_RECV_MSGS, "a name per row");

// Rows of the player and agent, value and effect, challenge and completion
// messages: built as well.
const unsigned kCharMsgBuiltAgentRows[] = {
    0x31, 0x32, 0x33, 0x3E, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x6D, 0x6E, 0x6F, 0x71, 0x9B, 0x9C, 0xA7, 0xAB, 0xB1,
    0xB2, 0x36, 0x48, 0x5C, 0x87, 0x88, 0x89, 0x9E, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA8, 0xA9, 0xAA, 0xAD,
    0xAE, 0xAF, 0xBF, 0xF1, 0xF2, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x50, 0x51, 0x52, 0x53, 0x54, 0x6C, 0x97,
    0x98, 0x99, 0xBC, 0xBD, 0xBE};

// Rows of the text and notice, map marker and compass, merchant and list,
// character value and progress messages, and two forwarded ones: built.
const unsigned kCharMsgBuiltTextRows[] = {
    0x34, 0x3D, 0x45, 0x46, 0x47, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x6B, 0x7A, 0x7B, 0x7E, 0x80, 0x81, 0x82, 0x83,
    0x9F, 0xA6, 0xC1, 0xFE, 0x67, 0x6A, 0x8D, 0x8F, 0x90, 0x91, 0x92, 0x93, 0xAC, 0x78, 0x84, 0x85, 0x86, 0xC4,
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD5, 0xD8, 0xD9, 0xE1, 0xE2, 0xF8, 0xFA,
    0x70, 0x7C, 0x7D, 0x94, 0x95, 0x96, 0x9A, 0xB0, 0xB9, 0xBA, 0xBB, 0xE0, 0xEB, 0xEC, 0xED, 0xEE, 0xF0, 0xF4,
    0xF5, 0xF6, 0xF7, 0xFB, 0xFC, 0xFD, 0x35, 0xB6};

// What the compass and the hero unlock page were handed, copied during
// the broadcast.
std::vector<std::vector<int64_t>> s_charMsgUiHeard;
// Each heard message becomes one vector that starts with its id, so a whole payload can be
// compared at once. The words are 64 bits wide and signed, which keeps both negative coordinates
// and full unsigned values intact.
int CharMsgUiRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    std::vector<int64_t> words = {hdr->msgId};
    if (hdr->msgId == CHAR_UI_MINIMAP_DRAW) {
        const CharUiMinimapDraw* r = (const CharUiMinimapDraw*)param1;
        words.insert(words.end(), {r->word, r->value, r->count});
        // The knots are copied one by one, because the record holds a pointer or array that the
        // vector must not depend on after the broadcast.
        for (uint32_t i = 0; i < r->count; ++i)
            words.insert(words.end(), {r->knots[i].x, r->knots[i].y});
    } else if (hdr->msgId == CHAR_UI_MINIMAP_PING) {
        const CharUiMinimapPing* r = (const CharUiMinimapPing*)param1;
        words.insert(words.end(), {r->x, r->y, r->value});
    } else if (hdr->msgId == CHAR_UI_HERO_UNLOCK_LIST) {
        const CharUiHeroUnlockList* r = (const CharUiHeroUnlockList*)param1;
        words.insert(words.end(), {r->kind, r->count});
        for (uint32_t i = 0; i < r->count; ++i)
            words.insert(words.end(), r->entries[i].words, r->entries[i].words + CHAR_HERO_UNLOCK_ENTRY_WORDS);
    } else {
        // Other messages leave before the push, so positions in s_charMsgUiHeard count only the
        // three kinds handled here.
        return 0;
    }
    s_charMsgUiHeard.push_back(words);
    return 1;
}

// Rows whose handlers are built: they log no call of their own.
bool CharMsgHandlerBuilt(unsigned id) {
    // The two lists above and the one below together decide which rows the first test expects a
    // log line from. When a handler gets built, its id has to be added to one of them, or the test
    // goes on waiting for a name that is no longer logged.
    for (unsigned built : kCharMsgBuiltAgentRows)
        if (built == id)
            return true;
    for (unsigned built : kCharMsgBuiltTextRows)
        if (built == id)
            return true;
    static const unsigned kBuilt[] = {0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x5B,
                                      0x62, 0x63, 0x64, 0x65, 0x66, 0x68, 0x69, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77,
                                      0x79, 0x8A, 0x8B, 0x8C, 0x9D, 0xB3, 0xB4, 0xB5, 0xB7, 0xB8, 0xC0, 0xC2, 0xC3,
                                      0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD6, 0xD7, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
                                      0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEF, 0xF3, 0xF9};
    for (unsigned built : kBuilt)
        if (built == id)
            return true;
    return false;
}

// Runs on for the whole program and is not reset between tests, so callers remember the value
// before they send and compare against that.
unsigned s_charMsgSeen;
int CharMsgCountHook(const void*, void*) {
    ++s_charMsgSeen;
    return 1;
}

// Message fields are raw 32-bit words, so a float has to travel as its bit pattern: 0.5f is sent
// as 0x3F000000, while a plain conversion would send 0.
uint32_t CharMsgFloatBits(float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    return v;
}

// One server and one connected session for each test. The event context and the session are
// pointers so that SetUp and TearDown can fix the order in which they come and go; the server is a
// plain member and outlives both.
class QvCharMsg : public ::testing::Test {
protected:
    void SetUp() override {
        m_events = new EventTestContext;
        // Installed before the session connects, so no character message can be dispatched
        // uncounted.
        CharCliSetRecvHook(CharMsgCountHook);
        // The session works on the event context and the server's port, so both must exist by now.
        m_session = new TestGameSession(m_events->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    void TearDown() override {
        // The mannequin messages made mannequins; the agent-view layer,
        // which would release them, never ran.
        MannequinShutdown();
        // The session goes before the event context it was built on, and the hook is taken out
        // once no session can dispatch any more.
        delete m_session;
        m_session = nullptr;
        CharCliSetRecvHook(nullptr);
        delete m_events;
        m_events = nullptr;
    }

    // Delivers records and waits until the client's dispatch saw them all.
    void Deliver(const std::vector<TestRecord>& records) {
        // Read before the first send, because the wait below measures how far the counter has
        // moved since here.
        const unsigned seen = s_charMsgSeen;
        for (const TestRecord& record : records)
            m_server.Send(record);
        // Waits for the dispatch and not merely for the bytes to arrive, so after this the
        // handlers' results can be checked. A failed assertion here ends this function only; the
        // calling test carries on and its own checks fail next.
        ASSERT_TRUE(m_session->RunUntil([&] { return s_charMsgSeen >= seen + records.size(); }));
    }
    // Short form for rows made of 32-bit fields alone. The first word is the message id, so the
    // list must not be empty; rows with strings or lists need a TestRecord of their own.
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        Deliver({record});
    }
    // Waits until the server has count messages of the id.
    bool Sent(unsigned msgId, unsigned count = 1) {
        // Sent messages gather in the session's flush queue, so the queue is flushed on every
        // round of the wait. The count covers everything the server received in this session, not
        // just what came after the call.
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msgId) >= count;
        });
    }

    EventTestContext* m_events = nullptr;
    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
};

// The size in bytes that the message layer works out for a row's unpacked record, used below as
// the check on the size built by hand.
unsigned CharMsgRecvSize(unsigned index) {
    return MsgDefValidate(CharCliRecvHandlers[index].cmds, CharCliRecvHandlers[index].count, MSG_MAX_RECV_FIELD_BYTES);
}

// An unpacked record of a row: counts and strings at their maximum with
// random contents (full), or all zero (counts 0, empty strings).
TestRecord CharMsgRecord(unsigned index, bool full, std::mt19937* rng) {
    // Walks the row's field commands and writes the unpacked form, in which the record is equally
    // long whether full or empty: lists and strings take their whole room in both cases. Command 0
    // is the message id, so the fields start at 1.
    const MsgRecvDef& def = CharCliRecvHandlers[index];
    std::vector<uint8_t> body;
    auto u32 = [&](uint32_t v) { body.insert(body.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    // A std::function because it calls itself for the items of a struct. It writes the commands
    // from first up to, but not including, last.
    std::function<void(unsigned, unsigned)> fields = [&](unsigned first, unsigned last) {
        for (unsigned w = first; w < last; ++w) {
            const MsgFieldCmd cmd = def.cmds[w];
            // The meaning of this number depends on the type: bytes for an integer, characters for
            // a string, and the largest number of items for a list or struct.
            const unsigned n = MSG_FIELD_COUNT_GET(cmd);
            switch (MSG_FIELD_TYPE_GET(cmd)) {
                case MSG_FIELD_DWORD: u32(full ? (*rng)() : 0); break;
                case MSG_FIELD_DWORD2: u32(full ? (*rng)() : 0); u32(full ? (*rng)() : 0); break;
                case MSG_FIELD_DWORD3: for (int i = 0; i < 3; ++i) u32(full ? (*rng)() : 0); break;
                // An integer takes four bytes in the record but may only hold what fits its width
                // on the wire: n = 1 masks with 0xFF, n = 2 with 0xFFFF. Width 4 has its own
                // branch because shifting a 32-bit value by 32 is undefined.
                case MSG_FIELD_INT: u32(full ? (uint32_t)((*rng)() & (n == 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1)) : 0); break;
                case MSG_FIELD_STRING:
                    for (unsigned c = 0; c < n; ++c) {
                        // The last character stays zero, so a full string of n = 8 is "abcdefg"
                        // and its terminator, the longest text the field takes.
                        const uint16_t ch = full && c + 1 < n ? (uint16_t)(L'a' + c % 26) : 0;
                        body.push_back((uint8_t)ch);
                        body.push_back((uint8_t)(ch >> 8));
                    }
                    break;
                case MSG_FIELD_COUNT: {
                    // The index field is the shift for the item size: 16 items with a shift of 2
                    // take 64 bytes. The room is filled completely in both modes and only the
                    // count in front of it differs.
                    const unsigned room = n << MSG_FIELD_INDEX_GET(cmd);
                    u32(full ? n : 0);
                    for (unsigned b = 0; b < room; ++b)
                        body.push_back(full ? (uint8_t)(*rng)() : 0);
                    // The list's data is described by a command of its own, which was written
                    // together with the count, so it is stepped over here.
                    ++w;        // the variable part
                    break;
                }
                case MSG_FIELD_STRUCT:
                    // A struct reaches to the end of the row: the commands after it describe one
                    // item and are repeated n times. Setting w to the row's count then ends the
                    // loop, as those commands are already used up.
                    u32(full ? n : 0);
                    for (unsigned item = 0; item < n; ++item)
                        fields(w + 1, def.count);
                    w = def.count;
                    break;
                // An unknown type fails the test by name; otherwise it would show up merely as a
                // wrong record size.
                default: ADD_FAILURE() << "field type " << MSG_FIELD_TYPE_GET(cmd);
            }
        }
    };
    fields(1, def.count);
    TestRecord record(def.cmds[0]);
    record.Blob((unsigned)body.size(), body.data());
    // The received record has room for one item more than a struct's
    // maximum; what the server sends stops after the last item.
    const bool hasStruct = def.cmds[0] == 0x78;
    // Guards this builder against the table: a field written with the wrong width shows here
    // before the record is sent.
    EXPECT_EQ(CharMsgRecvSize(index), record.bytes.size() + (hasStruct ? 20 : 0)) << def.cmds[0];
    return record;
}

}  // namespace

// Every received message of the table reaches its own handler, empty and
// full: each handler not built yet logs its name once with its arguments.
TEST_F(QvCharMsg, EveryReceivedMessageReachesItsHandler) {
    // A fixed seed, so a failure comes back with the same contents. The empty pass draws no
    // numbers, so the full pass starts at the beginning of the sequence.
    std::mt19937 rng(606);
    for (bool full : {false, true}) {
        // A new log for each pass keeps the lines of the empty records out of the comparison for
        // the full ones.
        TestLogLines log;
        std::vector<TestRecord> records;
        for (unsigned i = 0; i < CHAR_CLI_RECV_MSGS; ++i)
            records.push_back(CharMsgRecord(i, full, &rng));
        Deliver(records);
        log.Saw(L"");
        std::vector<std::wstring> calls;
        // Two conditions, because other code logs too: the line must start with the handler prefix
        // and contain the closing bracket with the "not built" text. What stands before the first
        // bracket is the handler's name, so "CharCliOnX(1, 2): not built" gives "CharCliOnX".
        for (const std::wstring& line : log.lines)
            if (line.find(L"): not built") != std::wstring::npos && line.compare(0, 9, L"CharCliOn") == 0)
                calls.push_back(line.substr(0, line.find(L'(')));
        std::vector<std::wstring> expected;
        for (unsigned i = 0; i < CHAR_CLI_RECV_MSGS; ++i) {
            // Compares the two tables by position, which the loops here depend on: the record of
            // row i is expected to reach the handler named in row i.
            EXPECT_EQ(kCharMsgHandlers[i].id, CharCliRecvHandlers[i].cmds[0]);
            // The names are plain ASCII, so widening them character by character gives the same
            // text as in the log.
            const std::string name = kCharMsgHandlers[i].handler;
            if (!CharMsgHandlerBuilt(kCharMsgHandlers[i].id))
                expected.push_back(std::wstring(name.begin(), name.end()));
        }
        // The records went out in table order, so comparing whole lists checks the order as well,
        // and a handler called twice or for a foreign row makes them differ.
        EXPECT_EQ(expected, calls) << "full " << full;
    }
}

// The dispatch functions hand the fields over as their handlers take them.
TEST_F(QvCharMsg, DispatchReshapesFields) {
    TestLogLines log;
    // The vector lives outside the fixture and the checks below index it from 0, so it must start
    // empty.
    s_charMsgUiHeard.clear();
    const unsigned root = FrameCreateRoot();
    const unsigned recorder = FrameCreate(root, 0, 0, CharMsgUiRecorder, nullptr, L"CharMsgUiRecorder");
    const unsigned uiIds[] = {CHAR_UI_MINIMAP_DRAW, CHAR_UI_MINIMAP_PING, CHAR_UI_HERO_UNLOCK_LIST};
    for (unsigned id : uiIds)
        FrameRegisterMessage(recorder, id);
    // 0x3B: 47 values are three runs of 15; the last two are not used.
    {
        std::vector<uint32_t> list(48, 0);
        for (unsigned i = 0; i < 47; ++i)
            list[i] = i;
        // Message 0x38 makes the attribute state of agent 9 that 0x3B fills, so it has to come
        // first in the same delivery.
        TestRecord c(0x38);
        c.U32(9).U32(0).U32(0);
        TestRecord r(0x3B);
        r.U32(9).Var(47, 48 * 4, list.data(), 4);
        Deliver({c, r});
    }
    for (uint32_t attrib = 0; attrib < 15; ++attrib) {
        // Attribute i takes its base value from position i + 15 of the list and its value from i +
        // 30. With the list counting up from 0, attribute 2 gets 17 and 32; positions 45 and 46
        // belong to no run.
        const AttribEntry* entry = CharCliGetAttribute(9, attrib);
        EXPECT_EQ((int32_t)attrib + 15, entry->baseValue) << attrib;
        EXPECT_EQ((int32_t)attrib + 30, entry->value) << attrib;
    }
    // Takes the state of agent 9 out again, so it doesn't stay behind in the character data.
    AttribStateRemove(9);
    // 0x56: words 0-5, 0, the second byte; 0x59: words 3, 4, 5 (profession
    // slot of the appearance word), 6.
    {
        TestRecord r(0x56);
        // The first field, 4, selects the class and is looked up below as an offset from
        // CHAR_CLASS_MONSTER_BASE. The values 11 to 16 keep their places in the stored record,
        // then comes a 0, and 17 moves on to the eighth word.
        r.U32(4).U32(11).U32(12).U32(13).U32(14).U32(15).U32(16).U32(17).Text(8, L"wolf");
        TestRecord p(0x59);
        // Player 5 with agent 70. The third field, 0x300 or 768, is stored as it is and is also
        // the source of the profession slot, which is why the expected list computes that word
        // from it.
        p.U32(5).U32(70).U32(0x00000300).U32(2).U32(0x8).U32(99).Text(32, L"Ann Bell");
        Deliver({r, p});
    }
    {
        const uint32_t* record = CharCliGetCharByClassId(CHAR_CLASS_MONSTER_BASE + 4);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ((std::vector<uint32_t>{11, 12, 13, 14, 15, 16, 0, 17}), std::vector<uint32_t>(record, record + 8));
        const uint32_t* player = CharCliGetPlayerData(5);
        EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 768, 8, CharDataAppearanceGet(CHAR_APPEARANCE_PROFESSION, 768), 2,
                                         0}),
                  std::vector<uint32_t>(player, player + 8));
        EXPECT_STREQ(L"Ann Bell", CharCliGetPlayerAltName(5));
        EXPECT_EQ(70u, CharCliGetPlayerAgentId(5));
    }
    // 0x73 and 0x74 reach one handler with twelve arguments: hero, level,
    // five values, the disabled flag, the appearance, equipment, colours
    // and the name.
    Words({0x73, 1, 2, 3, 4, 5, 6, 7, 8});
    {
        TestRecord r(0x74);
        // Counting up from 2 makes each value name its field: 2 is the level, 3 to 7 the five
        // values, 8 the disabled flag, 9 the appearance, 10 the first piece of equipment and 19
        // the last colour.
        r.U32(21);
        for (uint32_t v = 2; v <= 19; ++v)
            r.U32(v);
        r.Text(32, L"Hero");
        Deliver({r});
    }
    {
        const HeroData* a = CharCliFindHeroById(1);
        const HeroData* b = CharCliFindHeroById(21);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(2u, a->level);
        EXPECT_EQ(7u, a->values[4]);
        // Only the lowest bit of the flag word counts, so 8 leaves the hero enabled. The short
        // message has no appearance, equipment, colours or name, and its handler gets zeros and an
        // empty text in their place.
        EXPECT_EQ(0u, a->flags);         // 8: bit 0 clear
        EXPECT_EQ(0u, a->appearance);
        EXPECT_EQ(0u, a->equip[0]);
        EXPECT_EQ(L"", std::wstring(a->name));
        EXPECT_EQ(9u, b->appearance);
        EXPECT_EQ(10u, b->equip[0]);
        EXPECT_EQ(19u, b->colors[4]);
        EXPECT_EQ(L"Hero", std::wstring(b->name));
    }
    // 0x78: 30-word entries.
    {
        TestRecord r(0x78);
        // Kind 3 and one entry of five words, 7, 8, 9, 10 and 1. The blob after it fills the room
        // of the 31 unused entries at 20 bytes each. In the 30 words handed on, 7 stands at place
        // 0, 8 at 3, 9 at 5 and 10 at 6.
        r.U32(3).U32(1).U32(7).U32(8).U32(9).U32(10).U32(1);
        r.Blob(31 * 20, std::vector<uint8_t>(31 * 20, 0).data());
        Deliver({r});
    }
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was heard.
    ASSERT_FALSE(s_charMsgUiHeard.empty());
    EXPECT_EQ((std::vector<int64_t>{CHAR_UI_HERO_UNLOCK_LIST, 3, 1, 7, 0, 20, 8, 0, 9, 10, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              s_charMsgUiHeard.back());
    // Knots are sign-extended halves; 0xA0 and 0xA3 have no source agent;
    // float fields arrive as floats.
    {
        // Each word packs one knot with x in the low half and y in the high half. 0x0002FFFF is -1
        // and 2, and 0x80007FFF is 32767 and -32768, the two ends of the signed 16-bit range.
        const uint32_t knots[16] = {0x0002FFFF, 0x80007FFF};
        TestRecord r(0x92);
        r.U32(6).U32(7).Var(2, 64, knots, 4);
        Deliver({r});
    }
    Words({0x93, 0x0002FFFF, 5});
    // Without a source agent the value 12 is kept under source 0. The next message names source 3
    // for its 13, so both remain readable side by side for agent 44.
    Words({0xA0, 14, 44, 12});
    Words({0xA1, 14, 44, 3, 13});
    Words({0xA3, 34, 44, CharMsgFloatBits(0.5f)});
    // One message carries both the value and the rate of a single pool; the negative rate shows
    // that the sign comes through unchanged.
    Words({0x9E, 44, CharMsgFloatBits(0.25f), CharMsgFloatBits(-2)});
    // The positions below depend on the order of the sends: the unlock list is at 0, the drawing
    // at 1 and the ping at 2. The check keeps the indexing inside the vector.
    ASSERT_LE(3u, s_charMsgUiHeard.size());
    EXPECT_EQ((std::vector<int64_t>{CHAR_UI_MINIMAP_DRAW, 6, 7, 2, -1, 2, 32767, -32768}), s_charMsgUiHeard[1]);
    EXPECT_EQ((std::vector<int64_t>{CHAR_UI_MINIMAP_PING, -1, 2, 5}), s_charMsgUiHeard[2]);
    EXPECT_EQ(12u, CharCliGetAgentEntryValueA(44, 0));
    EXPECT_EQ(13u, CharCliGetAgentEntryValueA(44, 3));
    {
        AgentPools* pools = AgentPoolsGet(44, false);
        ASSERT_NE(nullptr, pools);
        EXPECT_EQ(0.5f, pools->pools[2].value);
        EXPECT_EQ(0.25f, pools->pools[1].value);
        EXPECT_EQ(-2.0f, pools->pools[1].rate);
    }
    // 0xDB without the second count; 0xE1's test of 2; 0xEA's array; 0xF4,
    // 0xF7.
    {
        // Three skills against two copies, with the rest of both arrays zero, to see what happens
        // when the two lists differ in length.
        const uint32_t a[8] = {1, 2, 3}, b[8] = {4, 5};
        TestRecord r(0xDB);
        r.U32(8).Var(3, 32, a, 4).Var(2, 32, b, 4).U32(1);
        TestRecord e(0xE1);
        // The leading 2 picks the second list, so the single value 1 must turn up in
        // accumIntList[1].
        e.U32(2).Var(1, 64, a, 4);
        Deliver({r, e});
    }
    Words({0xEA, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    {
        TestRecord t(0xF4);
        // The leading 1 is the index of the tier, 2 becomes its flags and 3 its rank.
        t.U32(1).U32(2).U32(3).Text(8, L"tier");
        TestRecord s(0xF7);
        // Again each value names its place: 1 is the index, 2 the title id, 3 the value, and 4 to
        // 9 are the six words kept as a block.
        for (uint32_t v = 1; v <= 9; ++v)
            s.U32(v);
        s.Text(8, L"a").Text(8, L"b");
        Deliver({t, s});
    }
    // Skills and copies go in pairs: the shorter list limits the bar.
    {
        uint32_t skill[3], copy[3];
        for (unsigned i = 0; i < 3; ++i)
            CharCliGetSkillBarSlot(8, i, &skill[i], &copy[i]);
        EXPECT_EQ(1u, skill[0]);
        EXPECT_EQ(4u, copy[0]);
        EXPECT_EQ(2u, skill[1]);
        EXPECT_EQ(5u, copy[1]);
        // The third skill arrived without a copy, so slot 2 stays empty instead of holding skill 3
        // with copy 0.
        EXPECT_EQ(0u, skill[2] + copy[2]);
        // Removes the bar of agent 8 once it has been checked.
        SkillBarRemove(8);
    }
    {
        const TArray<uint32_t>& second = CharCliGetContext()->accumIntList[1];
        ASSERT_EQ(1u, second.Count());
        EXPECT_EQ(1u, second[0]);
    }
    for (unsigned i = 0; i < 15; ++i)
        EXPECT_EQ(i + 1, CharCliGetContext()->stat[i].statPublished);
    {
        const CharClientContext* context = CharCliGetContext();
        ASSERT_LE(2u, context->titleTiers.size());
        EXPECT_EQ(2u, context->titleTiers[1].flags);
        EXPECT_EQ(3u, context->titleTiers[1].rank);
        EXPECT_STREQ(L"tier", context->titleTiers[1].text.Get());
        // Setting index 1 made the list exactly two long, so entry 0 exists although no message
        // filled it.
        ASSERT_EQ(2u, context->titles.size());
        const TitleEntry& title = context->titles[1];
        EXPECT_EQ(2u, title.titleId);
        EXPECT_EQ(3u, title.value);
        EXPECT_EQ((std::vector<uint32_t>{4, 5, 6, 7, 8, 9}), std::vector<uint32_t>(title.words, title.words + 6));
        EXPECT_STREQ(L"a", title.name.Get());
        EXPECT_STREQ(L"b", title.description.Get());
    }
    // A map point: x, y and the plane together.
    {
        TestRecord r(0x67);
        // The coordinates go as float bits and the plane as a plain number; the handler joins the
        // three in one map point.
        r.U32(CharMsgFloatBits(1.5f)).U32(CharMsgFloatBits(-3)).U32(2);
        Deliver({r});
    }
    EXPECT_EQ(1.5f, CharCliGetContext()->partyFlag.x);
    EXPECT_EQ(-3.0f, CharCliGetContext()->partyFlag.y);
    EXPECT_EQ(2u, CharCliGetContext()->partyFlag.plane);
    // Ends the recorder together with its root, so later broadcasts no longer reach the vector.
    FrameDestroy(root);
    FrameReleasePendingIds();
}

// A str32 holds 31 characters; 32 are refused by the message layer, which
// drops the connection before any handler runs.
TEST_F(QvCharMsg, ThirtyTwoCharactersInAStr32AreRefused) {
    TestLogLines log;
    // With its terminator this fills the 32 units of the field exactly, which makes it the longest
    // name that can pass.
    const std::wstring name31(31, L'n');
    TestRecord ok(0x58);
    ok.U32(3).Text(32, name31.c_str());
    Deliver({ok});
    EXPECT_EQ(name31, CharCliGetPlayerAltName(3));

    const unsigned seen = s_charMsgSeen;
    // Written byte by byte in wire form, because the refusal depends on the length in front of the
    // text: a two-byte id, the four-byte player number 3, then the two-byte length 32. The
    // characters follow as two bytes each, low byte first.
    std::vector<uint8_t> raw = {0x58, 0, 3, 0, 0, 0, 32, 0};
    for (int i = 0; i < 32; ++i) {
        raw.push_back('m');
        raw.push_back(0);
    }
    m_server.SendRaw(raw);
    // A refused message never reaches the hook, so there is no count to wait for; the recorded
    // close is the sign that the client has dealt with the bytes.
    ASSERT_TRUE(m_session->RunUntil([&] { return !m_session->Closes().empty(); }));
    // Unchanged count and unchanged name together show that nothing of the second record was taken
    // over, not even in part.
    EXPECT_EQ(seen, s_charMsgSeen);
    EXPECT_EQ(name31, CharCliGetPlayerAltName(3));
}

// A list one past its maximum (17 in a list16) is refused the same way.
TEST_F(QvCharMsg, ListsPastTheirMaximumAreRefused) {
    const unsigned seen = s_charMsgSeen;
    // The id and then the count 17, both in two bytes. All 17 values are really sent, so the count
    // is what breaks the rule and not a message that ends too early.
    std::vector<uint8_t> raw = {0x84, 0, 17, 0};
    for (int i = 0; i < 17 * 4; ++i)
        raw.push_back((uint8_t)i);
    m_server.SendRaw(raw);
    // As with the long string, the wait is for the close, and the unchanged count then shows that
    // no handler ran.
    ASSERT_TRUE(m_session->RunUntil([&] { return !m_session->Closes().empty(); }));
    EXPECT_EQ(seen, s_charMsgSeen);
}

// The send functions' records as the server decoded them, with their wire
// sizes.
TEST_F(QvCharMsg, SendsArriveAsTheServerReadsThem) {
    // Twenty pairs for a message that takes 16, with the values offset by 100 so that the two
    // lists can't be mistaken for each other.
    uint32_t attribs[20], values[20];
    for (unsigned i = 0; i < 20; ++i) {
        attribs[i] = i;
        values[i] = 100 + i;
    }
    CharMsgSendAttribSetAll(12, 20, attribs, values);
    const CharKnot knots[2] = {{-1, 2}, {5, -6}};
    CharMsgSendPath(77, 2, knots);
    // The second quantity is 0x1FF, more than a byte can hold, to show what is left of it in a
    // one-byte field.
    const uint32_t give[2] = {500, 501}, recv[1] = {600}, giveQty[2] = {3, 0x1FF};
    // The quantities decide which message is sent: with both arrays null it is 0x51, and in the
    // next call the given quantities turn it into 0x54, where the missing received quantities are
    // filled with 1.
    CharMsgSendTransact(1, 2, 2, give, nullptr, 3, 1, recv, nullptr);
    CharMsgSendTransact(1, 2, 2, give, giveQty, 3, 1, recv, nullptr);
    // The texts here are longer than their fields and get cut, not refused: 40 characters to 31,
    // the tag of 9 to 5, and in the next call 130 to 121.
    CharMsgSendGuildRegister(9, std::wstring(40, L'g').c_str(), L"TAGTAGTAG");
    CharMsgSendAcctNameSet(4, std::wstring(130, L'q').c_str());
    CharMsgSendVote(std::wstring(40, L'v').c_str(), 1);
    CharMsgSendPrefData(3, "abc");
    CharMsgSendTransactQuote(1, 7, 2, 0, nullptr, 3, 0, nullptr);
    CharMsgSendGuildService(5, 6, 6, attribs);
    const MapPoint point = {1.5f, -2.5f, 3};
    CharMsgSendMoveToPoint(point, 4.5f, 5.5f, 6);
    CharMsgSendControlledFloats(0.25f, -8.0f);
    // Waits for each message id before anything is read, because Last() below needs a message to
    // have arrived.
    ASSERT_TRUE(Sent(0x11) && Sent(0x32) && Sent(0x51) && Sent(0x54) && Sent(0x3D) && Sent(0x55) && Sent(0xC8) &&
                Sent(0x4C) && Sent(0x53) && Sent(0x3B) && Sent(0x44) && Sent(0x47));

    const TestLoginMsg set = m_server.Last(0x11);
    // Unpacked, this is the id, the agent and two lists, each with a count and room for 16 words:
    // 4 + 4 + 68 + 68 = 144. The last entries checked are 15 and 115, so items 16 to 19 were
    // dropped.
    ASSERT_EQ(144u, set.data.size());
    EXPECT_EQ(12u, set.U32(4));
    EXPECT_EQ(16u, set.U32(8));
    EXPECT_EQ(15u, set.U32(8 + 4 * 16));
    EXPECT_EQ(16u, set.U32(76));
    EXPECT_EQ(115u, set.U32(80 + 4 * 15));
    // On the wire the id and the counts take two bytes each, which gives 138 bytes.
    EXPECT_EQ(2u + 4 + 2 + 16 * 4 + 2 + 16 * 4, set.wireBytes);

    const TestLoginMsg path = m_server.Last(0x32);
    EXPECT_EQ(2u, path.U32(8));
    // The same packing as in the received knots: x in the low half and y in the high half, so (5,
    // -6) becomes 0xFFFA0005.
    EXPECT_EQ(0x0002FFFFu, path.U32(12));
    EXPECT_EQ(0xFFFA0005u, path.U32(16));

    const TestLoginMsg plain = m_server.Last(0x51);
    ASSERT_EQ(152u, plain.data.size());
    EXPECT_EQ(2u, plain.U32(12));
    EXPECT_EQ(501u, plain.U32(20));
    EXPECT_EQ(1u, plain.U32(84));
    EXPECT_EQ(600u, plain.U32(88));
    const TestLoginMsg withQty = m_server.Last(0x54);
    // The quantities are lists of bytes with their own counts, two blocks of 4 + 16 bytes, which
    // is the difference between this record and the 152 bytes of the plain one.
    ASSERT_EQ(192u, withQty.data.size());
    EXPECT_EQ(2u, withQty.U32(12));             // given ids
    EXPECT_EQ(2u, withQty.U32(80));             // given quantities
    EXPECT_EQ(3u, withQty.At(84)[0]);
    EXPECT_EQ(0xFFu, withQty.At(84)[1]);        // the low byte
    EXPECT_EQ(1u, withQty.U32(104));            // received ids
    EXPECT_EQ(600u, withQty.U32(108));
    EXPECT_EQ(1u, withQty.U32(172));            // received quantities: 1 without an array
    EXPECT_EQ(1u, withQty.At(176)[0]);

    const TestLoginMsg guild = m_server.Last(0x3D);
    EXPECT_EQ(std::wstring(31, L'g'), guild.Text(8));
    EXPECT_EQ(L"TAGTA", guild.Text(8 + 64));
    EXPECT_EQ(std::wstring(121, L'q'), m_server.Last(0x55).Text(8));
    EXPECT_EQ(std::wstring(31, L'v'), m_server.Last(0xC8).Text(4));
    // The id, a two-byte count and the three characters; no terminator is sent.
    EXPECT_EQ(2u + 2 + 3, m_server.Last(0x4C).wireBytes);
    EXPECT_EQ(1u, m_server.Last(0x53).U32(8));  // any non-zero flag is 1
    const TestLoginMsg service = m_server.Last(0x3B);
    // The first two arguments change places on the way out: 6 comes before 5. The count after them
    // is 4 although six words were offered.
    EXPECT_EQ(6u, service.U32(4));
    EXPECT_EQ(5u, service.U32(8));
    EXPECT_EQ(4u, service.U32(12));
    const TestLoginMsg move = m_server.Last(0x44);
    float f[2];
    // Copied as bytes, since the record holds the floats as raw words. The plane follows at 12,
    // the two further floats take 16 to 23, and the last argument stands at 24.
    memcpy(f, move.At(4), 8);
    EXPECT_EQ(1.5f, f[0]);
    EXPECT_EQ(-2.5f, f[1]);
    EXPECT_EQ(3u, move.U32(12));
    EXPECT_EQ(6u, move.U32(24));
    memcpy(f, m_server.Last(0x47).At(4), 8);
    EXPECT_EQ(0.25f, f[0]);
    EXPECT_EQ(-8.0f, f[1]);
}

// Sends without a game connection go nowhere, with a log line.
TEST(QvCharMsgOffline, SendsWithoutAConnectionAreLogged) {
    // The test means nothing while a session is open, so it first makes sure that there is no game
    // connection. It uses no fixture for the same reason.
    ASSERT_EQ(nullptr, GcGetGameConn());
    TestLogLines log;
    CharMsgSendTitleClear();
    // The log names the message by its id, so a lost send can still be traced to the function that
    // made it.
    EXPECT_TRUE(log.Saw(L"Character message 0x60 not sent: no game connection"));
}
