// Character select's slot order and sort methods, as tables: "SlotOrder"
// packing, the player's order with its repair, the name and PvP orders.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "qv/ui/char/uicharname.h"
#include "qv/ui/char/uicharselect.h"
#include "support/testcharsummary.h"

namespace {

UiCharSelectEntry OrderEntry(const wchar_t* name, const std::vector<uint8_t>& summary = {0}) {
    UiCharSelectEntry e = {};
    e.index = -1;
    if (name)
        wcsncpy(e.info.name, name, GC_CHAR_NAME_CHARS - 1);
    e.info.summaryBytes = (uint32_t)summary.size();
    memcpy(e.info.summary, summary.data(), summary.size());
    return e;
}

std::string OrderNames(TArray<UiCharSelectEntry>& list) {
    std::string out;
    for (const UiCharSelectEntry& e : list) {
        if (!out.empty())
            out += ",";
        out += e.info.name[0] ? std::string(1, (char)e.info.name[0]) : std::string("-");
    }
    return out;
}

TEST(QvUiCharSelectOrder, SlotOrderPackingAndRepair) {
    // Two bytes per unit, low first, a zero unit after; the reader stops at
    // the first zero byte.
    const uint8_t three[3] = {1, 2, 3};
    wchar_t text[8];
    UiCharSelectSlotOrderWrite(three, 3, text, 8);
    EXPECT_EQ(0x0201, (int)text[0]);
    EXPECT_EQ(0x0003, (int)text[1]);
    EXPECT_EQ(0, (int)text[2]);
    TArray<uint8_t> read;
    UiCharSelectSlotOrderRead(text, &read);
    ASSERT_EQ(3u, read.Count());
    EXPECT_EQ(3, read[2]);
    const wchar_t stopped[] = {0x0005, 0x0304, 0};
    UiCharSelectSlotOrderRead(stopped, &read);
    EXPECT_EQ(1u, read.Count());
    // 255 positions fit, the 256th byte would be the ending zero.
    std::vector<uint8_t> many(255);
    for (unsigned i = 0; i < 255; ++i)
        many[i] = (uint8_t)(i + 1);
    wchar_t long_text[256];
    UiCharSelectSlotOrderWrite(many.data(), 255, long_text, 256);
    UiCharSelectSlotOrderRead(long_text, &read);
    EXPECT_EQ(255u, read.Count());

    struct {
        std::vector<uint8_t> stored;
        unsigned characters, slots;
        const char* order;
        bool broken;
    } cases[] = {
        {{3, 1}, 3, 4, "B,C,A,-", false},      // characters A, B take 2 and 0; C the lowest free
        {{1, 1}, 2, 2, "A,B", true},           // B's repeated position is refused
        {{9}, 2, 3, "A,B,-", true},            // a position outside the list
        {{}, 3, 3, "A,B,C", false},
        {{2, 1, 3, 4}, 2, 2, "B,A", false},    // bytes beyond the list are not read
    };
    for (const auto& c : cases) {
        TArray<UiCharSelectEntry> list;
        const wchar_t* names[] = {L"Alda", L"Brom", L"Cato"};
        for (unsigned i = 0; i < c.characters; ++i)
            list.Add(OrderEntry(names[i]));
        while (list.Count() < c.slots)
            list.Add(OrderEntry(nullptr));
        EXPECT_EQ(c.broken, UiCharSelectApplySlotOrder(&list, c.stored.data(), (unsigned)c.stored.size()))
            << c.order;
        UiCharSelectSortList(&list, UI_CHAR_SELECT_SORT_CUSTOM);
        EXPECT_EQ(c.order, OrderNames(list));
    }
}

TEST(QvUiCharSelectOrder, NameAndPvpOrders) {
    TestCharSummary pvp;
    pvp.isPvp = 1;
    TestCharSummary plain;
    const std::vector<uint8_t> old = TestCharSummaryPack(plain, 3);     // lacks data: not usable
    TArray<UiCharSelectEntry> list;
    list.Add(OrderEntry(nullptr));
    list.Add(OrderEntry(L"Dara", TestCharSummaryPack(plain)));
    list.Add(OrderEntry(L"Ewan", old));
    list.Add(OrderEntry(L"Bryn", TestCharSummaryPack(plain)));
    list.Add(OrderEntry(L"Cyra", TestCharSummaryPack(pvp)));
    list.Add(OrderEntry(L"Aldo", {1, 2, 3}));                            // undecodable
    UiCharSelectSortList(&list, UI_CHAR_SELECT_SORT_NAME);
    EXPECT_EQ("A,B,C,D,E,-", OrderNames(list));
    UiCharSelectSortList(&list, UI_CHAR_SELECT_SORT_PVP);
    EXPECT_EQ("C,B,D,A,E,-", OrderNames(list));
}

// A server's name field of 20 characters without a terminator is read as
// its first 19, never into the field after it.
TEST(QvUiCharSelectOrder, NameFieldsReadWithinTheirLength) {
    struct {
        wchar_t name[UI_CHAR_NAME_CHARS];
        wchar_t next[UI_CHAR_NAME_CHARS];
    } record;
    for (unsigned i = 0; i < UI_CHAR_NAME_CHARS; ++i)
        record.name[i] = (wchar_t)(L'a' + i);
    wcscpy(record.next, L"Next Field");
    wchar_t copy[64];
    UiCharNameCopy(copy, 64, record.name, UI_CHAR_NAME_CHARS);
    EXPECT_EQ(19u, wcslen(copy));
    EXPECT_EQ(0, UiCharNameCompare(record.name, L"abcdefghijklmnopqrs"));
    EXPECT_NE(0, UiCharNameCompare(record.name, L"abcdefghijklmnopqr"));
    wchar_t small[8];
    UiCharNameCopy(small, 8, L"Aria Vell", UI_CHAR_NAME_CHARS);
    EXPECT_STREQ(L"Aria Ve", small);
}

}  // namespace
