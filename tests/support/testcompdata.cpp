// Writer of the composite data file.
#include "support/testcompdata.h"

#include "qv/const/constchar.h"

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

namespace {

// The development data's lists and the headers of their entries (id 0
// never used).
void TestCompositeDevLists(TestCompositeDataWriter& w, std::vector<uint32_t>& headers) {
    const unsigned PROFESSIONS = 11, TYPES = 20;
    w.races = CHAR_APPEARANCE_CHAPTERS;
    w.lists.resize(w.races * PROFESSIONS * TYPES);
    headers.assign(1, 0);
    auto add = [&](unsigned race, unsigned profession, unsigned type, unsigned count) {
        std::vector<uint16_t>& list = w.lists[(race * PROFESSIONS + profession) * TYPES + type];
        for (unsigned i = 0; i < count; ++i) {
            list.push_back((uint16_t)headers.size());
            headers.push_back((uint32_t)type << 22 | (uint32_t)profession << 18);
        }
    };
    for (unsigned race = 0; race < CHAR_APPEARANCE_CHAPTERS; ++race) {
        for (unsigned profession = 1; profession < PROFESSIONS; ++profession) {
            if (!ConstCharGetAppearanceCount(CHAR_APPEARANCE_HAIR_COLOR, race, profession, 0))
                continue;
            for (unsigned type = 1; type <= 6; ++type)
                add(race, profession, type, 1);
            for (unsigned sex = 0; sex < CHAR_APPEARANCE_SEXES; ++sex) {
                add(race, profession, sex ? 10 : 11,
                    ConstCharGetAppearanceCount(CHAR_APPEARANCE_FACE, race, profession, sex));
                add(race, profession, sex ? 12 : 13,
                    ConstCharGetAppearanceCount(CHAR_APPEARANCE_HAIR_STYLE, race, profession, sex));
            }
        }
    }
}

}  // namespace

uint32_t TestCompositeDataDevelopmentItemId(unsigned index) {
    TestCompositeDataWriter w;
    std::vector<uint32_t> headers;
    TestCompositeDevLists(w, headers);
    return (uint32_t)(headers.size() + index);
}

std::vector<uint8_t> TestCompositeDataDevelopment(const TestCompositeDevFiles* files) {
    TestCompositeDataWriter w;
    std::vector<uint32_t> headers;
    TestCompositeDevLists(w, headers);
    w.Lists();
    for (uint32_t header : headers) {
        const unsigned type = header >> 22, profession = (header >> 18) & 0xF;
        uint32_t named[2] = {0, 0};
        for (unsigned sex = 0; files && sex < 2; ++sex) {
            switch (type) {
                case 1: case 2: named[sex] = files->skeleton[sex]; break;
                case 3: named[sex] = files->torso[sex][profession]; break;
                case 4: named[sex] = files->legs[sex]; break;
                case 5: named[sex] = files->arms[sex]; break;
                case 6: named[sex] = files->boots[sex]; break;
                case 10: case 11: named[sex] = files->face[sex]; break;
                case 12: case 13: named[sex] = files->hair[sex]; break;
                default: break;
            }
        }
        if (header && named[0] && named[1])
            w.Entry(header | 0x1 | 0x20, {named[0], named[1]});
        else
            w.Entry(header, {});
    }
    for (size_t i = 0; files && i < files->items.size(); ++i) {
        const TestCompositeDevItem& item = files->items[i];
        w.Entry((uint32_t)item.type << 22 | (uint32_t)item.profession << 18 | 0x1 | 0x20,
                {item.geometry[0], item.geometry[1]});
    }
    return std::vector<uint8_t>(w.bytes.begin(), w.bytes.end());
}

namespace {

std::vector<uint8_t> TestCompositeDataBytes(const std::string& bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// One race, type 3 of profession 1 listing the given ids, entries 0 and 1.
std::string TestCompositeDataWithList(const std::vector<uint16_t>& ids) {
    TestCompositeDataWriter w;
    w.lists.resize(11 * 20);
    w.lists[1 * 20 + 3] = ids;
    w.Lists();
    w.Entry(0, {});
    w.Entry(0x1 | 0x2, {10, 20});
    return w.bytes;
}

}  // namespace

std::vector<TestCompositeDataDamage> TestCompositeDataDamaged() {
    const std::string good = TestCompositeDataWithList({1});
    // The first list announces 3 ids, and only one id's bytes follow.
    std::string longList;
    longList += (char)1;
    longList += std::string("\x03\x00\x01\x00", 4);
    return {
        {"an entry cut inside its file ids", TestCompositeDataBytes(good.substr(0, good.size() - 2))},
        {"a list past the end of the file", TestCompositeDataBytes(longList)},
        {"an empty file", {}},
        {"a list naming id 0", TestCompositeDataBytes(TestCompositeDataWithList({1, 0}))},
        {"a list naming an id past the entries", TestCompositeDataBytes(TestCompositeDataWithList({2}))},
    };
}

std::vector<uint8_t> TestCompositeDataNoRaces() {
    TestCompositeDataWriter w;
    w.races = 0;
    w.Lists();
    w.Entry(0, {});
    w.Entry(0x1, {10});
    return TestCompositeDataBytes(w.bytes);
}
