// Packed character summaries for tests, written by hand apart from the
// client's reader: the current version 6 and the older versions 3, 4 and 5
// as the login server may still store them.
//
// Version 6: u16 version, u16 map id, u32 map value, u32 appearance, 16
// bytes guild hall id, u32 bits (0-3 chapter, 4-8 level, 9 PvP, 10-13
// secondary profession, 14 stat visibility 3), u8 item count, 4 bytes, then
// per item {u16 composite id, u16 colour, u8 flags}.  Versions 4 and 5: the
// same header with 4-byte items (no flags; version 4 never sets bit 14).
// Version 3: u16 version, u16 map id, u32 map value, u32 appearance, u32
// extra, 16 bytes guild hall id, u8 item count, 4-byte items; no bit field.
#pragma once
#include <stdint.h>

#include <vector>

struct TestCharSummaryItem {
    uint16_t compositeId;
    uint16_t color;
    uint8_t flags;
};

struct TestCharSummary {
    uint32_t appearance = 0;
    uint32_t chapter = 1;
    uint32_t level = 0;
    uint16_t mapId = 0;
    uint32_t mapValue = 0x6E657762;
    uint32_t isPvp = 0;
    uint32_t profSecondary = 0;
    uint32_t statVisibility3 = 0;
    uint8_t guildHallId[16] = {};
    std::vector<TestCharSummaryItem> items;
};

// The packed bytes of a version (3 to 6).
std::vector<uint8_t> TestCharSummaryPack(const TestCharSummary& summary, unsigned version = 6);
// An appearance word from its slots (face, hair colour, hair style,
// profession, race, height, sex, skin colour).
uint32_t TestCharAppearance(unsigned profession, unsigned sex, unsigned race = 0, unsigned face = 1,
                            unsigned hairColor = 1, unsigned hairStyle = 1, unsigned height = 5,
                            unsigned skin = 1);
