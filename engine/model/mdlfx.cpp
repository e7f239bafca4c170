// Animation-driven effects.
//
// The model update (engine/model/mdldraw.cpp) calls each effect at its place
// with the model time it advanced by; the sequences fire the sound events of
// the windows a slot step passed.  Sounds follow their model through the
// placement rows and are dropped once finished; sound variables are passed
// on to every sound of the model when they change.  Clouds gather model time
// and are advanced once per MODEL_CLOUD_STEP_UNITS, with the wind and the
// emit flags of their emitters.  Visibility tracks switch submodels, lights,
// clouds, attachment points and cloths, acting only on changes.
//
// Everything here reads file data: an index out of range, an action of an
// unknown type or a cloth the renderer cannot weigh is skipped with a log
// line, never asserted.  Cloths are pushed by gravity and the wind.
// Submodel colours, material constants, cloth detail levels, lightning, streaks and light animation are not built yet: each logs "not
// built" once and does nothing.
#include "engine/model/mdlfx.h"

#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "engine/sound/sound.h"

#define NOT_BUILT(name) LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, name ": not built")

namespace {

MathVec3 s_wind = {0, 0, 0};

const float UNIT_SECONDS = 0.00001f;

void LogBad(const CModel* m, const char* what, unsigned value) {
    LogMsg(LOG_SEVERITY_WARNING, "Model: '%S': %s (%u), skipped", m->m_skel ? m->m_skel->m_name : L"", what, value);
}

// A point of model space (without the model's scale) in world space.
void SoundWorld(const CModel* m, const ModelSound& s, float out[3]) {
    float rows[3][4];
    MdlPlaceRows(&m->m_position, &m->m_forward, &m->m_up, rows);
    for (int r = 0; r < 3; ++r)
        out[r] = rows[r][0] * s.x + rows[r][1] * s.y + rows[r][2] * s.z + rows[r][3];
}

// Moves the list's sounds; closes and drops finished ones (the last entry
// takes the place, which is looked at again).  True while any plays.
bool UpdateSoundList(const CModel* m, TArray<ModelSound>& list) {
    for (unsigned i = 0; i < list.Count();) {
        float pos[3];
        SoundWorld(m, list[i], pos);
        if (SoundSetPosition(list[i].sound, pos)) {
            ++i;
            continue;
        }
        HandleClose(list[i].sound);
        list[i] = list[list.Count() - 1];
        list.Truncate(list.Count() - 1);
    }
    return list.Count() != 0;
}

unsigned SubmodelCount(const ModelGeometry* g) {
    return g->m_geosetCount + g->m_sClouds.cloudCount + g->m_cloths.count + g->m_lightningCount + g->m_streakCount;
}

void SetSubmodel(CModel* m, unsigned submodel, unsigned on) {
    if (m->m_grModel)
        GrModelSetSubmodelValue(m->m_grModel, submodel, on);
    if (m->m_grEffectModel && (m->m_state & MODEL_STATE_EFFECT_BONES))
        GrModelSetSubmodelValue(m->m_grEffectModel, submodel, on);
}

void RunVisActions(CModel* m, unsigned track, unsigned on) {
    const ModelGeometry* g = m->m_geom;
    if (!g->m_visActions || track >= g->m_visActionCount)
        return;
    const MdlVisActionList& list = g->m_visActions[track];
    for (unsigned k = 0; k < list.count; ++k) {
        const MdlVisAction& a = list.actions[k];
        switch (a.type) {
        case 0:
        case 5:
            if (a.index < SubmodelCount(g))
                SetSubmodel(m, a.index, on);
            else
                LogBad(m, "visibility action names no submodel", a.index);
            break;
        case 1:
            if (a.index < g->m_lightCount && m->m_lights && m->m_lights[a.index]) {
                if (on)
                    GrLightEnable(m->m_lights[a.index]);
                else
                    GrLightDisable(m->m_lights[a.index]);
            } else {
                LogBad(m, "visibility action names no light", a.index);
            }
            break;
        case 2:
            if (a.index < g->m_sClouds.cloudCount && m->m_clouds)
                m->m_clouds[a.index].value = on;
            else
                LogBad(m, "visibility action names no cloud", a.index);
            break;
        case 3:
            if (m->m_skel && a.index < m->m_skel->m_attachmentCount && m->m_attach)
                m->m_attach[a.index].on = on;
            else
                LogBad(m, "visibility action names no attachment point", a.index);
            break;
        case 4:
            if (a.index < g->m_cloths.count)
                SetSubmodel(m, g->m_geosetCount + g->m_sClouds.cloudCount + a.index, on);
            else
                LogBad(m, "visibility action names no cloth", a.index);
            break;
        default:
            LogBad(m, "visibility action of unknown type", a.type);
            break;
        }
    }
}

float StopEmittersOf(CModel* m) {
    float longest = 0.0f;
    const ModelGeometry* g = m->m_geom;
    if (g && m->m_clouds)
        for (unsigned i = 0; i < g->m_sClouds.cloudCount; ++i)
            if (m->m_clouds[i].cloud) {
                float left = GrCloudStopEmitters(m->m_clouds[i].cloud);
                if (left > longest)
                    longest = left;
            }
    if (m->m_attach && m->m_skel)
        for (unsigned a = 0; a < m->m_skel->m_attachmentCount; ++a)
            if (TArray<CModel*>* children = m->m_attach[a].children)
                for (CModel* child : *children) {
                    float left = StopEmittersOf(child);
                    if (left > longest)
                        longest = left;
                }
    return longest;
}

} // namespace

// ---- sounds ----

void ModelSetClothWind(const MathVec3* wind) {
    if (wind)
        s_wind = *wind;
}

void ModelSetSoundVariable(HModel model, uint32_t key, int32_t value) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    unsigned at = 0;
    while (at < m->m_soundVars.Count() && m->m_soundVars[at].key < key)
        ++at;
    if (at < m->m_soundVars.Count() && m->m_soundVars[at].key == key) {
        if (m->m_soundVars[at].value == (uint32_t)value)
            return;
        m->m_soundVars[at].value = (uint32_t)value;
    } else {
        m->m_soundVars.Add(ModelSoundVar{key, (uint32_t)value});
        for (unsigned i = m->m_soundVars.Count() - 1; i > at; --i)
            m->m_soundVars[i] = m->m_soundVars[i - 1];
        m->m_soundVars[at] = ModelSoundVar{key, (uint32_t)value};
    }
    for (ModelSound& s : m->m_eventSounds)
        SoundScriptSet(s.sound, key, value);
    for (ModelSound& s : m->m_emitterSounds)
        SoundScriptSet(s.sound, key, value);
}

void MdlFxPlayEventSound(CModel* m, const MdlSoundEvent* ev) {
    const ModelSkeleton* skel = m->m_skel;
    if (ev->soundIndex >= skel->m_soundFileCount || !skel->m_soundFiles[ev->soundIndex][0]) {
        LogBad(m, "sound event names no sound file", ev->soundIndex);
        return;
    }
    const wchar_t* name = skel->m_soundFiles[ev->soundIndex];
    wchar_t path[PATH_CHARS];
    StrCopy(path, name, PATH_CHARS);
    if (!ExtractArchiveFileId(skel->m_name, nullptr) && !ExtractArchiveFileId(name, nullptr) && PathIsRelative(name)) {
        wchar_t folder[PATH_CHARS];
        PathRemoveFilename(folder, skel->m_name, PATH_CHARS);
        if (folder[0])
            PathAppend(path, folder, name, PATH_CHARS);
    }
    ModelSound entry = {nullptr, (float)ev->x, (float)ev->y, (float)ev->z};
    float pos[3];
    SoundWorld(m, entry, pos);
    unsigned flags = (m->m_state & MODEL_CREATE_ALT_EVENT_SOUNDS) ? MODEL_EVENT_SOUND_FLAGS_ALT : MODEL_EVENT_SOUND_FLAGS;
    entry.sound = SoundPlay3d(path, flags, pos, ev->volume);
    if (!entry.sound)
        return;
    m->m_eventSounds.Add(entry);
    for (const ModelSoundVar& v : m->m_soundVars)
        SoundScriptSet(entry.sound, v.key, (int)v.value);
    m->m_state |= MODEL_STATE_SOUNDS_PLAYING;
}

void MdlFxUpdateSounds(CModel* m) {
    m->m_state &= ~MODEL_STATE_SOUNDS_PLAYING;
    bool playing = UpdateSoundList(m, m->m_eventSounds);
    playing = UpdateSoundList(m, m->m_emitterSounds) || playing;
    if (playing)
        m->m_state |= MODEL_STATE_SOUNDS_PLAYING;
}

// ---- the update's effects ----

void MdlFxSubmodelColors(CModel*) {
    NOT_BUILT("MdlFxSubmodelColors");
}

void MdlFxMaterialConstants(CModel*) {
    NOT_BUILT("MdlFxMaterialConstants");
}

void MdlFxVisibility(CModel* m) {
    const ModelSkeleton* skel = m->m_seqA.sequence ? ModelSeqSkeleton(m, m->m_seqA.sequence) : nullptr;
    if (!skel || !m->m_geom)
        return;
    unsigned count = skel->m_visTrackCount < 32 ? skel->m_visTrackCount : 32;
    int32_t t = m->m_seqA.time;
    for (unsigned i = 0; i < count; ++i) {
        const MdlVisTrack& track = skel->m_visTracks[i];
        uint32_t value = track.head.offValue;
        if (track.head.keyCount) {
            unsigned key = 0;
            while (key + 1 < track.head.keyCount && track.times[key + 1] <= t)
                ++key;
            value = key & 1;
        }
        unsigned gate = track.head.bitIndex;
        bool on = (gate >= 32 || (m->m_visibility & (1u << gate))) && value != track.head.offValue;
        bool was = (m->m_visibility & (1u << i)) != 0;
        if (on == was)
            continue;
        if (on)
            m->m_visibility |= 1u << i;
        else
            m->m_visibility &= ~(1u << i);
        RunVisActions(m, i, on ? 1 : 0);
    }
}

bool MdlFxClouds(CModel* m, int32_t step) {
    const ModelGeometry* g = m->m_geom;
    if (!g || !g->m_sClouds.cloudCount || !m->m_clouds)
        return false;
    m->m_cloudTime += step;
    if (m->m_cloudTime < (int32_t)MODEL_CLOUD_STEP_UNITS)
        return true;
    const MdlParticles& p = g->m_sClouds;
    float elapsed = (float)m->m_cloudTime * UNIT_SECONDS;
    m->m_cloudTime = 0;
    bool active = false;
    TArray<unsigned> enables(16);
    for (unsigned c = 0; c < p.cloudCount; ++c) {
        enables.SetCount(0);
        for (unsigned e = 0; e < p.emitterCount; ++e) {
            const MdlEmitter& em = p.emitters[e];
            if (em.cloudIndex != c)
                continue;
            unsigned point = em.rec.attachment & 0xFF;
            bool pointOn = !m->m_attach || !m->m_skel || point >= m->m_skel->m_attachmentCount || m->m_attach[point].on;
            unsigned emit = (m->m_clouds[c].value && pointOn) ? 1 : 0;
            if (em.indexInCloud >= enables.Count())
                enables.GrowZero(em.indexInCloud + 1 - enables.Count());
            enables[em.indexInCloud] = emit;
            active = active || emit;
        }
        if (m->m_clouds[c].cloud &&
            GrCloudAdvance(m->m_clouds[c].cloud, elapsed, &s_wind.x, enables.Count(), enables.Ptr()))
            active = true;
    }
    return active;
}

bool MdlFxClothForce(float w, const MathVec3* wind, MathVec3* force) {
    if (!(w > 0.0f))
        return false;
    force->x = wind->x / w;
    force->y = wind->y / w;
    force->z = wind->z / w + 980.0f * w;
    return true;
}

void MdlFxCloth(CModel* m, int32_t step, bool) {
    const ModelGeometry* g = m->m_geom;
    if (!g || !g->m_cloths.count || !m->m_iCloths || !g->m_clothForces || !m->m_grModel)
        return;
    float elapsed = (float)step * UNIT_SECONDS;
    for (unsigned i = 0; i < g->m_cloths.count; ++i) {
        const MdlClothForce& c = g->m_clothForces[i];
        MathVec3 force;
        if (c.rigidness < 1 || c.rigidness > 31 || !MdlFxClothForce(c.weight, &s_wind, &force)) {
            LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Model: a cloth of weight %g and rigidness %u skipped",
                        (double)c.weight, c.rigidness);
            continue;
        }
        if (m->m_iCloths[i])
            GrClothAdvance(m->m_iCloths[i], elapsed, c.rigidness, m->m_grModel,
                           g->m_geosetCount + g->m_sClouds.cloudCount + i, &force, c.weight);
    }
}

void MdlFxLightning(CModel*, int32_t) {
    NOT_BUILT("MdlFxLightning");
}

void MdlFxStreaks(CModel*, int32_t) {
    NOT_BUILT("MdlFxStreaks");
}

void MdlFxLightAnims(CModel*) {
    NOT_BUILT("MdlFxLightAnims");
}

float MdlStopEmitters(CModel* model, bool stop) {
    if (stop)
        model->m_state |= MODEL_STATE_EMITTERS_STOPPING;
    return StopEmittersOf(model);
}

float ModelStopEmitters(HModel model, bool stop) {
    CModel* m = ModelResolve(model);
    return m ? MdlStopEmitters(m, stop) : 0.0f;
}
