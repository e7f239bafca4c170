// Chunk index lists, installation and debug model: the index list of a far
// chunk from its triangulated leaf boxes, the swap of new geosets,
// materials and index lists into the chunk's render model, and the outline
// of chunk edges drawn while the terrain's debug display is on.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapquery.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// The full-resolution chunk: 2048 triangles.
uint16_t s_indices[NEAR_INDICES];
// The triangle walk of one leaf: at most one pending triangle per level.
uint16_t s_emitStack[32];

void CloseHandleSlot(void** slot) {
    if (*slot)
        HandleClose(*slot);
    *slot = nullptr;
}

// Each flag says near or far for one part of the chunk, so two parts fit together when both flags
// are set or both clear.
bool Agree(const TerrainChunk* chunk, uint32_t a, uint32_t b) {
    return chunk->FlagTest(a) == chunk->FlagTest(b);
}

}  // namespace

// Appends the triangles of one leaf box as chunk vertex numbers.
unsigned TerrainBoxEmitTriangles(TerrainChunk* chunk, unsigned box, uint16_t* out) {
    const TerrainBoxEntry& e = TerrainBoxTable()[box];
    const TerrainTriEntry* tris = TerrainTriTable();
    const uint32_t* vertexMap = TerrainVertexMap();
    // The triangle table is laid out for a whole chunk, and the shift shrinks its vertices to the
    // box. Size 8 gives 5 - 3 = 2, so coordinate 32 becomes 8 before the box position is added.
    const unsigned s = e.size, shift = CHUNK_SIZE_LOG2 - MathHighBitPos(s);
    // Triangles form two binary trees with roots 0 and 1, where t has the children 2t + 2 and 2t +
    // 3. Indices below finest can be divided: for size 2 these are 0 to 5, and 6 to 13 are the
    // finest, two per tile. Size 1 gives 0, so both roots are emitted as they are.
    const unsigned finest = 2 * s * s - 2;
    const uint8_t* bits = chunk->boxes[0].triMap;
    auto test = [&](unsigned t) {
        const unsigned b = e.triBitOffset + t;
        return ((bits[b >> 3] >> (b & 7)) & 1) != 0;
    };
    unsigned n = 0, depth = 0;
    s_emitStack[depth++] = 1;
    s_emitStack[depth++] = 0;
    while (depth) {
        const unsigned t = s_emitStack[--depth];
        // A triangle above the finest level is emitted when its own bit is set and neither child's
        // is; a set child bit divides it even so. The range test comes first because the finest
        // triangles have no child bits to read.
        if (t < finest && (test(2 * t + 2) || test(2 * t + 3) || !test(t))) {
            s_emitStack[depth++] = (uint16_t)(2 * t + 3);
            s_emitStack[depth++] = (uint16_t)(2 * t + 2);
            continue;
        }
        for (unsigned k = 0; k < 3; ++k) {
            unsigned x, y;
            TerrainTriVertex(tris[t].vertex[k], &x, &y);
            x = (x >> shift) + e.pos[0];
            y = (y >> shift) + e.pos[1];
            out[n++] = (uint16_t)(vertexMap[33 * y + x] & 0xFFFF);
        }
    }
    return n;
}

void TerrainChunkBuildIndices(TerrainChunk* chunk) {
    ASSERT_MSG(chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING), "FlagTest(CHUNK_FLAG_AWAITING_MODELING)");
    // A list still waiting for its far geoset is replaced by the new one.
    if (chunk->indexBuffer.indices)
        FREE(chunk->indexBuffer.indices);
    chunk->indexBuffer.indices = nullptr;
    chunk->flags &= ~CHUNK_FLAG_AWAITING_MODELING;
    if (chunk->FlagTest(CHUNK_FLAG_NEAR)) {
        // A near chunk gets no list, only this count, so TerrainChunkInstall finds nothing to
        // attach.
        chunk->indexBuffer.count = NEAR_VERTICES;
        return;
    }
    const TerrainChunkBox* boxes = &chunk->boxes[0];
    unsigned count = 0;
    for (unsigned i = 0; i < boxes->listCount; ++i) {
        const unsigned leaf = TerrainChunkBoxLeaf(boxes, i);
        const unsigned size = TerrainBoxTable()[leaf].size;
        // A leaf's triangles at most: two per tile.
        if (count + 6 * size * size > NEAR_INDICES)
            break;
        count += TerrainBoxEmitTriangles(chunk, leaf, s_indices + count);
    }
    unsigned largest = 0;
    // Far vertices are in progressive order, so a coarse list uses a prefix of the buffer: a
    // largest index of 80 means 81 vertices. An empty list still counts one.
    for (unsigned i = 0; i < count; ++i)
        largest = s_indices[i] > largest ? s_indices[i] : largest;
    chunk->indexBuffer.count = count;
    chunk->indexBuffer.vertexCount = count ? largest + 1 : 1;
    // The copy belongs to the chunk until TerrainChunkInstall hands it to the geoset or frees it.
    // With no triangles, indices stays null.
    if (count)
        chunk->indexBuffer.indices = static_cast<uint16_t*>(ALLOCCOPY(s_indices, count * sizeof(uint16_t), 0));
}

void TerrainChunkInstall(TerrainChunk* chunk, ITerrain* terrain) {
    bool newModel = false;
    // New parts reach the model in one of two ways. A part of the model's own kind, near or far,
    // is swapped in place. One of the other kind waits in its next slot until geoset and material
    // are both there and match; then a new model replaces the old one, which stays until that
    // moment.
    if (chunk->nextGeoset) {
        CloseHandleSlot(reinterpret_cast<void**>(&chunk->debugModel));
        if (chunk->model && Agree(chunk, CHUNK_FLAG_GEOSET_NEAR, CHUNK_FLAG_MODEL_NEAR)) {
            CloseHandleSlot(reinterpret_cast<void**>(&chunk->geoset));
            chunk->geoset = chunk->nextGeoset;
            chunk->nextGeoset = nullptr;
            GrModelSetGeometry(chunk->model, 0, chunk->geoset);
        } else {
            newModel = true;
        }
    }
    if (chunk->nextMaterial) {
        if (chunk->model && Agree(chunk, CHUNK_FLAG_MATERIAL_NEAR, CHUNK_FLAG_MODEL_NEAR)) {
            CloseHandleSlot(reinterpret_cast<void**>(&chunk->material));
            chunk->material = chunk->nextMaterial;
            chunk->nextMaterial = nullptr;
            GrModelSetMaterial(chunk->model, 0, chunk->material);
        } else {
            newModel = true;
        }
    }
    if (newModel && chunk->nextGeoset && chunk->nextMaterial &&
        Agree(chunk, CHUNK_FLAG_GEOSET_NEAR, CHUNK_FLAG_MATERIAL_NEAR)) {
        CloseHandleSlot(reinterpret_cast<void**>(&chunk->geoset));
        CloseHandleSlot(reinterpret_cast<void**>(&chunk->material));
        CloseHandleSlot(reinterpret_cast<void**>(&chunk->model));
        chunk->geoset = chunk->nextGeoset;
        chunk->material = chunk->nextMaterial;
        chunk->nextGeoset = nullptr;
        chunk->nextMaterial = nullptr;
        const void* geometry = chunk->geoset;
        chunk->model = GrModelCreate(1, &geometry, &chunk->material, nullptr, nullptr);
        if (chunk->model) {
            // The vertices already hold world positions, since the chunk origin was added when
            // they were built, so the world transform is the identity.
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            GrModelStoreWorldTransform(chunk->model, 0);
            GrModelSetFlags(chunk->model, 5);
        }
        if (chunk->FlagTest(CHUNK_FLAG_GEOSET_NEAR))
            chunk->flags |= CHUNK_FLAG_MODEL_NEAR;
        else
            chunk->flags &= ~CHUNK_FLAG_MODEL_NEAR;
    }
    // A far list belongs to a far geoset: it waits while the chunk's
    // current geoset is not that one (no model yet, or a near model whose
    // far replacement still waits for its material); only a near chunk
    // drops it.
    if (chunk->indexBuffer.indices) {
        if (chunk->FlagTest(CHUNK_FLAG_NEAR)) {
            FREE(chunk->indexBuffer.indices);
            chunk->indexBuffer.indices = nullptr;
        } else if (chunk->model && chunk->geoset && !chunk->FlagTest(CHUNK_FLAG_MODEL_NEAR)) {
            // The take flag passes the list to the geoset, so the pointer is nulled below without
            // FREE; freeing it as well would release memory the geoset owns.
            GrGeosetSetIndices(chunk->geoset, chunk->indexBuffer.count, chunk->indexBuffer.indices,
                               chunk->indexBuffer.vertexCount, GR_GEOSET_TAKE_INDICES);
            chunk->triangleCount = chunk->indexBuffer.count / 3;
            chunk->indexBuffer.indices = nullptr;
        }
    }
    // Cleared even when a geoset, material or list still waits; those stay in the chunk for a
    // later call.
    chunk->flags &= ~(CHUNK_FLAG_NEAR_PENDING | CHUNK_FLAG_AWAITING_INSTALL);
    if (chunk->model && terrain->texMgr.m_displayMode == 1) {
        const float gx = (float)terrain->gridDims[0], gy = (float)terrain->gridDims[1];
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        // Maps 0 to 1 across the chunk to its share of the whole terrain, moved back by a 64th of
        // a chunk, which is half a tile. In a grid 4 wide, chunk column 1 gets the offset 0.25 -
        // 1/256 = 0.2461 and the scale 0.25.
        const MathVec3 offset = {(float)chunk->coord[0] / gx - 1.0f / (64.0f * gx),
                                 (float)chunk->coord[1] / gy - 1.0f / (64.0f * gy), 0.0f};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
        const MathVec3 scale = {1.0f / gx, 1.0f / gy, 0.0f};
        GrTransformScale(GR_TRANSFORM_TEXTURE, &scale);
        GrModelStoreTextureTransform(chunk->model, 0);
    }
}

namespace {

struct DebugStrip {
    TArray<MathVec3> vertices;
    TArray<uint16_t> indices;
};

// One segment from sample a to sample b of the chunk (alongX: a row).
void DebugSegment(DebugStrip* strip, ITerrain* terrain, const TerrainChunk* chunk, float tile, const uint32_t a[2],
                  const uint32_t b[2], bool alongX) {
    TerrainBlockGrid* h = &terrain->mapMgr.heights;
    const uint32_t x0 = 32 * chunk->coord[0], y0 = 32 * chunk->coord[1];
    const float ha = *TerrainHeightAt(h, x0 + a[0], y0 + a[1]);
    const float hb = *TerrainHeightAt(h, x0 + b[0], y0 + b[1]);
    const float ax = chunk->origin[0] + tile * a[0], ay = chunk->origin[1] - tile * a[1];
    const float bx = chunk->origin[0] + tile * b[0], by = chunk->origin[1] - tile * b[1];
    const float w = 12.0f, up = 50.0f;
    // Taken before the vertices are added, since the indices in kTris count from this segment's
    // first vertex.
    const unsigned base = strip->vertices.Count();
    if (alongX) {
        strip->vertices.Add({ax, ay + w, ha - up});
        strip->vertices.Add({ax, ay - w, ha - up});
        strip->vertices.Add({bx, by - w, hb - up});
        strip->vertices.Add({bx, by + w, hb - up});
    } else {
        // Mirrored against a row's offsets, so that the strip's triangles
        // turn the same way as the row's and the ground's and are seen from
        // above like them (with -12 first they face downwards and are culled).
        strip->vertices.Add({ax + w, ay, ha - up});
        strip->vertices.Add({ax - w, ay, ha - up});
        strip->vertices.Add({bx - w, by, hb - up});
        strip->vertices.Add({bx + w, by, hb - up});
    }
    // Vertices 4 and 5 form the ridge at the sample heights; the four before them lie 12 units to
    // either side and 50 lower. kTris joins them into two triangles per sloping side and leaves
    // the underside and ends open.
    strip->vertices.Add({ax, ay, ha});
    strip->vertices.Add({bx, by, hb});
    static const uint16_t kTris[12] = {4, 2, 1, 4, 5, 2, 4, 3, 5, 4, 0, 3};
    for (uint16_t k : kTris)
        strip->indices.Add((uint16_t)(base + k));
}

// Row (alongX) or column `line` of the chunk's samples as 32 segments.
void DebugLine(DebugStrip* strip, ITerrain* terrain, const TerrainChunk* chunk, float tile, uint32_t line,
               bool alongX) {
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t a[2] = {alongX ? i : line, alongX ? line : i};
        const uint32_t b[2] = {alongX ? i + 1 : line, alongX ? line : i + 1};
        DebugSegment(strip, terrain, chunk, tile, a, b, alongX);
    }
}

}  // namespace

void TerrainChunkUpdateDebugModel(TerrainChunk* chunk, ITerrain* terrain) {
    if (!terrain->mapMgr.debugDisplay) {
        CloseHandleSlot(reinterpret_cast<void**>(&chunk->debugModel));
        return;
    }
    // A present model is kept without comparing it to the heights. It is renewed because
    // TerrainChunkInstall closes it whenever a new geoset is waiting.
    if (chunk->debugModel)
        return;
    const uint32_t x = chunk->coord[0], y = chunk->coord[1];
    const uint32_t gx = terrain->gridDims[0], gy = terrain->gridDims[1];
    // The second and the last but one column of the grid, without its top and bottom rows: gx 8
    // gives x 1 and 6. Writing x + 2 == gx avoids the unsigned wrap that gx - 2 would have in a
    // grid one chunk wide.
    const bool column = (x == 1 || x + 2 == gx) && y > 0 && y + 1 < gy;
    const bool row = (y == 1 || y + 2 == gy) && x > 0 && x + 1 < gx;
    const float tile = MapQueryElement(MAP_ELEMENT_TILE).x;

    DebugStrip strips[3];
    uint32_t colours[3];
    unsigned count = 0;
    // Only the top and left edges are drawn here; the right and bottom ones are the left and top
    // edges of the neighbouring chunks.
    DebugLine(&strips[count], terrain, chunk, tile, 0, true);
    DebugLine(&strips[count], terrain, chunk, tile, 0, false);
    colours[count++] = 0x6000FF00;
    if (row) {
        DebugLine(&strips[count], terrain, chunk, tile, 16, true);
        colours[count++] = 0x600F0FFF;
    }
    if (column) {
        DebugLine(&strips[count], terrain, chunk, tile, 16, false);
        colours[count++] = 0x600F0FFF;
    }
    HGrGeoset geosets[3] = {};
    HGrMaterial materials[3] = {};
    bool ok = true;
    for (unsigned i = 0; i < count; ++i) {
        DebugStrip& s = strips[i];
        const unsigned vbytes = s.vertices.Count() * sizeof(MathVec3);
        const unsigned ibytes = s.indices.Count() * sizeof(uint16_t);
        // The strips' arrays end with this function, while the take flags below hand the buffers
        // to the geoset, so it is given heap copies.
        void* vertices = ALLOCCOPY(s.vertices.Ptr(), vbytes, 0);
        void* indices = ALLOCCOPY(s.indices.Ptr(), ibytes, 0);
        geosets[i] = GrGeosetCreate(s.vertices.Count(), GR_FVF_POSITION, vertices, s.indices.Count(), indices,
                                    GR_GEOSET_TAKE_VERTICES | GR_GEOSET_TAKE_INDICES);
        materials[i] = GrMaterialCreateSolid(&colours[i]);
        ok = ok && geosets[i] && materials[i];
    }
    // If any part failed, debugModel stays null and the next call tries again; the loop below
    // closes the local handles in either case.
    if (ok) {
        const void* geometries[3] = {geosets[0], geosets[1], geosets[2]};
        chunk->debugModel = GrModelCreate(count, geometries, materials, nullptr, nullptr);
        if (chunk->debugModel) {
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            GrModelStoreWorldTransform(chunk->debugModel, 0);
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        CloseHandleSlot(reinterpret_cast<void**>(&geosets[i]));
        CloseHandleSlot(reinterpret_cast<void**>(&materials[i]));
    }
}
