// Model queries, collision layers and the collision chunk readers.
//
// The queries read the shared records of the model's file and change
// nothing.  The collision layers are the geometry's collision meshes, each
// a renderer geoset of positions made when the file was parsed; the layer
// functions make the model's placement the world transform and ask the
// renderer's picking.  The chunk readers serve map code, which opens a
// model's collision file itself: every count they read is held against the
// bytes the chunk really has, so a damaged file gives fewer records and a
// log line, never a read past the chunk.
#include "engine/model/mdlquery.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grtrans.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlbuild.h"
#include "engine/model/mdlplace.h"

namespace {

const unsigned COLLISION_CONTAINER_TYPE = 2;
// Bytes one record takes in a chunk. QueryReadRecords divides the bytes left by this for collision
// records, cylinders and planes alike, so a record type of another size would break its bound.
const unsigned RECORD_BYTES = 16;

// Accepts null, so callers can pass the result of ModelResolve straight in. The queries that use
// it then read m_skel untested: a ready model is taken to have a skeleton.
bool Ready(const CModel* m) {
    return m && (m->m_state & MODEL_STATE_READY);
}

// The position (and direction) of attachment point i as a query sees it.
void ActionPoint(const CModel* m, unsigned i, MathVec3* position, MathVec3* direction) {
    // The posed values in m_attach count only once the state bit is set; until then every point
    // falls back to the model's own position and forward. The caller has already checked m_attach
    // and the range of i.
    if (m->m_state & MODEL_STATE_POSED) {
        *position = m->m_attach[i].position;
        *direction = m->m_attach[i].direction;
    } else {
        *position = m->m_position;
        *direction = m->m_forward;
    }
}

// The collision mesh geoset of a layer (1-based), or null.
HGrGeoset LayerGeoset(const CModel* m, unsigned layer) {
    const ModelGeometry* geom = m->m_geom;
    // Layer 0 has to be refused before the subtraction below, where it would wrap to a huge index.
    // With 3 collision meshes, layers 1 to 3 map to indices 0 to 2.
    if (!geom || !layer || layer > geom->m_collisionCount || !geom->m_collisions)
        return nullptr;
    return geom->m_collisions[layer - 1].geoset;
}

uint32_t Bits(float f) {
    uint32_t b;
    // Copying the bytes keeps the exact bit pattern, where a conversion would round to an integer:
    // 1.0f gives 0x3F800000.
    memcpy(&b, &f, sizeof b);
    return b;
}

} // namespace

// ---- the file's declarations ----

void ModelGetFileName(HModel model, wchar_t* buffer, unsigned chars) {
    CModel* m = ModelResolve(model);
    if (!buffer) {
        AssertFail("filename", __FILE__, __LINE__);
        return;
    }
    // Emptied before the model is looked at, so a handle that does not resolve, or a model without
    // a skeleton, yields an empty string. With chars 0 nothing is written.
    if (chars)
        buffer[0] = 0;
    if (m && m->m_skel && chars)
        StrCopy(buffer, m->m_skel->m_name, chars);
}

// 0 also stands for a handle that does not resolve or a model without a skeleton, so a caller
// cannot tell these from a stored 0. The two flag getters below behave the same way.
uint32_t ModelGetFileKey(HModel model) {
    CModel* m = ModelResolve(model);
    return m && m->m_skel ? m->m_skel->m_fileKey : 0;
}

uint32_t ModelGetFileFlags(HModel model) {
    CModel* m = ModelResolve(model);
    return m && m->m_skel ? m->m_skel->m_classFlags : 0;
}

float ModelGetFileScale(HModel model) {
    CModel* m = ModelResolve(model);
    // A missing model or skeleton gives the same neutral 1.0 as a stored scale of 0, so the result
    // is never 0.
    if (!m || !m->m_skel || m->m_skel->m_fileScale == 0.0f)
        return 1.0f;
    return m->m_skel->m_fileScale;
}

uint32_t ModelGetDataFlags(HModel model) {
    CModel* m = ModelResolve(model);
    return m && m->m_geom ? m->m_geom->m_classFlags : 0;
}

void ModelGetFilePoint(HModel model, unsigned n, float* x, float* y, float* z) {
    CModel* m = ModelResolve(model);
    // On failure the outputs keep what the caller put in them; they are not zeroed.
    if (!m || !m->m_skel || n > 2)
        return;
    const float* v = m->m_skel->boundingCylinders[n];
    if (x)
        *x = v[0];
    if (y)
        *y = v[1];
    if (z)
        *z = v[2];
}

void ModelGetAttachPointKeys(HModel model, TArray<uint32_t>* keys) {
    CModel* m = ModelResolve(model);
    if (!m || !m->m_skel || !m->m_skel->m_attachments || !keys)
        return;
    // Keys are appended without clearing the array, and a key shared by several points is added
    // once for each of them.
    for (unsigned i = 0; i < m->m_skel->m_attachmentCount; ++i)
        keys->Add(m->m_skel->m_attachments[i].key);
}

// Several points may carry the key, and each adds one entry in skeleton order. Position and
// direction are added together, so two arrays that start out with equal lengths stay parallel. A
// model that is not ready adds nothing.
void ModelGetActionPoints(HModel model, uint32_t key, TArray<MathVec3>* positions, TArray<MathVec3>* directions) {
    CModel* m = ModelResolve(model);
    if (!Ready(m) || !m->m_attach || !positions)
        return;
    for (unsigned i = 0; i < m->m_skel->m_attachmentCount; ++i) {
        if (m->m_attach[i].key != key)
            continue;
        MathVec3 p, d;
        ActionPoint(m, i, &p, &d);
        positions->Add(p);
        if (directions)
            directions->Add(d);
    }
}

int ModelGetBoundingSphere(HModel model, unsigned mode, MathVec3* centre, float* radius) {
    CModel* m = ModelResolve(model);
    if (!radius) {
        AssertFail("radius", __FILE__, __LINE__);
        return 0;
    }
    if (!m || mode != 2 || !Ready(m) || !m->m_attach)
        return 0;
    // Counts the matches instead of stopping at the first, because two points with the bounds key
    // make the centre ambiguous and are refused like none at all. On a result of 0 neither centre
    // nor radius is written.
    unsigned found = 0, point = 0;
    for (unsigned i = 0; i < m->m_skel->m_attachmentCount; ++i)
        if (m->m_attach[i].key == MODEL_BOUNDS_KEY) {
            ++found;
            point = i;
        }
    if (found != 1)
        return 0;
    MathVec3 d;
    if (centre)
        ActionPoint(m, point, centre, &d);
    *radius = m->m_skel->boundingCylinders[2][0];
    return 1;
}

// The array receives pointers to the names held by the skeleton record, not copies of the text, so
// they must not be used after that record is gone.
void ModelGetSoundFiles(HModel model, uint32_t key, TArray<const wchar_t*>* files) {
    CModel* m = ModelResolve(model);
    if (!files) {
        AssertFail("files", __FILE__, __LINE__);
        return;
    }
    const ModelSkeleton* skel = m ? m->m_skel : nullptr;
    if (!skel || !skel->m_keyedSounds)
        return;
    // Lower-bound search, which needs m_keyedSounds sorted by key. For keys 3, 5, 5, 9 and key 5,
    // hi drops from 4 to 2 to 1, then lo rises to 1: the first 5. The loop after it adds entries 1
    // and 2 and stops at 9. A key that is absent ends the loop at once.
    unsigned lo = 0, hi = skel->m_keyedSoundCount;
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        if (skel->m_keyedSounds[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (unsigned i = lo; i < skel->m_keyedSoundCount && skel->m_keyedSounds[i].key == key; ++i) {
        unsigned s = skel->m_keyedSounds[i].soundIndex;
        // The index comes from the file's data, so one beyond the sound file table is skipped and
        // the rest of the run still counts.
        if (s < skel->m_soundFileCount && skel->m_soundFiles)
            files->Add(skel->m_soundFiles[s]);
    }
}

// ---- collision layers ----

int ModelIntersectRay(HModel model, const MathVec3* origin, const MathVec3* direction, float radius,
                      float* distance, unsigned* layer) {
    CModel* m = ModelResolve(model);
    if (!distance || !layer) {
        AssertFail(!distance ? "dist" : "layer", __FILE__, __LINE__);
        return 0;
    }
    *layer = 0;
    if (!m || !m->m_geom)
        return 0;
    // Picking works through the world transform, so the model's placement must be loaded before
    // the first test. The previous world transform is not restored; a caller that still needs it
    // must set it again. Passing false leaves the matrices kept with the renderer models alone.
    MdlPlaceLoadMatrix(m, false);
    for (unsigned i = 1; i <= m->m_geom->m_collisionCount; ++i) {
        HGrGeoset geoset = LayerGeoset(m, i);
        // Tests on a copy, so a miss leaves the caller's limit as it was. The loop ends at the
        // first layer hit, even if a later layer would be hit nearer: layer order decides, not
        // distance.
        float d = *distance;
        if (geoset && GrGeosetIntersectRayNearest(geoset, origin, direction, radius, &d)) {
            *distance = d;
            *layer = i;
            return 1;
        }
    }
    return 0;
}

int ModelGetLayerHeight(HModel model, const MathVec3* point, unsigned layer, float radius, float* height) {
    CModel* m = ModelResolve(model);
    if (!height) {
        AssertFail("height", __FILE__, __LINE__);
        return 0;
    }
    HGrGeoset geoset = m ? LayerGeoset(m, layer) : nullptr;
    if (!geoset)
        return 0;
    MdlPlaceLoadMatrix(m, false);
    // World z grows downward, so subtracting the ray height starts the ray above the point and +z
    // points down. For a point at z 50 the ray starts at -11950; a hit at distance 11990 gives
    // height 40, which is 10 above the point.
    const MathVec3 origin = {point->x, point->y, point->z - MODEL_LAYER_RAY_HEIGHT};
    const MathVec3 down = {0, 0, 1};
    // An infinite limit lets the ray find the layer below the point as well as above it. A miss
    // returns before *height is written.
    float d = INFINITY;
    if (!GrGeosetIntersectCylinderNearest(geoset, &origin, &down, radius, &d))
        return 0;
    *height = point->z - MODEL_LAYER_RAY_HEIGHT + d;
    return 1;
}

uint32_t ModelPointChecksum(unsigned count, const MathVec3* points) {
    uint32_t sum = count;
    // The shift makes the result depend on the order of the points. One point (1, 0, 0) starts
    // from count 1, shifts to 0x10 and ends as 0x3F800010.
    for (unsigned i = 0; i < count; ++i)
        sum = (sum << 4) ^ Bits(points[i].z) ^ Bits(points[i].x) ^ Bits(points[i].y);
    return sum;
}

// Works as a cache refresh: the caller passes the geoset and checksum of the previous call back
// in, and the geoset is rebuilt when the points differ. *geoset must therefore start out null or
// hold a handle the caller owns, since it may be closed here.
void ModelGetLayerGeoset(HModel model, const MathVec3* point, unsigned layer, float radius, HGrGeoset* geoset,
                         uint32_t* checksum, int* changed) {
    CModel* m = ModelResolve(model);
    // Names the first null output for the assertion. A handle that does not resolve is no
    // assertion: the call returns with the outputs untouched.
    const char* missing = !m ? nullptr : !geoset ? "geoset" : !checksum ? "checksum" : !changed ? "geosetChanged" : nullptr;
    if (!m || missing) {
        if (missing)
            AssertFail(missing, __FILE__, __LINE__);
        return;
    }
    unsigned count = m->m_geom ? m->m_geom->m_collisionCount : 0;
    if (!layer || layer > count) {
        AssertFail("layer < m_collisionCount", __FILE__, __LINE__);
        return;
    }
    // Holds triangle corners, three to a triangle. The limit 0xFFFF further down is 3 x 21845, so
    // cutting there does not split a triangle. A layer without a mesh leaves the array empty and
    // is handled like a miss.
    TArray<MathVec3> hits(64);
    if (HGrGeoset mesh = LayerGeoset(m, layer)) {
        MdlPlaceLoadMatrix(m, false);
        const MathVec3 origin = {point->x, point->y, point->z - MODEL_LAYER_RAY_HEIGHT};
        const MathVec3 down = {0, 0, 1};
        GrGeosetIntersectRay(mesh, &origin, &down, radius, &hits);
    }
    // 16-bit indices: whole triangles up to the index range.
    if (hits.Count() > 0xFFFF)
        hits.Truncate(0xFFFF);
    // A miss reports a change even when the caller had no geoset before. The handle is closed
    // first and then cleared, so that the next call does not close it again.
    if (!hits.Count()) {
        *checksum = 0;
        HandleCloseSafe(*geoset);
        *geoset = nullptr;
        *changed = 1;
        return;
    }
    // Uses the world transform loaded above; hits exist only if that branch ran. The checksum is
    // taken after this step, so it covers the world positions, and moving the model can change it
    // although the mesh is the same.
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, hits.Count(), hits.Ptr());
    uint32_t sum = ModelPointChecksum(hits.Count(), hits.Ptr());
    // An equal checksum is not enough: without a geoset to keep, one has to be built.
    if (sum == *checksum && *geoset) {
        *changed = 0;
        return;
    }
    // Corners are not shared between triangles, so the indices simply count up: 6 hits give 0 to
    // 5. The highest possible index is 65534, which fits 16 bits.
    TArray<uint16_t> indices(64);
    for (unsigned i = 0; i < hits.Count(); ++i)
        indices.Add((uint16_t)i);
    HandleCloseSafe(*geoset);
    *geoset = GrGeosetCreate(hits.Count(), GR_FVF_POSITION, hits.Ptr(), indices.Count(), indices.Ptr(), 0);
    *checksum = sum;
    *changed = 1;
}

// ---- composite models ----

void ModelSetGeometryFiles(HModel model, unsigned count, const wchar_t* const* fileNames, uint32_t* classFlags) {
    if (!count || !fileNames) {
        AssertFail(!count ? "geomCount" : "geomFileNames", __FILE__, __LINE__);
        return;
    }
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    // ModelSetGeometry is given an array of count values in either case; when the caller wants no
    // flags, this one takes them and is dropped on return.
    TArray<uint32_t> scratch(16);
    if (!classFlags) {
        scratch.GrowZero(count);
        classFlags = scratch.Ptr();
    }
    ModelSetGeometry(m, count, fileNames, classFlags);
}

void ModelSetGeometryFileIds(HModel model, unsigned count, const unsigned* fileIds, uint32_t* classFlags) {
    if (!count || !fileIds) {
        AssertFail(!count ? "geomCount" : "geomFileNames", __FILE__, __LINE__);
        return;
    }
    struct Path {
        wchar_t text[4];
    };
    TArray<Path> paths(16);
    TArray<const wchar_t*> names(16);
    paths.GrowZero(count);
    for (unsigned i = 0; i < count; ++i)
        ArchiveFileIdToPath(fileIds[i], paths[i].text);
    // A second loop over paths that is no longer growing: names holds pointers into it, and a
    // reallocation would leave them dangling. Both arrays live until the call below returns.
    for (unsigned i = 0; i < count; ++i)
        names.Add(paths[i].text);
    ModelSetGeometryFiles(model, count, names.Ptr(), classFlags);
}

// ---- collision chunks ----

namespace {

// The container over a file's data; null (nothing locked) for anything but
// a collision container.
HRiff QueryOpenCollision(HFile file, const void** data) {
    *data = nullptr;
    if (!file)
        return nullptr;
    unsigned size = 0;
    const void* bytes = FileReadLock(file, &size);
    HRiff riff = nullptr;
    // The type is checked before opening, so other containers are refused. Opened in place, the
    // reader works on the locked bytes themselves, so the lock has to outlast it.
    if (bytes && RiffGetType(size, bytes) == COLLISION_CONTAINER_TYPE)
        riff = RiffOpenData(RIFF_OPEN_IN_PLACE, size, bytes);
    // The caller gets null and will not call CloseCollision, so the lock must be given back here.
    if (!riff) {
        if (bytes)
            FileReadRelease(file, bytes);
        return nullptr;
    }
    *data = bytes;
    return riff;
}

void CloseCollision(HFile file, HRiff riff, const void* data) {
    // The reader goes first, because it still refers to the bytes released after it.
    HandleClose(riff);
    FileReadRelease(file, data);
}

// count records of RECORD_BYTES after the reader's position, cut to what the
// chunk holds.
template <class R>
void QueryReadRecords(MdlReader& in, uint32_t count, unsigned chunk, TArray<R>* out) {
    // Left() counts from behind the header already read. With 70 bytes left, 4 records fit: a
    // listed count of 10 becomes 4 and the last 6 bytes stay unread.
    uint64_t fit = in.Left() / RECORD_BYTES;
    if (count > fit) {
        LogMsg(LOG_SEVERITY_WARNING, "Model: collision chunk %u lists %u records, holds %u", chunk, count,
               (unsigned)fit);
        count = (uint32_t)fit;
    }
    // Room for the whole batch is reserved once; if that fails, nothing of it is appended. Records
    // already in the array stay in front.
    if (!count || !out->Reserve(out->Count() + count))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        R r;
        MdlRecordRead(in, &r);
        out->Add(r);
    }
}

} // namespace

void ModelReadCollisionData(HFile file, uint32_t* skelClassFlags, uint32_t* geomClassFlags,
                            TArray<MdlCollisionRecord>* records, TArray<MdlCylinder>* cylinders) {
    if (skelClassFlags)
        *skelClassFlags = 0;
    if (geomClassFlags)
        *geomClassFlags = 0;
    const void* data;
    // With no container open there is nothing to close, and the flags have already been set to 0
    // above.
    HRiff riff = QueryOpenCollision(file, &data);
    if (!riff)
        return;
    unsigned bytes = 0;
    if (const void* chunk = RiffChunkLockRead(riff, MDL_CHUNK_CLASS_FLAGS, &bytes)) {
        MdlReader in(chunk, bytes);
        MdlClassFlags f;
        MdlRecordRead(in, &f);
        // The flags are passed on only if the record was read whole and its first field is 1;
        // otherwise both stay 0. The other chunks are still read.
        if (in.Ok() && f.one == 1) {
            if (skelClassFlags)
                *skelClassFlags = f.skeletonClassFlags;
            if (geomClassFlags)
                *geomClassFlags = f.geometryClassFlags;
        }
        RiffChunkUnlockRead(riff, MDL_CHUNK_CLASS_FLAGS);
    }
    if (records)
        if (const void* chunk = RiffChunkLockRead(riff, MDL_CHUNK_COLLISION, &bytes)) {
            MdlReader in(chunk, bytes);
            // The two declarators are evaluated left to right, so kind is the first value in the
            // chunk and count the second. A kind other than 2 appends nothing, and the chunk is
            // still unlocked.
            uint32_t kind = in.U32(), count = in.U32();
            if (in.Ok() && kind == 2)
                QueryReadRecords(in, count, MDL_CHUNK_COLLISION, records);
            RiffChunkUnlockRead(riff, MDL_CHUNK_COLLISION);
        }
    if (cylinders)
        if (const void* chunk = RiffChunkLockRead(riff, MDL_CHUNK_CYLINDERS, &bytes)) {
            MdlReader in(chunk, bytes);
            uint32_t kind = in.U32(), count = in.U32();
            if (in.Ok() && kind == 1)
                QueryReadRecords(in, count, MDL_CHUNK_CYLINDERS, cylinders);
            RiffChunkUnlockRead(riff, MDL_CHUNK_CYLINDERS);
        }
    CloseCollision(file, riff, data);
}

void ModelReadPlanes(HFile file, TArray<uint32_t>* flags, TArray<uint32_t>* planeCounts, TArray<MdlPlane>* planes) {
    if (!flags || !planeCounts || !planes) {
        AssertFail(!flags ? "flags" : !planeCounts ? "planeCounts" : "planes", __FILE__, __LINE__);
        return;
    }
    // Indexed by the kind stored with a plane set: kind 0 yields 12 and kind 3 yields 4. The
    // table's length is also the bound for valid kinds.
    static const uint32_t CLASS_OF_KIND[] = {12, 13, 14, 4, 8};
    const void* data;
    HRiff riff = QueryOpenCollision(file, &data);
    if (!riff)
        return;
    unsigned bytes = 0;
    if (const void* chunk = RiffChunkLockRead(riff, MDL_CHUNK_PLANES, &bytes)) {
        MdlReader in(chunk, bytes);
        uint32_t one = in.U32(), sets = in.U32();
        // Plane sets follow one another with no offsets, so the start of a set is known only after
        // the one before it was read. That is why a bad set ends the loop instead of being
        // skipped; the sets already added are kept.
        for (uint32_t s = 0; in.Ok() && one == 1 && s < sets; ++s) {
            uint32_t kind = in.U32(), count = in.U32();
            if (in.Failed()) {
                LogMsg(LOG_SEVERITY_WARNING, "Model: plane chunk ends inside set %u of %u", s, sets);
                break;
            }
            if (kind >= sizeof CLASS_OF_KIND / sizeof CLASS_OF_KIND[0]) {
                LogMsg(LOG_SEVERITY_WARNING, "Model: plane set %u has unknown kind %u", s, kind);
                break;
            }
            // Checked before anything is added, so a set that is cut short leaves no flag or count
            // behind. QueryReadRecords alone would shorten the set, and planeCounts would then
            // disagree with planes.
            if (count > in.Left() / RECORD_BYTES) {
                LogMsg(LOG_SEVERITY_WARNING, "Model: plane set %u lists %u planes, the chunk holds fewer", s, count);
                break;
            }
            // The planes of all sets share one array, and the counts tell them apart: after counts
            // 4 and 6, the second set is planes 4 to 9 of those added. A set with no planes still
            // gets its flag and a count of 0.
            flags->Add(CLASS_OF_KIND[kind]);
            planeCounts->Add(count);
            QueryReadRecords(in, count, MDL_CHUNK_PLANES, planes);
        }
        RiffChunkUnlockRead(riff, MDL_CHUNK_PLANES);
    }
    CloseCollision(file, riff, data);
}
