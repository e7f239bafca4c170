// Animation-driven effects: what a model's update drives besides its bones
// (sounds, submodel colours, material constants, visibility tracks,
// particle clouds, cloth, lightning, streaks and lights), in the order the
// update runs them.  The sound and spawn events of the windows a sequence
// step passed are fired from the sequences (ModelFireSoundEvents,
// ModelFireSpawnEvents).
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"

struct HModel__;
typedef HModel__* HModel;
class CModel;
struct MdlSoundEvent;

enum : unsigned {
    // Clouds are advanced once this much model time has gathered (5 ms).
    MODEL_CLOUD_STEP_UNITS = 500,
    // Play flags of animation sounds (with creation flag 0x8: also 0x2000).
    MODEL_EVENT_SOUND_FLAGS = 0x801,
    MODEL_EVENT_SOUND_FLAGS_ALT = 0x2801,

    // A streak emitter's state behind the model's streak handles: its colour
    // track number, then its two directions (three floats each).
    MODEL_STREAK_STATE_WORDS = 7,
    // Streak emitter records: the numbers of the two attachment points the
    // emitter follows (record bytes 8 and 12) and its two directions (record
    // words 11-13 and 14-16), as offsets into the record's body.
    MODEL_STREAK_BODY_POINT_A = 0,
    MODEL_STREAK_BODY_POINT_B = 4,
    MODEL_STREAK_BODY_DIRECTIONS = 36,
};

// The wind every cloth and particle cloud update uses; (0, 0, 0) at start.
void ModelSetClothWind(const MathVec3* wind);
MathVec3 ModelGetClothWind();
// Sets a sound variable of the model and passes a change on to every sound
// the model plays.
void ModelSetSoundVariable(HModel model, uint32_t key, int32_t value);

// The acceleration of a cloth of the given weight in the wind: wind / w,
// plus 980 w downward.  False for a weight that is not above 0.
bool MdlFxClothForce(float weight, const MathVec3* wind, MathVec3* force);

// Plays one sound event of the model's skeleton at its place.
void MdlFxPlayEventSound(CModel* model, const MdlSoundEvent* event);
// The model's playing sounds follow it; finished ones are dropped.
void MdlFxUpdateSounds(CModel* model);
// One update's effects, in this order.
void MdlFxSubmodelColors(CModel* model);
void MdlFxMaterialConstants(CModel* model);
void MdlFxVisibility(CModel* model);
// True while the model's clouds are active (state 0x10000000).
bool MdlFxClouds(CModel* model, int32_t step);
void MdlFxCloth(CModel* model, int32_t step, bool detailSelected);
void MdlFxLightning(CModel* model, int32_t step);
void MdlFxStreaks(CModel* model, int32_t step);
void MdlFxLightAnims(CModel* model);

// With stop, the model's emitters stop (its geosets are hidden from then
// on); returns the longest particle time left in the model's clouds and
// those of its linked models, in seconds.
float ModelStopEmitters(HModel model, bool stop);
float MdlStopEmitters(CModel* model, bool stop);
