// The builders' shapes on a real Direct3D 9 device: each shape's triangles,
// taken from its geoset as built, are drawn in a colour of its own and read
// back; every pixel whose centre lies clearly inside or clearly outside
// the shape (as a small software coverage test of the same triangles
// finds) must show the shape's colour or the background.  The models are
// then drawn through the renderer's own road and checked the same way; that
// frame is kept as gr_shapes.bmp for a person to look at.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grcombine.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/grint.h"
#include "support/testbmp.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

namespace {

// The device is opened at this size, and both tests size their readback arrays and pixel loops
// from the same two constants, so they must change together. Shape positions below are chosen to
// fit inside 256 by 128.
const unsigned BUILD_WIDTH = 256;
const unsigned BUILD_HEIGHT = 128;
const uint32_t BUILD_BACKGROUND = 0xFF000000;

// The member order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE, which the first test sets: four
// floats of transformed position, then the packed colour. The struct's size is also the stride
// given to the draw call.
struct ScreenVertex {
    float x, y, z, w;
    uint32_t color;
};

// A triangle list held as plain copies: vertex i sits at xy[2 * i] and xy[2 * i + 1], and each
// three indices form one triangle. Covers and Draw both read this one copy, so the expected and
// the drawn picture start from the same triangles.
struct Shape {
    std::vector<float> xy;          // screen positions, 2 per vertex
    std::vector<uint16_t> indices;
    uint32_t color;
};

// A geoset's triangles placed on screen by project (vertex position to
// screen x, y).
template <class Project>
Shape ShapeOf(GrGeoset* g, uint32_t color, Project project) {
    Shape shape;
    shape.color = color;
    // The vertex data is walked as 8 floats per vertex with the position in the first three. A
    // different vertex layout would need the step of 8 below changed too.
    const float* v = reinterpret_cast<const float*>(g->m_data->m_vertex.Ptr());
    for (unsigned i = 0; i < g->m_data->m_vertexCount; ++i) {
        float sx, sy;
        project(v + 8 * i, &sx, &sy);
        shape.xy.push_back(sx);
        shape.xy.push_back(sy);
    }
    shape.indices.assign(g->m_data->m_index.begin(), g->m_data->m_index.end());
    return shape;
}

// Whether a point is inside any triangle of the shape (either winding).
bool Covers(const Shape& s, float px, float py) {
    // The bound leaves out an incomplete last triple, and a shape without indices covers nothing.
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
        const float* a = &s.xy[2 * s.indices[t]];
        const float* b = &s.xy[2 * s.indices[t + 1]];
        const float* c = &s.xy[2 * s.indices[t + 2]];
        // Each value tells by its sign on which side of one edge the point lies. For a (0,0), b
        // (4,0), c (0,4), the point (1,1) gives 4, 8, 4 and is inside; (5,1) gives 4, -8, 20 and
        // is outside because the signs differ.
        const float e0 = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
        const float e1 = (c[0] - b[0]) * (py - b[1]) - (c[1] - b[1]) * (px - b[0]);
        const float e2 = (a[0] - c[0]) * (py - c[1]) - (a[1] - c[1]) * (px - c[0]);
        // Zero counts as inside, so a point on the edge shared by two triangles does not fall into
        // a gap between them.
        if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
            // A triangle whose three corners coincide gives zero for every point. Without this
            // check it would seem to cover the whole screen.
            if (e0 || e1 || e2)
                return true;
        }
    }
    return false;
}

class DxBuild : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(BUILD_WIDTH, BUILD_HEIGHT));
    }

    // Relies on the caller for an open scene, the vertex format and all render states; it supplies
    // only vertices and indices, straight from memory.
    void Draw(const Shape& s) {
        std::vector<ScreenVertex> vertices;
        // Direct3D 9 puts pixel centres at whole coordinates, while the coverage test puts them at
        // x + 0.5. Moving each vertex by half a pixel makes the two agree: a corner at (14, 100)
        // is sent as (13.5, 99.5).
        for (size_t i = 0; i < s.xy.size(); i += 2)
            vertices.push_back(ScreenVertex{s.xy[i] - 0.5f, s.xy[i + 1] - 0.5f, 0.5f, 1.0f, s.color});
        IDirect3DDevice9* device = m_context->device;
        EXPECT_EQ(D3D_OK, device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, (UINT)vertices.size(),
                                                         (UINT)s.indices.size() / 3, s.indices.data(),
                                                         D3DFMT_INDEX16, vertices.data(), sizeof(ScreenVertex)));
    }
};

} // namespace

TEST_F(DxBuild, ShapesDrawAsTheirTrianglesCover) {
    // Box and cylinder seen obliquely from the front; disc and quad from
    // above.
    auto oblique = [](float ox, float oy, float scale) {
        // The captures must be copies, because the returned function outlives the parameters ox,
        // oy and scale. The box corner (1, 1, 1.5) with (14, 100, 40) lands at x = 14 + 40 * 1.45
        // = 72, y = 100 - 40 * 1.8 = 28.
        return [=](const float* p, float* sx, float* sy) {
            *sx = ox + scale * (p[0] + 0.45f * p[1]);
            *sy = oy - scale * (p[2] + 0.3f * p[1]);
        };
    };
    auto above = [](float ox, float oy, float scale) {
        return [=](const float* p, float* sx, float* sy) {
            *sx = ox + scale * p[0];
            *sy = oy - scale * p[1];
        };
    };
    const MathVec3 lo = {0, 0, 0}, hi = {1, 1, 1.5f}, centre = {0, 0, 0};
    const float zRange[2] = {-1, 1};
    const GrRect rect = {-1, -0.5f, 1, 0.5f};
    const uint32_t white = 0xFFFFFFFF;
    HGrMaterial material = GrMaterialCreateSolid(&white);
    HGrModel disc = GrBuildDiscModel(&centre, 1, 24, 1, material);
    HGrGeoset box = GrBuildBoxGeoset(&lo, &hi);
    HGrGeoset cylinder = GrBuildCylinderGeoset(&centre, 0.8f, zRange, 12);
    HGrGeoset quad = GrBuildQuadGeoset(&rect, 0, 1);
    ASSERT_TRUE(disc && box && cylinder && quad);

    // The origins and scales keep the shapes apart: the box spans x 14 to 72, the disc 132 to 188
    // and the quad 200 to 248, with the cylinder between box and disc. A pixel therefore has at
    // most one owner.
    const Shape shapes[] = {
        ShapeOf(IGrGeosetResolve(box), 0xFFE04020, oblique(14, 100, 40)),
        ShapeOf(IGrGeosetResolve(cylinder), 0xFF20C040, oblique(100, 64, 26)),
        ShapeOf(IGrModelResolve(disc)->m_submodel[0].geoset, 0xFF3060F0, above(160, 64, 28)),
        ShapeOf(IGrGeosetResolve(quad), 0xFFF0D020, above(224, 64, 24)),
    };

    IDirect3DDevice9* device = m_context->device;
    ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BUILD_BACKGROUND, 1.0f, 0);
    // With no shaders and an XYZRHW format, the fixed pipeline takes the positions as screen
    // coordinates and applies no transform.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Stage 0 passes the vertex colour through unchanged, which is what allows an exact colour
    // comparison below.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Covers accepts either winding, so the device must draw both as well.
    Dx9ShaderSetRenderState(m_context, D3DRS_CULLMODE, D3DCULL_NONE);
    for (const Shape& s : shapes)
        Draw(s);

    // The filler matches neither the background nor a shape colour, so pixels the readback leaves
    // untouched show up as mismatches.
    std::vector<uint32_t> pixels(BUILD_WIDTH * BUILD_HEIGHT, 0xDEADBEEF);
    ASSERT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{BUILD_WIDTH, BUILD_HEIGHT}, pixels.data()));
    // Pixels near an edge may go either way; the others must match.
    unsigned checked[4] = {}, mismatches = 0;
    for (unsigned y = 0; y < BUILD_HEIGHT; ++y) {
        for (unsigned x = 0; x < BUILD_WIDTH; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            // A pixel is judged only if its centre and four points 0.9 away diagonally agree. With
            // a left edge at x = 100, pixel 100 has a sample at 99.6 and is skipped; pixel 101
            // reaches only 100.6 and is checked.
            const float offsets[5][2] = {{0, 0}, {-0.9f, -0.9f}, {0.9f, -0.9f}, {-0.9f, 0.9f}, {0.9f, 0.9f}};
            int owner = -1;
            bool certain = true;
            for (unsigned s = 0; s < 4 && certain; ++s) {
                const bool in = Covers(shapes[s], cx, cy);
                for (const auto& o : offsets)
                    certain &= Covers(shapes[s], cx + o[0], cy + o[1]) == in;
                if (in)
                    owner = (int)s;
            }
            if (!certain)
                continue;
            const uint32_t expected = owner < 0 ? BUILD_BACKGROUND : shapes[owner].color;
            if (owner >= 0)
                ++checked[owner];
            // Alpha is masked out. Every mismatch is counted, but only the first five are printed,
            // so a wholly wrong picture does not flood the log.
            if ((pixels[y * BUILD_WIDTH + x] & 0xFFFFFF) != (expected & 0xFFFFFF) && ++mismatches <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " " << std::hex << pixels[y * BUILD_WIDTH + x];
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // Without a minimum count, a shape that came out empty or off screen would pass, as no pixel
    // would be expected to show it.
    for (unsigned s = 0; s < 4; ++s)
        EXPECT_GT(checked[s], 200u) << s;          // every shape is on screen
    EXPECT_TRUE(GrDeviceEndFrame(m_device));

    HandleClose(disc);
    HandleClose(box);
    HandleClose(cylinder);
    HandleClose(quad);
    HandleClose(material);
}

// The same shapes as models through the renderer's own road (orthographic
// projection over the view, y upward): each lands where its triangles
// cover and nowhere else, in its solid colour.
TEST_F(DxBuild, ShapeModelsThroughTheRendererLandWhereTheyCover) {
    const uint32_t yellow = 0xFFF0D020, blue = 0xFF3060F0, green = 0xFF20C040;
    HGrMaterial materials[3] = {
        GrMaterialCreateSolidEx(&yellow, GR_MATERIAL_DISABLE_CULLING, 0),
        GrMaterialCreateSolidEx(&blue, GR_MATERIAL_DISABLE_CULLING, 0),
        GrMaterialCreateSolidEx(&green, GR_MATERIAL_DISABLE_CULLING, 0),
    };
    const uint32_t colors[3] = {yellow, blue, green};
    // Sizes are in pixels here, since the projection below spans the device size: the rectangle
    // covers x 12 to 60, the disc 70 to 150, and the cylinder lies within 170 to 230.
    const GrRect rect = {12, 20, 60, 100};
    const MathVec3 discCentre = {110, 64, 2}, cylCentre = {200, 64, 0};
    const float zRange[2] = {1, 3};
    HGrModel models[3] = {
        GrBuildRectModel(&rect, 2, 1, materials[0]),
        GrBuildDiscModel(&discCentre, 40, 16, 1, materials[1]),
        GrBuildCylinderModel(&cylCentre, 30, zRange, 10, materials[2]),
    };
    for (HGrModel m : models)
        ASSERT_NE(m, nullptr);

    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    const GrRect view = {0, 0, (float)BUILD_WIDTH, (float)BUILD_HEIGHT};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &view, 100.0f);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // The world transform is still identity when it is stored for each of the model's world slots,
    // so the models stay at the coordinates they were built with.
    for (HGrModel m : models) {
        GrModelBindTransform(m);
        GrModel* ptr = IGrModelResolve(m);
        for (unsigned w = 0; w < IGrCombinerGetWorldCount(&ptr->m_combiner); ++w)
            GrModelStoreWorldTransform(m, w);
    }
    GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &BUILD_BACKGROUND);
    GrDeviceRenderModels(m_device, 3, models, 0);
    std::vector<uint32_t> pixels(BUILD_WIDTH * BUILD_HEIGHT, 0xDEADBEEF);
    ASSERT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{BUILD_WIDTH, BUILD_HEIGHT}, pixels.data()));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
    // The picture is written before the comparison, so a run with mismatches still leaves it to
    // look at. An empty path just skips the writing.
    const std::string path = TestBmpPath("gr_shapes.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), BUILD_WIDTH, BUILD_HEIGHT)) << path;
    }

    // The software side: the models' geosets with y turned downward.
    auto flip = [](const float* p, float* sx, float* sy) {
        *sx = p[0];
        *sy = (float)BUILD_HEIGHT - p[1];
    };
    // The projection has y upward but pixel rows count downward, so the rectangle's y range 20 to
    // 100 becomes 28 to 108.
    std::vector<Shape> shapes;
    for (unsigned i = 0; i < 3; ++i)
        shapes.push_back(ShapeOf(IGrModelResolve(models[i])->m_submodel[0].geoset, colors[i], flip));
    unsigned checked[3] = {}, mismatches = 0;
    const float offsets[5][2] = {{0, 0}, {-0.9f, -0.9f}, {0.9f, -0.9f}, {-0.9f, 0.9f}, {0.9f, 0.9f}};
    for (unsigned y = 0; y < BUILD_HEIGHT; ++y) {
        for (unsigned x = 0; x < BUILD_WIDTH; ++x) {
            int owner = -1;
            bool certain = true;
            for (unsigned s = 0; s < 3 && certain; ++s) {
                const bool in = Covers(shapes[s], x + 0.5f, y + 0.5f);
                for (const auto& o : offsets)
                    certain &= Covers(shapes[s], x + 0.5f + o[0], y + 0.5f + o[1]) == in;
                if (in)
                    owner = (int)s;
            }
            if (!certain)
                continue;
            const uint32_t p = pixels[y * BUILD_WIDTH + x];
            bool ok;
            if (owner < 0) {
                ok = (p & 0xFFFFFF) == 0;
            } else {
                ++checked[owner];
                ok = true;
                // Steps through blue, green and red and leaves alpha out.
                for (unsigned c = 0; c < 24; c += 8) {
                    // The channels are made signed before subtracting, so a darker pixel gives a
                    // small negative number and not a huge unsigned one. A green of 0xD0 (208)
                    // accepts 196 to 220.
                    const int d = (int)((p >> c) & 0xFF) - (int)((colors[owner] >> c) & 0xFF);
                    ok &= d >= -12 && d <= 12;          // 565 steps of the solid block
                }
            }
            if (!ok && ++mismatches <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " " << std::hex << p << " owner " << owner;
        }
    }
    EXPECT_EQ(mismatches, 0u);
    for (unsigned s = 0; s < 3; ++s)
        EXPECT_GT(checked[s], 500u) << s;

    for (HGrModel m : models)
        HandleClose(m);
    for (HGrMaterial m : materials)
        HandleClose(m);
}
