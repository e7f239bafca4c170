// Footprints.
//
// A footprint is a quad 7 s wide and 14 s long (s the walker's scale) laid
// into the ground plane under a foot and turned with the walker.  So that
// it hugs the terrain it is cut into pieces that each lie on one terrain
// triangle: a print inside one tile only along the tile's diagonal, a
// larger one along every tile line and diagonal it spans; every corner and
// crossing point takes the terrain's height (one unit above it).
//
// Prints are stored in the dynamic geometry of the 3072-unit map chunk
// they fall in, one dynaset and one render model per chunk.  A chunk grows
// to at most 512 vertices; past that it is a ring: the oldest prints are
// dropped until the new one fits, its vertices are written at the cursor
// and its indices replace the dropped ones, so a full chunk never grows.
// At most 256 chunks exist: a new one past that evicts the chunk least
// recently near the camera (or created).  Only the 3 x 3 chunks around the
// camera eye are drawn.
//
// Prints are refused closer than 3 units to the previous one, on prop
// planes, on surfaces that take none (kinds 8, 12, 28, 40) and within 7 s
// of the map's edge.  Devices that run vertex programs and ps 1.1 (device
// capability bits 0x808000 of the mask 0x808200) light the prints by the
// atlas's normals in the frame stored with every vertex (our own material
// file, avfootprint.psh); others draw the plain atlas.
//
// The trail grid covers the map rectangle in 1152-unit cells: the first
// point the controlled character reaches in a cell is kept (in 63rds of the
// cell) unless a mark of a neighbouring cell lies within 1152 units.
#include "qv/agentview/avfootprint.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avfootprintps.h"
#include "qv/agentview/avselect.h"

namespace {

// Turns each accepted step into terrain-hugging triangles and keeps them in per-chunk vertex rings
// for the renderer, beside a coarse grid of where the player has been. AvFootprintInitialize must
// run first: it picks the vertex format, makes the material and sizes the grid, and without a
// material AvFootprintAdd returns at once. AvFootprintAdd filters the step, finds or makes its
// chunk, has FootprintBuildQuad fill the work lists in s_foot and lets FootprintStore copy them
// into that chunk. AvFootprintCollect hands out the models near the camera and reorders the chunk
// list, which decides the next eviction. All functions share s_foot, and nothing here locks it.
const float FOOTPRINT_TILE = 96.0f;
const float FOOTPRINT_DIAGONAL = 0.70710677f;
// Half width of the band around a cutting plane in which a vertex counts as lying on it, and so
// goes to both parts without a new crossing point.
const float FOOTPRINT_EPSILON = 1e-8f;
// Square of the 3-unit minimum step, so the test needs no square root.
const float FOOTPRINT_MIN_STEP_SQ = 9.0f;
const float FOOTPRINT_HALF_WIDTH = 3.5f;
const float FOOTPRINT_HALF_LENGTH = 7.0f;
const unsigned FOOTPRINT_TEXTURE_FLAGS = 16;
// The comparison wants bits 0x800000 and 0x8000 set and bit 0x200 clear: 0x808000 selects the
// normal-mapped path, while 0x808200 or 0x8000 alone selects the plain one.
const unsigned FOOTPRINT_CAPS_MASK = 0x808200, FOOTPRINT_CAPS_NORMAL = 0x808000;
const unsigned FOOTPRINT_MODEL_FLAGS = 2;
// The plain material: one layer blended over the ground, no depth writes,
// drawn after the opaque groups.
const unsigned FOOTPRINT_PLAIN_OP = 14;
const uint32_t FOOTPRINT_PLAIN_TEXFLAGS = 384;
const uint32_t FOOTPRINT_PLAIN_MATERIAL_FLAGS = 0x40;
const unsigned FOOTPRINT_PLAIN_SORT = 4;
// Set in every stored mark, so that a mark whose cell fractions are both 0 still differs from the
// 0 of an unmarked cell.
const uint32_t FOOTPRINT_TRAIL_MARK = 0x8000;

// Work vertex: position and texture coordinates.
struct FootprintWork {
    float x, y, z, u, v;
};

// Vertex as it lies in the dynaset in plain mode. Field order and size have to agree with
// AV_FOOTPRINT_FVF_PLAIN, the format the chunk's dynaset is created with.
struct FootprintVertexPlain {
    float x, y, z, u, v;
};
static_assert(sizeof(FootprintVertexPlain) == 20, "plain footprint vertex of 20 bytes");

// Vertex of the normal-mapped mode, in the order AV_FOOTPRINT_FVF_NORMAL names.
// FootprintWriteVertex steps through locked memory by this struct's size, so padding or a new
// field would shift the vertices after the first.
struct FootprintVertexNormal {
    float x, y, z;
    float nx, ny, nz;
    float tx, ty, tz;
    float bx, by, bz;
    float u, v;
};
static_assert(sizeof(FootprintVertexNormal) == 56, "normal-mapped footprint vertex of 56 bytes");

// What one stored print occupies. The vertex count tells how many slots come free when it is
// dropped, the index count how much to cut from the front of the index list.
struct FootprintEntry {
    unsigned indexCount, vertexCount;
};

// One map chunk's prints. The entries in fifo from fifoHead on stand in the same order as their
// runs in indices, which is what lets the oldest print be removed as a prefix of the index list.
struct FootprintChunk {
    int32_t cx = 0, cy = 0;
    HGrDynaset dynaset = nullptr;
    std::vector<FootprintEntry> fifo;       // oldest first from fifoHead
    unsigned fifoHead = 0;
    // Slots already released by dropped prints but not yet rewritten. It stays 0 until a print
    // first fails to fit.
    unsigned freeCount = 0;
    // Height range given to the dynaset as bounds. It starts at 0..0 and only widens, so it
    // contains height 0 and does not shrink when prints are dropped.
    float zMin = 0.0f, zMax = 0.0f;
    unsigned indexCount = 0;
    HGrModel model = nullptr;
    unsigned vertexCount = 0;
    unsigned vertexIndex = 0;               // the ring's cursor
    TArray<uint16_t> indices;               // the dynaset's index list
};

// Plane nx x + ny y + nz z + d = 0 with a unit normal, so inserting a point gives its signed
// distance; positive is the front. The tile line x = 192 is (1, 0, 0, -192).
struct FootprintPlane {
    float nx, ny, nz, d;
};

struct FootprintState {
    bool normalMapped = false;
    HGrTexture texture = nullptr;
    HGrMaterial material = nullptr;
    // Owns the chunks. FootprintDestroyChunk does not touch this list, so whoever destroys a
    // listed chunk must also take it out.
    std::vector<FootprintChunk*> chunks;    // the age list, oldest first
    TArray<FootprintWork> vertices;         // s_bufferVertex
    TArray<uint16_t> newIndices;
    TArray<FootprintPlane> planes;
    // Pool of polygons as indices into vertices. Only the first polygonCount are live; the rest
    // are kept so that their storage is reused by the next print.
    std::vector<std::vector<uint16_t>> polygons;
    unsigned polygonCount = 0;
    // Foot position of the last step that passed the distance test, shared by all walkers.
    // Infinity makes the first step infinitely far away, so it passes.
    MathVec3 last = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    MapRect rect = {0.0f, 0.0f, 0.0f, 0.0f};
    unsigned trailWidth = 0, trailHeight = 0;
    TArray<uint16_t> trail;
    // Built once and left alone by AvFootprintShutdown, so a later initialisation reuses the
    // bytes.
    TArray<uint8_t> materialFile;
};

FootprintState s_foot;

// ---- the normal-mapped material ----

const uint32_t FOOTPRINT_RS_ALPHATESTENABLE = 15, FOOTPRINT_RS_SRCBLEND = 19, FOOTPRINT_RS_DESTBLEND = 20,
               FOOTPRINT_RS_ALPHAREF = 24, FOOTPRINT_RS_ALPHAFUNC = 25, FOOTPRINT_RS_ALPHABLENDENABLE = 27;
// These values, like the render state numbers above and the sampler numbers below, are Direct3D
// 9's own enumerations, because the "DX9S" chunk stores raw states.
const uint32_t FOOTPRINT_BLEND_SRCALPHA = 5, FOOTPRINT_BLEND_INVSRCALPHA = 6, FOOTPRINT_CMP_GREATER = 5;
const uint32_t FOOTPRINT_SAMP_ADDRESSU = 1, FOOTPRINT_SAMP_ADDRESSV = 2, FOOTPRINT_SAMP_MAGFILTER = 5,
               FOOTPRINT_SAMP_MINFILTER = 6, FOOTPRINT_SAMP_MIPFILTER = 7;
const uint32_t FOOTPRINT_ADDRESS_CLAMP = 3, FOOTPRINT_FILTER_LINEAR = 2;

// "ZMAT" with "GRMT" (one texture, one coordinate set, sort code 3 (after
// the opaque groups), translucent), a "GRSN" layer for devices without
// programs and a "DX9S" chunk of one clamped sampler, the two programs and
// one technique whose pass blends by the source alpha and drops texels of
// no alpha.
void FootprintBuildMaterialFile(TArray<uint8_t>* out) {
    // Positions kept in a size_t are those of fields written as 0 for now; Point fills them in
    // once the data they refer to has been written. The order of the writes is the file's layout,
    // so no write may be moved.
    GrMatWriter w(out);
    w.Tag("ZMAT");
    w.U32(ZMAT_VERSION);

    size_t params = w.Tag("GRMT");
    w.U32(0);
    w.U8(1);                                    // coordinate sets
    w.U8(1);                                    // textures
    w.U8(0);                                    // texture transforms
    w.U8(3);                                    // sort code
    w.U16(0x80);                                // translucent
    w.U16(0);                                   // no cube textures
    for (int i = 0; i < 4; ++i)
        w.U32(1);
    w.Close(params);

    size_t layers = w.Tag("GRSN");
    w.U32(0);
    w.U32(1);
    size_t fields[5];
    for (size_t& f : fields)
        f = w.U32(0);
    const uint32_t values[5] = {0, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    for (int i = 0; i < 5; ++i)
        w.Point(fields[i], w.U32(values[i]));
    w.Close(layers);

    size_t chunk = w.Tag("DX9S");
    w.U32(0);
    w.U32(1);
    size_t samplerTable = w.U32(0);
    // The program count, matching the two entries reserved below. The pass refers to the programs
    // by their place in that table, so pixel stays 0 and vertex stays 1.
    w.U32(2);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    w.Point(samplerTable, w.Pos());
    size_t samplerEntry = w.U32(0);
    w.Point(samplerEntry, w.U32(0));
    // One mask word and five values. The values follow in ascending state number (1, 2, 5, 6, 7),
    // as the mask says only which states are present; adding a state means changing the count, the
    // mask and the list together.
    w.U32(6);
    size_t blockField = w.U32(0);
    w.Point(blockField, w.U32(1u << FOOTPRINT_SAMP_ADDRESSU | 1u << FOOTPRINT_SAMP_ADDRESSV |
                              1u << FOOTPRINT_SAMP_MAGFILTER | 1u << FOOTPRINT_SAMP_MINFILTER |
                              1u << FOOTPRINT_SAMP_MIPFILTER));
    w.U32(FOOTPRINT_ADDRESS_CLAMP);
    w.U32(FOOTPRINT_ADDRESS_CLAMP);
    w.U32(FOOTPRINT_FILTER_LINEAR);
    w.U32(FOOTPRINT_FILTER_LINEAR);
    w.U32(FOOTPRINT_FILTER_LINEAR);

    w.Point(shaderTable, w.Pos());
    size_t shaderEntries = w.Pos();
    w.U32(0);
    w.U32(0);
    static const GrMatBinding s_vertexConstants[] = {{"grWorldViewProj", 0, 4}};
    // The first word of the table belongs to the pixel program, which has no named constants; the
    // vertex program takes the word 4 bytes on and binds one constant, the combined transform.
    GrMatWriteShaderBindings(w, shaderEntries, s_psFootprint, s_psFootprint_TOKENS, nullptr, 0);
    GrMatWriteShaderBindings(w, shaderEntries + 4, s_vsFootprint, s_vsFootprint_TOKENS, s_vertexConstants, 1);

    size_t passEntry;
    size_t technique = GrMatWriteTechnique(w, techniqueTable, "medium", 1, &passEntry);
    size_t pass = w.Tag("PASS");
    w.Point(passEntry, pass);
    w.U32(0);
    w.U32(8);                                   // two masks and six values
    size_t statesField = w.U32(0);
    w.U32(1);
    size_t samplersField = w.U32(0);
    w.U32(0);                                   // pixel program 0
    w.U32(1);                                   // vertex program 1
    w.U32(0);                                   // the vertex program writes the coordinates
    size_t coordsField = w.U32(0);
    size_t transformsField = w.U32(0);
    w.U32(0);
    w.U32(0);
    // With states 15, 19, 20, 24, 25 and 27 the first mask is 0x0B188000. The second mask, written
    // next, is 0 because no state of number 32 or above is set.
    w.Point(statesField, w.U32(1u << FOOTPRINT_RS_ALPHATESTENABLE | 1u << FOOTPRINT_RS_SRCBLEND |
                               1u << FOOTPRINT_RS_DESTBLEND | 1u << FOOTPRINT_RS_ALPHAREF |
                               1u << FOOTPRINT_RS_ALPHAFUNC | 1u << FOOTPRINT_RS_ALPHABLENDENABLE));
    w.U32(0);
    w.U32(1);                                   // in state order: 15, 19, 20, 24, 25, 27
    w.U32(FOOTPRINT_BLEND_SRCALPHA);
    w.U32(FOOTPRINT_BLEND_INVSRCALPHA);
    w.U32(0);
    w.U32(FOOTPRINT_CMP_GREATER);
    w.U32(1);
    w.Point(coordsField, w.Pos());
    w.Point(transformsField, w.Pos());
    w.Point(samplersField, w.U32(0));
    w.Close(technique);
    w.Close(chunk);
}

HGrTexture FootprintLoadTexture(unsigned fileId) {
    wchar_t path[32];
    ArchiveFileIdToPath(fileId, path);
    return GrTextureCreateFromFile(path, FOOTPRINT_TEXTURE_FLAGS);
}

// ---- chunks ----

void FootprintDestroyChunk(FootprintChunk* c) {
    HandleCloseSafe(c->model);
    HandleCloseSafe(c->dynaset);
    delete c;
}

// Linear search over the age list, which holds at most AV_FOOTPRINT_CHUNKS entries between calls.
// Returns null when the chunk does not exist.
FootprintChunk* FootprintFindChunk(int cx, int cy) {
    for (FootprintChunk* c : s_foot.chunks)
        if (c->cx == cx && c->cy == cy)
            return c;
    return nullptr;
}

// Moves the chunk to the end of the age list. Only AvFootprintCollect calls this: adding prints to
// a chunk does not protect it from eviction. The list's order changes, so no caller may hold an
// iterator or index into it.
void FootprintMakeYoungest(FootprintChunk* c) {
    for (size_t i = 0; i < s_foot.chunks.size(); ++i)
        if (s_foot.chunks[i] == c) {
            s_foot.chunks.erase(s_foot.chunks.begin() + (std::ptrdiff_t)i);
            break;
        }
    s_foot.chunks.push_back(c);
}

// Makes an empty chunk with its dynaset and model and appends it to the age list. On failure
// everything is released and null returned, and the list is unchanged. On success one other chunk
// may have been destroyed, so chunk pointers held from before the call may be stale.
FootprintChunk* FootprintCreateChunk(int cx, int cy) {
    FootprintChunk* c = new FootprintChunk;
    c->cx = cx;
    c->cy = cy;
    c->dynaset = GrDynasetCreate(s_foot.normalMapped ? AV_FOOTPRINT_FVF_NORMAL : AV_FOOTPRINT_FVF_PLAIN, 0);
    if (c->dynaset) {
        const void* geometry = c->dynaset;
        c->model = GrModelCreate(1, &geometry, &s_foot.material, nullptr, nullptr);
    }
    if (!c->model) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "AvFootprint: no render model for chunk (%d, %d)", cx,
                    cy);
        FootprintDestroyChunk(c);
        return nullptr;
    }
    // Footprint vertices are in map coordinates, so the model must store an identity world
    // transform. The push and pop keep whatever transform the caller had set.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(c->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetFlags(c->model, FOOTPRINT_MODEL_FLAGS);
    s_foot.chunks.push_back(c);
    // Tested after the append, so the 257th chunk triggers it. The front is the oldest and cannot
    // be the chunk just added.
    if (s_foot.chunks.size() > AV_FOOTPRINT_CHUNKS) {
        FootprintDestroyChunk(s_foot.chunks.front());
        s_foot.chunks.erase(s_foot.chunks.begin());
    }
    return c;
}

// ---- the cut ----

float FootprintTerrainZ(float x, float y) {
    const MapPoint p = {x, y, 0};
    return MapGetAltitude(&p, 0.0f) - 1.0f;
}

// Appends a work vertex and returns its index. The height comes from the terrain rather than from
// the caller, so points made by a cut sit on the ground too instead of on the straight line
// between the corners.
uint16_t FootprintAddVertex(float x, float y, float u, float v) {
    const FootprintWork w = {x, y, FootprintTerrainZ(x, y), u, v};
    return (uint16_t)s_foot.vertices.Add(w);
}

// Takes the next polygon of the pool, emptied but with its storage kept. Growing the pool can move
// the vectors, so references to other polygons must be fetched again after this call.
std::vector<uint16_t>& FootprintNewPolygon() {
    if (s_foot.polygonCount == s_foot.polygons.size())
        s_foot.polygons.emplace_back();
    std::vector<uint16_t>& p = s_foot.polygons[s_foot.polygonCount++];
    p.clear();
    return p;
}

int FootprintSide(const FootprintPlane& plane, const FootprintWork& v) {
    const float s = plane.nx * v.x + plane.ny * v.y + plane.nz * v.z + plane.d;
    return s > FOOTPRINT_EPSILON ? 1 : s < -FOOTPRINT_EPSILON ? -1 : 0;
}

float FootprintDistance(const FootprintPlane& plane, const FootprintWork& v) {
    return plane.nx * v.x + plane.ny * v.y + plane.nz * v.z + plane.d;
}

// Cuts polygon index by the plane: the front part stays, the back part is
// appended.  Nothing happens unless vertices lie on both sides.
void FootprintCutPolygon(unsigned index, const FootprintPlane& plane) {
    {
        const std::vector<uint16_t>& poly = s_foot.polygons[index];
        if (poly.empty()) {
            AssertFail("poly.Count()", __FILE__, __LINE__);
            return;
        }
        bool front = false, back = false;
        for (uint16_t i : poly) {
            const int side = FootprintSide(plane, s_foot.vertices.Ptr()[i]);
            front |= side > 0;
            back |= side < 0;
        }
        if (!front || !back)
            return;
    }
    std::vector<uint16_t> source;
    // The outline is moved out because its own slot is about to receive the front part.
    // FootprintNewPolygon has to run before frontPart is bound, as it may reallocate the pool and
    // leave that reference dangling.
    source.swap(s_foot.polygons[index]);
    std::vector<uint16_t>& backPart = FootprintNewPolygon();
    std::vector<uint16_t>& frontPart = s_foot.polygons[index];
    frontPart.clear();
    const size_t n = source.size();
    // Walks the outline edge by edge, wrapping from the last vertex to the first. A vertex on the
    // plane joins both parts, and both parts keep the winding of the source.
    for (size_t i = 0; i < n; ++i) {
        const uint16_t a = source[i], b = source[(i + 1) % n];
        const FootprintWork va = s_foot.vertices.Ptr()[a];
        const FootprintWork vb = s_foot.vertices.Ptr()[b];
        const int sa = FootprintSide(plane, va), sb = FootprintSide(plane, vb);
        if (sa >= 0)
            frontPart.push_back(a);
        if (sa <= 0)
            backPart.push_back(a);
        // Only an edge with its ends strictly on opposite sides gets a crossing point. With
        // distances 3 and -1, t = 3 / (3 + 1) = 0.75, three quarters of the way from a to b. Both
        // parts share the new vertex, and u and v are interpolated so the picture does not shift.
        if (sa != 0 && sb != 0 && sa != sb) {
            const float da = FootprintDistance(plane, va), db = FootprintDistance(plane, vb);
            const float t = da / (da - db);
            const uint16_t c = FootprintAddVertex(va.x + t * (vb.x - va.x), va.y + t * (vb.y - va.y),
                                                  va.u + t * (vb.u - va.u), va.v + t * (vb.v - va.v));
            frontPart.push_back(c);
            backPart.push_back(c);
        }
    }
}

// Turns each polygon into a fan around its first vertex: a pentagon gives 3 triangles, 9 indices.
// This needs convex polygons, which holds because a convex quad cut by planes leaves convex
// pieces.
void FootprintFanPolygons() {
    for (unsigned p = 0; p < s_foot.polygonCount; ++p) {
        const std::vector<uint16_t>& poly = s_foot.polygons[p];
        for (size_t i = 1; i + 1 < poly.size(); ++i) {
            s_foot.newIndices.Add(poly[0]);
            s_foot.newIndices.Add(poly[i]);
            s_foot.newIndices.Add(poly[i + 1]);
        }
    }
}

// Builds the quad of the print at p with its side and forward vectors and
// cuts it into the work lists.
void FootprintBuildQuad(const MathVec3& p, const MathVec3& side, const MathVec3& forward, float uA, float uB,
                        float vA, float vB) {
    // Empties the work lists of the previous print. FootprintStore reads them right after this
    // build, so nothing may build another quad in between.
    s_foot.vertices.Truncate(0);
    s_foot.newIndices.Truncate(0);
    s_foot.planes.Truncate(0);
    s_foot.polygonCount = 0;
    std::vector<uint16_t>& quad = FootprintNewPolygon();
    // Only x and y of the two vectors are used; height comes from the terrain. vA lies at the
    // forward end and vB at the back, and u runs from uA on the -side edge to uB on the +side
    // edge.
    const float corners[4][4] = {
        {p.x - side.x + forward.x, p.y - side.y + forward.y, uA, vA},
        {p.x + side.x + forward.x, p.y + side.y + forward.y, uB, vA},
        {p.x + side.x - forward.x, p.y + side.y - forward.y, uB, vB},
        {p.x - side.x - forward.x, p.y - side.y - forward.y, uA, vB},
    };
    float minX = HUGE_VALF, minY = HUGE_VALF, maxX = -HUGE_VALF, maxY = -HUGE_VALF;
    for (const auto& c : corners) {
        quad.push_back(FootprintAddVertex(c[0], c[1], c[2], c[3]));
        minX = fminf(minX, c[0]);
        minY = fminf(minY, c[1]);
        maxX = fmaxf(maxX, c[0]);
        maxY = fmaxf(maxY, c[1]);
    }
    // Floor below and ceiling above give the tile lines enclosing the print. For x from 10 to 20
    // that is 0 and 1, one tile; for x from 90 to 100 it is 0 and 2, so the print crosses the line
    // at 96.
    const int tx0 = (int)floorf(minX / FOOTPRINT_TILE), ty0 = (int)floorf(minY / FOOTPRINT_TILE);
    const int tx1 = (int)ceilf(maxX / FOOTPRINT_TILE), ty1 = (int)ceilf(maxY / FOOTPRINT_TILE);
    if (tx1 - tx0 <= 1 && ty1 - ty0 <= 1) {
        // Inside one tile: only its diagonal y - x = 96 (ty0 - tx0).
        const FootprintPlane diagonal = {-FOOTPRINT_DIAGONAL, FOOTPRINT_DIAGONAL, 0.0f,
                                         FOOTPRINT_DIAGONAL * FOOTPRINT_TILE * (float)(tx0 - ty0)};
        FootprintCutPolygon(0, diagonal);
    } else {
        for (int k = tx0; k <= tx1; ++k)
            s_foot.planes.Add(FootprintPlane{1.0f, 0.0f, 0.0f, -FOOTPRINT_TILE * (float)k});
        for (int k = ty0; k <= ty1; ++k)
            s_foot.planes.Add(FootprintPlane{0.0f, 1.0f, 0.0f, -FOOTPRINT_TILE * (float)k});
        // Diagonals of slope 1 over the whole block of tiles. For 2 tiles in x and 1 in y starting
        // at tile (0, 0), c runs -1, 0, 1 and gives y - x = 96, 0, -96; the first merely touches a
        // corner of the block and cuts nothing.
        const int diagonals = (ty1 - ty0) + (tx1 - tx0);
        for (int i = 0, c = tx0 - (ty1 - ty0); i < diagonals; ++i, ++c)
            s_foot.planes.Add(FootprintPlane{-FOOTPRINT_DIAGONAL, FOOTPRINT_DIAGONAL, 0.0f,
                                             -FOOTPRINT_DIAGONAL * FOOTPRINT_TILE * (float)(ty0 - c)});
        for (unsigned k = 0; k < s_foot.planes.Count(); ++k) {
            // The count is fixed before the loop: pieces appended during it lie behind this plane
            // already, and they meet the next plane with the rest.
            const unsigned present = s_foot.polygonCount;
            for (unsigned i = 0; i < present; ++i)
                FootprintCutPolygon(i, s_foot.planes.Ptr()[k]);
        }
    }
    FootprintFanPolygons();
}

// ---- storing ----

void FootprintWriteVertex(void* base, unsigned slot, const FootprintWork& w, const MathVec3& n, const MathVec3& t,
                          const MathVec3& b) {
    if (s_foot.normalMapped) {
        FootprintVertexNormal* v = static_cast<FootprintVertexNormal*>(base) + slot;
        *v = FootprintVertexNormal{w.x, w.y, w.z, n.x, n.y, n.z, t.x, t.y, t.z, b.x, b.y, b.z, w.u, w.v};
    } else {
        FootprintVertexPlain* v = static_cast<FootprintVertexPlain*>(base) + slot;
        *v = FootprintVertexPlain{w.x, w.y, w.z, w.u, w.v};
    }
}

// Copies the work lists into the chunk, by appending while there is room and otherwise by reusing
// slots of the oldest prints. n, t and b are written to every vertex of the print in normal-mapped
// mode and ignored in plain mode. Empty lists change nothing.
void FootprintStore(FootprintChunk* c, const MathVec3& n, const MathVec3& t, const MathVec3& b) {
    const unsigned m = s_foot.vertices.Count();
    const unsigned newIndexCount = s_foot.newIndices.Count();
    if (!m || !newIndexCount)
        return;
    const unsigned N = c->vertexCount;
    // Appending. Work indices count from 0, so they are shifted by the vertices already there:
    // with N = 4, work index 2 becomes 6. The earlier prints in slots below N are not rewritten.
    if (N + m <= AV_FOOTPRINT_CHUNK_VERTICES) {
        void* base = GrDynasetLockVertices(c->dynaset, N + m);
        if (!base)
            return;
        for (unsigned i = 0; i < m; ++i)
            FootprintWriteVertex(base, N + i, s_foot.vertices.Ptr()[i], n, t, b);
        for (unsigned i = 0; i < newIndexCount; ++i)
            c->indices.Add((uint16_t)(s_foot.newIndices.Ptr()[i] + N));
        c->vertexCount = N + m;
    } else {
        // The ring needs a cursor inside the chunk and a print smaller than the chunk. The second
        // condition also keeps m within the slots array below.
        if (!(c->vertexIndex < c->vertexCount) || !(m < c->vertexCount)) {
            AssertFail(!(c->vertexIndex < c->vertexCount) ? "chunk->vertexIndex < chunk->vertexCount"
                                                           : "s_bufferVertex.Count() < chunk->vertexCount",
                       __FILE__, __LINE__);
            return;
        }
        unsigned dropIndices = 0;
        // Drops whole prints, oldest first, until enough slots are free. If prints of 4 and 6
        // vertices go to make room for 7, freeCount reaches 10 and 3 remain for the next print.
        while (c->freeCount < m && c->fifoHead < c->fifo.size()) {
            c->freeCount += c->fifo[c->fifoHead].vertexCount;
            dropIndices += c->fifo[c->fifoHead].indexCount;
            ++c->fifoHead;
        }
        void* base = GrDynasetLockVertices(c->dynaset, N);
        if (!base)
            return;
        uint16_t slots[AV_FOOTPRINT_CHUNK_VERTICES];
        // A print may wrap around the end, so its vertices need not be consecutive and each slot
        // is remembered for the indices. With N = 510 and the cursor at 506, seven vertices take
        // slots 506 to 509 and then 0 to 2.
        for (unsigned i = 0; i < m; ++i) {
            slots[i] = (uint16_t)c->vertexIndex;
            FootprintWriteVertex(base, c->vertexIndex, s_foot.vertices.Ptr()[i], n, t, b);
            if (++c->vertexIndex == N)
                c->vertexIndex = 0;
        }
        // The dropped prints own the first dropIndices entries, so the rest slides to the front
        // and the new print's indices go at the end, keeping the list in the order of the FIFO.
        const unsigned keep = c->indices.Count() - dropIndices;
        memmove(c->indices.Ptr(), c->indices.Ptr() + dropIndices, keep * sizeof(uint16_t));
        c->indices.Truncate(keep);
        for (unsigned i = 0; i < newIndexCount; ++i)
            c->indices.Add(slots[s_foot.newIndices.Ptr()[i]]);
        c->freeCount -= m;
        // The dropped entries leave the FIFO's front for good.
        if (c->fifoHead > 64) {
            c->fifo.erase(c->fifo.begin(), c->fifo.begin() + (std::ptrdiff_t)c->fifoHead);
            c->fifoHead = 0;
        }
    }
    // Bounds are the chunk's square in x and y and its gathered height range, which is why
    // AvFootprintAdd widens zMin and zMax before storing.
    const float x0 = AV_FOOTPRINT_CHUNK_SIZE * (float)c->cx, y0 = AV_FOOTPRINT_CHUNK_SIZE * (float)c->cy;
    const MathVec3 lo = {x0, y0, c->zMin}, hi = {x0 + AV_FOOTPRINT_CHUNK_SIZE, y0 + AV_FOOTPRINT_CHUNK_SIZE, c->zMax};
    GrDynasetUnlockVertices(c->dynaset, &lo, &hi);
    GrDynasetSetIndices(c->dynaset, c->indices.Count(), c->indices.Ptr());
    c->indexCount = c->indices.Count();
    c->fifo.push_back(FootprintEntry{newIndexCount, m});
}

// Normal factor and atlas row of the normal-mapped material by surface
// kind, four kinds a row.
const float FOOTPRINT_NORMAL_FACTORS[13] = {0, 1, 1, 4, 4, 1, 0.1f, 4, 1, 1, 2, 0.15f, 4};

MathVec3 FootprintCross(const MathVec3& a, const MathVec3& b) {
    return MathVec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

MathVec3 FootprintScaled(const MathVec3& a, float s) {
    return MathVec3{a.x * s, a.y * s, a.z * s};
}

}  // namespace

float PointLengthSquared(const MathVec3& point) {
    return point.x * point.x + point.y * point.y + point.z * point.z;
}

// ---- lifetime ----

void AvFootprintInitialize() {
    // Without a device the capabilities count as 0, which selects the plain material.
    const unsigned caps = GrDeviceHasDefault() ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
    s_foot.normalMapped = (caps & FOOTPRINT_CAPS_MASK) == FOOTPRINT_CAPS_NORMAL;
    HandleCloseSafe(s_foot.texture);
    s_foot.texture = FootprintLoadTexture(s_foot.normalMapped ? AV_FOOTPRINT_TEXTURE_NORMAL : AV_FOOTPRINT_TEXTURE_PLAIN);
    HandleCloseSafe(s_foot.material);
    s_foot.material = nullptr;
    if (s_foot.texture) {
        if (s_foot.normalMapped) {
            // The material file does not depend on the map or the texture, so it is built the
            // first time only.
            if (!s_foot.materialFile.Count())
                FootprintBuildMaterialFile(&s_foot.materialFile);
            s_foot.material = GrMaterialCreateFromData(s_foot.materialFile.Count(), s_foot.materialFile.Ptr(), 1,
                                                       &s_foot.texture, 0, nullptr, 0);
        } else {
            const unsigned op = FOOTPRINT_PLAIN_OP;
            const uint32_t flags = FOOTPRINT_PLAIN_TEXFLAGS;
            const int array = 0, transform = -1;
            s_foot.material = GrMaterialCreate(1, &s_foot.texture, &op, &flags, &array, &transform,
                                               FOOTPRINT_PLAIN_MATERIAL_FLAGS, FOOTPRINT_PLAIN_SORT);
        }
    }
    if (!s_foot.material)
        LogMsg(LOG_SEVERITY_WARNING, "AvFootprint: no footprint material; characters leave no footprints");
    s_foot.planes.Reserve(16);
    s_foot.polygons.resize(16);
    for (auto& p : s_foot.polygons)
        p.reserve(8);
    s_foot.last = MathVec3{HUGE_VALF, HUGE_VALF, HUGE_VALF};

    // The rectangle is read once here; the edge test and the trail grid go on using it until the
    // next initialisation.
    MapGetRect(&s_foot.rect);
    const float w = s_foot.rect.x1 - s_foot.rect.x0, h = s_foot.rect.y1 - s_foot.rect.y0;
    // The extra cell takes the remainder and the far edge itself: a width of 2304 gives 3 cells,
    // so x = x1 still falls inside the grid. A negative extent gives no grid at all.
    s_foot.trailWidth = w >= 0.0f ? (unsigned)floorf(w / AV_FOOTPRINT_TRAIL_CELL) + 1 : 0;
    s_foot.trailHeight = h >= 0.0f ? (unsigned)floorf(h / AV_FOOTPRINT_TRAIL_CELL) + 1 : 0;
    s_foot.trail.Clear();
    if (s_foot.trailWidth && s_foot.trailHeight)
        s_foot.trail.GrowZero(s_foot.trailWidth * s_foot.trailHeight);
}

// Releases chunks, then the material, then the texture, so users go before what they were made
// from. With the material null, later calls to AvFootprintAdd do nothing until the next
// initialisation.
void AvFootprintShutdown() {
    s_foot.vertices.Clear();
    s_foot.newIndices.Clear();
    s_foot.planes.Clear();
    s_foot.polygons.clear();
    s_foot.polygonCount = 0;
    s_foot.trail.Clear();
    s_foot.trailWidth = s_foot.trailHeight = 0;
    for (FootprintChunk* c : s_foot.chunks)
        FootprintDestroyChunk(c);
    s_foot.chunks.clear();
    HandleCloseSafe(s_foot.material);
    s_foot.material = nullptr;
    HandleCloseSafe(s_foot.texture);
    s_foot.texture = nullptr;
}

// ---- footprints ----

void AvFootprintAdd(const MapPoint& point, const MathVec3& foot, const MathVec2& facing, float scale,
                    unsigned kind) {
    if (!s_foot.material)
        return;
    const float edge = 7.0f * scale;
    if (foot.x - s_foot.rect.x0 < edge || s_foot.rect.x1 - foot.x < edge || foot.y - s_foot.rect.y0 < edge ||
        s_foot.rect.y1 - foot.y < edge)
        return;
    const MathVec3 step = {foot.x - s_foot.last.x, foot.y - s_foot.last.y, foot.z - s_foot.last.z};
    if (PointLengthSquared(step) < FOOTPRINT_MIN_STEP_SQ)
        return;
    // Recorded before the plane and surface tests, so a step refused by those still counts as the
    // previous one for the next distance test.
    s_foot.last = foot;
    if (point.plane != 0)
        return;
    const uint32_t surface = MapGetSurfaceKind(&point);
    if (surface == 8 || surface == 12 || surface == 28 || surface == 40)
        return;

    float factor = 1.0f;
    unsigned row = 0;
    if (s_foot.normalMapped) {
        // Kinds below 52 index the 13 factors by kind / 4: kind 14 reads entry 3, a factor of 4.
        // Kinds of 52 and above keep factor 1 and row 0, which keeps the index inside the table.
        if (surface < 52) {
            factor = FOOTPRINT_NORMAL_FACTORS[surface / 4];
            row = surface >= 48 ? 1 : 0;
        }
    } else {
        row = surface == 24 || surface == 44 || surface == 48 ? 0 : 1;
    }

    // Floor rather than truncation, so that x = -10 belongs to chunk -1 and not to chunk 0. The
    // foot alone decides: a print reaching over a chunk border is stored whole in one chunk.
    const int cx = (int)floorf(foot.x / AV_FOOTPRINT_CHUNK_SIZE), cy = (int)floorf(foot.y / AV_FOOTPRINT_CHUNK_SIZE);
    FootprintChunk* c = FootprintFindChunk(cx, cy);
    if (!c && !(c = FootprintCreateChunk(cx, cy)))
        return;

    // Starts as straight up, z being negative upward.
    MathVec3 n = {0.0f, 0.0f, -1.0f};
    MapGetSurfaceNormal(&point, FOOTPRINT_HALF_LENGTH * scale, &n);
    const MathVec3 f = {facing.x, facing.y, 0.0f};
    // n x (f x n) is the facing with its part along the normal removed, so it lies in the ground
    // plane. For f = (1, 0, 0) and n = (0.6, 0, -0.8) it is (0.64, 0, 0.48), or (0.8, 0, 0.6) at
    // unit length: seen from above the print gets shorter, along the slope it keeps its length.
    MathVec3 d = FootprintCross(n, FootprintCross(f, n));
    const float length = sqrtf(PointLengthSquared(d));
    // A zero facing, or one parallel to the normal, has no direction in the plane. Written as a
    // negation so that a NaN length is refused as well.
    if (!(length > 0.0f))
        return;
    d = FootprintScaled(d, 1.0f / length);
    const MathVec3 side = FootprintScaled(FootprintCross(n, d), FOOTPRINT_HALF_WIDTH * scale);
    const MathVec3 forward = FootprintScaled(d, FOOTPRINT_HALF_LENGTH * scale);

    // The atlas has four columns of 0.25. The kind picks a half and the random bit one of its two
    // columns; for a mirrored foot the ends are swapped, so kind 1 with the bit set runs from 1.0
    // down to 0.75.
    float uA = kind <= 1 ? 0.5f : 0.0f;
    if (RandUnsigned() & 1)
        uA += 0.25f;
    float uB = uA + 0.25f;
    const bool mirrored = (kind & 1) != 0;
    if (mirrored) {
        const float t = uA;
        uA = uB;
        uB = t;
    }
    const float vA = row == 1 ? 0.5f : 0.0f, vB = row == 1 ? 1.0f : 0.5f;
    FootprintBuildQuad(foot, side, forward, uA, uB, vA, vB);

    // The tangent has to point where u grows and the bitangent where v grows. Swapped u ends
    // reverse the first, and v grows from the front of the print to its back, hence -forward.
    // Neither is normalised: they carry the print's half sizes times the surface factor, and a
    // factor of 0 makes both zero.
    MathVec3 tangent = mirrored ? FootprintScaled(side, -1.0f) : side;
    MathVec3 bitangent = FootprintScaled(forward, -1.0f);
    if (s_foot.normalMapped) {
        tangent = FootprintScaled(tangent, factor);
        bitangent = FootprintScaled(bitangent, factor);
    }
    c->zMin = fminf(c->zMin, foot.z - 7.0f);
    c->zMax = fmaxf(c->zMax, foot.z + 7.0f);
    FootprintStore(c, n, tangent, bitangent);
}

// Looks up the nine chunks one by one, because FootprintMakeYoungest reorders the list during the
// loop. Chunks that do not exist are skipped and none are created; models already in the array
// stay.
void AvFootprintCollect(TArray<HGrModel>* models) {
    if (!models || s_foot.chunks.empty())
        return;
    const MathVec3 eye = AvSelectGetCameraEye();
    const int ex = (int)floorf(eye.x / AV_FOOTPRINT_CHUNK_SIZE), ey = (int)floorf(eye.y / AV_FOOTPRINT_CHUNK_SIZE);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (FootprintChunk* c = FootprintFindChunk(ex + dx, ey + dy)) {
                models->Add(c->model);
                FootprintMakeYoungest(c);
            }
}

// ---- the trail grid ----

void AvFootprintMarkTrail(float x, float y) {
    const MapRect& r = s_foot.rect;
    if (!s_foot.trail.Count() || !(x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1))
        return;
    const float gx = (x - r.x0) / AV_FOOTPRINT_TRAIL_CELL, gy = (y - r.y0) / AV_FOOTPRINT_TRAIL_CELL;
    const int cx = (int)floorf(gx), cy = (int)floorf(gy);
    if (cx < 0 || cy < 0 || (unsigned)cx >= s_foot.trailWidth || (unsigned)cy >= s_foot.trailHeight)
        return;
    uint16_t* grid = s_foot.trail.Ptr();
    // The first mark of a cell is final until the grid is built again.
    if (grid[(unsigned)cy * s_foot.trailWidth + (unsigned)cx])
        return;
    // The fraction is below 1, so fx and fy are 0 to 62 and fit 6 bits. A point 1728 units from x0
    // has gx = 1.5, cell 1 and fx = 31, which reads back as about 1718.9; a mark can lie up to
    // 1152 / 63, about 18 units, short of the real point.
    const unsigned fx = (unsigned)floorf((gx - (float)cx) * 63.0f), fy = (unsigned)floorf((gy - (float)cy) * 63.0f);
    // Nine cells are enough, since a mark two cells away is more than 1152 units off. A point
    // refused here leaves its cell empty, so a later point in the same cell can still be marked.
    for (int ny = cy - 1; ny <= cy + 1; ++ny)
        for (int nx = cx - 1; nx <= cx + 1; ++nx) {
            if (nx < 0 || ny < 0 || (unsigned)nx >= s_foot.trailWidth || (unsigned)ny >= s_foot.trailHeight)
                continue;
            const uint16_t mark = grid[(unsigned)ny * s_foot.trailWidth + (unsigned)nx];
            if (!mark)
                continue;
            const float mx = r.x0 + ((float)nx + (float)(mark & 0x3F) / 63.0f) * AV_FOOTPRINT_TRAIL_CELL;
            const float my = r.y0 + ((float)ny + (float)(mark >> 6 & 0x3F) / 63.0f) * AV_FOOTPRINT_TRAIL_CELL;
            if ((mx - x) * (mx - x) + (my - y) * (my - y) < AV_FOOTPRINT_TRAIL_CELL * AV_FOOTPRINT_TRAIL_CELL)
                return;
        }
    grid[(unsigned)cy * s_foot.trailWidth + (unsigned)cx] = (uint16_t)(FOOTPRINT_TRAIL_MARK | fy << 6 | fx);
}

// Returns the live grid, not a copy. The pointer is no longer valid once AvFootprintInitialize or
// AvFootprintShutdown clears the grid. Either size pointer may be null.
const uint16_t* AvFootprintGetTrailGrid(unsigned* width, unsigned* height) {
    if (width)
        *width = s_foot.trailWidth;
    if (height)
        *height = s_foot.trailHeight;
    return s_foot.trail.Count() ? s_foot.trail.Ptr() : nullptr;
}

// ---- for tests ----

bool AvFootprintIsNormalMapped() {
    return s_foot.normalMapped;
}

unsigned AvFootprintChunkCount() {
    return (unsigned)s_foot.chunks.size();
}

// Leaves out untouched when the chunk does not exist. The handles still belong to the chunk and
// end with its eviction or the shutdown.
bool AvFootprintGetChunk(int cx, int cy, AvFootprintChunkInfo* out) {
    const FootprintChunk* c = FootprintFindChunk(cx, cy);
    if (!c)
        return false;
    out->dynaset = c->dynaset;
    out->model = c->model;
    out->vertexCount = c->vertexCount;
    out->indexCount = c->indexCount;
    // Dropped entries may still sit before fifoHead, so they are subtracted.
    out->footprints = (unsigned)c->fifo.size() - c->fifoHead;
    out->zMin = c->zMin;
    out->zMax = c->zMax;
    return true;
}
