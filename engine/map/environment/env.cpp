// Environment state: attach, the per-frame update with its regional blend,
// fades, the values the map asks for, and the teardown.
//
// Design.  The map-wide record envGlobal sets every group of settings; a
// region (a circle with a soft rim, or a polygon whose edges fade over the
// square root of its inner radius) overrides some groups near its centre.
// Every frame the regions around the camera's focus point are found
// through a partition (each region is in it as the square around its
// outer circle), weighted by where the point lies, and blended with
// envGlobal: while the weights sum to less than 1 envGlobal fills the
// rest, above 1 they are normalised.  Groups that cannot be mixed (the
// cloud and sky textures, the water's technique and level) come from the
// strongest region that overrides them.  The result, current, is what the
// device, the screen effects, the cloth wind, the light set, the sky, the
// clouds and the water receive; fog and haze are sent only when they
// change, the wind recomputed only while it gusts or after a change.
//
// EnvFade copies the settings of one tagged region into another record (a
// mission or cinematic switching a place's look); the change shows at the
// next update.
//
// Invariants: every record owns one reference on each of its names, and so
// does current; the fog in force on the device is current's at the fog
// scale fogScaleSent.  Process-wide (one game thread): the fog scale, the
// wind clock and the candidate list.
#include "engine/map/environment/env.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grdev.h"
#include "engine/map/environment/envfireworks.h"
#include "engine/map/water/water.h"
#include "engine/model/mdlfx.h"
#include "engine/services/postproc/postprocmanager.h"

namespace {

float s_fogScale = 1.0f;
float s_windClock = 0.0f;
TArray<EnvRecord*> s_candidates(64);

EnvLightGroup LightGroupOf(const EnvSettings& s) {
    EnvLightGroup g;
    memcpy(g.diffuseColor, s.diffuseColor, 3);
    g.diffuseIntensity = s.diffuseIntensity;
    memcpy(g.ambientColor, s.ambientColor, 3);
    g.ambientIntensity = s.ambientIntensity;
    g.sunAngle = s.sunAngle;
    return g;
}

uint32_t ArgbOf(const uint8_t bgr[3]) {
    return 0xFF000000u | (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | bgr[0];
}

// The environment whose fog and haze the device holds.  A map is made
// complete before the one it replaces goes (map.cpp), so the old map's
// environment is destroyed after the new one has sent its fog: it switches
// the fog off only while the fog is still its own.
const Environment* s_fogOwner;

void SendFog(const Environment* env, const EnvSettings& s, float scale) {
    if (!GrDeviceHasDefault())
        return;
    s_fogOwner = env;
    const unsigned colour = ArgbOf(s.fogColor);
    GrDeviceSetFog(nullptr, &colour, s.fogStart, s.fogEnd * scale);
}

void SendHaze(const Environment* env, const EnvSettings& s) {
    if (!GrDeviceHasDefault())
        return;
    s_fogOwner = env;
    GrDeviceSetHaze(nullptr, -s.hazeNear, -s.hazeFar);
}

// current takes its own reference on each name.
void SetCurrent(Environment* env, const EnvSettings& settings) {
    EnvSettingsAddRefNames(&settings);
    EnvSettingsReleaseNames(&env->current);
    env->current = settings;
}

// ---- blend groups ----

enum : unsigned { GROUP_TINT, GROUP_FOG, GROUP_LIGHT, GROUP_SKY, GROUP_WATER, GROUP_WIND, GROUPS };
const uint32_t GROUP_OVERRIDE[GROUPS] = {ENV_OVERRIDE_TINT, ENV_OVERRIDE_FOG,   ENV_OVERRIDE_LIGHT,
                                         ENV_OVERRIDE_SKY,  ENV_OVERRIDE_WATER, ENV_OVERRIDE_WIND};
const unsigned GROUP_VALUES = 17;

// A value list of a group: floats, and the colour bytes as floats.  colour
// marks the values that are bytes.
unsigned GroupValues(unsigned group, const EnvSettings& s, float* v, bool* colour) {
    unsigned n = 0;
    auto put = [&](float value, bool isColour) {
        colour[n] = isColour;
        v[n++] = value;
    };
    auto bytes = [&](const uint8_t* b, unsigned count) {
        for (unsigned k = 0; k < count; ++k)
            put((float)b[k], true);
    };
    switch (group) {
        case GROUP_TINT:
            put(s.screenEffect, false);
            put(s.tintScale, false);
            put(s.tintAmount, false);
            bytes(s.tintColor, 3);
            break;
        case GROUP_FOG:
            bytes(s.fogColor, 3);
            put(s.fogStart, false);
            put(s.fogEnd, false);
            put(s.hazeNear, false);
            put(s.hazeFar, false);
            break;
        case GROUP_LIGHT:
            bytes(s.diffuseColor, 3);
            bytes(s.ambientColor, 3);
            put(s.diffuseIntensity, false);
            put(s.ambientIntensity, false);
            break;
        case GROUP_SKY:
            put(s.skyValue0, false);
            put(s.skyValue1, false);
            put(s.skyValue2, false);
            put(s.cloudScrollX, false);
            put(s.cloudScrollY, false);
            put(s.sunSize, false);
            break;
        case GROUP_WATER:
            for (float f : s.waterValues)
                put(f, false);
            bytes(s.waterColor0, 4);
            bytes(s.waterColor1, 4);
            break;
        case GROUP_WIND:
            put(s.windHeading, false);
            put(s.windPitch, false);
            put(s.windGust, false);
            put(s.windStrength, false);
            break;
    }
    return n;
}

uint8_t RoundColour(float value, const char* text) {
    ASSERT_MSG(value < 255.5f, text);
    if (!(value < 255.5f))
        return 255;
    return (uint8_t)MathRoundToUnsigned(value > -0.5f ? value : 0.0f);
}

void StoreGroup(unsigned group, const float* v, EnvSettings* s) {
    static const char* const CHANNEL[4] = {"color.b < 255.5", "color.g < 255.5", "color.r < 255.5",
                                           "color.a < 255.5"};
    auto bytes = [&](const float* from, uint8_t* to, unsigned count) {
        for (unsigned k = 0; k < count; ++k)
            to[k] = RoundColour(from[k], CHANNEL[k]);
    };
    switch (group) {
        case GROUP_TINT:
            s->screenEffect = v[0];
            s->tintScale = v[1];
            s->tintAmount = v[2];
            bytes(v + 3, s->tintColor, 3);
            break;
        case GROUP_FOG:
            bytes(v, s->fogColor, 3);
            s->fogStart = v[3];
            s->fogEnd = v[4];
            s->hazeNear = v[5];
            s->hazeFar = v[6];
            break;
        case GROUP_LIGHT:
            bytes(v, s->diffuseColor, 3);
            bytes(v + 3, s->ambientColor, 3);
            s->diffuseIntensity = v[6];
            s->ambientIntensity = v[7];
            break;
        case GROUP_SKY:
            s->skyValue0 = v[0];
            s->skyValue1 = v[1];
            s->skyValue2 = v[2];
            s->cloudScrollX = v[3];
            s->cloudScrollY = v[4];
            s->sunSize = v[5];
            break;
        case GROUP_WATER:
            memcpy(s->waterValues, v, sizeof(s->waterValues));
            bytes(v + 9, s->waterColor0, 4);
            bytes(v + 13, s->waterColor1, 4);
            break;
        case GROUP_WIND:
            s->windHeading = v[0];
            s->windPitch = v[1];
            s->windGust = v[2];
            s->windStrength = v[3];
            break;
    }
}

struct GroupSum {
    float weight;
    float sum[GROUP_VALUES];
};

void Accumulate(GroupSum* g, unsigned group, const EnvSettings& s, float w) {
    float v[GROUP_VALUES];
    bool colour[GROUP_VALUES];
    const unsigned n = GroupValues(group, s, v, colour);
    g->weight += w;
    for (unsigned k = 0; k < n; ++k)
        g->sum[k] += w * v[k];
}

void CopyCloudGroup(const EnvSettings& from, EnvSettings* to) {
    to->cloudOpacity = from.cloudOpacity;
    to->cloudFade = from.cloudFade;
    to->cloudHeight = from.cloudHeight;
    to->cloudScale = from.cloudScale;
    to->cloudSpeed = from.cloudSpeed;
    to->cloudTexture = from.cloudTexture;
}

}  // namespace

// ---- attach and teardown ----

void EnvAttach(Environment* env, const MapParams* params, ITerrain* terrain, IWater* water) {
    const EnvSettings& g = env->envGlobal.settings;
    SetCurrent(env, g);
    env->fogScaleSent = s_fogScale;
    env->reflectionWanted = 0;
    env->windDirection = {1.0f, 0.0f, 0.0f};
    env->windSent = false;
    env->rect = params->rect;
    const EnvLightGroup light = LightGroupOf(g);
    EnvLightInit(&env->light, &light, &params->rect);
    env->clouds.environment = env;
    EnvSkyAttach(&env->sky, env, ENV_SKY_FAR);
    if (terrain)
        EnvCloudBuildAlphaTextures(&env->clouds, terrain);
    const MapRect& r = params->rect;
    env->partition.Create({r.x0, r.y0, r.x1, r.y1}, 16);
    for (unsigned i = 0; i < env->envArray.Count(); ++i) {
        EnvRecord* rec = env->envArray[i];
        rec->index = i;
        float radius = rec->outerRadiusSq;
        MathSqrtEstimate(&radius);
        env->partition.InsertCircle(rec, rec->x, rec->y, radius);
    }
    if (water) {
        if (g.waterTexture0)
            WaterSetTexture0(water, g.waterTexture0);
        if (g.waterTexture1)
            WaterSetTexture1(water, g.waterTexture1);
    }
    SendFog(env, g, env->fogScaleSent);
    SendHaze(env, g);
}

void EnvDestroy(Environment* env) {
    if (!env)
        return;
    if (env->fireworks) {
        FireworksDestroy(env->fireworks);
        env->fireworks = nullptr;
        EnvSettingsReleaseNames(&env->envGlobal.settings);
        env->envGlobal.settings = env->saved;
        env->saved = EnvSettings();
    }
    EnvFreeContents(env);
    EnvSettingsReleaseNames(&env->current);
    EnvSkyDestroy(&env->sky);
    EnvLightDestroy(&env->light);
    EnvCloudDestroy(&env->clouds);
    const bool fogOwned = s_fogOwner == env;
    delete env;
    if (fogOwned)
        s_fogOwner = nullptr;
    if (fogOwned && GrDeviceHasDefault()) {
        const unsigned black = 0;
        GrDeviceSetFog(nullptr, &black, 0.0f, 0.0f);
        GrDeviceSetHaze(nullptr, 0.0f, 0.0f);
    }
    PostProcResetEffects();
}

// ---- regions ----

bool EnvRegionWeight(const EnvRecord* rec, float x, float y, float* weight) {
    if (!rec->polygon.Count()) {
        const float dx = x - rec->x, dy = y - rec->y;
        const float d2 = dx * dx + dy * dy;
        if (d2 > rec->outerRadiusSq)
            return false;
        if (d2 < rec->innerRadiusSq) {
            *weight = 1.0f;
            return true;
        }
        // Equal radii: a hard edge; 0 / 0 at the rim counts as inside.
        const float span = rec->outerRadiusSq - rec->innerRadiusSq;
        *weight = span > 0.0f ? (rec->outerRadiusSq - d2) / span : 1.0f;
        return true;
    }
    const MathVec2 p = {x, y};
    if (!PolygonContainsPoint(p, rec->polygon))
        return false;
    if (rec->innerRadiusSq == 0.0f) {
        *weight = 1.0f;
        return true;
    }
    float m = INFINITY;
    const unsigned n = rec->polygon.Count();
    for (unsigned k = 0; k < n; ++k) {
        const float d = MathDistPointSegment2d(p, rec->polygon[k], rec->polygon[(k + 1) % n]);
        if (d < m)
            m = d;
    }
    *weight = fminf(1.0f, m / rec->innerRadiusSq);
    return true;
}

// ---- update ----

void EnvUpdate(Environment* env, IWater* water, float dt, const MathVec3* focus, const MathVec3* viewDir) {
    ASSERT(env);
    if (!env)
        return;
    if (env->fireworks)
        FireworksUpdate(env->fireworks, dt, focus, viewDir);
    const EnvSettings& global = env->envGlobal.settings;
    env->clouds.m_selectArray.Truncate(0);
    env->sky.m_selectArray.Truncate(0);
    GroupSum sums[GROUPS];
    memset(sums, 0, sizeof(sums));
    const EnvRecord* strongest[3] = {&env->envGlobal, &env->envGlobal, &env->envGlobal};  // clouds, sky, water
    float best[3] = {-1.0f, -1.0f, -1.0f};
    const uint32_t STRONGEST_BITS[3] = {ENV_OVERRIDE_CLOUDS, ENV_OVERRIDE_SKY, ENV_OVERRIDE_WATER};

    // Candidates: each region met in the chunks around the point, once.
    s_candidates.Truncate(0);
    env->queryCounter += 1;
    if (env->partition.IsCreated()) {
        const PartitionChunkRect chunks =
            env->partition.GetChunkRect({focus->x, focus->y, focus->x + 16.0f, focus->y + 16.0f});
        env->partition.ForEachInRect(chunks);
        for (IPartition::Chunk* chunk : env->partition.m_result)
            for (IPartition::Tag* tag = chunk->m_tags.Head(); tag; tag = chunk->m_tags.Next(tag)) {
                EnvRecord* rec = static_cast<EnvRecord*>(tag->m_object);
                if (rec->queryStamp != env->queryCounter) {
                    rec->queryStamp = env->queryCounter;
                    s_candidates.Add(rec);
                }
            }
    }
    float total = 0.0f;
    for (EnvRecord* rec : s_candidates) {
        float w;
        if (!EnvRegionWeight(rec, focus->x, focus->y, &w))
            continue;
        if (rec->tag && (rec->tag->disabled & 1))
            continue;
        for (unsigned k = 0; k < 3; ++k)
            if ((rec->flags & STRONGEST_BITS[k]) && w > best[k]) {
                best[k] = w;
                strongest[k] = rec;
            }
        EnvCloudAddWeight(&env->clouds, rec->flags & ENV_OVERRIDE_CLOUDS ? rec->index : ENV_KEY_GLOBAL, w);
        EnvSkyAddWeight(&env->sky, rec->flags & ENV_OVERRIDE_SKY ? rec->index : ENV_KEY_GLOBAL, w);
        for (unsigned g = 0; g < GROUPS; ++g)
            Accumulate(&sums[g], g, rec->flags & GROUP_OVERRIDE[g] ? rec->settings : global, w);
        total += w;
    }
    if (total >= 1.0f) {
        EnvCloudNormalise(&env->clouds, total);
        EnvSkyNormalise(&env->sky, total);
    } else {
        EnvCloudAddWeight(&env->clouds, ENV_KEY_GLOBAL, 1.0f - total);
        EnvSkyAddWeight(&env->sky, ENV_KEY_GLOBAL, 1.0f - total);
    }

    // The working record: envGlobal, the blended groups, then the groups
    // taken from the strongest regions.
    EnvSettings working = global;
    for (unsigned g = 0; g < GROUPS; ++g) {
        GroupSum& sum = sums[g];
        if (sum.weight < 1.0f)
            Accumulate(&sum, g, global, 1.0f - sum.weight);
        float values[GROUP_VALUES];
        bool colour[GROUP_VALUES];
        const unsigned n = GroupValues(g, global, values, colour);
        for (unsigned k = 0; k < n; ++k)
            values[k] = sum.sum[k] / sum.weight;
        StoreGroup(g, values, &working);
    }
    CopyCloudGroup(strongest[0]->settings, &working);
    working.sunTexture = strongest[1]->settings.sunTexture;
    const EnvSettings& waterFrom = strongest[2]->settings;
    working.waterTechnique = waterFrom.waterTechnique;
    working.waterFlags = waterFrom.waterFlags;
    working.waterLevel = waterFrom.waterLevel;
    working.waterTexture0 = waterFrom.waterTexture0 ? waterFrom.waterTexture0 : global.waterTexture0;
    working.waterTexture1 = waterFrom.waterTexture1 ? waterFrom.waterTexture1 : global.waterTexture1;
    working.sunAngle = global.sunAngle;
    working.extraName = global.extraName;

    // Screen effects, every update.
    PostProcSetScalarNow(working.screenEffect, false);
    PostProcSetTintNow(working.tintAmount,
                       (uint32_t)working.tintColor[2] << 16 | (uint32_t)working.tintColor[1] << 8 |
                           working.tintColor[0],
                       working.tintScale);
    PostProcUpdate(dt);

    // Fog and haze, when they change.
    const EnvSettings& cur = env->current;
    if (s_fogScale != env->fogScaleSent || memcmp(working.fogColor, cur.fogColor, 3) ||
        working.fogStart != cur.fogStart || working.fogEnd != cur.fogEnd)
        SendFog(env, working, s_fogScale);
    if (working.hazeNear != cur.hazeNear || working.hazeFar != cur.hazeFar)
        SendHaze(env, working);

    // Wind, while it gusts or after a change, and once after the attach: a
    // map's steady wind would otherwise never reach the cloth, which would
    // keep the last map's.
    if (!env->windSent || working.windGust > 0.0f ||
        memcmp(&working.windHeading, &cur.windHeading, 4 * sizeof(float))) {
        env->windSent = true;
        s_windClock += dt;
        const double t = s_windClock;
        const float a = (float)sin(3.223 * t + 0.12431229650974274), b = (float)sin(2.223 * t);
        MathVec3 gust;
        MathNormalize3(&gust, {b, a, 0.0f});
        const float ch = cosf(working.windHeading), sh = sinf(working.windHeading);
        const float cp = cosf(working.windPitch), sp = sinf(working.windPitch);
        env->windDirection = {ch * cp, sh * cp, sp};
        const MathVec3& d = env->windDirection;
        const float g = working.windGust;
        MathVec3 wind;
        MathNormalize3(&wind, {d.x + (gust.x - d.x) * g, d.y + (gust.y - d.y) * g, d.z + (gust.z - d.z) * g});
        wind = {wind.x * working.windStrength, wind.y * working.windStrength, wind.z * working.windStrength};
        ModelSetClothWind(&wind);
    }

    EnvCloudUpdate(&env->clouds, dt, &env->windDirection);
    const EnvLightGroup previous = LightGroupOf(cur), next = LightGroupOf(working);
    EnvLightUpdate(&env->light, viewDir, &previous, &next);
    EnvSkyUpdate(&env->sky, dt, env, &working);

    if (water) {
        if (working.waterTexture0 != cur.waterTexture0)
            WaterSetTexture0(water, working.waterTexture0 ? working.waterTexture0 : L"");
        if (working.waterTexture1 != cur.waterTexture1)
            WaterSetTexture1(water, working.waterTexture1 ? working.waterTexture1 : L"");
        MathVec3 sun;
        EnvLightGetSunDirection(&env->light, &sun);
        uint8_t ambient[3];
        for (unsigned k = 0; k < 3; ++k) {
            const float v = (float)working.ambientColor[k] * working.ambientIntensity;
            ambient[k] = (uint8_t)MathRoundToUnsigned(v < 255.0f ? (v > 0.0f ? v : 0.0f) : 255.0f);
        }
        WaterParams params;
        params.level = working.waterLevel;
        params.farDistance = ENV_SKY_FAR;
        memcpy(params.values, working.waterValues, sizeof(params.values));
        const MathVec3& d = env->windDirection;
        float r = d.x * d.x + d.y * d.y;
        MathRsqrtEstimate(&r);
        params.windX = d.x * r;
        params.windY = d.y * r;
        memcpy(params.colour0, working.waterColor0, 4);
        memcpy(params.colour1, working.waterColor1, 4);
        WaterUpdate(water, dt, focus, &sun, ambient, &params, &env->reflectionWanted);
    }

    SetCurrent(env, working);
    env->fogScaleSent = s_fogScale;
}

void EnvRender(Environment* env, const MathVec3* eye, const MathVec3*, const MathVec3*, TArray<HGrModel>* models) {
    if (!env)
        return;
    EnvCloudRender(&env->clouds, eye, models);
    EnvSkyRender(&env->sky, &env->current, models);
    if (env->fireworks)
        FireworksRender(env->fireworks, models);
}

// ---- fades ----

void EnvFade(Environment* env, unsigned fromTag, unsigned toTag, float) {
    if (!env)
        return;
    EnvTag* to = env->tags.Find(toTag);
    if (!to) {
        LogMsg(LOG_SEVERITY_WARNING, "EnvFade() could not find tagged environment %u", toTag);
        return;
    }
    EnvTag* from = env->tags.Find(fromTag);
    if (from != to) {
        // The source is always a region: a tag of the map-wide record
        // cannot be faded from (mission and cinematic data name it).
        if (to->index == ENV_KEY_GLOBAL || to->index >= env->envArray.Count()) {
            LogMsg(LOG_SEVERITY_WARNING, "EnvFade() tagged environment %u is not a region", toTag);
            return;
        }
        EnvRecord* target = from && from->index != ENV_KEY_GLOBAL && from->index < env->envArray.Count()
                                ? env->envArray[from->index]
                                : &env->envGlobal;
        const EnvRecord* source = env->envArray[to->index];
        EnvSettingsAddRefNames(&source->settings);
        EnvSettingsReleaseNames(&target->settings);
        target->settings = source->settings;
    }
    env->clouds.signature = -2;
    EnvSkyInvalidate(&env->sky);
}

// ---- values ----

void EnvSetFogScale(float scale) {
    s_fogScale = scale > 0.1f ? scale : 0.1f;
}

float EnvGetFogScale() {
    return s_fogScale;
}

float EnvGetFogDistance(Environment* env) {
    const float scale = env->fogScaleSent;
    return env->current.fogEnd * (scale > 1.0f ? scale + 0.5f : scale);
}

uint32_t EnvGetFogColor(Environment* env) {
    return ArgbOf(env->current.fogColor) & 0x00FFFFFFu;
}

namespace {

void LightValues(const EnvSettings& s, uint32_t out[5]) {
    out[0] = (uint32_t)s.diffuseColor[0] | (uint32_t)s.diffuseColor[1] << 8 | (uint32_t)s.diffuseColor[2] << 16;
    memcpy(&out[1], &s.diffuseIntensity, 4);
    out[2] = (uint32_t)s.ambientColor[0] | (uint32_t)s.ambientColor[1] << 8 | (uint32_t)s.ambientColor[2] << 16;
    memcpy(&out[3], &s.ambientIntensity, 4);
    memcpy(&out[4], &s.sunAngle, 4);
}

}  // namespace

void EnvGetLightValues(Environment* env, uint32_t out[5]) {
    LightValues(env->current, out);
}

void EnvGetBaseLightValues(Environment* env, uint32_t out[5]) {
    LightValues(env->envGlobal.settings, out);
}

void EnvGetSunDirection(Environment* env, MathVec3* out) {
    EnvLightGetSunDirection(&env->light, out);
}

void EnvSetLightZone(unsigned zone) {
    EnvLightSetZone(zone);
}

float EnvGetWaterLevel(Environment* env) {
    return env->current.waterLevel;
}

uint32_t EnvGetWaterTechnique(Environment* env) {
    return env->current.waterTechnique;
}

uint32_t EnvGetWaterFlags(Environment* env) {
    return env->current.waterFlags;
}

bool EnvNeedsReflection(Environment* env) {
    return env->reflectionWanted != 0;
}

float EnvGetWindFactor(Environment* env) {
    return env->current.windStrength / 800.0f;
}

float EnvGetWindClock() {
    return s_windClock;
}
