// Field command words, definition validation and the channel registry.
#include <gtest/gtest.h>

#include <vector>

#include "net/msg/msgchannel.h"
#include "net/msg/msgdef.h"
#include "support/testsupport.h"

namespace {

// Checks how field command words are packed, which message definitions are valid and how the
// registry keeps channels. Definitions built with F go through MsgDefValidate, which returns the
// unpacked size or 0 with an assertion; registration applies the same rules and drops the rows
// that fail. A channel is found by protocol and owner together, and its tables are indexed by
// message id. The registry holds one reference and each acquire adds another, so the tests watch
// the count when they register, release and unregister. State in the registry outlives a test,
// hence the cleanup in TearDown.
#define F(type, index, count) MSG_FIELD_CMD(MSG_FIELD_##type, index, count)

// A word holds the type in its low 4 bits, the index in the next 4 and the count in the upper 24.
// 0x4017 splits into type 7, index 1 and count 0x40, which is 64. An element has 1 << index bytes,
// here 2.
TEST(SvcMsgDef, FieldWordParts) {
    struct Case { MsgFieldCmd cmd; unsigned type, index, count, elementBytes; };
    const Case cases[] = {
        {0x404, MSG_FIELD_INT, 0, 4, 1},            // u32
        {0x4017, MSG_FIELD_STRING, 1, 64, 2},       // text of 64 characters
        {0x1409, MSG_FIELD_BLOB_ALT, 0, 20, 1},     // 20-byte digest
        {0x50, MSG_FIELD_DWORD, 5, 0, 32},          // index carried but unused
        {0xFFFFFF2B, MSG_FIELD_COUNT, 2, 0xFFFFFF, 4},
        {0x0F, 15, 0, 0, 1},                        // invalid type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(c.type, MSG_FIELD_TYPE_GET(c.cmd));
        EXPECT_EQ(c.index, MSG_FIELD_INDEX_GET(c.cmd));
        EXPECT_EQ(c.count, MSG_FIELD_COUNT_GET(c.cmd));
        EXPECT_EQ(c.elementBytes, MSG_FIELD_ELEMENT_BYTES(c.cmd));
        // Putting the parts together again must give the same word, which shows that no part
        // overlaps another or loses a bit, even at the largest count 0xFFFFFF.
        EXPECT_EQ(c.cmd, MSG_FIELD_CMD(c.type, c.index, c.count));
    }
}

// A definition and what validation makes of it: either the unpacked size in bytes or the text of
// the assertion raised.
struct ValidateCase {
    const char* what;
    std::vector<MsgFieldCmd> cmds;      // without the id
    unsigned maxFieldBytes;
    // The 4 bytes of the id are included, which is why a message without fields has 4.
    unsigned bytes;                     // 0: fails
    const char* failure;                // the rule that fails
};

TEST(SvcMsgDef, Validate) {
    // Some sizes worked out: an int of 2 bytes still takes 4 unpacked, and a count of 10 four-byte
    // elements takes 4 + 40. A struct gets room for one item more than its maximum, so four items
    // of one dword take 4 + 4 + 4 * 5. A count and its varblob must stand side by side. In the
    // shift overflow row 0x800000 << 15 is 2 to the 38th, which leaves 0 in 32 bits; the test for
    // a nonzero size catches it.
    const ValidateCase cases[] = {
        {"id only", {}, 512, 4, nullptr},
        {"fixed fields", {F(DWORD, 0, 0), F(FLOAT, 0, 0), F(DWORD2, 0, 0), F(DWORD3, 0, 0)}, 512, 32, nullptr},
        {"index ignored on dword", {F(DWORD, 5, 0), F(DWORD, 1, 0)}, 512, 12, nullptr},
        {"int blob string", {F(INT, 0, 2), F(BLOB, 0, 20), F(STRING, 1, 64)}, 512, 4 + 4 + 20 + 128, nullptr},
        {"alt types", {F(INT_ALT, 0, 4), F(BLOB_ALT, 0, 20), F(COUNT, 1, 8), F(VARBLOB_ALT, 0, 0)}, 512, 4 + 4 + 20 + 4 + 16, nullptr},
        {"count and varblob", {F(COUNT, 2, 10), F(VARBLOB, 0, 0), F(DWORD, 0, 0)}, 512, 4 + 4 + 40 + 4, nullptr},
        {"count at end", {F(DWORD, 0, 0), F(COUNT, 0, 8)}, 512, 0, "!lastFieldMaxVarBytes"},
        {"count then dword", {F(COUNT, 0, 8), F(DWORD, 0, 0)}, 512, 0, "!lastFieldMaxVarBytes"},
        {"two counts", {F(COUNT, 0, 8), F(COUNT, 0, 8), F(VARBLOB, 0, 0)}, 512, 0, "!lastFieldMaxVarBytes"},
        {"varblob alone", {F(VARBLOB, 0, 0)}, 512, 0, "lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes)"},
        {"count of zero", {F(COUNT, 0, 0), F(VARBLOB, 0, 0)}, 512, 0, "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)"},
        {"count too large", {F(COUNT, 2, 129), F(VARBLOB, 0, 0)}, 512, 0, "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)"},
        {"count shift overflow", {F(COUNT, 15, 0x800000), F(VARBLOB, 0, 0)}, 4096, 0, "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)"},
        {"string odd", {F(STRING, 1, 63)}, 512, 0, "! (strChars & (sizeof(dword) / sizeof(wchar) - 1))"},
        {"string empty", {F(STRING, 1, 0)}, 512, 0, "strChars && (strChars <= maxFieldBytes / sizeof(wchar))"},
        {"string 256 send", {F(STRING, 1, 256)}, 512, 4 + 512, nullptr},
        {"string 258 send", {F(STRING, 1, 258)}, 512, 0, "strChars && (strChars <= maxFieldBytes / sizeof(wchar))"},
        {"string 2048 recv", {F(STRING, 1, 2048)}, 4096, 4 + 4096, nullptr},
        {"string 2050 recv", {F(STRING, 1, 2050)}, 4096, 0, "strChars && (strChars <= maxFieldBytes / sizeof(wchar))"},
        {"string bytes index", {F(STRING, 0, 64)}, 512, 0, "1 << MSG_FIELD_INDEX_GET(cmds[i]) == sizeof(wchar)"},
        {"int of 5", {F(INT, 0, 5)}, 512, 0, "cmdBytes <= sizeof(dword)"},
        {"int of 0", {F(INT, 0, 0)}, 512, 0, "cmdBytes && (cmdBytes <= maxFieldBytes)"},
        {"blob of 513", {F(BLOB, 0, 513)}, 512, 0, "cmdBytes && (cmdBytes <= maxFieldBytes)"},
        {"struct of 4", {F(STRUCT, 0, 4), F(DWORD, 0, 0)}, 4096, 4 + 4 + 4 * 5, nullptr},
        {"struct of 128", {F(DWORD, 0, 0), F(STRUCT, 0, 128), F(INT, 0, 1), F(STRING, 1, 4)}, 4096, 4 + 4 + 4 + 12 * 129, nullptr},
        {"struct of 129", {F(STRUCT, 0, 129), F(DWORD, 0, 0)}, 4096, 0, "structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT)"},
        {"struct of 0", {F(STRUCT, 0, 0), F(DWORD, 0, 0)}, 4096, 0, "structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT)"},
        {"struct without item", {F(DWORD, 0, 0), F(STRUCT, 0, 4)}, 4096, 0, "structItemBytes"},
        {"second struct", {F(STRUCT, 0, 2), F(DWORD, 0, 0), F(STRUCT, 0, 2), F(DWORD, 0, 0)}, 4096, 0, "!structCmdStartBytes"},
        {"struct with varblob", {F(STRUCT, 0, 2), F(COUNT, 0, 16), F(VARBLOB, 0, 0)}, 4096, 4 + 4 + 20 * 3, nullptr},
        {"invalid type", {F(DWORD, 0, 0), 13}, 512, 0, "No valid case for switch variable 'cmds[i]'"},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The id comes first, as in a real definition; its value plays no part in the size.
        std::vector<MsgFieldCmd> cmds{77};
        cmds.insert(cmds.end(), c.cmds.begin(), c.cmds.end());
        // A fresh capture per row keeps the count of assertions from adding up over the rows.
        AssertCapture capture;
        EXPECT_EQ(c.bytes, MsgDefValidate(cmds.data(), (unsigned)cmds.size(), c.maxFieldBytes));
        if (c.failure) {
            EXPECT_TRUE(capture.saw(c.failure));
            // Exactly one assertion: validation ends at the first broken rule and does not report
            // errors that follow from it.
            EXPECT_EQ(1u, capture.count());
        } else {
            EXPECT_EQ(0u, capture.count());
        }
    }
    AssertCapture capture;
    EXPECT_EQ(0u, MsgDefValidate(nullptr, 1, 512));
    EXPECT_TRUE(capture.saw("cmds"));
    EXPECT_EQ(0u, MsgDefValidate(nullptr, 0, 512));
    EXPECT_TRUE(capture.saw("count"));
}

// ---- channel registry ---------------------------------------------------------
int s_dispatched;
// Serves as a handler that is not null and whose address can be compared; no test of these hands
// it a message.
int Dispatch(const void*, void*) { return ++s_dispatched; }

// Protocol ids of the tests (none of the program's).
const unsigned kProtoA = 0x61;
const unsigned kProtoB = 0x62;
const unsigned kProtoHigh = 0xE1;   // bit 7: large fields in both directions
// The address is the key and the value does not matter. It stands for a channel owner other than
// null.
const int kOwner = 0;

// Keeps registrations of one test from reaching the next.
class SvcMsgChannel : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs through both owners for each protocol, also where the test registered nothing or
        // has already unregistered, so unregistering an absent channel must do no harm.
        for (unsigned protocol : {kProtoA, kProtoB, kProtoHigh}) {
            MsgChannelUnregister(protocol, nullptr);
            MsgChannelUnregister(protocol, &kOwner);
        }
    }
};

const MsgFieldCmd kSend1[] = {1, F(DWORD, 0, 0)};
const MsgFieldCmd kSend4[] = {4, F(STRING, 1, 64)};
const MsgFieldCmd kSend6[] = {6};
// Unpacked size 4 + 4 + 100 = 108, the largest of the valid receive rows and so the expected
// buffer size in several tests.
const MsgFieldCmd kRecv2[] = {2, F(DWORD, 0, 0), F(BLOB, 0, 100)};
// Unpacked size 4 + 4 + 4 * 5 = 28, the fifth item being the extra one.
const MsgFieldCmd kRecv5[] = {5, F(STRUCT, 0, 4), F(DWORD, 0, 0)};
// Id 0 is a valid id, so an empty table entry must be told by something other than its id.
const MsgFieldCmd kRecv0[] = {0};

// Two registrations for the same protocol and owner add their rows to one channel; the third
// brings no rows and must change nothing.
TEST_F(SvcMsgChannel, TwoModulesShareOneChannel) {
    // Id 4 comes before id 1 on purpose: the order of the rows has no meaning, as the table is
    // indexed by id.
    const MsgSendDef sendA[] = {{kSend4, 2}, {kSend1, 2}};
    const MsgRecvDef recvA[] = {{kRecv2, 3, Dispatch}};
    MsgChannelRegister(kProtoA, nullptr, sendA, 2, recvA, 1);
    const MsgSendDef sendB[] = {{kSend6, 1}};
    const MsgRecvDef recvB[] = {{kRecv5, 3, Dispatch}, {kRecv0, 1, Dispatch}};
    MsgChannelRegister(kProtoA, nullptr, sendB, 1, recvB, 2);
    MsgChannelRegister(kProtoA, nullptr, nullptr, 0, nullptr, 0);

    unsigned maxRecvBytes = 1;
    MsgChannel* channel = MsgChannelAcquire(kProtoA, nullptr, &maxRecvBytes);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel, MsgChannelFind(kProtoA, nullptr));
    // One reference belongs to the registry and one to the acquire. The lookup by MsgChannelFind
    // just above added none.
    EXPECT_EQ(2, channel->GetRefCount());
    EXPECT_EQ(108u, maxRecvBytes);      // message 2: 4 + 4 + 100; message 5: 28
    // The tables reach up to the highest id, 6 for sending and 5 for receiving, so they have 7 and
    // 6 entries with gaps between them.
    EXPECT_EQ(7u, channel->m_sendMsgs.Count());
    EXPECT_EQ(6u, channel->m_recvMsgs.Count());

    for (unsigned id : {1u, 4u, 6u}) {
        const MsgSendDef* row = MsgChannelGetSendDef(channel, id);
        ASSERT_TRUE(row);
        EXPECT_EQ(id, row->cmds[0]);
    }
    for (unsigned id : {0u, 2u, 5u}) {
        const MsgRecvDef* row = MsgChannelGetRecvDef(channel, id);
        ASSERT_TRUE(row);
        EXPECT_EQ(id, row->cmds[0]);
        EXPECT_EQ(Dispatch, row->dispatch);
    }
    // Ids without a receive row, from the wire: null, never an assertion.
    for (unsigned id : {1u, 3u, 4u, 6u, 0xFFFFu, 0xFFFFFFFFu})
        EXPECT_FALSE(MsgChannelGetRecvDef(channel, id)) << id;
    MsgChannelRelease(channel);
    // The channel may still be read after the release because the registry keeps its own
    // reference.
    EXPECT_EQ(1, channel->GetRefCount());
}

// The ids to send come from the program, so an unknown one raises an assertion; ids received from
// the wire just give null.
TEST_F(SvcMsgChannel, SendDefPreconditions) {
    const MsgSendDef send[] = {{kSend4, 2}};
    MsgChannelRegister(kProtoA, nullptr, send, 1, nullptr, 0);
    MsgChannel* channel = MsgChannelAcquire(kProtoA, nullptr, nullptr);
    ASSERT_TRUE(channel);
    AssertCapture capture;
    // Id 2 lies inside the table, which reaches to 4, but its entry is empty. Id 5 is the first
    // one outside, and a different condition refuses it.
    EXPECT_FALSE(MsgChannelGetSendDef(channel, 2));
    EXPECT_TRUE(capture.saw("sendMsg->count"));
    EXPECT_FALSE(MsgChannelGetSendDef(channel, 5));
    EXPECT_TRUE(capture.saw("messageId < channel->m_sendMsgs.Count()"));
    MsgChannelRelease(channel);
}

// Seven rows, of which the first is good and the other six break one rule each. A bad row is
// skipped and the rows after it are still examined.
TEST_F(SvcMsgChannel, BadRowsAreLeftOut) {
    // Each field is within the limit for one field; it is their sum that exceeds the buffer.
    const MsgFieldCmd tooBig[] = {9, F(BLOB, 0, 4096), F(BLOB, 0, 4096), F(DWORD, 0, 0)};
    // A count with no variable field behind it.
    const MsgFieldCmd badField[] = {8, F(COUNT, 0, 4)};
    const MsgFieldCmd bigId[] = {0x10000};
    const MsgRecvDef recv[] = {
        {kRecv2, 3, Dispatch},
        {kRecv2, 3, Dispatch},      // id 2 again
        {kRecv5, 3, nullptr},       // no handler
        {tooBig, 4, Dispatch},      // 8204 bytes unpacked
        {badField, 2, Dispatch},
        {kRecv0, 0, Dispatch},      // count 0
        {bigId, 1, Dispatch},       // beyond 16 bits
    };
    AssertCapture capture;
    MsgChannelRegister(kProtoA, nullptr, nullptr, 0, recv, 7);
    EXPECT_TRUE(capture.saw("!dst->count"));
    EXPECT_TRUE(capture.saw("src->dispatch"));
    EXPECT_TRUE(capture.saw("bytes <= MSG_MAX_BUFFER_SIZE"));
    EXPECT_TRUE(capture.saw("!lastFieldMaxVarBytes"));
    EXPECT_TRUE(capture.saw("msgs[i].count"));
    EXPECT_TRUE(capture.saw("msgs[i].cmds[0] <= 0xFFFF"));
    EXPECT_EQ(6u, capture.count());

    unsigned maxRecvBytes = 0;
    MsgChannel* channel = MsgChannelAcquire(kProtoA, nullptr, &maxRecvBytes);
    ASSERT_TRUE(channel);
    // Still the size of message 2: the large row that was refused must not raise the buffer size.
    EXPECT_EQ(108u, maxRecvBytes);
    EXPECT_TRUE(MsgChannelGetRecvDef(channel, 2));
    for (unsigned id : {5u, 8u, 9u, 0u})
        EXPECT_FALSE(MsgChannelGetRecvDef(channel, id)) << id;
    MsgChannelRelease(channel);

    // The same id once per direction is allowed.
    const MsgSendDef send[] = {{kRecv2, 3}};
    // Clears the six expected assertions. The channel was released just above, which matters too,
    // since registering asserts unless the registry holds the sole reference.
    capture.clear();
    MsgChannelRegister(kProtoA, nullptr, send, 1, nullptr, 0);
    EXPECT_EQ(0u, capture.count());
}

// Without an owner a channel may send fields up to 512 bytes and receive up to 4096; with an owner
// it is the other way round. A protocol with bit 7 set gets the large limit both ways.
TEST_F(SvcMsgChannel, FieldLimitsFollowOwnerAndProtocol) {
    const MsgFieldCmd big[] = {1, F(BLOB, 0, 4096)};
    // One byte more than the small limit, while the other definition sits exactly at the large
    // one.
    const MsgFieldCmd mid[] = {2, F(BLOB, 0, 513)};
    struct Case { unsigned protocol; const void* owner; bool sendBig, sendMid, recvBig, recvMid; };
    const Case cases[] = {
        {kProtoA, nullptr, false, false, true, true},       // the client's channels
        {kProtoA, &kOwner, true, true, false, false},
        {kProtoHigh, nullptr, true, true, true, true},
        {kProtoHigh, &kOwner, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.protocol << (c.owner ? " owner" : ""));
        const MsgSendDef send[] = {{big, 2}, {mid, 2}};
        const MsgRecvDef recv[] = {{big, 2, Dispatch}, {mid, 2, Dispatch}};
        // Takes up the assertions for refused rows, which are expected here and not counted.
        AssertCapture capture;
        MsgChannelRegister(c.protocol, c.owner, send, 2, recv, 2);
        MsgChannel* channel = MsgChannelAcquire(c.protocol, c.owner, nullptr);
        ASSERT_TRUE(channel);
        EXPECT_EQ(c.protocol, channel->protocol);
        EXPECT_EQ(c.owner, channel->owner);
        // Looks at the table entry itself, because MsgChannelGetSendDef would raise an assertion
        // for an empty one.
        EXPECT_EQ(c.sendBig, channel->m_sendMsgs[1].count != 0);
        EXPECT_EQ(c.sendMid, channel->m_sendMsgs[2].count != 0);
        EXPECT_EQ(c.recvBig, MsgChannelGetRecvDef(channel, 1) != nullptr);
        EXPECT_EQ(c.recvMid, MsgChannelGetRecvDef(channel, 2) != nullptr);
        MsgChannelRelease(channel);
        // Removes the channel so that the next case registers into an empty one.
        MsgChannelUnregister(c.protocol, c.owner);
    }
}

TEST_F(SvcMsgChannel, ReferencesAndUnregistration) {
    unsigned maxRecvBytes = 7;
    EXPECT_FALSE(MsgChannelAcquire(kProtoB, nullptr, &maxRecvBytes));
    // A failed acquire still writes the size, so the 7 from before must be gone.
    EXPECT_EQ(0u, maxRecvBytes);

    const MsgRecvDef recv[] = {{kRecv5, 3, Dispatch}};
    MsgChannelRegister(kProtoB, nullptr, nullptr, 0, recv, 1);
    // The owner is part of the key: the same protocol under another owner is another channel.
    EXPECT_FALSE(MsgChannelAcquire(kProtoB, &kOwner, nullptr));    // other owner
    MsgChannel* channel = MsgChannelAcquire(kProtoB, nullptr, &maxRecvBytes);
    ASSERT_TRUE(channel);
    EXPECT_EQ(28u, maxRecvBytes);

    // Registration while a connection holds the channel changes nothing.
    {
        // Holders read the tables while they use the channel, so a registration that finds more
        // than the registry's own reference asserts and adds nothing.
        const MsgRecvDef more[] = {{kRecv2, 3, Dispatch}};
        AssertCapture capture;
        MsgChannelRegister(kProtoB, nullptr, nullptr, 0, more, 1);
        EXPECT_TRUE(capture.saw("channel->GetRefCount() == 1"));
        EXPECT_FALSE(MsgChannelGetRecvDef(channel, 2));
    }

    // Unregistered while held: gone from the registry, alive for its holder.
    MsgChannelUnregister(kProtoB, nullptr);
    EXPECT_FALSE(MsgChannelFind(kProtoB, nullptr));
    // The registry has given up its reference and the holder's is left, so the tables can still be
    // read until the release below.
    EXPECT_EQ(1, channel->GetRefCount());
    EXPECT_TRUE(MsgChannelGetRecvDef(channel, 5));
    MsgChannelRelease(channel);     // the last reference destroys it

    // A new registration starts a fresh channel.
    MsgChannelRegister(kProtoB, nullptr, nullptr, 0, recv, 1);
    channel = MsgChannelAcquire(kProtoB, nullptr, nullptr);
    ASSERT_TRUE(channel);
    // Two again, registry and holder: the new channel took over no count from the old one.
    EXPECT_EQ(2, channel->GetRefCount());
    MsgChannelRelease(channel);
}

}  // namespace
