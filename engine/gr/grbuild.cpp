// Shape and solid builders.
//
// The box and the quad are assembled on the stack; the disc and cylinder
// allocate their arrays once and hand them to the geoset, which copies
// them.  Angles step by 2 pi / rings accumulated in single precision, so
// the rim points are those every caller of these builders has always had;
// the cylinder's last column is forced back to angle 0 to close its seam.
// A single-colour image is one compressed block that every mip level (and
// every cube face) points at.
#include "engine/gr/grbuild.h"
#include <math.h>
#include <vector>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/gr/img/imgdxt.h"

namespace {

const float TWO_PI = 6.2831855f;
const float PI = 3.1415927f;

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// The vertex array is handed over as raw floats, so padding or an extra member would shift every
// vertex after the first.
static_assert(sizeof(Vertex) == 32, "vertex format 0x105 is 8 floats");

Vertex V(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    return Vertex{x, y, z, nx, ny, nz, u, v};
}

HGrGeoset MakeGeoset(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices) {
    return GrGeosetCreate((unsigned)vertices.size(), GR_BUILD_FVF, vertices.data(), (unsigned)indices.size(),
                          indices.data(), 0);
}

// A model of one geoset and a material; the builder's geoset handle goes.
HGrModel ModelOf(HGrGeoset geoset, HGrMaterial material) {
    // A null geoset passes straight through as a null model, so the callers chain a geoset builder
    // into this without a check of their own. The close below runs whether or not the model was
    // created, so a failed creation does not leak the geoset handle.
    if (!geoset)
        return nullptr;
    const void* geometries[1] = {geoset};
    HGrModel model = GrModelCreate(1, geometries, &material, nullptr, nullptr);
    HandleClose(geoset);
    return model;
}

// Guards the division by rings in the builders as well as the shape: 0 would divide by zero, and 1
// or 2 rim points enclose no area.
bool CheckRings(unsigned rings) {
    if (rings >= 3)
        return true;
    AssertFail("rings >= 3", __FILE__, __LINE__);
    return false;
}

// The single-colour image: a 16-byte block (DXT5) or 8 bytes (DXT1) of
// color; returns the format.
unsigned SolidBlock(uint32_t color, uint32_t block[4]) {
    const unsigned alpha = color >> 24;
    if (!alpha) {
        // With both endpoint colours 0xFFFF, DXT1 decodes in its three-colour mode, where selector
        // 3 is transparent black; the all-ones second word gives selector 3 to all 16 texels.
        block[0] = block[1] = 0xFFFFFFFFu;
        return GR_FORMAT_DXT1;
    }
    if (alpha == 255) {
        ImgDxtEncodeSolid(block, color, true);
        return GR_FORMAT_DXT1;
    }
    // A DXT5 block is 8 bytes of alpha followed by 8 bytes of colour, hence the offset of two
    // 32-bit words for the colour half. A colour of 0x80FF0000 comes this way with alpha 128.
    ImgDxtEncodeAlphaSolid(block, alpha);
    ImgDxtEncodeSolid(block + 2, color, false);
    return GR_FORMAT_DXT5;
}

} // namespace

// ---------------------------------------------------------------------------
// Shapes

HGrGeoset GrBuildBoxGeoset(const MathVec3* minPoint, const MathVec3* maxPoint) {
    const MathVec3& m = *minPoint;
    const MathVec3& M = *maxPoint;
    // Written as a negated >= so that a NaN coordinate is refused too. Equal coordinates pass and
    // give a box flat on that axis.
    if (!(M.x >= m.x)) {
        AssertFail("maxPoint.x >= minPoint.x", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(M.y >= m.y)) {
        AssertFail("maxPoint.y >= minPoint.y", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(M.z >= m.z)) {
        AssertFail("maxPoint.z >= minPoint.z", __FILE__, __LINE__);
        return nullptr;
    }
    const float cx = (m.x + M.x) / 2, cy = (m.y + M.y) / 2;
    // Two caps of five vertices (centre, then four corners) and four sides of four make 26.
    // Corners are repeated because each face needs its own normal. The sides share one texture
    // strip, v 0.25 to 0.75, and advance u by 0.25 a side; the last side ends at u 1 where the
    // first began at u 0, over the same edge.
    Vertex v[GR_BUILD_BOX_VERTICES] = {
        V(cx, cy, m.z, 0, 0, -1, 0, 0),
        V(m.x, m.y, m.z, 0, 0, -1, 0, 0.25f),
        V(M.x, m.y, m.z, 0, 0, -1, 0.25f, 0.25f),
        V(M.x, M.y, m.z, 0, 0, -1, 0.5f, 0.25f),
        V(m.x, M.y, m.z, 0, 0, -1, 0.75f, 0.25f),
        V(cx, cy, M.z, 0, 0, 1, 0, 1),
        V(m.x, m.y, M.z, 0, 0, 1, 0, 0.75f),
        V(M.x, m.y, M.z, 0, 0, 1, 0.25f, 0.75f),
        V(M.x, M.y, M.z, 0, 0, 1, 0.5f, 0.75f),
        V(m.x, M.y, M.z, 0, 0, 1, 0.75f, 0.75f),
        V(m.x, m.y, m.z, 0, -1, 0, 0, 0.25f),
        V(M.x, m.y, m.z, 0, -1, 0, 0.25f, 0.25f),
        V(m.x, m.y, M.z, 0, -1, 0, 0, 0.75f),
        V(M.x, m.y, M.z, 0, -1, 0, 0.25f, 0.75f),
        V(M.x, m.y, m.z, 1, 0, 0, 0.25f, 0.25f),
        V(M.x, M.y, m.z, 1, 0, 0, 0.5f, 0.25f),
        V(M.x, m.y, M.z, 1, 0, 0, 0.25f, 0.75f),
        V(M.x, M.y, M.z, 1, 0, 0, 0.5f, 0.75f),
        V(M.x, M.y, m.z, 0, 1, 0, 0.5f, 0.25f),
        V(m.x, M.y, m.z, 0, 1, 0, 0.75f, 0.25f),
        V(M.x, M.y, M.z, 0, 1, 0, 0.5f, 0.75f),
        V(m.x, M.y, M.z, 0, 1, 0, 0.75f, 0.75f),
        V(m.x, M.y, m.z, -1, 0, 0, 0.75f, 0.25f),
        V(m.x, m.y, m.z, -1, 0, 0, 1, 0.25f),
        V(m.x, M.y, M.z, -1, 0, 0, 0.75f, 0.75f),
        V(m.x, m.y, M.z, -1, 0, 0, 1, 0.75f),
    };
    // The caps are fans around vertices 0 and 5, wound in opposite senses so that the cross
    // product of a triangle's edges follows its outward normal. They fill the first 24 indices.
    uint16_t idx[GR_BUILD_BOX_INDICES] = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 5, 6, 7, 5, 7, 8, 5, 8, 9, 5, 9, 6};
    unsigned at = 24;
    // Each side's four vertices start at 10, 14, 18 and 22. For 10 the triangles are 10 11 12 and
    // 12 11 13; four sides of six indices bring the total from 24 to 48.
    for (uint16_t s = 10; s <= 22; s = (uint16_t)(s + 4)) {
        const uint16_t side[6] = {s, (uint16_t)(s + 1), (uint16_t)(s + 2), (uint16_t)(s + 2), (uint16_t)(s + 1),
                                  (uint16_t)(s + 3)};
        for (uint16_t i : side)
            idx[at++] = i;
    }
    return GrGeosetCreate(GR_BUILD_BOX_VERTICES, GR_BUILD_FVF, v, GR_BUILD_BOX_INDICES, idx, 0);
}

HGrModel GrBuildDiscModel(const MathVec3* centre, float radius, unsigned rings, int texLayout, HGrMaterial material) {
    if (!CheckRings(rings))
        return nullptr;
    // The material is resolved before any geometry is built, so a bad handle costs nothing and
    // leaves no geoset to close.
    if (!IGrMaterialResolve(material))
        return nullptr;
    const unsigned n = rings;
    std::vector<Vertex> v;
    std::vector<uint16_t> idx;
    v.reserve(n + 1);
    idx.reserve(3 * n);
    v.push_back(V(centre->x, centre->y, centre->z, 0, 0, -1, texLayout == 1 ? 0.5f : 0, texLayout == 1 ? 0.5f : 0));
    const float step = TWO_PI / (float)n;
    float a = 0;
    for (unsigned i = 0; i < n; ++i, a += step) {
        const float c = cosf(a), s = sinf(a);
        const float u = texLayout == 1 ? 0.5f + 0.5f * c : c;
        // Layout 1 flips t because v grows downwards in the image: the rim point at a quarter
        // turn, the one with the largest y, gets (0.5, 0).
        const float t = texLayout == 1 ? 0.5f - 0.5f * s : s;
        v.push_back(V(centre->x + radius * c, centre->y + radius * s, centre->z, 0, 0, -1, u, t));
    }
    // The modulo joins the last rim point to the first: with n = 4 and k = 3 the triangle is 0, 1,
    // 4. Naming the next point before the current one winds the fan to match the -z normal.
    for (unsigned k = 0; k < n; ++k) {
        idx.push_back(0);
        idx.push_back((uint16_t)((k + 1) % n + 1));
        idx.push_back((uint16_t)(k + 1));
    }
    return ModelOf(MakeGeoset(v, idx), material);
}

HGrGeoset GrBuildCylinderGeoset(const MathVec3* centre, float radius, const float zRange[2], unsigned rings) {
    if (!CheckRings(rings))
        return nullptr;
    const unsigned n = rings;
    const float z0 = zRange[0], z1 = zRange[1];
    const float h = fabsf(z1 - z0);
    // t is the elevation of the rim seen from the middle of the axis, as a fraction of a half
    // turn, so v runs like a latitude from 0 at the bottom centre to 1 at the top centre. A height
    // of 2 and radius of 1 give t = 0.25 and rims at v 0.75 and 0.25.
    const float t = atan2f(h / 2, radius) / PI;
    const float vTop = 0.5f + t, vBottom = 0.5f - t;
    // Layout: top centre at 0, top rim from 1, bottom centre at n + 2, bottom rim from n + 3, then
    // top and bottom side pairs from 2n + 4. For n = 3 these start at 0, 1, 5, 6 and 10, and 18
    // vertices fill the array exactly.
    std::vector<Vertex> v(4 * n + 6);
    std::vector<uint16_t> idx;
    idx.reserve(12 * n);
    v[0] = V(centre->x, centre->y, z1, 0, 0, 1, 0.5f, 1);
    v[n + 2] = V(centre->x, centre->y, z0, 0, 0, -1, 0.5f, 0);
    const float step = TWO_PI / (float)n;
    float a = 0;
    // There are n + 1 columns, not n: the last lies on the first but carries u = 1 instead of 0,
    // so the two cannot share vertices.
    for (unsigned i = 0; i <= n; ++i, a += step) {
        const float angle = i == n ? 0.0f : a;
        const float c = cosf(angle), s = sinf(angle);
        const float u = (float)i / (float)n;
        const float qx = centre->x + radius * c, qy = centre->y + radius * s;
        v[1 + i] = V(qx, qy, z1, 0, 0, 1, u, vTop);
        v[n + 3 + i] = V(qx, qy, z0, 0, 0, -1, u, vBottom);
        v[2 * n + 4 + 2 * i] = V(qx, qy, z1, c, s, 0, u, vTop);
        v[2 * n + 5 + 2 * i] = V(qx, qy, z0, c, s, 0, u, vBottom);
    }
    auto tri = [&](unsigned a0, unsigned a1, unsigned a2) {
        idx.push_back((uint16_t)a0);
        idx.push_back((uint16_t)a1);
        idx.push_back((uint16_t)a2);
    };
    // The extra column lets k + 1 be used without wrapping. Each k adds one triangle to either cap
    // and two to the side, 12 indices in all.
    for (unsigned k = 0; k < n; ++k) {
        tri(0, k + 1, k + 2);
        tri(n + 2, n + 4 + k, n + 3 + k);
        const unsigned s = 2 * n + 4 + 2 * k;
        tri(s, s + 1, s + 2);
        tri(s + 2, s + 1, s + 3);
    }
    return MakeGeoset(v, idx);
}

HGrModel GrBuildCylinderModel(const MathVec3* centre, float radius, const float zRange[2], unsigned rings,
                              HGrMaterial material) {
    return ModelOf(GrBuildCylinderGeoset(centre, radius, zRange, rings), material);
}

HGrGeoset GrBuildQuadGeoset(const GrRect* r, float z, int texLayout) {
    const bool upright = texLayout == 1;
    Vertex v[4] = {
        V(r->x0, r->y0, z, 0, 0, -1, upright ? 0.0f : -1.0f, upright ? 1.0f : -1.0f),
        V(r->x0, r->y1, z, 0, 0, -1, upright ? 0.0f : -1.0f, upright ? 0.0f : 1.0f),
        V(r->x1, r->y0, z, 0, 0, -1, 1.0f, upright ? 1.0f : -1.0f),
        V(r->x1, r->y1, z, 0, 0, -1, 1.0f, upright ? 0.0f : 1.0f),
    };
    uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, GR_BUILD_FVF, v, 6, idx, 0);
}

HGrModel GrBuildRectModel(const GrRect* r, float z, int texLayout, HGrMaterial material) {
    return ModelOf(GrBuildQuadGeoset(r, z, texLayout), material);
}

// ---------------------------------------------------------------------------
// Single-colour surfaces

HGrTexture GrTextureCreateSolidEx(const uint32_t* color, unsigned textureFlags) {
    uint32_t block[4] = {0, 0, 0, 0};
    const unsigned format = SolidBlock(*color, block);
    // A block covers 4 x 4 texels, and the 2 x 2 and 1 x 1 levels still take one whole block each,
    // so the same bytes serve all three.
    void* levels[3] = {block, block, block};
    // The image is the builder's own: it is never handed over.
    return GrTextureCreate(levels, format, Coord2u{4, 4}, 3, textureFlags & ~GR_TEXTURE_TRANSFER_OWNERSHIP);
}

HGrTexture GrTextureCreateSolid(const uint32_t* color) {
    return GrTextureCreateSolidEx(color, 0);
}

HGrTextureCube GrTextureCubeCreateSolid(const uint32_t* color, unsigned flags) {
    uint32_t block[4] = {0, 0, 0, 0};
    const unsigned format = SolidBlock(*color, block);
    void* levels[3] = {block, block, block};
    void** faces[6] = {levels, levels, levels, levels, levels, levels};
    // The block and both pointer tables live on this stack frame, so the ownership flag is cleared
    // whatever the caller passed.
    return GrTextureCubeCreate(faces, format, Coord2u{4, 4}, 3, flags & ~GR_TEXTURE_TRANSFER_OWNERSHIP);
}

HGrMaterial GrMaterialCreateSolidEx(const uint32_t* color, unsigned materialFlags, unsigned textureFlags) {
    HGrTexture texture = GrTextureCreateSolidEx(color, textureFlags);
    if (!texture)
        return nullptr;
    // Only alpha 255 takes operation 0; every other alpha, 0 included, takes 7.
    const unsigned texOp = (*color >> 24) == 255 ? 0 : 7;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, nullptr, nullptr, nullptr, materialFlags, 0);
    // The local texture handle is closed on success and failure alike; the result may still be
    // null.
    HandleClose(texture);
    return material;
}

HGrMaterial GrMaterialCreateSolid(const uint32_t* color) {
    return GrMaterialCreateSolidEx(color, 0, 0);
}
