// The model clock, update and drawing.
//
// The clock counts units of 10 microseconds.  ModelSystemUpdate adds one
// frame's step to it; every time stored in the model system (fade-in
// starts, impostor and material-set clocks) is a reading of it.  The sum
// is kept unsigned so that it wraps instead of overflowing (a signed count
// would pass its end after about 6 hours of play), and two readings are
// compared only through their signed difference, which stays right across
// the wrap as long as they lie less than 6 hours apart.
//
// ModelDraw works in three stages: the impostor gate (a distant model may
// be drawn as its picture instead), the detail selection (which geometry
// level the distance calls for) and then either the update, when anything
// about the model changed or it is animated, or a plain append of the
// renderer models stored by the last update.  The update advances the
// sequences, fades the model in once its materials are ready, poses the
// skeleton, runs the effects and finally draws the linked models in the
// frames their attachment points left behind.  A render list is owned by
// the caller; a null list advances the model without drawing it, and then
// the changed bit stays so that the next real draw still updates.
#include "engine/model/mdldraw.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/model/intern.h"
#include "engine/model/mdlanim.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlfx.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlseq.h"

namespace {

uint32_t s_modelClock;
int64_t s_purgeSum;             // units since the last purge of unused data
int s_impostorHolds;
int s_fullDetailHolds;

const float LEVEL_METRIC_1 = 250000.0f;
const float LEVEL_METRIC_2 = 1562500.0f;
const uint32_t GEOSET_FLAG_LOD_HIDDEN = 0x1;     // switched off at level 4
const uint32_t CLASS_DRAW_INACTIVE = 0x4;
const uint32_t CLASS_AT_PARENT_POSITION = 0x40;
const uint32_t CLASS_AT_PARENT_PLACEMENT = 0x80;
const uint32_t CLASS_HIDDEN_WITH_CLOUDS = 0xF2;

uint32_t LevelIndex(uint32_t level) {
    return level == 4 ? 2 : level == 2 ? 1 : 0;
}

void SetGroupValue(CModel* m, unsigned first, unsigned count, unsigned value) {
    if (!m->m_grModel)
        return;
    for (unsigned i = 0; i < count; ++i)
        GrModelSetSubmodelValue(m->m_grModel, first + i, value);
}

// The geometry of level `level` goes into the geoset submodels.
void ApplyLevel(CModel* m, uint32_t level) {
    const ModelGeometry* geom = m->m_geom;
    if (m->m_grModel && geom && geom->m_geosetCount) {
        for (unsigned i = 0; i < geom->m_geosetCount; ++i)
            if (geom->m_geosets[i].head.flags & GEOSET_FLAG_LOD_HIDDEN)
                GrModelSetSubmodelValue(m->m_grModel, i, level == 4 ? 0 : 1);
        if (geom->m_grGeosets)
            GrModelAddGeosets(m->m_grModel, geom->m_geosetCount,
                              reinterpret_cast<const void* const*>(geom->m_grGeosets +
                                                                   LevelIndex(level) * geom->m_geosetCount));
    }
    m->m_state |= MODEL_STATE_CHANGED;
    m->m_state2 = (m->m_state2 & ~MODEL_STATE2_LEVEL_MASK) | level;
}

// The model's own renderer models into the list.
void AppendOwn(CModel* m, TArray<HGrModel>* list, unsigned drawFlags) {
    if (drawFlags & MODEL_DRAW_NOT_LISTED)
        return;
    if (m->m_grModel && m->m_alpha != 0)
        list->Add(m->m_grModel);
    if (m->m_grEffectModel)
        list->Add(m->m_grEffectModel);
}

// A model as it stands, with the models linked at its switched-on points.
void AppendTree(CModel* m, TArray<HGrModel>* list, unsigned drawFlags) {
    AppendOwn(m, list, drawFlags);
    if (!(m->m_state & MODEL_STATE_READY) || !m->m_linkedChildCount || !m->m_attach || !m->m_skel)
        return;
    for (unsigned i = 0; i < m->m_skel->m_attachmentCount; ++i) {
        const ModelAttachState& a = m->m_attach[i];
        if (!a.on || !a.children)
            continue;
        for (CModel* child : *a.children)
            AppendTree(child, list, drawFlags);
    }
}

uint32_t Update(CModel* m, int32_t step, TArray<HGrModel>* list, unsigned drawFlags);

// The linked models, each in the frame its attachment point was left in.
void UpdateChildren(CModel* m, int32_t step, TArray<HGrModel>* list, unsigned drawFlags) {
    const ModelSkeleton* skel = m->m_skel;
    if (!m->m_linkedChildCount || !m->m_attach || !skel)
        return;
    for (unsigned i = 0; i < skel->m_attachmentCount; ++i) {
        ModelAttachState& a = m->m_attach[i];
        if (!a.children)
            continue;
        for (unsigned j = 0; j < a.children->Count();) {
            CModel* child = (*a.children)[j];
            uint32_t classFlags = child->m_skel ? child->m_skel->m_classFlags : 0;
            bool shown = a.on || (child->m_state & MODEL_STATE_DRAW_INACTIVE) || (classFlags & CLASS_DRAW_INACTIVE);
            if (!shown || (child->m_state & MODEL_STATE_WORLD_ATTACHED)) {
                ++j;
                continue;
            }
            unsigned childFlags = drawFlags;
            if ((drawFlags & MODEL_DRAW_HIDE_CLOUDS) && (classFlags & CLASS_HIDDEN_WITH_CLOUDS))
                childFlags |= MODEL_DRAW_NOT_LISTED;
            if (child->m_grModel)
                GrModelSetWorldToCombined(child->m_grModel, 0);
            if (child->m_scale != 1.0f)
                GrTransformScaleUniform(GR_TRANSFORM_WORLD, child->m_scale);
            child->m_position = m->m_position;
            if (classFlags & (CLASS_AT_PARENT_POSITION | CLASS_AT_PARENT_PLACEMENT)) {
                GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
                if (classFlags & CLASS_AT_PARENT_POSITION) {
                    GrTransformTranslate(GR_TRANSFORM_WORLD, &m->m_position);
                } else {
                    float rows[3][4];
                    MdlPlaceRows(&m->m_position, &m->m_forward, &m->m_up, rows);
                    GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
                }
                if (child->m_grModel)
                    GrModelStoreWorldTransform(child->m_grModel, 0);
            }
            childFlags = MdlSelectDetail(child, childFlags);
            unsigned before = list ? list->Count() : 0;
            uint32_t state = Update(child, step, list, childFlags);
            if ((child->m_state & MODEL_STATE_TRANSIENT) && !(state & MODEL_STATE_CHANGED)) {
                // Finished.  Whatever it appended goes again before the
                // unlink may destroy it.
                if (list && list->Count() != before) {
                    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                                "ModelDraw: a finished transient model was listed");
                    list->Truncate(before);
                }
                MdlUnlinkAt(m, i, j);
                continue;
            }
            if (state & MODEL_STATE_UPDATE_MASK)
                m->m_state |= MODEL_STATE_CHANGED;
            ++j;
        }
    }
}

uint32_t Update(CModel* m, int32_t step, TArray<HGrModel>* list, unsigned drawFlags) {
    if (m->m_state & MODEL_STATE_SOUNDS_PLAYING)
        MdlFxUpdateSounds(m);
    if (!(m->m_state & MODEL_STATE_READY) || !(m->m_state & (MODEL_STATE_CHANGED | MODEL_STATE_ANIMATED))) {
        if (list) {
            if (m->m_grModel)
                GrModelStoreWorldTransform(m->m_grModel, 0);
            AppendOwn(m, list, drawFlags);
        }
        return m->m_state;
    }
    if (list)
        m->m_state &= ~MODEL_STATE_CHANGED;
    float weight = ModelSeqAdvance(m, step);

    if ((m->m_state & MODEL_STATE_TRANSIENT) && !(m->m_state & MODEL_STATE_CHANGED)) {
        if (MdlStopEmitters(m, true) == 0.0f)
            return m->m_state;
        m->m_state |= MODEL_STATE_CHANGED;
    }
    if (!list)
        return m->m_state;

    // Materials: a model drawn before its textures arrived fades in once
    // they are there.
    if (!(m->m_state2 & MODEL_STATE2_MTLS_READY)) {
        if (MdlMtlsReady(m)) {
            m->m_state2 |= MODEL_STATE2_MTLS_READY;
            m->m_fadeInStart = (int32_t)s_modelClock;
        } else {
            m->m_state2 |= MODEL_STATE2_FADE_PENDING;
        }
        m->m_state |= MODEL_CREATE_LOAD_MATERIALS_NOW;
    }
    if (m->m_fadeInStart && (m->m_state2 & MODEL_STATE2_FADE_PENDING)) {
        float t = (float)m->m_targetOpacity / 255.0f;
        int32_t since = ModelClockDiff(s_modelClock, (uint32_t)m->m_fadeInStart);
        if (since < 0)
            since = 0;
        if (since < (int32_t)MODEL_FADE_IN_UNITS)
            t = t * (float)since / (float)MODEL_FADE_IN_UNITS;
        else
            m->m_state2 &= ~MODEL_STATE2_FADE_PENDING;
        MdlSetFade(m, (uint32_t)(t * 255.0f), MODEL_FADE_ALPHA);
    } else if (m->m_alpha != m->m_targetOpacity && (!m->m_impostor || ImpostorGetTransition(m->m_impostor) == -1)) {
        MdlSetFade(m, m->m_targetOpacity, MODEL_FADE_ALPHA);
    }

    if (m->m_state2 & MODEL_STATE2_MTLS_READY)
        AppendOwn(m, list, drawFlags);

    // A model whose sequences cannot be posed from keeps its stored
    // matrices and does not count as posed.
    if (ModelPose(m, weight, s_modelClock))
        m->m_state |= MODEL_STATE_POSED;

    MdlFxSubmodelColors(m);
    MdlFxMaterialConstants(m);
    MdlFxVisibility(m);
    if (MdlFxClouds(m, step))
        m->m_state |= MODEL_STATE_CLOUDS_ACTIVE;
    else
        m->m_state &= ~MODEL_STATE_CLOUDS_ACTIVE;
    MdlFxCloth(m, step, !(drawFlags & MODEL_DRAW_NO_DETAIL));
    MdlFxLightning(m, step);
    MdlFxStreaks(m, step);
    MdlFxLightAnims(m);

    UpdateChildren(m, step, list, drawFlags);
    return m->m_state;
}

}  // namespace

int32_t ModelSecondsToUnits(float seconds) {
    float units = seconds * (float)MODEL_CLOCK_UNITS_PER_SECOND;
    if (!(units > -2147483648.0f))
        return units != units ? 0 : INT32_MIN;
    if (!(units < 2147483648.0f))
        return INT32_MAX;
    return (int32_t)units;
}

uint32_t ModelGetClock() {
    return s_modelClock;
}

void ModelSystemUpdate(float seconds) {
    ImpostorUpdate(s_modelClock);
    int32_t step = ModelSecondsToUnits(seconds);
    s_modelClock += (uint32_t)step;
    ModelPreloadUpdate();
    s_purgeSum += step;
    if (s_purgeSum >= MODEL_PURGE_UNITS) {
        s_purgeSum = 0;
        ModelDataPurge();
    }
    MdlMtlsPurge(step);
}

unsigned MdlSelectDetail(CModel* m, unsigned drawFlags) {
    if (!(m->m_state & MODEL_STATE_READY) || !m->m_skel)
        return drawFlags;
    if (!(drawFlags & MODEL_DRAW_NO_DETAIL)) {
        const ModelView& view = s_modelView[s_modelView.Count() - 1];
        float dx = m->m_position.x - view.eye.x, dy = m->m_position.y - view.eye.y,
              dz = m->m_position.z - view.eye.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        const float* cyl = m->m_skel->boundingCylinders[0];
        float size = fmaxf(cyl[1] - cyl[2], 2.0f * cyl[0]);
        float metric = d2 * (72.0f / size);
        uint32_t level = metric < LEVEL_METRIC_1 ? 1 : metric < LEVEL_METRIC_2 ? 2 : 4;
        if (s_fullDetailHolds || (m->m_state & MODEL_CREATE_FULL_DETAIL))
            level = 1;
        if (level != (m->m_state2 & MODEL_STATE2_LEVEL_MASK))
            ApplyLevel(m, level);
    }
    if (m->m_state & MODEL_STATE_EMITTERS_STOPPING)
        drawFlags |= MODEL_DRAW_HIDE_GEOSETS;

    const ModelGeometry* geom = m->m_geom;
    unsigned geosets = geom ? geom->m_geosetCount : 0;
    unsigned clouds = geom && m->m_clouds ? geom->m_sClouds.cloudCount : 0;
    if (drawFlags & MODEL_DRAW_HIDE_CLOUDS) {
        SetGroupValue(m, geosets, clouds, 0);
        m->m_state2 |= MODEL_STATE2_CLOUDS_HIDDEN;
    } else if (m->m_state2 & MODEL_STATE2_CLOUDS_HIDDEN) {
        SetGroupValue(m, geosets, clouds, 1);
        m->m_state2 &= ~MODEL_STATE2_CLOUDS_HIDDEN;
    }
    if (drawFlags & MODEL_DRAW_HIDE_GEOSETS) {
        SetGroupValue(m, 0, geosets, 0);
        m->m_state2 |= MODEL_STATE2_GEOSETS_HIDDEN;
    } else if (m->m_state2 & MODEL_STATE2_GEOSETS_HIDDEN) {
        SetGroupValue(m, 0, geosets, 1);
        m->m_state2 &= ~MODEL_STATE2_GEOSETS_HIDDEN;
    }
    return drawFlags;
}

uint32_t MdlDrawModel(CModel* m, int32_t step, TArray<HGrModel>* list, unsigned drawFlags) {
    if ((m->m_state & MODEL_STATE_IMPOSTOR) && m->m_impostor) {
        if (s_impostorHolds) {
            if (m->m_alpha != m->m_targetOpacity)
                MdlSetFade(m, m->m_targetOpacity, MODEL_FADE_ALPHA);
        } else if (ImpostorDraw(m, list, drawFlags)) {
            return m->m_state;
        }
    }
    drawFlags = MdlSelectDetail(m, drawFlags);
    if (m->m_state & MODEL_STATE_UPDATE_MASK) {
        if (list)
            MdlPlaceLoadMatrix(m, true);
        return Update(m, step, list, drawFlags);
    }
    if (list)
        AppendTree(m, list, drawFlags);
    return m->m_state;
}

void ModelDraw(HModel model, float seconds, TArray<HGrModel>* list, unsigned drawFlags) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    MdlDrawModel(m, ModelSecondsToUnits(seconds), list, drawFlags);
}

void ModelDisableImpostors(bool hold) {
    s_impostorHolds += hold ? 1 : -1;
}

void ModelForceFullDetail(bool hold) {
    s_fullDetailHolds += hold ? 1 : -1;
}

int ModelGetImpostorHolds() {
    return s_impostorHolds;
}

int ModelGetFullDetailHolds() {
    return s_fullDetailHolds;
}
