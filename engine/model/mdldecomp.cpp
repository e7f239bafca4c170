// Model file expansion.
//
// The model system is not built yet: no working forms are written, and a
// downloaded model file stays in its stored form, which the model loader
// expands the first time it opens the file.  So this succeeds with nothing
// to do; it writes nothing and keeps no work between calls.
#include "engine/model/mdldecomp.h"

bool MdlBloat(unsigned, unsigned, const void*, MdlBloatWork** work) {
    if (work)
        *work = nullptr;
    return true;
}
