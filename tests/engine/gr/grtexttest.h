// Text-model helpers shared by the font tests.
#pragma once
#include <stdint.h>

#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexint.h"

// The ARGB 4444 texels of the sheet under a text model's first page and the
// page rectangle's texel origin, read back from its first vertex; null when
// the model's material has no single 4444 sheet.  materialFlags (may be
// null) receives the material's flags.
inline const uint16_t* PageTexels(GrModel* model, unsigned* pitch, Coord2u* origin,
                                  uint32_t* materialFlags = nullptr) {
    unsigned shaderId = 0, textureSetId = 0, sortOrder = 0;
    uint32_t shaderFlags = 0, flags = 0;
    IGrMaterialGetInfo(model->m_submodel[0].material, &shaderId, &shaderFlags, &textureSetId, &flags, &sortOrder);
    if (materialFlags)
        *materialFlags = flags;
    unsigned count = 0;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(textureSetId, &count, &ids);
    if (count != 1)
        return nullptr;
    auto* data = static_cast<CIGrTexture2dData*>(GrIdLookup(DDI_TYPE_TEXTURE, ids[0]));
    if (!data || !data->m_bits || data->GetFormat() != GR_FORMAT_ARGB_4444)
        return nullptr;
    unsigned vertexCount = 0, fvf = 0;
    const void* vertices = nullptr;
    IGrGeosetGetVertexData(model->m_submodel[0].geosetId, &vertexCount, &vertices, &fvf);
    const float* v = static_cast<const float*>(vertices);
    *origin = {(unsigned)(v[3] * 256.0f), (unsigned)(v[4] * 256.0f)};
    *pitch = data->m_dims.x;
    return static_cast<const uint16_t*>(data->m_bits[0]);
}
