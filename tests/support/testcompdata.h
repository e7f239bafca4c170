// Test support: writer of the composite data file (archive file 13290),
// from the format's description: a race count, races x 11 professions x 20
// types id lists (16-bit count, 16-bit ids), then entries {32-bit header,
// one 32-bit file id per set header bit 0-10}, little-endian.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct TestCompositeDataWriter {
    unsigned races = 1;
    // Race-major, then profession, then type; missing lists are empty.
    std::vector<std::vector<uint16_t>> lists;
    std::string bytes;

    void U16(unsigned v);
    void U32(uint32_t v);
    // The race count and every list.
    void Lists();
    // An entry: its header and the ids of its files, in bit order.
    void Entry(uint32_t header, const std::vector<uint32_t>& files);
};

// The smallest well-formed file: one race, every list empty, no entries
// (what a start needs when no composites are shown).
std::vector<uint8_t> TestCompositeDataEmpty();

// The development data set's composite data, by the same rule as the
// constant appearance tables: for each chapter index (race) 0-2 and each
// profession 1-10 offered there (a hair colour count above 0), the lists
// of skeleton types 1 and 2 and base parts 3-6 hold one composite each, the
// face lists (types 11 and 10 for sex 0 and 1) as many as the face count of
// that chapter, profession and sex, the hair-style lists (13 and 12) as many
// as its hair-style count; a profession not offered there has empty lists,
// so lookups fall back to another race as the format has it.  Each entry's
// header names its type and profession.  Without files the entries carry
// none; with them, each entry names the file of its type (and profession)
// for both sexes (header bits 0 and 5): the skeleton for types 1 and 2,
// the geometry for the others, where an id is 0 the entry stays empty.
// Item composites (types 14-19) follow every other entry, in their order,
// each for one profession and naming its geometry for both sexes;
// TestCompositeDataDevelopmentItemId gives the id of the i-th.
struct TestCompositeDevItem {
    unsigned type = 0;
    unsigned profession = 0;
    uint32_t geometry[2] = {};
};
struct TestCompositeDevFiles {
    uint32_t skeleton[2] = {};
    uint32_t torso[2][11] = {};     // type 3, by profession
    uint32_t legs[2] = {};          // type 4
    uint32_t arms[2] = {};          // type 5
    uint32_t boots[2] = {};         // type 6
    uint32_t face[2] = {};          // types 11 (sex 0) and 10 (sex 1)
    uint32_t hair[2] = {};          // types 13 (sex 0) and 12 (sex 1)
    std::vector<TestCompositeDevItem> items;
};
std::vector<uint8_t> TestCompositeDataDevelopment(const TestCompositeDevFiles* files = nullptr);
uint32_t TestCompositeDataDevelopmentItemId(unsigned index);

// Damaged composite data files, each with what is wrong with it: an entry
// cut inside its file ids, a list longer than the bytes left, an empty
// file, lists naming id 0 and an id past the entries.  (A file of no races
// is well formed: see TestCompositeDataNoRaces.)
struct TestCompositeDataDamage {
    const char* what;
    std::vector<uint8_t> bytes;
};
std::vector<TestCompositeDataDamage> TestCompositeDataDamaged();
// A file of no races (R = 0) with two entries: it parses, and every lookup
// by race is empty.
std::vector<uint8_t> TestCompositeDataNoRaces();
