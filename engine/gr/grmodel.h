// Models: what every drawing subsystem hands to the renderer.
//
// A model is a list of submodels, each pairing one piece of geometry (a
// geoset, or a dynamic geometry object such as a dynaset or an effect) with
// one material, an ARGB colour, a visibility switch and its own sorted list
// of shader constants.  The model also owns its transform combiner (the
// stored world transforms, the per-group combined matrices and the bounds),
// the texture and bump-perturbation matrices its materials need, the
// frustum record it is drawn with and the light zone it is lit from.
//
// Queued models stay still.  GrDeviceRenderModels (grrender.h) writes draw
// records that carry the model's id and the address of each submodel's
// constant list, which the back end reads when the device flushes.  Until
// then m_renderRefCount is non-zero and everything that could move or free
// what those records name is refused: binding transforms or zones,
// replacing geometry or materials, adding a constant index (replacing the
// floats of an existing one stays allowed).  A model closed while queued is
// reported and taken out of the render queue rows before it is freed.
//
// Models exist only in the interactive context and are used on its thread;
// reference counts change atomically, nothing else is locked.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grbound.h"
#include "engine/gr/grcombine.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmatrix.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct HGrLightZone__;
typedef HGrLightZone__* HGrLightZone;

class GrFrustum;
class GrGeoset;
class GrGeometry;
class GrLightZone;
class GrMaterial;

// One shader constant of a submodel.  The back end reads the list through
// the draw record's address: fixed 20-byte layout, ascending by index.
struct GrSubmodelConstant {
    uint32_t index;
    float value[4];
};
static_assert(sizeof(GrSubmodelConstant) == 20, "the back end reads 20-byte constants");

// Render categories of GrModelSetFlags: an index into the device's
// per-category triangle tally.
enum : unsigned { GR_MODEL_CATEGORIES = 9 };

// GrModelIntersectRay flags.
enum : unsigned { GR_MODEL_RAY_SKIP_TRANSLUCENT = 0x1 };

struct GrSubmodel {
    GrSubmodel()
        : modelId(0), submodelIndex(0), geometryId(DDI_INVALID_ID), geosetId(DDI_INVALID_ID), sortOrder(0),
          depth(0.0f), shaderId(0), shaderFlags(0), materialId(0), materialFlags(0), frustumId(DDI_INVALID_ID),
          color(0xFFFFFFFFu), lightZone(nullptr), bound(), lightMask(0), constants(12), geometry(nullptr),
          geoset(nullptr), boundGeoset(nullptr), material(nullptr), visible(1) {}

    uint32_t modelId;
    uint32_t submodelIndex;
    uint32_t geometryId;              // DDI_INVALID_ID for a geoset
    uint32_t geosetId;                // DDI_INVALID_ID for dynamic geometry
    uint32_t sortOrder;               // 1..16
    float depth;                      // written when queued
    uint32_t shaderId;
    uint32_t shaderFlags;
    uint32_t materialId;              // the material's texture set
    uint32_t materialFlags;
    uint32_t frustumId;               // at queue time
    uint32_t color;                   // ARGB
    GrLightZone* lightZone;           // the model's zone at queue time (no reference)
    GrBound bound;                    // world space
    uint32_t lightMask;
    TArray<GrSubmodelConstant> constants;
    GrGeometry* geometry;
    GrGeoset* geoset;
    GrGeoset* boundGeoset;
    GrMaterial* material;
    uint32_t visible;
};

class GrModel : public GrIdObject {
public:
    GrModel();
    ~GrModel() override;

    unsigned m_cachedCount;
    GrCombiner m_combiner;
    unsigned m_userValue;
    GrFrustum* m_frustum;
    GrLightZone* m_lightZone;
    unsigned m_flags;                 // render category
    TArray<GrMatrix> m_perturbation;
    unsigned m_renderRefCount;
    TArray<GrSubmodel> m_submodel;
    TArray<GrMatrix> m_textureMatrix;
};

// ---- creation ----
// geometries: geosets or dynamic geometry (access key 'grgm'); visible and
// colours may be null (1 and 0xFFFFFFFF).
HGrModel GrModelCreate(unsigned count, const void* const* geometries, const HGrMaterial* materials,
                       const unsigned* visible, const uint32_t* colours);
// Merges count geosets, each placed by the rows of the world arrays (4
// floats per geoset and axis) and its texture coordinates by the texture
// axes (3 floats per geoset and axis), into one geoset drawn with material.
// texCodes: one 4-bit code per texture-coordinate set (1: the world
// translation's x, y; 2: zero) for sets a geoset lacks.
HGrModel GrModelCreateFromAxes(unsigned count, const void* const* geosets, HGrMaterial material,
                               const float* xWorld, const float* yWorld, const float* zWorld,
                               const float* xTexture, const float* yTexture, unsigned texCodes);
HGrModel GrModelClone(HGrModel model);
// Closing the handle (HandleClose) drops a reference.

// ---- per-model state (Q: refused while the model is queued) ----
void GrModelBindTransforms(unsigned count, const HGrModel* models);     // Q
void GrModelBindTransform(HGrModel model);                              // Q
void GrModelBindLightZone(unsigned count, const HGrModel* models, HGrLightZone zone);   // Q
void GrModelBindDefaultLightZone(unsigned count, const HGrModel* models);              // Q
void GrModelSetUserValue(HGrModel model, unsigned value);
void GrModelSetFlags(HGrModel model, unsigned category);
void GrModelSetColor(HGrModel model, const uint32_t* colour);
void GrModelSetSubmodelColor(HGrModel model, unsigned index, const uint32_t* colour);
void GrModelSetAlpha(HGrModel model, unsigned alpha);
void GrModelSetSubmodelsValue(HGrModel model, unsigned visible);
void GrModelSetSubmodelValue(HGrModel model, unsigned index, unsigned visible);
void GrModelSetGeometry(HGrModel model, unsigned index, const void* geometry);                 // Q
void GrModelAddGeosets(HGrModel model, unsigned count, const void* const* geometries);          // Q
void GrModelSetMaterial(HGrModel model, unsigned index, HGrMaterial material);                 // Q
void GrModelSetAllMaterials(HGrModel model, HGrMaterial material);                             // Q
// Adding a new index is Q; replacing the floats of an existing index is not.
void GrModelSetSubmodelConstant(HGrModel model, unsigned index, unsigned constant, const float value[4]);
void GrModelStoreWorldTransform(HGrModel model, unsigned index);
void GrModelSetWorldToCombined(HGrModel model, unsigned index);
void GrModelStoreTextureTransform(HGrModel model, unsigned index);
void GrModelStoreTransform(HGrModel model, unsigned index);
void GrModelAddCached(unsigned count, const HGrModel* models);
void GrModelReleaseCached(unsigned count, const HGrModel* models);
// Non-zero when the ray (radius 0) or the cone around it hits geometry of
// the model closer than *nearest, which is lowered to the hit.
int GrModelIntersectRay(HGrModel model, const MathVec3* origin, const MathVec3* direction, float radius,
                        float* nearest, unsigned flags);

// ---- for the renderer ----
// The model object of a handle: "ptr" asserted for none, the id type
// checked; null then.
GrModel* IGrModelResolve(HGrModel model);
// Brings the combiner up to date (rebuilding it after an invalid
// instruction) and the submodels' world bounds with it.
void IGrModelUpdateCombiner(GrModel* model);
// The submodel's drawable geometry: its dynamic geometry, else its geoset.
GrIdObject* IGrModelGetSubmodelGeometry(GrModel* model, unsigned submodel);
// A submodel's combined matrices after an update.
const GrMatrix* IGrModelGetSubmodelTransforms(GrModel* model, unsigned submodel, unsigned* count);
// For text models: a model object without a handle, one reference held by
// the caller.
GrModel* IGrModelCreate(unsigned count, const void* const* geometries, const HGrMaterial* materials,
                        const unsigned* visible, const uint32_t* colours);
void IGrModelResetWorldTransform(GrModel* model, unsigned index);
// The model object of a model id: logged and asserted when there is none.
GrModel* IGrModelFromId(unsigned modelId);

// ---- back-end callbacks ----
unsigned GrDdiModelGetValue(unsigned modelId);
// 12 floats per matrix (rows of the 3 x 4); called directly by the back end.
void GrDdiModelGetSubmodelMatrix(unsigned modelId, unsigned submodel, unsigned* count, const float** matrices);
// Row-vector 4 x 4 per matrix.
void GrDdiModelGetSubmodelMatrix4x4(unsigned modelId, unsigned submodel, unsigned* count, const float** matrices);
// The model's own GrMatrix records of the submodel, not copied.
void GrDdiModelGetSubmodelTransform(unsigned modelId, unsigned submodel, const GrMatrix** transforms);
// Per index (-1: the record is left alone): (m00, m10, m01, m11) of the
// perturbation entry index & 0xFF.
void GrDdiModelGetBumpMatrices(unsigned modelId, unsigned count, const int* indexes, const float** records);
// Per index (-1: left alone): the 4 x 4 of texture entry index & 0xFF, the
// whole matrix when projected[i], else its 2-D form.
void GrDdiModelGetTextureMatrices(unsigned modelId, unsigned count, const int* indexes, const int* projected,
                                  const float** records);
