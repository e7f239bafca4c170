// Weapon streaks: the streak object, its slots of six vertices in one
// dynaset, the per-frame fade and growth along the curve of the streak
// points.
#include "qv/agentview/avstreak.h"

#include <math.h>
#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "qv/agentview/avanim.h"
#include "qv/const/constfx.h"
#include "qv/const/constitemcolor.h"

namespace {

const float STREAK_MAX_DURATION = 60.0f;
const unsigned STREAK_TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION;
const unsigned STREAK_TEX_OP = 7;
const uint32_t STREAK_TEX_FLAGS = 66;
const unsigned STREAK_GR_MODEL_FLAGS = 2;

// One vertex of a slot.
struct StreakVertex {
    float x, y, z;
    uint32_t color;                         // ARGB; the streak writes the alpha byte
    float u, v;
};
static_assert(sizeof(StreakVertex) == STREAK_VERTEX_BYTES, "streak vertex of 24 bytes");

// The class record as the streak reads it.
struct StreakClass {
    uint32_t segments;
    float fadeTime;
    uint32_t fileId;
    int8_t transform[3];
    uint8_t startAlpha;
};

class CViewStreak : public CRefObject {
public:
    ~CViewStreak() override {
        HandleCloseSafe(m_sourceModel);
        HandleCloseSafe(m_dynaset);
        HandleCloseSafe(m_renderModel);
    }

    float m_age = 0.0f;
    StreakClass m_class = {};
    uint8_t m_startAlpha = 0;
    float m_createRate = 0.0f;
    HGrDynaset m_dynaset = nullptr;
    float m_fadeRate = 0.0f;
    float m_fadeTime = 0.0f;
    HGrModel m_renderModel = nullptr;
    MathVec3 m_before[2] = {};              // the emitter pair before the last (A, B)
    MathVec3 m_last[2] = {};                // the last emitter pair
    int m_newestSlot = -1;
    MathVec3 m_boundsMax = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    MathVec3 m_boundsMin = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    unsigned m_slotCount = 0;
    HModel m_sourceModel = nullptr;
    unsigned m_created = 0;
    TLink<CViewStreak> m_link;
};

TList<CViewStreak> s_streaks(LINK_OFFSET(CViewStreak, m_link));
TArray<unsigned> s_freeSlots;

// Class records the tests put in place of the table's (null: the table's).
const ConstStreak* s_classOverride[STREAK_CLASSES];

// The table's four words: the segment count (class 0 lays none), the fade
// time, the texture file, then three signed colour-transform bytes and the
// start alpha from the low byte up.
StreakClass StreakReadClass(unsigned index) {
    const ConstStreak* rec = s_classOverride[index] ? s_classOverride[index] : ConstStreakGet(index);
    StreakClass c = {};
    if (!rec)
        return c;
    c.segments = index == 0 ? 0 : rec->flags;
    c.fadeTime = rec->width;
    c.fileId = rec->fileId;
    c.transform[0] = (int8_t)(rec->data & 0xFF);
    c.transform[1] = (int8_t)(rec->data >> 8 & 0xFF);
    c.transform[2] = (int8_t)(rec->data >> 16 & 0xFF);
    c.startAlpha = (uint8_t)(rec->data >> 24);
    return c;
}

void BoundsExtend(CViewStreak* s, const MathVec3& p) {
    if (p.x == HUGE_VALF)
        AssertFail("position.x != (float)HUGE_VAL", __FILE__, __LINE__);
    s->m_boundsMin.x = fminf(s->m_boundsMin.x, p.x);
    s->m_boundsMin.y = fminf(s->m_boundsMin.y, p.y);
    s->m_boundsMin.z = fminf(s->m_boundsMin.z, p.z);
    s->m_boundsMax.x = fmaxf(s->m_boundsMax.x, p.x);
    s->m_boundsMax.y = fmaxf(s->m_boundsMax.y, p.y);
    s->m_boundsMax.z = fmaxf(s->m_boundsMax.z, p.z);
}

uint8_t AlphaOf(const StreakVertex& v) {
    return (uint8_t)(v.color >> 24);
}

void SetAlpha(StreakVertex* v, uint8_t alpha) {
    v->color = (v->color & 0x00FFFFFFu) | (uint32_t)alpha << 24;
}

StreakVertex MakeVertex(const MathVec3& p, uint8_t alpha, float u, float v) {
    return StreakVertex{p.x, p.y, p.z, 0x00FFFFFFu | (uint32_t)alpha << 24, u, v};
}

// Writes the segment at parameter t (0 < t <= 1) into slot.
void BuildSegment(CViewStreak* s, StreakVertex* vertices, unsigned slot, float t, const MathVec3 current[2]) {
    MathVec3 prevA, prevB;
    uint8_t alphaA, alphaB;
    if (s->m_newestSlot >= 0) {
        const StreakVertex* n = vertices + (unsigned)s->m_newestSlot * STREAK_SLOT_VERTICES;
        prevA = {n[2].x, n[2].y, n[2].z};
        prevB = {n[5].x, n[5].y, n[5].z};
        alphaA = AlphaOf(n[2]);
        alphaB = AlphaOf(n[5]);
    } else {
        prevA = s->m_last[0];
        prevB = s->m_last[1];
        alphaA = alphaB = s->m_startAlpha;
    }
    MathVec3 newA, newB;
    uint8_t newAlphaA, newAlphaB;
    if (t >= 1.0f) {
        newA = current[0];
        newB = current[1];
        newAlphaA = newAlphaB = s->m_startAlpha;
    } else {
        MathVec3Spline3(t, s->m_before[0], s->m_last[0], current[0], &newA);
        MathVec3Spline3(t, s->m_before[1], s->m_last[1], current[1], &newB);
        newAlphaA = (uint8_t)MathRoundToInt(alphaA + t * ((float)s->m_startAlpha - alphaA));
        newAlphaB = (uint8_t)MathRoundToInt(alphaB + t * ((float)s->m_startAlpha - alphaB));
    }
    const float u0 = 0.1f * (float)s->m_created;
    const float u1 = u0 + 0.1f;
    StreakVertex* v = vertices + slot * STREAK_SLOT_VERTICES;
    v[0] = MakeVertex(prevB, alphaB, u0, 0.0f);
    v[1] = MakeVertex(prevA, alphaA, u0, 1.0f);
    v[2] = MakeVertex(newA, newAlphaA, u1, 1.0f);
    v[3] = v[0];
    v[4] = v[2];
    v[5] = MakeVertex(newB, newAlphaB, u1, 0.0f);
    BoundsExtend(s, newA);
    BoundsExtend(s, newB);
}

// One frame of a streak; false when it is to be removed.
bool StreakUpdate(CViewStreak* s, float dt) {
    bool keep = false;
    StreakVertex* vertices = nullptr;
    s_freeSlots.Truncate(0);
    if (s->m_slotCount) {
        const unsigned d = MathRoundToUnsigned(dt * s->m_fadeRate);
        vertices = (StreakVertex*)GrDynasetLockVertices(s->m_dynaset, s->m_slotCount * STREAK_SLOT_VERTICES);
        for (unsigned slot = 0; slot < s->m_slotCount; ++slot) {
            StreakVertex* v = vertices + slot * STREAK_SLOT_VERTICES;
            const unsigned distinct[4] = {0, 1, 2, 5};
            for (unsigned i : distinct) {
                const unsigned a = AlphaOf(v[i]);
                SetAlpha(&v[i], (uint8_t)(a > d ? a - d : 0));
            }
            SetAlpha(&v[3], AlphaOf(v[0]));
            SetAlpha(&v[4], AlphaOf(v[2]));
            if (AlphaOf(v[2]) == 0 && AlphaOf(v[5]) == 0) {
                s_freeSlots.Add(slot);
                if (s->m_newestSlot == (int)slot)
                    s->m_newestSlot = -1;
            } else {
                keep = true;
            }
        }
    }
    if (s->m_created == 0)
        keep = true;
    s->m_age += dt;
    const float wanted = fminf(s->m_age * s->m_createRate, (float)s->m_class.segments);
    const unsigned target = wanted > 0.0f ? (unsigned)wanted : 0;
    if (s->m_created < target) {
        MathVec3 current[2];
        // A model that no longer yields two points ends the streak like an
        // unplaced one.
        if (!AvUtilGetActionPoints(s->m_sourceModel, STREAK_POINT_KEY, 2, current) || current[1].x == HUGE_VALF) {
            keep = false;
        } else {
            keep = true;
            if (s->m_created == 0) {
                BoundsExtend(s, current[0]);
                BoundsExtend(s, current[1]);
            }
            const unsigned n = target - s->m_created;
            for (unsigned i = 1; i <= n; ++i) {
                const float t = i == n ? 1.0f : (float)i / (float)n;
                unsigned slot;
                if (s_freeSlots.Count()) {
                    slot = s_freeSlots.Pop();
                } else {
                    slot = s->m_slotCount++;
                    if (vertices)
                        GrDynasetUnlockVertices(s->m_dynaset, &s->m_boundsMin, &s->m_boundsMax);
                    vertices = (StreakVertex*)GrDynasetLockVertices(s->m_dynaset,
                                                                    s->m_slotCount * STREAK_SLOT_VERTICES);
                }
                BuildSegment(s, vertices, slot, t, current);
                s->m_newestSlot = (int)slot;
                ++s->m_created;
            }
            s->m_before[0] = s->m_last[0];
            s->m_before[1] = s->m_last[1];
            s->m_last[0] = current[0];
            s->m_last[1] = current[1];
        }
    }
    if (vertices)
        GrDynasetUnlockVertices(s->m_dynaset, &s->m_boundsMin, &s->m_boundsMax);
    return keep;
}

HGrTexture StreakTexture(const StreakClass& c) {
    const bool adjust = c.transform[0] || c.transform[1] || c.transform[2];
    HGrTexture texture = nullptr;
    if (c.fileId) {
        wchar_t path[4];
        ArchiveFileIdToPath(c.fileId, path);
        texture = GrTextureCreateFromFile(path, STREAK_TEXTURE_FLAGS);
    } else {
        // The solid texture is made modifiable only when its colours change.
        const uint32_t color = STREAK_SOLID_COLOR;
        texture = GrTextureCreateSolidEx(&color, adjust ? STREAK_TEXTURE_FLAGS : 0u);
    }
    if (texture && adjust) {
        float t[3];
        ConstColorUnpackTransform((uint8_t)c.transform[0], (uint8_t)c.transform[1], (uint8_t)c.transform[2], t);
        GrTextureAdjustColors(texture, 0.0f, 1.0f, t[0], t[1], t[2]);
    }
    return texture;
}

CViewStreak* StreakOf(HStreak streak) {
    return static_cast<CViewStreak*>(HandleGetObject(streak, 0));
}

void StreakFill(const CViewStreak* s, AvStreakInfo* info) {
    info->age = s->m_age;
    info->createRate = s->m_createRate;
    info->fadeRate = s->m_fadeRate;
    info->created = s->m_created;
    info->newestSlot = s->m_newestSlot;
    info->slotCount = s->m_slotCount;
    info->startAlpha = s->m_startAlpha;
    info->dynaset = s->m_dynaset;
}

}  // namespace

HStreak AvStreakCreate(unsigned streakClass, HModel model, float duration, unsigned flags) {
    // The class comes from skill records and the duration from the
    // server's attack interval: neither may end the program.
    if (streakClass >= STREAK_CLASSES || !(duration < STREAK_MAX_DURATION)) {
        LogMsg(LOG_SEVERITY_WARNING, "AvStreakCreate(%u, %g): class or duration out of range", streakClass,
               (double)duration);
        return nullptr;
    }
    const StreakClass c = StreakReadClass(streakClass);
    if (!c.segments) {
        LogMsg(LOG_SEVERITY_WARNING, "AvStreakCreate(%u, %g): the class lays no segments", streakClass,
               (double)duration);
        return nullptr;
    }
    if (!model || !(duration > 0.0f))
        return nullptr;
    MathVec3 points[2];
    if (!AvUtilGetActionPoints(model, STREAK_POINT_KEY, 2, points) || points[1].x == HUGE_VALF)
        return nullptr;

    CViewStreak* s = new CViewStreak();
    s->m_class = c;
    s->m_startAlpha = c.startAlpha;
    s->m_createRate = (float)c.segments / duration;
    s->m_fadeTime = c.fadeTime;
    s->m_fadeRate = c.fadeTime > 0.0f ? (float)c.startAlpha / c.fadeTime : 255.0f * 1000.0f;
    for (unsigned i = 0; i < 2; ++i)
        s->m_before[i] = s->m_last[i] = points[i];
    s->m_dynaset = GrDynasetCreate(STREAK_VERTEX_FVF, 0);
    HGrTexture texture = StreakTexture(c);
    const unsigned op = STREAK_TEX_OP;
    const uint32_t texFlags = STREAK_TEX_FLAGS;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &texFlags, nullptr, nullptr, STREAK_MATERIAL_FLAGS, GR_SORT_TRANSLUCENT);
    HandleCloseSafe(texture);
    const void* geometry = s->m_dynaset;
    s->m_renderModel = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    HandleCloseSafe(material);
    if (s->m_renderModel) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(s->m_renderModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        GrModelSetFlags(s->m_renderModel, STREAK_GR_MODEL_FLAGS);
    }
    s->m_sourceModel = (HModel)HandleDuplicate(model);

    s->AddRef();
    s_streaks.Link(s);
    if (flags & STREAK_NO_HANDLE)
        return nullptr;
    return (HStreak)HandleCreate(s, "HStreak", 0);
}

bool AvStreakCollect(float elapsed, TArray<HGrModel>* list) {
    const unsigned first = list->Count();
    for (CViewStreak* s = s_streaks.Head(); s;) {
        CViewStreak* next = s_streaks.Next(s);
        if (!StreakUpdate(s, elapsed)) {
            s->m_link.Unlink();
            s->Release();
        } else if (s->m_renderModel) {
            list->Add(s->m_renderModel);
        }
        s = next;
    }
    const unsigned added = list->Count() - first;
    if (added)
        GrModelBindTransforms(added, list->Ptr() + first);
    return added != 0;
}

void AvStreakShutdown() {
    while (CViewStreak* s = s_streaks.Head()) {
        s->m_link.Unlink();
        s->Release();
    }
    s_freeSlots.Clear();
}

void AvStreakSetClassRecord(unsigned streakClass, const ConstStreak* record) {
    if (streakClass < STREAK_CLASSES)
        s_classOverride[streakClass] = record;
}

unsigned AvStreakCount() {
    return s_streaks.Count();
}

bool AvStreakGetInfo(HStreak streak, AvStreakInfo* info) {
    const CViewStreak* s = StreakOf(streak);
    if (!s)
        return false;
    StreakFill(s, info);
    return true;
}

bool AvStreakGetLiveInfo(unsigned index, AvStreakInfo* info) {
    for (const CViewStreak* s = s_streaks.Head(); s; s = s_streaks.Next(s), --index)
        if (!index) {
            StreakFill(s, info);
            return true;
        }
    return false;
}
