// Packed character summaries for tests (see testcharsummary.h).
#include "support/testcharsummary.h"

namespace {

void SummaryPut16(std::vector<uint8_t>* out, unsigned v) {
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}

void SummaryPut32(std::vector<uint8_t>* out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> TestCharSummaryPack(const TestCharSummary& s, unsigned version) {
    std::vector<uint8_t> out;
    SummaryPut16(&out, version);
    SummaryPut16(&out, s.mapId);
    SummaryPut32(&out, s.mapValue);
    SummaryPut32(&out, s.appearance);
    if (version == 3) {
        SummaryPut32(&out, 0);
        out.insert(out.end(), s.guildHallId, s.guildHallId + 16);
    } else {
        out.insert(out.end(), s.guildHallId, s.guildHallId + 16);
        const uint32_t bits = (s.chapter & 0xF) | ((s.level & 0x1F) << 4) | ((s.isPvp & 1) << 9) |
                              ((s.profSecondary & 0xF) << 10) |
                              (version >= 5 && s.statVisibility3 ? 1u << 14 : 0);
        SummaryPut32(&out, bits);
    }
    out.push_back((uint8_t)s.items.size());
    if (version != 3)
        SummaryPut32(&out, 0);
    for (const TestCharSummaryItem& item : s.items) {
        SummaryPut16(&out, item.compositeId);
        SummaryPut16(&out, item.color);
        if (version == 6)
            out.push_back(item.flags);
    }
    return out;
}

uint32_t TestCharAppearance(unsigned profession, unsigned sex, unsigned race, unsigned face, unsigned hairColor,
                            unsigned hairStyle, unsigned height, unsigned skin) {
    return (sex & 0x1) | ((height & 0xF) << 1) | ((skin & 0x1F) << 5) | ((hairColor & 0x1F) << 10) |
           ((face & 0x1F) << 15) | ((profession & 0xF) << 20) | ((hairStyle & 0x3F) << 24) | ((race & 0x3) << 30);
}
