// Expansion of a model file's skeleton section (3001 -> 4001).
//
// Not built yet: the section fails with a "not built" line, so a caller
// never keeps a file whose working form lacks it.
#include "engine/model/mdldecomp.h"
#include <windows.h>
#include "base/rtl/log.h"
#include "engine/model/mdldecompint.h"

using namespace MdlDecomp;

// 3001 -> 4001.  The class flags are header word 0x1c.
// The bounding cylinders (header word 0x14 records of 16 bytes after the
// header) go to the collision file whatever becomes of the rest.
bool MdlExpandSkeleton(const ChunkPass& pass, uint32_t* classFlags, TArray<uint8_t>* cylinders) {
    *classFlags = 0;
    if (pass.bytes <= 4)
        return true;
    if (pass.bytes < 44)
        return false;
    *classFlags = ReadU32(pass.data + 0x1c);
    uint64_t cylinderBytes = (uint64_t)ReadU32(pass.data + 0x14) * 16;
    if (cylinderBytes > pass.bytes - 44)
        return false;
    cylinders->Append(pass.data + 44, (unsigned)cylinderBytes);
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "MdlBloat: skeleton expansion not built");
    return false;
}
