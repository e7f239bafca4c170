// Character animation and combat state: a character view always plays
// exactly one character animation (an id below CHAR_ANIMATIONS that the
// view's animation set turns into a model sequence for its stance).  This
// file chooses it from movement, stance, status and death, plays and times
// its sequence (the footsteps and the sequence end are triggers of the
// view), says what follows when a sequence ends, and keeps the combat
// state, the idle variations and the API's sequence animations.
#pragma once
#include <math.h>
#include <stdint.h>

#include "qv/agentview/avanim.h"
#include "qv/agentview/avview.h"

// Character animation ids the view uses by name.
enum : unsigned {
    CHAR_ANIM_IDLE_4000 = 0,
    CHAR_ANIM_IDLE_2000 = 1,
    CHAR_ANIM_IDLE = 2,
    CHAR_ANIM_COMBAT_IDLE = 3,
    CHAR_ANIM_COMBAT_IDLE_B = 7,
    CHAR_ANIM_SEQUENCE_ONCE = 12,
    CHAR_ANIM_SEQUENCE_LOOP = 13,
    CHAR_ANIM_POSE = 16,
    CHAR_ANIM_WALK_BACK = 18,
    CHAR_ANIM_TURN_POSITIVE = 31,
    CHAR_ANIM_TURN_NEGATIVE = 32,
    CHAR_ANIM_PICK_UP = 33,
    CHAR_ANIM_RESURRECT = 34,
    CHAR_ANIM_POSE_START = 56,
    CHAR_ANIM_POSE_HELD = 57,
    CHAR_ANIM_POSE_END = 58,
    CHAR_ANIM_API_ONCE = 59,
    CHAR_ANIM_API_LOOP = 60,
    CHAR_ANIM_DEAD = 61,
    CHAR_ANIM_DYING = 62,
};

// The view's triggers of this file are those of the trigger type table
// (avtrigger.h): the end of the combat state (1), of a sequence (3), the
// idle variation (9), footsteps (10) and the end of an attack pose (19).

// Combat state lasts this long after its last trigger.
static const float CHAR_COMBAT_SECONDS = 4.0f;
// A playback scale above this is logged and replaced by 1.
static const float CHAR_ANIM_SCALE_LIMIT = 50.0f;
// Speeds squared of the movement tables: run (150) and a player's sprint (315).
static const float CHAR_MOVE_RUN_SQ = 22500.0f;
static const float CHAR_MOVE_SPRINT_SQ = 99225.0f;

// The priority (word 2) and play flags (word 7: 4 once, 0 loop, 7 dead) of
// an animation; 0 for an id out of range.
uint32_t CharAnimPriority(unsigned animation);
uint32_t CharAnimPlayFlags(unsigned animation);

// Plays an animation with its sequence (index -1: none) for a duration in
// seconds (INFINITY: at the sequence's own length): the state bits of the
// change, the combat music's tracking for a player, then StartSequence.
void PlayAnimation(IAgentView::CCharView* view, unsigned animation, uint32_t sequenceId, uint32_t sequenceIndex,
                   float duration);
// The animation's sequence for the view's stance, at its length or for a
// duration.
void PlayAnimationById(IAgentView::CCharView* view, unsigned animation);
void PlayAnimationTimed(IAgentView::CCharView* view, unsigned animation, float duration);
// Starts a sequence: the duration, the playback scale, and the marks that
// make the next model collection play and schedule it.
void StartSequence(IAgentView::CCharView* view, uint32_t sequenceId, uint32_t sequenceIndex, float duration);

// 63 when not moving and not turning.
unsigned ChooseMovementAnimation(IAgentView::CCharView* view);
unsigned ChooseIdleAnimation(IAgentView::CCharView* view);
// Dead, else moving, else idle (never 63).
unsigned ChooseAnimation(IAgentView::CCharView* view);
// The movement table's choice for a velocity and facing (the part of
// ChooseMovementAnimation that reads no view).
unsigned CharAnimMovementChoice(float vx, float vy, float fx, float fy, bool player, bool combat, bool status8);

// Plays the started sequence on the model and schedules its triggers
// (footsteps, sequence end); CollectModels calls it while a start is
// marked.
void ScheduleSequenceTriggers(IAgentView::CCharView* view);

// The combat state: entered by attacks, skills, hits, health changes and
// waiting actions, left 4 s after the last (fromTrigger) or at death.
void EnterCombat(IAgentView::CCharView* view);
void LeaveCombat(IAgentView::CCharView* view, bool fromTrigger);

// The idle variation's next trigger.
void ScheduleIdleVariation(IAgentView::CCharView* view);
// At construction: status 0x1000 holds pose 16 (with the pose variant's
// sequence when the model has it).
void HoldPose16(IAgentView::CCharView* view);

// The API's sequence animations 59 (once) and 60 (looped), and its end.
void PlaySequenceAnimation(IAgentView::CCharView* view, uint32_t sequenceId, bool loop, unsigned variant);
void EndSequenceAnimation(IAgentView::CCharView* view);
// Overlay sequences on the view's model.
void PlayOverlaySequence(IAgentView::CCharView* view, uint32_t sequenceId, bool fast);
void StopOverlaySequence(IAgentView::CCharView* view, uint32_t sequenceId);
void SetOverlaySequenceTime(IAgentView::CCharView* view, uint32_t sequenceId, float time);

// The view's triggers of this file: type 3 (sequence end, value the
// animation), 9 (idle variation), 10 (footstep, value the foot), 19 (attack
// pose end, value the seconds as float bits); type 1 goes to LeaveCombat.
void CharAnimOnSequenceEnd(IAgentView::CCharView* view, unsigned animation);
void CharAnimOnIdleVariation(IAgentView::CCharView* view);
void CharAnimOnFootstep(IAgentView::CCharView* view, unsigned foot);
void CharAnimOnAttackPoseEnd(IAgentView::CCharView* view, float seconds);
