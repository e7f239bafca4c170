// Download manager, expansion of downloaded files by file type.  The file
// client's archive layer (net/filecli/fcarchive) asks for a file's expansion
// flags and then has the file expanded before it writes it.
//
// Only file type 0 (written as it is) is known so far: every file gets the
// flags 0 and is left as it is.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

enum : unsigned {
    DNBLOAT_FLAG_CLIENT_CONTEXT = 0x1,   // must run in the client context
    DNBLOAT_FLAG_HEAVY = 0x2,            // waits while the archive layer paces
};

// State of an expansion that works in slices (null: none in progress).
struct DnBloatState;

unsigned DnBloatGetFlags(unsigned size, const void* data);
// Expands the file; newData receives the expanded form (left empty when the
// data is written as it is).  state: null, or the expansion's state, which
// stays set while the expansion goes on.
void DnBloatFile(unsigned fileId, unsigned size, const void* data, bool* error, TArray<uint8_t>* newData,
                 DnBloatState** state);
