// Path test fixtures: small planes laid by hand and a current map that
// holds them (the walk and the tile map read the current map's rectangle).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/path/path.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testpathwriter.h"
#include "tests/support/testsupport.h"

// The U corridor on plane 0 of a 6144 map: two rooms A (left) and B
// (right) above a bar C.
inline TestPathPlane PathFixU() {
    TestPathPlane p;
    p.traps = {TestPathRect(-2000, 1000, -1000, 2000), TestPathRect(1000, 1000, 2000, 2000),
               TestPathRect(-2000, 0, 2000, 1000)};
    return p;
}

// Two rooms P and Q of plane 0 joined by the bridge R of plane 1 through
// portals on P's right and Q's left side.  portalFlags go to P's portal.
inline TestPathLayer PathFixBridge(uint8_t portalFlags = 0) {
    TestPathLayer layer;
    TestPathPlane ground;
    ground.traps = {TestPathRect(-2000, -2000, -1000, -1000), TestPathRect(1000, -2000, 2000, -1000)};
    ground.traps[0].portalRight = 0;
    ground.traps[1].portalLeft = 1;
    ground.portals.resize(2);
    ground.portals[0].traps = {0};
    ground.portals[0].otherMap = 1;
    ground.portals[0].pairId = 1;
    ground.portals[0].flags = portalFlags;
    ground.portals[1].traps = {1};
    ground.portals[1].otherMap = 1;
    ground.portals[1].pairId = 2;
    TestPathPlane bridge;
    bridge.traps = {TestPathRect(-1000, -2000, 1000, -1000)};
    bridge.traps[0].portalLeft = 0;
    bridge.traps[0].portalRight = 1;
    bridge.portals.resize(2);
    bridge.portals[0].traps = {0};
    bridge.portals[0].otherMap = 0;
    bridge.portals[0].pairId = 1;
    bridge.portals[1].traps = {0};
    bridge.portals[1].otherMap = 0;
    bridge.portals[1].pairId = 2;
    layer.planes = {ground, bridge};
    layer.planeProps = {0, 12};
    return layer;
}

// Loads a layer as the current map's path (a map of chunks x chunks
// chunks from -3072); closes the map when it goes.
class PathMapFixture {
public:
    ~PathMapFixture() { MapClose(); }
    IPath* Load(const TestPathLayer& layer, unsigned chunks = 2) {
        const std::wstring file = m_dir.file(L"path.map");
        TestMapFile map = TestMapFile::Minimal(MAP_STAGE_BLOAT, file.c_str(), chunks, chunks);
        map.Add(MAP_LAYER_PATH, MAP_STAGE_BLOAT, layer.Bloated());
        if (!map.WriteTo(file))
            return nullptr;
        if (!MapLoad(file.c_str(), 0, nullptr, nullptr) || !MapGetCurrent())
            return nullptr;
        IPath* path = MapGetCurrent()->path;
        return path && path->staticData->mapCount ? path : nullptr;
    }

private:
    TempDir m_dir;
};

inline IPath* PathLoadBytes(const std::vector<uint8_t>& bytes) {
    static const uint32_t guid[4] = {1, 2, 3, 4};
    return PathLoad(guid, (unsigned)bytes.size(), bytes.data(), nullptr);
}
