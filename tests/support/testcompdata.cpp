// Writer of the composite data file.
#include "support/testcompdata.h"

void TestCompositeDataWriter::U16(unsigned v) {
    bytes += (char)(v & 0xFF);
    bytes += (char)((v >> 8) & 0xFF);
}

void TestCompositeDataWriter::U32(uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        bytes += (char)((v >> (8 * i)) & 0xFF);
}

void TestCompositeDataWriter::Lists() {
    bytes += (char)races;
    lists.resize(races * 11 * 20);
    for (const auto& list : lists) {
        U16((unsigned)list.size());
        for (uint16_t id : list)
            U16(id);
    }
}

void TestCompositeDataWriter::Entry(uint32_t header, const std::vector<uint32_t>& files) {
    U32(header);
    for (uint32_t f : files)
        U32(f);
}

std::vector<uint8_t> TestCompositeDataEmpty() {
    TestCompositeDataWriter w;
    w.Lists();
    return std::vector<uint8_t>(w.bytes.begin(), w.bytes.end());
}
