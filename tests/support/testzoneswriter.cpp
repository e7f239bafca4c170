// Zones layers for tests (see testzoneswriter.h).
#include "support/testzoneswriter.h"

#include <string.h>

#include "support/testmapwriter.h"

namespace {

// Serialises a TestZonesData into its Bloated or Stripped bytes, and its model names into a
// dependency list. Both forms write a header, then build each payload in full before
// TestMapSubChunk wraps it, in the order definitions, texture list, zones, with an empty sub-chunk
// 255 at the end. PutDefArrays and TextureList serve both forms, so a change there alters both.
// Integers go out low byte first, whatever the host's own order.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

// Writes the float's bit pattern, copied with memcpy to keep clear of aliasing rules: 1.0f becomes
// 00 00 80 3F.
void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    PutU32(out, v);
}

// Writes one array per field rather than one record per layer, without padding, so the order of
// the loops is the format. Two layers with 2 and 1 models take 8 bytes of counts, 25 bytes a layer
// and 8 a model: 82 in all.
void PutDefArrays(std::vector<uint8_t>& out, const TestZonesDef& d) {
    uint32_t m = 0;
    for (const TestZonesLayer& l : d.layers)
        m += (uint32_t)l.models.size();
    PutU32(out, (uint32_t)d.layers.size());
    // An override, 0 included, changes only the written total; the model arrays below keep their
    // real length.
    PutU32(out, d.mOverride >= 0 ? (uint32_t)d.mOverride : m);
    for (const TestZonesLayer& l : d.layers)
        PutU32(out, l.fadeClass);
    for (const TestZonesLayer& l : d.layers)
        PutF32(out, l.radius);
    for (const TestZonesLayer& l : d.layers)
        PutF32(out, l.exclusion);
    for (const TestZonesLayer& l : d.layers)
        PutF32(out, l.density);
    for (const TestZonesLayer& l : d.layers)
        PutF32(out, l.scaleRange);
    for (const TestZonesLayer& l : d.layers)
        out.push_back(l.pattern);
    // These counts tell which entries of the flat weight and flag arrays belong to which layer.
    for (const TestZonesLayer& l : d.layers)
        PutU32(out, (uint32_t)l.models.size());
    for (const TestZonesLayer& l : d.layers)
        for (const TestZonesModel& model : l.models)
            PutF32(out, model.weight);
    for (const TestZonesLayer& l : d.layers)
        for (const TestZonesModel& model : l.models)
            PutU32(out, model.flags);
}

std::vector<uint8_t> TextureList(const TestZonesData& z) {
    // The count has a single byte, so it holds up to 255 names.
    std::vector<uint8_t> out = {(uint8_t)z.textureNames.size()};
    for (uint32_t i : z.textureNames)
        PutU32(out, i);
    // Two codes share a byte, the first in the low half: {3, 10, 5} gives A3 05, the odd last one
    // leaving its high half 0.
    for (size_t i = 0; i < z.textureCodes.size(); i += 2)
        out.push_back((uint8_t)((z.textureCodes[i] & 15) |
                                (i + 1 < z.textureCodes.size() ? (z.textureCodes[i + 1] & 15) << 4 : 0)));
    return out;
}

}  // namespace

std::vector<uint8_t> TestZonesData::Bloated() const {
    std::vector<uint8_t> out;
    PutU32(out, signature);
    PutU32(out, version);
    std::vector<uint8_t> defsPayload;
    PutU32(defsPayload, (uint32_t)defs.size());
    for (const TestZonesDef& d : defs) {
        PutU32(defsPayload, d.id);
        PutDefArrays(defsPayload, d);
    }
    std::vector<uint8_t> part = TestMapSubChunk(2, 1, defsPayload);
    out.insert(out.end(), part.begin(), part.end());
    part = TestMapSubChunk(2, 2, TextureList(*this));
    out.insert(out.end(), part.begin(), part.end());
    std::vector<uint8_t> zonesPayload;
    PutU32(zonesPayload, (uint32_t)zones.size());
    for (const TestZonesZone& z : zones) {
        PutU32(zonesPayload, z.defId);
        zonesPayload.push_back(z.seed);
        PutF32(zonesPayload, z.height);
        PutU32(zonesPayload, (uint32_t)z.vertices.size());
        for (const auto& v : z.vertices) {
            PutF32(zonesPayload, v.first);
            PutF32(zonesPayload, v.second);
        }
        // The offset and rectangle are written as the zone holds them; nothing here derives them
        // from the coverage bytes.
        PutU32(zonesPayload, z.coverageOffset);
        for (int32_t r : z.coverageRect)
            PutU32(zonesPayload, (uint32_t)r);
    }
    part = TestMapSubChunk(2, 3, zonesPayload);
    out.insert(out.end(), part.begin(), part.end());
    part = TestMapSubChunk(2, 4, coverage);
    out.insert(out.end(), part.begin(), part.end());
    part = TestMapSubChunk(2, 255, {});
    out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<uint8_t> TestZonesData::Stripped() const {
    std::vector<uint8_t> out;
    PutU32(out, signature);
    // The version takes one byte here against four in Bloated, so this header is 5 bytes long
    // instead of 8.
    out.push_back((uint8_t)version);
    std::vector<uint8_t> defsPayload;
    PutU32(defsPayload, (uint32_t)defs.size());
    for (const TestZonesDef& d : defs) {
        PutU32(defsPayload, d.id);
        // The name goes out as 16-bit units, low byte first, closed by a zero unit: the default
        // "def" takes 8 bytes.
        for (wchar_t ch : d.name) {
            defsPayload.push_back((uint8_t)ch);
            defsPayload.push_back((uint8_t)(ch >> 8));
        }
        defsPayload.push_back(0);
        defsPayload.push_back(0);
        PutDefArrays(defsPayload, d);
    }
    // The first argument is 1 for the definitions and zones of this form, where Bloated passes 2.
    std::vector<uint8_t> part = TestMapSubChunk(1, 1, defsPayload);
    out.insert(out.end(), part.begin(), part.end());
    // The texture list keeps its length in the Stripped stage too.
    part = TestMapSubChunk(2, 2, TextureList(*this));
    out.insert(out.end(), part.begin(), part.end());
    std::vector<uint8_t> zonesPayload;
    PutU32(zonesPayload, (uint32_t)zones.size());
    for (const TestZonesZone& z : zones) {
        PutU32(zonesPayload, z.defId);
        zonesPayload.push_back(z.seed);
        // The quantised height replaces Bloated's float: the default 32768 is written 00 80 and
        // stands for height 0.
        zonesPayload.push_back((uint8_t)z.q);
        zonesPayload.push_back((uint8_t)(z.q >> 8));
        PutU32(zonesPayload, (uint32_t)z.vertices.size());
        for (const auto& v : z.vertices) {
            PutF32(zonesPayload, v.first);
            PutF32(zonesPayload, v.second);
        }
    }
    part = TestMapSubChunk(1, 3, zonesPayload);
    out.insert(out.end(), part.begin(), part.end());
    part = TestMapSubChunk(2, 255, {});
    out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Names a and b give a, NUL, b, NUL, NUL; no models give a single NUL. Repeated names stay
// repeated. The string holds NULs inside, so its length must come from size(), not from a search
// for the terminator.
std::wstring TestZonesData::Deps() const {
    std::wstring out;
    for (const TestZonesDef& d : defs)
        for (const TestZonesLayer& l : d.layers)
            for (const TestZonesModel& m : l.models) {
                out += m.name;
                out += L'\0';
            }
    out += L'\0';
    return out;
}
