// Path plane inputs and the plane writer (see pathinput.h).  Not built yet:
// the writer logs that it is not built and fails, so a bloat of the path
// layer fails and the layer is reported corrupt.
#include "engine/map/path/pathinput.h"

#include "engine/map/services/msinterim.h"

bool PathWritePlanes(unsigned, MapBloatState*, uint32_t, unsigned, const MathVec2*, ITerrain*, IProps*, ICollision*,
                     MsProgress*, TArray<uint8_t>*, TArray<uint16_t>*) {
    MS_NOT_BUILT("PathWritePlanes");
    return false;
}
