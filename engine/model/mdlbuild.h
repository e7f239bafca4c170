// Building renderer models: a model's loaded geometry and skeleton become
// the renderer model that draws it, its materials and its effects.
#pragma once

class CModel;

// Builds the model's renderer objects; a model without valid data gets the
// placeholder shape and is not ready.
void ModelBuild(CModel* model);
// Whether the model's data can be built: drawable parts in the geometry
// and at least one sequence in the skeleton.
bool ModelDataIsValid(const CModel* model);
