// Models: creation, per-model state, picking, destruction and the back
// end's model callbacks.  See grmodel.h.
#include "engine/gr/grmodel.h"

#include <math.h>
#include <new>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/prop.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"

namespace {

// Keeps models as rows of submodels, each pairing a geometry (geoset or dynamic) with a material,
// plus a combiner that turns stored world transforms into the matrices of each submodel. Public
// calls resolve a handle, refuse changes that would disturb queued draw records, and then edit the
// submodels; a change of geometry also rebuilds the combiner. References are counted by hand:
// submodels hold their geometry and material, the model its frustum and light zone. The back end
// asks by model id and gets matrices, mostly copied into static buffers that the next call of the
// same callback overwrites.
const unsigned GRMD_KEY = HandleKey("grmd");
const unsigned MODEL_GRGM_KEY = HandleKey("grgm");

// ---- resolving ----

GrModel* CheckModel(GrIdObject* ptr) {
    if (!ptr) {
        AssertFail("ptr", __FILE__, __LINE__);
        return nullptr;
    }
    // Checked before the static_cast, which would not notice an object of another type.
    if (ptr->m_type != DDI_TYPE_MODEL) {
        LogMsg(LOG_SEVERITY_WARNING, "Unexpected type on id object.  Expected %u, got %u.\n", DDI_TYPE_MODEL,
               ptr->m_type);
        AssertFail("ptr->m_type == type", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<GrModel*>(ptr);
}

// A geometry handle: a geoset (id type 4) or dynamic geometry (type 2).
GrIdObject* ResolveGeometry(const void* handle) {
    GrIdObject* ptr = static_cast<GrIdObject*>(HandleGetObject(handle, MODEL_GRGM_KEY));
    // A handle that does not resolve passes through as null without a message, and the callers
    // assert; only a resolved object of another type is logged here.
    if (ptr && ptr->m_type != DDI_TYPE_GEOSET && ptr->m_type != DDI_TYPE_GEOMETRY) {
        LogMsg(LOG_SEVERITY_WARNING, "Unexpected type on id object.  Expected %u, got %u.\n", DDI_TYPE_GEOMETRY,
               ptr->m_type);
        return nullptr;
    }
    return ptr;
}

// Asserts "materialPtr" itself when the handle names no material.
GrMaterial* ResolveMaterial(HGrMaterial handle) {
    return IGrMaterialResolve(handle);
}

// Binding transforms, zones, geometry and materials would change what the
// queued draw records name.
bool CheckNotQueued(GrModel* model) {
    if (model->m_renderRefCount) {
        AssertFail("m_renderRefCount == 0", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Callers stop on false, so an index past the end changes nothing.
bool CheckSubmodel(GrModel* model, unsigned index) {
    if (!(index < model->m_submodel.Count())) {
        AssertFail("index < m_submodel.Count()", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// ---- submodel parts ----

void DropGeometry(GrSubmodel* sub) {
    if (sub->geometry)
        sub->geometry->Release();
    if (sub->geoset)
        sub->geoset->Release();
    // boundGeoset may be the same object as geoset; each pointer holds a reference of its own.
    if (sub->boundGeoset)
        sub->boundGeoset->Release();
    // Cleared so that a later DropGeometry, from SetGeometry or the destructor, does not release
    // the same references twice.
    sub->geometry = nullptr;
    sub->geoset = sub->boundGeoset = nullptr;
}

// Takes the new reference before dropping the old ones, so setting the object a submodel already
// has cannot free it in between. Afterwards just one of geosetId and geometryId is valid.
void SetGeometry(GrSubmodel* sub, GrIdObject* object) {
    object->AddRef();
    DropGeometry(sub);
    if (object->m_type == DDI_TYPE_GEOSET) {
        // The second reference is for boundGeoset, the pointer that ray tests use and DropGeometry
        // releases separately.
        object->AddRef();
        sub->geoset = sub->boundGeoset = static_cast<GrGeoset*>(object);
        sub->geosetId = object->m_id;
        sub->geometryId = DDI_INVALID_ID;
    } else {
        sub->geometry = static_cast<GrGeometry*>(object);
        sub->geometryId = object->m_id;
        sub->geosetId = DDI_INVALID_ID;
    }
}

void SetMaterial(GrSubmodel* sub, GrMaterial* material) {
    // The new reference comes before the release, in case both are the same material.
    IGrMaterialAddRef(material);
    if (sub->material)
        IGrMaterialRelease(sub->material);
    sub->material = material;
    // This overwrites the ids, flags and sort order kept in the submodel, so a caller with a sort
    // order of its own must set it afterwards, as GrModelClone does.
    IGrMaterialGetInfo(material, &sub->shaderId, &sub->shaderFlags, &sub->materialId, &sub->materialFlags,
                       &sub->sortOrder);
}

// Grows a matrix table with zero matrices.
void GrowTable(TArray<GrMatrix>* table, unsigned count) {
    if (table->Count() < count)
        table->GrowZero(count - table->Count());
}

// The submodels share one table of each kind, so a table needs the largest range and not the sum:
// ranges of 1 and 3 give three entries. The perturbation table counts only submodels whose shader
// has the bump flag. The materials must be set first.
void SizeTables(GrModel* model) {
    unsigned bump = 0, all = 0;
    for (GrSubmodel& sub : model->m_submodel) {
        unsigned n = IGrMaterialGetTexTransformRange(sub.material);
        if (n > all)
            all = n;
        if ((sub.shaderFlags & GR_SHADERFLAG_BUMP) && n > bump)
            bump = n;
    }
    GrowTable(&model->m_perturbation, bump);
    GrowTable(&model->m_textureMatrix, all);
}

// The group data of every submodel's geometry, for the combiner.
bool BuildCombiner(GrModel* model) {
    unsigned count = model->m_submodel.Count();
    TArray<GrCombinerSource> sources(count ? count : 1);
    // Zeroed, so the fields that do not apply to a submodel's kind of geometry stay null or zero.
    GrCombinerSource* src = sources.GrowZero(count);
    if (count && !src)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        GrSubmodel& sub = model->m_submodel[i];
        if (sub.geoset) {
            src[i].groupCount = IGrGeosetGetGroupCount(sub.geoset);
            IGrGeosetGetGroupTransforms(sub.geoset, &src[i].transformCounts, &src[i].transforms);
            src[i].transformListLength = sub.geoset->m_data->m_groupTransform.Count();
            src[i].geoset = sub.geoset;
        } else if (sub.geometry) {
            GrGeometry* g = sub.geometry;
            // The smaller of the two counts, so that a group count larger than the table does not
            // lead past the end of m_groupTransformCount.
            src[i].groupCount = g->m_groupCount < g->m_groupTransformCount.Count() ? g->m_groupCount
                                                                                  : g->m_groupTransformCount.Count();
            src[i].transformCounts = g->m_groupTransformCount.Ptr();
            src[i].transforms = g->m_transformIndex.Ptr();
            src[i].transformListLength = g->m_transformIndex.Count();
            src[i].dynamicBound = &g->m_bound;
        }
    }
    return IGrCombinerBuild(&model->m_combiner, count, src, model->m_userValue);
}

// Replaces geometry: the stored world transforms move to the new slots, and
// every device drops what it derived from the old geometry.
void ReplaceGeometry(GrModel* model, unsigned first, unsigned count, GrIdObject* const* objects) {
    // The save has to come before BuildCombiner, which rebuilds the combiner from the new
    // geometry's groups, and the restore after it, when the new slots exist.
    IGrCombinerSaveTransforms(&model->m_combiner);
    for (unsigned i = 0; i < count; ++i)
        SetGeometry(&model->m_submodel[first + i], objects[i]);
    BuildCombiner(model);
    IGrCombinerRestoreTransforms(&model->m_combiner);
    GrIdReleaseDevices(DDI_TYPE_MODEL, model->m_id);
}

// Returns a model with one reference, which belongs to the caller. Its submodels have neither
// geometry nor material yet, so the caller must set both before SizeTables and BuildCombiner.
GrModel* NewModel(unsigned count) {
    GrModel* model = new GrModel;
    model->AddRef();
    ASSERT(PropIsInteractive());
    GrSubmodel* subs = model->m_submodel.Grow(count);
    if (count && !subs) {
        model->Release();
        return nullptr;
    }
    for (unsigned i = 0; i < count; ++i) {
        // Constructed in place in the grown storage; ~GrModel calls the matching destructors by
        // hand.
        GrSubmodel* sub = new (&subs[i]) GrSubmodel();
        sub->modelId = model->m_id;
        sub->submodelIndex = i;
    }
    return model;
}

// Resolves every handle before it makes the model, so a bad one leaves nothing to undo. The
// resolved pointers get no reference here; SetGeometry and SetMaterial add those later. The result
// carries one reference for the caller.
GrModel* CreateModel(unsigned count, const void* const* geometries, const HGrMaterial* materials,
                     const unsigned* visible, const uint32_t* colours) {
    if (!geometries) {
        AssertFail("geoset", __FILE__, __LINE__);
        return nullptr;
    }
    if (!materials) {
        AssertFail("material", __FILE__, __LINE__);
        return nullptr;
    }
    TArray<GrIdObject*> objects(count ? count : 1);
    TArray<GrMaterial*> mats(count ? count : 1);
    for (unsigned i = 0; i < count; ++i) {
        GrIdObject* object = ResolveGeometry(geometries[i]);
        GrMaterial* material = ResolveMaterial(materials[i]);
        if (!object || !material) {
            AssertFail("result", __FILE__, __LINE__);
            return nullptr;
        }
        objects.Add(object);
        mats.Add(material);
    }
    GrModel* model = NewModel(count);
    if (!model)
        return nullptr;
    for (unsigned i = 0; i < count; ++i) {
        GrSubmodel& sub = model->m_submodel[i];
        SetGeometry(&sub, objects[i]);
        SetMaterial(&sub, mats[i]);
        // visible and colours are optional arrays; without them the submodels keep the values they
        // were constructed with.
        if (visible)
            sub.visible = visible[i];
        if (colours)
            sub.color = colours[i];
    }
    // Both calls read what the loop has set: the table sizes come from the materials, the
    // combiner's layout from the geometry.
    SizeTables(model);
    BuildCombiner(model);
    return model;
}

// Passes null through, so callers can hand over the result of a failed creation directly.
HGrModel ModelMakeHandle(GrModel* model) {
    if (!model)
        return nullptr;
    HGrModel handle = static_cast<HGrModel>(HandleCreate(model, "HGrModel", GRMD_KEY));
    model->Release();   // the handle holds the reference now
    return handle;
}

// The per-callback result buffers: valid until the same callback runs again.
TArray<float> s_matrixBuffer(64), s_matrix4x4Buffer(64), s_bumpBuffer(16), s_textureBuffer(64);

float* Buffer(TArray<float>* buffer, unsigned floats) {
    // Truncating first makes GrowZero clear the whole range again, so entries that a callback
    // skips read as zero and not as values of an earlier call. At least one float is requested, so
    // null means that growing failed and not that nothing was asked for.
    buffer->Truncate(0);
    return buffer->GrowZero(floats ? floats : 1);
}

// Row-vector 4 x 4 of a column-vector 3 x 4: the transpose with the
// translation in the last row.
void RowVectorForm(const GrMatrix* m, float* out) {
    // Entry m[r][c] goes to out[4 * c + r], so the x translation m[0][3] lands in out[12]. The
    // loop leaves out[3], out[7], out[11] and out[15], which are then set to the column 0 0 0 1.
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            out[c * 4 + r] = m->m[r][c];
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

} // namespace

// ---------------------------------------------------------------------------
// Object

GrModel::GrModel()
    : GrIdObject(DDI_TYPE_MODEL),
      m_cachedCount(0),
      m_userValue(0),
      m_frustum(nullptr),
      m_lightZone(nullptr),
      m_flags(0),
      m_perturbation(4),
      m_renderRefCount(0),
      m_submodel(4),
      m_textureMatrix(4) {}

GrModel::~GrModel() {
    if (m_renderRefCount) {
        LogMsg(LOG_SEVERITY_WARNING, "Model 0x%x closed while queued for render.\n", m_userValue);
        AssertFail("Model closed while in render queue", __FILE__, __LINE__);
        // The rows must not keep pointing at freed memory.
        IGrRenderQueueRemoveModel(this);
    }
    // A model still counted as cached is only reported; the destruction goes on.
    if (m_cachedCount) {
        LogMsg(LOG_SEVERITY_WARNING, "Model 0x%x closed while cached.\n", m_userValue);
        AssertFail("Model closed while cached", __FILE__, __LINE__);
    }
    // Each submodel gives up its references and is destroyed by hand, the counterpart of the
    // placement new in NewModel, before the array is emptied.
    for (unsigned i = m_submodel.Count(); i-- > 0;) {
        GrSubmodel& sub = m_submodel[i];
        if (sub.material)
            IGrMaterialRelease(sub.material);
        sub.material = nullptr;
        DropGeometry(&sub);
        sub.~GrSubmodel();
    }
    m_submodel.Truncate(0);
    GrTransformReleaseSnapshot(m_frustum);
    m_frustum = nullptr;
    if (m_lightZone)
        IGrLightZoneRelease(m_lightZone);
    m_lightZone = nullptr;
    IGrCombinerFree(&m_combiner);
    ReleaseId();
}

// Adds no reference, and the callers here release none, so the pointer must not be kept beyond the
// call without an AddRef.
GrModel* IGrModelResolve(HGrModel model) {
    return CheckModel(static_cast<GrIdObject*>(HandleGetObject(model, GRMD_KEY)));
}

// The lookup is by type and id together, so the cast needs no type check. Callers must test for
// null.
GrModel* IGrModelFromId(unsigned modelId) {
    return static_cast<GrModel*>(GrIdLookup(DDI_TYPE_MODEL, modelId));
}

// ---------------------------------------------------------------------------
// Creation

HGrModel GrModelCreate(unsigned count, const void* const* geometries, const HGrMaterial* materials,
                       const unsigned* visible, const uint32_t* colours) {
    return ModelMakeHandle(CreateModel(count, geometries, materials, visible, colours));
}

// Gives the caller the model's one reference itself, where GrModelCreate moves it into a handle.
GrModel* IGrModelCreate(unsigned count, const void* const* geometries, const HGrMaterial* materials,
                        const unsigned* visible, const uint32_t* colours) {
    return CreateModel(count, geometries, materials, visible, colours);
}

// Merges count geosets into one new geoset and returns a model with a single submodel. Geoset i is
// placed by the four floats at 4 * i of each world axis and textured by the three floats at 3 * i
// of each texture axis. The sources are checked and measured before anything is allocated, then
// written one after another into shared buffers.
HGrModel GrModelCreateFromAxes(unsigned count, const void* const* geosets, HGrMaterial material,
                               const float* xWorld, const float* yWorld, const float* zWorld,
                               const float* xTexture, const float* yTexture, unsigned texCodes) {
    const void* arrays[6] = {geosets, xWorld, yWorld, zWorld, xTexture, yTexture};
    static const char* const names[6] = {"geoset", "xWorldTransform", "yWorldTransform", "zWorldTransform",
                                         "xTextureTransform", "yTextureTransform"};
    for (unsigned i = 0; i < 6; ++i)
        if (!arrays[i]) {
            AssertFail(names[i], __FILE__, __LINE__);
            return nullptr;
        }
    GrMaterial* mat = ResolveMaterial(material);
    TArray<GrGeoset*> sources(count ? count : 1);
    for (unsigned i = 0; i < count; ++i) {
        GrIdObject* object = ResolveGeometry(geosets[i]);
        // ResolveGeometry also accepts dynamic geometry, but the merge reads a geoset's m_data, so
        // the type is narrowed here before the cast.
        if (!object || object->m_type != DDI_TYPE_GEOSET) {
            AssertFail("result", __FILE__, __LINE__);
            return nullptr;
        }
        sources.Add(static_cast<GrGeoset*>(object));
    }
    if (!mat) {
        AssertFail("result", __FILE__, __LINE__);
        return nullptr;
    }

    // 1. Sizes.
    size_t vertexCount = 0, indexCount = 0;
    for (GrGeoset* geoset : sources) {
        // Each source gets one world matrix here, so a geoset with several groups, which could
        // each need their own, is refused.
        if (!(IGrGeosetGetGroupCount(geoset) <= 1)) {
            AssertFail("IGrGeosetGetGroupCount(**geosetCurr) <= 1", __FILE__, __LINE__);
            return nullptr;
        }
        vertexCount += geoset->m_data->m_vertexCount;
        indexCount += geoset->m_data->m_index.Count();
    }
    // 16-bit indexes reach 65536 vertices: a larger merge would wrap them.
    if (vertexCount > 65536 || indexCount > 0xFFFFFFFFu / 2) {
        LogMsg(LOG_SEVERITY_WARNING, "Model merge refused: %u vertices pass the 16-bit index range.\n",
               (unsigned)vertexCount);
        AssertFail("vertexCount <= 65536", __FILE__, __LINE__);
        return nullptr;
    }

    // 2. The merged format.
    unsigned texCount = IGrMaterialGetTexArrayRange(mat);
    // texCodes holds four bits for each texture set, set 0 in the lowest. The highest bit in use
    // names the last set needed: 0x20 has bit 5, and 5 / 4 + 1 = 2 sets, even if the material asks
    // for one. The search ends because texCodes is not zero.
    if (texCodes) {
        unsigned highest = 31;
        while (!(texCodes & (1u << highest)))
            --highest;
        if (highest / 4 + 1 > texCount)
            texCount = highest / 4 + 1;
    }
    unsigned fvf, vertexSize;
    GrFvfMake(1, texCount, 0, &fvf, &vertexSize);
    size_t vertexBytes = vertexCount * vertexSize;
    // An empty merge still asks for a small block, so a null result can be treated as a failed
    // allocation.
    uint8_t* vertices = static_cast<uint8_t*>(ALLOC(vertexBytes ? vertexBytes : 1, 0));
    uint16_t* indices = static_cast<uint16_t*>(ALLOC(indexCount ? indexCount * 2 : 2, 0));
    if (!vertices || !indices) {
        MemFree(vertices);
        MemFree(indices);
        return nullptr;
    }

    // 3. Each geoset placed, textured and appended.
    unsigned vertexOffset = 0, indexOffset = 0;
    bool ok = true;
    for (unsigned i = 0; i < count && ok; ++i) {
        GrMatrix world, texture;
        GrMatrixSetRows(&world, xWorld + 4 * i, yWorld + 4 * i, zWorld + 4 * i);
        MathVec3 tx = {xTexture[3 * i], xTexture[3 * i + 1], xTexture[3 * i + 2]};
        MathVec3 ty = {yTexture[3 * i], yTexture[3 * i + 1], yTexture[3 * i + 2]};
        GrMatrixSetTexAxes(&texture, &tx, &ty);
        // IGrGeosetOutputVertices moves vertexOffset on, so the start of this geoset's vertices is
        // kept for the texture coordinate fills below.
        unsigned first = vertexOffset;
        ok = IGrGeosetOutputVertices(sources[i], vertices, fvf, indices, &vertexOffset, &indexOffset, &world,
                                     &texture);
        if (!ok) {
            AssertFail("vertexCount <= 65536", __FILE__, __LINE__);
            break;
        }
        uint8_t* dest = vertices + (size_t)first * vertexSize;
        // The x and y of the geoset's world translation, which code 1 hands to every vertex of a
        // set.
        float uv[2] = {world.m[0][3], world.m[1][3]};
        for (unsigned set = 0; set < texCount; ++set) {
            // With texCodes 0x21, set 0 has code 1 and takes uv, and set 1 has code 2 and is
            // zeroed. Other codes leave the set as IGrGeosetOutputVertices wrote it.
            unsigned code = (texCodes >> (4 * set)) & 0xF;
            if (code == 1)
                IGrGeosetFillTexCoords(sources[i], dest, fvf, vertexSize, uv, set);
            else if (code == 2)
                IGrGeosetZeroTexCoords(sources[i], dest, fvf, vertexSize, set);
        }
    }
    // The offsets must end at the totals the buffers were sized for; a smaller value would leave
    // part of a buffer unwritten and still hand it to the new geoset.
    if (ok && !(vertexOffset == vertexCount)) {
        AssertFail("vertexOffset == vertexCount", __FILE__, __LINE__);
        ok = false;
    }
    if (ok && !(indexOffset == indexCount)) {
        AssertFail("indexOffset == indexCount", __FILE__, __LINE__);
        ok = false;
    }
    if (!ok) {
        MemFree(vertices);
        MemFree(indices);
        return nullptr;
    }

    // 4. One submodel drawing the new geoset.
    GrGeoset* merged = IGrGeosetCreate((unsigned)vertexCount, fvf, vertices, (unsigned)indexCount, indices,
                                       GR_GEOSET_TAKE_INDICES | GR_GEOSET_TAKE_VERTICES);
    // The take flags pass both buffers to IGrGeosetCreate, so none of the returns from here on
    // frees them.
    if (!merged)
        return nullptr;
    GrModel* model = NewModel(1);
    if (!model) {
        merged->Release();
        return nullptr;
    }
    SetGeometry(&model->m_submodel[0], merged);
    // SetGeometry took references of its own, so the one from the creation is dropped.
    merged->Release();
    SetMaterial(&model->m_submodel[0], mat);
    SizeTables(model);
    BuildCombiner(model);
    return ModelMakeHandle(model);
}

// The clone shares geometry, materials, frustum and light zone with the source by reference and
// gets its own copies of submodel values, constants, combiner and matrix tables. Since the source
// is only read, it may be queued for rendering.
HGrModel GrModelClone(HGrModel source) {
    GrModel* src = IGrModelResolve(source);
    if (!src)
        return nullptr;
    unsigned count = src->m_submodel.Count();
    GrModel* model = NewModel(count);
    if (!model)
        return nullptr;
    for (unsigned i = 0; i < count; ++i) {
        const GrSubmodel& from = src->m_submodel[i];
        GrSubmodel& to = model->m_submodel[i];
        // Just one of the two pointers is set in a submodel that SetGeometry has filled.
        SetGeometry(&to, from.geometry ? static_cast<GrIdObject*>(from.geometry) : from.geoset);
        SetMaterial(&to, from.material);
        // Must follow SetMaterial, which has just put the material's own sort order here.
        to.sortOrder = from.sortOrder;
        to.depth = from.depth;
        to.frustumId = from.frustumId;
        to.color = from.color;
        to.bound = from.bound;
        to.visible = from.visible;
        if (from.constants.Count())
            to.constants.Append(from.constants.Ptr(), from.constants.Count());
    }
    // The clone has the same geometry in the same order, so the combiner is copied instead of
    // being built from the groups again.
    IGrCombinerCopy(&model->m_combiner, &src->m_combiner);
    model->m_perturbation.Append(src->m_perturbation.Ptr(), src->m_perturbation.Count());
    model->m_textureMatrix.Append(src->m_textureMatrix.Ptr(), src->m_textureMatrix.Count());
    if (src->m_frustum) {
        src->m_frustum->AddRef();
        model->m_frustum = src->m_frustum;
    }
    if (src->m_lightZone) {
        IGrLightZoneAddRef(src->m_lightZone);
        model->m_lightZone = src->m_lightZone;
    }
    return ModelMakeHandle(model);
}

// ---------------------------------------------------------------------------
// Per-model state

void GrModelBindTransforms(unsigned count, const HGrModel* models) {
    // One snapshot serves the whole call, and each model bound to it holds a reference of its own.
    // An empty list takes no snapshot.
    GrFrustum* frustum = count ? GrTransformGetSnapshot() : nullptr;
    for (unsigned i = 0; i < count; ++i) {
        GrModel* model = IGrModelResolve(models[i]);
        // A model that does not resolve or is queued is skipped, and the rest of the list is still
        // bound.
        if (!model || !CheckNotQueued(model))
            continue;
        // Added before the release, because the model may already hold this same snapshot.
        if (frustum)
            frustum->AddRef();
        GrTransformReleaseSnapshot(model->m_frustum);
        model->m_frustum = frustum;
    }
}

void GrModelBindTransform(HGrModel model) {
    GrModelBindTransforms(1, &model);
}

// A null zone unbinds. The new reference is taken before the old zone is released, so binding the
// same zone again cannot free it. Unresolved and queued models are skipped one by one.
static void BindZone(unsigned count, const HGrModel* models, GrLightZone* zone) {
    for (unsigned i = 0; i < count; ++i) {
        GrModel* model = IGrModelResolve(models[i]);
        if (!model || !CheckNotQueued(model))
            continue;
        if (zone)
            IGrLightZoneAddRef(zone);
        if (model->m_lightZone)
            IGrLightZoneRelease(model->m_lightZone);
        model->m_lightZone = zone;
    }
}

void GrModelBindLightZone(unsigned count, const HGrModel* models, HGrLightZone zone) {
    GrLightZone* zonePtr = nullptr;
    // A null handle is valid and unbinds the zone; a handle that is set but does not resolve
    // leaves every model as it was.
    if (zone) {
        zonePtr = IGrLightZoneResolve(zone);
        if (!zonePtr) {
            AssertFail("zonePtr", __FILE__, __LINE__);
            return;
        }
    }
    BindZone(count, models, zonePtr);
}

void GrModelBindDefaultLightZone(unsigned count, const HGrModel* models) {
    BindZone(count, models, IGrLightZoneGetDefault());
}

void GrModelSetUserValue(HGrModel model, unsigned value) {
    if (GrModel* ptr = IGrModelResolve(model))
        ptr->m_userValue = value;
}

void GrModelSetFlags(HGrModel model, unsigned category) {
    if (GrModel* ptr = IGrModelResolve(model))
        ptr->m_flags = category;
}

// Replaces the whole colour including its top byte, so an alpha set earlier by GrModelSetAlpha is
// lost.
void GrModelSetColor(HGrModel model, const uint32_t* colour) {
    if (GrModel* ptr = IGrModelResolve(model))
        for (GrSubmodel& sub : ptr->m_submodel)
            sub.color = *colour;
}

void GrModelSetSubmodelColor(HGrModel model, unsigned index, const uint32_t* colour) {
    GrModel* ptr = IGrModelResolve(model);
    if (ptr && CheckSubmodel(ptr, index))
        ptr->m_submodel[index].color = *colour;
}

// Only the top byte of each colour changes: 0x00123456 with alpha 0x80 becomes 0x80123456. Bits of
// alpha above the lowest eight are dropped, so 0x1FF acts as 0xFF.
void GrModelSetAlpha(HGrModel model, unsigned alpha) {
    if (GrModel* ptr = IGrModelResolve(model))
        for (GrSubmodel& sub : ptr->m_submodel)
            sub.color = (sub.color & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

// Writes the visible field of every submodel; GrModelIntersectRay passes over those where it is
// zero.
void GrModelSetSubmodelsValue(HGrModel model, unsigned visible) {
    if (GrModel* ptr = IGrModelResolve(model))
        for (GrSubmodel& sub : ptr->m_submodel)
            sub.visible = visible;
}

void GrModelSetSubmodelValue(HGrModel model, unsigned index, unsigned visible) {
    GrModel* ptr = IGrModelResolve(model);
    if (ptr && CheckSubmodel(ptr, index))
        ptr->m_submodel[index].visible = visible;
}

void GrModelSetGeometry(HGrModel model, unsigned index, const void* geometry) {
    GrModel* ptr = IGrModelResolve(model);
    if (!ptr || !CheckNotQueued(ptr) || !CheckSubmodel(ptr, index))
        return;
    GrIdObject* object = ResolveGeometry(geometry);
    if (!object) {
        AssertFail("geometryPtr", __FILE__, __LINE__);
        return;
    }
    // The submodel keeps its material, so the matrix tables need no new size.
    ReplaceGeometry(ptr, index, 1, &object);
}

// Replaces the geometry of the first count submodels. The number of submodels does not change, and
// those from count on keep what they have.
void GrModelAddGeosets(HGrModel model, unsigned count, const void* const* geometries) {
    GrModel* ptr = IGrModelResolve(model);
    if (!ptr || !CheckNotQueued(ptr))
        return;
    if (!count || !geometries) {
        AssertFail(!count ? "count" : "geometries", __FILE__, __LINE__);
        return;
    }
    if (!(count <= ptr->m_submodel.Count())) {
        AssertFail("count <= m_submodel.Count()", __FILE__, __LINE__);
        return;
    }
    // All handles are resolved before the first change, so one bad handle leaves the model
    // untouched.
    TArray<GrIdObject*> objects(count);
    for (unsigned i = 0; i < count; ++i) {
        GrIdObject* object = ResolveGeometry(geometries[i]);
        if (!object) {
            AssertFail("geometryPtr", __FILE__, __LINE__);
            return;
        }
        objects.Add(object);
    }
    ReplaceGeometry(ptr, 0, count, objects.Ptr());
}

// The tables grow but do not shrink here, so matrices already stored stay valid. Unlike
// SizeTables, this sizes the perturbation table without asking for the bump flag.
static void ReplaceMaterial(GrModel* model, GrSubmodel* sub, GrMaterial* material) {
    SetMaterial(sub, material);
    unsigned n = IGrMaterialGetTexTransformRange(material);
    GrowTable(&model->m_perturbation, n);
    GrowTable(&model->m_textureMatrix, n);
}

void GrModelSetMaterial(HGrModel model, unsigned index, HGrMaterial material) {
    GrModel* ptr = IGrModelResolve(model);
    if (!ptr || !CheckNotQueued(ptr) || !CheckSubmodel(ptr, index))
        return;
    GrMaterial* mat = ResolveMaterial(material);
    if (!mat)
        return;
    ReplaceMaterial(ptr, &ptr->m_submodel[index], mat);
    // What the devices derived for this model may rest on the old material, so it is dropped as
    // after a change of geometry.
    GrIdReleaseDevices(DDI_TYPE_MODEL, ptr->m_id);
}

void GrModelSetAllMaterials(HGrModel model, HGrMaterial material) {
    GrModel* ptr = IGrModelResolve(model);
    if (!ptr || !CheckNotQueued(ptr))
        return;
    GrMaterial* mat = ResolveMaterial(material);
    if (!mat)
        return;
    for (unsigned i = ptr->m_submodel.Count(); i-- > 0;)
        ReplaceMaterial(ptr, &ptr->m_submodel[i], mat);
    // Done once after the loop, since it covers the whole model and not a single submodel.
    GrIdReleaseDevices(DDI_TYPE_MODEL, ptr->m_id);
}

// The list is kept sorted by index with one entry for each index, which the search relies on and
// the insertion preserves.
void GrModelSetSubmodelConstant(HGrModel model, unsigned index, unsigned constant, const float value[4]) {
    GrModel* ptr = IGrModelResolve(model);
    if (!ptr || !CheckSubmodel(ptr, index))
        return;
    TArray<GrSubmodelConstant>& list = ptr->m_submodel[index].constants;
    // Bisection for the first entry whose index is not below constant.
    unsigned low = 0, high = list.Count();
    // In a list with the indexes 2, 5, 9, the constant 7 first meets 5 and sets low to 2, then
    // meets 9 and sets high to 2, so it belongs at position 2. A constant above all the others
    // ends with low at the count.
    while (low < high) {
        unsigned mid = (low + high) / 2;
        if (list[mid].index < constant)
            low = mid + 1;
        else
            high = mid;
    }
    // Overwriting a value in place moves nothing, so it is allowed while the model is queued.
    if (low < list.Count() && list[low].index == constant) {
        memcpy(list[low].value, value, sizeof(list[low].value));
        return;
    }
    // A new entry may move the list that queued draw records point at.
    if (!CheckNotQueued(ptr))
        return;
    if (!list.Grow(1))
        return;
    // Count already includes the new slot: inserting at 2 into three entries moves 4 - 1 - 2 = 1
    // entry. The target is written as the address plus one because list[low + 1] would lie past
    // the end when the new entry comes last.
    memmove(&list[low] + 1, &list[low], (size_t)(list.Count() - 1 - low) * sizeof(GrSubmodelConstant));
    list[low].index = constant;
    memcpy(list[low].value, value, sizeof(list[low].value));
}

void GrModelStoreWorldTransform(HGrModel model, unsigned index) {
    if (GrModel* ptr = IGrModelResolve(model))
        IGrCombinerStoreWorldTransform(&ptr->m_combiner, index, ptr->m_userValue);
}

void GrModelSetWorldToCombined(HGrModel model, unsigned index) {
    if (GrModel* ptr = IGrModelResolve(model))
        IGrCombinerSetWorldToCombined(&ptr->m_combiner, index);
}

// Copies the current matrix of the given transform into the texture or perturbation table. The
// table grows on demand, so index may lie beyond the size that SizeTables gave it.
static void StoreFromStack(HGrModel model, unsigned index, unsigned transform, bool texture) {
    GrModel* ptr = IGrModelResolve(model);
    if (!ptr)
        return;
    TArray<GrMatrix>& table = texture ? ptr->m_textureMatrix : ptr->m_perturbation;
    if (!table.GrowToIndex(index))
        return;
    table[index] = *GrTransformGetMatrix(transform);
}

void GrModelStoreTextureTransform(HGrModel model, unsigned index) {
    StoreFromStack(model, index, GR_TRANSFORM_TEXTURE, true);
}

void GrModelStoreTransform(HGrModel model, unsigned index) {
    StoreFromStack(model, index, GR_TRANSFORM_BUMP, false);
}

// Counts how often a model is cached but takes no reference: the model can still be destroyed,
// which the destructor then reports. Each call needs a matching GrModelReleaseCached.
void GrModelAddCached(unsigned count, const HGrModel* models) {
    for (unsigned i = 0; i < count; ++i)
        if (GrModel* ptr = IGrModelResolve(models[i]))
            ++ptr->m_cachedCount;
}

void GrModelReleaseCached(unsigned count, const HGrModel* models) {
    for (unsigned i = 0; i < count; ++i) {
        GrModel* ptr = IGrModelResolve(models[i]);
        if (!ptr)
            continue;
        // Keeps the count from going below zero; the other models in the list are still handled.
        if (!ptr->m_cachedCount) {
            AssertFail("m_cachedCount", __FILE__, __LINE__);
            continue;
        }
        --ptr->m_cachedCount;
    }
}

// Culls submodels by their bounding spheres and passes the rest to the geoset test. The result is
// non-zero if one of those tests reports a hit. direction must be a unit vector.
int GrModelIntersectRay(HGrModel model, const MathVec3* origin, const MathVec3* direction, float radius,
                        float* nearest, unsigned flags) {
    GrModel* ptr = IGrModelResolve(model);
    if (!ptr)
        return 0;
    // This is the squared length, so the tolerance applies to the square: a length of 1.005
    // (1.010) passes, one of 1.02 (1.040) does not. The negated test also refuses NaN.
    float length = direction->x * direction->x + direction->y * direction->y + direction->z * direction->z;
    if (!(fabsf(length - 1.0f) <= 0.02f)) {
        LogMsg(LOG_SEVERITY_WARNING, "(%g, %g, %g) magnitude %g", direction->x, direction->y, direction->z,
               sqrt(length));
        AssertFail("Invalid unit vector", __FILE__, __LINE__);
        return 0;
    }
    // The loop reads the submodels' bounds and combined matrices, so they are brought up to date
    // first; an outdated sphere could rule out a submodel that the ray meets.
    if (ptr->m_combiner.m_combinedDirty)
        IGrModelUpdateCombiner(ptr);
    int hit = 0;
    for (unsigned i = ptr->m_submodel.Count(); i-- > 0;) {
        GrSubmodel& sub = ptr->m_submodel[i];
        // boundGeoset is null for dynamic geometry, so such submodels are not picked.
        if (!sub.visible || !sub.boundGeoset)
            continue;
        if ((flags & GR_MODEL_RAY_SKIP_TRANSLUCENT) && (sub.shaderFlags & GR_SHADERFLAG_TRANSLUCENT))
            continue;
        GrSphere sphere = {sub.bound.m_center.x, sub.bound.m_center.y, sub.bound.m_center.z,
                           sub.bound.m_sphereRadius};
        // For a plain ray, a sphere no nearer than *nearest is skipped, so the caller must set
        // *nearest to the farthest distance of interest before the call. With a radius, the sphere
        // test does not look at *nearest.
        if (radius == 0.0f) {
            if (!(GrSphereRayDistance(&sphere, origin, direction) < *nearest))
                continue;
        } else if (!GrSphereHitsRay(&sphere, origin, direction, radius)) {
            continue;
        }
        unsigned count;
        const GrMatrix* matrices = IGrCombinerGetSubmodelRange(&ptr->m_combiner, i, &count);
        if (!matrices)
            continue;
        // The loop does not stop at a hit, because a submodel tested later may lie nearer.
        hit |= IGrGeosetIntersect(sub.boundGeoset, matrices, origin, direction, radius, nearest);
    }
    return hit;
}

// ---------------------------------------------------------------------------
// Services for the renderer

void IGrModelUpdateCombiner(GrModel* model) {
    // Without submodels there is no first bound to take the address of, so the combiner gets null
    // and a count of zero.
    if (!model->m_submodel.Count()) {
        IGrCombinerUpdate(&model->m_combiner, 0, nullptr, sizeof(GrSubmodel), model->m_userValue);
        return;
    }
    // The address of the first bound, with the size of GrSubmodel as the step, lets the combiner
    // reach the bound inside each submodel. When the update returns false, the combiner is built
    // again from the submodels' geometry.
    if (!IGrCombinerUpdate(&model->m_combiner, model->m_submodel.Count(), &model->m_submodel.Ptr()->bound,
                           sizeof(GrSubmodel), model->m_userValue))
        BuildCombiner(model);
}

// Returns the submodel's own pointer without adding a reference; null for an index past the end.
GrIdObject* IGrModelGetSubmodelGeometry(GrModel* model, unsigned submodel) {
    if (!CheckSubmodel(model, submodel))
        return nullptr;
    GrSubmodel& sub = model->m_submodel[submodel];
    return sub.geometry ? static_cast<GrIdObject*>(sub.geometry) : sub.geoset;
}

const GrMatrix* IGrModelGetSubmodelTransforms(GrModel* model, unsigned submodel, unsigned* count) {
    // Updating first makes the range below reflect the latest transforms, so the back-end
    // callbacks need no update step of their own.
    if (IGrCombinerNeedsUpdate(&model->m_combiner))
        IGrModelUpdateCombiner(model);
    return IGrCombinerGetSubmodelRange(&model->m_combiner, submodel, count);
}

void IGrModelResetWorldTransform(GrModel* model, unsigned index) {
    IGrCombinerResetWorldTransform(&model->m_combiner, index);
}

// ---------------------------------------------------------------------------
// Back-end callbacks

unsigned GrDdiModelGetValue(unsigned modelId) {
    GrModel* model = IGrModelFromId(modelId);
    // An id that names no model gives 0, the same as a model whose user value was not set.
    return model ? model->m_userValue : 0;
}

void GrDdiModelGetSubmodelMatrix(unsigned modelId, unsigned submodel, unsigned* count, const float** matrices) {
    *count = 0;
    *matrices = nullptr;
    GrModel* model = IGrModelFromId(modelId);
    if (!model)
        return;
    unsigned n;
    const GrMatrix* m = IGrModelGetSubmodelTransforms(model, submodel, &n);
    float* out = Buffer(&s_matrixBuffer, 12 * n);
    if (!m || !out)
        return;
    // Copied one at a time because a GrMatrix has a flags word after its 12 floats: the source
    // advances by 13 words, the result by 12.
    for (unsigned i = 0; i < n; ++i)
        memcpy(out + 12 * i, m[i].m, 12 * sizeof(float));
    *count = n;
    *matrices = out;
}

void GrDdiModelGetSubmodelMatrix4x4(unsigned modelId, unsigned submodel, unsigned* count, const float** matrices) {
    *count = 0;
    *matrices = nullptr;
    GrModel* model = IGrModelFromId(modelId);
    if (!model)
        return;
    unsigned n;
    const GrMatrix* m = IGrModelGetSubmodelTransforms(model, submodel, &n);
    float* out = Buffer(&s_matrix4x4Buffer, 16 * n);
    if (!m || !out)
        return;
    // The same matrices as in the 3 x 4 callback, but with 16 floats each and transposed for row
    // vectors.
    for (unsigned i = 0; i < n; ++i)
        RowVectorForm(&m[i], out + 16 * i);
    *count = n;
    *matrices = out;
}

// Returns the GrMatrix records themselves with their flags, so no static buffer is involved and
// nothing is copied. The count is not passed on.
void GrDdiModelGetSubmodelTransform(unsigned modelId, unsigned submodel, const GrMatrix** transforms) {
    *transforms = nullptr;
    GrModel* model = IGrModelFromId(modelId);
    if (!model)
        return;
    unsigned n;
    *transforms = IGrModelGetSubmodelTransforms(model, submodel, &n);
}

// The entry of a bump or texture matrix table named by a draw record's
// index (low byte; -1: none).  Null for none, and for an index past the
// table, with an assertion.
static const GrMatrix* MatrixEntry(const TArray<GrMatrix>& table, int slot) {
    if (slot == -1)
        return nullptr;
    // The low byte is the index, so 0x103 names entry 3. The test for -1 has to come first, as its
    // low byte would read as 255.
    unsigned index = (unsigned)slot & 0xFF;
    if (!(index < table.Count())) {
        AssertFail("index < transformCount", __FILE__, __LINE__);
        return nullptr;
    }
    return &table[index];
}

void GrDdiModelGetBumpMatrices(unsigned modelId, unsigned count, const int* indexes, const float** records) {
    *records = nullptr;
    GrModel* model = IGrModelFromId(modelId);
    float* out = Buffer(&s_bumpBuffer, 4 * count);
    if (!model || !out)
        return;
    for (unsigned i = 0; i < count; ++i) {
        const GrMatrix* entry = MatrixEntry(model->m_perturbation, indexes[i]);
        // The record keeps the zeros from Buffer, and record i stays at 4 * i whatever was skipped
        // before it.
        if (!entry)
            continue;
        const GrMatrix& m = *entry;
        float* r = out + 4 * i;
        // The upper left 2 x 2 part goes out column by column, the transposed order that
        // RowVectorForm uses too; the translation is not passed on.
        r[0] = m.m[0][0];
        r[1] = m.m[1][0];
        r[2] = m.m[0][1];
        r[3] = m.m[1][1];
    }
    *records = out;
}

void GrDdiModelGetTextureMatrices(unsigned modelId, unsigned count, const int* indexes, const int* projected,
                                  const float** records) {
    *records = nullptr;
    GrModel* model = IGrModelFromId(modelId);
    float* out = Buffer(&s_textureBuffer, 16 * count);
    if (!model || !out)
        return;
    for (unsigned i = 0; i < count; ++i) {
        const GrMatrix* entry = MatrixEntry(model->m_textureMatrix, indexes[i]);
        // As with the bump matrices, a skipped record stays zero and the later ones keep their
        // places.
        if (!entry)
            continue;
        const GrMatrix& m = *entry;
        float* r = out + 16 * i;
        // projected may be null, in which case every matrix takes the 2-D form below.
        if (projected && projected[i]) {
            RowVectorForm(&m, r);
        } else {
            // The 2-D form has the offset in its third row and not its fourth, so it acts on a row
            // vector (u, v, 1, 0): u' = u * m[0][0] + v * m[0][1] + m[0][3]. Column 2 of the
            // matrix is left out; in the first two rows that GrMatrixSetTexAxes writes it is zero.
            const float form[16] = {m.m[0][0], m.m[1][0], 0, 0, m.m[0][1], m.m[1][1], 0, 0,
                                    m.m[0][3], m.m[1][3], 1, 0, 0,         0,         0, 1};
            memcpy(r, form, sizeof(form));
        }
    }
    *records = out;
}
