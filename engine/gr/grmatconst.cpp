// Named material constants.
#include "engine/gr/grmatconst.h"

#include "base/rtl/log.h"

// The constant registry arrives with the materials; until then no name has
// an index.
unsigned GrMatConstLookup(const char* name, unsigned registerCount) {
    LogMsg(2, "GrMatConstLookup(%s, %u): not built.\n", name ? name : "", registerCount);
    return 0xFFFFFFFFu;
}
