// Model controls: the drag model (one renderer model shown in the frame)
// and the 3-D model (a model file rendered live with its own camera and
// light).
#include "engine/controls/ctlmodel.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlseq.h"

// The header's extern declaration gives these constants external linkage; without it a const at
// namespace level would be private to this file.
const float CTL_3D_MODEL_FOV = 0.5235988f;      // 30 degrees
const float CTL_3D_MODEL_FAR = 1000.0f;

namespace {

enum : unsigned {
    DRAG_MODEL_CONTENT = 0x20,
    MODEL_CREATE_FLAGS = 50,            // no impostor, full detail, materials at once
    MODEL_ARRAY_CHUNK = 64,
};

// ---- drag model ----

struct DragModelState {
    // A reference owned by this state, closed on replacement and on destroy; null while no model
    // is shown.
    HGrModel model;
};

// The pointer must not be null, but the handle it points to may be, which clears the picture. The
// handle is duplicated, so the caller keeps and closes its own.
void DragSetModel(unsigned frameId, DragModelState* st, const HGrModel* model) {
    if (st->model)
        HandleClose(st->model);
    st->model = *model ? static_cast<HGrModel>(HandleDuplicate(*model)) : nullptr;
    FrameInvalidate(frameId);
}

// ---- 3-D model ----

uint32_t Rgb(const uint8_t rgb[3]) {
    // Packs the bytes with full alpha: 0x12, 0x34, 0x56 become 0xFF123456.
    return 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
}

// Messages set up the camera, the light and the model in any order, and Render combines them each
// time the frame asks for a custom render. Both a model and a light have to be in place by then.
class Ctl3dModel : public CCtlInstanceBase {
public:
    // The custom render message is asked for here, and Ctl3dModelProc passes it to Render.
    Ctl3dModel() : m_models(MODEL_ARRAY_CHUNK) { FrameRegisterMessage(m_frameId, FRAME_MSG_CUSTOM_RENDER); }
    ~Ctl3dModel() override {
        CloseLight();
        CloseModel();
    }

    // Pointer arguments are read during the call and their values copied, so senders may use stack
    // records. A null param1 is ignored and leaves the old setting.
    void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) override {
        (void)param2;
        switch (hdr->msgId) {
        case CTL_3D_MODEL_MSG_SET_EYE:
            if (param1)
                m_eye = *reinterpret_cast<const MathVec3*>(param1);
            break;
        case CTL_3D_MODEL_MSG_SET_TARGET:
            if (param1)
                m_target = *reinterpret_cast<const MathVec3*>(param1);
            break;
        case CTL_3D_MODEL_MSG_SET_LIGHT:
            if (param1)
                SetLight(*reinterpret_cast<const Ctl3dModelLight*>(param1));
            break;
        case CTL_3D_MODEL_MSG_SET_MODEL:
            // param1 is the address of the name pointer, not the name itself, so a null name still
            // gets as far as SetModel and is reported there.
            if (param1)
                SetModel(*reinterpret_cast<const wchar_t* const*>(param1));
            break;
        case CTL_3D_MODEL_MSG_PLAY_SEQUENCE:
            // Without a model the request is dropped, not kept for a model set later. The pair
            // holds the flags in a and the sequence id in b, the reverse of the order
            // ModelPlaySequence takes them in.
            if (param1 && m_model) {
                const CtlPairArg* pair = reinterpret_cast<const CtlPairArg*>(param1);
                ModelPlaySequence(m_model, (uint32_t)pair->b, (uint32_t)pair->a);
            }
            break;
        default:
            break;
        }
    }

    void Render(const FrameCustomRenderRecord* record) {
        if (!m_model) {
            // A file that gave nothing to draw was logged when it was set.
            if (!m_modelRejected)
                AssertFail("m_model", __FILE__, __LINE__);
            return;
        }
        // A light exists only after SetLight got at least one nonzero intensity, so the owner must
        // send it before the first render.
        if (!m_light) {
            AssertFail("m_light", __FILE__, __LINE__);
            return;
        }
        // The list is refilled for every frame. ModelDraw gets the elapsed time, or 0 when there
        // is no record, and collects the renderer models to draw.
        m_models.Truncate(0);
        ModelDraw(m_model, record ? record->dt : 0.0f, &m_models, 0);
        // Both transforms are saved here and popped at the end. The early returns all lie above
        // this point, so pushes and pops stay paired; a return added further down would have to
        // pop them too.
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        // Up is negative z, so points with a smaller z appear higher in the picture.
        const MathVec3 up = {0.0f, 0.0f, -1.0f};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &m_eye, &m_target, &up);
        FrameSetCamera(m_frameId, CTL_3D_MODEL_FOV, CTL_3D_MODEL_FAR, 0);
        if (m_models.Count()) {
            GrModelBindTransforms(m_models.Count(), m_models.Ptr());
            GrModelBindLightZone(m_models.Count(), m_models.Ptr(), m_zone);
        }
        // Just the depth is cleared, so what was drawn earlier cannot hide the model while its
        // colours stay as background.
        GrDeviceClear(nullptr, DDI_CLEAR_DEPTH, nullptr);
        // The light is on just for this draw and is switched off again below, so it does not reach
        // other scenes.
        GrLightEnable(m_light);
        // The current fog is put aside, replaced by a fog with zero colour and distances for this
        // draw, and brought back by the pop.
        GrDevicePushFog(nullptr);
        const unsigned noColor = 0;
        GrDeviceSetFog(nullptr, &noColor, 0.0f, 0.0f);
        GrDeviceSetHaze(nullptr, 0.0f, 0.0f);
        if (m_models.Count())
            GrDeviceRenderModels(nullptr, m_models.Count(), m_models.Ptr(), 0);
        GrLightDisable(m_light);
        GrDevicePopFog(nullptr);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }

private:
    // Also runs when nothing has been made yet, so null handles reach HandleCloseSafe. The light
    // goes before the zone it was created in, and the members are nulled so that Render sees there
    // is none.
    void CloseLight() {
        HandleCloseSafe(m_light);
        m_light = nullptr;
        HandleCloseSafe(m_zone);
        m_zone = nullptr;
    }
    // The list was filled from this model, so it is emptied before the model is closed.
    void CloseModel() {
        m_models.Clear();
        HandleCloseSafe(m_model);
        m_model = nullptr;
    }

    void SetLight(const Ctl3dModelLight& rec) {
        CloseLight();
        // The old light is already gone here, so sending two zero intensities is the way to remove
        // it.
        if (rec.lightIntensity == 0.0f && rec.zoneIntensity == 0.0f)
            return;
        m_zone = GrLightZoneCreate(1);
        if (!m_zone)
            return;
        const uint32_t zoneColor = Rgb(rec.zoneColor), lightColor = Rgb(rec.lightColor);
        // The zone's colour and intensity go in at creation; the directional light's own values
        // follow through GrLightSetColor.
        m_light = GrLightCreateInZone(m_zone, GR_LIGHT_DIRECTIONAL, &zoneColor, rec.zoneIntensity);
        if (!m_light)
            return;
        GrLightSetDirection(m_light, &rec.direction, 0);
        GrLightSetColor(m_light, &lightColor, rec.lightIntensity);
        // The light rests disabled; Render enables it around its own draw.
        GrLightDisable(m_light);
    }

    // The old model is closed first, so after any failure the control has no model rather than the
    // previous one.
    void SetModel(const wchar_t* fileName) {
        CloseModel();
        // Reset for each new name, so that the flag speaks of the latest file alone.
        m_modelRejected = false;
        if (!fileName) {
            AssertFail("fileName", __FILE__, __LINE__);
            return;
        }
        const MathVec3 origin = {0.0f, 0.0f, 0.0f};
        HModel model = ModelCreate(fileName, &origin, MODEL_CREATE_FLAGS, nullptr);
        if (!model) {
            LogMsg(LOG_SEVERITY_WARNING, "Ctl3dModel %u: cannot create a model of %S", m_frameId, fileName);
            m_modelRejected = true;
            return;
        }
        if (!ModelIsReady(model)) {
            // A file that is missing, damaged or without geometry gives only
            // the model system's stand-in shape: the control shows nothing.
            LogMsg(LOG_SEVERITY_WARNING, "Ctl3dModel %u: model %S has no model of its own to draw", m_frameId,
                   fileName);
            // The new handle is not yet in m_model, so each failing exit has to close it here
            // itself.
            HandleClose(model);
            m_modelRejected = true;
            return;
        }
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        // A trial draw with no time passing shows whether the file yields any renderer model,
        // before the control accepts it.
        ModelDraw(model, 0.0f, &m_models, 0);
        if (!m_models.Count()) {
            // Model files are data: one with nothing to draw shows nothing.
            LogMsg(LOG_SEVERITY_WARNING, "Ctl3dModel %u: model %S has nothing to draw", m_frameId, fileName);
            HandleClose(model);
            m_modelRejected = true;
            return;
        }
        GrModelStoreWorldTransform(m_models[0], 0);
        // Stored last, after all checks, so Render never meets a model that was turned down.
        m_model = model;
    }

    // Eye and target both start at the origin, which gives no viewing direction; the owner has to
    // set them apart before the first render.
    MathVec3 m_eye = {0, 0, 0};
    MathVec3 m_target = {0, 0, 0};
    HGrLight m_light = nullptr;
    HGrLightZone m_zone = nullptr;
    HModel m_model = nullptr;
    TArray<HGrModel> m_models;
    // Tells a file that was turned down, where Render stays quiet, from a model that was never
    // set, where Render asserts.
    bool m_modelRejected = false;
};

}  // namespace

int CtlDragModelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    // The state hangs on the frame's param slot and is null before create and after destroy, so
    // the cases below test it. Every message also goes on to FrameDefProc.
    DragModelState* st = hdr->param ? static_cast<DragModelState*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            break;
        st = new DragModelState{nullptr};
        *hdr->param = st;
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        // param1 points to the create parameter, which is itself a pointer to a handle, hence the
        // two levels. Either may be null, and the control then starts empty.
        const HGrModel* model = param1 ? *reinterpret_cast<const HGrModel* const*>(param1) : nullptr;
        if (model)
            DragSetModel(frameId, st, model);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (st) {
            if (st->model)
                HandleClose(st->model);
            delete st;
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        // Adds the model just when the requested layers include this control's content; otherwise
        // the frame gets nothing from here.
        if (st && st->model && rec && (rec->layerMask & DRAG_MODEL_CONTENT))
            FrameSetContentModels(frameId, 1, &st->model, CTL_DRAG_MODEL_LAYER);
        break;
    }
    case CTL_DRAG_MODEL_MSG_SET_MODEL:
        if (!param1) {
            AssertFail("prop", __FILE__, __LINE__);
            break;
        }
        if (st)
            DragSetModel(frameId, st, reinterpret_cast<const HGrModel*>(param1));
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// To clear the picture, pass the address of a null handle; a null pointer is refused with an
// assertion.
void CtlDragModelSetModel(unsigned frameId, const HGrModel* model) {
    FrameSendMessage(frameId, CTL_DRAG_MODEL_MSG_SET_MODEL, reinterpret_cast<uintptr_t>(model), 0);
}

int Ctl3dModelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Rendering is taken out before the general dispatch because it needs the instance itself.
    // Without one the message falls through to CtlInstance.
    if (hdr->msgId == FRAME_MSG_CUSTOM_RENDER && hdr->param && *hdr->param) {
        CtlInstanceGet<Ctl3dModel>(hdr)->Render(reinterpret_cast<const FrameCustomRenderRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    }
    return CtlInstance<Ctl3dModel>(hdr, param1, param2);
}

void Ctl3dModelSetEye(unsigned frameId, const MathVec3* eye) {
    FrameSendMessage(frameId, CTL_3D_MODEL_MSG_SET_EYE, reinterpret_cast<uintptr_t>(eye), 0);
}

void Ctl3dModelSetTarget(unsigned frameId, const MathVec3* target) {
    FrameSendMessage(frameId, CTL_3D_MODEL_MSG_SET_TARGET, reinterpret_cast<uintptr_t>(target), 0);
}

// Mind the argument order: the light's intensity stands between the two colours and the zone's
// comes last. The top byte of a colour is dropped: 0x80FF4020 travels as FF, 40, 20 and Rgb makes
// it 0xFFFF4020.
void Ctl3dModelSetLight(unsigned frameId, const MathVec3* direction, uint32_t zoneColor, float lightIntensity,
                        uint32_t lightColor, float zoneIntensity) {
    Ctl3dModelLight rec = {};
    rec.lightColor[0] = (uint8_t)(lightColor >> 16);
    rec.lightColor[1] = (uint8_t)(lightColor >> 8);
    rec.lightColor[2] = (uint8_t)lightColor;
    rec.lightIntensity = lightIntensity;
    // Without a direction the light gets the vector (0, 0, -1).
    rec.direction = direction ? *direction : MathVec3{0.0f, 0.0f, -1.0f};
    rec.zoneColor[0] = (uint8_t)(zoneColor >> 16);
    rec.zoneColor[1] = (uint8_t)(zoneColor >> 8);
    rec.zoneColor[2] = (uint8_t)zoneColor;
    rec.zoneIntensity = zoneIntensity;
    FrameSendMessage(frameId, CTL_3D_MODEL_MSG_SET_LIGHT, reinterpret_cast<uintptr_t>(&rec), 0);
}

void Ctl3dModelSetModel(unsigned frameId, const wchar_t* fileName) {
    // Goes through the helper for message 73, whose receiver expects a pointer to the name
    // pointer.
    CtlSendArgs73(frameId, reinterpret_cast<uintptr_t>(fileName));
}

void Ctl3dModelPlaySequence(unsigned frameId, uint32_t sequenceId, uint32_t flags) {
    // The helper takes the flags first, so the two arguments change places here to match what
    // OnMessage reads.
    CtlSetPair74(frameId, flags, sequenceId);
}
