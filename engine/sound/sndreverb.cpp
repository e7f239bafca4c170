// Reverb presets, reverb zones and occlusion.
//
// The environment reverb follows the world: sound scripts placed in it name
// a preset (script command 29), the instance joins the reverb-source list
// (sndsound.cpp), and at each device update the reverb becomes the blend of
// the first four sources, each preset weighted by its sound's handle volume
// (w = 10^(mB/2000)).  Presets come from a profile file read at start, one
// per section in file order; they are addressed by position.  The blend is
// sent only when it changed and the EAX option is on.
//
// Each voiced sound gets per-sound properties: its category's reverb send
// and an occlusion from line-of-sight tests through the current map, from
// the listener raised 120 units (the world's up is -z).  Tests are costly,
// so there are none within 240 units, without EAX or at quality 2 or less;
// at most three run per update (a sound never tested always gets one), and
// each sound is tested again only after 1.5 to 2 s.  The first evaluation
// of a sound takes its target at once; later ones move toward it by at most
// 0.5 a second, so sounds do not jump as the listener walks past corners.
// A global occlusion fade (script command 42) caps every sound's occlusion.
#include "engine/sound/sndint.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/services/profile.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace {

// One field of the environment reverb record: its key in the preset file
// (with the value index of the three-value keys), kind, default and range.
struct ReverbField {
    const wchar_t* key;
    unsigned index;
    bool integer;
    float def;
    float lo;
    float hi;
};
const ReverbField kFields[23] = {
    {L"RoomEffect", 0, true, -1000, -10000, 0},
    {L"RoomEffectHF", 0, true, -100, -10000, 0},
    {L"RoomEffectLF", 0, true, 0, -10000, 0},
    {L"RoomRolloffFactor", 0, false, 0.0f, 0.0f, 10.0f},
    {L"DecayTime", 0, false, 1.49f, 0.1f, 20.1f},
    {L"DecayHFRatio", 0, false, 0.83f, 0.1f, 2.0f},
    {L"DecayLFRatio", 0, false, 1.0f, 0.1f, 2.0f},
    {L"Reflections", 0, true, -2602, -10000, 1000},
    {L"ReflectionsDelay", 0, false, 0.007f, 0.0f, 0.3f},
    {L"ReflectionsPan", 0, false, 0.0f, -1.0f, 1.0f},
    {L"ReflectionsPan", 1, false, 0.0f, -1.0f, 1.0f},
    {L"ReflectionsPan", 2, false, 0.0f, -1.0f, 1.0f},
    {L"EchoTime", 0, false, 0.25f, 0.075f, 0.25f},
    {L"EchoDepth", 0, false, 0.0f, 0.0f, 1.0f},
    {L"ModulationTime", 0, false, 0.25f, 0.04f, 4.0f},
    {L"ModulationDepth", 0, false, 0.0f, 0.0f, 1.0f},
    {L"Reverb", 0, true, 200, -10000, 2000},
    {L"ReverbDelay", 0, false, 0.011f, 0.0f, 1.0f},
    {L"ReverbPan", 0, false, 1.0f, -1.0f, 1.0f},
    {L"ReverbPan", 1, false, 0.0f, -1.0f, 1.0f},
    {L"ReverbPan", 2, false, 0.0f, -1.0f, 1.0f},
    {L"EnvironmentDiffusion", 0, false, 0.0f, 0.0f, 1.0f},
    {L"AirAbsorptionHF", 0, false, -5.0f, -100.0f, 0.0f},
};
static_assert(sizeof(kFields) / sizeof(kFields[0]) * 4 == sizeof(SndReverbProps), "a key per reverb field");

// The per-sound record: which fields are integers, defaults and ranges
// (field 6 is not read by the devices and never clamped).
struct SoundField {
    bool integer;
    float def;
    float lo;
    float hi;
};
const SoundField kSoundFields[12] = {
    {true, 0, -10000, 1000},   {true, 0, -10000, 0},      {true, 0, -10000, 1000}, {true, 0, -10000, 0},
    {false, 0.0f, 0.0f, 10.0f}, {true, 0, -10000, 0},      {false, 1.5f, 0, 0},     {false, 0.25f, 0.0f, 1.0f},
    {true, 0, -10000, 0},      {false, 0.25f, 0.0f, 1.0f}, {true, 0, -10000, 0},    {false, 1.0f, 0.0f, 1.0f},
};
static_assert(sizeof(kSoundFields) / sizeof(kSoundFields[0]) * 4 == sizeof(SndSoundReverbProps),
              "a row per per-sound field");
const unsigned kUnclampedSoundField = 6;

enum : unsigned {
    BLEND_SOURCES = 4,
    RAY_TESTS_PER_UPDATE = 3,
    RAY_FLAGS = 0x1C,
    RAY_RETEST_MS = 1500,
    RAY_RETEST_SPREAD_MS = 499,
    OCCLUSION_MIN_QUALITY = 3,
};
const float kListenerRaise = 120.0f;
const float kNearestTestedSq = 57600.0f;        // 240 units
const float kFarthestSq = 35942400.0f;          // 5995.2 units
const float kBlockedBelow = 0.75f;
const float kOccludedNear = 0.4f;
const float kOccludedSpan = 0.2f;
const float kOcclusionRate = 0.5f;              // per second

std::vector<SndReverbProps> s_presets;
SndReverbProps s_default;
SndReverbProps s_current;
unsigned s_rayTests;
int s_loggedIndex = -1;

// Field i of a record of 4-byte words, as a float.
template <class R>
float GetField(const R& record, unsigned i, bool integer) {
    int32_t word;
    memcpy(&word, reinterpret_cast<const uint8_t*>(&record) + 4 * i, 4);
    if (integer)
        return (float)word;
    float value;
    memcpy(&value, &word, 4);
    return value;
}

template <class R>
void SetField(R* record, unsigned i, bool integer, float value) {
    uint8_t* at = reinterpret_cast<uint8_t*>(record) + 4 * i;
    if (integer) {
        const int32_t word = (int32_t)value;
        memcpy(at, &word, 4);
    } else {
        memcpy(at, &value, 4);
    }
}

float Clamp(float v, float lo, float hi) {
    return !(v >= lo) ? lo : v > hi ? hi : v;
}

SndReverbProps MakeDefault() {
    SndReverbProps props;
    for (unsigned i = 0; i < 23; ++i)
        SetField(&props, i, kFields[i].integer, kFields[i].def);
    return props;
}

SndReverbProps MakeOff() {
    SndReverbProps props = MakeDefault();
    props.room = -10000;
    props.roomHF = 0;
    props.roomLF = 0;
    return props;
}

struct ReverbInit {
    ReverbInit() {
        s_default = MakeDefault();
        s_current = MakeOff();
    }
} s_init;

}  // namespace

// ---- presets -----------------------------------------------------------------------------------

bool SoundLoadReverbPresets(const wchar_t* path) {
    SndFade* fade = SoundGetOcclusionFade();
    SndFadeReset(fade);
    SndFadeStep(fade, fade->endTime);
    if (!path)
        return false;
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, path)) {
        if (unsigned id = ExtractArchiveFileId(path, nullptr))
            LogMsg(LOG_SEVERITY_WARNING, "Sound: Failed to load eax init file %#08x", id);
        else
            LogMsg(LOG_SEVERITY_WARNING, "Sound: Failed to load eax init file %S", path);
        HandleClose(profile);
        return false;
    }
    HProfSectionEnum sections = ProfileEnumSections(profile);
    while (const wchar_t* name = ProfileEnumNextSection(sections)) {
        SndReverbProps preset;
        for (unsigned i = 0; i < 23; ++i) {
            const ReverbField& f = kFields[i];
            if (f.integer)
                SetField(&preset, i, true, (float)ProfileGetInt(profile, name, f.key, (int)f.def, f.index));
            else
                SetField(&preset, i, false, ProfileGetFloat(profile, name, f.key, f.def, f.index));
        }
        s_presets.push_back(preset);
    }
    HandleClose(sections);
    HandleClose(profile);
    return !s_presets.empty();
}

void SndReverbFreePresets() {
    s_presets.clear();
    s_presets.shrink_to_fit();
    s_current = MakeOff();
    s_loggedIndex = -1;
}

void SndReverbOff() {
    s_current = MakeOff();
    SoundGetDevice()->SetReverb(&s_current);
}

void SndReverbBlend() {
    if (s_presets.empty())
        return;
    CSoundImp* sources[BLEND_SOURCES];
    const unsigned count = SndSoundGetReverbSources(sources, BLEND_SOURCES);
    if (!count)
        return;
    float result[23];
    for (unsigned i = 0; i < 23; ++i)
        result[i] = kFields[i].def;
    for (unsigned s = 0; s < count; ++s) {
        const int index = SndScriptGetReverbPreset(sources[s]->GetContext());
        if (index < 0 || (unsigned)index >= s_presets.size()) {
            // A script from a file server names a preset this client lacks:
            // that source is left out.
            if (index != s_loggedIndex) {
                s_loggedIndex = index;
                LogMsg(LOG_SEVERITY_WARNING, "Sound reverb: preset %d of %u is not in the table", index,
                       (unsigned)s_presets.size());
            }
            continue;
        }
        const float w = powf(10.0f, (float)sources[s]->GetHandleVolume() / 2000.0f);
        const SndReverbProps& preset = s_presets[(unsigned)index];
        for (unsigned i = 0; i < 23; ++i) {
            const float change = w * (GetField(preset, i, kFields[i].integer) - kFields[i].def);
            result[i] += kFields[i].integer ? truncf(change) : change;
        }
    }
    SndReverbProps blend;
    for (unsigned i = 0; i < 23; ++i)
        SetField(&blend, i, kFields[i].integer, Clamp(result[i], kFields[i].lo, kFields[i].hi));
    if (!memcmp(&blend, &s_current, sizeof(blend)))
        return;
    s_current = blend;
    if (SoundGetEaxEnabled())
        SoundGetDevice()->SetReverb(&s_current);
}

unsigned SndReverbGetPresetCount() {
    return (unsigned)s_presets.size();
}

const SndReverbProps* SndReverbGetPreset(unsigned index) {
    return index < s_presets.size() ? &s_presets[index] : nullptr;
}

const SndReverbProps* SndReverbGetCurrent() {
    return &s_current;
}

const SndReverbProps* SndReverbGetDefault() {
    return &s_default;
}

// ---- per-sound properties and occlusion ----------------------------------------------------------

void SndReverbSoundDefaults(SndSoundReverbProps* props) {
    for (unsigned i = 0; i < 12; ++i)
        SetField(props, i, kSoundFields[i].integer, kSoundFields[i].def);
}

void SndOcclusionBeginPass() {
    s_rayTests = 0;
}

unsigned SndOcclusionGetRayTests() {
    return s_rayTests;
}

void SndOcclusionSetScale(float scale, unsigned fadeMs) {
    SndFadeStart(SoundGetOcclusionFade(), Clamp(scale, 0.0f, 1.0f), fadeMs);
}

void SndOcclusionUpdate(const float position[3], int effects, SndSoundReverbProps* props, float* target,
                        unsigned* nextTest) {
    const bool eax = SoundGetEaxEnabled();
    props->room = eax ? effects : (int32_t)kSoundFields[2].def;
    props->roomHF = eax ? effects : (int32_t)kSoundFields[3].def;
    const float cur = powf(10.0f, (float)props->occlusion / 2000.0f);
    const bool first = *nextTest == 0;
    const unsigned now = SoundGetTime();
    if (first || (int)(now - *nextTest) > 0) {
        const float* listener = SoundGetListenerPosition();
        const MathVec3 from = {listener[0], listener[1], listener[2] - kListenerRaise};
        const MathVec3 to = {position[0], position[1], position[2]};
        const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (MapIsCreated() && eax && d2 > kNearestTestedSq) {
            if (SoundGetQuality() < (int)OCCLUSION_MIN_QUALITY) {
                *target = 1.0f;
            } else if (s_rayTests >= RAY_TESTS_PER_UPDATE && !first) {
                // Out of tests for this update: the sound keeps what it has
                // and is tried again at the next one.
            } else {
                float t = 1.0f;
                const bool blocked = MapQueryLineOfSight(&from, &to, RAY_FLAGS, &t, 0.0f) && t < kBlockedBelow;
                unsigned next = now + RAY_RETEST_MS + (unsigned)RandObjRange(SoundGetRandom(), 0, RAY_RETEST_SPREAD_MS);
                *nextTest = next ? next : 1;
                ++s_rayTests;
                *target = blocked ? kOccludedNear - kOccludedSpan * Clamp(d2 / kFarthestSq, 0.0f, 1.0f) : 1.0f;
            }
        } else {
            *target = 1.0f;
        }
    }
    float factor = *target;
    if (!first) {
        const float step = kOcclusionRate * SoundGetFrameSeconds();
        factor = cur + Clamp(*target - cur, -step, step);
    }
    const int occlusion = SndVolumeToMillibels(Clamp(factor, 0.0f, 1.0f));
    const int faded = SoundGetOcclusionFade()->millibels;
    props->occlusion = occlusion < faded ? occlusion : faded;
    for (unsigned i = 0; i < 12; ++i) {
        if (i == kUnclampedSoundField)
            continue;
        const SoundField& f = kSoundFields[i];
        SetField(props, i, f.integer, Clamp(GetField(*props, i, f.integer), f.lo, f.hi));
    }
}
