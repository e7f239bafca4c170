// Fixture writers for model files and model effects files (see the header).
// Every record is written field by field in the order and width the file
// layouts give; nothing here includes engine/model.
#include "tests/support/testmdlwriter.h"

#include <windows.h>
#include <string.h>

#include <cmath>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"

// ---- little-endian bytes ----------------------------------------------------------------

TestBytes& TestBytes::U8(uint32_t v) {
    b.push_back((uint8_t)v);
    return *this;
}

TestBytes& TestBytes::U16(uint32_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
    return *this;
}

TestBytes& TestBytes::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((uint8_t)(v >> (8 * i)));
    return *this;
}

TestBytes& TestBytes::F32(float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return U32(bits);
}

TestBytes& TestBytes::Raw(const void* data, size_t bytes) {
    const uint8_t* p = (const uint8_t*)data;
    b.insert(b.end(), p, p + bytes);
    return *this;
}

TestBytes& TestBytes::Zeros(size_t bytes) {
    b.insert(b.end(), bytes, 0);
    return *this;
}

TestBytes& TestBytes::WideZ(const std::wstring& text) {
    for (wchar_t c : text)
        U16((uint16_t)c);
    return U16(0);
}

TestBytes& TestBytes::NarrowZ(const std::string& text) {
    Raw(text.data(), text.size());
    return U8(0);
}

void TestBytes::PutU32(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[offset + i] = (uint8_t)(v >> (8 * i));
}

// ---- containers and helpers ---------------------------------------------------------------

std::vector<uint8_t> TestRiffBytes(uint8_t type, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks) {
    TestBytes out;
    out.Raw("ffvo", 4).U8(type);
    for (const auto& chunk : chunks) {
        if (chunk.second.empty())
            continue;
        out.U32(chunk.first).U32((uint32_t)chunk.second.size()).Raw(chunk.second);
    }
    return out.b;
}

long TestMdlChunkOffset(const std::vector<uint8_t>& file, uint32_t id, uint32_t* size) {
    size_t at = 5;
    while (at + 8 <= file.size()) {
        uint32_t chunkId, chunkSize;
        memcpy(&chunkId, &file[at], 4);
        memcpy(&chunkSize, &file[at + 4], 4);
        if (chunkId == id) {
            if (size)
                *size = chunkSize;
            return (long)(at + 8);
        }
        at += 8 + (size_t)chunkSize;
    }
    return -1;
}

std::vector<uint8_t> TestMdlNameList(const std::vector<std::wstring>& names) {
    TestBytes out;
    out.U32((uint32_t)names.size());
    for (const std::wstring& name : names)
        out.WideZ(name);
    return out.b;
}

std::wstring TestMdlArchivePath(unsigned fileId, unsigned stream) {
    std::wstring path;
    path += (wchar_t)((fileId - 1) % 0xFF00 + 0x100);
    path += (wchar_t)((fileId - 1) / 0xFF00 + 0x100);
    if (stream)
        path += (wchar_t)(stream | 0x100);
    return path;
}

bool TestMdlPutArchive(unsigned fileId, unsigned stream, const std::vector<uint8_t>& bytes) {
    unsigned error = 0;
    HFile file = FileOpenInArchive(nullptr, fileId, stream, FILE_OPEN_WRITE, &error);
    if (!file)
        return false;
    FileWrite(file, bytes.data(), (unsigned)bytes.size());
    HandleClose(file);
    return ArchiveFileExists(nullptr, fileId, stream);
}

bool TestMdlPutDisk(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// ---- geometry -----------------------------------------------------------------------------

uint32_t TestMdlGeoset::FormatWord() const {
    if (formatOverride)
        return formatOverride;
    uint32_t word = 0x1;
    if (!groupOfVertex.empty())
        word |= 0x2;
    if (!normals.empty())
        word |= 0x4;
    word |= ((1u << texcoords.size()) - 1) << 4;
    if (!tangents.empty())
        word |= 0x1000;
    if (!bitangents.empty())
        word |= 0x2000;
    return word;
}

TestMdlGeoset TestMdlGeoset::Triangle(uint16_t material) {
    TestMdlGeoset g;
    g.material = material;
    g.indices = {0, 1, 2};
    g.positions.resize(3);
    g.positions[1].v[0] = 1;
    g.positions[2].v[1] = 1;
    g.normals.resize(3);
    for (TestVec3& n : g.normals)
        n.v[2] = -1;
    g.texcoords.push_back({{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}});
    return g;
}

static void PutMesh(TestBytes& out, const TestMdlMesh& mesh, bool withValue) {
    if (withValue)
        out.U32(mesh.value);
    out.U32((uint32_t)mesh.indices.size()).U32((uint32_t)mesh.positions.size());
    for (uint16_t i : mesh.indices)
        out.U16(i);
    for (const TestVec3& p : mesh.positions)
        out.Vec(p.v);
}

static void PutGeoset(TestBytes& out, const TestMdlGeoset& g) {
    uint32_t n0 = (uint32_t)g.indices.size();
    uint32_t n1 = g.lod1.empty() ? n0 : (uint32_t)g.lod1.size();
    uint32_t n2 = g.lod2.empty() ? n1 : (uint32_t)g.lod2.size();
    uint32_t word = g.FormatWord();
    out.U16(g.material).U16(g.flags).U32(n0).U32(n1).U32(n2).U32((uint32_t)g.positions.size()).U32(word)
        .U32((uint32_t)g.groupMatrixCounts.size()).U32((uint32_t)g.groupMatrices.size())
        .U32((uint32_t)g.locked.size());
    for (uint16_t i : g.indices)
        out.U16(i);
    if (n1 != n0)
        for (uint16_t i : g.lod1)
            out.U16(i);
    if (n2 != n1)
        for (uint16_t i : g.lod2)
            out.U16(i);
    // Interleaved in the renderer's part order: position, group, normal,
    // (diffuse is never written), tangent, bitangent, coordinate sets.
    for (size_t v = 0; v < g.positions.size(); ++v) {
        out.Vec(g.positions[v].v);
        if (word & 0x2)
            out.U32(v < g.groupOfVertex.size() ? g.groupOfVertex[v] : 0);
        if (word & 0x4)
            out.Vec(v < g.normals.size() ? g.normals[v].v : TestVec3().v);
        if (word & 0x1000)
            out.Vec(v < g.tangents.size() ? g.tangents[v].v : TestVec3().v);
        if (word & 0x2000)
            out.Vec(v < g.bitangents.size() ? g.bitangents[v].v : TestVec3().v);
        for (unsigned set = 0; set < 8; ++set) {
            if (!(word & (0x10u << set)))
                continue;
            float u = 0, w = 0;
            if (set < g.texcoords.size() && v < g.texcoords[set].size()) {
                u = g.texcoords[set][v].first;
                w = g.texcoords[set][v].second;
            }
            out.F32(u).F32(w);
        }
    }
    for (uint32_t c : g.groupMatrixCounts)
        out.U32(c);
    for (uint32_t m : g.groupMatrices)
        out.U32(m);
    for (const std::vector<uint8_t>& rec : g.locked) {
        std::vector<uint8_t> twelve = rec;
        twelve.resize(12);
        out.Raw(twelve);
    }
}

TestMdlGeoset TestMdlGeoset::Square(float half) {
    TestMdlGeoset g;
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    g.positions.resize(4);
    g.normals.resize(4);
    g.texcoords.push_back({});
    for (unsigned i = 0; i < 4; ++i) {
        g.positions[i].v[0] = corners[i][0];
        g.positions[i].v[1] = corners[i][1];
        g.normals[i].v[2] = -1;
        g.texcoords[0].push_back({i == 1 || i == 2 ? 1.f : 0.f, i >= 2 ? 1.f : 0.f});
    }
    g.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    return g;
}

std::vector<uint8_t> TestMdlGeometry::Chunk() const {
    unsigned L = 0, T = 0, C = 0, X = 0;
    for (const TestMdlLayeredMtl& m : layered)
        L += (unsigned)m.layers.size();
    for (const TestMdlBinaryMtl& m : binary) {
        T += (unsigned)m.textures.size();
        C += (unsigned)m.constants.size();
        X += (unsigned)m.transforms.size();
    }
    unsigned emitters = 0, obstacles = 0;
    for (const TestMdlCloud& c : clouds) {
        emitters += (unsigned)c.emitters.size();
        obstacles += (unsigned)c.obstacles.size();
    }
    uint32_t particleBytes = (uint32_t)(88 * clouds.size() + 80 * emitters + 24 * obstacles + particleTail.size());

    uint32_t sections = flags;
    if (!lights.empty())
        sections |= 0x2;
    if (!lightAnims.empty())
        sections |= 0x40;
    if (hasCloth)
        sections |= 0x20;
    if (!lightnings.empty())
        sections |= 0x80;
    if (!geosets.empty())
        sections |= 0x8;
    if (!collisionMeshes.empty())
        sections |= 0x10;
    if (!secondMeshes.empty() || secondMeshFlag)
        sections |= 0x400;
    if (!streaks.empty() || !streakEmitters.empty())
        sections |= 0x200;
    if (!visibilityActions.empty())
        sections |= 0x100;
    if (!clouds.empty())
        sections |= 0x4;

    TestBytes out;
    // Header: the 48 bytes of the stored form...
    out.U32(version).U32(word4).U32(sections).U32(skeletonSig).U32(visibilitySig).U32(word14);
    out.U8((uint32_t)layered.size()).U8((uint32_t)binary.size()).U16(C).U8(L).U8(T).U16(X);
    out.U32(slotCodes).U32(classFlags).F32(lodError1).F32(lodError2);
    // ... and the counts of the expanded one.
    out.U8((uint32_t)lights.size()).U8((uint32_t)streaks.size()).U8((uint32_t)streakEmitters.size()).U8(0);
    out.U32(clouds.empty() ? 0 : particleBytes).U32((uint32_t)clouds.size()).U32(emitters).U32(obstacles);
    out.U32((uint32_t)geosets.size()).U32((uint32_t)visibilityActions.size());
    out.U16((uint32_t)collisionMeshes.size()).U16((uint32_t)secondMeshes.size());
    out.U16((uint32_t)lightAnims.size()).U16((uint32_t)lightnings.size());

    // 1. Lights, 28 bytes each.
    for (const TestMdlLight& l : lights)
        out.U8(l.kind).U8(l.rgb[0]).U8(l.rgb[1]).U8(l.rgb[2]).F32(l.intensity).F32(l.nearRange)
            .F32(l.farRange).Vec(l.pos);
    // 2. Light animations.
    for (const TestMdlLightAnim& a : lightAnims) {
        out.U32(a.light).U32(a.word4).U32((uint32_t)a.colorTimes.size()).U32((uint32_t)a.intensityTimes.size())
            .U32((uint32_t)a.nearTimes.size()).U32((uint32_t)a.farTimes.size());
        for (float t : a.colorTimes)
            out.F32(t);
        for (size_t i = 0; i < a.colorTimes.size(); ++i) {
            uint32_t rgb = i < a.colors.size() ? a.colors[i] : 0;
            out.U8(rgb >> 16).U8(rgb >> 8).U8(rgb);
        }
        const std::vector<float>* lists[3][2] = {{&a.intensityTimes, &a.intensities},
                                                {&a.nearTimes, &a.nears},
                                                {&a.farTimes, &a.fars}};
        for (auto& pair : lists) {
            for (float t : *pair[0])
                out.F32(t);
            for (size_t i = 0; i < pair[0]->size(); ++i)
                out.F32(i < pair[1]->size() ? (*pair[1])[i] : 0.f);
        }
    }
    // 3. Layered material table.
    if (!layered.empty()) {
        for (const TestMdlLayeredMtl& m : layered)
            out.U8(m.flags).U8(m.sortCode).U32(m.value).U8(m.pixelShader).U8((uint32_t)m.layers.size());
        for (const TestMdlLayeredMtl& m : layered)
            for (const TestMdlLayer& l : m.layers)
                out.U16(l.flags);
        for (const TestMdlLayeredMtl& m : layered)
            for (const TestMdlLayer& l : m.layers)
                out.U8((uint8_t)l.texcoordSource);
        for (const TestMdlLayeredMtl& m : layered)
            for (const TestMdlLayer& l : m.layers)
                out.U32(l.transformKey);
        for (const TestMdlLayeredMtl& m : layered)
            for (const TestMdlLayer& l : m.layers)
                out.U8(l.stageOp);
        for (const TestMdlLayeredMtl& m : layered)
            for (const TestMdlLayer& l : m.layers)
                out.U8(l.texIndex);
        if (slotCodes)
            for (const TestMdlLayeredMtl& m : layered)
                for (const TestMdlLayer& l : m.layers)
                    out.U8(l.slot);
    }
    // 4. Binary material table.
    if (!binary.empty()) {
        for (const TestMdlBinaryMtl& m : binary)
            out.U8(m.flags).U8(m.fileIndex).U32(m.value).U8((uint32_t)m.textures.size())
                .U8((uint32_t)m.constants.size()).U8((uint32_t)m.transforms.size());
        for (const TestMdlBinaryMtl& m : binary)
            for (const TestMdlBinTexture& t : m.textures)
                out.U16(t.flags);
        for (const TestMdlBinaryMtl& m : binary)
            for (const TestMdlBinTexture& t : m.textures)
                out.U8(t.texIndex);
        if (slotCodes)
            for (const TestMdlBinaryMtl& m : binary)
                for (const TestMdlBinTexture& t : m.textures)
                    out.U8(t.slot);
        for (const TestMdlBinaryMtl& m : binary)
            for (const TestMdlBinConst& c : m.constants)
                out.U32(c.kind);
        for (const TestMdlBinaryMtl& m : binary)
            for (const TestMdlBinConst& c : m.constants)
                out.U32(c.second);
        for (const TestMdlBinaryMtl& m : binary)
            for (const TestMdlBinConst& c : m.constants)
                out.NarrowZ(c.name);
        for (const TestMdlBinaryMtl& m : binary)
            for (const auto& x : m.transforms)
                out.U32(x.first).U32(x.second);
    }
    // 5. Cloth.
    if (hasCloth)
        out.U32((uint32_t)clothBytes.size()).U32(clothCount).Raw(clothBytes);
    // 6. Lightnings: records, then all source points, then all end points.
    if (!lightnings.empty()) {
        for (const TestMdlLightning& l : lightnings)
            out.U32(l.flags).U32(l.material).F32(l.rangeMin).F32(l.rangeMax).F32(l.f16).U32(l.word20)
                .F32(l.f24[0]).F32(l.f24[1]).F32(l.f24[2]).F32(l.f24[3])
                .U32((uint32_t)l.sources.size()).U32((uint32_t)l.ends.size());
        for (const TestMdlLightning& l : lightnings)
            for (const TestMdlLightning::Source& s : l.sources)
                out.U32(s.word0).U32(s.kind).F32(s.f8).F32(s.rangeMin).F32(s.rangeMax).U32(s.word20);
        for (const TestMdlLightning& l : lightnings)
            for (const TestMdlLightning::End& e : l.ends)
                out.U32(e.word0).U32(e.kind).F32(e.rangeMin).F32(e.rangeMax);
    }
    // 7. Geosets.
    for (const TestMdlGeoset& g : geosets)
        PutGeoset(out, g);
    // 8. Collision meshes; 9. the second mesh list.
    for (const TestMdlMesh& m : collisionMeshes)
        PutMesh(out, m, false);
    for (const TestMdlMesh& m : secondMeshes)
        PutMesh(out, m, true);
    // 10. Streaks.
    for (const TestMdlStreak& s : streaks)
        out.U32(s.word0).U32(s.word4).I32(s.transform).U32(s.word12);
    for (const TestMdlStreakEmitter& e : streakEmitters)
        out.U32(e.flags).U32(e.streak).Raw(e.middle, 60).U32(e.params[0]).U32(e.params[1]).U32(e.params[2])
            .U32(e.colorKey);
    // 11. Visibility actions.
    for (const auto& list : visibilityActions) {
        out.U32((uint32_t)list.size());
        for (const auto& entry : list)
            out.U32(entry.first).U32(entry.second);
    }
    // 12. Particles: clouds, emitters, then the obstacles as three arrays.
    if (!clouds.empty()) {
        for (const TestMdlCloud& c : clouds) {
            uint32_t ownEmitters = c.emitterCountOverride >= 0 ? (uint32_t)c.emitterCountOverride
                                                               : (uint32_t)c.emitters.size();
            out.U32(c.flags).I32(c.transform).U32(c.material).U32(c.scaleKey).F32(c.scale).U32(c.word20)
                .F32(c.f24).Vec(c.v28).Vec(c.v40).Raw(c.bytes52, 8).U32(c.cellsX).U32(c.cellsY)
                .U32(c.firstCell).U32(c.cellCount).F32(c.fps).U32(ownEmitters).U32((uint32_t)c.obstacles.size());
        }
        for (const TestMdlCloud& c : clouds)
            for (const TestMdlEmitter& e : c.emitters)
                out.U32(e.bone).Vec(e.pos).U32(e.attachment).U32(e.shape).F32(e.f24).Raw(e.params, 52);
        for (const TestMdlCloud& c : clouds)
            for (const TestMdlObstacle& o : c.obstacles)
                out.F32(o.plane[0]).F32(o.plane[1]).F32(o.plane[2]).F32(o.plane[3]);
        for (const TestMdlCloud& c : clouds)
            for (const TestMdlObstacle& o : c.obstacles)
                out.F32(o.drag);
        for (const TestMdlCloud& c : clouds)
            for (const TestMdlObstacle& o : c.obstacles)
                out.U32(o.type);
        out.Raw(particleTail);
    }
    return out.b;
}

// ---- skeleton -----------------------------------------------------------------------------

static void PutTracks(TestBytes& out, const std::vector<TestMdlTrack>& tracks) {
    for (const TestMdlTrack& t : tracks) {
        out.U32(t.word0).U32((uint32_t)t.times.size());
        for (int32_t time : t.times)
            out.I32(time);
        out.Raw(t.values);
    }
}

std::vector<uint8_t> TestMdlSkeleton::Chunk() const {
    uint32_t sections = flags;
    if (!attachments.empty())
        sections |= 0x8;
    if (!bones.empty())
        sections |= 0x10;
    if (!eventTimes.empty())
        sections |= 0x100;
    if (!deformers.empty())
        sections |= 0x4000;
    if (!soundEvents.empty() || !keyedSounds.empty())
        sections |= 0x200;
    if (!colorTracks.empty())
        sections |= 0x40;
    if (!texAnims.empty())
        sections |= 0x20;
    if (!floatTracks.empty())
        sections |= 0x800;
    if (!byteTracks.empty())
        sections |= 0x2000;
    if (!vec4Tracks.empty())
        sections |= 0x1000;
    if (!spawns.empty())
        sections |= 0x8000;
    if (!visTracks.empty())
        sections |= 0x80;
    if (!secondColorTracks.empty())
        sections |= 0x400;

    TestBytes out;
    out.U32(version).U32(word4).U32(sections).U32(skeletonSig).U32(visibilitySig)
        .U32((uint32_t)cylinders.size()).U32((uint32_t)sequences.size()).U32(classFlags).F32(drawDistance)
        .U32(fileKey).F32(fileScale);
    out.U32((uint32_t)bones.size()).U32(boneWord2).U32((uint32_t)attachments.size())
        .U32((uint32_t)visTracks.size()).U16((uint32_t)eventTimes.size()).U16((uint32_t)spawns.size())
        .U32((uint32_t)soundEvents.size()).U32((uint32_t)keyedSounds.size()).U32((uint32_t)texAnims.size())
        .U32(texAnimWord2).U16((uint32_t)colorTracks.size()).U16((uint32_t)deformers.size())
        .U8((uint32_t)secondColorTracks.size()).U8((uint32_t)floatTracks.size())
        .U8((uint32_t)byteTracks.size()).U8((uint32_t)vec4Tracks.size());

    // 1. Bounding cylinders.
    for (const TestMdlCylinder& c : cylinders)
        out.U32(c.slot).F32(c.a).F32(c.b).F32(c.c);
    // 2. Attachment points.
    for (const TestMdlAttachment& a : attachments)
        out.U32(a.key).Vec(a.pos).U32(a.bone).U32(a.visibilityTrack);
    // 3. Bones: the heads, then the key blocks.
    for (size_t i = 0; i < bones.size(); ++i) {
        const TestMdlBone& bone = bones[i];
        uint32_t boneFlags = bone.flags;
        if (!bone.keepFlags) {
            uint32_t own = 0;
            for (const TestMdlAttachment& a : attachments)
                own += a.bone == i;
            boneFlags = (boneFlags & ~0x1F00u) | ((own & 0x1F) << 8);
        }
        out.Vec(bone.pivot).U32(boneFlags);
    }
    for (const TestMdlBone& bone : bones) {
        out.U16((uint32_t)bone.tTimes.size()).U16((uint32_t)bone.rTimes.size()).U16((uint32_t)bone.sTimes.size());
        for (uint32_t t : bone.tTimes)
            out.U32(t);
        for (size_t k = 0; k < bone.tTimes.size(); ++k)
            out.Vec(k < bone.translations.size() ? bone.translations[k].v : TestVec3().v);
        for (uint32_t t : bone.rTimes)
            out.U32(t);
        for (size_t k = 0; k < bone.rTimes.size(); ++k)
            for (size_t j = 0; j < 4; ++j)
                out.F32(4 * k + j < bone.rotations.size() ? bone.rotations[4 * k + j] : (j == 3 ? 1.f : 0.f));
        for (uint32_t t : bone.sTimes)
            out.U32(t);
        for (size_t k = 0; k < bone.sTimes.size(); ++k) {
            TestVec3 one;
            one.v[0] = one.v[1] = one.v[2] = 1;
            out.Vec(k < bone.scales.size() ? bone.scales[k].v : one.v);
        }
    }
    // 4. Visibility tracks.
    for (const TestMdlVisTrack& t : visTracks) {
        out.U32(t.bit).U32((uint32_t)t.times.size()).U32(t.offValue);
        for (int32_t time : t.times)
            out.I32(time);
    }
    // 5. Event marks: times, then kinds.
    for (uint32_t t : eventTimes)
        out.U32(t);
    for (size_t i = 0; i < eventTimes.size(); ++i)
        out.U8(i < eventKinds.size() ? eventKinds[i] : 0);
    // 6. Sequences, 23 bytes.
    for (const TestMdlSequence& s : sequences)
        out.U8(s.lineage).U32(s.id).I32(s.start).I32(s.end).U8(s.firstEvent).U8(s.endEvent).I32(s.loopStart)
            .F32(s.value);
    // 7. Deformers.
    for (const TestMdlDeformer& d : deformers) {
        out.U32(d.word0).U32(d.sequenceId).U32(d.subKey).U32((uint32_t)d.bones.size());
        for (uint32_t b : d.bones)
            out.U32(b);
    }
    // 8. Sound events: sequence indexes, records of 18 bytes, keyed sounds.
    for (const TestMdlSoundEvent& e : soundEvents)
        out.U32(e.sequenceIndex);
    for (const TestMdlSoundEvent& e : soundEvents)
        out.I32(e.time).U32(e.sound).F32(e.volume).U16((uint16_t)e.x).U16((uint16_t)e.y).U16((uint16_t)e.z);
    for (const TestMdlKeyedSound& k : keyedSounds)
        out.U32(k.sound).U32(k.word).U32(k.key);
    // 9. Texture animations: heads, then the key blocks.
    for (const TestMdlTexAnim& a : texAnims)
        out.Vec(a.base).U32(a.flags).U32(a.word);
    for (const TestMdlTexAnim& a : texAnims) {
        out.U16((uint32_t)a.tTimes.size()).U16((uint32_t)a.sTimes.size());
        for (uint32_t t : a.tTimes)
            out.U32(t);
        for (size_t k = 0; k < a.tTimes.size(); ++k)
            out.Vec(k < a.tValues.size() ? a.tValues[k].v : TestVec3().v);
        for (uint32_t t : a.sTimes)
            out.U32(t);
        for (size_t k = 0; k < a.sTimes.size(); ++k)
            out.Vec(k < a.sValues.size() ? a.sValues[k].v : TestVec3().v);
    }
    // 10.-14. Tracks.
    PutTracks(out, colorTracks);
    PutTracks(out, secondColorTracks);
    PutTracks(out, floatTracks);
    PutTracks(out, byteTracks);
    PutTracks(out, vec4Tracks);
    // 15. Spawn events: times, then {kind, index} pairs.
    for (const TestMdlSpawn& s : spawns)
        out.I32(s.time);
    for (const TestMdlSpawn& s : spawns)
        out.U32(s.kind).U32(s.index);
    return out.b;
}

// ---- whole files ---------------------------------------------------------------------------

static void AddChunk(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks, const TestMdlFile& file,
                     uint32_t id, std::vector<uint8_t> bytes) {
    auto raw = file.rawChunks.find(id);
    if (raw != file.rawChunks.end())
        bytes = raw->second;
    auto extra = file.extra.find(id);
    if (extra != file.extra.end())
        bytes.insert(bytes.end(), extra->second.begin(), extra->second.end());
    chunks.push_back({id, bytes});
}

static void AddRemainingRaw(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks,
                            const TestMdlFile& file, bool collision) {
    for (const auto& raw : file.rawChunks) {
        bool isCollision = raw.first == 4004 || raw.first == 4007 || raw.first == 4011 || raw.first == 4012;
        if (isCollision != collision)
            continue;
        bool present = false;
        for (const auto& chunk : chunks)
            present |= chunk.first == raw.first;
        if (!present)
            chunks.push_back({raw.first, raw.second});
    }
}

std::vector<uint8_t> TestMdlFile::Bytes() const {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    if (hasGeometry)
        AddChunk(chunks, *this, 4000, geometry.Chunk());
    if (hasSkeleton)
        AddChunk(chunks, *this, 4001, skeleton.Chunk());
    AddChunk(chunks, *this, 4005, textures.empty() ? std::vector<uint8_t>() : TestMdlNameList(textures));
    AddChunk(chunks, *this, 4006, sounds.empty() ? std::vector<uint8_t>() : TestMdlNameList(sounds));
    AddChunk(chunks, *this, 4013, materials.empty() ? std::vector<uint8_t>() : TestMdlNameList(materials));
    AddChunk(chunks, *this, 4014, spawnFiles.empty() ? std::vector<uint8_t>() : TestMdlNameList(spawnFiles));
    AddChunk(chunks, *this, 4008, lineage.empty() ? std::vector<uint8_t>() : TestMdlNameList(lineage));
    std::vector<uint8_t> payload;
    if (!payload4009.empty()) {
        TestBytes p;
        p.U32(1).Raw(payload4009);
        payload = p.b;
    }
    AddChunk(chunks, *this, 4009, payload);
    AddRemainingRaw(chunks, *this, false);
    return TestRiffBytes(type, chunks);
}

std::vector<uint8_t> TestMdlFile::CollisionBytes() const {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    TestBytes flags;
    flags.U32(1).U32(hasGeometry ? geometry.classFlags : 0).U32(hasSkeleton ? skeleton.classFlags : 0);
    AddChunk(chunks, *this, 4012, flags.b);
    TestBytes records;
    if (hasCollisionRecords) {
        records.U32(2).U32((uint32_t)collisionRecords.size());
        for (const std::vector<uint8_t>& r : collisionRecords) {
            std::vector<uint8_t> sixteen = r;
            sixteen.resize(16);
            records.Raw(sixteen);
        }
    }
    AddChunk(chunks, *this, 4004, records.b);
    TestBytes cylinders;
    if (hasSkeleton && !skeleton.cylinders.empty()) {
        cylinders.U32(1).U32((uint32_t)skeleton.cylinders.size());
        for (const TestMdlCylinder& c : skeleton.cylinders)
            cylinders.U32(c.slot).F32(c.a).F32(c.b).F32(c.c);
    }
    AddChunk(chunks, *this, 4007, cylinders.b);
    TestBytes planes;
    if (!planeSets.empty()) {
        planes.U32(1).U32((uint32_t)planeSets.size());
        for (const auto& set : planeSets) {
            planes.U32(set.first).U32((uint32_t)set.second.size());
            for (const std::vector<uint8_t>& plane : set.second) {
                std::vector<uint8_t> sixteen = plane;
                sixteen.resize(16);
                planes.Raw(sixteen);
            }
        }
    }
    AddChunk(chunks, *this, 4011, planes.b);
    AddRemainingRaw(chunks, *this, true);
    return TestRiffBytes(2, chunks);
}

std::vector<uint8_t> TestMdlFile::StoredBytes() const {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    auto versioned = [&](uint32_t id, const std::vector<std::wstring>& names) {
        if (names.empty())
            return;
        TestBytes b;
        b.U32(1).Raw(TestMdlNameList(names));
        chunks.push_back({id, b.b});
    };
    versioned(3003, textures);
    versioned(3004, sounds);
    versioned(3008, materials);
    versioned(3009, spawnFiles);
    if (!payload4009.empty()) {
        TestBytes b;
        b.U32(1).Raw(payload4009);
        chunks.push_back({3006, b.b});
    }
    if (hasCollisionRecords) {
        TestBytes b;
        b.U32(2).U32((uint32_t)collisionRecords.size());
        for (std::vector<uint8_t> r : collisionRecords) {
            r.resize(16);
            b.Raw(r);
        }
        chunks.push_back({3002, b.b});
    }
    if (!planeSets.empty()) {
        TestBytes b;
        b.U32(1).U32((uint32_t)planeSets.size());
        for (const auto& set : planeSets) {
            b.U32(set.first).U32((uint32_t)set.second.size());
            for (std::vector<uint8_t> plane : set.second) {
                plane.resize(16);
                b.Raw(plane);
            }
        }
        chunks.push_back({3007, b.b});
    }
    if (hasGeometry)
        chunks.push_back({3000, TestMdlStoredGeometry(geometry)});
    for (const auto& raw : rawChunks) {
        if (raw.first >= 4000)
            continue;
        bool replaced = false;
        for (auto& chunk : chunks)
            if (chunk.first == raw.first) {
                chunk.second = raw.second;
                replaced = true;
            }
        if (!replaced)
            chunks.push_back({raw.first, raw.second});
    }
    return TestRiffBytes(type, chunks);
}

std::vector<uint8_t> TestMdlDeltaDeltaTimes(const std::vector<uint32_t>& times) {
    std::vector<uint8_t> out;
    uint32_t last = 0, beforeLast = 0;
    for (uint32_t t : times) {
        uint32_t guess = last + (last - beforeLast);
        // Byte 0: more, add, 6 bits; bytes 1-3: more, 7 bits; byte 4: 5 bits.
        bool add = (uint32_t)(t - guess) < 0x80000000u;
        uint32_t magnitude = add ? t - guess : guess - t;
        uint8_t first = (uint8_t)(magnitude & 0x3F) | (add ? 0x40 : 0);
        magnitude >>= 6;
        out.push_back(first);
        for (unsigned level = 0; magnitude; ++level) {
            out.back() |= 0x80;
            out.push_back((uint8_t)(level < 3 ? magnitude & 0x7F : magnitude));
            magnitude = level < 3 ? magnitude >> 7 : 0;
        }
        beforeLast = last;
        last = t;
    }
    return out;
}

std::vector<uint8_t> TestMdlSignedDelta(uint16_t value, uint16_t previous) {
    uint16_t up = (uint16_t)(value - previous);
    bool subtract = up > 0x8000;
    unsigned magnitude = subtract ? (uint16_t)(previous - value) : up;
    std::vector<uint8_t> out = {(uint8_t)((magnitude & 0x3F) | (subtract ? 0x40 : 0))};
    if (magnitude >> 6) {
        out[0] |= 0x80;
        out.push_back((uint8_t)((magnitude >> 6) & 0x7F));
        if (magnitude >> 13) {
            out[1] |= 0x80;
            out.push_back((uint8_t)(magnitude >> 13));
        }
    }
    return out;
}

std::vector<uint8_t> TestMdlStoredBone::Bytes() const {
    TestBytes b;
    b.Vec(pivot).U32(flags).U16((uint32_t)tTimes.size()).U16((uint32_t)rTimes.size()).U16((uint32_t)sTimes.size());
    b.Raw(TestMdlDeltaDeltaTimes(tTimes));
    for (const TestVec3& v : translations)
        b.Vec(v.v);
    b.Raw(TestMdlDeltaDeltaTimes(rTimes));
    uint16_t previous[3] = {0, 0, 0};
    for (size_t i = 0; i < rCodes.size(); ++i) {
        b.Raw(TestMdlSignedDelta(rCodes[i], previous[i % 3]));
        previous[i % 3] = rCodes[i];
    }
    b.Raw(TestMdlDeltaDeltaTimes(sTimes));
    for (const TestVec3& v : scales)
        b.Vec(v.v);
    return b.b;
}

static void PutStoredTracks(TestBytes& out, const std::vector<TestMdlTrack>& tracks) {
    out.U32((uint32_t)tracks.size());
    PutTracks(out, tracks);
}

std::vector<uint8_t> TestMdlStoredSkeleton::Chunk() const {
    const TestMdlSkeleton& k = skeleton;
    // The expanded writer settles the section bits and the bone flags.
    const std::vector<uint8_t> expanded = k.Chunk();
    auto word = [&](size_t at) {
        return (uint32_t)expanded[at] | ((uint32_t)expanded[at + 1] << 8) | ((uint32_t)expanded[at + 2] << 16) |
               ((uint32_t)expanded[at + 3] << 24);
    };
    const uint32_t sections = word(8);
    TestBytes out;
    out.Raw(expanded.data(), 44);
    for (const TestMdlCylinder& c : k.cylinders)
        out.U32(c.slot).F32(c.a).F32(c.b).F32(c.c);
    if (sections & 0x8) {
        out.U32((uint32_t)k.attachments.size());
        for (const TestMdlAttachment& a : k.attachments)
            out.U32(a.key).Vec(a.pos).U32(a.bone).U32(a.visibilityTrack);
    }
    if (sections & 0x10) {
        out.U32((uint32_t)k.bones.size()).U32(k.boneWord2);
        const size_t heads = 88 + 16 * k.cylinders.size() + 24 * k.attachments.size();
        for (size_t i = 0; i < k.bones.size(); ++i) {
            const TestMdlBone& b = k.bones[i];
            TestMdlStoredBone stored;
            memcpy(stored.pivot, b.pivot, sizeof(stored.pivot));
            stored.flags = word(heads + 16 * i + 12);
            stored.tTimes = b.tTimes;
            stored.translations = b.translations;
            stored.translations.resize(b.tTimes.size());
            stored.rTimes = b.rTimes;
            if (i < rotationCodes.size())
                stored.rCodes = rotationCodes[i];
            stored.rCodes.resize(3 * b.rTimes.size(), 32768);
            stored.sTimes = b.sTimes;
            stored.scales = b.scales;
            TestVec3 one;
            one.v[0] = one.v[1] = one.v[2] = 1;
            stored.scales.resize(b.sTimes.size(), one);
            out.Raw(stored.Bytes());
        }
    }
    if (sections & 0x100) {
        out.U32((uint32_t)k.eventTimes.size());
        for (uint32_t t : k.eventTimes)
            out.U32(t);
        for (size_t i = 0; i < k.eventTimes.size(); ++i)
            out.U8(i < k.eventKinds.size() ? k.eventKinds[i] : 0);
    }
    for (const TestMdlSequence& q : k.sequences)
        out.U32(q.id).I32(q.start).I32(q.end).U8(q.firstEvent).U8(q.endEvent).F32(q.value).I32(q.loopStart);
    if (sections & 0x4000) {
        out.U32((uint32_t)k.deformers.size());
        for (const TestMdlDeformer& d : k.deformers) {
            out.U32(d.word0).U32(d.sequenceId).U32(d.subKey).U32((uint32_t)d.bones.size());
            for (uint32_t b : d.bones)
                out.U32(b);
        }
    }
    if (sections & 0x200) {
        out.U32((uint32_t)k.soundEvents.size() | (wideSoundEvents ? 0x10000u : 0)).U32((uint32_t)k.keyedSounds.size());
        for (const TestMdlSoundEvent& e : k.soundEvents) {
            uint32_t id = 0xD3BDF2C9u, sub = 0;
            if (e.sequenceIndex < k.sequences.size()) {
                id = k.sequences[e.sequenceIndex].id;
                for (size_t i = 0; i < e.sequenceIndex; ++i)
                    sub += k.sequences[i].id == id;
            }
            out.I32(e.time).U32(id);
            if (wideSoundEvents)
                out.U16(sub);
            else
                out.U8(sub);
            out.U8(e.sound).F32(e.volume).U16((uint16_t)e.x).U16((uint16_t)e.y).U16((uint16_t)e.z);
        }
        for (const TestMdlKeyedSound& ks : k.keyedSounds)
            out.U32(ks.sound).U32(ks.word).U32(ks.key);
    }
    if (sections & 0x40)
        PutStoredTracks(out, k.colorTracks);
    if (sections & 0x20) {
        out.U32((uint32_t)k.texAnims.size()).U32(k.texAnimWord2);
        for (const TestMdlTexAnim& a : k.texAnims) {
            out.Vec(a.base).U32(a.flags).U32(a.word).U16((uint32_t)a.tTimes.size()).U16((uint32_t)a.sTimes.size());
            out.Raw(TestMdlDeltaDeltaTimes(a.tTimes));
            for (size_t i = 0; i < a.tTimes.size(); ++i)
                out.Vec(i < a.tValues.size() ? a.tValues[i].v : TestVec3().v);
            out.Raw(TestMdlDeltaDeltaTimes(a.sTimes));
            for (size_t i = 0; i < a.sTimes.size(); ++i)
                out.Vec(i < a.sValues.size() ? a.sValues[i].v : TestVec3().v);
        }
    }
    if (sections & 0x800)
        PutStoredTracks(out, k.floatTracks);
    if (sections & 0x2000)
        PutStoredTracks(out, k.byteTracks);
    if (sections & 0x1000)
        PutStoredTracks(out, k.vec4Tracks);
    if (sections & 0x8000) {
        out.U32((uint32_t)k.spawns.size());
        for (const TestMdlSpawn& sp : k.spawns)
            out.I32(sp.time);
        for (const TestMdlSpawn& sp : k.spawns)
            out.U8(sp.kind);
        for (const TestMdlSpawn& sp : k.spawns)
            out.U8(sp.index);
    }
    if (sections & 0x80) {
        out.U32((uint32_t)k.visTracks.size());
        for (const TestMdlVisTrack& t : k.visTracks) {
            out.U32(t.bit).U32((uint32_t)t.times.size()).U32(t.offValue);
            for (int32_t time : t.times)
                out.I32(time);
        }
    }
    if (sections & 0x400)
        PutStoredTracks(out, k.secondColorTracks);
    return out.b;
}

uint32_t TestMdlFailureChecksum(const std::vector<uint8_t>& bytes) {
    uint32_t h = 0xA20B56F5u;
    for (uint8_t c : bytes)
        h = (h ^ ((uint32_t)c ^ ((uint32_t)c << 2))) << 1;
    return h;
}

TestMdlFile TestMdlFile::Sample() {
    TestMdlFile f;
    f.textures = {TestMdlArchivePath(0x2001)};
    f.sounds = {TestMdlArchivePath(0x2002)};
    f.spawnFiles = {TestMdlArchivePath(0x2003)};

    TestMdlGeometry& g = f.geometry;
    TestMdlLayeredMtl mtl;
    mtl.sortCode = 1;
    TestMdlLayer layer;
    layer.flags = 0x1 | 0x4;
    layer.stageOp = 1;
    mtl.layers.push_back(layer);
    g.layered.push_back(mtl);
    g.geosets.push_back(TestMdlGeoset::Triangle(0));
    TestMdlLight light;
    light.kind = 2;
    light.farRange = 100;
    g.lights.push_back(light);
    TestMdlCloud cloud;
    cloud.emitters.push_back(TestMdlEmitter());
    g.clouds.push_back(cloud);

    TestMdlSkeleton& s = f.skeleton;
    s.cylinders = {{0, 36, 72, 0}, {1, 20, 40, 0}, {2, 10, 20, 0}};
    s.bones.resize(2);
    s.bones[1].flags = 0x1;     // pops one level: a sibling of bone 0
    s.bones[0].tTimes = {0, 100000};
    s.bones[0].translations.resize(2);
    s.bones[0].translations[1].v[2] = -10;
    s.bones[0].rTimes = {0};
    s.bones[0].rotations = {0, 0, 0, 1};
    TestMdlAttachment attach;
    attach.key = 7;
    attach.bone = 0;
    s.attachments.push_back(attach);
    s.eventTimes = {50000};
    s.eventKinds = {1};
    TestMdlSequence idle;
    idle.id = 1;
    idle.firstEvent = 0;
    idle.endEvent = 1;
    TestMdlSequence walk;
    walk.id = 2;
    walk.start = 100000;
    walk.end = 200000;
    walk.firstEvent = walk.endEvent = 1;
    s.sequences = {idle, walk};
    TestMdlSoundEvent sound;
    sound.time = 10000;
    s.soundEvents.push_back(sound);
    TestMdlSpawn spawn;
    spawn.time = 20000;
    s.spawns.push_back(spawn);
    TestMdlVisTrack vis;
    vis.times = {0, 50000};
    s.visTracks.push_back(vis);
    return f;
}

// ---- model effects files -------------------------------------------------------------------

namespace {

// Lays out a file whose words hold offsets relative to their own position:
// Rel() writes a placeholder and remembers which label it points at; Mark()
// places a label; Finish() resolves them.
struct RelWriter {
    TestBytes out;
    std::map<std::string, size_t> labels;
    std::vector<std::pair<size_t, std::string>> fixups;

    void Mark(const std::string& label) { labels[label] = out.Size(); }
    void Rel(const std::string& label) {
        fixups.push_back({out.Size(), label});
        out.U32(0);
    }
    void RelAt(size_t at, const std::string& label) { fixups.push_back({at, label}); }
    void Finish() {
        for (const auto& fix : fixups) {
            auto found = labels.find(fix.second);
            size_t target = found == labels.end() ? 0 : found->second;
            out.PutU32(fix.first, (uint32_t)(int32_t)((long long)target - (long long)fix.first));
        }
    }
};

}  // namespace

std::vector<uint8_t> TestZmetFile::Bytes() const {
    RelWriter w;
    const bool ids = (flags & 1) != 0;
    const size_t N = ids ? materialIds.size() : materialNames.size();
    const size_t E = effects.size();
    const size_t texCount = ids ? textureIds.size() : textureNames.size();

    // Header.
    w.out.Raw("ZMET", 4).U32(version).U32(0).U32(flags).U32((uint32_t)E);
    w.Rel("keys");
    w.out.U32(0);
    w.Rel("layered");
    w.out.U32((uint32_t)N);
    w.Rel("materials");
    w.Rel("blocks");
    w.out.U32(0);
    w.Rel("constNames");
    w.out.U32((uint32_t)texCount);
    w.Rel("textures");
    w.out.U32((uint32_t)colors.size());
    w.Rel("colors");
    w.out.U32(0);
    w.Rel("constValues");

    // Keys and the layered effect table.
    w.Mark("keys");
    for (const TestZmetEffect& e : effects)
        w.out.U32(e.key);
    w.Mark("layered");
    for (size_t i = 0; i < E; ++i)
        w.Rel("rec" + std::to_string(i));
    // Effect records and their five arrays.
    for (size_t i = 0; i < E; ++i) {
        const TestZmetEffect& e = effects[i];
        std::string rec = "rec" + std::to_string(i);
        std::string arrays = (shareLayerArrays && i == 1) ? "rec0" : rec;
        w.Mark(rec);
        w.out.U32(e.flags).U32((uint32_t)e.layers.size());
        for (const char* part : {".stage", ".type", ".index", ".flags", ".texcoord"})
            w.Rel(arrays + part);
        if (shareLayerArrays && i == 1)
            continue;
        w.Mark(rec + ".stage");
        for (const TestZmetLayer& l : e.layers)
            w.out.U32(l.stage);
        w.Mark(rec + ".type");
        for (const TestZmetLayer& l : e.layers)
            w.out.U32(l.texType);
        w.Mark(rec + ".index");
        for (const TestZmetLayer& l : e.layers)
            w.out.U32(l.texIndex);
        w.Mark(rec + ".flags");
        for (const TestZmetLayer& l : e.layers)
            w.out.U32(l.flags);
        w.Mark(rec + ".texcoord");
        for (const TestZmetLayer& l : e.layers)
            w.out.I32(l.texcoord);
    }
    // Material list.
    w.Mark("materials");
    for (size_t m = 0; m < N; ++m) {
        if (ids)
            w.out.U32(materialIds[m]);
        else
            w.Rel("matName" + std::to_string(m));
    }
    // Per-key blocks of N binary effect entries (32 bytes each), then the
    // arrays of every entry.
    w.Mark("blocks");
    for (size_t i = 0; i < E; ++i)
        w.Rel("block" + std::to_string(i));
    std::vector<std::pair<std::string, const TestZmetEntry*>> entryArrays;
    static const TestZmetEntry empty;
    for (size_t i = 0; i < E; ++i) {
        w.Mark("block" + std::to_string(i));
        for (size_t m = 0; m < N; ++m) {
            const TestZmetEntry& entry = m < effects[i].entries.size() ? effects[i].entries[m] : empty;
            std::string name = "entry" + std::to_string(i) + "_" + std::to_string(m);
            if (ids)
                w.out.U32(entry.materialId);
            else
                w.Rel(name + ".name");
            w.out.U32((uint32_t)entry.textures.size());
            w.Rel(name + ".texKinds");
            w.Rel(name + ".texIndices");
            w.out.U32((uint32_t)entry.constants.size());
            w.Rel(name + ".constNames");
            w.Rel(name + ".constKinds");
            w.Rel(name + ".constValues");
            entryArrays.push_back({name, &entry});
        }
    }
    for (const auto& pair : entryArrays) {
        const std::string& name = pair.first;
        const TestZmetEntry& entry = *pair.second;
        w.Mark(name + ".texKinds");
        for (const auto& t : entry.textures)
            w.out.U32(t.first);
        w.Mark(name + ".texIndices");
        for (const auto& t : entry.textures)
            w.out.U32(t.second);
        w.Mark(name + ".constNames");
        for (const TestZmetEntry::Const& c : entry.constants)
            w.out.U32(c.nameIndex);
        w.Mark(name + ".constKinds");
        for (const TestZmetEntry::Const& c : entry.constants)
            w.out.U32(c.kind);
        w.Mark(name + ".constValues");
        for (const TestZmetEntry::Const& c : entry.constants)
            w.out.U32(c.value);
    }
    // Constant names, textures, colours, constant values.
    w.Mark("constNames");
    for (size_t i = 0; i < constNames.size(); ++i)
        w.Rel("constName" + std::to_string(i));
    w.Mark("textures");
    for (size_t i = 0; i < texCount; ++i) {
        if (ids)
            w.out.U32(textureIds[i]);
        else
            w.Rel("texName" + std::to_string(i));
    }
    w.Mark("colors");
    for (uint32_t c : colors)
        w.out.U32(c);
    w.Mark("constValues");
    for (const std::vector<float>& v : constValues)
        for (size_t j = 0; j < 4; ++j)
            w.out.F32(j < v.size() ? v[j] : 0.f);
    // Strings.
    for (size_t i = 0; i < constNames.size(); ++i) {
        w.Mark("constName" + std::to_string(i));
        w.out.NarrowZ(constNames[i]);
    }
    if (!ids) {
        for (size_t m = 0; m < N; ++m) {
            w.Mark("matName" + std::to_string(m));
            w.out.WideZ(materialNames[m]);
        }
        for (size_t i = 0; i < texCount; ++i) {
            w.Mark("texName" + std::to_string(i));
            w.out.WideZ(textureNames[i]);
        }
        for (const auto& pair : entryArrays) {
            w.Mark(pair.first + ".name");
            w.out.WideZ(pair.second->materialName);
        }
    }
    w.Finish();
    // The size word: the bytes after the signature, below the file length
    // as a reader requires.
    w.out.PutU32(8, sizeOverride >= 0 ? (uint32_t)sizeOverride : (uint32_t)(w.out.Size() - 4));
    return w.out.b;
}

TestZmetFile TestZmetFile::Sample() {
    TestZmetFile f;
    f.flags = 1;
    f.materialIds = {0x3001, 0x3002};
    f.textureIds = {0x3101};
    f.colors = {0xFF00FF00};
    f.constNames = {"glow"};
    f.constValues = {{1, 0.5f, 0.25f, 1}};
    TestZmetEffect e;
    e.key = 3;
    e.flags = 1;
    TestZmetLayer colour;
    colour.stage = 1;
    colour.texType = 0;
    colour.texIndex = 0;
    colour.flags = 0x1 | 0x4;
    colour.texcoord = -1;
    TestZmetLayer texture;
    texture.stage = 12;
    texture.texType = 1;
    texture.texIndex = 0;
    texture.flags = 0x2 | 0x8;
    texture.texcoord = 0;
    TestZmetLayer none;
    none.stage = 13;
    none.texType = 2;
    none.texcoord = -3;
    e.layers = {colour, texture, none};
    TestZmetEntry entry;
    entry.materialId = 0x3201;
    entry.textures = {{1, 0}, {2, 0}};
    TestZmetEntry::Const glow;
    glow.nameIndex = 0;
    glow.kind = 3;
    glow.value = 0;
    TestZmetEntry::Const animated;
    animated.kind = 4;
    animated.value = 1;
    entry.constants = {glow, animated};
    e.entries = {entry, TestZmetEntry()};
    f.effects.push_back(e);
    return f;
}

// ---- stored cloth records ----

std::vector<uint8_t> TestMdlStoredCloth::Bytes() const {
    TestBytes o;
    uint32_t vertexCount = vertexCountOverride >= 0 ? (uint32_t)vertexCountOverride : (uint32_t)positions.size();
    uint32_t indexCount = indexCountOverride >= 0 ? (uint32_t)indexCountOverride : (uint32_t)indices.size();
    o.U32((uint32_t)groupCounts.size()).U32((uint32_t)matrixNumbers.size()).U32(material).U8(flags).F32(weight);
    o.U8(rigidness).U8(bend).U8(texSets).U16(vertexCount).U32(indexCount).U16(lockCount);
    o.U8((uint32_t)shapes.size()).U16((uint32_t)softLocks.size());
    for (uint32_t c : groupCounts)
        o.U32(c);
    for (uint32_t m : matrixNumbers)
        o.U32(m);
    size_t groups = (flags & 0x40) ? positions.size() : lockCount;
    for (size_t g = 0; g < groups; ++g)
        o.U32(g < vertexGroups.size() ? vertexGroups[g] : 0);
    for (size_t k = 0; k < positions.size(); ++k) {
        o.Vec(positions[k].v);
        for (unsigned s = 0; s < texSets; ++s)
            o.F32((float)k).F32((float)k + 0.5f);
    }
    for (uint16_t i : indices)
        o.U16(i);
    for (const Shape& s : shapes)
        o.U32(s.matrix).U32(s.type).Vec(s.point).Vec(s.dir).F32(s.radius);
    for (const SoftLock& s : softLocks)
        o.U16(s.vertex).U8(s.weight);
    return o.b;
}

// ---- stored geometry ----

static const double kUnitX = 1.0 / 32768.0 + 1.0 / 2147483648.0;     // 2^-15 + 2^-31
static const double kUnitY = 1.0 / 16384.0 + 1.0 / 536870912.0;      // 2^-14 + 2^-29
static const double kTexFrac = 1.0 / 65536.0 + 1.0 / 4294967296.0;   // 2^-16 + 2^-32

void TestMdlPackUnitVector(const float v[3], uint16_t* x, uint16_t* y) {
    auto code = [](double value, double scale, double maximum) {
        double c = std::floor((value + 1.0) / scale + 0.5);
        return c < 0 ? 0.0 : c > maximum ? maximum : c;
    };
    *x = (uint16_t)code(v[0], kUnitX, 65535);
    *y = (uint16_t)((uint16_t)code(v[1], kUnitY, 32767) | (v[2] < 0 ? 0x8000 : 0));
}

void TestMdlUnpackUnitVector(uint16_t x, uint16_t y, float out[3]) {
    float fx = (float)(x * kUnitX - 1.0);
    float fy = (float)((y & 0x7FFF) * kUnitY - 1.0);
    float sum = (float)((double)fx * fx + (double)fy * fy);
    float z = (float)std::sqrt(1.0 - (sum < 1.0f ? sum : 1.0f));
    out[0] = fx;
    out[1] = fy;
    out[2] = (y & 0x8000) ? -z : z;
}

void TestMdlTexCoordParts(float u, int16_t* whole, uint16_t* frac) {
    double w = std::floor((double)u);
    double f = std::floor(((double)u - w) / kTexFrac + 0.5);
    if (f > 65535) {
        w += 1;
        f = 0;
    }
    *whole = (int16_t)w;
    *frac = (uint16_t)f;
}

float TestMdlTexCoordFromParts(int16_t whole, uint16_t frac) {
    return (float)(whole + frac * kTexFrac);
}

namespace {

uint32_t StoredGeosetFlags(const TestMdlGeoset& g) {
    return g.storedLevelFlags | ((g.flags & 1) ? 0x20u : 0u) | (g.tangents.empty() ? 0u : 0x8u) |
           (g.bitangents.empty() ? 0u : 0x10u);
}

void PutPackedVectors(TestBytes& out, const std::vector<TestVec3>& vectors) {
    for (const TestVec3& v : vectors) {
        uint16_t x, y;
        TestMdlPackUnitVector(v.v, &x, &y);
        out.U16(x).U16(y);
    }
}

// Integer parts of one axis, run-length coded over the set-major list.
void Runs(const std::vector<int16_t>& parts, std::vector<uint16_t>* lengths, std::vector<int16_t>* values) {
    for (int16_t p : parts) {
        if (values->empty() || values->back() != p || lengths->back() == 0xFFFF) {
            values->push_back(p);
            lengths->push_back(0);
        }
        ++lengths->back();
    }
}

void PutStoredGeoset(TestBytes& out, const TestMdlGeoset& g) {
    const size_t V = g.positions.size(), U = g.texcoords.size();
    out.U32(StoredGeosetFlags(g)).U16(g.material).U16(0).U32((uint32_t)g.indices.size()).U32((uint32_t)V)
        .U32((uint32_t)U).U32((uint32_t)g.groupMatrixCounts.size()).U32((uint32_t)g.groupMatrices.size())
        .U32((uint32_t)g.locked.size());
    for (uint16_t i : g.indices)
        out.U16(i);
    for (const TestVec3& p : g.positions)
        out.Vec(p.v);
    PutPackedVectors(out, g.normals);
    PutPackedVectors(out, g.tangents);
    PutPackedVectors(out, g.bitangents);
    std::vector<int16_t> uWhole, vWhole;
    std::vector<uint16_t> fracs;
    for (size_t s = 0; s < U; ++s)
        for (size_t v = 0; v < V; ++v) {
            std::pair<float, float> uv = v < g.texcoords[s].size() ? g.texcoords[s][v] : std::make_pair(0.f, 0.f);
            int16_t wu, wv;
            uint16_t fu, fv;
            TestMdlTexCoordParts(uv.first, &wu, &fu);
            TestMdlTexCoordParts(uv.second, &wv, &fv);
            uWhole.push_back(wu);
            vWhole.push_back(wv);
            fracs.push_back(fu);
            fracs.push_back(fv);
        }
    std::vector<uint16_t> uLengths, vLengths;
    std::vector<int16_t> uValues, vValues;
    Runs(uWhole, &uLengths, &uValues);
    Runs(vWhole, &vLengths, &vValues);
    out.U16((uint32_t)uLengths.size()).U16((uint32_t)vLengths.size());
    for (uint16_t n : uLengths)
        out.U16(n);
    for (uint16_t n : vLengths)
        out.U16(n);
    for (int16_t w : uValues)
        out.U16((uint16_t)w);
    for (int16_t w : vValues)
        out.U16((uint16_t)w);
    for (uint16_t f : fracs)
        out.U16(f);
    // Vertices per group: from the group index of every vertex (sorted by
    // group), or all of them in the one group.
    std::vector<uint32_t> perGroup(g.groupMatrixCounts.size(), 0);
    if (g.groupOfVertex.empty() && !perGroup.empty())
        perGroup[0] = (uint32_t)V;
    for (uint32_t group : g.groupOfVertex)
        if (group < perGroup.size())
            ++perGroup[group];
    for (uint32_t n : perGroup)
        out.U16(n);
    for (uint32_t c : g.groupMatrixCounts)
        out.U8(c);
    for (uint32_t m : g.groupMatrices)
        out.U8(m);
    for (const std::vector<uint8_t>& rec : g.locked) {
        std::vector<uint8_t> twelve = rec;
        twelve.resize(12);
        out.Raw(twelve);
    }
}

} // namespace

std::vector<uint8_t> TestMdlStoredGeometry(const TestMdlGeometry& geometry) {
    // The header is the first 48 bytes of the expanded form, and so are the
    // section flags the expanded writer derives.
    std::vector<uint8_t> expanded = geometry.Chunk();
    const uint8_t* h = expanded.data();
    auto u8 = [&](size_t at) { return (uint32_t)h[at]; };
    auto u16 = [&](size_t at) { return (uint32_t)(h[at] | (h[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    const uint32_t sections = u32(0x08);

    TestBytes out;
    out.Raw(h, 48);
    const TestMdlGeometry& g = geometry;
    // Sections whose stored bytes equal the expanded ones, found by size in
    // the expanded chunk: lights, light animations, both material tables.
    size_t at = 84;
    auto copyNext = [&](size_t bytes) {
        out.Raw(h + at, bytes);
        at += bytes;
    };
    if (sections & 0x2) {
        out.U32(u8(0x30));
        copyNext(28 * g.lights.size());
    }
    if (sections & 0x40) {
        out.U32(u16(0x50));
        for (const TestMdlLightAnim& a : g.lightAnims)
            copyNext(24 + 7 * a.colorTimes.size() +
                     8 * (a.intensityTimes.size() + a.nearTimes.size() + a.farTimes.size()));
    }
    unsigned L = u8(0x1c), T = u8(0x1d), S = u32(0x20);
    if (u8(0x18))
        copyNext(u8(0x18) * 8 + L * 9 + (S ? L : 0));
    if (u8(0x19)) {
        size_t bytes = u8(0x19) * 9 + T * (S ? 4 : 3) + u16(0x1a) * 8 + u16(0x1e) * 8;
        for (const TestMdlBinaryMtl& m : g.binary)
            for (const TestMdlBinConst& c : m.constants)
                bytes += c.name.size() + 1;
        copyNext(bytes);
    }
    if (g.hasCloth)
        out.U32((uint32_t)g.clothBytes.size()).U32(g.clothCount).Raw(g.clothBytes);
    if (!g.lightnings.empty()) {
        size_t b = 0, c = 0;
        for (const TestMdlLightning& l : g.lightnings) {
            b += l.sources.size();
            c += l.ends.size();
        }
        out.U32((uint32_t)g.lightnings.size()).U32((uint32_t)b).U32((uint32_t)c);
        // Lightnings are the same bytes in both forms: write them again.
        TestMdlGeometry only;
        only.lightnings = g.lightnings;
        std::vector<uint8_t> x = only.Chunk();
        out.Raw(x.data() + 84, x.size() - 84);
    }
    if (sections & 0x8) {
        out.U32((uint32_t)g.geosets.size());
        for (const TestMdlGeoset& s : g.geosets)
            PutStoredGeoset(out, s);
    }
    // The remaining sections are their expanded bytes behind their counts.
    auto rest = [&](const TestMdlGeometry& part) {
        std::vector<uint8_t> x = part.Chunk();
        out.Raw(x.data() + 84, x.size() - 84);
    };
    if (sections & 0x10) {
        out.U32((uint32_t)g.collisionMeshes.size());
        TestMdlGeometry part;
        part.collisionMeshes = g.collisionMeshes;
        rest(part);
    }
    if (sections & 0x400) {
        out.U32((uint32_t)g.secondMeshes.size());
        TestMdlGeometry part;
        part.secondMeshes = g.secondMeshes;
        rest(part);
    }
    if (sections & 0x200) {
        out.U32((uint32_t)g.streaks.size()).U32((uint32_t)g.streakEmitters.size());
        TestMdlGeometry part;
        part.streaks = g.streaks;
        part.streakEmitters = g.streakEmitters;
        rest(part);
    }
    if (sections & 0x100) {
        out.U32((uint32_t)g.visibilityActions.size());
        TestMdlGeometry part;
        part.visibilityActions = g.visibilityActions;
        rest(part);
    }
    if (sections & 0x4) {
        out.U32(u32(0x34)).U32(u32(0x38)).U32(u32(0x3c)).U32(u32(0x40));
        TestMdlGeometry part;
        part.clouds = g.clouds;
        part.particleTail = g.particleTail;
        rest(part);
    }
    return out.b;
}

TestMdlGeometry TestMdlStoredRoundTrip(const TestMdlGeometry& geometry) {
    TestMdlGeometry g = geometry;
    for (TestMdlGeoset& s : g.geosets) {
        for (std::vector<TestVec3>* list : {&s.normals, &s.tangents, &s.bitangents})
            for (TestVec3& v : *list) {
                uint16_t x, y;
                TestMdlPackUnitVector(v.v, &x, &y);
                TestMdlUnpackUnitVector(x, y, v.v);
            }
        for (auto& set : s.texcoords)
            for (auto& uv : set) {
                int16_t w;
                uint16_t f;
                TestMdlTexCoordParts(uv.first, &w, &f);
                uv.first = TestMdlTexCoordFromParts(w, f);
                TestMdlTexCoordParts(uv.second, &w, &f);
                uv.second = TestMdlTexCoordFromParts(w, f);
            }
        bool groups = (g.flags & 0x1) || s.groupMatrixCounts.size() > 1;
        if (groups && s.groupOfVertex.empty())
            s.groupOfVertex.assign(s.positions.size(), 0);
        if (!groups)
            s.groupOfVertex.clear();
    }
    return g;
}

// ---- expanded cloth records ----------------------------------------------------------------

std::vector<uint8_t> TestMdlExpandedCloth::Bytes() const {
    TestBytes o;
    o.U32((uint32_t)groupCounts.size()).U32((uint32_t)matrixNumbers.size()).U32(material);
    o.U8(0x2).F32(1).U8(8).U8(0).U8(1);                  // flags, weight, rigidness, bend, U
    o.U16(3).U32(3).U32(2).U32((uint32_t)shapeMatrices.size());    // vertices, indices, locked, shapes
    o.U16(0).U16(2).U16(0).U16(0).U32(0);                // soft locks, E0, E1, R, I1
    for (uint32_t c : groupCounts)
        o.U32(c);
    for (uint32_t m : matrixNumbers)
        o.U32(m);
    o.U32(0).U32(0);                                     // the locked vertices' groups
    const float v[3][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 1, 0, 1}};
    for (const auto& vertex : v)
        for (float f : vertex)
            o.F32(f);
    o.U16(0).U16(1).U16(2);
    for (uint32_t m : shapeMatrices) {
        const float point[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
        o.U32(m).U32(2).Vec(point).Vec(dir).F32(0.5f);
    }
    o.U16(0).U16(2).U16(1).U16(2);                       // constraints
    o.F32(1).F32(1.4142136f);
    return o.b;
}
