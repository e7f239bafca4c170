// Character animation and combat state.
#include "qv/agentview/avcharanim.h"

#include "base/rtl/log.h"

uint32_t CharAnimPriority(unsigned animation) {
    return animation < CHAR_ANIMATIONS ? AV_CHAR_ANIMATIONS[animation].word2 : 0;
}

uint32_t CharAnimPlayFlags(unsigned animation) {
    return animation < CHAR_ANIMATIONS ? AV_CHAR_ANIMATIONS[animation].word7 : 0;
}

unsigned CharAnimMovementChoice(float vx, float vy, float fx, float fy, bool player, bool combat, bool status8) {
    const float s = vx * vx + vy * vy;
    const float len = sqrtf(s);
    const float nx = vx / len, ny = vy / len;
    const float h = fx * nx + fy * ny;
    const float c = fx * ny - fy * nx;
    unsigned sector;
    if (h > 0.92388f) {
        sector = 0;
    } else if (h < -0.92388f) {
        sector = 4;
    } else {
        const bool left = c >= 0.0f;
        if (h > 0.382683f)
            sector = left ? 7 : 1;
        else if (h > -0.382683f)
            sector = left ? 6 : 2;
        else
            sector = left ? 5 : 3;
    }
    static const uint8_t s_charMoveStatus8[8] = {29, 29, 29, 20, 18, 19, 29, 29};
    static const uint8_t s_charMoveSprint[8] = {30, 30, 26, 20, 18, 19, 25, 30};
    static const uint8_t s_charMoveCombatRun[8] = {21, 23, 26, 20, 18, 19, 25, 22};
    static const uint8_t s_charMoveRun[8] = {24, 28, 26, 20, 18, 19, 25, 27};
    static const uint8_t s_charMoveWalk[8] = {17, 17, 17, 20, 18, 19, 17, 17};
    if (status8)
        return s_charMoveStatus8[sector];
    if (player && s >= CHAR_MOVE_SPRINT_SQ)
        return s_charMoveSprint[sector];
    if (s >= CHAR_MOVE_RUN_SQ)
        return combat ? s_charMoveCombatRun[sector] : s_charMoveRun[sector];
    return s_charMoveWalk[sector];
}

// ---- the view's parts: not built yet ----

namespace {
void CharAnimNotBuilt(const char* what) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: not built", what);
}
}  // namespace

void PlayAnimation(IAgentView::CCharView*, unsigned, uint32_t, uint32_t, float) {
    CharAnimNotBuilt("PlayAnimation");
}
void PlayAnimationById(IAgentView::CCharView*, unsigned) {
    CharAnimNotBuilt("PlayAnimationById");
}
void PlayAnimationTimed(IAgentView::CCharView*, unsigned, float) {
    CharAnimNotBuilt("PlayAnimationTimed");
}
void StartSequence(IAgentView::CCharView*, uint32_t, uint32_t, float) {
    CharAnimNotBuilt("StartSequence");
}
unsigned ChooseMovementAnimation(IAgentView::CCharView*) {
    CharAnimNotBuilt("ChooseMovementAnimation");
    return AV_ANIM_NONE;
}
unsigned ChooseIdleAnimation(IAgentView::CCharView*) {
    CharAnimNotBuilt("ChooseIdleAnimation");
    return CHAR_ANIM_IDLE;
}
unsigned ChooseAnimation(IAgentView::CCharView*) {
    CharAnimNotBuilt("ChooseAnimation");
    return CHAR_ANIM_IDLE;
}
void ScheduleSequenceTriggers(IAgentView::CCharView*) {
    CharAnimNotBuilt("ScheduleSequenceTriggers");
}
void EnterCombat(IAgentView::CCharView*) {
    CharAnimNotBuilt("EnterCombat");
}
void LeaveCombat(IAgentView::CCharView*, bool) {
    CharAnimNotBuilt("LeaveCombat");
}
void ScheduleIdleVariation(IAgentView::CCharView*) {
    CharAnimNotBuilt("ScheduleIdleVariation");
}
void HoldPose16(IAgentView::CCharView*) {
    CharAnimNotBuilt("HoldPose16");
}
void PlaySequenceAnimation(IAgentView::CCharView*, uint32_t, bool, unsigned) {
    CharAnimNotBuilt("PlaySequenceAnimation");
}
void EndSequenceAnimation(IAgentView::CCharView*) {
    CharAnimNotBuilt("EndSequenceAnimation");
}
void PlayOverlaySequence(IAgentView::CCharView*, uint32_t, bool) {
    CharAnimNotBuilt("PlayOverlaySequence");
}
void StopOverlaySequence(IAgentView::CCharView*, uint32_t) {
    CharAnimNotBuilt("StopOverlaySequence");
}
void SetOverlaySequenceTime(IAgentView::CCharView*, uint32_t, float) {
    CharAnimNotBuilt("SetOverlaySequenceTime");
}
void CharAnimOnSequenceEnd(IAgentView::CCharView*, unsigned) {
    CharAnimNotBuilt("CharAnimOnSequenceEnd");
}
void CharAnimOnIdleVariation(IAgentView::CCharView*) {
    CharAnimNotBuilt("CharAnimOnIdleVariation");
}
void CharAnimOnFootstep(IAgentView::CCharView*, unsigned) {
    CharAnimNotBuilt("CharAnimOnFootstep");
}
void CharAnimOnAttackPoseEnd(IAgentView::CCharView*, float) {
    CharAnimNotBuilt("CharAnimOnAttackPoseEnd");
}
