// Model handles and the model record.
//
// ModelCreate loads (or finds) the file's shared records, constructs a
// CModel holding one instance of each, builds its renderer objects and hands
// out an HModel.  The handle and every parent the model is linked to hold a
// reference; the destructor runs when the last goes.  It releases what the
// model owns in a fixed order (materials, lights, textures, sounds, the
// links of its children, effects, renderer models, impostor) and then gives
// the shared records back to the cache, where they wait for reuse.
//
// Composite characters (ModelCreateFromSkeleton) get private copies of the
// cached skeleton and of each of its lineage skeletons: the copies share the
// parsed arrays of their parents, hold an instance of them, and never enter
// the cache, so the geometry combined into one character is never seen by
// another model of the same skeleton file.
#include "engine/model/mdlapi.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/model/intern.h"
#include "engine/model/mdlbuild.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdloverlay.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdltexfx.h"
#include "engine/model/mdltex.h"

namespace {

// Used as "no distance limit" for drawing and as the coordinates of attachment points that have
// not been placed yet.
const float INF = INFINITY;
const unsigned IMPOSTOR_ANGLES = 8;
const char MODEL_TYPE_NAME[] = "HModel";

// Models that have taken over their records. ModelConstruct raises it and the destructor lowers it
// only if a record was held, so a CModel that never got that far leaves the count balanced.
unsigned s_modelCount;

// Takes over the records and places the model; the record must be fresh.
void ModelConstruct(CModel* m, ModelSkeleton* skel, ModelGeometry* geom, unsigned flags, const MathVec3* position) {
    // A non-null geometry means the model was already constructed. Going on would overwrite
    // records whose instances the model still holds, so nothing is changed. The skeleton must not
    // be null, since it is read below without a test.
    if (m->m_geom) {
        AssertFail("!m_geom", __FILE__, __LINE__);
        return;
    }
    if (position)
        m->m_position = *position;
    // Creation flags and run-time state share this one word, which is why MODEL_CREATE_ bits are
    // later tested in m_state. The assignment replaces all earlier state.
    m->m_state = flags | MODEL_STATE_AT_CONSTRUCTION;

    ++s_modelCount;
    // One instance of each record is taken here for the model, and the destructor gives back
    // exactly these two.
    ModelDataAddRef(geom);
    ModelDataAddRef(skel);
    m->m_geom = geom;
    m->m_skel = skel;

    if (skel->m_attachmentCount) {
        m->m_attach = static_cast<ModelAttachState*>(
            MemAlloc(skel->m_attachmentCount * sizeof(ModelAttachState), 2, __FILE__, __LINE__));
        // The model keeps its own copy of each key because FindPoint searches this array and not
        // the skeleton. Points start switched on.
        for (unsigned i = 0; i < skel->m_attachmentCount; ++i) {
            ModelAttachState& a = m->m_attach[i];
            a.position = {INF, INF, INF};
            a.on = 1;
            a.key = skel->m_attachments ? skel->m_attachments[i].key : 0;
        }
    }
    // Slot A starts on the first sequence, at that sequence's own start time and not at zero, as
    // the sequence times need not begin at 0.
    if (skel->m_sequenceCount && skel->m_sequences) {
        m->m_seqA.sequence = &skel->m_sequences[0];
        m->m_seqA.time = skel->m_sequences[0].start;
    }

    m->m_drawDistanceSq = INF;
    // The creation flag overrules the skeleton, so a model made with MODEL_CREATE_NO_IMPOSTOR
    // keeps an infinite draw distance whatever the skeleton asks for.
    if (!(flags & MODEL_CREATE_NO_IMPOSTOR) && (skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR)) {
        // The impostor is handed the addresses of the model's position and axes, so they are
        // fields of the model itself; the destructor releases the impostor before those fields go
        // away.
        m->m_impostor = ImpostorCreate(geom, skel, &m->m_position, &m->m_forward, &m->m_up, IMPOSTOR_ANGLES,
                                       flags & MODEL_CREATE_IMPOSTOR_VARIANT);
        // Without an impostor the model is drawn itself at any distance.
        if (m->m_impostor) {
            m->m_state |= MODEL_STATE_IMPOSTOR;
            // Stored squared: a skeleton distance of 100 becomes 10000.
            m->m_drawDistanceSq = skel->m_drawDistance * skel->m_drawDistance;
        }
    }
}

// Last step shared by all the creation paths: textures, build, file, then the handle. The model
// must already have been through ModelConstruct.
HModel Finish(CModel* m, const HGrTexture* blitTextures, HFile file) {
    // Each supplied texture is duplicated, so the caller keeps its own handles and the destructor
    // closes only the model's. This comes before ModelBuild so that the slots are filled when it
    // runs.
    if (blitTextures)
        for (unsigned i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i)
            if (blitTextures[i])
                m->m_blitTex[i] = GrTextureDuplicate(blitTextures[i]);
    ModelBuild(m);
    // The file stays open until the build is over. Paths that have no file pass null.
    HandleCloseSafe(file);
    return static_cast<HModel>(HandleCreate(m, MODEL_TYPE_NAME, MODEL_HANDLE_KEY));
}

// A private copy of a cached skeleton: it shares the parent's parsed data
// and holds an instance of it.
ModelSkeleton* PrivateCopy(ModelSkeleton* parent) {
    // A non-null m_parent is what marks a skeleton as a private copy; ModelCreateFromSkeleton
    // tests it to refuse copying a copy. The instance taken on the parent keeps the shared arrays
    // alive as long as the copy needs them.
    ModelSkeleton* copy = ModelSkeletonCreate(parent->m_name);
    copy->m_parent = parent;
    ModelDataAddRef(parent);
    ModelSkeletonCopyParsed(copy, parent);
    return copy;
}

} // namespace

// Leaves the model empty but destructible: null records and arrays make the destructor skip their
// cleanup, and the null geometry is what ModelConstruct expects. Both opacity values start at 255,
// so the first ModelApplyMaterials picks the plain material set.
CModel::CModel()
    : m_geom(nullptr), m_skel(nullptr), m_position{0, 0, 0}, m_forward{0, 1, 0}, m_up{0, 0, -1}, m_scale(1.0f),
      m_grModel(nullptr), m_grEffectModel(nullptr), m_impostor(0), m_drawDistanceSq(INF), m_blendRatio(0),
      m_blendElapsed(0), m_blendTotal(0), m_blendRampIn(0), m_blendRampOut(0), m_fadeInStart(0),
      m_linkedChildCount(0), m_seqA{0, 0, nullptr}, m_seqB{0, 0, nullptr}, m_clouds(nullptr), m_iCloths(nullptr),
      m_lights(nullptr), m_lightnings(nullptr), m_streaks(nullptr), m_mtls(nullptr), m_mtlsBlended(nullptr),
      m_attach(nullptr), m_deformers(12), m_blitTex{}, m_texEffects{}, m_texMode(0), m_texParams{}, m_overlayType(0),
      m_visibility(0xFFFFFFFFu), m_targetOpacity(255), m_alpha(255), m_state(0), m_state2(0), m_eventSounds(16),
      m_soundVars(32), m_emitterSounds(16), m_lightningPoints{}, m_color{0.4f, 0.4f, 0.5f, 1.0f} {}

// ModelDestruct.
CModel::~CModel() {
    // The array lengths used below (lights, cloths, clouds, lightnings, streaks, attachments) live
    // in these records, so the records must be released only after every array has been walked.
    ModelGeometry* geom = m_geom;
    ModelSkeleton* skel = m_skel;

    MdlMtlsRelease(geom, m_mtls);
    MdlMtlsRelease(geom, m_mtlsBlended);
    m_mtls = m_mtlsBlended = nullptr;
    unsigned lightCount = geom ? geom->m_lightCount : 0;
    if (m_lights)
        for (unsigned i = 0; i < lightCount; ++i)
            HandleCloseSafe(m_lights[i]);
    for (HGrTexture& tex : m_blitTex) {
        HandleCloseSafe(tex);
        tex = nullptr;
    }
    for (ModelSound& s : m_eventSounds)
        HandleCloseSafe(s.sound);
    for (ModelSound& s : m_emitterSounds)
        HandleCloseSafe(s.sound);

    // Children lose their link and the reference it held.
    if (m_attach) {
        unsigned count = skel ? skel->m_attachmentCount : 0;
        for (unsigned i = 0; i < count; ++i) {
            TArray<CModel*>* children = m_attach[i].children;
            if (!children)
                continue;
            for (CModel* child : *children) {
                // The flag has to go before the release: a child that survives through its own
                // handle can then be linked to another parent, while one without other references
                // may be destroyed by the release.
                child->m_state &= ~MODEL_STATE_LINKED;
                child->Release();
            }
            delete children;
        }
        MemFree(m_attach);
        m_attach = nullptr;
    }

    if (geom) {
        if (m_iCloths)
            for (unsigned i = 0; i < geom->m_cloths.count; ++i)
                HandleCloseSafe(m_iCloths[i]);
        if (m_clouds)
            for (unsigned i = 0; i < geom->m_sClouds.cloudCount; ++i)
                HandleCloseSafe(m_clouds[i].cloud);
        if (m_lightnings)
            for (unsigned i = 0; i < geom->m_lightningCount; ++i)
                HandleCloseSafe(m_lightnings[i]);
        if (m_streaks)
            for (unsigned i = 0; i < geom->m_streakCount; ++i)
                HandleCloseSafe(m_streaks[i]);
    }
    MemFree(m_iCloths);
    MemFree(m_clouds);
    MemFree(m_lightnings);
    MemFree(m_streaks);
    MemFree(m_lights);
    m_iCloths = nullptr;
    m_clouds = nullptr;
    m_lightnings = nullptr;
    m_streaks = nullptr;
    m_lights = nullptr;

    HandleCloseSafe(m_grModel);
    HandleCloseSafe(m_grEffectModel);
    m_grModel = m_grEffectModel = nullptr;
    ImpostorRelease(m_impostor);
    m_impostor = 0;

    if (geom)
        ModelDataRelease(geom, false);
    if (skel)
        ModelDataRelease(skel, false);
    m_geom = nullptr;
    m_skel = nullptr;
    if (geom || skel) {
        // When the last model goes, the cached records and the texture module go with it, unless
        // unused records are to be kept. This must follow the two releases above, so that this
        // model's records are already given back.
        if (!--s_modelCount && !ModelGetKeepUnused()) {
            ModelDataPurgeAll();
            MdlTexShutdown();
        }
    }
    // The arrays free their storage; CRefObject checks the count.
}

HModel ModelCreate(const wchar_t* fileName, const MathVec3* position, unsigned flags, const HGrTexture* blitTextures) {
    if (!fileName) {
        AssertFail("fileName", __FILE__, __LINE__);
        return nullptr;
    }
    ModelGeometry* geom = nullptr;
    ModelSkeleton* skel = nullptr;
    HFile file = nullptr;
    // Fills all three outputs. The records are passed straight to ModelConstruct without a null
    // test, and Finish closes the file.
    ModelLoad(fileName, &geom, &skel, &file);
    CModel* m = new CModel;
    ModelConstruct(m, skel, geom, flags, position);
    return Finish(m, blitTextures, file);
}

HModel MdlCreatePictureModel(ModelGeometry* geom, ModelSkeleton* skel, const MathVec3* position, unsigned flags) {
    if (!geom || !skel) {
        AssertFail("geom && skel", __FILE__, __LINE__);
        return nullptr;
    }
    CModel* m = new CModel;
    // The records come from the caller, not from a file, and the model takes its own instance of
    // each. An impostor is ruled out here whatever flags are passed.
    ModelConstruct(m, skel, geom, flags | MODEL_CREATE_NO_IMPOSTOR, position);
    return Finish(m, nullptr, nullptr);
}

HModel ModelCreateBasic(const wchar_t* fileName, const MathVec3* position) {
    return ModelCreate(fileName, position, 0, nullptr);
}

HModel ModelCreateFromSkeleton(const wchar_t* skelFileName, const MathVec3* position, unsigned flags,
                               const HGrTexture* blitTextures) {
    if (!skelFileName) {
        AssertFail("skelFileName", __FILE__, __LINE__);
        return nullptr;
    }
    // Forced on before construction, so the skeleton's impostor flag has no effect on composite
    // characters.
    flags |= MODEL_CREATE_NO_IMPOSTOR;
    ModelSkeleton* loaded = nullptr;
    ModelLoad(skelFileName, nullptr, &loaded, nullptr);
    // Only an original may be copied. A skeleton with a parent is already a private copy and must
    // not turn up as the result of a load.
    if (loaded->m_parent) {
        AssertFail("!m_parent", __FILE__, __LINE__);
        return nullptr;
    }
    ModelSkeleton* skel = PrivateCopy(loaded);
    if (loaded->m_lineage && loaded->m_lineageCount) {
        unsigned count = loaded->m_lineageCount;
        // The copy gets a lineage array of its own, allocated on its behalf, so that writing the
        // private entries below leaves the cached skeleton's array untouched.
        skel->m_lineage = static_cast<ModelSkeleton**>(MdlDataAlloc(skel, count, sizeof(ModelSkeleton*)));
        for (unsigned i = 0; i < count; ++i) {
            ModelSkeleton* entry = loaded->m_lineage[i];
            if (!skel->m_lineage)
                break;                          // out of memory, reported
            if (!entry || entry->m_parent) {
                AssertFail(!entry ? "m_lineage[i]" : "!m_lineage[i]->m_parent", __FILE__, __LINE__);
                continue;
            }
            ModelSkeleton* copy = PrivateCopy(entry);
            // The lineage array holds this instance. The main copy needs no such call here because
            // ModelConstruct takes its instance.
            ModelDataAddRef(copy);
            skel->m_lineage[i] = copy;
        }
    }
    ModelGeometry* geom = ModelGeometryCreate(L"");
    CModel* m = new CModel;
    ModelConstruct(m, skel, geom, flags, position);
    return Finish(m, blitTextures, nullptr);
}

// Turns a handle into its model, or reports it and returns null, so each caller has to test the
// result. The key must be the one Finish passed to HandleCreate. No reference is added here.
CModel* ModelResolve(HModel model) {
    CModel* m = static_cast<CModel*>(HandleGetObject(model, MODEL_HANDLE_KEY));
    if (!m)
        AssertFail("iModel", __FILE__, __LINE__);
    return m;
}

// Includes models whose handle is closed but which a parent's link still keeps alive.
unsigned ModelGetCount() {
    return s_modelCount;
}

// ---- links and materials ----
//
// A child hangs in the list of one attachment point of its parent; the link
// holds one reference of the child, so a child whose handle was closed
// lives on until it is unlinked or its parent is destroyed.  A transient
// child (a spawned effect) is unlinked by its parent's update once its
// particles are done; it must have been built from valid data, and one that
// was not is refused before it is listed, so that no unlink ever drops a
// reference the link did not take.

namespace {
// Emitters of this shape are the ones ModelBindChild gives the parent's renderer model.
const unsigned EMITTER_SHAPE_MODEL = 2;
const unsigned PLAY_NO_CROSSFADE = 0x2;
// Contains PLAY_NO_CROSSFADE: 0x6 is 0x2 plus 0x4, so a transient child skips the crossfade as
// well.
const unsigned PLAY_ONCE_NO_CROSSFADE = 0x6;

// Does the same as ModelResolve but reports a different name, so the assertion tells whether the
// parent or the child handle was bad.
CModel* ResolveLink(HModel child) {
    CModel* m = static_cast<CModel*>(HandleGetObject(child, MODEL_HANDLE_KEY));
    if (!m)
        AssertFail("iLink", __FILE__, __LINE__);
    return m;
}

// The first attachment point of the key, or the point count.
unsigned FindPoint(const CModel* m, uint32_t key) {
    // Without attachment state or a skeleton the count is 0 and so is the result, which callers
    // read as "not found" by comparing with PointCount. If several points share a key, the first
    // wins for linking and unlinking alike.
    unsigned count = m->m_attach && m->m_skel ? m->m_skel->m_attachmentCount : 0;
    unsigned point = 0;
    while (point < count && m->m_attach[point].key != key)
        ++point;
    return point;
}

unsigned PointCount(const CModel* m) {
    return m->m_attach && m->m_skel ? m->m_skel->m_attachmentCount : 0;
}
} // namespace

bool ModelIsReady(HModel model) {
    CModel* m = ModelResolve(model);
    return m && (m->m_state & MODEL_STATE_READY);
}

bool ModelIsPosed(HModel model) {
    CModel* m = ModelResolve(model);
    return m && (m->m_state & MODEL_STATE_POSED);
}

// All refusals come before the first change, so a refused link leaves parent and child as they
// were. After that the child is listed, flagged and referenced together; MdlUnlinkAt undoes these
// steps and must be kept in line with them.
void ModelLinkInternal(CModel* parent, uint32_t key, CModel* child, unsigned linkFlags) {
    // A model hangs from one parent at a time, as the state has a single linked bit and unlinking
    // clears it outright.
    if (child->m_state & MODEL_STATE_LINKED) {
        LogMsg(LOG_SEVERITY_WARNING, "ModelLink(): Trying to link model that is already linked");
        return;
    }
    // A key the parent does not have drops the request without a message.
    unsigned point = FindPoint(parent, key);
    if (point == PointCount(parent))
        return;
    if ((linkFlags & MODEL_LINK_TRANSIENT) && !(child->m_state & MODEL_STATE_READY)) {
        const wchar_t* file = child->m_skel ? child->m_skel->m_name : L"";
        wchar_t* name = FileNameFromPath(file);
        LogMsg(LOG_SEVERITY_WARNING, "Model %S: invalid model file cannot be linked", name ? name : file);
        MemFree(name);
        return;
    }
    ModelAttachState& a = parent->m_attach[point];
    if (!a.children)
        a.children = new TArray<CModel*>(64);
    a.children->Add(child);
    child->m_state |= MODEL_STATE_LINKED;
    if (linkFlags & MODEL_LINK_TRANSIENT)
        child->m_state |= MODEL_STATE_TRANSIENT;
    ++parent->m_linkedChildCount;
    // This is the reference that MdlUnlinkAt or the parent's destructor gives back. From here on
    // the caller may close the child's handle.
    child->AddRef();

    if (!(linkFlags & MODEL_LINK_NO_OPACITY)) {
        child->m_state |= MODEL_STATE_INHERIT_OPACITY;
        // The child takes over the parent's current target at once, and MdlSetFade passes it on to
        // the child's own inheriting children. Later changes reach the child through the inherit
        // bit set above.
        MdlSetFade(child, parent->m_targetOpacity, MODEL_FADE_TARGET);
    }
    if (linkFlags & MODEL_LINK_DRAW_INACTIVE)
        child->m_state |= MODEL_STATE_DRAW_INACTIVE;
    if (linkFlags & MODEL_LINK_WORLD)
        child->m_state |= MODEL_STATE_WORLD_ATTACHED;
    if (!(linkFlags & MODEL_LINK_NO_ANIMATION)) {
        child->m_state |= MODEL_STATE_PARENT_SKELETON;
        // The child starts the sequence with the same id as the parent's slot A, if it has one;
        // otherwise it keeps the sequence it is playing.
        if (const MdlSequence* seq = parent->m_seqA.sequence)
            if (const MdlSequence* own = ModelSeqFind(child, seq->id))
                ModelSeqPlay(child, own,
                             (linkFlags & MODEL_LINK_TRANSIENT) ? PLAY_ONCE_NO_CROSSFADE : PLAY_NO_CROSSFADE);
    }
    // Lets the child's model-shaped emitters use the parent's renderer model; MdlUnlinkAt makes
    // the opposite call.
    ModelBindChild(parent, child, true);
    parent->m_state |= MODEL_STATE_CHANGED;
    if (parent->m_state & MODEL_CREATE_FULL_DETAIL)
        child->m_state |= MODEL_CREATE_FULL_DETAIL;
}

void ModelLink(HModel parent, HModel child, uint32_t key, unsigned linkFlags) {
    CModel* p = ModelResolve(parent);
    CModel* c = ResolveLink(child);
    if (p && c)
        ModelLinkInternal(p, key, c, linkFlags);
}

// The point must be valid, have a child list, and hold more than index entries; nothing is checked
// here.
void MdlUnlinkAt(CModel* parent, unsigned point, unsigned index) {
    TArray<CModel*>* list = parent->m_attach[point].children;
    CModel* child = (*list)[index];
    // Has to come before the release below, which may destroy the child, and while the parent is
    // still known.
    ModelBindChild(parent, child, false);
    (*list)[index] = list->Top();
    // The last entry fills the gap, so removal is quick but does not keep the order: taking index
    // 0 from a, b, c leaves c, b. A loop that unlinks as it goes must look at the same index
    // again.
    list->Truncate(list->Count() - 1);
    child->m_state &= ~(MODEL_STATE_LINKED | MODEL_STATE_TRANSIENT | MODEL_STATE_WORLD_ATTACHED |
                        MODEL_STATE_PARENT_SKELETON | MODEL_STATE_INHERIT_OPACITY);
    child->m_state |= MODEL_STATE_CHANGED;
    --parent->m_linkedChildCount;
    // Comes last because it may drop the final reference; the child must not be touched
    // afterwards.
    child->Release();
}

void ModelUnlinkChild(CModel* parent, uint32_t key, CModel* child) {
    // The bit only says that the child has some parent. Whether it is this one, at this key, is
    // settled by the search below, and a mismatch changes nothing.
    if (!(child->m_state & MODEL_STATE_LINKED))
        return;
    unsigned point = FindPoint(parent, key);
    if (point == PointCount(parent) || !parent->m_attach[point].children)
        return;
    TArray<CModel*>& list = *parent->m_attach[point].children;
    for (unsigned i = 0; i < list.Count(); ++i)
        if (list[i] == child) {
            MdlUnlinkAt(parent, point, i);
            return;
        }
}

void ModelUnlink(HModel parent, HModel child, uint32_t key) {
    CModel* p = ModelResolve(parent);
    CModel* c = ResolveLink(child);
    if (p && c)
        ModelUnlinkChild(p, key, c);
}

// Sets or clears the parent's renderer model on the child's model-shaped emitters. It does nothing
// if either geometry is missing, the parent has no geosets or the child has no clouds.
void ModelBindChild(CModel* parent, CModel* child, bool bind) {
    const ModelGeometry* pgeom = parent->m_geom;
    const ModelGeometry* cgeom = child->m_geom;
    if (!pgeom || !pgeom->m_geosetCount || !cgeom || !child->m_clouds)
        return;
    // Geosets come first among the renderer model's submodels, ahead of clouds and cloths, so
    // their numbers are simply 0 up to the count less one. A parent with 3 geosets gives 0, 1, 2,
    // and its cloud and cloth submodels are left out.
    TArray<unsigned> submodels(16);
    for (unsigned i = 0; i < pgeom->m_geosetCount; ++i)
        submodels.Add(i);
    const MdlParticles& p = cgeom->m_sClouds;
    for (unsigned e = 0; e < p.emitterCount; ++e) {
        const MdlEmitter& em = p.emitters[e];
        if (em.rec.shape != EMITTER_SHAPE_MODEL || em.cloudIndex >= p.cloudCount)
            continue;
        HGrCloud cloud = child->m_clouds[em.cloudIndex].cloud;
        if (!cloud)
            continue;
        // Binding to a parent that has no renderer model falls through to the clearing call, so
        // the emitter does not keep an earlier model.
        if (bind && parent->m_grModel)
            GrCloudSetEmitterModel(cloud, em.indexInCloud, parent->m_grModel, submodels.Count(), submodels.Ptr());
        else
            GrCloudSetEmitterModel(cloud, em.indexInCloud, nullptr, 0, nullptr);
    }
}

// ---- opacity ----

void MdlSetFade(CModel* m, uint32_t value, unsigned which) {
    if (!(m->m_state & MODEL_STATE_READY))
        return;
    if (which == MODEL_FADE_TARGET) {
        // An unchanged target ends here and the children are not visited. The other value has no
        // such shortcut: it marks the model changed and descends even when equal.
        if (m->m_targetOpacity == value)
            return;
        m->m_targetOpacity = value;
    } else {
        uint32_t old = m->m_alpha;
        m->m_alpha = value;
        // The material set depends only on whether the value is 255, so materials are reapplied
        // just when that changes: 255 to 200 does it, 200 to 100 does not.
        if ((old == 255) != (value == 255))
            ModelApplyMaterials(m);
    }
    m->m_state |= MODEL_STATE_CHANGED | MODEL_STATE_COLORS_DIRTY;
    for (unsigned i = 0; i < PointCount(m); ++i)
        if (TArray<CModel*>* children = m->m_attach[i].children)
            for (CModel* child : *children)
                if (child->m_state & MODEL_STATE_INHERIT_OPACITY)
                    MdlSetFade(child, value, which);
}

void ModelSetFadeRecursive(HModel model, uint32_t value, unsigned which) {
    if (CModel* m = ModelResolve(model))
        MdlSetFade(m, value, which);
}

void ModelSetOpacity(HModel model, uint8_t opacity) {
    CModel* m = ModelResolve(model);
    // Returns early on an unchanged value, so children are updated only when this model's own
    // target moves. Only the target is written; m_alpha is left alone.
    if (!m || !(m->m_state & MODEL_STATE_READY) || m->m_targetOpacity == opacity)
        return;
    m->m_targetOpacity = opacity;
    m->m_state |= MODEL_STATE_CHANGED | MODEL_STATE_COLORS_DIRTY;
    for (unsigned i = 0; i < PointCount(m); ++i)
        if (TArray<CModel*>* children = m->m_attach[i].children)
            for (CModel* child : *children)
                if (child->m_state & MODEL_STATE_INHERIT_OPACITY)
                    MdlSetFade(child, opacity, MODEL_FADE_TARGET);
}

void ModelApplyMaterials(CModel* model) {
    const ModelGeometry* geom = model->m_geom;
    // The placeholder of a model that is not ready has no such submodels.
    if (!model->m_grModel || !geom || !(model->m_state & MODEL_STATE_READY))
        return;
    // The blended set is chosen for an alpha below 255 unless the state forbids it. MdlSetFade and
    // this test must agree on 255 as the switching point.
    bool blended = !(model->m_state & MODEL_CREATE_NO_BLENDED_MATERIALS) && model->m_alpha < 255;
    MdlMtls* set = blended ? model->m_mtlsBlended : model->m_mtls;
    if (!set)
        return;
    for (unsigned i = 0; i < geom->m_geosetCount; ++i) {
        unsigned m = geom->m_geosets[i].head.mtlIndex;
        // A bad index or an empty slot is reported and that submodel keeps the material it had;
        // the others are still set.
        if (m < set->mtlCount && set->mtls[m])
            GrModelSetMaterial(model->m_grModel, i, set->mtls[m]);
        else
            AssertFail("mtls[mtlIndex]", __FILE__, __LINE__);
    }
    // Cloth submodels follow the geosets and clouds.
    if (model->m_iCloths && geom->m_clothMtls)
        for (unsigned i = 0; i < geom->m_cloths.count; ++i) {
            unsigned m = geom->m_clothMtls[i];
            // The submodel number skips the geosets and clouds: with 3 geosets and 2 clouds, cloth
            // 0 is submodel 5. This must match the order in which the renderer model was built.
            if (m < set->mtlCount && set->mtls[m])
                GrModelSetMaterial(model->m_grModel, geom->m_geosetCount + geom->m_sClouds.cloudCount + i,
                                   set->mtls[m]);
            else
                AssertFail("mtls[mtlIndex]", __FILE__, __LINE__);
        }
}

// ---- drawing settings ----

void ModelSetDrawDistance(HModel model, float distance) {
    CModel* m = ModelResolve(model);
    if (!m || !(m->m_state & MODEL_STATE_READY) || !m->m_skel ||
        !(m->m_skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR))
        return;
    // Zero asks for the skeleton's own distance; it does not mean a distance of nothing.
    if (distance == 0.0f)
        distance = m->m_skel->m_drawDistance;
    // Squared with the sign kept: 3 gives 9 and -3 gives -9. Infinity stays infinite, which is the
    // case tested next.
    m->m_drawDistanceSq = distance * fabsf(distance);
    if (distance == INF) {
        m->m_state &= ~MODEL_STATE_IMPOSTOR;
        m->m_state |= MODEL_STATE_CHANGED;
    } else if (m->m_impostor) {
        // Reached only for a finite distance, and only if an impostor was really created, so the
        // state bit is never set here without one behind it.
        m->m_state |= MODEL_STATE_IMPOSTOR;
    }
}

void ModelSetGrParam(HModel model, unsigned value) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    // Either renderer model may be absent, so each is tested by itself; both get the same value.
    if (m->m_grModel)
        GrModelSetFlags(m->m_grModel, value);
    if (m->m_grEffectModel)
        GrModelSetFlags(m->m_grEffectModel, value);
}

// ---- textures and effects ----

void ModelAddEffect(HModel model, uint32_t id) {
    if (CModel* m = ModelResolve(model))
        MdlTexAddEffect(m, id);
}

void ModelRemoveEffect(HModel model, uint32_t id) {
    if (CModel* m = ModelResolve(model))
        MdlTexRemoveEffect(m, id);
}

void ModelSetTextureMode(HModel model, unsigned mode) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    // Blended materials are allowed again while mode 2 is being set, in case the bit is still on
    // from an earlier call. It is put back below once the model reports mode 2, so the order of
    // these three steps matters.
    if (mode == 2)
        m->m_state &= ~MODEL_CREATE_NO_BLENDED_MATERIALS;
    MdlTexSetTextureMode(m, mode);
    // Tests the mode the model ended up with, not the one requested.
    if (m->m_texMode == 2)
        m->m_state |= MODEL_CREATE_NO_BLENDED_MATERIALS;
}

void ModelSetTextureParam(HModel model, unsigned index, const uint32_t value[4]) {
    if (CModel* m = ModelResolve(model))
        MdlTexSetTextureParam(m, index, value);
}

void ModelSetEffectModel(HModel model, unsigned type) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    MdlTexSetEffectModel(m, type);
}

// ---- shutdown ----

void ModelSystemShutdown() {
    // Unlike the destructor of the last model, this purges even when unused records are to be
    // kept. The texture module goes last in both places, after the records are purged.
    ModelPreloadShutdown();
    ModelDataPurgeAll();
    MdlTexShutdown();
}
