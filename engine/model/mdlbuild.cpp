// Building renderer models.
//
// A model whose geometry and skeleton are loaded becomes one renderer model
// (m_grModel) whose submodels are, in this order, the geometry's level-0
// geosets in file order, then one submodel per particle cloud, cloth,
// lightning and streak.  The material list, the colour list and every
// caller that addresses a submodel by number rely on that order: geoset i is
// submodel i, cloud i is submodel geosets + i, and so on.
//
// What depends only on the file is made once per geometry and shared by
// its models: the renderer geosets of the three detail levels (a level whose
// index count equals the previous level's shares the previous handle), the
// resolution of the materials' keys against the skeleton, and the texture
// handles (engine/model/mdltex.cpp).  Everything else is per model: the
// effect objects (clouds, cloths, lightnings, streaks), the material sets,
// the lights and the looping sounds of the skeleton's sequence-less sound
// emitters.
//
// A model without drawable data, or whose data the renderer refuses, is
// drawn as the placeholder (a white shape the size of a standing
// character) and is not ready; creation never fails.  Data read from the
// file is checked before it reaches the renderer, so a damaged file gives a
// log line and the placeholder, never a fatal assertion.
#include "engine/model/mdlbuild.h"

#include <math.h>
#include <string.h>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grstreak.h"
#include "engine/gr/grtrans.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlcombine.h"
#include "engine/model/mdldecompcloth.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlfx.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdloverlay.h"
#include "engine/model/mdlspawn.h"
#include "engine/model/mdltex.h"
#include "engine/sound/sound.h"

namespace {

// The up vector is (0, 0, -1), so a z range from -72 to 0 stands on the model's origin and rises
// 72 units above it.
const float PLACEHOLDER_RADIUS = 36.0f;
const float PLACEHOLDER_Z[2] = {-72.0f, 0.0f};
const unsigned PLACEHOLDER_RINGS = 4;

const float TRACK_SECONDS = 0.00001f;        // track times are 10-microsecond units
const unsigned STREAK_EMITTER_WORDS = MODEL_STREAK_STATE_WORDS;
const unsigned EMITTER_SOUND_FLAGS = 0x811;  // looping, moving, type 1
const int32_t BUILD_PERMANENT_SPAWN_TIME = 0x7FFFFFFF;

// Bit values tested in file records and renderer capabilities. CONST_KIND_COLOR and
// CONST_KIND_FLOAT are read as a pair: neither set means a vec4 track, both set means a byte
// track.
enum : unsigned {
    LAYER_FLAG_TEX_TRANSFORM = 0x800,
    TEX_ANIM_FLAG_CENTRE_FLIPPED = 0x20000000,
    BINARY_TRANSFORM_PROJECTED = 0x1,
    CONST_KIND_COLOR = 0x4,
    CONST_KIND_FLOAT = 0x2,
    MTL_FILE_FLAG_COLOR_RAMP = 0x1,
    CLOTH_CAPS_HW_TNL = 0x100,
    DEVICE_METRIC_CAPS = 19,
    USER_VALUE_FILE = 0xF0000000,
    USER_VALUE_NO_NAME = 0xE0000000,
};

// Logs the bare file name of the skeleton. FileNameFromPath hands over an allocated string, which
// is freed here after use; the full path is logged when it gives none. A null skeleton is
// accepted.
void LogBadData(const ModelSkeleton* skel, const char* what) {
    const wchar_t* file = skel ? skel->m_name : L"";
    wchar_t* name = FileNameFromPath(file);
    LogMsg(LOG_SEVERITY_WARNING, "Model %S: %s, drawn as a placeholder", name ? name : file, what);
    MemFree(name);
}

// 1-based position of the track with the key, 0 when absent.
unsigned FindTrack(const MdlTracks& tracks, uint32_t key) {
    // Key 0 stands for no track, so it is turned away before the search can match a track whose
    // own value is 0. The result is 1-based for the same reason: callers test for 0 and subtract 1
    // before indexing.
    if (!key)
        return 0;
    for (unsigned i = 0; i < tracks.count; ++i)
        if (tracks.tracks[i].value == key)
            return i + 1;
    return 0;
}

// 0-based index of the texture animation with the key; count when absent.
unsigned FindTexAnim(const ModelSkeleton* skel, uint32_t key) {
    // Unlike FindTrack this gives a 0-based index and no special meaning to key 0, so callers test
    // the key first and compare the result with the count before using it. With duplicate keys the
    // first animation wins.
    for (unsigned i = 0; i < skel->m_texAnimCount; ++i)
        if (skel->m_texAnims[i].head.value == key)
            return i;
    return skel->m_texAnimCount;
}

// Puts the word together byte by byte, first byte lowest, so the track data needs no alignment:
// bytes 10 20 30 40 (hex) give 0x40302010.
uint32_t ColorWord(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Times in seconds and values of a track of 4-byte values, for a ramp.
void TrackRamp(const MdlTrack& track, TArray<float>* times, TArray<uint32_t>* values) {
    // Appends to both arrays, so they must come in empty for their length to equal keyCount, the
    // count the callers pass to the renderer.
    for (unsigned k = 0; k < track.keyCount; ++k) {
        // A key at time 150000 becomes 1.5 seconds.
        times->Add((float)track.times[k] * TRACK_SECONDS);
        values->Add(ColorWord(track.values + 4 * k));
    }
}

// The colour track of a material that asks for a colour ramp, or null.
const MdlTrack* MaterialColorTrack(const ModelGeometry* geom, const ModelSkeleton* skel, unsigned mtlIndex) {
    // Material numbers run through the layered materials first and the binary ones after them:
    // with 3 layered materials, number 4 is binary material 1. The track index read here is the
    // one ResolveKeys stored, so that must have run before.
    unsigned layered = geom->m_layeredMtls.mtlCount;
    uint8_t fileFlags;
    uint32_t track;
    if (mtlIndex < layered) {
        fileFlags = geom->m_layeredMtls.mtls[mtlIndex].fileFlags;
        track = geom->m_layeredMtls.mtls[mtlIndex].trackIndex;
    } else if (mtlIndex - layered < geom->m_binaryMtls.mtlCount) {
        fileFlags = geom->m_binaryMtls.mtls[mtlIndex - layered].fileFlags;
        track = geom->m_binaryMtls.mtls[mtlIndex - layered].trackIndex;
    } else {
        // A number past both tables gives null instead of a read outside them. The lightning
        // builder relies on this, since its material index is not checked until CollectSubmodels.
        return nullptr;
    }
    // The track index is kept with the shared geometry, so it is held against this skeleton's own
    // count before use. A track without keys counts as no track, because a ramp needs at least
    // one.
    if (!(fileFlags & MTL_FILE_FLAG_COLOR_RAMP) || !track || track > skel->m_colorTracks.count ||
        !skel->m_colorTracks.tracks[track - 1].keyCount)
        return nullptr;
    return &skel->m_colorTracks.tracks[track - 1];
}

// Upper bound for the material index of a submodel, over the combined numbering used in
// MaterialColorTrack.
unsigned MaterialTotal(const ModelGeometry* geom) {
    return geom->m_layeredMtls.mtlCount + geom->m_binaryMtls.mtlCount;
}

// ---- per-geometry key resolution ----

// Resolves the keys of the material tables against the skeleton: colour
// tracks of the materials, texture animations of the layers and of the
// binary transforms, tracks of the binary constants.  False when the file
// asks for a texture-transform slot it does not reserve.
bool ResolveKeys(ModelGeometry* geom, ModelSkeleton* skel) {
    // Rewrites the tables in place, in some cases replacing a key by the position found for it, so
    // it must not be run again over tables it has finished. ModelBuild guards this with
    // m_keysResolved.
    MdlLayeredMtls& layered = geom->m_layeredMtls;
    MdlBinaryMtls& binary = geom->m_binaryMtls;
    for (unsigned m = 0; m < layered.mtlCount; ++m)
        layered.mtls[m].trackIndex = FindTrack(skel->m_colorTracks, layered.mtls[m].value);
    for (unsigned m = 0; m < binary.mtlCount; ++m)
        binary.mtls[m].trackIndex = FindTrack(skel->m_colorTracks, binary.mtls[m].value);

    // Texture transform slots are numbered animations first, then the identity slot if reserved,
    // then the projection slot if reserved. With 3 animations and both reserved, identity is 3 and
    // projection 4; without identity, projection is 3. StoreTextureTransforms fills the slots by
    // the same rule, so the two must change together.
    unsigned animCount = skel->m_texAnimCount;
    bool identity = (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) != 0;
    bool projection = (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) != 0;
    for (unsigned l = 0; l < layered.layerCount; ++l) {
        MdlLayer& layer = layered.layers[l];
        unsigned index = 0;
        if (layer.texTransformHash) {
            // A key the skeleton does not have falls back to slot 0 and is not an error; the file
            // is refused just for a slot it needs and does not reserve.
            index = FindTexAnim(skel, layer.texTransformHash);
            if (index == animCount)
                index = 0;
        }
        // A negative source has two forms. With the transform flag already set, the layer keeps
        // its animation and the animation is marked; without it, the layer is pointed at the
        // projection slot.
        if (layer.texCoordSource < 0) {
            if (layer.flags & LAYER_FLAG_TEX_TRANSFORM) {
                // Without animations the index is 0 and equals the count, so this test keeps the
                // mark from being written to a record that does not exist.
                if (index < animCount)
                    skel->m_texAnims[index].head.flags |= TEX_ANIM_FLAG_CENTRE_FLIPPED;
            } else {
                // A projected layer: the projection slot follows the
                // animations and the identity slot.
                if (layer.texTransformHash || !projection)
                    return false;
                index = animCount + (identity ? 1 : 0);
                // Setting the flag makes the layer use the slot just chosen. It also changes which
                // branch a second pass would take, one more reason to resolve a finished geometry
                // once.
                layer.flags |= LAYER_FLAG_TEX_TRANSFORM;
            }
        }
        layer.value = index;
    }

    // The two kind bits choose the table to search, because each value type has its own track list
    // and the same key may be looked up in a different one.
    for (unsigned c = 0; c < binary.constCount; ++c) {
        MdlBinaryConst& k = binary.consts[c];
        const MdlTracks* tracks;
        switch (k.kind & (CONST_KIND_COLOR | CONST_KIND_FLOAT)) {
        case 0: tracks = &skel->m_vec4Tracks; break;
        case CONST_KIND_COLOR: tracks = &skel->m_colorTracks; break;
        case CONST_KIND_FLOAT: tracks = &skel->m_floatTracks; break;
        default: tracks = &skel->m_byteTracks; break;
        }
        // The key is overwritten by its 1-based track position, 0 when nothing drives the
        // constant. A second pass would look that position up as if it were a key.
        k.value2 = FindTrack(*tracks, k.value2);
        // The renderer's number of the constant the track drives.
        k.constIndex = k.name ? GrMatConstFind(k.name) : 0;
    }

    // Here a non-zero first word is an animation key. Without one, bit 0 of the second word picks
    // the projection slot and a clear bit picks the identity slot; either must have been reserved
    // by the geometry's flags.
    for (unsigned t = 0; t < binary.transformCount; ++t) {
        MdlTexTransform& x = binary.transforms[t];
        if (x.first) {
            unsigned index = FindTexAnim(skel, x.first);
            // As with the layers, an unknown key falls back to slot 0.
            x.slot = index < animCount ? index : 0;
        } else if (x.second & BINARY_TRANSFORM_PROJECTED) {
            if (!projection)
                return false;
            x.slot = animCount + (identity ? 1 : 0);
        } else {
            if (!identity)
                return false;
            x.slot = animCount;
        }
    }
    return true;
}

// ---- per-model objects ----

struct BuildState {
    CModel* model;
    ModelGeometry* geom;
    ModelSkeleton* skel;
    // Two parallel arrays: entry i of each describes submodel i. The geometries are borrowed from
    // the geometry and the model, which still own and close the handles.
    TArray<const void*> geometries;     // submodel order
    TArray<unsigned> mtlIndexes;        // material of each submodel
};

// A negative group means the object follows no group of the skeleton. It gets the slot just after
// the last group, so group -1 of a model with 20 groups becomes 20; ModelBuild stores an identity
// world transform there when the geometry has the root transform flag.
unsigned GroupOf(const ModelGeometry* geom, int32_t group) {
    return group < 0 ? geom->m_groupCount : (unsigned)group;
}

// Written as a positive comparison so that a NaN in either bound is refused as well. Equal bounds
// are accepted.
bool RangeOk(const float r[2]) {
    return r[0] <= r[1];
}

} // namespace

// ---- geosets ----

bool ModelBuildGeosets(ModelGeometry* geom) {
    // The first model of a geometry does the work and later ones return here. A geometry without
    // geosets is also a success, because it may be made of clouds or cloths alone.
    if (geom->m_grGeosets || !geom->m_geosetCount)
        return true;
    unsigned n = geom->m_geosetCount;
    // One block holds the three levels one after another: level L of geoset i is at L * n + i, so
    // with 5 geosets level 1 of geoset 2 is entry 7. The memory belongs to the geometry and is not
    // freed here.
    HGrGeoset* grs = static_cast<HGrGeoset*>(MdlDataAlloc(geom, 3ull * n, sizeof(HGrGeoset)));
    if (!grs)
        return false;
    bool ok = true;
    for (unsigned i = 0; i < n && ok; ++i) {
        MdlGeoset& g = geom->m_geosets[i];
        const MdlGeosetHead& h = g.head;
        HGrGeoset level0 = GrGeosetCreateGroups(h.vertexCount, g.fvf, g.vertices, h.indexCount[0], g.indices[0],
                                                h.groupCount, g.matrixCounts, h.matrixIndexCount, g.matrixIndices, 0);
        if (!level0) {
            ok = false;
            break;
        }
        grs[i] = level0;
        // An equal index count shares the mesh through a duplicated handle, so each of the 3 * n
        // entries owns a reference and releasing needs no special case.
        HGrGeoset level1 = h.indexCount[1] == h.indexCount[0]
                               ? static_cast<HGrGeoset>(HandleDuplicate(level0))
                               : GrGeosetCreateCopy(level0, h.indexCount[1], g.indices[1], 0);
        grs[n + i] = level1;
        // Level 2 is compared with level 1, but a real copy is still made from level 0. Index
        // counts of 300, 300 and 120 give one shared handle for the first two levels and a copy
        // with 120 indices for the third.
        HGrGeoset level2 = nullptr;
        if (level1)
            level2 = h.indexCount[2] == h.indexCount[1]
                         ? static_cast<HGrGeoset>(HandleDuplicate(level1))
                         : GrGeosetCreateCopy(level0, h.indexCount[2], g.indices[2], 0);
        // Both handles are stored before they are tested, so the cleanup below also finds those of
        // a geoset that failed halfway.
        grs[2 * n + i] = level2;
        ok = level1 && level2;
    }
    if (!ok) {
        // Walks the whole block, including entries the loop above never reached, which must still
        // read as null.
        for (unsigned i = 0; i < 3 * n; ++i)
            HandleCloseSafe(grs[i]);
        return false;        // the block goes with the geometry
    }
    // The pointer is published after complete success, so a non-null m_grGeosets means all three
    // levels of every geoset exist. After a failure it stays null and the next model tries again.
    geom->m_grGeosets = grs;
    return true;
}

// Undoes the per-geometry part of the build. The handle array and the cloth material table lie in
// memory owned by the geometry, so the handles are closed but the tables are just forgotten.
// Clearing m_keysResolved makes the next ModelBuild resolve the material keys again.
void ModelBuildReleaseGeometry(ModelGeometry* geom) {
    if (geom->m_grGeosets)
        for (unsigned i = 0; i < 3 * geom->m_geosetCount; ++i)
            HandleCloseSafe(geom->m_grGeosets[i]);
    geom->m_grGeosets = nullptr;
    geom->m_clothMtls = nullptr;
    geom->m_keysResolved = false;
    MdlTexReleaseOverlay(geom);
    MdlTexReleaseGeometry(geom);
}

// ---- effect objects ----

ModelCloud* ModelBuildClouds(CModel* model) {
    // Null means either no clouds or a failure, so ModelBuild checks the count before calling.
    // After a failure the partly filled array stays in the model, where DropModelObjects finds and
    // closes it.
    ModelGeometry* geom = model->m_geom;
    ModelSkeleton* skel = model->m_skel;
    const MdlParticles& p = geom->m_sClouds;
    if (!p.cloudCount)
        return nullptr;
    ModelCloud* clouds = static_cast<ModelCloud*>(MemAlloc(p.cloudCount * sizeof(ModelCloud), MEM_FLAG_ZERO, __FILE__, __LINE__));
    model->m_clouds = clouds;         // the destructor closes what was made
    // Obstacles of all clouds lie in one shared list, in cloud order; this is where the current
    // cloud's part begins.
    unsigned obstacle = 0;
    for (unsigned i = 0; i < p.cloudCount; ++i) {
        const MdlCloudRecord& c = p.clouds[i];
        // The negated test refuses a NaN scale too, and a cloud without flipbook cells must leave
        // the other flipbook values at zero. The obstacle test subtracts what is already used,
        // which cannot go below zero because each accepted cloud stayed within the rest: with 10
        // in total and 6 used, a cloud asking for 5 is refused.
        if (!(c.scale >= 0) || (!c.cellCount && (c.cellsY || c.firstCell || c.fps != 0)) ||
            c.mtlIndex >= MaterialTotal(geom) || c.obstacleCount > p.obstacleCount - obstacle) {
            LogBadData(skel, "bad particle cloud");
            return nullptr;
        }
        float lifetime[2];
        // The two floats lie in a byte field of the record, so they are copied out and not read
        // through a cast pointer.
        memcpy(lifetime, c.bytes52, sizeof lifetime);
        HGrCloud cloud = GrCloudCreate(GroupOf(geom, c.transformIndex), c.scale, c.vec28, c.vec40, c.value24,
                                       lifetime, 0, nullptr, c.flags);
        if (!cloud) {
            LogBadData(skel, "particle cloud refused");
            return nullptr;
        }
        clouds[i].cloud = cloud;
        clouds[i].value = 1;    // switched on until a visibility track says otherwise

        // The values of this track are read as floats, although the list is named for colours. A
        // missing track is logged once and an empty one is passed over silently; in both cases the
        // cloud is kept with the plain scale it was created with.
        if (c.scaleKey) {
            unsigned t = FindTrack(skel->m_color2Tracks, c.scaleKey);
            if (t && skel->m_color2Tracks.tracks[t - 1].keyCount) {
                const MdlTrack& track = skel->m_color2Tracks.tracks[t - 1];
                TArray<float> times, scales;
                for (unsigned k = 0; k < track.keyCount; ++k) {
                    float v;
                    memcpy(&v, track.values + 4 * k, 4);
                    times.Add((float)track.times[k] * TRACK_SECONDS);
                    scales.Add(v);
                }
                GrCloudSetScaleRamp(cloud, track.keyCount, times.Ptr(), scales.Ptr());
            } else if (!t) {
                wchar_t* name = FileNameFromPath(skel->m_name);
                LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "%S: missing cloud scale anim",
                            name ? name : skel->m_name);
                MemFree(name);
            }
        }
        if (c.obstacleCount) {
            // Each plane becomes four consecutive floats, normal then distance, so the flat array
            // can be passed as rows of four. The types and drags are read straight from the shared
            // lists at the same starting point.
            TArray<float> planes;
            for (unsigned o = 0; o < c.obstacleCount; ++o) {
                const MdlPlane& pl = p.obPlanes[obstacle + o];
                planes.Add(pl.normal[0]);
                planes.Add(pl.normal[1]);
                planes.Add(pl.normal[2]);
                planes.Add(pl.distance);
            }
            GrCloudSetObstacles(cloud, c.obstacleCount, reinterpret_cast<const float(*)[4]>(planes.Ptr()),
                                reinterpret_cast<const unsigned*>(p.obTypes + obstacle), p.obDrags + obstacle);
            // Must follow the use of the cloud's part of the list; the next cloud starts where
            // this one ended.
            obstacle += c.obstacleCount;
        }
        if (c.cellCount)
            GrCloudSetFlipbook(cloud, c.cellsX, c.cellsY, c.firstCell, c.cellCount, c.fps);
        // Relies on the material index having been checked and the keys having been resolved
        // earlier in the build.
        if (const MdlTrack* track = MaterialColorTrack(geom, skel, c.mtlIndex)) {
            TArray<float> times;
            TArray<uint32_t> colours;
            TrackRamp(*track, &times, &colours);
            GrCloudSetColorRamp(cloud, track->keyCount, times.Ptr(), colours.Ptr());
        }
    }
    // Shape kinds 3 and 4 swap between the file and the renderer.
    static const unsigned SHAPES[5] = {0, 1, 2, 4, 3};
    // Emitters name their cloud by index, so they are added once all clouds exist. One that names
    // a cloud past the end is skipped and does not fail the model.
    for (unsigned e = 0; e < p.emitterCount; ++e) {
        const MdlEmitter& em = p.emitters[e];
        if (em.cloudIndex >= p.cloudCount)
            continue;
        // The 13 floats are passed on as one group of two, one of three and four more of two,
        // starting at 0, 2, 5, 7, 9 and 11.
        float f[13];
        memcpy(f, em.rec.params, sizeof f);
        // File shape 3 becomes 4 and 4 becomes 3; a shape outside the table, such as 7, becomes 4.
        unsigned shape = em.rec.shape < 5 ? SHAPES[em.rec.shape] : 4;
        GrCloudAddEmitter(clouds[em.cloudIndex].cloud, shape, em.rec.value24, f, f + 2, f + 5, f + 7, f + 9, f + 11);
    }
    return clouds;
}

namespace {

// One collision shape of a cloth. In the file it takes CLOTH_SHAPE_BYTES: two words and seven
// floats, (2 + 7) * 4 = 36.
struct ClothShape {
    uint32_t matrix, type;
    MathVec3 point, direction;
    float radius;
};

enum : unsigned {
    CLOTH_RECORD_DOUBLE_SIDED = 0x1,
    CLOTH_RECORD_NOT_REDUCED = 0x2,
    CLOTH_RECORD_ALL_GROUPED = 0x40,
    CLOTH_SHAPE_BYTES = 36,
};

// One cloth of the record at the reader; null when the record is damaged
// or the renderer refuses it.  *mtlIndex receives its material.
HGrCloth BuildCloth(MdlClothReader& in, unsigned* mtlIndex, MdlClothForce* force) {
    // The record has no offsets, so the fields must be read in exactly this order and width, even
    // one whose value is dropped. The reader is shared with the caller and stands at the next
    // cloth's record after a good one.
    uint32_t a = in.U(4), b = in.U(4);
    *mtlIndex = in.U(4);
    unsigned flags = in.U(1);
    force->weight = in.F();                   // weight and rigidness: the cloth update's
    force->rigidness = in.U(1);
    in.U(1);                                  // bend constraints: made by the expansion
    unsigned texSets = in.U(1);
    unsigned vertexCount = in.U(2);
    uint32_t indexCount = in.U(4);
    uint32_t lockCount = in.U(4);
    uint32_t shapeCount = in.U(4);
    unsigned softLockCount = in.U(2);
    unsigned e0 = in.U(2), e1 = in.U(2), reduced = in.U(2);
    uint32_t i1 = in.U(4);
    // Soft locks come as none or as one per vertex that is not locked: 100 vertices with 20 locked
    // allow 0 or 80. The limits on lockCount and reduced also keep the subtractions here and below
    // from wrapping around.
    if (!in.ok || lockCount > vertexCount || (softLockCount && softLockCount != vertexCount - lockCount) ||
        reduced > vertexCount)
        return nullptr;
    // A group is stored for every vertex or just for the locked ones, depending on the flag. The
    // transitions are the vertices the reduced mesh leaves out, each with three weights and three
    // indices: 100 vertices reduced to 60 give 40 transitions and 120 entries in each of the two
    // arrays.
    uint64_t groups = (flags & CLOTH_RECORD_ALL_GROUPED) ? vertexCount : lockCount;
    uint64_t transitions = (flags & CLOTH_RECORD_NOT_REDUCED) ? 0 : vertexCount - reduced;

    TArray<uint32_t> groupCounts(16), groupMatrices(16), vertexGroups(16);
    TArray<float> vertices(64), softLock(16), rest0(64), rest1(64), bary(64);
    TArray<uint16_t> indices(64), pairs0(64), pairs1(64), indices1(64), baryIndex(64);
    TArray<uint8_t> shapes(64);
    // The arrays follow each other in the record in this order, and the chain stops at the first
    // one that cannot be read. A vertex has 3 position floats and 2 per texture set, so 7 with two
    // sets. The products are formed in 64 bits, so large file counts do not wrap.
    bool ok = in.Array(&groupCounts, a) && in.Array(&groupMatrices, b) && in.Array(&vertexGroups, groups) &&
              in.Array(&vertices, (uint64_t)vertexCount * (3 + 2ull * texSets)) && in.Array(&indices, indexCount) &&
              in.Array(&shapes, (uint64_t)shapeCount * CLOTH_SHAPE_BYTES) && in.Array(&softLock, softLockCount) &&
              in.Array(&pairs0, 2ull * e0) && in.Array(&rest0, e0) && in.Array(&pairs1, 2ull * e1) &&
              in.Array(&rest1, e1) && in.Array(&indices1, i1) && in.Array(&bary, 3 * transitions) &&
              in.Array(&baryIndex, 3 * transitions);
    if (!ok)
        return nullptr;

    unsigned grFlags = 0;
    if (flags & CLOTH_RECORD_DOUBLE_SIDED)
        grFlags |= GR_CLOTH_DOUBLE_SIDED;
    if (flags & CLOTH_RECORD_ALL_GROUPED)
        grFlags |= GR_CLOTH_SOFT_LOCK;
    // Without a device nothing is drawn yet; its capabilities count as none.
    unsigned caps = GrDeviceHasDefault() ? GrDeviceGetMetric(nullptr, DEVICE_METRIC_CAPS) : 0;
    // The cloth is asked to normalize unless the capability bit is set, which includes the case
    // without a device.
    if (!(caps & CLOTH_CAPS_HW_TNL))
        grFlags |= GR_CLOTH_NORMALIZE;
    HGrCloth cloth = GrClothCreate(texSets, vertexCount, vertices.Ptr(), indexCount, indices.Ptr(), lockCount,
                                   vertexGroups.Ptr(), a, groupCounts.Ptr(), b, groupMatrices.Ptr(), grFlags);
    if (!cloth)
        return nullptr;
    // From here on the cloth exists, so failures are gathered in ok and handled in one place that
    // closes it. The reduced mesh and its constraints are set just for records that contain one.
    ok = GrClothSetConstraints(cloth, 0, e0, pairs0.Ptr(), rest0.Ptr());
    if (ok && !(flags & CLOTH_RECORD_NOT_REDUCED))
        ok = GrClothSetLod1Mesh(cloth, reduced, i1, indices1.Ptr(), bary.Ptr(), baryIndex.Ptr()) &&
             GrClothSetConstraints(cloth, 1, e1, pairs1.Ptr(), rest1.Ptr());
    for (uint32_t k = 0; ok && k < shapeCount; ++k) {
        // Each shape gets its own reader, limited to its 36 bytes.
        MdlClothReader shape = {shapes.Ptr() + (size_t)k * CLOTH_SHAPE_BYTES, CLOTH_SHAPE_BYTES, true};
        ClothShape sh;
        sh.matrix = shape.U(4);
        sh.type = shape.U(4);
        // Braced initializers are evaluated from left to right, which fixes the order x, y, z.
        // Passing the same reads as function arguments would leave their order open.
        sh.point = {shape.F(), shape.F(), shape.F()};
        sh.direction = {shape.F(), shape.F(), shape.F()};
        sh.radius = shape.F();
        ok = GrClothAddCollider(cloth, sh.type, sh.matrix, &sh.point, &sh.direction, sh.radius);
    }
    // The weights are skipped for a cloth without locked vertices, though they were still read
    // above to keep the reader in step.
    if (ok && lockCount && softLockCount)
        ok = GrClothSetVertexWeights(cloth, softLockCount, softLock.Ptr());
    if (!ok) {
        HandleClose(cloth);
        return nullptr;
    }
    return cloth;
}

} // namespace

// Null means no cloths, a second call or a failure; ModelBuild tests the count first to tell these
// apart. On failure the array stays with the model for DropModelObjects.
HGrCloth* ModelBuildCloths(CModel* model) {
    // Building over an existing array would lose its handles, so the old one has to be dropped
    // first.
    if (model->m_iCloths) {
        AssertFail("!m_iCloths", __FILE__, __LINE__);
        return nullptr;
    }
    ModelGeometry* geom = model->m_geom;
    const MdlCloths& c = geom->m_cloths;
    if (!c.count)
        return nullptr;
    HGrCloth* cloths = static_cast<HGrCloth*>(MemAlloc(c.count * sizeof(HGrCloth), MEM_FLAG_ZERO, __FILE__, __LINE__));
    model->m_iCloths = cloths;
    // The cloths' materials are kept with the geometry for the material list.
    if (!geom->m_clothMtls)
        geom->m_clothMtls = static_cast<uint32_t*>(MdlDataAlloc(geom, c.count, sizeof(uint32_t)));
    // Both tables are shared by the geometry's models. The records are parsed anew for each model
    // because the renderer cloths are per model, and the tables are then rewritten with the same
    // values.
    if (!geom->m_clothForces)
        geom->m_clothForces = static_cast<MdlClothForce*>(MdlDataAlloc(geom, c.count, sizeof(MdlClothForce)));
    // A single reader runs through all cloths. The start of one record is known just from the end
    // of the one before, so a damaged record ends the loop.
    MdlClothReader in = {c.data, c.bytes, c.data != nullptr};
    for (unsigned i = 0; i < c.count; ++i) {
        unsigned mtlIndex = 0;
        MdlClothForce force = {0, 0};
        cloths[i] = BuildCloth(in, &mtlIndex, &force);
        // Also catches tables that could not be allocated, before the writes below. A cloth that
        // was made but has a bad material is already in the array and is closed with the others.
        if (!cloths[i] || mtlIndex >= MaterialTotal(geom) || !geom->m_clothMtls || !geom->m_clothForces) {
            LogBadData(model->m_skel, "bad cloth");
            return nullptr;
        }
        geom->m_clothMtls[i] = mtlIndex;
        geom->m_clothForces[i] = force;
    }
    return cloths;
}

// Each lightning owns a run of the geometry's shared source and end lists. The counts and ranges
// are checked first, so damaged data is refused here and does not reach the renderer.
HGrLightning* ModelBuildLightnings(CModel* model) {
    ModelGeometry* geom = model->m_geom;
    ModelSkeleton* skel = model->m_skel;
    unsigned n = geom->m_lightningCount;
    if (!n)
        return nullptr;
    HGrLightning* out = static_cast<HGrLightning*>(MemAlloc(n * sizeof(HGrLightning), MEM_FLAG_ZERO, __FILE__, __LINE__));
    model->m_lightnings = out;
    for (unsigned i = 0; i < n; ++i) {
        const MdlLightning& l = geom->m_lightnings[i];
        const MdlLightningRecord& r = l.rec;
        bool ok = r.value20 >= 1 && RangeOk(r.range) && l.firstSource + r.sourceCount <= geom->m_lightningSourceCount &&
                  l.firstEnd + r.endCount <= geom->m_lightningEndCount;
        // Runs just when the checks above held, since they are what keeps these indexes inside the
        // list.
        for (unsigned s = 0; ok && s < r.sourceCount; ++s)
            ok = RangeOk(geom->m_lightningSources[l.firstSource + s].range);
        for (unsigned t = 0; ok && t < r.endCount; ++t)
            ok = RangeOk(geom->m_lightningEnds[l.firstEnd + t].range);
        HGrLightning grl = ok ? GrLightningCreate(geom->m_groupCount, r.range, r.f16, r.value20, r.params[0],
                                                  r.params[1], r.params[2], r.params[3], (r.flags >> 2) & 1)
                              : nullptr;
        if (!grl) {
            LogBadData(skel, "bad lightning");
            return nullptr;
        }
        out[i] = grl;
        // Source kinds above 2 are treated as kind 0. Sources get an offset of -100 along x and
        // targets +100, so the two ends lie 200 units apart by their offsets.
        for (unsigned s = 0; s < r.sourceCount; ++s) {
            const MdlLightningSource& src = geom->m_lightningSources[l.firstSource + s];
            const MathVec3 offset = {-100, 0, 0};
            GrLightningAddSource(grl, src.kind <= 2 ? src.kind : 0, src.value8, src.range, &offset, src.value20);
        }
        for (unsigned t = 0; t < r.endCount; ++t) {
            const MdlLightningEnd& end = geom->m_lightningEnds[l.firstEnd + t];
            const MathVec3 offset = {100, 0, 0};
            GrLightningAddTarget(grl, end.kind <= 2 ? end.kind : 0, end.range, &offset);
        }
        // The material index has not been checked yet; one past the materials just gives no ramp
        // here and is refused later by CollectSubmodels.
        if (const MdlTrack* track = MaterialColorTrack(geom, skel, r.mtlIndex)) {
            TArray<float> times;
            TArray<uint32_t> colours;
            TrackRamp(*track, &times, &colours);
            GrLightningSetColorRamp(grl, track->keyCount, times.Ptr(), colours.Ptr());
        }
    }
    return out;
}

// The handles and the emitters' state words share one allocation, so freeing m_streaks releases
// both.
HGrStreak* ModelBuildStreaks(CModel* model) {
    ModelGeometry* geom = model->m_geom;
    ModelSkeleton* skel = model->m_skel;
    unsigned n = geom->m_streakCount;
    if (!n)
        return nullptr;
    if (model->m_streaks) {
        AssertFail("iStreaks&&!*iStreaks", __FILE__, __LINE__);
        return nullptr;
    }
    // The handles, then the state words of every emitter.
    size_t bytes = n * sizeof(HGrStreak) + (size_t)geom->m_streakEmitterCount * STREAK_EMITTER_WORDS * 4;
    HGrStreak* streaks = static_cast<HGrStreak*>(MemAlloc(bytes, MEM_FLAG_ZERO, __FILE__, __LINE__));
    model->m_streaks = streaks;
    for (unsigned i = 0; i < n; ++i) {
        streaks[i] = GrStreakCreate(GroupOf(geom, geom->m_streaks[i].transformIndex));
        if (!streaks[i]) {
            LogBadData(skel, "streak refused");
            return nullptr;
        }
    }
    // The words begin right behind the n handles; emitter e starts at word e *
    // STREAK_EMITTER_WORDS.
    uint32_t* words = reinterpret_cast<uint32_t*>(streaks + n);
    for (unsigned e = 0; e < geom->m_streakEmitterCount; ++e) {
        const MdlStreakEmitter& em = geom->m_streakEmitters[e];
        // An emitter of a streak that does not exist is skipped, but its state words remain
        // reserved, so the numbering of the others is not disturbed.
        if (em.streakIndex >= n)
            continue;
        float f[3];
        memcpy(f, em.params, sizeof f);
        GrStreakAddEmitter(streaks[em.streakIndex], f[0], f[1], f[2], em.flags & 7);
        // The first state word holds the 1-based colour track of the emitter, 0 for none. The
        // other words keep the zeros of the allocation.
        words[e * STREAK_EMITTER_WORDS] = FindTrack(skel->m_colorTracks, em.colorKey);
    }
    return streaks;
}

// ---- the build ----

namespace {

// Gives the model something to draw and takes the ready flag back, which matters on the late
// failures, after SetStateFlags has set it. The material handle is local and is closed once the
// model is built from it.
void MakePlaceholder(CModel* model) {
    model->m_state &= ~MODEL_STATE_READY;
    const uint32_t white = 0xFFFFFFFF;
    HGrMaterial material = GrMaterialCreateSolid(&white);
    const MathVec3 centre = {0, 0, 0};
    model->m_grModel = GrBuildCylinderModel(&centre, PLACEHOLDER_RADIUS, PLACEHOLDER_Z, PLACEHOLDER_RINGS, material);
    HandleCloseSafe(material);
}

// Drops the per-model objects of a build that could not finish.
void DropModelObjects(CModel* model) {
    // Array lengths come from the geometry, so this must run before the geometry is cleared or
    // refilled. Lights and sounds are not handled, because ModelBuild makes them after its last
    // step that can fail.
    ModelGeometry* geom = model->m_geom;
    MdlMtlsRelease(geom, model->m_mtls);
    MdlMtlsRelease(geom, model->m_mtlsBlended);
    model->m_mtls = model->m_mtlsBlended = nullptr;
    // The arrays were allocated zeroed, so entries a stopped build never reached are null.
    if (model->m_clouds)
        for (unsigned i = 0; i < geom->m_sClouds.cloudCount; ++i)
            HandleCloseSafe(model->m_clouds[i].cloud);
    if (model->m_iCloths)
        for (unsigned i = 0; i < geom->m_cloths.count; ++i)
            HandleCloseSafe(model->m_iCloths[i]);
    if (model->m_lightnings)
        for (unsigned i = 0; i < geom->m_lightningCount; ++i)
            HandleCloseSafe(model->m_lightnings[i]);
    if (model->m_streaks)
        for (unsigned i = 0; i < geom->m_streakCount; ++i)
            HandleCloseSafe(model->m_streaks[i]);
    MemFree(model->m_clouds);
    MemFree(model->m_iCloths);
    MemFree(model->m_lightnings);
    MemFree(model->m_streaks);
    // The pointers must be null for the next build: ModelBuildCloths and ModelBuildStreaks assert
    // on leftovers.
    model->m_clouds = nullptr;
    model->m_iCloths = nullptr;
    model->m_lightnings = nullptr;
    model->m_streaks = nullptr;
}

// Derives the state from the loaded data. The animated flag is set as soon as one thing in the
// file can change over time; colour tracks and binary materials set it together with a flag of
// their own.
void SetStateFlags(CModel* model) {
    const ModelGeometry* geom = model->m_geom;
    const ModelSkeleton* skel = model->m_skel;
    model->m_state |= MODEL_STATE_READY;
    if ((skel->m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATES) || (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_EFFECTS) ||
        geom->m_lightCount || geom->m_lightAnimCount || geom->m_cloths.count || geom->m_streakEmitterCount ||
        skel->m_texAnimCount)
        model->m_state |= MODEL_STATE_ANIMATED;
    if (skel->m_colorTracks.count)
        model->m_state |= MODEL_STATE_COLOR_TRACKS | MODEL_STATE_ANIMATED;
    if (geom->m_binaryMtls.mtlCount)
        model->m_state |= MODEL_STATE_BINARY_MATERIALS | MODEL_STATE_ANIMATED;
}

// The submodels' geometries and material indexes, in submodel order.
bool CollectSubmodels(BuildState* b) {
    // Must run after all builders have succeeded, because it indexes their arrays without checking
    // them. The order of these loops defines the submodel numbers.
    ModelGeometry* geom = b->geom;
    CModel* model = b->model;
    for (unsigned i = 0; i < geom->m_geosetCount; ++i) {
        b->geometries.Add(geom->m_grGeosets[i]);
        b->mtlIndexes.Add(geom->m_geosets[i].head.mtlIndex);
    }
    for (unsigned i = 0; i < geom->m_sClouds.cloudCount; ++i) {
        b->geometries.Add(model->m_clouds[i].cloud);
        b->mtlIndexes.Add(geom->m_sClouds.clouds[i].mtlIndex);
    }
    for (unsigned i = 0; i < geom->m_cloths.count; ++i) {
        b->geometries.Add(model->m_iCloths[i]);
        b->mtlIndexes.Add(geom->m_clothMtls[i]);
    }
    for (unsigned i = 0; i < geom->m_lightningCount; ++i) {
        b->geometries.Add(model->m_lightnings[i]);
        b->mtlIndexes.Add(geom->m_lightnings[i].rec.mtlIndex);
    }
    for (unsigned i = 0; i < geom->m_streakCount; ++i) {
        b->geometries.Add(model->m_streaks[i]);
        // The field word4 is used as the streak's material index.
        b->mtlIndexes.Add(geom->m_streaks[i].word4);
    }
    // Clouds and cloths were checked by their builders; for geosets, lightnings and streaks this
    // is the first check of the material index.
    unsigned total = MaterialTotal(geom);
    for (unsigned m : b->mtlIndexes)
        if (m >= total)
            return false;
    return true;
}

// Fills the slots ResolveKeys handed out, starting right after the animations. The identity step
// moves the index on when that slot is reserved, so the projection lands on the number the layers
// refer to.
void StoreTextureTransforms(CModel* model) {
    const ModelGeometry* geom = model->m_geom;
    unsigned index = model->m_skel->m_texAnimCount;
    if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) {
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        GrModelStoreTextureTransform(model->m_grModel, index++);
    }
    if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) {
        // Clip space to texture space: translate by (0.5, 0.5, 0) after a
        // scale by (0.5, -0.5, 1).  Loaded whole: the stack refuses a
        // negative scale factor.
        GrMatrix projection = {{{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 1, 0}}, 0};
        // With this matrix the clip corner (-1, 1) maps to texture (0, 0) and (1, -1) maps to (1,
        // 1).
        GrTransformLoadMatrix(GR_TRANSFORM_TEXTURE, &projection);
        GrModelStoreTextureTransform(model->m_grModel, index);
    }
}

// Runs after the renderer model exists. A light that could not be created stays as a null entry,
// which keeps light i of the model matched to light i of the file.
void CreateLights(CModel* model) {
    const ModelGeometry* geom = model->m_geom;
    if (!geom->m_lightCount)
        return;
    model->m_lights = static_cast<HGrLight*>(MemAlloc(geom->m_lightCount * sizeof(HGrLight), MEM_FLAG_ZERO, __FILE__, __LINE__));
    for (unsigned i = 0; i < geom->m_lightCount; ++i) {
        const MdlLight& l = geom->m_lights[i];
        // Red goes to the highest of the three bytes and the top byte stays 0: 255, 128, 0 becomes
        // 0xFF8000.
        uint32_t colour = ((uint32_t)l.rgb[0] << 16) | ((uint32_t)l.rgb[1] << 8) | l.rgb[2];
        HGrLight light = GrLightCreate(l.kind == 1 ? 0 : 1, &colour, l.intensity);
        // A far range of 0 in the file means no range is set and the light keeps what it was
        // created with.
        if (light && l.farRange != 0)
            GrLightSetRange(light, l.nearRange, l.farRange);
        model->m_lights[i] = light;
    }
}

// A name of the skeleton's lists as a file to open: relative names of a
// disk model are taken from the model file's folder.
void ResolveSkeletonName(const ModelSkeleton* skel, const wchar_t* name, wchar_t* out) {
    // The name is copied first, so out holds a usable result on the early return. The buffer must
    // have room for PATH_CHARS characters.
    StrCopy(out, name, PATH_CHARS);
    // An archive file id, in the model's name or in this one, and an absolute path are used as
    // they are, since no folder applies to them.
    if (ExtractArchiveFileId(skel->m_name, nullptr) || ExtractArchiveFileId(name, nullptr) || !PathIsRelative(name))
        return;
    wchar_t folder[PATH_CHARS];
    PathRemoveFilename(folder, skel->m_name, PATH_CHARS);
    // When the two parts cannot be joined, the plain name is put back, whatever the attempt left
    // in the buffer.
    if (folder[0] && !PathGetFullPathFrom(out, name, PATH_CHARS, folder))
        StrCopy(out, name, PATH_CHARS);
}

// Starts the sounds of emitters that belong to no sequence and keeps them in m_emitterSounds.
// ModelSetGeometry closes that list before it builds again, otherwise the loops would play twice.
void StartEmitterSounds(CModel* model) {
    const ModelSkeleton* skel = model->m_skel;
    if (model->m_state & MODEL_CREATE_NO_SOUNDS)
        return;
    // Sound events are sorted by sequence: the sequence-less ones end the list.
    unsigned first = skel->m_soundEventCount;
    // A sequence number at or past the sequence count marks an event without a sequence. Walking
    // back from the end finds where they begin: with 6 events of which the last 2 have none, first
    // is 4.
    while (first && skel->m_soundEventSequences[first - 1] >= skel->m_sequenceCount)
        --first;
    MathVec3 side;
    const MathVec3& f = model->m_forward;
    const MathVec3& u = model->m_up;
    // Side is forward cross up. With forward (0, 1, 0) and up (0, 0, -1) it is (-1, 0, 0).
    side.x = f.y * u.z - f.z * u.y;
    side.y = f.z * u.x - f.x * u.z;
    side.z = f.x * u.y - f.y * u.x;
    for (unsigned i = first; i < skel->m_soundEventCount; ++i) {
        const MdlSoundEvent& ev = skel->m_soundEvents[i];
        // A damaged index or an empty name silences just this emitter.
        if (ev.soundIndex >= skel->m_soundFileCount || !skel->m_soundFiles[ev.soundIndex][0])
            continue;
        wchar_t file[PATH_CHARS];
        ResolveSkeletonName(skel, skel->m_soundFiles[ev.soundIndex], file);
        float x = ev.x, y = ev.y, z = ev.z;
        const MathVec3& p = model->m_position;
        // Turns the offset by the model's axes and adds its position. The minus signs match the
        // default axes: with side (-1, 0, 0), forward (0, 1, 0) and up (0, 0, -1), the offset (x,
        // y, z) comes out unchanged.
        float world[3] = {-side.x * x + side.y * y - side.z * z + p.x, -f.x * x + f.y * y - f.z * z + p.y,
                          -u.x * x + u.y * y - u.z * z + p.z};
        HSound sound = SoundPlay3d(file, EMITTER_SOUND_FLAGS, world, ev.volume);
        if (!sound)
            continue;
        // The offset is kept in model space, not as the world position the sound was started at.
        model->m_emitterSounds.Add(ModelSound{sound, x, y, z});
        // Variables set on the model earlier are passed to each newly started sound.
        for (const ModelSoundVar& v : model->m_soundVars)
            SoundScriptSet(sound, v.key, (int)v.value);
        model->m_state |= MODEL_STATE_SOUNDS_PLAYING;
    }
}

} // namespace

// A loaded geometry with no geoset, cloud, cloth, lightning or streak is not drawable. This is the
// case of a composite before its first combination, which therefore shows the placeholder.
bool ModelDataIsValid(const CModel* model) {
    const ModelGeometry* geom = model->m_geom;
    const ModelSkeleton* skel = model->m_skel;
    if (!geom || !skel || !skel->IsValid())
        return false;
    return geom->m_geosetCount || geom->m_sClouds.cloudCount || geom->m_cloths.count || geom->m_lightningCount ||
           geom->m_streakCount;
}

// Has no result to report: every failure is logged where it is found and ends in MakePlaceholder,
// so callers learn of it through the ready flag.
void ModelBuild(CModel* model) {
    // A model is rebuilt by first closing the old renderer model and clearing the pointer, as
    // ModelSetGeometry does.
    if (model->m_grModel) {
        AssertFail("!m_grModel", __FILE__, __LINE__);
        return;
    }
    if (!ModelDataIsValid(model)) {
        MakePlaceholder(model);
        return;
    }
    ModelGeometry* geom = model->m_geom;
    ModelSkeleton* skel = model->m_skel;

    // What depends only on the file, once per geometry.
    if (!geom->m_keysResolved) {
        if (!ResolveKeys(geom, skel)) {
            LogBadData(skel, "texture transform slot not reserved");
            MakePlaceholder(model);
            return;
        }
        // Set just after success, because the resolved tables no longer hold all their keys.
        geom->m_keysResolved = true;
    }
    // Up to this point nothing has been made for the model itself, so a failure needs no
    // DropModelObjects.
    if (!ModelBuildGeosets(geom)) {
        LogBadData(skel, "geoset refused");
        MakePlaceholder(model);
        return;
    }
    BuildState b = {model, geom, skel, TArray<const void*>(16), TArray<unsigned>(16)};
    // Each builder is called just when there is something to build, which makes its null result
    // mean failure. The chain stops at the first failure, and the builder has already logged it.
    bool ok = (!geom->m_sClouds.cloudCount || ModelBuildClouds(model)) && (!geom->m_cloths.count || ModelBuildCloths(model)) &&
              (!geom->m_lightningCount || ModelBuildLightnings(model)) &&
              (!geom->m_streakCount || ModelBuildStreaks(model));
    if (ok && !CollectSubmodels(&b)) {
        LogBadData(skel, "material index past the materials");
        ok = false;
    }
    if (!ok) {
        DropModelObjects(model);
        MakePlaceholder(model);
        return;
    }

    SetStateFlags(model);
    // The state is passed on with the flags SetStateFlags has just set, so that call has to come
    // first.
    MdlTexLoadTextures(geom, (model->m_state & MODEL_CREATE_TEXTURE_FLAG_80) != 0, model->m_blitTex, model->m_state);
    unsigned trackCount = skel->m_texAnimCount;
    MdlTexBuildMaterialSet(geom, MDLMTL_KEY_NORMAL, model->m_blitTex, trackCount, &model->m_mtls, &model->m_state);
    // The blended set is built with a copy of the state, so what its build does to the flags is
    // thrown away and the normal set alone decides them.
    uint32_t scratch = model->m_state;
    MdlTexBuildMaterialSet(geom, MDLMTL_KEY_BLENDED, model->m_blitTex, trackCount, &model->m_mtlsBlended, &scratch);
    // The normal set is required; a missing blended set does not stop the build.
    if (!model->m_mtls) {
        LogBadData(skel, "no materials");
        DropModelObjects(model);
        MakePlaceholder(model);
        return;
    }

    unsigned count = b.geometries.Count();
    TArray<HGrMaterial> materials(16);
    TArray<uint32_t> colours(16);
    // One colour for all submodels, alpha in the top byte, then red, green and blue. Alpha 128
    // with colour 1, 0.5, 0 gives 0x80FF7F00. The components must lie in 0 to 1, or a value would
    // spill into its neighbour.
    uint32_t colour = (model->m_alpha & 0xFF) << 24 | (uint32_t)(255 * model->m_color[0]) << 16 |
                      (uint32_t)(255 * model->m_color[1]) << 8 | (uint32_t)(255 * model->m_color[2]);
    for (unsigned i = 0; i < count; ++i) {
        unsigned m = b.mtlIndexes[i];
        // The set may hold fewer materials than the file lists, so a submodel past its end gets a
        // null material instead of a read outside the array.
        materials.Add(m < model->m_mtls->mtlCount ? model->m_mtls->mtls[m] : nullptr);
        colours.Add(colour);
    }
    model->m_grModel = GrModelCreate(count, b.geometries.Ptr(), materials.Ptr(), nullptr, colours.Ptr());
    if (!model->m_grModel) {
        LogBadData(skel, "renderer model refused");
        DropModelObjects(model);
        MakePlaceholder(model);
        return;
    }
    // The model was created with the normal materials; a translucent one is switched to its
    // blended set now that the renderer model exists.
    if (model->m_alpha != 255)
        ModelApplyMaterials(model);
    model->m_state2 |= 0x1;
    if (model->m_state & 0x20)
        model->m_state2 |= 0x20;
    unsigned fileId = ExtractArchiveFileId(skel->m_name, nullptr);
    // The top bits tell whether the geometry has a name: id 0x1234 becomes 0xF0001234 with one and
    // 0xE0001234 without.
    GrModelSetUserValue(model->m_grModel, fileId | (geom->m_name[0] ? USER_VALUE_FILE : USER_VALUE_NO_NAME));

    StoreTextureTransforms(model);
    if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM) {
        // Stores an identity world transform in slot 0 and in the slot after the last group, the
        // one GroupOf gives to objects without a group. The push and pop leave the caller's world
        // transform as it was.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(model->m_grModel, geom->m_groupCount);
        GrModelStoreWorldTransform(model->m_grModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    CreateLights(model);
    StartEmitterSounds(model);
    if (model->m_overlayType)
        MdlTexRebuildEffectModel(model);
    // Links can be older than this renderer model, since they survive ModelSetGeometry. The
    // emitters of such children have to be bound to the new submodels.
    if (model->m_linkedChildCount && model->m_attach)
        for (unsigned a = 0; a < skel->m_attachmentCount; ++a)
            if (TArray<CModel*>* children = model->m_attach[a].children)
                for (CModel* child : *children)
                    ModelBindChild(model, child, true);
    // Just the last spawn entry is tested. The marker is the largest 32-bit signed time, so it
    // comes last in a list sorted by time.
    if (skel->m_spawnCount && skel->m_spawnTimes[skel->m_spawnCount - 1] == BUILD_PERMANENT_SPAWN_TIME)
        MdlSpawnModel(model, skel->m_spawnCount - 1, true);
}

// ---- composites ----

void ModelCombineFiles(ModelSkeleton* skel, ModelGeometry* target, unsigned count, const wchar_t* const* names,
                       const HGrTexture* blitTexs, uint32_t* classFlags) {
    // It is all or nothing: one file that fails to load or has nothing to draw cancels the
    // combination, and the target stays as it was. After ModelSetGeometry has cleared it, that
    // leads to the placeholder.
    TArray<ModelGeometry*> geoms(8);
    bool run = skel->IsValid();
    for (unsigned i = 0; i < count; ++i) {
        ModelGeometry* g = nullptr;
        ModelLoad(names[i], &g, nullptr, nullptr);
        // A reference is held on each file's geometry until the combination is over and is given
        // back in the last loop.
        if (g)
            ModelDataAddRef(g);
        // A failed load is added as null so that positions still match names and classFlags.
        geoms.Add(g);
        if (!g || !(g->m_geosetCount || g->m_streakCount || g->m_lightningCount || g->m_cloths.count ||
                    g->m_sClouds.cloudCount))
            run = false;
    }
    // Every skeleton of the lineage has to be present and valid, since the combination works with
    // the whole skeleton.
    for (unsigned i = 0; run && i < skel->m_lineageCount; ++i)
        if (!skel->m_lineage || !skel->m_lineage[i] || !skel->m_lineage[i]->IsValid())
            run = false;
    // Zeroed before the decision to run, so the caller never reads leftovers when nothing is
    // combined.
    if (classFlags)
        for (unsigned i = 0; i < count; ++i)
            classFlags[i] = 0;
    if (run) {
        // The combination is told just which slots have a blit texture, as 1 or 0, not the
        // handles.
        uint32_t slots[MODEL_NUM_TEX_BLITIDS];
        for (unsigned s = 0; s < MODEL_NUM_TEX_BLITIDS; ++s)
            slots[s] = blitTexs && blitTexs[s] ? 1 : 0;
        MdlCombine(target, count, geoms.Ptr(), skel, slots, classFlags);
    }
    for (ModelGeometry* g : geoms)
        if (g)
            ModelDataRelease(g, false);
}

namespace {

// The combination rewrites the skeleton's attachment point list (points
// sorted by bone, one added per cloud emitter, all dropped for a model
// filled with blit textures), so the model's per-point states are made
// again for the new list.  A point keeps the state and the linked children
// of the first old point of the same key; children of points that are
// gone are unlinked.
void RefitAttachStates(CModel* model, unsigned oldCount) {
    // Expects the skeleton's new list but the model's old states, whose length has to be passed in
    // because the skeleton no longer knows it.
    const ModelSkeleton* skel = model->m_skel;
    const unsigned count = skel->m_attachments ? skel->m_attachmentCount : 0;
    ModelAttachState* old = model->m_attach;
    if (!old)
        oldCount = 0;
    ModelAttachState* states = nullptr;
    if (count) {
        states = static_cast<ModelAttachState*>(
            MemAlloc(count * sizeof(ModelAttachState), MEM_FLAG_ZERO, __FILE__, __LINE__));
        for (unsigned i = 0; i < count; ++i) {
            ModelAttachState& a = states[i];
            // New points start unposed, at infinity, and switched on; matched ones are overwritten
            // below.
            a.position = {INFINITY, INFINITY, INFINITY};
            a.on = 1;
            a.key = skel->m_attachments[i].key;
        }
    }
    // Each old state is given away once. If two new points share a key, the first takes the first
    // old state of that key and the second takes the next, or stays fresh when there is none.
    std::vector<bool> taken(oldCount, false);
    for (unsigned i = 0; i < count; ++i)
        for (unsigned j = 0; j < oldCount; ++j)
            if (!taken[j] && old[j].key == states[i].key) {
                states[i] = old[j];
                // The list of children has moved with the copied state. Clearing the old pointer
                // keeps the loop below from unlinking and deleting it.
                old[j].children = nullptr;
                taken[j] = true;
                break;
            }
    for (unsigned j = 0; j < oldCount; ++j)
        if (TArray<CModel*>* children = old[j].children) {
            // Unlinks from the end, so the remaining indexes stay valid. This has to happen while
            // m_attach still points at the old states, because j is a position in the old list.
            while (children->Count())
                MdlUnlinkAt(model, j, children->Count() - 1);
            delete children;
            old[j].children = nullptr;
        }
    MemFree(old);
    model->m_attach = states;
}

} // namespace

// Replaces the geometry of a composite: tear down the renderer objects, refresh the skeleton,
// combine the named files, refit the attachment points, build again. The order matters, as the
// early steps need the old counts and the later ones the new.
void ModelSetGeometry(CModel* model, unsigned count, const wchar_t* const* names, uint32_t* classFlags) {
    ModelSkeleton* skel = model->m_skel;
    if (!(skel->m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) && skel->IsValid()) {
        AssertFail("(m_skel->m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) || !m_skel->IsValid()", __FILE__,
                   __LINE__);
        return;
    }
    // The per-point states follow the skeleton's list as it stands.
    const unsigned points = skel->m_attachmentCount;
    // Comes before the geometry is cleared, since its counts tell how many handles to close. The
    // same holds for the lights below.
    DropModelObjects(model);
    HandleCloseSafe(model->m_grModel);
    // ModelBuild asserts that no renderer model is set.
    model->m_grModel = nullptr;
    if (model->m_lights) {
        for (unsigned i = 0; i < model->m_geom->m_lightCount; ++i)
            HandleCloseSafe(model->m_lights[i]);
        MemFree(model->m_lights);
        model->m_lights = nullptr;
    }
    for (ModelSound& s : model->m_emitterSounds)
        HandleCloseSafe(s.sound);
    model->m_emitterSounds.SetCount(0);

    // The private skeleton copies are refreshed from their parents, which
    // the combination rewrites.
    if (skel->m_parent) {
        // Lineage entries without a parent are not private copies and are left alone.
        for (unsigned i = 0; i < skel->m_lineageCount && skel->m_lineage; ++i)
            if (ModelSkeleton* l = skel->m_lineage[i])
                if (l->m_parent)
                    ModelSkeletonCopyParsed(l, l->m_parent);
        ModelSkeletonCopyParsed(skel, skel->m_parent);
    }

    ModelGeometryClear(model->m_geom);
    // The model's sets were released above; the geometry's unused sets
    // belong to the combination just cleared.
    MdlMtlsDropUnusedOfGeometry(model->m_geom);
    if (model->m_state2 & 0x10)
        model->m_state &= ~0x20u;
    // The mask clears bits 1, 2 and 28 to 30, and bit 0 is set again.
    model->m_state2 = (model->m_state2 & 0x8ffffff9u) | 0x1;
    // Set after the clearing and before the combination, so that it is in place when the files are
    // combined.
    if (model->m_state & MODEL_CREATE_NO_FILE_TEXTURES)
        model->m_geom->m_geometryFlags |= 0x10;

    ModelCombineFiles(skel, model->m_geom, count, names, model->m_blitTex, classFlags);
    // Has to sit between the two calls: it needs the combined skeleton, and ModelBuild walks
    // m_attach by the new attachment count.
    RefitAttachStates(model, points);
    ModelBuild(model);
    // The build leaves a renderer model even when it fails, namely the placeholder, so the flags
    // are set without looking at the ready state.
    GrModelSetFlags(model->m_grModel, 1);
    if (model->m_grEffectModel)
        GrModelSetFlags(model->m_grEffectModel, 1);
    model->m_visibility = 0xFFFFFFFFu;
    model->m_state |= MODEL_STATE_CHANGED;
    // A translucent model also has its colours marked as outdated, since the submodels have just
    // been replaced.
    if (model->m_alpha != 255)
        model->m_state |= MODEL_STATE_COLORS_DIRTY;
}
