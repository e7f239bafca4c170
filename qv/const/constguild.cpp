// Guild services, emblems and tabard patterns.  The tables are generated
// (constitemdata.cpp).  The emblem and pattern lookups clamp: an index from
// the server past the end gives entry 0.
#include "qv/const/constguild.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {
const unsigned INVALID_EMBLEMS = 2;   // the last two emblems are not offered
}

const uint32_t* ConstGuildGetService(unsigned service, uint32_t* value) {
    if (value)
        *value = 0;
    if (!(service < GUILD_SERVICES)) {
        AssertFail("service < GUILD_SERVICES", __FILE__, __LINE__);
        service = 0;
    }
    return &g_constGuildService[service];
}

const uint32_t* ConstGuildEmblemGetFileId(unsigned emblem) {
    return &g_constGuildEmblem[emblem < GUILD_EMBLEMS ? emblem : 0];
}

unsigned ConstGuildEmblemGetCount() { return GUILD_EMBLEMS; }
unsigned ConstGuildGetValidEmblemCount() { return GUILD_EMBLEMS - INVALID_EMBLEMS; }

const ConstGuildPattern* ConstGuildPatternGetFileIds(unsigned pattern) {
    return &g_constGuildPattern[pattern < GUILD_PATTERNS ? pattern : 0];
}

unsigned ConstGuildPatternGetCount() { return GUILD_PATTERNS; }
unsigned ConstGuildPatternGetVariantCount() { return GUILD_PATTERN_VARIANTS; }

const uint32_t* ConstGuildPatternGetVariantFileId(unsigned variant) {
    return &g_constGuildPatternVariant[variant < GUILD_PATTERN_VARIANTS ? variant : 0];
}
