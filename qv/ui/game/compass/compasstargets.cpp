// The compass's agents and quest target.  Agents within 4500 world units
// are dots in their name colours, drawn group by group into one dynaset;
// the current target gets a ring; with the compass locked north-up the
// selected agent's dot gives way to an arrow turned with the camera.  The
// active quest's target is a spinning dot inside the disc or a pulsing
// arrow on the rim pointing at it, announced by a short burst (child 0 of
// the compass, GmCompassQuestEffectProc) whenever it is set.
#include <math.h>
#include <string.h>

#include <new>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/mathutil.h"
#include "engine/agent/agent.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/game/compass/compassint.h"

namespace {

// Turns the positions of agents and of the quest target into points on the compass disc, and
// places dots, ring, arrow and quest marker there. CompassTargetsCreate builds the models once,
// and CompassTargetsUpdate then moves, recolours, shows or hides them, refilling only the dots'
// vertices and indices. An infinite quest position is the shared sign for having no quest target.
// The burst is a child frame with its own state that runs on render messages and destroys itself;
// the update merely keeps it over the quest point that it stores in questPoint.
enum : unsigned {
    TARGETS_DOT_LAYER = 4,
    TARGETS_QUEST_LAYER = 8,
    TARGETS_FVF = 0x109,
    TARGETS_DOT_TEXTURE = 50465,
    TARGETS_RING_TEXTURE = 50466,
    TARGETS_ARROW_TEXTURE = 23867,
    TARGETS_ARROW_TEXTURE_OBSERVER = 158487,
    TARGETS_QUEST_TEXTURE = 111829,
    TARGETS_BURST_TEXTURE = 111831,
    TARGETS_BURST_SOUND = 122702,
};
constexpr float TARGETS_PI = 3.14159265358979f;
constexpr float TARGETS_BURST_SIZE = 65.0f;

// TARGETS_DIMMED halves the name colour, TARGETS_SECOND takes the right half of the dot and ring
// textures, and TARGETS_PLAIN does neither.
enum TargetsStyle { TARGETS_DIMMED, TARGETS_SECOND, TARGETS_PLAIN };
struct TargetsGroup {
    unsigned mask;
    TargetsStyle style;
};
// The order of the table is the order of the dots in the buffers, so later groups are drawn after
// earlier ones. The collecting loop does not compare groups: an agent reported by two of them gets
// two dots.
const TargetsGroup TARGETS_GROUPS[COMPASS_AGENT_GROUPS] = {
    {0xFC0008, TARGETS_DIMMED}, {0x140900, TARGETS_DIMMED}, {0x40001, TARGETS_DIMMED}, {0x1F8D0, TARGETS_SECOND},
    {0x1F808, TARGETS_PLAIN},   {0x5F900, TARGETS_PLAIN},   {0x801, TARGETS_PLAIN},
};

// Field order and size are bound to the format number given to GrDynasetCreate, so a change here
// needs a matching format.
struct TargetsVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(TargetsVertex) == 24, "vertex format 0x109: 24 bytes");

// Scales a world distance so that COMPASS_WORLD_RADIUS lands on COMPASS_DISC_RADIUS, the disc's
// radius as a part of its full size. Signs are kept, so it serves for offsets too.
float TargetsToDisc(float d) {
    return d * COMPASS_DISC_RADIUS / (float)COMPASS_WORLD_RADIUS;
}

// Hiding by a value leaves the model in the frame's content, so it can come and go without a
// rebuild of the layer. A null model is accepted, and callers rely on that.
void TargetsShow(HGrModel model, bool shown) {
    if (model)
        GrModelSetSubmodelsValue(model, shown ? 1 : 0);
}

// Places a model: translated, turned so that its +y axis points along
// (dx, dy) (a unit vector), scaled uniformly.
void TargetsPlace(HGrModel model, float x, float y, float dx, float dy, float scale) {
    if (!model)
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // The second column is (dx, dy), the image of the y axis. (0, 1) gives no turn, and (1, 0)
    // sends the model's point (0, 1) to (1, 0). A vector that is not of unit length would change
    // the size too.
    const float r0[4] = {dy, dx, 0, x}, r1[4] = {-dx, dy, 0, y}, r2[4] = {0, 0, 1, 0};
    GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, r0, r1, r2);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// The texture window of a model: a half of its texture (0 left, 0.5 right).
void TargetsTextureHalf(HGrModel model, float shift) {
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    // Halves u and then shifts it, so 0..1 becomes 0..0.5 or 0.5..1, while v keeps its full range.
    const MathVec3 offset = {shift, 0, 0}, scale = {0.5f, 1.0f, 1.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
    GrTransformScale(GR_TRANSFORM_TEXTURE, &scale);
    GrModelStoreTextureTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void TargetsRingTexture(HGrModel model, float shift) {
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    // Unlike the quest texture, this one is halved in v as well, so the ring uses v 0..0.5 and the
    // shift picks the left or right quarter.
    const MathVec3 offset = {shift, 0, 0}, scale = {0.5f, 0.5f, 1.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
    GrTransformScale(GR_TRANSFORM_TEXTURE, &scale);
    GrModelStoreTextureTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

uint32_t TargetsColour(unsigned agent, TargetsStyle style) {
    // An agent without a character view is drawn white instead of being asked for a name colour.
    uint32_t colour = CharViewFind(agent) ? AgentViewGetNameColor(agent, 0) : 0xFFFFFFFFu;
    if (style == TARGETS_DIMMED)
        colour = (colour & 0xFF000000u) | (colour >> 1 & 0x7F7F7F);
    return colour;
}

// ---- the quest burst ----

struct QuestEffect {
    float size = TARGETS_BURST_SIZE;
    unsigned frameId = 0;
    HGrModel models[2] = {};
    MathSpring spring = {0.5f, 0.0001f, 0.0f, 0.0f};
    float age = 0;
};

void QuestEffectPlace(QuestEffect* q, unsigned index, float scale, float angle, uint32_t colour) {
    HGrModel model = q->models[index];
    if (!model)
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // The centre is that of the burst's own frame, so the quads turn on the spot and
    // CompassTargetsUpdate has only to move the frame.
    const MathVec3 centre = {q->size / 2, q->size / 2, 0}, axis = {0, 0, -1};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &centre);
    GrTransformRotateAxis(GR_TRANSFORM_WORLD, angle, &axis);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetColor(model, &colour);
}

void QuestEffectRender(QuestEffect* q, float dt) {
    q->age += dt;
    // Progress from 0 to 1. It is capped because a long frame may carry the age past the end, and
    // the fade below would then go negative.
    const float p = fminf(q->age, 1.0f);
    // The size springs towards full during the first half and towards almost nothing in the
    // second, so the burst swells and shrinks without a jump.
    q->spring.target = p < 0.5f ? 1.0f : 0.0001f;
    q->spring.smoothTime = 0.5f;
    MathSpringDamp1(&q->spring, dt);
    // Fades in over the first tenth and out over the last: p = 0.05 and p = 0.95 both give about
    // half opacity. In between o is 1, and alpha becomes floor(0.85 * 255) = 216.
    float o = p <= 0.1f ? p / 0.1f : (p <= 0.9f ? 1.0f : 1.0f - (p - 0.9f) / 0.1f);
    o = fminf(fmaxf(o, 0.0f), 1.0f);
    const uint32_t colour = (uint32_t)floorf(o * 0.85f * 255.0f) << 24 | 0xFF8019u;
    const float value = q->spring.current;
    QuestEffectPlace(q, 0, q->size * value, -p * TARGETS_PI * 0.9f, colour);
    QuestEffectPlace(q, 1, q->size * value * 1.65f, q->spring.target * 1.5f * TARGETS_PI, colour);
    // Must stay the last step: destroying the frame leads to the destroy message, which deletes q.
    if (q->age > 1.0f)
        FrameDestroy(q->frameId);
}

}  // namespace

// Message handler of the burst frame. The slot behind hdr->param holds the QuestEffect; when its
// allocation failed the slot stays null and the other messages pass it by. Each message goes on to
// FrameDefProc at the end.
int GmCompassQuestEffectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // A slot that is already filled is left alone, so a second create message cannot
            // replace and leak the state.
            if (!hdr->param || *hdr->param)
                break;
            QuestEffect* q = new (std::nothrow) QuestEffect();
            if (!q)
                break;
            *hdr->param = q;
            q->frameId = hdr->frameId;
            // param1 points at the create parameter, a pointer to the size.
            if (const float* size = param1 ? *reinterpret_cast<const float* const*>(param1) : nullptr)
                q->size = *size;
            // Both quads share one material, and the local reference is closed once they are
            // built. A missing material or model is not fatal, since placing, content and release
            // cope with null models.
            HGrMaterial material = CompassMaterial(TARGETS_BURST_TEXTURE, 16, 4, 410, 992, 11, -1);
            for (HGrModel& model : q->models)
                model = CompassRectModel(-1, -1, 1, 1, true, material);
            HandleCloseSafe(material);
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            // A step of 0 places and colours the models before the first render message. The age
            // stays 0, so the burst cannot end here.
            QuestEffectRender(q, 0.0f);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (hdr->param && *hdr->param) {
                QuestEffect* q = static_cast<QuestEffect*>(*hdr->param);
                for (HGrModel& model : q->models)
                    CompassReleaseModel(&model);
                delete q;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_CONTENT:
            // Content is given only for the layer being rebuilt; here the layer number counts
            // within the burst's own frame.
            if (hdr->param && *hdr->param && (FrameContentRebuildingLayers() & 1u << TARGETS_DOT_LAYER)) {
                QuestEffect* q = static_cast<QuestEffect*>(*hdr->param);
                for (HGrModel& model : q->models)
                    if (model)
                        FrameSetContentModels(hdr->frameId, 1, &model, TARGETS_DOT_LAYER);
            }
            break;
        case FRAME_MSG_RENDER:
            if (hdr->param && *hdr->param) {
                const FrameRenderRecord* r = reinterpret_cast<const FrameRenderRecord*>(param1);
                // Without a render record no time passes, and the burst is drawn again in its
                // present state.
                QuestEffectRender(static_cast<QuestEffect*>(*hdr->param), r ? r->elapsed : 0.0f);
            }
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- targets ----

CompassTargets* CompassTargetsCreate(unsigned frameId, const FrameRectF& disc) {
    CompassTargets* t = new (std::nothrow) CompassTargets();
    if (!t)
        return nullptr;
    t->frameId = frameId;
    t->disc = disc;
    t->agentDynaset = GrDynasetCreate(TARGETS_FVF, 0);
    HGrMaterial dots = CompassMaterial(TARGETS_DOT_TEXTURE, 32, 7, 482, 992, 10, -1);
    // The dots need both the dynaset and the material. Without them the ring, arrow and quest
    // marker still work, which is why creation goes on.
    if (t->agentDynaset && dots) {
        const void* geometry = t->agentDynaset;
        t->agentModel = GrModelCreate(1, &geometry, &dots, nullptr, nullptr);
        if (t->agentModel) {
            GrModelSetFlags(t->agentModel, 6);
            GrTransformPush(GR_TRANSFORM_WORLD);
            // The vertices are written in frame coordinates already, so this model keeps an
            // identity transform and is never placed.
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            GrModelStoreWorldTransform(t->agentModel, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
        }
    }
    HandleCloseSafe(dots);
    HGrMaterial ring = CompassMaterial(TARGETS_RING_TEXTURE, 32, 4, 2458, 992, 11, 0);
    t->ringModel = CompassRectModel(-0.5f, -0.5f, 0.5f, 0.5f, true, ring);
    HandleCloseSafe(ring);
    if (t->ringModel) {
        const uint32_t yellow = 0xFFFFFF00u;
        GrModelSetColor(t->ringModel, &yellow);
        TargetsRingTexture(t->ringModel, 0);
        // Starts hidden; an update shows the ring only when it meets the target among the dots.
        TargetsShow(t->ringModel, false);
    }
    // The observer's texture is chosen once, here, so the arrow does not follow a later change of
    // mode.
    HGrMaterial arrow = CompassMaterial(CompassObserving() ? TARGETS_ARROW_TEXTURE_OBSERVER : TARGETS_ARROW_TEXTURE,
                                        16, 7, 402, 992, 11, -1);
    if (arrow) {
        // The quad reaches from -11.5 to 20.5 in y, so the origin lies 4.5 units below its middle.
        // The arrow turns about that origin, the point set on the agent's position.
        const FrameRectF rect = {-16, -11.5f, 16, 20.5f};
        const float pos[2] = {0.015625f, 0.015625f}, end[2] = {0.984375f, 0.984375f};
        t->arrowModel = FrameModelQuad(&rect, pos, end, arrow);
        HandleClose(arrow);
        if (t->arrowModel) {
            GrModelSetFlags(t->arrowModel, 6);
            TargetsShow(t->arrowModel, false);
        }
    }
    HGrMaterial quest = CompassMaterial(TARGETS_QUEST_TEXTURE, 16, 7, 2458, 992, 11, 0);
    t->questModel = CompassRectModel(-0.5f, -0.5f, 0.5f, 0.5f, true, quest);
    HandleCloseSafe(quest);
    TargetsShow(t->questModel, false);
    uint32_t questId = 0, mission = 0;
    CharPosition at;
    // A quest that is already active is taken over without a burst: it is not news, and questPoint
    // has not been worked out by an update yet.
    if (CharCliGetCurrentChallenge(&questId, &at, &mission) && CompassIsFinite(at.x) && CompassIsFinite(at.y))
        CompassTargetsSetQuestTarget(t, (int32_t)questId, at.x, at.y, false);
    else
        CompassTargetsClearQuestTarget(t);
    return t;
}

// Only stores the rectangle; the next CompassTargetsUpdate places everything by it.
void CompassTargetsSetRect(CompassTargets* t, const FrameRectF& disc) {
    t->disc = disc;
}

void CompassTargetsSetContent(CompassTargets* t, unsigned frameId) {
    // Read once and tested for each layer. Within a layer the dots are handed over before the
    // ring, and the quest marker before the arrow.
    const unsigned rebuilding = FrameContentRebuildingLayers();
    if (rebuilding & 1u << TARGETS_DOT_LAYER) {
        if (t->agentModel)
            FrameSetContentModels(frameId, 1, &t->agentModel, TARGETS_DOT_LAYER);
        if (t->ringModel)
            FrameSetContentModels(frameId, 1, &t->ringModel, TARGETS_DOT_LAYER);
    }
    if (rebuilding & 1u << TARGETS_QUEST_LAYER) {
        if (t->questModel)
            FrameSetContentModels(frameId, 1, &t->questModel, TARGETS_QUEST_LAYER);
        if (t->arrowModel)
            FrameSetContentModels(frameId, 1, &t->arrowModel, TARGETS_QUEST_LAYER);
    }
}

void CompassTargetsSetQuestTarget(CompassTargets* t, int32_t questId, float x, float y, bool withEffect) {
    t->questId = questId;
    t->questPosition[0] = x;
    t->questPosition[1] = y;
    TargetsShow(t->questModel, true);
    if (!withEffect)
        return;
    // The burst has a fixed child number, so one still running must go before a new one can take
    // its place.
    if (unsigned old = FrameGetChild(t->frameId, COMPASS_QUEST_EFFECT_CHILD))
        FrameDestroy(old);
    // Passed by address, and the create handler copies the value, so the burst keeps no pointer to
    // this local.
    float size = TARGETS_BURST_SIZE;
    if (unsigned burst = FrameCreate(t->frameId, 0, COMPASS_QUEST_EFFECT_CHILD, GmCompassQuestEffectProc, &size,
                                     nullptr)) {
        FrameSetLayer(burst, 1);
        const FrameSizeF dims = {TARGETS_BURST_SIZE, TARGETS_BURST_SIZE};
        // 32.5 is half the burst's 65, which centres the frame on the marker. questPoint comes
        // from the last update; the next one moves the burst to the new target.
        const FramePointF at = {t->questPoint[0] - 32.5f, t->questPoint[1] - 32.5f};
        FrameSetPlacement(burst, &at, &dims);
    }
    CompassPlaySound(TARGETS_BURST_SOUND);
}

void CompassTargetsClearQuestTarget(CompassTargets* t) {
    // Infinity fails the finite test in CompassTargetsUpdate, which then skips the quest part. A
    // burst still running is ended too, as it would have nothing to mark.
    t->questPosition[0] = t->questPosition[1] = INFINITY;
    TargetsShow(t->questModel, false);
    if (unsigned burst = FrameGetChild(t->frameId, COMPASS_QUEST_EFFECT_CHILD))
        FrameDestroy(burst);
}

void CompassTargetsUpdate(CompassTargets* t, float cx, float cy, float rx, float ry, const float facing[2],
                          float dt) {
    const float w = t->disc.x1 - t->disc.x0, h = t->disc.y1 - t->disc.y0, s = fminf(w, h);
    const float y0 = t->disc.y0;
    const bool observing = CompassObserving();
    const bool locked = CompassLocked();
    const unsigned selected = AgentViewGetSelectedAgent();
    // An observer has the ring around the selected agent, a player around the target.
    t->targetAgent = observing ? selected : AgentViewGetTarget();
    // Hidden first and shown again only if the dot of targetAgent is written below, so the ring
    // goes when its agent leaves the disc.
    TargetsShow(t->ringModel, false);
    t->ringShown = false;
    t->centre[0] = cx;
    t->centre[1] = cy;
    t->facing[0] = facing[0];
    t->facing[1] = facing[1];

    // Collect.
    t->agentIds.clear();
    t->projections.clear();
    std::vector<TargetsStyle> styles;
    TArray<unsigned> found;
    for (const TargetsGroup& group : TARGETS_GROUPS) {
        found.Truncate(0);
        AgentViewEnumAgents(group.mask, &found);
        for (unsigned i = 0; i < found.Count(); ++i) {
            const unsigned agent = found[i];
            // The arrow further down stands for this agent when the compass is locked.
            if (locked && agent == selected)
                continue;
            // Where the agent is going (its position when it stands).
            AgentPoint target;
            MathVec3 at = {0, 0, 0};
            if (AgentGetTargetPosition(&target, agent)) {
                at.x = target.x;
                at.y = target.y;
            } else {
                AgentViewGetPosition(&at, agent);
            }
            const float e = TargetsToDisc(at.x - cx), f = TargetsToDisc(at.y - cy);
            // Compared as squares in disc units, which saves the root. Agents beyond the radius
            // are dropped, not moved to the rim as the quest target is.
            if (e * e + f * f > COMPASS_AGENT_RADIUS2)
                continue;
            t->agentIds.push_back(agent);
            // Rotates by (rx, ry) and moves the middle to 0.5. With (0, 1) nothing turns; with (1,
            // 0) and w = h = 200, an agent at e = 0.25, f = 0 lands at (100, 150). The disc's y0
            // is not included and is added when drawing.
            t->projections.push_back((e * ry - f * rx + 0.5f) * w);
            t->projections.push_back((e * rx + f * ry + 0.5f) * h);
            styles.push_back(group.style);
        }
    }

    // Dots.
    const unsigned dots = (unsigned)t->agentIds.size();
    t->dotCount = dots;
    // Half the side of a dot, in proportion to the disc: a disc of 256 gets q = 6 and dots of 12.
    const float q = 6 * s / 256;
    if (t->agentDynaset) {
        // Null both when there are no dots and when the lock fails; either way the branch below
        // empties the dynaset.
        TargetsVertex* vertex = dots ? (TargetsVertex*)GrDynasetLockVertices(t->agentDynaset, dots * 4) : nullptr;
        TargetsVertex* v = vertex;
        if (vertex) {
            for (unsigned i = 0; i < dots; ++i) {
                const float x = t->projections[i * 2], y = y0 + t->projections[i * 2 + 1];
                const uint32_t colour = TargetsColour(t->agentIds[i], styles[i]);
                // The texture holds two dot pictures side by side, and this is the left edge of
                // the one used.
                const float u0 = styles[i] == TARGETS_SECOND ? 0.5f : 0.0f;
                *v++ = TargetsVertex{x - q, y + q, 0, colour, u0, 0};
                *v++ = TargetsVertex{x + q, y + q, 0, colour, u0 + 0.5f, 0};
                *v++ = TargetsVertex{x - q, y - q, 0, colour, u0, 0.484375f};
                *v++ = TargetsVertex{x + q, y - q, 0, colour, u0 + 0.5f, 0.484375f};
                if (t->agentIds[i] == t->targetAgent && t->ringModel) {
                    // The ring's quad has side 1, so 3 * q makes it one and a half times as wide
                    // as the dot's 2 * q.
                    TargetsPlace(t->ringModel, x, y, 0, 1, 3 * q);
                    TargetsRingTexture(t->ringModel, styles[i] == TARGETS_SECOND ? 0.5f : 0.0f);
                    TargetsShow(t->ringModel, true);
                    t->ringShown = true;
                }
            }
            // Fixed bounds, not worked out from the vertices.
            const MathVec3 lo = {0, 0, 0}, hi = {256, 256, 256};
            GrDynasetUnlockVertices(t->agentDynaset, &lo, &hi);
            if (uint16_t* ib = GrDynasetLockIndices(t->agentDynaset, dots * 6)) {
                for (unsigned k = 0; k < dots; ++k) {
                    // Indices have 16 bits and a dot takes four vertices, so 16384 dots is the
                    // most they can address. The two triangles of a dot share the edge between n +
                    // 1 and n + 2.
                    const uint16_t n = (uint16_t)(k * 4);
                    const uint16_t quad[6] = {n, (uint16_t)(n + 1), (uint16_t)(n + 2), (uint16_t)(n + 2),
                                              (uint16_t)(n + 1), (uint16_t)(n + 3)};
                    memcpy(ib + k * 6, quad, sizeof(quad));
                }
                GrDynasetUnlockIndices(t->agentDynaset);
            }
        } else {
            // Without this the dots of the previous update would stay on the disc after the last
            // agent has left.
            GrDynasetLockVertices(t->agentDynaset, 0);
            const MathVec3 zero = {0, 0, 0};
            GrDynasetUnlockVertices(t->agentDynaset, &zero, &zero);
            GrDynasetSetIndices(t->agentDynaset, 0, nullptr);
        }
    }

    // The arrow for the selected agent when the compass is locked.
    t->arrowShown = false;
    // The arrow takes the agent's current position, not the place it is going to, and has no
    // distance test.
    if (locked && selected && AgentViewIsAgentValid(selected) && t->arrowModel) {
        MathVec3 at;
        AgentViewGetPosition(&at, selected);
        const float e = TargetsToDisc(at.x - cx), f = TargetsToDisc(at.y - cy);
        const float px = (e * ry - f * rx + 0.5f) * w, py = (e * rx + f * ry + 0.5f) * h + y0;
        // The facing is rotated like the positions but not moved, since it is a direction.
        float dx = facing[0] * ry - facing[1] * rx, dy = facing[0] * rx + facing[1] * ry;
        const float len = sqrtf(dx * dx + dy * dy);
        if (len > 0) {
            dx /= len;
            dy /= len;
        } else {
            // A facing of zero length has no direction, so the arrow points up instead of dividing
            // by 0.
            dx = 0;
            dy = 1;
        }
        TargetsPlace(t->arrowModel, px, py, dx, dy, 0.6f * s / 256);
        t->arrowShown = true;
    }
    // Runs on each update, so the arrow disappears as soon as one of the conditions fails.
    TargetsShow(t->arrowModel, t->arrowShown);

    // The quest target.
    if (!CompassIsFinite(t->questPosition[0]) || !CompassIsFinite(t->questPosition[1]) || !t->questModel)
        return;
    const float twoPi = 2 * TARGETS_PI;
    // One full turn takes 16 units of dt, backwards.
    t->spin -= dt * 0.0625f * twoPi;
    t->spin = fmodf(t->spin, twoPi);
    if (t->spin < 0)
        t->spin += twoPi;
    // Adding 2 pi to a tiny negative angle can round to 2 pi itself. Written as a negation, the
    // test also catches NaN, which would otherwise stay in spin for good.
    if (!(t->spin < twoPi))
        t->spin = 0;
    float e = TargetsToDisc(t->questPosition[0] - cx), f = TargetsToDisc(t->questPosition[1] - cy);
    const float d2 = e * e + f * f;
    float pulse, dirX, dirY;
    uint32_t colour = 0xFFFFFFFFu;
    // Beyond the radius the marker is pulled in to the rim along its own direction: (e, f) is
    // scaled to length COMPASS_DISC_RADIUS.
    if (d2 > COMPASS_AGENT_RADIUS2) {
        const float r = sqrtf(d2);
        e = e * COMPASS_DISC_RADIUS / r;
        f = f * COMPASS_DISC_RADIUS / r;
        TargetsTextureHalf(t->questModel, 0.5f);
        // Swings between 1.4 and 1.6. The factor 12 is whole, as is the 8 below, so the pulse does
        // not jump when spin wraps at 2 pi.
        pulse = sinf(12 * t->spin) * 0.1f + 1.5f;
        // Turned towards the quest: +y along the projected direction.
        dirX = (e * ry - f * rx) / COMPASS_DISC_RADIUS;
        dirY = (e * rx + f * ry) / COMPASS_DISC_RADIUS;
        t->questOnRim = true;
    } else {
        const float r = sqrtf(d2);
        TargetsTextureHalf(t->questModel, 0.0f);
        // Fades the marker out near the middle of the disc: it is opaque from 0.1015625 outwards,
        // has alpha 127 at half that distance, and vanishes at the centre.
        const uint32_t alpha = r < 0.1015625f ? (uint32_t)floorf(r * 255.0f / 0.1015625f) : 255u;
        colour = alpha << 24 | 0xFFFFFF;
        pulse = sinf(8 * t->spin) * 0.2f + 1.0f;
        dirX = sinf(t->spin);
        dirY = cosf(t->spin);
        t->questOnRim = false;
    }
    GrModelSetColor(t->questModel, &colour);
    // Kept in the state, because CompassTargetsSetQuestTarget places a new burst by it.
    t->questPoint[0] = (e * ry - f * rx + 0.5f) * w;
    t->questPoint[1] = (e * rx + f * ry + 0.5f) * h + y0;
    // With a disc of 256 and a pulse of 1 the marker is 16 wide.
    TargetsPlace(t->questModel, t->questPoint[0], t->questPoint[1], dirX, dirY, pulse * 16 * s / 256);
    // The burst follows the marker while the compass moves or turns.
    if (unsigned burst = FrameGetChild(t->frameId, COMPASS_QUEST_EFFECT_CHILD)) {
        const FramePointF at = {t->questPoint[0] - 32.5f, t->questPoint[1] - 32.5f};
        FrameSetPosition(burst, &at);
    }
}

void CompassTargetsDestroy(CompassTargets* t) {
    if (!t)
        return;
    // The model draws from the dynaset, so it is released before the dynaset's handle is closed.
    CompassReleaseModel(&t->agentModel);
    if (t->agentDynaset)
        HandleClose(t->agentDynaset);
    CompassReleaseModel(&t->ringModel);
    CompassReleaseModel(&t->arrowModel);
    CompassReleaseModel(&t->questModel);
    delete t;
}
