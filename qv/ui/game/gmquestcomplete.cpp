// Completion dialog.
//
// Every completion message replaces what the dialog shows: the model
// (chosen by the message, the medal, the mission's kind and the party's
// flag 4), the notes (child 0) and the rewards blurb (child 1), each with
// its own timer: timer 0 ends the animation after the sequence's duration,
// timers 1 and 2 fade the texts out after 7 s, and timer 3 checks every
// second whether anything is left; when nothing is, the dialog destroys
// itself.  The notes, and the rewards of every message but 0x10000150, also
// go to comm channel 10.
//
// The records come from the server through the character client, so what
// a well-formed record cannot hold is logged and left out rather than
// asserted: a medal of 4 or more (no model), a reward with medal 0 or a
// simple reward among others (not in the blurb), a mission completion that
// gained neither primary nor secondary (no model).  A model without
// sequences (not downloaded yet, or damaged) plays for 0 s.
//
// The model is drawn in the frame system's custom drawing pass: a 75
// degree camera at (0, 250, -35) looking at the origin, a white
// directional light from (1, -1, 1) at half intensity, fog and haze off.
#include "qv/ui/game/gmquestcomplete.h"

#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charcliint.h"
#include "qv/comm/commcli.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmcinematiceffects.h"
#include "qv/ui/uictl.h"

namespace {

enum : unsigned {
    TIMER_ANIMATION = 0,
    TIMER_NOTES = 1,
    TIMER_REWARDS = 2,
    TIMER_CLEANUP = 3,

    NOTES_STYLE = 0x80100,
    REWARDS_STYLE = 0x100,
    MODEL_FLAGS = 18,
    SEQUENCE_FLAGS = 4,

    // Stands in for a mission name when the mission id is out of range, and is the whole blurb of
    // a simple reward whose first amount is 0.
    TEXT_NONE = 3,
    TEXT_SEPARATOR = 2,
    TEXT_SIMPLE_ONE = 1237,
    TEXT_SIMPLE_B = 61802,
    TEXT_SIMPLE_BC = 61803,
    TEXT_SIMPLE_C = 64899,
    TEXT_MEDALS = 33631,
    TEXT_MEDAL = 33630,
    TEXT_MEDAL_CHAT = 33632,
    TEXT_PRIMARY = 1235,
    TEXT_SECONDARY = 1236,

    MODEL_NOTICE = 301094,
    MODEL_NOTICE_B = 301107,
    MODEL_PARTY = 293044,
    MODEL_MEDAL_KIND_2 = 175190,
    MODEL_MEDAL_KIND_4_5 = 229493,
    MODEL_MISSION = 9179,
    SEQ_NOTICE = 0x35E6AE29,
    SEQ_TAG = 0xD08981E2,
    // Sequence ids are shared between cases: this one equals SEQ_PRIMARY, and SEQ_MEDAL_2 equals
    // SEQ_PRIMARY_SECONDARY. A changed value has to be considered for each use separately.
    SEQ_MEDAL_1_PARTY = 0xEED59343,
    SEQ_MEDAL_1 = 0x31E4DA33,
    SEQ_MEDAL_2 = 0x36375250,
    SEQ_MEDAL_3 = 0x3000A470,
    SEQ_PRIMARY = 0xEED59343,
    SEQ_PRIMARY_SECONDARY = 0x36375250,
    SEQ_SECONDARY = 0xEFFC3528,
    SEQ_PRIMARY_HAD_SECONDARY = 0xCB8A2E7F,
    SEQ_SECONDARY_HAD_PRIMARY = 0xB23844D1,

    LIGHT_COLOUR = 0xFFFFFFFFu,
};

// Used for fading in and for fading out.
const float FADE_SECONDS = 1.0f;
// Counted from the creation of the text, so it includes the fade-in: full opacity at 1 s, start of
// the fade-out at 7 s, end at about 8 s.
const float TEXT_SECONDS = 7.0f;
const float CLEANUP_SECONDS = 1.0f;
// In radians: 75 * pi / 180.
const float CAMERA_FOV = 1.3089970f;
const float CAMERA_FAR = 1000.0f;
const float NOTES_BELOW_BAR = 70.0f;
const float BLURB_ABOVE_BAR = 60.0f;

// Owns the model and light handles, which ReleaseModel closes. The models array is a work list
// that Render refills on each pass. A null model means no animation is showing, which both Render
// and the cleanup timer rely on.
struct QuestComplete {
    unsigned frameId = 0;
    HModel model = nullptr;
    HGrLight light = nullptr;
    TArray<HGrModel> models{8};
};

// The work list is cleared first because its entries came from drawing the model about to be
// closed. Setting the handles to null lets the function run again without closing them twice, as
// happens when the dialog is destroyed after the animation ended.
void ReleaseModel(QuestComplete* q) {
    q->models.Clear();
    if (q->model)
        HandleClose(q->model);
    q->model = nullptr;
    if (q->light)
        HandleClose(q->light);
    q->light = nullptr;
}

void ShowModel(QuestComplete* q, const QuestCompleteModel& m) {
    // The timer of the previous animation must stop first, or it would fire during the new one and
    // release the new model early.
    FrameKillTimer(q->frameId, TIMER_ANIMATION);
    ReleaseModel(q);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(m.fileId, path);
    const MathVec3 origin = {0, 0, 0};
    q->model = ModelCreate(path, &origin, MODEL_FLAGS, nullptr);
    // No animation timer is set in this case. The old model is already gone and the texts of the
    // message still appear.
    if (!q->model) {
        LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: model %u cannot be made", m.fileId);
        return;
    }
    ModelPlaySequence(q->model, m.sequence, SEQUENCE_FLAGS);
    const uint32_t white = LIGHT_COLOUR;
    // The light is left disabled after its setup. Render enables it around its own drawing, so it
    // does not light anything else.
    q->light = GrLightCreate(GR_LIGHT_DIRECTIONAL, &white, 1.0f);
    if (q->light) {
        const MathVec3 direction = {1, -1, 1};
        GrLightSetDirection(q->light, &direction, 0);
        GrLightSetColor(q->light, &white, 0.5f);
        GrLightDisable(q->light);
    }
    // A model without the sequence (not downloaded yet, or damaged) plays
    // for no time at all.
    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(q->model, m.sequence, &count, &first);
    float duration = 0;
    if (count >= 1) {
        ModelSequenceInfo info = {};
        ModelQuerySequence(q->model, first, &info);
        // A negative duration becomes 0, and so does one that is not a number, because the
        // comparison is then false.
        duration = info.duration > 0 ? info.duration : 0;
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: model %u has no sequence 0x%08X", m.fileId, m.sequence);
    }
    // Set for a duration of 0 too. This timer is what releases the model, and while a model is
    // held the dialog does not close itself.
    FrameSetTimer(q->frameId, TIMER_ANIMATION, duration);
}

// Replaces one text child and returns the new one, or 0 when nothing is shown. OnMessage uses that
// result to decide whether the text also goes to the comm channel.
unsigned TextChild(QuestComplete* q, unsigned code, unsigned style, const wchar_t* text, unsigned timer) {
    // Stopped before the old child goes, so its time does not fade out the replacement early. Both
    // steps come before the test for an empty text, so a message without notes also removes the
    // notes of the message before it.
    FrameKillTimer(q->frameId, timer);
    if (unsigned old = FrameGetChild(q->frameId, code))
        FrameDestroy(old);
    if (!text || !text[0])
        return 0;
    const unsigned child = FrameCreate(q->frameId, style, code, CtlTextMlProc, nullptr,
                                       code == QUEST_COMPLETE_CHILD_NOTES ? L"Notes" : L"Rewards");
    if (!child)
        return 0;
    FrameSetMouseFlags(child, 0, ~0u);
    FramePushClass(child, UiCtlTipProc, 0);
    CtlTextMlSetCodedText(child, text);
    FrameFadeOpacity(child, 0.0f, 1.0f, FADE_SECONDS, 0);
    FrameSetTimer(q->frameId, timer, TEXT_SECONDS);
    // The new child has no place of its own yet; the relayout lets Layout measure and position it.
    FrameRelayout(q->frameId);
    return child;
}

bool IsSimple(const CharRecord8& r) {
    return r.words[0] == QUEST_COMPLETE_REWARD_SIMPLE;
}

// The rewards that may stand in the blurb: a simple reward alone, or medal
// rewards with a medal 1-3.
std::vector<const CharRecord8*> UsableRewards(const CharUiCompletion* record) {
    // The pointers lead into record->entries, so the result is valid no longer than the record. It
    // holds either exactly one simple reward or medal rewards alone, which is why callers test
    // just the first element.
    std::vector<const CharRecord8*> out;
    if (!record->count)
        return out;
    if (!record->entries) {
        LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: %u rewards without their records", record->count);
        return out;
    }
    for (uint32_t i = 0; i < record->count; ++i) {
        const CharRecord8& r = record->entries[i];
        if (IsSimple(r)) {
            // The limit looks at the record's full count, not at what has been accepted: of one
            // simple and two medal rewards the two medals remain, and of two simple rewards none
            // does.
            if (record->count > 1) {
                LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: a simple reward among %u rewards, left out",
                       record->count);
                continue;
            }
        } else if (r.words[0] == 0 || r.words[0] >= CHAR_MISSION_MEDALS) {
            // The bounds protect the medal lookup in MedalName, which does not check its argument.
            LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: reward with medal %u, left out", r.words[0]);
            continue;
        }
        out.push_back(&r);
    }
    return out;
}

// The caller supplies the storage: the returned pointer is into *keep and ends with it, or when it
// is next changed.
const wchar_t* MedalName(unsigned medal, std::wstring* keep) {
    *keep = TextEncodeId(ConstCharGetMissionMedal(medal));
    return keep->c_str();
}

const wchar_t* MissionName(std::wstring* keep) {
    const uint32_t mission = MissionCliGetMissionId();
    *keep = TextEncodeId(mission < MISSIONS ? ConstMissionGet(mission)->nameTextId : (unsigned)TEXT_NONE);
    return keep->c_str();
}

// Filters the record again to learn which form the blurb has. A simple reward is posted with the
// text shown on screen, while medal rewards get one line each, with the mission's name added.
void PostRewards(const CharUiCompletion* record, const wchar_t* blurb) {
    const std::vector<const CharRecord8*> rewards = UsableRewards(record);
    if (rewards.empty())
        return;
    if (IsSimple(*rewards[0])) {
        CommCliPostCodedText(QUEST_COMPLETE_COMM_CHANNEL, blurb);
        return;
    }
    std::wstring mission;
    // Looked up once, as it is the same for every medal line.
    MissionName(&mission);
    for (const CharRecord8* r : rewards) {
        std::wstring medal;
        MedalName(r->words[0], &medal);
        CommCliPostCodedText(QUEST_COMPLETE_COMM_CHANNEL,
                             TextEncodeIdArgs(TEXT_MEDAL_CHAT, (unsigned)TEXT_PARAM_NUM1, r->words[1],
                                              (unsigned)TEXT_PARAM_NUM1 + 1, r->words[2],
                                              (unsigned)TEXT_PARAM_NUM1 + 2, r->words[3],
                                              (unsigned)TEXT_PARAM_CODED1, medal.c_str(),
                                              (unsigned)TEXT_PARAM_CODED1 + 1, mission.c_str(), 0u));
    }
}

// An id outside the mission table gives kind 0, for which GmQuestCompleteChooseModel has no medal
// animation.
unsigned MissionKind() {
    const uint32_t mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGet(mission)->world : 0;
}

// Handles model, notes and rewards independently: a part that is missing or left out does not keep
// the others from showing.
void OnMessage(QuestComplete* q, unsigned msg, const CharUiCompletion* record) {
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: message 0x%08X without its record", msg);
        return;
    }
    // The notes are the server's text: one that is not a well-formed coded
    // text is left out.
    const wchar_t* notes = record->text;
    if (notes && notes[0] && !TextValidateCoded(notes)) {
        LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: malformed notes text, left out");
        // As null the notes pass through TextChild like absent ones: the old notes are removed and
        // nothing is posted.
        notes = nullptr;
    }
    // The model.
    QuestCompleteModel model = {};
    // When no model is chosen ShowModel is not called, and an animation still running from an
    // earlier message continues until its own timer.
    if (GmQuestCompleteChooseModel(msg, record, MissionKind(), PartyCliGetFlagBit4() != 0, &model))
        ShowModel(q, model);
    // The notes.
    if (TextChild(q, QUEST_COMPLETE_CHILD_NOTES, NOTES_STYLE, notes, TIMER_NOTES))
        CommCliPostCodedText(QUEST_COMPLETE_COMM_CHANNEL, notes);
    // These lines name what this completion gained, taken from flags2, and are posted whether or
    // not the record has notes. A completion that gained both posts both, primary first.
    if (msg == QUEST_COMPLETE_UI_MISSION) {
        if (record->flags2 & COMPLETION_FLAG_PRIMARY)
            CommCliPostCodedText(QUEST_COMPLETE_COMM_CHANNEL, TextEncodeId(TEXT_PRIMARY));
        if (record->flags2 & COMPLETION_FLAG_SECONDARY)
            CommCliPostCodedText(QUEST_COMPLETE_COMM_CHANNEL, TextEncodeId(TEXT_SECONDARY));
    }
    // The rewards.
    const std::wstring blurb = GmQuestCompleteBlurb(record);
    if (TextChild(q, QUEST_COMPLETE_CHILD_REWARDS, REWARDS_STYLE, blurb.c_str(), TIMER_REWARDS) &&
        msg != QUEST_COMPLETE_UI_FIRST)
        PostRewards(record, blurb.c_str());
}

void OnTimer(QuestComplete* q, unsigned code) {
    // Copied because destroying the frame also frees q.
    const unsigned id = q->frameId;
    switch (code) {
        case TIMER_ANIMATION:
            // Timers 0 to 2 are stopped when they fire, so each acts once for the content it was
            // set for.
            FrameKillTimer(id, TIMER_ANIMATION);
            ReleaseModel(q);
            break;
        case TIMER_NOTES:
        case TIMER_REWARDS: {
            FrameKillTimer(id, code);
            const unsigned child =
                FrameGetChild(id, code == TIMER_NOTES ? QUEST_COMPLETE_CHILD_NOTES : QUEST_COMPLETE_CHILD_REWARDS);
            // The child may already have been replaced by nothing. Otherwise it stays until the
            // fade ends and is destroyed by FRAME_FADE_DESTROY.
            if (child)
                FrameFadeOpacity(child, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
            break;
        }
        case TIMER_CLEANUP:
            // A text that is still fading counts as content, so the dialog waits for it and closes
            // on a later run of this timer.
            if (!q->model && !FrameGetChild(id, QUEST_COMPLETE_CHILD_NOTES) &&
                !FrameGetChild(id, QUEST_COMPLETE_CHILD_REWARDS)) {
                // The destroy message deletes q, so the function must return without touching it
                // or setting the timer again.
                FrameDestroy(id);
                return;
            }
            FrameSetTimer(id, TIMER_CLEANUP, CLEANUP_SECONDS);
            break;
        default:
            break;
    }
}

// Each transform, view and fog state pushed here has its pop further down, so any new early return
// has to come before the first push.
void Render(QuestComplete* q, const FrameCustomRenderRecord* record) {
    if (!q->model)
        return;
    // Without a record the model is drawn with a time step of 0.
    const float dt = record ? record->dt : 0.0f;
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    FrameSetCamera(q->frameId, CAMERA_FOV, CAMERA_FAR, 0);
    // Up is negative z, so an eye at z -35 stands 35 above the origin and looks slightly down at
    // the model from 250 away.
    const MathVec3 eye = {0, 250, -35}, target = {0, 0, 0}, up = {0, 0, -1};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    // Clears depth and not colour: what was drawn before stays visible, but its depth values
    // cannot hide parts of the model.
    GrDeviceClear(nullptr, DDI_CLEAR_DEPTH, nullptr);
    if (q->light)
        GrLightEnable(q->light);
    // The model system's view (level of detail, facing) from the camera's
    // unprojected origin and direction, kept only for this drawing.
    MathVec3 origin, farPoint, direction;
    // Needs the projection and view set above. Unprojecting the screen centre at depth 0 and at
    // depth 1 gives two points on the line of sight, and their normalised difference is the
    // viewing direction.
    GrTransformUnprojectPoint(&origin, 0, 0, 0);
    GrTransformUnprojectPoint(&farPoint, 0, 0, 1);
    const MathVec3 d = {farPoint.x - origin.x, farPoint.y - origin.y, farPoint.z - origin.z};
    MathVec3Normalize(&direction, &d);
    ModelViewPushCopy();
    ModelViewSet(&origin, &direction);
    // The model is placed at the origin, so its world transform must not inherit whatever was
    // current before this pass.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // Emptied before drawing, or the models collected in the last pass would be rendered again
    // with the new ones.
    q->models.Truncate(0);
    ModelDraw(q->model, dt, &q->models, 0);
    // Done while the identity world transform is still in place; the pop comes after it.
    if (q->models.Count())
        GrModelBindTransforms(q->models.Count(), q->models.Ptr());
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    ModelViewPop();
    // Saves the current fog before it is switched off for the model; the matching pop follows the
    // rendering.
    GrDevicePushFog(nullptr);
    const unsigned noColor = 0;
    GrDeviceSetFog(nullptr, &noColor, 0.0f, 0.0f);
    GrDeviceSetHaze(nullptr, 0.0f, 0.0f);
    if (q->models.Count())
        GrDeviceRenderModels(nullptr, q->models.Count(), q->models.Ptr(), 0);
    GrDevicePopFog(nullptr);
    if (q->light)
        GrLightDisable(q->light);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

// Places whichever of the two texts exist, centred across the width and kept clear of the
// cinematic bars. It runs on FRAME_MSG_CLIENT_CHANGED, with sizes measured anew each time because
// the texts change with every message.
void Layout(QuestComplete* q, float w, float h) {
    FrameRectF bars = {0, 0, 0, 0};
    GmCinematicBarsLayout(&bars);
    if (unsigned notes = FrameGetChild(q->frameId, QUEST_COMPLETE_CHILD_NOTES)) {
        const FrameSizeF limits = {w, 0};
        const FrameSizeF size = FrameCalcDims(notes, &limits);
        // The text's own height is subtracted so that its far edge keeps a fixed distance from the
        // bar. With h 600, a bar of 60 and a text 40 high, y is 430 and the far edge is at 470,
        // which is 600 - 60 - 70.
        const FramePointF at = {(w - size.w) / 2, h - bars.y1 - NOTES_BELOW_BAR - size.h};
        FrameSetPlacement(notes, &at, &size);
    }
    if (unsigned blurb = FrameGetChild(q->frameId, QUEST_COMPLETE_CHILD_REWARDS)) {
        const FrameSizeF limits = {w, 0};
        const FrameSizeF size = FrameCalcDims(blurb, &limits);
        const FramePointF at = {(w - size.w) / 2, bars.y0 + BLURB_ABOVE_BAR};
        FrameSetPlacement(blurb, &at, &size);
    }
}

}  // namespace

// Works from its arguments alone. It returns false when the message has no animation and then
// leaves *out as it was, so the result must be tested before *out is used. The caller guarantees a
// non-null record.
bool GmQuestCompleteChooseModel(unsigned msg, const CharUiCompletion* record, unsigned missionKind, bool partyFlag,
                                QuestCompleteModel* out) {
    switch (msg) {
        case QUEST_COMPLETE_UI_FIRST: *out = {MODEL_NOTICE, SEQ_NOTICE}; return true;
        case QUEST_COMPLETE_UI_FIRST + 1: *out = {MODEL_NOTICE_B, SEQ_NOTICE}; return true;
        case QUEST_COMPLETE_UI_LAST: *out = {MODEL_PARTY, SEQ_TAG}; return true;
        case QUEST_COMPLETE_UI_MEDAL: {
            const uint32_t medal = record->flags;
            if (medal >= CHAR_MISSION_MEDALS) {
                LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: medal %u out of range, no animation", medal);
                return false;
            }
            // No medal is an ordinary result and passes without a log entry, unlike a value beyond
            // the range.
            if (medal == 0)
                return false;
            uint32_t file = 0;
            // With the party flag the kinds 2, 4 and 5 share one model; without it kind 2 has its
            // own and 4 and 5 share another. Other kinds leave file at 0, which is refused below.
            if (partyFlag)
                file = (missionKind == 2 || missionKind == 4 || missionKind == 5) ? (uint32_t)MODEL_PARTY : 0u;
            else
                file = missionKind == 2 ? (uint32_t)MODEL_MEDAL_KIND_2
                       : (missionKind == 4 || missionKind == 5) ? (uint32_t)MODEL_MEDAL_KIND_4_5
                                                                 : 0u;
            if (!file) {
                LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: no medal animation for missions of kind %u", missionKind);
                return false;
            }
            // The tests above leave medals 1 to 3, so the last branch is medal 3. The flag changes
            // the sequence of medal 1 alone: kind 5 without the flag and medal 2 gives
            // MODEL_MEDAL_KIND_4_5 with SEQ_MEDAL_2.
            const uint32_t sequence = medal == 1 ? (partyFlag ? (uint32_t)SEQ_MEDAL_1_PARTY : (uint32_t)SEQ_MEDAL_1)
                                      : medal == 2 ? (uint32_t)SEQ_MEDAL_2
                                                   : (uint32_t)SEQ_MEDAL_3;
            *out = {file, sequence};
            return true;
        }
        case QUEST_COMPLETE_UI_MISSION: {
            // The same rule for every kind of mission.
            const uint32_t flags = record->flags, gained = record->flags2;
            if (partyFlag) {
                // With the party flag, earlier and new objectives are merged. If flags has the
                // secondary and gained the primary, f has both and SEQ_PRIMARY_SECONDARY plays.
                const uint32_t f = flags | gained;
                if (f & COMPLETION_FLAG_PRIMARY)
                    *out = {MODEL_PARTY, (f & COMPLETION_FLAG_SECONDARY) ? (uint32_t)SEQ_PRIMARY_SECONDARY
                                                                          : (uint32_t)SEQ_PRIMARY};
                else if (f & COMPLETION_FLAG_SECONDARY)
                    *out = {MODEL_PARTY, SEQ_SECONDARY};
                else
                    return false;
                return true;
            }
            // Without the party flag the gained objective decides and flags picks the variant: a
            // newly gained primary with the secondary in flags plays SEQ_PRIMARY_HAD_SECONDARY.
            if (gained & COMPLETION_FLAG_PRIMARY) {
                *out = {MODEL_MISSION, (flags & COMPLETION_FLAG_SECONDARY) ? (uint32_t)SEQ_PRIMARY_HAD_SECONDARY
                                                                            : (uint32_t)SEQ_PRIMARY};
                return true;
            }
            // Reached when the primary was not gained, so a primary found in flags is from before.
            if (gained & COMPLETION_FLAG_SECONDARY) {
                *out = {MODEL_MISSION, (flags & COMPLETION_FLAG_PRIMARY) ? (uint32_t)SEQ_SECONDARY_HAD_PRIMARY
                                                                          : (uint32_t)SEQ_SECONDARY};
                return true;
            }
            LogMsg(LOG_SEVERITY_WARNING, "QuestComplete: a mission completion gained neither primary nor secondary");
            return false;
        }
        default:
            return false;
    }
}

// The result is an empty literal or points into one static buffer shared by all dialogs. A caller
// that needs it beyond the next call has to copy it.
const wchar_t* GmQuestCompleteBlurb(const CharUiCompletion* record) {
    static TextWordArray s_blurb(64);
    // The buffer keeps its content between calls, so the previous blurb has to be dropped before
    // appending.
    s_blurb.Truncate(0);
    const std::vector<const CharRecord8*> rewards = UsableRewards(record);
    if (rewards.empty())
        return L"";
    if (IsSimple(*rewards[0])) {
        const uint32_t a = rewards[0]->words[1], b = rewards[0]->words[2], c = rewards[0]->words[3];
        const unsigned N1 = TEXT_PARAM_NUM1, N2 = TEXT_PARAM_NUM1 + 1, N3 = TEXT_PARAM_NUM1 + 2;
        // The first amount decides whether there is anything to report: with 0 the other two are
        // ignored.
        if (!a)
            return TextEncodeIdToBuffer(&s_blurb, TEXT_NONE);
        // Both extra amounts are tested together before each alone, or the second would be lost.
        // Amounts 500, 0 and 3 reach TEXT_SIMPLE_C, where 3 is the second number of the text and
        // not the third.
        if (b && c)
            return TextEncodeIdArgsToBuffer(&s_blurb, TEXT_SIMPLE_BC, N1, a, N2, b, N3, c, 0u);
        if (b)
            return TextEncodeIdArgsToBuffer(&s_blurb, TEXT_SIMPLE_B, N1, a, N2, b, 0u);
        if (c)
            return TextEncodeIdArgsToBuffer(&s_blurb, TEXT_SIMPLE_C, N1, a, N2, c, 0u);
        return TextEncodeIdArgsToBuffer(&s_blurb, TEXT_SIMPLE_ONE, N1, a, 0u);
    }
    // The heading comes first, then a separator before each medal line: two medals give heading,
    // separator, medal, separator, medal.
    TextEncodeIdToBuffer(&s_blurb, TEXT_MEDALS);
    for (const CharRecord8* r : rewards) {
        std::wstring medal;
        MedalName(r->words[0], &medal);
        TextAppendIdToBuffer(&s_blurb, TEXT_SEPARATOR);
        TextAppendIdArgsToBuffer(&s_blurb, TEXT_MEDAL, (unsigned)TEXT_PARAM_NUM1, r->words[1],
                                 (unsigned)TEXT_PARAM_NUM1 + 1, r->words[2], (unsigned)TEXT_PARAM_NUM1 + 2,
                                 r->words[3], (unsigned)TEXT_PARAM_CODED1, medal.c_str(), 0u);
    }
    return s_blurb.Count() ? s_blurb.Ptr() : L"";
}

int GmQuestCompleteProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The custom drawing pass reaches only frames with the clip style.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        // Answered before the test for a parameter slot below, so it does not depend on the frame
        // having any state.
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            if (query->styles)
                *query->styles |= FRAME_STYLE_CLIP;
        return 0;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    QuestComplete* q = static_cast<QuestComplete*>(*hdr->param);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // A repeated create message keeps the existing state, whose handles would otherwise be
            // lost.
            if (q)
                break;
            q = new (std::nothrow) QuestComplete();
            if (!q)
                break;
            *hdr->param = q;
            const unsigned id = hdr->frameId;
            q->frameId = id;
            FrameSetMouseFlags(id, 0, ~0u);
            // The completion messages are treated as one unbroken range here and in the default
            // branch below, so a new one between the two ends needs no further registration.
            for (unsigned msg = QUEST_COMPLETE_UI_FIRST; msg <= QUEST_COMPLETE_UI_LAST; ++msg)
                FrameRegisterMessage(id, msg);
            FrameRegisterMessage(id, FRAME_MSG_CUSTOM_RENDER);
            // Started with the dialog and not with its first message: a dialog that has neither a
            // model nor a text when the first second is over destroys itself.
            FrameSetTimer(id, TIMER_CLEANUP, CLEANUP_SECONDS);
            break;
        }
        case FRAME_MSG_DESTROY:
            // The handles are closed here because deleting q would not run HandleClose on them.
            if (q)
                ReleaseModel(q);
            delete q;
            *hdr->param = nullptr;
            break;
        case FRAME_MSG_TIMER: {
            const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1);
            if (q && t) {
                OnTimer(q, t->code);
                return 1;
            }
            break;
        }
        case FRAME_MSG_CUSTOM_RENDER:
            if (q)
                Render(q, reinterpret_cast<const FrameCustomRenderRecord*>(param1));
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (q)
                    Layout(q, r->clientWidth, r->clientHeight);
            return 1;
        default:
            // The range test stands in the default branch, so the completion messages need no case
            // labels. Anything outside the range goes to FrameDefProc.
            if (q && hdr->msgId >= QUEST_COMPLETE_UI_FIRST && hdr->msgId <= QUEST_COMPLETE_UI_LAST) {
                OnMessage(q, hdr->msgId, reinterpret_cast<const CharUiCompletion*>(param1));
                return 1;
            }
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
