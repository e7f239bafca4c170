// Sequences, blending and deformers.
//
// A skeleton holds one animation time line; a sequence is a stretch of it
// with an id (several records may share one id).  So far only the calls the
// interface makes exist, and they find and play nothing.
#pragma once
#include <stdint.h>

#include "engine/model/mdlapi.h"

// ---- playing ----
void ModelPlaySequenceIndex(HModel model, uint32_t seqIndex, uint32_t flags);

// ---- queries ----
// Index of the first record with the id and the number of records sharing
// it (0 when none).
void ModelGetSequenceRange(HModel model, uint32_t id, uint32_t* count, uint32_t* firstIndex);
