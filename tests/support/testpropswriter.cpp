// Props layers for tests (see testpropswriter.h).
#include "support/testpropswriter.h"

#include "support/testmapwriter.h"
#include "support/testmdlwriter.h"

namespace {

std::vector<uint8_t> PropsHeader(uint8_t version) {
    TestBytes b;
    b.U32(0x39583392).U8(version);
    return b.b;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

void KeysAndTextures(const TestPropsLayer& l, unsigned stage, std::vector<uint8_t>& out) {
    TestBytes keys;
    keys.U16((uint32_t)l.keys.size());
    for (const auto& k : l.keys)
        keys.U16(k.first).U16(k.second);
    Append(out, TestMapSubChunk(stage, 4, keys.b));
    if (l.hasTextures) {
        TestBytes tex;
        tex.U8(l.textureByte).U16((uint32_t)l.textures.size());
        for (const auto& t : l.textures)
            tex.U16(t.first).U16(t.second);
        Append(out, TestMapSubChunk(stage, 6, tex.b));
    }
    Append(out, TestMapSubChunk(stage, 255, {}));
}

}  // namespace

std::vector<uint8_t> TestPropsLayer::StrippedBytes() const {
    std::vector<uint8_t> out = PropsHeader(version);
    TestBytes props;
    props.U16((uint32_t)stripped.size());
    for (const TestPropStripped& p : stripped) {
        props.U16(p.file).Vec(p.pos).U8(p.angles[0]).U8(p.angles[1]).U8(p.angles[2]).U8(p.scale).U8(p.flags);
        props.U8((uint32_t)p.outline.size());
        for (const auto& o : p.outline)
            props.U16((uint16_t)o.first).U16((uint16_t)o.second);
    }
    Append(out, TestMapSubChunk(1, 0, props.b));
    KeysAndTextures(*this, 1, out);
    return out;
}

std::vector<uint8_t> TestPropsLayer::BloatedBytes() const {
    std::vector<uint8_t> out = PropsHeader(version);
    TestBytes props;
    props.U16((uint32_t)bloated.size());
    for (const TestPropBloated& p : bloated) {
        props.U16(p.file).Vec(p.pos).Vec(p.up).Vec(p.forward).F32(p.scale).F32(p.radius).U8(p.flags);
        props.U8((uint32_t)p.outline.size());
        for (const auto& o : p.outline)
            props.F32(o.first).F32(o.second);
    }
    Append(out, TestMapSubChunk(2, 0, props.b));
    TestBytes points;
    points.U32((uint32_t)this->points.size());
    for (const TestPropPoint& p : this->points)
        points.F32(p.x).F32(p.y).F32(p.z).U32(p.plane).U32(p.flags).U16(p.portal).U16(p.portalPlane);
    Append(out, TestMapSubChunk(2, 1, points.b));
    TestBytes table;
    table.U32((uint32_t)planeTable.size());
    for (uint16_t e : planeTable)
        table.U16(e);
    Append(out, TestMapSubChunk(2, 2, table.b));
    TestBytes portal;
    portal.U32((uint32_t)portals.size());
    for (const auto& p : portals)
        portal.F32(p.first).F32(p.second);
    Append(out, TestMapSubChunk(2, 3, portal.b));
    KeysAndTextures(*this, 2, out);
    return out;
}

std::vector<uint8_t> TestPropModelPoint(uint8_t plane, uint8_t flags, float x, float y, float z, uint8_t portal,
                                        uint8_t portalPlane) {
    TestBytes b;
    b.U8(plane).U8(flags).U8(portal).U8(portalPlane).F32(x).F32(y).F32(z);
    return b.b;
}
