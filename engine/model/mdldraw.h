// The model clock, update and drawing.
//
// One global clock in units of 10 microseconds (100000 per second) drives
// every model: ModelSystemUpdate advances it once per frame, and ModelDraw
// advances one model by its own step, updates it when something about it
// changed and appends its renderer models, and those of its linked models,
// to the caller's render list.  Also the global holds on impostor
// suppression and full model detail.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

struct HModel__;
typedef HModel__* HModel;
struct HGrModel__;
typedef HGrModel__* HGrModel;
class CModel;

enum : unsigned {
    MODEL_CLOCK_UNITS_PER_SECOND = 100000,
    MODEL_PURGE_UNITS = 1000000,            // the data purge runs when the sum reaches this
    MODEL_FADE_IN_UNITS = 40000,            // fade-in after materials turned ready

    // Draw flags (ModelDraw; handed down to linked models).
    MODEL_DRAW_NO_IMPOSTOR_FADE = 0x1,
    MODEL_DRAW_NO_DETAIL = 0x2,
    MODEL_DRAW_HIDE_CLOUDS = 0x4,
    MODEL_DRAW_NOT_LISTED = 0x8,
    MODEL_DRAW_HIDE_GEOSETS = 0x10,

    // Second state word.
    MODEL_STATE2_LEVEL_MASK = 0x7,          // detail level: 1, 2 or 4
    MODEL_STATE2_CLOTH_FAR = 0x8,
    MODEL_STATE2_FADE_PENDING = 0x10,
    MODEL_STATE2_MTLS_READY = 0x20,
    MODEL_STATE2_CLOUDS_HIDDEN = 0x40,
    MODEL_STATE2_GEOSETS_HIDDEN = 0x80,

    // State bits any of which makes the draw run the update.
    MODEL_STATE_UPDATE_MASK = 0xFC000000u,
};

// Seconds at the model interface -> clock units (truncated toward zero).
int32_t ModelSecondsToUnits(float seconds);

// The model clock.  It counts up without bound and wraps after about 12
// hours: compare two clock values only through their signed difference.
uint32_t ModelGetClock();
// (clock a - clock b) as a signed count, correct across the wrap.
inline int32_t ModelClockDiff(uint32_t a, uint32_t b) {
    return (int32_t)(a - b);
}

// Once per frame, before any model is drawn: impostor housekeeping, the
// clock, preloads, the purge of unused model data and of material sets.
void ModelSystemUpdate(float seconds);
// Advances the model by seconds and appends its renderer models (and
// those of the models linked to it) to list; a null list advances only.
void ModelDraw(HModel model, float seconds, TArray<HGrModel>* list, unsigned drawFlags);
// The same on a record (linked children, impostor pictures).
uint32_t MdlDrawModel(CModel* model, int32_t step, TArray<HGrModel>* list, unsigned drawFlags);

// Detail level selection for one draw; returns the draw flags with what the
// model adds for itself (0x10 while its emitters stop).
unsigned MdlSelectDetail(CModel* model, unsigned drawFlags);

// Takes (true) or drops (false) one hold: while the count is not zero no
// model is drawn as an impostor.
void ModelDisableImpostors(bool hold);
// The same for full detail: while held every model uses detail level 1.
void ModelForceFullDetail(bool hold);
// The hold counts (0 at start).
int ModelGetImpostorHolds();
int ModelGetFullDetailHolds();
