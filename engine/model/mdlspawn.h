// Animation-driven effects: models spawned by a skeleton's spawn events.
#pragma once

class CModel;

// Spawns the model file of spawn event eventIndex of the model's skeleton
// and links it to the model at the attachment point of its file key;
// permanent links without the transient flag.
void MdlSpawnModel(CModel* model, unsigned eventIndex, bool permanent);
