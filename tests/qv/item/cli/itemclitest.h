// Item client tests: the test game server sends item messages over the
// client's real game connection, and a recording frame registered for every
// item UI message keeps what the interface heard, in order.
#pragma once
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "support/testgamesrv.h"
#include "support/testloginsrv.h"
#include "tests/engine/event/eventtest.h"

// One UI message as the interface heard it: its id and its record's words
// (none for a message without a record).
struct ItemUiMsg {
    unsigned id;
    std::vector<uint32_t> words;
    bool operator==(const ItemUiMsg& o) const { return id == o.id && words == o.words; }
};
std::ostream& operator<<(std::ostream& out, const ItemUiMsg& msg);

// The unpacked definition fields of messages 354, 355, 357 and 358.
struct ItemTestDef {
    uint32_t item = 1, fileId = 0x1234, type = 2, material = 0, dye = 0, formula = 0, formulaParam = 0,
             flags = 0, value = 10;
};

class QvItemCli : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends the record and runs the client until its item handler has seen it.
    void Deliver(const TestRecord& record);
    void Words(const std::vector<uint32_t>& words);
    // Flushes what the client sent and waits until the server has the
    // message; false on a time-out.
    bool Sent(unsigned msgId);
    // The UI messages heard since the last call.
    std::vector<ItemUiMsg> Take();

    // Message builders.
    static TestRecord Define(unsigned msgId, const ItemTestDef& def);
    static TestRecord Detail(unsigned msgId, const ItemTestDef& def, uint32_t kind, uint32_t quantity,
                             const std::vector<uint32_t>& codes, const wchar_t* nameCodes = L"");
    // A defined item (354).
    void Item(uint32_t id, uint32_t type = 2, uint32_t flags = 0);
    // A defined item with its detail (357).
    void ItemWithCodes(uint32_t id, uint32_t type, const std::vector<uint32_t>& codes, uint32_t flags = 0,
                       uint32_t kind = 0);
    // 327: an inventory (local unless notLocal).
    void Inventory(uint32_t id, uint32_t notLocal = 0);
    // 322: a bag.
    void Bag(uint32_t inventory, uint32_t type, uint32_t bagSlot, uint32_t bagId, uint32_t size, uint32_t item = 0);
    // 321: an item placed in a bag.
    void Place(uint32_t inventory, uint32_t item, uint32_t bagId, uint32_t slot);

    TestGameServer m_server;
    TestDefaultArchive m_archive;       // the item and gadget views' models
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
    unsigned m_root = 0;
};

// The UI message ids of the item client.
extern const unsigned kItemTestUiIds[];
extern const unsigned kItemTestUiIdCount;
