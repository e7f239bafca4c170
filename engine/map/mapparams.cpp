// Map header and Map Parameters (see mapparams.h).
#include "engine/map/mapparams.h"

#include <math.h>
#include <string.h>

#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/str.h"
#include "engine/model/mdltex.h"

// Checks and writes the map header, and fills a MapParams either from a stored record or for an
// empty map. Numbers are put together from single bytes, low byte first, so the data need no
// alignment. MapParamsLoad works on a local copy and hands it over after the last check, so a
// refused record leaves the caller's parameters alone. Loading and creating may also switch the
// model material variant, which lies outside the MapParams.
const wchar_t MAP_PARAMS_BLOAT_NAME[] = L"QVMP";

namespace {

uint32_t ParamsReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

float ReadF32(const uint8_t* p) {
    uint32_t u = ParamsReadU32(p);
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// A side of whole chunks, 1 to MAP_MAX_CHUNKS of them.
bool ValidSide(float lo, float hi) {
    if (!isfinite(lo) || !isfinite(hi) || !(hi > lo))
        return false;
    float chunks = (hi - lo) / CHUNK_DIMS;
    if (!(chunks >= 1.0f && chunks <= (float)MAP_MAX_CHUNKS))
        return false;
    // The cast drops any fraction, so just whole multiples compare equal: 6144 gives 2 chunks and
    // passes, 7000 also gives 2 and fails.
    return (float)(unsigned)chunks * CHUNK_DIMS == hi - lo;
}

}  // namespace

bool MapHeaderCheck(unsigned bytes, const void* data) {
    if (bytes < MAP_HEADER_BYTES || !data)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (ParamsReadU32(p) != MAP_HEADER_MAGIC)
        return false;
    uint32_t version = ParamsReadU32(p + 4);
    if (version != MAP_HEADER_VERSION) {
        LogMsg(LOG_SEVERITY_WARNING, "Map incorrect header version (found %u, expected %u)", version,
               (unsigned)MAP_HEADER_VERSION);
        return false;
    }
    return true;
}

void MapHeaderWrite(TArray<uint8_t>* bytes) {
    // MAP_HEADER_MAGIC and the version, both low byte first, as MapHeaderCheck reads them.
    const uint8_t head[8] = {0x24, 0x11, 0x87, 0x39, MAP_HEADER_VERSION, 0, 0, 0};
    bytes->Append(head, 8);
}

void MapParamsCreate(MapParams* params, const float dims[2]) {
    unsigned cx = MathRoundToUnsigned(dims[0] / CHUNK_DIMS), cy = MathRoundToUnsigned(dims[1] / CHUNK_DIMS);
    ASSERT_MSG(cx * CHUNK_DIMS == dims[0], "chunkDims.x * CHUNK_DIMS == dims.x");
    ASSERT_MSG(cy * CHUNK_DIMS == dims[1], "chunkDims.y * CHUNK_DIMS == dims.y");
    // Puts the origin on a chunk corner, with the odd chunk on the positive side: 5 chunks run
    // from -6144 to 9216.
    params->rect.x0 = -(float)(cx / 2) * CHUNK_DIMS;
    params->rect.x1 = (float)(cx - cx / 2) * CHUNK_DIMS;
    params->rect.y0 = -(float)(cy / 2) * CHUNK_DIMS;
    params->rect.y1 = (float)(cy - cy / 2) * CHUNK_DIMS;
    // Level 3 comes with the high-content bit, the same pairing that MapParamsLoad makes.
    params->flags = 3u << MAP_CONTENT_SHIFT | MAP_FLAG_CONTENT_HIGH;
    memset(params->layerWords, 0, sizeof(params->layerWords));
    ModelSetMaterialVariant(1);
}

uint32_t MapParamsMask(const wchar_t* name) {
    ASSERT_MSG(name && name[0], "filename[0]");
    // A mask of 0 leaves the identity words as they are stored.
    if (!name || !name[0])
        return 0;
    return (StrHashI(name + 1) << 1) ^ StrHashI(name);
}

bool MapParamsLoad(MapParams* params, const wchar_t* name, unsigned bytes, const void* data) {
    if (bytes < MAP_PARAMS_BYTES || !data)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (ParamsReadU32(p) != MAP_PARAMS_MAGIC || p[4] != MAP_PARAMS_VERSION)
        return false;
    MapParams read;
    read.rect = {ReadF32(p + 5), ReadF32(p + 9), ReadF32(p + 13), ReadF32(p + 17)};
    // The rectangle sizes every layer's grids: only whole chunks, and few
    // enough for the props' partition.
    if (!ValidSide(read.rect.x0, read.rect.x1) || !ValidSide(read.rect.y0, read.rect.y1))
        return false;
    read.flags = ParamsReadU32(p + 21);
    for (unsigned i = 0; i < 4; ++i)
        read.layerWords[i] = ParamsReadU32(p + 25 + 4 * i);
    // A stored level of 0 becomes 1, and this is the one case in which loading changes the
    // material variant.
    if (!(read.flags >> MAP_CONTENT_SHIFT)) {
        read.flags |= 1u << MAP_CONTENT_SHIFT;
        ModelSetMaterialVariant(0);
    }
    if (MapParamsContentLevel(read) >= 3)
        read.flags |= MAP_FLAG_CONTENT_HIGH;
    uint32_t mask = MapParamsMask(name);
    // XOR undoes itself, so the name must be the one used for masking. Another name still loads,
    // but with different words.
    for (uint32_t& word : read.layerWords)
        word ^= mask;
    *params = read;
    return true;
}
