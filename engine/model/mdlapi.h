// Model handles and the model record.
//
// A model is one drawable instance of a model file: a CModel record behind
// an HModel handle (type "HModel", access key 'mdl ').  Many models share
// the file's geometry and skeleton (engine/model/mdlload.h); each owns its
// placement, its renderer objects, its animation state, its fade, its six
// blit-texture slots, its sounds and the models linked to its attachment
// points.  Callers address a model only through the handle; closing the
// last handle (HandleClose) destroys it.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/mathutil.h"

struct HModel__;
typedef HModel__* HModel;
struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrCloud__;
typedef HGrCloud__* HGrCloud;
struct HGrCloth__;
typedef HGrCloth__* HGrCloth;
struct HGrLight__;
typedef HGrLight__* HGrLight;
struct HGrLightning__;
typedef HGrLightning__* HGrLightning;
struct HGrStreak__;
typedef HGrStreak__* HGrStreak;
struct HSound__;
typedef HSound__* HSound;

struct ModelGeometry;
struct ModelSkeleton;
struct MdlMtls;
struct MdlSequence;

enum : unsigned {
    MODEL_HANDLE_KEY = HandleKey("mdl "),
    MODEL_NUM_TEX_BLITIDS = 6,
    MODEL_TEX_BLITID_SKIN = 0,

    // State flags.  The low bits are the creation flags.
    MODEL_CREATE_NO_FILE_TEXTURES = 0x1,
    MODEL_CREATE_NO_IMPOSTOR = 0x2,
    MODEL_CREATE_NO_SOUNDS = 0x4,
    MODEL_CREATE_ALT_EVENT_SOUNDS = 0x8,
    MODEL_CREATE_FULL_DETAIL = 0x10,
    MODEL_CREATE_LOAD_MATERIALS_NOW = 0x20,
    MODEL_CREATE_IMPOSTOR_VARIANT = 0x40,
    MODEL_CREATE_TEXTURE_FLAG_80 = 0x80,
    MODEL_CREATE_MATERIAL_FLAG_800 = 0x100,
    MODEL_CREATE_NO_BLENDED_MATERIALS = 0x1000,

    MODEL_STATE_EFFECT_BONES = 0x400,
    MODEL_STATE_SET_FLAG_800 = 0x800,
    MODEL_STATE_INHERIT_OPACITY = 0x2000,
    MODEL_STATE_PARENT_SKELETON = 0x4000,
    MODEL_STATE_WORLD_ATTACHED = 0x8000,
    MODEL_STATE_TIMED_BLEND = 0x10000,
    MODEL_STATE_ORIENTED = 0x20000,
    MODEL_STATE_ANIMATED = 0x40000,
    MODEL_STATE_TRANSIENT = 0x80000,
    MODEL_STATE_EMITTERS_STOPPING = 0x100000,
    MODEL_STATE_DRAW_INACTIVE = 0x200000,
    MODEL_STATE_SOUNDS_PLAYING = 0x400000,
    MODEL_STATE_LINKED = 0x800000,
    MODEL_STATE_READY = 0x1000000,
    MODEL_STATE_POSED = 0x2000000,
    MODEL_STATE_CHANGED = 0x4000000,
    MODEL_STATE_IMPOSTOR = 0x8000000,
    MODEL_STATE_CLOUDS_ACTIVE = 0x10000000,
    MODEL_STATE_COLORS_DIRTY = 0x20000000,
    MODEL_STATE_COLOR_TRACKS = 0x40000000,
    MODEL_STATE_BINARY_MATERIALS = 0x80000000,

    // Added to the creation flags by the constructor.
    MODEL_STATE_AT_CONSTRUCTION = MODEL_STATE_CHANGED | MODEL_STATE_ORIENTED,
};

// A sequence playing in one of the two slots, or a deformer entry.
struct ModelSeqSlot {
    uint32_t flags;
    int32_t time;
    const MdlSequence* sequence;    // the skeleton's sequence record
};
struct ModelDeformer {
    uint32_t flags;
    int32_t time;
    const MdlSequence* sequence;
    uint32_t bone;                  // 0-based
    float weight;
};
struct ModelCloud {
    uint32_t value;
    HGrCloud cloud;
};
struct ModelSound {
    HSound sound;
    float x, y, z;
};
struct ModelSoundVar {
    uint32_t key;
    uint32_t value;
};
class CModel;
struct ModelAttachState {
    MathVec3 position;              // +infinity until posed
    MathVec3 direction;
    uint32_t on;                    // switched on (1 at creation)
    uint32_t key;
    TArray<CModel*>* children;      // created by the first link (chunk 64)
};

class CModel : public CRefObject {
public:
    CModel();
    ~CModel() override;             // ModelDestruct

    ModelGeometry* m_geom;          // one instance held
    ModelSkeleton* m_skel;          // one instance held
    MathVec3 m_position;
    MathVec3 m_forward;             // (0, 1, 0)
    MathVec3 m_up;                  // (0, 0, -1)
    float m_scale;
    HGrModel m_grModel;
    HGrModel m_grEffectModel;
    unsigned m_impostor;            // 0: none
    float m_drawDistanceSq;         // +infinity: never drawn as its impostor
    float m_blendRatio;
    int32_t m_blendElapsed;
    int32_t m_blendTotal;
    int32_t m_blendRampIn;
    int32_t m_blendRampOut;
    int32_t m_fadeInStart;
    unsigned m_linkedChildCount;
    ModelSeqSlot m_seqA;
    ModelSeqSlot m_seqB;
    ModelCloud* m_clouds;
    HGrCloth* m_iCloths;
    HGrLight* m_lights;
    HGrLightning* m_lightnings;
    HGrStreak* m_streaks;           // followed by one state per streak emitter
    MdlMtls* m_mtls;                // normal material set
    MdlMtls* m_mtlsBlended;         // blended material set
    ModelAttachState* m_attach;     // one per skeleton attachment point
    TArray<ModelDeformer> m_deformers;
    HGrTexture m_blitTex[MODEL_NUM_TEX_BLITIDS];
    uint8_t m_texEffects[4];
    uint32_t m_texMode;
    uint32_t m_texParams[4][4];     // texture parameters 0-3, four words each
    uint32_t m_overlayType;
    uint32_t m_visibility;
    uint32_t m_targetOpacity;
    uint32_t m_alpha;
    uint32_t m_state;
    uint32_t m_state2;
    TArray<ModelSound> m_eventSounds;
    TArray<ModelSoundVar> m_soundVars;
    TArray<ModelSound> m_emitterSounds;
    MathVec3 m_lightningPoints[2];
    float m_color[4];
    int32_t m_cloudTime = 0;        // model time the clouds have not been advanced by
};

// Creates a model of the file at position; flags are creation flags;
// blitTextures is null or 6 texture handles, each non-null one duplicated
// into its slot.  A file that cannot be loaded still gives a model, drawn
// as a placeholder and not ready.
HModel ModelCreate(const wchar_t* fileName, const MathVec3* position, unsigned flags, const HGrTexture* blitTextures);
HModel ModelCreateBasic(const wchar_t* fileName, const MathVec3* position);
// A model over already loaded data (impostor pictures): holds its own
// references on both records; never gets an impostor.
HModel MdlCreatePictureModel(ModelGeometry* geom, ModelSkeleton* skel, const MathVec3* position, unsigned flags);
// A composite character's model: the skeleton of the file, in a private
// copy, and an empty geometry until item files are combined into it.
HModel ModelCreateFromSkeleton(const wchar_t* skelFileName, const MathVec3* position, unsigned flags,
                               const HGrTexture* blitTextures);
// The record of a handle; asserts "iModel" when it does not resolve.
CModel* ModelResolve(HModel model);
// Live model records.
unsigned ModelGetCount();

// ---- links and materials ----
enum : unsigned {
    // ModelLink flags.
    MODEL_LINK_TRANSIENT = 0x1,         // unlinked once its clouds are done; needs a ready child
    MODEL_LINK_NO_OPACITY = 0x2,        // the child keeps its own opacity
    MODEL_LINK_DRAW_INACTIVE = 0x4,     // drawn even while its point is switched off
    MODEL_LINK_WORLD = 0x8,             // placed in world space at the point
    MODEL_LINK_NO_ANIMATION = 0x10,     // does not follow the parent's sequence

    // ModelSetFadeRecursive: which value.
    MODEL_FADE_ALPHA = 0,
    MODEL_FADE_TARGET = 1,
};

// True when the model was built from valid data.
bool ModelIsReady(HModel model);
// True once the model was posed.
bool ModelIsPosed(HModel model);

// Links child to parent at the parent's attachment point of the key; the
// link holds a reference of the child, which outlives its own handle until
// it is unlinked or the parent goes.  A child already linked is refused
// (logged); a key no point has does nothing.
void ModelLink(HModel parent, HModel child, uint32_t key, unsigned linkFlags);
// Undoes a link; nothing unless the child is linked at that point.
void ModelUnlink(HModel parent, HModel child, uint32_t key);
// The same on records.
void ModelLinkInternal(CModel* parent, uint32_t key, CModel* child, unsigned linkFlags);
void ModelUnlinkChild(CModel* parent, uint32_t key, CModel* child);
// Unlinks entry `index` of attachment point `point` (its list and the
// point known to hold it).
void MdlUnlinkAt(CModel* parent, unsigned point, unsigned index);
// Binds (or unbinds) the child's model-bound particle emitters to the
// parent's geoset submodels.
void ModelBindChild(CModel* parent, CModel* child, bool bind);

// ---- opacity ----
// The target opacity (0..255) of a ready model, passed on to the linked
// models that inherit it.
void ModelSetOpacity(HModel model, uint8_t opacity);
// Sets the alpha (MODEL_FADE_ALPHA) or the target opacity
// (MODEL_FADE_TARGET) of the model and of its inheriting linked models.
void ModelSetFadeRecursive(HModel model, uint32_t value, unsigned which);
void MdlSetFade(CModel* model, uint32_t value, unsigned which);
// Puts the current material set (the blended one while the model is
// translucent) on the geoset and cloth submodels of the renderer model.
void ModelApplyMaterials(CModel* model);

// ---- drawing settings ----
// Beyond this distance the model is drawn as its impostor; 0: the file's
// distance; +infinity: never.
void ModelSetDrawDistance(HModel model, float distance);
// The renderer model flags of the model and its overlay.
void ModelSetGrParam(HModel model, unsigned value);

// ---- textures and effects ----
void ModelAddEffect(HModel model, uint32_t id);
void ModelRemoveEffect(HModel model, uint32_t id);
void ModelSetTextureMode(HModel model, unsigned mode);
void ModelSetTextureParam(HModel model, unsigned index, const uint32_t value[4]);
void ModelSetEffectModel(HModel model, unsigned type);

// Ends preloading, destroys the unused model data and shuts the model
// textures down (at the client's quit, after the other modules).
void ModelSystemShutdown();
