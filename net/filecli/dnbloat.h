// Download manager, expansion of downloaded files by file type.  The file
// client's archive layer (net/filecli/fcarchive) asks for a file's expansion
// flags and then has the file expanded before it writes it.
//
// The type comes from the data's first bytes: textures ("ZTEX") expand
// through the renderer, terrain textures ("ZTTX") and map files through the
// map core, model files through the model system, which writes their
// working forms into the archive itself; everything else is written as it
// came.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

enum : unsigned {
    DNBLOAT_FLAG_CLIENT_CONTEXT = 0x1,   // must run in the client context
    DNBLOAT_FLAG_HEAVY = 0x2,            // waits while the archive layer paces
};

// File types of the expansion.
enum : unsigned {
    DNBLOAT_TYPE_NONE = 0,
    DNBLOAT_TYPE_TEXTURE = 1,            // "ZTEX"
    DNBLOAT_TYPE_SERVER_MAP = 2,         // chunk container of type 1
    DNBLOAT_TYPE_MAP = 3,                // chunk container of type 3
    DNBLOAT_TYPE_MODEL = 4,              // chunk container of type 2
    DNBLOAT_TYPE_MODEL_UI = 5,           // chunk container of type 5
    DNBLOAT_TYPE_TERRAIN_TEXTURE = 6,    // "ZTTX"
    DNBLOAT_TYPE_PLAIN_CONTAINER = 7,    // chunk container of type 8
};

// State of an expansion that works in slices (null: none in progress).
struct DnBloatState;

unsigned DnBloatGetType(unsigned size, const void* data);
unsigned DnBloatGetFlags(unsigned size, const void* data);
// Expands the file; newData receives the expanded form (left empty when the
// data is written as it is).  state: null, or the expansion's state, which
// stays set while the expansion goes on.  error: the expansion failed and
// the file must be fetched again.
void DnBloatFile(unsigned fileId, unsigned size, const void* data, bool* error, TArray<uint8_t>* newData,
                 DnBloatState** state);
