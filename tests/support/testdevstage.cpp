// The development data set's pre-game stage, its sounds and the character
// figures.  Everything is made here by rule from a few shapes; the rules:
//
// World: x to the right of the scene's camera at rest, y towards it, z
// down (negative z is up); the floor of the dais is z = 0 and the
// characters stand at the origin, where the stage's action point is.
// Angles a of the rings are measured from the -y axis (the back of the
// stage): a point at (r sin a, -r cos a).
//
// Stage models (each one bone, one still sequence, a bounding cylinder
// wide enough that it is always drawn at full detail):
//   0 the stage: dais radius 70 (top z 0, 24 sides, sandstone tiles), two
//     steps (radius 85 at z 6, radius 100 at z 12, side stone), a slate
//     ground of radius 1200 at z 18, eight fluted pillars (radius 8, 12
//     sides, z 18 to -150) on a ring of radius 150 at a = 22.5 + 45 k
//     degrees with square bases and capitals; the action point (key
//     36543) at the origin;
//   1 the selection halo: a gold ring (radius 7 to 9) 14 units above the
//     character's own point (it is placed at that point);
//   2, 3 the banners: two red banners with gold borders on the back wall
//     (a = -/+ 20 degrees, 40 wide, z -190 to -70); variant 3 adds a gold
//     disc on each;
//   4 the heat shimmer: a quad 24 wide and 40 high over each brazier whose
//     material shows the post-process texture (blit slot 5);
//   5 the rug: a disc of radius 30 (deep red, gold border) just above the
//     floor under the selected character;
//   6 the night sky: a dome of radius 1000 (16 x 6 facets) from the horizon
//     up, dusk purple at the horizon to deep blue overhead, with stars;
//   7 the braziers: a bronze pedestal (12 x 12, 30 high) with a bowl and a
//     flame cone at (-/+48, -40);
//   8 the back wall: a curved wall of radius 230 from a = -70 to 70 degrees,
//     z 18 to -210, of stone blocks, with a cornice.
// Textures are 64 x 64 BMP files, each a pattern computed per texel (noted
// at each).
//
// Sounds: MPEG-1 layer III, 44.1 kHz mono, 64 kbit/s.  A note is one
// spectral line of every long-block granule (Huffman table 1, one value of
// 1 at the line, global gain 196); a rest is an empty granule.  The chime
// (96693) is lines 21, 16, 10 (about 820, 630, 400 Hz) of 0.26, 0.26 and
// 0.52 s; the music (134812) a tune of eight held notes of 1.05 s each
// over lines 10-21, played in a loop by the scene.
//
// Figures: see TestDevFigureFiles below.
#include "support/testdevstage.h"

#include <math.h>
#include <string.h>

#include <deque>
#include <functional>

#include "base/rtl/file.h"
#include "qv/composite/composite.h"
#include "support/testcompdata.h"
#include "support/testdevdata.h"
#include "support/testmdlwriter.h"

const unsigned kTestDevStageModels[9] = {301007, 301072, 300852, 300851, 229360, 164377, 301069, 301016, 301026};

namespace {

const float DEV_PI = 3.14159265f;

// ---- textures ----------------------------------------------------------------------------------

// Texture files of the stage and of the figures.
enum : unsigned {
    DEV_TEX_TILES = 0x51000,    // sandstone tiles
    DEV_TEX_STONE,              // side stone
    DEV_TEX_SLATE,              // ground
    DEV_TEX_MARBLE,             // fluted pillars
    DEV_TEX_BRONZE,
    DEV_TEX_FLAME,
    DEV_TEX_WALL,
    DEV_TEX_BANNER,
    DEV_TEX_GOLD,
    DEV_TEX_RUG,
    DEV_TEX_SKY,
    DEV_TEX_COUNT_END,
};

typedef std::function<uint32_t(unsigned x, unsigned y)> DevTexel;

uint32_t DevHash(unsigned x, unsigned y) {
    uint32_t h = x * 73856093u ^ y * 19349663u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// A colour shifted by a signed amount in every channel.
uint32_t DevShade(uint32_t rgb, int amount) {
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        int c = (int)((rgb >> shift) & 0xFF) + amount;
        c = c < 0 ? 0 : c > 255 ? 255 : c;
        out |= (uint32_t)c << shift;
    }
    return out;
}

// A 24-bit BMP of side x side texels (rows bottom-up, as the format keeps them).
std::vector<uint8_t> DevBmp(unsigned side, const DevTexel& texel) {
    const unsigned row = side * 3, image = row * side;
    TestBytes b;
    b.U8('B').U8('M').U32(54 + image).U32(0).U32(54);
    b.U32(40).U32(side).U32(side).U16(1).U16(24).U32(0).U32(image).U32(2835).U32(2835).U32(0).U32(0);
    for (unsigned y = side; y-- > 0;)
        for (unsigned x = 0; x < side; ++x) {
            const uint32_t c = texel(x, y);
            b.U8(c & 0xFF).U8((c >> 8) & 0xFF).U8((c >> 16) & 0xFF);
        }
    return b.b;
}

// Tiles of 16 texels with 2-texel grout, each tile a little lighter or darker.
uint32_t DevTiles(unsigned x, unsigned y) {
    if (x % 16 < 2 || y % 16 < 2)
        return 0x8C7A5A;
    return DevShade(0xC8B48C, (int)(DevHash(x / 16, y / 16) % 25) - 12 + (int)(DevHash(x, y) % 7) - 3);
}
// Courses of 16 texels with a dark joint, grain noise.
uint32_t DevStone(unsigned x, unsigned y) {
    if (y % 16 == 0)
        return 0x5E5444;
    return DevShade(0x9A8A70, (int)(DevHash(x, y) % 15) - 7);
}
uint32_t DevSlate(unsigned x, unsigned y) {
    return DevShade(0x3A3E44, (int)(DevHash(x, y) % 13) - 6 + (int)(DevHash(x / 8, y / 8) % 9) - 4);
}
// Eight flutes across: darker at each flute's edges.
uint32_t DevMarble(unsigned x, unsigned y) {
    const unsigned k = x % 8;
    const int edge = k == 0 ? -40 : k == 1 || k == 7 ? -18 : 0;
    return DevShade(0xD8D4CC, edge + (int)(DevHash(x, y) % 9) - 4);
}
uint32_t DevBronze(unsigned x, unsigned y) {
    return DevShade(0x7A5230, (int)(DevHash(x, y) % 21) - 10 + (y % 16 < 2 ? 30 : 0));
}
// Yellow at the tip (v = 0) to red at the base.
uint32_t DevFlame(unsigned, unsigned y) {
    const unsigned r = 255, g = 230 - y * 3, b = y < 16 ? 120 - y * 7 : 8;
    return r << 16 | g << 8 | b;
}
// Blocks of 32 x 16 texels laid in bond, dark joints.
uint32_t DevWall(unsigned x, unsigned y) {
    const unsigned shift = (y / 16) % 2 ? 16 : 0;
    if (y % 16 == 0 || (x + shift) % 32 == 0)
        return 0x3C3934;
    return DevShade(0x6E6A62, (int)(DevHash((x + shift) / 32, y / 16) % 17) - 8 + (int)(DevHash(x, y) % 7) - 3);
}
// Deep red with a gold border of 4 texels.
uint32_t DevBanner(unsigned x, unsigned y) {
    if (x < 4 || x >= 60 || y < 4 || y >= 60)
        return 0xD0A040;
    return DevShade(0x8A1A1A, (int)(DevHash(x, y) % 9) - 4);
}
uint32_t DevGold(unsigned x, unsigned y) {
    return DevShade(0xE0C060, (int)(DevHash(x, y) % 17) - 8);
}
// Deep red inside radius 26 of the centre, gold from 26 to 30, then a
// darker red (outside the disc's edge).
uint32_t DevRugTexel(unsigned x, unsigned y) {
    const float dx = (float)x - 31.5f, dy = (float)y - 31.5f, d = sqrtf(dx * dx + dy * dy);
    if (d >= 26 && d < 30)
        return 0xD0A040;
    return DevShade(0x7A1830, (int)(DevHash(x, y) % 9) - 4);
}
// v = 0 at the horizon (dusk purple 0x4A3A66) to v = 1 overhead (deep blue
// 0x0A1024); one texel in 60 a star.
uint32_t DevSkyTexel(unsigned x, unsigned y) {
    if (DevHash(x, y) % 60 == 0)
        return 0xE8E8F0;
    const float t = (float)y / 63.0f;
    const unsigned r = (unsigned)(0x4A + (0x0A - 0x4A) * t), g = (unsigned)(0x3A + (0x10 - 0x3A) * t),
                   b = (unsigned)(0x66 + (0x24 - 0x66) * t);
    return r << 16 | g << 8 | b;
}

// ---- meshes ------------------------------------------------------------------------------------

// One geoset being built: vertices with normals and one texture set;
// every triangle is written in both windings, so nothing is culled away
// whichever side the camera is on.
struct DevMesh {
    TestMdlGeoset g;
    explicit DevMesh(uint16_t material) {
        g.material = material;
        g.texcoords.push_back({});
    }
    uint16_t Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        TestVec3 p, n;
        p.v[0] = x, p.v[1] = y, p.v[2] = z;
        n.v[0] = nx, n.v[1] = ny, n.v[2] = nz;
        g.positions.push_back(p);
        g.normals.push_back(n);
        g.texcoords[0].push_back({u, v});
        return (uint16_t)(g.positions.size() - 1);
    }
    void Tri(uint16_t a, uint16_t b, uint16_t c) {
        g.indices.insert(g.indices.end(), {a, b, c, a, c, b});
    }
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

struct DevModel {
    std::vector<unsigned> textures;         // material i shows texture i
    std::deque<DevMesh> meshes;             // references stay valid as meshes are added
    int blitSlot = -1;                       // >= 0: the materials show that blit slot (over their texture)
    uint8_t stageOp = 0;                     // the layers' stored operation (4: blended by alpha)
    uint16_t layerFlags = 0;                 // the layers' stored flags (0x802: alpha times the model colour's)
    float radius = 1500;                     // bounding cylinder
    std::vector<TestMdlAttachment> points;

    DevMesh& Mesh(unsigned texture) {
        for (unsigned i = 0; i < textures.size(); ++i)
            if (textures[i] == texture)
                return meshes[i];
        textures.push_back(texture);
        meshes.emplace_back((uint16_t)(textures.size() - 1));
        return meshes.back();
    }
    std::vector<uint8_t> Bytes() const;
};

std::vector<uint8_t> DevModel::Bytes() const {
    TestMdlFile f;
    f.geometry.slotCodes = blitSlot >= 0 ? 1 : 0;
    for (unsigned i = 0; i < textures.size(); ++i) {
        f.textures.push_back(TestMdlArchivePath(textures[i]));
        TestMdlLayeredMtl mtl;
        TestMdlLayer layer;
        layer.texIndex = (uint8_t)i;
        layer.stageOp = stageOp;
        layer.flags = layerFlags;
        if (blitSlot >= 0)
            layer.slot = (uint8_t)blitSlot;
        mtl.layers.push_back(layer);
        f.geometry.layered.push_back(mtl);
        f.geometry.geosets.push_back(meshes[i].g);
    }
    TestMdlCylinder cylinder;
    cylinder.a = radius;
    cylinder.b = radius;
    cylinder.c = -radius;
    f.skeleton.cylinders = {cylinder};
    f.skeleton.attachments = points;
    TestMdlStoredSkeleton stored;
    stored.skeleton = f.skeleton;
    f.rawChunks[3001] = stored.Chunk();
    return f.StoredBytes();
}

// The side of a ring between angles a0 and a1 (radians): radius r0 at z0,
// r1 at z1, around (cx, cy); u runs uRepeat times round, v is z / vScale.
// Normals point away from the axis (towards it when inward).
void DevRing(DevMesh& m, float cx, float cy, float r0, float z0, float r1, float z1, unsigned sides, float a0,
             float a1, float uRepeat, float vScale, bool inward = false) {
    // The normal leans up (towards -z) as the radius narrows upwards.
    const float dr = r0 - r1, dz = z0 - z1, len = sqrtf(dr * dr + dz * dz);
    const float slopeZ = len > 0 ? -dr / len * (dz < 0 ? -1.0f : 1.0f) : 0, slopeR = len > 0 ? fabsf(dz) / len : 1;
    uint16_t prev[2] = {0, 0};
    for (unsigned i = 0; i <= sides; ++i) {
        const float a = a0 + (a1 - a0) * (float)i / (float)sides, s = sinf(a), c = -cosf(a);
        const float sign = inward ? -1.0f : 1.0f;
        const float nx = sign * s * slopeR, ny = sign * c * slopeR, nz = sign * slopeZ;
        const float u = uRepeat * (float)i / (float)sides;
        const uint16_t lo = m.Vertex(cx + r0 * s, cy + r0 * c, z0, nx, ny, nz, u, z0 / vScale);
        const uint16_t hi = m.Vertex(cx + r1 * s, cy + r1 * c, z1, nx, ny, nz, u, z1 / vScale);
        if (i)
            m.Quad(prev[0], lo, hi, prev[1]);
        prev[0] = lo, prev[1] = hi;
    }
}

// A flat disc (or annulus from rIn) at height z facing up, texture
// coordinates planar: x / uvScale, y / uvScale, or the unit square over the
// disc when uvScale is 0.
void DevDisc(DevMesh& m, float cx, float cy, float z, float rIn, float r, unsigned sides, float uvScale) {
    auto uv = [&](float x, float y, float* u, float* v) {
        if (uvScale > 0) {
            *u = x / uvScale, *v = y / uvScale;
        } else {
            *u = (x - cx) / (2 * r) + 0.5f, *v = (y - cy) / (2 * r) + 0.5f;
        }
    };
    float u, v;
    uint16_t centre = 0;
    if (rIn <= 0) {
        uv(cx, cy, &u, &v);
        centre = m.Vertex(cx, cy, z, 0, 0, -1, u, v);
    }
    uint16_t prevIn = 0, prevOut = 0;
    for (unsigned i = 0; i <= sides; ++i) {
        const float a = 2 * DEV_PI * (float)i / (float)sides, s = sinf(a), c = -cosf(a);
        uv(cx + r * s, cy + r * c, &u, &v);
        const uint16_t out = m.Vertex(cx + r * s, cy + r * c, z, 0, 0, -1, u, v);
        uint16_t in = centre;
        if (rIn > 0) {
            uv(cx + rIn * s, cy + rIn * c, &u, &v);
            in = m.Vertex(cx + rIn * s, cy + rIn * c, z, 0, 0, -1, u, v);
        }
        if (i) {
            if (rIn > 0)
                m.Quad(prevIn, prevOut, out, in);
            else
                m.Tri(centre, prevOut, out);
        }
        prevIn = in, prevOut = out;
    }
}

// An axis-aligned box, texture coordinates planar over each face at
// 1 / uvScale per unit.
void DevBox(DevMesh& m, float x0, float y0, float z0, float x1, float y1, float z1, float uvScale) {
    struct Face {
        int axis, sign;
    } faces[] = {{0, -1}, {0, 1}, {1, -1}, {1, 1}, {2, -1}, {2, 1}};
    const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    for (const Face& f : faces) {
        const int a = (f.axis + 1) % 3, b = (f.axis + 2) % 3;
        float n[3] = {0, 0, 0};
        n[f.axis] = (float)f.sign;
        uint16_t v[4];
        for (int k = 0; k < 4; ++k) {
            float p[3];
            p[f.axis] = f.sign < 0 ? lo[f.axis] : hi[f.axis];
            p[a] = (k == 1 || k == 2) ? hi[a] : lo[a];
            p[b] = k >= 2 ? hi[b] : lo[b];
            const float u = (f.axis == 0 ? p[1] : p[0]) / uvScale, w = (f.axis == 2 ? p[1] : p[2]) / uvScale;
            v[k] = m.Vertex(p[0], p[1], p[2], n[0], n[1], n[2], u, w);
        }
        m.Quad(v[0], v[1], v[2], v[3]);
    }
}

// A vertical quad facing +y (towards the camera at rest) rotated by angle
// a about the stage's axis, at radius r: width w, z from z0 to z1, the
// texture once over it.
void DevPanel(DevMesh& m, float r, float a, float w, float z0, float z1) {
    const float s = sinf(a), c = -cosf(a);
    const float cx = r * s, cy = r * c, tx = -c, ty = s;     // tangent along the ring
    const float nx = -s, ny = -c;                            // towards the centre
    const uint16_t v0 = m.Vertex(cx - tx * w / 2, cy - ty * w / 2, z1, nx, ny, 0, 0, 1);
    const uint16_t v1 = m.Vertex(cx + tx * w / 2, cy + ty * w / 2, z1, nx, ny, 0, 1, 1);
    const uint16_t v2 = m.Vertex(cx + tx * w / 2, cy + ty * w / 2, z0, nx, ny, 0, 1, 0);
    const uint16_t v3 = m.Vertex(cx - tx * w / 2, cy - ty * w / 2, z0, nx, ny, 0, 0, 0);
    m.Quad(v0, v1, v2, v3);
}

float DevDeg(float degrees) {
    return degrees * DEV_PI / 180.0f;
}

// ---- stage models ------------------------------------------------------------------------------

std::vector<uint8_t> DevStage() {
    DevModel d;
    DevMesh& tiles = d.Mesh(DEV_TEX_TILES);
    DevDisc(tiles, 0, 0, 0, 0, 70, 24, 32);
    DevMesh& stone = d.Mesh(DEV_TEX_STONE);
    DevRing(stone, 0, 0, 70, 6, 70, 0, 24, 0, 2 * DEV_PI, 12, 16);
    DevDisc(stone, 0, 0, 6, 70, 85, 24, 32);
    DevRing(stone, 0, 0, 85, 12, 85, 6, 24, 0, 2 * DEV_PI, 14, 16);
    DevDisc(stone, 0, 0, 12, 85, 100, 24, 32);
    DevRing(stone, 0, 0, 100, 18, 100, 12, 24, 0, 2 * DEV_PI, 16, 16);
    DevDisc(d.Mesh(DEV_TEX_SLATE), 0, 0, 18, 100, 1200, 32, 48);
    DevMesh& marble = d.Mesh(DEV_TEX_MARBLE);
    for (unsigned k = 0; k < 8; ++k) {
        const float a = DevDeg(22.5f + 45.0f * k), x = 150 * sinf(a), y = -150 * cosf(a);
        DevRing(marble, x, y, 8, 8, 8, -138, 12, 0, 2 * DEV_PI, 1, 64);
        DevBox(stone, x - 13, y - 13, 8, x + 13, y + 13, 18, 16);
        DevBox(stone, x - 12, y - 12, -150, x + 12, y + 12, -138, 16);
    }
    TestMdlAttachment point;
    point.key = TEST_DEV_STAGE_POINT_KEY;
    d.points.push_back(point);
    return d.Bytes();
}

std::vector<uint8_t> DevHalo() {
    DevModel d;
    d.radius = 20;
    DevMesh& gold = d.Mesh(DEV_TEX_GOLD);
    DevDisc(gold, 0, 0, -14, 7, 9, 20, 8);
    DevRing(gold, 0, 0, 9, -13, 9, -14, 20, 0, 2 * DEV_PI, 4, 8);
    return d.Bytes();
}

std::vector<uint8_t> DevBanners(bool detailed) {
    DevModel d;
    for (float a : {-20.0f, 20.0f})
        DevPanel(d.Mesh(DEV_TEX_BANNER), 224, DevDeg(a), 40, -190, -70);
    if (detailed)
        for (float a : {-20.0f, 20.0f}) {
            const float r = 223, s = sinf(DevDeg(a)), c = -cosf(DevDeg(a));
            DevMesh& gold = d.Mesh(DEV_TEX_GOLD);
            // A disc standing on the banner: built flat, then stood up.
            const size_t first = gold.g.positions.size();
            DevDisc(gold, 0, 0, 0, 0, 10, 16, 8);
            for (size_t i = first; i < gold.g.positions.size(); ++i) {
                float* p = gold.g.positions[i].v;
                const float lx = p[0], lz = p[1];     // disc plane x, y -> panel tangent, height
                p[0] = r * s + (-c) * lx;
                p[1] = r * c + s * lx;
                p[2] = -150 + lz;
                float* n = gold.g.normals[i].v;
                n[0] = -s, n[1] = -c, n[2] = 0;
            }
        }
    return d.Bytes();
}

std::vector<uint8_t> DevShimmer() {
    DevModel d;
    d.blitSlot = 5;
    for (float x : {-48.0f, 48.0f}) {
        DevMesh& m = d.Mesh(DEV_TEX_FLAME);
        const uint16_t v0 = m.Vertex(x - 12, -40, -80, 0, 1, 0, 0, 0);
        const uint16_t v1 = m.Vertex(x + 12, -40, -80, 0, 1, 0, 1, 0);
        const uint16_t v2 = m.Vertex(x + 12, -40, -40, 0, 1, 0, 1, 1);
        const uint16_t v3 = m.Vertex(x - 12, -40, -40, 0, 1, 0, 0, 1);
        m.Quad(v0, v1, v2, v3);
    }
    return d.Bytes();
}

std::vector<uint8_t> DevRug() {
    DevModel d;
    d.radius = 40;
    DevDisc(d.Mesh(DEV_TEX_RUG), 0, 0, -0.3f, 0, 30, 32, 0);
    return d.Bytes();
}

std::vector<uint8_t> DevSky() {
    DevModel d;
    DevMesh& sky = d.Mesh(DEV_TEX_SKY);
    // Rings of latitude from 2 degrees below the horizon to the top.
    const float R = 1000;
    for (unsigned ring = 0; ring < 6; ++ring) {
        const float e0 = DevDeg(-2.0f + 92.0f * ring / 6), e1 = DevDeg(-2.0f + 92.0f * (ring + 1) / 6);
        const size_t first = sky.g.texcoords[0].size();
        DevRing(sky, 0, 0, R * cosf(e0), -R * sinf(e0), R * cosf(e1), -R * sinf(e1), 16, 0, 2 * DEV_PI, 4, 1,
                true);
        // v follows the elevation, not the height.
        for (size_t i = first; i < sky.g.texcoords[0].size(); ++i)
            sky.g.texcoords[0][i].second = (i - first) % 2 ? (float)(ring + 1) / 6 : (float)ring / 6;
    }
    return d.Bytes();
}

std::vector<uint8_t> DevBraziers() {
    DevModel d;
    d.radius = 200;
    for (float x : {-48.0f, 48.0f}) {
        const float y = -40;
        DevBox(d.Mesh(DEV_TEX_BRONZE), x - 6, y - 6, -30, x + 6, y + 6, 0, 16);
        DevRing(d.Mesh(DEV_TEX_BRONZE), x, y, 6, -30, 12, -38, 12, 0, 2 * DEV_PI, 2, 16);
        DevDisc(d.Mesh(DEV_TEX_FLAME), x, y, -36, 0, 11, 12, 0);
        DevRing(d.Mesh(DEV_TEX_FLAME), x, y, 10, -36, 0, -58, 12, 0, 2 * DEV_PI, 1, 58);
    }
    return d.Bytes();
}

std::vector<uint8_t> DevBackWall() {
    DevModel d;
    DevMesh& wall = d.Mesh(DEV_TEX_WALL);
    DevRing(wall, 0, 0, 230, 18, 230, -210, 14, DevDeg(-70), DevDeg(70), 18, 64, true);
    DevMesh& stone = d.Mesh(DEV_TEX_STONE);
    DevRing(stone, 0, 0, 230, -210, 238, -214, 14, DevDeg(-70), DevDeg(70), 18, 16, true);
    DevRing(stone, 0, 0, 238, -214, 238, -222, 14, DevDeg(-70), DevDeg(70), 18, 16, true);
    return d.Bytes();
}

// ---- sounds ------------------------------------------------------------------------------------

struct DevBits {
    std::vector<uint8_t> bytes;
    unsigned used = 0;
    void Put(uint32_t value, unsigned n) {
        for (unsigned i = n; i-- > 0;) {
            if (used % 8 == 0)
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes.back() |= (uint8_t)(0x80 >> (used % 8));
            ++used;
        }
    }
};

// One granule's Huffman bits: pairs of table 1 up to the line, the line's
// value 1 with a positive sign.
DevBits DevGranule(unsigned line) {
    DevBits b;
    if (!line)
        return b;
    for (unsigned pair = 0; pair < line / 2; ++pair)
        b.Put(1, 1);                        // (0, 0): "1"
    b.Put(1, line % 2 ? 3 : 2);             // (0, 1): "001", (1, 0): "01"
    b.Put(0, 1);                            // its sign: positive
    return b;
}

// A frame of 208 bytes (no padding, no CRC) with the same note in both
// granules.
void DevFrame(std::vector<uint8_t>* out, unsigned line) {
    const DevBits g = DevGranule(line);
    DevBits side;
    side.Put(0, 9);         // main data begins in this frame
    side.Put(0, 5);         // private bits
    side.Put(0, 4);         // scale factors not shared
    for (int granule = 0; granule < 2; ++granule) {
        side.Put(g.used, 12);                       // part2_3_length
        side.Put(line ? line / 2 + 1 : 0, 9);       // big_values (pairs)
        side.Put(line ? 196 : 0, 8);                // global gain
        side.Put(0, 4);                             // scalefac_compress: no scale factors
        side.Put(0, 1);                             // long blocks
        side.Put(1, 5), side.Put(1, 5), side.Put(1, 5);     // table 1 in every region
        side.Put(15, 4);                            // region 0: bands 0-15
        side.Put(0, 3);
        side.Put(0, 1), side.Put(0, 1), side.Put(0, 1);
    }
    const uint8_t header[4] = {0xFF, 0xFB, 0x50, 0xC0};     // MPEG-1 III, 64 kbit/s, 44.1 kHz, mono
    const size_t start = out->size();
    out->insert(out->end(), header, header + 4);
    out->insert(out->end(), side.bytes.begin(), side.bytes.end());
    DevBits main;
    for (int granule = 0; granule < 2; ++granule)
        for (unsigned i = 0; i < g.used; ++i)
            main.Put((g.bytes[i / 8] >> (7 - i % 8)) & 1, 1);
    out->insert(out->end(), main.bytes.begin(), main.bytes.end());
    out->resize(start + 208, 0);
}

// ---- figures -----------------------------------------------------------------------------------

enum : unsigned {
    DEV_FIG_SKELETON = 0x52000,     // + sex
    DEV_FIG_PART = 0x52010,         // + 16 x sex + part (below)
    DEV_FIG_TORSO = 0x52040,        // + 16 x sex + profession
    DEV_FIG_TEX = 0x52080,          // textures (below)
    DEV_FIG_TEX_TUNIC = 0x52090,    // + profession
};
enum : unsigned { DEV_PART_LEGS, DEV_PART_ARMS, DEV_PART_BOOTS, DEV_PART_HEAD, DEV_PART_HAIR, DEV_PARTS };
enum : unsigned { DEV_FTEX_SKIN, DEV_FTEX_FACE, DEV_FTEX_HAIR, DEV_FTEX_TROUSERS, DEV_FTEX_LEATHER, DEV_FTEX_SLEEVE };

const unsigned DEV_FIG_HELM_TEX = TEST_DEV_FIGURE_HELM + 1;
const uint32_t DEV_FIG_HELM_POINT = 0x00009A20;    // the head link of the composites
const float DEV_FIG_HELM_Z = -66;

const uint32_t DEV_FIG_IDLE = 0x8985FC38;
// Ascending, as the animation sets look them up: the idle of the polearm's
// stance ('a') and of the shield's ('s') before the plain idle ('u').
const uint32_t kDevFigureSequences[] = {0x372E7A83, 0x7F6FAA22, 0x8985FC25, 0x8985FC36,
                                        DEV_FIG_IDLE, 0xC2420D5A, 0xD0EB63A4};
const unsigned DEV_FIG_CARD_POINT = 39456;

// The equipment's points on the figure (x across, y front, z down): the
// weapon hand and the other hand at the sleeves' ends, the forearm's
// outside above the other hand.
const uint32_t DEV_FIG_WEAPON_POINT = 0x5F19EA9B, DEV_FIG_HAND_POINT = 0x0932B878, DEV_FIG_ARM_POINT = 0x002AE38F;
const float DEV_FIG_HAND_X = 11.75f, DEV_FIG_HAND_Z = -31, DEV_FIG_ARM_X = -14.5f, DEV_FIG_ARM_Z = -40;
// The equipment's files besides TEST_DEV_FIGURE_GLAIVE and _SHIELD.
enum : unsigned {
    DEV_FIG_GLAIVE_STEEL_TEX = TEST_DEV_FIGURE_GLAIVE + 1,
    DEV_FIG_SHIELD_FACE_TEX = TEST_DEV_FIGURE_SHIELD + 1,
    DEV_FIG_GLAIVE_ASH_TEX = 0x520B5,
    DEV_FIG_SHIELD_RIM_TEX = 0x520B6,
    DEV_FIG_HAUBERK = 0x520B8,          // + sex: the geometry
    DEV_FIG_HAUBERK_TEX = 0x520BA,
};

// Tunic colours by profession (0 unused).
const uint32_t kDevTunic[11] = {0x808080, 0x9A3A2A, 0x2A5A9A, 0x3A7A3A, 0x6A3A8A, 0xC0A040,
                                0x2A7A7A, 0x8A2A5A, 0x5A5A5A, 0xA06A2A, 0x3A3A7A};

// The profession's colour with a seam every 16 texels and a brown belt.
uint32_t DevTunic(unsigned profession, unsigned x, unsigned y) {
    if (y >= 28 && y < 34)
        return 0x3A2A1A;
    return DevShade(kDevTunic[profession], (int)(DevHash(x, y) % 11) - 5 + (x % 16 == 0 ? -20 : 0));
}
uint32_t DevSkin(unsigned x, unsigned y) {
    return DevShade(0xD8A080, (int)(DevHash(x, y) % 5) - 2);
}
// Skin with two dark eyes and a mouth on the face's middle (u 0.25-0.75).
uint32_t DevFace(unsigned x, unsigned y) {
    if ((y >= 22 && y < 28) && ((x >= 22 && x < 28) || (x >= 36 && x < 42)))
        return 0x201810;
    if (y >= 42 && y < 45 && x >= 26 && x < 38)
        return 0x803028;
    return DevSkin(x, y);
}
uint32_t DevHair(unsigned x, unsigned y) {
    return DevShade(0x4A2E18, (int)(DevHash(x, y) % 21) - 10 + (x % 4 == 0 ? -14 : 0));
}
uint32_t DevTrousers(unsigned x, unsigned y) {
    return DevShade(0x3A3028, (int)(DevHash(x, y) % 9) - 4);
}
uint32_t DevLeather(unsigned x, unsigned y) {
    return DevShade(0x5A3A1E, (int)(DevHash(x, y) % 13) - 6);
}
// The sleeve (upper 80 %), the hand below.
uint32_t DevSleeve(unsigned x, unsigned y) {
    return y >= 51 ? DevSkin(x, y) : DevShade(0xB8B0A0, (int)(DevHash(x, y) % 9) - 4);
}

// A part of a figure: its boxes on bone 0, one texture over each face.
std::vector<uint8_t> DevFigurePart(unsigned texture, const std::vector<std::vector<float>>& boxes, float uvScale) {
    DevMesh m(0);
    for (const std::vector<float>& b : boxes)
        DevBox(m, b[0], b[1], b[2], b[3], b[4], b[5], uvScale);
    TestMdlFile f;
    f.hasSkeleton = false;
    f.textures = {TestMdlArchivePath(texture)};
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    f.geometry.layered = {mtl};
    TestMdlGeoset g = m.g;
    g.material = 0;
    g.groupOfVertex.assign(g.positions.size(), 0);
    f.geometry.geosets = {g};
    f.geometry.flags |= 0x1;                // the stored form keeps the group index part: parts are combined
    return f.StoredBytes();
}

// The head: a box whose front (+y) shows the face once, the other faces skin.
std::vector<uint8_t> DevFigureHead(float half, float z0, float z1) {
    TestMdlFile f;
    f.hasSkeleton = false;
    f.textures = {TestMdlArchivePath(DEV_FIG_TEX + DEV_FTEX_FACE)};
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    f.geometry.layered = {mtl};
    DevMesh m(0);
    DevBox(m, -half, -half, z1, half, half, z0, 1000);      // skin: the face texture's corner
    // The front, drawn just in front of the box's own face.
    const float y = half + 0.05f;
    const uint16_t a = m.Vertex(-half, y, z1, 0, 1, 0, 0, 0), b = m.Vertex(half, y, z1, 0, 1, 0, 1, 0);
    const uint16_t c = m.Vertex(half, y, z0, 0, 1, 0, 1, 1), e = m.Vertex(-half, y, z0, 0, 1, 0, 0, 1);
    m.Quad(a, b, c, e);
    TestMdlGeoset g = m.g;
    g.groupOfVertex.assign(g.positions.size(), 0);
    f.geometry.geosets = {g};
    f.geometry.flags |= 0x1;
    return f.StoredBytes();
}

std::vector<uint8_t> DevFigureSkeleton() {
    TestMdlSkeleton k;
    k.flags |= 0x1;
    TestMdlCylinder cylinder;
    cylinder.a = 12;
    cylinder.b = 72;
    cylinder.c = 0;
    k.cylinders = {cylinder};
    k.sequences.clear();
    for (uint32_t id : kDevFigureSequences) {
        TestMdlSequence s;
        s.id = id;
        s.end = 200000;
        k.sequences.push_back(s);
    }
    TestMdlAttachment card;
    card.key = DEV_FIG_CARD_POINT;
    card.pos[2] = -62;
    TestMdlAttachment head;
    head.key = DEV_FIG_HELM_POINT;
    head.pos[2] = DEV_FIG_HELM_Z;
    TestMdlAttachment weapon, hand, arm;
    weapon.key = DEV_FIG_WEAPON_POINT;
    weapon.pos[0] = DEV_FIG_HAND_X;
    weapon.pos[2] = DEV_FIG_HAND_Z;
    hand.key = DEV_FIG_HAND_POINT;
    hand.pos[0] = -DEV_FIG_HAND_X;
    hand.pos[2] = DEV_FIG_HAND_Z;
    arm.key = DEV_FIG_ARM_POINT;
    arm.pos[0] = DEV_FIG_ARM_X;
    arm.pos[2] = DEV_FIG_ARM_Z;
    k.attachments = {card, head, weapon, hand, arm};
    TestMdlFile f;
    f.hasGeometry = false;
    f.skeleton = k;
    TestMdlStoredSkeleton stored;
    stored.skeleton = k;
    f.rawChunks[3001] = stored.Chunk();
    return f.StoredBytes();
}

}  // namespace

std::vector<uint8_t> TestDevToneStream(const std::vector<std::pair<unsigned, unsigned>>& notes) {
    std::vector<uint8_t> out;
    for (const auto& note : notes)
        for (unsigned i = 0; i < note.second; ++i)
            DevFrame(&out, note.first);
    return out;
}

TestUiFiles TestDevStageFiles() {
    TestUiFiles files;
    const DevTexel texels[] = {DevTiles, DevStone, DevSlate, DevMarble, DevBronze, DevFlame,
                               DevWall,  DevBanner, DevGold, DevRugTexel, DevSkyTexel};
    for (unsigned i = 0; i < DEV_TEX_COUNT_END - DEV_TEX_TILES; ++i)
        files[DEV_TEX_TILES + i] = DevBmp(64, texels[i]);
    const std::vector<uint8_t> models[9] = {DevStage(),   DevHalo(), DevBanners(false), DevBanners(true), DevShimmer(),
                                            DevRug(),     DevSky(),  DevBraziers(),     DevBackWall()};
    for (unsigned i = 0; i < 9; ++i)
        files[kTestDevStageModels[i]] = models[i];
    // 10 frames are 0.26 s.
    files[TEST_DEV_STAGE_SOUND] = TestDevToneStream({{21, 10}, {16, 10}, {10, 20}});
    const unsigned tune[8] = {10, 13, 16, 13, 12, 16, 21, 16};
    std::vector<std::pair<unsigned, unsigned>> notes;
    for (unsigned line : tune)
        notes.push_back({line, 40});
    files[TEST_DEV_STAGE_MUSIC] = TestDevToneStream(notes);
    return files;
}

// Figures.  Per sex s (0 man, 1 woman, the woman 0.94 of the man's size in
// width and height) a skeleton (one bone; the sequences of the character
// lists, the idle one among them, each 200 units long; the card point key
// 39456 at the face, z -62 x scale) and the parts, boxes on bone 0 (x
// across, y front, z down, feet at 0):
//   type 3 torso:  x +-9, y +-4.5, z -34 to -58 in the profession's tunic
//                  colour (a brown belt across), a skirt to z -26 (the
//                  woman's to -18);
//   type 4 legs:   two boxes x 1 to 7 (and mirrored), y +-3, z -8 to -34;
//   type 5 arms:   two boxes x 9.5 to 14 (and mirrored), y +-2.5, z -57 to
//                  -30, sleeve with the hand below;
//   type 6 boots:  two boxes x 0.5 to 7.5, y -4 to 4.5, z 0 to -8;
//   faces (11 men, 10 women): the head, a box of half side 5 from z -58 to
//                  -70, the face on its front;
//   hair (13 men, 12 women): a cap over the head, and for the woman a long
//                  fall down the back to z -46;
//   the helm (TEST_DEV_FIGURE_HELM): an item linked at the head point
//                  0x9A20 (z -66), see DevFigureHelm;
//   the equipment's points: the weapon hand 0x5F19EA9B at (11.75, 0, -31),
//                  the other hand 0x0932B878 at (-11.75, 0, -31), the
//                  forearm 0x2AE38F at (-14.5, 0, -40) (the man's measures:
//                  one skeleton serves both sexes);
//   the glaive, the shield and the hauberk: DevFigureGlaive,
//                  DevFigureShield, DevFigureHauberk.
// The composite data is TestCompositeDataDevelopment's with these files:
// skeleton types 1 and 2 name the skeleton, each base part, face and hair
// style its geometry, for both sexes (header bits 0 and 5); no texture
// files, so nothing waits for painting and the parts show their own
// textures.
// The helm: a box over the crown of the head from its link point (z -66)
// up to -74, showing blit slot 1 (the armour texture) so that a dye
// colours it.
static std::vector<uint8_t> DevFigureHelm() {
    DevModel d;
    d.blitSlot = 1;
    d.radius = 8;
    DevBox(d.Mesh(DEV_FIG_HELM_TEX), -6.4f, -6.4f, -8, 6.4f, 6.4f, 1.5f, 13);
    return d.Bytes();
}

// The glaive, from its point in the weapon hand: a shaft of pale ash 1.8
// thick from 29 below the hand (just above the ground) up to 50 above it, a
// steel collar there, and a blade of crossed steel boxes (3.6 by 1 each
// way) up to 76 above the hand, over the head.
static std::vector<uint8_t> DevFigureGlaive() {
    DevModel d;
    d.radius = 60;
    DevBox(d.Mesh(DEV_FIG_GLAIVE_ASH_TEX), -0.9f, -0.9f, -50, 0.9f, 0.9f, 29, 8);
    DevMesh& steel = d.Mesh(DEV_FIG_GLAIVE_STEEL_TEX);
    DevBox(steel, -2.4f, -2.4f, -53, 2.4f, 2.4f, -50, 6);
    DevBox(steel, -1.8f, -0.5f, -76, 1.8f, 0.5f, -53, 8);
    DevBox(steel, -0.5f, -1.8f, -76, 0.5f, 1.8f, -53, 8);
    return d.Bytes();
}

// A disc of radius r (an annulus from rIn) in the plane through c spanned
// by the horizontal unit vector t and z, shown from both sides, the
// texture once over the disc.
static void DevUprightDisc(DevMesh& m, const float c[3], const float t[2], float rIn, float r, unsigned sides) {
    const float nx = t[1], ny = -t[0];
    auto at = [&](float a, float radius) {
        const float s = sinf(a) * radius, w = cosf(a) * radius;
        return m.Vertex(c[0] + t[0] * s, c[1] + t[1] * s, c[2] - w, nx, ny, 0, 0.5f + s / (2 * r),
                        0.5f + w / (2 * r));
    };
    const uint16_t centre = m.Vertex(c[0], c[1], c[2], nx, ny, 0, 0.5f, 0.5f);
    for (unsigned i = 0; i < sides; ++i) {
        const float a0 = 2 * DEV_PI * (float)i / (float)sides, a1 = 2 * DEV_PI * (float)(i + 1) / (float)sides;
        if (rIn > 0)
            m.Quad(at(a0, rIn), at(a0, r), at(a1, r), at(a1, rIn));
        else
            m.Tri(centre, at(a0, r), at(a1, r));
    }
}

// The shield, from its point on the forearm: a dark teal disc of radius 10
// whose centre stands 4 out from the arm, its plane turned 45 degrees from
// the body's side (so it shows from behind, from the front and from the
// side), a steel rim from radius 8.8 and a steel boss of radius 2.2 a
// little proud of the face on both sides.
static std::vector<uint8_t> DevFigureShield() {
    DevModel d;
    d.radius = 16;
    const float t[2] = {0.7071f, 0.7071f};
    const float c[3] = {-4, 0, 0};
    DevUprightDisc(d.Mesh(DEV_FIG_SHIELD_FACE_TEX), c, t, 0, 10, 24);
    DevMesh& rim = d.Mesh(DEV_FIG_SHIELD_RIM_TEX);
    for (float off : {-0.25f, 0.25f}) {
        const float p[3] = {c[0] + t[1] * off, c[1] - t[0] * off, c[2]};
        DevUprightDisc(rim, p, t, 8.8f, 10.2f, 24);
        const float q[3] = {c[0] + t[1] * off * 3, c[1] - t[0] * off * 3, c[2]};
        DevUprightDisc(rim, q, t, 0, 2.2f, 12);
    }
    return d.Bytes();
}

// The hauberk's geometry for a sex (k its scale): a body of scales x +-10,
// y +-5.3 from z -59.5 to -33 over the tunic's, a skirt x +-11, y +-5.9
// down to z -25 (the woman's to -19), and shoulder plates over the arms'
// tops (x 8.8 to 15.2, z -61 to -54, both sides).
static std::vector<uint8_t> DevFigureHauberk(float k, bool woman) {
    auto box = [k](float x0, float y0, float z0, float x1, float y1, float z1) {
        return std::vector<float>{x0 * k, y0 * k, z0 * k, x1 * k, y1 * k, z1 * k};
    };
    return DevFigurePart(DEV_FIG_HAUBERK_TEX,
                         {box(-10, -5.3f, -59.5f, 10, 5.3f, -33), box(-11, -5.9f, -33, 11, 5.9f, woman ? -19.0f : -25.0f),
                          box(8.8f, -5.6f, -61, 15.2f, 5.6f, -54), box(-15.2f, -5.6f, -61, -8.8f, 5.6f, -54)},
                         24);
}

// Bronze scales: rows of 6 texels, each scale 8 wide with a light top and a
// dark lower edge, every other row shifted by half a scale.
static uint32_t DevHauberkTexel(unsigned x, unsigned y) {
    const unsigned row = y / 6, in = y % 6, col = (x + (row % 2) * 4) % 8;
    int d = in == 0 ? 22 : in == 5 ? -34 : 0;
    if (col == 0)
        d -= 20;
    return DevShade(TEST_DEV_HAUBERK_BRONZE, d + (int)(DevHash(x, y) % 9) - 4);
}

uint32_t TestDevFigureHauberkId() {
    return TestCompositeDataDevelopmentItemId(0);
}

TestUiFiles TestDevFigureFiles() {
    TestUiFiles files;
    files[TEST_DEV_FIGURE_HELM] = DevFigureHelm();
    files[TEST_DEV_FIGURE_GLAIVE] = DevFigureGlaive();
    files[TEST_DEV_FIGURE_SHIELD] = DevFigureShield();
    files[DEV_FIG_HAUBERK] = DevFigureHauberk(1.0f, false);
    files[DEV_FIG_HAUBERK + 1] = DevFigureHauberk(0.94f, true);
    files[DEV_FIG_GLAIVE_STEEL_TEX] = DevBmp(64, [](unsigned x, unsigned y) {
        return DevShade(TEST_DEV_GLAIVE_STEEL, (int)(DevHash(x, y) % 7) - 3 + (x % 32 == 0 ? -30 : 0));
    });
    files[DEV_FIG_GLAIVE_ASH_TEX] = DevBmp(64, [](unsigned x, unsigned y) {
        return DevShade(0xB89868, (int)(DevHash(x, y) % 9) - 4 + (x % 6 == 0 ? -16 : 0));
    });
    files[DEV_FIG_SHIELD_FACE_TEX] = DevBmp(64, [](unsigned x, unsigned y) {
        return DevShade(TEST_DEV_SHIELD_TEAL, (int)(DevHash(x, y) % 9) - 4);
    });
    files[DEV_FIG_SHIELD_RIM_TEX] = DevBmp(64, [](unsigned x, unsigned y) {
        return DevShade(0xC8C8D0, (int)(DevHash(x, y) % 9) - 4);
    });
    files[DEV_FIG_HAUBERK_TEX] = DevBmp(64, DevHauberkTexel);
    files[DEV_FIG_HELM_TEX] = DevBmp(64, [](unsigned x, unsigned y) {
        return DevShade(0xB87840, (int)(DevHash(x, y) % 9) - 4 + (y % 16 == 0 ? -24 : 0));
    });
    const DevTexel texels[] = {DevSkin, DevFace, DevHair, DevTrousers, DevLeather, DevSleeve};
    for (unsigned i = 0; i < 6; ++i)
        files[DEV_FIG_TEX + i] = DevBmp(64, texels[i]);
    for (unsigned p = 1; p < 11; ++p)
        files[DEV_FIG_TEX_TUNIC + p] = DevBmp(64, [p](unsigned x, unsigned y) { return DevTunic(p, x, y); });
    for (unsigned sex = 0; sex < 2; ++sex) {
        const float k = sex ? 0.94f : 1.0f;
        auto box = [k](float x0, float y0, float z0, float x1, float y1, float z1) {
            return std::vector<float>{x0 * k, y0 * k, z0 * k, x1 * k, y1 * k, z1 * k};
        };
        files[DEV_FIG_SKELETON + sex] = DevFigureSkeleton();
        const unsigned base = DEV_FIG_PART + 16 * sex;
        files[base + DEV_PART_LEGS] = DevFigurePart(DEV_FIG_TEX + DEV_FTEX_TROUSERS,
                                                    {box(1, -3, -34, 7, 3, -8), box(-7, -3, -34, -1, 3, -8)}, 16);
        files[base + DEV_PART_ARMS] =
            DevFigurePart(DEV_FIG_TEX + DEV_FTEX_SLEEVE,
                          {box(9.5f, -2.5f, -57, 14, 2.5f, -30), box(-14, -2.5f, -57, -9.5f, 2.5f, -30)}, 27);
        files[base + DEV_PART_BOOTS] =
            DevFigurePart(DEV_FIG_TEX + DEV_FTEX_LEATHER,
                          {box(0.5f, -4, -8, 7.5f, 4.5f, 0), box(-7.5f, -4, -8, -0.5f, 4.5f, 0)}, 16);
        files[base + DEV_PART_HEAD] = DevFigureHead(5 * k, -58 * k, -70 * k);
        std::vector<std::vector<float>> hair = {box(-5.6f, -5.6f, -72, 5.6f, 5.6f, -67),
                                                box(-5.6f, -5.6f, -67, 5.6f, -4.8f, sex ? -46.0f : -60.0f)};
        files[base + DEV_PART_HAIR] = DevFigurePart(DEV_FIG_TEX + DEV_FTEX_HAIR, hair, 8);
        for (unsigned p = 1; p < 11; ++p)
            files[DEV_FIG_TORSO + 16 * sex + p] =
                DevFigurePart(DEV_FIG_TEX_TUNIC + p,
                              {box(-9, -4.5f, -58, 9, 4.5f, -34), box(-10, -5, -34, 10, 5, sex ? -18.0f : -26.0f)}, 34);
    }
    TestCompositeDevFiles named;
    for (unsigned sex = 0; sex < 2; ++sex) {
        const unsigned base = DEV_FIG_PART + 16 * sex;
        named.skeleton[sex] = DEV_FIG_SKELETON + sex;
        for (unsigned p = 1; p < 11; ++p)
            named.torso[sex][p] = DEV_FIG_TORSO + 16 * sex + p;
        named.legs[sex] = base + DEV_PART_LEGS;
        named.arms[sex] = base + DEV_PART_ARMS;
        named.boots[sex] = base + DEV_PART_BOOTS;
        named.face[sex] = base + DEV_PART_HEAD;
        named.hair[sex] = base + DEV_PART_HAIR;
    }
    TestCompositeDevItem hauberk;
    hauberk.type = 15;
    hauberk.profession = TEST_DEV_PROFESSION;
    hauberk.geometry[0] = DEV_FIG_HAUBERK;
    hauberk.geometry[1] = DEV_FIG_HAUBERK + 1;
    named.items = {hauberk};
    files[COMPOSITE_DATA_FILE_ID] = TestCompositeDataDevelopment(&named);
    return files;
}

bool TestDevFilesPutArchive(const TestUiFiles& files) {
    for (const auto& f : files)
        if (!TestMdlPutArchive(f.first, 0, f.second))
            return false;
    return true;
}

// ---- the development map's props -------------------------------------------------------------

namespace {

uint32_t DevPropShaft(unsigned x, unsigned y) {
    return DevShade(TEST_DEV_PROP_RED, (int)(DevHash(x, y) % 13) - 6);
}

uint32_t DevPropCap(unsigned x, unsigned y) {
    return DevShade(0xC8C0B0, (int)(DevHash(x, y) % 17) - 8);
}

std::vector<uint8_t> DevPropStone() {
    DevModel d;
    d.radius = 200;
    DevBox(d.Mesh(TEST_DEV_PROP_SHAFT_TEXTURE), -24, -24, -280, 24, 24, 0, 48);
    DevBox(d.Mesh(TEST_DEV_PROP_CAP_TEXTURE), -28, -28, -320, 28, 28, -280, 56);
    return d.Bytes();
}

}  // namespace

TestUiFiles TestDevPropFiles() {
    TestUiFiles files;
    files[TEST_DEV_PROP_SHAFT_TEXTURE] = DevBmp(64, DevPropShaft);
    files[TEST_DEV_PROP_CAP_TEXTURE] = DevBmp(64, DevPropCap);
    files[TEST_DEV_PROP_MODEL] = DevPropStone();
    return files;
}

// ---- the store's backdrop models -------------------------------------------------------------

namespace {

// The store draws its backdrop models at the origin and looks at them from
// (-60, 0, 0) along +x with -z up: each model stands in the plane x =
// DEV_STORE_DEPTH facing the camera, y across the picture, z down it.
const float DEV_STORE_DEPTH = 240;

// A quad in the backdrop plane from (y0, z0) to (y1, z1), the texture once
// over it.
void DevStoreQuad(DevMesh& m, float y0, float z0, float y1, float z1) {
    const float x = DEV_STORE_DEPTH;
    const uint16_t a = m.Vertex(x, y0, z0, -1, 0, 0, 0, 0), b = m.Vertex(x, y1, z0, -1, 0, 0, 1, 0);
    const uint16_t c = m.Vertex(x, y1, z1, -1, 0, 0, 1, 1), d = m.Vertex(x, y0, z1, -1, 0, 0, 0, 1);
    m.Quad(a, b, c, d);
}

// A ring in the backdrop plane around (cy, cz) from radius r0 to r1.
void DevStoreRing(DevMesh& m, float cy, float cz, float r0, float r1, unsigned sides) {
    const float x = DEV_STORE_DEPTH;
    uint16_t prev[2] = {0, 0};
    for (unsigned i = 0; i <= sides; ++i) {
        const float a = 2 * DEV_PI * (float)i / (float)sides, s = sinf(a), c = cosf(a);
        const float u = (float)i / (float)sides;
        const uint16_t in = m.Vertex(x, cy + r0 * c, cz + r0 * s, -1, 0, 0, u, 0);
        const uint16_t out = m.Vertex(x, cy + r1 * c, cz + r1 * s, -1, 0, 0, u, 1);
        if (i)
            m.Quad(prev[0], prev[1], out, in);
        prev[0] = in, prev[1] = out;
    }
}

// A backdrop texture: a light band across the middle of a colour, grain
// noise, so the shapes read as lit panels.
uint32_t DevStoreTexel(uint32_t rgb, unsigned x, unsigned y) {
    const int band = y >= 24 && y < 40 ? 40 : 0;
    return DevShade(rgb, band + (int)(DevHash(x, y) % 13) - 6);
}

std::vector<uint8_t> DevStoreBackdrop(unsigned layer) {
    DevModel d;
    d.radius = 600;
    // The store fades its backdrops by the model's alpha: blended by alpha,
    // the alpha the model's colour.
    d.stageOp = 4;
    d.layerFlags = 0x802;
    DevMesh& m = d.Mesh(TEST_DEV_STORE_BACKDROP_TEXTURE + layer);
    switch (layer) {
    case 0:     // two pillars at the sides, a ring in the middle
        DevStoreQuad(m, -205, -120, -175, 120);
        DevStoreQuad(m, 175, -120, 205, 120);
        DevStoreRing(m, 0, 0, 70, 100, 32);
        break;
    case 1:     // five bars across
        for (int k = -2; k <= 2; ++k)
            DevStoreQuad(m, -220, k * 60.0f - 10, 220, k * 60.0f + 10);
        break;
    case 2:     // seven pillars
        for (int k = -3; k <= 3; ++k)
            DevStoreQuad(m, k * 60.0f - 10, -150, k * 60.0f + 10, 150);
        break;
    case 3:     // three rings about the middle
        for (float r : {40.0f, 85.0f, 130.0f})
            DevStoreRing(m, 0, 0, r, r + 12, 40);
        break;
    default:    // a checker of squares
        for (int i = -3; i <= 3; ++i)
            for (int j = -2; j <= 2; ++j)
                if ((i + j) % 2 == 0)
                    DevStoreQuad(m, i * 60.0f - 22, j * 60.0f - 22, i * 60.0f + 22, j * 60.0f + 22);
        break;
    }
    return d.Bytes();
}

}  // namespace

const unsigned kTestDevStoreBackdrops[5] = {193159, 193156, 296983, 272066, 200569};

TestUiFiles TestDevStoreModelFiles() {
    TestUiFiles files;
    for (unsigned layer = 0; layer < 5; ++layer) {
        const uint32_t rgb = kTestDevStoreBackdropColours[layer];
        files[TEST_DEV_STORE_BACKDROP_TEXTURE + layer] =
            DevBmp(64, [rgb](unsigned x, unsigned y) { return DevStoreTexel(rgb, x, y); });
        files[kTestDevStoreBackdrops[layer]] = DevStoreBackdrop(layer);
    }
    // The click: two short high notes (lines 26 and 30, about 1 and 1.2 kHz).
    files[TEST_DEV_STORE_CLICK] = TestDevToneStream({{26, 2}, {30, 2}});
    return files;
}
