// Animation-driven effects: models spawned by a skeleton's spawn events.
#pragma once

#include <stdint.h>

class CModel;
struct MdlSequence;

// Spawns the model file of spawn event eventIndex of the model's skeleton
// and links it to the model at the attachment point of its file key;
// permanent links without the transient flag.
void MdlSpawnModel(CModel* model, unsigned eventIndex, bool permanent);
// Spawn events of the sequence's lineage skeleton whose time-line time
// lies in [a, b).
void ModelFireSpawnEvents(CModel* model, const MdlSequence* seq, int32_t a, int32_t b);
