// Impostors: distant models drawn as pictures of themselves, taken from a
// few angles and kept on shared texture sheets.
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

// An impostor for a model of the geometry and skeleton at position, facing
// forward with up; numAngles pictures around it; variant picks the impostor
// material.  Returns its id, 0 when there is none.
unsigned ImpostorCreate(ModelGeometry* geom, ModelSkeleton* skel, const MathVec3* position,
                        const MathVec3* forward, const MathVec3* up, unsigned numAngles, unsigned variant);
// The model moved: its impostor follows (nothing for id 0).
void ImpostorMove(unsigned impostorId, const MathVec3* position, const MathVec3* forward);
// Releases the id (nothing for id 0).
void ImpostorRelease(unsigned impostorId);
// Housekeeping of the impostor sheets, once per frame with the model clock
// before the frame's step.
void ImpostorUpdate(uint32_t clock);
// The draw's impostor test for a model with an impostor: true when its
// quad was prepared; *testRan tells whether the test ran at all.
int ImpostorTest(unsigned impostorId, const ModelView* view, float drawDistanceSq, uint32_t clock,
                 unsigned drawFlags, bool* testRan);
// The impostor's transition (0..150000), -1 before its first test.
int32_t ImpostorGetTransition(unsigned impostorId);
// The impostor part of a draw (from ModelDraw): true when the impostor
// drew the model and the draw ends.
bool ImpostorDraw(CModel* model, TArray<HGrModel>* list, unsigned drawFlags);
