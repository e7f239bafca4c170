// Chains of byte-array transforms: each stage reads the previous stage's
// output and fills a new array.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

// A stage: reads bytes of data, appends its result to out (empty on entry);
// false stops the chain.
typedef bool (*FilterStageProc)(unsigned bytes, const void* data, uintptr_t userWord, TArray<uint8_t>* out);

// Runs stages [firstStage, endStage) of the table over the data and leaves
// the last result in *output (the input itself when no stage ran).  Returns
// the index of the stage where it stopped: endStage when all ran, else the
// null or failing stage.
unsigned FilterChainRun(unsigned bytes, const void* data, unsigned firstStage, unsigned endStage,
                        const FilterStageProc* stages, uintptr_t userWord, TArray<uint8_t>* output);
