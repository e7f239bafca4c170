// Expansion of a model file's geometry section (3000 -> 4000).
//
// Not built yet: the section fails with a "not built" line, so a caller
// never keeps a file whose working form lacks it.
#include "engine/model/mdldecomp.h"
#include <windows.h>
#include "base/rtl/log.h"
#include "engine/model/mdldecompint.h"

using namespace MdlDecomp;

// 3000 -> 4000.  The class flags (header word 0x24) are read first, so that
// a failure reports them.
bool MdlExpandGeometry(const ChunkPass& pass, uint32_t* classFlags) {
    *classFlags = 0;
    if (pass.bytes <= 4)
        return true;
    if (pass.bytes < 48)
        return false;
    *classFlags = ReadU32(pass.data + 0x24);
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "MdlBloat: geometry expansion not built");
    return false;
}
