// Character animation and combat state.
#include "qv/agentview/avcharanim.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/frame/frame.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avfootprint.h"
#include "qv/agentview/avframe.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avshadow.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/cinematic/cinecli.h"
#include "qv/mission/cli/missioncli.h"

// Picks which animation a character view plays, starts its sequence and decides what follows when
// that sequence ends. PlayAnimation and StartSequence record the choice in the view (m_animation,
// sequence id and index, scale, two pending flags). ScheduleSequenceTriggers then consumes those
// flags, hands the sequence to the model and creates timed triggers for its footsteps and its end.
// CharAnimOnSequenceEnd and the other handlers choose the next animation, mostly through
// PlayAnimation again. The combat flag and the trigger bits are shared by nearly all steps, so
// changes to them must keep to this order.
uint32_t CharAnimPriority(unsigned animation) {
    return animation < CHAR_ANIMATIONS ? AV_CHAR_ANIMATIONS[animation].word2 : 0;
}

// Model play flags of the animation. ScheduleSequenceTriggers passes them to the model and reads
// MODEL_SEQ_ONCE from them to tell one-shot animations from looping ones. An animation out of
// range gives 0, which counts as looping.
uint32_t CharAnimPlayFlags(unsigned animation) {
    return animation < CHAR_ANIMATIONS ? AV_CHAR_ANIMATIONS[animation].word7 : 0;
}

// Sorts the velocity into one of eight 45-degree sectors around the facing, then reads the
// animation from a table chosen by status, speed and combat. The velocity must not be zero, since
// it is divided by its length, and the thresholds take the facing as a unit vector. Facing (1, 0)
// with a velocity along +y gives h = 0 and c = 1, so sector 6: 17 at walking speed, 25 at running
// speed.
unsigned CharAnimMovementChoice(float vx, float vy, float fx, float fy, bool player, bool combat, bool status8) {
    const float s = vx * vx + vy * vy;
    const float len = sqrtf(s);
    const float nx = vx / len, ny = vy / len;
    const float h = fx * nx + fy * ny;
    const float c = fx * ny - fy * nx;
    unsigned sector;
    // 0.92388 is cos 22.5° and 0.382683 is cos 67.5°, so sectors 0 and 4 are centred straight
    // ahead and straight behind.
    if (h > 0.92388f) {
        sector = 0;
    } else if (h < -0.92388f) {
        sector = 4;
    } else {
        // The cosine h is the same on both sides, so the sign of the cross product c picks the
        // side: sectors 1 to 3 for one, 7 to 5 for the other.
        const bool left = c >= 0.0f;
        if (h > 0.382683f)
            sector = left ? 7 : 1;
        else if (h > -0.382683f)
            sector = left ? 6 : 2;
        else
            sector = left ? 5 : 3;
    }
    // Indexed by sector. Entries 3, 4 and 5 are 20, 18 and 19 in all five tables, so backward
    // movement looks the same whatever the speed or state.
    static const uint8_t s_charMoveStatus8[8] = {29, 29, 29, 20, 18, 19, 29, 29};
    static const uint8_t s_charMoveSprint[8] = {30, 30, 26, 20, 18, 19, 25, 30};
    static const uint8_t s_charMoveCombatRun[8] = {21, 23, 26, 20, 18, 19, 25, 22};
    static const uint8_t s_charMoveRun[8] = {24, 28, 26, 20, 18, 19, 25, 27};
    static const uint8_t s_charMoveWalk[8] = {17, 17, 17, 20, 18, 19, 17, 17};
    // Tested first, so this status overrides sprint, run and combat.
    if (status8)
        return s_charMoveStatus8[sector];
    // A sprinting player gets the same animations in and out of combat. Other characters at this
    // speed fall through to the run tables.
    if (player && s >= CHAR_MOVE_SPRINT_SQ)
        return s_charMoveSprint[sector];
    if (s >= CHAR_MOVE_RUN_SQ)
        return combat ? s_charMoveCombatRun[sector] : s_charMoveRun[sector];
    return s_charMoveWalk[sector];
}


namespace {

// The class record's flags (word 4), 0 without a record.
uint32_t CharAnimRecordFlags(const CCharView* view) {
    if (!view->m_charId)
        return 0;
    const uint32_t* record = CharCliGetCharByClassId(view->m_charId);
    return record ? record[4] : 0;
}

// 7 five times in eight, else 3.
unsigned CharAnimCombatIdle() {
    return (RandUnsigned() & 7) < 5 ? CHAR_ANIM_COMBAT_IDLE_B : CHAR_ANIM_COMBAT_IDLE;
}

// Whether the view's animation set has a sequence for the animation.
bool CharAnimHas(CCharView* view, unsigned animation) {
    // The same lookup PlayAnimationTimed makes, with the result dropped, so a caller can choose a
    // fallback before the state changes. A view without a set has no animations.
    AvAnimSet* set = view->AnimSet();
    uint32_t id, index;
    return set && AvAnimChoose(set, view->m_weaponSet, animation, &id, &index);
}

// Sequence files of the pose variants 1-5 of held pose 16.
const uint32_t s_charPoseSequences[5] = {0xB0C99972u, 0xD5AA4667u, 0x592F606Eu, 0x3597DD74u, 0x34EEBC0Bu};

// Splash ghosts of footsteps on water surfaces.
struct CharAnimSplash {
    // Compared with the surface kind found in CharAnimOnFootstep, before that is divided by 4 for
    // the step sound.
    uint32_t surface;
    unsigned fileId;
};
const CharAnimSplash s_charAnimSplashes[] = {{4, 9167}, {44, 51367}, {24, 74041}, {48, 153614}};

// A splash ghost of a footstep at a point (a pending ghost until its file
// has arrived).
void CharAnimSplashGhost(CCharView* view, unsigned fileId, const MathVec3& at) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    if (IAgentView::PendingGhost* ghost = view->NewPendingGhost(path, 0, 0.0f, PENDING_GHOST_OPTION_AT_POINT)) {
        // The point has to be set before the ghost is submitted, because the ghost was made with
        // the at-point option. Without a ghost the splash is dropped.
        ghost->point = at;
        CCharView::SubmitPendingGhost(ghost);
    }
}

}  // namespace

// Full change of animation: updates the trigger bits, the player's music tracking and m_animation,
// then starts the sequence. Callers that must leave the state bits alone use StartSequence
// directly.
void PlayAnimation(CCharView* view, unsigned animation, uint32_t sequenceId, uint32_t sequenceIndex, float duration) {
    if (animation >= CHAR_ANIMATIONS) {
        AssertFail("animation < CHAR_ANIMATIONS", __FILE__, __LINE__);
        return;
    }
    // The masks depend on the old and the new animation, so they are fetched before m_animation is
    // overwritten. Clearing comes before setting, so a bit in both masks ends up set.
    uint32_t set = 0, clear = 0;
    AvAnimStateMasks(view->m_animation, animation, &set, &clear);
    const uint32_t before = view->m_triggerBits;
    view->m_triggerBits = (before & ~clear) | set;
    // Acts on a change of the music bit. Going from one music animation to another leaves the bit
    // set and the existing tracking untouched.
    if (view->IsPlayer()) {
        const bool was = (before & CHAR_TRIGGER_BIT_MUSIC) != 0;
        const bool is = (view->m_triggerBits & CHAR_TRIGGER_BIT_MUSIC) != 0;
        if (is && !was)
            AvMusicTrackCharacter(view->AgentId(), view->Position(), sequenceId);
        else if (was && !is)
            AvMusicUntrackCharacter(view->AgentId());
    }
    // Set before StartSequence, whose scale warning reports m_animation.
    view->m_animation = animation;
    StartSequence(view, sequenceId, sequenceIndex, duration);
}

// Looks up a sequence for the view's weapon set and plays it over the given seconds. If none is
// found the animation still becomes current, with an undefined index, so its state bits and its
// end trigger work as usual.
void PlayAnimationTimed(CCharView* view, unsigned animation, float duration) {
    uint32_t id = AV_SEQ_NONE, index = SEQ_INDEX_UNDEFINED;
    if (AvAnimSet* set = view->AnimSet()) {
        if (!AvAnimChoose(set, view->m_weaponSet, animation, &id, &index))
            index = SEQ_INDEX_UNDEFINED;
    }
    PlayAnimation(view, animation, id, index, duration);
}

// An infinite duration means the sequence's own length, since StartSequence then leaves the scale
// at 1.
void PlayAnimationById(CCharView* view, unsigned animation) {
    PlayAnimationTimed(view, animation, INFINITY);
}

// Records the sequence and raises flags; the model and the triggers are dealt with later in
// ScheduleSequenceTriggers. It touches neither m_animation nor the trigger bits.
void StartSequence(CCharView* view, uint32_t sequenceId, uint32_t sequenceIndex, float duration) {
    view->m_charFlags |= CHAR_VIEW_FLAG_SEQ_STARTED;
    // A looping sequence started again with the same index is not sent to the model again, so it
    // runs on without a jump while its triggers are renewed.
    if (sequenceIndex != view->m_seqIndex || !(view->m_triggerBits & CHAR_TRIGGER_BIT_LOOP))
        view->m_charFlags |= CHAR_VIEW_FLAG_SEQ_SCHEDULE;
    float scale = 1.0f;
    if (sequenceIndex == SEQ_INDEX_UNDEFINED || !view->Model()) {
        // With nothing to measure, the animation counts as one second long and the requested
        // duration is ignored. Its end trigger still fires, so the chain of animations goes on.
        view->m_seqDuration = 1.0f;
    } else {
        // A 2-second sequence asked to last 4 seconds gets scale 2 / 4 = 0.5, and its end trigger
        // is later set at 2 / 0.5 = 4 seconds.
        view->m_seqDuration = AvSeqDuration(view->Model(), sequenceIndex);
        if (!isinf(duration))
            scale = view->m_seqDuration / duration;
    }
    // A scale the model clock cannot take (too fast, zero, negative or not
    // a number, from a sequence without length or a duration of 0 or less)
    // plays at 1.
    if (!(scale > 0.0f && scale <= CHAR_ANIM_SCALE_LIMIT)) {
        const wchar_t* name = view->GetDisplayName();
        LogMsgW(LOG_SEVERITY_WARNING, L"Animation scale limit exceeded: %ls (agent %u, animation %u, scale %g)",
                name ? name : L"", view->AgentId(), view->m_animation, (double)scale);
        // The sequence then lasts its own length, not the requested duration.
        scale = 1.0f;
    }
    view->m_animScale = scale;
    view->m_seqIndex = sequenceIndex;
    view->m_seqId = sequenceId;
}

// ---- choosing ----

unsigned ChooseMovementAnimation(CCharView* view) {
    MathVec3 v;
    view->GetVelocity(&v);
    // The exact test for zero also keeps CharAnimMovementChoice from dividing by zero. Turning
    // animations are for standing characters, and AV_ANIM_NONE tells ChooseAnimation to pick an
    // idle.
    if (v.x * v.x + v.y * v.y == 0.0f) {
        if (view->Flags() & AV_FLAG_TURN_POSITIVE)
            return CHAR_ANIM_TURN_POSITIVE;
        if (view->Flags() & AV_FLAG_TURN_NEGATIVE)
            return CHAR_ANIM_TURN_NEGATIVE;
        return AV_ANIM_NONE;
    }
    const MathVec2 facing = view->FacingDirection();
    return CharAnimMovementChoice(v.x, v.y, facing.x, facing.y, view->IsPlayer(),
                                  (view->m_charFlags & CHAR_VIEW_FLAG_COMBAT) != 0,
                                  (view->m_dataVisible.status & 0x8) != 0);
}

// The order is the precedence: death, then status 0x4000, then 0x2000, then combat. A character
// with both status bits gets the 0x4000 idle, even in combat.
unsigned ChooseIdleAnimation(CCharView* view) {
    if (view->IsDead())
        return CHAR_ANIM_DEAD;
    const uint32_t status = view->m_dataVisible.status;
    if (status & 0x4000)
        return CHAR_ANIM_IDLE_4000;
    if (status & 0x2000)
        return CHAR_ANIM_IDLE_2000;
    // Classes with record flag 0x8000 show a combat idle in one draw of four without being in
    // combat. Together with CharAnimCombatIdle that makes 5/32 for animation 7 and 3/32 for
    // animation 3.
    if ((view->m_charFlags & CHAR_VIEW_FLAG_COMBAT) ||
        ((CharAnimRecordFlags(view) & 0x8000) && (RandUnsigned() & 3) == 3))
        return CharAnimCombatIdle();
    return CHAR_ANIM_IDLE;
}

// Death is tested before movement, so a dead character that still has a velocity does not walk.
unsigned ChooseAnimation(CCharView* view) {
    if (view->IsDead())
        return CHAR_ANIM_DEAD;
    const unsigned moving = ChooseMovementAnimation(view);
    return moving != AV_ANIM_NONE ? moving : ChooseIdleAnimation(view);
}

// ---- scheduling a started sequence ----

void ScheduleSequenceTriggers(CCharView* view) {
    const uint32_t flags = CharAnimPlayFlags(view->m_animation);
    HModel model = view->Model();
    if ((view->m_charFlags & CHAR_VIEW_FLAG_SEQ_SCHEDULE) && view->m_seqIndex != SEQ_INDEX_UNDEFINED && model) {
        // Before the model's first collection it starts without a
        // cross-fade from the pose it was made in (the dead pose, 7, becomes
        // 9: held at its end).
        uint32_t play = flags;
        if (!(view->Flags() & AV_FLAG_PICKABLE))
            play += MODEL_SEQ_NO_CROSSFADE;
        ModelPlaySequenceIndex(model, view->m_seqIndex, play);
    }
    if (view->m_charFlags & CHAR_VIEW_FLAG_SEQ_STARTED) {
        // StartSequence reads this bit at the next start to decide whether the same sequence may
        // simply run on.
        if (flags & MODEL_SEQ_ONCE)
            view->m_triggerBits &= ~CHAR_TRIGGER_BIT_LOOP;
        else
            view->m_triggerBits |= CHAR_TRIGGER_BIT_LOOP;
        // Triggers of the replaced sequence go before new ones are created; otherwise its end or
        // its steps would be handled during the new one.
        if (view->m_triggerBits & AvTriggerTypeBit(TRIGGER_TYPE_SEQUENCE_END))
            view->CancelViewTriggers(TRIGGER_TYPE_SEQUENCE_END);
        if (view->m_triggerBits & AvTriggerTypeBit(TRIGGER_TYPE_FOOTSTEP))
            view->CancelViewTriggers(TRIGGER_TYPE_FOOTSTEP);
        const bool game = AvMapGetKind() == MISSION_MAP_GAME;
        const bool steps = game ? (view->m_charFlags & CHAR_VIEW_FLAG_COUNTED) != 0
                                : (view->m_charFlags & CHAR_VIEW_FLAG_CONTROLLED) != 0;
        if (steps && model) {
            // Event keys 2 and 6 mark the feet's contacts, in sequence
            // seconds (not scaled).
            const uint32_t keys[2] = {2, 6};
            // Key 2 becomes foot 0 and key 6 foot 1, the value CharAnimOnFootstep receives. A time
            // that is not finite gives no step for that foot.
            for (unsigned foot = 0; foot < 2; ++foot) {
                const float t = AvSeqEventTime(model, view->m_seqIndex, keys[foot]);
                if (isfinite(t))
                    view->CreateViewTrigger(t, TRIGGER_TYPE_FOOTSTEP, foot, nullptr);
            }
        }
        // A scale of 0 would make the division infinite, so it counts as 1. The trigger carries
        // the animation, by which CharAnimOnSequenceEnd chooses what follows.
        const float scale = view->m_animScale != 0.0f ? view->m_animScale : 1.0f;
        view->CreateViewTrigger(view->m_seqDuration / scale, TRIGGER_TYPE_SEQUENCE_END, view->m_animation, nullptr);
    }
    // Cleared even if no model took the sequence, so each start is handled once.
    view->m_charFlags &= ~(CHAR_VIEW_FLAG_SEQ_SCHEDULE | CHAR_VIEW_FLAG_SEQ_STARTED);
}

// ---- what follows a sequence ----

void CharAnimOnSequenceEnd(CCharView* view, unsigned a) {
    // Takes the animation whose sequence ended. Animations not listed here or in the test after
    // the switch get no successor.
    switch (a) {
    case 0: case 1: case 2:
        PlayAnimationById(view, a);
        return;
    // A character that has left combat meanwhile drops back to a normal idle here.
    case 3:
        if (view->m_charFlags & CHAR_VIEW_FLAG_COMBAT) {
            PlayAnimationById(view, CharAnimCombatIdle());
            return;
        }
        PlayAnimationById(view, ChooseIdleAnimation(view));
        return;
    case 12: case 58: case 59:
        PlayAnimationById(view, ChooseIdleAnimation(view));
        return;
    // One-shot variations return to their base idle: a 6 started by CharAnimOnIdleVariation goes
    // on as 2, and 7 goes on as 3.
    case 4: case 5: case 6: case 7:
        PlayAnimationById(view, a - 4);
        return;
    case 13: case 60:
        PlayAnimation(view, a, view->m_seqId, view->m_seqIndex, INFINITY);
        return;
    // Movement goes on with the same sequence and no change of state bits. For a looping sequence
    // this just renews the footstep and end triggers.
    case 17: case 18: case 19: case 20:
    case 24: case 25: case 26: case 27: case 28: case 29: case 30:
        StartSequence(view, view->m_seqId, view->m_seqIndex, INFINITY);
        return;
    case 35: case 36: case 37: case 38: case 39: case 40:
        PlayAnimationById(view, view->m_animation);
        return;
    // The held pose follows if nothing of higher priority has taken over and the set has a
    // sequence for it. Otherwise the view is left as it is.
    case 56:
        if (CharAnimPriority(view->m_animation) <= 0x200 && CharAnimHas(view, CHAR_ANIM_POSE_HELD))
            PlayAnimationById(view, CHAR_ANIM_POSE_HELD);
        return;
    case 57:
        PlayAnimationById(view, CHAR_ANIM_POSE_HELD);
        return;
    // Starts no further animation. The loop relies on FreeAction taking the action off the queue.
    case CHAR_ANIM_DYING:
        while (IAgentView::ActionChar* action = view->m_actionQueue.Head())
            view->FreeAction(action);
        if (view->IsFocus())
            FrameBroadcastMessage(AV_UI_CHAR_FOCUS_DIED, view->AgentId(), 0);
        if (view->m_shadow)
            AvShadowFadeOut(view->m_shadow, 5.0f);
        return;
    default:
        break;
    }
    if ((a >= 41 && a <= 52) || (a >= 8 && a <= 11) || (a >= 14 && a <= 16) || a == 33 || a == 34 || a == 55) {
        // Animations 41 to 52 and 55 put the character in combat. This comes before the choice
        // because ChooseIdleAnimation reads the combat flag.
        if (a >= 41)
            EnterCombat(view);
        PlayAnimationById(view, ChooseAnimation(view));
    }
}

// ---- combat state ----

void EnterCombat(CCharView* view) {
    // Calling this during combat restarts the countdown: the old end trigger is cancelled and a
    // new one is created below.
    if (view->m_charFlags & CHAR_VIEW_FLAG_COMBAT) {
        view->CancelFirstViewTrigger(TRIGGER_TYPE_COMBAT_END);
    } else {
        // Adds one alert on entry, which LeaveCombat releases. The count stays balanced as long as
        // the counted flag does not change during combat.
        if (view->m_charFlags & CHAR_VIEW_FLAG_COUNTED)
            ManagerAlertAdd();
        // Switches a character standing idle at once. Other animations run on and pick up the
        // combat flag at their next choice.
        if (view->m_animation == CHAR_ANIM_IDLE || view->m_animation == 6)
            PlayAnimationById(view, CHAR_ANIM_COMBAT_IDLE);
        view->m_charFlags |= CHAR_VIEW_FLAG_COMBAT;
    }
    view->CreateViewTrigger(CHAR_COMBAT_SECONDS, TRIGGER_TYPE_COMBAT_END, 0, nullptr);
}

// Does nothing outside combat, so the alert is not released twice. With fromTrigger set, the end
// trigger has already fired and there is none to cancel.
void LeaveCombat(CCharView* view, bool fromTrigger) {
    if (!(view->m_charFlags & CHAR_VIEW_FLAG_COMBAT))
        return;
    view->m_charFlags &= ~CHAR_VIEW_FLAG_COMBAT;
    if (!fromTrigger)
        view->CancelFirstViewTrigger(TRIGGER_TYPE_COMBAT_END);
    if (view->m_charFlags & CHAR_VIEW_FLAG_COUNTED)
        ManagerAlertRelease();
    if (view->m_animation == CHAR_ANIM_COMBAT_IDLE || view->m_animation == CHAR_ANIM_COMBAT_IDLE_B)
        PlayAnimationById(view, CHAR_ANIM_IDLE);
}

// ---- idle variations ----

void ScheduleIdleVariation(CCharView* view) {
    // Cancels first, so repeated calls do not pile up variations. During a cinematic no new
    // trigger is made, and variations pause until the next call.
    view->CancelFirstViewTrigger(TRIGGER_TYPE_IDLE_VARIATION);
    if (CineCliIsRunning())
        return;
    // For r = 0.5 the player waits 12.5 seconds, a class with record flag 0x200 waits 230 and
    // other characters wait 10.
    const float r = RandFloat();
    float delay;
    if (view->IsPlayer())
        delay = 5.0f + 15.0f * r;
    else if (CharAnimRecordFlags(view) & 0x200)
        delay = 60.0f + 340.0f * r;
    else
        delay = 5.0f + 10.0f * r;
    view->CreateViewTrigger(delay, TRIGGER_TYPE_IDLE_VARIATION, 0, nullptr);
}

// Plays a variation if the view is showing one of the three plain idles, and schedules the next
// one in any case.
void CharAnimOnIdleVariation(CCharView* view) {
    if (!CineCliIsRunning()) {
        switch (view->m_animation) {
        case CHAR_ANIM_IDLE_2000:
            PlayAnimationById(view, 5);
            break;
        case CHAR_ANIM_IDLE_4000:
            PlayAnimationById(view, 4);
            break;
        case CHAR_ANIM_IDLE:
            if (CharAnimRecordFlags(view) & 0x200) {
                const uint32_t id = AvAnimRandomSpecial(view->AnimSet());
                uint32_t index = SEQ_INDEX_UNDEFINED;
                if (id != AV_SEQ_NONE && view->Model())
                    index = AvSeqPickVariant(view->Model(), id, 1);
                if (index == SEQ_INDEX_UNDEFINED) {
                    // The model file lists no special idle the model has.
                    LogMsg(LOG_SEVERITY_WARNING, "Idle variation of agent %u: no special sequence", view->AgentId());
                    PlayAnimationById(view, 6);
                } else {
                    // The sequence was picked directly and not through the animation set, so it
                    // plays under the general one-shot animation.
                    PlayAnimation(view, CHAR_ANIM_SEQUENCE_ONCE, id, index, INFINITY);
                }
            } else {
                PlayAnimationById(view, 6);
            }
            break;
        default:
            break;
        }
    }
    ScheduleIdleVariation(view);
}

// ---- footsteps ----

void CharAnimOnFootstep(CCharView* view, unsigned foot) {
    const MathVec3& position = view->Position();
    const MapPoint point = {position.x, position.y, view->Plane()};
    uint32_t surface;
    // The water flags override the map's surface, except in mission 677. Neither 32 nor 36 is in
    // the splash table, so these steps make no splash ghost.
    if ((view->m_charFlags & CHAR_VIEW_FLAG_IN_WATER) && MissionCliGetMissionId() != 677)
        surface = (view->m_charFlags & CHAR_VIEW_FLAG_DEEP_WATER) ? 36 : 32;
    else
        surface = MapGetSurfaceKind(&point);
    const bool focus = view->IsFocus();
    if (focus) {
        for (const CharAnimSplash& splash : s_charAnimSplashes) {
            if (splash.surface != surface)
                continue;
            MathVec3 v;
            view->GetVelocity(&v);
            // Moves the splash 0.06 seconds ahead along the velocity: at 100 units per second, 6
            // units in front.
            const MathVec3 at = {position.x + 0.06f * v.x, position.y + 0.06f * v.y, position.z};
            CharAnimSplashGhost(view, splash.fileId, at);
        }
    }
    // The default has to come after the splash loop: 4 is in the splash table, so a step on
    // surface 0 would otherwise splash.
    if (surface == 0)
        surface = point.plane == 0 ? 4 : 12;
    HModel model = view->Model();
    AvSoundPlayStep(model, foot, CharViewProfessionCode(view), surface / 4, &position, focus);
    AvSoundPlayGear(0, view->AttachFlags(3) | view->AttachFlags(2), &position, focus);
    MathVec3 footPoint = position;
    // The foot's own point is used once the model has been collected; until then, or if the lookup
    // fails, the print goes at the character's position.
    if (model && view->CollectedCount()) {
        MathVec3 p;
        if (AvUtilGetActionPoint(model, foot ? 0x5F19F6F2u : 0x0932A411u, &p))
            footPoint = p;
    }
    // Kinds 2 and 3 are the usual pair for feet 0 and 1; with the slot 6 flag they become 0 and 1.
    unsigned kind = foot ? 3 : 2;
    if (view->m_charFlags & CHAR_VIEW_FLAG_SLOT6)
        kind = foot;
    AvFootprintAdd(point, footPoint, view->FacingDirection(), model ? ModelGetScale(model) : 1.0f, kind);
}

// ---- attack pose ----

void CharAnimOnAttackPoseEnd(CCharView* view, float seconds) {
    // Leaves the view alone if it is no longer in the attack pose or something above priority
    // 0x201 is playing. Without an end animation it goes straight to an idle and the given seconds
    // are not used.
    if (!(view->m_triggerBits & CHAR_TRIGGER_BIT_ATTACK_POSE) || CharAnimPriority(view->m_animation) > 0x201)
        return;
    if (CharAnimHas(view, CHAR_ANIM_POSE_END))
        PlayAnimationTimed(view, CHAR_ANIM_POSE_END, seconds);
    else
        PlayAnimationById(view, ChooseIdleAnimation(view));
}

// ---- held pose and the API's sequences ----

void HoldPose16(CCharView* view) {
    view->m_charFlags |= CHAR_VIEW_FLAG_POSE_HELD;
    const unsigned variant = view->m_dataVisible.poseVariant;
    if (variant >= 1 && variant <= 5 && view->Model()) {
        const uint32_t id = s_charPoseSequences[variant - 1];
        uint32_t count = 0, first = 0;
        ModelGetSequenceRange(view->Model(), id, &count, &first);
        // Uses the first sequence of the range. If the model has none for this variant, the plain
        // pose below is played through the normal path.
        if (count) {
            // The variant's pose, without the state bits of an animation
            // change.
            view->m_animation = CHAR_ANIM_POSE;
            StartSequence(view, id, first, INFINITY);
            return;
        }
    }
    PlayAnimationById(view, CHAR_ANIM_POSE);
}

// An animation of priority 0x300 or less is replaced, a higher one makes the request drop without
// a queue. Without a model the state still changes, with an undefined index.
void PlaySequenceAnimation(CCharView* view, uint32_t sequenceId, bool loop, unsigned variant) {
    if (CharAnimPriority(view->m_animation) > 0x300)
        return;
    const uint32_t index = view->Model() ? AvSeqPickVariant(view->Model(), sequenceId, variant) : SEQ_INDEX_UNDEFINED;
    PlayAnimation(view, loop ? CHAR_ANIM_API_LOOP : CHAR_ANIM_API_ONCE, sequenceId, index, INFINITY);
}

// Does nothing if another animation has replaced the loop, so a late call cannot interrupt it.
void EndSequenceAnimation(CCharView* view) {
    if (view->m_animation == CHAR_ANIM_API_LOOP)
        PlayAnimationById(view, ChooseAnimation(view));
}

// Overlays go straight to the model and leave m_animation, the sequence fields and the triggers
// alone. Without a model the request is dropped, not kept for later.
void PlayOverlaySequence(CCharView* view, uint32_t sequenceId, bool fast) {
    if (view->Model())
        ModelPlaySequenceBlend(view->Model(), sequenceId, 1.0f, fast ? 4 : 12);
}

void StopOverlaySequence(CCharView* view, uint32_t sequenceId) {
    if (view->Model())
        ModelStopSequence(view->Model(), sequenceId);
}

void SetOverlaySequenceTime(CCharView* view, uint32_t sequenceId, float time) {
    if (view->Model())
        ModelSetSequenceTime(view->Model(), sequenceId, time);
}
