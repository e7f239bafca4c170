// Skeletal pose and the events the animation fires.
//
// The bones of a skeleton are stored depth first; each bone's pop count
// says how many levels to climb from the previous bone before it (0: the
// previous bone is its parent, 1: its sibling, ...).  The climb keeps one
// pushed level per generation on the world transform stack; the skeleton's
// final pop count takes them all back.  A particle emitter gets its frame
// relative to its cloud's: two pushes, the relative inverse (which takes
// back the inner one) and a pop.  Files whose counts do not balance are
// posed as far as the stack allows, and the stack is put back to its depth
// at the start.
#include "engine/model/mdlanim.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/model/intern.h"
#include "engine/model/mdlfx.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"

namespace {

// One flag word packs several fields: bits 0-7 hold the pop count and bits 8-12 the number of
// attachment points, so 0x0302 means climb two levels and carry three points. The shift is applied
// before BONE_ATTACH_MASK, which limits a bone to 31 points.
const uint32_t BONE_POP_MASK = 0xFF;
const unsigned BONE_ATTACH_SHIFT = 8;
const uint32_t BONE_ATTACH_MASK = 0x1F;
const uint32_t BONE_LIGHT = 0x4000000;
const uint32_t BONE_NO_MATRIX = 0x10000000;
const uint32_t BONE_BILLBOARD = 0x40000000;
const uint32_t BONE_UPRIGHT = 0x80000000;
const uint32_t BILLBOARD_MATRIX_FLAGS = 2;
const uint8_t LIGHT_DIRECTIONAL = 1;
const uint32_t TEX_ANIM_CLOCK = 0x8000000;
const uint32_t TEX_ANIM_CENTRE_FLIP = 0x20000000;
// Room a bone's own operations need on the world stack's matrix pool.
const unsigned BONE_MATRICES = 6;

const float IDENTITY_QUAT[4] = {0, 0, 0, 1};
const float UNIT_SCALE[3] = {1, 1, 1};

const GrTransformStack* WorldStack() {
    return IGrTransformGetStack(GR_TRANSFORM_WORLD);
}

// Room for pushes more levels and matrices more pool entries.
bool HasRoom(unsigned pushes, unsigned matrices) {
    // The comparisons are strict: after the requested pushes and entries both indices must still
    // be below their table sizes. Callers test this before they touch the stack, since the pose
    // reports a full stack instead of running past it.
    const GrTransformStack* st = WorldStack();
    return st->m_pushIndex + pushes < GR_TRANSFORM_PUSH_COUNT &&
           st->m_matrixIndex + matrices < GR_TRANSFORM_MATRIX_COUNT;
}

void LogBadFile(const ModelSkeleton* skel, const char* what) {
    // The short name is a separate heap string released below; when there is none, the full stored
    // name is logged instead.
    wchar_t* name = FileNameFromPath(skel->m_name);
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Model %S: %s", name ? name : skel->m_name, what);
    MemFree(name);
}

void Translate(float x, float y, float z) {
    const MathVec3 v = {x, y, z};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);
}

// Scale keys of 0 (parts shrunk away) and mirrored scales are valid
// animation; only positive ones have an inverse.
void ScaleWorld(const float s[3]) {
    const MathVec3 v = {s[0], s[1], s[2]};
    if (v.x > 0 && v.y > 0 && v.z > 0) {
        GrTransformScale(GR_TRANSFORM_WORLD, &v);
        return;
    }
    // The rows go in directly with no inverse supplied. A zero component would make one a division
    // by zero. The comparison above also sends NaN keys down this path.
    const float rows[3][4] = {{v.x, 0, 0, 0}, {0, v.y, 0, 0}, {0, 0, v.z, 0}};
    IGrTransformAppend(GR_TRANSFORM_WORLD, rows, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE, nullptr);
}

void MultiplyRows(const float rows[3][4]) {
    GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
}

void Billboard(uint32_t flags) {
    // The two billboard bits are the highest in the word, so one unsigned comparison tests for
    // either: 0x10000000 and 0x04000000 fall below the limit and return, 0x40000000 and 0x80000000
    // pass. With no view on the list there is nothing to face and the bone keeps its animated
    // rotation.
    if (flags < BONE_BILLBOARD || !s_modelView.Count())
        return;
    const ModelView& view = s_modelView.Ptr()[s_modelView.Count() - 1];
    GrTransformSetFlags(GR_TRANSFORM_WORLD, BILLBOARD_MATRIX_FLAGS);
    // The upright rows win when both bits are set.
    MultiplyRows((flags & BONE_UPRIGHT) ? view.upright : view.billboard);
}

// An unkeyed track yields a zero offset, so both transform builders can add the result without
// testing for keys.
void Translation(const MdlBone& b, int32_t t, float out[3]) {
    if (b.transCount)
        MdlKeyVec3(b.transTimes, b.translations, b.transCount, t, out);
    else
        out[0] = out[1] = out[2] = 0;
}

// Appends one bone's pose to the world matrix: pivot plus translation, rotation, billboard, then
// scale, so that rotation and scale act about the pivot. ModelPose later appends the negated
// pivot. With pivot (0, 0, 10) and no keys the two translations cancel and the bone keeps its
// parent's frame, which is why child pivots are not relative to the parent's pivot.
void SingleTransform(const MdlBone& b, int32_t t) {
    float tr[3];
    Translation(b, t, tr);
    for (int c = 0; c < 3; ++c)
        tr[c] += b.head.pivot[c];
    if (b.rotCount) {
        float q[4], rows[3][4];
        MdlKeyQuat(b.rotTimes, b.rotations, b.rotCount, t, q);
        // The translation travels in the fourth column, so one multiply applies both. The other
        // branch needs only the plain translation.
        MdlQuatRows(q, tr, rows);
        MultiplyRows(rows);
    } else {
        Translate(tr[0], tr[1], tr[2]);
    }
    Billboard(b.head.flags);
    if (b.scaleCount) {
        float s[3];
        MdlKeyVec3(b.scaleTimes, b.scales, b.scaleCount, t, s);
        ScaleWorld(s);
    }
}

// Mixes pose a at time ta with pose b at time tb; w is the share of b. Pivot and billboard flags
// come from a alone. Translations are mixed without the pivot, which is added once at full weight:
// with w = 0.25, no keys in a and (8, 0, 0) in b, the bone moves 2 from a's pivot.
void BlendedTransform(const MdlBone& a, int32_t ta, const MdlBone& b, int32_t tb, float w) {
    float trA[3], trB[3], tr[3];
    Translation(a, ta, trA);
    Translation(b, tb, trB);
    for (int c = 0; c < 3; ++c)
        tr[c] = a.head.pivot[c] + (1 - w) * trA[c] + w * trB[c];
    if (a.rotCount || b.rotCount) {
        float qa[4], qb[4], q[4], rows[3][4];
        if (a.rotCount)
            MdlKeyQuat(a.rotTimes, a.rotations, a.rotCount, ta, qa);
        else
            memcpy(qa, IDENTITY_QUAT, sizeof(qa));
        if (b.rotCount)
            MdlKeyQuat(b.rotTimes, b.rotations, b.rotCount, tb, qb);
        else
            memcpy(qb, IDENTITY_QUAT, sizeof(qb));
        MdlNlerp(qa, qb, w, q);
        MdlQuatRows(q, tr, rows);
        MultiplyRows(rows);
    } else {
        Translate(tr[0], tr[1], tr[2]);
    }
    Billboard(a.head.flags);
    if (a.scaleCount || b.scaleCount) {
        float sa[3], sb[3], s[3];
        if (a.scaleCount)
            MdlKeyVec3(a.scaleTimes, a.scales, a.scaleCount, ta, sa);
        else
            memcpy(sa, UNIT_SCALE, sizeof(sa));
        if (b.scaleCount)
            MdlKeyVec3(b.scaleTimes, b.scales, b.scaleCount, tb, sb);
        else
            memcpy(sb, UNIT_SCALE, sizeof(sb));
        for (int c = 0; c < 3; ++c)
            s[c] = (1 - w) * sa[c] + w * sb[c];
        ScaleWorld(s);
    }
}

// The number of world matrices a renderer model keeps (bone matrices
// beyond them have no slot).
unsigned WorldSlots(HGrModel model) {
    // A missing or unresolvable model counts as zero slots, so the index tests in the callers
    // reject every store to it.
    if (!model)
        return 0;
    GrModel* ptr = IGrModelResolve(model);
    return ptr ? ptr->m_combiner.m_worldToCombined.Count() : 0;
}

void StoreWorld(HGrModel model, unsigned index, unsigned slots) {
    // A sheared matrix is not stored; the slot is left as it was. This can arise when a child
    // rotates under a non-uniformly scaled parent.
    if (model && index < slots && !(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags & GR_MATRIX_SHEAR))
        GrModelStoreWorldTransform(model, index);
}

// Progress through one ModelPose call. The three indices only move forward, because points and
// lights are numbered in the order the bones meet them and emitters are sorted by point. Skipping
// an increment would shift everything that follows onto the wrong bone.
struct PoseState {
    CModel* model;
    const ModelSkeleton* own;
    // Stack depth on entry. Levels below it belong to the caller, and climbs are clamped so as not
    // to take them.
    unsigned startDepth;
    unsigned attachIndex = 0;
    unsigned emitterIndex = 0;
    unsigned lightIndex = 0;
    bool stopped = false;           // the stack ran out of room
};

// Must run while the world matrix is still the bone's frame at its pivot, before ModelPose appends
// the negated pivot, because the point's position is read in that frame. It updates attached
// children first, then the point's own state, then emitters and streaks.
void PoseAttachment(PoseState& ps, unsigned index) {
    CModel* m = ps.model;
    const MdlAttachment& at = ps.own->m_attachments[index];
    const MathVec3 p = {at.position[0], at.position[1], at.position[2]};
    ModelAttachState& state = m->m_attach[index];

    if (state.children) {
        for (CModel* child : *state.children) {
            if (child->m_state & MODEL_STATE_WORLD_ATTACHED) {
                // A world-attached child is not drawn in the bone's frame. It receives the
                // transformed point as its position and the bone's turned +y and -z axes as
                // forward and up, and is marked changed.
                MathVec3 pos = p, dirs[2] = {{0, 1, 0}, {0, 0, -1}};
                GrTransformPoints(GR_TRANSFORM_WORLD, 0, 1, &pos);
                GrTransformVectors(GR_TRANSFORM_WORLD, 0, 2, dirs);
                child->m_position = pos;
                child->m_forward = dirs[0];
                child->m_up = dirs[1];
                child->m_state |= MODEL_STATE_CHANGED | MODEL_STATE_ORIENTED;
                ImpostorMove(child->m_impostor, &child->m_position, &child->m_forward);
            } else if (HasRoom(1, 2)) {
                GrTransformPush(GR_TRANSFORM_WORLD);
                GrTransformTranslate(GR_TRANSFORM_WORLD, &p);
                StoreWorld(child->m_grModel, 0, WorldSlots(child->m_grModel));
                GrTransformPop(GR_TRANSFORM_WORLD, 1);
                child->m_position = p;
            }
        }
    }
    MathVec3 pos = p;
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 1, &pos);
    state.position = pos;
    state.key = at.key;

    // Emitters hang at the point: each gets the point's frame relative to
    // its cloud's (GrTransformInvert leaves inverse(cloud) . point and takes
    // back the inner push; the pop takes back the outer one).
    const ModelGeometry* geom = m->m_geom;
    const MdlParticles& parts = geom->m_sClouds;
    // Relies on the emitters being sorted by the low byte of the attachment. With bytes 0, 2, 2,
    // point 0 takes one emitter, point 1 none and point 2 two. An emitter whose point is not
    // visited holds the cursor there, which ModelPose detects at the end by comparing it with the
    // emitter count.
    while (ps.emitterIndex < parts.emitterCount && (parts.emitters[ps.emitterIndex].rec.attachment & 0xFF) == index) {
        const MdlEmitter& em = parts.emitters[ps.emitterIndex];
        if (!HasRoom(2, 4)) {
            ps.stopped = true;
            return;
        }
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &p);
        GrTransformPush(GR_TRANSFORM_WORLD);
        // A cloud with a negative transform index uses the matrix numbered just after the groups,
        // at m_groupCount; the others use matrix 0. The number is checked against the model's
        // slots before it is used.
        bool rooted = em.cloudIndex < parts.cloudCount && parts.clouds[em.cloudIndex].transformIndex < 0;
        unsigned number = rooted ? geom->m_groupCount : 0;
        if (number < WorldSlots(m->m_grModel)) {
            GrModelSetWorldToCombined(m->m_grModel, number);
            GrTransformInvert(GR_TRANSFORM_WORLD);
            if (m->m_clouds && em.cloudIndex < parts.cloudCount && m->m_clouds[em.cloudIndex].cloud)
                GrCloudSetEmitterTransform(m->m_clouds[em.cloudIndex].cloud, em.indexInCloud);
        } else {
            GrTransformPop(GR_TRANSFORM_WORLD, 1);      // no frame to be relative to
        }
        // Both branches above have already taken back the inner push, so exactly one level remains
        // here.
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        ++ps.emitterIndex;
    }

    // Streak emitters that follow the point take their two directions in
    // its frame.
    if (m->m_streaks && geom->m_streakCount) {
        // The per-emitter state words lie directly behind the streak array in the same block. Each
        // emitter has MODEL_STREAK_STATE_WORDS of them and its two directions start at word 1, so
        // word 0 is left untouched here.
        uint32_t* states = reinterpret_cast<uint32_t*>(m->m_streaks + geom->m_streakCount);
        for (unsigned e = 0; e < geom->m_streakEmitterCount; ++e) {
            const MdlStreakEmitter& em = geom->m_streakEmitters[e];
            uint32_t point;
            // The body is raw file bytes, so its fields are copied out instead of being read
            // through a cast pointer.
            memcpy(&point, em.body + MODEL_STREAK_BODY_POINT_A, 4);
            if (point != index)
                continue;
            MathVec3 dirs[2];
            memcpy(dirs, em.body + MODEL_STREAK_BODY_DIRECTIONS, sizeof dirs);
            GrTransformVectors(GR_TRANSFORM_WORLD, 0, 2, dirs);
            memcpy(states + e * MODEL_STREAK_STATE_WORDS + 1, dirs, sizeof dirs);
        }
    }

    MathVec3 dir = {0, 1, 0};
    GrTransformVectors(GR_TRANSFORM_WORLD, 0, 1, &dir);
    state.direction = dir;
}

void PoseLight(PoseState& ps) {
    CModel* m = ps.model;
    const ModelGeometry* geom = m->m_geom;
    // The index advances even when this light was not created, so that the next light bone still
    // finds its own record.
    unsigned i = ps.lightIndex++;
    if (i >= geom->m_lightCount || !m->m_lights || !m->m_lights[i])
        return;
    const MdlLight& rec = geom->m_lights[i];
    const MathVec3 v = {rec.vector[0], rec.vector[1], rec.vector[2]};
    if (rec.kind == LIGHT_DIRECTIONAL)
        GrLightSetDirection(m->m_lights[i], &v, 1);
    else
        GrLightSetPosition(m->m_lights[i], &v, 1);
}

// Takes the world stack back to depth (never above it).
void PopTo(unsigned depth) {
    // The depth is read again here because the pose may have ended at any level.
    unsigned now = WorldStack()->m_pushIndex;
    if (now > depth)
        GrTransformPop(GR_TRANSFORM_WORLD, now - depth);
}

void TexTrack(const MdlTexAnim& ta, bool scale, int32_t t, float out[3]) {
    if (scale)
        MdlKeyVec3(ta.scaleTimes, ta.scales, ta.scaleCount, t, out);
    else
        MdlKeyVec3(ta.transTimes, ta.translations, ta.transCount, t, out);
}

// Rebuilds each texture matrix from identity and stores it under the animation's own number. The
// animations come from the model's skeleton, while the times come from the sequences being played.
void PoseTextures(CModel* m, float w, uint32_t clock) {
    const ModelSkeleton* skel = m->m_skel;
    if (!skel->m_texAnims || !m->m_grModel)
        return;
    const int32_t ta = m->m_seqA.time, tb = m->m_seqB.time;
    for (unsigned j = 0; j < skel->m_texAnimCount; ++j) {
        const MdlTexAnim& anim = skel->m_texAnims[j];
        const uint32_t flags = anim.head.flags;
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        int32_t t = ta;
        // A clock-driven animation loops over the later of its two last key times, regardless of
        // the sequence: with last keys at 600 and 1000, clock 2500 gives time 500. If no key lies
        // after 0 the time stays 0, which also avoids a modulo by zero.
        if (flags & TEX_ANIM_CLOCK) {
            int32_t last = 0;
            if (anim.transCount)
                last = anim.transTimes[anim.transCount - 1];
            if (anim.scaleCount && anim.scaleTimes[anim.scaleCount - 1] > last)
                last = anim.scaleTimes[anim.scaleCount - 1];
            t = last > 0 ? (int32_t)(clock % (uint32_t)last) : 0;
        }
        MathVec3 tr = {anim.head.base[0], anim.head.base[1], anim.head.base[2]};
        float a[3], b[3];
        // Clock-driven tracks follow neither sequence, so there is no second time to blend with.
        bool blended = w != 0 && !(flags & TEX_ANIM_CLOCK);
        if (anim.transCount) {
            TexTrack(anim, false, t, a);
            if (blended) {
                TexTrack(anim, false, tb, b);
                for (int c = 0; c < 3; ++c)
                    a[c] = (1 - w) * a[c] + w * b[c];
            }
            tr.x += a[0];
            tr.y += a[1];
            tr.z += a[2];
        }
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &tr);
        if (anim.scaleCount) {
            TexTrack(anim, true, t, a);
            if (blended) {
                TexTrack(anim, true, tb, b);
                for (int c = 0; c < 3; ++c)
                    a[c] = (1 - w) * a[c] + w * b[c];
            }
            const MathVec3 s = {a[0], a[1], a[2]};
            GrTransformScale(GR_TRANSFORM_TEXTURE, &s);
        }
        // Appended last, so it acts first on a coordinate: the texture's middle moves to the
        // origin and the scale above works about it.
        const MathVec3 centre = {-0.5f, -0.5f, 0};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &centre);
        if (flags & TEX_ANIM_CENTRE_FLIP) {
            // The step back cancels the centring, leaving coordinates halved with v negated: (1,
            // 1) becomes (0.5, -0.5) before the animated scale and offset apply.
            const MathVec3 back = {0.5f, 0.5f, 0}, flip = {0.5f, -0.5f, 1};
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &back);
            GrTransformScale(GR_TRANSFORM_TEXTURE, &flip);
        }
        GrModelStoreTextureTransform(m->m_grModel, j);
    }
}

// A skeleton a sequence can be posed from: present, with at least the
// model's bones.
bool Posable(const ModelSkeleton* seqSkel, const ModelSkeleton* own) {
    // ModelPose indexes this skeleton's bones with the model's own bone numbers, so a shorter
    // array would be read past its end. Surplus bones are ignored.
    return seqSkel && seqSkel->m_bones && seqSkel->m_boneCount >= own->m_boneCount;
}

} // namespace

// ---- key tracks ----

unsigned MdlKeyFind(const int32_t* times, unsigned n, int32_t t, float* fraction) {
    *fraction = 0;
    // With no keys the first test already returns, so times is not read. Times at or before the
    // first key hold that key.
    if (n < 2 || t <= times[0])
        return 0;
    // Past the end the last pair is returned with fraction 1 rather than the last key itself, so
    // callers can read entry lo + 1 without a check.
    if (t >= times[n - 1]) {
        *fraction = 1;
        return n - 2;
    }
    // The largest lo with times[lo] <= t; lo <= n - 2 here.
    unsigned lo = 0, hi = n - 1;
    // Keeps times[lo] <= t < times[hi]. For times 0, 10, 20, 40 and t = 25, lo moves to 1 and then
    // 2, giving fraction 5 / 20 = 0.25. Among keys with equal times the last one is chosen.
    while (hi - lo > 1) {
        unsigned mid = lo + (hi - lo) / 2;
        if (times[mid] <= t)
            lo = mid;
        else
            hi = mid;
    }
    // Widened to 64 bits because the difference of two 32-bit times can overflow.
    int64_t span = (int64_t)times[lo + 1] - times[lo];
    if (span > 0)
        *fraction = (float)((int64_t)t - times[lo]) / (float)span;
    return lo;
}

// Needs at least one key, since values[0] is read even when n is 0; callers test the track's count
// first. A single key is constant and is returned before entry lo + 1 would be touched.
void MdlKeyVec3(const int32_t* times, const float (*values)[3], unsigned n, int32_t t, float out[3]) {
    float f;
    unsigned lo = MdlKeyFind(times, n, t, &f);
    if (n < 2) {
        memcpy(out, values[0], 12);
        return;
    }
    for (int c = 0; c < 3; ++c)
        out[c] = values[lo][c] + f * (values[lo + 1][c] - values[lo][c]);
}

// Same precondition as MdlKeyVec3. A single key is copied as stored, without being normalised.
void MdlKeyQuat(const int32_t* times, const float (*values)[4], unsigned n, int32_t t, float out[4]) {
    float f;
    unsigned lo = MdlKeyFind(times, n, t, &f);
    if (n < 2) {
        memcpy(out, values[0], 16);
        return;
    }
    MdlNlerp(values[lo], values[lo + 1], f, out);
}

void MdlNlerp(const float q0[4], const float q1[4], float x, float out[4]) {
    float dot = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
    // q and -q are the same rotation. Negating the second share when the dot product is negative
    // blends along the shorter arc and keeps nearly opposite quaternions from cancelling out.
    float d = dot < 0 ? -x : x;
    float q[4];
    for (int c = 0; c < 4; ++c)
        q[c] = (1 - x) * q0[c] + d * q1[c];
    float m = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // Written as a negated comparison so that NaN also ends here.
    if (!(m > 0)) {
        // Zero quaternions (broken keys) have no direction: no rotation.
        memcpy(out, IDENTITY_QUAT, 16);
        return;
    }
    float scale;
    if (m > 1.1f || m < 0.9f) {
        scale = 1.0f / sqrtf(m);
    } else {
        // Two Newton steps for 1 / sqrt(m) starting from 1, folded into one expression. They are
        // accurate only near 1, hence the range test: m = 0.9 gives k = 2.1 and a scale of
        // 1.05407, against the exact 1.05409.
        float k = 3 - m;
        scale = k * (12 - m * k * k) * 0.0625f;
    }
    for (int c = 0; c < 4; ++c)
        out[c] = q[c] * scale;
}

void MdlQuatRows(const float q[4], const float t[3], float rows[3][4]) {
    // Expects a unit quaternion; another length would bring scale into the rows. The signs of the
    // w terms matter: a quarter turn about z, (0, 0, 0.707, 0.707), gives first rows (0, 1, 0) and
    // (-1, 0, 0), the transpose of the common column-vector form. Swapping in that form would turn
    // every bone the other way.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    rows[0][0] = 1 - (2 * y * y + 2 * z * z);
    rows[0][1] = 2 * x * y + 2 * w * z;
    rows[0][2] = 2 * x * z - 2 * w * y;
    rows[0][3] = t[0];
    rows[1][0] = 2 * x * y - 2 * w * z;
    rows[1][1] = 1 - (2 * x * x + 2 * z * z);
    rows[1][2] = 2 * y * z + 2 * w * x;
    rows[1][3] = t[1];
    rows[2][0] = 2 * x * z + 2 * w * y;
    rows[2][1] = 2 * y * z - 2 * w * x;
    rows[2][2] = 1 - (2 * x * x + 2 * y * y);
    rows[2][3] = t[2];
}

// ---- the pose ----

bool ModelPose(CModel* m, float weight, uint32_t clock) {
    // Poses the model from sequence A, blended with B by weight. It returns false when nothing
    // could be posed or the stack ran out; in the latter case matrices stored up to that bone
    // remain.
    const ModelSkeleton* own = m->m_skel;
    const ModelGeometry* geom = m->m_geom;
    if (!own || !geom || !own->m_bones || !m->m_seqA.sequence)
        return false;
    const ModelSkeleton* skelA = ModelSeqSkeleton(m, m->m_seqA.sequence);
    if (!Posable(skelA, own)) {
        LogBadFile(own, "the sequence's skeleton is missing or has too few bones, not posed");
        return false;
    }
    const ModelSkeleton* skelB = nullptr;
    // At weight 0 sequence B is not looked up at all. An unusable B only drops the weight to 0, so
    // the model, including its textures, is posed from A alone.
    if (weight != 0) {
        skelB = ModelSeqSkeleton(m, m->m_seqB.sequence);
        if (!Posable(skelB, own)) {
            LogBadFile(own, "the blended sequence's skeleton is missing or has too few bones, not blended");
            weight = 0;
        }
    }

    PoseState ps;
    ps.model = m;
    ps.own = own;
    ps.startDepth = WorldStack()->m_pushIndex;
    const unsigned slots = WorldSlots(m->m_grModel);
    const bool effectBones = m->m_grEffectModel && (m->m_state & MODEL_STATE_EFFECT_BONES);
    const unsigned effectSlots = effectBones ? WorldSlots(m->m_grEffectModel) : 0;
    const ModelDeformer* deformers = m->m_deformers.Ptr();
    const unsigned deformerCount = m->m_deformers.Count();
    // k numbers the matrix slots and falls behind i at bones without a matrix: if bone 1 of four
    // has none, bones 0, 2 and 3 use slots 0, 1 and 2.
    unsigned cursor = 0, k = 0;
    bool climbClamped = false;

    for (unsigned i = 0; i < own->m_boneCount; ++i) {
        const MdlBone& a = skelA->m_bones[i];
        const uint32_t flags = a.head.flags;

        // 1. Climb.
        unsigned pop = flags & BONE_POP_MASK;
        // Only levels pushed since the start may be climbed. Pop counts 0, 0, 1, 2 give depths 1,
        // 2, 2, 1: a root, its child, that child's sibling, and a second root.
        unsigned levels = WorldStack()->m_pushIndex - ps.startDepth;
        if (pop > levels) {
            pop = levels;
            climbClamped = true;
        }
        // A climb frees at least the level that is pushed again, so only a descent needs a new
        // one.
        if (!HasRoom(pop ? 0 : 1, BONE_MATRICES)) {
            ps.stopped = true;
            break;
        }
        if (!pop)
            GrTransformPush(GR_TRANSFORM_WORLD);
        else if (WorldStack()->m_pushIndex + 1 < GR_TRANSFORM_PUSH_COUNT)
            GrTransformPopPush(GR_TRANSFORM_WORLD, pop);
        else {
            // At the top level the same climb without the transient push.
            GrTransformPop(GR_TRANSFORM_WORLD, pop);
            GrTransformPush(GR_TRANSFORM_WORLD);
        }

        // 2. Local transform.
        while (cursor < deformerCount && deformers[cursor].bone < i)
            ++cursor;
        // The cursor does not go back, so the deformers must be sorted by bone.
        bool deformed = false;
        for (; cursor < deformerCount && deformers[cursor].bone == i; ++cursor) {
            const ModelDeformer& d = deformers[cursor];
            const ModelSkeleton* ds = ModelSeqSkeleton(m, d.sequence);
            // A deformer that cannot be applied is passed over, and if none applies the bone falls
            // back to the normal pose below.
            if (!ds || !ds->m_bones || i >= ds->m_boneCount || !HasRoom(0, BONE_MATRICES))
                continue;
            // A deformer blends its own sequence with A and takes the place of the A/B blend for
            // this bone.
            BlendedTransform(a, m->m_seqA.time, ds->m_bones[i], d.time, d.weight);
            deformed = true;
        }
        if (!deformed) {
            if (weight != 0)
                BlendedTransform(a, m->m_seqA.time, skelB->m_bones[i], m->m_seqB.time, weight);
            else
                SingleTransform(a, m->m_seqA.time);
        }

        // 3. Light.
        if (flags & BONE_LIGHT)
            PoseLight(ps);

        // 4. Attachment points.
        unsigned points = (flags >> BONE_ATTACH_SHIFT) & BONE_ATTACH_MASK;
        // The point index advances even for points that are not posed, keeping later bones matched
        // to their own.
        for (unsigned n = 0; n < points && !ps.stopped; ++n, ++ps.attachIndex)
            if (ps.attachIndex < own->m_attachmentCount && own->m_attachments && m->m_attach)
                PoseAttachment(ps, ps.attachIndex);
        if (ps.stopped)
            break;

        // 5, 6. Into bone space; the skinning matrix.
        Translate(-a.head.pivot[0], -a.head.pivot[1], -a.head.pivot[2]);
        if (!(flags & BONE_NO_MATRIX)) {
            StoreWorld(m->m_grModel, k, slots);
            if (effectBones)
                StoreWorld(m->m_grEffectModel, k, effectSlots);
            ++k;
        }
    }

    // Only the first matching cause is logged, since a cut-short pose would also leave emitters
    // unvisited.
    if (ps.stopped)
        LogBadFile(own, "bones nest deeper than the transform stack, pose cut short");
    else if (climbClamped)
        LogBadFile(own, "a bone climbs above the skeleton's root");
    else if (ps.emitterIndex != geom->m_sClouds.emitterCount)
        LogBadFile(own, "emitters not on the skeleton's attachment points");

    // The stored final count takes back the climb and the emitters' levels;
    // whatever it leaves is taken back too.
    unsigned finalPop = own->m_boneWord & BONE_POP_MASK;
    unsigned levels = WorldStack()->m_pushIndex - ps.startDepth;
    if (finalPop > levels)
        finalPop = levels;
    if (finalPop)
        GrTransformPop(GR_TRANSFORM_WORLD, finalPop);
    if (WorldStack()->m_pushIndex != ps.startDepth && !ps.stopped)
        LogBadFile(own, "pop counts do not balance the transform stack");
    PopTo(ps.startDepth);

    // Texture matrices do not depend on the bone stack, so they are updated even after a cut-short
    // pose.
    PoseTextures(m, weight, clock);
    return !ps.stopped;
}

// ---- events fired by the animation ----

void ModelFireSoundEvents(CModel* m, const MdlSequence* seq, int32_t a, int32_t b) {
    const ModelSkeleton* skel = m->m_skel;
    if ((m->m_state & MODEL_CREATE_NO_SOUNDS) || !skel || !skel->m_soundEventCount || !seq || a >= b)
        return;
    // The events refer to this skeleton's own sequence table by number, so a sequence from another
    // skeleton's table plays nothing.
    if (seq < skel->m_sequences || seq >= skel->m_sequences + skel->m_sequenceCount)
        return;
    uint32_t s = (uint32_t)(seq - skel->m_sequences);
    // The events are kept sorted by sequence, then time; each event of the
    // sequence is looked at, so two at one time both play, in table order.
    for (unsigned i = 0; i < skel->m_soundEventCount; ++i) {
        if (skel->m_soundEventSequences[i] != s)
            continue;
        int32_t t = skel->m_soundEvents[i].time;
        // The range includes a and excludes b, so successive calls for 0-100 and 100-200 play an
        // event at 100 once, in the second call. A range that runs backwards, as after a loop, was
        // rejected above and plays nothing.
        if (t >= a && t < b)
            MdlFxPlayEventSound(m, &skel->m_soundEvents[i]);
    }
}
