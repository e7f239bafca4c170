#include "support/testdevdata.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>

#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "engine/map/mapdata.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"
#include "qv/composite/composite.h"
#include "qv/const/constmanifest.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/gmchatlog.h"
#include "qv/ui/game/gmstartmenu.h"
#include "qv/ui/game/gmstartmenuicon.h"
#include "qv/ui/game/gmvote.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "qv/ui/game/map/gmmapinfo.h"
#include "qv/ui/game/map/gmmapview.h"
#include "qv/ui/game/map/gmmapwindow.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlprogress.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uiroot.h"
#include "support/testdevstage.h"
#include "support/testenvwriter.h"
#include "support/testfilesrv.h"
#include "support/testmapwriter.h"
#include "support/testmdlwriter.h"
#include "support/testpathwriter.h"
#include "support/testpropswriter.h"
#include "support/testterrainwriter.h"
#include "support/testuiglyphs.h"

namespace {

void PutWord(std::vector<uint8_t>* out, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((uint8_t)(value >> (8 * i)));
}

uint32_t GetWord(const std::vector<uint8_t>& data, size_t at) {
    return (uint32_t)data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16 |
           (uint32_t)data[at + 3] << 24;
}

bool ReadWhole(const std::wstring& path, std::vector<uint8_t>* data) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    data->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        data->insert(data->end(), buffer, buffer + n);
    fclose(file);
    return true;
}

bool WriteWhole(const std::wstring& path, const std::vector<uint8_t>& data) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    bool ok = data.empty() || fwrite(data.data(), 1, data.size(), file) == data.size();
    return fclose(file) == 0 && ok;
}

std::wstring FileName(uint32_t fileId) {
    wchar_t name[16];
    swprintf(name, 16, L"%08x.bin", (unsigned)fileId);
    return name;
}

// The CRC a file server sends: of the data, then of the file id's bytes.
uint32_t ServerCrc(const std::vector<uint8_t>& data, uint32_t fileId) {
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4);
}

// The dependency table's record of a file: file id, base id, the base ids
// it needs, 0.
void PutRecord(std::vector<uint8_t>* table, const TestDevFile& file) {
    PutWord(table, file.fileId);
    PutWord(table, file.baseId);
    for (uint32_t dep : file.deps)
        PutWord(table, dep);
    PutWord(table, 0);
}

// An RGB 565 colour.
uint16_t DevGround565(unsigned r, unsigned g, unsigned b) {
    return (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// The ground's noise: a hash of the texel, two bits of it.
unsigned DevGroundNoise(unsigned x, unsigned y) {
    uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h >> 30;
}

// CRC-32 (IEEE, reflected) of bytes.
uint32_t DevMapCrc(const uint8_t* bytes, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The path checksum the client's bloat of a map makes: the CRCs of the
// bloated path layer's planes (sub-chunk 8) and obstacles (13) combined.
// The map is bloated with an empty list of terrain textures (the path
// planes do not depend on them, and no texture is opened), and without its
// props: the standing stones' model has no collision data, so they add no
// obstacle, and a bloat with props reads their model files from the
// archive, which the client has by then and a test need not.  *ok false
// when the bloat fails.
uint32_t DevMapPathChecksum(const TestMapFile& map, const wchar_t* openName, bool* ok) {
    *ok = false;
    TestMapFile plain = map;
    for (auto& chunk : plain.chunks)
        if (chunk.first == TestMapChunkId(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, 1) ||
            chunk.first == TestMapChunkId(MAP_LAYER_PROPS, MAP_STAGE_STRIP, 1))
            chunk.second = TestMapDeps({});
        else if (chunk.first == TestMapChunkId(MAP_LAYER_PROPS, MAP_STAGE_STRIP))
            chunk.second = TestPropsLayer().StrippedBytes();
    const std::vector<uint8_t> stored = plain.Bytes();
    TArray<uint8_t> bloated;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    if (!MapDataBloat(openName, (unsigned)stored.size(), stored.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, &progress,
                      &bloated, nullptr, nullptr))
        return 0;
    const std::vector<uint8_t> bytes(bloated.begin(), bloated.end());
    uint32_t size = 0;
    const long at = TestMdlChunkOffset(bytes, TestMapChunkId(MAP_LAYER_PATH, MAP_STAGE_BLOAT), &size);
    if (at < 0)
        return 0;
    // The layer: an 8-byte header, a 4-byte field, then sub-chunks of a
    // tag and a u32 length.
    uint32_t sum = 0;
    for (size_t p = 12; p + 5 <= size;) {
        const uint8_t tag = bytes[at + p];
        const uint32_t length = GetWord(bytes, at + p + 1);
        p += 5;
        if (p + length > size)
            return 0;
        if (tag == 8 || tag == 13)
            sum ^= DevMapCrc(bytes.data() + at + p, length);
        p += length;
    }
    *ok = true;
    return sum;
}

void Serve(TestFileServer* server, uint32_t fileId, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> packed(data.size());
    unsigned bytes = (unsigned)data.size();
    CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
    packed.resize(bytes);
    server->AddFile(fileId, packed, (uint32_t)data.size(), ServerCrc(data, fileId));
}

// An opaque colour halfway to white.
uint32_t DevLighter(uint32_t argb) {
    const uint32_t rgb = argb & 0xFFFFFFu;
    return 0xFF000000u | (rgb + (((0xFFFFFFu - rgb) >> 1) & 0x7F7F7Fu));
}

// The game's heads-up art: the icons of the development character's skills
// (64 x 64, each in a hue of its own with a light rim, so that the skill
// bar's slots show apart), the skill bar's frame pieces (143021-143024: a
// slate plate with a light edge), the skill icons' border atlas (265492:
// cells of 56 with an opaque gold rim of 8 and a faint inside) and the
// empty slot (265559: dark grey).
TestUiFiles DevGameArt() {
    TestUiFiles files;
    for (unsigned id = 143021; id <= 143024; ++id)
        files[id] = TestUiTga(64, 64, [](unsigned x, unsigned y) {
            return (x < 3 || y < 3 || x >= 61 || y >= 61) ? 0xFFA0A8B0u : 0xE0303840u;
        });
    files[265492] = TestUiTga(256, 256, [](unsigned x, unsigned y) {
        const unsigned cx = x % 56, cy = y % 56;
        if (x >= 224 || y >= 168)
            return 0x00000000u;
        return (cx < 8 || cy < 8 || cx >= 48 || cy >= 48) ? 0xFFC8A040u : 0x40C8A040u;
    });
    files[265559] = TestUiTga(64, 64, [](unsigned, unsigned) { return 0xFF404040u; });
    // The inventory window's art: each file a solid colour per cell.
    TestUiWriteInventoryArt([&files](unsigned file, unsigned w, unsigned h, unsigned cw, unsigned ch,
                                     const std::function<uint32_t(unsigned)>& colour) {
        const unsigned perRow = w / cw;
        files[file] = TestUiTga(w, h, [&](unsigned x, unsigned y) {
            return x / cw < perRow ? colour((y / ch) * perRow + x / cw) : 0u;
        });
        return true;
    });
    // The score chart's label glyphs.
    files[111770] = TestUiScoreChartGlyphs();
    // The mission heads-up art (score box icons).
    TestUiWriteMissionHudArt([&files](unsigned file, unsigned w, unsigned h, unsigned cw, unsigned ch,
                                      const std::function<uint32_t(unsigned)>& colour) {
        const unsigned perRow = w / cw;
        files[file] = TestUiTga(w, h, [&](unsigned x, unsigned y) {
            return x / cw < perRow && y / ch < h / ch ? colour((y / ch) * perRow + x / cw) : 0u;
        });
        return true;
    });
    // The tool tips' body (UI_TIP_ART_BODY, and UI_TIP_ART_BODY_BAND for a
    // tip with a colour band): a near-opaque dark plate with a light rim,
    // 32 x 32 as the tip frame lays it out.  Without it a tip, the skill
    // tip over the bar's slots among them, showed its texts on nothing.
    for (unsigned id : {(unsigned)UI_TIP_ART_BODY, (unsigned)UI_TIP_ART_BODY_BAND})
        files[id] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
            return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xFFA0A8B0u : TEST_DEV_TIP_BODY;
        });
    // The compass: its face (143015 the fixed rim, 143016 the turning ring,
    // 143017 the shade), the flag buttons' sheet (256681) and ring (256680),
    // the marker sheet (256682), the minimap's fallback ground (9153) and
    // the canvas's stroke, ping and flag art.
    auto compassRing = [](float r0, float r1, uint32_t colour) {
        return [=](unsigned x, unsigned y) {
            const float dx = x - 31.5f, dy = y - 31.5f, r = sqrtf(dx * dx + dy * dy);
            return r >= r0 && r < r1 ? colour : 0u;
        };
    };
    files[143015] = TestUiTga(64, 64, compassRing(28, 31, 0xFFB0B8C0u));
    files[143016] = TestUiTga(64, 64, compassRing(21, 24, 0xFFC8A040u));
    files[143017] = TestUiTga(64, 64, [](unsigned, unsigned) { return 0xFF808080u; });
    files[256680] = TestUiTga(16, 16, [](unsigned, unsigned) { return 0x00000000u; });
    files[256681] = TestUiTga(256, 512, [](unsigned x, unsigned y) {
        return ((x / 64 + y / 64) & 1) ? 0xFF6070A0u : 0xFF405080u;
    });
    files[256682] = TestUiTga(128, 64, [](unsigned x, unsigned y) { return 0xFF3030F0u + (y / 32 * 4 + x / 32) * 0x100; });
    files[9153] = TestUiTga(8, 8, [](unsigned, unsigned) { return 0xFF507040u; });
    // The NPC window's option icons (144536: 26 cells of 32 x 32, 144537:
    // 22 cells of 16 x 16, each cell a colour of its own, the odd ones
    // lighter for the hovered look) and option plates (134696 plain, 134698
    // hovered), and the portrait frames of the roster and stylist tiles
    // (144524 plain, 257163 selected).
    files[144536] = TestUiTga(256, 128, [](unsigned x, unsigned y) {
        const unsigned cell = y / 32 * 8 + x / 32;
        return 0xFF203040u + (cell / 2) * 0x00080C10u + (cell & 1) * 0x00303030u;
    });
    files[144537] = TestUiTga(128, 64, [](unsigned x, unsigned y) {
        const unsigned cell = y / 16 * 8 + x / 16;
        return 0xFF402030u + (cell / 2) * 0x00100C08u + (cell & 1) * 0x00303030u;
    });
    files[134696] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xFF807050u : 0xC0302820u;
    });
    files[134698] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xFFE0C060u : 0xFF504030u;
    });
    files[144524] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xFF8090A0u : 0u;
    });
    files[257163] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        return (x < 3 || y < 3 || x >= 29 || y >= 29) ? 0xFFF0D050u : 0u;
    });
    // The doll's hover frame (its selected frame is 257163).
    files[265544] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        return (x < 3 || y < 3 || x >= 29 || y >= 29) ? 0xFF70B0F0u : 0u;
    });
    for (unsigned id : {50465u, 50468u, 111831u})
        files[id] = TestUiTga(16, 16, [](unsigned, unsigned) { return 0xFFFFFFFFu; });
    // The quest marker (111829, the compass's and the world map's): two
    // 32 x 32 halves side by side, the left the mark at the quest's place
    // (a gold diamond with a dark edge, turning), the right the pointer on
    // the rim towards it (the map's arrow shape in gold, pointing up, the
    // way the rim turns it); clear around both.
    files[111829] = TestUiTga(64, 32, [](unsigned x, unsigned y) {
        bool edge = false;
        if (x >= 32) {
            if (!TestDevDataArrowTexel(x - 32, y, &edge))
                return 0x00000000u;
        } else {
            const int d = abs((int)x * 2 - 31) + abs((int)y * 2 - 31);
            if (d > 26)
                return 0x00000000u;
            edge = d > 20;
        }
        return edge ? TEST_DEV_QUEST_EDGE : TEST_DEV_QUEST_FILL;
    });
    // The status bars' looks (UI_ART_PROGRESS_STAT_FILL_FIRST + skin, and
    // the neutral team health): a look's filled part is its columns 0-4,
    // laid along the bar up to the value, with a lighter top row; the rest
    // is the empty part, clear.  Health (skin 5, and the team health) red,
    // energy (skin 3) blue, the health bar's other states a hue each, the
    // hidden and unknown looks grey.  The reachable mark (look 7, laid to
    // the reachable part) is the reverse: clear up to it, a dark shade past
    // it, over the fill.
    for (unsigned id = UI_ART_PROGRESS_STAT_FILL_FIRST; id <= UI_ART_PROGRESS_STAT_FILL_9; ++id) {
        const unsigned look = id - UI_ART_PROGRESS_STAT_FILL_FIRST;
        static const uint32_t kLooks[] = {0xFF40A040u, 0xFFA040C0u, 0xFF707070u, TEST_DEV_ENERGY_FILL,
                                          0xFFC0A040u, TEST_DEV_HEALTH_FILL, 0xFF40A0A0u, 0u,
                                          0xFF806040u, TEST_DEV_HEALTH_FILL, 0xFF707070u};
        const uint32_t fill = kLooks[look];
        files[id] = TestUiTga(16, 16, [look, fill](unsigned x, unsigned y) {
            if (look == 7)
                return x < 5 ? 0u : 0xA0000000u;
            if (x >= 5)
                return 0u;
            return y < 3 ? DevLighter(fill) : fill;
        });
    }
    files[49225] = TestUiTga(64, 64, compassRing(26, 31, 0xFFFFFFFFu));
    // Art the game view opens by ids of the start-up manifest: the pointer
    // (8957: a white arrow with a dark edge, its tip at the hot spot 0, 0),
    // the target ring (9089), the party tag's icon (9125) and the skill
    // statistics' eleven 16 x 16 icons (9131).
    files[8957] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        if (y >= 20 || x > y)
            return 0x00000000u;
        return (x == 0 || x == y || y == 19) ? 0xFF202020u : 0xFFF0F0F0u;
    });
    files[9089] = TestUiTga(64, 64, compassRing(26, 31, 0xFFE0C040u));
    // The dashed ring of the selection (9091): the target ring in eight
    // dashes.
    files[9091] = TestUiTga(64, 64, [](unsigned x, unsigned y) {
        const float dx = x - 31.5f, dy = y - 31.5f, r = sqrtf(dx * dx + dy * dy);
        const bool dash = ((unsigned)((atan2f(dy, dx) + 3.1415927f) * 8 / 3.1415927f) & 1) == 0;
        return r >= 26 && r < 31 && dash ? 0xFFE0C040u : 0u;
    });
    // The start menu: the button's art (four 128 x 27 images, plain, hovered,
    // checked, checked and hovered: a dark slate with a lighter face when
    // hovered), the list's item icons (24 x 24 cells of 256 x 256).
    files[GM_START_MENU_BAR_ART] = TestUiTga(128, 128, [](unsigned, unsigned y) {
        static const uint32_t faces[4] = {0xFF405068u, 0xFF586880u, 0xFF304058u, 0xFF485870u};
        return y < 108 ? ((y % 27 < 2 || y % 27 >= 25) ? 0xFFC0A050u : faces[y / 27]) : 0u;
    });
    files[GM_START_MENU_ICON_ART] = TestUiTga(256, 256, [](unsigned x, unsigned y) {
        const unsigned cell = y / 24 * 10 + x / 24, cx = x % 24, cy = y % 24;
        if (cx < 2 || cy < 2 || cx >= 22 || cy >= 22)
            return 0xFFE0E0E0u;
        return 0xFF000000u | (0x40 + cell * 37 % 160) << 16 | (0x60 + cell * 53 % 150) << 8 | (0x80 + cell * 29 % 120);
    });
    files[9125] = TestUiTga(16, 16, [](unsigned x, unsigned y) {
        return (x < 2 || y < 2 || x >= 14 || y >= 14) ? 0xFFF0F0F0u : 0xFF4060C0u;
    });
    files[9131] = TestUiTga(128, 32, [](unsigned x, unsigned y) {
        return 0xFF406080u + (y / 16 * 8 + x / 16) * 0x0C0A00u;
    });
    unsigned k = 0;
    for (uint32_t skill : TestDevDataSkills()) {
        const ConstSkill* record = ConstSkillGet(skill);
        if (!record || !record->artFileId)
            continue;
        const uint32_t hue = 0xFF000000u | (0x30 + 0x18 * k) << 16 | (0xC0 - 0x10 * k) << 8 | (0x40 + 0x14 * k);
        files[record->artFileId] = TestUiTga(64, 64, [hue](unsigned x, unsigned y) {
            return (x < 4 || y < 4 || x >= 60 || y >= 60) ? 0xFFE0E0E0u : hue;
        });
        ++k;
    }
    // The world map of the development mission's world: its parchment
    // tiles (a warm paper with a faint grain) over the map's background (a
    // dark brown).  The map stretches each 64-texel tile over a tile of the
    // world's own size (512 texels), so a texel covers eight of the
    // world's: the tiles carry no rim of their own, which stretched showed
    // as a dark band a tile's width apart.  The satellite and detail pages
    // stay out: the character has explored nothing, so the parchment is
    // what the map shows.
    {
        const unsigned world = ConstMissionGet(TEST_DEV_MISSION)->world;
        const ConstWorld* record = ConstWorldGet(world);
        for (unsigned y = 0; y < record->parchmentCY; ++y)
            for (unsigned x = 0; x < record->parchmentCX; ++x)
                if (const unsigned id = ExtractArchiveFileId(ConstWorldMapGetParchmentFile(world, {x, y}), nullptr))
                    files[id] = TestUiTga(64, 64, [](unsigned px, unsigned py) {
                        return 0xFF000000u | (TEST_DEV_PARCHMENT + 0x010101u * DevGroundNoise(px, py));
                    });
        files[MAP_VIEW_FILE_BACKGROUND] = TestUiTga(16, 16, [](unsigned, unsigned) { return 0xFF302010u; });
    }
    for (const TestDevArt& art : TestDevDataMapArt()) {
        const TestDevArt a = art;
        files[a.fileId] = TestUiTga(a.width, a.height, [a](unsigned x, unsigned y) {
            const unsigned across = a.width / a.cellWidth;
            return TestDevDataArtColour(a.fileId, (y / a.cellHeight) * across + x / a.cellWidth);
        });
    }
    return files;
}

const wchar_t MAP_INFO_FORMS[] =
    L"[GmMapInfo]\r\n"
    L"DefSize=420,250\r\n"
    L"TxtTitle=12,8,396,24,LRT\r\n"
    L"ImgThumb=12,40,128,128,LT\r\n"
    L"BorderThumb=10,38,132,132,LT\r\n"
    L"TabardAlliance=92,120,48,48,LT\r\n"
    L"TxtDesc=152,40,256,150,LRT\r\n"
    L"District=12,178,128,26,LB\r\n"
    L"BtnTravel=204,212,100,28,RB\r\n"
    L"BtnCancel=308,212,100,28,RB\r\n"
    L"[GmMapInfo-GuildHall]\r\n"
    L"DefSize=420,250\r\n"
    L"TxtTitle=12,8,396,24,LRT\r\n"
    L"ImgThumb=12,40,128,128,LT\r\n"
    L"BorderThumb=10,38,132,132,LT\r\n"
    L"TabardAlliance=92,120,48,48,LT\r\n"
    L"TxtDesc=152,40,256,150,LRT\r\n"
    L"BtnTravel=204,212,100,28,RB\r\n"
    L"BtnCancel=308,212,100,28,RB\r\n"
    L"[GmMapInfo-UsingPortList]\r\n"
    L"DefSize=420,290\r\n"
    L"TxtTitle=12,8,396,24,LRT\r\n"
    L"ImgThumb=12,40,128,128,LT\r\n"
    L"BorderThumb=10,38,132,132,LT\r\n"
    L"TabardAlliance=92,120,48,48,LT\r\n"
    L"TxtDesc=152,40,256,92,LRT\r\n"
    L"GapPorts=152,132,256,8,LRT\r\n"
    L"TxtPorts=152,140,256,20,LRT\r\n"
    L"ListPorts=152,162,256,80,LRT\r\n"
    L"BtnTravel=204,252,100,28,RB\r\n"
    L"BtnCancel=308,252,100,28,RB\r\n";

// The guild window's forms: the navigation frame and the frame without a
// guild (for a player in a guild: the invitations page).
const wchar_t GUILD_FORMS[] =
    L"[GuildNav]\r\n"
    L"DefSize=420,380\r\n"
    L"TxtGuild=12,8,396,24,LRT\r\n"
    L"TxtStatus=12,36,270,44,LRT\r\n"
    L"BtnTravel=288,40,120,28,RT\r\n"
    L"Pages=8,88,404,284,LRTB\r\n"
    L"[GuildInviteIncoming-Guilded]\r\n"
    L"DefSize=400,260\r\n"
    L"InviteGuest=8,8,384,244,LRTB\r\n"
    L"[GuildInviteIncoming-Unguilded]\r\n"
    L"DefSize=400,320\r\n"
    L"TxtCreateTitle=12,8,376,24,LRT\r\n"
    L"TxtCreate=12,36,376,48,LRT\r\n"
    L"InviteMember=8,92,384,110,LRT\r\n"
    L"InviteGuest=8,208,384,104,LRTB\r\n"
    // The pages: roster, status, invitations and alliance.
    L"[GuildRoster]\r\n"
    L"DefSize=400,280\r\n"
    L"Members=4,4,320,272,LRTB\r\n"
    L"Tabard=328,4,64,64,RT\r\n"
    L"[GuildMember]\r\n"
    L"DefSize=300,22\r\n"
    L"BtnMenu=2,3,32,16,LT\r\n"
    L"TxtName=40,2,140,18,LT\r\n"
    L"TxtStatus=184,2,114,18,LRT\r\n"
    L"[GuildStatus]\r\n"
    L"DefSize=400,280\r\n"
    L"MOTD=4,4,392,120,LRT\r\n"
    L"History=4,128,392,148,LRTB\r\n"
    L"[GuildMotd]\r\n"
    L"DefSize=392,120\r\n"
    L"TxtTitle=8,4,200,20,LT\r\n"
    L"EditMessage=8,26,376,56,LRT\r\n"
    L"TxtAuthor=8,86,160,20,LT\r\n"
    L"BtnEdit=176,86,64,24,RT\r\n"
    L"BtnSubmit=244,86,64,24,RT\r\n"
    L"BtnCancel=312,86,72,24,RT\r\n"
    L"[GuildHistory]\r\n"
    L"DefSize=392,148\r\n"
    L"TxtTitle=8,4,200,20,LT\r\n"
    L"ListEvents=4,26,384,118,LRTB\r\n"
    L"[GuildInvitationList]\r\n"
    L"DefSize=384,100\r\n"
    L"TxtHeader=4,2,376,20,LRT\r\n"
    L"ListInvites=4,24,376,72,LRTB\r\n"
    L"[GuildInvitationList-Accept]\r\n"
    L"DefSize=384,100\r\n"
    L"TxtHeader=4,2,376,20,LRT\r\n"
    L"ListInvites=4,24,376,44,LRTB\r\n"
    L"BtnAccept=280,72,100,24,RB\r\n"
    L"[GuildInvitationList-AcceptDecline]\r\n"
    L"DefSize=384,100\r\n"
    L"TxtHeader=4,2,376,20,LRT\r\n"
    L"ListInvites=4,24,376,44,LRTB\r\n"
    L"BtnAccept=176,72,100,24,RB\r\n"
    L"BtnDecline=280,72,100,24,RB\r\n"
    L"[GuildInvitation]\r\n"
    L"DefSize=360,40\r\n"
    L"Select=0,0,360,40,LRTB\r\n"
    L"TxtGuild=4,2,240,18,LT\r\n"
    L"TxtInviter=4,20,240,18,LT\r\n"
    L"TxtTime=248,2,108,18,RT\r\n"
    L"[GuildInviteEdit]\r\n"
    L"DefSize=300,28\r\n"
    L"EditInvite=2,2,180,24,LRT\r\n"
    L"Gold=186,2,80,24,RT\r\n"
    L"BtnInvite=270,2,28,24,RT\r\n"
    L"[GuildInviteEdit-NoGold]\r\n"
    L"DefSize=300,28\r\n"
    L"EditInvite=2,2,264,24,LRT\r\n"
    L"BtnInvite=270,2,28,24,RT\r\n"
    L"[GuildAlliance]\r\n"
    L"DefSize=400,280\r\n"
    L"[GuildAlliance-IncomingInvites]\r\n"
    L"DefSize=400,280\r\n"
    L"[GuildAllianceMember]\r\n"
    L"DefSize=300,40\r\n"
    L"Selection=0,0,300,40,LRTB\r\n"
    L"Tabard=2,2,36,36,LT\r\n"
    L"TxtTitle=42,2,250,18,LRT\r\n"
    L"TxtFaction=42,20,120,18,LT\r\n"
    L"TxtJoinDate=166,20,130,18,RT\r\n";

// ---- windows: their places and their frame art ----

// Where the windows a player opens on the road sit (profile text; the
// set's form file ends with it).  Every place is centred (no anchor
// letter), so each window stays whole and in the middle at 1024 x 768 and
// at larger screens: the Options window on the root, the start menu's
// windows, the templates' and the inventory (at its own size, centred:
// 512,384 is the middle) on the game view.  (The merchant and the trade
// have forms of their own, "GmView-Vendor" and "GmView-Trade".)  The
// game view's trade button, shown while another player is the target,
// stands under the target frame.
const wchar_t DEV_WINDOW_FORMS[] =
    L"[GmView]\r\n"
    L"DefSize=1024,768\r\n"
    L"BtnTrade=452,88,120,26,T\r\n"
    L"[UiOptions]\r\n"
    L"DefSize=1024,768\r\n"
    L"Options=192,64,640,640\r\n"
    L"[GmView-Dialog]\r\n"
    L"DefSize=1024,768\r\n"
    L"Attributes=262,134,500,500\r\n"
    L"InvAggregate=262,134,500,500\r\n"
    L"DeckBuilder=112,84,800,600\r\n"
    L"Quest=212,134,600,500\r\n"
    L"MapWindow=112,84,800,600\r\n"
    L"TempltManage=237,134,550,500\r\n"
    L"TempltLoadEquip=262,134,500,500\r\n"
    L"TempltLoadSkill=262,134,500,500\r\n"
    L"TempltSaveEquip=262,184,500,400\r\n"
    L"TempltSaveSkill=262,184,500,400\r\n"
    L"TempltCodeEquip=287,284,450,200\r\n"
    L"TempltCodeSkill=287,284,450,200\r\n"
    L"Inventory=512,384,0,0\r\n";

// The frame art of the windows (it replaces the set's plainer art of the
// same ids): a dialog's close box (three 16 x 16 images
// in 64 x 16 art: at rest, under the pointer, pressed) and the root's
// title-bar buttons (21 x 21 cells in a row in 128 x 32 art, two per button:
// close, restore, minimise, each at rest and pressed).  Each image is a
// plate with a light rim and its sign drawn on it: a cross, a box, a bar.
// The chat's tab button (32 x 32, stretched with 7-texel edges) is its
// plain colour inside a light rim, with two clear columns at either side,
// so that neighbouring tabs stand apart.
enum class DevWindowSign { Cross, Box, Bar };
uint32_t DevWindowSignTexel(DevWindowSign sign, unsigned x, unsigned y, unsigned side, bool lit, bool pressed) {
    if (x >= side || y >= side)
        return 0;
    const uint32_t plate = pressed ? 0xFF5A4A38u : lit ? 0xFF4A4038u : 0xFF302A26u;
    const uint32_t ink = lit || pressed ? 0xFFFFF0C8u : 0xFFE0D0B0u;
    if (x == 0 || y == 0 || x == side - 1 || y == side - 1)
        return 0xFFA09078u;
    const int lo = (int)side / 4, hi = (int)side - 1 - (int)side / 4, ix = (int)x, iy = (int)y;
    switch (sign) {
        case DevWindowSign::Cross:
            if (ix >= lo && ix <= hi && (abs(ix - iy) <= 1 || abs(ix + iy - ((int)side - 1)) <= 1))
                return ink;
            break;
        case DevWindowSign::Box:
            if (ix >= lo && ix <= hi && iy >= lo && iy <= hi &&
                (ix <= lo + 1 || ix >= hi - 1 || iy <= lo + 2 || iy >= hi - 1))
                return ink;
            break;
        case DevWindowSign::Bar:
            if (ix >= lo && ix <= hi && iy >= hi - 2 && iy <= hi)
                return ink;
            break;
    }
    return plate;
}

TestUiFiles DevWindowArt() {
    TestUiFiles files;
    files[UI_DLG_ART_CLOSE] = TestUiTga(64, 16, [](unsigned x, unsigned y) {
        const unsigned cell = x / 16;
        return cell < 3 ? DevWindowSignTexel(DevWindowSign::Cross, x % 16, y, 16, cell == 1, cell == 2) : 0u;
    });
    files[UI_ROOT_ART_TITLE_BUTTONS] = TestUiTga(128, 32, [](unsigned x, unsigned y) {
        const unsigned cell = x / 21;
        if (cell >= 6)
            return 0u;
        const DevWindowSign sign = cell < 2 ? DevWindowSign::Cross : cell < 4 ? DevWindowSign::Box : DevWindowSign::Bar;
        return DevWindowSignTexel(sign, x % 21, y, 21, false, cell % 2 == 1);
    });
    files[GM_CHAT_TAB_ART] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        if (x < 2 || x >= 30)
            return 0u;
        if (x == 2 || x == 29 || y == 0 || y == 31)
            return TestDevDataArtColour(GM_CHAT_TAB_ART, 1);
        return TestDevDataArtColour(GM_CHAT_TAB_ART, 0);
    });
    return files;
}

// ---- the login screen's logo and character select's lists ----

// The login screen's logo (134737, 512 x 128 as the login frame draws it):
// the realm's name in gold on a bronze band with a gold rule, clear
// around the band.
std::vector<uint8_t> DevLogo() {
    const unsigned W = 512, H = 128;
    std::vector<uint8_t> words;
    if (!TestUiTextCoverage(L"HALCYRA", 76, true, W, H, &words))
        words.assign(W * H, 0);
    return TestUiTga(W, H, [&words](unsigned x, unsigned y) {
        const bool band = x >= 24 && x < 488 && y >= 14 && y < 114;
        if (!band)
            return 0x00000000u;
        const bool rule = x < 28 || x >= 484 || y < 18 || y >= 110;
        if (rule)
            return 0xFFE0B040u;
        // Gold over bronze by the letters' coverage.
        const unsigned c = words[y * W + x];
        auto mix = [c](unsigned gold, unsigned bronze) { return (gold * c + bronze * (255 - c)) / 255; };
        return 0xFF000000u | mix(0xF0, 0x40) << 16 | mix(0xC0, 0x2C) << 8 | mix(0x50, 0x14);
    });
}

// The game's drop lists (the status and sort lists of character select,
// the Options pages' lists): the closed box a slate field with a light rim
// (134713; 134715 a lighter field while its list is open, 300838 a grey one
// while disabled), and the open list's backdrop under its items (134714), a
// near-opaque dark panel with a light rim.
TestUiFiles DevListArt() {
    TestUiFiles files;
    auto box = [](uint32_t field) {
        return TestUiTga(128, 32, [field](unsigned x, unsigned y) {
            return (x < 2 || y < 2 || x >= 126 || y >= 30) ? 0xFFA0A8B0u : field;
        });
    };
    files[134713] = box(0xFF28323Cu);
    files[134715] = box(0xFF3A4858u);
    files[300838] = box(0xFF404040u);
    files[134714] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xFFA0A8B0u : 0xF0182028u;
    });
    // The play-style page's two cards before character creation: the
    // world's (164471, green fields under a blue sky) and player versus
    // player's (164473, a red banner over grey stone).
    files[164471] = TestUiTga(128, 128, [](unsigned, unsigned y) { return y < 64 ? 0xFF5080C0u : 0xFF407030u; });
    files[164473] = TestUiTga(128, 128, [](unsigned x, unsigned y) {
        return x >= 40 && x < 88 && y >= 16 && y < 100 ? 0xFFB02020u : 0xFF707070u;
    });
    return files;
}

// ---- the controls' skins: check boxes, sliders, scroll bars ----

// The check buttons' image list (UI_ART_BTN_CHECK: six 21 x 21 images in a
// row of 128 x 32 art: clear, clear and pressed, checked, checked and
// pressed, disabled checked, disabled clear) and the sliders' track (32 x
// 16, stretched along the slider) and thumb (32 x 32), each with a grey
// disabled look.  A box is a dark plate with a light rim; a checked box
// holds a gold square, a pressed one a lighter plate.  The track is a dark
// groove with a light rim across the middle rows; the thumb an upright
// gold bar with a dark rim, clear at its sides.
uint32_t DevCheckTexel(unsigned image, unsigned x, unsigned y) {
    const bool disabled = image >= 4;
    const bool checked = image == 2 || image == 3 || image == 4;
    const bool pressed = image == 1 || image == 3;
    if (x < 2 || y < 2 || x > 18 || y > 18)
        return 0;
    if (x == 2 || y == 2 || x == 18 || y == 18)
        return disabled ? 0xFF707070u : 0xFFD0C090u;
    if (checked && x >= 6 && x <= 14 && y >= 6 && y <= 14)
        return disabled ? 0xFF909090u : 0xFFF0C040u;
    return disabled ? 0xFF383838u : pressed ? 0xFF4A4438u : 0xFF241E18u;
}

uint32_t DevSliderTrackTexel(bool enabled, unsigned, unsigned y) {
    if (y < 5 || y > 10)
        return 0;
    if (y == 5 || y == 10)
        return enabled ? 0xFFB0A080u : 0xFF707070u;
    return enabled ? 0xFF181410u : 0xFF303030u;
}

uint32_t DevSliderThumbTexel(bool enabled, unsigned x, unsigned y) {
    if (x < 11 || x > 20 || y < 2 || y > 29)
        return 0;
    if (x == 11 || x == 20 || y == 2 || y == 29)
        return 0xFF201810u;
    return enabled ? 0xFFE0B040u : 0xFF909090u;
}

// The scroll bars (the views of the key bindings' action list and the
// other lists): the arrows (four 16 x 16 images in 64 x 16 art: towards the
// start, towards the end, each pressed after; a light triangle on a plate),
// the thumb (a gold plate with a dark rim) and the track (a dark groove),
// 16 x 16 each, in an upright and a lying variant.
uint32_t DevScrollArrowTexel(bool horizontal, unsigned image, unsigned x, unsigned y) {
    if (x == 0 || y == 0 || x == 15 || y == 15)
        return 0xFFA09078u;
    // Along the bar's axis a runs from the start end; across it b.
    const int a = horizontal ? (int)x : (int)y, b = horizontal ? (int)y : (int)x;
    const int tip = (image & 1) ? 12 : 3, depth = (image & 1) ? tip - a : a - tip;
    if (depth >= 0 && depth <= 6 && abs(b - 8) <= depth * 2 / 3 + 0)
        return 0xFFF0E0C0u;
    return image >= 2 ? 0xFF5A4A38u : 0xFF302A26u;
}

uint32_t DevScrollThumbTexel(unsigned x, unsigned y) {
    return (x == 0 || y == 0 || x == 15 || y == 15) ? 0xFF201810u : TEST_DEV_SCROLL_THUMB;
}

uint32_t DevScrollTrackTexel(bool horizontal, unsigned x, unsigned y) {
    const unsigned b = horizontal ? y : x;
    if (b < 3 || b > 12)
        return 0;
    return (b == 3 || b == 12) ? 0xFF807060u : 0xC0181410u;
}

TestUiFiles DevControlSkinArt() {
    TestUiFiles files;
    for (bool horizontal : {false, true}) {
        files[horizontal ? UI_ART_SCROLL_ARROWS_H : UI_ART_SCROLL_ARROWS_V] =
            TestUiTga(64, 16, [horizontal](unsigned x, unsigned y) {
                return DevScrollArrowTexel(horizontal, x / 16, x % 16, y);
            });
        files[horizontal ? UI_ART_SCROLL_THUMB_H : UI_ART_SCROLL_THUMB_V] = TestUiTga(16, 16, DevScrollThumbTexel);
        files[horizontal ? UI_ART_SCROLL_TRACK_H : UI_ART_SCROLL_TRACK_V] =
            TestUiTga(16, 16, [horizontal](unsigned x, unsigned y) { return DevScrollTrackTexel(horizontal, x, y); });
    }
    files[UI_ART_BTN_CHECK] = TestUiTga(128, 32, [](unsigned x, unsigned y) {
        return x / 21 < 6 && y < 21 ? DevCheckTexel(x / 21, x % 21, y) : 0u;
    });
    for (bool enabled : {true, false}) {
        files[enabled ? UI_ART_SLIDER_TRACK : UI_ART_SLIDER_TRACK_DISABLED] =
            TestUiTga(32, 16, [enabled](unsigned x, unsigned y) { return DevSliderTrackTexel(enabled, x, y); });
        files[enabled ? UI_ART_SLIDER_THUMB : UI_ART_SLIDER_THUMB_DISABLED] =
            TestUiTga(32, 32, [enabled](unsigned x, unsigned y) { return DevSliderThumbTexel(enabled, x, y); });
    }
    return files;
}

}  // namespace

std::vector<TestDevArt> TestDevDataMapArt() {
    std::vector<TestDevArt> arts;
    std::set<uint32_t> seen;
    for (unsigned list = 0; list < LOCATION_IMAGE_LISTS; ++list) {
        const GmMapTagListDesc* desc = GmMapTagGetListDesc(list);
        const GmMapTagLayout* layout = desc ? GmMapTagGetLayout(desc->layout) : nullptr;
        if (!layout || !seen.insert(desc->artFileId).second)
            continue;
        const unsigned w = desc->sheet ? layout->artWidth : layout->imageWidth;
        const unsigned h = desc->sheet ? layout->artHeight : layout->imageHeight;
        arts.push_back({desc->artFileId, w, h, layout->imageWidth, layout->imageHeight});
    }
    arts.push_back({GM_MAP_INFO_TABARD_ART, 32, 32, 32, 32});
    // The body of an untitled game dialog (the interface data hold it too;
    // theirs comes first in the set), and the title bar and body of the
    // information window: its dialog style sizes in width, so it is titled.
    arts.push_back({UI_DLG_ART_BODY, 128, 128, 128, 128});
    arts.push_back({UI_DLG_ART_TITLE, 128, 32, 128, 32});
    arts.push_back({UI_DLG_ART_BODY_SIZE_WIDTH, 128, 128, 128, 128});
    // The body of a titled dialog that sizes both ways (the merchant
    // window).
    arts.push_back({UI_DLG_ART_BODY_SIZE_BOTH, 128, 128, 128, 128});
    // The chat window's state button (two 40 x 32 images in 64 x 64 art)
    // and its tab buttons.
    arts.push_back({GM_CHAT_STATE_ART, 64, 64, 32, 32});
    arts.push_back({GM_CHAT_TAB_ART, 32, 32, 32, 32});
    arts.push_back({GM_VOTE_ART, 256, 64, 64, 64});
    return arts;
}

std::vector<TestDevStoreArt> TestDevDataStoreArt() {
    const TestDevArtKind CELLS = TestDevArtKind::Cells, PANEL = TestDevArtKind::Panel;
    return {
        // The image buttons' lists, one per style: four 64 x 64 images
        // (normal, hovered, pressed, glow).
        {{200541, 128, 128, 64, 64}, CELLS},
        {{200542, 128, 128, 64, 64}, CELLS},
        {{200543, 128, 128, 64, 64}, CELLS},
        {{200544, 128, 128, 64, 64}, CELLS},
        {{200547, 128, 128, 64, 64}, CELLS},
        // The panels (plain, drop-down), the start page's tiles, the hover
        // frame and the label behind a price.
        {{200552, 128, 128, 128, 128}, PANEL},
        {{200554, 128, 128, 128, 128}, PANEL},
        {{296979, 32, 32, 32, 32}, PANEL},
        {{296963, 32, 32, 32, 32}, PANEL},
        {{366331, 128, 128, 128, 128}, PANEL},
        // The logo, the top bar, the category tabs (four 64 x 64 tabs) and
        // the divider.
        {{134737, 512, 128, 512, 128}, CELLS},
        {{200563, 256, 8, 256, 8}, CELLS},
        {{200548, 256, 64, 64, 64}, CELLS},
        {{200559, 16, 16, 16, 16}, CELLS},
        // The pictures of the checkout, the account link and the phone
        // payment, the banner's side and the card badge.
        {{200550, 128, 32, 128, 32}, CELLS},
        {{296977, 64, 64, 64, 64}, CELLS},
        {{296965, 64, 64, 64, 64}, CELLS},
        {{200561, 256, 128, 256, 128}, CELLS},
        {{329735, 128, 64, 128, 64}, CELLS},
        {{329737, 128, 64, 128, 64}, CELLS},
        {{329739, 128, 64, 128, 64}, CELLS},
        // The skill list's icon overlays (56 x 56 cells) and the requirement
        // box's four 32 x 32 images.
        {{104946, 256, 128, 56, 56}, CELLS},
        {{157942, 64, 64, 32, 32}, CELLS},
        // The overlay over every page but the start page.
        {{200556, 256, 256, 256, 256}, TestDevArtKind::Overlay},
    };
}

uint32_t TestDevDataStoreTexel(const TestDevStoreArt& art, unsigned x, unsigned y) {
    const TestDevArt& a = art.art;
    switch (art.kind) {
    case TestDevArtKind::Panel: {
        const unsigned rim = a.width >= 64 ? 4 : 2;
        if (x < rim || y < rim || x >= a.width - rim || y >= a.height - rim)
            return TestDevDataArtColour(a.fileId, 1);
        return (TestDevDataArtColour(a.fileId, 0) & 0xFFFFFF) | (uint32_t)TEST_DEV_STORE_PANEL_ALPHA << 24;
    }
    case TestDevArtKind::Overlay:
        return (x < 2 || y < 2 || x >= a.width - 2 || y >= a.height - 2) ? 0x60000000u : 0u;
    default:
        return TestDevDataArtColour(a.fileId, (y / a.cellHeight) * (a.width / a.cellWidth) + x / a.cellWidth);
    }
}

TestUiFiles TestDevDataStoreFiles() {
    TestUiFiles files = TestDevStoreModelFiles();
    for (const TestDevStoreArt& art : TestDevDataStoreArt()) {
        const TestDevStoreArt a = art;
        files[a.art.fileId] =
            TestUiTga(a.art.width, a.art.height, [a](unsigned x, unsigned y) { return TestDevDataStoreTexel(a, x, y); });
    }
    return files;
}

uint32_t TestDevDataArtColour(uint32_t fileId, unsigned cell) {
    const uint32_t hue = (fileId * 2654435761u >> 8) & 0xFFFFFF;
    const uint32_t base = 0xFF000000u | (hue & 0x7F7F7F) | 0x202020u;
    return (cell & 1) ? base + 0x00606060u : base;
}

const wchar_t* TestDevDataMapInfoForms() {
    return MAP_INFO_FORMS;
}

const wchar_t* TestDevDataGuildForms() {
    return GUILD_FORMS;
}

std::vector<uint32_t> TestDevDataSkills() {
    // The skills of profession p are the ids i from 11 with i % 11 == p.
    std::vector<uint32_t> skills;
    for (uint32_t i = 11 + TEST_DEV_PROFESSION; skills.size() < 8; i += 11)
        skills.push_back(i);
    return skills;
}

std::vector<uint32_t> TestDevDataMissions() {
    std::vector<uint32_t> missions;
    for (uint32_t m = TEST_DEV_MISSION - 3; m <= TEST_DEV_MISSION + 5; ++m)
        missions.push_back(m);
    return missions;
}

std::map<unsigned, std::wstring> TestDevDataTexts() {
    std::map<unsigned, std::wstring> texts;
    for (uint32_t skill : TestDevDataSkills()) {
        const ConstSkill* record = ConstSkillGet(skill);
        const std::wstring id = std::to_wstring(skill);
        texts[record->nameTextId] = L"Skill " + id;
        texts[record->conciseTextId] = L"Skill " + id + L", in short.";
        texts[record->descriptionTextId] = L"What skill " + id + L" does.";
    }
    for (uint32_t mission : TestDevDataMissions()) {
        const ConstMission* record = ConstMissionGet(mission);
        const std::wstring id = std::to_wstring(mission);
        texts[record->nameTextId] = L"Mission " + id;
        texts[record->descriptionTextId] = L"Where mission " + id + L" leads.";
    }
    return texts;
}

float TestDevDataGroundHeight(unsigned i, unsigned j) {
    const double turn = 2.0 * 3.14159265358979323846 / 32.0;
    const long k = lround(3.0 * sin(turn * i) + 3.0 * cos(turn * j));
    return -16.0f * (float)(8 + k);
}

TestDevFile TestDevDataGroundFile() {
    TestDevFile file;
    file.fileId = TEST_DEV_GROUND_FILE;
    file.baseId = TEST_DEV_GROUND_BASE;
    // Blocks of 4 x 4 texels: opaque, the two tones of the block's checker
    // square, each texel one of the four shades between them.
    file.data = TestTerrainTileDds(256, 256, [](unsigned bx, unsigned by, uint8_t* b) {
        memset(b, 0xFF, 8);
        const bool light = (bx / 16 + by / 16) % 2 == 0;
        const uint16_t c0 = light ? DevGround565(88, 150, 56) : DevGround565(74, 134, 46);
        const uint16_t c1 = light ? DevGround565(58, 112, 36) : DevGround565(48, 98, 30);
        b[8] = (uint8_t)c0;
        b[9] = (uint8_t)(c0 >> 8);
        b[10] = (uint8_t)c1;
        b[11] = (uint8_t)(c1 >> 8);
        for (unsigned y = 0; y < 4; ++y) {
            uint8_t row = 0;
            for (unsigned x = 0; x < 4; ++x)
                row |= (uint8_t)(DevGroundNoise(4 * bx + x, 4 * by + y) << (2 * x));
            b[12 + y] = row;
        }
    });
    return file;
}

TestDevFile TestDevDataSkyFile() {
    TestDevFile file;
    file.fileId = file.baseId = TEST_DEV_SKY_FILE;
    // Row 0 the crown, row 63 the rim: each channel straight from the
    // zenith's to the horizon's.
    file.data = TestUiTga(16, 64, [](unsigned, unsigned y) {
        uint32_t c = 0xFF000000u;
        for (unsigned shift = 0; shift < 24; shift += 8) {
            const int z = (int)(TEST_DEV_SKY_ZENITH >> shift & 0xFF), h = (int)(TEST_DEV_SKY_HORIZON >> shift & 0xFF);
            c |= (uint32_t)(z + (h - z) * (int)y / 63) << shift;
        }
        return c;
    });
    return file;
}

std::vector<uint8_t> TestDevDataEnvironment() {
    TestEnvLayer env;
    const uint8_t fogBgr[3] = {(uint8_t)TEST_DEV_SKY_HORIZON, (uint8_t)(TEST_DEV_SKY_HORIZON >> 8),
                               (uint8_t)(TEST_DEV_SKY_HORIZON >> 16)};
    env.clouds[0].texture = 0xFFFF;
    env.tints[0].scale = 255;
    env.tints[0].bgr[0] = env.tints[0].bgr[1] = env.tints[0].bgr[2] = 255;
    memcpy(env.fogs[0].bgr, fogBgr, 3);
    env.fogs[0].start = 2000;
    env.fogs[0].end = 6000;
    env.fogs[0].hazeNear = env.fogs[0].hazeFar = -1000;
    // The defaults of a map without the layer: diffuse (b, g, r) 255, 200,
    // 200 at 0.7, ambient 128, 255, 255 at 0.8.
    env.lights[0] = {{255, 200, 200}, 179, {128, 255, 255}, 205};
    env.skies[0].value0 = 255;
    env.skies[0].tex0 = 0;
    env.waters[0].colour0[0] = 0xD0, env.waters[0].colour0[1] = 0xB0, env.waters[0].colour0[2] = 0x80;
    env.waters[0].colour0[3] = 0xC0;
    env.waters[0].colour1[0] = env.waters[0].colour1[1] = env.waters[0].colour1[2] = 0x80;
    env.waters[0].colour1[3] = 0x60;
    env.sunAngle = 32;
    return env.Bytes();
}

TestDevFile TestDevDataMapFile() {
    wchar_t path[ARCHIVE_PATH_CHARS] = {};
    ArchiveFileIdToPath(TEST_DEV_MAP_FILE, path);
    wchar_t ground[ARCHIVE_PATH_CHARS] = {};
    ArchiveFileIdToPath(TEST_DEV_GROUND_FILE, ground);
    // 2 x 2 chunks from (-3072, -3072): 64 x 64 tiles.
    TestMapFile map = TestMapFile::Minimal(MAP_STAGE_STRIP, path);
    TestTerrainStripped terrain;
    terrain.dims[0] = terrain.dims[1] = 64;
    terrain.clearDarkTiles = true;      // no tile of the ground is dark
    terrain.heights.resize(64 * 64);
    for (unsigned j = 0; j < 64; ++j)
        for (unsigned i = 0; i < 64; ++i)
            terrain.heights[j * 64 + i] = (int32_t)TestDevDataGroundHeight(i, j);
    map.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, terrain.Bytes());
    map.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, TestMapDeps({ground}), 1);
    // The standing stones around the arrival point, each on the lowest
    // ground vertex around its spot (z grows downward), sunk a little.
    TestPropsLayer props;
    for (unsigned k = 0; k < 12; ++k) {
        const float a = 3.14159265f * (float)k / 6.0f;
        TestPropStripped stone;
        stone.pos[0] = TEST_DEV_SPAWN_X + TEST_DEV_PROP_RING * cosf(a);
        stone.pos[1] = TEST_DEV_SPAWN_Y + TEST_DEV_PROP_RING * sinf(a);
        const unsigned i = (unsigned)((stone.pos[0] + 3072.0f) / 96.0f);
        const unsigned j = (unsigned)((stone.pos[1] + 3072.0f) / 96.0f);
        float low = TestDevDataGroundHeight(i, j);
        for (unsigned c = 1; c < 4; ++c)
            low = std::max(low, TestDevDataGroundHeight(i + (c & 1), j + (c >> 1)));
        stone.pos[2] = low + 16.0f;
        stone.angles[2] = (uint8_t)(k * 8);
        props.stripped.push_back(stone);
    }
    map.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, props.StrippedBytes());
    map.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, TestMapDeps({TestMdlArchivePath(TEST_DEV_PROP_MODEL)}), 1);
    // The sky, fog and light.
    wchar_t sky[ARCHIVE_PATH_CHARS] = {};
    ArchiveFileIdToPath(TEST_DEV_SKY_FILE, sky);
    map.Add(MAP_LAYER_ENVIRONMENT, MAP_STAGE_STRIP, TestDevDataEnvironment());
    map.Add(MAP_LAYER_ENVIRONMENT, MAP_STAGE_STRIP, TestMapDeps({sky}), 1);
    // The ground's walkable plane, flooded from the players' spots.
    TestPathLayer pathLayer;
    pathLayer.starts = {TEST_DEV_SPAWN_X, TEST_DEV_SPAWN_Y, TEST_DEV_OTHER_X, TEST_DEV_OTHER_Y};
    map.Add(MAP_LAYER_PATH, MAP_STAGE_STRIP, pathLayer.Stripped());
    // The stored checksum is the one the client's bloat makes, so the
    // client's path data count as in step with the server's.
    bool summed = false;
    pathLayer.checksum = DevMapPathChecksum(map, path, &summed);
    if (!summed)
        fprintf(stderr, "the development map's path checksum could not be made\n");
    map.chunks.back().second = pathLayer.Stripped();
    TestDevFile file;
    file.fileId = TEST_DEV_MAP_FILE;
    file.baseId = TEST_DEV_MAP_BASE;
    file.data = map.Bytes();
    file.deps = {TEST_DEV_GROUND_BASE, TEST_DEV_SKY_FILE, TEST_DEV_PROP_MODEL, TEST_DEV_PROP_SHAFT_TEXTURE,
                 TEST_DEV_PROP_CAP_TEXTURE};
    return file;
}

std::vector<TestDevFile> TestDevDataMapFiles() {
    std::vector<TestDevFile> game = {TestDevDataGroundFile(), TestDevDataSkyFile()};
    for (const auto& prop : TestDevPropFiles()) {
        TestDevFile dev;
        dev.fileId = dev.baseId = prop.first;
        dev.data = prop.second;
        game.push_back(std::move(dev));
    }
    game.push_back(TestDevDataMapFile());
    return game;
}

// ---- the look of the world: figure highlights and the map's arrow ----

bool TestDevDataArrowTexel(unsigned x, unsigned y, bool* edge) {
    // The head from the tip (row 2) down to row 17, widening by 3 texels
    // every 4 rows on each side; the shaft 8 texels wide down to row 29.
    auto inside = [](int px, int py) {
        if (px < 0 || py < 0 || px >= 32 || py >= 32)
            return false;
        const float dx = fabsf((float)px + 0.5f - 16.0f);
        if (py >= 2 && py < 18)
            return dx <= 0.75f * (float)(py - 2) + 1.0f;
        return py >= 18 && py < 30 && dx <= 4.0f;
    };
    const int px = (int)x, py = (int)y;
    if (!inside(px, py))
        return false;
    *edge = !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
    return true;
}

TestUiFiles TestDevDataLookFiles() {
    TestUiFiles files;
    // The model effects file, in place of the interface data's (which has
    // key 1 alone, kept here as it was): each effect one colour layer over
    // the material's own layers, on generated coordinates.  The hover (5)
    // and hit flash (8) add a grey (stage code 1); a spent body (3, status
    // bit 0x4) is darkened by a grey it is multiplied with (stage code 6);
    // the tint of a team or glow (10) multiplies by white, and its flag 0x1
    // lays the model's texture parameter 0, the tint's colour, on the
    // model's parts.  A model whose key the file lacks draws the white
    // wireframe that stands in for a missing effect, so every key the road
    // can make is here; keys are looked up exactly, so each set of two or
    // more of those ids has a key of its own (its ids a byte each, the
    // highest in the low byte, as a model keeps them), with the layer of
    // its highest id and the flags of all of them.  Keys are written
    // ascending, as they are looked up.
    TestZmetFile effects;
    effects.flags = 1;
    effects.colors = {0xFF000000u | TEST_DEV_HOVER_GREY, 0xFF000000u | TEST_DEV_FLASH_GREY, 0xFF5A7FA0u,
                      0xFF000000u | TEST_DEV_SPENT_GREY, 0xFFFFFFFFu};
    struct DevEffect {
        uint32_t id, stage, colour, flags;
    };
    static const DevEffect kRoadEffects[] = {{3, 6, 3, 0}, {5, 1, 0, 0}, {8, 1, 1, 0}, {10, 6, 4, 0x1}};
    const unsigned roadCount = sizeof(kRoadEffects) / sizeof(kRoadEffects[0]);
    std::map<uint32_t, TestZmetEffect> byKey;
    auto add = [&byKey](uint32_t key, uint32_t stage, uint32_t colour, uint32_t flags) {
        TestZmetEffect e;
        e.key = key;
        e.flags = flags;
        TestZmetLayer layer;
        layer.stage = stage;
        layer.texType = 0;
        layer.texIndex = colour;
        layer.texcoord = -1;
        e.layers = {layer};
        byKey[key] = e;
    };
    add(1, 1, 2, 0);
    for (unsigned set = 1; set < (1u << roadCount); ++set) {
        uint32_t key = 0, flags = 0;
        const DevEffect* highest = nullptr;
        for (unsigned i = 0; i < roadCount; ++i)
            if (set & (1u << i)) {
                highest = &kRoadEffects[i];
                key = key << 8 | highest->id;
                flags |= highest->flags;
            }
        add(key, highest->stage, highest->colour, flags);
    }
    for (const auto& effect : byKey)
        effects.effects.push_back(effect.second);
    files[UI_MODEL_EFFECTS_FILE] = effects.Bytes();
    // The world map's character arrow.
    files[GM_MAP_FILE_ARROW] = TestUiTga(32, 32, [](unsigned x, unsigned y) {
        bool edge = false;
        if (!TestDevDataArrowTexel(x, y, &edge))
            return 0x00000000u;
        return 0xFF000000u | (edge ? TEST_DEV_MAP_ARROW_EDGE : TEST_DEV_MAP_ARROW_FILL);
    });
    return files;
}

TestDevDataSet TestDevDataBuild(const TestUiFiles& uiFiles) {
    TestDevDataSet set;
    // Besides the interface data: the pre-game stage, its sound and music,
    // and the character figures with the composite data that names them.
    TestUiFiles files = uiFiles;
    // The form file (UTF-16 with its byte-order mark) ends with the map
    // information window's forms, the guild window's, those of the dye
    // window, the stylist and the mercenary roster, the inventory's bag bar
    // and the score chart, and the places of the windows of the road.
    auto form = files.find(UI_FORM_FILE);
    if (form != files.end())
        for (const wchar_t* forms : {MAP_INFO_FORMS, GUILD_FORMS, TestUiStyleWindowForms(), TestUiInventoryForms(),
                                     TestUiScoreChartForms(), DEV_WINDOW_FORMS})
            for (const wchar_t* c = forms; *c; ++c) {
                form->second.push_back((uint8_t)(*c & 0xFF));
                form->second.push_back((uint8_t)(*c >> 8));
            }
    for (const TestUiFiles& more : {TestDevStageFiles(), TestDevFigureFiles(), DevGameArt(), TestDevDataStoreFiles()})
        for (const auto& file : more)
            files.insert(file);
    for (const auto& file : DevWindowArt())
        files[file.first] = file.second;
    // The logo and the drop lists' art replace what the interface data has
    // for them (the logo there is a bare band).
    files[134737] = DevLogo();
    for (const auto& file : DevListArt())
        files[file.first] = file.second;
    for (const auto& file : DevControlSkinArt())
        files[file.first] = file.second;
    for (const auto& file : TestDevDataLookFiles())
        files[file.first] = file.second;
    // Each file is its own base: an id names its own file or nothing, so a
    // file the set lacks reads as missing.  (A base id below a file's own
    // would make the archive name the file's data by that id too, and a
    // start-up base id dealt to an unrelated file made the art of that id
    // read as the other file's bytes.)  The start-up download asks for the
    // manifest's base ids: the set's files among them are fetched, and with
    // them, as needs of the first of them, every other file of the set.
    unsigned count = 0;
    const uint32_t* manifest = ConstManifestGet(CONST_MANIFEST_STARTUP, &count);
    const std::set<uint32_t> startup(manifest, manifest + count);
    std::vector<TestDevFile> startFiles, needed;
    for (const auto& file : files) {
        TestDevFile dev;
        dev.fileId = dev.baseId = file.first;
        dev.data = file.second;
        (startup.count(file.first) ? startFiles : needed).push_back(std::move(dev));
    }
    if (startFiles.empty()) {
        fprintf(stderr, "no file of the data set is a start-up file: the start would fetch none of them\n");
        return TestDevDataSet();
    }
    for (const TestDevFile& file : needed)
        startFiles.front().deps.push_back(file.baseId);
    PutWord(&set.depTable, 0);
    for (std::vector<TestDevFile>* group : {&needed, &startFiles})
        for (TestDevFile& dev : *group) {
            PutRecord(&set.depTable, dev);
            set.files.push_back(std::move(dev));
        }
    // The map comes when the game server names it, under its own base id,
    // its ground texture, sky ramp and props with it.
    for (TestDevFile& dev : TestDevDataMapFiles()) {
        if (files.count(dev.fileId))
            fprintf(stderr, "the map's file 0x%x has the id of an interface file\n", dev.fileId);
        PutRecord(&set.depTable, dev);
        set.files.push_back(std::move(dev));
    }
    return set;
}

bool TestDevDataWriteFolder(const std::wstring& folder, const TestDevDataSet& set) {
    if (!WriteWhole(folder + L"\\deps.bin", set.depTable))
        return false;
    for (const TestDevFile& file : set.files)
        if (!WriteWhole(folder + L"\\" + FileName(file.fileId), file.data))
            return false;
    return true;
}

bool TestDevDataReadFolder(const std::wstring& folder, TestDevDataSet* set) {
    *set = TestDevDataSet();
    if (!ReadWhole(folder + L"\\deps.bin", &set->depTable)) {
        fprintf(stderr, "%ls\\deps.bin cannot be read\n", folder.c_str());
        return false;
    }
    const std::vector<uint8_t>& table = set->depTable;
    if (table.size() < 4 || table.size() % 4 || GetWord(table, 0) != 0) {
        fprintf(stderr, "%ls\\deps.bin is no dependency table\n", folder.c_str());
        return false;
    }
    // Records: file id, base id, dependencies, 0.
    for (size_t at = 4; at < table.size();) {
        if (at + 12 > table.size()) {
            fprintf(stderr, "%ls\\deps.bin ends inside a record\n", folder.c_str());
            return false;
        }
        TestDevFile file;
        file.fileId = GetWord(table, at);
        file.baseId = GetWord(table, at + 4);
        for (at += 8; at < table.size() && GetWord(table, at); at += 4)
            file.deps.push_back(GetWord(table, at));
        if (at >= table.size()) {
            fprintf(stderr, "%ls\\deps.bin: the record of 0x%x is not terminated\n", folder.c_str(), file.fileId);
            return false;
        }
        at += 4;
        if (!ReadWhole(folder + L"\\" + FileName(file.fileId), &file.data)) {
            fprintf(stderr, "%ls: file 0x%x cannot be read\n", folder.c_str(), file.fileId);
            return false;
        }
        set->files.push_back(std::move(file));
    }
    return true;
}

void TestDevDataServe(TestFileServer* server, const TestDevDataSet& set, const std::vector<uint8_t>& program) {
    server->SetInfo(TEST_DEV_SERVER_VALUE, TEST_DEV_DEP_FILE, ConstManifestGetDefault());
    Serve(server, TEST_DEV_DEP_FILE, set.depTable);
    for (const TestDevFile& file : set.files)
        Serve(server, file.fileId, file.data);
    if (!program.empty())
        Serve(server, ConstManifestGetDefault(), program);
}
