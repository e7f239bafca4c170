// A current map of 64 x 64 terrain tiles (-3072 .. 3072 on both axes) for
// the agent-view tests: the heights of a function of the tile vertex, the
// chunk meshes finished so that terrain lines answer, closed with the
// object.  Flat ground, or a ridge along y at x = 0 whose crest stands 300
// units high (z -300) and falls off over five tiles on either side.
#pragma once
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/map/water/water.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testpathwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"

class AvTestMap {
public:
    ~AvTestMap() { MapClose(); }

    static float Flat(int, int) { return 0.0f; }
    static float Ridge(int i, int) {
        const float k = fabsf((float)(i - 32));
        return k >= 5.0f ? 0.0f : -300.0f * (1.0f - k / 5.0f);
    }

    bool Load(const std::function<float(int, int)>& f) {
        TestTerrainBloated d;
        d.dims[0] = d.dims[1] = 64;
        std::vector<float> rows(64 * 64);
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i)
                rows[j * 64 + i] = f(i, j);
        d.heights = TestTerrainChunkOrder(d.dims, rows);
        if (!m_tileAttributes.empty()) {
            std::vector<uint8_t> tiles(64 * 64);
            for (int j = 0; j < 64; ++j)
                for (int i = 0; i < 64; ++i)
                    tiles[j * 64 + i] = m_tileId ? m_tileId(i, j) : 0;
            d.tiles = TestTerrainChunkOrder(d.dims, tiles);
            d.tileTypes.assign(m_tileAttributes.size(), 0);
            d.tileAttributes = m_tileAttributes;
        }
        std::wstring ground = L"ground.dds";
        if (m_groundColour) {
            // The ground's one tile texture, fully lit.
            ground = m_dir.file(L"ground.dds");
            const uint16_t c = m_groundColour;
            const std::vector<uint8_t> dds = TestTerrainTileDds(256, 256, [c](unsigned, unsigned, uint8_t* b) {
                memset(b, 0xFF, 8);
                b[8] = b[10] = (uint8_t)c;
                b[9] = b[11] = (uint8_t)(c >> 8);
                memset(b + 12, 0, 4);
            });
            if (FILE* out = _wfopen(ground.c_str(), L"wb")) {
                fwrite(dds.data(), 1, dds.size(), out);
                fclose(out);
            }
            d.intensity.assign(64 * 64, 255);
        }
        const std::wstring file = m_dir.file(L"agentview.map");
        TestMapFile map = TestMapFile::Minimal(MAP_STAGE_BLOAT, file.c_str());
        map.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, TestMapDeps({ground}), 1);
        map.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, d.Bytes());
        TestPathLayer path;
        path.planes.resize(1);
        path.planes[0].traps = {TestPathRect(-3072, -3072, 3072, 3072)};
        path.planeProps = {0};
        map.Add(MAP_LAYER_PATH, MAP_STAGE_BLOAT, path.Bloated());
        if (!map.WriteTo(file) || !MapLoad(file.c_str(), 0, nullptr, nullptr) || !MapGetCurrent() ||
            !MapGetCurrent()->terrain)
            return false;
        if (m_groundColour) {
            // The picture is the ground's: no water (the default
            // environment's would lie at height 0).
            WaterDestroy(MapGetCurrent()->water);
            MapGetCurrent()->water = nullptr;
        }
        ITerrain* t = MapGetCurrent()->terrain;
        const MathVec3 eye = {0, 0, -2000};
        for (unsigned i = 0; i < 60 && (i < 2 || t->taskMgr.taskCount); ++i) {
            TerrainUpdate(t, &eye, &eye, true);
            TerrainUpdateWork(t, TERRAIN_FLUSH_VALUE);
        }
        return true;
    }

    // Surface kinds for the next Load: the tile id of tile (i, j) and the
    // attribute word of every id (the surface kind in bits 0x3C).
    std::function<uint8_t(int, int)> m_tileId;
    std::vector<uint8_t> m_tileAttributes;
    // A ground of one colour (RGB 565) without water, for pictures; 0: the
    // ground has no art.
    uint16_t m_groundColour = 0;

private:
    TempDir m_dir;
};
