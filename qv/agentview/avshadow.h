// Agent shadows: every agent model casts a shadow on the ground as a map
// overlay that follows it.  The shadows nearest the focus of the view are
// silhouettes rendered from the light every frame; the rest, and every model
// too large for a shadow texture, are round blobs.  The shadow quality
// (mode 0 to 4) decides how many silhouette textures exist; the options and
// the screenshot code read it back through AgentViewGetPref.
#pragma once
#include <stdint.h>

struct HShadow__;
typedef HShadow__* HShadow;
struct HModel__;
typedef HModel__* HModel;
struct HMapOverlay__;
typedef HMapOverlay__* HMapOverlay;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct MathVec3;

enum : unsigned {
    AV_SHADOW_MODES = 5,
    AV_SHADOW_BLOB_TEXTURE = 9087,        // archive file of the round blob
    AV_SHADOW_TARGET_SIZE = 256,          // the shared silhouette render target
};

// Mode 0 or 1: blobs only; 2: one 128 x 128 silhouette; 3: nine 128 x 128;
// 4: thirty-two 256 x 256.  Another mode asserts; an unchanged one is
// ignored.
void AvShadowSetMode(unsigned mode);
unsigned AvShadowGetMode();

// The layer's lifetime: the light angle, the blob texture, the render
// target and the texture groups of the current mode.
void AvShadowInitialize();
void AvShadowShutdown();
void AvShadowReleaseTarget();

// A shadow for a model at a position; with keepFirst (the focus agent's)
// it sorts as the nearest and every shadow is regrouped around it at once.
HShadow AvShadowCreate(HModel model, const MathVec3& position, bool keepFirst);
// Per frame and shadow (the character view): fades, colours and places the
// shadow, rendering the silhouette when it has a texture.  True when the
// silhouette pass already advanced the model by this frame's time (the
// caller then advances it by 0).
bool AvShadowUpdate(HShadow shadow, HModel model, const MathVec3& position, uint32_t plane, float elapsed,
                    float speed, float distance);
void AvShadowClose(HShadow shadow);
// Alpha 1, fading out over seconds (0: no fade).
void AvShadowFadeOut(HShadow shadow, float seconds);

// Per frame around the focus agent: starts a proximity transition when
// the nearest shadows changed.  The last step of every agent-view update
// finishes it once the leaving shadows have faded out (and closes the
// overlays of the shadows closed during the last frame).
void AvShadowProximityUpdate(unsigned agentId);
void AvShadowFinishTransition();

// ---- for tests and the screenshot ----
struct AvShadowInfo {
    int group;                      // -1: a blob
    int textureIndex;               // -1: none
    int pendingGroup;
    bool inTransition;
    float alpha, alphaRate;
    float maxWidth, maxHeight;
    HMapOverlay overlay;            // not a new reference
};
bool AvShadowGetInfo(HShadow shadow, AvShadowInfo* out);
// The light's elevation in radians (40 to 85 degrees).
float AvShadowGetLightAngle();
// The textures of all groups, the shadows that may get a silhouette, and
// the shared render target (not a new reference; null without one).
unsigned AvShadowGetTextureCount();
unsigned AvShadowGetShadowCount();
HGrTexture AvShadowGetRenderTarget();
// The overlay colour (R, G, B, A from the low byte) for fade f under the
// environment's five light words (MapGetEnvironmentValues).
uint32_t AvShadowColor(const uint32_t light[5], float f);
