// Small layers' data for tests (see testlayerwriter.h).
#include "support/testlayerwriter.h"

#include <string.h>

namespace {

// Low byte first, and only the low 16 bits survive: 0x12345 is written as 45 23. Counts passed
// here must therefore stay at or below 65535 to match the records that follow them.
void LayerPutU16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void LayerPutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Shifting fixes the byte order whatever the host's own order is: 0x40010020 becomes 20 00 01
    // 40. Signed values cast to uint32_t by the callers keep their two's complement bits.
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void LayerPutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    // Copies the bit pattern without converting the value, so 1.0f goes out as 00 00 80 3F. A
    // pointer cast would break the aliasing rules.
    memcpy(&v, &f, 4);
    LayerPutU32(out, v);
}

// An empty list still writes its two-byte zero count; each start then adds 13 bytes.
void LayerPutStarts(std::vector<uint8_t>& out, const std::vector<TestMissionStart>& starts) {
    LayerPutU16(out, (unsigned)starts.size());
    for (const TestMissionStart& s : starts) {
        LayerPutU32(out, (uint32_t)s.x);
        LayerPutU32(out, (uint32_t)s.y);
        out.push_back((uint8_t)s.angle);
        LayerPutU32(out, s.value);
    }
}

// A Bloated sub-chunk header: tag and length.
void LayerSubChunk(std::vector<uint8_t>& out, uint8_t tag, const std::vector<uint8_t>& payload) {
    out.push_back(tag);
    // The length covers the payload alone, not the five bytes of tag and length before it.
    LayerPutU32(out, (uint32_t)payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

std::vector<uint8_t> TestMissionData(const float eye[3], const float target[3],
                                     const std::vector<TestMissionStart>& type0,
                                     const std::vector<TestMissionStart>& type1, bool withType2,
                                     const std::vector<std::pair<float, float>>& type2) {
    std::vector<uint8_t> out;
    LayerPutU32(out, 0x40010020);
    out.push_back(10);
    for (int i = 0; i < 3; ++i)
        LayerPutF32(out, eye[i]);
    for (int i = 0; i < 3; ++i)
        LayerPutF32(out, target[i]);
    // With no starts and no type-2 section the data ends right after the camera, at 4 + 1 + 24 =
    // 29 bytes, without even zero counts.
    if (type0.empty() && type1.empty() && !withType2)
        return out;
    // Once one section is present both counts are written, even for an empty list, because nothing
    // but their order tells the two lists apart.
    LayerPutStarts(out, type0);
    LayerPutStarts(out, type1);
    // The flag, not the list, decides: true with an empty type2 writes a zero count, while false
    // leaves the section out and ignores type2.
    if (withType2) {
        LayerPutU16(out, (unsigned)type2.size());
        for (const auto& p : type2) {
            LayerPutF32(out, p.first);
            LayerPutF32(out, p.second);
        }
    }
    return out;
}

std::vector<uint8_t> TestLocationsData(unsigned stage,
                                       const std::vector<std::pair<uint8_t, std::vector<TestLocation>>>& kinds) {
    std::vector<uint8_t> out;
    LayerPutU32(out, 0x090923F8);
    LayerPutU32(out, 0);
    for (const auto& kind : kinds) {
        // Built in its own buffer because the length, where the stage has one, goes ahead of the
        // records.
        std::vector<uint8_t> payload;
        LayerPutU16(payload, (unsigned)kind.second.size());
        for (const TestLocation& l : kind.second) {
            LayerPutF32(payload, l.x);
            LayerPutF32(payload, l.y);
            if (stage == 1) {
                // The fraction is cut off, and the cut value must fit 0 to 255 for the conversion
                // to be defined. Records take 11 bytes in this stage and 16 in the other.
                payload.push_back((uint8_t)l.angle);
                LayerPutU16(payload, (unsigned)l.value);
            } else {
                LayerPutF32(payload, l.angle);
                LayerPutF32(payload, l.value);
            }
        }
        out.push_back(kind.first);
        if (stage != 1)
            LayerPutU32(out, (uint32_t)payload.size());
        out.insert(out.end(), payload.begin(), payload.end());
    }
    // The end marker follows the stage's header shape: a lone tag in stage 1, otherwise a tag with
    // a zero length. It is written even when kinds is empty.
    out.push_back(255);
    if (stage != 1)
        LayerPutU32(out, 0);
    return out;
}

// The version changes only its own byte, not the layout: a 7-byte header, then 24 bytes per light,
// so two lights give 55 bytes.
std::vector<uint8_t> TestLightData(const std::vector<TestLight>& lights, uint8_t version) {
    std::vector<uint8_t> out;
    LayerPutU32(out, 0x4554494C);
    out.push_back(version);
    LayerPutU16(out, (unsigned)lights.size());
    for (const TestLight& l : lights) {
        LayerPutU32(out, (uint32_t)l.x);
        LayerPutU32(out, (uint32_t)l.y);
        LayerPutU32(out, (uint32_t)l.z);
        LayerPutU32(out, l.nearDist);
        LayerPutU32(out, l.farDist);
        out.insert(out.end(), l.colour, l.colour + 3);
        out.push_back(l.intensity);
    }
    return out;
}

std::vector<uint8_t> TestCollisionData(const std::vector<std::vector<TestCollisionPoint>>& outlines,
                                       int totalPoints) {
    std::vector<uint8_t> out;
    LayerPutU32(out, 0xFA9A8550);
    out.push_back(0);
    unsigned total = 0;
    for (const auto& o : outlines)
        total += (unsigned)o.size();
    LayerPutU16(out, (unsigned)outlines.size());
    // Any negative totalPoints selects the sum. An override changes only this field, so a test can
    // declare a total that disagrees with the points written below.
    LayerPutU16(out, totalPoints < 0 ? total : (unsigned)totalPoints);
    for (const auto& o : outlines) {
        // The count is a single byte, so an outline may hold at most 255 points.
        out.push_back((uint8_t)o.size());
        for (const TestCollisionPoint& p : o) {
            LayerPutU32(out, (uint32_t)p.x);
            LayerPutU32(out, (uint32_t)p.y);
            out.push_back(p.flags);
        }
    }
    return out;
}

std::vector<uint8_t> TestSightData::Bytes() const {
    // Tree: nodes in list order, each 16 bytes plus its indices.
    nodeOffsets.assign(nodes.size(), 0);
    // Offsets are worked out before anything is written, since a child may stand later in the list
    // than its parent. They count from the start of the tree payload: a root with two placements
    // takes 24 bytes, so node 1 is at 24.
    uint32_t at = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodeOffsets[i] = at;
        at += 16 + 4 * (uint32_t)nodes[i].placements.size();
    }
    std::vector<uint8_t> tree;
    for (const TestSightNode& n : nodes) {
        // Zero stands for no child, which works because offset 0 belongs to the root. Other
        // indices must lie within the node list; they are not checked.
        LayerPutU32(tree, n.child0 < 0 ? 0 : nodeOffsets[n.child0]);
        LayerPutU32(tree, n.child1 < 0 ? 0 : nodeOffsets[n.child1]);
        LayerPutF32(tree, n.split);
        LayerPutU32(tree, (uint32_t)n.placements.size());
        for (uint32_t p : n.placements)
            LayerPutU32(tree, p);
    }
    // Models first, then solids.
    modelOffsets.assign(models.size(), 0);
    solidOffsets.assign(solids.size(), 0);
    at = 0;
    for (size_t i = 0; i < models.size(); ++i) {
        modelOffsets[i] = at;
        at += 4 + 4 * (uint32_t)models[i].solids.size();
    }
    // The running offset carries on from the models, as both lists share one payload. With a
    // single model of one solid (8 bytes), the first solid is at 8; if that has six planes it
    // takes 104 bytes and the next is at 112.
    for (size_t i = 0; i < solids.size(); ++i) {
        solidOffsets[i] = at;
        at += 8 + 16 * (uint32_t)solids[i].planes.size();
    }
    std::vector<uint8_t> modelBytes;
    for (const TestSightModel& m : models) {
        LayerPutU32(modelBytes, (uint32_t)m.solids.size());
        for (unsigned s : m.solids)
            LayerPutU32(modelBytes, solidOffsets[s]);
    }
    for (const TestSightSolid& s : solids) {
        LayerPutU32(modelBytes, s.flags);
        LayerPutU32(modelBytes, (uint32_t)s.planes.size());
        for (const TestSightPlane& p : s.planes) {
            LayerPutF32(modelBytes, p.nx);
            LayerPutF32(modelBytes, p.ny);
            LayerPutF32(modelBytes, p.nz);
            LayerPutF32(modelBytes, p.d);
        }
    }
    std::vector<uint8_t> placementBytes;
    for (const TestSightPlacement& p : placements) {
        // Without models the index is ignored and 0 is written, so placements can be tested alone.
        // Otherwise p.model must be a valid index.
        LayerPutU32(placementBytes, modelOffsets.empty() ? 0 : modelOffsets[p.model]);
        for (float f : p.matrix)
            LayerPutF32(placementBytes, f);
        LayerPutU32(placementBytes, p.key);
    }
    std::vector<uint8_t> out;
    LayerPutU32(out, 0x53474854);
    LayerPutU32(out, 2);
    LayerSubChunk(out, 0, tree);
    LayerSubChunk(out, 1, placementBytes);
    LayerSubChunk(out, 2, modelBytes);
    LayerSubChunk(out, 255, {});
    return out;
}

void TestSightTranslation(float x, float y, float z, float out[12]) {
    // Negated because the matrix takes world points to model space: with x = 5, a world point at x
    // = 5 lands on 0.
    const float m[12] = {1, 0, 0, -x, 0, 1, 0, -y, 0, 0, 1, -z};
    memcpy(out, m, sizeof(m));
}

TestSightSolid TestSightCube(uint32_t flags, float x0, float y0, float z0, float size) {
    TestSightSolid s;
    s.flags = flags;
    // Normals point outwards, so n·p + d is negative inside and zero on a face. For x0 = 2 and
    // size = 3, x = 4 gives -2 and -1, while x = 6 gives +1 on the second plane.
    s.planes = {{-1, 0, 0, x0},           {1, 0, 0, -(x0 + size)}, {0, -1, 0, y0},
                {0, 1, 0, -(y0 + size)},  {0, 0, -1, z0},          {0, 0, 1, -(z0 + size)}};
    return s;
}

std::vector<uint8_t> TestSoundData(uint16_t blendDefault, uint16_t choiceDefault,
                                   const std::vector<TestSoundEmitter>& emitters, uint32_t version) {
    std::vector<uint8_t> out;
    LayerPutU32(out, 0x6D736E64);
    LayerPutU32(out, version);
    out.push_back(0);
    LayerPutU16(out, blendDefault);
    LayerPutU16(out, choiceDefault);
    // Sections here carry a tag but no length, so a reader has to know each one's layout to reach
    // the next. Each emitter record is 24 bytes.
    out.push_back(1);
    LayerPutU16(out, (unsigned)emitters.size());
    for (const TestSoundEmitter& e : emitters) {
        LayerPutU16(out, e.blend);
        LayerPutU16(out, e.choice);
        LayerPutU32(out, (uint32_t)e.x);
        LayerPutU32(out, (uint32_t)e.y);
        LayerPutU32(out, e.inner);
        LayerPutU32(out, e.outer);
        LayerPutU32(out, e.middle);
    }
    out.push_back(255);
    return out;
}

// Polygons vary in size, 8 bytes plus 8 per point, so a triangle takes 32. Points go out in the
// order given, with no check of winding or convexity and no repeat of the first point at the end.
std::vector<uint8_t> TestTokMesh(const std::vector<TestTokPolygon>& polygons) {
    std::vector<uint8_t> out = {'T', 'O', 'K', '1'};
    LayerPutU32(out, (uint32_t)polygons.size());
    for (const TestTokPolygon& p : polygons) {
        LayerPutU32(out, (uint32_t)p.points.size());
        LayerPutF32(out, p.height);
        for (const auto& v : p.points) {
            LayerPutU32(out, (uint32_t)v.first);
            LayerPutU32(out, (uint32_t)v.second);
        }
    }
    return out;
}
