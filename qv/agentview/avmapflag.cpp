// Map flags: the ghosts by flag number.
//
// The array holds ghost pointers indexed by flag number and grows,
// zero-filled, to the highest flag planted.  A flag's ghost never ends by
// itself; it goes when the flag is set again or cleared.  Should the ghost
// module end one all the same (AvGhostEnd), the end procedure empties its
// entry: the array is indexed by flag number, so closing the gap would hand
// the later flags' ghosts to the wrong numbers and a FlagClear of one of
// them would destroy another flag's ghost.
#include "qv/agentview/avmapflag.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avghost.h"

namespace {

const unsigned FLAG_MODEL_FILES[AV_FLAGS] = {254690, 254695, 254696, 254697, 254695, 254695, 254695, 254695};
const float FLAG_ALTITUDE_RADIUS = 1.0f;

TArray<ViewGhost*> s_flagGhostArray;

void FlagEndProc(ViewGhost* ghost) {
    unsigned index = 0;
    const unsigned count = s_flagGhostArray.Count();
    while (index < count && s_flagGhostArray.Ptr()[index] != ghost)
        ++index;
    if (index == count) {
        AssertFail("index != count", __FILE__, __LINE__);
        return;
    }
    s_flagGhostArray.Ptr()[index] = nullptr;
}

void FlagRemove(unsigned flag) {
    if (flag >= s_flagGhostArray.Count())
        return;
    ViewGhost*& ghost = s_flagGhostArray.Ptr()[flag];
    if (ghost) {
        AvGhostDestroy(ghost);
        ghost = nullptr;
    }
}

}  // namespace

unsigned FlagModelFile(unsigned flag) {
    return flag < AV_FLAGS ? FLAG_MODEL_FILES[flag] : 0;
}

void FlagSet(unsigned flag, const MapPoint& point) {
    if (!(flag < AV_FLAGS)) {
        AssertFail("flag < AV_FLAGS", __FILE__, __LINE__);
        return;
    }
    FlagRemove(flag);
    if (!ManagerSelectionEnabled())
        return;
    if (!s_flagGhostArray.GrowToIndex(flag))
        return;
    float altitude = 0.0f;
    MapQueryAltitude(&point, FLAG_ALTITUDE_RADIUS, &altitude, nullptr);
    const MathVec3 position = {point.x, point.y, altitude};
    wchar_t path[16];
    ArchiveFileIdToPath(FLAG_MODEL_FILES[flag], path);
    ViewGhost* ghost = AvGhostCreateFromFile(path, 0, HUGE_VALF, &position, GHOST_FLAG_NO_WAIT);
    s_flagGhostArray.Ptr()[flag] = ghost;
    if (!ghost) {
        AssertFail("s_flagGhostArray[flag]", __FILE__, __LINE__);
        return;
    }
    AvGhostSetEndProc(ghost, FlagEndProc);
}

void FlagClear(unsigned flag) {
    FlagRemove(flag);
}

void FlagShutdown() {
    s_flagGhostArray.Clear();
}

ViewGhost* FlagGetGhost(unsigned flag) {
    return flag < s_flagGhostArray.Count() ? s_flagGhostArray.Ptr()[flag] : nullptr;
}
