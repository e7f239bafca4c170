// Shape and solid builders: vertex and index counts and the exact tables of
// each shape, the argument checks, and the single-colour textures and
// materials for transparent, opaque and translucent colours.
#include "engine/gr/grbuild.h"

#include <math.h>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grmatint.h"
#include "engine/gr/img/imgdxt.h"
#include "tests/engine/gr/grtextest.h"

namespace {

// Builds shapes and solid colours through the public calls, then resolves the handles to the
// internal objects and compares their raw contents with hand-worked values. Geometry goes through
// the fixture's helpers, which copy vertex and index buffers into vectors, so a test may close a
// handle and still read its data. Vtx must match the builders' vertex layout float for float,
// since the buffer is reinterpreted rather than converted. Colour tests instead decode a
// compressed block and compare material and cube with separately made references.
struct Vtx {
    float x, y, z, nx, ny, nz, u, v;
};

class GrBuild : public GrTextureTest {
protected:
    // The format check guards the cast: with another vertex format the floats would be read at the
    // wrong offsets. It is an EXPECT, so a mismatch is reported but the copy still goes ahead.
    static std::vector<Vtx> Vertices(GrGeoset* g) {
        EXPECT_EQ(g->m_data->m_vertexFvf, 0x105u);
        const Vtx* v = reinterpret_cast<const Vtx*>(g->m_data->m_vertex.Ptr());
        return std::vector<Vtx>(v, v + g->m_data->m_vertexCount);
    }
    static std::vector<uint16_t> Indices(GrGeoset* g) {
        return std::vector<uint16_t>(g->m_data->m_index.begin(), g->m_data->m_index.end());
    }
    // Gives null unless the model resolves and has exactly one submodel, so an extra submodel
    // can't go unnoticed.
    static GrGeoset* ModelGeoset(HGrModel model) {
        GrModel* m = IGrModelResolve(model);
        return m && m->m_submodel.Count() == 1 ? m->m_submodel[0].geoset : nullptr;
    }
};

bool Near(float a, float b) {
    return fabsf(a - b) < 1e-5f;
}

} // namespace

TEST_F(GrBuild, ShapesHaveTheirCountsAndTables) {
    const MathVec3 lo = {1, 2, 3}, hi = {5, 6, 9};
    HGrGeoset box = GrBuildBoxGeoset(&lo, &hi);
    ASSERT_NE(box, nullptr);
    std::vector<Vtx> v = Vertices(IGrGeosetResolve(box));
    std::vector<uint16_t> idx = Indices(IGrGeosetResolve(box));
    // The counts fit two caps of a centre and four corners plus four separate sides: 2 * 5 + 4 * 4
    // = 26 vertices, and 8 + 8 triangles make 48 indices. Vertex 0 is a cap centre, ((1 + 5) / 2,
    // (2 + 6) / 2, 3).
    ASSERT_EQ(v.size(), 26u);
    ASSERT_EQ(idx.size(), 48u);
    EXPECT_TRUE(Near(v[0].x, 3) && Near(v[0].y, 4) && Near(v[0].z, 3) && Near(v[0].nz, -1));
    EXPECT_TRUE(Near(v[7].x, 5) && Near(v[7].y, 2) && Near(v[7].z, 9) && Near(v[7].u, 0.25f) && Near(v[7].v, 0.75f));
    EXPECT_TRUE(Near(v[23].x, 1) && Near(v[23].nx, -1) && Near(v[23].u, 1) && Near(v[23].v, 0.25f));
    const uint16_t head[6] = {0, 2, 1, 0, 3, 2};
    const uint16_t tail[6] = {22, 23, 24, 24, 23, 25};
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(idx[i], head[i]);
        EXPECT_EQ(idx[42 + i], tail[i]);
    }
    HandleClose(box);

    // A 3-ring cylinder from z 0 to 2 of radius 1 at (10, 20).
    const MathVec3 c = {10, 20, 99};
    const float z[2] = {0, 2};
    // The centre's z of 99 must have no effect: the heights checked below come from the z array.
    HGrGeoset cyl = GrBuildCylinderGeoset(&c, 1, z, 3);
    ASSERT_NE(cyl, nullptr);
    v = Vertices(IGrGeosetResolve(cyl));
    idx = Indices(IGrGeosetResolve(cyl));
    // With n rings each cap has a centre and n + 1 rim vertices, and the side has n + 1 pairs: 2(n
    // + 2) + 2(n + 1) = 4n + 6, or 18 for n = 3. Indices are 12n. The extra column repeats the
    // first position so that u can end at 1 instead of jumping back to 0.
    ASSERT_EQ(v.size(), 18u);
    ASSERT_EQ(idx.size(), 36u);
    // The rim is 1 out from the axis and 1 above mid-height, an angle of pi / 4, which gives 0.5 +
    // 0.25. The cap centres take the ends of the range, 1 and 0.
    const float vTop = 0.5f + atan2f(1, 1) / 3.1415927f;   // 0.75
    EXPECT_TRUE(Near(v[0].z, 2) && Near(v[0].u, 0.5f) && Near(v[0].v, 1));
    EXPECT_TRUE(Near(v[5].z, 0) && Near(v[5].nz, -1) && Near(v[5].v, 0));    // bottom centre n + 2
    // Columns 0 and 3 meet at the seam; the side normals point outwards.
    EXPECT_TRUE(Near(v[1].x, 11) && Near(v[1].y, 20) && Near(v[4].x, 11) && Near(v[4].y, 20));
    EXPECT_TRUE(Near(v[1].v, vTop) && Near(v[4].u, 1));
    EXPECT_TRUE(Near(v[10].x, 11) && Near(v[10].nx, 1) && Near(v[10].nz, 0) && Near(v[11].z, 0));
    EXPECT_TRUE(Near(v[12].nx, cosf(6.2831855f / 3)) && Near(v[12].ny, sinf(6.2831855f / 3)));
    // Indices go column by column: a top triangle, a bottom one wound the other way, then two for
    // the side. Each surface's vertices are still stored together, from 0, 5 and 10.
    const uint16_t first[12] = {0, 1, 2, 5, 7, 6, 10, 11, 12, 12, 11, 13};
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(idx[i], first[i]) << i;
    HandleClose(cyl);

    // Quads: upright texture for layout 1, -1..1 otherwise.
    const GrRect r = {0, 0, 8, 4};
    // Corners run (0, 0), (0, 4), (8, 0), (8, 4), so layout 1 puts v 0 at the larger y, while in
    // layout 0 v grows with y.
    const struct {
        int layout;
        float uv[8];
    } quads[] = {{1, {0, 1, 0, 0, 1, 1, 1, 0}}, {0, {-1, -1, -1, 1, 1, -1, 1, 1}}};
    for (const auto& q : quads) {
        HGrGeoset g = GrBuildQuadGeoset(&r, 0.5f, q.layout);
        v = Vertices(IGrGeosetResolve(g));
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(Indices(IGrGeosetResolve(g)), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        EXPECT_TRUE(Near(v[1].y, 4) && Near(v[2].x, 8) && Near(v[3].z, 0.5f) && Near(v[3].nz, -1));
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(v[i].u, q.uv[2 * i]) && Near(v[i].v, q.uv[2 * i + 1])) << q.layout << " " << i;
        HandleClose(g);
    }
}

TEST_F(GrBuild, ModelsCarryTheirGeosetAndBadArgumentsMakeNothing) {
    const uint32_t white = 0xFFFFFFFF;
    HGrMaterial material = GrMaterialCreateSolid(&white);
    ASSERT_NE(material, nullptr);
    const MathVec3 c = {0, 0, 1};
    HGrModel disc = GrBuildDiscModel(&c, 2, 8, 1, material);
    ASSERT_NE(disc, nullptr);
    std::vector<Vtx> v = Vertices(ModelGeoset(disc));
    std::vector<uint16_t> idx = Indices(ModelGeoset(disc));
    // A centre and eight rim vertices, with no repeated seam column: u and v follow the position
    // across the disc, so the first rim vertex serves both ends.
    EXPECT_EQ(v.size(), 9u);
    EXPECT_EQ(idx.size(), 24u);
    EXPECT_TRUE(Near(v[0].u, 0.5f) && Near(v[0].v, 0.5f) && Near(v[1].x, 2) && Near(v[1].u, 1));
    EXPECT_TRUE(Near(v[3].y, 2) && Near(v[3].v, 0));         // a quarter turn: sin 1 maps to v 0
    EXPECT_EQ(idx[21], 0u);
    EXPECT_EQ(idx[22], 1u);                                  // the last triangle closes the rim
    EXPECT_EQ(idx[23], 8u);

    const float z[2] = {0, 1};
    HGrModel cyl = GrBuildCylinderModel(&c, 1, z, 5, material);
    // 4 * 5 + 6 vertices, by the same count as the 3-ring cylinder.
    EXPECT_EQ(Vertices(ModelGeoset(cyl)).size(), 26u);
    const GrRect r = {0, 0, 1, 1};
    HGrModel rect = GrBuildRectModel(&r, 0, 1, material);
    EXPECT_EQ(Vertices(ModelGeoset(rect)).size(), 4u);
    HandleClose(disc);
    HandleClose(cyl);
    HandleClose(rect);

    // A box with equal corners is a point; inverted corners or too few
    // rings are assertions and give nothing.
    HGrGeoset point = GrBuildBoxGeoset(&c, &c);
    EXPECT_NE(point, nullptr);
    HandleClose(point);
    AssertCapture capture;
    // Only z is smaller than in c; x and y are equal and therefore valid, so the z assertion is
    // the one that must fire.
    const MathVec3 below = {0, 0, 0};
    EXPECT_EQ(GrBuildBoxGeoset(&c, &below), nullptr);
    // Two rings is the largest count that must be refused. The material passed to the disc is
    // still open, which leaves the ring count as the only bad argument.
    EXPECT_EQ(GrBuildCylinderGeoset(&c, 1, z, 2), nullptr);
    EXPECT_EQ(GrBuildDiscModel(&c, 1, 2, 0, material), nullptr);
    EXPECT_TRUE(capture.saw("maxPoint.z >= minPoint.z"));
    EXPECT_TRUE(capture.saw("rings >= 3"));
    HandleClose(material);
}

TEST_F(GrBuild, SolidColoursPickTheirFormatAndTextureOperation) {
    // The top byte is alpha. DXT1 can hold only fully clear or fully opaque texels, so 0x00 and
    // 0xFF fit it, while 0x80 needs DXT5.
    const struct {
        uint32_t color;
        unsigned format;
        unsigned texOp;
    } cases[] = {
        {0x00FF8040, GR_FORMAT_DXT1, 7}, {0xFF3060C0, GR_FORMAT_DXT1, 0}, {0x80FF0000, GR_FORMAT_DXT5, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.color);
        HGrTexture texture = Keep(GrTextureCreateSolid(&k.color));
        CIGrTexture2dData* data = GrTestData(texture);
        EXPECT_EQ(data->m_format, k.format);
        EXPECT_EQ(data->m_levels, 3u);
        EXPECT_EQ(data->m_dims.x, 4u);
        uint32_t pixels[16];
        // Level 2 of a 4 x 4 texture is 1 x 1 but still stores a whole 4 x 4 block, so 16 pixels
        // are decoded.
        ImgDxtDecodeBlock(pixels, data->m_bits[2], k.format == GR_FORMAT_DXT5 ? 3 : 1, 0);
        if (!(k.color >> 24)) {
            // Both 16-bit endpoints are 0xFFFF. Equal endpoints select DXT1's three-colour mode,
            // the one that has a transparent index.
            EXPECT_EQ(static_cast<const uint32_t*>(data->m_bits[0])[0], 0xFFFFFFFFu);
            EXPECT_EQ(pixels[5] >> 24, 0u);                 // every texel transparent
        } else {
            EXPECT_EQ(pixels[5] >> 24, k.color >> 24);
            // Endpoints keep 5 or 6 bits per channel, hence the tolerance of 8, about one 5-bit
            // step. Alpha is compared exactly above.
            for (unsigned c = 0; c < 3; ++c)
                EXPECT_NEAR((int)((pixels[5] >> (8 * c)) & 0xFF), (int)((k.color >> (8 * c)) & 0xFF), 8);
        }

        // The material's one layer is that texture, with op 0 when opaque.
        HGrMaterial material = GrMaterialCreateSolid(&k.color);
        HGrTexture other = Keep(GrTextureCreateSolid(&k.color));
        // The shader check compares pointers, so it needs equal layer descriptions to share one
        // shader object; a different texture operation should show up here.
        HGrMaterial reference = GrMaterialCreate(1, &other, &k.texOp, nullptr, nullptr, nullptr, 0, 0);
        GrMaterial* m = IGrMaterialResolve(material);
        EXPECT_EQ(m->m_shader, IGrMaterialResolve(reference)->m_shader);
        EXPECT_EQ(static_cast<CIGrTexture2dData*>(m->m_textureSet->m_textures[0]->m_data)->m_format, k.format);
        HandleClose(material);
        HandleClose(reference);

        // A cube of the colour: six faces of the one image.
        HGrTextureCube cube = GrTextureCubeCreateSolid(&k.color, 0);
        ASSERT_NE(cube, nullptr);
        CIGrTextureCubeData* cubeData =
            static_cast<CIGrTextureCubeData*>(IGrTextureFromHandle(reinterpret_cast<HGrTexture>(cube))->m_data);
        EXPECT_EQ(cubeData->m_format, k.format);
        EXPECT_EQ(cubeData->m_levels, 3u);
        // The last face is compared with the flat texture. A 4 x 4 level is a single block, 16
        // bytes in DXT5 and 8 in DXT1.
        EXPECT_EQ(memcmp(cubeData->m_bits[5][0], data->m_bits[0], k.format == GR_FORMAT_DXT5 ? 16 : 8), 0);
        HandleClose(cube);
    }
}
