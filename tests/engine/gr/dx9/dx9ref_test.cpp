// The software reference on its own, on cases worked out by hand: the fill
// rule at shared and outer edges, perspective-correct interpolation,
// bilinear sampling around texel centres, the frame blend, lighting and
// fog, near-plane clipping and the comparison's edge allowance.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "tests/engine/gr/dx9/dx9ref.h"

namespace {

// A vertex at screen position (x, y) of a w x h target, depth z, clip w cw
// and first output value v0.
RefVertex At(double x, double y, unsigned w, unsigned h, double z = 0.5, double cw = 1, double v0 = 0) {
    RefVertex r = {};
    r.clip = {(x / w * 2 - 1) * cw, (1 - y / h * 2) * cw, z * cw, cw};
    r.v[0] = v0;
    return r;
}

RefShader Solid(uint32_t argb) {
    return [argb](const double*) { return RefFromArgb(argb); };
}

}  // namespace

// A whole-target quad of two triangles covers every pixel exactly once (an
// additive blend shows a pixel drawn twice); a small triangle takes only
// the pixel centres inside it or on its top and left edges.
TEST(DxReference, FillRuleCoversSharedEdgesOnce) {
    RefTarget target(8, 6, 0xFF000000);
    RefState add;
    add.blend = true;
    add.src = add.dest = REF_BLEND_ONE;
    add.depthTest = false;
    std::vector<RefVertex> quad = {At(0, 0, 8, 6), At(8, 0, 8, 6), At(8, 6, 8, 6),
                                   At(0, 0, 8, 6), At(8, 6, 8, 6), At(0, 6, 8, 6)};
    target.Draw(quad, add, Solid(0xFF101010));
    for (uint32_t p : target.pixels)
        ASSERT_EQ(0xFF101010u, p);

    // Corners (0, 0), (2, 0), (0, 2): the top edge and the left edge are
    // inside, the slanted right edge is not.
    RefTarget small(4, 4, 0xFF000000);
    RefState plain;
    small.Draw({At(0, 0, 4, 4), At(2, 0, 4, 4), At(0, 2, 4, 4)}, plain, Solid(0xFFFFFFFF));
    std::vector<uint32_t> want(16, 0xFF000000);
    want[0] = want[1] = want[4] = 0xFFFFFFFF;
    EXPECT_EQ(want, small.pixels);

    // Counter-clockwise on screen: culled by counter-clockwise culling only.
    RefState ccw;
    ccw.cull = REF_CULL_CCW;
    RefTarget culled(4, 4, 0xFF000000);
    culled.Draw({At(0, 0, 4, 4), At(0, 2, 4, 4), At(2, 0, 4, 4)}, ccw, Solid(0xFFFFFFFF));
    EXPECT_EQ(0xFF000000u, culled.pixels[0]);
    ccw.cull = REF_CULL_CW;
    culled.Draw({At(0, 0, 4, 4), At(0, 2, 4, 4), At(2, 0, 4, 4)}, ccw, Solid(0xFFFFFFFF));
    EXPECT_EQ(0xFFFFFFFFu, culled.pixels[0]);
}

// Along a span whose far end has w = 3, the output halfway across the
// screen is 1/(1 + 3) of the way, not half: (0 / 1 + 1 / 3) / (1 + 1 / 3)
// weights at the midpoint give 0.25.  Depth is interpolated linearly on
// screen; the nearer of two overlapping triangles wins either way round.
TEST(DxReference, PerspectiveCorrectOutputsAndDepth) {
    RefTarget target(9, 1, 0xFF000000);
    RefState s;
    double seen = -1;
    RefShader probe = [&seen](const double* v) {
        seen = v[0];
        return RefColor{v[0], 0, 0, 1};
    };
    // A vertical band over the whole row from x = 0 to x = 8 (pixel centre 4
    // is the midpoint), the left side at w = 1, the right at w = 3.
    std::vector<RefVertex> band = {At(0, -1, 9, 1, 0.5, 1, 0), At(8, -1, 9, 1, 0.5, 3, 1),
                                   At(8, 2, 9, 1, 0.5, 3, 1),  At(0, -1, 9, 1, 0.5, 1, 0),
                                   At(8, 2, 9, 1, 0.5, 3, 1),  At(0, 2, 9, 1, 0.5, 1, 0)};
    // Only pixel 4 is wanted: clip everything else by depth.
    for (unsigned x = 0; x < 9; ++x)
        target.depth[x] = x == 4 ? 1.0 : 0.0;
    target.Draw(band, s, probe);
    EXPECT_NEAR(0.25, seen, 1e-12);
    EXPECT_EQ(RefToArgb({0.25, 0, 0, 1}), target.pixels[4]);
    EXPECT_EQ(0xFF000000u, target.pixels[3]);

    RefTarget depth(4, 4, 0xFF000000);
    std::vector<RefVertex> nearQuad = {At(0, 0, 4, 4, 0.2), At(4, 0, 4, 4, 0.2), At(0, 4, 4, 4, 0.2)};
    std::vector<RefVertex> farQuad = {At(0, 0, 4, 4, 0.7), At(4, 0, 4, 4, 0.7), At(0, 4, 4, 4, 0.7)};
    depth.Draw(nearQuad, s, Solid(0xFF00FF00));
    depth.Draw(farQuad, s, Solid(0xFFFF0000));
    EXPECT_EQ(0xFF00FF00u, depth.pixels[0]);
    EXPECT_DOUBLE_EQ(0.2, depth.depth[0]);
}

// Texel centres sit at (i + 0.5) / size: there a sample is the texel
// itself; between four centres it is their mean; past the last centre it
// wraps to the first column, or holds the edge when clamped.
TEST(DxReference, BilinearSamplingAroundTexelCentres) {
    RefTexture t;
    t.width = t.height = 2;
    t.texels = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    EXPECT_EQ(0xFF000000u, RefToArgb(t.Sample(0.25, 0.25)));
    EXPECT_EQ(0xFF0000FFu, RefToArgb(t.Sample(0.75, 0.75)));
    RefColor mean = t.Sample(0.5, 0.5);
    EXPECT_NEAR(0.25, mean.r, 1e-12);
    EXPECT_NEAR(0.25, mean.g, 1e-12);
    EXPECT_NEAR(0.25, mean.b, 1e-12);
    // u = 1.0 is halfway between the last column's centre and the first's.
    RefColor wrap = t.Sample(1.0, 0.25);
    EXPECT_NEAR(0.5, wrap.r, 1e-12);
    t.clampU = true;
    EXPECT_NEAR(1.0, t.Sample(1.0, 0.25).r, 1e-12);
}

// The frame ops' blends over a known frame colour, lighting by a
// directional and an omni light, and fog from the view depth.
TEST(DxReference, BlendLightingAndFog) {
    struct {
        unsigned op;
        uint32_t src, dest, want;
    } cases[] = {
        {0, 0x80FF0000, 0xFF0000FF, 0x80FF0000},
        {3, 0x80400000, 0xFF200010, 0xFF600010},
        {7, 0x80FF0000, 0xFF0000FF, 0xBF80007F},
        {13, 0xFF808080, 0xFF4080FF, 0xFF204080},
    };
    for (auto& k : cases) {
        RefTarget target(1, 1, k.dest);
        RefState s = RefFrameOp(k.op, 0);
        target.Draw({At(-1, -1, 1, 1), At(3, -1, 1, 1), At(-1, 3, 1, 1)}, s, Solid(k.src));
        EXPECT_EQ(k.want, target.pixels[0]) << "op " << k.op;
    }
    EXPECT_EQ(0xFFFFFFFFu, RefFrameOp(13, 0xFF123456).fogColour);
    EXPECT_EQ(0xFF123456u, RefFrameOp(7, 0xFF123456).fogColour);

    // N . -L = 0.5 for the directional light; the omni light 4 away along
    // the normal with a far distance of 64 gives 1 / 4 x 64 / 32 = 0.5.
    RefLight sun;
    sun.vector = RefNormalize({0, -sqrt(3.0), -1});
    sun.colour = RefLightColour(0xFF804000, 1.0);
    sun.ambient = RefLightColour(0xFF101010, 1.0);
    RefLight lamp;
    lamp.omni = true;
    lamp.vector = {0, 0, 4};
    lamp.range = 64;
    lamp.colour = RefLightColour(0xFF0000FF, 0.5);
    RefColor lit = RefLightVertex({0, 0, 0}, {0, 0.0, 1}, {sun, lamp});
    EXPECT_NEAR(0x10 / 255.0 + 0.5 * 0x80 / 255.0, lit.r, 1e-9);
    EXPECT_NEAR(0x10 / 255.0 + 0.5 * 0x40 / 255.0, lit.g, 1e-9);
    EXPECT_NEAR(0x10 / 255.0 + 0.5 * 0.5, lit.b, 1e-9);
    EXPECT_EQ(1.0, lit.a);
    lamp.range = 4;   // at its range a light gives nothing
    EXPECT_NEAR(0x10 / 255.0, RefLightVertex({0, 0, 0}, {0, 0, 1}, {lamp, sun}).b, 1e-9);

    EXPECT_DOUBLE_EQ(0.75, RefFogFactor(35, 10, 110));
    RefTarget fogged(1, 1, 0xFF000000);
    RefState fog;
    fog.fogVarying = 0;
    fog.fogColour = 0xFF0000FF;
    fogged.Draw({At(-1, -1, 1, 1, 0.5, 1, 0.75), At(3, -1, 1, 1, 0.5, 1, 0.75), At(-1, 3, 1, 1, 0.5, 1, 0.75)},
                fog, Solid(0xFFFF0000));
    EXPECT_EQ(0xFFBF0040u, fogged.pixels[0]);
}

// A triangle through the near plane keeps its part in front; the
// comparison passes a frame off only along edges and fails one off inside
// or with too few covered pixels.
TEST(DxReference, NearClipAndEdgeAllowance) {
    RefTarget target(16, 16, 0xFF000000);
    RefState s;
    RefMatrix proj = RefPerspective(-1024, -1024, 1024, 1024, 1024);
    auto vertex = [&](double x, double y, double z) {
        RefVertex r = {};
        r.clip = RefTransform({x, y, z, 1}, proj);
        return r;
    };
    // From z = -10 to z = 100: the near part is cut away, the far part drawn.
    target.Draw({vertex(-50, -50, -10), vertex(0, 50, 100), vertex(50, -50, 100)}, s, Solid(0xFFFFFFFF));
    unsigned covered = 0;
    for (uint32_t p : target.pixels)
        covered += p != 0xFF000000;
    EXPECT_GT(covered, 0u);

    RefTarget square(16, 16, 0xFF000000);
    square.Draw({At(4, 4, 16, 16), At(12, 4, 16, 16), At(12, 12, 16, 16), At(4, 4, 16, 16), At(12, 12, 16, 16),
                 At(4, 12, 16, 16)},
                s, Solid(0xFF808080));
    std::vector<uint32_t> device = square.pixels;
    device[4 * 16 + 8] = 0xFF000000;   // on the top edge: allowed
    EXPECT_TRUE(RefCompare(square, device.data()).Passed(10));
    device[6 * 16 + 9] = 0xFF8A8080;   // 10 off inside
    RefComparison c = RefCompare(square, device.data());
    EXPECT_FALSE(c.Passed());
    EXPECT_EQ(1u, c.mismatched);
    EXPECT_EQ(9u, c.worstX);
    device = std::vector<uint32_t>(256, 0xFF000000);
    for (unsigned y = 5; y < 11; ++y)
        for (unsigned x = 5; x < 11; ++x)
            device[y * 16 + x] = 0xFF808080;   // the inside only: 36 of 64 covered
    c = RefCompare(square, device.data());
    EXPECT_EQ(0u, c.mismatched);
    EXPECT_FALSE(c.Passed()) << c.Describe();
}
