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
// line, never asserted.  Cloths are pushed by gravity and the wind and
// switch to their reduced mesh while the model is far.  Submodel colours
// follow the colour tracks their materials name (or the model's fixed
// colour), binary materials' animated constants follow their tracks, and
// lightning sources and targets, streak emitters and lights follow the
// attachment points and light animations.
#include "engine/model/mdlfx.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grstreak.h"
#include "engine/gr/grtrans.h"
#include "engine/model/intern.h"
#include "engine/model/mdlanim.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "engine/sound/sound.h"

namespace {

// Carries a model's sounds, visibility, particles, cloths, lightnings, streaks, lights and colours
// forward by one update. The MdlFx functions read the geometry and skeleton records of a CModel
// and push the results to renderer and sound handles, and the update effects return early when the
// records they need are absent. Submodels share one numbering of geosets, clouds, cloths,
// lightnings and streaks, so a number inside a group is offset by the counts before it.
// MdlFxVisibility sets the cloud and attachment switches that MdlFxClouds and MdlFxLightning read,
// so their order decides when a switch shows. The wind below is shared by all models.
MathVec3 s_wind = {0, 0, 0};

const float UNIT_SECONDS = 0.00001f;

// Writes a line on every call, so it belongs to one-off events such as a sound firing or a switch
// changing; checks that would repeat each frame use the macro below.
void LogBad(const CModel* m, const char* what, unsigned value) {
    LogMsg(LOG_SEVERITY_WARNING, "Model: '%S': %s (%u), skipped", m->m_skel ? m->m_skel->m_name : L"", what, value);
}

// The same for what the update meets every frame: logged once per place.
#define LOG_BAD_ONCE(m, what, value)                                                                          \
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Model: '%S': %s (%u), skipped",                     \
                (m)->m_skel ? (m)->m_skel->m_name : L"", what, (unsigned)(value))

// A point of model space (without the model's scale) in world space.
void SoundWorld(const CModel* m, const ModelSound& s, float out[3]) {
    float rows[3][4];
    MdlPlaceRows(&m->m_position, &m->m_forward, &m->m_up, rows);
    // The three left columns turn the offset with the model and the fourth adds its position.
    for (int r = 0; r < 3; ++r)
        out[r] = rows[r][0] * s.x + rows[r][1] * s.y + rows[r][2] * s.z + rows[r][3];
}

// Moves the list's sounds; closes and drops finished ones (the last entry
// takes the place, which is looked at again).  True while any plays.
bool UpdateSoundList(const CModel* m, TArray<ModelSound>& list) {
    for (unsigned i = 0; i < list.Count();) {
        float pos[3];
        SoundWorld(m, list[i], pos);
        // A false return is taken to mean that the sound has finished.
        if (SoundSetPosition(list[i].sound, pos)) {
            ++i;
            continue;
        }
        // The handle has to be closed before the next line overwrites the entry that holds it.
        // When the finished entry is itself the last, the copy changes nothing and the truncation
        // removes it.
        HandleClose(list[i].sound);
        list[i] = list[list.Count() - 1];
        list.Truncate(list.Count() - 1);
    }
    return list.Count() != 0;
}

// ---- submodels, materials and tracks ----

// A model in texture mode 2 shows complexity colours, which no animated
// colour or blended set replaces.
const uint32_t MODEL_STATE_TEXTURE_MODE_COLORS = 0x1000;
const uint32_t MTL_FLAG2_NO_COLOR_TRACK = 0x1;   // clouds and lightnings keep their own colours
const uint32_t MTL_FLAG2_SEQUENCE_TIME = 0x4;    // the track runs on the main sequence, not the clock
const uint32_t CONST_KIND_SEQUENCE_TIME = 0x1;
const uint32_t FX_CONST_KIND_FLOAT = 0x2;
const uint32_t FX_CONST_KIND_COLOR = 0x4;
const uint32_t LIGHTNING_FLAG_TARGET_HEIGHT = 0x1;  // targets take the height of the model's target point
const uint32_t LIGHTNING_FLAG_MODEL_POINTS = 0x2;   // sources and targets at the model's lightning points
const uint32_t STREAK_FLAG_SEQUENCE_TIME = 0x8;

// Tags in the order of the submodel numbering. Streaks come after the lightnings but have no tag,
// because SubmodelMaterial does not look them up.
enum : unsigned { SUBMODEL_GEOSET, SUBMODEL_CLOUD, SUBMODEL_CLOTH, SUBMODEL_LIGHTNING };

// The group and material number of one of the first four groups of
// submodels (geosets, clouds, cloths, lightnings).
bool SubmodelMaterial(const ModelGeometry* g, unsigned s, unsigned* group, unsigned* mtl) {
    // Each failed test takes its group's count off s, leaving a number inside the next group. With
    // 3 geosets, 2 clouds and 1 cloth, submodel 4 is cloud 1, 5 is cloth 0 and 6 is lightning 0.
    if (s < g->m_geosetCount) {
        *group = SUBMODEL_GEOSET;
        *mtl = g->m_geosets[s].head.mtlIndex;
        return true;
    }
    s -= g->m_geosetCount;
    if (s < g->m_sClouds.cloudCount) {
        *group = SUBMODEL_CLOUD;
        *mtl = g->m_sClouds.clouds[s].mtlIndex;
        return true;
    }
    s -= g->m_sClouds.cloudCount;
    if (s < g->m_cloths.count) {
        *group = SUBMODEL_CLOTH;
        // The group is already stored at this point, so callers may use the outputs only after a
        // true return.
        if (!g->m_clothMtls)
            return false;
        *mtl = g->m_clothMtls[s];
        return true;
    }
    s -= g->m_cloths.count;
    if (s < g->m_lightningCount) {
        *group = SUBMODEL_LIGHTNING;
        *mtl = g->m_lightnings[s].rec.mtlIndex;
        return true;
    }
    return false;
}

// The fields that the colour code needs from either kind of material. A binary material reports
// shader id 0, and valid is false when the number names no material.
struct MtlView {
    bool valid, layered;
    uint8_t pixelShaderId;
    uint32_t flags2, trackIndex;
};

// Material numbers run through the layered materials first and then the binary ones: with 4
// layered materials, number 5 is binary material 1. The subtraction cannot wrap, since that branch
// is reached only when n is at least the layered count.
MtlView MaterialOf(const ModelGeometry* g, unsigned n) {
    MtlView v = {false, false, 0, 0, 0};
    if (n < g->m_layeredMtls.mtlCount) {
        const MdlLayeredMtl& l = g->m_layeredMtls.mtls[n];
        v = {true, true, l.pixelShaderId, l.flags2, l.trackIndex};
    } else if (n - g->m_layeredMtls.mtlCount < g->m_binaryMtls.mtlCount) {
        const MdlBinaryMtl& b = g->m_binaryMtls.mtls[n - g->m_layeredMtls.mtlCount];
        v = {true, false, 0, b.flags2, b.trackIndex};
    }
    return v;
}

// The time of a track that runs on the model clock: the clock modulo the
// track's length (0 for a track of no length).
int32_t ClockTime(const MdlTrack& t) {
    if (t.keyCount < 2)
        return 0;
    // Taken in 64 bits so that the difference of two 32-bit times cannot overflow.
    int64_t length = (int64_t)t.times[t.keyCount - 1] - t.times[0];
    if (length <= 0)
        return 0;
    // The result lies from 0 up to but not including the length: a track of length 5000 at clock
    // 12000 is read at 2000.
    return (int32_t)((uint64_t)ModelGetClock() % (uint64_t)length);
}

// Bytes of a track of width-byte values interpolated at time.
void TrackBytes(const MdlTrack& t, unsigned width, int32_t time, float* out) {
    float f;
    // The track must have at least one key, which callers check first. MdlKeyFind gives the lower
    // key and the fraction towards the next.
    unsigned lo = MdlKeyFind(t.times, t.keyCount, time, &f);
    const uint8_t* a = t.values + (size_t)width * lo;
    // A single key is blended with itself, so nothing is read past the end of the values.
    const uint8_t* b = t.keyCount > 1 ? a + width : a;
    for (unsigned i = 0; i < width; ++i)
        out[i] = a[i] + f * ((float)b[i] - a[i]);
}

// Floats of a track of count-float values interpolated at time.
void TrackFloats(const MdlTrack& t, unsigned count, int32_t time, float* out) {
    float f;
    unsigned lo = MdlKeyFind(t.times, t.keyCount, time, &f);
    // These buffers limit count to four. The values are copied out because they are stored as
    // bytes and need not be aligned for floats.
    float a[4], b[4];
    memcpy(a, t.values + (size_t)4 * count * lo, 4 * count);
    memcpy(b, t.keyCount > 1 ? t.values + (size_t)4 * count * (lo + 1) : t.values + (size_t)4 * count * lo,
           4 * count);
    for (unsigned i = 0; i < count; ++i)
        out[i] = a[i] + f * (b[i] - a[i]);
}

// A colour track (values stored as little-endian ARGB words) at time, its
// alpha scaled by alphaFactor.
uint32_t TrackColor(const MdlTrack& t, int32_t time, float alphaFactor) {
    float v[4];
    TrackBytes(t, 4, time, v);
    // The bytes come as blue, green, red, alpha. Bytes 00 00 FF 80 with a factor of 0.5 give alpha
    // 64 and the colour 0x40FF0000.
    uint32_t alpha = (uint32_t)(alphaFactor * (float)(uint32_t)v[3]);
    return alpha << 24 | (uint32_t)v[2] << 16 | (uint32_t)v[1] << 8 | (uint32_t)v[0];
}

// The value of an animated material constant; its track is one of the
// model's own skeleton's lists, chosen by the kind bits.
void ConstantValue(const CModel* m, const MdlBinaryConst& k, float value[4]) {
    value[0] = value[1] = value[2] = value[3] = 0;
    const ModelSkeleton* skel = m->m_skel;
    const MdlTracks* tracks;
    // The two bits choose among four lists: neither is four-float, one alone is colour or float,
    // and both together are byte tracks. The second switch below must make the same choice, since
    // it decides how the values are decoded.
    switch (k.kind & (FX_CONST_KIND_COLOR | FX_CONST_KIND_FLOAT)) {
    case 0: tracks = &skel->m_vec4Tracks; break;
    case FX_CONST_KIND_COLOR: tracks = &skel->m_colorTracks; break;
    case FX_CONST_KIND_FLOAT: tracks = &skel->m_floatTracks; break;
    default: tracks = &skel->m_byteTracks; break;
    }
    // Track numbers start at 1. For 0 the value stays at the four zeros set above, which the
    // caller still sends to the renderer.
    if (!k.value2)
        return;
    if (k.value2 > tracks->count || !tracks->tracks[k.value2 - 1].keyCount) {
        LOG_BAD_ONCE(m, "material constant names no track", k.value2);
        return;
    }
    const MdlTrack& t = tracks->tracks[k.value2 - 1];
    // Sequence time follows the main sequence, while the clock repeats the track over its own
    // length whatever sequence is playing.
    const int32_t time = (k.kind & CONST_KIND_SEQUENCE_TIME) ? m->m_seqA.time : ClockTime(t);
    switch (k.kind & (FX_CONST_KIND_COLOR | FX_CONST_KIND_FLOAT)) {
    case 0:
        TrackFloats(t, 4, time, value);
        break;
    case FX_CONST_KIND_COLOR: {
        float v[4];
        TrackBytes(t, 4, time, v);
        // Reorders the stored blue, green, red, alpha into red, green, blue, alpha and scales to
        // 0..1: bytes 00 80 FF FF become 1, 0.502, 0, 1.
        value[0] = (float)(uint32_t)v[2] / 255.0f;
        value[1] = (float)(uint32_t)v[1] / 255.0f;
        value[2] = (float)(uint32_t)v[0] / 255.0f;
        value[3] = (float)(uint32_t)v[3] / 255.0f;
        break;
    }
    case FX_CONST_KIND_FLOAT:
        TrackFloats(t, 1, time, value);
        // One float fills all four components, so the shader can read any of them.
        value[1] = value[2] = value[3] = value[0];
        break;
    default: {
        float v;
        TrackBytes(t, 1, time, &v);
        // The byte is cut to a whole number before scaling, so 51 gives 0.2 in all four
        // components.
        value[0] = value[1] = value[2] = value[3] = (float)(uint32_t)v / 255.0f;
        break;
    }
    }
}

// A float key track at t; fallback when it has no keys.
float KeyFloat(const int32_t* times, const float* values, unsigned n, int32_t t, float fallback) {
    if (!n || !times || !values)
        return fallback;
    float f;
    unsigned lo = MdlKeyFind(times, n, t, &f);
    // Values 10 and 20 at a fraction of 0.25 give 12.5. A lone key is returned as it is, because
    // there is no entry at lo + 1.
    return n > 1 ? values[lo] + f * (values[lo + 1] - values[lo]) : values[0];
}

// The world position and switch of attachment point `index`; false when
// the skeleton has no such point.
bool AttachPoint(const CModel* m, uint32_t index, MathVec3* pos, bool* on) {
    // The array is sized by the skeleton's point count, so both must be present before the index
    // means anything. On false the outputs are left unset and callers must not read them.
    if (!m->m_attach || !m->m_skel || index >= m->m_skel->m_attachmentCount)
        return false;
    *pos = m->m_attach[index].position;
    *on = m->m_attach[index].on != 0;
    return true;
}

// Points stay at infinity until the first pose.
bool Finite(const MathVec3& p) {
    return isfinite(p.x) && isfinite(p.y) && isfinite(p.z);
}

// The number of world matrices a renderer model keeps.
unsigned FxWorldSlots(HGrModel model) {
    // Without a renderer model the count is 0, which makes every matrix number in MdlFxStreaks
    // fail its range check.
    GrModel* ptr = model ? IGrModelResolve(model) : nullptr;
    return ptr ? ptr->m_combiner.m_worldToCombined.Count() : 0;
}

unsigned SubmodelCount(const ModelGeometry* g) {
    // Includes the streaks, unlike the totals in the colour and constant loops, so visibility
    // actions can switch them as well.
    return g->m_geosetCount + g->m_sClouds.cloudCount + g->m_cloths.count + g->m_lightningCount + g->m_streakCount;
}

void SetSubmodel(CModel* m, unsigned submodel, unsigned on) {
    if (m->m_grModel)
        GrModelSetSubmodelValue(m->m_grModel, submodel, on);
    // The effect model mirrors the switch only while its state bit is set.
    if (m->m_grEffectModel && (m->m_state & MODEL_STATE_EFFECT_BONES))
        GrModelSetSubmodelValue(m->m_grEffectModel, submodel, on);
}

void RunVisActions(CModel* m, unsigned track, unsigned on) {
    const ModelGeometry* g = m->m_geom;
    // The track number comes from the playing sequence's skeleton, which may have more tracks than
    // this geometry has action lists; such tracks are passed over without a log line.
    if (!g->m_visActions || track >= g->m_visActionCount)
        return;
    const MdlVisActionList& list = g->m_visActions[track];
    for (unsigned k = 0; k < list.count; ++k) {
        const MdlVisAction& a = list.actions[k];
        switch (a.type) {
        // Both types carry a number in the whole submodel numbering, so it is used without an
        // offset.
        case 0:
        case 5:
            if (a.index < SubmodelCount(g))
                SetSubmodel(m, a.index, on);
            else
                LogBad(m, "visibility action names no submodel", a.index);
            break;
        case 1:
            // A light that is listed in the file but has no handle is logged in the same way as an
            // index out of range.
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
            // Only the switch is stored here; MdlFxClouds turns it into emit flags when it next
            // advances the clouds.
            if (a.index < g->m_sClouds.cloudCount && m->m_clouds)
                m->m_clouds[a.index].value = on;
            else
                LogBad(m, "visibility action names no cloud", a.index);
            break;
        case 3:
            // The switch gates whatever hangs on the point: cloud emitters placed there, and
            // lightning sources and targets.
            if (m->m_skel && a.index < m->m_skel->m_attachmentCount && m->m_attach)
                m->m_attach[a.index].on = on;
            else
                LogBad(m, "visibility action names no attachment point", a.index);
            break;
        case 4:
            // Here the number counts cloths only, so the geosets and clouds are added: with 3
            // geosets and 2 clouds, cloth 1 is submodel 6.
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
                // Keeps the largest value reported, so the result covers the slowest cloud of the
                // model and its attached models.
                float left = GrCloudStopEmitters(m->m_clouds[i].cloud);
                if (left > longest)
                    longest = left;
            }
    if (m->m_attach && m->m_skel)
        for (unsigned a = 0; a < m->m_skel->m_attachmentCount; ++a)
            if (TArray<CModel*>* children = m->m_attach[a].children)
                for (CModel* child : *children) {
                    // Descends through attached models to any depth, which relies on no model
                    // being attached beneath itself.
                    float left = StopEmittersOf(child);
                    if (left > longest)
                        longest = left;
                }
    return longest;
}

} // namespace

// ---- sounds ----

void ModelSetClothWind(const MathVec3* wind) {
    // A null pointer leaves the previous wind in force.
    if (wind)
        s_wind = *wind;
}

MathVec3 ModelGetClothWind() {
    return s_wind;
}

void ModelSetSoundVariable(HModel model, uint32_t key, int32_t value) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    // The list is kept sorted by key, so the scan stops either at the key or at the place where it
    // belongs.
    unsigned at = 0;
    while (at < m->m_soundVars.Count() && m->m_soundVars[at].key < key)
        ++at;
    if (at < m->m_soundVars.Count() && m->m_soundVars[at].key == key) {
        // An unchanged value returns here and spares every playing sound the call.
        if (m->m_soundVars[at].value == (uint32_t)value)
            return;
        m->m_soundVars[at].value = (uint32_t)value;
    } else {
        // The new entry is added at the end only to make room, then the larger keys move up by
        // one. Inserting 4 into {2, 5, 9} stops at place 1, moves 9 and then 5, and leaves {2, 4,
        // 5, 9}.
        m->m_soundVars.Add(ModelSoundVar{key, (uint32_t)value});
        for (unsigned i = m->m_soundVars.Count() - 1; i > at; --i)
            m->m_soundVars[i] = m->m_soundVars[i - 1];
        m->m_soundVars[at] = ModelSoundVar{key, (uint32_t)value};
    }
    // This reaches the sounds already playing; event sounds started later get the stored list in
    // MdlFxPlayEventSound.
    for (ModelSound& s : m->m_eventSounds)
        SoundScriptSet(s.sound, key, value);
    for (ModelSound& s : m->m_emitterSounds)
        SoundScriptSet(s.sound, key, value);
}

void MdlFxPlayEventSound(CModel* m, const MdlSoundEvent* ev) {
    const ModelSkeleton* skel = m->m_skel;
    // An empty name is refused like an index out of range. The model must have a skeleton, since
    // it is read without a test.
    if (ev->soundIndex >= skel->m_soundFileCount || !skel->m_soundFiles[ev->soundIndex][0]) {
        LogBad(m, "sound event names no sound file", ev->soundIndex);
        return;
    }
    const wchar_t* name = skel->m_soundFiles[ev->soundIndex];
    wchar_t path[PATH_CHARS];
    StrCopy(path, name, PATH_CHARS);
    // The model's folder is put in front only when the sound name is relative and neither it nor
    // the skeleton's name is an archive file id. Otherwise, or when the folder is empty, the name
    // is used as it stands.
    if (!ExtractArchiveFileId(skel->m_name, nullptr) && !ExtractArchiveFileId(name, nullptr) && PathIsRelative(name)) {
        wchar_t folder[PATH_CHARS];
        PathRemoveFilename(folder, skel->m_name, PATH_CHARS);
        if (folder[0])
            PathAppend(path, folder, name, PATH_CHARS);
    }
    // The offset is stored in model space, not as the world position, so that MdlFxUpdateSounds
    // can place the sound afresh as the model moves.
    ModelSound entry = {nullptr, (float)ev->x, (float)ev->y, (float)ev->z};
    float pos[3];
    SoundWorld(m, entry, pos);
    unsigned flags = (m->m_state & MODEL_CREATE_ALT_EVENT_SOUNDS) ? MODEL_EVENT_SOUND_FLAGS_ALT : MODEL_EVENT_SOUND_FLAGS;
    entry.sound = SoundPlay3d(path, flags, pos, ev->volume);
    // A sound that did not start is never listed, so the event list gains no null handles.
    if (!entry.sound)
        return;
    m->m_eventSounds.Add(entry);
    // Variables set before this sound existed are replayed to it, which puts it level with the
    // sounds already running.
    for (const ModelSoundVar& v : m->m_soundVars)
        SoundScriptSet(entry.sound, v.key, (int)v.value);
    m->m_state |= MODEL_STATE_SOUNDS_PLAYING;
}

void MdlFxUpdateSounds(CModel* m) {
    // Cleared first and set again only if something still plays, so the bit goes out when the last
    // sound ends.
    m->m_state &= ~MODEL_STATE_SOUNDS_PLAYING;
    bool playing = UpdateSoundList(m, m->m_eventSounds);
    // The call stands to the left of || on purpose: the other way round, a playing event sound
    // would keep the emitter sounds from being moved.
    playing = UpdateSoundList(m, m->m_emitterSounds) || playing;
    if (playing)
        m->m_state |= MODEL_STATE_SOUNDS_PLAYING;
}

// ---- the update's effects ----

void MdlFxSubmodelColors(CModel* m) {
    if (!(m->m_state & (MODEL_STATE_COLORS_DIRTY | MODEL_STATE_COLOR_TRACKS)))
        return;
    // Read before the bit is cleared, because the loop needs it to decide whether submodels
    // without a track are coloured this time.
    const bool dirty = (m->m_state & MODEL_STATE_COLORS_DIRTY) != 0;
    m->m_state &= ~MODEL_STATE_COLORS_DIRTY;
    const ModelGeometry* g = m->m_geom;
    if ((m->m_state & MODEL_STATE_TEXTURE_MODE_COLORS) || !g || !m->m_grModel)
        return;
    const float f = (float)(m->m_alpha & 0xFF) / 255.0f;
    // Colour tracks come from the skeleton that owns the playing sequence, which may be a lineage
    // file; the model's own skeleton stands in when there is none.
    const ModelSkeleton* lineage = m->m_seqA.sequence ? ModelSeqSkeleton(m, m->m_seqA.sequence) : nullptr;
    if (!lineage)
        lineage = m->m_skel;
    // Packs alpha, red, green, blue from the top byte down, expecting components in 0..1. Alpha
    // 255 with (1, 0.5, 0) gives 0xFFFF7F00.
    const uint32_t fixed = (m->m_alpha & 0xFF) << 24 | (uint32_t)(m->m_color[0] * 255.0f) << 16 |
                           (uint32_t)(m->m_color[1] * 255.0f) << 8 | (uint32_t)(m->m_color[2] * 255.0f);
    const unsigned total = g->m_geosetCount + g->m_sClouds.cloudCount + g->m_cloths.count + g->m_lightningCount;
    for (unsigned s = 0; s < total; ++s) {
        unsigned group, n;
        if (!SubmodelMaterial(g, s, &group, &n))
            continue;
        const MtlView mtl = MaterialOf(g, n);
        if (!mtl.valid) {
            LOG_BAD_ONCE(m, "submodel names no material", n);
            continue;
        }
        uint32_t track = 0;
        if (group == SUBMODEL_GEOSET || group == SUBMODEL_CLOTH) {
            // On geosets and cloths, a layered material with a pixel shader ignores its colour
            // track and is treated like one without a track.
            if (!(mtl.layered && mtl.pixelShaderId))
                track = mtl.trackIndex;
        } else if (!(mtl.flags2 & MTL_FLAG2_NO_COLOR_TRACK)) {
            track = mtl.trackIndex;
        }
        uint32_t colour;
        if (track) {
            const MdlTracks& tracks = lineage ? lineage->m_colorTracks : MdlTracks{};
            // A skeleton without any colour tracks is an ordinary case: the submodel turns white
            // at the model's alpha and nothing is logged. A bad number in a list that has tracks
            // is logged, and the submodel keeps its last colour.
            if (!tracks.count) {
                colour = (uint32_t)(f * 255.0f) << 24 | 0xFFFFFF;
            } else if (track > tracks.count || !tracks.tracks[track - 1].keyCount) {
                LOG_BAD_ONCE(m, "material names no colour track", track);
                continue;
            } else {
                const MdlTrack& t = tracks.tracks[track - 1];
                int32_t time = (mtl.flags2 & MTL_FLAG2_SEQUENCE_TIME) ? m->m_seqA.time : ClockTime(t);
                colour = TrackColor(t, time, f);
            }
        } else if (dirty) {
            colour = fixed;
        } else {
            continue;
        }
        GrModelSetSubmodelColor(m->m_grModel, s, &colour);
    }
}

void MdlFxMaterialConstants(CModel* m) {
    const ModelGeometry* g = m->m_geom;
    if (!(m->m_state & MODEL_STATE_BINARY_MATERIALS) || !g || !m->m_grModel || !m->m_skel)
        return;
    const MdlBinaryMtls& b = g->m_binaryMtls;
    if (!b.constCount)
        return;
    const bool blended = !(m->m_state & MODEL_STATE_TEXTURE_MODE_COLORS) && (m->m_alpha & 0xFF) < 255;
    // A model with alpha under 255 uses the blended set when it has one and the ordinary set
    // otherwise. The constant lists must come from the same set, as they are indexed by its
    // material numbers.
    const MdlMtls* set = blended && m->m_mtlsBlended ? m->m_mtlsBlended : m->m_mtls;
    if (!set || !set->constStart || !set->constEnd)
        return;
    const unsigned total = g->m_geosetCount + g->m_sClouds.cloudCount + g->m_cloths.count + g->m_lightningCount;
    for (unsigned s = 0; s < total; ++s) {
        unsigned group, n;
        if (!SubmodelMaterial(g, s, &group, &n) || n >= set->mtlCount)
            continue;
        // Each material owns the half-open slice from start to end of one shared index list: start
        // 2 and end 5 visit entries 2, 3 and 4. The second bound stops a slice that runs past the
        // list.
        for (uint32_t i = set->constStart[n]; i < set->constEnd[n] && i < set->constIndices.Count(); ++i) {
            uint32_t k = set->constIndices[i];
            if (k >= b.constCount)
                continue;
            float value[4];
            ConstantValue(m, b.consts[k], value);
            GrModelSetSubmodelConstant(m->m_grModel, s, b.consts[k].constIndex, value);
        }
    }
}

void MdlFxVisibility(CModel* m) {
    const ModelSkeleton* skel = m->m_seqA.sequence ? ModelSeqSkeleton(m, m->m_seqA.sequence) : nullptr;
    if (!skel || !m->m_geom)
        return;
    // The state of every track is one bit of the 32-bit m_visibility, so tracks from 32 on are not
    // run.
    unsigned count = skel->m_visTrackCount < 32 ? skel->m_visTrackCount : 32;
    int32_t t = m->m_seqA.time;
    for (unsigned i = 0; i < count; ++i) {
        const MdlVisTrack& track = skel->m_visTracks[i];
        uint32_t value = track.head.offValue;
        if (track.head.keyCount) {
            unsigned key = 0;
            // Stops at the last key whose time is not after t; a time before the second key stays
            // on key 0.
            while (key + 1 < track.head.keyCount && track.times[key + 1] <= t)
                ++key;
            // Keys carry no values of their own: even keys mean 0 and odd keys 1. With times 0,
            // 100 and 250, time 120 is on key 1 and gives 1, while time 300 is on key 2 and gives
            // 0.
            value = key & 1;
        }
        unsigned gate = track.head.bitIndex;
        // A gate below 32 names another track that must be on as well; 32 or more means no gate.
        // Tracks run in rising order, so a lower-numbered gate already has this update's state and
        // a higher one still has the last. A track without keys holds its off value and so stays
        // off.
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
    // Until enough time has gathered nothing is examined, and the clouds are reported as active.
    if (m->m_cloudTime < (int32_t)MODEL_CLOUD_STEP_UNITS)
        return true;
    const MdlParticles& p = g->m_sClouds;
    // All the gathered time is passed on at once, so a long step is not split and no remainder is
    // carried over.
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
            // An emitter whose attachment point cannot be found counts as switched on, so only an
            // existing point can hold it back.
            bool pointOn = !m->m_attach || !m->m_skel || point >= m->m_skel->m_attachmentCount || m->m_attach[point].on;
            unsigned emit = (m->m_clouds[c].value && pointOn) ? 1 : 0;
            // The flags are indexed by the emitter's number in its cloud, whatever order the file
            // lists them in; growing with zeros leaves skipped numbers off.
            if (em.indexInCloud >= enables.Count())
                enables.GrowZero(em.indexInCloud + 1 - enables.Count());
            enables[em.indexInCloud] = emit;
            active = active || emit;
        }
        // Advanced even with every flag at 0, and a true return keeps the clouds active after
        // their emitters have stopped.
        if (m->m_clouds[c].cloud &&
            GrCloudAdvance(m->m_clouds[c].cloud, elapsed, &s_wind.x, enables.Count(), enables.Ptr()))
            active = true;
    }
    return active;
}

bool MdlFxClothForce(float w, const MathVec3* wind, MathVec3* force) {
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // weights, before the divisions.
    if (!(w > 0.0f))
        return false;
    force->x = wind->x / w;
    force->y = wind->y / w;
    // The wind is divided by the weight while the constant part grows with it: weight 2 and wind
    // (10, 0, 0) give (5, 0, 1960).
    force->z = wind->z / w + 980.0f * w;
    return true;
}

void MdlFxCloth(CModel* m, int32_t step, bool detailSelected) {
    const ModelGeometry* g = m->m_geom;
    if (!g || !g->m_cloths.count || !m->m_iCloths)
        return;
    // Distant models (detail levels 2 and 4) switch their cloths to the
    // reduced mesh; only draws that select a detail level move it.
    if (detailSelected) {
        unsigned level = m->m_state2 & MODEL_STATE2_LEVEL_MASK;
        bool distant = level == 2 || level == 4;
        // Compared with the remembered bit, so the meshes are switched only when the model crosses
        // between near and far.
        if (distant != ((m->m_state2 & MODEL_STATE2_CLOTH_FAR) != 0)) {
            for (unsigned i = 0; i < g->m_cloths.count; ++i)
                if (m->m_iCloths[i])
                    GrClothSetLod(m->m_iCloths[i], distant ? 1 : 0);
            if (distant)
                m->m_state2 |= MODEL_STATE2_CLOTH_FAR;
            else
                m->m_state2 &= ~MODEL_STATE2_CLOTH_FAR;
        }
    }
    if (!g->m_clothForces || !m->m_grModel)
        return;
    float elapsed = (float)step * UNIT_SECONDS;
    for (unsigned i = 0; i < g->m_cloths.count; ++i) {
        const MdlClothForce& c = g->m_clothForces[i];
        MathVec3 force;
        // The force is filled only when the last test passes, so it must not be used on the
        // skipping path.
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

void MdlFxLightning(CModel* m, int32_t step) {
    const ModelGeometry* g = m->m_geom;
    if (!g || !g->m_lightningCount || !m->m_lightnings)
        return;
    const float elapsed = (float)step * UNIT_SECONDS;
    for (unsigned i = 0; i < g->m_lightningCount; ++i) {
        HGrLightning l = m->m_lightnings[i];
        GrLightning* gl = l ? IGrLightningResolve(l) : nullptr;
        if (!gl) {
            LOG_BAD_ONCE(m, "lightning was not built", i);
            continue;
        }
        const MdlLightning& rec = g->m_lightnings[i];
        // Bit k of each mask tells GrLightningAdvance that source or target k is switched on.
        unsigned sources = 0, targets = 0;
        // The count in the file is held to what the renderer object has, and the test inside also
        // stops at the end of the shared source table.
        for (unsigned k = 0; k < rec.rec.sourceCount && k < gl->m_sources.Count(); ++k) {
            if (rec.firstSource + k >= g->m_lightningSourceCount)
                break;
            const MdlLightningSource& src = g->m_lightningSources[rec.firstSource + k];
            MathVec3 pos;
            bool on;
            if (!AttachPoint(m, src.word0, &pos, &on)) {
                LOG_BAD_ONCE(m, "lightning source names no attachment point", src.word0);
                continue;
            }
            // This replaces the position only; the attachment point must still exist, and its
            // switch still decides the bit.
            if (rec.rec.flags & LIGHTNING_FLAG_MODEL_POINTS) {
                pos = m->m_lightningPoints[0];
                GrTransformPoints(GR_TRANSFORM_WORLD, 1, 1, &pos);
            }
            // Skipping here leaves the bit clear as well, so a source without a usable position is
            // not switched on.
            if (!Finite(pos))
                continue;
            // The mask has 32 bits, and a larger shift would be undefined; later sources still get
            // their position.
            if (on && k < 32)
                sources |= 1u << k;
            GrLightningSetSource(l, k, src.kind <= 2 ? src.kind : 0, src.value8, src.range, &pos, src.value20);
        }
        for (unsigned k = 0; k < rec.rec.endCount && k < gl->m_targets.Count(); ++k) {
            if (rec.firstEnd + k >= g->m_lightningEndCount)
                break;
            const MdlLightningEnd& end = g->m_lightningEnds[rec.firstEnd + k];
            MathVec3 pos;
            bool on;
            if (!AttachPoint(m, end.word0, &pos, &on)) {
                LOG_BAD_ONCE(m, "lightning target names no attachment point", end.word0);
                continue;
            }
            if (rec.rec.flags & (LIGHTNING_FLAG_MODEL_POINTS | LIGHTNING_FLAG_TARGET_HEIGHT)) {
                MathVec3 target = m->m_lightningPoints[1];
                GrTransformPoints(GR_TRANSFORM_WORLD, 1, 1, &target);
                // One flag takes the whole target point, while the other keeps the attachment
                // point's x and y and borrows only the height. The first wins when both are set.
                if (rec.rec.flags & LIGHTNING_FLAG_MODEL_POINTS)
                    pos = target;
                else
                    pos.z = target.z;
            }
            if (!Finite(pos))
                continue;
            if (on && k < 32)
                targets |= 1u << k;
            GrLightningSetTarget(l, k, end.kind <= 2 ? end.kind : 0, end.range, &pos);
        }
        // Called after the loops so that it works from this update's end points and complete
        // masks.
        GrLightningAdvance(l, elapsed, sources, targets);
    }
}

void MdlFxStreaks(CModel* m, int32_t step) {
    const ModelGeometry* g = m->m_geom;
    if (!g || !g->m_streakCount || !m->m_streaks || !m->m_grModel)
        return;
    const float elapsed = (float)step * UNIT_SECONDS;
    const float f = (float)(m->m_alpha & 0xFF) / 255.0f;
    // The emitter states lie in the same block, straight after the streak handles, so whoever
    // allocates m_streaks must keep that layout.
    const uint32_t* states = reinterpret_cast<const uint32_t*>(m->m_streaks + g->m_streakCount);
    const unsigned slots = FxWorldSlots(m->m_grModel);
    TArray<unsigned> numbers(16);
    numbers.GrowZero(g->m_streakCount);
    for (unsigned e = 0; e < g->m_streakEmitterCount; ++e) {
        const MdlStreakEmitter& em = g->m_streakEmitters[e];
        if (em.streakIndex >= g->m_streakCount)
            continue;
        // The emitter's number on its streak: the build adds them in order.
        const unsigned number = numbers[em.streakIndex]++;
        HGrStreak streak = m->m_streaks[em.streakIndex];
        GrStreak* gs = streak ? IGrStreakResolve(streak) : nullptr;
        if (!gs || number >= gs->m_emitters.Count())
            continue;
        // Word 0 is a colour track number counted from 1, with 0 for none; the two directions
        // follow it.
        const uint32_t* state = states + e * MODEL_STREAK_STATE_WORDS;
        uint32_t pointA, pointB;
        memcpy(&pointA, em.body + MODEL_STREAK_BODY_POINT_A, 4);
        memcpy(&pointB, em.body + MODEL_STREAK_BODY_POINT_B, 4);
        MathVec3 a, b;
        bool on;
        if (!AttachPoint(m, pointA, &a, &on) || !AttachPoint(m, pointB, &b, &on)) {
            LOG_BAD_ONCE(m, "streak emitter names no attachment point", e);
            continue;
        }
        int32_t transform = g->m_streaks[em.streakIndex].transformIndex;
        // A negative index selects the matrix just after those of the groups.
        unsigned matrix = transform < 0 ? g->m_groupCount : (unsigned)transform;
        if (matrix < slots && Finite(a) && Finite(b)) {
            MathVec3 dirs[2];
            memcpy(dirs, state + 1, sizeof dirs);
            // The push and the pop below bracket the matrix change, so the world transform is back
            // in place for the next emitter and for the caller.
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrModelSetWorldToCombined(m->m_grModel, matrix);
            GrTransformPoints(GR_TRANSFORM_WORLD, 1, 1, &a);
            GrTransformPoints(GR_TRANSFORM_WORLD, 1, 1, &b);
            GrTransformVectors(GR_TRANSFORM_WORLD, 1, 2, dirs);
            GrStreakMoveEmitter(streak, number, elapsed, &a, &dirs[0], &b, &dirs[1]);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
        }
        const uint32_t track = state[0];
        const MdlTracks& tracks = m->m_skel ? m->m_skel->m_colorTracks : MdlTracks{};
        // The colour does not depend on the move above, so an emitter with no usable matrix or
        // position is still recoloured.
        if (track && track <= tracks.count && tracks.tracks[track - 1].keyCount) {
            const MdlTrack& t = tracks.tracks[track - 1];
            int32_t time = (em.flags & STREAK_FLAG_SEQUENCE_TIME) ? m->m_seqA.time : ClockTime(t);
            uint32_t colour = TrackColor(t, time, f);
            GrStreakSetEmitterColor(streak, number, &colour);
        }
    }
    // Done once per streak, after all its emitters have moved.
    for (unsigned i = 0; i < g->m_streakCount; ++i)
        if (m->m_streaks[i])
            GrStreakUpdateBound(m->m_streaks[i]);
}

void MdlFxLightAnims(CModel* m) {
    const ModelGeometry* g = m->m_geom;
    if (!g || !g->m_lightAnimCount || !m->m_lights)
        return;
    const int32_t t = m->m_seqA.time;
    for (unsigned j = 0; j < g->m_lightAnimCount; ++j) {
        const MdlLightAnim& a = g->m_lightAnims[j];
        // Light numbers start at 1, so 0 names none and the highest valid number equals the light
        // count.
        if (!a.light || a.light > g->m_lightCount) {
            LOG_BAD_ONCE(m, "light animation names no light", a.light);
            continue;
        }
        const unsigned index = a.light - 1;
        HGrLight light = m->m_lights[index];
        if (!light)
            continue;
        const MdlLight& rec = g->m_lights[index];
        // Starts from the light's stored colour, which stays when the animation has no colour
        // keys; intensity and ranges fall back to the stored record in the same way.
        uint8_t rgb[3] = {rec.rgb[0], rec.rgb[1], rec.rgb[2]};
        if (a.colorCount && a.colorTimes && a.colors) {
            float fr;
            unsigned lo = MdlKeyFind(a.colorTimes, a.colorCount, t, &fr);
            for (int c = 0; c < 3; ++c) {
                float v0 = a.colors[lo][c];
                float v1 = a.colorCount > 1 ? a.colors[lo + 1][c] : v0;
                // Blended as floats, so falling values work too: 200 towards 100 at a fraction of
                // 0.25 gives 175.
                rgb[c] = (uint8_t)(v0 + fr * (v1 - v0));
            }
        }
        float intensity = KeyFloat(a.intensityTimes, a.intensities, a.intensityCount, t, rec.intensity);
        float nearRange = KeyFloat(a.nearTimes, a.nears, a.nearCount, t, rec.nearRange);
        float farRange = KeyFloat(a.farTimes, a.fars, a.farCount, t, rec.farRange);
        uint32_t colour = (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
        GrLightSetAmbient(light, &colour, intensity);
        // A far range of 0 leaves the light's range as it was set before.
        if (farRange != 0)
            GrLightSetRange(light, nearRange, farRange);
    }
}

float MdlStopEmitters(CModel* model, bool stop) {
    if (stop)
        model->m_state |= MODEL_STATE_EMITTERS_STOPPING;
    return StopEmittersOf(model);
}

float ModelStopEmitters(HModel model, bool stop) {
    CModel* m = ModelResolve(model);
    // A handle that does not resolve gives 0, as does a model without clouds.
    return m ? MdlStopEmitters(m, stop) : 0.0f;
}
