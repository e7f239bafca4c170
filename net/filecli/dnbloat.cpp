// Download manager, expansion by file type.
//
// A downloaded file is expanded once, before the archive layer writes it:
// the working form goes into newData (textures, terrain textures) or
// straight into the archive (models, which write their own streams; maps).
// An expanded form must begin with the stored bytes, since the stored form
// is what the file servers' CRCs and deltas speak of; one that does not is
// a failed expansion, and the file is fetched again.
//
// Chunk containers the client never downloads (server maps, unknown types)
// are stored as they came, with a log line: they are data from a server,
// and fetching them again would only bring the same bytes.
#include "net/filecli/dnbloat.h"

#include <string.h>

#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/gr/grimage.h"
#include "engine/map/mapdata.h"
#include "engine/model/mdldecomp.h"

namespace {

// The type, and whether the data is a chunk container that the client has
// no use for.
unsigned GetType(unsigned size, const void* data, bool* unexpected) {
    *unexpected = false;
    if (size <= 3 || !data)
        return DNBLOAT_TYPE_NONE;
    switch (RiffGetType(size, data)) {
        case 0:
            break;
        case 1:
            return DNBLOAT_TYPE_SERVER_MAP;
        case 2:
            return DNBLOAT_TYPE_MODEL;
        case 3:
            return DNBLOAT_TYPE_MAP;
        case 5:
            return DNBLOAT_TYPE_MODEL_UI;
        case 8:
            return DNBLOAT_TYPE_PLAIN_CONTAINER;
        default:
            *unexpected = true;
            return DNBLOAT_TYPE_NONE;
    }
    if (!memcmp(data, "ZTEX", 4))
        return DNBLOAT_TYPE_TEXTURE;
    if (!memcmp(data, "ZTTX", 4))
        return DNBLOAT_TYPE_TERRAIN_TEXTURE;
    return DNBLOAT_TYPE_NONE;
}

}  // namespace

unsigned DnBloatGetType(unsigned size, const void* data) {
    bool unexpected;
    return GetType(size, data, &unexpected);
}

unsigned DnBloatGetFlags(unsigned size, const void* data) {
    return DnBloatGetType(size, data) == DNBLOAT_TYPE_MAP ? DNBLOAT_FLAG_CLIENT_CONTEXT | DNBLOAT_FLAG_HEAVY : 0;
}

void DnBloatFile(unsigned fileId, unsigned size, const void* data, bool* error, TArray<uint8_t>* newData,
                 DnBloatState** state) {
    *error = false;
    newData->Clear();
    bool unexpected;
    unsigned type = GetType(size, data, &unexpected);
    bool ok = true;
    switch (type) {
        case DNBLOAT_TYPE_NONE:
            if (unexpected)
                LogMsg(LOG_SEVERITY_WARNING, "DnBloat: file %#x: invalid riff type %u, stored unexpanded", fileId,
                       RiffGetType(size, data));
            return;
        case DNBLOAT_TYPE_PLAIN_CONTAINER:
            return;
        case DNBLOAT_TYPE_SERVER_MAP:
            LogMsg(LOG_SEVERITY_WARNING, "DnBloat: file %#x is a server map, stored unexpanded", fileId);
            return;
        case DNBLOAT_TYPE_TEXTURE:
            ok = GrImageIsZtex(size, data, newData, reinterpret_cast<void**>(state)) != 0;
            break;
        case DNBLOAT_TYPE_MAP:
            ok = MapBloatFile(fileId, size, data, nullptr, nullptr, nullptr);
            break;
        case DNBLOAT_TYPE_MODEL:
        case DNBLOAT_TYPE_MODEL_UI:
            ok = MdlBloat(fileId, size, data, reinterpret_cast<MdlBloatWork**>(state));
            break;
        case DNBLOAT_TYPE_TERRAIN_TEXTURE:
            MapBloatTerrainTexture(size, data, newData);
            break;
    }
    if (state && *state)
        return;                       // more slices to come
    if (!ok) {
        LogMsg(LOG_SEVERITY_WARNING, "DnBloat: file %#x type %u could not be expanded", fileId, type);
        *error = true;
        return;
    }
    unsigned count = newData->Count();
    if (count && (count < size || memcmp(newData->Ptr(), data, size))) {
        LogMsg(LOG_SEVERITY_WARNING, "Bloating mismatch %#x type %u", fileId, type);
        newData->Clear();
        *error = true;
    }
}
