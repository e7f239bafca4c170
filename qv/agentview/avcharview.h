// The character view: the view of every character agent (players, heroes,
// henchmen, monsters, NPCs).  It owns the character's composite model, its
// animation state, its queues of actions and effects, its health bar and
// pointer, its linked models and its sounds, and a presented copy of the
// character's data that follows the agent's record through the queued
// effects, so that a bar drops when the blow lands.
//
// Actions (what the character does) wait in m_actionQueue, in the global
// sequence list and, while they wait on a trigger of the view, in the
// sideline queue; effects (what happens to it) wait in m_effectQueue,
// anchored or not to the newest opening action of another view.
#pragma once
#include <stdint.h>

#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "engine/gr/grdyn.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avview.h"

struct HComposite__;
typedef HComposite__* HComposite;
struct HSound__;
typedef HSound__* HSound;
struct HShadow__;
typedef HShadow__* HShadow;

enum : unsigned {
    SEQ_INDEX_UNDEFINED = 0xFFFFFFFFu,
    CHAR_ITEM_TYPE_NONE = 46,
};

// m_charFlags.
enum : uint32_t {
    CHAR_VIEW_FLAG_COMBAT = 0x1,
    CHAR_VIEW_FLAG_NPC_MARKER = 0x2,
    CHAR_VIEW_FLAG_CONTROLLED = 0x4,    // the local player's own character
    CHAR_VIEW_FLAG_DEAD = 0x8,
    CHAR_VIEW_FLAG_SKILL_LINKS = 0x40,  // linked weapon models of a skill
    CHAR_VIEW_FLAG_DANCE_GHOST = 0x80,
    CHAR_VIEW_FLAG_SLOT6 = 0x200,       // appearance slot 6 is 1
    CHAR_VIEW_FLAG_TINT = 0x400,        // texture effect 10 applied
    CHAR_VIEW_FLAG_GLOW = 0x800,        // a glow owns texture effect 10
    CHAR_VIEW_FLAG_NO_TEAM_TINT = 0x1000,
    CHAR_VIEW_FLAG_HIT_FLASH = 0x2000,
    CHAR_VIEW_FLAG_IN_WATER = 0x4000,
    CHAR_VIEW_FLAG_DEEP_WATER = 0x8000, // more than 24 units under
    CHAR_VIEW_FLAG_DEATH_PENDING = 0x10000,
    CHAR_VIEW_FLAG_COUNTED = 0x20000,   // counts in the alert count
    CHAR_VIEW_FLAG_POSE_HELD = 0x40000, // pose 16
    CHAR_VIEW_FLAG_SEQ_SCHEDULE = 0x100000,
    CHAR_VIEW_FLAG_SEQ_STARTED = 0x200000,
    CHAR_VIEW_FLAG_FOCUS = 0x400000,    // the character the camera follows
};

// m_triggerBits besides the trigger types' bits (avtrigger.h): the state
// bits of the animation table and the wait bit.
enum : uint32_t {
    CHAR_TRIGGER_BIT_CAST = 0x1,
    CHAR_TRIGGER_BIT_MUSIC = 0x2,
    CHAR_TRIGGER_BIT_LOOP = 0x4,
    CHAR_TRIGGER_BIT_MOVING = 0x8,
    CHAR_TRIGGER_BIT_ATTACK_POSE = 0x10,
    CHAR_TRIGGER_BIT_WAIT = 0x400,      // the action queue waits on a trigger
};

// Action kinds (below 28) and effect kinds (below 20).
enum : unsigned {
    CHAR_ACTION_KINDS = 28,
    CHAR_EFFECT_KINDS = 20,
};

// A model linked to the character's model (auras, markers, weapons of
// forms, the nocked projectile).
struct IAgentView::LinkObject {
    unsigned kind;
    uint32_t key;
    uint32_t fading;
    HModel models[2];                   // the second for kinds 4, 5, 7
    TLink<LinkObject> link;
};

// A ghost asked for by a view, waiting for its file when that is not yet
// in the archive.
struct IAgentView::PendingGhost {
    CCharView* view;
    float duration;                     // 0: the ghost's own; +inf: until ended
    unsigned fileId;                    // 0 once the name is ready
    wchar_t* filename;                  // null while waiting
    TLink<PendingGhost> link;
    uint32_t options;                   // PENDING_GHOST_OPTION_*
    uint32_t sequenceId;
    uint32_t teamColor;
    uint32_t ghostFlags;
    uint32_t modelFlags;
    MathVec3 point;
    unsigned targetAgent;
};

enum : uint32_t {
    PENDING_GHOST_OPTION_LINK = 0x1,    // linked to the view's model at its key
    PENDING_GHOST_OPTION_SCALE = 0x2,   // scaled by the view's radius / 14
    PENDING_GHOST_OPTION_FOLLOW = 0x4,
    PENDING_GHOST_OPTION_AT_POINT = 0x8,
};

// Closes a handle the caller keeps and forgets it.
template <class T>
inline void CharViewCloseHandle(T*& handle) {
    if (handle) {
        HandleCloseSafe(handle);
        handle = nullptr;
    }
}

class IAgentView::CCharView : public IAgentView {
public:
    // (agent id, view type 219, character id, allegiance, player id); agent
    // 0 makes the null view, which only carries queued records.
    CCharView(unsigned agentId, uint32_t charId, unsigned allegiance, uint32_t playerId);

    void GetSelectStyle(bool targeted, SelectStyle* style) override;
    void GetLabel(Label* primary, Label* secondary) override;
    ~CCharView() override;
    void Update(float elapsed) override;
    void FlushActions() override;
    bool IntersectRay(const float origin[3], const float dir[3], float* distance) override;
    bool CollectModels(bool culled, float elapsed, TArray<HGrModel>* models) override;
    unsigned TestFlags(unsigned mask, float* weight) override;
    void OnTrigger(CTrigger* trigger) override;

    // The view's own fade towards target (0..1) over ms milliseconds (0: at
    // once).
    void SetFade(float target, unsigned ms);
    void SetFocus(bool on);
    // The counted bit again, the alert count kept balanced.
    void RefreshCounted();

    // ---- actions and effects ----
    ActionChar* QueueAction(unsigned kind);
    EffectChar* QueueEffect(unsigned kind);
    void ServiceActions();
    void PlayEffects();
    void FreeAction(ActionChar* action);
    void SidelineAction(ActionChar* action, bool leaveSequence);
    CTrigger* CreateViewTrigger(float delay, unsigned type, uint32_t value, void* object);
    void CancelViewTriggers(unsigned type);
    void CancelFirstViewTrigger(unsigned type);
    // Whether a pending, not yet fired trigger of the type is listed.
    CTrigger* FindPendingTrigger(unsigned type, const CTrigger* after = nullptr) const;
    static void ReleaseActionEffects(ActionChar* action);
    static void ReleaseNullViewAction(uint32_t key);
    static void AttachActionToTrigger(CTrigger* trigger, ActionChar* action);
    static void RunAfterActions(void (*procedure)());

    // ---- models, names, ghosts and links ----
    void BuildCharModel();
    // The composite built anew from the character client's current data,
    // its nine slot items kept; the tint again and animation 6.
    void RebuildCharModel();
    // A composite of what the character looks like now (the transformation
    // when one is active), at the origin, playing its preview sequence; the
    // caller closes both handles.
    void CreatePreviewComposite(HModel* model, HComposite* composite);
    // A coded string in the frame's text buffers.
    const wchar_t* GetDisplayName() const;
    uint32_t GetNameColor(bool light) const;
    void ApplyTint();
    PendingGhost* NewPendingGhost(const wchar_t* file, uint32_t sequenceId, float duration, uint32_t options);
    static void SubmitPendingGhost(PendingGhost* pending);
    static void RetryPendingGhosts();
    void PlayViewGhost(unsigned fileId, unsigned targetAgent);
    void PlayViewGhostFile(const wchar_t* file, unsigned targetAgent);
    void AttachLinkObject(unsigned kind, uint32_t key, const wchar_t* file, float scale, uint32_t options);
    void DetachLinkObject(unsigned kind, uint32_t key);
    void DetachLinkObjects(bool now, unsigned keptKind);
    uint32_t LinkObjectKey(unsigned kind, HModel model, unsigned index) const;
    // The held items: types, stance and weapon sound class (an item the
    // item client does not know is logged and held as none).
    void SetItems(unsigned mainItem, unsigned offItem);
    uint32_t AttachFlags(unsigned slot) const;
    // Action kinds 9 and 27: an item into a hand (0 main, 1 off) or out of
    // it, shown in the composite's slot unless a form shows its weapons; a
    // worn slot's kind (2-8) dresses or empties that composite slot.
    void EquipItem(unsigned hand, unsigned item);
    void UnequipItem(unsigned hand);
    // The weapons of a form (status bits 16-30) and of status bit 0x8000.
    void ApplyFormWeapons();
    void ApplyOffFormWeapons();
    // Slot 0 or 1 on both composites, slots 2-8 on the own one.
    void SetViewSlotItem(unsigned slot, unsigned item);
    // Drops the held items from the model (a non-player's death).
    void DropHeldItems();
    void BeginTransform(unsigned compositeKind);
    void EndTransform();
    void SetGlow(unsigned glow);
    void SetTeamTintEnabled(bool on);
    void PlayCharSound(const wchar_t* file, uint32_t flags);
    void StartLipSync(HSound sound);
    void StopLipSync();
    void ShowNpcMarker(unsigned markerKind);
    void HideNpcMarker();
    void RemoveDanceGhost();
    // The item views announced as dropping from this character start
    // their drop (its death, or its end while dead).
    void ReleaseItemViews();
    static void RegisterItemView(unsigned itemAgent, unsigned ownerAgent);

    // ---- combat ----
    // The floating number and the visible health of a health change.
    void ShowHealthChange(unsigned source, float amount, float change, unsigned skillId, unsigned style);
    void PlayHealthEffect(EffectChar* effect);
    // Plays an attack animation (with its sequence) so that the blow lands
    // after duration x 0.5 (x 0.4 critical): stretched to fit, or delayed
    // behind animation 35 when its blow would come early; schedules the
    // swing sound, melee impact, impact, nock and end-of-attack triggers.
    // streakClass is the weapon streak of the swing, altStreakClass the one
    // a bow's projectile takes (written to *streakWord).  Answers the
    // animation's length and the impact time through the outs given.
    void PlayAttack(unsigned animation, uint32_t sequenceId, uint32_t sequenceIndex, bool critical, float duration,
                    unsigned streakClass, unsigned altStreakClass, float* outDuration, float* outImpact,
                    uint32_t* streakWord);
    // Action kinds 3 (attack), 21 (instant skill) and 25 (skill with an
    // activation time); each frees its action.  An attack before the first
    // attack interval is logged and dropped.
    void PlayAttackAction(ActionChar* action);
    void PlayInstantSkill(ActionChar* action);
    void PlaySkillActivation(ActionChar* action);
    // Action kind 11 at its impact: the projectile from the view's action
    // point to 24 above the ground at the target point; answers its arrival
    // trigger.
    CTrigger* LaunchProjectile(ActionChar* action);
    // This view's blow lands on the target agent: impact sound, impact
    // ghost and, unless fatal, posed or dead, the target's flinch.
    void HitReaction(unsigned targetAgent, uint32_t flags, uint32_t word);
    // An impact ghost on this view, half its radius towards the attacker.
    void PlayImpactGhost(unsigned fileId, const CCharView* attacker, bool focus);
    void PlayStatEffect(EffectChar* effect);
    // The attack interval and modifier from the server; zero, negative or
    // not finite values are logged and the old ones kept.
    void SetAttackSpeed(float interval, float modifier);
    // Emotes (action kinds 5 and 6).
    void PlayEmote(ActionChar* action);
    void PlayGesture(ActionChar* action);

    // ---- the data model, in order ----
    TList<ActionChar> m_actionQueue;
    TList<ActionChar> m_actionSidelineQueue;
    unsigned m_animation;
    float m_animScale;
    AvAnimSet* m_animSet;
    AvAnimSet* m_animSetAlt;
    float m_attackInterval;
    float m_attackModifier;
    uint32_t m_charId;
    unsigned m_transformKind;
    HComposite m_composite;
    HComposite m_compositeAlt;
    CCharData* m_data;
    CCharData m_dataVisible;
    TList<EffectChar> m_effectQueue;
    float m_alpha;
    float m_alphaRate;
    float m_alphaTarget;
    uint32_t m_triggerBits;
    uint32_t m_charFlags;
    struct HealthBar {
        HGrDynaset geometry;
        HGrModel bar;
        HGrModel pointer;
        float fill;
        uint32_t style;
    } m_healthBar;
    TList<LinkObject> m_linkObjects;
    HSound m_lipSyncSound;
    uint32_t m_playerId;
    float m_seqDuration;
    uint32_t m_seqId;
    uint32_t m_seqIndex;
    HShadow m_shadow;
    HSound m_voiceSound;
    TList<CTrigger> m_triggerList;
    uint8_t m_comboState;
    uint8_t m_allegiance;
    uint8_t m_weaponSoundClass;
    uint8_t m_streakClass;
    uint16_t m_skillId;
    uint8_t m_weaponSet;
    uint8_t m_mainItemType;
    uint8_t m_offItemType;
    uint16_t m_mainItem;
    uint16_t m_offItem;

    // The base's fields the character's modules read.
    AvAnimSet* AnimSet() const { return m_animSetAlt ? m_animSetAlt : m_animSet; }
    bool IsDead() const { return (m_charFlags & CHAR_VIEW_FLAG_DEAD) != 0; }
    bool IsFocus() const { return (m_charFlags & CHAR_VIEW_FLAG_FOCUS) != 0; }
    bool IsPlayer() const { return m_playerId != 0; }
    void SetViewFlags(unsigned mask, bool on) { SetFlags(mask, on); }
    float SizeRadius() const { return m_size[1][0]; }
    float SizeHeight() const { return m_size[1][1]; }

private:
    void Dispatch();
    void FireDueTriggers(bool cancelSensory);
    void PlayGroundEffect(EffectChar* effect);
    void PlayHitOutcome(EffectChar* effect);
    void PlayAttackPose(float seconds);
    bool WaitAction(ActionChar* action);
    void PlayAction(ActionChar* action);
    void PlayEffect(EffectChar* effect);
    void FireOrCancelTriggers();
    void CompleteAll(bool playEffects);
    void EndAttackOrSkill(unsigned kind);
    void UpdateWater();
    bool ComputeCounted() const;
    void FadeLinkObjectsOfKind(unsigned kind);
    // The stance, replaying the idle choice when an idle was playing.
    void SetStance(unsigned stance);
    // A hand's item shown (or its form's weapons), after SetItems.
    void ShowHand(unsigned hand, unsigned item);
    // Fades the linked weapons of forms (kinds 7-10).
    void FadeFormWeapons();
    // Kind 5 once its priority test passed (avcharemote.cpp).
    void PlayEmoteSequence(uint32_t sequenceId, uint32_t flags, unsigned variant);
    void OnNock();
    void OnDelayedAnimation(CTrigger* trigger);
    void OnSwingSound();
    void OnImpact(CTrigger* trigger);
    void OnAttackEnd(CTrigger* trigger);
    void OnMeleeImpact(CTrigger* trigger);
    void OnProjectileArrival(CTrigger* trigger);
    void OnHitFlashEnd();
    void OnLinkFadeEnd(CTrigger* trigger);
};

typedef IAgentView::CCharView CCharView;

// The class statics' lifetime (part of the layer's).
void CharViewInitialize();
void CharViewShutdown();
// Pending ghosts: those of a view or aimed at its agent destroyed (the
// view's end), and every one freed (shutdown); the link-object and
// pending-ghost pools released.
void CharViewDestroyPendingGhosts(const IAgentView::CCharView* view);
void CharViewFreePendingGhosts();
unsigned CharViewPendingGhostCount();
void CharViewClearModelPools();
// The composite resolution of a character: 0 (full), or 1 (half) for one
// that is not the controlled character outside game maps unless the
// preference asks for full-resolution players.
unsigned CharViewCompositeResolution(bool controlled);
// Item views registered as dropping from an owner (0: from anyone).
unsigned CharViewRegisteredItemViews(unsigned ownerAgent);
// The dance registry: the partner ghost of an agent (null: none), the
// number of partners, and the whole registry forgotten (shutdown, after
// the ghosts are gone).
struct ViewGhost;
ViewGhost* CharViewFindDanceGhost(unsigned agentId);
unsigned CharViewDanceCount();
void CharViewClearDances();
// The gesture sequence of action kind 6 for a class word and the
// appearance bit (slot 6 is 1).
uint32_t CharViewGestureSequence(unsigned classWord, bool slot6);
// Frees, unplayed, the queued records and the link objects of every
// character view and of the null view (shutdown, before their pools go).
void CharViewDiscardQueues();
// The flags of a character class record (its fifth word), 0 without one.
uint32_t CharViewRecordFlags(uint32_t charId);
// The pseudo-path of an effect's model file; false (logged past the table)
// for none.
bool CharViewEffectPath(unsigned effectId, wchar_t path[4]);
// The agent's character view (null without one, or for a view of type 219
// that is not a character view).
IAgentView::CCharView* CharViewCast(IAgentView* view);
IAgentView::CCharView* CharViewFind(unsigned agentId);
// The character view of agent 0 (between initialisation and shutdown).
IAgentView::CCharView* CharViewNull();
// A new view for a character agent of the character client (value: the
// class id; extra: the player id of a player character), or null.
IAgentView* CharViewCreate(unsigned agentId, unsigned value, unsigned prepared, unsigned extra);
// The layer's per-frame steps: ghosts whose files have arrived are made;
// the pointer's bobbing phase advances (fmod(phase + 8 e, 2 pi)).
void CharViewRetryPendingGhosts();
void CharViewCollectStep(float elapsed);
float CharViewPointerPhase();
// The statics of the health bar and the pointer (null outside the layer).
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
HGrMaterial CharViewBarMaterial();
HGrModel CharViewPointerModel();
// Accessors of the API's getters (the view must be a character view).
const IAgentView::CCharData* CharViewGetVisibleData(IAgentView* view);
unsigned CharViewGetStateByte(IAgentView* view);
uint32_t CharViewGetNameColor(IAgentView* view, unsigned flag);
uint32_t CharViewGetPlayerId(IAgentView* view);
unsigned CharViewGetAllegiance(IAgentView* view);
uint32_t CharViewGetCharFlags(IAgentView* view);
// The character's status word (CHAR_STATUS_DEAD...): the view's record of
// it, before its effects have shown it.
uint32_t CharViewGetStatus(IAgentView* view);
void CharViewSetFocus(IAgentView* view, bool on);
// The global sequence list has waited too long (past 30 s of the clock,
// its head more than 5 s old); the null view's flush.
bool CharViewSequenceCongested();
void CharViewFlushNull();
// Records of the global sequence list (tests and the congestion check).
unsigned CharViewSequenceCount();
// The anchor that effects queued now attach to (agent 0: none).
void CharViewSetAnchor(unsigned kind, unsigned agentId);
void CharViewGetAnchor(unsigned* kind, unsigned* agentId);
// The critical flag for the next attack or skill, and the activation
// override (+inf: none).
void CharViewSetCritical(uint32_t flag);
uint32_t CharViewTakeCritical();
void CharViewSetActivationOverride(float seconds);
float CharViewGetActivationOverride();
// The action kinds that open an anchor, close it or keep it.
enum : unsigned {
    CHAR_ANCHOR_OPENS = 1,
    CHAR_ANCHOR_CLOSES = 2,
    CHAR_ANCHOR_KEEPS = 3,
};
unsigned CharActionAnchorRule(unsigned kind);
// The kind's wait flags: 0x1 trigger 6 (8 with 0x4), 0x2 trigger 7.
uint32_t CharActionKindFlags(unsigned kind);
// Loads ahead the model files of a skill's visual effects (the five after
// the one its use plays).
void CharViewPreloadSkillEffects(unsigned skillId);
// The global UI messages of a skill's use (records valid during the
// broadcast): started, with the impact and the animation's length in
// seconds; its impact reached; interrupted or ended.
enum : unsigned {
    AV_UI_CHAR_SKILL_IMPACT = 0x10000024,       // AvCharSkillEventMessage
    AV_UI_CHAR_SKILL_ENDED = 0x10000026,        // AvCharSkillEventMessage
    AV_UI_CHAR_SKILL_STARTED = 0x10000027,      // AvCharSkillMessage
};
struct AvCharSkillMessage {
    uint32_t agentId;
    uint32_t skillId;
    float impact;
    float duration;
};
struct AvCharSkillEventMessage {
    uint32_t agentId;
    uint32_t skillId;
};
