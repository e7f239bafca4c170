// Mannequins: up to 64 standing player figures the server places in the
// world through the character messages, each a player composite of an
// appearance wearing a list of composite items, posed at a fixed place,
// scale and sequence and drawn while the camera is within 5000 units.  They
// are not agent views: the layer draws them after the views and releases
// them when it stops.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/model/mdlapi.h"
#include "qv/composite/composite.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

enum : unsigned {
    AV_MANNEQUINS = 64,
};

enum : uint32_t {
    AV_MANNEQUIN_SEQUENCE = 0x8985FC38,
};

// One per index, made on first use and kept to the layer's end.
struct MannequinRecord {
    MathVec2 facing;            // (1, 0) at creation
    MathVec3 position;          // (0, 0, 0) at creation
    HComposite composite;       // "HCompositePlayer" or null
    HModel model;               // the composite's model or null
};

// (Re)builds the mannequin: a player composite of the appearance (creation
// flags 2, full resolution) wearing count composite items with their
// colours and tints, its files requested at high priority, placed at the
// record's position and facing, playing its pose at scale 2.5.  An index
// of 64 or more (the server's byte) is refused with a log line, and so is
// an item id of 0.
void MannequinSetup(unsigned index, uint32_t appearance, unsigned count, const uint32_t* ids, const uint32_t* colors,
                    const uint32_t* tints);
// Releases the composite and model; an index without a record is ignored.
void MannequinRemove(unsigned index);
// Stores position (three floats) and facing (two floats) in the record
// (creating it); a model already made moves only at its next setup.  An
// index of 64 or more is refused with a log line.
void MannequinSetPlacement(unsigned index, const float* position, const float* facing);
// Appends the models of the mannequins within 5000 units of the eye, drawn
// at time 0 (the elapsed time is not used).
void MannequinDraw(const MathVec3& eye, float elapsed, TArray<HGrModel>* models);
void MannequinShutdown();

// The array's count and the record of an index, or null; creates nothing
// (tests and diagnostics).
unsigned MannequinGetCount();
const MannequinRecord* MannequinFind(unsigned index);
