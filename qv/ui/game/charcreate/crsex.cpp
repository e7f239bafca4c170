// The sex page of character creation (see crsex.h).
//
// Two cards, one per sex, each showing the character of the current
// chapter and profession in that sex.  With render targets the page keeps
// two preview models and draws each into its card's target every frame
// (made again after a device reset); without them the cards show still
// pictures.  Choosing a card sets the sex; a double choice moves on.
#include "qv/ui/game/charcreate/crsex.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framefont.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlplace.h"
#include "engine/text/text.h"
#include "qv/ui/char/uicharmodelview.h"
#include "qv/ui/game/charcreate/crcard.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/uicardselect.h"
#include "qv/ui/uicharmodel.h"
#include "qv/ui/uictl.h"

namespace {

// CR_SEX_CHILD_CARDS is the id the card list is created under; RefreshModels, Render and
// OnChildNotify find or recognise the list by the same id.
enum : unsigned {
    CR_SEX_CHILD_CARDS = 0,
    CR_SEX_CARDS_STYLES = 128,
    CR_SEX_CAPS_RENDER_TARGET = 0x80000,   // device metric 19, bit 19
    CR_SEX_TARGET_SIZE = 256,
    CR_SEX_TARGET_MATERIAL_FLAGS = 384,
    CR_SEX_NOTIFY_NEXT = 6,
    CR_SEX_STILL_TEXTURE = 164400,         // the picture without render targets
};

// Indexed by sex, which is also the card index: sex 0 gets text 421 and sex 1 gets text 420.
const unsigned s_crSexCaption[CHAR_CREATE_SEXES] = {421, 420};
const float CR_SEX_FAR = 1000.0f;
const float CR_SEX_FOV = 0.35f;
const float CR_SEX_EYE_DISTANCE = 160.0f;
const float CR_SEX_AIM_SHARE = 0.75f;       // aimed at three quarters of the model's height

// The caller owns the returned material and keeps its own handle on the texture; ReleaseTargets
// closes both.
HGrMaterial CrSexTargetMaterial(HGrTexture texture) {
    const unsigned op = 0;
    const uint32_t flags = 0;
    return GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, CR_SEX_TARGET_MATERIAL_FLAGS, 0);
}

class CCrSex : public CUiCtl {
public:
    // Closes the targets, drops the page's reference on each model, then gives the light back if
    // OnCreate got far enough to take it.
    ~CCrSex();
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnRender(uintptr_t) override { Render(); }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    bool MakeTargets();
    void ReleaseTargets();
    void RefreshModels();
    void Render();
    void RenderModel(unsigned sex);

    // Not owned. Stays null when OnCreate gets no parameter, so later handlers test it before use.
    CharCreateContext* m_context = nullptr;
    // Each entry holds one reference, taken with AddRef in RefreshModels and dropped in the
    // destructor.
    UiCharModel* m_models[CHAR_CREATE_SEXES] = {};
    // Both made or both null: MakeTargets leaves no half set, and Render tests entry 0 for the
    // pair.
    HGrTexture m_targets[CHAR_CREATE_SEXES] = {};
    HGrMaterial m_materials[CHAR_CREATE_SEXES] = {};
    // The device's reset count when the present targets were made; a different count in Render
    // means they must be made again.
    unsigned m_resetCount = 0;
    // Pairs the light's acquire with its release; a page whose OnCreate stopped early must not
    // release it.
    bool m_lightHeld = false;
    // Scratch list for RenderModel, emptied before and after each use so that one sex's models
    // never reach the other's target.
    TArray<HGrModel> m_drawn{64};
};

CCrSex::~CCrSex() {
    ReleaseTargets();
    for (UiCharModel*& model : m_models) {
        if (model)
            model->Release();
        model = nullptr;
    }
    if (m_lightHeld)
        UiCharModelLightRelease();
}

// All or nothing: any failed step closes whatever was made so far and returns false. It overwrites
// the handles without closing them, so existing targets have to go through ReleaseTargets first,
// as Render does.
bool CCrSex::MakeTargets() {
    // A device that fails the flush counts as failed at once, and the loop below is skipped.
    bool failed = !GrDeviceFlush(nullptr);
    for (unsigned i = 0; i < CHAR_CREATE_SEXES && !failed; ++i) {
        m_targets[i] = GrTextureCreateRenderTarget(Coord2u{CR_SEX_TARGET_SIZE, CR_SEX_TARGET_SIZE}, false);
        if (!m_targets[i]) {
            failed = true;
            break;
        }
        m_materials[i] = CrSexTargetMaterial(m_targets[i]);
        if (!m_materials[i] || !GrDeviceValidateMaterial(nullptr, m_materials[i])) {
            AssertFail("GrDeviceValidateMaterial(NULL, s_material[i])", __FILE__, __LINE__);
            failed = true;
        }
    }
    if (!failed && !GrDeviceValidate(nullptr)) {
        AssertFail("GrDeviceValidate(NULL)", __FILE__, __LINE__);
        failed = true;
    }
    if (failed) {
        LogMsg(LOG_SEVERITY_WARNING, "CrSex: no render targets; the cards show still pictures");
        ReleaseTargets();
        return false;
    }
    // Noted only on success, so the count always belongs to targets that exist.
    m_resetCount = GrDeviceGetResetCount(nullptr);
    return true;
}

// Nulling the handles lets this run again on an empty page, as happens when the destructor follows
// a failed MakeTargets.
void CCrSex::ReleaseTargets() {
    for (unsigned i = 0; i < CHAR_CREATE_SEXES; ++i) {
        HandleCloseSafe(m_materials[i]);
        HandleCloseSafe(m_targets[i]);
        m_materials[i] = nullptr;
        m_targets[i] = nullptr;
    }
}

// The parameter is the address of a context pointer, hence the double indirection. Without a
// context the page stays empty: no light, no cards, no registered messages.
void CCrSex::OnCreate(uintptr_t param) {
    m_context = param ? *reinterpret_cast<CharCreateContext* const*>(param) : nullptr;
    if (!m_context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    UiCharModelLightAcquire();
    m_lightHeld = true;
    // The capability bit is tested first, so MakeTargets is not even tried on a device without it.
    const bool targets = (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CR_SEX_CAPS_RENDER_TARGET) && MakeTargets();
    const unsigned id = m_frameId;
    UiCardSelectParams params = {0.4f, 0.4f, -0.2f, 0.0f, 1.0f, 4};     // square targets
    const unsigned cards = FrameCreate(id, CR_SEX_CARDS_STYLES, CR_SEX_CHILD_CARDS, UiCardSelectProc, &params, nullptr);
    if (cards) {
        FrameSetTextStyle(cards, 9);
        for (unsigned sex = 0; sex < CHAR_CREATE_SEXES; ++sex) {
            // Only the still picture is closed in this loop, right after the add. The target
            // materials remain the page's own in m_materials, since Render replaces them after a
            // reset.
            HGrMaterial still = targets ? nullptr : CrCardMaterial(CR_SEX_STILL_TEXTURE, false);
            UiCardSelectCard card = {1, targets ? m_materials[sex] : still, 0.0f, 0.0f, 1.0f, 1.0f};
            FrameSendMessage(cards, UI_CARDSELECT_MSG_ADD, (uintptr_t)&card, 0);
            HandleCloseSafe(still);
            UiCardSelectCaption caption = {sex, 0, 0, TextEncodeId(s_crSexCaption[sex])};
            FrameSendMessage(cards, UI_CARDSELECT_MSG_SET_CAPTION, (uintptr_t)&caption, 0);
        }
        FrameSendMessage(cards, UI_CARDSELECT_MSG_SET_SELECTED, m_context->GetSex(), 0);
    }
    // Runs after the cards are added, because it sends each of them an enable message.
    RefreshModels();
    FrameRegisterMessage(id, FRAME_MSG_RENDER);
    FrameRegisterMessage(id, CR_MSG_PROFESSION);
}

// Makes any model still missing, then sets appearance and starter dress on both. OnCreate calls it
// once and OnClassMessage on each profession change, so existing models are dressed again rather
// than replaced.
void CCrSex::RefreshModels() {
    // For a PvP character the chapter comes from the zero-based index: index 0 gives chapter 1.
    // Otherwise GetChapter is used, and its 0 is raised to 1 below.
    unsigned chapter = m_context->IsPvp() ? m_context->GetChapterIndex() + 1 : m_context->GetChapter();
    if (!chapter)
        chapter = 1;
    const unsigned cards = FrameGetChild(m_frameId, CR_SEX_CHILD_CARDS);
    for (unsigned sex = 0; sex < CHAR_CREATE_SEXES; ++sex) {
        // A model that could not be made stays null, is skipped by Render and is tried again on
        // the next refresh.
        if (!m_models[sex]) {
            m_models[sex] = UiCharModelCreate();
            if (m_models[sex])
                m_models[sex]->AddRef();
        }
        if (UiCharModel* model = m_models[sex]) {
            UiCharModelSetAppearance(model, m_context->GetAppearanceForSex(sex));
            UiCharModelDressStarter(model, chapter, m_context->GetSlotColor(0));
        }
        if (cards)
            FrameSendMessage(cards, UI_CARDSELECT_MSG_ENABLE, sex, 0);
    }
}

// Needs a model and a target for this sex; Render checks both. Every transform and the model view
// pushed here is popped at the end in reverse order, so the scene's own camera is as before.
void CCrSex::RenderModel(unsigned sex) {
    UiCharModel* model = m_models[sex];
    m_drawn.Truncate(0);
    // Each call advances the model by a fixed 0.016 s, about one frame at 60 frames a second.
    UiCharModelUpdate(model, 0.016f, nullptr);
    UiCharModelCollectModels(model, &m_drawn);
    float range[2] = {0, 0};
    float height = 0;
    UiCharModelGetHeightRange(model, range, &height);
    // Heights run towards negative z, as the up vector below shows. The fallback of 80 gives an
    // aim at z = -60.
    if (height <= 0)
        height = 80.0f;
    // In front of the model, aimed at its upper body.
    const MathVec3 aim = {0, 0, -height * CR_SEX_AIM_SHARE};
    // The eye shares the aim's z, so the view is level: for height 80 it stands at (0, 160, -60)
    // and looks along (0, -1, 0).
    const MathVec3 eye = {0, CR_SEX_EYE_DISTANCE, aim.z};
    const MathVec3 up = {0, 0, -1};
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &aim, &up);
    // Half the opening at the far distance: tan(0.175) * 1000, about 176.8. At the eye distance of
    // 160 that leaves about 28 units on each side of the aim.
    const float half = tanf(CR_SEX_FOV / 2) * CR_SEX_FAR;
    const GrRect rect = {-half, -half, half, half};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, CR_SEX_FAR);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    MathVec3 look = {aim.x - eye.x, aim.y - eye.y, aim.z - eye.z};
    MathVec3Normalize(&look, &look);
    ModelViewPushCopy();
    ModelViewSet(&eye, &look);
    if (m_drawn.Count()) {
        GrModelBindTransforms(m_drawn.Count(), m_drawn.Ptr());
        UiCharModelLightApply(m_drawn.Count(), m_drawn.Ptr());
    }
    // Flushed before the target is switched and again after it is switched back, to keep the
    // preview's drawing apart from the rest of the frame.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, m_targets[sex], true);
    const unsigned clear = 0;
    GrDeviceClear(nullptr, DDI_CLEAR_DEPTH | DDI_CLEAR_COLOR, &clear);
    if (m_drawn.Count())
        GrDeviceRenderModels(nullptr, m_drawn.Count(), m_drawn.Ptr(), 0);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceFlush(nullptr);
    m_drawn.Truncate(0);
    ModelViewPop();
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

void CCrSex::Render() {
    if (!m_targets[0] || !FrameIsVisible(m_frameId))
        return;
    // After a device reset the materials are new handles, so the cards must be given them in place
    // of the closed ones.
    if (GrDeviceGetResetCount(nullptr) != m_resetCount) {
        ReleaseTargets();
        if (!MakeTargets())
            return;
        const unsigned cards = FrameGetChild(m_frameId, CR_SEX_CHILD_CARDS);
        for (unsigned sex = 0; sex < CHAR_CREATE_SEXES; ++sex) {
            UiCardSelectMaterial set = {sex, m_materials[sex]};
            FrameSendMessage(cards, UI_CARDSELECT_MSG_SET_MATERIAL, (uintptr_t)&set, 0);
        }
    }
    for (unsigned sex = 0; sex < CHAR_CREATE_SEXES; ++sex)
        if (m_models[sex])
            RenderModel(sex);
}

void CCrSex::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || !m_context || n->childId != CR_SEX_CHILD_CARDS || n->notifyId != UI_CARDSELECT_NOTIFY_SELECT)
        return;
    const UiCardSelectEvent* e = reinterpret_cast<const UiCardSelectEvent*>(n->param1);
    if (!e || e->index >= CHAR_CREATE_SEXES)
        return;
    // The sex is stored before the page notifies its parent, so whoever handles the move to the
    // next page already reads the new choice.
    m_context->SetSex(e->index);
    if (e->value)
        FrameNotify(m_frameId, CR_SEX_NOTIFY_NEXT, 0, 0);
}

bool CCrSex::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId != CR_MSG_PROFESSION || !m_context)
        return false;
    RefreshModels();
    return true;
}

}  // namespace

int CrSexProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CCrSex>(hdr, param1, param2);
}
