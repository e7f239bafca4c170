// Building renderer models: a model's loaded geometry and skeleton become
// the renderer model that draws it, its materials and its effects.
#pragma once
#include <stdint.h>

class CModel;
struct ModelGeometry;
struct ModelSkeleton;
struct ModelCloud;
struct HGrCloth__;
typedef HGrCloth__* HGrCloth;
struct HGrLightning__;
typedef HGrLightning__* HGrLightning;
struct HGrStreak__;
typedef HGrStreak__* HGrStreak;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

// Builds the model's renderer objects (m_grModel must be null); a model
// without valid data, or whose data the renderer refuses, gets the
// placeholder shape and is not ready.
void ModelBuild(CModel* model);
// Whether the model's data can be built: drawable parts in the geometry
// and at least one sequence in the skeleton.
bool ModelDataIsValid(const CModel* model);

// The geometry's renderer geosets of the three detail levels, made once;
// false when the renderer refuses one (nothing kept).
bool ModelBuildGeosets(ModelGeometry* geom);
// Closes what the builds made for the geometry (called when it is cleared).
void ModelBuildReleaseGeometry(ModelGeometry* geom);
// The model's effect objects of each kind, stored in the model and
// returned; null when the geometry has none or its data is refused.
ModelCloud* ModelBuildClouds(CModel* model);
HGrCloth* ModelBuildCloths(CModel* model);
HGrLightning* ModelBuildLightnings(CModel* model);
HGrStreak* ModelBuildStreaks(CModel* model);

// A composite model's geometry: the named files combined over its
// skeleton, then built; classFlags (may be null) receives one value per file.
void ModelSetGeometry(CModel* model, unsigned count, const wchar_t* const* names, uint32_t* classFlags);
// Loads the named files' geometries and combines them into the target when
// every part has drawable data; otherwise the target stays empty.
void ModelCombineFiles(ModelSkeleton* skel, ModelGeometry* target, unsigned count, const wchar_t* const* names,
                       const HGrTexture* blitTexs, uint32_t* classFlags);
