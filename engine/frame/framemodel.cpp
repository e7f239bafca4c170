// Frame art models.
#include "engine/frame/framemodel.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"

HGrModel FrameModelQuad(const FrameRectF* rect, const float texPos[2], const float texEnd[2], HGrMaterial material) {
    float vertices[4][5] = {
        {rect->x0, rect->y0, 0.0f, texPos[0], texEnd[1]},   // bottom-left
        {rect->x1, rect->y0, 0.0f, texEnd[0], texEnd[1]},   // bottom-right
        {rect->x0, rect->y1, 0.0f, texPos[0], texPos[1]},   // top-left
        {rect->x1, rect->y1, 0.0f, texEnd[0], texPos[1]},   // top-right
    };
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, indices, 0);
    HGrModel model = nullptr;
    if (geoset) {
        const void* geometry = geoset;
        model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
    }
    if (!model) {
        AssertFail("model", __FILE__, __LINE__);
        return nullptr;
    }
    GrModelSetUserValue(model, FRAME_MODEL_TAG);
    GrModelSetFlags(model, FRAME_MODEL_FLAGS);
    return model;
}
