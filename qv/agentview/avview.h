// The agent view: the base of every view that presents a world agent (the
// character, gadget and item views derive from it), with the records that
// the views queue and time: triggers, actions and effects.
//
// The view follows its agent's position and facing, keeps its model on the
// ground, fades it with distance, draws its selection ring and posts its
// name label and in-world texts.
#pragma once
#include <stdint.h>

#include "base/rtl/list.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/priqueue.h"
#include "engine/map/mapoverlay.h"
#include "engine/model/mdlapi.h"
#include "engine/services/partition.h"

enum : unsigned {
    AGENT_VIEW_TYPE_CHAR = 219,     // 0xDB
    AGENT_VIEW_TYPE_GADGET = 512,   // 0x200
    AGENT_VIEW_TYPE_ITEM = 1024,    // 0x400
};

// View flags of the base (derived views own the others).
enum : unsigned {
    AV_FLAG_GROUND_FAILED = 0x1,
    AV_FLAG_PICKABLE = 0x2,
    AV_FLAG_CINEMATIC_FADE = 0x4,
    AV_FLAG_UNDER_RAY = 0x8,
    AV_FLAG_HOVER = 0x10,
    AV_FLAG_NEAR = 0x20,
    AV_FLAG_GROUND_ALIGNED = 0x40,
    AV_FLAG_TARGETED = 0x80,
    AV_FLAG_SECONDARY = 0x100,
    AV_FLAG_SUPPRESSED = 0x200,
    AV_FLAG_LABEL_MASK = 0x400,
    AV_FLAG_NO_PROXIMITY_LABEL = 0x800,
    AV_FLAG_NEAR_LABEL_MASK = 0x1000,
    AV_FLAG_TURN_POSITIVE = 0x2000,
    AV_FLAG_TURN_NEGATIVE = 0x4000,
};

// Global UI messages of the labels: added, changed (eleven words) and
// removed (agent id, 0).
enum : unsigned {
    AV_UI_LABEL_ADDED = 0x10000019,
    AV_UI_LABEL_REMOVED = 0x1000001A,
    AV_UI_LABEL_CHANGED = 0x1000001B,
};

// Global UI messages of the in-world texts: speech (AvSpeechMessage), a
// number or a skill name, a text (AvTextMessage).
enum : unsigned {
    AV_UI_TEXT_SPEECH = 0x1000000D,
    AV_UI_TEXT_NUMBER = 0x1000000F,
    AV_UI_TEXT_PLAIN = 0x10000011,
};

struct AvSpeechMessage {
    uint32_t agentId;
    uint32_t kind;
    uintptr_t text;
    uint32_t color;
    uint32_t a;
    uint32_t b;
};

struct AvTextMessage {
    uint32_t agentId;
    uint32_t c;
    uintptr_t text;
    uint32_t word3;
    uint32_t word4;
    uint32_t word5;
    uint32_t skillId;
    uint32_t style;
    uint32_t b;
    uint32_t a;
};

struct AvLabelMessage {
    uint32_t agentId;
    uint32_t full;
    uint32_t full2;
    uintptr_t text;
    int32_t priority;
    uint32_t color;
    uint32_t word;
    uint32_t hover;                 // 0x100 with the cursor over the view
    uintptr_t secondaryText;
    uint32_t secondaryColor;
    uint32_t secondaryWord;
};

enum : unsigned {
    TRIGGER_TYPE_GHOST_DESTROY_FINAL = 11,
    TRIGGER_TYPE_GHOST_DESTROY_START = 12,
    TRIGGER_TYPE_SEQUENCE_CHANGE = 17,
};

class IAgentView {
public:
    struct EffectChar;
    struct ActionChar;
    struct CTrigger;
    struct CCharData;
    struct LinkObject;
    struct PendingGhost;
    class CCharView;
    class CGadgetView;
    class CItemView;

    // What a character does (kinds below 28), queued on its view.
    struct ActionChar {
        unsigned code;
        unsigned agentId;
        float time;                         // trigger clock when queued
        TLink<ActionChar> queueLink;
        TLink<ActionChar> sequenceLink;
        TLink<ActionChar> triggerLink;      // in a trigger's action list
        TList<EffectChar> effects;          // anchored here, through effectLink
        uint32_t payload[6];
    };

    // What happens to a character (kinds below 20), queued on its view.
    struct EffectChar {
        unsigned code;
        unsigned agentId;
        ActionChar* anchor;
        TLink<EffectChar> queueLink;
        TLink<EffectChar> effectLink;       // in the anchor's effect list
        uint32_t payload[6];
    };

    typedef void (*TriggerProc)(CTrigger* trigger);

    // A timed event on the trigger queue; the queue link's key is the fire
    // time (trigger clock seconds).
    struct CTrigger {
        TPriQueueLink<float> queueLink;
        TLink<CTrigger> ownerLink;
        unsigned agentId;                   // 0: a procedure trigger
        uint32_t fired;
        unsigned type;
        TriggerProc proc;
        uint32_t value;
        void* object;
        TList<ActionChar> actions;          // through triggerLink; not owned

        float FireTime() const { return queueLink.m_key; }
    };

    IAgentView(unsigned agentId, unsigned viewType);
    IAgentView(const IAgentView&) = delete;
    IAgentView& operator=(const IAgentView&) = delete;

    // Virtual operations, in slot order.
    struct SelectStyle { uint32_t color; uint32_t art; };
    // text: a coded string of the frame's text buffers (0: no label).
    struct Label { uintptr_t text; uint32_t alwaysFull; uint32_t color; uint32_t translucentColor; uint32_t word; };
    virtual void GetSelectStyle(bool targeted, SelectStyle* style);
    virtual void GetLabel(Label* primary, Label* secondary);
    virtual ~IAgentView();
    virtual void Update(float elapsed);
    virtual void FlushActions();
    virtual bool IntersectRay(const float origin[3], const float dir[3], float* distance);
    virtual bool CollectModels(bool culled, float elapsed, TArray<HGrModel>* models) = 0;
    virtual unsigned TestFlags(unsigned mask, float* weight);
    virtual void OnTrigger(CTrigger* trigger);

    unsigned AgentId() const { return m_agentId; }
    unsigned ViewType() const { return m_viewType; }
    unsigned Flags() const { return m_flags; }
    float Radius() const { return m_size[1][0]; }
    float Height() const { return m_size[1][1]; }

    // Base operations.
    // Takes a duplicate of the handle (closing the previous model), reads
    // the size records and places it on the ground.
    void SetModel(HModel model);
    // Hands the model to the manager, which closes it at the next update.
    void ReleaseModel();
    HModel Model() const { return m_model; }
    // A scale of 0 is 1; the sizes follow; with applyToModel the model too.
    void SetScale(float scale, bool applyToModel);
    float Scale() const { return m_scale; }
    void SetMaxOpacity(uint8_t opacity) { m_maxOpacity = opacity; }
    uint8_t MaxOpacity() const { return m_maxOpacity; }
    void SetCinematicFade(bool on);
    void SetGroundAligned(bool on);
    void SetHover(bool on);
    void SetTargeted(bool on);
    void SetSecondaryTarget(bool on);
    bool HasRing() const { return m_ring != nullptr; }
    HMapOverlay Ring() const { return m_ring; }
    // The distance fade from the camera eye.
    void UpdateFade();
    // The model's first action point of the key (flag 0x2), else the
    // position lifted by half the height.
    void GetActionPoint(uint32_t key, MathVec3* point) const;
    void GetVelocity(MathVec3* out);
    MathVec2 FacingDirection() const { return m_facingDir; }
    // The models this view added to the frame's pick list.
    void SetCollected(unsigned first, unsigned count) {
        m_collectedFirst = (uint16_t)first;
        m_collectedCount = (uint16_t)count;
    }
    unsigned CollectedFirst() const { return m_collectedFirst; }
    unsigned CollectedCount() const { return m_collectedCount; }
    // The ray against one of the models this view collected (a sphere of
    // radius 0.01 swept along it); false while transparent or unpickable.
    bool TestRayModels(HGrModel model, const MathVec3& origin, const MathVec3& dir, float* distance) const;
    // In-world texts for the game view (dropped while selection is
    // suppressed, beyond 5000 units of the eye or below max opacity 2).
    // text: the coded text (a pointer, kept whole in the record).
    void PostSpeech(unsigned kind, uintptr_t text, const uint32_t* color, uint32_t a, uint32_t b);
    void PostNumber(uint32_t a, uint32_t b, uint32_t c);
    void PostSkillName(unsigned skillId, uint32_t a, uint32_t b, uint32_t c);
    void PostText(const void* p, uint32_t a, uint32_t b, uint32_t c);
    void SetFlags(unsigned mask, bool on);
    void RefreshLabel(unsigned oldFlags, unsigned newFlags, bool force);
    // Turns the facing towards the direction (x, y) for elapsed seconds;
    // true when it turned.
    bool TurnTowards(float x, float y, float elapsed);
    // The distance fade for a view d units from the camera eye.
    void UpdateFadeAt(float distance);
    // Whether the ray passes near the view (the hover test).
    bool IsNearRay(const MathVec3& origin, const MathVec3& dir, float maxDistance, float factor) const;
    // The cached ground query at a point; returns the ground offset.
    float GetGroundHeight(float x, float y, uint32_t plane, uint32_t word, MathVec3* normal);
    const MathVec3& Position() const { return m_position; }
    uint32_t Plane() const { return m_plane; }
    float FacingAngle() const { return m_facingAngle; }
    uint8_t Opacity() const { return m_opacity; }

    IPartition::Entry m_partitionEntry;
    TLink<IAgentView> m_managerLink;
    TLink<IAgentView> m_selectLink;
    uint32_t m_rectStamp = 0;       // the manager's rectangle query

protected:
    // A flag word's label state: shown at all, and only as a proximity label.
    static void LabelState(unsigned flags, bool* visible, bool* proximityOnly);
    // Forward and up of the model (flat, along the ground normal, or
    // leaning along the facing for file flag 0x8).
    void Orient(MathVec3* forward, MathVec3* up) const;
    void PlaceModel();
    void CreateRing(bool targeted);
    void CloseRing();
    bool MayPostText() const;

    unsigned m_agentId;
    float m_groundOffset;
    float m_size[3][2];             // pair 1: radius, height
    float m_facingAngle;
    MathVec2 m_facingDir;
    unsigned m_flags;
    uint32_t m_plane;
    HModel m_model;
    MathVec3 m_groundNormal;
    uint8_t m_opacity;
    uint8_t m_maxOpacity;
    struct { float x, y; uint32_t plane, word; } m_groundKey;
    MathVec3 m_position;
    uint16_t m_collectedCount;
    uint16_t m_collectedFirst;
    float m_scale;
    HMapOverlay m_ring;
    unsigned m_viewType;
    MathVec3 m_velocity;
    MathVec3 m_forward;
    MathVec3 m_up;
};
