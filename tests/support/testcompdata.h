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
