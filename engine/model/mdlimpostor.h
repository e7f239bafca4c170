// Impostors: distant models drawn as pictures of themselves, taken from
// eight fixed directions and kept in rectangles of shared render-target
// sheets.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct ModelGeometry;
struct ModelSkeleton;
struct ModelView;
class CModel;
struct HGrModel__;
typedef HGrModel__* HGrModel;

enum : unsigned {
    MODEL_IMPOSTOR_ANGLES = 8,
    IMPOSTOR_TRANSITION_FULL = 150000,          // model-clock units of a whole cross-fade
    IMPOSTOR_UPDATE_PERIOD = 50000,             // sheet housekeeping at most this often
    IMPOSTOR_SHEET_COUNT = 14,
    IMPOSTOR_SHEET_SIZE = 256,
};

// An impostor for a model of the geometry and skeleton at position, facing
// forward with up; numAngles pictures around it; variant (creation flag
// 0x40) picks its own target sets.  Returns its id.
unsigned ImpostorCreate(ModelGeometry* geom, ModelSkeleton* skel, const MathVec3* position,
                        const MathVec3* forward, const MathVec3* up, unsigned numAngles, unsigned variant);
// The model moved: its impostor follows (nothing for id 0).
void ImpostorMove(unsigned impostorId, const MathVec3* position, const MathVec3* forward);
// Releases the id (nothing for id 0).
void ImpostorRelease(unsigned impostorId);
// Housekeeping of the impostor sheets, once per frame with the model clock
// before the frame's step; redraws every picture after a device reset.
void ImpostorUpdate(uint32_t clock);
// The draw's impostor test for a model with an impostor: 1 when its quad
// was prepared; *testRan tells whether the test ran to its end.
int ImpostorTest(unsigned impostorId, const ModelView* view, float drawDistanceSq, uint32_t clock,
                 unsigned drawFlags, bool* testRan);
// Places the quad: the view's billboard rows at the impostor's position,
// tilted by dir (the horizontal direction from the eye), scaled.
void ImpostorPlace(unsigned impostorId, const float billboard[3][4], const float dir[2], float scale);
// Splits opacity between quad and model by the transition: the quad's
// share goes on the quad, the model's into *modelShare.  True when the
// cross-fade is complete (the model is not drawn).
bool ImpostorAlpha(unsigned impostorId, uint32_t opacity, uint32_t* modelShare);
// The impostor's transition (0..150000), -1 before its first test.
int32_t ImpostorGetTransition(unsigned impostorId);
// The impostor part of a draw (from ModelDraw): true when the impostor
// drew the model and the draw ends.
bool ImpostorDraw(CModel* model, TArray<HGrModel>* list, unsigned drawFlags);

// The angle whose eye lies behind the horizontal direction (x, y).
unsigned ImpostorOctant(float x, float y);

// What an impostor shows, for diagnostics and tests.
struct ImpostorInfo {
    unsigned targetId;          // its target set
    unsigned octant;            // the set's facing
    unsigned cellWidth, cellHeight;
    unsigned readyAngles;       // angles of the set with a picture
    int32_t transition;
    HGrModel quad;              // none until needed
    unsigned quadAlpha;
};
bool ImpostorGetInfo(unsigned impostorId, ImpostorInfo* info);
// Live pictures on the sheets; pictures drawn in all.
unsigned ImpostorGetPictureCount();
unsigned ImpostorGetRenderCount();

// The impostor sheets: created once the device exists, released at
// shut-down.  Restore does nothing when the device cannot render into
// textures: no impostor is then ever shown.
void ModelImpostorsRestore();
void ModelImpostorsReset();
// Restore with another number of sheets (tests fill a single sheet).
void ModelImpostorsRestoreSheets(unsigned count);
bool ModelImpostorsEnabled();
// The material file the pictures are drawn with (built on first use).
const uint8_t* ImpostorPictureMaterialData(unsigned* bytes);
