// The game messages of the agent engine and the client modules: tables,
// registration with the game channel, sizes, and every message coded and
// delivered to its module's handler.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string.h>
#include <vector>

#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgdef.h"
#include "net/msg/msgutil.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avmannequin.h"
#include "qv/account/cli/acctclimsg.h"
#include "qv/char/charclimsg.h"
#include "qv/cinematic/cineclimsg.h"
#include "qv/gadget/cli/gadgetclimsg.h"
#include "qv/guild/cli/guildclimsg.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/party/cli/partyclimsg.h"
#include "qv/trade/cli/tradeclimsg.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// One row per client module: its tables beside the counts and the first and last ids they are
// expected to have. The position of a row in kModules is the module number that the hooks record.
struct Module {
    const char* name;
    // Null with a count of 0 for a module that sends nothing, so the table may be read only within
    // sendCount.
    const MsgSendDef* send;
    unsigned sendCount, sendFirst, sendLast;    // as expected
    const MsgRecvDef* recv;
    unsigned recvCount, recvFirst, recvLast;
    MsgDispatchProc handler;            // of every row (null: one per row)
    // While a hook is set it receives the module's messages in place of the real handlers; null
    // gives them back.
    void (*setHook)(MsgDispatchProc);
};

// The agent engine's handlers, one per row 0x1f-0x30.
const MsgDispatchProc kAgentHandlers[] = {
    AgentMsgRecvTimeStep, AgentMsgRecvTimeSet, AgentMsgRecvEnter, AgentMsgRecvRemove,
    AgentMsgRecvServerValue, AgentMsgRecvPositionCheck, AgentMsgRecvClassValue, AgentMsgRecvFacing,
    AgentMsgRecvFlags, AgentMsgRecvMaxSpeed, AgentMsgRecvHalt, AgentMsgRecvMove,
    AgentMsgRecvMoveToAgent, AgentMsgRecvMoveSpeedAndFacing, AgentMsgRecvTeleport,
    AgentMsgRecvHaltRotation, AgentMsgRecvRotation, AgentMsgRecvTeamToken,
};
// RowHandler indexes the list by row, so a missing or extra entry would shift the comparison or
// read past the end.
static_assert(sizeof(kAgentHandlers) / sizeof(kAgentHandlers[0]) == AGENT_RECV_MSGS, "a handler per row");

// Registration order of the modules.
const Module kModules[] = {
    {"agent", AgentMsgSendDefs, 2, 12, 13, AgentMsgRecvHandlers, 18, 31, 48, nullptr,
     AgentMsgSetRecvHook},
    {"account", nullptr, 0, 0, 0, AcctCliRecvHandlers, 15, 16, 30, nullptr, AcctCliSetRecvHook},
    {"char", CharCliSendDefs, 85, 14, 200, CharCliRecvHandlers, 202, 49, 254, nullptr, CharCliSetRecvHook},
    {"cinematic", CineCliSendDefs, 1, 106, 106, CineCliRecvHandlers, 8, 256, 263, nullptr,
     CineCliSetRecvHook},
    {"gadget", nullptr, 0, 0, 0, GadgetCliRecvHandlers, 15, 266, 280, nullptr, GadgetCliSetRecvHook},
    {"guild", GuildCliSendDefs, 13, 187, 199, GuildCliRecvHandlers, 31, 281, 311, nullptr,
     GuildCliSetRecvHook},
    {"item", ItemCliSendDefs, 34, 108, 142, ItemCliRecvHandlers, 56, 312, 369, nullptr, ItemCliSetRecvHook},
    {"mission", MissionCliSendDefs, 15, 143, 158, MissionCliRecvHandlers, 67, 372, 439, nullptr,
     MissionCliSetRecvHook},
    {"party", PartyCliSendDefs, 27, 160, 186, PartyCliRecvHandlers, 52, 440, 492, nullptr,
     PartyCliSetRecvHook},
    {"trade", TradeCliSendDefs, 8, 0, 7, TradeCliRecvHandlers, 10, 0, 9, nullptr, TradeCliSetRecvHook},
};
const unsigned kModuleCount = sizeof(kModules) / sizeof(kModules[0]);

// The handler a module's row i must have.
// The character, cinematic, guild, item, mission, party and trade clients' rows each have
// a handler of their own (checked distinct below).
MsgDispatchProc RowHandler(const Module& m, unsigned i) {
    if (m.handler)
        return m.handler;
    // For these tables the row's own dispatch is the answer, so comparing it with the table proves
    // nothing by itself. What is checked for them is how many distinct handlers each table holds.
    if (m.recv == CharCliRecvHandlers || m.recv == ItemCliRecvHandlers || m.recv == MissionCliRecvHandlers ||
        m.recv == TradeCliRecvHandlers || m.recv == CineCliRecvHandlers || m.recv == GadgetCliRecvHandlers ||
        m.recv == AcctCliRecvHandlers || m.recv == GuildCliRecvHandlers || m.recv == PartyCliRecvHandlers)
        return m.recv[i].dispatch;
    // Only the agent engine is left here. Its rows start at id 31, so row 0 is the time step and
    // row 2, id 33, the enter message.
    return kAgentHandlers[i];
}

// Ids of the game protocol that other services register (107 and 265: the
// communication client).
const std::set<unsigned> kOtherSendIds = {9, 11, 107};
const std::set<unsigned> kOtherRecvIds = {10, 11, 12, 13, 14, 265};

// Copied with memcpy because a field may begin at any byte offset: a blob before it moves the
// position by its own length.
uint32_t Get32(const uint8_t* p) { uint32_t v; memcpy(&v, p, 4); return v; }
void Put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

// Size in bytes of the unpacked message, the 4-byte id included, or 0 when the definition does not
// pass validation. Send and receive tables are measured against different field limits.
unsigned SendSize(const MsgSendDef& def) {
    return MsgDefValidate(def.cmds, def.count, MSG_MAX_SEND_FIELD_BYTES);
}
unsigned RecvSize(const MsgRecvDef& def) {
    return MsgDefValidate(def.cmds, def.count, MSG_MAX_RECV_FIELD_BYTES);
}

TEST(QvCatalogue, ModuleTablesHaveTheirCountsIdsAndHandlers) {
    unsigned sent = 0, received = 0;
    for (const Module& m : kModules) {
        SCOPED_TRACE(m.name);
        sent += m.sendCount;
        received += m.recvCount;
        // Still holds the last send id when the receive rows begin; the test for i == 0 keeps the
        // two sequences from being compared with each other.
        unsigned prev = 0;
        for (unsigned i = 0; i < m.sendCount; ++i) {
            // Word 0 of a definition is the message id. The fields start at word 1, which is why
            // the loops over fields in this file begin there.
            const unsigned id = m.send[i].cmds[0];
            EXPECT_TRUE(id >= m.sendFirst && id <= m.sendLast) << id;
            EXPECT_TRUE(i == 0 || id > prev) << "send ids ascend: " << id;
            prev = id;
            EXPECT_NE(0u, SendSize(m.send[i])) << id;
        }
        // Two modules send nothing and have no table, so there is no first or last row to look at.
        if (m.sendCount) {
            EXPECT_EQ(m.sendFirst, m.send[0].cmds[0]);
            EXPECT_EQ(m.sendLast, m.send[m.sendCount - 1].cmds[0]);
        }
        for (unsigned i = 0; i < m.recvCount; ++i) {
            const unsigned id = m.recv[i].cmds[0];
            EXPECT_TRUE(id >= m.recvFirst && id <= m.recvLast) << id;
            EXPECT_TRUE(i == 0 || id > prev) << "receive ids ascend: " << id;
            prev = id;
            EXPECT_NE(0u, RecvSize(m.recv[i])) << id;
            EXPECT_EQ(RowHandler(m, i), m.recv[i].dispatch) << id;
        }
        EXPECT_EQ(m.recvFirst, m.recv[0].cmds[0]);
        EXPECT_EQ(m.recvLast, m.recv[m.recvCount - 1].cmds[0]);
    }
    // The item client: a handler per row, the two inventory removals (325
    // and 328) sharing theirs.
    std::set<MsgDispatchProc> itemHandlers;
    for (unsigned i = 0; i < ITEM_CLI_RECV_MSGS; ++i) {
        EXPECT_NE(nullptr, ItemCliRecvHandlers[i].dispatch);
        itemHandlers.insert(ItemCliRecvHandlers[i].dispatch);
    }
    // One shared handler among the 56 rows leaves 55 distinct ones. A set keeps one copy of equal
    // pointers, so a further row wired to another's handler would lower the number.
    EXPECT_EQ(ITEM_CLI_RECV_MSGS - 1u, itemHandlers.size());
    // The character client: a dispatch function per row, except three pairs
    // of rows sharing a handler with one layout (0x84 and 0xD8, 0xD9 and
    // 0xFA, 0xE3 and 0xE4).
    std::set<MsgDispatchProc> charHandlers;
    for (unsigned i = 0; i < CHAR_CLI_RECV_MSGS; ++i) {
        EXPECT_NE(nullptr, CharCliRecvHandlers[i].dispatch);
        charHandlers.insert(CharCliRecvHandlers[i].dispatch);
    }
    // Three pairs each lose one: 202 rows give 199 distinct handlers.
    EXPECT_EQ(CHAR_CLI_RECV_MSGS - 3u, charHandlers.size());
    std::set<MsgDispatchProc> missionHandlers;
    for (unsigned i = 0; i < MISSION_CLI_RECV_MSGS; ++i) {
        EXPECT_NE(nullptr, MissionCliRecvHandlers[i].dispatch);
        missionHandlers.insert(MissionCliRecvHandlers[i].dispatch);
    }
    // The + 0u makes the constant unsigned for the comparison with size().
    EXPECT_EQ(MISSION_CLI_RECV_MSGS + 0u, missionHandlers.size());
    std::set<MsgDispatchProc> tradeHandlers;
    for (unsigned i = 0; i < TRADE_CLI_RECV_MSGS; ++i) {
        EXPECT_NE(nullptr, TradeCliRecvHandlers[i].dispatch);
        tradeHandlers.insert(TradeCliRecvHandlers[i].dispatch);
    }
    EXPECT_EQ(TRADE_CLI_RECV_MSGS + 0u, tradeHandlers.size());
    // The party client: a handler per row, row 474 being the mission
    // client's handler of its 418.
    std::set<MsgDispatchProc> partyHandlers;
    for (unsigned i = 0; i < PARTY_CLI_RECV_MSGS; ++i)
        partyHandlers.insert(PartyCliRecvHandlers[i].dispatch);
    EXPECT_EQ(PARTY_CLI_RECV_MSGS + 0u, partyHandlers.size());
    // Row index counted from the first party id: 474 - 440 = 34. Ids 440 to 492 span 53 values for
    // 52 rows, so one is unused; the subtraction holds only while that one lies above 474.
    EXPECT_EQ(MissionCliRecv418, PartyCliRecvHandlers[474 - 440].dispatch);
    std::set<MsgDispatchProc> guildHandlers;
    for (unsigned i = 0; i < GUILD_CLI_RECV_MSGS; ++i)
        guildHandlers.insert(GuildCliRecvHandlers[i].dispatch);
    EXPECT_EQ(GUILD_CLI_RECV_MSGS + 0u, guildHandlers.size());
    std::set<MsgDispatchProc> gadgetHandlers;
    for (unsigned i = 0; i < GADGET_CLI_RECV_MSGS; ++i)
        gadgetHandlers.insert(GadgetCliRecvHandlers[i].dispatch);
    EXPECT_EQ(GADGET_CLI_RECV_MSGS + 0u, gadgetHandlers.size());
    std::set<MsgDispatchProc> acctHandlers;
    for (unsigned i = 0; i < ACCT_CLI_RECV_MSGS; ++i)
        acctHandlers.insert(AcctCliRecvHandlers[i].dispatch);
    EXPECT_EQ(ACCT_CLI_RECV_MSGS + 0u, acctHandlers.size());
    // 2 + 85 + 1 + 13 + 34 + 15 + 27 + 8 for the modules that send.
    EXPECT_EQ(185u, sent);
    EXPECT_EQ(474u, received);
    // The module headers agree with the tables.
    EXPECT_EQ(2u + 85 + 1 + 13 + 34 + 15 + 27 + 8,
              AGENT_SEND_MSGS + CHAR_CLI_SEND_MSGS + CINE_CLI_SEND_MSGS + GUILD_CLI_SEND_MSGS +
                  ITEM_CLI_SEND_MSGS + MISSION_CLI_SEND_MSGS + PARTY_CLI_SEND_MSGS + TRADE_CLI_SEND_MSGS);
}

// The agent engine's words come from its named field constants; float
// fields occur only there, the alternative types nowhere.
TEST(QvCatalogue, FieldWordsByModule) {
    const std::set<MsgFieldCmd> agentWords = {g_agentFieldInt4, g_agentFieldInt2, g_agentFieldInt1,
                                              g_agentFieldDword2, g_agentFieldDword2Wide,
                                              g_agentFieldFloat, g_agentFieldFloatWide};
    // A set drops equal words, so a size of 7 means that the seven constants all differ.
    EXPECT_EQ(7u, agentWords.size());
    EXPECT_EQ(MSG_FIELD_CMD(MSG_FIELD_FLOAT, 2, 0), g_agentFieldFloatWide);
    EXPECT_EQ(MSG_FIELD_CMD(MSG_FIELD_DWORD2, 1, 0), g_agentFieldDword2Wide);
    for (const MsgRecvDef& def : AgentMsgRecvHandlers) {
        for (unsigned w = 1; w < def.count; ++w)
            EXPECT_TRUE(agentWords.count(def.cmds[w])) << def.cmds[0] << " word " << w;
    }
    // A count of 1 is the id alone: the two agent messages to the server carry no fields.
    for (const MsgSendDef& def : AgentMsgSendDefs)
        EXPECT_EQ(1u, def.count);
    // Starts at 1 to leave out the agent engine, whose float fields the check would refuse.
    for (unsigned mi = 1; mi < kModuleCount; ++mi) {
        const Module& m = kModules[mi];
        auto check = [&](const MsgFieldCmd* cmds, unsigned count) {
            for (unsigned w = 1; w < count; ++w) {
                const unsigned type = MSG_FIELD_TYPE_GET(cmds[w]);
                EXPECT_TRUE(type != MSG_FIELD_FLOAT && type != MSG_FIELD_INT_ALT &&
                            type != MSG_FIELD_BLOB_ALT && type != MSG_FIELD_VARBLOB_ALT)
                    << m.name << " " << cmds[0];
            }
        };
        for (unsigned i = 0; i < m.sendCount; ++i) check(m.send[i].cmds, m.send[i].count);
        for (unsigned i = 0; i < m.recvCount; ++i) check(m.recv[i].cmds, m.recv[i].count);
    }
}

TEST(QvCatalogue, GameChannelHoldsEveryDefinitionOnce) {
    unsigned maxRecvBytes = 0;
    // The acquired channel is held until the release at the end. It also reports the largest
    // unpacked receive size, which is compared with the tables below.
    MsgChannel* channel = MsgChannelAcquire(MSG_PROTOCOL_GAME, nullptr, &maxRecvBytes);
    ASSERT_NE(nullptr, channel);
    std::set<unsigned> sendIds, recvIds;
    unsigned largestRecv = 0;
    for (const Module& m : kModules) {
        SCOPED_TRACE(m.name);
        for (unsigned i = 0; i < m.sendCount; ++i) {
            const unsigned id = m.send[i].cmds[0];
            // insert reports false when the id is already present. The set spans the modules, so
            // an id used by two of them is caught as well as one repeated within a table.
            EXPECT_TRUE(sendIds.insert(id).second) << "send id twice: " << id;
            const MsgSendDef* row = MsgChannelGetSendDef(channel, id);
            ASSERT_NE(nullptr, row) << id;
            // Compares pointers, not contents: the channel refers to the module's own words, which
            // must therefore outlive the registration.
            EXPECT_EQ(m.send[i].cmds, row->cmds);
            EXPECT_EQ(m.send[i].count, row->count);
        }
        for (unsigned i = 0; i < m.recvCount; ++i) {
            const unsigned id = m.recv[i].cmds[0];
            EXPECT_TRUE(recvIds.insert(id).second) << "receive id twice: " << id;
            const MsgRecvDef* row = MsgChannelGetRecvDef(channel, id);
            ASSERT_NE(nullptr, row) << id;
            EXPECT_EQ(m.recv[i].cmds, row->cmds);
            EXPECT_EQ(RowHandler(m, i), row->dispatch);
            largestRecv = std::max(largestRecv, RecvSize(m.recv[i]));
        }
    }
    // Every other registered row belongs to a service outside the catalogue.
    for (unsigned id = 0; id < channel->m_sendMsgs.Count(); ++id) {
        // The channel's tables are indexed by id and have gaps; a row with count 0 is an unused
        // id.
        if (channel->m_sendMsgs.Ptr()[id].count && !sendIds.count(id)) {
            EXPECT_TRUE(kOtherSendIds.count(id)) << "unexpected send row " << id;
        }
    }
    for (unsigned id = 0; id < channel->m_recvMsgs.Count(); ++id) {
        if (channel->m_recvMsgs.Ptr()[id].count && !recvIds.count(id)) {
            EXPECT_TRUE(kOtherRecvIds.count(id)) << "unexpected receive row " << id;
        }
    }
    // The highest catalogued ids are 200 and 492, so the tables need at least 201 and 493 rows.
    // Other services may register higher ids, hence no exact size.
    EXPECT_GE(channel->m_sendMsgs.Count(), 201u);
    EXPECT_GE(channel->m_recvMsgs.Count(), 493u);
    EXPECT_GE(maxRecvBytes, largestRecv);
    MsgChannelRelease(channel);
}

TEST(QvCatalogue, LargestUnpackedMessages) {
    unsigned maxSend = 0, maxRecv = 0, sendId = 0, recvId = 0;
    for (const Module& m : kModules) {
        // The strict comparison keeps the first of equally large messages, so the ids checked
        // below depend on the order of kModules.
        for (unsigned i = 0; i < m.sendCount; ++i)
            if (SendSize(m.send[i]) > maxSend) { maxSend = SendSize(m.send[i]); sendId = m.send[i].cmds[0]; }
        for (unsigned i = 0; i < m.recvCount; ++i)
            if (RecvSize(m.recv[i]) > maxRecv) { maxRecv = RecvSize(m.recv[i]); recvId = m.recv[i].cmds[0]; }
    }
    EXPECT_EQ(198u, sendId);      // guild
    // Exact sizes, so a change to the layout of the largest message, or a new larger one, shows
    // here.
    EXPECT_EQ(520u, maxSend);
    EXPECT_EQ(398u, recvId);      // mission
    EXPECT_EQ(1092u, maxRecv);
    unsigned agentMax = 0;
    for (const MsgRecvDef& def : AgentMsgRecvHandlers)
        agentMax = std::max(agentMax, RecvSize(def));
    EXPECT_EQ(116u, agentMax);
    EXPECT_EQ(116u, RecvSize(AgentMsgRecvHandlers[33 - 31]));
}

// A definition with one word changed is refused at registration.
TEST(QvCatalogue, BrokenStringOrCountWordsFailRegistration) {
    // A protocol of its own keeps the refused definitions out of the game channel that the other
    // tests use.
    const unsigned kProto = 0x6C;    // none of the program's
    unsigned tried = 0;
    for (const Module& m : kModules) {
        for (unsigned i = 0; i < m.recvCount; ++i) {
            const MsgRecvDef& def = m.recv[i];
            for (unsigned w = 1; w < def.count; ++w) {
                // Only strings and counts have a rule that a single changed word breaks; each such
                // field gives one broken definition of its row.
                const unsigned type = MSG_FIELD_TYPE_GET(def.cmds[w]);
                if (type != MSG_FIELD_STRING && type != MSG_FIELD_COUNT)
                    continue;
                // A copy, since the real table is still registered with the game channel and must
                // stay as it is.
                std::vector<MsgFieldCmd> words(def.cmds, def.cmds + def.count);
                const char* rule;
                if (type == MSG_FIELD_STRING) {
                    // Strings need an even number of characters, so that 2-byte characters fill
                    // whole dwords. A length of 20 becomes 19, and 19 & (4 / 2 - 1) is 1, which
                    // the rule refuses.
                    words[w] = MSG_DEF_STRING(MSG_FIELD_COUNT_GET(words[w]) - 1);
                    rule = "! (strChars & (sizeof(dword) / sizeof(wchar) - 1))";
                } else {
                    // Without the variable field, the count is no longer followed by the elements
                    // it counts.
                    words.erase(words.begin() + w + 1);     // the variable field
                    rule = "!lastFieldMaxVarBytes";
                }
                SCOPED_TRACE(def.cmds[0]);
                const MsgRecvDef broken = {words.data(), (unsigned)words.size(), def.dispatch};
                {
                    // The inner block ends the capture right after the registration, so an
                    // assertion raised by the calls that follow is not swallowed.
                    AssertCapture capture;
                    MsgChannelRegister(kProto, nullptr, nullptr, 0, &broken, 1);
                    EXPECT_TRUE(capture.saw(rule));
                }
                MsgChannel* channel = MsgChannelAcquire(kProto, nullptr, nullptr);
                // The channel exists even though its only definition was refused; just the row is
                // missing.
                ASSERT_NE(nullptr, channel);
                EXPECT_EQ(nullptr, MsgChannelGetRecvDef(channel, def.cmds[0]));
                MsgChannelRelease(channel);
                // Done in every pass, so the next definition meets a fresh protocol, and while
                // words, which the registered row points into, still exists.
                MsgChannelUnregister(kProto, nullptr);
                ++tried;
            }
        }
    }
    // Guards against a loop that finds nothing to break and so passes without having tested
    // anything.
    EXPECT_GT(tried, 50u);
}

// ---- coding -------------------------------------------------------------------

const uint8_t kClientSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
// Twenty bytes, the length given to MsgConnCreateEx beside each seed.
const uint8_t kServerSeed[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3};
// Only its address is used. As owner it tells the server's registration of the game protocol from
// the client's, which has a null owner.
const char s_serverOwner = 0;

// The meaningful bytes of an unpacked message; everything else (past a
// string's terminator, past a variable field's elements, past the items) is
// zero.  Counts beyond a field's maximum are clamped (the comparison then
// fails on the count itself).
Bytes Meaningful(const uint8_t* in, const MsgFieldCmd* cmds, unsigned count, unsigned size) {
    // Starts as zeros over the full size, so whatever the walk below skips compares equal on both
    // sides. The walk has to advance pos exactly as RandomMessage does.
    Bytes out(size, 0);
    memcpy(out.data(), in, 4);
    unsigned pos = 4, varBytes = 0, items = 0, structCmd = 0;
    // Skips a field that would run past the record, so a wrong position ends in a failed
    // comparison and not in a write past the buffer.
    auto copy = [&](unsigned n) { if (pos + n <= size) memcpy(&out[pos], in + pos, n); };
    for (unsigned i = 1; i < count; ++i) {
        const MsgFieldCmd cmd = cmds[i];
        const unsigned n = MSG_FIELD_COUNT_GET(cmd), index = MSG_FIELD_INDEX_GET(cmd);
        switch (MSG_FIELD_TYPE_GET(cmd)) {
            case MSG_FIELD_DWORD2: copy(8); pos += 8; break;
            case MSG_FIELD_DWORD3: copy(12); pos += 12; break;
            case MSG_FIELD_BLOB: copy(n); pos += n; break;
            case MSG_FIELD_COUNT:
                copy(4);
                // The field's index is the element size as a power of two: 3 elements with index 2
                // are 3 << 2 = 12 bytes.
                varBytes = std::min(Get32(in + pos), MSG_FIELD_COUNT_GET(cmd)) << index;
                pos += 4;
                break;
            case MSG_FIELD_VARBLOB: {
                // The unpacked record reserves room for the maximum. With at most 8 elements of 4
                // bytes, 3 elements copy 12 bytes but the position moves on by 32. The maximum is
                // read from the word just before, which must be the count.
                const unsigned maxBytes = MSG_FIELD_COUNT_GET(cmds[i - 1]) << MSG_FIELD_INDEX_GET(cmds[i - 1]);
                copy(varBytes);
                pos += maxBytes;
                break;
            }
            case MSG_FIELD_STRING: {
                unsigned chars = 0;
                while (chars < n && (in[pos + 2 * chars] | in[pos + 2 * chars + 1])) ++chars;
                // The loop above stops at the first zero unit or at the field's end. The
                // terminator itself need not be copied because out is already zero there.
                copy(2 * chars);
                pos += 2 * n;
                break;
            }
            case MSG_FIELD_STRUCT:
                copy(4);
                items = std::min(Get32(in + pos), n);
                pos += 4;
                // The fields after the struct word, up to the end of the definition, make up one
                // item; this remembers where the item begins.
                structCmd = i + 1;
                // Without items the item's fields must not be read at all. Setting i to count ends
                // the loop and also fails the test for repeating below.
                if (!items) i = count;
                break;
            // Integers of any packed width and floats take a 4-byte slot in the unpacked record.
            default: copy(4); pos += 4; break;
        }
        // After the last field, goes back for the next item; the loop's ++i then lands on
        // structCmd. With 3 items the fields run three times as items falls from 3 to 1.
        // Definitions without a struct leave items at 0 and never go back.
        if (i + 1 == count && items > 1) { --items; i = structCmd - 1; }
    }
    return out;
}

// An unpacked message of the definition with random values; minimal makes
// every count 0 and every string empty.
Bytes RandomMessage(const MsgFieldCmd* cmds, unsigned count, unsigned size, std::mt19937* rng,
                    bool minimal) {
    Bytes rec(size, 0);
    Put32(rec.data(), cmds[0]);
    auto bytes = [&](unsigned pos, unsigned n) { for (unsigned k = 0; k < n; ++k) rec[pos + k] = (uint8_t)(*rng)(); };
    // Inclusive of max. In minimal mode it returns 0 without drawing a number, while the plain
    // fields still get random values.
    auto upTo = [&](unsigned max) { return minimal ? 0u : (unsigned)((*rng)() % (max + 1)); };
    unsigned pos = 4, varBytes = 0, items = 0, structCmd = 0;
    for (unsigned i = 1; i < count; ++i) {
        const MsgFieldCmd cmd = cmds[i];
        const unsigned n = MSG_FIELD_COUNT_GET(cmd), index = MSG_FIELD_INDEX_GET(cmd);
        switch (MSG_FIELD_TYPE_GET(cmd)) {
            case MSG_FIELD_FLOAT: {
                // A whole number from -100000 to 100000 over 64 gives -1562.5 to 1562.5. Such
                // values are exact in a float and never NaN, so their bytes can be compared.
                const float f = (float)((int)((*rng)() % 200001) - 100000) / 64.0f;
                memcpy(&rec[pos], &f, 4);
                pos += 4;
                break;
            }
            case MSG_FIELD_DWORD2: bytes(pos, 8); pos += 8; break;
            case MSG_FIELD_DWORD3: bytes(pos, 12); pos += 12; break;
            // Fills only the n low bytes of the 4-byte slot, the ones that are packed. Random bits
            // above them would be lost on the way and the comparison would fail.
            case MSG_FIELD_INT: bytes(pos, n); pos += 4; break;
            case MSG_FIELD_BLOB: bytes(pos, n); pos += n; break;
            case MSG_FIELD_COUNT: {
                const unsigned elements = upTo(n);
                Put32(&rec[pos], elements);
                varBytes = elements << index;
                pos += 4;
                break;
            }
            case MSG_FIELD_VARBLOB:
                bytes(pos, varBytes);
                pos += MSG_FIELD_COUNT_GET(cmds[i - 1]) << MSG_FIELD_INDEX_GET(cmds[i - 1]);
                break;
            case MSG_FIELD_STRING: {
                // At most n - 1 characters, so at least one zero unit remains as the terminator.
                const unsigned chars = upTo(n - 1);
                for (unsigned k = 0; k < chars; ++k) {
                    // From 1 to 0xFFFF: a zero unit would end the string early. The units need not
                    // form valid text, since they are only carried across.
                    const uint16_t unit = (uint16_t)(1 + (*rng)() % 0xFFFF);
                    memcpy(&rec[pos + 2 * k], &unit, 2);
                }
                pos += 2 * n;
                break;
            }
            case MSG_FIELD_STRUCT:
                items = upTo(n);
                Put32(&rec[pos], items);
                pos += 4;
                structCmd = i + 1;
                if (!items) i = count;
                break;
            default: bytes(pos, 4); pos += 4; break;
        }
        // The same step back as in Meaningful, so both walks lay out the items alike.
        if (i + 1 == count && items > 1) { --items; i = structCmd - 1; }
    }
    return rec;
}

// Size of an unpacked record as a sender hands it over: a receiver's record
// has room for one item more than a struct's maximum, a sender's does not.
unsigned SenderBytes(const MsgFieldCmd* cmds, unsigned count, unsigned size) {
    // Removes the room of one item: what follows the item count is divided by maxItems + 1. For
    // message 120, with an id, one value and the count, start is 12; items of s bytes give size 12
    // + 33s, and the sender's size is 12 + 32s.
    for (unsigned i = 1; i < count; ++i) {
        if (MSG_FIELD_TYPE_GET(cmds[i]) != MSG_FIELD_STRUCT)
            continue;
        // Bytes up to and including the item count.
        const unsigned start = MsgDefValidate(cmds, i, MSG_MAX_RECV_FIELD_BYTES) + 4;
        const unsigned maxItems = MSG_FIELD_COUNT_GET(cmds[i]);
        return size - (size - start) / (maxItems + 1);
    }
    // Without a struct the sender's and the receiver's records have the same size.
    return size;
}

// What a handler saw: the module that got it and the meaningful bytes.
struct Received {
    // Index into kModules, or -1 when the server's handler received the message.
    int module;
    Bytes msg;
};
// Filled by the hooks and the server's handler, which have no access to the fixture. A batch check
// clears it when it is done so that the next one starts empty.
std::vector<Received> s_received;

// sent picks the direction as the client sees it. The same number may exist in both: trade's 0 to
// 7 are both sent and received. An id outside the tables gives null and leaves count and size
// untouched.
const MsgFieldCmd* FindCmds(unsigned id, bool sent, unsigned* count, unsigned* size) {
    for (const Module& m : kModules) {
        if (sent) {
            for (unsigned i = 0; i < m.sendCount; ++i)
                if (m.send[i].cmds[0] == id) {
                    *count = m.send[i].count;
                    *size = SendSize(m.send[i]);
                    return m.send[i].cmds;
                }
        } else {
            for (unsigned i = 0; i < m.recvCount; ++i)
                if (m.recv[i].cmds[0] == id) {
                    *count = m.recv[i].count;
                    *size = RecvSize(m.recv[i]);
                    return m.recv[i].cmds;
                }
        }
    }
    return nullptr;
}

// Must copy during the call, because the record belongs to the connection that is dispatching it.
// Reducing it to its meaningful bytes makes it comparable with what was sent.
void Capture(int module, const void* msg, bool sent) {
    const uint8_t* in = (const uint8_t*)msg;
    unsigned count = 0, size = 0;
    const MsgFieldCmd* cmds = FindCmds(Get32(in), sent, &count, &size);
    if (!cmds) {
        // Keeps just the id of a message that no table knows, so the later comparison fails and
        // can still name it.
        s_received.push_back({module, Bytes(in, in + 4)});
        return;
    }
    s_received.push_back({module, Meaningful(in, cmds, count, size)});
}

// A dispatch function is not told which module it serves, so the number is compiled in, one
// function per module.
template <int M>
int ModuleHook(const void* msg, void*) {
    Capture(M, msg, false);
    return 1;
}
const MsgDispatchProc kHooks[] = {ModuleHook<0>, ModuleHook<1>, ModuleHook<2>, ModuleHook<3>,
                                  ModuleHook<4>, ModuleHook<5>, ModuleHook<6>, ModuleHook<7>,
                                  ModuleHook<8>, ModuleHook<9>};
// SetUp pairs kHooks with kModules by index, so a module added without a hook would read past the
// end.
static_assert(sizeof(kHooks) / sizeof(kHooks[0]) == kModuleCount, "a hook per module");

int ServerHandler(const void* msg, void*) {
    Capture(-1, msg, true);
    return 1;
}

// The server's channel of the game protocol: the client's tables mirrored.
void RegisterServerChannel() {
    // The registration is made once per process and kept, so later tests of the fixture find the
    // channel in place.
    static bool done = false;
    if (done)
        return;
    done = true;
    static std::vector<MsgSendDef> serverSend;
    static std::vector<MsgRecvDef> serverRecv;
    for (const Module& m : kModules) {
        // What the client receives the server sends, and the other way round, with the same field
        // words. One handler serves the server's receive rows.
        for (unsigned i = 0; i < m.recvCount; ++i)
            serverSend.push_back({m.recv[i].cmds, m.recv[i].count});
        for (unsigned i = 0; i < m.sendCount; ++i)
            serverRecv.push_back({m.send[i].cmds, m.send[i].count, ServerHandler});
    }
    // Called only once both vectors are complete, since a growing vector moves its rows; being
    // static, they also remain after the return.
    MsgChannelRegister(MSG_PROTOCOL_GAME, &s_serverOwner, serverSend.data(), (unsigned)serverSend.size(),
                       serverRecv.data(), (unsigned)serverRecv.size());
}

// Bytes that one side has written and the test has not yet handed to the other. They stand in for
// a network connection.
struct Peer {
    Bytes out;
};
// Appends, because a connection may write more than once before the test delivers the bytes.
void Output(void* param, const void* data, unsigned bytes) {
    Bytes* out = &((Peer*)param)->out;
    out->insert(out->end(), (const uint8_t*)data, (const uint8_t*)data + bytes);
}
int Callback(void*, unsigned code) { return code == 0; }

// The module whose hook sees a received row: its own, except the party
// row served by the mission client's handler.
int ReceivingModule(unsigned module, const MsgRecvDef& row) {
    // Message 474 belongs to the party table but runs the mission client's handler, so module 7's
    // hook records it and not module 8's. The mission's own 418 also takes this path and gets the
    // same answer.
    if (row.dispatch != MissionCliRecv418)
        return (int)module;
    for (unsigned i = 0; i < kModuleCount; ++i)
        if (kModules[i].recv == MissionCliRecvHandlers)
            return (int)i;
    return (int)module;
}

// A game client and a server that have exchanged keys.
class QvCatalogueCoding : public ::testing::Test {
protected:
    void SetUp() override {
        // The agent engine's handlers read their records against a real
        // agent state: random records are refused (logged), never asserted.
        // The client dispatches in its interactive context (the mannequins
        // make their models there).
        m_previous = PropContextGet();
        m_prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
        PropContextSet(m_prop);
        // The item client stamps merchant rows with the context's time.
        TimeSetContextTime(TIME_FILETIME_2001 + 10000000ull * 86400, 0);
        // Needed before the server's connection is created: that one names the server's owner and
        // so uses the mirrored tables, while the client with its null owner uses the modules' own.
        RegisterServerChannel();
        unsigned blockBytes = 0;
        const void* block = MsgGetKeyExchangeBlock(&blockBytes);
        MsgConnOptions clientOptions = {nullptr, 0, nullptr, Output, &m_cp};
        m_client = MsgConnCreateEx(nullptr, MSG_PROTOCOL_GAME, Callback, blockBytes, block, 20, kClientSeed,
                                   &clientOptions);
        // Only the server holds the secret; the client's options pass none.
        MsgConnOptions serverOptions = {&s_serverOwner, sizeof(kTestServerSecret), kTestServerSecret, Output, &m_sp};
        m_server = MsgConnCreateEx(nullptr, MSG_PROTOCOL_GAME, Callback, blockBytes, block, 20, kServerSeed,
                                   &serverOptions);
        ASSERT_NE(nullptr, m_client);
        ASSERT_NE(nullptr, m_server);
        // The client's opening bytes go to the server first, and the answer that produces goes
        // back to the client. Each buffer is cleared after delivery, or the handshake would be
        // delivered again in front of the first messages.
        ASSERT_EQ(1, MsgConnReceive(m_server, m_cp.out.data(), (unsigned)m_cp.out.size(), nullptr));
        m_cp.out.clear();
        ASSERT_EQ(1, MsgConnReceive(m_client, m_sp.out.data(), (unsigned)m_sp.out.size(), nullptr));
        m_sp.out.clear();
        // Hook i records the number i, which is why kHooks has to follow the order of kModules.
        for (unsigned i = 0; i < kModuleCount; ++i)
            kModules[i].setHook(kHooks[i]);
        s_received.clear();
    }
    void TearDown() override {
        // The hooks belong to the modules and outlast this fixture, so they are taken out for the
        // tests that follow.
        for (const Module& m : kModules)
            m.setHook(nullptr);
        // gtest runs TearDown even after a failed ASSERT in SetUp, so either connection may still
        // be null.
        if (m_client) MsgConnFree(m_client, 0, 0);
        if (m_server) MsgConnFree(m_server, 0, 0);
        s_received.clear();
        // Runs while the interactive context is still current, because the mannequins' models were
        // made in it. The previous context is then restored before this one is destroyed.
        MannequinShutdown();
        PropContextSet(m_previous);
        PropContextDestroy(m_prop);
    }
    // Sends one message each way batch by batch and checks what arrived.
    void ServerToClient(bool minimal, std::mt19937* rng) {
        std::vector<Received> expected;
        for (unsigned mi = 0; mi < kModuleCount; ++mi) {
            const Module& m = kModules[mi];
            for (unsigned i = 0; i < m.recvCount; ++i) {
                const unsigned size = RecvSize(m.recv[i]);
                const Bytes rec = RandomMessage(m.recv[i].cmds, m.recv[i].count, size, rng, minimal);
                // Hands over the sender's size, one item short of rec when the definition has a
                // struct. The random count never exceeds the maximum, so nothing meaningful is cut
                // off.
                MsgConnSendPacked(m_server, SenderBytes(m.recv[i].cmds, m.recv[i].count, size), rec.data());
                expected.push_back({ReceivingModule(mi, m.recv[i]),
                                    Meaningful(rec.data(), m.recv[i].cmds, m.recv[i].count, size)});
            }
        }
        MsgConnFlush(m_server);
        // The whole batch arrives in one call. Messages are dispatched in the order they were
        // sent, so expected and s_received can be compared by position.
        ASSERT_EQ(1, MsgConnReceive(m_client, m_sp.out.data(), (unsigned)m_sp.out.size(), nullptr));
        m_sp.out.clear();
        // Fatal on a mismatch, because the loop below indexes both lists up to the same length.
        ASSERT_EQ(expected.size(), s_received.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i].module, s_received[i].module) << "message " << Get32(expected[i].msg.data());
            EXPECT_EQ(expected[i].msg, s_received[i].msg) << "message " << Get32(expected[i].msg.data());
        }
        s_received.clear();
    }
    void ClientToServer(bool minimal, std::mt19937* rng) {
        std::vector<Bytes> expected;
        for (const Module& m : kModules) {
            for (unsigned i = 0; i < m.sendCount; ++i) {
                const unsigned size = SendSize(m.send[i]);
                const Bytes rec = RandomMessage(m.send[i].cmds, m.send[i].count, size, rng, minimal);
                MsgConnSendPacked(m_client, SenderBytes(m.send[i].cmds, m.send[i].count, size), rec.data());
                expected.push_back(Meaningful(rec.data(), m.send[i].cmds, m.send[i].count, size));
            }
        }
        MsgConnFlush(m_client);
        ASSERT_EQ(1, MsgConnReceive(m_server, m_cp.out.data(), (unsigned)m_cp.out.size(), nullptr));
        m_cp.out.clear();
        ASSERT_EQ(expected.size(), s_received.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Received by the server's one handler, so the module that sent the message is known
            // only from its id.
            EXPECT_EQ(-1, s_received[i].module);
            EXPECT_EQ(expected[i], s_received[i].msg) << "message " << Get32(expected[i].data());
        }
        s_received.clear();
    }

    // m_cp holds what the client wrote, m_sp what the server wrote. The connections keep pointers
    // to them, so they must exist until TearDown has freed both.
    Peer m_cp, m_sp;
    PropContext* m_previous = nullptr;
    PropContext* m_prop = nullptr;
    MsgConn* m_client = nullptr;
    MsgConn* m_server = nullptr;
};

TEST_F(QvCatalogueCoding, EveryReceivedMessageReachesItsModuleWithItsValues) {
    std::mt19937 rng(4103);
    // Three rounds with random lengths and a last one with empty strings and zero counts. The
    // generator runs on, so the rounds differ while the whole run can be repeated.
    for (int round = 0; round < 3; ++round)
        ServerToClient(false, &rng);
    ServerToClient(true, &rng);
}

// Seeded random messages on every receive row reach the real handlers (no
// hook in between): none asserts and none drops the connection.  Agent ids,
// counts and floats are whatever the generator gives, so the handlers meet
// unknown agents, ids past their tables and out-of-range values.
TEST_F(QvCatalogueCoding, RandomMessagesReachTheRealHandlersWithoutAssertions) {
    // Undoes what SetUp installed, so the messages reach the modules' own handlers.
    for (const Module& m : kModules)
        m.setHook(nullptr);
    std::mt19937 rng(90);
    AssertCapture asserts;
    for (int round = 0; round < 4; ++round) {
        for (const Module& m : kModules) {
            for (unsigned i = 0; i < m.recvCount; ++i) {
                const unsigned size = RecvSize(m.recv[i]);
                // Round 0 sends the minimal form, the other three random lengths.
                const Bytes rec = RandomMessage(m.recv[i].cmds, m.recv[i].count, size, &rng, round == 0);
                MsgConnSendPacked(m_server, SenderBytes(m.recv[i].cmds, m.recv[i].count, size), rec.data());
                // Flushed and delivered one by one, unlike the batches above, so that an assertion
                // can be tied to the message that raised it.
                MsgConnFlush(m_server);
                EXPECT_EQ(1, MsgConnReceive(m_client, m_sp.out.data(), (unsigned)m_sp.out.size(), nullptr))
                    << m.name << " message " << m.recv[i].cmds[0];
                m_sp.out.clear();
                for (const AssertCapture::Entry& e : asserts.entries())
                    ADD_FAILURE() << m.name << " message " << m.recv[i].cmds[0] << ": " << e.expression << " ("
                                  << e.path << ":" << e.line << ")";
                // Cleared after reporting, or the same entries would be blamed on every later
                // message too.
                asserts.clear();
            }
        }
    }
}

TEST_F(QvCatalogueCoding, EverySentMessageArrivesWithItsValues) {
    std::mt19937 rng(1988);
    for (int round = 0; round < 3; ++round)
        ClientToServer(false, &rng);
    ClientToServer(true, &rng);
}

TEST_F(QvCatalogueCoding, EmptyStructEndsAfterItsCount) {
    // Character message 120: a one-byte value, then items of at most 32.
    unsigned count = 0, size = 0;
    // The trade client's ids end at 9 and those of char run from 49 to 254, so 120 is found in the
    // char table.
    const MsgFieldCmd* cmds = FindCmds(120, false, &count, &size);
    ASSERT_NE(nullptr, cmds);
    // The offsets 4 and 8 used below hold only for this layout, so a changed definition stops the
    // test here.
    ASSERT_EQ(MSG_DEF_INT(1), cmds[1]);
    ASSERT_EQ(MSG_DEF_STRUCT(32), cmds[2]);
    Bytes rec(size, 0);
    Put32(&rec[0], 120);
    Put32(&rec[4], 0xA5);
    MsgConnSendPacked(m_server, SenderBytes(cmds, count, size), rec.data());
    MsgConnFlush(m_server);
    // Two bytes of id, one for the value and one for the item count, as the maximum of 32 fits in
    // a byte. No item bytes follow.
    EXPECT_EQ(4u, m_sp.out.size());     // id, value, item count
    ASSERT_EQ(1, MsgConnReceive(m_client, m_sp.out.data(), (unsigned)m_sp.out.size(), nullptr));
    ASSERT_EQ(1u, s_received.size());
    // The char client's position in kModules.
    EXPECT_EQ(2, s_received[0].module);
    EXPECT_EQ(120u, Get32(&s_received[0].msg[0]));
    EXPECT_EQ(0xA5u, Get32(&s_received[0].msg[4]));
    EXPECT_EQ(0u, Get32(&s_received[0].msg[8]));
}

TEST_F(QvCatalogueCoding, AgentMessagesWithoutFieldsAreTheBareId) {
    for (unsigned id : {12u, 13u}) {
        const uint32_t rec = id;
        MsgConnSendPacked(m_client, 4, &rec);
        MsgConnFlush(m_client);
        // The id is 4 bytes in the unpacked record but 2 on the wire, and is widened again on
        // arrival, as the comparison with four bytes below shows.
        EXPECT_EQ(2u, m_cp.out.size()) << id;
        ASSERT_EQ(1, MsgConnReceive(m_server, m_cp.out.data(), (unsigned)m_cp.out.size(), nullptr));
        m_cp.out.clear();
        ASSERT_EQ(1u, s_received.size());
        EXPECT_EQ(Bytes({(uint8_t)id, 0, 0, 0}), s_received[0].msg);
        s_received.clear();
    }
}

TEST(QvCatalogue, ThinHandlersAcceptEveryMessage) {
    for (const Module& m : kModules) {
        if (!m.handler)
            continue;       // the agent engine's and the item, mission and trade clients' read their fields
        const uint32_t id = m.recv[0].cmds[0];
        EXPECT_EQ(1, m.handler(&id, nullptr)) << m.name;
    }
}

}  // namespace
