// Model combination: parts built in memory, joined over a small skeleton;
// a composite of item files built into a ready model.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/gr/grfvf.h"
#include "engine/gr/grmodel.h"
#include "engine/model/intern.h"
#include "engine/model/mdlanim.h"
#include "engine/model/mdlbuild.h"
#include "engine/model/mdlcombine.h"
#include "tests/engine/model/mdltest.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testsupport.h"

namespace {

const unsigned FVF = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;
const unsigned STRIDE = 36;
const uint32_t SKEL_SIG = 0x1234, VIS_SIG = 0x77;

struct Vert {
    float x, y, z;
    uint32_t group;
    float u, v;
};

// One part file: layered materials of one layer each and geosets of the
// vertex format above.  Arrays live beside the record.
struct Part {
    ModelGeometry geom;
    std::vector<std::wstring> texNames;
    std::vector<wchar_t*> texPtrs;
    std::vector<MdlLayeredMtl> mtls;
    std::vector<MdlLayer> layers;
    std::vector<std::wstring> mtlNames;
    std::vector<wchar_t*> mtlPtrs;
    std::vector<MdlBinaryMtl> binMtls;
    std::vector<MdlBinaryTex> binTexs;
    std::vector<MdlBinaryConst> binConsts;
    std::vector<MdlGeoset> geosets;
    std::vector<std::vector<uint8_t>> verts;
    std::vector<std::vector<uint16_t>> indices;
    std::vector<std::vector<uint32_t>> counts, matrices;
    std::vector<std::vector<MdlLockedVertex>> locked;
    std::vector<std::vector<MdlVisAction>> visLists;
    std::vector<MdlVisActionList> vis;
    std::vector<MdlCloudRecord> clouds;
    std::vector<MdlEmitter> emitters;
    std::vector<MdlPlane> planes;
    std::vector<float> drags;
    std::vector<uint32_t> obTypes;
    std::vector<uint8_t> clothBytes;
    unsigned clothCount = 0;

    explicit Part(const wchar_t* name) {
        geom.m_name = name;
        geom.m_skelSignature = SKEL_SIG;
        geom.m_visSignature = VIS_SIG;
        geosets.reserve(8);
    }
    ~Part() { geom.m_name = L""; }

    unsigned AddMaterial(const wchar_t* texture, uint8_t slot = 6) {
        texNames.emplace_back(texture);
        MdlLayer layer = {};
        layer.slotCode = slot;
        layer.texIndex = (uint8_t)(texNames.size() - 1);
        layers.push_back(layer);
        MdlLayeredMtl m = {};
        m.shaderCount = 1;
        m.firstLayer = (uint32_t)layers.size() - 1;
        mtls.push_back(m);
        return (unsigned)mtls.size() - 1;
    }

    // A binary material of one texture and one constant; its index counts
    // after the layered ones, so add it after them.
    unsigned AddBinaryMaterial(const wchar_t* file, const wchar_t* texture, const char* constName) {
        mtlNames.emplace_back(file);
        texNames.emplace_back(texture);
        binTexs.push_back(MdlBinaryTex{0, (uint8_t)(texNames.size() - 1), 6});
        binConsts.push_back(MdlBinaryConst{1, 2, 0, constName});
        MdlBinaryMtl m = {};
        m.mtlFileIndex = (uint8_t)(mtlNames.size() - 1);
        m.texCount = 1;
        m.firstTex = (uint32_t)binTexs.size() - 1;
        m.firstConst = (uint32_t)binConsts.size() - 1;
        m.endConst = (uint32_t)binConsts.size();
        binMtls.push_back(m);
        return (unsigned)(mtls.size() + binMtls.size() - 1);
    }

    // groups: the transform list of every group; vertices name a group.
    void AddGeoset(unsigned mtl, const std::vector<Vert>& vs, const std::vector<uint16_t>& idx,
                   const std::vector<std::vector<uint32_t>>& groups,
                   const std::vector<std::pair<uint32_t, uint64_t>>& seams = {}) {
        std::vector<uint8_t> bytes(vs.size() * STRIDE);
        for (size_t i = 0; i < vs.size(); ++i) {
            uint8_t* p = &bytes[i * STRIDE];
            float pos[3] = {vs[i].x, vs[i].y, vs[i].z}, normal[3] = {0, 0, 1}, uv[2] = {vs[i].u, vs[i].v};
            memcpy(p, pos, 12);
            memcpy(p + 12, &vs[i].group, 4);
            memcpy(p + 16, normal, 12);
            memcpy(p + 28, uv, 8);
        }
        verts.push_back(std::move(bytes));
        indices.push_back(idx);
        std::vector<uint32_t> c, m;
        for (const auto& g : groups) {
            c.push_back((uint32_t)g.size());
            m.insert(m.end(), g.begin(), g.end());
        }
        counts.push_back(c);
        matrices.push_back(m);
        std::vector<MdlLockedVertex> lk;
        for (const auto& s : seams)
            lk.push_back(MdlLockedVertex{s.first, {(uint32_t)s.second, (uint32_t)(s.second >> 32)}});
        locked.push_back(lk);
        MdlGeoset g = {};
        g.head.mtlIndex = (uint16_t)mtl;
        g.head.indexCount[0] = g.head.indexCount[1] = g.head.indexCount[2] = (uint32_t)idx.size();
        g.head.vertexCount = (uint32_t)vs.size();
        g.head.groupCount = (uint32_t)groups.size();
        g.head.matrixIndexCount = (uint32_t)m.size();
        g.head.lockedCount = (uint32_t)lk.size();
        g.fvf = FVF;
        g.stride = STRIDE;
        geosets.push_back(g);
    }

    // A cloud on a bone (-1: the root) with one emitter at x on emitterBone
    // and one obstacle.
    void AddCloud(unsigned mtl, int32_t bone, uint32_t emitterBone, float x) {
        MdlCloudRecord c = {};
        c.transformIndex = bone;
        c.mtlIndex = mtl;
        c.scale = 1;
        c.emitterCount = 1;
        c.obstacleCount = 1;
        MdlEmitter e = {};
        e.rec.bone = emitterBone;
        e.rec.position[0] = x;
        e.rec.attachment = 0x77;
        e.cloudIndex = (uint32_t)clouds.size();
        clouds.push_back(c);
        emitters.push_back(e);
        planes.push_back(MdlPlane{{0, 0, 1}, -2});
        drags.push_back(0.5f);
        obTypes.push_back(2);
    }

    void AddCloth(const TestMdlExpandedCloth& cloth) {
        std::vector<uint8_t> b = cloth.Bytes();
        clothBytes.insert(clothBytes.end(), b.begin(), b.end());
        ++clothCount;
    }

    // Shows object index of a kind (0 geoset, 2 cloud, 4 cloth) on
    // visibility track number track.
    void Show(unsigned index, unsigned track, uint32_t type = 0) {
        if (visLists.size() < track)
            visLists.resize(track);
        visLists[track - 1].push_back(MdlVisAction{type, index});
    }

    ModelGeometry* Finish() {
        for (auto& n : texNames)
            texPtrs.push_back(&n[0]);
        geom.m_texFileCount = (unsigned)texNames.size();
        geom.m_texFiles = texPtrs.data();
        geom.m_layeredMtls.mtlCount = (unsigned)mtls.size();
        geom.m_layeredMtls.mtls = mtls.data();
        geom.m_layeredMtls.layerCount = (unsigned)layers.size();
        geom.m_layeredMtls.layers = layers.data();
        for (auto& n : mtlNames)
            mtlPtrs.push_back(&n[0]);
        geom.m_mtlFileCount = (unsigned)mtlNames.size();
        geom.m_mtlFiles = mtlPtrs.data();
        geom.m_binaryMtls.mtlCount = (unsigned)binMtls.size();
        geom.m_binaryMtls.mtls = binMtls.data();
        geom.m_binaryMtls.texCount = (unsigned)binTexs.size();
        geom.m_binaryMtls.texs = binTexs.data();
        geom.m_binaryMtls.constCount = (unsigned)binConsts.size();
        geom.m_binaryMtls.consts = binConsts.data();
        for (size_t i = 0; i < geosets.size(); ++i) {
            MdlGeoset& g = geosets[i];
            g.vertices = verts[i].data();
            g.indices[0] = g.indices[1] = g.indices[2] = indices[i].data();
            g.matrixCounts = counts[i].data();
            g.matrixIndices = matrices[i].data();
            g.locked = locked[i].empty() ? nullptr : locked[i].data();
        }
        geom.m_geosetCount = (unsigned)geosets.size();
        geom.m_geosets = geosets.data();
        for (auto& l : visLists)
            vis.push_back(MdlVisActionList{(uint32_t)l.size(), l.empty() ? nullptr : l.data()});
        geom.m_visActionCount = (unsigned)vis.size();
        geom.m_visActions = vis.empty() ? nullptr : vis.data();
        MdlParticles& p = geom.m_sClouds;
        p.cloudCount = (unsigned)clouds.size();
        p.clouds = clouds.empty() ? nullptr : clouds.data();
        p.emitterCount = (unsigned)emitters.size();
        p.emitters = emitters.empty() ? nullptr : emitters.data();
        p.obstacleCount = (unsigned)planes.size();
        p.obPlanes = planes.empty() ? nullptr : planes.data();
        p.obDrags = drags.empty() ? nullptr : drags.data();
        p.obTypes = obTypes.empty() ? nullptr : obTypes.data();
        geom.m_cloths.count = clothCount;
        geom.m_cloths.bytes = (unsigned)clothBytes.size();
        geom.m_cloths.data = clothBytes.empty() ? nullptr : clothBytes.data();
        return &geom;
    }

    void Release() {
        // The test owns the arrays: nothing for the record to free.
        geom.m_texFiles = nullptr;
        geom.m_geosets = nullptr;
        geom.m_visActions = nullptr;
        geom.m_layeredMtls = {};
        geom.m_binaryMtls = {};
        geom.m_mtlFiles = nullptr;
        geom.m_mtlFileCount = 0;
        geom.m_texFileCount = geom.m_geosetCount = geom.m_visActionCount = 0;
        geom.m_sClouds = {};
        geom.m_cloths = {};
    }
};

// pops: the pop count of every bone (its parent is what the climb leaves on
// top).
struct CombineSkel {
    ModelSkeleton skel;
    std::vector<MdlBone> bones;
    std::vector<MdlAttachment> points;
    explicit CombineSkel(const std::vector<uint32_t>& pops, const std::vector<uint32_t>& attachBones = {}) {
        skel.m_name = L"char.mdl";
        skel.m_skelSignature = SKEL_SIG;
        skel.m_visSignature = VIS_SIG;
        skel.m_visTrackCount = 2;
        for (uint32_t p : pops) {
            MdlBone b = {};
            b.head.flags = p;
            b.head.pivot[0] = (float)bones.size();
            bones.push_back(b);
        }
        for (uint32_t b : attachBones)
            points.push_back(MdlAttachment{0, {0, 0, 0}, b, 0});
        skel.m_boneCount = (unsigned)bones.size();
        skel.m_bones = bones.data();
        skel.m_attachmentCount = (unsigned)points.size();
        skel.m_attachments = points.empty() ? nullptr : points.data();
    }
    ~CombineSkel() {
        ModelSkeletonClearArrays(&skel);
        skel.m_name = L"";
    }
};

struct Target {
    ModelGeometry geom;
    Target() { geom.m_name = L""; }
};

const std::vector<uint16_t> TRI = {0, 1, 2};

std::vector<Vert> Triangle(uint32_t group = 0, float x = 0, float u = 0) {
    return {{x, 0, 0, group, u, 0}, {x + 1, 0, 0, group, u + 0.5f, 0}, {x, 1, 0, group, u, 0.5f}};
}

float VertexX(const MdlGeoset& g, unsigned v) {
    float x;
    memcpy(&x, g.vertices + (size_t)v * g.stride, 4);
    return x;
}

uint32_t VertexGroup(const MdlGeoset& g, unsigned v) {
    uint32_t grp;
    memcpy(&grp, g.vertices + (size_t)v * g.stride + 12, 4);
    return grp;
}

// The transforms of the group a target vertex names.
std::vector<uint32_t> VertexTransforms(const MdlGeoset& g, unsigned v) {
    uint32_t grp = VertexGroup(g, v), first = 0;
    for (uint32_t k = 0; k < grp; ++k)
        first += g.matrixCounts[k];
    return std::vector<uint32_t>(g.matrixIndices + first, g.matrixIndices + first + g.matrixCounts[grp]);
}

const uint32_t SLOTS_EMPTY[6] = {0, 0, 0, 0, 0, 0};

} // namespace

// Geosets meet in one when their materials are equal (texture paths compared
// ignoring case) and their visibility tracks agree.
TEST(MdlCombine, CombosByMaterialAndTrack) {
    struct Case {
        const wchar_t* secondTexture;
        unsigned secondTrack;
        unsigned geosets, textures;
    } cases[] = {
        {L"ARMOR\\CHEST.tga", 0, 1, 1},
        {L"armor\\legs.tga", 0, 2, 2},
        {L"armor\\chest.TGA", 2, 2, 1},
    };
    for (const Case& k : cases) {
        CombineSkel s({0});
        Part a(L"a.mdl"), b(L"b.mdl");
        a.AddGeoset(a.AddMaterial(L"Armor\\Chest.tga"), Triangle(), TRI, {{0}});
        b.AddGeoset(b.AddMaterial(k.secondTexture), Triangle(0, 5), TRI, {{0}});
        if (k.secondTrack)
            b.Show(0, k.secondTrack);
        ModelGeometry* parts[] = {a.Finish(), b.Finish()};
        Target t;
        uint32_t classFlags[2] = {9, 9};
        a.geom.m_classFlags = 0x100;
        ASSERT_TRUE(MdlCombine(&t.geom, 2, parts, &s.skel, SLOTS_EMPTY, classFlags));
        EXPECT_EQ(k.geosets, t.geom.m_geosetCount);
        EXPECT_EQ(k.geosets, t.geom.m_layeredMtls.mtlCount);
        EXPECT_EQ(k.textures, t.geom.m_texFileCount);
        EXPECT_EQ(0x100u, classFlags[0]);
        EXPECT_EQ(0u, classFlags[1]);
        EXPECT_EQ(0x100u, t.geom.m_classFlags);
        if (k.geosets == 1) {
            const MdlGeoset& g = t.geom.m_geosets[0];
            EXPECT_EQ(6u, g.head.vertexCount);
            ASSERT_EQ(6u, g.head.indexCount[0]);
            // The second part's triangle is mapped to its own copies.
            EXPECT_FLOAT_EQ(5.0f, VertexX(g, g.indices[0][3]));
            EXPECT_FLOAT_EQ(6.0f, VertexX(g, g.indices[0][4]));
            EXPECT_EQ(g.indices[0], g.indices[1]);
        }
        if (k.secondTrack) {
            ASSERT_EQ(2u, t.geom.m_visActionCount);
            EXPECT_EQ(0u, t.geom.m_visActions[0].count);
            ASSERT_EQ(1u, t.geom.m_visActions[1].count);
            EXPECT_EQ(0u, t.geom.m_visActions[1].actions[0].type);
            EXPECT_EQ(1u, t.geom.m_visActions[1].actions[0].index);
        }
        a.Release();
        b.Release();
    }
}

// Binary materials meet when their material files (ignoring case),
// textures and constants agree; layered ones come first in the target.
TEST(MdlCombine, BinaryMaterials) {
    struct Case {
        const wchar_t* secondFile;
        const char* secondConst;
        unsigned geosets, mtlFiles;
    } cases[] = {
        {L"GEAR\\METAL.zmt", "shine", 2, 1},
        {L"gear\\metal.zmt", "dull", 3, 1},
        {L"gear\\cloth.zmt", "shine", 3, 2},
    };
    for (const Case& k : cases) {
        CombineSkel s({0});
        Part a(L"a.mdl"), b(L"b.mdl");
        a.AddGeoset(a.AddMaterial(L"plain.tga"), Triangle(), TRI, {{0}});
        a.AddGeoset(a.AddBinaryMaterial(L"gear\\metal.zmt", L"m.tga", "shine"), Triangle(), TRI, {{0}});
        b.AddGeoset(b.AddBinaryMaterial(k.secondFile, L"M.TGA", k.secondConst), Triangle(), TRI, {{0}});
        ModelGeometry* parts[] = {a.Finish(), b.Finish()};
        Target t;
        ASSERT_TRUE(MdlCombine(&t.geom, 2, parts, &s.skel, SLOTS_EMPTY, nullptr));
        EXPECT_EQ(k.geosets, t.geom.m_geosetCount);
        EXPECT_EQ(1u, t.geom.m_layeredMtls.mtlCount);
        EXPECT_EQ(k.geosets - 1, t.geom.m_binaryMtls.mtlCount);
        EXPECT_EQ(k.mtlFiles, t.geom.m_mtlFileCount);
        EXPECT_EQ(2u, t.geom.m_texFileCount);
        ASSERT_GE(t.geom.m_binaryMtls.constCount, 1u);
        EXPECT_STREQ("shine", t.geom.m_binaryMtls.consts[0].name);
        EXPECT_NE(a.binConsts[0].name, t.geom.m_binaryMtls.consts[0].name);    // the target's own copy
        EXPECT_EQ(1u, t.geom.m_binaryMtls.texs[0].texIndex);
        EXPECT_EQ(1u, t.geom.m_geosets[1].head.mtlIndex);
        a.Release();
        b.Release();
    }
}

// A seam vertex shared by two parts becomes one vertex when its texture
// coordinates agree, two at the first side's position when they differ;
// both sides are skinned by the union of their transforms.
TEST(MdlCombine, SeamsWelded) {
    struct Case {
        float secondU;
        unsigned vertices;
    } cases[] = {{0.0f, 5}, {0.25f, 6}};
    for (const Case& k : cases) {
        CombineSkel s({0, 0, 0, 0, 0, 0});    // a chain of six bones
        Part a(L"a.mdl"), b(L"b.mdl");
        const uint64_t key = 0x1122334455667788ull;
        a.AddGeoset(a.AddMaterial(L"skin.tga"), Triangle(0, 0), TRI, {{3}}, {{2, key}});
        std::vector<Vert> bv = Triangle(0, 10, 0);
        bv[2] = {0.01f, 1, 0, 0, k.secondU, 0.5f};    // the seam, a little off
        b.AddGeoset(b.AddMaterial(L"SKIN.tga"), bv, TRI, {{5, 3}}, {{2, key}});
        ModelGeometry* parts[] = {a.Finish(), b.Finish()};
        Target t;
        ASSERT_TRUE(MdlCombine(&t.geom, 2, parts, &s.skel, SLOTS_EMPTY, nullptr));
        ASSERT_EQ(1u, t.geom.m_geosetCount);
        const MdlGeoset& g = t.geom.m_geosets[0];
        EXPECT_EQ(k.vertices, g.head.vertexCount);
        uint16_t sideA = g.indices[0][2], sideB = g.indices[0][5];
        EXPECT_EQ(k.vertices == 5, sideA == sideB);
        EXPECT_FLOAT_EQ(0.0f, VertexX(g, sideA));
        EXPECT_FLOAT_EQ(0.0f, VertexX(g, sideB));
        // Bones 3 and 5 are the only ones with matrices: transforms 0 and 1.
        EXPECT_EQ((std::vector<uint32_t>{0, 1}), VertexTransforms(g, sideA));
        EXPECT_EQ((std::vector<uint32_t>{0, 1}), VertexTransforms(g, sideB));
        EXPECT_EQ((std::vector<uint32_t>{0}), VertexTransforms(g, g.indices[0][0]));
        EXPECT_EQ(2u, t.geom.m_groupCount);
        a.Release();
        b.Release();
    }
}

// Bones no part uses are removed; the ancestors of used ones stay without
// a matrix; an attachment point keeps its bone unless the model is filled
// with blit textures.
TEST(MdlCombine, BonesCutToUsed) {
    // 0 root; 1 under 0; 2 under 1; 3 under 0 (climbs 2); 4 under 3.
    const std::vector<uint32_t> pops = {0, 0, 0, 2, 0};
    struct Case {
        std::vector<uint32_t> attach;
        uint32_t targetFlags;
        unsigned bones;
    } cases[] = {{{}, 0, 4}, {{4}, 0, 5}, {{4}, 0x10, 4}};
    for (const Case& k : cases) {
        CombineSkel s(pops, k.attach);
        Part a(L"a.mdl");
        a.AddGeoset(a.AddMaterial(L"t.tga"), {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}}, TRI,
                    {{2}, {3}});
        ModelGeometry* parts[] = {a.Finish()};
        Target t;
        t.geom.m_geometryFlags = k.targetFlags;
        const uint32_t slots[6] = {1, 1, 1, 1, 1, 1};
        ASSERT_TRUE(MdlCombine(&t.geom, 1, parts, &s.skel, slots, nullptr));
        ASSERT_EQ(k.bones, s.skel.m_boneCount);
        const MdlBone* b = s.skel.m_bones;
        EXPECT_EQ(0x10000000u, b[0].head.flags);    // ancestors only
        EXPECT_EQ(0x10000000u, b[1].head.flags);
        EXPECT_EQ(0u, b[2].head.flags);             // bone 2: matrix 0
        EXPECT_EQ(2u, b[3].head.flags & 0xFF);      // bone 3 climbs back to the root
        EXPECT_FLOAT_EQ(3.0f, b[3].head.pivot[0]);
        if (k.bones == 5) {
            EXPECT_EQ(0x10000000u | 0x100u, b[4].head.flags);    // kept for its point
            ASSERT_EQ(1u, s.skel.m_attachmentCount);
            EXPECT_EQ(4u, s.skel.m_attachments[0].bone);
            EXPECT_EQ(3u, s.skel.m_boneWord);
        } else {
            EXPECT_EQ(0u, s.skel.m_attachmentCount);
            EXPECT_EQ(2u, s.skel.m_boneWord);
        }
        const MdlGeoset& g = t.geom.m_geosets[0];
        EXPECT_EQ((std::vector<uint32_t>{0}), VertexTransforms(g, 0));
        EXPECT_EQ((std::vector<uint32_t>{1}), VertexTransforms(g, 1));
        a.Release();
    }
}

// Parts the combination cannot use are left out with class flags 0; the
// others still combine.
TEST(MdlCombine, PartsLeftOut) {
    CombineSkel s({0, 0});
    Part good(L"good.mdl"), foreign(L"foreign.mdl"), badBone(L"bad.mdl"), blit(L"blit.mdl");
    good.AddGeoset(good.AddMaterial(L"g.tga"), Triangle(), TRI, {{0}});
    foreign.AddGeoset(foreign.AddMaterial(L"f.tga"), Triangle(), TRI, {{0}});
    foreign.geom.m_skelSignature = 0x999;
    badBone.AddGeoset(badBone.AddMaterial(L"b.tga"), Triangle(), TRI, {{7}});
    blit.AddGeoset(blit.AddMaterial(L"skin.tga", 2), Triangle(), TRI, {{1}});
    for (Part* p : {&good, &foreign, &badBone, &blit})
        p->geom.m_classFlags = 0x4;
    ModelGeometry* parts[] = {good.Finish(), foreign.Finish(), badBone.Finish(), blit.Finish()};
    Target t;
    t.geom.m_geometryFlags = 0x10;    // filled with blit textures; slot 2 is not
    uint32_t classFlags[4];
    TestLogLines log;
    ASSERT_TRUE(MdlCombine(&t.geom, 4, parts, &s.skel, SLOTS_EMPTY, classFlags));
    EXPECT_EQ(1u, t.geom.m_geosetCount);
    EXPECT_EQ(1u, t.geom.m_texFileCount);
    EXPECT_STREQ(L"g.tga", t.geom.m_texFiles[0]);
    EXPECT_EQ(0x4u, classFlags[0]);
    EXPECT_EQ(0u, classFlags[1]);
    EXPECT_EQ(0u, classFlags[2]);
    EXPECT_TRUE(log.Saw(L"'bad.mdl' left out"));
    EXPECT_EQ(1u, s.skel.m_boneCount);    // bone 1 was only the blit part's

    // With no part left, nothing is combined and the skeleton stays whole.
    CombineSkel whole({0, 0});
    Target none;
    EXPECT_FALSE(MdlCombine(&none.geom, 1, parts + 1, &whole.skel, SLOTS_EMPTY, classFlags));
    EXPECT_EQ(0u, none.geom.m_geosetCount);
    EXPECT_EQ(2u, whole.skel.m_boneCount);
    for (Part* p : {&good, &foreign, &badBone, &blit})
        p->Release();
}

// One geoset holds at most 65536 vertices (its indices are 16-bit): a part
// that would pass that is left out of the combo instead of wrapping.
TEST(MdlCombine, VertexLimit) {
    CombineSkel s({0});
    Part a(L"a.mdl"), b(L"b.mdl");
    std::vector<Vert> many(40000, Vert{0, 0, 0, 0, 0, 0});
    std::vector<uint16_t> idx = {0, 1, 39999};
    a.AddGeoset(a.AddMaterial(L"t.tga"), many, idx, {{0}});
    b.AddGeoset(b.AddMaterial(L"t.tga"), many, idx, {{0}});
    ModelGeometry* parts[] = {a.Finish(), b.Finish()};
    Target t;
    TestLogLines log;
    ASSERT_TRUE(MdlCombine(&t.geom, 2, parts, &s.skel, SLOTS_EMPTY, nullptr));
    ASSERT_EQ(1u, t.geom.m_geosetCount);
    EXPECT_EQ(40000u, t.geom.m_geosets[0].head.vertexCount);
    EXPECT_EQ(3u, t.geom.m_geosets[0].head.indexCount[0]);
    EXPECT_TRUE(log.Saw(L"'b.mdl' geoset 0 left out"));
    a.Release();
    b.Release();
}

// Clouds and cloths join the combos of their materials and tracks; their
// bones, materials and emitters' attachment points follow the combination.
TEST(MdlCombine, CloudsAndClothsFollowTheCombination) {
    // 0 root; 1 under 0 (used by nobody); 2 under 0; 3 under 2; 4 under 3;
    // 5 under 4, which carries the skeleton's attachment point.
    CombineSkel s({0, 0, 1, 0, 0, 0}, {5});
    Part a(L"a.mdl"), b(L"b.mdl");
    const unsigned skin = a.AddMaterial(L"skin.tga");
    a.AddCloud(skin, 4, 5, 7.0f);
    a.AddGeoset(skin, Triangle(), TRI, {{2}});
    const unsigned cape = b.AddMaterial(L"cape.tga");
    TestMdlExpandedCloth cloth;
    cloth.material = cape;
    cloth.matrixNumbers = {3};
    cloth.shapeMatrices = {0};
    b.AddCloth(cloth);
    b.Show(0, 2, 4);
    b.AddGeoset(cape, Triangle(0, 5), TRI, {{2}});
    ModelGeometry* parts[] = {a.Finish(), b.Finish()};
    Target t;
    uint32_t classFlags[2];
    ASSERT_TRUE(MdlCombine(&t.geom, 2, parts, &s.skel, SLOTS_EMPTY, classFlags));

    // Bone 1 is gone: bones 2, 3 and 4 have transforms 0, 1 and 2.
    ASSERT_EQ(5u, s.skel.m_boneCount);
    EXPECT_EQ(3u, t.geom.m_groupCount);
    // Combos: the cloud's and the first geoset's, the cloth's (track 2),
    // the second geoset's.
    ASSERT_EQ(2u, t.geom.m_geosetCount);
    EXPECT_EQ(3u, t.geom.m_layeredMtls.mtlCount);
    EXPECT_EQ(0u, t.geom.m_geosets[0].head.mtlIndex);
    EXPECT_EQ(2u, t.geom.m_geosets[1].head.mtlIndex);

    const MdlParticles& p = t.geom.m_sClouds;
    ASSERT_EQ(1u, p.cloudCount);
    EXPECT_EQ(2, p.clouds[0].transformIndex);
    EXPECT_EQ(0u, p.clouds[0].mtlIndex);
    ASSERT_EQ(1u, p.obstacleCount);
    EXPECT_FLOAT_EQ(-2.0f, p.obPlanes[0].distance);
    EXPECT_FLOAT_EQ(0.5f, p.obDrags[0]);
    EXPECT_EQ(2u, p.obTypes[0]);
    // The emitter's point joins the skeleton's on bone 5 (now 4).
    ASSERT_EQ(1u, p.emitterCount);
    EXPECT_EQ(0u, p.emitters[0].cloudIndex);
    ASSERT_EQ(2u, s.skel.m_attachmentCount);
    const uint32_t point = p.emitters[0].rec.attachment;
    ASSERT_LT(point, 2u);
    EXPECT_EQ(4u, s.skel.m_attachments[point].bone);
    EXPECT_FLOAT_EQ(7.0f, s.skel.m_attachments[point].position[0]);
    EXPECT_EQ(0u, s.skel.m_attachments[point].key);
    EXPECT_EQ(0x10000000u | (2u << 8), s.skel.m_bones[4].head.flags);

    // The cloth: its material and group matrix renumbered, the rest (its
    // shape names a group of its own) as it was.
    ASSERT_EQ(1u, t.geom.m_cloths.count);
    std::vector<uint8_t> want = cloth.Bytes();
    ASSERT_EQ(want.size(), t.geom.m_cloths.bytes);
    const uint8_t* got = t.geom.m_cloths.data;
    uint32_t word;
    memcpy(&word, got + 8, 4);
    EXPECT_EQ(1u, word);
    memcpy(&word, got + 46 + 4, 4);
    EXPECT_EQ(1u, word);
    const size_t groupsAt = 46 + 4 + 4;
    EXPECT_EQ(0, memcmp(want.data() + groupsAt, got + groupsAt, want.size() - groupsAt));
    ASSERT_EQ(2u, t.geom.m_visActionCount);
    ASSERT_EQ(1u, t.geom.m_visActions[1].count);
    EXPECT_EQ(4u, t.geom.m_visActions[1].actions[0].type);
    EXPECT_EQ(0u, t.geom.m_visActions[1].actions[0].index);

    // A model filled with blit textures keeps only the emitter's point.
    CombineSkel s2({0, 0, 1, 0, 0, 0}, {5});
    Target filled;
    filled.geom.m_geometryFlags = 0x10;
    const uint32_t slots[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(MdlCombine(&filled.geom, 2, parts, &s2.skel, slots, nullptr));
    ASSERT_EQ(1u, s2.skel.m_attachmentCount);
    EXPECT_EQ(4u, s2.skel.m_attachments[0].bone);
    ASSERT_EQ(1u, filled.geom.m_sClouds.emitterCount);
    EXPECT_EQ(0u, filled.geom.m_sClouds.emitters[0].rec.attachment);
    EXPECT_EQ(0x10000000u | (1u << 8), s2.skel.m_bones[4].head.flags);
    a.Release();
    b.Release();
}

// Cloud and cloth records the combination cannot use leave their part out;
// the other part still combines.
TEST(MdlCombine, BadCloudsAndClothsLeaveThePartOut) {
    struct Case {
        const char* what;
        void (*spoil)(Part&);
    } cases[] = {
        {"negative scale", [](Part& p) { p.clouds[0].scale = -1; }},
        {"cloud bone", [](Part& p) { p.clouds[0].transformIndex = 9; }},
        {"emitter bone", [](Part& p) { p.emitters[0].rec.bone = 9; }},
        {"cloud material", [](Part& p) { p.clouds[0].mtlIndex = 7; }},
        {"missing emitter", [](Part& p) { p.clouds[0].emitterCount = 2; }},
        {"cloth cut short", [](Part& p) { p.clothBytes.resize(60); }},
        {"cloth groups", [](Part& p) { p.clothBytes[46] = 2; }},
        {"cloth bone", [](Part& p) { p.clothBytes[50] = 9; }},
        {"cloth shape group", [](Part& p) { p.clothBytes[46 + 4 + 4 + 8 + 3 * 20 + 6] = 1; }},
        {"cloth material", [](Part& p) { p.clothBytes[8] = 7; }},
        {"cloud track", [](Part& p) { p.Show(3, 1, 2); }},
        {"cloth track", [](Part& p) { p.Show(1, 1, 4); }},
    };
    for (const Case& k : cases) {
        CombineSkel s({0, 0});
        Part good(L"good.mdl"), bad(L"bad.mdl");
        good.AddGeoset(good.AddMaterial(L"g.tga"), Triangle(), TRI, {{0}});
        const unsigned mtl = bad.AddMaterial(L"b.tga");
        bad.AddGeoset(mtl, Triangle(), TRI, {{1}});
        bad.AddCloud(mtl, 1, 1, 0);
        TestMdlExpandedCloth cloth;
        cloth.matrixNumbers = {1};
        cloth.shapeMatrices = {0};
        bad.AddCloth(cloth);
        k.spoil(bad);
        ModelGeometry* parts[] = {good.Finish(), bad.Finish()};
        Target t;
        uint32_t classFlags[2] = {7, 7};
        TestLogLines log;
        ASSERT_TRUE(MdlCombine(&t.geom, 2, parts, &s.skel, SLOTS_EMPTY, classFlags)) << k.what;
        EXPECT_TRUE(log.Saw(L"MdlCombine: 'bad.mdl' left out")) << k.what;
        EXPECT_EQ(1u, t.geom.m_geosetCount) << k.what;
        EXPECT_EQ(0u, t.geom.m_sClouds.cloudCount) << k.what;
        EXPECT_EQ(0u, t.geom.m_cloths.count) << k.what;
        EXPECT_EQ(0u, classFlags[1]) << k.what;
        EXPECT_EQ(1u, s.skel.m_boneCount) << k.what;
        good.Release();
        bad.Release();
    }
}

namespace {

class MdlCombineBuild : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice());
    }
};

// An item file of one triangle geoset over bone 0 with one layered material.
TestMdlFile Item() {
    TestMdlFile item;
    item.hasSkeleton = false;
    item.textures = {TestMdlArchivePath(0x2001)};
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    item.geometry.layered = {mtl};
    TestMdlGeoset g = TestMdlGeoset::Triangle(0);
    g.groupOfVertex = {0, 0, 0};
    item.geometry.geosets = {g};
    return item;
}

} // namespace

// A character of a shirt with a particle cloud and a cape with a cloth is
// a ready model: the cloud follows bone 2, which after the combination is
// transform 1 (bone 1 carries no matrix), and its emitter hangs at a point
// of its own on that bone.
TEST_F(MdlCombineBuild, CompositeWithACloudAndACloth) {
    TestMdlFile skel;
    skel.hasGeometry = false;
    skel.skeleton.flags |= 0x1;    // composited
    skel.skeleton.bones.resize(3);    // a chain 0, 1, 2
    TestMdlAttachment hand;
    hand.key = 0x41;
    skel.skeleton.attachments = {hand};    // on bone 0

    TestMdlFile shirt = Item();
    shirt.geometry.layered.push_back(shirt.geometry.layered[0]);    // the cloud's, drawn as particles
    TestMdlCloud cloud;
    cloud.material = 1;
    cloud.transform = 2;
    const float lifetime[2] = {1, 2};
    memcpy(cloud.bytes52, lifetime, sizeof lifetime);
    TestMdlEmitter emitter;
    emitter.bone = 2;
    emitter.pos[0] = 3;
    emitter.f24 = 0.1f;
    const float mass[2] = {1, 1};
    memcpy(emitter.params + 44, mass, sizeof mass);
    cloud.emitters.push_back(emitter);
    cloud.obstacles.resize(1);
    shirt.geometry.clouds.push_back(cloud);

    TestMdlFile cape = Item();
    TestMdlExpandedCloth cloth;
    cloth.shapeMatrices = {0};
    cape.geometry.hasCloth = true;
    cape.geometry.clothCount = 1;
    cape.geometry.clothBytes = cloth.Bytes();

    std::wstring skelPath = WriteDisk(L"char.mdl", skel.Bytes());
    std::wstring shirtPath = WriteDisk(L"shirt.mdl", shirt.Bytes());
    std::wstring capePath = WriteDisk(L"cape.mdl", cape.Bytes());
    TestMdlFile sword = Item();
    sword.hasSkeleton = true;
    std::wstring swordPath = WriteDisk(L"sword.mdl", sword.Bytes());
    const MathVec3 origin = {0, 0, 0};
    HModel h = ModelCreateFromSkeleton(skelPath.c_str(), &origin, 0, nullptr);
    CModel* m = ModelResolve(h);
    ASSERT_TRUE(m);
    HModel child = ModelCreate(swordPath.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    ASSERT_TRUE(ModelIsReady(child));
    ModelLink(h, child, 0x41, 0);
    const wchar_t* names[] = {shirtPath.c_str(), capePath.c_str()};
    uint32_t classFlags[2] = {7, 7};
    ModelSetGeometry(m, 2, names, classFlags);
    ASSERT_TRUE(ModelIsReady(h));
    const ModelGeometry* g = m->m_geom;
    ASSERT_EQ(1u, g->m_sClouds.cloudCount);
    EXPECT_EQ(1, g->m_sClouds.clouds[0].transformIndex);
    EXPECT_EQ(1u, g->m_sClouds.obstacleCount);
    EXPECT_EQ(2u, g->m_groupCount);
    ASSERT_EQ(1u, g->m_cloths.count);
    ASSERT_TRUE(m->m_clouds && m->m_clouds[0].cloud);
    ASSERT_TRUE(m->m_iCloths && m->m_iCloths[0]);
    // Submodels: the geoset (both items' geosets and the cloth share their
    // material), the cloud, the cloth.
    EXPECT_EQ(1u, g->m_geosetCount);
    EXPECT_EQ(2u, g->m_layeredMtls.mtlCount);
    // The shirt's cloud comes before its geoset: its combo is the first.
    EXPECT_EQ(0u, g->m_sClouds.clouds[0].mtlIndex);
    EXPECT_EQ(1u, g->m_geosets[0].head.mtlIndex);
    EXPECT_EQ(3u, IGrModelResolve(m->m_grModel)->m_submodel.Count());

    // The hand on bone 0, then the emitter's point on bone 2; the sword
    // stays linked at the hand.
    ASSERT_EQ(2u, m->m_skel->m_attachmentCount);
    EXPECT_EQ(0x41u, m->m_skel->m_attachments[0].key);
    EXPECT_EQ(2u, m->m_skel->m_attachments[1].bone);
    EXPECT_FLOAT_EQ(3.0f, m->m_skel->m_attachments[1].position[0]);
    EXPECT_EQ(1u, g->m_sClouds.emitters[0].rec.attachment);
    ASSERT_TRUE(m->m_attach);
    EXPECT_EQ(0x41u, m->m_attach[0].key);
    ASSERT_TRUE(m->m_attach[0].children);
    EXPECT_EQ(1u, m->m_attach[0].children->Count());
    EXPECT_FALSE(m->m_attach[1].children);
    EXPECT_TRUE(ModelResolve(child)->m_state & MODEL_STATE_LINKED);

    // The pose meets the emitter at its point, and the combined pop counts
    // balance the stack.
    TestLogLines log;
    EXPECT_TRUE(ModelPose(m, 0, 0));
    EXPECT_FALSE(log.Saw(L"emitters not on"));
    EXPECT_FALSE(log.Saw(L"do not balance"));
    EXPECT_TRUE(m->m_attach[1].position.x < INFINITY);    // posed
    HandleClose(h);
    HandleClose(child);
}
