// Fireworks (see envfireworks.h) and the environment's show start and stop.
#include "engine/map/environment/envfireworks.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/environment/env.h"
#include "engine/sound/sound.h"

namespace {

// Runs a show in which launchers create effects, effects emit particles into the rows, and the
// particles are turned each update into camera-facing quads inside dynamic geosets that one model
// draws. An effect keeps no hold on its particles: FireworksAddParticle hands them to the show,
// where FireworksUpdate moves, ages and drops them. The single light is shared through the show's
// lightBusy and the lightFlag of the particle that holds it, and both must be cleared together.
// EnvStartFireworks saves the map-wide settings before darkening them, and EnvStopFireworks puts
// them back, so the two have to be paired.
const unsigned FW_FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;
const float FW_PI = 3.1415927f;
const float FW_SKY_RADIUS = 14036.0f;
const float FW_FLIGHT_TIME = 1.0f;
const unsigned FW_TRAIL_EMISSIONS = 40;
const float FW_LIGHT_FACTOR = 2.0f;
// The first index is the show's palette, the second a random pick. FwPaletteColour draws with
// rand() % 6, so a change in the row length has to be made there too.
const uint32_t FW_PALETTES[2][6] = {
    {0xFF10F7FF, 0xFF0096E9, 0xFF00D3FF, 0xFFEE4500, 0xFFC82900, 0xFFF79E00},
    {0xFF21875A, 0xFF07FFE6, 0xFF4CC83F, 0xFF298906, 0xFF2CB983, 0xFFA36990},
};

// Raised and lowered by the FwEffect constructor and destructor, so it counts effects across
// shows. FireworksUpdate checks its limit against this and not against its own array.
unsigned s_liveEffects;

struct FwVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
// The layout must match FW_FVF byte for byte: 12 bytes of position, 4 of diffuse and 8 of texture
// coordinates make 24.
static_assert(sizeof(FwVertex) == 24, "fireworks vertex");

// Up is negative z. The angle a covers only half a turn, so y is never above zero apart from
// rounding. x and y are not shortened by the elevation, so points lie on a cylinder and not on a
// sphere, at heights from about 2738 (sin of pi/16) to about 13349 (sin of 2 pi/5).
MathVec3 FwSkyPoint() {
    const float a = RandFloatRange(-FW_PI, 0.0f);
    const float e = RandFloatRange(FW_PI / 16.0f, 2.0f * FW_PI / 5.0f);
    return {cosf(a) * FW_SKY_RADIUS, sinf(a) * FW_SKY_RADIUS, -sinf(e) * FW_SKY_RADIUS};
}

// The result is a point of a cube and not of unit length, so callers normalise what they derive
// from it. The scale expects rand() to end at 32767, which maps 0 to -1 and 32767 to 1. A point
// too near the centre has no usable direction and is replaced by straight up.
MathVec3 FwRandomDirection() {
    const float k = 2.0f / 32767.0f;
    const float x = (float)rand() * k - 1.0f;
    const float y = (float)rand() * k - 1.0f;
    const float z = (float)rand() * k - 1.0f;
    if (x * x + y * y + z * z < 0.01f)
        return {0.0f, 0.0f, -1.0f};
    return {x, y, z};
}

// Splits the colour into the particle's byte order: 0xFF10F7FF becomes blue 0xFF, green 0xF7, red
// 0x10, alpha 0xFF.
void FwSetColour(FwParticle* p, uint32_t argb) {
    p->colour[0] = (uint8_t)argb;
    p->colour[1] = (uint8_t)(argb >> 8);
    p->colour[2] = (uint8_t)(argb >> 16);
    p->colour[3] = (uint8_t)(argb >> 24);
}

FwParticle FwMake(const MathVec3& at, float lifetime, float size0, float size1, uint32_t argb, float fadeIn,
                  float hold) {
    FwParticle p;
    // Clears age, velocity, acceleration and lightFlag, so a caller sets only what differs. A
    // stray lightFlag would make the particle drive, and at its death release, a light it never
    // took.
    memset(&p, 0, sizeof(p));
    p.position = at;
    p.lifetime = lifetime;
    p.size0 = size0;
    p.size1 = size1;
    FwSetColour(&p, argb);
    p.fadeIn = fadeIn;
    p.hold = hold;
    return p;
}

uint32_t FwPaletteColour(const Fireworks* show) {
    return FW_PALETTES[show->palette ? 1 : 0][rand() % 6];
}

// Ends on its first update: it emits one particle, asks for the light and returns false, after
// which FireworksUpdate deletes it.
class FwFlash : public FwEffect {
public:
    bool Update(Fireworks* show, float) override {
        FireworksAddParticle(show, 0, FwMake(FwSkyPoint(), 0.6f, 250.0f, 5000.0f, 0xFFFFFFFFu, 0.1f, 0.0f), true);
        return false;
    }
};

class FwShell : public FwEffect {
public:
    // The start lies on the ground straight below the burst point, so the shell rises vertically.
    FwShell() : burst(FwSkyPoint()), age(0.0f), trailTimer(0.0f) { start = {burst.x, burst.y, 0.0f}; }
    bool Update(Fireworks* show, float dt) override {
        age += dt;
        // Clamped so that a long step places the last trail puff at the burst point and not beyond
        // it.
        const float t = fminf(1.0f, age / FW_FLIGHT_TIME);
        const MathVec3 at = {start.x + (burst.x - start.x) * t, start.y + (burst.y - start.y) * t,
                             start.z + (burst.z - start.z) * t};
        trailTimer += dt;
        // The threshold is 1 / 40 = 0.025 s, but the timer restarts from zero and drops the
        // excess. With steps of 1/60 s it passes at every second step, which gives about 30 puffs
        // a flight.
        if (trailTimer > FW_FLIGHT_TIME / FW_TRAIL_EMISSIONS) {
            trailTimer = 0.0f;
            FireworksAddParticle(show, 2, FwMake(at, 2.0f, 100.0f, 2000.0f, 0x30FFFFFFu, 0.1f, 0.4f), false);
        }
        // The step that bursts also returns false below, so a shell cannot burst twice.
        if (age > FW_FLIGHT_TIME)
            Burst(show);
        return age < FW_FLIGHT_TIME;
    }
    virtual void Burst(Fireworks* show) = 0;

    MathVec3 start, burst;
    float age, trailTimer;
};

class FwRingShell : public FwShell {
public:
    void Burst(Fireworks* show) override {
        const float r = RandFloat();
        // The same r sets the sparks' speed and the flash's final size, so a wide ring gets a big
        // flash: r = 0.5 gives speed 1850 and size 5750.
        const float speed = 1200.0f + (2500.0f - 1200.0f) * r;
        MathVec3 axis;
        MathNormalize3(&axis, FwRandomDirection());
        FwParticle flash = FwMake(burst, 0.6f, 250.0f, 4000.0f + (7500.0f - 4000.0f) * r, 0xFFFFFFFFu,
                                  RandFloatRange(0.05f, 0.15f), RandFloatRange(0.0f, 0.6f));
        FireworksAddParticle(show, 0, flash, false);
        const uint32_t colour = FwPaletteColour(show);
        for (unsigned k = 0; k < 60; ++k) {
            FwParticle p = FwMake(burst, 2.0f, 100.0f, 500.0f, colour, 0.1f, 0.3f);
            const bool last = k == 59;
            // The last particle has no size and no velocity. It stays unseen at the burst point
            // and only asks for the light, which then glows for the sparks' 2 seconds in their
            // colour.
            if (last) {
                p.size0 = p.size1 = 0.0f;
            } else {
                MathVec3 d = FwRandomDirection();
                float dot = d.x * axis.x + d.y * axis.y + d.z * axis.z;
                // A direction close to the axis leaves little once its axial part is removed, so
                // it is drawn again, once.
                if (dot >= 0.95f) {
                    d = FwRandomDirection();
                    dot = d.x * axis.x + d.y * axis.y + d.z * axis.z;
                }
                MathVec3 v;
                // Subtracting the part along the axis leaves a vector in the plane across it.
                // Normalised and given one speed, the sparks open as a flat, even ring.
                MathNormalize3(&v, {d.x - axis.x * dot, d.y - axis.y * dot, d.z - axis.z * dot});
                p.velocity = {v.x * speed, v.y * speed, v.z * speed};
            }
            FireworksAddParticle(show, 0, p, last);
        }
    }
};

class FwSphereShell : public FwShell {
public:
    void Burst(Fireworks* show) override {
        const uint32_t colour = FwPaletteColour(show);
        for (unsigned k = 0; k < 100; ++k) {
            FwParticle p = FwMake(burst, 2.0f, 100.0f, 1000.0f, colour, 0.1f, 0.3f);
            const bool last = k == 99;
            // As in the ring shell, the last particle is an unseen carrier for the light. The
            // other 99 fly out at 2000 a second and end about 4000 from the burst after 2 seconds.
            if (last) {
                p.size0 = p.size1 = 0.0f;
            } else {
                MathVec3 v;
                MathNormalize3(&v, FwRandomDirection());
                p.velocity = {v.x * 2000.0f, v.y * 2000.0f, v.z * 2000.0f};
            }
            FireworksAddParticle(show, 1, p, last);
        }
    }
};

// a and b are the ends between which FireworksUpdate picks the longest wait, in seconds, before
// the launcher's next shot.
struct FwLauncher {
    float a, b;
    unsigned kind;      // 0 flash, 1 ring shell, 2 sphere shell
};
const FwLauncher FW_LAUNCHERS[FIREWORKS_LAUNCHERS] = {{5.0f, 1.0f, 0}, {3.0f, 0.25f, 1}, {3.0f, 0.5f, 2}};

// The caller owns the result and must either store it in the show or delete it. Any kind other
// than 0 and 1 gives a sphere shell.
FwEffect* FwCreateEffect(unsigned kind) {
    switch (kind) {
    case 0:
        return new FwFlash;
    case 1:
        return new FwRingShell;
    default:
        return new FwSphereShell;
    }
}

void FwLightOff(Fireworks* show) {
    const uint32_t black = 0;
    GrLightSetAmbient(show->light, &black, 0.0f);
}

}  // namespace

FwEffect::FwEffect() {
    s_liveEffects += 1;
}

FwEffect::~FwEffect() {
    s_liveEffects -= 1;
}

unsigned FireworksLiveEffects() {
    return s_liveEffects;
}

// Fade-in, hold and a linear fall to zero, as fractions of the life. With fadeIn 0.1 and hold 0.3,
// j = 0.05 gives 0.5, j = 0.2 gives 1, and j = 0.7 gives 1 - 0.3 / 0.6 = 0.5. When the first two
// phases fill the whole life, the result after them is 0.
float FireworksFade(float j, float fadeIn, float hold) {
    if (fadeIn != 0.0f && j < fadeIn)
        return j / fadeIn;
    if (j < fadeIn + hold)
        return 1.0f;
    const float rest = 1.0f - (fadeIn + hold);
    return rest > 0.0f ? 1.0f - (j - (fadeIn + hold)) / rest : 0.0f;
}

void FireworksAddParticle(Fireworks* show, unsigned row, const FwParticle& particle, bool wantLight) {
    const unsigned i = show->particles[row].Add(particle);
    if (i == 0xFFFFFFFFu)
        return;
    // The light is not passed on: a particle that asks while it is taken never gets it, even if it
    // outlives the holder. The flag is set on the stored particle, as the argument is const.
    if (wantLight && !show->lightBusy) {
        show->lightBusy = 1;
        show->particles[row][i].lightFlag = 1;
    }
}

Fireworks* FireworksCreate(const wchar_t* const textures[4], const wchar_t* sound, unsigned palette) {
    Fireworks* show = new Fireworks;
    show->palette = palette;
    const uint32_t black = 0;
    show->light = GrLightCreate(GR_LIGHT_DIRECTIONAL, &black, 0.0f);
    const MathVec3 down = {0.0f, 0.0f, 1.0f};
    if (show->light)
        GrLightSetDirection(show->light, &down, 0);
    const unsigned ops[FIREWORKS_ROWS] = {4, 4, 7, 4};
    HGrMaterial materials[FIREWORKS_ROWS] = {};
    const void* geometries[FIREWORKS_ROWS] = {};
    bool complete = true;
    for (unsigned i = 0; i < FIREWORKS_ROWS; ++i) {
        show->rows[i] = GrDynasetCreate(FW_FVF, 0);
        geometries[i] = show->rows[i];
        // A null or empty name gives no texture, hence no material, and one such row is enough to
        // leave the whole show without a model. It still updates and plays its sound.
        HGrTexture texture = textures && textures[i] && textures[i][0] ? GrTextureCreateFromFile(textures[i], 0) : nullptr;
        const uint32_t state = 0x1E2;
        if (texture)
            materials[i] = GrMaterialCreate(1, &texture, &ops[i], &state, nullptr, nullptr, 0x1C0, ops[i] == 7 ? 9 : 10);
        HandleCloseSafe(texture);
        if (!show->rows[i] || !materials[i])
            complete = false;
    }
    if (complete) {
        show->model = GrModelCreate(FIREWORKS_ROWS, geometries, materials, nullptr, nullptr);
        if (show->model) {
            GrTransformPush(GR_TRANSFORM_WORLD);
            // Particle positions are already in world space, so the model must carry the identity.
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            GrModelStoreWorldTransform(show->model, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
        }
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "Fireworks: a row has no texture; the show is not drawn");
    }
    for (HGrMaterial m : materials)
        HandleCloseSafe(m);
    if (sound && sound[0])
        show->sound = SoundPlay(sound, 1);
    return show;
}

void FireworksDestroy(Fireworks* show) {
    if (!show)
        return;
    // Deleting the effects also lowers the process-wide count. Any left behind would use up the
    // limit for later shows.
    for (FwEffect* e : show->effects)
        delete e;
    show->effects.Truncate(0);
    HandleCloseSafe(show->model);
    for (HGrDynaset& row : show->rows) {
        HandleCloseSafe(row);
        row = nullptr;
    }
    HandleCloseSafe(show->light);
    if (show->sound)
        HandleClose(show->sound);
    delete show;
}

// The order of the steps matters: particles age before effects run, so a particle emitted in this
// update is drawn at age zero, at the place where it was born.
void FireworksUpdate(Fireworks* show, float dt, const MathVec3*, const MathVec3* viewDir) {
    // 1. Launchers.
    for (unsigned k = 0; k < FIREWORKS_LAUNCHERS; ++k) {
        // Timers start at zero, so each launcher fires on the first update. A late timer is not
        // made up for: a launcher fires at most once per update.
        show->launchTimers[k] -= dt;
        if (show->launchTimers[k] > 0.0f)
            continue;
        const FwLauncher& l = FW_LAUNCHERS[k];
        const float r1 = RandFloat();
        const float r2 = RandFloat();
        // For the first launcher r1 = 0.5 and r2 = 0.5 give 0.5 x (5 - 4 x 0.5) = 1.5 seconds.
        show->launchTimers[k] = r1 * (l.a + (l.b - l.a) * r2);
        FwEffect* effect = FwCreateEffect(l.kind);
        // The new effect has already counted itself, so the 19th is kept and the 20th deleted. The
        // timer is already set again, so that shot is dropped and not delayed.
        if (s_liveEffects <= FIREWORKS_MAX_EFFECTS)
            show->effects.Add(effect);
        else
            delete effect;
    }

    // 2. Billboard axes.
    const MathVec3& v = *viewDir;
    MathVec3 side;
    MathNormalize3(&side, {-v.y, v.x, 0.0f});                       // v x (0, 0, -1)
    // A view straight up or down has no horizontal axis: the last one stays,
    // so the quads do not collapse to points.
    if (side.x == 0.0f && side.y == 0.0f)
        side = show->side;
    else
        show->side = side;
    // A and B are half axes because the corners run from -1 to 1: with a unit view direction, size
    // 100 puts the edges 50 from the centre.
    const MathVec3 A = {0.5f * side.x, 0.5f * side.y, 0.5f * side.z};
    const MathVec3 B = {0.5f * (v.y * side.z - v.z * side.y), 0.5f * (v.z * side.x - v.x * side.z),
                        0.5f * (v.x * side.y - v.y * side.x)};

    // 3. Particles.
    MathVec3 lo = {INFINITY, INFINITY, INFINITY}, hi = {-INFINITY, -INFINITY, -INFINITY};
    for (unsigned row = FIREWORKS_ROWS; row-- > 0;) {
        TArray<FwParticle>& ps = show->particles[row];
        // Runs backwards because a dead particle is overwritten by the last one, which has then
        // already been stepped. Going forwards would skip it.
        for (unsigned i = ps.Count(); i-- > 0;) {
            FwParticle& p = ps[i];
            p.age += dt;
            if (p.age > p.lifetime) {
                // Must come before the slot is overwritten. Otherwise lightBusy would stay set and
                // no later particle could take the light.
                if (p.lightFlag) {
                    show->lightBusy = 0;
                    FwLightOff(show);
                }
                ps[i] = ps[ps.Count() - 1];
                ps.Truncate(ps.Count() - 1);
                continue;
            }
            // The half step of acceleration makes the motion exact for constant acceleration.
            // FwMake leaves acceleration at zero, so the particles made here fly straight.
            const MathVec3 dv = {p.acceleration.x * dt, p.acceleration.y * dt, p.acceleration.z * dt};
            p.position.x += (p.velocity.x + 0.5f * dv.x) * dt;
            p.position.y += (p.velocity.y + 0.5f * dv.y) * dt;
            p.position.z += (p.velocity.z + 0.5f * dv.z) * dt;
            p.velocity = {p.velocity.x + dv.x, p.velocity.y + dv.y, p.velocity.z + dv.z};
        }
    }

    // 4. Effects.
    for (unsigned i = 0; i < show->effects.Count();) {
        FwEffect* e = show->effects[i];
        if (e->Update(show, dt)) {
            ++i;
            continue;
        }
        delete e;
        // i stays where it is, since another effect now occupies this slot.
        show->effects.RemoveAt(i);
    }

    // 5. Geometry.  The box holds every quad, not only the centres, so a
    // quad reaching into the view is not culled with its centre.
    for (unsigned row = 0; row < FIREWORKS_ROWS; ++row) {
        const TArray<FwParticle>& ps = show->particles[row];
        // Indices have 16 bits: 16383 quads need 65532 vertices, the highest being 65531.
        // Particles beyond that still age but are not drawn.
        const unsigned n = ps.Count() > 16383 ? 16383 : ps.Count();
        if (!show->rows[row])
            continue;
        FwVertex* out = static_cast<FwVertex*>(GrDynasetLockVertices(show->rows[row], n * 4));
        uint16_t* idx = GrDynasetLockIndices(show->rows[row], n * 6);
        for (unsigned i = 0; i < n && out && idx; ++i) {
            const FwParticle& p = ps[i];
            float j = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
            j = j < 0.0f ? 0.0f : j > 1.0f ? 1.0f : j;
            const float size = p.size0 + j * (p.size1 - p.size0);
            const float f = FireworksFade(j, p.fadeIn, p.hold);
            const int level = (int)floorf(f * 255.0f);
            // The fade scales the particle's own alpha in whole numbers: a trail's 0x30 (48) at f
            // = 0.5 gives 48 x 127 / 255 = 23.
            const uint32_t alpha = (uint32_t)(p.colour[3] * (level < 0 ? 0 : level > 255 ? 255 : level) / 255);
            const uint32_t colour = alpha << 24 | (uint32_t)p.colour[2] << 16 | (uint32_t)p.colour[1] << 8 | p.colour[0];
            const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (unsigned c = 0; c < 4; ++c) {
                FwVertex& o = out[i * 4 + c];
                o.x = p.position.x + size * (corners[c][0] * A.x + corners[c][1] * B.x);
                o.y = p.position.y + size * (corners[c][0] * A.y + corners[c][1] * B.y);
                o.z = p.position.z + size * (corners[c][0] * A.z + corners[c][1] * B.z);
                o.diffuse = colour;
                o.u = uv[c][0];
                o.v = uv[c][1];
                lo = {fminf(lo.x, o.x), fminf(lo.y, o.y), fminf(lo.z, o.z)};
                hi = {fmaxf(hi.x, o.x), fmaxf(hi.y, o.y), fmaxf(hi.z, o.z)};
            }
            const uint16_t b = (uint16_t)(i * 4);
            const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 3), (uint16_t)(b + 3), (uint16_t)(b + 1),
                                      (uint16_t)(b + 2)};
            memcpy(idx + i * 6, quad, sizeof(quad));
            if (p.lightFlag && show->light) {
                MathVec3 d;
                // The light shines from the particle towards the map's origin. A particle exactly
                // at the origin gives no direction, and the previous one stays.
                MathNormalize3(&d, {-p.position.x, -p.position.y, -p.position.z});
                if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
                    GrLightSetDirection(show->light, &d, 0);
                const uint32_t lit = 0xFF000000u | (uint32_t)p.colour[2] << 16 | (uint32_t)p.colour[1] << 8 | p.colour[0];
                GrLightSetAmbient(show->light, &lit, FW_LIGHT_FACTOR * f);
            }
        }
        // A lock holds even when it hands back no memory (an empty row).
        GrDynasetUnlockIndices(show->rows[row]);
        const MathVec3 zero = {0, 0, 0};
        // Without a single quad so far lo is still above hi, and a zero box is passed instead of
        // infinities.
        GrDynasetUnlockVertices(show->rows[row], lo.x <= hi.x ? &lo : &zero, lo.x <= hi.x ? &hi : &zero);
    }
}

void FireworksRender(Fireworks* show, TArray<HGrModel>* models) {
    if (show->model)
        models->Add(show->model);
}

// ---- the environment's show ----

void EnvStartFireworks(Environment* env, const wchar_t* const textures[4], const wchar_t* skyTexture,
                       const wchar_t* sound, unsigned palette) {
    // A second start is ignored. It would otherwise save the darkened settings over the real ones.
    if (!env || env->fireworks)
        return;
    env->fireworks = FireworksCreate(textures, sound, palette);
    EnvSettings& g = env->envGlobal.settings;
    env->saved = g;
    // The struct copy shares the name pointers with the live settings, so the saved copy takes
    // references of its own. They keep the sky names alive when the live ones are released below.
    EnvSettingsAddRefNames(&env->saved);
    g.diffuseIntensity = 0.2f;
    const uint32_t ambientBits = 0x3F65666B;
    memcpy(&g.ambientIntensity, &ambientBits, 4);
    g.sunSize = 0.0f;
    g.diffuseColor[2] = 105, g.diffuseColor[1] = 116, g.diffuseColor[0] = 118;
    g.skyValue2 = 1.0f;
    g.ambientColor[2] = 118, g.ambientColor[1] = 127, g.ambientColor[0] = 255;
    g.fogColor[0] = g.fogColor[1] = g.fogColor[2] = 0;
    g.screenEffect = 0.6f;
    EnvNameRelease(g.skyTexture1);
    EnvNameRelease(g.skyTexture2);
    g.skyTexture1 = g.skyTexture2 = nullptr;
    // The selected keys do not change with the show, so the sky would not notice the new settings
    // by itself.
    EnvSkyInvalidate(&env->sky);
    EnvSkyCacheTexture(&env->sky, skyTexture);
}

void EnvStopFireworks(Environment* env) {
    if (!env)
        return;
    if (env->fireworks) {
        FireworksDestroy(env->fireworks);
        env->fireworks = nullptr;
        // The live names are released before the record is overwritten. The saved references then
        // pass to the live settings, which is why env->saved is reset without a release.
        EnvSettingsReleaseNames(&env->envGlobal.settings);
        env->envGlobal.settings = env->saved;
        env->saved = EnvSettings();
    }
    EnvSkyInvalidate(&env->sky);
}
