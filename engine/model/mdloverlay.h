// Effect overlay models: a model's collision, path and light data, normals,
// vertex groups or size spheres drawn over it (m_grEffectModel).
#pragma once
#include <stdint.h>

class CModel;
struct ModelGeometry;

// Closes the model's overlay and builds the one of the given type (kept by
// the model and built again with it); false for type 0 and types above 10,
// which have none.
bool MdlTexSetEffectModel(CModel* model, unsigned type);
// Builds the overlay of the given type for the model; false when there is
// none (m_grEffectModel must be null).
bool MdlTexBuildEffectModel(CModel* model, unsigned type);
// After a build: when the model has an overlay type, the overlay is closed
// and built again for that type.
void MdlTexRebuildEffectModel(CModel* model);
// Closes the overlay geometry kept with the file's geometry (plane, path,
// normal-line and group-colour geosets).
void MdlTexReleaseOverlay(ModelGeometry* geom);
// The colour of a vertex group in the group overlay by the number of
// matrices it blends: 1 white, 2 red, 3 green, 4 blue, 5 white again and 0
// blue.
uint32_t MdlTexGroupColor(uint32_t value);
