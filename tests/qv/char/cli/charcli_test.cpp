// The character's preference data on a game connection (an in-memory
// client and server of the game protocol): sent only while a character is
// controlled, and never above the message's 256 bytes.
#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgutil.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/charclimsg.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

const char s_prefServerOwner = 0;
const uint8_t kClientSeed[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const uint8_t kServerSeed[20] = {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

std::vector<std::vector<uint8_t>> s_serverGot;

int ServerHandler(const void* msg, void*) {
    const uint8_t* p = (const uint8_t*)msg;
    uint32_t id, count;
    memcpy(&id, p, 4);
    memcpy(&count, p + 4, 4);
    if (id == CHAR_MSG_SEND_PREF_DATA && count <= CHAR_PREF_DATA_MAX_BYTES)
        s_serverGot.emplace_back(p + 8, p + 8 + count);
    return 1;
}

// The server's side: it receives every character message the client sends.
void RegisterServer() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static std::vector<MsgRecvDef> recv;
    for (unsigned i = 0; i < CHAR_CLI_SEND_MSGS; ++i)
        recv.push_back({CharCliSendDefs[i].cmds, CharCliSendDefs[i].count, ServerHandler});
    MsgChannelRegister(MSG_PROTOCOL_GAME, &s_prefServerOwner, nullptr, 0, recv.data(), (unsigned)recv.size());
}

struct Peer {
    std::vector<uint8_t> out;
};
void Output(void* param, const void* data, unsigned bytes) {
    auto* out = &((Peer*)param)->out;
    out->insert(out->end(), (const uint8_t*)data, (const uint8_t*)data + bytes);
}
int Callback(void*, unsigned code) { return code == 0; }

}  // namespace

TEST(QvCharCli, PreferenceDataOnlyWithAControlledCharacter) {
    RegisterServer();
    EventTestContext context;
    Peer cp, sp;
    unsigned blockBytes = 0;
    const void* block = MsgGetKeyExchangeBlock(&blockBytes);
    MsgConnOptions clientOptions = {nullptr, 0, nullptr, Output, &cp};
    MsgConn* client = MsgConnCreateEx(nullptr, MSG_PROTOCOL_GAME, Callback, blockBytes, block, 20, kClientSeed,
                                      &clientOptions);
    MsgConnOptions serverOptions = {&s_prefServerOwner, sizeof(kTestServerSecret), kTestServerSecret, Output, &sp};
    MsgConn* server = MsgConnCreateEx(nullptr, MSG_PROTOCOL_GAME, Callback, blockBytes, block, 20, kServerSeed,
                                      &serverOptions);
    ASSERT_NE(client, nullptr);
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(1, MsgConnReceive(server, cp.out.data(), (unsigned)cp.out.size(), nullptr));
    cp.out.clear();
    ASSERT_EQ(1, MsgConnReceive(client, sp.out.data(), (unsigned)sp.out.size(), nullptr));
    AgentSetGameConn(client);
    s_serverGot.clear();

    std::vector<uint8_t> data(256);
    for (unsigned i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 7 + 3);

    // No controlled character: nothing goes out.
    CharCliSetControlledAgent(0);
    CharCliSendPrefData(40, data.data());
    MsgConnFlush(client);
    EXPECT_TRUE(cp.out.empty());

    // With one: the data arrives whole, up to 256 bytes.
    CharCliSetControlledAgent(17);
    CharCliSendPrefData(40, data.data());
    CharCliSendPrefData(256, data.data());
    {
        TestLogLines log;
        std::vector<uint8_t> big(257, 1);
        CharCliSendPrefData((unsigned)big.size(), big.data());
        EXPECT_TRUE(log.Saw(L"CharCli: character preferences of 257 bytes not sent"));
    }
    MsgConnFlush(client);
    ASSERT_EQ(1, MsgConnReceive(server, cp.out.data(), (unsigned)cp.out.size(), nullptr));
    ASSERT_EQ(s_serverGot.size(), 2u);
    EXPECT_EQ(s_serverGot[0], std::vector<uint8_t>(data.begin(), data.begin() + 40));
    EXPECT_EQ(s_serverGot[1], data);

    CharCliSetControlledAgent(0);
    AgentSetGameConn(nullptr);
    MsgConnFree(client, 0, 0);
    MsgConnFree(server, 0, 0);
}
