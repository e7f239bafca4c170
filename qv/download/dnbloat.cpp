// Download manager, expansion by file type: so far every file is of type 0
// and is written as it came.
#include "qv/download/dnbloat.h"

unsigned DnBloatGetFlags(unsigned, const void*) { return 0; }

void DnBloatFile(unsigned, unsigned, const void*, bool* error, TArray<uint8_t>* newData, DnBloatState**) {
    *error = false;
    newData->Clear();
}
