// Chains of byte-array transforms.
#include "base/services/filterchain.h"

unsigned FilterChainRun(unsigned bytes, const void* data, unsigned firstStage, unsigned endStage,
                        const FilterStageProc* stages, uintptr_t userWord, TArray<uint8_t>* output) {
    // The caller's array and a scratch array take turns as output.
    TArray<uint8_t> scratch(256);
    TArray<uint8_t>* outputs[2] = {output, &scratch};
    const void* input = data;
    unsigned inputBytes = bytes;
    TArray<uint8_t>* last = nullptr;       // holder of the last result
    unsigned turn = 0;
    unsigned stage = firstStage;
    for (; stage < endStage; ++stage) {
        FilterStageProc proc = stages[stage];
        if (!proc)
            break;
        TArray<uint8_t>* out = outputs[turn];
        turn ^= 1;
        out->SetCount(0);
        if (!proc(inputBytes, input, userWord, out))
            break;
        last = out;
        input = out->Ptr();
        inputBytes = out->Count();
    }
    if (last != output) {
        // No stage ran (the input is the result), or the result sits in the
        // scratch array.  After a failing stage the last good result or the
        // input is what the caller gets.
        output->Set(static_cast<const uint8_t*>(input), inputBytes);
    }
    return stage;
}
