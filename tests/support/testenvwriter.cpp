// Environment layers for tests (see testenvwriter.h).
#include "support/testenvwriter.h"

#include "support/testmapwriter.h"
#include "support/testmdlwriter.h"

namespace {

// Writes the eight indices bare, 16 bytes with no count before them; the map-wide record and every
// region record begin with this block.
void Index(TestBytes& b, const TestEnvIndex& index) {
    for (uint16_t v : index.list)
        b.U16(v);
}

// Frames a setting group as a 16-bit record count followed by the records back to back, with no
// padding or per-record size. An empty vector still gives a two-byte payload holding count 0.
template <class T, class F>
std::vector<uint8_t> List(const std::vector<T>& records, F write) {
    TestBytes b;
    b.U16((uint32_t)records.size());
    for (const T& r : records)
        write(b, r);
    return b.b;
}

}  // namespace

std::vector<uint8_t> TestEnvLayer::Bytes() const {
    TestBytes out;
    out.U32(signature).U16(format).U16(revision);
    auto sub = [&](uint8_t tag, const std::vector<uint8_t>& payload) { out.Raw(TestMapSubChunk(1, tag, payload)); };
    sub(0, List(clouds, [](TestBytes& b, const TestEnvCloud& c) {
            b.U8(c.opacity).U8(c.fade).U32(c.height).U8(c.scale).U8(c.speed).U16(c.texture);
        }));
    sub(1, List(tints, [](TestBytes& b, const TestEnvTint& t) {
            b.U8(t.effect).U8(t.scale).U8(t.amount).U8(t.bgr[0]).U8(t.bgr[1]).U8(t.bgr[2]);
        }));
    sub(2, List(fogs, [](TestBytes& b, const TestEnvFog& f) {
            b.U8(f.bgr[0]).U8(f.bgr[1]).U8(f.bgr[2]).U32(f.start).U32(f.end).I32(f.hazeNear).I32(f.hazeFar);
        }));
    sub(3, List(lights, [](TestBytes& b, const TestEnvLight& l) {
            b.U8(l.diffuse[0]).U8(l.diffuse[1]).U8(l.diffuse[2]).U8(l.diffuseI);
            b.U8(l.ambient[0]).U8(l.ambient[1]).U8(l.ambient[2]).U8(l.ambientI);
        }));
    sub(4, List(extraNames, [](TestBytes& b, uint16_t n) { b.U16(n); }));
    // A sky record is 15 bytes at revision 0 and 16 at any other revision. The extra byte, value1,
    // goes last so the offsets of the fields before it stay the same.
    const bool wide = revision != 0;
    sub(5, List(skies, [wide](TestBytes& b, const TestEnvSky& s) {
            b.U8(s.value0).U16(s.tex0).U16(s.tex1).U16(s.tex2).U16(s.sun).U8(s.value2);
            b.U16(s.scrollX).U16(s.scrollY).U8(s.sunSize);
            if (wide)
                b.U8(s.value1);
        }));
    sub(6, List(waters, [](TestBytes& b, const TestEnvWater& w) {
            b.U8(w.technique).U8(w.flags).Zeros(3).F32(w.level);
            for (float v : w.values)
                b.F32(v);
            for (uint8_t c : w.colour0)
                b.U8(c);
            for (uint8_t c : w.colour1)
                b.U8(c);
            b.U16(w.tex0).U16(w.tex1);
        }));
    sub(7, List(winds, [](TestBytes& b, const TestEnvWind& w) {
            b.U8(w.heading).U8(w.pitch).U8(w.gust).U8(w.strength);
        }));
    // The map-wide record is a single one, so it bypasses List and has no count: 16 index bytes,
    // then the sun angle.
    TestBytes g;
    Index(g, global);
    g.U8(sunAngle);
    sub(8, g.b);
    sub(9, List(regions, [](TestBytes& b, const TestEnvRegion& r) {
            Index(b, r.index);
            b.I32(r.x).I32(r.y).U32(r.inner).U32(r.outer);
        }));
    sub(11, List(tags, [](TestBytes& b, const TestEnvTagRecord& t) { b.U16(t.tag).U16(t.index).U8(t.flags); }));
    // With the flag set and no polygons, the chunk is still written with count 0; with it clear,
    // any polygons in the vector are ignored.
    if (hasPolygons)
        sub(12, List(polygons, [](TestBytes& b, const TestEnvPolygon& p) {
                // An override of 0 or more replaces only the count byte, not the points written: 3
                // points with override 5 give count 5 but 24 bytes of coordinates.
                b.U8(p.countOverride >= 0 ? (uint32_t)p.countOverride : (uint32_t)p.points.size()).U16(p.region);
                for (const auto& pt : p.points)
                    b.F32(pt.first).F32(pt.second);
            }));
    // The end chunk's payload is wholly empty, without even a count.
    if (hasEnd)
        sub(255, {});
    return out.b;
}
