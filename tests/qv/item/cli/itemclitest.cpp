// The item client tests' fixture (itemclitest.h).
#include "tests/qv/item/cli/itemclitest.h"

#include <string.h>

#include <ostream>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "net/msg/msgconn.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"

namespace {

// Grows over the whole run and is not reset by the fixture. Deliver only asks whether it has
// passed the value it had before the send.
unsigned s_itemTestSeen;
std::vector<ItemUiMsg> s_itemTestHeard;

int ItemTestCountHook(const void*, void*) {
    ++s_itemTestSeen;
    return 1;
}

// Words in each message's record.
unsigned ItemTestRecordWords(unsigned id) {
    // Must match the real record sizes, because the recorder copies this many words from the
    // pointer it is given. Zero means the message must come with no record. An id that is not
    // listed counts as one word, so a longer record would be compared by its first word alone.
    switch (id) {
        case ITEM_UI_BAG_ADDED: case ITEM_UI_BAGS_SWAPPED: case ITEM_UI_BAG_RESIZED: case ITEM_UI_SET_MASK:
        case ITEM_UI_EQUIP_REMOVED: case ITEM_UI_344: return 3;
        case ITEM_UI_BAG_COMPACTED: case ITEM_UI_BAG_REMOVED: case ITEM_UI_SET_CURRENT: case ITEM_UI_319:
        case ITEM_UI_SET_CHANGED: case ITEM_UI_GOLD: case ITEM_UI_GOLD_STORAGE: case ITEM_UI_314:
        case ITEM_UI_365: return 2;
        case ITEM_UI_ITEM_PLACED: case ITEM_UI_EQUIP_SHOWN: case ITEM_UI_ITEM_REMOVED: return 4;
        case ITEM_UI_359: case ITEM_UI_366: return 5;
        case ITEM_UI_360: case ITEM_UI_361: case ITEM_UI_362: case ITEM_UI_367: case ITEM_UI_368: return 0;
        default: return 1;
    }
}

// Copies the record's words during the call, so the list does not depend on how long the sender
// keeps the record. Wrong parameters fail the test through EXPECT but the message is still
// recorded, which keeps the order in Take complete.
int ItemTestRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId >= 0x10000000u && hdr->msgId < 0x20000000u) {
        ItemUiMsg msg{hdr->msgId, {}};
        const uint32_t* words = (const uint32_t*)param1;
        const unsigned n = ItemTestRecordWords(hdr->msgId);
        EXPECT_EQ(0u, param2) << std::hex << hdr->msgId;
        if (n) {
            EXPECT_TRUE(words) << std::hex << hdr->msgId;
            // Keeps a missing record a test failure rather than a read through null.
            if (words)
                msg.words.assign(words, words + n);
        } else {
            EXPECT_FALSE(words) << std::hex << hdr->msgId;
        }
        s_itemTestHeard.push_back(msg);
        return 1;
    }
    return 0;
}

}  // namespace

// SetUp registers the recorder for just these ids, and the run has gaps, such as 0x100000E6. A new
// UI message has to be added here before Take can be relied on to show it. The extern declaration
// in the header gives this const array external linkage; without it the array would be private to
// this file.
const unsigned kItemTestUiIds[] = {
    0x100000E1, 0x100000E2, 0x100000E3, 0x100000E4, 0x100000E5, 0x100000E7, 0x100000E8, 0x100000E9,
    0x100000EA, 0x100000EB, 0x100000EC, 0x100000ED, 0x100000EE, 0x100000EF, 0x100000F0, 0x100000F1,
    0x100000F2, 0x100000F3, 0x100000F5, 0x100000F6, 0x100000F7, 0x100000F8, 0x100000F9, 0x100000FB,
    0x100000FC, 0x100000FD, 0x100000FE, 0x100000FF, 0x10000101, 0x10000104, 0x10000105, 0x10000106,
    0x10000107, 0x10000108, 0x10000109, 0x1000010A,
};
// Computed here because the header declares the array without a size, so sizeof would not compile
// elsewhere.
const unsigned kItemTestUiIdCount = sizeof(kItemTestUiIds) / sizeof(kItemTestUiIds[0]);

// Used by googletest when a comparison of heard messages fails. Id 0x100000E1 with words 1, 0, 5
// prints as 0x100000e1 {1, 0, 5}; std::dec keeps the hex setting from leaking into the words.
std::ostream& operator<<(std::ostream& out, const ItemUiMsg& msg) {
    out << std::hex << "0x" << msg.id << std::dec << " {";
    for (size_t i = 0; i < msg.words.size(); ++i)
        out << (i ? ", " : "") << msg.words[i];
    return out << "}";
}

void QvItemCli::SetUp() {
    s_itemTestHeard.clear();
    ItemCliSetRecvHook(ItemTestCountHook);
    m_root = FrameCreateRoot();
    const unsigned recorder = FrameCreate(m_root, 0, 0, ItemTestRecorderProc, nullptr, L"ItemRecorder");
    for (unsigned i = 0; i < kItemTestUiIdCount; ++i)
        FrameRegisterMessage(recorder, kItemTestUiIds[i]);
    m_session = new TestGameSession(m_context.Get(), m_server.Port());
    ASSERT_TRUE(m_session->Connect(m_server));
}

// Does not reset the item client itself. QvItemFile does that first and calls this last, while the
// recorder frame still exists during its reset.
void QvItemCli::TearDown() {
    delete m_session;
    m_session = nullptr;
    FrameDestroy(m_root);
    FrameReleasePendingIds();
    ItemCliSetRecvHook(nullptr);
    s_itemTestHeard.clear();
}

// Returns once the receive hook has counted the message, whether the client accepted it or only
// logged it. A time-out ends this helper but not the calling test.
void QvItemCli::Deliver(const TestRecord& record) {
    const unsigned seen = s_itemTestSeen;
    m_server.Send(record);
    uint32_t id;
    // The record starts with its message id, read here only for the failure text. memcpy avoids
    // assuming that the byte buffer is aligned for a 32-bit read.
    memcpy(&id, record.bytes.data(), 4);
    ASSERT_TRUE(m_session->RunUntil([&] { return s_itemTestSeen > seen; })) << "message " << id;
}

void QvItemCli::Words(const std::vector<uint32_t>& words) {
    TestRecord record(words[0]);
    for (size_t i = 1; i < words.size(); ++i)
        record.U32(words[i]);
    Deliver(record);
}

bool QvItemCli::Sent(unsigned msgId) {
    MsgFlushQueueFlush(m_session->flushQueue);
    // Flushes on each poll as well, since the client may queue the message only while it is being
    // run.
    return m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Has(msgId);
    });
}

// The swap empties the shared list, so the next call sees only later messages. Tests also call it
// for that effect alone, to discard what their setup raised.
std::vector<ItemUiMsg> QvItemCli::Take() {
    std::vector<ItemUiMsg> heard;
    heard.swap(s_itemTestHeard);
    return heard;
}

// The nine words must stay in this order. Messages 354 and 355 consist of them alone, and 357 and
// 358 begin with them.
TestRecord QvItemCli::Define(unsigned msgId, const ItemTestDef& d) {
    TestRecord r(msgId);
    r.U32(d.item).U32(d.fileId).U32(d.type).U32(d.material).U32(d.dye).U32(d.formula).U32(d.formulaParam);
    r.U32(d.flags).U32(d.value);
    return r;
}

TestRecord QvItemCli::Detail(unsigned msgId, const ItemTestDef& d, uint32_t kind, uint32_t quantity,
                             const std::vector<uint32_t>& codes, const wchar_t* nameCodes) {
    // 356 adds detail to an item already defined, so it carries only the item id, and the other
    // fields of d go unused.
    TestRecord r = msgId == 356 ? TestRecord(356) : Define(msgId, d);
    if (msgId == 356)
        r.U32(d.item);
    r.U32(kind).U32(quantity).Text(64, nameCodes);
    // The codes travel in a fixed room of 64 words behind their count: two codes give a count of 2
    // and 62 words of zero. No terminator is sent; the client adds its own, so those two read back
    // as three.
    std::vector<uint32_t> room(64, 0);
    for (size_t i = 0; i < codes.size() && i < 64; ++i)
        room[i] = codes[i];
    r.U32((uint32_t)codes.size()).Blob(64 * 4, room.data());
    return r;
}

// The other fields keep the ItemTestDef defaults. The default file word 0x1234 has bit 31 clear,
// so defining an item this way asks for no file download.
void QvItemCli::Item(uint32_t id, uint32_t type, uint32_t flags) {
    ItemTestDef d;
    d.item = id;
    d.type = type;
    d.flags = flags;
    Deliver(Define(354, d));
}

void QvItemCli::ItemWithCodes(uint32_t id, uint32_t type, const std::vector<uint32_t>& codes, uint32_t flags,
                              uint32_t kind) {
    ItemTestDef d;
    d.item = id;
    d.type = type;
    d.flags = flags;
    Deliver(Detail(357, d, kind, 1, codes));
}

void QvItemCli::Inventory(uint32_t id, uint32_t notLocal) {
    Words({327, id, notLocal});
}

// The slot asked for counts only for basic bags; the other types are put where their type says, so
// a SLOT6 bag sent with slot 2 ends up in slot 6.
void QvItemCli::Bag(uint32_t inventory, uint32_t type, uint32_t bagSlot, uint32_t bagId, uint32_t size,
                    uint32_t item) {
    Words({322, inventory, type, bagSlot, bagId, size, item});
}

// Slots count from 0: a bag of size 2 takes slots 0 and 1, and slot 2 is logged as past the bag.
void QvItemCli::Place(uint32_t inventory, uint32_t item, uint32_t bagId, uint32_t slot) {
    Words({321, inventory, item, bagId, slot});
}
